// host-test (the rebind host) on the joypad-squares image, one input held
// from field 10: which of the 16 squares are lit in the picture of field
// 30 (squares from JOY1 bit 15 down: B, Y, Select, Start, Up, Down, Left,
// Right, A, ...). Empty, with a test failure, when no picture came.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/host_test_util.h"
#include "tests/host/loop/entry_test_util.h"

constexpr int kJoypadSquareA = 8;

inline std::vector<bool> joypad_squares_lit(const std::string& host, const std::string& image, const std::string& dir,
                                            std::vector<std::pair<std::string, const char*>> press) {
  press.push_back({"SDL_VIDEODRIVER", nullptr});
  press.push_back({"QUILLON_NO_LAUNCHER", nullptr});
  press.push_back({"QUILLON_RUN_FRAMES", "34"});
  press.push_back({"QUILLON_SCREENSHOT", "shot.ppm"});
  press.push_back({"QUILLON_SCREENSHOT_FRAME", "30"});
  press.push_back({"REBIND_PRESS_FIELD", "10"});
  const std::string shot = dir + "/shot.ppm";
  std::remove(shot.c_str());
  const ChildResult r = run_child(host, {"--config", "config.ini", image}, dir, press);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string ppm = HostTempDir::read(shot);
  const std::string header = "P6\n256 224\n255\n";
  if (ppm.compare(0, header.size(), header) != 0 || ppm.size() < header.size() + 256 * 224 * 3) {
    ADD_FAILURE() << "no screenshot\n" << r.err;
    return {};
  }
  std::vector<bool> on;
  for (int i = 0; i < 16; ++i) {
    const size_t at = header.size() + ((size_t)35 * 256 + (size_t)(i * 16 + 4)) * 3;
    const int red = (uint8_t)ppm[at], green = (uint8_t)ppm[at + 1];
    EXPECT_TRUE((red > 128) != (green > 128)) << "square " << i << " is neither red nor green";
    on.push_back(green > 128);
  }
  return on;
}

// Only this square lit (-1: none).
inline std::vector<bool> only_square(int square) {
  std::vector<bool> v(16, false);
  if (square >= 0) v[(size_t)square] = true;
  return v;
}
