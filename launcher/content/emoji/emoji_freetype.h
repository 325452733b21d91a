/* The colour emoji font back end: the text shaped with HarfBuzz, its glyphs
 * drawn from the font's largest colour bitmap strike through FreeType and
 * scaled to the requested height. The font (QUORVEX_EMOJI_FONT, else the
 * usual places of Noto Color Emoji) is set up on the first call and kept
 * until exit; a set-up that fails is not retried. */
#ifndef QUILLON_LAUNCHER_CONTENT_EMOJI_FREETYPE_H
#define QUILLON_LAUNCHER_CONTENT_EMOJI_FREETYPE_H

#include "launcher/text/emoji.h"

/* 1 with *out filled (at most 16 glyphs of the text); 0 with *out empty. */
int render_emoji_freetype(const char* text, int length, int pixel_height, EmojiBitmap* out);

#endif
