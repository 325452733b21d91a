// One field's layer pictures: classification, palette LUT, BG pictures with
// their dominant scroll and trailing edges, sprites, backdrop, black mask
// and the pixel-exact self-check against the PPU's picture.
#include "title/layers/layer_builder.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "runtime/console/ppu/ppu.h"
#include "title/layers.h"
#include "title/layers/layer_raster.h"
#include "title/layers/layer_settings.h"
#include "title/layers/motion.h"

namespace {

// Drives one field through a fixed sequence: classify, draw the three BGs, track their motion,
// draw the sprites, add backdrop and mask, then compare the composition with the PPU's picture. A
// result becomes valid only after an exact match. g_track[0] collects the field being built, while
// g_track[1] describes the last good one, whose pictures are expected in the other slot, so
// callers must alternate slots. A refusal or mismatch clears g_track[1].valid, which stops the
// next build from reusing old edges.
LayerSlot g_slots[2];
LayerFieldResult g_results[2];
LayerTrackState g_track[2];  // current, previous good
LayerStats g_stats;
uint64_t g_lut_versions = 0;
uint64_t g_content_versions = 0;
uint64_t g_field_serial = 0;  // fields that reached the pictures
int g_wrong_messages = 0;
LayerMotionState g_motion;
LayerMotionSettings g_settings_record = layer_motion_settings_default();
LayerMotionSettings g_build_motion_settings;  // the running build's copy
// Sprite delay's copy of the previous capture.
FieldCapture g_held;
bool g_held_present = false;
LayerSlot* g_build_slot = nullptr;

struct MotionInit {
  MotionInit() { layer_motion_init(&g_motion); }
} g_motion_init;

// Indexed by the codes that line_reason and layers_classify return, so the order here must match
// them.
constexpr const char* kReasons[LAYER_REASONS] = {
    "forced blank", "not mode 1",      "mosaic",          "windows",       "colour math", "clip to black",
    "setini",       "brightness changes", "palette changes", "OAM changes", "VRAM changes"};

bool blank(const CapturedLine& l) { return (l.inidisp & 0x80) != 0; }

double seconds_since(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Returns the index in kReasons of the first test that fails, or -1 when the line can be drawn.
// The order of the tests decides which reason is counted and logged.
int line_reason(const CapturedLine& l, int first_brightness) {
  if ((l.bgmode & 7) != 1) return 1;
  if (l.mosaic & 0x0F) return 2;
  if (l.tmw) return 3;
  const bool any_math = (l.cgadsub & 0x3F) != 0;
  const bool sub_screen = (l.cgwsel & 2) != 0;
  const int prevent = (l.cgwsel >> 4) & 3;
  // Bits 3 and 5 enable math on BG4 and the backdrop, for which the layer pictures have no math
  // path.
  if (l.cgadsub & 0x28) return 4;
  if ((l.cgadsub & 0x07) && sub_screen) return 4;
  // Modes 1 and 2 switch math per pixel by the colour window, whereas modes 0 and 3 hold for the
  // whole line and can be drawn.
  if (any_math && (prevent == 1 || prevent == 2)) return 4;
  // Sprites may blend with the sub screen only when it shows no sprites and no BG that the main
  // screen lacks, because the operand is read back from the BG pictures already drawn for the main
  // screen.
  if ((l.cgadsub & 0x3F) == 0x10 && sub_screen && ((l.ts & 0x10) || (l.ts & 0x07 & ~l.tm))) return 4;
  // Clipping without math passes this test and is handled by build_mask.
  if (any_math && (l.cgwsel >> 6)) return 5;
  if (l.setini & 0x0F) return 6;
  if ((l.inidisp & 0x0F) != first_brightness) return 7;
  return -1;
}

// Whether screen x lies in the colour window of one line.
bool colour_window(const CapturedLine& l, int x) {
  // Bits 0 and 2 of sel invert windows 1 and 2, and bits 1 and 3 enable them. The combining logic
  // applies only when both are enabled; with neither enabled no pixel is inside.
  const int sel = l.wobjsel >> 4;
  const bool on1 = (sel & 2) != 0, on2 = (sel & 8) != 0;
  bool w1 = on1 && ((x >= l.wh[0] && x <= l.wh[1]) != ((sel & 1) != 0));
  bool w2 = on2 && ((x >= l.wh[2] && x <= l.wh[3]) != ((sel & 4) != 0));
  if (!(on1 && on2)) return w1 || w2;
  switch ((l.wobjlog >> 2) & 3) {
    case 0: return w1 || w2;
    case 1: return w1 && w2;
    case 2: return w1 != w2;
    default: return w1 == w2;
  }
}

// Answers whether any pixel of the mask is opaque.
bool build_mask(LayerSlot& s, const FieldCapture* c) {
  bool any = false;
  for (int y = 0; y < LAYER_SCREEN_H; y++) {
    const CapturedLine& l = c->lines[y];
    uint32_t* row = s.mask[y];
    // Blanked lines inside an otherwise visible field are covered in black here, so whatever the
    // BG pictures hold on those rows does not show.
    if (blank(l)) {
      for (int x = 0; x < LAYER_SCREEN_W; x++) row[x] = 0xFF000000u;
      any = true;
      continue;
    }
    std::memset(row, 0, sizeof s.mask[y]);
    const int clip = l.cgwsel >> 6;
    if (!clip) continue;
    for (int x = 0; x < LAYER_SCREEN_W; x++) {
      const bool in = colour_window(l, x);
      // Mode 1 keeps the inside of the window, mode 2 the outside, and mode 3 keeps nothing, which
      // makes the whole line black.
      const bool keep = (clip == 1 && in) || (clip == 2 && !in);
      if (!keep) {
        row[x] = 0xFF000000u;
        any = true;
      }
    }
  }
  return any;
}

bool fixed_math_on(const CapturedLine& l, int bg) {
  return ((l.cgadsub >> bg) & 1) && ((l.cgwsel >> 4) & 3) != 3 && !(l.cgwsel & 2);
}

// Margins of the new picture taken from the previous field's picture of the
// same BG, shifted by the scroll step: the side the map leaves keeps what
// the previous field showed.
void copy_trailing_edges(LayerPicture& now, const LayerPicture& before, int dx, int dy) {
  auto take = [&](int row, int col) {
    // The same map pixel sits dx columns further right in the old picture when the scroll grew by
    // dx. With dx = 4, column 0 takes old column 4 and column 12 takes old column 16, the first
    // screen column, so screen pixels drift out into the margin field by field.
    const int r = row + dy, cl = col + dx;
    if (r >= 0 && r < LAYER_H && cl >= 0 && cl < LAYER_W) now[row][col] = before[r][cl];
  };
  for (int row = 0; row < LAYER_H; row++) {
    const bool top = row < LAYER_MARGIN, bottom = row >= LAYER_MARGIN + LAYER_SCREEN_H;
    // A growing vertical scroll leaves through the top margin and a shrinking one through the
    // bottom. With a step of 0 both margins are carried over. The margin on the entering side
    // keeps the freshly drawn map, corners included.
    if ((top && dy >= 0) || (bottom && dy <= 0)) {
      for (int col = 0; col < LAYER_W; col++) take(row, col);
      continue;
    }
    if (top || bottom) continue;
    if (dx >= 0)
      for (int col = 0; col < LAYER_MARGIN; col++) take(row, col);
    if (dx <= 0)
      for (int col = LAYER_MARGIN + LAYER_SCREEN_W; col < LAYER_W; col++) take(row, col);
  }
}

// Draws BG k into the slot and records its scroll, map size and identity in g_track[0]. Sets bit k
// of content when at least one opaque pixel was drawn.
void build_bg(int k, LayerSlot& s, const LayerSlot& prev_slot, const FieldCapture* c, uint32_t& content) {
  LayerTrackState& cur = g_track[0];
  const LayerTrackState& prev = g_track[1];
  LayerPicture& pic = s.bg[k];
  // bg_row_render skips transparent pixels, so anything left from the slot's last use would show
  // through without this clear.
  std::memset(pic, 0, sizeof pic);

  // 1. Dominant scroll.
  int first = -1, non_blank = 0;
  for (int i = 0; i < LAYER_SCREEN_H; i++)
    if (!blank(c->lines[i])) {
      if (first < 0) first = i;
      non_blank++;
    }
  uint16_t pair_h[8] = {}, pair_v[8] = {};
  int pair_n[8] = {}, pairs = 0;
  bool dominant = first >= 0;
  for (int i = 0; i < LAYER_SCREEN_H && dominant; i++) {
    const CapturedLine& l = c->lines[i];
    if (blank(l)) continue;
    // A BG that is switched on or off partway down the field has no single dominant scroll.
    if (((l.tm ^ c->lines[first].tm) >> k) & 1) dominant = false;
    int p = 0;
    while (p < pairs && !(pair_h[p] == l.hofs[k] && pair_v[p] == l.vofs[k])) p++;
    if (p == pairs) {
      // Up to eight different scroll pairs are counted; a ninth ends the search and sends the BG
      // down the line-by-line path.
      if (pairs == 8) {
        dominant = false;
        break;
      }
      pair_h[p] = l.hofs[k];
      pair_v[p] = l.vofs[k];
      pair_n[p] = 0;
      pairs++;
    }
    pair_n[p]++;
  }
  int best = 0;
  if (dominant) {
    for (int p = 1; p < pairs; p++)
      if (pair_n[p] > pair_n[best]) best = p;
    // The commonest pair must cover at least seven eighths of the visible lines. With 224 of them,
    // 196 lines are enough (1568 >= 1568) and 195 are not.
    dominant = 8 * pair_n[best] >= 7 * non_blank;
  }
  const int dom_h = dominant ? pair_h[best] : 0, dom_v = dominant ? pair_v[best] : 0;

  // 2. Track state from the first non-blank line.
  const CapturedLine& f = c->lines[first >= 0 ? first : LAYER_SCREEN_H - 1];
  const int big = (f.bgmode >> (4 + k)) & 1;
  const int nibble = k == 0 ? (f.bg12nba & 15) : k == 1 ? (f.bg12nba >> 4) : (f.bg34nba & 15);
  cur.single_scroll[k] = dominant ? 1 : 0;
  cur.hofs[k] = dom_h;
  cur.vofs[k] = dom_v;
  const uint8_t sc = f.bgsc[k];
  // Tiles of 16 pixels double the map size, so a 512-wide map becomes 1024. The size is also the
  // modulus for the wrapped scroll steps below.
  cur.map_width[k] = ((sc & 1) ? 512 : 256) << big;
  cur.map_height[k] = ((sc & 2) ? 512 : 256) << big;
  // Packs what makes two fields show the same map: the map register in bits 0-7, the tile base in
  // 8-11 and the tile size in 12. With fixed-colour math, bit 13, the subtract and half bits and
  // the fixed colour are added, since they change the stored pixels. Edges are copied only between
  // equal identities.
  uint32_t identity = sc | (uint32_t)nibble << 8 | (uint32_t)big << 12;
  if (fixed_math_on(f, k))
    identity |= 1u << 13 | (uint32_t)(f.cgadsub >> 6) << 14 | (uint32_t)(f.fixed_colour & 0x7FFF) << 16;
  cur.identity[k] = (int32_t)identity;

  bool drawn = false;
  if (dominant) {
    // 3. Rows -16..239, each with the registers of its clamped line.
    for (int r = -LAYER_MARGIN; r < LAYER_SCREEN_H + LAYER_MARGIN; r++) {
      const int line = r < 0 ? 0 : (r > LAYER_SCREEN_H - 1 ? LAYER_SCREEN_H - 1 : r);
      const CapturedLine& l = c->lines[line];
      if (!((l.tm >> k) & 1)) continue;
      int h = dom_h, v = dom_v;
      // A visible line that scrolls differently keeps its own scroll, or the self-check would fail
      // there. Margin rows and blanked lines use the dominant one.
      if (r == line && !blank(l) && (l.hofs[k] != dom_h || l.vofs[k] != dom_v)) {
        h = l.hofs[k];
        v = l.vofs[k];
      }
      // Map row r + v + 1 appears on picture row r, so with v = 100 the topmost margin row, r =
      // -16, reads map row 85. Starting LAYER_MARGIN pixels to the left fills both side margins in
      // the same call.
      drawn |= bg_row_render(c, line, k, r + v + 1, h - LAYER_MARGIN, LAYER_W, pic[r + LAYER_MARGIN]) != 0;
    }
    // 5. Trailing map edges.
    if (drawn && prev.valid && prev.single_scroll[k] && prev.identity[k] == cur.identity[k]) {
      // Wrapping matters when the scroll passes the map's end: on a 256-wide map, going from 254
      // to 2 has to count as a step of 4 and not -252.
      const int dx = motion_wrap_step(dom_h - prev.hofs[k], cur.map_width[k]);
      const int dy = motion_wrap_step(dom_v - prev.vofs[k], cur.map_height[k]);
      // Larger steps are treated as a jump, and the margins keep what the map itself supplies.
      if (dx >= -8 && dx <= 8 && dy >= -8 && dy <= 8) {
        copy_trailing_edges(pic, prev_slot.bg[k], dx, dy);
        g_stats.edge_copies++;
      }
    }
  } else {
    // 4. Line by line with the line's own scroll; the margins stay empty.
    for (int r = 0; r < LAYER_SCREEN_H; r++) {
      const CapturedLine& l = c->lines[r];
      if (blank(l) || !((l.tm >> k) & 1)) continue;
      drawn |= bg_row_render(c, r, k, r + l.vofs[k] + 1, l.hofs[k], LAYER_SCREEN_W,
                             &pic[r + LAYER_MARGIN][LAYER_MARGIN]) != 0;
    }
  }
  if (drawn) content |= 1u << k;
}

// Composes the checking set and compares it with the PPU's picture.
long self_check(const LayerSlot& s, const FieldCapture* c, int& first_x, int& first_y) {
  long differing = 0;
  first_x = first_y = -1;
  for (int y = 0; y < LAYER_SCREEN_H; y++) {
    const uint32_t* ppu_row =
        reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(c->picture) + (size_t)y * c->picture_pitch);
    for (int x = 0; x < LAYER_SCREEN_W; x++) {
      uint32_t expected = 0;
      // Masked pixels are expected to be black, whatever lies below them.
      if (!s.mask[y][x]) {
        LayerPixel best = s.backdrop[y][x];
        for (int k = 0; k < 3; k++) {
          const LayerPixel& p = s.bg[k][y + LAYER_MARGIN][x + LAYER_MARGIN];
          if ((p.colour & 0x8000) && p.prio > best.prio) best = p;
        }
        const LayerPixel& sp = s.sprites[y + LAYER_MARGIN][x + LAYER_MARGIN];
        // The slot number in the low bits is replaced by a constant, so only the priority code
        // counts against BGs. A sprite with code 7 compares as 0x7FFE, above BG 0's low tiles at
        // 0x6FFF and below BG 1's high tiles at 0x8FFF.
        if ((sp.colour & 0x8000) && ((sp.prio & 0xF000) | 0xFFE) > best.prio) best = sp;
        expected = s.lut[best.colour & 0x7FFF];
      }
      // The top byte is ignored, so alpha cannot cause a mismatch.
      if ((expected ^ ppu_row[x]) & 0x00FFFFFFu) {
        if (!differing) {
          first_x = x;
          first_y = y;
        }
        differing++;
      }
    }
  }
  return differing;
}

void log_row(uint32_t field, const char* status, double ms) { layers_log_row(field, status, ms); }

}  // namespace

extern "C" {

const char* layers_reason_name(int reason) {
  return reason >= 0 && reason < LAYER_REASONS ? kReasons[reason] : "";
}

int layers_classify(const FieldCapture* c) {
  int first = -1;
  for (int i = 0; i < LAYER_SCREEN_H; i++) {
    const CapturedLine& l = c->lines[i];
    if (blank(l)) continue;
    // The first visible line sets the brightness that all later visible lines must share.
    if (first < 0) first = l.inidisp & 0x0F;
    const int reason = line_reason(l, first);
    if (reason >= 0) return reason;
  }
  // A field with every line blanked is refused as forced blank; one with some blanked lines can
  // still be built.
  if (first < 0) return 0;
  // Each picture is drawn from one copy of palette, OAM and VRAM, so a field flagged as changing
  // them midway is refused.
  if (c->change_flags & CAPTURE_FLAG_CGRAM) return 8;
  if (c->change_flags & CAPTURE_FLAG_OAM) return 9;
  if (c->change_flags & CAPTURE_FLAG_VRAM) return 10;
  return -1;
}

void layers_lut_fill(uint32_t* lut, int brightness) {
  uint8_t level[32];
  for (unsigned v = 0; v < 32; v++) level[v] = ppu_colour_value(v, (unsigned)brightness);
  // The index is a 15-bit colour with red in its low five bits, and red goes to bits 16-23 of the
  // output. Index 0x001F thus gives full red and 0x7C00 full blue at the given brightness.
  for (uint32_t i = 0; i < LAYER_LUT_SIZE; i++)
    lut[i] = 0xFF000000u | (uint32_t)level[i & 31] << 16 | (uint32_t)level[(i >> 5) & 31] << 8 | level[i >> 10];
}

LayerSlot* layers_slot(int slot) { return &g_slots[slot & 1]; }
const LayerFieldResult* layers_result(int slot) { return &g_results[slot & 1]; }
LayerStats* layers_stats(void) { return &g_stats; }
LayerTrackState* layers_track_state(int which) { return &g_track[which & 1]; }
uint64_t layers_lut_version_counter(void) { return g_lut_versions; }
uint64_t layers_content_version_counter(void) { return g_content_versions; }

// Must run after the BGs are tracked and before sprites are drawn into groups. Only the first
// group_count pictures are cleared, and the raster is bound to that same count, so sprites land
// only in cleared pictures.
void sprite_groups_assign(const FieldCapture* c) {
  motion_group_sprites(&g_motion, &g_build_motion_settings, &g_track[0], &g_track[1], c, (uint32_t)g_field_serial);
  if (g_build_slot) {
    std::memset(g_build_slot->groups, 0, sizeof(LayerPicture) * (size_t)g_motion.group_count);
    layer_raster_bind(g_build_slot, g_motion.sprite_group, g_motion.group_count);
  }
}

void layers_build_field(int slot_index, const FieldCapture* c) {
  layers_build_field_with(slot_index, c, &g_settings_record);
}

void layers_build_field_with(int slot_index, const FieldCapture* c, const LayerMotionSettings* settings) {
  using clock = std::chrono::steady_clock;
  // 1. Bind the slot; the other slot holds the previous pictures.
  LayerSlot& s = g_slots[slot_index & 1];
  const LayerSlot& prev_slot = g_slots[(slot_index & 1) ^ 1];
  LayerFieldResult& result = g_results[slot_index & 1];
  // A zeroed slot would claim to hold a LUT for brightness 0. Setting -1 forces the first fill
  // even for a field of that brightness.
  if (s.lut_version == 0) s.lut_brightness = -1;
  // Stays 0 until the self-check has passed, so a build that stops early never looks like a good
  // field.
  g_track[0].valid = 0;

  // 2. Gate.
  if (!layers_mode() || !c || !c->picture) {
    g_track[1].valid = 0;
    result.valid = 0;
    return;
  }
  g_stats.fields++;

  // 4. Classify.
  const int reason = layers_classify(c);
  if (reason >= 0) {
    g_stats.refused[reason]++;
    g_track[1].valid = 0;
    log_row(c->field, kReasons[reason], 0.0);
    result.valid = 0;
    return;
  }

  // 5. Forced blank and brightness.
  int forced_blank = 0, brightness = 0;
  for (int i = 0; i < LAYER_SCREEN_H; i++) {
    if (blank(c->lines[i]))
      forced_blank = 1;
    else
      brightness = c->lines[i].inidisp & 0x0F;
  }
  const clock::time_point start = clock::now();

  // 6. Palette LUT.
  if (s.lut_brightness != brightness) {
    layers_lut_fill(s.lut, brightness);
    // The version changes only when the table's contents do, which lets a user of the result tell
    // whether the LUT is new.
    s.lut_version = ++g_lut_versions;
    s.lut_brightness = brightness;
  }

  // 7. The glide settings, by copy: what the caller changes later reaches
  // the next build only.
  g_build_motion_settings = *settings;
  layers_resolve_glide(&g_build_motion_settings);
  // Both options depend on glide and are forced off with it, whatever the caller's record says.
  if (!g_build_motion_settings.glide) g_build_motion_settings.steady_camera = g_build_motion_settings.rhythm_glide = 0;

  // 8. The builder's field counter; the BG content mask.
  g_field_serial++;
  // Has to precede the BG drawing, because the serial is part of the key of the raster's cached
  // math palette.
  layer_raster_set_build_serial(g_field_serial);
  uint32_t content = 0;

  // 9. BG pictures, before the sprites: sub-screen sprite math reads them.
  g_build_slot = &s;
  layer_raster_bind(&s, g_motion.sprite_group, 1);
  for (int k = 0; k < 3; k++) build_bg(k, s, prev_slot, c, content);

  // 10. BG tracking and the steady camera.
  layers_resolve_calm_shake(&g_build_motion_settings);
  // Reads the scrolls and map sizes that build_bg has just stored in g_track[0].
  motion_track_bgs(&g_motion, &g_build_motion_settings, &g_track[0], &g_track[1], c, (uint32_t)g_field_serial);

  // 11. Sprites. With sprite delay the groups come from the held previous
  // capture, while the self-check still sees this field's sprites.
  layers_resolve_sprite_delay(&g_build_motion_settings);
  // The held capture is used only if it is exactly the field before this one and that field was
  // good. If field 10 is held, field 11 uses it, while field 12 falls back to its own sprites.
  if (g_build_motion_settings.sprite_delay && g_held_present && g_track[1].valid && g_held.field + 1 == c->field) {
    // Mode 1 draws this field's sprites for the self-check and mode 2 draws the held ones into the
    // group pictures; mode 3 below does both from one capture.
    sprites_render(c, 1);
    sprite_groups_assign(&g_held);
    sprites_render(&g_held, 2);
  } else {
    sprite_groups_assign(c);
    sprites_render(c, 3);
  }
  if (g_build_motion_settings.sprite_delay) {
    // Stored after drawing, because the held copy must still be the previous field while the
    // sprites above are rendered.
    if (c != &g_held) g_held = *c;
    g_held_present = true;
  } else {
    g_held_present = false;
  }

  // 12. Backdrop.
  const LayerPixel back = {(uint16_t)(c->cgram[0] | 0x8000), 0};
  for (int y = 0; y < LAYER_SCREEN_H; y++)
    for (int x = 0; x < LAYER_SCREEN_W; x++) s.backdrop[y][x] = back;

  // 13. Black mask.
  const bool mask_opaque = build_mask(s, c);

  // 14. Self-check.
  g_stats.built++;
  const clock::time_point middle = clock::now();
  int first_x = -1, first_y = -1;
  const long differing = self_check(s, c, first_x, first_y);
  const clock::time_point end = clock::now();
  g_stats.build_seconds += seconds_since(start, middle);
  g_stats.check_seconds += seconds_since(middle, end);
  const double total = seconds_since(start, end);
  if (total > g_stats.longest_seconds) g_stats.longest_seconds = total;

  // 15. WRONG: the host shows the plain picture.
  if (differing) {
    g_stats.wrong++;
    // At most 20 mismatches are printed, while the counter and the glide log continue to record
    // them.
    if (g_wrong_messages < 20) {
      g_wrong_messages++;
      std::fprintf(stderr, "[vhlw_layers] field %u: self-check WRONG, %ld pixels (first at %d,%d) -> plain picture\n",
                   c->field, differing, first_x, first_y);
    }
    g_track[1].valid = 0;
    log_row(c->field, "WRONG", total * 1000.0);
    result.valid = 0;
    return;
  }

  // 16. Exact.
  g_stats.exact++;
  log_row(c->field, "ok", total * 1000.0);
  g_content_versions++;
  g_track[0].valid = 1;
  // From here on this field is the reference for the next build's edge copies and motion tracking.
  g_track[1] = g_track[0];
  const bool moved = g_motion.group_count > 1 || g_motion.bg[0].step[0] || g_motion.bg[0].step[1] ||
                     g_motion.bg[1].step[0] || g_motion.bg[1].step[1] || g_motion.bg[2].step[0] ||
                     g_motion.bg[2].step[1];
  if (g_build_motion_settings.glide && moved) {
    g_stats.moving_fields++;
    g_stats.group_sum += (uint64_t)g_motion.group_count;
  }
  // Clears the slot's earlier result before filling it. The pictures pointer refers to the static
  // slot, so its contents last only until that slot is built again.
  std::memset(&result, 0, sizeof result);
  result.valid = 1;
  result.pictures = &s;
  result.content_version = g_content_versions;
  result.lut_version = s.lut_version;
  result.bg_content_mask = content;
  result.forced_blank = forced_blank;
  result.mask_opaque = mask_opaque ? 1 : 0;
  motion_result_fill(&result, &g_motion, &g_build_motion_settings);
}

LayerMotionState* layers_motion_state(void) { return &g_motion; }

// Takes a copy, so the caller's record need not outlive the call.
void layers_set_motion_settings(const LayerMotionSettings* settings) { g_settings_record = *settings; }

const LayerMotionSettings* layers_build_settings(void) { return &g_build_motion_settings; }

void layers_reset_for_test(void) {
  std::memset(g_slots, 0, sizeof g_slots);
  std::memset(g_results, 0, sizeof g_results);
  // Zeroed slots carry LUT version 0, which makes the next build refill their tables.
  std::memset(g_track, 0, sizeof g_track);
  std::memset(&g_stats, 0, sizeof g_stats);
  g_lut_versions = g_content_versions = g_field_serial = 0;
  g_wrong_messages = 0;
  layer_motion_init(&g_motion);
  g_settings_record = g_build_motion_settings = layer_motion_settings_default();
  g_held_present = false;
  g_build_slot = nullptr;
  layers_settings_reset_for_test();
  layers_log_close_for_test();
}

}  // extern "C"
