// The per-frame update: armed slots become active, the visible part of the
// layer's tilemap goes into the world map; row-locked slots (world rows are
// screen rows) estimate the vertical move of the picture and carry the
// margin columns left of the screen along with it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "title/widescreen/ws_internal.h"

namespace {

int g_ylog_lines;  // "[ws_ylog]" lines written, at most 200 in all
WsRowDecision g_decisions[WS_SLOTS];

int sign(int v) { return (v > 0) - (v < 0); }

// The geometry of one update.
struct Geometry {
  // s is the tile shift, w the tile size in pixels and sw the tiles across 256 pixels. C counts
  // the captured columns, at most 32 to fit the working grids; C2 may reach 64 on a wide map and
  // serves the normal mode.
  int s, w, sw, C, C2, h, mask;
  // ox and oy are the origin in world tiles, where cells are stored; hx and vy are the scroll in
  // tiles, where the tilemap is read.
  int32_t ox, oy, hx, vy;
};

Geometry geometry_of(const WsSceneSlot& slot) {
  Geometry g;
  g.s = ws_shift_of(slot);
  g.w = 1 << g.s;
  g.sw = 256 >> g.s;
  // An origin inside a tile shows part of one more column. With 8 x 8 tiles and origin_x 261, 261
  // & 7 is 5, so R is 33: C stops at 32, while C2 is 33 on a wide map.
  int R = (slot.origin_x & (g.w - 1)) != 0 ? g.sw + 1 : g.sw;
  R = std::max(R, slot.capture_columns);
  g.C = std::min(R, 32);
  g.C2 = slot.wide_map ? std::min(R, 64) : g.C;
  g.h = ws_capture_rows(slot);
  g.mask = slot.wide_map ? 63 : 31;
  // The unsigned shift turns a negative origin into a huge column (-8 becomes 0x1FFFFFFF), which
  // the range check of the world map then rejects.
  g.ox = (int32_t)((uint32_t)slot.origin_x >> g.s);
  g.oy = (int32_t)((uint32_t)slot.origin_y >> g.s);
  g.hx = (int32_t)((uint32_t)slot.frame_hscroll >> g.s);
  g.vy = (int32_t)((uint32_t)slot.frame_vscroll >> g.s);
  return g;
}

uint16_t capture_cell(const WsSceneSlot& slot, const Ppu* ppu, const Geometry& g, int c, int r) {
  const unsigned t = (unsigned)(g.hx + c) & (unsigned)g.mask;
  // Columns 32 to 63 lie in a second block 0x400 words on: t = 40 reads offset 0x400 + 8 of its
  // row. Rows wrap after 32.
  const unsigned at = slot.map_base + (t & 31) + (t > 31 ? 0x400u : 0) + 32u * ((unsigned)(g.vy + r) & 31);
  return ppu->vram[at & 0x7FFF];
}

// The working grids of one row-locked update (32 x 32, row-major).
struct Capture {
  int16_t tiles[32 * 32];
  uint8_t filled[32 * 32];
  bool flag(int r, int c) const { return filled[r * 32 + c] != 0; }
  uint16_t tile(int r, int c) const { return (uint16_t)tiles[r * 32 + c]; }
};

bool filled_nonblank(const WsSceneSlot& slot, int32_t x, int32_t y, uint16_t* out) {
  return ws_world_lookup(&slot, x, y, out) && ws_tile_filled(*out);
}

// Row histograms: the peak of their overlap against the zero shift.
int mass_cue(const WsSceneSlot& slot, const Capture& cur, const Geometry& g) {
  if (slot.prev_columns < 1 || slot.prev_rows < 1 || g.C2 < 1) return 0;
  const int pc = std::min(slot.prev_columns, 32), pr = std::min(slot.prev_rows, 32);
  int hp[32] = {}, hc[32] = {}, tp = 0, tc = 0;
  for (int i = 0; i < pr; i++) {
    for (int j = 0; j < pc; j++) hp[i] += slot.prev_filled[i * 32 + j] != 0;
    tp += hp[i];
  }
  for (int i = 0; i < g.h; i++) {
    for (int j = 0; j < g.C; j++) hc[i] += cur.flag(i, j);
    tc += hc[i];
  }
  // Fewer than 8 filled cells on either side give no cue.
  if (tp <= 7 || tc <= 7) return 0;
  int m[17], best = -8;
  // Row i now is held against row i + X before, so a positive X means the picture moved up, as
  // everywhere in this update.
  for (int X = -8; X <= 8; X++) {
    int sum = 0;
    for (int i = 0; i < g.h; i++)
      if (i + X >= 0 && i + X < pr) sum += std::min(hc[i], hp[i + X]);
    m[X + 8] = sum;
    if (sum > m[best + 8]) best = X;
  }
  // The best shift must beat standing still by at least 3 cells: 41 against 38 counts, 40 against
  // 38 does not.
  return best != 0 && m[best + 8] > m[8] + 2 ? sign(best) : 0;
}

// Edges and centroids of the filled cells.
int reveal_cue(const WsSceneSlot& slot, const Capture& cur, const Geometry& g) {
  if (slot.prev_rows < 3 || slot.prev_columns < 1 || g.C2 < 1) return 0;
  const int pc = std::min(slot.prev_columns, 32), pr = std::min(slot.prev_rows, 32);
  int tp = 0, mp = 0, top_p = 0, bot_p = 0;
  for (int j = 0; j < pr; j++) {
    int n = 0;
    for (int c = 0; c < pc; c++) n += slot.prev_filled[j * 32 + c] != 0;
    tp += n;
    mp += j * n;
    if (j < 2) top_p += n;
    if (j >= slot.prev_rows - 2) bot_p += n;
  }
  int tc = 0, mc = 0, top_c = 0, bot_c = 0;
  for (int i = 0; i < g.h; i++) {
    int n = 0;
    for (int c = 0; c < g.C; c++) n += cur.flag(i, c);
    tc += n;
    mc += i * n;
    if (i < 2) top_c += n;
    if (i >= std::max(g.h - 2, 2)) bot_c += n;
  }
  if (tp <= 7 || tc <= 7) return 0;
  // Content newly filling the top two rows means the picture moved down, at the bottom that it
  // moved up. The count must grow by at least 2 and reach at least 3.
  if (top_c > std::max(top_p + 1, 2)) return -1;
  if (bot_c > std::max(bot_p + 1, 2)) return 1;
  // Mean filled row, rounded to nearest: 8 cells whose rows sum to 44 give (88 + 8) / 16 = 6.
  const int cp = (2 * mp + tp) / (2 * tp), cc = (2 * mc + tc) / (2 * tc);
  return cp < cc ? -1 : (cp > cc ? 1 : 0);
}

// Aligns both captures by world column, so horizontal scrolling between them does not disturb the
// score. Fewer columns may be passed to judge only the left edge.
int score_against_prev(const WsSceneSlot& slot, const Capture& cur, int columns, const Geometry& g, int k) {
  int n;
  return ws_shift_score(slot.prev_tiles, slot.prev_filled, slot.prev_columns, slot.prev_rows,
                        slot.prev_origin_x_tiles, cur.tiles, cur.filled, columns, g.h, g.ox, k, &n);
}

// Every margin column moves by apply rows; the exposed row is filled
// from the mirror column of the capture or the nearest cell behind it.
void shift_margin(WsSceneSlot& slot, const Capture& cur, const Geometry& g, int32_t hw, int apply) {
  // apply is -1 or 1 here, so exactly one row is exposed: the top one when the picture moved down,
  // else the bottom one.
  const int exposed = apply < 0 ? 0 : g.h - 1;
  for (int32_t u = g.ox - hw; u < g.ox; u++) {
    if (u < 0 || u > WS_WORLD_COLUMNS - 1) continue;
    uint16_t old[32];
    bool had[32];
    // The whole column is read and forgotten before anything is written back; moving cells in
    // place would overwrite rows still to be read.
    for (int y = 0; y < g.h; y++) {
      had[y] = ws_world_lookup(&slot, u, y, &old[y]);
      ws_world_forget(&slot, u, y);
    }
    bool any = false;
    for (int y = 0; y < g.h; y++) {
      const int from = y + apply;
      if (from >= 0 && from < g.h && had[from]) {
        ws_world_store(&slot, u, y, old[from]);
        any = true;
      }
    }
    if (!any || ws_world_lookup(&slot, u, exposed, nullptr)) continue;
    // Mirrors at the screen's left edge: column ox - 1 takes capture column 0, ox - 3 takes column
    // 2, and columns farther out stop at the last captured one.
    const int mc = std::min(std::max(g.ox - 1 - u, 0), g.C - 1);
    if (cur.flag(exposed, mc)) {
      ws_world_store(&slot, u, exposed, cur.tile(exposed, mc));
      continue;
    }
    const int step = apply < 0 ? 1 : -1;
    // Only the nearest known cell counts. If it is blank, the exposed row stays unknown.
    for (int y = exposed + step; y >= 0 && y < g.h; y += step) {
      uint16_t e;
      if (!ws_world_lookup(&slot, u, y, &e)) continue;
      if (ws_tile_filled(e)) ws_world_store(&slot, u, exposed, e);
      break;
    }
  }
}

// Each margin column is completed above and below its filled run from
// the capture column that matches it best.
void reveal_fill(WsSceneSlot& slot, const Capture& cur, const Geometry& g, int32_t hw) {
  if (g.C2 < 1) return;
  for (int32_t u = g.ox - hw; u < g.ox; u++) {
    if (u < 0 || u > WS_WORLD_COLUMNS - 1) continue;
    bool on[32];
    int first = -1, last = -1;
    uint16_t top = 0, bottom = 0;
    for (int y = 0; y < g.h; y++) {
      uint16_t e;
      on[y] = filled_nonblank(slot, u, y, &e);
      if (!on[y]) continue;
      if (first < 0) {
        first = y;
        top = e;
      }
      last = y;
      bottom = e;
    }
    if (first < 0) continue;
    int best_c = -1, best = -1;
    // Compares the filled run with the first 12 capture columns: 2 for a cell filled in both, -1
    // for one the capture lacks. Four hits and one miss give 7; a tie keeps the column nearer the
    // screen edge.
    for (int cc = 0; cc < g.C && cc <= 11; cc++) {
      int score = 0;
      for (int y = first; y <= last; y++)
        if (on[y]) score += cur.flag(y, cc) ? 2 : -1;
      if (score >= 0 && score > best) {
        best = score;
        best_c = cc;
      }
    }
    // Too weak a match falls back to the mirror column.
    const int a = best >= 2 ? best_c : std::min(std::max(g.ox - 1 - u, 0), g.C - 1);
    int top_c = -1, bot_c = -1;
    for (int y = 0; y < g.h; y++) {
      if (!cur.flag(y, a)) continue;
      if (top_c < 0) top_c = y;
      bot_c = y;
    }
    // Known cells are never overwritten. An unknown one takes the capture's tile, or the entry at
    // the end of the run when along is set.
    auto fill = [&](int from, int to, bool along, uint16_t edge) {
      for (int y = from; y <= to; y++) {
        if (ws_world_lookup(&slot, u, y, nullptr)) continue;
        if (cur.flag(y, a) && ws_tile_filled(cur.tile(y, a)))
          ws_world_store(&slot, u, y, cur.tile(y, a));
        else if (along && ws_tile_filled(edge))
          ws_world_store(&slot, u, y, edge);
      }
    };
    // When the matched column reaches higher than the run, filling starts at its top and closes
    // gaps with the edge entry. Otherwise it starts at row 0 and copies only tiles the capture
    // has.
    const bool up = top_c >= 0 && first > top_c && best >= 2;
    if (cur.flag(first, a) || up) fill(up ? top_c : 0, first - 1, up, top);
    if (slot.strict) continue;
    const bool down = last < bot_c && best >= 2;
    if (cur.flag(last, a) || down) fill(last + 1, down ? bot_c : g.h - 1, down, bottom);
  }
}

// The capture goes into the world map and becomes the previous one;
// columns far from the screen are forgotten.
void store_capture(WsSceneSlot& slot, const Capture& cur, const Geometry& g, int32_t hw) {
  slot.last_origin_y_tiles = g.oy;
  slot.have_last_origin = 1;
  for (int c = 0; c < g.C; c++) {
    bool duplicate = false;
    // Reached only with 16 x 16 tiles, since C never exceeds the 32 columns of an 8 x 8 picture. A
    // column beyond the picture that repeats a visible one is forgotten instead of stored.
    if (slot.strict && c >= g.sw) {
      for (int j = 0; j < std::min(g.sw, 32) && !duplicate; j++) {
        bool same = true;
        for (int r = 0; r < g.h && same; r++)
          same = cur.tiles[r * 32 + c] == cur.tiles[r * 32 + j] && cur.flag(r, c) == cur.flag(r, j);
        duplicate = same;
      }
    }
    for (int r = 0; r < g.h; r++) {
      if (duplicate)
        ws_world_forget(&slot, g.ox + c, r);
      else
        ws_world_store(&slot, g.ox + c, r, cur.tile(r, c));
    }
  }
  const int rows = std::min(g.h, 32);
  slot.prev_columns = g.C;
  slot.prev_rows = rows;
  slot.prev_origin_x_tiles = g.ox;
  slot.prev_vscroll = slot.frame_vscroll;
  for (int r = 0; r < rows; r++) {
    std::memcpy(&slot.prev_tiles[r * 32], &cur.tiles[r * 32], sizeof(int16_t) * g.C);
    std::memcpy(&slot.prev_filled[r * 32], &cur.filled[r * 32], g.C);
  }
  slot.prev_valid = 1;
  // With ox 100, hw 12, C 32 and right_keep 0, columns 88 to 131 stay, while 72 to 87 and 132 to
  // 139 are forgotten.
  const int32_t lo = g.ox - hw, hi = g.ox + g.C + std::max(slot.right_keep, 0);
  for (int32_t u = lo - 16; u <= hi + 7; u++) {
    if (u < 0 || u > WS_WORLD_COLUMNS - 1 || (u >= lo && u < hi)) continue;
    for (int r = 0; r <= g.h + 3; r++) ws_world_forget(&slot, u, r);
  }
}

void update_row_locked(int index, WsSceneSlot& slot, const Ppu* ppu, const Geometry& g) {
  // The capture.
  Capture cur;
  std::memset(cur.filled, 0, sizeof cur.filled);
  std::memset(cur.tiles, 0, sizeof cur.tiles);
  for (int c = 0; c < g.C; c++)
    for (int r = 0; r < g.h; r++) {
      const uint16_t e = capture_cell(slot, ppu, g, c, r);
      cur.tiles[r * 32 + c] = (int16_t)e;
      cur.filled[r * 32 + c] = (uint8_t)ws_tile_filled(e);
    }

  // Cues that need no previous capture.
  int wrap = 0;
  if (slot.prev_valid) {
    const int a = slot.frame_vscroll & (g.w - 1), b = slot.prev_vscroll & (g.w - 1);
    // The scroll's offset within a tile jumped across a tile edge, as from 6 to 1 with 8-pixel
    // tiles. The comparison with the previous capture is then skipped for this update.
    wrap = (a <= 2 && b >= g.w - 3) || (a >= g.w - 3 && b <= 2);
  }
  const int ldeck = ws_deck_row(cur.filled, g.C, g.h);
  int world_dty = 0;
  if (slot.have_last_origin) {
    const int32_t d = g.oy - slot.last_origin_y_tiles;
    // A jump of more than 8 rows counts as no move.
    world_dty = d >= -8 && d <= 8 ? d : 0;
  }
  int est = 0, mass = 0, reveal = 0, best = -1, id = -1, deck_d = 0, apply = 0;
  bool decided = false;

  // Estimation against the previous capture.
  if (slot.prev_valid && !wrap) {
    for (int k = -8; k <= 8; k++) {
      const int f = score_against_prev(slot, cur, g.C, g, k);
      if (f < 0) continue;
      if (f > best) {
        best = f;
        est = k;
      }
      if (k == 0) id = f;
    }
    // The shift must beat standing still by at least 2 points, unless k = 0 had no score: with id
    // 40, a best of 41 is dropped and 42 kept.
    if (!(est != 0 && best >= 0 && best > id && (id < 0 || id + 1 < best))) est = 0;
    mass = mass_cue(slot, cur, g);
    reveal = reveal_cue(slot, cur, g);
    const int e = ws_deck_row(slot.prev_filled, slot.prev_columns, slot.prev_rows);
    if (best >= 0 && id >= 0 && reveal != 0 && !(best > id + 2)) reveal = 0;
    // The deck row outranks the mass cue. A deck that was in row 20 and is now in row 19 gives 1,
    // the picture moved up.
    if (e >= 0 && ldeck >= 0 && e != ldeck) {
      deck_d = sign(e - ldeck);
      apply = deck_d;
      decided = true;
    } else if (mass != 0) {
      apply = mass;
      decided = true;
    }
  }

  // The fallback rules, skipped when strict.
  if (!decided && !slot.strict) {
    if (reveal != 0 && !wrap) {
      apply = reveal;
    } else if (est != 0 && !wrap) {
      // However large the estimate, the margin moves one row per update.
      apply = sign(est);
    } else if (world_dty != 0 && slot.prev_valid) {
      // The score needs 4 shared columns, so these four count only if the previous capture covered
      // them all. Without a score for standing still, the origin's move is believed as it is.
      const int columns = std::min(g.C, 4);
      const int s1 = score_against_prev(slot, cur, columns, g, world_dty);
      const int s0 = score_against_prev(slot, cur, columns, g, 0);
      apply = s0 < 0 || (s1 >= 0 && s1 > s0) ? sign(world_dty) : 0;
    }
  }

  // The decision log.
  const char* ylog = std::getenv("QUILLON_WS_YLOG");
  // The first 16 lines are written even when every cue is zero; later ones need a cue or a move.
  if (ylog && ylog[0] == '1' && g_ylog_lines < 200 &&
      (reveal || apply || world_dty || est || deck_d || mass || g_ylog_lines <= 15)) {
    g_ylog_lines++;
    std::fprintf(stderr,
                 "[ws_ylog] est=%d mass=%d reveal=%d deck_d=%d world_dty=%d apply=%d ldeck=%d best=%d "
                 "id=%d wy=%u sy=%u wrap=%d\n",
                 est, mass, reveal, deck_d, world_dty, apply, ldeck, best, id, (unsigned)slot.origin_y,
                 (unsigned)slot.frame_vscroll, wrap);
  }

  g_decisions[index] = {est, mass, reveal, deck_d, world_dty, apply, ldeck, best, id, wrap};

  const int32_t hw = slot.reveal_window > 0 ? slot.reveal_window : 12;
  // The margin moves first, so that reveal_fill completes the moved run. store_capture comes last
  // because it replaces the previous capture the cues were taken from.
  if (apply != 0) shift_margin(slot, cur, g, hw, apply);
  reveal_fill(slot, cur, g, hw);
  store_capture(slot, cur, g, hw);
}

void update_slot(int index, const Ppu* ppu) {
  WsSceneSlot& slot = *ws_scene_slot(index);
  slot.column_provider = nullptr;
  slot.column_provider_ctx = nullptr;
  // The arm is used up here: a scene not begun again before the next update goes inactive.
  slot.active = slot.armed;
  slot.armed = 0;
  if (!slot.active) return;
  const uint8_t sc = ppu->r.bgsc[index];
  slot.wide_map = sc & 1;
  slot.tile_shift = (ppu->r.bgmode >> (4 + index)) & 1 ? 4 : 3;
  if (slot.periodic) {
    slot.vram = ppu->vram;
    std::memset(slot.period_cache, 0, sizeof slot.period_cache);
  }
  // A slot begun only as periodic may have no planes; it stays active but captures nothing.
  if (!slot.world_tiles || !slot.known_bits || !slot.soft_bits) return;
  // The upper six bits of bgsc give the tilemap address, bit 0 the width: 0x59 means word address
  // 0x5800 and 64 columns.
  const uint16_t base = (uint16_t)((sc & 0xFC) << 8);
  if (slot.row_locked) {
    // Screen rows and world rows do not mix, and cells of another tilemap say nothing about this
    // one, so the map starts empty on either change.
    if (!slot.was_row_locked || base != slot.last_map_base) {
      ws_world_clear(&slot);
      slot.have_last_origin = 0;
      slot.prev_valid = 0;
    }
    slot.last_map_base = base;
  }
  slot.was_row_locked = slot.row_locked;
  slot.map_base = base;
  const Geometry g = geometry_of(slot);
  if (slot.row_locked) {
    update_row_locked(index, slot, ppu, g);
    return;
  }
  // Normal mode stores at true world rows. These are hard stores, so they also replace soft
  // guesses.
  for (int c = 0; c < g.C2; c++)
    for (int r = 0; r < g.h; r++) ws_world_store(&slot, g.ox + c, g.oy + r, capture_cell(slot, ppu, g, c, r));
}

}  // namespace

void ws_last_row_decision(int slot, WsRowDecision* out) {
  if (out) *out = slot == 0 || slot == 1 ? g_decisions[slot] : WsRowDecision{};
}

void ws_world_update(const Ppu* ppu) {
  if (!ppu) return;
  for (int slot = 0; slot < WS_SLOTS; slot++) update_slot(slot, ppu);
  // Runs after both slots because using up the arms can leave them idle, and then the VRAM
  // observer is removed.
  ws_hooks_refresh();
}
