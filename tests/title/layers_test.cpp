// The layer builder over scenes the PPU draws through the scene runner: each
// supported scene is built and self-checked exact against the PPU's picture.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/console/run_frame.h"
#include "tests/title/layer_scene.h"
#include "title/layers.h"
#include "title/layers/layer_builder.h"
#include "title/layers/layer_raster.h"

namespace {

using title_test::LayerScene;

// Resets the shared builder state around each test, because counters and log rows outlive a single
// build. Mode 1 turns the builder on for the test and TearDown sets it back to 0.
class LayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VHLW_PPUDUMP");
    field_capture_reset_for_test();
    layers_reset_for_test();
    layers_set_mode_for_test(1);
    runtime_frame_number_set(11);
  }
  void TearDown() override {
    layers_set_mode_for_test(0);
    field_capture_reset_for_test();
  }
  // Reads the row at count - 1, the newest one; a null row becomes an empty string, so the
  // comparison with "ok" fails cleanly.
  static std::string last_log() {
    const LayerLogRow* r = layers_log_row_for_test(layers_log_count_for_test() - 1);
    return r ? r->status : "";
  }
};

// The two functions split a scene by time: setup writes the registers that hold from the start,
// and each_line changes them while the field is being drawn. A null each_line leaves the scene
// constant.
struct SceneCase {
  const char* name;
  std::function<void(LayerScene&)> setup;
  std::function<void(LayerScene&, int line)> each_line;
  uint32_t render_flags;
};

TEST_F(LayersTest, SyntheticScenesAreExact) {
  // The cases differ from plain mode 1 in one feature each, so a failure points at that feature.
  // In 0x31, bit 7 subtracts, bit 6 halves and the low bits choose layers: 0xD4 is subtract, half,
  // on BG3 and sprites.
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
         // Changes the size select from 6 to 7 halfway down, so the builder has to follow the
         // register line by line.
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
         s.w(0x30, 0x40);
         s.w(0x25, 0x20);
         // Left and right edge of window 1, which 0x20 in register 0x25 turned on for the colour
         // window.
         s.w(0x26, 40);
         s.w(0x27, 180);
       },
       nullptr, 0},
      {"brightness 8", [](LayerScene& s) { s.mode1(); s.w(0x00, 0x08); }, nullptr, 0},
      {"forced blank at the top", [](LayerScene& s) { s.mode1(); s.w(0x00, 0x80); }, [](LayerScene& s, int line) {
         // 0x0F clears the blank bit and sets full brightness in one write.
         if (line == 20) s.w(0x00, 0x0F);
       }, 0},
      {"split scroll at line 100", [](LayerScene& s) { s.mode1(); }, [](LayerScene& s, int line) {
         if (line == 100) s.scroll(0, 77, 200);
       }, 0},
      {"per-line scroll ramp", [](LayerScene& s) { s.mode1(); }, [](LayerScene& s, int line) {
         s.scroll(1, (uint16_t)(line * 3), 600);
       }, 0},
  };
  uint32_t seed = 1;
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new seed for each case, fixed by its place in the list, so inserting a case changes the
    // scenes after it.
    LayerScene s(seed++);
    c.setup(s);
    if (c.each_line)
      s.before_line = [f = c.each_line](title_test::SceneRunner& r, int line) { f(static_cast<LayerScene&>(r), line); };
    // Must be set before capture, which draws the field.
    s.p->render_flags = c.render_flags;
    const FieldCapture* cap = s.capture();
    ASSERT_NE(cap, nullptr);
    const uint64_t wrong = layers_stats()->wrong, exact = layers_stats()->exact;
    layers_build_field(0, cap);
    EXPECT_EQ(layers_stats()->wrong, wrong);
    // Checking exact as well as wrong matters: a refused field would leave wrong unchanged too.
    EXPECT_EQ(layers_stats()->exact, exact + 1);
    EXPECT_EQ(layers_result(0)->valid, 1);
    EXPECT_EQ(last_log(), "ok");
  }
}

}  // namespace
