// End to end: host-test in capture mode with run-ahead on the real machine.
// At depth 2 every shown field is the one two fields ahead, the sound and
// the machine's timeline are those of a run without it, and no snapshot
// fails (the size bound covers the real snapshot). The rewind ring measures
// the real state through its 2 MiB scratch.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "tests/host/loop/entry_test_util.h"

namespace {

class RunAheadE2E : public HostTempDir {
 protected:
  ChildResult run(const std::string& out, const char* depth) {
    write(path("t.ini"), entry_test_config());
    // A held from field 100: the picture changes with it, the input is
    // constant before and after.
    write(path("p.txt"), "100 1:A\n");
    write(path(out + ".txt"), "wait 300\ndump " + out + "\nquit\n");
    return run_child(HOST_TEST_EXE,
                     {"--config", "t.ini", "--capture-out", out, "--capture-wav", out + ".wav", "--capture-size",
                      "256x224", "--capture-from", "60", "--capture-to", "180", "--input-script", "p.txt",
                      "--script", out + ".txt", RUNAHEAD_E2E_IMAGE},
                     dir_, {{"QUILLON_RUNAHEAD", depth}, {"QUILLON_DUMP_DIR", "."}});
  }
  std::string png(const std::string& out, int frame) {
    char name[64];
    snprintf(name, sizeof name, "/frame_%06d.png", frame);
    uint32_t w = 0, h = 0;
    return entry_png_rgb(read(path(out + name)), &w, &h);
  }
};

TEST_F(RunAheadE2E, DepthTwoShowsTwoFieldsAheadWithTheSameSoundAndTimeline) {
  const ChildResult plain = run("plain", nullptr);
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  const ChildResult ahead = run("ahead", "2");
  ASSERT_EQ(ahead.status, 0) << ahead.out << ahead.err;
  EXPECT_NE(ahead.err.find("[runahead] 2 frame(s)\n"), std::string::npos) << ahead.err;
  EXPECT_NE(ahead.err.find("[runahead] snapshot buffer is "), std::string::npos) << ahead.err;
  EXPECT_EQ(ahead.err.find("disabling"), std::string::npos) << ahead.err;
  EXPECT_EQ(ahead.err.find("running normally"), std::string::npos) << ahead.err;
  EXPECT_EQ(plain.err.find("[runahead]"), std::string::npos) << plain.err;

  // Constant input over fields 60..99 and 100..180 (the press reaches the
  // picture a field later in both runs).
  int compared = 0;
  for (int n = 60; n + 2 <= 180; n++) {
    if (n >= 98 && n <= 101) continue;
    const std::string a = png("ahead", n), p = png("plain", n + 2);
    ASSERT_FALSE(a.empty()) << n;
    ASSERT_EQ(a, p) << "field " << n;
    ASSERT_NE(a, png("plain", n)) << "field " << n << " shows itself, not the one ahead";
    compared++;
  }
  EXPECT_GT(compared, 100);
  EXPECT_EQ(read(path("ahead.wav")), read(path("plain.wav")));
  for (const char* part : {".wram.bin", ".vram.bin"}) {
    const std::string a = read(path(std::string("ahead") + part));
    ASSERT_FALSE(a.empty()) << part;
    EXPECT_EQ(a, read(path(std::string("plain") + part))) << part;
  }

  // The ring's measured size: the whole state fits the 2 MiB scratch (a
  // state that outgrew it would never be measured or kept).
  const size_t at = plain.err.find("[snes_rewind] snapshot is ");
  ASSERT_NE(at, std::string::npos) << plain.err;
  const unsigned long size = strtoul(plain.err.c_str() + at + 26, nullptr, 10);
  EXPECT_GT(size, 1000000ul);
  EXPECT_LT(size, 2097152ul);
}

}  // namespace
