// libFuzzer target: one line of the kernel's list of locks as the save
// folder's probe reads it. The input's first 8 bytes give the device and
// inode asked about, the rest is the line (cut at 255 bytes and at its
// first NUL, as fgets hands it over). A line is held only when it is a
// whole-file lock of another process.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds: a held
// lock, a waiting one and a POSIX one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/sysmacros.h>

#include "runtime/console/savestate/save_lock_probe.h"
#include "tests/fuzz_files.h"

namespace {

std::string seed(uint32_t dev, uint32_t ino, const char* line) {
  std::string s(8, '\0');
  std::memcpy(&s[0], &dev, 4);
  std::memcpy(&s[4], &ino, 4);
  return s + line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool seeded = fuzz_files::write_seeds(
      {seed(0x00800001, 131, "1: FLOCK  ADVISORY  WRITE 4242 08:01:131 0 EOF\n"),
       seed(0x00800001, 131, "2: -> FLOCK  ADVISORY  WRITE 4243 08:01:131 0 EOF\n"),
       seed(0x00000002a, 99, "3: POSIX  ADVISORY  READ 17 00:2a:99 0 EOF\n")});
  (void)seeded;
  if (size < 8) return 0;
  uint32_t d = 0, i = 0;
  std::memcpy(&d, data, 4);
  std::memcpy(&i, data + 4, 4);
  const dev_t dev = makedev(d >> 20 & 0xFFF, d & 0xFFFFF);
  std::string line(reinterpret_cast<const char*>(data + 8), size - 8 > 255 ? 255 : size - 8);
  line = line.c_str();
  if (save_lock_line_held(line.c_str(), 1, dev, (ino_t)i) && line.find("FLOCK") == std::string::npos) std::abort();
  return 0;
}
