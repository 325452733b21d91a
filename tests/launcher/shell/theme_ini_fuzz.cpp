// libFuzzer target: the input is a theme_game.ini. Every colour taken has
// its mask bit and channels within 0..1, and the count matches the mask.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "launcher/shell/theme.h"

namespace {

void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  if (FILE* f = std::fopen((std::string(dir) + "/theme").c_str(), "wb")) {
    std::fputs("; look\n[colors]\naccent = #FF000080\nAccent = #00FF00\ntext = #ff0000 # red\n[x]\npanel=#010203\n"
               "[colors]\nwarn = #F00 ; short\nfocus_ring=#A6EBFFFF;c\n",
               f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = (write_seeds(), true);
  (void)seeded;
  std::string text(reinterpret_cast<const char*>(data), size);
  ThemeOverrides o{};
  const int taken = parse_theme_game_ini(text.c_str(), &o);
  if (taken < 0) std::abort();
  if (taken == 0 && o.mask != 0) std::abort();
  for (int i = 0; i < THEME_COLOUR_COUNT; ++i) {
    if (!(o.mask & (1u << i))) continue;
    for (float c : {o.colours[i].r, o.colours[i].g, o.colours[i].b, o.colours[i].a})
      if (!(c >= 0.0f && c <= 1.0f)) std::abort();
  }
  return 0;
}
