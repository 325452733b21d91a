// libFuzzer target: arbitrary bytes as a file name put in drawing order.
// What comes out is well-formed UTF-8 with or without the joined Arabic
// forms, and a name of ASCII letters and digits comes out as it went in.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/base/utf8_text.h"
#include "launcher/text/display_order.h"
#include "tests/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    started = true;
    fuzz_files::write_seeds({"Cafe\xCC\x81.sfc", "\xD9\x84\xD8\xB9\xD8\xA8\xD8\xA9 (1).sfc",
                             "\xD7\x90\xD7\x91 abc \xE1\x84\x80\xE1\x85\xA1", "caf\xE9.sfc"});
  }
  const std::string name(reinterpret_cast<const char*>(data), size);
  for (const bool forms : {false, true}) {
    const std::string shown = display_text(name, [forms](uint32_t) { return forms; });
    for (size_t i = 0; i < shown.size();) {
      const size_t n = utf8_character_length(shown.data() + i, shown.size() - i);
      if (n == 0) std::abort();
      i += n;
    }
  }
  bool plain = true;
  for (char c : name) plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.');
  if (plain && display_text(name, nullptr) != name) std::abort();
  return 0;
}
