/* Colour emoji and country flags in launcher texts. Each distinct emoji
 * run of a text gets a cache entry whose code point U+F0000 + index is
 * drawn by the emoji glyph source merged into the main face. Main thread
 * only; the cache lives for the process. */
#ifndef QUILLON_LAUNCHER_TEXT_EMOJI_TEXT_H
#define QUILLON_LAUNCHER_TEXT_EMOJI_TEXT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "launcher/record/theme_palette.h"

constexpr int32_t kEmojiFirstCodePoint = 0xF0000;
constexpr size_t kEmojiCacheMaxEntries = 1024;
constexpr uint64_t kEmojiCacheMaxBytes = 8388607; /* 8 MiB less one byte */

/* Copies text into out (always terminated, at most size - 1 bytes),
 * replacing each emoji run that has a rendered cache entry by the entry's
 * code point. Null text: empty; null out or size 0: nothing. */
void substitute_emoji_glyphs(const char* text, char* out, size_t size);
/* A flag for a two-letter region code at the cursor, then SameLine. */
void draw_country_flag(const LauncherTheme* theme, const char* code);

/* The cache: its pixel size (0 until the fonts are first built), set by
 * the font build; a new size renders every entry again within the byte
 * limit. */
void emoji_cache_set_size(int pixel_size);
int emoji_cache_size();
size_t emoji_cache_count();
uint64_t emoji_cache_bytes();
/* Entry i's run text, or null. */
const std::string* emoji_cache_sequence(size_t index);

#endif
