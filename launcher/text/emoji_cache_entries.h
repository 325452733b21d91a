/* The cache's entries, for the glyph source that draws them and the flags. */
#ifndef QUILLON_LAUNCHER_TEXT_EMOJI_CACHE_ENTRIES_H
#define QUILLON_LAUNCHER_TEXT_EMOJI_CACHE_ENTRIES_H

#include <stdint.h>

#include <string>
#include <vector>

struct EmojiCacheEntry {
  std::string sequence; /* the UTF-8 run, the key */
  int32_t code_point = 0;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels; /* RGBA, width * height * 4 */
  bool valid = false;
};

/* A code point from U+10000 on as its four UTF-8 bytes. */
void emoji_put_utf8_4(int32_t code_point, char out[4]);

/* The entry drawn by this code point, or null. */
const EmojiCacheEntry* emoji_cache_entry_for(int32_t code_point);

#endif
