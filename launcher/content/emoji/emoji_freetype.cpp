// The FreeType and HarfBuzz set-up and one render through them.
#include "launcher/content/emoji/emoji_freetype.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "launcher/content/emoji/emoji_raster.h"

namespace {

// Turns a short UTF-8 text into one scaled bitmap using a font that is opened once and shared
// through g_font. Each render picks glyph indices, by shaping or by plain character lookup,
// measures them to size a canvas, draws them onto it and hands it to the downscaler. Measuring
// must come before drawing, since it fixes both the canvas width and the advances that move the
// pen. Glyph loads go through the one shared face and overwrite its glyph slot.
constexpr int kMaxGlyphs = 16;

// Lives until exit: bitmaps are rendered again whenever the font size
// changes, and closing the face would buy nothing.
struct EmojiFont {
  bool initialised = false;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_font_t* shaper = nullptr;
  // Rows of every canvas, in pixels. It is set before face is stored, so it is positive whenever
  // face is non-null.
  int canvas_height = 0;
};
EmojiFont g_font;

const char* const kFontPlaces[] = {
    "/usr/share/fonts/noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/google-noto-emoji/NotoColorEmoji.ttf",
    "/usr/share/fonts/google-noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/TTF/NotoColorEmoji.ttf",
    "/usr/local/share/fonts/NotoColorEmoji.ttf",
    "/System/Library/Fonts/Apple Color Emoji.ttc",
};

FT_Face open_face(FT_Library library) {
  FT_Face face = nullptr;
  // A font named by the environment variable goes first; if it cannot be opened, the search
  // carries on with the fixed places.
  const char* chosen = std::getenv("QUORVEX_EMOJI_FONT");
  if (chosen && *chosen && FT_New_Face(library, chosen, 0, &face) == 0) return face;
  for (const char* place : kFontPlaces)
    if (FT_New_Face(library, place, 0, &face) == 0) return face;
  return nullptr;
}

// The face must be a colour bitmap font; its tallest strike is selected.
bool select_tallest_strike(FT_Face face) {
  if (!FT_HAS_COLOR(face) || face->num_fixed_sizes <= 0) return false;
  int best = 0;
  // The comparison is strict, so the earliest of equally tall strikes is kept.
  for (int i = 1; i < face->num_fixed_sizes; ++i)
    if (face->available_sizes[i].height > face->available_sizes[best].height) best = i;
  if (FT_Select_Size(face, best) != 0) return false;
  const int strike = face->available_sizes[best].height;
  // FreeType's size metrics are in 26.6 fixed point, 64 units to the pixel: 8192 is 128 pixels.
  const int line = (int)(face->size->metrics.height / 64);
  g_font.canvas_height = strike > 0 ? strike : line > 0 ? line : 109;
  return true;
}

void set_up_once() {
  if (g_font.initialised) return;
  // Marked before the work starts, so a failed attempt is not repeated and later renders stop at
  // the null face.
  g_font.initialised = true;
  if (FT_Init_FreeType(&g_font.library) != 0) {
    g_font.library = nullptr;
    return;
  }
  FT_Face face = open_face(g_font.library);
  if (!face) return;
  if (!select_tallest_strike(face)) {
    FT_Done_Face(face);
    return;
  }
  g_font.face = face;
  // The shaper takes its scale from the face's current size, so the strike must already be
  // selected. It holds its own reference to the face.
  hb_font_t* shaper = hb_ft_font_create_referenced(face);
  // HarfBuzz reports a failed creation with its empty font rather than null. Without a shaper,
  // rendering falls back to mapped_glyphs.
  if (shaper && shaper != hb_font_get_empty()) g_font.shaper = shaper;
}

struct Glyph {
  FT_UInt index;
  int advance;
};

void shaped_glyphs(const char* text, int length, std::vector<Glyph>* out) {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text, length, 0, length);
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, HB_SCRIPT_COMMON);
  hb_buffer_set_language(buffer, hb_language_from_string("en", -1));
  hb_shape(g_font.shaper, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
  // After shaping, codepoint holds a glyph index, not a character. Index 0 is the missing glyph,
  // which is dropped and does not count towards the limit.
  for (unsigned i = 0; i < count && out->size() < kMaxGlyphs; ++i)
    if (info[i].codepoint != 0) out->push_back({info[i].codepoint, pos[i].x_advance / 64});
  hb_buffer_destroy(buffer);
}

// Code points that only modify their neighbour; without shaping they are
// left out rather than drawn as glyphs of their own.
bool modifier(uint32_t c) {
  return c == 0x200D || c == 0x20E3 || c == 0xFE0F || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         (c >= 0xE0020 && c <= 0xE007F);
}

// The lead byte's length when that many bytes remain, else U+FFFD.
uint32_t next_code_point(const unsigned char* b, int left, int* used) {
  // A stray continuation byte gives 0 here, and so becomes one U+FFFD that uses a single byte.
  const int need = b[0] < 0x80 ? 1 : (b[0] & 0xE0) == 0xC0 ? 2 : (b[0] & 0xF0) == 0xE0 ? 3 : (b[0] & 0xF8) == 0xF0 ? 4 : 0;
  if (need == 0 || need > left) {
    *used = 1;
    return 0xFFFD;
  }
  *used = need;
  if (need == 1) return b[0];
  // The shift leaves just the lead byte's payload bits: for three bytes 0x7F >> 3 is 0x0F, so E2
  // 82 AC starts at 2 and ends as 0x20AC.
  uint32_t c = b[0] & (0x7F >> need);
  for (int i = 1; i < need; ++i) c = c << 6 | (b[i] & 0x3F);
  return c;
}

void mapped_glyphs(const char* text, int length, std::vector<Glyph>* out) {
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  for (int i = 0; i < length && out->size() < kMaxGlyphs;) {
    int used = 1;
    const uint32_t c = next_code_point(b + i, length - i, &used);
    i += used;
    if (modifier(c)) continue;
    // An advance of 0 asks measure to take it from the font; characters the font lacks are
    // skipped.
    if (FT_UInt index = FT_Get_Char_Index(g_font.face, c)) out->push_back({index, 0});
  }
}

// Fills in the advances the shaper left at 0; false when a glyph fails to load.
bool measure(std::vector<Glyph>* glyphs, int* width) {
  int64_t total = 0;
  for (Glyph& g : *glyphs) {
    if (FT_Load_Glyph(g_font.face, g.index, FT_LOAD_COLOR) != 0) return false;
    if (g.advance <= 0) {
      const int advance = (int)(g_font.face->glyph->advance.x / 64);
      g.advance = advance > 0 ? advance : (int)g_font.face->glyph->bitmap.width;
    }
    total += g.advance;
  }
  // The cap keeps a row of four-byte pixels within the int32_t range.
  if (total <= 0 || total > INT32_MAX / 4) return false;
  *width = (int)total;
  return true;
}

void draw(const std::vector<Glyph>& glyphs, uint8_t* canvas, int width) {
  FT_Face face = g_font.face;
  const int ascender = (int)(face->size->metrics.ascender / 64);
  int pen = 0;
  for (const Glyph& g : glyphs) {
    // Loaded a second time because the face's slot holds one glyph at a time, and measure left its
    // last one there.
    if (FT_Load_Glyph(face, g.index, FT_LOAD_COLOR) != 0) continue;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
    const FT_Bitmap& bm = slot->bitmap;
    // The compositor reads four bytes per pixel, so a bitmap in another format must not reach it.
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA) continue;
    BgraGlyph strike{bm.buffer, bm.pitch, (int32_t)bm.width, (int32_t)bm.rows};
    // With a negative pitch the top row is stored last. For 3 rows at pitch -40, row0 is buffer +
    // 80 and row 2 lands back on buffer.
    if (bm.pitch < 0 && bm.rows > 0) strike.row0 = bm.buffer + (ptrdiff_t)(bm.rows - 1) * -bm.pitch;
    // A glyph taller than the ascender moves down rather than losing its top.
    const int top = ascender - slot->bitmap_top;
    composite_bgra_glyph(canvas, width, g_font.canvas_height, strike, pen + slot->bitmap_left, top > 0 ? top : 0);
    pen += g.advance;
  }
}

}  // namespace

int render_emoji_freetype(const char* text, int length, int pixel_height, EmojiBitmap* out) {
  if (!out) return 0;
  *out = EmojiBitmap{};  // every refusal leaves the output empty
  if (!text || length <= 0 || pixel_height <= 0) return 0;
  set_up_once();
  if (!g_font.face) return 0;
  std::vector<Glyph> glyphs;
  if (g_font.shaper)
    shaped_glyphs(text, length, &glyphs);
  else
    mapped_glyphs(text, length, &glyphs);
  int width = 0;
  if (glyphs.empty() || !measure(&glyphs, &width)) return 0;
  // Zeroed memory is a fully transparent premultiplied canvas, which is what the compositor blends
  // over.
  auto* canvas = static_cast<uint8_t*>(std::calloc((size_t)width * (size_t)g_font.canvas_height, 4));
  if (!canvas) return 0;
  draw(glyphs, canvas, width);
  // The result gets its own pixels, so the canvas is freed whether or not scaling worked.
  const int ok = downscale_emoji_canvas(canvas, width, g_font.canvas_height, pixel_height, out);
  std::free(canvas);
  return ok;
}
