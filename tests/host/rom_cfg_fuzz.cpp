// libFuzzer target: arbitrary bytes as rom.cfg beside the executable, read
// by rom_cfg_read into buffers of the host's size and of small sizes. The
// text it gives is one line within the buffer, and what the writer makes of
// it reads back as the resolved path.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds made by
// rom_cfg_write.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/base/host_paths.h"
#include "host/base/rom_id.h"
#include "tests/fuzz_files.h"

namespace {

using namespace fuzz_files;

std::string g_cfg;

void seeds() {
  if (!std::getenv("QUILLON_FUZZ_SEED_DIR")) return;
  std::vector<std::string> made;
  for (const char* rom : {"/games/Vornhollow (USA).sfc", "relative/image.smc", "C:\\roms\\game.sfc"}) {
    if (!rom_cfg_write(rom)) std::abort();
    made.push_back(read_file(g_cfg));
  }
  made.push_back("/games/a.sfc\r\nsecond line\n");
  write_seeds(made);
}

void check_line(const char* buf, size_t size, bool got) {
  const size_t n = strnlen(buf, size);
  if (n >= size) std::abort();
  if (got != (n > 0)) std::abort();
  if (std::strchr(buf, '\n')) std::abort();
  if (n && buf[n - 1] == '\r') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    started = true;
    const std::string& dir = scratch_dir("rom_cfg_fuzz");
    g_cfg = dir + "/rom.cfg";
    if (setenv("APPIMAGE", (dir + "/game.AppImage").c_str(), 1) != 0) std::abort();
    seeds();
  }
  write_file(g_cfg, std::string_view(reinterpret_cast<const char*>(data), size));
  for (size_t cap : {(size_t)1, (size_t)2, (size_t)17}) {
    char small[17];
    check_line(small, cap, rom_cfg_read(small, cap));
  }
  static char path[HOST_PATH_MAX];
  const bool got = rom_cfg_read(path, sizeof path);
  check_line(path, sizeof path, got);
  if (!got) return 0;
  // The host keeps the chosen path resolved, and reads back what it wrote.
  static char kept[HOST_PATH_MAX];
  resolved_path(path, kept, sizeof kept);
  if (!rom_cfg_write(path)) std::abort();
  static char again[HOST_PATH_MAX];
  if (!rom_cfg_read(again, sizeof again) || std::strcmp(kept, again) != 0) std::abort();
  return 0;
}
