// frame_blender_blend: the entry with both forms, its refusals and its
// answer "true only when blended".
#include <gtest/gtest.h>

#include <vector>

#include "host/video/frame_blender.h"

namespace {

struct Blender {
  FrameBlender* b = frame_blender_create();
  ~Blender() { frame_blender_destroy(b); }
};

TEST(FrameBlenderBlend, AveragesEachByteAlike) {
  struct Case {
    uint8_t kept, fresh, shown;
  };
  for (const Case& c : {Case{0, 255, 127}, Case{255, 255, 255}, Case{0, 1, 0}, Case{255, 0, 127}}) {
    for (int byte = 0; byte < 4; byte++) {  // byte 3 is alpha
      Blender k;
      uint32_t p = (uint32_t)c.kept << (8 * byte);
      ASSERT_FALSE(frame_blender_blend(k.b, &p, 1, 1, 4, false));  // stored, not blended
      p = (uint32_t)c.fresh << (8 * byte);
      ASSERT_TRUE(frame_blender_blend(k.b, &p, 1, 1, 4, false));
      EXPECT_EQ(p, (uint32_t)c.shown << (8 * byte)) << (int)c.kept << " " << (int)c.fresh << " byte " << byte;
    }
  }
}

TEST(FrameBlenderBlend, SizeChangeAndRepeats) {
  Blender k;
  std::vector<uint32_t> p(4, 0x10101010);
  EXPECT_FALSE(frame_blender_blend(k.b, p.data(), 2, 2, 8, true));  // repeat before any picture
  EXPECT_EQ(p[0], 0x10101010u);
  EXPECT_FALSE(k.b->has_frame);
  EXPECT_FALSE(frame_blender_blend(k.b, p.data(), 2, 2, 8, false));
  p.assign(4, 0x30303030);
  EXPECT_FALSE(frame_blender_blend(k.b, p.data(), 4, 1, 16, false));  // another size: unblended
  EXPECT_EQ(p[0], 0x30303030u);

  // A repeat shows the blend of the field's first present and replaces nothing.
  p.assign(4, 0x50505050);
  EXPECT_TRUE(frame_blender_blend(k.b, p.data(), 4, 1, 16, false));
  EXPECT_EQ(p[0], 0x40404040u);
  for (int i = 0; i < 2; i++) {
    p.assign(4, 0x50505050);
    EXPECT_TRUE(frame_blender_blend(k.b, p.data(), 4, 1, 16, true));
    EXPECT_EQ(p[0], 0x40404040u);
  }
  p.assign(4, 0x70707070);
  EXPECT_TRUE(frame_blender_blend(k.b, p.data(), 4, 1, 16, false));
  EXPECT_EQ(p[0], 0x60606060u);
}

TEST(FrameBlenderBlend, StridesAndRefusals) {
  Blender k;
  // Two rows of two pixels, 3 pixels apart; the gap is never touched.
  std::vector<uint32_t> p = {0, 0, 0xAB, 0, 0, 0xAB};
  EXPECT_FALSE(frame_blender_blend(k.b, p.data(), 2, 2, 12, false));
  p = {0xFEFEFEFE, 0xFEFEFEFE, 0xAB, 0xFEFEFEFE, 0xFEFEFEFE, 0xAB};
  EXPECT_TRUE(frame_blender_blend(k.b, p.data(), 2, 2, 12, false));
  EXPECT_EQ(p, (std::vector<uint32_t>{0x7F7F7F7F, 0x7F7F7F7F, 0xAB, 0x7F7F7F7F, 0x7F7F7F7F, 0xAB}));

  const std::vector<uint32_t> before = p;
  EXPECT_FALSE(frame_blender_blend(k.b, p.data(), 2, 2, 7, false));  // stride below width x 4
  EXPECT_FALSE(frame_blender_blend(nullptr, p.data(), 2, 2, 12, false));
  EXPECT_FALSE(frame_blender_blend(k.b, nullptr, 2, 2, 12, false));
  EXPECT_FALSE(frame_blender_blend(k.b, p.data(), 0, 2, 12, false));
  EXPECT_FALSE(frame_blender_blend(k.b, p.data(), 2, 0, 12, true));
  EXPECT_EQ(p, before);
}

// Wide rows take the four-pixel path with a tail; every pixel must still be
// the byte average of the two fields, in both forms.
TEST(FrameBlenderBlend, WideRowsMatchThePixelRule) {
  const int32_t width = 13, height = 3, stride_px = 16;
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 4; round++) {
    Blender k;
    std::vector<uint32_t> first(stride_px * height), second(stride_px * height);
    for (uint32_t& v : first) v = next();
    for (uint32_t& v : second) v = next();
    std::vector<uint32_t> p = first;
    ASSERT_FALSE(frame_blender_blend(k.b, p.data(), width, height, stride_px * 4, false));
    p = second;
    ASSERT_TRUE(frame_blender_blend(k.b, p.data(), width, height, stride_px * 4, false));
    std::vector<uint32_t> repeat = second;
    ASSERT_TRUE(frame_blender_blend(k.b, repeat.data(), width, height, stride_px * 4, true));
    for (int32_t y = 0; y < height; y++) {
      for (int32_t x = 0; x < stride_px; x++) {
        const size_t i = (size_t)y * stride_px + x;
        const uint32_t want = x < width ? frame_blend_pixel(first[i], second[i]) : second[i];
        ASSERT_EQ(p[i], want) << x << "," << y;
        ASSERT_EQ(repeat[i], want) << x << "," << y;
      }
    }
  }
}

}  // namespace
