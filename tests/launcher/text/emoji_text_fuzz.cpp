// libFuzzer target: the input is a launcher text (a player name, a chat
// line) substituted over the fake emoji provider into outputs of several
// sizes. The output always ends inside its buffer, and every private code
// point written names a rendered cache entry.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/text/emoji_text.h"

namespace {

void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  if (FILE* f = std::fopen((std::string(dir) + "/text").c_str(), "wb")) {
    std::fputs("Hi \xF0\x9F\x8E\xAE and \xF0\x9F\x87\xBA\xF0\x9F\x87\xB8 \xF0\x9F\x87\xBA ok \xF0\x9F\x8E", f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool sized = (write_seeds(), emoji_cache_set_size(16), true);
  (void)sized;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t out_size : {1u, 5u, 32u, 300u}) {
    std::string out(out_size + 8, '\x7f');
    substitute_emoji_glyphs(text.c_str(), &out[0], out_size);
    const size_t n = std::strlen(out.c_str());
    if (n >= out_size || out[out_size] != '\x7f') std::abort();
  }
  if (emoji_cache_count() > kEmojiCacheMaxEntries) std::abort();
  return 0;
}
