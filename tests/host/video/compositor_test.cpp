// The layer compositor on small hand-computed pictures.
#include <gtest/gtest.h>

#include <vector>

#include "host/video/compositor.h"

namespace {

class Compositor : public ::testing::Test {
 protected:
  void TearDown() override { layer_canvas_free(); }
};

// A 2 x 2 source scaled to a 4 x 4 destination at (1, 1) on a 6 x 5 canvas,
// with a 1-pixel layer over one corner; the padded pitch is honoured.
TEST_F(Compositor, NearestPixelsLaterLayersOnTop) {
  const uint32_t a[2 * 3] = {1, 2, 0xDEAD, 3, 4, 0xDEAD};  // pitch 3 pixels
  const uint32_t b[1] = {9};
  const LayerSource s[2] = {
      {a, 12, 2, 2, 0, 0, 2, 2, 1, 1, 4, 4},
      {b, 4, 1, 1, 0, 0, 1, 1, 4, 3, 1, 1},
  };
  const uint32_t* c = layer_canvas_compose(6, 5, s, 2);
  ASSERT_NE(c, nullptr);
  const uint32_t want[5][6] = {
      {0, 0, 0, 0, 0, 0},
      {0, 1, 1, 2, 2, 0},
      {0, 1, 1, 2, 2, 0},
      {0, 3, 3, 4, 9, 0},
      {0, 3, 3, 4, 4, 0},
  };
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 6; x++) EXPECT_EQ(c[y * 6 + x], want[y][x]) << x << "," << y;
}

// A sub-rectangle shrunk (3 source pixels onto 2), a destination hanging off
// the canvas's left edge, and a source rectangle reaching past the source
// (those pixels are left alone).
TEST_F(Compositor, SubRectanglesAndClipping) {
  const uint32_t row[4] = {10, 20, 30, 40};
  const LayerSource shrink = {row, 16, 4, 1, 1, 0, 3, 1, 0, 0, 2, 1};   // x*3/2: 20, 30
  const LayerSource off = {row, 16, 4, 1, 0, 0, 4, 1, -2, 1, 4, 1};     // 30, 40 visible
  const LayerSource past = {row, 16, 4, 1, 2, 0, 4, 1, 0, 2, 4, 1};     // 30, 40, -, -
  const LayerSource s[3] = {shrink, off, past};
  const uint32_t* c = layer_canvas_compose(4, 3, s, 3);
  ASSERT_NE(c, nullptr);
  const uint32_t want[12] = {20, 30, 0, 0, 30, 40, 0, 0, 30, 40, 0, 0};
  for (int i = 0; i < 12; i++) EXPECT_EQ(c[i], want[i]) << i;
}

// The canvas is cleared between calls, even when it is reused smaller.
TEST_F(Compositor, CanvasClearedOnReuse) {
  const uint32_t p[1] = {7};
  const LayerSource s = {p, 4, 1, 1, 0, 0, 1, 1, 0, 0, 8, 8};
  ASSERT_NE(layer_canvas_compose(8, 8, &s, 1), nullptr);
  const uint32_t* c = layer_canvas_compose(3, 3, nullptr, 0);
  ASSERT_NE(c, nullptr);
  for (int i = 0; i < 9; i++) EXPECT_EQ(c[i], 0u);
}

TEST_F(Compositor, RefusesBadSizesAndSources) {
  const uint32_t p[2] = {1, 2};
  const LayerSource good = {p, 8, 2, 1, 0, 0, 2, 1, 0, 0, 2, 1};
  struct Case {
    const char* name;
    int32_t w, h;
    LayerSource src;
    bool has_source;
  };
  auto with = [&](auto edit) {
    LayerSource s = good;
    edit(s);
    return s;
  };
  const Case cases[] = {
      {"zero width", 0, 4, good, true},
      {"too tall", 4, 16385, good, true},
      {"count without sources", 4, 4, good, false},
      {"no pixels", 4, 4, with([](LayerSource& s) { s.pixels = nullptr; }), true},
      {"short pitch", 4, 4, with([](LayerSource& s) { s.pitch = 7; }), true},
      {"empty source", 4, 4, with([](LayerSource& s) { s.source_height = 0; }), true},
      {"empty source rectangle", 4, 4, with([](LayerSource& s) { s.source_w = 0; }), true},
      {"empty destination", 4, 4, with([](LayerSource& s) { s.dest_h = 0; }), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(layer_canvas_compose(c.w, c.h, c.has_source ? &c.src : nullptr, 1), nullptr) << c.name;
  EXPECT_NE(layer_canvas_compose(16384, 1, &good, 1), nullptr);
}

}  // namespace
