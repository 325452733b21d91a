// Colour emoji as glyphs: the cached bitmap at the cache's pixel size, one
// rendered by the provider at any other baked size (the header's title is
// drawn larger, and a pixel ratio of 2 bakes at twice the size). A glyph is
// asked for only once its entry is valid, so a new entry needs no rebuild.
#include "launcher/text/emoji_glyph_source.h"

#include <cmath>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/text/emoji.h"
#include "launcher/text/emoji_cache_entries.h"
#include "launcher/text/emoji_text.h"

namespace {

const EmojiCacheEntry* valid_entry(ImWchar c) {
  const EmojiCacheEntry* e = emoji_cache_entry_for((int32_t)c);
  return e && e->valid ? e : nullptr;
}

bool contains(ImFontAtlas*, ImFontConfig*, ImWchar c) { return valid_entry(c) != nullptr; }

bool load_glyph(ImFontAtlas* atlas, ImFontConfig* src, ImFontBaked* baked, void*, ImWchar c, ImFontGlyph* out,
                float* out_advance) {
  const EmojiCacheEntry* e = valid_entry(c);
  if (!e) return false;
  const float density = src->RasterizerDensity * baked->RasterizerDensity;
  const int pixel_size = (int)std::lround(baked->Size * density);
  EmojiBitmap own{};
  const uint8_t* pixels = e->pixels.data();
  int w = e->width, h = e->height;
  if (pixel_size != emoji_cache_size()) {
    if (!render_emoji(e->sequence.data(), (int)e->sequence.size(), pixel_size, &own) || !own.pixels ||
        own.width <= 0 || own.height <= 0) {
      free_emoji_bitmap(&own);
      return false;
    }
    pixels = own.pixels;
    w = own.width;
    h = own.height;
  }
  const float advance = (float)w / density + 1.0f;
  bool ok = true;
  if (out_advance) {
    *out_advance = advance;
  } else {
    const ImFontAtlasRectId id = ImFontAtlasPackAddRect(atlas, w, h);
    if (id == ImFontAtlasRectId_Invalid) {
      ok = false;
    } else {
      ImTextureRect* r = ImFontAtlasPackGetRect(atlas, id);
      out->Codepoint = c;
      out->AdvanceX = advance;
      out->X0 = 0.0f;
      out->Y0 = emoji_glyph_offset_y(baked->Size, (float)h / density);
      out->X1 = (float)w / density;
      out->Y1 = out->Y0 + (float)h / density;
      out->Visible = true;
      out->Colored = true;
      out->PackId = id;
      ImFontAtlasBakedSetFontGlyphBitmap(atlas, baked, src, out, r, pixels, ImTextureFormat_RGBA32, w * 4);
    }
  }
  free_emoji_bitmap(&own);
  return ok;
}

const ImFontLoader* loader() {
  static ImFontLoader l = [] {
    ImFontLoader x;
    x.Name = "colour emoji";
    x.FontSrcContainsGlyph = contains;
    x.FontBakedLoadGlyph = load_glyph;
    return x;
  }();
  return &l;
}

}  // namespace

float emoji_glyph_offset_y(float font_size, float bitmap_height) { return (font_size - bitmap_height) / 2.0f; }

void merge_emoji_glyph_source(ImFontAtlas* atlas, float size) {
  ImFontConfig cfg;
  cfg.MergeMode = true;
  cfg.SizePixels = size;
  cfg.FontLoader = loader();
  cfg.FontDataOwnedByAtlas = true;  // no font data to copy
  ImFormatString(cfg.Name, IM_ARRAYSIZE(cfg.Name), "%s", "colour emoji");
  atlas->AddFont(&cfg);
}
