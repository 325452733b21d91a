// The frame analyser on small flat and patterned pictures.
#include "gpu/presenter/frame_analyser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Analyser {
  FrameAnalyser* a = frame_analyser_create();
  ~Analyser() { frame_analyser_destroy(a); }
};

constexpr int kW = 8, kH = 4;

// A flat grey picture of the level with alpha 0x80; the shown level after
// processing.
uint32_t show(FrameAnalyser* a, uint8_t level, bool* softened = nullptr) {
  std::vector<uint32_t> p(kW * kH, 0x80000000u | level * 0x010101u);
  const bool s = frame_analyser_process(a, p.data(), kW, kH, kW * 4);
  if (softened) *softened = s;
  for (uint32_t px : p) EXPECT_EQ(px, p[0]);
  EXPECT_EQ(p[0] >> 24, 0x80u);  // byte 3 is the input's
  return p[0] & 0xFF;
}

TEST(FrameAnalyser, BlackThenWhiteStepsByTheThreshold) {
  Analyser k;
  ASSERT_EQ(frame_analyser_threshold(k.a), 12);
  bool softened = true;
  EXPECT_EQ(show(k.a, 0, &softened), 0u);
  EXPECT_FALSE(softened);
  EXPECT_EQ(show(k.a, 255, &softened), 11u);
  EXPECT_TRUE(softened);
  EXPECT_EQ(show(k.a, 255), 22u);
  EXPECT_EQ(show(k.a, 255, &softened), 255u);  // run above 1, no hold
  EXPECT_FALSE(softened);
  FrameAnalyserStats s;
  frame_analyser_stats(k.a, &s);
  EXPECT_EQ(s.analysed, 4u);
  EXPECT_EQ(s.softened, 2u);
  EXPECT_EQ(s.flashes, 0u);
  EXPECT_EQ(s.largest_change, 255u);
  EXPECT_EQ(s.hold_active, 0u);
}

TEST(FrameAnalyser, AReversalCountsOneFlashAndHoldsSoftening) {
  Analyser k;
  show(k.a, 255);
  EXPECT_EQ(show(k.a, 0), 243u);  // 255 + (-255 x 12 >> 8), rounded down
  show(k.a, 255);
  EXPECT_EQ(k.a->hold, 44);
  FrameAnalyserStats s;
  frame_analyser_stats(k.a, &s);
  EXPECT_EQ(s.flashes, 1u);
  EXPECT_EQ(s.hold_active, 1u);
  // While the hold lasts, softening goes on past two pictures in a row.
  for (int i = 0; i < 4; i++) {
    bool softened = false;
    show(k.a, 0, &softened);
    EXPECT_TRUE(softened) << i;
  }
  frame_analyser_reset(k.a);
  EXPECT_EQ(k.a->hold, 0);
  frame_analyser_stats(k.a, &s);
  EXPECT_EQ(s.flashes, 1u);  // counters stay
}

TEST(FrameAnalyser, Refusals) {
  Analyser k;
  std::vector<uint32_t> p(kW * kH, 0xFFFFFFFFu);
  EXPECT_FALSE(frame_analyser_process(nullptr, p.data(), kW, kH, kW * 4));
  EXPECT_FALSE(frame_analyser_process(k.a, nullptr, kW, kH, kW * 4));
  EXPECT_FALSE(frame_analyser_process(k.a, p.data(), 0, kH, kW * 4));
  EXPECT_FALSE(frame_analyser_process(k.a, p.data(), kW, -1, kW * 4));
  EXPECT_FALSE(frame_analyser_process(k.a, p.data(), kW, kH, kW * 4 - 1));
  frame_analyser_set_threshold(k.a, 0);
  EXPECT_EQ(frame_analyser_threshold(k.a), 0);
  show(k.a, 0);
  EXPECT_EQ(show(k.a, 255), 255u);
  FrameAnalyserStats s;
  frame_analyser_stats(k.a, &s);
  EXPECT_EQ(s.analysed, 0u);
  frame_analyser_set_threshold(k.a, 300);
  EXPECT_EQ(frame_analyser_threshold(k.a), 255);
  frame_analyser_set_threshold(k.a, -4);
  EXPECT_EQ(frame_analyser_threshold(k.a), 0);
  EXPECT_EQ(frame_analyser_threshold(nullptr), 0);
  frame_analyser_stats(nullptr, &s);
  EXPECT_EQ(s.analysed, 0u);
  frame_analyser_stats(k.a, nullptr);
  EXPECT_EQ(sizeof(FrameAnalyserStats), 32u);
}

TEST(FrameAverage, SamplesEveryFourthColumnOfEveryOtherRow) {
  // 7 wide, 3 rows with a stride of 9 pixels: samples at x = 0, 4 of rows
  // 0 and 2; everything else holds a value that would show.
  const int w = 7, h = 3, stride = 9;
  std::vector<uint32_t> p((size_t)stride * h, 0x00FFFFFFu);
  p[0] = 0x00030201;
  p[4] = 0x00070605;
  p[2 * stride] = 0x00000000;
  p[2 * stride + 4] = 0x00040404;
  int32_t avg[3];
  frame_average(p.data(), w, h, stride * 4, avg);
  EXPECT_EQ(avg[0], (1 + 5 + 0 + 4) / 4);
  EXPECT_EQ(avg[1], (2 + 6 + 0 + 4) / 4);
  EXPECT_EQ(avg[2], (3 + 7 + 0 + 4) / 4);
  frame_average(p.data(), 0, 0, 0, avg);  // no samples: divisor 1
  EXPECT_EQ(avg[0], 0);
}

}  // namespace
