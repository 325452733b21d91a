// host-test: the desktop host with a title-independent descriptor and game
// operations that run the beam frame driver, so any LoROM test image boots
// and can be captured headlessly.
#include "host/host_main.h"
#include "host/host_main_runtime.h"
#include "runtime/console/journal_render.h"
#include "runtime/exec/frame_driver.h"
#include "runtime/exec/game_ops.h"

namespace {

const GameOps kOps = [] {
  GameOps o{};
  o.id = "host-test";
  o.run_one_frame = frame_driver_beam;
  o.render_frame = frame_driver_render;
  o.save_prefix = "save";
  o.state_write_extra = frame_driver_state_write;
  o.state_read_extra = frame_driver_state_read;
  o.state_loaded = frame_driver_state_loaded;
  o.on_attach = frame_driver_beam_reset;
  o.after_reset = frame_driver_beam_reset;
  o.state_tag = frame_driver_state_tag;
  o.state_validate = frame_driver_state_validate;
  return o;
}();

const GameDescriptor kDescriptor = [] {
  GameDescriptor d{};
  d.display_name = "Host Test";
  d.window_title = "host-test";
  d.game_id = "host-test";
  d.version = "test";
  d.env_prefix = "";
  d.battery_save_file = "saves/save.srm";
  d.game_info = &kOps;
  d.player_count = 2;
  return d;
}();

}  // namespace

int main(int argc, char** argv) {
  host_runtime_use_machine();
  return quillon_desktop_entry(&kDescriptor, argc, argv);
}
