// This title's constant descriptor and game operations.
#include "title/build_inputs.h"
#include "title/comfort_menu.h"
#include "title/dash.h"
#include "title/pin.h"
#include "title/rom_patches.h"
#include "title/screen.h"
#include "title/title.h"
#if TITLE_HAVE_FRAME_DRIVER
#include "runtime/exec/frame_driver/frame_driver.h"
#include "title/layers.h"
#include "title/layers/present.h"
#endif

extern "C" {

// Starts from a value-initialised struct, so slots not assigned here stay empty; without the frame
// driver that includes running and drawing a field.
const GameOps g_title_ops = [] {
  GameOps ops{};
  ops.id = "vornhollow";
  ops.after_load = title_after_load;
#if TITLE_HAVE_FRAME_DRIVER
  ops.run_one_frame = title_run_frame;
  ops.render_frame = title_render_frame;
#endif
  ops.save_prefix = "save";
#if TITLE_HAVE_FRAME_DRIVER
  // Saving, loading, tagging and validating extra state go straight to the frame driver, which
  // owns that state.
  ops.state_write_extra = frame_driver_state_write;
  ops.state_read_extra = frame_driver_state_read;
  ops.state_loaded = frame_driver_state_loaded;
  ops.on_attach = title_reset_driver;
  ops.after_reset = title_reset_driver;
  ops.state_tag = frame_driver_state_tag;
  ops.state_validate = frame_driver_state_validate;
#endif
  return ops;
}();

const GameDescriptor g_title_descriptor = [] {
  GameDescriptor d{};
  d.display_name = "Vornhollow";
  d.window_title = "Vornhollow";
  d.region = "USA";
  d.expected_file_name = "Vornhollow.sfc";
  d.expected_sha256 = TITLE_ROM_SHA256;
  d.digest_hint =
      "Configure the build with -DVORNHOLLOW_ROM_SHA256=<the 64 hex digits sha256sum prints for your image> "
      "and build again.";
  d.expected_crc32 = TITLE_ROM_CRC32;
  d.game_id = "vornhollow-usa";
  d.version = "0.1.0";
  d.env_prefix = "";
  d.battery_save_file = "saves/save.srm";
  d.game_info = &g_title_ops;
  d.player_count = 2;
  // Has to run before the screen hooks below are asked, since it sets the TV mode and second-core
  // choice they answer from.
  d.on_start = title_on_start;
  d.on_field_begin = dash_field_step;
#if TITLE_HAVE_FRAME_DRIVER
  d.on_frame_stats = title_after_frame;
#endif
#if TITLE_HAVE_FRAME_DRIVER
  d.compose_picture = layers_compose_picture_hook;
  d.compose_in_between = layers_in_between_hook;
  // No build may still read the capture or the host's picture once the
  // host starts releasing its presentation.
  d.before_battery_save = layers_finish_pending;
#else
  d.compose_picture = title_compose_picture;
  d.compose_in_between = title_compose_in_between;
#endif
  // Besides returning a rate, this records whether the display is too slow, and use_guest_worker
  // follows that. With 120 pictures asked on a 60 Hz display, 60 is below 114, so the rate is 0.0
  // and outside TV mode the second core is refused.
  d.presentation_rate = screen_presentation_rate;
  d.use_guest_worker = screen_use_second_core;
  // Acts on the thread that calls it, so each thread has to make its own call.
  d.pin_thread = pin_current_thread;
  // Gives 59.94 only when 240 pictures are in effect, and 0.0 otherwise.
  d.field_rate_override = screen_field_rate;
  d.game_menu = &g_comfort_menu_ops;
  d.fields_per_picture = battle_speed_fields;
  return d;
}();

}  // extern "C"
