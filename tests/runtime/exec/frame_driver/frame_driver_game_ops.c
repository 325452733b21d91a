/*
 * Builds a constant game table that passes each hook straight to the frame driver, so tests run
 * its beam, drawing and saved state without a real game.
 */
#include "tests/runtime/exec/frame_driver/frame_driver_game_ops.h"

#include "runtime/console/journal_render.h"
#include "runtime/exec/frame_driver/frame_driver.h"

/* Loading, attaching and resetting share one beam reset; members not named here are null. */
static const GameOps g_test_ops = {
    .id = "quillon-test",
    .after_load = frame_driver_beam_reset,
    .run_one_frame = frame_driver_beam,
    .render_frame = frame_driver_render,
    .save_prefix = "save",
    .state_write_extra = frame_driver_state_write,
    .state_read_extra = frame_driver_state_read,
    .state_loaded = frame_driver_state_loaded,
    .on_attach = frame_driver_beam_reset,
    .after_reset = frame_driver_beam_reset,
    .state_tag = frame_driver_state_tag,
    .state_validate = frame_driver_state_validate,
};

const GameOps* test_game_ops(void) { return &g_test_ops; }
