// A test host like host-test, but its title has eight players, so players
// 3-8 reach the console's seats.
#include "host/loop/host_main.h"
#include "host/loop/host_main_runtime.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "runtime/exec/contract/game_ops.h"

namespace {

const GameOps kOps = frame_driver_install("wiring-host", "save");

const GameDescriptor kDescriptor = [] {
  GameDescriptor d{};
  d.display_name = "Wiring Test";
  d.window_title = "wiring-host";
  d.game_id = "wiring-host";
  d.version = "test";
  d.env_prefix = "";
  d.battery_save_file = "saves/save.srm";
  d.game_info = &kOps;
  d.player_count = 8;
  return d;
}();

}  // namespace

int main(int argc, char** argv) {
  host_runtime_use_machine();
  return quillon_desktop_entry(&kDescriptor, argc, argv);
}
