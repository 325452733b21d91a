/*
 * Holds the table of host calls through which the launcher bridge applies settings, starting as
 * the host's own functions and replaceable as a whole at run time.
 */
#include <SDL3/SDL.h>

#include <cstdlib>

#include "host/loop/commands.h"
#include "host/config/host_config.h"
#include "host/loop/host_input.h"
#include "host/loop/host_state.h"
#include "host/config/keybinds.h"
#include "host/video/output_sdl_renderer.h"
#include "host/video/present.h"
#include "host/video/screen_cover.h"
#include "host/launcher/bridge.h"
#include "modcore/rebuild/build.h"
#include "replay/rewind.h"
#include "replay/runahead.h"

namespace {

// Null makes compose_providers leave out the Widescreen entry.
const WidescreenInterface* no_widescreen() { return nullptr; }

void window_fullscreen(bool on) { window_cover_set(g_host.window, on); }

// Entries match the fields by position, so keep the struct's order. known_dumps_fill's block from
// the first entry is released with std::free.
const LauncherBridgeOps kHostOps = {
    calloc,
    no_widescreen,
    modcore::install_default_codegen_hooks,
    host_config_save,
    reload_keymap_section,
    reload_gamepad_map_section,
    pad_slot_request,
    window_fullscreen,
    update_cursor_visibility,
    window_rescale,
    frame_blend_apply,
    runahead_set_frames,
    snes_rewind_configure,
    snes_rewind_shutdown,
    snes_rewind_init,
    keybinds_load_file,
    gamepad_slot_busy,
    gamepads_reassign,
};

LauncherBridgeOps g_ops = kHostOps;

}  // namespace

// The table is copied, so the caller's may go away afterwards; null restores the host's. Fill
// every entry: the bridge calls them without null checks.
extern "C" void launcher_bridge_ops_set(const LauncherBridgeOps* ops) { g_ops = ops ? *ops : kHostOps; }
extern "C" const LauncherBridgeOps* launcher_bridge_ops(void) { return &g_ops; }
