// host-test on the real machine with images that need more of the hardware
// than a plain picture: a board whose coprocessor this build lacks, and
// hi-res and interlaced fields captured at 512 x 448.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/entry_test_util.h"

namespace {

std::string image(const char* name) { return std::string(HW_IMAGE_DIR) + "/" + name + ".sfc"; }

class HardwareE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    write(path("t.ini"), entry_test_config());
  }
  ChildResult capture(const std::string& rom, int frames, const char* size = "256x224",
                      const char* png_dir = nullptr) {
    std::vector<std::string> args = {"--config", "t.ini", "--capture-wav", "a.wav", "--capture-size", size,
                                     "--exit-at-frame", std::to_string(frames)};
    if (png_dir) args.insert(args.end(), {"--capture-out", png_dir});
    args.push_back(rom);
    return run_child(HOST_TEST_EXE, args, dir_);
  }
};

constexpr const char* kSuperFxLine =
    "Warning! This image needs the SuperFX (GSU) coprocessor, which this build lacks; it cannot run.\n";

// The board needs a chip that is not built: one line at start-up says so,
// and a capture of it ends with status 1 before any field runs.
TEST_F(HardwareE2E, MissingCoprocessorIsNamedAndCaptureExitsOne) {
  const ChildResult r = capture(image("superfx_board"), 10);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const size_t at = r.out.find(kSuperFxLine);
  EXPECT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(kSuperFxLine, at + 1), std::string::npos) << "said once";
  EXPECT_EQ(r.out.find("capture: 10 frames written"), std::string::npos) << r.out;
  // An image without a coprocessor says nothing of the kind.
  const ChildResult plain = capture(image("entry_capture"), 2);
  EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_EQ(plain.out.find("coprocessor"), std::string::npos) << plain.out;
  EXPECT_EQ(plain.err.find("coprocessor"), std::string::npos) << plain.err;
}

}  // namespace
