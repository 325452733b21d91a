/* Run-ahead and rewind in the window host: start-up's settings, the main
 * loop's run-ahead field and after-field capture, the film strip behind the
 * RewindOps table and its picture, a new ring after a reset or a load
 * elsewhere, and shutdown. Main (emulation) thread only. */
#ifndef QUILLON_HOST_TIME_TRAVEL_HOST_H
#define QUILLON_HOST_TIME_TRAVEL_HOST_H

#include <stdint.h>

#include "host/base/game_descriptor.h"
#include "host/loop/main_loop.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host's field (players 3-8 and the port count around run_frame), for
 * run-ahead's frames; picture is the field picture (rows of width pixels)
 * the thumbnails are taken from. Fills the run-ahead and capture members of
 * the loop table (chaining the capture already there), the ring's members
 * of RewindOps and the film strip's picture source. */
void time_travel_host_install(HostLoopOps* loop, void (*field)(uint32_t input), const uint32_t* picture,
                              int32_t width, int32_t height);

/* Start-up: whether the title allows run-ahead, the frame hook, RunAhead and
 * QUILLON_RUNAHEAD, the [Rewind] settings when the title has them, the
 * ring. */
void time_travel_host_start(const GameDescriptor* descriptor);
/* A reset or a state load outside the film strip: a fresh ring. */
void time_travel_host_epoch_changed(void);
/* Shutdown: the ring and the run-ahead snapshot. */
void time_travel_host_stop(void);
/* ToggleRunAhead and the launcher: the depth through run-ahead. */
void time_travel_host_run_ahead_set(int frames);

#ifdef __cplusplus
}
#endif

#endif
