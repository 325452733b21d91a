// Emoji glyph code points back to the emoji text they stand for, so that a
// text shown with the launcher's glyphs is sent as plain UTF-8.
#include <cstring>
#include <string>

#include "launcher/text/emoji_text.h"
#include "launcher/ui/helpers.h"

namespace {

// The byte length of the UTF-8 sequence at p (of left bytes): 2 to 4 for a
// lead byte followed by its continuation bytes, else 1.
size_t sequence_length(const unsigned char* p, size_t left) {
  const size_t n = p[0] >= 0xF0 && p[0] <= 0xF7 ? 4 : p[0] >= 0xE0 && p[0] <= 0xEF ? 3 : p[0] >= 0xC0 && p[0] <= 0xDF ? 2 : 1;
  if (n > left) return 1;
  for (size_t k = 1; k < n; ++k)
    if ((p[k] & 0xC0) != 0x80) return 1;
  return n;
}

// The cache entry's text that a four-byte sequence stands for, or null.
const std::string* emoji_text_for(const unsigned char* p) {
  const uint32_t cp = ((uint32_t)(p[0] & 0x07) << 18) | ((uint32_t)(p[1] & 0x3F) << 12) |
                      ((uint32_t)(p[2] & 0x3F) << 6) | (uint32_t)(p[3] & 0x3F);
  if (cp < (uint32_t)kEmojiFirstCodePoint || cp - (uint32_t)kEmojiFirstCodePoint >= emoji_cache_count()) return nullptr;
  return emoji_cache_sequence(cp - (uint32_t)kEmojiFirstCodePoint);
}

}  // namespace

void restore_emoji_glyphs(const char* text, char* out, size_t capacity) {
  if (!out || capacity == 0) return;
  size_t w = 0;
  if (text) {
    const unsigned char* p = (const unsigned char*)text;
    size_t left = std::strlen(text);
    while (left > 0) {
      const size_t n = sequence_length(p, left);
      const std::string* emoji = n == 4 ? emoji_text_for(p) : nullptr;
      const char* piece = emoji ? emoji->data() : (const char*)p;
      const size_t piece_length = emoji ? emoji->size() : n;
      if (piece_length > capacity - 1 - w) break;
      std::memcpy(out + w, piece, piece_length);
      w += piece_length;
      p += n;
      left -= n;
    }
  }
  out[w] = 0;
}
