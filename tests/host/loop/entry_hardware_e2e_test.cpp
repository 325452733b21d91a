// host-test on the real machine with images that need more of the hardware
// than a plain picture: the coprocessor boards that run, and hi-res and
// interlaced fields captured at 512 x 448.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/loop/entry_test_util.h"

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

// An image without a coprocessor says nothing of one (the refusal of a
// board whose chip is missing: entry_exit_status_test.cpp, over a fake
// machine, since every chip is built).
TEST_F(HardwareE2E, PlainImageNamesNoCoprocessor) {
  const ChildResult plain = capture(image("entry_capture"), 2);
  EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_EQ(plain.out.find("coprocessor"), std::string::npos) << plain.out;
  EXPECT_EQ(plain.err.find("coprocessor"), std::string::npos) << plain.err;
}

// A SuperFX board runs: no line about a coprocessor, and the capture ends
// normally.
TEST_F(HardwareE2E, SuperFxBoardRuns) {
  const ChildResult r = capture(image("superfx_board"), 10);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("coprocessor"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("coprocessor"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("capture: "), std::string::npos) << r.out;
}

#ifdef SUPERFX_STOP_IMAGE
// The frame dump lists the GSU's runs: one line per field's run of
// superfx_stop.s, each costing the same; a LoROM board writes no such file.
// The image's NMIs, and so its runs, start with the second field.
TEST_F(HardwareE2E, FrameDumpListsTheGsuRuns) {
  write(path("s.txt"), "wait 11\ndump s\nquit\n");
  for (const char* image : {SUPERFX_STOP_IMAGE, SUPERFX_LOROM_IMAGE}) {
    SCOPED_TRACE(image);
    std::filesystem::remove_all(path("dumps"));
    std::filesystem::create_directory(path("dumps"));
    const ChildResult r = run_child(HOST_TEST_EXE,
                                    {"--config", "t.ini", "--capture-out", "d", "--capture-size", "256x224",
                                     "--script", "s.txt", image},
                                    dir_, {{"QUILLON_DUMP_DIR", "dumps"}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(" dump s ok\n"), std::string::npos) << r.out;
    if (std::string(image) == SUPERFX_LOROM_IMAGE) {
      EXPECT_FALSE(std::filesystem::exists(path("dumps/s.gsu.tsv")));
      continue;
    }
    std::istringstream in(read(path("dumps/s.gsu.tsv")));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "# start_master\tstop_master\tclocks\tpc24");
    int lines = 0;
    long long first_cost = -2;
    while (std::getline(in, line)) {
      unsigned long long start = 0, stop = 0;
      long long cost = 0;
      char pc[16] = {};
      ASSERT_EQ(sscanf(line.c_str(), "%llu\t%llu\t%lld\t%15s", &start, &stop, &cost, pc), 4) << line;
      EXPECT_GT(stop, start) << line;
      if (first_cost == -2) first_cost = cost;
      EXPECT_EQ(cost, first_cost) << line;
      EXPECT_STREQ(pc, "018000");
      lines++;
    }
    EXPECT_EQ(lines, 10);
  }
}
#endif

#ifdef DSP1_CMDS_IMAGE
// A DSP-1 board runs: no line about a missing chip, and the capture ends
// normally.
TEST_F(HardwareE2E, Dsp1BoardRuns) {
  const ChildResult r = capture(DSP1_CMDS_IMAGE, 10);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("This image needs the"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("capture: "), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("[dsp1] implementation=HLE (build-fixed)\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("HLE stopped"), std::string::npos) << r.err;
}
#endif

#ifdef SA1_BASIC_IMAGE
// An SA-1 board runs too.
TEST_F(HardwareE2E, Sa1BoardRuns) {
  const ChildResult r = capture(SA1_BASIC_IMAGE, 10);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("This image needs the"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("capture: "), std::string::npos) << r.out;
}
#endif

#ifdef SDD1_DMA_IMAGE
// An S-DD1 board runs too.
TEST_F(HardwareE2E, Sdd1BoardRuns) {
  const ChildResult r = capture(SDD1_DMA_IMAGE, 10);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("This image needs the"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("capture: "), std::string::npos) << r.out;
}
#endif

#ifdef CX4_VECTORS_IMAGE
// And a Cx4 board.
TEST_F(HardwareE2E, Cx4BoardRuns) {
  const ChildResult r = capture(CX4_VECTORS_IMAGE, 10);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("This image needs the"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("capture: "), std::string::npos) << r.out;
}
#endif

// The colours of the image's palette as the capture writes them.
struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

// Pseudo-hires, mode 5 and mode 5 interlaced (roms/hires_capture.s), each
// captured at 512 x 448: the picture is 512 wide with the two columns of
// each pair apart, and the interlaced one holds both fields' rows.
TEST_F(HardwareE2E, HiresAndInterlacedPicturesReachTheCapture) {
  write(path("t.ini"), std::string(entry_test_config()) + "[Graphics]\nLinearFiltering = 0\n");
  const ChildResult r = capture(image("hires_capture"), 90, "512x448", "d");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("capture: 90 frames written"), std::string::npos) << r.out;
  struct Case {
    const char* what;
    int frame;
    Rgb even_column, odd_column;  // on even rows
    Rgb odd_row;                  // column 0 of odd rows
  } cases[] = {
      {"pseudo-hires", 20, kGreen, kRed, kGreen},
      {"mode 5", 50, kBlue, kYellow, kBlue},
      {"mode 5 interlaced, first field", 80, kBlue, kBlue, kYellow},
      {"mode 5 interlaced, second field", 81, kBlue, kBlue, kYellow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char name[64];
    snprintf(name, sizeof name, "d/frame_%06d.png", c.frame);
    uint32_t w = 0, h = 0;
    const std::string rgb = entry_png_rgb(read(path(name)), &w, &h);
    ASSERT_EQ(w, 512u);
    ASSERT_EQ(h, 448u);
    size_t wrong = 0;
    for (uint32_t y = 0; y < h; y++) {
      for (uint32_t x = 0; x < w; x++) {
        const size_t at = 3 * ((size_t)y * w + x);
        const Rgb got{(uint8_t)rgb[at], (uint8_t)rgb[at + 1], (uint8_t)rgb[at + 2]};
        const Rgb want = (y & 1) ? (c.odd_row == c.even_column ? (x & 1 ? c.odd_column : c.even_column) : c.odd_row)
                                 : (x & 1 ? c.odd_column : c.even_column);
        if (!(got == want) && wrong++ < 3)
          ADD_FAILURE() << "x " << x << " y " << y << " got " << int(got.r) << "," << int(got.g) << ","
                        << int(got.b);
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
  // Every field from the first drawn one on had hi-res lines.
  const size_t at = r.err.find("\"hires_compositions\":");
  ASSERT_NE(at, std::string::npos) << r.err;
  const int hires = std::atoi(r.err.c_str() + at + 21);
  EXPECT_GE(hires, 85);
  EXPECT_LE(hires, 90);
}

}  // namespace
