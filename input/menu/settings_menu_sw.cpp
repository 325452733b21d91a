// The software renderer's primitives, its 5x7 font and the layout that
// drawing and pointer hit-testing share.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "input/menu/settings_menu_sw.h"

namespace {

// Paints clipped rectangles and bitmap text into a 32-bit pixel buffer and computes where the
// parts of the menu go. Outlines, text and button boxes all end in fill_rect_blend, which does the
// clipping, so callers may pass positions partly off the picture. The layout derives its sizes
// from one integer scale and must be computed again when the picture size or the menu state
// changes. Row boxes then build on that layout and on the current value text.
struct Glyph {
  char c;
  uint64_t bits;
};

// Row r in bits 5r..5r+4, bit 4 of a row is its leftmost column.
constexpr Glyph kGlyphs[] = {
    {' ', 0x000000000}, {'!', 0x100421084}, {'#', 0x015F52BEA}, {'%', 0x460821051}, {'\'', 0x000000884},
    {'(', 0x088842082}, {')', 0x208210888}, {'+', 0x0084F9080}, {',', 0x10C600000}, {'-', 0x0000F8000},
    {'.', 0x18C000000}, {'/', 0x410820841}, {'[', 0x39084210E}, {']', 0x38421084E}, {'0', 0x3A39ACE2E},
    {'1', 0x388421184}, {'2', 0x7D041062E}, {'3', 0x78217043E}, {'4', 0x085F928C2}, {'5', 0x7821F421F},
    {'6', 0x3A31F420E}, {'7', 0x21082083F}, {'8', 0x3A317462E}, {'9', 0x38217C62E}, {':', 0x008401080},
    {'<', 0x088882082}, {'=', 0x001F07C00}, {'>', 0x208208888}, {'A', 0x4631FC62E}, {'B', 0x7A31F463E},
    {'C', 0x3A308422E}, {'D', 0x7A318C63E}, {'E', 0x7E10F421F}, {'F', 0x4210F421F}, {'G', 0x3E31BC22E},
    {'H', 0x4631FC631}, {'I', 0x38842108E}, {'J', 0x325210847}, {'K', 0x4654C5251}, {'L', 0x7E1084210},
    {'M', 0x4631AD771}, {'N', 0x46319D731}, {'O', 0x3A318C62E}, {'P', 0x4210F463E}, {'Q', 0x36558C62E},
    {'R', 0x4654F463E}, {'S', 0x78217420F}, {'T', 0x10842109F}, {'U', 0x3A318C631}, {'V', 0x11518C631},
    {'W', 0x2AB5AC631}, {'X', 0x462A22A31}, {'Y', 0x108422A31}, {'Z', 0x7E082083F}, {'_', 0x7C0000000},
};
// Returned for characters without a table entry. '?' has none either, so the "?" value text is
// drawn with this glyph too.
constexpr uint64_t kUnknownGlyph = 0x100420A2E;

uint32_t* row_pixels(void* buffer, int stride, int y) {
  // The stride is in bytes, so the row offset is added before the cast to pixels; widening y first
  // keeps the product out of int range limits.
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(buffer) + static_cast<size_t>(y) * stride);
}

}  // namespace

uint64_t glyph_5x7(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& g : kGlyphs) {
    if (g.c == c) return g.bits;
  }
  return kUnknownGlyph;
}

// Bytes above 127 count as no width, just as draw_text_5x7 skips them. Each counted character
// takes 6 columns, 5 for the glyph and 1 for the gap, so "AB" at scale 2 is 24 wide, with the last
// gap included.
int text_width_5x7(const char* text, int scale) {
  int n = 0;
  for (const char* p = text; p && *p; ++p) n += static_cast<unsigned char>(*p) < 128 ? 1 : 0;
  return 6 * scale * n;
}

bool rect_contains(const RuntimeMenuRect& r, int x, int y) {
  return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

void fill_rect_blend(void* buffer, int width, int height, int stride, int x, int y, int w, int h, uint32_t colour,
                     int alpha) {
  if (!buffer) return;
  // The far edges must be taken before x and y are clamped: x = -3 with w = 10 ends at 7 and
  // paints columns 0 to 6. The 64-bit sum keeps x + w from overflowing.
  int x1 = std::min<int64_t>(static_cast<int64_t>(x) + w, width);
  int y1 = std::min<int64_t>(static_cast<int64_t>(y) + h, height);
  x = std::max(x, 0);
  y = std::max(y, 0);
  alpha = std::clamp(alpha, 0, 255);
  const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  for (int py = y; py < y1; ++py) {
    uint32_t* row = row_pixels(buffer, stride, py);
    for (int px = x; px < x1; ++px) {
      if (alpha == 255) {
        row[px] = 0xFF000000u | (colour & 0xFFFFFFu);
        continue;
      }
      const uint32_t old = row[px];
      const uint32_t a = static_cast<uint32_t>(alpha), keep = 255u - a;
      // Weighted mean with truncation: alpha 51 with channel 200 over 100 gives (51 * 200 + 204 *
      // 100) / 255 = 120.
      const uint32_t nr = (a * r + keep * ((old >> 16) & 0xFF)) / 255;
      const uint32_t ng = (a * g + keep * ((old >> 8) & 0xFF)) / 255;
      const uint32_t nb = (a * b + keep * (old & 0xFF)) / 255;
      row[px] = 0xFF000000u | (nr << 16) | (ng << 8) | nb;
    }
  }
}

void draw_rect_outline(void* buffer, int width, int height, int stride, int x, int y, int w, int h, int thickness,
                       uint32_t colour) {
  // The four bars lie inside the rectangle. They overlap at the corners, which does no harm
  // because they are opaque.
  fill_rect_blend(buffer, width, height, stride, x, y, w, thickness, colour, 255);
  fill_rect_blend(buffer, width, height, stride, x, y + h - thickness, w, thickness, colour, 255);
  fill_rect_blend(buffer, width, height, stride, x, y, thickness, h, colour, 255);
  fill_rect_blend(buffer, width, height, stride, x + w - thickness, y, thickness, h, colour, 255);
}

void draw_text_5x7(void* buffer, int width, int height, int stride, int x, int y, int scale, uint32_t colour,
                   const char* text, int right_limit) {
  if (!text) return;
  int cx = x;
  for (const char* p = text; *p; ++p) {
    if (static_cast<unsigned char>(*p) > 127) continue;
    // Stops at the first glyph that would not fit whole; the gap after it needs no room. At scale
    // 1 from x = 0 with limit 11, the second glyph ends at 11 and is drawn, the third is not.
    if (cx + 5 * scale > right_limit) return;
    const uint64_t glyph = glyph_5x7(*p);
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 5; ++c) {
        // Column 0 of row 2 is bit 14 and column 4 is bit 10.
        if ((glyph >> (5 * r + 4 - c)) & 1) {
          fill_rect_blend(buffer, width, height, stride, cx + c * scale, y + r * scale, scale, scale, colour, 255);
        }
      }
    }
    cx += 6 * scale;
  }
}

void draw_button_box(void* buffer, int width, int height, int stride, int x, int y, int w, int h, int scale,
                     uint32_t border, uint32_t text_colour, const char* label) {
  draw_rect_outline(buffer, width, height, stride, x, y, w, h, scale, border);
  draw_text_5x7(buffer, width, height, stride, x + (w - text_width_5x7(label, scale)) / 2, y + (h - 7 * scale) / 2,
                scale, text_colour, label, x + w);
}

void runtime_menu_layout(const RuntimeMenu* menu, int width, int height, RuntimeMenuLayout* out) {
  RuntimeMenuLayout l;
  // The division rounds down, so a height of 480 gives scale 2. Heights below 224 keep scale 1.
  const int s = height < 224 ? 1 : height / 224;
  l.s = s;
  l.large = menu && (menu->desc.flags & kRuntimeMenuLarge);
  l.panel.w = std::max(1, std::min(width - 12 * s, 244 * s));
  l.panel.x = (width - l.panel.w) / 2;
  l.panel.y = 6 * s;
  l.panel.h = height - 12 * s;
  l.right = l.panel.x + l.panel.w - 8 * s;
  if (menu) {
    char beside[256];
    runtime_menu_beside_title(menu, beside, sizeof(beside));
    // A subtitle or breadcrumb that does not fit beside the title moves to its own line and pushes
    // the rows down. With a panel 244 wide at scale 1 and an 8-character title, 29 characters
    // still fit (226 of 228) and 30 do not (232).
    if (beside[0] &&
        l.panel.w - 16 * s < text_width_5x7(runtime_menu_title(menu), s) + text_width_5x7(beside, s) + 4 * s) {
      l.second_line = 10 * s;
    }
  }
  l.header_bottom = l.second_line + 38 * s;
  l.footer_top = height - 6 * s - (l.large ? 32 : 28) * s;
  l.row_height = (l.large ? 26 : 15) * s;
  // At 640x480 without a second line or the large flag this is (412 - 76) / 30 = 11 rows. At least
  // 1 is kept, which the computation of first relies on.
  l.visible_rows = std::max(1, (l.footer_top - l.second_line - 38 * s) / l.row_height);
  l.count = runtime_menu_visible_count(menu);
  l.selected = runtime_menu_selection(menu);
  const uint64_t vr = static_cast<uint64_t>(l.visible_rows);
  // Scrolls just far enough to make the selected row the last visible one: with 11 visible rows,
  // selection 14 gives first = 4.
  l.first = l.selected < vr ? 0 : l.selected - vr + 1;
  // Four buttons, three gaps of 4s and two margins of 8s fill the panel: a width of 244 at scale 1
  // gives 54 per button.
  const int bw = (l.panel.w - 28 * s) / 4;
  for (int i = 0; i < 4; ++i) l.buttons[i] = {l.panel.x + 8 * s + i * (bw + 4 * s), l.footer_top + s, bw, 22 * s};
  *out = l;
}

void runtime_menu_beside_title(const RuntimeMenu* menu, char* buffer, size_t size) {
  buffer[0] = '\0';
  if (menu->in_rows && menu->subpage[0]) runtime_menu_breadcrumb(menu, buffer, size);
  else if (menu->desc.subtitle) std::snprintf(buffer, size, "%s", menu->desc.subtitle);
}

bool runtime_menu_row_boxes(const RuntimeMenu* menu, const RuntimeMenuLayout& l, uint64_t k, RuntimeMenuRect* minus,
                            RuntimeMenuRect* plus) {
  if (!l.large || !menu->in_rows) return false;
  RuntimeMenuRow row;
  if (!runtime_menu_row_at(menu, l.first + k, &row) || !row.item) return false;
  const int32_t kind = row.item->kind;
  if (kind != kRuntimeMenuToggle && kind != kRuntimeMenuRange && kind != kRuntimeMenuChoice) return false;
  const int s = l.s;
  const int y = l.header_bottom + static_cast<int>(k) * l.row_height;
  char value[96];
  runtime_menu_value_text(menu, row.item, value, sizeof(value));
  // Mirrors the value position in draw_rows, so the minus box moves with the value's width. With
  // right = 236, scale 1 and "On", plus starts at 214, the value at 198 and minus at 172.
  const int value_x = l.right - 26 * s - text_width_5x7(value, s);
  *plus = {l.right - 22 * s, y - s, 22 * s, 22 * s};
  *minus = {value_x - 4 * s - 22 * s, y - s, 22 * s, 22 * s};
  return true;
}
