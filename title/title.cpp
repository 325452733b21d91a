#include "title/title.h"

#include "title/build_inputs.h"
#include "title/comfort.h"
#include "title/dash.h"
#include "title/pin.h"
#include "title/rom_patches.h"
#include "title/screen.h"

extern "C" {

void title_on_start(void) {
  comfort_settings_load();
  screen_setup();
}

void title_after_frame(const FrameStats* stats) { (void)stats; }

int title_compose_picture(struct ComposeRequest* request) {
  (void)request;
  return 0;
}

int title_compose_in_between(struct InBetweenRequest* request) {
  (void)request;
  return 0;
}

// The beam frame driver's slots (run_one_frame, render_frame, the state slots,
// on_attach and after_reset) are filled when the frame driver lands.
const GameOps g_title_ops = [] {
  GameOps ops{};
  ops.id = "vornhollow";
  ops.after_load = title_after_load;
  ops.save_prefix = "save";
  return ops;
}();

const GameDescriptor g_title_descriptor = [] {
  GameDescriptor d{};
  d.display_name = "Vornhollow";
  d.window_title = "Vornhollow";
  d.region = "USA";
  d.expected_file_name = "Vornhollow.sfc";
  d.expected_sha256 = TITLE_ROM_SHA256;
  d.expected_crc32 = TITLE_ROM_CRC32;
  d.game_id = "vornhollow-usa";
  d.version = "0.1.0";
  d.env_prefix = "";
  d.battery_save_file = "saves/save.srm";
  d.game_info = &g_title_ops;
  d.player_count = 2;
  d.on_start = title_on_start;
  d.on_field_begin = dash_field_step;
  d.on_frame_stats = title_after_frame;
  d.compose_picture = title_compose_picture;
  d.presentation_rate = screen_presentation_rate;
  d.use_guest_worker = screen_use_second_core;
  d.compose_in_between = title_compose_in_between;
  d.pin_thread = pin_current_thread;
  d.field_rate_override = screen_field_rate;
  d.game_menu = nullptr;  // the comfort menu comes later
  d.fields_per_picture = battle_speed_fields;
  return d;
}();

}  // extern "C"
