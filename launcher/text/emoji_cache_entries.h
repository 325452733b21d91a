/* The cache's entries, for the glyph source that draws them. */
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

/* The entry drawn by this code point, or null. */
const EmojiCacheEntry* emoji_cache_entry_for(int32_t code_point);

#endif
