// The colour emoji entry points: the back end, decided once per process, and
// a render that takes flags from the bundled sheet before the font.
#include <cstdlib>

#include "launcher/content/emoji/emoji_freetype.h"
#include "launcher/content/emoji/flag_atlas.h"
#include "launcher/text/emoji.h"

namespace {

enum EmojiBackend { kNone = 0, kDirectWrite = 1, kFreeTypeHarfBuzz = 2 };

bool g_probed = false;
EmojiBackend g_backend = kNone;

// One grinning face at 16 pixels decides whether the font back end works.
void probe_emoji_backend() {
  if (g_probed) return;
  g_probed = true;
  EmojiBitmap test{};
  if (render_emoji_freetype("\xF0\x9F\x98\x80", 4, 16, &test)) {
    free_emoji_bitmap(&test);
    g_backend = kFreeTypeHarfBuzz;
  }
}

}  // namespace

const char* emoji_backend_name() {
  probe_emoji_backend();
  switch (g_backend) {
    case kDirectWrite: return "directwrite";
    case kFreeTypeHarfBuzz: return "freetype+harfbuzz";
    default: return "none";
  }
}

int emoji_backend_available() {
  probe_emoji_backend();
  return g_backend != kNone;
}

int render_emoji(const char* run, int length, int pixel_size, EmojiBitmap* out) {
  probe_emoji_backend();
  if (!out) return 0;
  *out = EmojiBitmap{};  // every refusal leaves the output empty
  if (!run || length <= 0 || pixel_size <= 0) return 0;
  char first = 0, second = 0;
  // The sheet's flags look the same on every machine, so they win.
  if (parse_flag_pair(run, length, &first, &second) && flag_atlas_has(first, second))
    return render_flag(first, second, pixel_size, out);
  if (g_backend == kFreeTypeHarfBuzz) return render_emoji_freetype(run, length, pixel_size, out);
  return 0;
}

void free_emoji_bitmap(EmojiBitmap* bitmap) {
  if (!bitmap) return;
  std::free(bitmap->pixels);
  *bitmap = EmojiBitmap{};
}
