// End-to-end pictures: test images run field by field under the frame driver
// and drawn by the journal replay, checked by pixels and by the CRC of the
// expected picture.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/checksum/checksum.h"
#include "runtime/console/journal_render.h"
#include "runtime/console/snes.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

// The images' palette (fd_common.inc): backdrop, then the eight bar colours.
const uint16_t kPalette[9] = {0x2884, 0x001F, 0x03E0, 0x7C00, 0x03FF, 0x7FE0, 0x7C1F, 0x7FFF, 0x4210};

uint32_t bar_colour(int bg_x) { return fd::rgb_of(kPalette[((bg_x & 255) / 32) + 1]); }

// CRC of a picture given pixel by pixel, as fd::picture_crc counts it.
uint32_t expected_crc(const std::function<uint32_t(int x, int row)>& f) {
  std::vector<uint32_t> p((size_t)fd::kWidth * fd::kHeight);
  for (int row = 0; row < fd::kHeight; row++)
    for (int x = 0; x < fd::kWidth; x++) p[(size_t)row * fd::kWidth + x] = f(x, row);
  return crc32_buffer(p.data(), p.size() * 4);
}

// The first pixel that differs, for a readable failure.
std::string first_difference(const std::function<uint32_t(int x, int row)>& f) {
  for (int row = 0; row < fd::kHeight; row++)
    for (int x = 0; x < fd::kWidth; x++)
      if (fd::pixel(x, row) != f(x, row)) {
        char b[96];
        snprintf(b, sizeof b, "first difference at x=%d row=%d: %06X, expected %06X", x, row, fd::pixel(x, row),
                 f(x, row));
        return b;
      }
  return "identical";
}

void expect_picture(const std::function<uint32_t(int x, int row)>& f) {
  EXPECT_EQ(fd::picture_crc(), expected_crc(f)) << first_difference(f);
}

// The driver's paths: the default one, the beam-exact one, and the APU
// master-clock mode, which the unset switches follow (beam-exact path,
// reset clock, DRAM refresh at its beam position, short lines).
struct Path {
  const char* name;
  const char* beam_exact;
  const char* apu_master_clock;
};
const Path kPaths[] = {{"Default", "0", nullptr}, {"BeamExact", "1", nullptr}, {"MasterClock", nullptr, "1"}};
const char* const kSwitches[] = {"QUILLON_BEAM_EXACT", "QUILLON_RESET_CLOCK", "QUILLON_IRQ_AS_SLICE",
                                 "QUILLON_APU_MASTER_CLOCK", "QUILLON_SHORT_LINE", "QUILLON_REFRESH_AT_BEAM"};

class FramePictureTest : public ::testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    for (const char* v : kSwitches) fd::set_env(v, nullptr);
    fd::set_env("QUILLON_BEAM_EXACT", GetParam().beam_exact);
    fd::set_env("QUILLON_APU_MASTER_CLOCK", GetParam().apu_master_clock);
    frame_driver_stale_field = 0;
  }
  void TearDown() override {
    fd::stop();
    for (const char* v : kSwitches) fd::set_env(v, nullptr);
  }
  void run(const char* name, int fields, uint16_t pad = 0) {
    std::vector<uint8_t> rom = fd::image(name);
    ASSERT_FALSE(rom.empty()) << name;
    ASSERT_TRUE(fd::start(rom));
    for (int i = 0; i < fields; i++) fd::field(pad);
    fd::render();
    EXPECT_EQ(frame_driver_stale_field, 0);
  }
};

TEST_P(FramePictureTest, ColourBarsByDma) {
  run("fd_bars", 4);
  for (int b = 0; b < 8; b++)
    for (int row : {0, 111, 223}) EXPECT_EQ(fd::pixel(b * 32 + 16, row), fd::rgb_of(kPalette[b + 1])) << b;
  expect_picture([](int x, int) { return bar_colour(x); });
  // The same picture again on the next field: the upload repeats every field.
  fd::field();
  fd::render();
  expect_picture([](int x, int) { return bar_colour(x); });
}

TEST_P(FramePictureTest, HdmaGradient) {
  run("fd_hdma", 4);
  // Line L shows the colour HDMA wrote on line L - 1: row r shows entry r.
  auto grad = [](int i) { return fd::rgb_of((uint16_t)((31 - i / 8) | ((i / 8) << 10))); };
  for (int row : {0, 1, 100, 223}) EXPECT_EQ(fd::pixel(128, row), grad(row)) << row;
  expect_picture([&](int, int row) { return grad(row); });
}

TEST_P(FramePictureTest, SplitScrollAtLine100ByIrq) {
  run("fd_split", 4);
  // The IRQ handler's scroll write on line 100 shows from line 101 (row 100).
  auto split = [](int x, int row) { return bar_colour(row < 100 ? x : x + 64); };
  EXPECT_EQ(fd::pixel(16, 99), bar_colour(16));
  EXPECT_EQ(fd::pixel(16, 100), bar_colour(16 + 64));
  expect_picture(split);
  EXPECT_EQ(fd::wram16(0x14), 4) << "one IRQ per field";
}

TEST_P(FramePictureTest, AutoJoypadWordAsSquares) {
  // No pad holds opposite directions: the ports drop such pairs.
  const uint16_t pads[] = {0x0000, 0x0001, 0x0F5F, 0x0AA5, 0x0800};
  for (uint16_t pad : pads) {
    SCOPED_TRACE(testing::Message() << "pad " << std::hex << pad);
    run("fd_joypad", 3, pad);
    // Square i (16 pixels apart, map row 4) shows pad bit i: B first, then
    // Y, Select, Start, Up, Down, Left, Right, A, X, L, R; the four low
    // bits of JOY1 read 0.
    auto squares = [&](int x, int row) -> uint32_t {
      const int map_row = (row + 1) / 8;  // row r is line r + 1
      if (map_row != 4 || (x / 8) % 2) return fd::rgb_of(kPalette[0]);
      const int i = x / 16;
      const bool on = i < 12 && (pad >> i & 1);
      return fd::rgb_of(kPalette[on ? 2 : 1]);
    };
    for (int i = 0; i < 16; i++) EXPECT_EQ(fd::pixel(i * 16 + 4, 35), squares(i * 16 + 4, 35)) << i;
    expect_picture(squares);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, FramePictureTest, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
