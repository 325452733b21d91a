/* Layer builder scheduling: whether the GPU layers are built, the builder
 * thread or the main thread, the slot holding the latest good field, the
 * wait statistics and the exit report. */
#ifndef QUILLON_TITLE_LAYERS_SCHEDULE_H
#define QUILLON_TITLE_LAYERS_SCHEDULE_H

#include <stdint.h>

#include "title/layers.h"
#include "title/layers/layer_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Blocks until the pending build (if any) is done and adopts it. */
void layers_wait_builder(void);
/* The slot of the latest good field, or -1. */
int layers_latest(void);
/* 1 while a build is pending on the builder thread. */
int layers_build_pending(void);
/* -1 until the first field, then 0 (main thread) or 1 (builder thread). */
int layers_thread_mode(void);
/* Built and checked but never shown (VHLW_LAYERS=nosubmit). */
int layers_build_only(void);
void layers_exit_report(void);

typedef struct LayerWaitStats {
  uint64_t adopted;
  uint64_t long_waits; /* longer than 0.5 ms */
  double longest_seconds;
} LayerWaitStats;
const LayerWaitStats* layers_wait_stats(void);

/* Test seams: the scheduling back to unresolved (a running builder thread
 * stays and is reused), whether the exit report was registered, and a
 * delay every build waits first. */
void layers_schedule_reset_for_test(void);
int layers_exit_report_registered(void);
void layers_set_build_delay_for_test(double seconds);

#ifdef __cplusplus
}
#endif

#endif
