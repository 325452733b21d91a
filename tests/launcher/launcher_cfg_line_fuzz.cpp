// libFuzzer target: the input is a cfg file (rom.cfg, disc.cfg, bios.cfg);
// its first line comes back without CR and LF, terminated within the buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/model/media_files.h"

namespace {

void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  if (FILE* f = std::fopen((std::string(dir) + "/rom_cfg").c_str(), "wb")) {
    std::fputs("/games/a.sfc\r\n/second\n", f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = (write_seeds(), true);
  (void)seeded;
  static std::string path = "/tmp/launcher_cfg_line_fuzz." + std::to_string(getpid());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  char line[64];
  if (launcher_read_first_line(path.c_str(), line, sizeof line)) {
    size_t n = std::strlen(line);
    if (n == 0 || n >= sizeof line || line[n - 1] == '\n' || line[n - 1] == '\r') std::abort();
  }
  std::remove(path.c_str());
  return 0;
}
