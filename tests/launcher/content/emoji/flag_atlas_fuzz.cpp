// libFuzzer target: the input is read both as a flag sheet file and as UTF-8
// text. Every run found lies inside the text and starts a sequence; a loaded
// sheet answers for its cells and scales them without a coloured
// transparent pixel.
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/content/emoji/emoji_sequence.h"
#include "launcher/content/emoji/flag_atlas.h"
#include "tests/fuzz_files.h"

namespace {

// Each input first goes through the run finder as text, then through the sheet loader as a file,
// and a broken rule ends in abort, which libFuzzer reports as a crash. Seed sheets are encoded in
// memory, with this callback collecting the PNG bytes that stb hands over. The loaded sheet is
// global state that carries over from one input to the next, so the cell checks run whenever some
// sheet is present.
void append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), (size_t)size);
}

// Every third pixel gets alpha 0 but keeps its red value: pixel 3 has i = 12, so red 12 under
// alpha 0. Such pixels put the check for coloured transparent output to work.
std::string sheet_png(int width, int height) {
  std::vector<uint8_t> rgba((size_t)width * height * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = (uint8_t)i;
    rgba[i + 3] = (i / 4) % 3 ? 255 : 0;
  }
  std::string out;
  stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

void check_runs(const char* text, int size) {
  int start = 0, offset = 0, length = 0;
  while (find_emoji_run(text, size, start, &offset, &length)) {
    if (offset < start || length <= 0 || offset + length > size) std::abort();
    // A run may join several sequences, so the first one may be shorter than the run but not
    // longer.
    const int first = emoji_sequence_length(text + offset, size - offset);
    if (first <= 0 || first > length) std::abort();
    char a = 0, b = 0;
    if (parse_flag_pair(text + offset, length, &a, &b) && (flag_letter_index(a) < 0 || flag_letter_index(b) < 0))
      std::abort();
    // Going on after the run, whose length is above 0, moves start forward each time and so ends
    // the loop.
    start = offset + length;
  }
}

void check_cell(char first, char second, int height) {
  EmojiBitmap b{};
  if (!render_flag(first, second, height, &b)) {
    // A refused render must leave the bitmap empty, with nothing to free.
    if (b.pixels || b.width || b.height) std::abort();
    return;
  }
  if (b.height != height || b.width <= 0) std::abort();
  for (int i = 0; i < b.width * b.height; ++i) {
    const uint8_t* p = b.pixels + (size_t)i * 4;
    if (p[3] == 0 && (p[0] || p[1] || p[2])) std::abort();
  }
  free_emoji_bitmap(&b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool seeded = fuzz_files::write_seeds({
      sheet_png(26, 26),
      sheet_png(52, 26),
      sheet_png(25, 26),
      "hi \xF0\x9F\x87\xAF\xF0\x9F\x87\xB5\xF0\x9F\x87\xBA #\xEF\xB8\x8F\xE2\x83\xA3 \xF0\x9F\x91\xA8\xE2\x80\x8D"
      "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xBF \xC2\xA9\xEF\xB8\x8F",
  });
  (void)seeded;
  // The text functions take an int size, so larger inputs would not survive the cast.
  if (size == 0 || size > (size_t)INT32_MAX) return 0;
  check_runs(reinterpret_cast<const char*>(data), (int)size);
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  const bool loaded = load_flag_atlas_file(f);
  std::fclose(f);
  if (loaded && !flag_atlas_loaded()) std::abort();
  if (!flag_atlas_loaded()) return 0;
  // A few cells at a few heights; the letters' case never matters.
  const char pairs[][2] = {{'A', 'A'}, {'J', 'P'}, {'Z', 'Z'}, {'a', 'b'}};
  for (const auto& p : pairs) {
    // XOR with 0x20 flips the case of an ASCII letter: 'J' (0x4A) becomes 'j' (0x6A).
    if (flag_atlas_has(p[0], p[1]) != flag_atlas_has(p[0] ^ 0x20, p[1] ^ 0x20)) std::abort();
    for (int height : {1, 5, 16}) check_cell(p[0], p[1], height);
  }
  return 0;
}
