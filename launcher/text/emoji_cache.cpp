// The colour-emoji cache and the text substitution that fills it.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "launcher/text/emoji.h"
#include "launcher/text/emoji_cache_entries.h"
#include "launcher/text/emoji_text.h"

namespace {

// An entry's position is its identity: entry i owns code point kEmojiFirstCodePoint + i, and index
// maps a sequence to that position. Entries are only appended, since removing one would shift the
// code points of those after it. While size is 0, substitution leaves emoji runs as they are.
struct Cache {
  std::vector<EmojiCacheEntry> entries;
  std::unordered_map<std::string, size_t> index;
  int size = 0;
  uint64_t bytes = 0;
};

Cache& cache() {
  static Cache c;
  return c;
}

// Copies the pixels into the entry and frees the provider's bitmap on both paths. On failure the
// entry is left untouched, so it stays not valid.
bool render_into(EmojiCacheEntry& e, int size) {
  EmojiBitmap b{};
  if (!render_emoji(e.sequence.data(), (int)e.sequence.size(), size, &b) || !b.pixels || b.width <= 0 ||
      b.height <= 0) {
    free_emoji_bitmap(&b);
    return false;
  }
  e.width = b.width;
  e.height = b.height;
  e.pixels.assign(b.pixels, b.pixels + (size_t)b.width * b.height * 4);
  e.valid = true;
  free_emoji_bitmap(&b);
  cache().bytes += e.pixels.size();
  return true;
}

// The bytes are compared before the new picture is drawn, so the total can pass the limit by one
// picture.
bool room_for_new_entry() {
  return cache().entries.size() < kEmojiCacheMaxEntries && cache().bytes <= kEmojiCacheMaxBytes;
}

// The code point for a run, creating its entry when the limits allow; -1
// when the run stays plain.
int32_t code_point_for(const char* run, int length) {
  Cache& c = cache();
  std::string key(run, (size_t)length);
  auto it = c.index.find(key);
  if (it != c.index.end()) {
    const EmojiCacheEntry& e = c.entries[it->second];
    // A run that failed before answers -1 here without being drawn again; only a change of size
    // retries it.
    return e.valid ? e.code_point : -1;
  }
  if (!room_for_new_entry()) return -1;
  EmojiCacheEntry e;
  e.sequence = std::move(key);
  e.code_point = kEmojiFirstCodePoint + (int32_t)c.entries.size();
  render_into(e, c.size);  // a failure is remembered as a not-valid entry
  // The index copies the sequence before the entry is moved away, and takes the current count,
  // which is the position push_back is about to fill.
  c.index.emplace(e.sequence, c.entries.size());
  c.entries.push_back(std::move(e));
  const EmojiCacheEntry& added = c.entries.back();
  return added.valid ? added.code_point : -1;
}

// Appends as much of [p, p + n) as fits before the terminator.
void append(char* out, size_t size, size_t* w, const char* p, size_t n) {
  // Relies on size being at least 1 and *w never passing size - 1; otherwise the subtraction would
  // wrap.
  const size_t room = size - 1 - *w;
  if (n > room) n = room;
  std::memcpy(out + *w, p, n);
  *w += n;
}

}  // namespace

// Fits only code points from U+10000 up, and writes no terminator: U+1F1E6 becomes F0 9F 87 A6.
void emoji_put_utf8_4(int32_t cp, char out[4]) {
  out[0] = (char)(0xF0 | (cp >> 18));
  out[1] = (char)(0x80 | ((cp >> 12) & 0x3F));
  out[2] = (char)(0x80 | ((cp >> 6) & 0x3F));
  out[3] = (char)(0x80 | (cp & 0x3F));
}

// The pointer lasts only until a new entry is added, which may move the vector's storage. The
// entry may be not valid and hold no pixels.
const EmojiCacheEntry* emoji_cache_entry_for(int32_t code_point) {
  const int64_t i = (int64_t)code_point - kEmojiFirstCodePoint;
  if (i < 0 || i >= (int64_t)cache().entries.size()) return nullptr;
  return &cache().entries[(size_t)i];
}

void emoji_cache_set_size(int size) {
  Cache& c = cache();
  if (size == c.size) return;
  c.size = size;
  c.bytes = 0;
  // Sequences and code points survive the change, so text substituted earlier still finds its
  // entries. Pictures are redrawn in entry order until the byte limit is passed; the rest stay not
  // valid.
  for (EmojiCacheEntry& e : c.entries) {
    e.valid = false;
    e.width = e.height = 0;
    std::vector<uint8_t>().swap(e.pixels);
  }
  if (size <= 0) return;
  for (EmojiCacheEntry& e : c.entries)
    if (c.bytes <= kEmojiCacheMaxBytes) render_into(e, size);
}

int emoji_cache_size() { return cache().size; }
size_t emoji_cache_count() { return cache().entries.size(); }
uint64_t emoji_cache_bytes() { return cache().bytes; }

const std::string* emoji_cache_sequence(size_t index) {
  return index < cache().entries.size() ? &cache().entries[index].sequence : nullptr;
}

void substitute_emoji_glyphs(const char* text, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!text) return;
  const int length = (int)std::strlen(text);
  size_t w = 0;
  int p = 0;
  while (p < length) {
    int at = 0, n = 0;
    if (!find_emoji_run(text, length, p, &at, &n) || at < p || n <= 0) {
      append(out, size, &w, text + p, (size_t)(length - p));
      break;
    }
    append(out, size, &w, text + p, (size_t)(at - p));
    if (at >= length) break;
    const int32_t cp = cache().size > 0 ? code_point_for(text + at, n) : -1;
    if (cp >= 0) {
      // A code point goes in whole or not at all, leaving one byte for the terminator: with size
      // 32, w may be at most 27 here.
      if (w + 4 > size - 1) break;
      char utf8[4];
      emoji_put_utf8_4(cp, utf8);
      append(out, size, &w, utf8, 4);
    } else {
      append(out, size, &w, text + at, (size_t)n);
    }
    p = at + n;
  }
  out[w] = 0;
}
