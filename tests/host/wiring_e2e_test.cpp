// The host wired to the real machine, as a process: player 3's scripted
// press reaches the third pad through a multitap, and the state trace
// writes one line per field with the CRC-32 of work RAM.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"
#include "tests/host/loop/entry_test_util.h"

namespace {

class WiringE2E : public HostTempDir {};

bool frame_is(const std::string& png, uint8_t r, uint8_t g, uint8_t b) {
  uint32_t w = 0, h = 0;
  const std::string rgb = entry_png_rgb(png, &w, &h);
  if (w != 256 || h != 224 || rgb.size() != 256u * 224u * 3u) return false;
  for (size_t i = 0; i < rgb.size(); i += 3)
    if ((uint8_t)rgb[i] != r || (uint8_t)rgb[i + 1] != g || (uint8_t)rgb[i + 2] != b) return false;
  return true;
}

// Without the multitap only the two plain ports exist, so player 3's press
// goes nowhere; with it the third pad holds A from field 60 on.
TEST_F(WiringE2E, PlayerThreeReachesTheMultitap) {
  write(path("t.ini"), entry_test_config());
  write(path("s.txt"), "60 3:A\n");
  const struct {
    const char* multitap;
    bool green;
  } cases[] = {{"off", false}, {"port2", true}};
  for (const auto& c : cases) {
    const std::string out = std::string("d_") + c.multitap;
    const ChildResult r = run_child(WIRING_HOST_EXE,
                                    {"--config", "t.ini", "--capture-out", out, "--input-script", "s.txt",
                                     "--capture-size", "256x224", "--exit-at-frame", "70", WIRING_PADS_IMAGE},
                                    dir_, {{"SNES_MULTITAP", c.multitap}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(frame_is(read(path(out + "/frame_000059.png")), 0, 0, 255)) << c.multitap;
    const bool green = frame_is(read(path(out + "/frame_000065.png")), 0, 255, 0);
    const bool blue = frame_is(read(path(out + "/frame_000065.png")), 0, 0, 255);
    EXPECT_EQ(green, c.green) << c.multitap;
    EXPECT_EQ(blue, !c.green) << c.multitap;
  }
}

uint32_t hex(const std::string& s) { return (uint32_t)std::stoul(s, nullptr, 16); }

TEST_F(WiringE2E, StateTraceLinePerFieldFromTheStartFrame) {
  write(path("t.ini"), entry_test_config());
  const ChildResult r = run_child(WIRING_HOST_EXE,
                                  {"--config", "t.ini", "--framedump", "fd", "--capture-size", "256x224",
                                   "--capture-wav", "a.wav", "--exit-at-frame", "20", WIRING_PADS_IMAGE},
                                  dir_, {{"QUILLON_STATE_TRACE", "trace.csv"}, {"QUILLON_STATE_TRACE_START_FRAME", "5"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::istringstream in(read(path("trace.csv")));
  std::string line;
  uint32_t want_frame = 5;
  std::vector<uint32_t> crcs;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ls(line);
    for (std::string part; std::getline(ls, part, ',');) f.push_back(part);
    ASSERT_EQ(f.size(), 10u) << line;
    // Widths of the format: 8 hex digits of CRC, 4 per 16-bit register, 2
    // per byte.
    const size_t widths[] = {0, 8, 4, 4, 4, 4, 4, 2, 2, 2};
    for (size_t i = 1; i < f.size(); i++) EXPECT_EQ(f[i].size(), widths[i]) << line;
    EXPECT_EQ(std::stoul(f[0]), want_frame) << line;
    // Between fields the program waits in its main loop: stack, direct
    // page and banks as the reset code left them, 8-bit A.
    EXPECT_EQ(f[5], "01ff") << line;
    EXPECT_EQ(f[6], "0000") << line;
    EXPECT_EQ(f[7], "00") << line;
    EXPECT_EQ(f[8], "00") << line;
    EXPECT_EQ(hex(f[9]) & 0x20u, 0x20u) << line;
    // The CRC is that of the field's work RAM as the frame dump saw it (the
    // dump names a field by the machine's frame number before it ran).
    char name[64];
    snprintf(name, sizeof name, "fd/frame_%06u_wram.bin", want_frame - 1);
    const std::string wram = read(path(name));
    ASSERT_EQ(wram.size(), 131072u) << name;
    EXPECT_EQ(hex(f[1]), crc32_buffer(wram.data(), wram.size())) << line;
    crcs.push_back(hex(f[1]));
    want_frame++;
  }
  EXPECT_EQ(want_frame, 21u);
  // The field counter in work RAM moves the CRC every field.
  for (size_t i = 1; i < crcs.size(); i++) EXPECT_NE(crcs[i], crcs[i - 1]) << i;
}

}  // namespace
