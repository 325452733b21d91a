/* What run-ahead and rewind use of the machine, as one table: a field, the
 * save-state images, the audio ring's write counter, the speculation and
 * drawing switches, the frame counter, the hidden-frame flag and the
 * attached game operations. The program installs the console's own
 * functions (replay/time_travel_console.h); tests install fakes. */
#ifndef QUILLON_REPLAY_TIME_TRAVEL_MACHINE_H
#define QUILLON_REPLAY_TIME_TRAVEL_MACHINE_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/exec/contract/game_ops.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TimeTravelMachine {
  int (*run_frame)(uint32_t input);
  /* A complete machine state into the buffer; 0 when it does not fit. */
  uint64_t (*savestate_serialize)(uint8_t* buffer, uint64_t capacity);
  bool (*savestate_restore)(const uint8_t* buffer, uint64_t length);
  /* Upper bound of a snapshot image; 0 when none can be given. */
  uint64_t (*savestate_size_bound)(void);
  uint64_t (*savestate_snapshot)(uint8_t* buffer, uint64_t capacity);
  bool (*savestate_snapshot_restore)(const uint8_t* buffer, uint64_t length);
  uint32_t (*audio_ring_mark)(void);
  void (*audio_ring_truncate)(uint32_t count);
  void (*speculation_set_active)(bool on);
  /* Returns the previous value. */
  int (*ppu_set_draw_enabled)(int flag);
  int (*ppu_draw_enabled)(void);
  int32_t (*runtime_frame_counter)(void);
  void (*runtime_frame_counter_set)(int32_t frame);
  /* The machine's hidden-frame flag; null while no machine exists. */
  uint8_t* (*hidden_frame)(void);
  /* The attached game operations (null when none). */
  const GameOps* (*game_ops)(void);
} TimeTravelMachine;

/* Copies the table; null installs an empty one (no machine). */
void time_travel_machine_set(const TimeTravelMachine* machine);
const TimeTravelMachine* time_travel_machine(void);

#ifdef __cplusplus
}
#endif

#endif
