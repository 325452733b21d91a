/*
 * Implements the emoji and flag-sheet functions over one process-wide FakeEmoji, which tests reach
 * through fake_emoji(). A change there shows at the next call and lasts until something sets it
 * back, so one test's settings can reach the next. find_emoji_run locates a run, render_emoji
 * allocates its bitmap, and free_emoji_bitmap must release it.
 */
#include "tests/launcher/fakes/fake_emoji.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/text/emoji.h"

namespace {

// A four-byte UTF-8 sequence's code point, or 0.
uint32_t four_byte(const unsigned char* p, int left) {
  // The top five bits 11110 mark a four-byte lead; continuation bytes are not checked. F0 9F 98 80
  // decodes to 0x1F000 + 0x600 = U+1F600.
  if (left < 4 || (p[0] & 0xF8) != 0xF0) return 0;
  return ((uint32_t)(p[0] & 0x07) << 18) | ((uint32_t)(p[1] & 0x3F) << 12) | ((uint32_t)(p[2] & 0x3F) << 6) |
         (uint32_t)(p[3] & 0x3F);
}

bool indicator(uint32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

}  // namespace

FakeEmoji& fake_emoji() {
  static FakeEmoji f;
  return f;
}

// Any code point from U+1F000 on is a run; two regional indicators pair up.
int find_emoji_run(const char* text, int length, int start, int* offset, int* run_length) {
  if (!text || !offset || !run_length) return 0;
  const unsigned char* t = (const unsigned char*)text;
  for (int i = start < 0 ? 0 : start; i < length;) {
    const uint32_t cp = four_byte(t + i, length - i);
    if (cp >= 0x1F000) {
      *offset = i;
      *run_length = indicator(cp) && indicator(four_byte(t + i + 4, length - i - 4)) ? 8 : 4;
      return 1;
    }
    // Stepping one byte is enough, because a continuation byte can never pass the lead test.
    ++i;
  }
  return 0;
}

int render_emoji(const char* run, int length, int pixel_size, EmojiBitmap* out) {
  if (!out) return 0;
  *out = EmojiBitmap{};
  FakeEmoji& f = fake_emoji();
  // The output was cleared above, so each failure leaves an empty bitmap; calls refused here are
  // not counted in renders.
  if (!run || length <= 0 || pixel_size <= 0 || f.fail) return 0;
  ++f.renders;
  const int w = f.bitmap_width > 0 ? f.bitmap_width : pixel_size;
  const int h = f.bitmap_height > 0 ? f.bitmap_height : pixel_size;
  uint8_t* px = (uint8_t*)std::malloc((size_t)w * h * 4);
  if (!px) return 0;
  for (size_t i = 0; i < (size_t)w * h; ++i) std::memcpy(px + i * 4, f.rgba, 4);
  *out = EmojiBitmap{w, h, px};
  return 1;
}

void free_emoji_bitmap(EmojiBitmap* b) {
  if (!b) return;
  std::free(b->pixels);
  *b = EmojiBitmap{};
}

const char* emoji_backend_name() { return fake_emoji().backend.c_str(); }
int emoji_backend_available() { return fake_emoji().available; }

bool load_flag_atlas(const char* path) {
  // Only whether the file opens matters; its contents are never read.
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return false;
  std::fclose(f);
  fake_emoji().sheet_loaded = true;
  return true;
}

int flag_atlas_loaded() { return fake_emoji().sheet_loaded ? 1 : 0; }

int flag_atlas_has(int first, int second) {
  const FakeEmoji& f = fake_emoji();
  const char pair[3] = {(char)first, (char)second, 0};
  return f.sheet_loaded && f.sheet.count(pair) ? 1 : 0;
}
