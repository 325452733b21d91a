/* Colour emoji and country flags: the provider's least form until the
 * emoji back end lands. Tests install a provider of their own. */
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

#endif
