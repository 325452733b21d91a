/*
 * Binds the time-travel table to the real console by listing its functions in one constant record.
 */
#include "replay/time_travel_console.h"

#include "runtime/audio/out/audio_out.h"
#include "runtime/console/mmio.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/snes.h"
#include "runtime/exec/contract/game_ops.h"

namespace {

// Reads g_snes on each call, so a replaced console is followed and a missing one gives null.
uint8_t* hidden_frame() { return g_snes ? &g_snes->hiddenFrame : nullptr; }
const GameOps* game_ops() { return g_game_ops; }

// Filled by position: the order must match the fields of TimeTravelMachine.
const TimeTravelMachine kConsole = {
    run_frame,
    savestate_serialize,
    savestate_restore,
    savestate_size_bound,
    savestate_snapshot,
    savestate_snapshot_restore,
    audio_ring_mark,
    audio_ring_truncate,
    speculation_set_active,
    ppu_set_draw_enabled,
    ppu_draw_enabled,
    runtime_frame_number,
    runtime_frame_number_set,
    hidden_frame,
    game_ops,
};

}  // namespace

extern "C" const TimeTravelMachine* time_travel_console_machine(void) { return &kConsole; }
