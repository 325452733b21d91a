// The line capture over scenes drawn line by line: which lines become
// mode-7 lines and what they carry, VRAM snapshots, the controller's field
// rules and the Ppu's hooks.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "runtime/console/ppu/line_capture.h"
#include "tests/runtime/console/ppu/line_capture_util.h"
#include "tests/runtime/console/ppu/ppu_test_util.h"

namespace {

using ppu_test::Scene;

TEST(HistoryLayout, LineOffsetsViewAndTotalBytes) {
  EXPECT_EQ(sizeof(HistoryLine), 15104u);
  const struct {
    size_t got, want;
  } offsets[] = {{offsetof(HistoryLine, obj), 8192},        {offsetof(HistoryLine, plane), 12800},
                 {offsetof(HistoryLine, affine), 14848},    {offsetof(HistoryLine, kind), 14882},
                 {offsetof(HistoryLine, given), 14888},     {offsetof(HistoryLine, regs), 14952},
                 {offsetof(HistoryLine, number), 15080},    {offsetof(HistoryLine, store_column), 15088},
                 {offsetof(HistoryLine, store), 15096}};
  for (const auto& o : offsets) EXPECT_EQ(o.got, o.want);
  EXPECT_EQ(sizeof(LineHistoryView), 64u);

  LineHistory* h = history_create(300, 7);
  ASSERT_NE(h, nullptr);
  std::vector<uint16_t> vram(32768, 0);
  ASSERT_EQ(history_store_vram(h, vram.data()), 0);
  vram[5] = 1;
  ASSERT_EQ(history_store_vram(h, vram.data()), 1);
  std::vector<uint8_t> tiles(64, 3);
  ASSERT_EQ(history_store_tilemap(h, tiles.data(), 8, 8), 0);
  LineHistoryView view;
  EXPECT_FALSE(history_describe(h, &view)) << "not complete yet";
  for (uint32_t i = 0; i < 7; i++) h->line[i].kind = HISTORY_DRAWN;
  ASSERT_TRUE(history_fit_affine(h));
  ASSERT_TRUE(history_describe(h, &view));
  EXPECT_EQ(view.width, 300u);
  EXPECT_EQ(view.lines, 7u);
  EXPECT_EQ(view.snapshot_count, 2u);
  EXPECT_EQ(view.store_count, 1u);
  EXPECT_EQ(view.scale, 1u);
  EXPECT_EQ(view.line, h->line);
  EXPECT_EQ(view.total_bytes, 7u * 15104u + 2u * 65544u + 1u * 524304u + 4280u);
  history_free(h);
}

// Mode 1 for lines 1-99, mode 7 from line 100: drawn rows first, then the
// mode-7 lines with everything the HD renderer needs.
TEST(LineCapture, Mode7FromLine100) {
  cap_test::Mode7Scene m;
  m.s.w(0x30, 0x02);  // CGWSEL: the sub screen as operand
  m.s.w(0x31, 0x01);  // CGADSUB: add on BG1
  m.s.w(0x00, 0x0C);  // brightness 12
  m.s.w(0x1A, 0x00);
  m.sprite_at(40, 150);
  m.field(100);
  LineHistory* h = line_capture_completed(m.capture);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->width, 256u);
  EXPECT_EQ(h->lines, 224u);
  EXPECT_EQ(h->snapshot_count, 1u);
  for (int y = 1; y <= 224; y++) {
    const HistoryLine& l = h->line[y - 1];
    ASSERT_EQ(l.kind, y < 100 ? HISTORY_DRAWN : HISTORY_MODE7_REGS) << "line " << y;
    ASSERT_EQ(std::memcmp(l.colour, &m.s.picture[(size_t)(y - 1) * 256], 256 * 4), 0) << "line " << y;
  }
  const HistoryLine& l = h->line[150 - 1];
  EXPECT_EQ(l.number, 150);
  EXPECT_EQ(l.regs[0], m.a);
  EXPECT_EQ(l.regs[1], 0);
  EXPECT_EQ(l.regs[3], 256);
  EXPECT_EQ(l.regs[4], 128);
  EXPECT_EQ(l.regs[5], 128);
  EXPECT_EQ(l.m7sel, 0);
  EXPECT_EQ(l.brightness, 12);
  EXPECT_EQ(l.cgwsel, 0x02);
  EXPECT_EQ(l.cgadsub, 0x01);
  EXPECT_EQ(l.first_column, 0);
  EXPECT_EQ(l.valid_left, 0);
  EXPECT_EQ(l.valid_right, 256);
  EXPECT_EQ(std::memcmp(l.cgram, m.s.p->cgram, sizeof l.cgram), 0);
  // The sprite's 8 columns on its lines; the plane marks BG1 and OBJ on
  // the main screen everywhere.
  const HistoryLine& sl = h->line[155 - 1];
  for (int x = 36; x < 52; x++) {
    const bool in = x >= 40 && x < 48;
    EXPECT_EQ((sl.obj[x] & 0x2000) != 0, in) << x;
    if (in) {
      EXPECT_EQ(sl.obj_colour[x], m.s.p->cgram[129]) << x;
    }
    EXPECT_EQ(sl.plane[x], HISTORY_BG1_MAIN | HISTORY_OBJ_MAIN) << x;
  }
  EXPECT_EQ(h->line[120].obj[44] & 0x2000, 0) << "no sprite on line 121";
}

TEST(LineCapture, IdenticalVramGivesOneSnapshotHashedOnce) {
  cap_test::Mode7Scene m;
  const uint64_t before = history_vram_hash_count();
  m.field(1);
  LineHistory* h = line_capture_completed(m.capture);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->snapshot_count, 1u);
  EXPECT_EQ(history_vram_hash_count() - before, 1u) << "the write-count cache skips the hash";
  for (uint32_t i = 0; i < 224; i++) EXPECT_EQ(h->line[i].snapshot, 0) << i;

  // A port write of the value already there: hashed again, the same
  // snapshot. A changed word: a second snapshot from that line on.
  m.field(1, [&](int y) {
    if (y == 50 || y == 80) {
      m.s.vmadd(0x3000);
      m.s.w(0x18, (uint8_t)m.s.p->vram[0x3000]);
      m.s.w(0x19, (uint8_t)(m.s.p->vram[0x3000] >> 8) + (y == 80));
    }
  });
  h = line_capture_completed(m.capture);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->snapshot_count, 2u);
  EXPECT_EQ(h->line[60].snapshot, 0);
  EXPECT_EQ(h->line[100].snapshot, 1);
}

TEST(LineCapture, RefeedingAnEarlierLineDropsTheHalfBuiltHistory) {
  cap_test::Mode7Scene m;
  m.field(1);
  ASSERT_NE(line_capture_completed(m.capture), nullptr);
  m.lines(1, 150);
  ASSERT_NE(m.capture->filling, nullptr);
  m.s.w(0x05, 0x01);
  m.lines(120, 120);  // not above the last line fed: a new field
  EXPECT_EQ(m.capture->filling, nullptr);
  m.s.w(0x05, 0x07);
  m.lines(1, 150);
  ASSERT_NE(m.capture->filling, nullptr);
  m.s.w(0x05, 0x01);
  m.lines(1, 224);  // a new field without mode 7
  EXPECT_EQ(m.capture->filling, nullptr);
  EXPECT_EQ(line_capture_completed(m.capture), nullptr) << "the last completed one is freed";
}

TEST(LineCapture, AFieldWithoutMode7LeavesNoHistory) {
  cap_test::Mode7Scene m;
  m.field(0);
  EXPECT_EQ(line_capture_completed(m.capture), nullptr);
  // Mode 7 only on the last line still makes a history of drawn rows
  // and one mode-7 line.
  m.field(224);
  LineHistory* h = line_capture_completed(m.capture);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->line[222].kind, HISTORY_DRAWN);
  EXPECT_EQ(h->line[223].kind, HISTORY_MODE7_REGS);
}

// Mode-7 lines the registers alone do not explain stay drawn rows.
TEST(LineCapture, LinesThatStayDrawnRows) {
  std::vector<uint32_t> plane_buffer(256 * 240);
  const struct {
    const char* name;
    std::function<void(Scene&)> set;
    int plane_flag;
    uint8_t kind;
  } cases[] = {
      {"plain mode 7", [](Scene&) {}, 0, HISTORY_MODE7_REGS},
      {"forced blank", [](Scene& s) { s.w(0x00, 0x8F); }, 0, HISTORY_DRAWN},
      {"interlace", [](Scene& s) { s.w(0x33, 0x01); }, 0, HISTORY_DRAWN},
      {"pseudo-hires", [](Scene& s) { s.w(0x33, 0x08); }, 0, HISTORY_DRAWN},
      {"BG1 mosaic", [](Scene& s) { s.w(0x06, 0x31); }, 0, HISTORY_DRAWN},
      {"mosaic bit without a size", [](Scene& s) { s.w(0x06, 0x01); }, 0, HISTORY_MODE7_REGS},
      {"EXTBG with BG2 mosaic", [](Scene& s) { s.w(0x33, 0x40), s.w(0x06, 0x32); }, 0, HISTORY_DRAWN},
      {"BG2 mosaic without EXTBG", [](Scene& s) { s.w(0x06, 0x32); }, 0, HISTORY_MODE7_REGS},
      {"BG1 colour plane",
       [&](Scene& s) {
         layer_plane_set(s.p, 0, plane_buffer.data(), 1024);
         layer_plane_rect_set(s.p, 0, 0, 0, 256, 224, 0);
       },
       0, HISTORY_DRAWN},
      {"OBJ colour plane with the plane flag",
       [&](Scene& s) {
         layer_plane_set(s.p, 4, plane_buffer.data(), 1024);
         layer_plane_rect_set(s.p, 4, 0, 0, 256, 224, 0);
       },
       1, HISTORY_MODE7_REGS},
      {"OBJ colour plane elsewhere",
       [&](Scene& s) {
         layer_plane_set(s.p, 4, plane_buffer.data(), 1024);
         layer_plane_rect_set(s.p, 4, 0, 150, 256, 20, 0);
       },
       0, HISTORY_MODE7_REGS},
  };
  for (const auto& c : cases) {
    cap_test::Mode7Scene m;
    c.set(m.s);
    LineHistory* h = history_create(256, 224);
    ppu_scanline_draw(m.s.p, 0);
    m.s.line(100);
    EXPECT_TRUE(history_capture_line(h, 99, m.s.p, 100, 0, c.plane_flag)) << c.name;
    EXPECT_EQ(h->line[99].kind, c.kind) << c.name;
    history_free(h);
  }
}

TEST(LineCapture, LayerPlaneBitsFollowTheWindows) {
  cap_test::Mode7Scene m;
  Scene& s = m.s;
  s.w(0x26, 40);    // window 1: 40-80
  s.w(0x27, 80);
  s.w(0x23, 0x02);  // BG1 in window 1
  s.w(0x25, 0x20);  // the colour window is window 1
  s.w(0x2C, 0x03);  // main: BG1, BG2
  s.w(0x2D, 0x10);  // sub: OBJ
  s.w(0x2E, 0x01);  // BG1 masked on the main screen
  s.w(0x2F, 0x00);
  s.w(0x33, 0x40);  // EXTBG
  LineHistory* h = history_create(256, 224);
  ASSERT_TRUE(ppu_set_line_history(s.p, h));
  ppu_scanline_draw(s.p, 0);
  ppu_scanline_draw(s.p, 1);
  const HistoryLine& l = h->line[0];
  ASSERT_EQ(l.kind, HISTORY_MODE7_REGS);
  EXPECT_EQ(l.flags, HISTORY_EXTBG);
  for (int x = 0; x < 256; x++) {
    const bool inside = x >= 40 && x <= 80;
    const uint8_t want = (inside ? HISTORY_COLOUR_WINDOW : HISTORY_BG1_MAIN) | HISTORY_OBJ_SUB | HISTORY_BG2_MAIN;
    ASSERT_EQ(l.plane[x], want) << "column " << x;
  }
  ppu_set_line_history(s.p, nullptr);
  history_free(h);
}

TEST(LineCapture, WideColumnsAreCapturedWithTheirBounds) {
  cap_test::Mode7Scene m(16);
  m.field(1);
  LineHistory* h = line_capture_completed(m.capture);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->width, 288u);
  const HistoryLine& l = h->line[10];
  EXPECT_EQ(l.first_column, -16);
  EXPECT_EQ(l.valid_left, -16);
  EXPECT_EQ(l.valid_right, 272);
  EXPECT_EQ(std::memcmp(l.colour, &m.s.picture[10 * 288], 288 * 4), 0);
}

TEST(LineCapture, SpeculativeFieldsAndSideRendersCaptureNothing) {
  cap_test::Mode7Scene m;
  LineHistory* direct = history_create(256, 224);
  ASSERT_TRUE(ppu_set_line_history(m.s.p, direct));
  ppu_set_speculative(1);
  m.field(1);
  ppu_draw_line(m.s.p, 5);
  ppu_set_speculative(0);
  EXPECT_EQ(line_capture_completed(m.capture), nullptr);
  EXPECT_EQ(direct->line[4].kind, HISTORY_EMPTY);

  // A side render of a Ppu that carries a capture.
  ppu_render_line_side(m.s.p, 0);
  for (int y = 1; y <= 224; y++) ppu_render_line_side(m.s.p, y);
  EXPECT_EQ(line_capture_completed(m.capture), nullptr);
  EXPECT_EQ(direct->line[4].kind, HISTORY_EMPTY);

  // The journal replay's drawing feeds both.
  for (int y = 1; y <= 224; y++) ppu_draw_line(m.s.p, y);
  EXPECT_NE(line_capture_completed(m.capture), nullptr);
  EXPECT_EQ(direct->line[4].kind, HISTORY_MODE7_REGS);
  ppu_set_line_history(m.s.p, nullptr);
  history_free(direct);
}

void expect_same_history(const LineHistory* a, const LineHistory* b, int field) {
  ASSERT_EQ(a == nullptr, b == nullptr) << "field " << field;
  if (!a) return;
  EXPECT_EQ(a->width, b->width) << "field " << field;
  ASSERT_EQ(a->lines, b->lines) << "field " << field;
  ASSERT_EQ(a->snapshot_count, b->snapshot_count) << "field " << field;
  EXPECT_EQ(a->scale, b->scale) << "field " << field;
  EXPECT_EQ(a->complete, b->complete) << "field " << field;
  EXPECT_EQ(a->store_count, b->store_count) << "field " << field;
  for (uint32_t i = 0; i < a->lines; i++)
    ASSERT_EQ(std::memcmp(&a->line[i], &b->line[i], sizeof(HistoryLine)), 0) << "field " << field << " line " << i;
  for (uint32_t i = 0; i < a->snapshot_count; i++) {
    EXPECT_EQ(a->snapshot[i]->hash, b->snapshot[i]->hash) << "field " << field << " snapshot " << i;
    EXPECT_EQ(std::memcmp(a->snapshot[i]->vram, b->snapshot[i]->vram, sizeof a->snapshot[i]->vram), 0)
        << "field " << field << " snapshot " << i;
  }
}

// A capture that carries its histories over from field to field leaves
// the same completed history, byte for byte, as one made afresh every
// field: mode-7 lines turned drawn rows and back, the lines before the
// first mode-7 line, matrices changing by line, VRAM changing, a skipped
// line and a field that fails.
TEST(LineCapture, HistoriesCarriedOverMatchNewOnes) {
  cap_test::Mode7Scene kept, fresh;
  struct Field {
    int mode7_from, skip;
    std::function<void(Scene&, int)> before;
  };
  const Field fields[] = {
      {1, 0, {}},
      {40, 0, {}},
      {1, 0, [](Scene& s, int y) { if (y >= 100 && y < 120) s.w(0x05, 0x01); }},
      {1, 0, [](Scene& s, int y) { s.w16(0x1B, (uint16_t)(200 + y)); }},
      {1, 150, {}},
      {1, 0, [](Scene& s, int y) { if (y == 60) s.p->vram[3] ^= 0x0101; }},
      {0, 0, {}},
      {1, 0, [](Scene& s, int y) { if (y == 1) { s.vmadd(0x2000); s.w(0x18, 0x55); s.w(0x19, 0x66); } }},
      {120, 0, [](Scene& s, int y) { if (y < 10) s.w(0x05, 0x07); }},
      {1, 0, {}},
  };
  int n = 0;
  for (const Field& f : fields) {
    for (cap_test::Mode7Scene* m : {&kept, &fresh}) {
      if (m == &fresh) line_capture_clear(m->capture);
      ppu_scanline_draw(m->s.p, 0);
      for (int y = 1; y <= 224; y++) {
        m->s.w(0x05, f.mode7_from && y >= f.mode7_from ? 0x07 : 0x01);
        if (f.before) f.before(m->s, y);
        if (y != f.skip) ppu_scanline_draw(m->s.p, y);
      }
    }
    expect_same_history(line_capture_completed(kept.capture), line_capture_completed(fresh.capture), n);
    n++;
  }
  EXPECT_NE(kept.capture->spare, nullptr) << "a history was carried over";
}

TEST(LineCapture, AttachResetAndDestroy) {
  cap_test::Mode7Scene m;
  LineCapture* other = line_capture_create();
  EXPECT_FALSE(line_capture_attach(other, m.s.p, 224)) << "the Ppu carries a capture";
  EXPECT_FALSE(line_capture_attach(m.capture, m.s.p, 0));
  EXPECT_FALSE(line_capture_attach(m.capture, m.s.p, 241));
  EXPECT_EQ(m.s.p->line_capture, m.capture);
  EXPECT_TRUE(line_capture_set_scale(m.capture, 4));
  EXPECT_FALSE(line_capture_set_scale(m.capture, 5));
  EXPECT_FALSE(line_capture_set_scale(m.capture, 0));

  // Re-attaching with the same count keeps the histories; another count
  // clears them.
  m.field(1);
  ASSERT_NE(line_capture_completed(m.capture), nullptr);
  EXPECT_EQ(line_capture_completed(m.capture)->scale, 4u);
  EXPECT_TRUE(line_capture_attach(m.capture, m.s.p, 224));
  EXPECT_NE(line_capture_completed(m.capture), nullptr);
  EXPECT_TRUE(line_capture_attach(m.capture, m.s.p, 200));
  EXPECT_EQ(line_capture_completed(m.capture), nullptr);
  EXPECT_TRUE(line_capture_attach(m.capture, m.s.p, 224));

  // A complete or overflowed history is refused for direct capture.
  LineHistory* done = history_create(256, 1);
  done->line[0].kind = HISTORY_DRAWN;
  ASSERT_TRUE(history_fit_affine(done));
  EXPECT_FALSE(ppu_set_line_history(m.s.p, done));
  LineHistory* broken = history_create(256, 1);
  broken->overflow = 1;
  EXPECT_FALSE(ppu_set_line_history(m.s.p, broken));
  LineHistory* direct = history_create(256, 224);
  EXPECT_TRUE(ppu_set_line_history(m.s.p, direct));

  // Reset: histories cleared, the capture stays linked, the direct history
  // is dropped.
  m.field(1);
  ASSERT_NE(line_capture_completed(m.capture), nullptr);
  ppu_reset(m.s.p);
  EXPECT_EQ(line_capture_completed(m.capture), nullptr);
  EXPECT_EQ(m.s.p->line_capture, m.capture);
  EXPECT_EQ(m.capture->ppu, m.s.p);
  EXPECT_EQ(m.s.p->line_history, nullptr);

  // Attaching elsewhere moves the capture; destroying its Ppu detaches it.
  Ppu* second = ppu_create();
  EXPECT_TRUE(line_capture_attach(m.capture, second, 224));
  EXPECT_EQ(m.s.p->line_capture, nullptr);
  EXPECT_EQ(second->line_capture, m.capture);
  ppu_destroy(second);
  EXPECT_EQ(m.capture->ppu, nullptr);
  EXPECT_TRUE(line_capture_attach(other, m.s.p, 224));
  line_capture_free(other);
  EXPECT_EQ(m.s.p->line_capture, nullptr) << "freeing a capture detaches it";
  history_free(done);
  history_free(broken);
  history_free(direct);
}

}  // namespace
