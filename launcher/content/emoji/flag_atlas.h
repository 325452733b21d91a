/* The bundled country flag sheet: a PNG grid of 26 x 26 equal cells, row
 * = first letter of the region code, column = second letter; a cell that is
 * fully transparent has no flag. load_flag_atlas, flag_atlas_loaded and
 * flag_atlas_has are declared in launcher/text/emoji.h. */
#ifndef QUILLON_LAUNCHER_CONTENT_FLAG_ATLAS_H
#define QUILLON_LAUNCHER_CONTENT_FLAG_ATLAS_H

#include <stdio.h>

#include "launcher/text/emoji.h"

/* The same load from an open stream read from its start (left open). */
bool load_flag_atlas_file(FILE* file);

/* 'A'..'Z' and 'a'..'z' give 0..25, anything else -1. */
int flag_letter_index(int character);

/* 1 when the text is exactly one regional-indicator pair (8 bytes); the
 * letters go upper-case into the outputs that are not null. */
int parse_flag_pair(const char* text, int length, char* out_first, char* out_second);

/* 1 with the flag's cell scaled to a freshly allocated bitmap `height`
 * pixels high (free it with free_emoji_bitmap); 0 with *out empty. */
int render_flag(int first, int second, int height, EmojiBitmap* out);

#endif
