/* A title-independent GameOps over the frame driver: run one frame is the
 * driver, render is the journal replay, the five save slots are the
 * driver's, and loading, attaching or resetting sends the next field to the
 * reset vector. Any LoROM test image runs under it. */
#ifndef QUILLON_TESTS_FRAME_DRIVER_GAME_OPS_H
#define QUILLON_TESTS_FRAME_DRIVER_GAME_OPS_H

#include "runtime/exec/contract/game_ops.h"

#ifdef __cplusplus
extern "C" {
#endif

const GameOps* test_game_ops(void);

#ifdef __cplusplus
}
#endif

#endif
