// libFuzzer target: arbitrary bytes as a file name shown to the user. What
// utf8_shown_text gives is well-formed UTF-8 in any buffer size, cut only at
// a whole character, says the length it needed, and leaves a name that was
// well-formed as it was.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/base/utf8_text.h"
#include "tests/fuzz_files.h"

namespace {

bool well_formed(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = utf8_character_length(text.data() + i, text.size() - i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    started = true;
    fuzz_files::write_seeds({"caf\xE9.sfc", "ka\xC5\x9F.sfc", "\xE6\x97\xA5\xF0\x9F\x8E\xAE", "\xED\xA0\x80\xC0\xAF"});
  }
  // A name ends at its first NUL, as the C string it is.
  const std::string name(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  const std::string shown = utf8_shown_string(name.c_str());
  if (!well_formed(shown)) std::abort();
  if (well_formed(name) && shown != name) std::abort();
  for (size_t cap : {(size_t)1, (size_t)2, (size_t)4, shown.size() / 2 + 1, shown.size() + 1}) {
    std::string out(cap, 'x');
    if (utf8_shown_text(name.c_str(), out.data(), cap) != shown.size()) std::abort();
    out.resize(std::strlen(out.c_str()));
    if (out.size() >= cap || shown.compare(0, out.size(), out) != 0 || !well_formed(out)) std::abort();
    if (cap == shown.size() + 1 && out != shown) std::abort();
  }
  return 0;
}
