// Thumbnail sampling: the half-size path and the general one pick the same
// pixels as the nearest-sample rule, with an opaque alpha byte.
#include <gtest/gtest.h>

#include <vector>

#include "host/base/picture_sample.h"

namespace {

TEST(PictureSample, EverySizeTakesTheNearestSourcePixelOpaque) {
  struct Case {
    int32_t out_w, out_h, w, h;
  };
  const Case cases[] = {
      {128, 112, 256, 224},  // the native picture halved
      {5, 3, 10, 6},         // halved, a width off the four-pixel step
      {128, 112, 512, 448},  // a quarter
      {128, 112, 512, 224},  // hi-res width
      {7, 5, 3, 2},          // larger than the source
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> src((size_t)c.w * c.h);
    for (size_t i = 0; i < src.size(); i++) src[i] = (uint32_t)(i * 0x9E3779B9u) & 0x00FFFFFFu;
    std::vector<uint32_t> out((size_t)c.out_w * c.out_h + 1, 0x12345678u);
    picture_sample_opaque(out.data(), c.out_w, c.out_h, src.data(), c.w, c.h);
    for (int32_t y = 0; y < c.out_h; y++)
      for (int32_t x = 0; x < c.out_w; x++) {
        const uint32_t expect = src[(size_t)(y * c.h / c.out_h) * c.w + x * c.w / c.out_w] | 0xFF000000u;
        ASSERT_EQ(out[(size_t)y * c.out_w + x], expect) << c.w << "x" << c.h << " at " << x << "," << y;
      }
    EXPECT_EQ(out.back(), 0x12345678u) << "wrote past the thumbnail";
  }
}

}  // namespace
