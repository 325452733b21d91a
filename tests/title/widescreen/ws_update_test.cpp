// The per-frame update: the capture of the visible tilemap and the
// row-locked estimation.
#include <cstring>
#include <utility>
#include <vector>

#include "tests/title/widescreen/ws_test_util.h"

namespace {

using ws_test::WsFixture;

struct WsUpdate : WsFixture {
  // The map entry for (tilemap column, row) of a 64 x 32 map at word 0.
  static unsigned at(int column, int row) {
    return 32u * (unsigned)row + (unsigned)(column & 31) + (column > 31 ? 0x400u : 0);
  }
  int captured_columns(int32_t ox, int32_t oy) {
    int n = 0;
    while (ws_world_query(0, ox + n, oy, nullptr)) n++;
    return n;
  }
  int captured_rows(int32_t ox, int32_t oy) {
    int n = 0;
    while (ws_world_query(0, ox, oy + n, nullptr)) n++;
    return n;
  }
};

TEST_F(WsUpdate, CapturesTheVisibleColumnsAndRows) {
  const struct {
    const char* name;
    uint8_t bgsc, bgmode;
    int32_t origin_x, capture;
    int columns, rows;
  } cases[] = {
      {"8x8, 64 wide, origin not a multiple of 8", 0x01, 0x00, 260, 0, 33, 29},
      {"8x8, 32 wide, origin not a multiple of 8", 0x00, 0x00, 260, 0, 32, 29},
      {"8x8, 64 wide, aligned", 0x01, 0x00, 256, 0, 32, 29},
      {"16x16, aligned", 0x01, 0x10, 512, 0, 16, 16},
      {"16x16, not aligned", 0x00, 0x10, 520, 0, 17, 16},
      {"8x8, 64 wide, at least 40 columns", 0x01, 0x00, 256, 40, 40, 29},
      {"8x8, 32 wide, at least 40 columns", 0x00, 0x00, 256, 40, 32, 29},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    ws_test::clean_slots();
    ppu->r.bgsc[0] = c.bgsc;
    ppu->r.bgmode = c.bgmode;
    ws_set_capture_columns(0, c.capture);
    const int s = c.bgmode ? 4 : 3;
    serve(0, c.origin_x, 64);
    EXPECT_EQ(captured_columns(c.origin_x >> s, 64 >> s), c.columns);
    EXPECT_EQ(captured_rows(c.origin_x >> s, 64 >> s), c.rows);
    EXPECT_EQ(ws_world_query(0, (c.origin_x >> s) - 1, 64 >> s, nullptr), 0);
  }
}

TEST_F(WsUpdate, TheCaptureReadsTheScrolledTilemap) {
  ppu->r.bgsc[0] = 0x41;  // 64 wide at word $4000
  for (unsigned a = 0; a < 0x8000; a++) ppu->vram[a] = (uint16_t)a;
  // The layer scrolled to tilemap column 60, row 30; its world origin is
  // elsewhere.
  ws_scene_begin(0, 804, 400);  // not aligned: 33 columns
  ws_scene_set_scroll(0, 60 * 8, 30 * 8);
  ws_world_update(ppu);
  const int32_t ox = 100, oy = 50;
  const struct {
    int c, r, column, row;
  } cells[] = {{0, 0, 60, 30}, {3, 1, 63, 31}, {4, 2, 0, 0}, {32, 28, 28, 26}};
  for (auto c : cells)
    EXPECT_EQ(query(0, ox + c.c, oy + c.r), 0x4000 + at(c.column, c.row)) << c.c << "," << c.r;
  EXPECT_EQ(ws_scene_slot(0)->map_base, 0x4000);
  EXPECT_EQ(ws_scene_slot(0)->wide_map, 1);
}

TEST_F(WsUpdate, ASceneBegunEveryFrameRefreshesTheScreen) {
  ppu->vram[at(2, 3)] = 0x0011;
  serve(0, 0, 0);
  EXPECT_EQ(query(0, 2, 3), 0x0011);
  ppu->vram[at(2, 3)] = 0x0022;
  serve(0, 0, 0);
  EXPECT_EQ(query(0, 2, 3), 0x0022);
  // Unarmed: idle, nothing captured.
  ppu->vram[at(2, 3)] = 0x0033;
  ws_world_update(ppu);
  EXPECT_EQ(query(0, 2, 3), 0x0022);
  EXPECT_EQ(ws_scene_slot(0)->active, 0);
}

TEST_F(WsUpdate, RowLockedMemoryStartsOverOnEntryAndOnANewMapBase) {
  serve(0, 256, 400);  // normal mode: world rows 50..78
  EXPECT_NE(query(0, 40, 50), 0xFFFF);
  ws_set_row_locked(0, 1);
  serve(0, 256, 400);
  EXPECT_EQ(query(0, 40, 50), 0xFFFF);
  EXPECT_NE(query(0, 40, 0), 0xFFFF);  // world rows are screen rows
  ws_margin_store(0, 25, 4, 0x0123);
  serve(0, 256, 400);
  EXPECT_EQ(query(0, 25, 4), 0x0123);  // kept from frame to frame
  EXPECT_EQ(ws_scene_slot(0)->prev_valid, 1);
  ppu->r.bgsc[0] = 0x04;  // the tilemap moves to word $0400
  ws_scene_begin(0, 256, 400);
  ws_world_update(ppu);
  EXPECT_EQ(query(0, 25, 4), 0xFFFF);
  EXPECT_EQ(ws_scene_slot(0)->last_map_base, 0x0400);
}

TEST(WsCues, TileFilled) {
  const struct {
    uint16_t entry;
    int filled;
  } cases[] = {{0x0000, 0}, {0x0200, 0}, {0x0DAE, 0}, {0x0001, 1}, {0x2000, 1}, {0x0400, 1}, {0x0DAF, 1}};
  for (auto c : cases) EXPECT_EQ(ws_tile_filled(c.entry), c.filled) << c.entry;
}

TEST(WsCues, DeckRow) {
  uint8_t grid[32 * 32];
  auto fill = [&](int row, int n) {
    for (int c = 0; c < n; c++) grid[row * 32 + c] = 1;
  };
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> rows;  // (row, flags)
    int columns, count, deck;
  } cases[] = {
      {"empty", {}, 32, 29, -1},
      {"no rows", {{3, 8}}, 32, 0, -1},
      {"the fullest row", {{3, 8}, {7, 6}}, 32, 29, 3},
      {"a tie goes to the later row", {{3, 8}, {7, 8}}, 32, 29, 7},
      {"none above 4: the last with any", {{3, 4}, {9, 1}}, 32, 29, 9},
      {"only the first columns count", {{3, 8}, {7, 6}}, 5, 29, 7},
      {"only the first rows count", {{3, 8}, {7, 9}}, 32, 5, 3},
  };
  for (const auto& c : cases) {
    std::memset(grid, 0, sizeof grid);
    for (auto [row, n] : c.rows) fill(row, n);
    EXPECT_EQ(ws_deck_row(grid, c.columns, c.count), c.deck) << c.name;
  }
}

// Two captures for the shift score: rows of four filled columns.
struct Grids {
  int16_t pt[32 * 32] = {}, ct[32 * 32] = {};
  uint8_t pf[32 * 32] = {}, cf[32 * 32] = {};
  void prev(int row, int col, int16_t t) { pt[row * 32 + col] = t, pf[row * 32 + col] = 1; }
  void cur(int row, int col, int16_t t) { ct[row * 32 + col] = t, cf[row * 32 + col] = 1; }
};

TEST(WsCues, ShiftScore) {
  Grids g;
  for (int r = 10; r < 14; r++)
    for (int c = 0; c < 4; c++) {
      g.cur(r, c, 5);
      g.prev(r + 1, c, r == 13 && c == 0 ? 6 : 5);
    }
  const struct {
    const char* name;
    int prev_columns, prev_x, cur_columns, cur_x, k, score, count;
  } cases[] = {
      {"the matching shift", 32, 0, 32, 0, 1, 2 * 15 + 1, 16},
      {"no shift", 32, 0, 32, 0, 0, 2 * 12, 20},
      {"four columns overlap: only the previous block", 32, 28, 32, 0, 1, 0, 16},
      {"three columns overlap", 4, 0, 3, 1, 1, -1, 0},
      {"an empty size", 0, 0, 32, 0, 1, -1, 0},
  };
  for (auto c : cases) {
    int n = -7;
    EXPECT_EQ(ws_shift_score(g.pt, g.pf, c.prev_columns, 29, c.prev_x, g.ct, g.cf, c.cur_columns, 29,
                             c.cur_x, c.k, &n),
              c.score)
        << c.name;
    if (c.count) {
      EXPECT_EQ(n, c.count) << c.name;
    }
  }
  // Fewer than 16 flagged cells: the first 12 current rows meet 8 of them.
  int n = -7;
  EXPECT_EQ(ws_shift_score(g.pt, g.pf, 4, 29, 0, g.ct, g.cf, 4, 12, 0, 1, &n), -1);
  EXPECT_EQ(n, 8);
}

// Row-locked updates against a previous capture set by hand.
struct WsRowLocked : WsUpdate {
  WsSceneSlot* s = nullptr;
  void SetUp() override {
    WsUpdate::SetUp();
    s = ws_scene_slot(0);
    ws_set_row_locked(0, 1);
  }
  // The first row-locked update: the mode is entered, memory starts over.
  void enter(int32_t x, int32_t y) {
    serve(0, x, y);
    std::memset(ppu->vram, 0, sizeof ppu->vram);
  }
  void set_prev(const Grids& g, int32_t origin_tiles, int32_t vscroll) {
    std::memcpy(s->prev_tiles, g.pt, sizeof g.pt);
    std::memcpy(s->prev_filled, g.pf, sizeof g.pf);
    s->prev_columns = 32;
    s->prev_rows = 29;
    s->prev_origin_x_tiles = origin_tiles;
    s->prev_vscroll = vscroll;
    s->prev_valid = 1;
  }
  // Writes the current capture (screen column c, row r) into VRAM for a
  // layer scrolled to tilemap (0, 0).
  void cur(int col, int row, uint16_t t) { ppu->vram[at(col, row)] = t; }
  WsRowDecision update(int32_t x, int32_t y) {
    ws_scene_begin(0, x, y);
    ws_scene_set_scroll(0, 0, y);
    ws_world_update(ppu);
    WsRowDecision d;
    ws_last_row_decision(0, &d);
    return d;
  }
};

TEST_F(WsRowLocked, ABestShiftMustBeatTheZeroShiftByTwo) {
  // A block of 4 x 4 cells that moved up one row, and three columns that
  // stayed: shift +1 scores 50 - v, shift 0 scores 48, where v is the
  // number of cells of the block's bottom row whose tile changed.
  for (int v : {0, 1}) {
    SCOPED_TRACE(v);
    ws_test::clean_slots();
    ws_set_row_locked(0, 1);
    enter(0, 0);
    Grids g;
    for (int r = 10; r < 14; r++)
      for (int c = 0; c < 4; c++) {
        cur(c, r, 0x11);
        g.prev(r + 1, c, r == 13 && c < v ? 0x12 : 0x11);
      }
    for (int c = 5; c < 8; c++)
      for (int r = 20; r < 24; r++) {
        cur(c, r, 0x21);
        g.prev(r, c, 0x21);
      }
    set_prev(g, 0, 0);
    const WsRowDecision d = update(0, 0);
    EXPECT_EQ(d.id, 48);
    EXPECT_EQ(d.best, 50 - v);
    EXPECT_EQ(d.est, v == 0 ? 1 : 0);
    EXPECT_EQ(d.wrap, 0);
  }
}

TEST_F(WsRowLocked, AMassPeakMustBeatTheZeroShiftByMoreThanTwo) {
  // Eight cells in row 10 now; before, eight in row 11 and k in row 10.
  for (int k : {6, 5}) {
    SCOPED_TRACE(k);
    ws_test::clean_slots();
    ws_set_row_locked(0, 1);
    enter(0, 0);
    Grids g;
    for (int c = 0; c < 8; c++) {
      cur(c, 10, (uint16_t)(0x40 + c));
      g.prev(11, c, (int16_t)(0x60 + c));
    }
    for (int c = 0; c < k; c++) g.prev(10, 8 + c, 0x70);
    set_prev(g, 0, 0);
    EXPECT_EQ(update(0, 0).mass, k == 6 ? 0 : 1);
  }
}

TEST_F(WsRowLocked, AFineScrollAcrossATileBoundarySetsWrap) {
  enter(0, 7);
  Grids g;
  for (int c = 0; c < 8; c++) {
    cur(c, 11, 0x41);  // capture row 10 once the layer is one tile down
    g.prev(11, c, 0x41);
  }
  // Fine scroll 7 -> 0 with the world one row down: the cues that compare
  // captures are off, and the world move decides (no evidence against it
  // in the first four columns).
  set_prev(g, 0, 7);
  WsRowDecision d = update(0, 8);
  EXPECT_EQ(d.wrap, 1);
  EXPECT_EQ(d.est, 0);
  EXPECT_EQ(d.mass, 0);
  EXPECT_EQ(d.reveal, 0);
  EXPECT_EQ(d.deck_d, 0);
  EXPECT_EQ(d.best, -1);
  EXPECT_EQ(d.id, -1);
  EXPECT_EQ(d.world_dty, 1);
  EXPECT_EQ(d.apply, 1);
  // The same wrap without a world move: nothing moves, although the deck
  // moved (row 11 before, row 10 now)...
  set_prev(g, 0, 15);
  d = update(0, 8);
  EXPECT_EQ(d.wrap, 1);
  EXPECT_EQ(d.world_dty, 0);
  EXPECT_EQ(d.apply, 0);
  // ...which decides without the wrap.
  set_prev(g, 0, 8);
  d = update(0, 8);
  EXPECT_EQ(d.wrap, 0);
  EXPECT_EQ(d.deck_d, 1);
  EXPECT_EQ(d.apply, 1);
  // Strict skips the fallback rules.
  ws_set_strict(0, 1);
  set_prev(g, 0, 7);
  d = update(0, 16);
  EXPECT_EQ(d.wrap, 1);
  EXPECT_EQ(d.world_dty, 1);
  EXPECT_EQ(d.apply, 0);
}

TEST_F(WsRowLocked, ApplyUpMovesTheMarginAndFillsTheBottomRow) {
  // Screen at world column 32: the margin is columns 20..31.
  enter(256, 0);
  Grids g;
  for (int c = 0; c < 8; c++) {
    cur(c, 10, 0x41);
    g.prev(11, c, 0x41);
  }
  for (int c = 0; c < 5; c++) g.prev(10, 8 + c, 0x70);
  cur(0, 28, 0x0099);  // the mirror column of margin column 31
  set_prev(g, 32, 0);
  for (int y = 5; y < 8; y++) {
    ws_margin_store(0, 31, y, (uint16_t)(0x310 + y));
    ws_margin_store(0, 30, y, (uint16_t)(0x300 + y));
  }
  ws_margin_store(0, 29, 0, 0x0290);
  const WsRowDecision d = update(256, 0);
  EXPECT_EQ(d.apply, 1);
  for (int y = 4; y < 7; y++) {
    EXPECT_EQ(query(0, 31, y), 0x310 + y + 1) << y;
    EXPECT_EQ(query(0, 30, y), 0x300 + y + 1) << y;
  }
  EXPECT_EQ(query(0, 31, 7), 0xFFFF);
  EXPECT_EQ(query(0, 31, 28), 0x0099);  // from the mirror column
  EXPECT_EQ(query(0, 30, 28), 0x0307);  // the nearest filled cell above
  EXPECT_EQ(query(0, 29, 0), 0xFFFF);   // moved off the top
  EXPECT_EQ(query(0, 29, 28), 0xFFFF);  // a column left empty is not filled
}

TEST_F(WsRowLocked, RevealFillCompletesAMarginColumnFromTheCapture) {
  enter(256, 0);
  // Capture column 2 holds rows 4..12; margin column 29 (mirror 2) holds
  // rows 7..9 of the same run.
  for (int r = 4; r <= 12; r++) cur(2, r, (uint16_t)(0x500 + r));
  serve(0, 256, 0);  // a previous capture that equals the next: no move
  for (int y = 7; y <= 9; y++) ws_margin_store(0, 29, y, (uint16_t)(0x500 + y));
  const WsRowDecision d = update(256, 0);
  EXPECT_EQ(d.apply, 0);
  for (int y = 4; y <= 12; y++) EXPECT_EQ(query(0, 29, y), 0x500 + y) << y;
  EXPECT_EQ(query(0, 29, 3), 0xFFFF);
  EXPECT_EQ(query(0, 29, 13), 0xFFFF);
  // Strict: no downward fill.
  for (int y = 10; y <= 12; y++) ws_scene_forget(0, 29, y);
  ws_set_strict(0, 1);
  update(256, 0);
  EXPECT_EQ(query(0, 29, 10), 0xFFFF);
}

TEST_F(WsRowLocked, FarColumnsAreForgotten) {
  enter(512, 0);  // ox 64: lo = 52, hi = 96
  const struct {
    int32_t x, y;
    bool kept;
  } cells[] = {{35, 0, true}, {36, 0, false}, {51, 0, false}, {96, 0, false}, {103, 0, false},
               {104, 0, true}, {40, 32, false}, {40, 33, true}, {100, 20, false}};
  for (auto c : cells) ws_world_store(s, c.x, c.y, 0x0777);
  update(512, 0);
  for (auto c : cells) EXPECT_EQ(query(0, c.x, c.y) == 0x0777, c.kept) << c.x << "," << c.y;
  // right_keep widens what is kept on the right.
  ws_set_right_keep(0, 4);
  ws_world_store(s, 99, 0, 0x0777);
  update(512, 0);
  EXPECT_EQ(query(0, 99, 0), 0x0777);
}

TEST_F(WsRowLocked, StrictForgetsWrappedDuplicateColumns) {
  ppu->r.bgmode = 0x10;  // 16 x 16 tiles: 16 screen columns, 17 captured
  ws_set_strict(0, 1);
  enter(264, 0);  // ox 16
  for (int r = 0; r < 16; r++) cur(1, r, (uint16_t)(0x100 + r));
  // Capture column 16 (tilemap column 16): a copy of column 1.
  for (int r = 0; r < 16; r++) cur(16, r, (uint16_t)(0x100 + r));
  update(264, 0);
  EXPECT_EQ(query(0, 16 + 1, 3), 0x103);
  EXPECT_EQ(query(0, 16 + 16, 3), 0xFFFF);
  cur(16, 3, 0x0555);
  update(264, 0);
  EXPECT_EQ(query(0, 16 + 16, 3), 0x0555);
}

}  // namespace
