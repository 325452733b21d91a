// The mid-field palette change of an assembled test image, run by the
// machine and drawn through the register journal into the capture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"
#include "title/capture.h"

namespace {

TEST(CaptureImageTest, MidFieldCgramChangeThroughTheJournal) {
  unsetenv("VHLW_PPUDUMP");
  field_capture_reset_for_test();
  std::ifstream in(CAPTURE_CGRAM_IMAGE, std::ios::binary);
  const std::vector<uint8_t> rom{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(rom.empty());
  ASSERT_TRUE(fd::start(rom));
  for (int i = 0; i < 4; i++) fd::field();
  const FieldCapture* cap = field_capture_run(1);
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->visible_lines, 224u);
  EXPECT_EQ(cap->change_flags, CAPTURE_FLAG_CGRAM);
  EXPECT_EQ(cap->cgram[1], 0x7FFF);  // as of the last visible line
  EXPECT_EQ(field_capture_vram_copies(), 1u);
  fd::stop();
}

}  // namespace
