// A test host like host-test whose title has a game id, so the mod runtime
// starts from "mods/preloaded". The expected image digest comes from
// MODS_HOST_SHA256 (the test computes it from the image it runs). It carries
// host-test's plugin "test.frame-counter". With MODS_HOST_LAUNCHER_CHOICE
// ("package/feature") its launcher turns that feature on through the
// runtime's provider table, as the Mods view does, and quits without Play.
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/loop/host_main.h"
#include "host/loop/host_main_runtime.h"
#include "host/loop/test_frame_counter.h"
#include "mods/mod_runtime.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "runtime/exec/contract/game_ops.h"

namespace {

const GameOps kOps = frame_driver_install("mods-host", "save");

int choose_and_quit(const char*, LauncherSettings*, LauncherHostConfig*, const char*, const char*, char*, size_t) {
  const std::string choice = std::getenv("MODS_HOST_LAUNCHER_CHOICE");
  const size_t slash = choice.find('/');
  const RecompLauncherCModProvider* p = snes_mod_runtime_provider();
  if (p && slash != std::string::npos)
    p->feature_enable(p->context, choice.substr(0, slash).c_str(), choice.substr(slash + 1).c_str(), 1);
  return 1;  // quit
}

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
  if (std::getenv("MODS_HOST_LAUNCHER_CHOICE")) host_launcher_run_set(choose_and_quit);
  return quillon_desktop_entry(&d, argc, argv);
}
