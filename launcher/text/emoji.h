/* Colour emoji and country flags in launcher text: runs of emoji found in
 * UTF-8 text, each rendered into a colour bitmap of a given pixel height
 * (flags from the bundled sheet, the rest from a colour bitmap font). */
#ifndef QUILLON_LAUNCHER_TEXT_EMOJI_H
#define QUILLON_LAUNCHER_TEXT_EMOJI_H

#include <stdint.h>

struct EmojiBitmap {
  int32_t width, height;
  uint8_t* pixels; /* RGBA, malloc'd */
};

bool load_flag_atlas(const char* path);
int flag_atlas_loaded();
int flag_atlas_has(int first, int second);
const char* emoji_backend_name();
int emoji_backend_available();
int render_emoji(const char* run, int length, int pixel_size, EmojiBitmap* out);
void free_emoji_bitmap(EmojiBitmap* bitmap);
/* 1 with the next emoji run at or after start (sequences joined by U+200D
 * form one run); 0 when there is none or an argument is null. */
int find_emoji_run(const char* text, int length, int start, int* out_offset, int* out_length);

#endif
