/* The guest worker: a second thread ("guest") that runs guest fields while
 * the main thread presents and handles events; TV mode and the VSync lock
 * that lets the display pace the fields in TV mode. */
#ifndef QUILLON_HOST_GUEST_WORKER_H
#define QUILLON_HOST_GUEST_WORKER_H

#include <stdbool.h>
#include <stdint.h>

#include "host/loop/frame_pacer.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { GUEST_IDLE = 0, GUEST_RUNNING = 1, GUEST_FINISHED = 2 };

/* What a job runs. Null members use the machine of g_host (run_frame) and
 * report zero instruction counts. */
typedef struct GuestWorkerOps {
  void (*run_field)(uint32_t input);
  void (*counters)(uint64_t* interpreted, uint64_t* replayed);
} GuestWorkerOps;
void guest_worker_ops_set(const GuestWorkerOps* ops);

#define GUEST_EARLY_JOIN_TYPES 8
typedef struct GuestWorkerStats {
  uint64_t jobs;
  double total_seconds;
  double longest;
  uint64_t over_8ms, over_12ms, over_16ms, over_25ms;
  uint32_t slow_messages;
  uint64_t joins_waited;
  double seconds_waited;
  double seconds_waited_for_events;
  uint64_t deferred_event_passes;
  struct {
    uint32_t type;
    uint64_t count;
  } early[GUEST_EARLY_JOIN_TYPES];
  uint64_t early_other;
  /* The last job's results. */
  double last_duration;
  uint64_t last_interpreted, last_replayed;
} GuestWorkerStats;
const GuestWorkerStats* guest_worker_stats(void);

/* Starts a job; false when the worker cannot exist (the caller runs the
 * fields itself). */
bool guest_job_start(uint32_t input, int32_t fields, bool audio);
/* Waits for the running job, if any, and accounts it. for_events marks a
 * join that an event asked for. */
void guest_job_join(bool for_events);
/* Takes the done signal without blocking; true when the job had finished
 * (it is then accounted). */
bool guest_job_try_join(void);
void guest_job_account(void);
int guest_worker_state(void);
/* After a finished job was taken: back to idle. */
void guest_worker_mark_idle(void);
bool guest_worker_unavailable(void);
void early_join_note(uint32_t sdl_event_type);
void early_join_note_other(void);
void guest_deferred_pass_note(void);
/* Shutdown: joins the job, stops the thread. */
void guest_worker_stop(void);
/* The exit statistics (when any job ran). */
void guest_worker_report(void);
/* Forgets everything (tests). */
void guest_worker_reset_stats(void);

/* TV mode. */
void tv_mode_set(bool on);
bool tv_mode(void);

/* The VSync lock. display_hz null reads the window's display. The menu
 * query says whether the save-state menu is open. */
void vsync_lock_sources_set(double (*display_hz)(void), bool (*menu_open)(void));
void vsync_lock_pace(FramePacer* pacer, bool presented, bool decoupled);
bool vsync_lock_enabled(void);
/* Forgets the lock's state and re-reads VSYNC_LOCK on next use (tests). */
void vsync_lock_reset(void);

#ifdef __cplusplus
}
#endif

#endif
