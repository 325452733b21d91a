// No colour-emoji back end and no flag sheet reader yet: texts stay plain.
#include <cstdio>
#include <cstdlib>

#include "launcher/text/emoji.h"

bool load_flag_atlas(const char* path) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (f) std::fclose(f);
  return false;
}
int flag_atlas_loaded() { return 0; }
int flag_atlas_has(int, int) { return 0; }
const char* emoji_backend_name() { return "none"; }
int emoji_backend_available() { return 0; }
int render_emoji(const char*, int, int, EmojiBitmap* out) {
  if (out) *out = EmojiBitmap{};
  return 0;
}
void free_emoji_bitmap(EmojiBitmap* b) {
  if (!b) return;
  std::free(b->pixels);
  *b = EmojiBitmap{};
}
