// libFuzzer target: the input is a downloaded cover file. The check never
// reads past the file, and a usable answer always has 64..4096 pixels a
// side (zeros otherwise).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "launcher/content/covers/cover_fetch.h"
#include "tests/fuzz_files.h"
#include "tests/launcher/content/covers/cover_fixtures.h"

namespace {

void write_seeds() {
  using namespace cover_fixtures;
  fuzz_files::write_seeds({png_header(64, 64, 1024), jpeg_file(jpeg_frame(0xC0, 640, 480), 1024),
                           jpeg_file("\xFF\xFF\xFF\xD0" + jpeg_frame(0xC2, 300, 200, 1), 1100),
                           jpeg_file(jpeg_segment(0xCC, "ab") + jpeg_frame(0xC3, 64, 64), 1024)});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = (write_seeds(), true);
  (void)seeded;
  static const std::string file = fuzz_files::scratch_dir("cover_probe") + "/cover";
  fuzz_files::write_file(file, std::string_view(reinterpret_cast<const char*>(data), size));
  int32_t w = -1, h = -1;
  const int32_t usable = probe_cover_picture(file.c_str(), &w, &h);
  if (usable != 0 && usable != 1) std::abort();
  if (usable && (w < 64 || w > 4096 || h < 64 || h > 4096)) std::abort();
  if (!usable && (w != 0 || h != 0)) std::abort();
  return 0;
}
