// host-test: the desktop host with a title-independent descriptor and game
// operations that run the beam frame driver, so any LoROM test image boots
// and can be captured headlessly.
#include "host/host_main.h"
#include "host/host_main_runtime.h"
#include "host/test_frame_counter.h"
#include "runtime/exec/frame_driver.h"
#include "runtime/exec/game_ops.h"

namespace {

// The frame driver's own record; a machine reset also restarts the beam
// driver, and nothing needs resetting after the image loads.
const GameOps kOps = [] {
  GameOps o = frame_driver_install("host-test", "save");
  o.after_load = nullptr;
  o.after_reset = frame_driver_beam_reset;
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
  test_frame_counter_register();
  return quillon_desktop_entry(&kDescriptor, argc, argv);
}
