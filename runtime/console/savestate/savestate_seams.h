/* What the save-state code and the save folders use of other modules: the
 * host log and the replay recorder (console_services.h), the output
 * resampler and the host PCM voices, the runtime bridge's frame counter and
 * machine epoch (run_frame.h), the APU clock synchronisation's touch
 * counters, frame anchors and frame-paced values, and the interpreter
 * bridge's save block. Each is the function of its own module; tests that
 * link the save states without some of them link the fakes of
 * tests/support/savestate_fakes.c. */
#ifndef QUILLON_CONSOLE_SAVESTATE_SEAMS_H
#define QUILLON_CONSOLE_SAVESTATE_SEAMS_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/console/console_services.h"

#ifdef __cplusplus
extern "C" {
#endif

void audio_resample_reset(void);
void pcm_voice_reset_all(void);

int32_t runtime_frame_number(void);
void runtime_frame_number_set(int32_t frame);
uint64_t machine_epoch(void);
void machine_epoch_set(uint64_t epoch);

/* APU clock synchronisation: the port-access counter at the last touch and
 * the CPU master clock then; the frame-start clock and the anchored flag;
 * the four frame-paced values (paced frame-start clock, APU target at frame
 * start, at frame end, cycles credited to the last frame). */
void apu_touch_state_get(uint64_t* count_at_touch, uint64_t* clock_at_touch);
void apu_touch_state_set(uint64_t count_at_touch, uint64_t clock_at_touch);
void frame_start_get(uint64_t* clock, bool* anchored);
void frame_start_set(uint64_t clock, bool anchored);
void apu_paced_state_get(uint64_t values[4]);
void apu_paced_state_set(const uint64_t values[4]);

/* The interpreter bridge's 584-byte save block and its running flag. */
struct InterpBridgeState;
#define SAVESTATE_BRIDGE_BLOCK_SIZE 584u
void interp_bridge_state_save(struct InterpBridgeState* block);
int interp_bridge_state_valid(const struct InterpBridgeState* block, uint32_t size);
void interp_bridge_state_load(const struct InterpBridgeState* block);
int interp_in_bridge_run(void);
void interp_bridge_running_set(int running);

#ifdef __cplusplus
}
#endif

#endif
