/* Run-ahead: after each real field the machine is snapshotted, one to four
 * fields are run ahead with the same input, the last of them is shown, and
 * the snapshot is loaded back, so the game's reaction shows early while
 * its timeline advances one field per field. It switches itself off where
 * it cannot work. Emulation thread only. */
#ifndef QUILLON_REPLAY_RUNAHEAD_H
#define QUILLON_REPLAY_RUNAHEAD_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/console/console_services.h" /* runahead_active */

#ifdef __cplusplus
extern "C" {
#endif

#define RUNAHEAD_MAX_FRAMES 4
/* Fields in a row on which the title refuses a snapshot before run-ahead
 * gives up. */
#define RUNAHEAD_REFUSED_LIMIT 120

/* Negative: off; else min(frames, 4); 0 while unavailable. A change prints
 * "[runahead] %d frame(s)%s". */
void runahead_set_frames(int frames);
/* False forbids run-ahead (and switches it off). */
void runahead_set_available(bool available);
int runahead_frames(void);
/* QUILLON_RUNAHEAD, when set and non-empty. */
void runahead_apply_env(void);
/* shown = 1: present the field that just ended; 0: a field that will not
 * be shown ended. */
typedef void (*RunAheadCaptureHook)(void* context, int shown);
void runahead_set_frame_capture(RunAheadCaptureHook hook, void* context);
/* runahead_active (the depth is above 0 and a machine exists) is declared
 * with the console core's calls: runtime/console/console_services.h. */
/* Runs the field with run-ahead; false when the caller runs it itself. */
bool runahead_frame(uint32_t input);
void runahead_free_snapshot(void);

/* Back to the start-up state: available, depth 0, no hook, no buffer, the
 * once-only warning unsaid (tests). */
void runahead_reset(void);

#ifdef __cplusplus
}
#endif

#endif
