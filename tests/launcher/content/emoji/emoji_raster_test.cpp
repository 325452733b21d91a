// The font-free pixel steps: compositing strikes and the box-filter downscale.
#include "launcher/content/emoji/emoji_raster.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Rgba = std::array<uint8_t, 4>;

struct Canvas {
  int32_t w, h;
  std::vector<uint8_t> px;
  Canvas(int32_t width, int32_t height, Rgba fill = {0, 0, 0, 0}) : w(width), h(height), px((size_t)w * h * 4) {
    for (size_t i = 0; i < px.size(); i += 4) std::copy(fill.begin(), fill.end(), px.begin() + i);
  }
  Rgba at(int32_t x, int32_t y) const {
    const uint8_t* p = &px[((size_t)y * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

Rgba pixel(const EmojiBitmap& b, int32_t x, int32_t y) {
  const uint8_t* p = b.pixels + ((size_t)y * b.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

struct SizeCase {
  int32_t canvas_w, canvas_h, height;
  int32_t want_w;
};

TEST(EmojiDownscale, KeepsTheCanvasAspectAtTheRequestedHeight) {
  const SizeCase cases[] = {
      {136, 136, 16, 16}, {272, 136, 16, 32}, {136, 136, 20, 20}, {1, 136, 16, 1}, {10, 10, 40, 40},
  };
  for (const SizeCase& c : cases) {
    Canvas canvas(c.canvas_w, c.canvas_h, {200, 100, 50, 255});
    EmojiBitmap out{};
    ASSERT_EQ(downscale_emoji_canvas(canvas.px.data(), c.canvas_w, c.canvas_h, c.height, &out), 1);
    EXPECT_EQ(out.width, c.want_w) << c.canvas_w << "x" << c.canvas_h;
    EXPECT_EQ(out.height, c.height);
    // An opaque canvas stays opaque and keeps its colour everywhere.
    for (int32_t y = 0; y < out.height; ++y)
      for (int32_t x = 0; x < out.width; ++x) ASSERT_EQ(pixel(out, x, y), (Rgba{200, 100, 50, 255}));
    free_emoji_bitmap(&out);
    EXPECT_EQ(out.pixels, nullptr);
    EXPECT_EQ(out.width, 0);
  }
}

TEST(EmojiDownscale, ColoursComeOutStraightAndThinCoverageVanishes) {
  // 2 x 2 boxes (4 x 4 canvas to height 2): one per quadrant.
  Canvas canvas(4, 4);
  auto fill = [&](int32_t x0, int32_t y0, Rgba v) {
    for (int32_t y = y0; y < y0 + 2; ++y)
      for (int32_t x = x0; x < x0 + 2; ++x) std::copy(v.begin(), v.end(), canvas.px.begin() + (y * 4 + x) * 4);
  };
  fill(0, 0, {128, 0, 0, 128});   // half-transparent red, premultiplied
  fill(2, 0, {0, 0, 0, 0});       // empty
  fill(0, 2, {3, 3, 3, 3});       // alpha sum 12 >= 4 pixels
  canvas.px[(2 * 4 + 2) * 4 + 0] = 3;  // alpha sum 3 < 4 pixels, colour inside
  canvas.px[(2 * 4 + 2) * 4 + 3] = 3;
  EmojiBitmap out{};
  ASSERT_EQ(downscale_emoji_canvas(canvas.px.data(), 4, 4, 2, &out), 1);
  ASSERT_EQ(out.width, 2);
  EXPECT_EQ(pixel(out, 0, 0), (Rgba{255, 0, 0, 128}));
  EXPECT_EQ(pixel(out, 1, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel(out, 0, 1), (Rgba{255, 255, 255, 3}));
  EXPECT_EQ(pixel(out, 1, 1), (Rgba{0, 0, 0, 0})) << "a box below one unit of coverage is fully transparent";
  free_emoji_bitmap(&out);
}

TEST(EmojiDownscale, RefusesSizesItCannotMake) {
  Canvas canvas(4, 4, {1, 2, 3, 4});
  EmojiBitmap out{7, 7, nullptr};
  EXPECT_EQ(downscale_emoji_canvas(canvas.px.data(), 4, 4, 0, &out), 0);
  EXPECT_EQ(out.width, 0);
  EXPECT_EQ(downscale_emoji_canvas(canvas.px.data(), 0, 4, 16, &out), 0);
  EXPECT_EQ(downscale_emoji_canvas(nullptr, 4, 4, 16, &out), 0);
  EXPECT_EQ(downscale_emoji_canvas(canvas.px.data(), 4, 4, 16, nullptr), 0);
  // A width past what a bitmap can hold fails instead of overflowing.
  EXPECT_EQ(downscale_emoji_canvas(canvas.px.data(), 4, 1, INT32_MAX, &out), 0);
  EXPECT_EQ(out.pixels, nullptr);
}

struct CompositeCase {
  const char* what;
  Rgba canvas;  // R, G, B, A
  Rgba source;  // B, G, R, A as the strike holds it
  Rgba want;    // R, G, B, A
};

TEST(EmojiComposite, BlendsPremultipliedBgraOverTheCanvasAndSaturates) {
  const CompositeCase cases[] = {
      {"opaque over empty", {0, 0, 0, 0}, {10, 20, 30, 255}, {30, 20, 10, 255}},
      {"transparent keeps the canvas", {40, 50, 60, 200}, {0, 0, 0, 0}, {40, 50, 60, 200}},
      {"half over opaque", {200, 100, 0, 255}, {0, 0, 64, 128}, {99 + 64, 49, 0, 255}},
      {"colour above alpha saturates", {255, 255, 255, 255}, {250, 250, 250, 10}, {255, 255, 255, 255}},
  };
  for (const CompositeCase& c : cases) {
    Canvas canvas(1, 1, c.canvas);
    const uint8_t src[4] = {c.source[0], c.source[1], c.source[2], c.source[3]};
    composite_bgra_glyph(canvas.px.data(), 1, 1, BgraGlyph{src, 4, 1, 1}, 0, 0);
    EXPECT_EQ(canvas.at(0, 0), c.want) << c.what;
  }
}

TEST(EmojiComposite, PlacesRowsInOrderAndDropsWhatFallsOutside) {
  // A 2 x 2 strike stored bottom-up: memory row 0 is the bottom row.
  const uint8_t bottom_up[2 * 8] = {0, 0, 3, 255, 0, 0, 4, 255,   // bottom: R 3, 4
                                    0, 0, 1, 255, 0, 0, 2, 255};  // top: R 1, 2
  const BgraGlyph glyph{bottom_up + 8, -8, 2, 2};
  Canvas canvas(3, 3);
  composite_bgra_glyph(canvas.px.data(), 3, 3, glyph, 1, 1);
  EXPECT_EQ(canvas.at(1, 1)[0], 1);
  EXPECT_EQ(canvas.at(2, 1)[0], 2);
  EXPECT_EQ(canvas.at(1, 2)[0], 3);
  EXPECT_EQ(canvas.at(2, 2)[0], 4);
  EXPECT_EQ(canvas.at(0, 0)[3], 0);
  Canvas edge(2, 2);
  composite_bgra_glyph(edge.px.data(), 2, 2, glyph, -1, 1);  // left column and bottom row fall off
  EXPECT_EQ(edge.at(0, 1), (Rgba{2, 0, 0, 255}));
  EXPECT_EQ(edge.at(1, 1)[3], 0);
  EXPECT_EQ(edge.at(0, 0)[3], 0);
}

}  // namespace
