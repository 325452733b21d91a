// The message line's text in a screenshot (a BMP) taken at window scale 1,
// where the picture fills the window, sampled back at the picture's 256 x
// 224 pixels.
#pragma once

#include <string>

#include "tests/host/loop/entry_test_util.h"
#include "tests/host/ui/hud_reader.h"

inline std::string screenshot_message_line(const std::string& bmp) {
  if (bmp.size() <= 54u) return "no screenshot";
  const int32_t w = (int32_t)entry_le32(bmp, 18), h = (int32_t)entry_le32(bmp, 22);
  const uint32_t data = entry_le32(bmp, 10);
  const int32_t rows = h < 0 ? -h : h;
  if (w <= 0 || bmp.size() < data + (size_t)w * rows * 4) return "a screenshot too small";
  // Green of the window pixel nearest the centre of picture pixel (x, y).
  const auto green = [&](int x, int y) {
    const int wx = (int)((x + 0.5) * w / 256), wy = (int)((y + 0.5) * rows / 224);
    const int row = h < 0 ? wy : rows - 1 - wy;
    return (uint8_t)bmp[data + ((size_t)row * w + wx) * 4 + 1];
  };
  // Text, the box's 0x20 grey, or the black picture; edges blend.
  const auto ink = [&](int x, int y) {
    const int g = green(x, y);
    return g > 128 ? 1 : g > 10 ? 0 : -1;
  };
  return hud_joined(hud_read_box(256, 224, 4, 4, 1, 1, ink));
}
