// A test host like host-test whose descriptor asks for a coverage bundle,
// which start-up opens after SnesInit and shutdown closes.
#include "host/loop/host_main.h"
#include "host/loop/host_main_runtime.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "runtime/exec/contract/game_ops.h"

namespace {

const GameOps kOps = frame_driver_install("coverage-host", "save");

int bundle_wanted() { return 1; }

const GameDescriptor kDescriptor = [] {
  GameDescriptor d{};
  d.display_name = "Coverage Test";
  d.window_title = "coverage-host";
  d.game_id = "coverage-host";
  d.version = "test";
  d.env_prefix = "";
  d.battery_save_file = "saves/save.srm";
  d.game_info = &kOps;
  d.player_count = 2;
  d.coverage_bundle_wanted = bundle_wanted;
  return d;
}();

}  // namespace

int main(int argc, char** argv) {
  host_runtime_use_machine();
  return quillon_desktop_entry(&kDescriptor, argc, argv);
}
