// The line capture on the whole machine: the mode-7 floor image (mode 1 to
// line 99, a perspective floor by HDMA from line 100) run by the frame
// driver, its fields drawn by the journal replay into a capture of 224
// lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/console/ppu/line_capture.h"
#include "runtime/console/snes.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

class CaptureImage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream f(MODE7_FLOOR_IMAGE, std::ios::binary);
    const std::vector<uint8_t> rom{std::istreambuf_iterator<char>(f), {}};
    ASSERT_TRUE(fd::start(rom)) << MODE7_FLOOR_IMAGE;
    capture = line_capture_create();
    ASSERT_TRUE(line_capture_attach(capture, g_snes->ppu, 224));
  }
  void TearDown() override {
    line_capture_free(capture);
    fd::stop();
  }
  LineCapture* capture = nullptr;
};

// What HDMA writes to M7A and M7D for line y.
double floor_scale(int y) { return y < 100 ? 256 : std::floor(16384.0 / (y - 36)); }

TEST_F(CaptureImage, EveryFieldLeavesAFittedHistoryOfThePicture) {
  for (int field = 0; field < 4; field++) {
    fd::field();
    fd::render();
    if (field == 0) continue;  // the first field turns the picture on
    SCOPED_TRACE(testing::Message() << "field " << field);
    LineHistory* h = line_capture_completed(capture);
    ASSERT_NE(h, nullptr);
    LineHistoryView view;
    ASSERT_TRUE(history_describe(h, &view));
    EXPECT_EQ(view.width, 256u);
    EXPECT_EQ(view.lines, 224u);
    EXPECT_EQ(view.snapshot_count, 1u) << "nothing writes VRAM while the picture shows";
    const std::vector<uint32_t>& picture = fd::picture();
    for (int y = 1; y <= 224; y++) {
      const HistoryLine& l = view.line[y - 1];
      ASSERT_EQ(l.kind, y < 100 ? HISTORY_DRAWN : HISTORY_MODE7_REGS) << "line " << y;
      ASSERT_EQ(std::memcmp(l.colour, &picture[(size_t)(y - 1) * 256], 1024), 0) << "line " << y;
      if (y < 100) continue;
      ASSERT_EQ(l.regs[0], floor_scale(y)) << "line " << y;
      ASSERT_EQ(l.regs[3], floor_scale(y)) << "line " << y;
      ASSERT_EQ(l.fit_mask, 0x09) << "line " << y;
      Mode7LineAffine a;
      ASSERT_TRUE(history_affine_at(h, y - 1, 0.5, &a));
      EXPECT_NEAR(a.uStep, l.regs[0], std::fmax(0.025 * l.regs[0], 2.0)) << "line " << y;
    }
    // The mode-1 lines show the bars, the floor its checkerboard.
    EXPECT_NE(picture[10 * 256 + 16], picture[10 * 256 + 48]);
    std::vector<uint32_t> rendered(256 * 224);
    ASSERT_TRUE(history_render(h, 1, 0, 0, 256, 224, rendered.data(), 256 * 4));
    EXPECT_EQ(std::memcmp(rendered.data(), picture.data(), rendered.size() * 4), 0);
  }
}

// A machine reset clears the capture's histories and keeps it attached.
TEST_F(CaptureImage, ResetClearsAndKeepsTheCapture) {
  for (int field = 0; field < 3; field++) {
    fd::field();
    fd::render();
  }
  ASSERT_NE(line_capture_completed(capture), nullptr);
  ppu_reset(g_snes->ppu);
  EXPECT_EQ(line_capture_completed(capture), nullptr);
  EXPECT_EQ(g_snes->ppu->line_capture, capture);
}

}  // namespace
