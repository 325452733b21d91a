// The layer builder over scenes the PPU draws through the scene runner: each
// supported scene is built and self-checked exact against the PPU's picture.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "runtime/console/run_frame.h"
#include "tests/title/layers/layer_scene.h"
#include "title/layers.h"
#include "title/layers/layer_builder.h"
#include "title/layers/layer_raster.h"

namespace {

using title_test::LayerScene;

// The builder keeps its counters, log, slots and versions outside the tests, so the fixture resets
// them around each one. Tests lean on that start when they expect absolute values such as wrong ==
// 1 or content version 1.
class LayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VHLW_PPUDUMP");
    field_capture_reset_for_test();
    layers_reset_for_test();
    layers_set_mode_for_test(1);
    // A fixed number is needed because the WRONG message prints it and a test matches "field 11"
    // literally.
    runtime_frame_number_set(11);
  }
  void TearDown() override {
    layers_set_mode_for_test(0);
    field_capture_reset_for_test();
  }
  // Status of the newest log row. A null row reads as an empty string, which matches neither "ok"
  // nor a reason name.
  static std::string last_log() {
    const LayerLogRow* r = layers_log_row_for_test(layers_log_count_for_test() - 1);
    return r ? r->status : "";
  }
};

// One scene: setup runs once before the capture, each_line runs before a line is drawn and may be
// null, and render_flags goes to the PPU, where 8 lifts the sprite limits per line.
struct SceneCase {
  const char* name;
  std::function<void(LayerScene&)> setup;
  std::function<void(LayerScene&, int line)> each_line;
  uint32_t render_flags;
};

TEST_F(LayersTest, SyntheticScenesAreExact) {
  // The first argument of w is the low byte of a $21xx PPU register. Some cases write 0x32 twice
  // because bits 5 to 7 choose the channel: 0x3F sets red to 31, then 0x48 sets green to 8.
  const SceneCase cases[] = {
      {"8x8 tiles, 64x64 maps", [](LayerScene& s) { s.mode1(); }, nullptr, 0},
      {"16x16 tiles", [](LayerScene& s) { s.mode1(0x70); }, nullptr, 0},
      {"32x32 maps", [](LayerScene& s) { s.mode1(0, 0); }, nullptr, 0},
      {"64x32 and 32x64 maps", [](LayerScene& s) { s.mode1(0x50, 1); s.w(0x08, 0x12); }, nullptr, 0},
      {"BG3 priority bit", [](LayerScene& s) { s.mode1(0x08); }, nullptr, 0},
      {"sprite sizes 8/32", [](LayerScene& s) { s.mode1(); s.w(0x01, 0x23); }, nullptr, 0},
      {"sprite sizes 8/64", [](LayerScene& s) { s.mode1(); s.w(0x01, 0x43); }, nullptr, 0},
      {"sprite sizes 16/32", [](LayerScene& s) { s.mode1(); s.w(0x01, 0x6B); }, nullptr, 0},
      {"sprite sizes 16/64", [](LayerScene& s) { s.mode1(); s.w(0x01, 0x83); }, nullptr, 0},
      {"sprite sizes 32/64", [](LayerScene& s) { s.mode1(); s.w(0x01, 0xA3); }, nullptr, 0},
      {"sprite sizes 6 and 7", [](LayerScene& s) { s.mode1(); s.w(0x01, 0xC3); }, [](LayerScene& s, int line) {
         if (line == 112) s.w(0x01, 0xE3);
       }, 0},
      {"priority rotation", [](LayerScene& s) { s.mode1(); s.w(0x02, 0x2A); s.w(0x03, 0x80); }, nullptr, 0},
      {"sprite limits off", [](LayerScene& s) { s.mode1(); }, nullptr, 8},
      {"fixed colour add on BGs and sprites",
       [](LayerScene& s) { s.mode1(); s.w(0x31, 0x13); s.w(0x32, 0x3F); s.w(0x32, 0x48); }, nullptr, 0},
      {"fixed colour subtract, half",
       [](LayerScene& s) { s.mode1(); s.w(0x31, 0xD4); s.w(0x32, 0x2A); s.w(0x32, 0x95); }, nullptr, 0},
      {"fixed colour add, half",
       [](LayerScene& s) { s.mode1(); s.w(0x31, 0x57); s.w(0x32, 0x31); s.w(0x32, 0x51); }, nullptr, 0},
      {"sub-screen math on sprites, BG2 on the sub screen",
       [](LayerScene& s) { s.mode1(); s.w(0x30, 0x02); s.w(0x31, 0x50); s.w(0x2D, 0x02); s.w(0x32, 0x3F); }, nullptr, 0},
      {"math always prevented", [](LayerScene& s) { s.mode1(); s.w(0x30, 0x30); s.w(0x31, 0x17); }, nullptr, 0},
      {"clip to black without math",
       [](LayerScene& s) {
         s.mode1();
         // 0x40 asks for clipping outside the colour window, which the writes below place at x 40
         // to 180 through window 1. Clipping together with math on BG1 is refused instead, as the
         // reasons test shows.
         s.w(0x30, 0x40);
         s.w(0x25, 0x20);
         s.w(0x26, 40);
         s.w(0x27, 180);
       },
       nullptr, 0},
      {"brightness 8", [](LayerScene& s) { s.mode1(); s.w(0x00, 0x08); }, nullptr, 0},
      {"forced blank at the top", [](LayerScene& s) { s.mode1(); s.w(0x00, 0x80); }, [](LayerScene& s, int line) {
         // The blanked lines hold brightness 0 and the later ones 15, yet this must not be refused
         // as a brightness change.
         if (line == 20) s.w(0x00, 0x0F);
       }, 0},
      {"split scroll at line 100", [](LayerScene& s) { s.mode1(); }, [](LayerScene& s, int line) {
         if (line == 100) s.scroll(0, 77, 200);
       }, 0},
      {"per-line scroll ramp", [](LayerScene& s) { s.mode1(); }, [](LayerScene& s, int line) {
         // Three pixels more on each line gives BG2 a different horizontal offset on every line,
         // so no scroll pair can dominate the field.
         s.scroll(1, (uint16_t)(line * 3), 600);
       }, 0},
  };
  uint32_t seed = 1;
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.name);
    LayerScene s(seed++);
    c.setup(s);
    // before_line hands over the base class, so the wrapper casts it back; that is valid because s
    // is a LayerScene. The case's function is captured by copy.
    if (c.each_line)
      s.before_line = [f = c.each_line](title_test::SceneRunner& r, int line) { f(static_cast<LayerScene&>(r), line); };
    s.p->render_flags = c.render_flags;
    const FieldCapture* cap = s.capture();
    ASSERT_NE(cap, nullptr);
    // The counters run on through the loop, so each case compares with the values read just before
    // its own build.
    const uint64_t wrong = layers_stats()->wrong, exact = layers_stats()->exact;
    layers_build_field(0, cap);
    EXPECT_EQ(layers_stats()->wrong, wrong);
    EXPECT_EQ(layers_stats()->exact, exact + 1);
    EXPECT_EQ(layers_result(0)->valid, 1);
    EXPECT_EQ(last_log(), "ok");
  }
}

}  // namespace

namespace {

// A copy of the field's capture to change by hand; the picture stays the PPU's.
FieldCapture& copy_of(const FieldCapture* cap) {
  // There is one static record: a second call overwrites what an earlier reference shows, so two
  // changed captures cannot be held at once. The picture member is a pointer and is copied as
  // such.
  static FieldCapture copy;
  copy = *cap;
  return copy;
}

// A good build comes first so that there is valid history to lose. The same capture with one map
// word changed must then fail the self-check, invalidate its slot and drop the history.
TEST_F(LayersTest, ChangedVramByteIsWrongWithCountAndFirstPixel) {
  LayerScene s(3);
  s.mode1();
  FieldCapture& c = copy_of(s.capture());
  layers_build_field(0, &c);
  ASSERT_EQ(layers_result(0)->valid, 1);
  // Track state 1 is the history a later build takes its edges from; build_scrolled clears it to
  // build without any.
  ASSERT_EQ(layers_track_state(1)->valid, 1);
  // One byte of BG1's map entry at screen (0, 0): map row (0 + 7 + 1) / 8 = 1, column 0.
  c.vram[32] ^= 0x0003;
  testing::internal::CaptureStderr();
  layers_build_field(1, &c);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(layers_stats()->wrong, 1u);
  EXPECT_EQ(layers_result(1)->valid, 0);
  EXPECT_EQ(layers_track_state(1)->valid, 0);
  EXPECT_EQ(last_log(), "WRONG");
  long pixels = 0;
  int x = -1, y = -1;
  // The result 3 means that the text up to the coordinates matched, including the field number
  // from SetUp.
  ASSERT_EQ(std::sscanf(err.c_str(), "[vhlw_layers] field 11: self-check WRONG, %ld pixels (first at %d,%d) -> plain picture\n",
                        &pixels, &x, &y), 3) << err;
  EXPECT_GT(pixels, 0);
  // The changed entry is an 8-pixel tile at the screen's top left corner, so the first difference
  // lies in columns 0 to 7 of row 0.
  EXPECT_LT(x, 8);
  EXPECT_EQ(y, 0);
  // The message stops after the 20th WRONG field; the counter goes on.
  testing::internal::CaptureStderr();
  for (int i = 0; i < 25; i++) layers_build_field(1, &c);
  const std::string more = testing::internal::GetCapturedStderr();
  size_t lines = 0;
  for (size_t at = more.find("self-check WRONG"); at != std::string::npos; at = more.find("self-check WRONG", at + 1)) lines++;
  // The first WRONG field already used one of the 20 messages, so 25 more fields print 19, while
  // the counter reaches 1 + 25 = 26.
  EXPECT_EQ(lines, 19u);
  EXPECT_EQ(layers_stats()->wrong, 26u);
}

TEST_F(LayersTest, ReasonsAreRefusedWithTheirNames) {
  LayerScene s(4);
  s.mode1();
  const FieldCapture* cap = s.capture();
  // reason indexes both the refused counters and layers_reason_name; name is also the status
  // expected in the log.
  struct Reason {
    int reason;
    const char* name;
    std::function<void(FieldCapture&)> change;
  };
  const Reason reasons[] = {
      {0, "forced blank", [](FieldCapture& c) { for (auto& l : c.lines) l.inidisp = 0x8F; }},
      {1, "not mode 1", [](FieldCapture& c) { c.lines[50].bgmode = 0x03; }},
      {2, "mosaic", [](FieldCapture& c) { c.lines[50].mosaic = 0x11; }},
      {3, "windows", [](FieldCapture& c) { c.lines[50].tmw = 0x01; }},
      {4, "colour math", [](FieldCapture& c) { c.lines[50].cgadsub = 0x08; }},
      {4, "colour math", [](FieldCapture& c) { c.lines[50].cgadsub = 0x20; }},
      {4, "colour math", [](FieldCapture& c) { c.lines[50].cgadsub = 0x01; c.lines[50].cgwsel = 0x02; }},
      {4, "colour math", [](FieldCapture& c) { c.lines[50].cgadsub = 0x10; c.lines[50].cgwsel = 0x10; }},
      {4, "colour math", [](FieldCapture& c) { c.lines[50].cgadsub = 0x10; c.lines[50].cgwsel = 0x22; }},
      {4, "colour math", [](FieldCapture& c) { c.lines[50].cgadsub = 0x10; c.lines[50].cgwsel = 0x02; c.lines[50].ts = 0x10; }},
      {4, "colour math", [](FieldCapture& c) {
         // Main screen 0x15 leaves out BG2 while the sub screen shows it.
         c.lines[50].cgadsub = 0x10; c.lines[50].cgwsel = 0x02; c.lines[50].ts = 0x02; c.lines[50].tm = 0x15; }},
      {5, "clip to black", [](FieldCapture& c) { c.lines[50].cgadsub = 0x01; c.lines[50].cgwsel = 0x80; }},
      {6, "setini", [](FieldCapture& c) { c.lines[50].setini = 0x04; }},
      {7, "brightness changes", [](FieldCapture& c) { c.lines[50].inidisp = 0x0E; }},
      {8, "palette changes", [](FieldCapture& c) { c.change_flags = 7; }},
      {9, "OAM changes", [](FieldCapture& c) { c.change_flags = 6; }},
      {10, "VRAM changes", [](FieldCapture& c) { c.change_flags = 4; }},
      // A line's test decides before a later line and before the change flags.
      {2, "mosaic", [](FieldCapture& c) { c.lines[40].mosaic = 1; c.lines[60].bgmode = 0; c.change_flags = 1; }},
  };
  // Expected totals per reason, needed because reasons repeat: colour math comes up seven times
  // and mosaic twice.
  uint64_t counted[LAYER_REASONS] = {};
  for (const Reason& r : reasons) {
    SCOPED_TRACE(r.name);
    // A fresh copy for each case keeps one change from leaking into the next.
    FieldCapture& c = copy_of(cap);
    r.change(c);
    const uint64_t fields = layers_stats()->fields;
    layers_build_field(0, &c);
    counted[r.reason]++;
    EXPECT_EQ(layers_stats()->refused[r.reason], counted[r.reason]);
    // A refused field still counts as a field, but it adds nothing to built, which stays 0 to the
    // end of the test.
    EXPECT_EQ(layers_stats()->fields, fields + 1);
    EXPECT_EQ(layers_result(0)->valid, 0);
    EXPECT_STREQ(layers_reason_name(r.reason), r.name);
    EXPECT_EQ(last_log(), r.name);
    EXPECT_EQ(layers_log_row_for_test(layers_log_count_for_test() - 1)->ms, 0.0);
  }
  EXPECT_EQ(layers_stats()->built, 0u);
}

// A null capture, a capture without a picture and mode 0 all return before any counting or
// logging, unlike a refusal. They still invalidate results and history, so the test starts from a
// valid build to make that visible.
TEST_F(LayersTest, GatedCallsCountNothing) {
  LayerScene s(5);
  s.mode1();
  const FieldCapture* cap = s.capture();
  layers_build_field(0, cap);
  ASSERT_EQ(layers_result(0)->valid, 1);
  // Copied by value, because layers_stats points at the live counters.
  const LayerStats before = *layers_stats();
  const int logs = layers_log_count_for_test();
  FieldCapture& no_picture = copy_of(cap);
  no_picture.picture = nullptr;
  layers_build_field(0, nullptr);
  EXPECT_EQ(layers_result(0)->valid, 0);
  layers_build_field(1, &no_picture);
  layers_set_mode_for_test(0);
  layers_build_field(1, cap);
  EXPECT_EQ(layers_result(1)->valid, 0);
  EXPECT_EQ(layers_stats()->fields, before.fields);
  EXPECT_EQ(layers_stats()->built, before.built);
  EXPECT_EQ(layers_log_count_for_test(), logs);
  EXPECT_EQ(layers_track_state(1)->valid, 0);
}

TEST_F(LayersTest, ResultsCarryVersionsMaskAndForcedBlank) {
  LayerScene s(6);
  s.mode1();
  // 0x15 sets bits 0, 2 and 4; the content mask keeps the BG bits, so 0x5 is expected without the
  // sprite bit.
  s.w(0x2C, 0x15);  // BG1, BG3 and sprites
  s.w(0x00, 0x80);
  s.before_line = [](title_test::SceneRunner& r, int line) {
    if (line == 3) r.w(0x00, 0x0F);
  };
  const FieldCapture* cap = s.capture();
  layers_build_field(0, cap);
  const LayerFieldResult* r0 = layers_result(0);
  ASSERT_EQ(r0->valid, 1);
  EXPECT_EQ(r0->content_version, 1u);
  EXPECT_EQ(r0->bg_content_mask, 0x5u);
  EXPECT_EQ(r0->forced_blank, 1);
  EXPECT_EQ(r0->pictures, layers_slot(0));
  EXPECT_EQ(r0->group_count, 1);
  // The same capture again still gets a new version: the counter advances with each valid build,
  // across both slots, and does not compare contents.
  layers_build_field(1, cap);
  EXPECT_EQ(layers_result(1)->content_version, 2u);
  EXPECT_EQ(layers_content_version_counter(), 2u);
  // Forced-blank rows are black through the mask.
  EXPECT_EQ(layers_slot(0)->mask[0][10], 0xFF000000u);
  EXPECT_EQ(layers_slot(0)->mask[5][10], 0u);
}

TEST_F(LayersTest, LutEqualsThePpuColourTableAndIsRebuiltOnlyOnBrightness) {
  static uint32_t lut[LAYER_LUT_SIZE];
  for (int f = 0; f < 16; f++) {
    layers_lut_fill(lut, f);
    // Steps of 7 keep the run short and still reach all 32 values of the low five bits, since 7 is
    // odd. Red sits in those low bits of the index but lands in bits 16 to 23 of the entry; blue
    // goes the other way.
    for (uint32_t i = 0; i < LAYER_LUT_SIZE; i += 7) {
      const uint32_t want = 0xFF000000u | (uint32_t)ppu_colour_value(i & 31, (unsigned)f) << 16 |
                            (uint32_t)ppu_colour_value((i >> 5) & 31, (unsigned)f) << 8 | ppu_colour_value(i >> 10, (unsigned)f);
      ASSERT_EQ(lut[i], want) << f << " " << i;
    }
  }
  layers_lut_fill(lut, 15);
  EXPECT_EQ(lut[31], 0xFFFF0000u);
  layers_lut_fill(lut, 8);
  EXPECT_EQ(lut[31 << 10], 0xFF00008Cu);  // 31 -> 140

  LayerScene s(7);
  s.mode1();
  const FieldCapture* cap = s.capture();
  layers_build_field(0, cap);
  EXPECT_EQ(layers_slot(0)->lut_version, 1u);
  layers_build_field(1, cap);
  EXPECT_EQ(layers_slot(1)->lut_version, 2u);  // one counter for both slots
  layers_build_field(0, cap);
  EXPECT_EQ(layers_slot(0)->lut_version, 1u);  // same brightness: kept
  EXPECT_EQ(layers_lut_version_counter(), 2u);
  s.w(0x00, 0x08);
  cap = s.capture();
  layers_build_field(0, cap);
  EXPECT_EQ(layers_result(0)->valid, 1);
  // Slot 0 held a table for brightness 15, so brightness 8 forces a refill, which takes the next
  // number after slot 1's 2.
  EXPECT_EQ(layers_slot(0)->lut_version, 3u);
  EXPECT_EQ(layers_slot(0)->lut_brightness, 8);
}

// The capture is one record and its field number repeats after a state load:
// the math palette must still follow the new CGRAM.
TEST_F(LayersTest, MathPaletteFollowsCgramAtAnEqualFieldNumber) {
  LayerScene s(8);
  s.mode1();
  s.w(0x31, 0x07);
  s.w(0x32, 0x2F);
  layers_build_field(0, s.capture());
  EXPECT_EQ(layers_result(0)->valid, 1);
  s.fill_cgram();
  // Sets the number back to that of the first capture. A palette kept by field number alone would
  // then hold the old colours and fail the self-check.
  runtime_frame_number_set(11);
  layers_build_field(1, s.capture());
  EXPECT_EQ(layers_result(1)->valid, 1);
  EXPECT_EQ(layers_stats()->wrong, 0u);
}

}  // namespace

namespace {

using Picture = std::vector<LayerPixel>;

// Copies the whole picture, margins included, so a later build into the same slot cannot change
// it. Pixels are indexed row * LAYER_W + col, and screen (0, 0) is at row 16, column 16.
Picture picture_of(int slot, int bg) {
  const LayerPixel* p = &layers_slot(slot)->bg[bg][0][0];
  return Picture(p, p + LAYER_W * LAYER_H);
}

bool same(const LayerPixel& a, const LayerPixel& b) { return a.colour == b.colour && a.prio == b.prio; }

// BG1 scrolled (h, 7) over the maps of `seed`; built into `slot`.
void build_scrolled(uint32_t seed, uint16_t h, uint8_t nba, int slot, bool clear_previous) {
  LayerScene s(seed);
  s.mode1();
  s.scroll(0, h, 7);
  // The low four bits choose BG1's tile base and the high four BG2's, so 0x43 instead of 0x44
  // moves BG1 alone.
  s.w(0x0B, nba);
  const FieldCapture* cap = s.capture();
  // Without valid history the build draws its margins from its own maps, which gives the reference
  // picture.
  if (clear_previous) layers_track_state(1)->valid = 0;
  layers_build_field(slot, cap);
  ASSERT_EQ(layers_result(slot)->valid, 1);
}

// The scroll goes from 100 to 103, so a point at column col was at col + 3 in the old picture. The
// two seeds give different maps, which makes pixels copied from the old picture distinguishable
// from freshly drawn ones.
TEST_F(LayersTest, TrailingEdgesComeFromThePreviousPicture) {
  build_scrolled(21, 103, 0x44, 1, true);
  const Picture fresh = picture_of(1, 0);
  build_scrolled(20, 100, 0x44, 0, false);
  const Picture old = picture_of(0, 0);
  const uint64_t copies = layers_stats()->edge_copies;
  build_scrolled(21, 103, 0x44, 1, false);
  const Picture now = picture_of(1, 0);
  EXPECT_EQ(layers_stats()->edge_copies, copies + 3);  // BG2 and BG3 stood still
  int copied = 0;
  for (int row = 0; row < LAYER_H; row++)
    for (int col = 0; col < LAYER_W; col++) {
      const bool interior = row >= 16 && row < 240 && col >= 16 && col < 272;
      const bool left = col < 16 && !interior;
      const bool top_or_bottom = row < 16 || row >= 240;
      const LayerPixel& n = now[row * LAYER_W + col];
      // Columns whose source would lie past the old picture's right edge cannot be copied and stay
      // fresh.
      if ((left || top_or_bottom) && col + 3 < LAYER_W) {
        ASSERT_TRUE(same(n, old[row * LAYER_W + col + 3])) << col << "," << row;
        copied++;
      } else {
        ASSERT_TRUE(same(n, fresh[row * LAYER_W + col])) << col << "," << row;  // right margin, interior
      }
    }
  EXPECT_GT(copied, 0);
  int differs = 0;
  for (int i = 0; i < LAYER_W * LAYER_H; i++) differs += !same(now[i], fresh[i]);
  EXPECT_GT(differs, 0);  // the copy shows
}

// Each case breaks one condition for copying: a step of 109 - 100 = 9, another tile base, or a
// refused field in between. The result must then equal the picture built without history.
TEST_F(LayersTest, NoCopyForALargeStepAnIdentityChangeOrNoHistory) {
  struct Case {
    const char* name;
    uint16_t h;
    uint8_t nba;
    bool refuse_between;
  };
  const Case cases[] = {{"dx = 9", 109, 0x44, false}, {"identity word", 103, 0x43, false},
                        {"invalid previous state", 103, 0x44, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build_scrolled(21, c.h, c.nba, 1, true);
    const Picture fresh = picture_of(1, 0);
    build_scrolled(20, 100, 0x44, 0, false);
    if (c.refuse_between) {
      LayerScene blank(1);
      // Forced blank on the whole field makes the builder refuse it, which invalidates the history
      // left by the build before.
      blank.w(0x00, 0x80);
      layers_build_field(1, blank.capture());
    }
    build_scrolled(21, c.h, c.nba, 1, false);
    const Picture now = picture_of(1, 0);
    for (int i = 0; i < LAYER_W * LAYER_H; i++) ASSERT_TRUE(same(now[i], fresh[i])) << i;
  }
}

// BG1 lines 1..n on one pair, the rest on a second pair.
void scroll_split(LayerScene& s, int n) {
  s.mode1();
  // n is captured by value, as the callback runs after this function has returned.
  s.before_line = [n](title_test::SceneRunner& r, int line) {
    static_cast<LayerScene&>(r).scroll(0, line <= n ? 40 : 90, line <= n ? 7 : 300);
  };
}

TEST_F(LayersTest, DominantScrollNeedsSevenEighthsOfTheLines) {
  {
    LayerScene s(30);
    scroll_split(s, 195);  // 8 x 195 = 1,560 < 7 x 224
    layers_build_field(0, s.capture());
    ASSERT_EQ(layers_result(0)->valid, 1);
    EXPECT_EQ(layers_track_state(0)->single_scroll[0], 0);
    // Without a dominant pair the stored scroll is 0 and the margins stay empty, as there is no
    // single offset to extend the picture by.
    EXPECT_EQ(layers_track_state(0)->hofs[0], 0);
    const Picture pic = picture_of(0, 0);
    for (int col = 0; col < LAYER_W; col++) ASSERT_EQ(pic[5 * LAYER_W + col].colour, 0);  // empty margins
    for (int row = 16; row < 240; row++) ASSERT_EQ(pic[row * LAYER_W + 3].colour, 0);
  }
  {
    LayerScene s(30);
    // 8 x 196 = 1,568 equals 7 x 224, so the bound itself counts as dominant.
    scroll_split(s, 196);
    layers_build_field(0, s.capture());
    ASSERT_EQ(layers_result(0)->valid, 1);
    EXPECT_EQ(layers_track_state(0)->single_scroll[0], 1);
    EXPECT_EQ(layers_track_state(0)->hofs[0], 40);
    EXPECT_EQ(layers_track_state(0)->vofs[0], 7);
    const Picture pic = picture_of(0, 0);
    int margin = 0;
    for (int row = 0; row < LAYER_H; row++)
      for (int col = 0; col < 16; col++) margin += pic[row * LAYER_W + col].colour != 0;
    EXPECT_GT(margin, 0);
  }
  {
    LayerScene s(31);
    s.mode1();
    s.before_line = [](title_test::SceneRunner& r, int line) {
      const int pair = line > 216 ? line - 216 : 0;  // eight more pairs below line 216
      static_cast<LayerScene&>(r).scroll(0, (uint16_t)(40 + pair), 7);
    };
    layers_build_field(0, s.capture());
    ASSERT_EQ(layers_result(0)->valid, 1);
    EXPECT_EQ(layers_track_state(0)->single_scroll[0], 0);
  }
}

}  // namespace

namespace {

// Sprite tiles 0, 1, 16 and 17 at $6000 opaque in every pixel (colour 15).
void solid_sprite_tiles(LayerScene& s) {
  for (int tile : {0, 1, 16, 17})
    for (int word = 0; word < 16; word++) s.vram_word((uint16_t)(0x6000 + tile * 16 + word), 0xFFFF);
}

// The all-sprites picture at screen (x, y).
const LayerPixel& sprite_pixel(int slot, int x, int y) { return layers_slot(slot)->sprites[y + 16][x + 16]; }

class SpriteTest : public LayersTest {
 protected:
  // Builds the scene and expects it exact.
  void build(LayerScene& s) {
    layers_build_field(0, s.capture());
    ASSERT_EQ(layers_result(0)->valid, 1);
  }
};

TEST_F(SpriteTest, LowerIndexEndsOnTopWhateverItsPriority) {
  LayerScene s(40);
  s.mode1();
  s.hide_all_sprites();
  solid_sprite_tiles(s);
  s.sprite(0, 100, 50, 0, 0x00, false);  // priority 0
  s.sprite(5, 100, 50, 0, 0x30, false);  // priority 3
  build(s);
  // The low seven bits of prio hold the sprite index, here 0: index decides between sprites before
  // priority does.
  EXPECT_EQ(sprite_pixel(0, 103, 52).prio, 0x2000);
}

TEST_F(SpriteTest, SpriteAtX500IsVisibleAtTheLeftEdge) {
  LayerScene s(41);
  s.mode1();
  s.hide_all_sprites();
  solid_sprite_tiles(s);
  // X is a 9-bit value, so 500 means 500 - 512 = -12, and 16 pixels from there end at x 3.
  s.sprite(9, 500, 50, 0, 0x00, true);  // 16 x 16: screen x -12..3
  build(s);
  for (int x = 0; x < 8; x++) EXPECT_EQ(sprite_pixel(0, x, 55).colour != 0, x <= 3) << x;
}

TEST_F(SpriteTest, LineLimitsDropThe33rdSpriteAndThe35thTile) {
  for (uint32_t flags : {0u, 8u}) {
    SCOPED_TRACE(flags);
    {
      LayerScene s(42);
      s.mode1();
      s.hide_all_sprites();
      solid_sprite_tiles(s);
      // A spacing of 7 keeps all 33 sprites on screen: the last starts at 224, where a spacing of
      // 8 would put it at 256. Pixel 3 of the last two belongs to one sprite each.
      for (int i = 0; i < 33; i++) s.sprite(i, 7 * i, 50, 0, 0, false);
      s.p->render_flags = flags;
      build(s);
      EXPECT_EQ(sprite_pixel(0, 7 * 32 + 3, 52).colour != 0, flags != 0);
      EXPECT_EQ(sprite_pixel(0, 7 * 31 + 3, 52).prio & 0x7F, 31);
    }
    {
      LayerScene s(43);
      s.mode1();
      s.hide_all_sprites();
      solid_sprite_tiles(s);
      for (int i = 0; i < 18; i++) s.sprite(i, 14 * i, 50, 0, 0, true);  // 36 tiles
      s.p->render_flags = flags;
      build(s);
      // The walk runs from the last kept sprite back: sprite 0's two tiles are the 35th and 36th.
      EXPECT_EQ(sprite_pixel(0, 3, 52).colour != 0, flags != 0);
      // Sprites 17 down to 1 use 17 x 2 = 34 tiles, exactly the limit, so sprite 1 is kept either
      // way.
      EXPECT_EQ(sprite_pixel(0, 17, 52).prio & 0x7F, 1);
    }
  }
}

// Uses a capture filled by hand, without the PPU. Tile 3 has its leftmost pixel set, which the
// flip moves to column 7. Tile 2's rightmost pixel would show at column 0 if the halves were not
// swapped; swapped, it falls at column 8, outside the 8 requested.
TEST(LayerRaster, FlippedBigTileTakesItsLeftHalfFromTheNextTile) {
  static FieldCapture c;
  std::memset(&c, 0, sizeof c);
  c.lines[0].bgmode = 0x11;
  c.lines[0].bg12nba = 0x01;
  c.vram[0] = 0x4000 | 0x2000 | 2;  // tile 2, priority, flipped horizontally
  c.vram[0x1000 + 3 * 16] = 0x0080;
  c.vram[0x1000 + 2 * 16] = 0x0001;
  c.cgram[1] = 0x1234;
  LayerPixel out[8] = {};
  ASSERT_TRUE(bg_row_render(&c, 0, 0, 0, 0, 8, out));
  for (int j = 0; j < 7; j++) EXPECT_EQ(out[j].colour, 0) << j;
  // Opaque pixels carry bit 15 on top of the CGRAM value: 0x8000 | 0x1234.
  EXPECT_EQ(out[7].colour, 0x9234);
  EXPECT_EQ(out[7].prio, 0x9FFF);
}

TEST(LayerRaster, Bg3PriorityTilesUseCode11WithTheBgmodeBit) {
  static FieldCapture c;
  std::memset(&c, 0, sizeof c);
  c.lines[0].bg34nba = 0x01;
  c.vram[0] = 0x2000 | 1;
  // BG3 tiles take 8 words, so this is row 0 of tile 1, with colour 1 in all eight pixels.
  c.vram[0x1000 + 8] = 0x00FF;
  for (uint8_t bgmode : {0x01, 0x09}) {
    c.lines[0].bgmode = bgmode;
    LayerPixel out[8] = {};
    ASSERT_TRUE(bg_row_render(&c, 0, 2, 0, 0, 8, out));
    EXPECT_EQ(out[0].prio >> 12, bgmode == 0x09 ? 11 : 3);
  }
  // Clears the tile's priority while bgmode is still 0x09 from the loop: the mode bit alone does
  // not raise the tile.
  c.vram[0] = 1;
  LayerPixel out[8] = {};
  ASSERT_TRUE(bg_row_render(&c, 0, 2, 0, 0, 8, out));
  EXPECT_EQ(out[0].prio >> 12, 1);
}

}  // namespace
