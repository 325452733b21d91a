// Line histories built from synthetic lines: the fit of mode-7 runs, the
// fractional-line sampling, the snapshot and tile stores, the checks on
// stored lines, and the reference sampler.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/console/ppu/line_capture.h"
#include "tests/runtime/console/ppu/line_capture_util.h"

namespace {

// Frees the history when its HistoryPtr goes out of scope, which also covers a failed ASSERT that
// returns early from a test. unique_ptr skips the deleter for a null pointer.
struct HistoryFree {
  void operator()(LineHistory* h) const { history_free(h); }
};
using HistoryPtr = std::unique_ptr<LineHistory, HistoryFree>;

// Stores one zeroed VRAM image, which gets index 0, so that a line left at snapshot 0 names a
// snapshot the history holds; history_store_line refuses any index beyond those stored. EXPECT
// stands here because ASSERT can't be used in a function that returns a value.
HistoryPtr make_history(uint32_t lines, uint32_t width = 256) {
  HistoryPtr h(history_create(width, lines));
  std::vector<uint16_t> vram(32768, 0);
  EXPECT_EQ(history_store_vram(h.get(), vram.data()), 0);
  return h;
}

// A kind-4 line with the matrix, centre (128, 128) and M7VOFS 300.
HistoryLine mode7_line(int number, double a, double b, double c, double d, uint8_t m7sel = 0) {
  // Zeroing the line leaves its snapshot at 0, the one make_history stores, and regs[6] at 0, on
  // which the formulas in matrix_at and Mode7SelFlipsTheSampling depend.
  HistoryLine l{};
  l.kind = HISTORY_MODE7_REGS;
  l.number = (uint16_t)number;
  l.regs[0] = a;
  l.regs[1] = b;
  l.regs[2] = c;
  l.regs[3] = d;
  l.regs[4] = 128;
  l.regs[5] = 128;
  l.regs[7] = 300;
  l.m7sel = m7sel;
  l.brightness = 15;
  l.valid_right = 256;
  return l;
}

// Stores a line given by value.
bool store(LineHistory* h, uint32_t i, const HistoryLine& l) { return history_store_line(h, i, &l); }

// The matrix history_affine_at implies, read back from its sampling with
// the centre (128, 128) and M7VOFS 300: dx = -128, e = 172 + t.
struct Matrix {
  double a, b, c, d;
};
Matrix matrix_at(const LineHistory* h, uint32_t i, double x) {
  Mode7LineAffine m;
  EXPECT_TRUE(history_affine_at(h, i, x, &m));
  const double t = h->line[i].number + x - 0.5, e = 172 + t;
  const double a = m.uStep, c = m.vStep;
  const double b = (m.uStart + a / 2 - 256 * 128 + 128 * a) / e;
  const double d = (m.vStart + c / 2 - 256 * 128 + 128 * c) / e;
  return {a, b, c, d};
}

TEST(HistoryFit, PerspectiveFloorFitsByTheTwoPointMethod) {
  const int n = 120, y0 = 40;
  HistoryPtr h = make_history(n);
  auto floor_value = [](int y) { return std::round(65536.0 / (y + 100.0)); };
  for (int i = 0; i < n; i++)
    ASSERT_TRUE(store(h.get(), i, mode7_line(y0 + i, floor_value(y0 + i), 0, 0,
                                                                           floor_value(y0 + i))));
  ASSERT_TRUE(history_fit_affine(h.get()));
  // An eighth of the run is left out at each end: 120 lines give a core from index 15 up to but
  // not including 105. The two points are therefore indices 15 and 104, 89 lines apart, with the
  // values 423 and 269.
  const int cs = n / 8, ce = n - n / 8;
  const double slope = (1 / floor_value(y0 + ce - 1) - 1 / floor_value(y0 + cs)) / ((ce - 1) - cs);
  for (int i = 0; i < n; i++) {
    const HistoryLine& l = h->line[i];
    ASSERT_EQ(l.fit_mask, 0x09) << "M7A and M7D fitted, the constant M7B and M7C not";
    EXPECT_DOUBLE_EQ(l.fit_slope[0], slope);
    EXPECT_DOUBLE_EQ(l.fit_intercept[0], 1 / floor_value(y0 + cs) - slope * (y0 + cs));
    EXPECT_EQ(l.fit_intercept[1], 0);
    const Matrix m = matrix_at(h.get(), i, 0.5);
    // The stored values are rounded to whole numbers and the slope comes from two of them, so the
    // fit can't hit each line exactly. The allowance is 11.7 at 468 and 6.3 at 253.
    const double v = l.regs[0], tolerance = std::fmax(0.025 * v, 2.0);
    EXPECT_NEAR(m.a, v, tolerance) << "line " << i;
    EXPECT_NEAR(m.d, v, tolerance) << "line " << i;
    EXPECT_NEAR(m.b, 0, 1e-6);
  }
  // Between lines the fit moves smoothly: a quarter line on lies between.
  const Matrix lo = matrix_at(h.get(), 60, 0.5), mid = matrix_at(h.get(), 60, 0.75),
               hi = matrix_at(h.get(), 61, 0.5);
  // The floor's values shrink down the picture, so the later sample must be the smaller one.
  EXPECT_LT(mid.a, lo.a);
  EXPECT_GT(mid.a, hi.a);
}

TEST(HistoryFit, AZeroCrossingIsNotFittedAndInterpolatesBetweenNeighbours) {
  const int n = 20;
  HistoryPtr h = make_history(n);
  std::vector<double> a(n);
  for (int i = 0; i < n; i++) {
    // M7A drops by about 26.9 a line, from 13.5 at index 9 to -13.5 at index 10. The steps stay
    // below the 64 that would split a run, so it is the change of sign, where the reciprocal
    // jumps, that rules out a fit.
    a[i] = 256.0 - 512.0 * i / (n - 1);
    ASSERT_TRUE(store(h.get(), i, mode7_line(50 + i, a[i], 0, 0, 256)));
  }
  ASSERT_TRUE(history_fit_affine(h.get()));
  for (int i = 0; i < n; i++) ASSERT_EQ(h->line[i].fit_mask, 0) << i;
  EXPECT_DOUBLE_EQ(matrix_at(h.get(), 5, 0.5).a, a[5]);
  // A position of 0.5 is the middle of a line and yields its own value. At 0.25 the sample lies a
  // quarter line towards the line before: 121.26 plus a quarter of 26.95 makes 128.
  EXPECT_DOUBLE_EQ(matrix_at(h.get(), 5, 0.25).a, a[5] + 0.25 * (a[4] - a[5]));
  EXPECT_DOUBLE_EQ(matrix_at(h.get(), 5, 0.75).a, a[5] + 0.25 * (a[6] - a[5]));
  // At either end of the history the missing neighbour leaves the line's own value in place.
  EXPECT_DOUBLE_EQ(matrix_at(h.get(), 0, 0.0).a, a[0]) << "no line before the first";
  EXPECT_DOUBLE_EQ(matrix_at(h.get(), n - 1, 0.9).a, a[n - 1]) << "no line after the last";
}

TEST(HistoryFit, RunsTooShortOrWithoutChangeAreNotFitted) {
  // With 3 or 4 lines, n / 8 is 0 and the core is the whole run, so these cases pin the shortest
  // core that is fitted at 4. The 40 lines have a core of 30, so only their constant values keep
  // the mask at 0.
  const struct {
    const char* name;
    int lines;
    bool varies;
    uint8_t mask;
  } cases[] = {
      {"core of 3 lines", 3, true, 0},
      {"core of 4 lines", 4, true, 0x01},
      {"nothing varies", 40, false, 0},
  };
  for (const auto& c : cases) {
    HistoryPtr h = make_history(c.lines);
    for (int i = 0; i < c.lines; i++) {
      const double a = c.varies ? 300.0 - 10 * i : 300.0;
      ASSERT_TRUE(store(h.get(), i, mode7_line(10 + i, a, 0, 0, 256)));
    }
    ASSERT_TRUE(history_fit_affine(h.get()));
    EXPECT_EQ(h->line[0].fit_mask, c.mask) << c.name;
  }
  // Lines that are not continuous split the runs: a jump in M7A beyond
  // max(half the larger magnitude, 64), a gap in line numbers, another
  // M7SEL.
  HistoryLine a = mode7_line(10, 300, 0, 0, 256), b = mode7_line(11, 300, 0, 0, 256);
  EXPECT_TRUE(history_lines_continuous(&a, &b));
  // The larger magnitude is 450, so the limit is 225 and a jump of 150 stays within it.
  b.regs[0] = 300 + 150;
  EXPECT_TRUE(history_lines_continuous(&a, &b));
  // The limit is now half of 601, or 300.5, and a jump of 301 only just exceeds it.
  b.regs[0] = 300 + 301;
  EXPECT_FALSE(history_lines_continuous(&a, &b));
  b = mode7_line(12, 300, 0, 0, 256);
  EXPECT_FALSE(history_lines_continuous(&a, &b));
  b = mode7_line(11, 300, 0, 0, 256, 1);
  EXPECT_FALSE(history_lines_continuous(&a, &b));
}

TEST(HistoryFit, AffineAtRefusesWhatItCannotSample) {
  HistoryPtr h = make_history(3);
  HistoryLine drawn{};
  drawn.kind = HISTORY_DRAWN;
  ASSERT_TRUE(history_store_line(h.get(), 0, &drawn));
  ASSERT_TRUE(store(h.get(), 1, mode7_line(2, 256, 0, 0, 256)));
  ASSERT_TRUE(store(h.get(), 2, mode7_line(3, 256, 0, 0, 256)));
  // Recognisable values, so that the check on uStart further down can tell that a refused call
  // left the output alone.
  Mode7LineAffine out{1, 2, 3, 4};
  EXPECT_FALSE(history_affine_at(h.get(), 1, 0.5, &out)) << "incomplete";
  ASSERT_TRUE(history_fit_affine(h.get()));
  // The position within a line runs from 0 up to but not including 1; 1.0 belongs to the next
  // line.
  EXPECT_FALSE(history_affine_at(h.get(), 1, 1.0, &out));
  EXPECT_FALSE(history_affine_at(h.get(), 1, -0.01, &out));
  // NaN compares false with everything, so a range check that only looks for x < 0 or x >= 1 would
  // let it through.
  EXPECT_FALSE(history_affine_at(h.get(), 1, NAN, &out));
  EXPECT_FALSE(history_affine_at(h.get(), 0, 0.5, &out)) << "kind 1";
  EXPECT_FALSE(history_affine_at(h.get(), 3, 0.5, &out)) << "no such line";
  EXPECT_EQ(out.uStart, 1) << "nothing written";
  EXPECT_TRUE(history_affine_at(h.get(), 1, 0.0, &out));
}

TEST(HistoryFit, Mode7SelFlipsTheSampling) {
  HistoryPtr h = make_history(3);
  const double A = 200, B = 30, C = -40, D = 250;
  for (uint8_t sel = 0; sel < 3; sel++)
    ASSERT_TRUE(store(h.get(), sel, mode7_line(100, A, B, C, D, sel)));
  ASSERT_TRUE(history_fit_affine(h.get()));
  Mode7LineAffine plain, hflip, vflip;
  ASSERT_TRUE(history_affine_at(h.get(), 0, 0.5, &plain));
  ASSERT_TRUE(history_affine_at(h.get(), 1, 0.5, &hflip));
  ASSERT_TRUE(history_affine_at(h.get(), 2, 0.5, &vflip));
  const double e = 172 + 100.0;
  EXPECT_DOUBLE_EQ(plain.uStart, 256 * 128 - 128 * A + B * e - A / 2);
  EXPECT_DOUBLE_EQ(plain.uStep, A);
  // Bit 0: column x samples what column 255 - x did.
  EXPECT_DOUBLE_EQ(hflip.uStep, -A);
  EXPECT_DOUBLE_EQ(hflip.vStep, -C);
  // The positions are column centres: x = 0.5 in the flipped line must read what x = 255.5, the
  // centre of column 255, reads in the plain one.
  for (double x : {0.5, 100.5, 255.5})
    EXPECT_DOUBLE_EQ(hflip.uStart + x * hflip.uStep, plain.uStart + (256 - x) * plain.uStep);
  // Bit 1: the line counts from 255 down.
  EXPECT_DOUBLE_EQ(vflip.uStart, 256 * 128 - 128 * A + B * (172 + 255 - 100.0) - A / 2);
  EXPECT_DOUBLE_EQ(vflip.vStart, 256 * 128 - 128 * C + D * (172 + 255 - 100.0) - C / 2);
}

TEST(HistoryStores, SnapshotsAreSharedAndTheLimitOverflows) {
  HistoryPtr h(history_create(256, 1));
  std::vector<uint16_t> vram(32768, 0);
  // Changing a single word makes each of the 512 images distinct, which fills the store exactly.
  for (uint32_t i = 0; i < 512; i++) {
    vram[0] = (uint16_t)i;
    ASSERT_EQ(history_store_vram(h.get(), vram.data()), (int32_t)i);
  }
  // This runs with the store full, so equal content has to be found before the limit is applied.
  vram[0] = 7;
  EXPECT_EQ(history_store_vram(h.get(), vram.data()), 7) << "the same content is reused";
  EXPECT_FALSE(h->overflow);
  // No stored image starts with 600, so this would be a 513th snapshot. The failure marks the
  // whole history as overflowed, and storing, fitting and describing then all refuse.
  vram[0] = 600;
  EXPECT_EQ(history_store_vram(h.get(), vram.data()), -1);
  EXPECT_TRUE(h->overflow);
  HistoryLine drawn{};
  drawn.kind = HISTORY_DRAWN;
  EXPECT_FALSE(history_store_line(h.get(), 0, &drawn)) << "an overflowed history takes nothing";
  EXPECT_FALSE(history_fit_affine(h.get()));
  LineHistoryView view;
  EXPECT_FALSE(history_describe(h.get(), &view));
}

TEST(HistoryStores, TileStores) {
  // Large enough for the biggest map accepted here, 1024 by 512 at one byte per tile.
  HistoryPtr h(history_create(256, 1));
  std::vector<uint8_t> tiles(1024 * 512, 0);
  // The refused sizes are a width of 3, a width of 2048, a height of 1024 and a width of 0. None
  // of them uses up a store, since the first good call still gets index 0.
  EXPECT_EQ(history_store_tilemap(h.get(), tiles.data(), 3, 4), -1);
  EXPECT_EQ(history_store_tilemap(h.get(), tiles.data(), 2048, 1), -1);
  EXPECT_EQ(history_store_tilemap(h.get(), tiles.data(), 16, 1024), -1);
  EXPECT_EQ(history_store_tilemap(h.get(), tiles.data(), 0, 8), -1);
  EXPECT_EQ(history_store_tilemap(h.get(), tiles.data(), 1024, 512), 0);
  EXPECT_EQ(history_store_tilemap(h.get(), tiles.data(), 512, 1024 / 2), 1) << "same bytes, another size";
  EXPECT_EQ(history_store_tilemap(h.get(), tiles.data(), 1024, 512), 0);
  // Indices 0 and 1 are taken, so these 14 distinct maps bring the total to 16.
  for (int i = 2; i < 16; i++) {
    tiles[0] = (uint8_t)i;
    ASSERT_EQ(history_store_tilemap(h.get(), tiles.data(), 8, 8), i);
  }
  tiles[0] = 99;
  EXPECT_EQ(history_store_tilemap(h.get(), tiles.data(), 8, 8), -1) << "a 17th store";
  // Unlike a snapshot too many, a refused tile map leaves the history usable.
  EXPECT_FALSE(h->overflow);
}

TEST(HistoryStores, StoredLinesAreChecked) {
  HistoryPtr h = make_history(2);
  const HistoryLine good4 = mode7_line(5, 256, 0, 0, 256);
  HistoryLine good3{};
  good3.kind = HISTORY_GIVEN_AFFINE;
  // The position check covers the far end of the line, 256 columns on. A step of 10^6 reaches
  // exactly 2.56e8 from a start of 0, but would pass it from this start of 1000, which is why the
  // "just within" case clears given[0].
  good3.given[0] = 1000;
  good3.given[2] = 256;
  // Each case alters one thing in a fresh copy of a good line, so a refusal can only come from
  // that change. kind3 selects which good line is copied.
  const struct {
    const char* name;
    std::function<void(HistoryLine&)> change;
    bool kind3;
    bool ok;
  } cases[] = {
      {"a good kind 4", [](HistoryLine&) {}, false, true},
      {"a good kind 3", [](HistoryLine&) {}, true, true},
      {"kind 0", [](HistoryLine& l) { l.kind = 0; }, false, false},
      {"kind 5", [](HistoryLine& l) { l.kind = 5; }, false, false},
      {"brightness 15", [](HistoryLine& l) { l.brightness = 15; }, false, true},
      {"brightness 16", [](HistoryLine& l) { l.brightness = 16; }, false, false},
      {"register 32,768", [](HistoryLine& l) { l.regs[2] = -32768; }, false, true},
      {"register 32,769", [](HistoryLine& l) { l.regs[2] = 32769; }, false, false},
      {"register not finite", [](HistoryLine& l) { l.regs[7] = INFINITY; }, false, false},
      {"line 512", [](HistoryLine& l) { l.number = 512; }, false, true},
      {"line 513", [](HistoryLine& l) { l.number = 513; }, false, false},
      {"snapshot 1 of 1", [](HistoryLine& l) { l.snapshot = 1; }, false, false},
      {"store 1 of 0", [](HistoryLine& l) { l.store = 1; }, false, false},
      {"coefficient not finite", [](HistoryLine& l) { l.given[6] = NAN; }, true, false},
      {"coefficient above 10^9", [](HistoryLine& l) { l.given[5] = 1.0000001e9; }, true, false},
      {"position beyond 2.56e8", [](HistoryLine& l) { l.given[2] = 1e6 + 1; }, true, false},
      {"position just within", [](HistoryLine& l) { l.given[0] = 0; l.given[2] = 1e6; }, true, true},
  };
  for (const auto& c : cases) {
    HistoryLine l = c.kind3 ? good3 : good4;
    // The mask belongs to history_fit_affine. Storing must clear what the caller passes in, or a
    // line would claim fits that were never computed.
    l.fit_mask = 0x0F;
    c.change(l);
    EXPECT_EQ(history_store_line(h.get(), 1, &l), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(h->line[1].fit_mask, 0) << c.name;
    }
  }
  // Index 2 is one past the end of a two-line history.
  EXPECT_FALSE(history_store_line(h.get(), 2, &good4)) << "no line 3";
  HistoryLine drawn{};
  drawn.kind = HISTORY_DRAWN;
  ASSERT_TRUE(history_store_line(h.get(), 0, &drawn));
  ASSERT_TRUE(history_fit_affine(h.get()));
  EXPECT_FALSE(history_store_line(h.get(), 0, &drawn)) << "a complete history is frozen";
  EXPECT_FALSE(history_set_scale(h.get(), 2));
}

// The sampler over a captured scene: the drawn picture, the lines and
// columns it keeps, and the same results without its caches.
class Sampler : public ::testing::Test {
 protected:
  // The sprite is on the sub screen, so where it lies under BG1 the drawn pixel is the average of
  // the two. The tests that compose pixels thus cover colour maths as well as the mode-7 lookup.
  void SetUp() override {
    m.s.w(0x30, 0x02);
    m.s.w(0x31, 0x41);  // half-add on BG1 with the sub screen
    m.s.w(0x2D, 0x10);
    m.sprite_at(60, 120);
  }
  // The scale has to be set before the field is drawn, because the capture takes it up while
  // drawing. The returned history isn't freed by the tests, and it can be null, so each caller
  // checks it first.
  LineHistory* capture(uint32_t scale) {
    line_capture_set_scale(m.capture, scale);
    m.field(100);
    return line_capture_completed(m.capture);
  }
  cap_test::Mode7Scene m;
};

TEST_F(Sampler, ScaleOneRendersTheDrawnPicture) {
  LineHistory* h = capture(1);
  ASSERT_NE(h, nullptr);
  // Filled with 1 rather than 0, so that a pixel the renderer skips isn't mistaken for black.
  std::vector<uint32_t> out(256 * 224, 1);
  ASSERT_TRUE(history_render(h, 1, 0, 0, 256, 224, out.data(), 256 * 4));
  EXPECT_EQ(std::memcmp(out.data(), m.s.picture.data(), out.size() * 4), 0);
  // At three output pixels per captured one, each repeats its pixel.
  std::vector<uint32_t> big(30 * 30);
  ASSERT_TRUE(history_render(h, 3, 300, 450, 30, 30, big.data(), 30 * 4));
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 30; x++)
      ASSERT_EQ(big[y * 30 + x], m.s.picture[(size_t)((450 + y) / 3) * 256 + (300 + x) / 3]);
  EXPECT_FALSE(history_render(h, 65, 0, 0, 1, 1, out.data(), 4));
  EXPECT_FALSE(history_render(h, 0, 0, 0, 1, 1, out.data(), 4));
}

TEST_F(Sampler, PixelCentresOfMode7LinesComposeTheDrawnPixel) {
  LineHistory* h = capture(2);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->scale, 2u) << "the sampler composes rather than copies";
  int compared = 0;
  for (uint32_t i = 99; i < 224; i++) {
    Mode7LineAffine a;
    ASSERT_TRUE(history_affine_at(h, i, 0.5, &a));
    // The column goes in as 2j + 1 over 2, so column 60 is sampled at 60.5, its centre. Only there
    // must the composed colour equal the captured one.
    for (int64_t j = 0; j < 256; j++, compared++)
      ASSERT_EQ(history_sample(h, i, 2 * j + 1, 1, 2, &a), h->line[i].colour[j]) << "line " << i + 1 << " column " << j;
  }
  EXPECT_EQ(compared, 125 * 256);
}

TEST_F(Sampler, DrawnLinesKeepFlagsAndTheValidColumns) {
  LineHistory* h = capture(2);
  ASSERT_NE(h, nullptr);
  // Drawn rows (lines 1-99) at any output scale.
  std::vector<uint32_t> out(256 * 4);
  // Output rows 160 to 163 all fall on line index 40, and 256 output columns span 64 captured
  // ones.
  ASSERT_TRUE(history_render(h, 4, 0, 40 * 4, 256, 4, out.data(), 256 * 4));
  for (int x = 0; x < 256; x++) ASSERT_EQ(out[x], h->line[40].colour[x / 4]) << x;

  // A mode-7 line with keep flags and a narrower valid range, stored into
  // a history of its own.
  HistoryPtr copy(history_create(256, 1));
  ASSERT_TRUE(history_set_scale(copy.get(), 2));
  HistoryLine line = h->line[150];
  // Columns from 200 on keep their captured colour instead of being composed.
  for (int x = 0; x < 256; x++) line.keep[x] = x >= 200;
  line.colour[210] = 0x123456;
  line.valid_left = 10;
  line.valid_right = 220;
  // VRAM goes in ahead of the line, because a line naming a snapshot the history doesn't hold is
  // refused.
  ASSERT_EQ(history_store_vram(copy.get(), (const uint16_t*)h->snapshot[0]->vram), 0);
  ASSERT_TRUE(history_store_line(copy.get(), 0, &line));
  ASSERT_TRUE(history_fit_affine(copy.get()));
  std::vector<uint32_t> row(512 * 2);
  ASSERT_TRUE(history_render(copy.get(), 2, 0, 0, 512, 2, row.data(), 512 * 4));
  // Two output pixels per column: the first 20 are columns 0 to 9, left of valid_left, and come
  // out as 0.
  for (int x = 0; x < 20; x++) EXPECT_EQ(row[x], 0u) << "column " << x / 2 << " is outside";
  EXPECT_NE(row[40], 0u);
  // Output column 420 is captured column 210. The planted colour could not come from composing, so
  // it proves the stored one was copied.
  EXPECT_EQ(row[420], 0x123456u) << "kept column";
  EXPECT_EQ(row[512 + 421], 0x123456u);
  // Column 250 lies past valid_right 220, yet its keep flag wins over the valid range.
  EXPECT_EQ(row[2 * 250], h->line[150].colour[250]) << "kept beyond the valid range";
}

TEST_F(Sampler, CachesDoNotChangeTheResult) {
  LineHistory* h = capture(3);
  ASSERT_NE(h, nullptr);
  std::vector<uint32_t> cached(512 * 448), plain(512 * 448);
  ASSERT_TRUE(history_render(h, 2, 0, 0, 512, 448, cached.data(), 512 * 4));
  // The switch is global to the sampler, so it is turned back on after the plain rendering for the
  // tests that follow.
  history_sample_caches(0);
  ASSERT_TRUE(history_render(h, 2, 0, 0, 512, 448, plain.data(), 512 * 4));
  history_sample_caches(1);
  EXPECT_EQ(cached, plain);
  // Two black pictures would also be equal; this pixel, column 50 of line index 150, shows that
  // something was drawn.
  EXPECT_NE(cached[300 * 512 + 100], 0u);
}

TEST(HistoryHelpers, CopyMergeOverlayAndPixels) {
  cap_test::Mode7Scene m;
  m.field(100);
  const LineHistory* src = line_capture_completed(m.capture);
  ASSERT_NE(src, nullptr);
  HistoryPtr dst(history_create(256, 300));
  // The 224 captured lines land on 50 to 273 of 300. Starting at 77 they would need 301.
  ASSERT_TRUE(history_merge(dst.get(), src, 50));
  EXPECT_FALSE(history_merge(dst.get(), src, 77)) << "does not fit";
  EXPECT_EQ(dst->snapshot_count, 1u);
  EXPECT_EQ(dst->line[50 + 120].kind, HISTORY_MODE7_REGS);
  EXPECT_EQ(std::memcmp(dst->line[50 + 120].colour, src->line[120].colour, 1024), 0);
  // Shifted right by 8: source column 0 lands in column 8, the columns before it are blank, and
  // first_column records that column 0 stands for source column -8.
  ASSERT_TRUE(history_copy_line(dst.get(), 0, src, 150, 8));
  EXPECT_EQ(dst->line[0].colour[8], src->line[150].colour[0]);
  EXPECT_EQ(dst->line[0].colour[7], 0u);
  EXPECT_EQ(dst->line[0].first_column, -8);

  std::vector<uint32_t> overlay(256 * 300, 0x80402010u), pixels(256 * 300, 0x01ABCDEFu);
  ASSERT_TRUE(history_set_overlay(dst.get(), overlay.data(), 256 * 4));
  ASSERT_TRUE(history_set_pixels(dst.get(), pixels.data(), 256 * 4));
  EXPECT_EQ(dst->line[299].overlay[5], 0x80402010u);
  EXPECT_EQ(dst->line[299].colour[5], 0xABCDEFu);
  EXPECT_EQ(dst->line[299].keep[5], 1);
  EXPECT_EQ(dst->line[299].kind, HISTORY_DRAWN);
  ASSERT_TRUE(history_fit_affine(dst.get()));
  EXPECT_FALSE(history_set_pixels(dst.get(), pixels.data(), 256 * 4));
}

}  // namespace
