// Mode 1 BG rows and sprites drawn from a field capture into layer pixels,
// with the priority codes the builder composes by.
#include "title/layers/layer_raster.h"

#include <cstring>

namespace {

// Turns captured VRAM, palette and OAM data into coloured pixels tagged with a priority. BG rows
// go to a buffer the caller passes in, while sprites go to the slot bound by layer_raster_bind,
// which must happen first. Sprites that blend with the sub screen read the slot's BG pictures, so
// those must be complete before sprites_render runs.
LayerSlot* g_slot = nullptr;
const uint8_t* g_groups = nullptr;
int g_group_count = 1;
uint64_t g_serial = 0;

// A cache of one entry: the 256 palette colours after fixed-colour math, with the capture and
// register values they were computed from.
struct MathPalette {
  const FieldCapture* capture = nullptr;
  uint32_t field = 0;
  uint64_t serial = 0;
  uint8_t cgadsub = 0;
  uint16_t fixed = 0;
  bool built = false;
  uint16_t colours[256];
};
MathPalette g_math;
uint32_t g_math_builds = 0;

// These values interleave with those of bg_code. Sprite priority 3 has code 10, above BG 0's high
// tiles at 9 and below only BG 2's high tiles when BGMODE bit 3 raises them to 11.
constexpr uint16_t kSpriteCode[4] = {2, 4, 7, 10};
// Small and large sprite widths and heights by OBSEL bits 5-7, as the PPU
// draws them: pairs 6 and 7 are taller than wide (16 x 32 / 32 x 64 and
// 16 x 32 / 32 x 32).
constexpr int kWidths[8][2] = {{8, 16}, {8, 32}, {8, 64}, {16, 32}, {16, 64}, {32, 64}, {16, 32}, {16, 32}};
constexpr int kHeights[8][2] = {{8, 16}, {8, 32}, {8, 64}, {16, 32}, {16, 64}, {32, 64}, {32, 64}, {32, 32}};

uint16_t bg_code(int bg, int priority, uint8_t bgmode) {
  if (bg == 0) return priority ? 9 : 6;
  if (bg == 1) return priority ? 8 : 5;
  if (!priority) return 1;
  return (bgmode & 0x08) ? 11 : 3;
}

// Fixed-colour math reaches BG k: enabled for it, not always prevented, and
// the fixed colour rather than the sub screen is the other operand.
bool bg_fixed_math(const CapturedLine& l, int bg) {
  return ((l.cgadsub >> bg) & 1) && ((l.cgwsel >> 4) & 3) != 3 && !(l.cgwsel & 2);
}

}  // namespace

extern "C" {

void layer_raster_bind(LayerSlot* slot, const uint8_t* groups, int group_count) {
  g_slot = slot;
  g_groups = groups;
  // Keeping the count at 1 or more also protects the modulo in sprites_render from dividing by
  // zero.
  g_group_count = group_count < 1 ? 1 : (group_count > LAYER_GROUPS ? LAYER_GROUPS : group_count);
}

void layer_raster_set_build_serial(uint64_t serial) { g_serial = serial; }

uint16_t layer_colour_math(uint16_t colour, uint16_t other, int subtract, int half) {
  uint16_t out = 0x8000;
  for (int shift = 0; shift < 15; shift += 5) {
    int s = (colour >> shift) & 31, a = (other >> shift) & 31;
    int v = subtract ? (s > a ? s - a : 0) : s + a;
    // Halving works on the unclamped sum: 20 + 20 gives 40 and halves to 20, while without halving
    // it is limited to 31. The largest sum, 62, halves to 31, so the result fits five bits either
    // way.
    v = half ? v >> 1 : (v > 31 ? 31 : v);
    out = (uint16_t)(out | (v << shift));
  }
  return out;
}

// The returned array is shared and is overwritten by the next call with a different key, so it
// should be used before another line is requested.
const uint16_t* layer_math_palette(const FieldCapture* c, int line) {
  const CapturedLine& l = c->lines[line];
  // The builder's own serial is in the key: the capture is one record and
  // its field number repeats after a state load.
  if (!g_math.built || g_math.capture != c || g_math.field != c->field || g_math.serial != g_serial ||
      g_math.cgadsub != l.cgadsub || g_math.fixed != l.fixed_colour) {
    int subtract = (l.cgadsub >> 7) & 1, half = (l.cgadsub >> 6) & 1;
    for (int i = 0; i < 256; i++) g_math.colours[i] = layer_colour_math(c->cgram[i], l.fixed_colour, subtract, half);
    g_math.capture = c;
    g_math.field = c->field;
    g_math.serial = g_serial;
    g_math.cgadsub = l.cgadsub;
    g_math.fixed = l.fixed_colour;
    g_math.built = true;
    g_math_builds++;
  }
  return g_math.colours;
}

uint32_t layer_math_palette_builds_for_test(void) { return g_math_builds; }

int layer_sprite_width(uint8_t obsel, int large) { return kWidths[obsel >> 5][large ? 1 : 0]; }

// Writes opaque pixels only and returns 1 if there was one. The caller must clear out beforehand,
// since skipped pixels keep their old content.
int bg_row_render(const FieldCapture* c, int line, int bg, int y, int x, int count, LayerPixel* out) {
  const CapturedLine& l = c->lines[line];
  const int big = (l.bgmode >> (4 + bg)) & 1;
  const int m = big ? 16 : 8;
  const uint8_t sc = l.bgsc[bg];
  const int width = ((sc & 1) ? 512 : 256) << big;
  const int height = ((sc & 2) ? 512 : 256) << big;
  const bool four_bpp = bg < 2;
  const int nibble = bg == 0 ? (l.bg12nba & 15) : bg == 1 ? (l.bg12nba >> 4) : (l.bg34nba & 15);
  const uint16_t* palette = nullptr;
  if (bg_fixed_math(l, bg)) palette = layer_math_palette(c, line);

  // Map sizes are powers of two, so the mask wraps negative and overlong positions alike: -1 on a
  // 256-high map becomes 255.
  y &= height - 1;
  const int ty = y / m;
  // Tile rows 32 and up lie in a further 1024-word screen, which comes after two screens when the
  // map is also wide. With base 0, a wide map and row 33, the address is 32 + 2048 = 2080.
  const int row_address = (sc >> 2) * 1024 + (ty & 31) * 32 + ((ty & 32) ? ((sc & 1) ? 2048 : 1024) : 0);
  bool any = false;
  int done = 0;
  while (done < count) {
    const int xx = x & (width - 1);
    const int column = xx / m;
    const uint16_t entry =
        c->vram[(row_address + (column & 31) + ((column & 32) ? 1024 : 0)) & 0x7FFF];
    const int hflip = (entry >> 14) & 1;
    int fine_y = y % m;
    // The flip covers the full tile height, so for 16-pixel tiles it also swaps the upper and
    // lower halves chosen below.
    if ((entry >> 15) & 1) fine_y = m - 1 - fine_y;
    int tile = entry & 1023;
    if (big) {
      int half = (xx % 16) >> 3;
      if (hflip) half = 1 - half;
      // A large tile is made of four small ones, with the lower pair 16 numbers further on. Tile 5
      // at fine_y 10 in its right half uses 5 + 16 + 1 = 22.
      tile = (tile + 16 * (fine_y >> 3) + half) & 1023;
    }
    const int address = nibble * 4096 + tile * (four_bpp ? 16 : 8) + (fine_y & 7);
    const uint16_t p01 = c->vram[address & 0x7FFF];
    const uint16_t p23 = four_bpp ? c->vram[(address + 8) & 0x7FFF] : 0;
    const int pal = (entry >> 10) & 7;
    const uint16_t prio = (uint16_t)(bg_code(bg, (entry >> 13) & 1, l.bgmode) << 12 | 0xFFF);
    // The first tile may start partway in: x = 3 yields five pixels, and later passes start on a
    // tile edge.
    for (int j = xx & 7; j < 8 && done < count; j++, done++, x++) {
      const int bit = hflip ? j : 7 - j;
      int e = ((p01 >> bit) & 1) | (((p01 >> (8 + bit)) & 1) << 1);
      if (four_bpp) e |= (((p23 >> bit) & 1) << 2) | (((p23 >> (8 + bit)) & 1) << 3);
      if (!e) continue;
      // Palette 3 with pixel value 2 gives entry 50 at four bits per pixel and 14 at two.
      const int index = four_bpp ? pal * 16 + e : pal * 4 + e;
      out[done].colour = palette ? palette[index] : (uint16_t)(c->cgram[index] | 0x8000);
      out[done].prio = prio;
      any = true;
    }
  }
  return any ? 1 : 0;
}

namespace {

// The sub screen's operand at one picture position: the nearest opaque BG
// pixel among the BGs the sub screen shows.
const LayerPixel* sub_screen_pixel(uint8_t ts, int row, int column) {
  const LayerPixel* best = nullptr;
  for (int k = 0; k < 3; k++) {
    if (!((ts >> k) & 1)) continue;
    const LayerPixel* p = &g_slot->bg[k][row][column];
    if ((p->colour & 0x8000) && (!best || p->prio > best->prio)) best = p;
  }
  return best;
}

}  // namespace

// Bit 0 of mode selects the single sprite picture used by the self-check, bit 1 the group
// pictures. Each line first gathers the sprites that touch it, then draws them.
void sprites_render(const FieldCapture* c, int mode) {
  if (!g_slot) return;
  // The group pictures in use were cleared by the grouping.
  if (mode & 1) std::memset(g_slot->sprites, 0, sizeof g_slot->sprites);
  const bool limits = !(c->render_flags & 8u);
  int kept[128];
  for (int i = 0; i < LAYER_SCREEN_H; i++) {
    const CapturedLine& l = c->lines[i];
    if ((l.inidisp & 0x80) || !(l.tm & 0x10)) continue;
    const int* widths = kWidths[l.obsel >> 5];
    const int* heights = kHeights[l.obsel >> 5];
    // With bit 7 of oamaddh set, the scan starts at the sprite the OAM address points to, which
    // changes who is in front and who falls to the limits.
    const int first = (l.oamaddh & 0x80) ? (l.oamaddl & 0xFE) >> 1 : 0;
    int count = 0;
    for (int n = 0; n < 128; n++) {
      const int s = (first + n) & 127;
      // Two extra bits per sprite: the low one is bit 8 of x, the high one selects the large size.
      const int high = (c->oam_high[s >> 2] >> ((s & 3) * 2)) & 3;
      const int size = widths[high >> 1];
      const int y = c->oam[4 * s + 1];
      if (((i - y) & 255) >= heights[high >> 1]) continue;
      const int x = c->oam[4 * s] | ((high & 1) << 8);
      // Positions from 256 up mean left of the screen. A 16-wide sprite at 500 still reaches in
      // (516 > 512), an 8-wide one does not.
      if (!(x <= 255 || x + size > 512)) continue;
      if (limits && count == 32) break;
      kept[count++] = s;
    }
    const bool math_on = (l.cgadsub & 0x10) && ((l.cgwsel >> 4) & 3) != 3;
    const bool sub_screen = (l.cgwsel & 2) != 0;
    const int subtract = (l.cgadsub >> 7) & 1, half = (l.cgadsub >> 6) & 1;
    const uint16_t name_base = (uint16_t)((l.obsel & 7) * 8192);
    const int select = ((l.obsel >> 3) & 3) + 1;
    int tiles = 0;
    // Going backwards lets sprites found earlier overwrite later ones, so the first found ends up
    // in front. It also means the tile limit takes tiles from the front sprites first.
    for (int k = count - 1; k >= 0; k--) {
      const int s = kept[k];
      const int high = (c->oam_high[s >> 2] >> ((s & 3) * 2)) & 3;
      const int size = widths[high >> 1];
      int sx = c->oam[4 * s] | ((high & 1) << 8);
      if (sx >= 256) sx -= 512;
      const int tile_number = c->oam[4 * s + 2];
      const uint8_t attr = c->oam[4 * s + 3];
      const int hflip = (attr >> 6) & 1;
      int u = (i - c->oam[4 * s + 1]) & 255;
      // A tall sprite flips each of its square halves in place.
      if ((attr >> 7) & 1) u = (u & ~(size - 1)) + (size - 1 - (u & (size - 1)));
      const int name = name_base + ((attr & 1) ? select * 4096 : 0);
      const int pal = (attr >> 1) & 7;
      const uint16_t prio = (uint16_t)(kSpriteCode[(attr >> 4) & 3] << 12 | s);
      const bool sprite_math = math_on && pal >= 4;
      const int columns = size / 8;
      LayerPicture* group = (mode & 2) ? &g_slot->groups[g_groups ? g_groups[s] % g_group_count : 0] : nullptr;
      for (int col = 0; col < columns; col++) {
        const int tx = sx + 8 * col;
        // Tiles wholly off screen are skipped before they are counted, so they do not use up the
        // limit of 34.
        if (tx < -7 || tx > 255) continue;
        if (limits && ++tiles > 34) break;
        const int t = hflip ? columns - 1 - col : col;
        // The row of tiles wraps inside the 256-tile name table.
        const int address =
            ((((((tile_number >> 4) + (u >> 3)) & 15) << 4) | ((tile_number + t) & 15)) * 16 + (u & 7) + name) &
            0x7FFF;
        const uint16_t p01 = c->vram[address], p23 = c->vram[(address + 8) & 0x7FFF];
        for (int j = 0; j < 8; j++) {
          const int px = tx + j;
          if (px < 0 || px > 255) continue;
          const int bit = hflip ? j : 7 - j;
          const int e = ((p01 >> bit) & 1) | (((p01 >> (8 + bit)) & 1) << 1) | (((p23 >> bit) & 1) << 2) |
                        (((p23 >> (8 + bit)) & 1) << 3);
          if (!e) continue;
          const uint16_t colour = c->cgram[128 + pal * 16 + e];
          LayerPixel p;
          p.prio = prio;
          if (sprite_math && !sub_screen) {
            p.colour = layer_colour_math(colour, l.fixed_colour, subtract, half);
          } else if (sprite_math) {
            const LayerPixel* other = sub_screen_pixel(l.ts, i + LAYER_MARGIN, px + LAYER_MARGIN);
            // Where the sub screen has no opaque BG pixel, the fixed colour takes its place and
            // halving is dropped.
            p.colour = other ? layer_colour_math(colour, other->colour, subtract, half)
                             : layer_colour_math(colour, l.fixed_colour, subtract, 0);
          } else {
            p.colour = (uint16_t)(colour | 0x8000);
          }
          if (mode & 1) g_slot->sprites[i + LAYER_MARGIN][px + LAYER_MARGIN] = p;
          if (group) (*group)[i + LAYER_MARGIN][px + LAYER_MARGIN] = p;
        }
      }
      // The inner break leaves only the current sprite; this one ends the line once the limit is
      // passed.
      if (limits && tiles > 34) break;
    }
  }
}

}  // extern "C"
