// libFuzzer target: arbitrary bytes as config.ini, config.local.ini and a
// file config.ini may include ("inc.ini"), read by config_load as start-up
// reads them and written back by the writer that keeps the user's lines.
// Input parts are split by fuzz_files::kFuzzPartSeparator.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds: the default
// text, the writer's own output and a file with includes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/config/host_config.h"
#include "tests/fuzz_files.h"

namespace {

using namespace fuzz_files;

void enter_scratch() {
  static bool entered = false;
  if (entered) return;
  entered = true;
  // config.local.ini is looked for in the working folder.
  if (chdir(scratch_dir("config_fuzz").c_str()) != 0) std::abort();
  enable_save_menu_pad(true);
  enable_rewind_settings(true);
  set_player_count(8);
  set_game_action_count(3);
}

void seeds() {
  if (!std::getenv("QUILLON_FUZZ_SEED_DIR")) return;
  const std::string defaults = default_config_text_get();
  write_file("config.ini", defaults);
  config_load("config.ini");
  host_config_save("config.ini");
  const std::string written = read_file("config.ini");
  write_seeds({join_parts({defaults}), join_parts({written, "[Sound]\nVolume = 40\n"}),
               join_parts({"[General]\nRunAhead = 2\n!include inc.ini\n", "",
                           "[Controller]\nPlayer1Source = Gamepad\n[KeyMap]\nSaveState = F5\n"})});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = false;
  enter_scratch();
  if (!seeded) {
    seeded = true;
    seeds();
  }
  const auto parts = split_parts(data, size, 3);
  write_file("config.ini", parts[0]);
  write_file("config.local.ini", parts[1]);
  write_file("inc.ini", parts[2]);
  config_load("config.ini");
  host_config_save("config.ini");
  // What the writer kept reads again.
  config_load("config.ini");
  return 0;
}
