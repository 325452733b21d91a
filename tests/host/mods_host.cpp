// A test host like host-test whose title has a game id, so the mod runtime
// starts from "mods/preloaded". The expected image digest comes from
// MODS_HOST_SHA256 (the test computes it from the image it runs). It carries
// host-test's plugin "test.frame-counter".
#include <cstdlib>

#include "host/loop/host_main.h"
#include "host/loop/host_main_runtime.h"
#include "host/loop/test_frame_counter.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "runtime/exec/contract/game_ops.h"

namespace {

const GameOps kOps = frame_driver_install("mods-host", "save");

}  // namespace

int main(int argc, char** argv) {
  // The host keeps the descriptor for the process, its exit report included.
  static GameDescriptor d{};
  d.display_name = "Mods Test";
  d.window_title = "mods-host";
  d.game_id = "mods-host";
  d.version = "test";
  d.env_prefix = "";
  d.battery_save_file = "saves/save.srm";
  d.game_info = &kOps;
  d.expected_sha256 = std::getenv("MODS_HOST_SHA256");
  // A title whose digest is a build input, as the game's own program.
  d.digest_hint = "Build it again with the digest of your image.";
  host_runtime_use_machine();
  test_frame_counter_register();
  return quillon_desktop_entry(&d, argc, argv);
}
