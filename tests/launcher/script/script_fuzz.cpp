// libFuzzer target: the input is a KVT_SCRIPT text, parsed and stepped as
// the run loop does while a job runs (window commands only, no window) until
// it ends or 200 steps ran. The command count stays within 64.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "launcher/script/script.h"

namespace {

void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  if (FILE* f = std::fopen((std::string(dir) + "/script").c_str(), "wb")) {
    std::fputs("  ;;wait:3; click:100,200;click:1,2,6;key:escape;key:nosuch;text:hello;size:640x480;"
               "shot:x.png;view:mods;quit", f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = (write_seeds(), true);
  (void)seeded;
  const std::string text(reinterpret_cast<const char*>(data), size);
  parse_launcher_script(text.c_str());
  if (launcher_script_command_count() < 0 || launcher_script_command_count() > kLauncherScriptMaxCommands) std::abort();
  for (int i = 0; i < 200 && !launcher_script_tick_window(nullptr); ++i) {
  }
  parse_launcher_script(nullptr);
  return 0;
}
