// What the PPU asks of the slots: VRAM writes into the world map, whether a
// layer has a source, and the tilemap entry of each tile off the screen.
#include "title/widescreen/ws_internal.h"

namespace {

WsStats g_stats[WS_SLOTS];

bool has_planes(const WsSceneSlot& s) { return s.world_tiles && s.known_bits && s.soft_bits; }

// Tilemap cell (row r, column k of the 64-column map) through the slot's VRAM.
uint16_t map_cell(const WsSceneSlot& s, unsigned r, unsigned k) {
  unsigned at = s.map_base + 32u * r + (k & 31) + (k > 31 ? 0x400u : 0);
  return s.vram[at & 0x7FFF];
}

// The shortest period wins, since a row repeating every 4 columns also repeats every 8. The test
// stays within the 32 columns from c; 0 means that no period fits.
int find_period(const WsSceneSlot& s, unsigned r, unsigned c) {
  static const int kPeriods[] = {4, 8, 16};
  for (int p : kPeriods) {
    bool holds = true;
    for (int j = 0; j <= 31 - p && holds; j++)
      holds = map_cell(s, r, (c + j) & 63) == map_cell(s, r, (c + j + p) & 63);
    if (holds) return p;
  }
  return 0;
}

// Steps after the world map: the repeating-pattern fallback, the fallback
// tile, the fetched entry.
uint16_t fall_back(WsSceneSlot& s, WsStats& st, bool left, int hscroll, uint16_t map_index,
                   uint16_t fetched) {
  // The subtraction wraps for an address below the map base, so the one upper limit rejects both
  // sides.
  const uint16_t d = (uint16_t)(map_index - s.map_base);
  if (s.periodic && s.vram && d <= 0x7FF) {
    const unsigned r = (d >> 5) & 31;
    const unsigned c = ((unsigned)hscroll >> ws_shift_of(s)) & 63;
    WsPeriodEntry& pc = s.period_cache[r];
    if (!pc.valid || pc.left_column != c) pc = {1, (uint8_t)c, (uint8_t)find_period(s, r, c)};
    const int p = pc.period;
    if (p != 0) {
      const unsigned k = 32u * ((d >> 10) & 1) + (d & 31);
      // q counts columns rightwards from the left screen edge, modulo 64; below 32 the cell is in
      // the sampled range and stays as fetched. With c = 10 and period 8, column 5 gives q = 59
      // and takes its entry from column 13.
      const unsigned q = (k - c) & 63;
      if (q < 32) return fetched;
      (left ? st.left_periodic : st.right_periodic)++;
      return map_cell(s, r, (c + q % (unsigned)p) & 63);
    }
  }
  // The field holds the entry plus 1, so that 0 can mean no fallback tile while entry 0 remains
  // usable.
  if (s.fallback_tile != 0) {
    (left ? st.left_fallback : st.right_fallback)++;
    return (uint16_t)(s.fallback_tile - 1);
  }
  (left ? st.left_passthrough : st.right_passthrough)++;
  return fetched;
}

}  // namespace

WsStats& ws_stats_of(int slot) { return g_stats[slot]; }

void ws_stats_get(int slot, WsStats* out) {
  if (!out) return;
  *out = slot == 0 || slot == 1 ? g_stats[slot] : WsStats{};
}

void ws_observe_vram(uint16_t word_address, uint16_t value) {
  for (int slot = 0; slot < WS_SLOTS; slot++) {
    WsSceneSlot& s = *ws_scene_slot(slot);
    if (!s.active || !has_planes(s)) continue;
    const uint16_t d = (uint16_t)(word_address - s.map_base);
    int c;
    if (s.wide_map) {
      if (d > 0x7FF) continue;
      c = 32 * ((d >> 10) & 1) + (d & 31);
    } else {
      if (d > 0x3FF) continue;
      c = d & 31;
    }
    const int r = (d >> 5) & 31;
    const int sh = ws_shift_of(s);
    // Picks which repeat of the map the write belongs to. With 8-pixel tiles and origin_x 300, n
    // is 1; a write to column 5 of a wide map lies in the other half, so it goes to world column
    // 69, or to 5 when direction is negative.
    int32_t n = s.origin_x >> (sh + 5);
    if (s.wide_map && (c >> 5) != (n & 1)) n += s.direction < 0 ? -1 : 1;
    const int32_t x = 32 * n + (c & 31);
    const int32_t t = s.origin_y >> sh;
    // The first world row from the origin down that shares the map row: t = 30 and r = 2 give 34.
    const int32_t y = t + ((r - t) & 31);
    ws_world_store(&s, x, y, value);
    if (s.hold_frames != 0 && s.seen_stamp && ws_cell_in_range(x, y))
      s.seen_stamp[ws_cell_index(x, y)] = ws_frame_stamp();
  }
}

int ws_scene_has_source(int layer) {
  const WsSceneSlot* s = ws_scene_slot(layer);
  return s && s->active && (s->column_provider || s->periodic || has_planes(*s)) ? 1 : 0;
}

// Sources are asked in order: column provider, world provider, stored world map, then the
// fallbacks. A tile overlapping the screen keeps its fetched entry in most provider cases, so that
// the visible picture is not altered.
uint16_t ws_fetch_columns(int layer, int x, int y, int hscroll, uint16_t map_index, uint16_t fetched) {
  WsSceneSlot* sp = ws_scene_slot(layer);
  if (!sp) return fetched;
  WsSceneSlot& s = *sp;
  const int sh = ws_shift_of(s);
  const int w = 1 << sh;
  const bool touching = x < 256 && x + w > 0;
  if (s.column_provider) {
    if (touching) return fetched;
    return s.column_provider(s.column_provider_ctx, map_index, fetched);
  }
  if (!s.active) return fetched;
  if (x >= 0 && x + w <= 256 && !s.provider_on_screen) return fetched;

  WsStats& st = g_stats[layer];
  const bool left = x < 0;
  int32_t wx = x + s.origin_x;
  int32_t wy;
  bool have_tile = false;
  uint16_t tile = 0;
  if (s.row_locked) {
    wy = ((y - s.frame_vscroll) & 0x3FF) + (s.frame_vscroll & (w - 1));
  } else if (!s.world_provider) {
    wy = ((y - s.frame_vscroll) & 0x3FF) + s.origin_y;
  } else {
    if (touching && !s.provider_on_screen) return fetched;
    // A raster change of the horizontal scroll within the frame moves the
    // world position with it.
    const int32_t g = (s.wide_map ? 64 : 32) << sh;
    // The difference is folded to the nearest signed step around the map: a scroll going from 508
    // to 4 on a 512-pixel map counts as 8, not -504.
    int32_t dx = (hscroll - s.frame_hscroll) & (g - 1);
    if (dx >= g / 2) dx -= g;
    int32_t dy = (y - s.frame_vscroll) & 0x3FF;
    if (dy > 0x1FF) dy -= 1024;
    wx += dx;
    wy = s.origin_y + dy;
    if (wx < 0 || wy < 0) {
      if (touching) return fetched;
      return fall_back(s, st, left, hscroll, map_index, fetched);
    }
    const int r = s.world_provider(s.world_provider_ctx, wx >> sh, wy >> sh, &tile);
    // A substitute answer also replaces tiles touching the screen, while an authoritative one
    // counts only off it.
    if (r == WS_PROVIDER_SUBSTITUTE || (r == WS_PROVIDER_AUTHORITY && !touching)) return tile;
    if (touching) return fetched;
    if (r == WS_PROVIDER_MAP) {
      ws_provider_store(layer, wx >> sh, wy >> sh, tile);
      have_tile = true;
    }
    if (!has_planes(s)) return fall_back(s, st, left, hscroll, map_index, fetched);
  }
  if (has_planes(s) && wx >= 0 && wy >= 0) {
    uint16_t stored;
    if (ws_world_lookup(&s, wx >> sh, wy >> sh, &stored)) {
      (left ? st.left_world : st.right_world)++;
      return stored;
    }
    // The provider's tile still serves when the lookup finds no stored entry, and counts as a
    // world hit.
    if (have_tile) {
      (left ? st.left_world : st.right_world)++;
      return tile;
    }
    (left ? st.left_world_miss : st.right_world_miss)++;
  }
  return fall_back(s, st, left, hscroll, map_index, fetched);
}
