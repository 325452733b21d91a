/* The glyph source of the colour emoji: a font loader merged into the main
 * face that hands over the cache entries' bitmaps as coloured glyphs for
 * U+F0000 + index, at every baked size. */
#ifndef QUILLON_LAUNCHER_TEXT_EMOJI_GLYPH_SOURCE_H
#define QUILLON_LAUNCHER_TEXT_EMOJI_GLYPH_SOURCE_H

struct ImFontAtlas;

/* Merges the source into the atlas's last font (size: the font's size). */
void merge_emoji_glyph_source(ImFontAtlas* atlas, float size_pixels);
/* The vertical offset of a bitmap of this height in a line of this size. */
float emoji_glyph_offset_y(float font_size, float bitmap_height);

#endif
