/* Fakes of the save-state code's neighbours (runtime/console/savestate/savestate_seams.h)
 * for tests that link the save states without them. They keep the values
 * they are given, so a round trip through a state works. Weak: a test that
 * links the real module gets the real one. */
#include "runtime/console/savestate/savestate_seams.h"

#include <stdarg.h>
#include <string.h>

#include "runtime/console/console_cpu.h"
#include "runtime/console/console_services.h"
#include "runtime/exec/contract/game_ops.h"

#define WEAK __attribute__((weak))

WEAK const GameOps* g_game_ops = NULL;

WEAK void host_log(const char* fmt, ...) { (void)fmt; }

WEAK void replay_note_state_load(void) {}

static int32_t s_frame;
static uint64_t s_epoch;
WEAK void runtime_frame_number_set(int32_t frame) { s_frame = frame; }
WEAK uint64_t machine_epoch(void) { return s_epoch; }
WEAK void machine_epoch_set(uint64_t epoch) { s_epoch = epoch; }

static uint8_t s_bridge[SAVESTATE_BRIDGE_BLOCK_SIZE];
static int s_bridge_running;
WEAK void interp_bridge_state_save(struct InterpBridgeState* block) {
  memcpy(block, s_bridge, sizeof s_bridge);
}
WEAK int interp_bridge_state_valid(const struct InterpBridgeState* block, uint32_t size) {
  (void)block;
  return size == SAVESTATE_BRIDGE_BLOCK_SIZE;
}
WEAK void interp_bridge_state_load(const struct InterpBridgeState* block) {
  memcpy(s_bridge, block, sizeof s_bridge);
}
WEAK void interp_bridge_running_set(int running) { s_bridge_running = running; }
