// The program runs the recompiled game natively: vornhollow boots the game
// listing's image with a boot stub in its unused space that calls entries of
// several units (software and hardware multiply, a work-RAM copy, a ROM table
// look-up, two routines whose PLP gives P back, one that returns at other
// widths), and the work RAM it leaves equals that of the same image with
// native calls switched off (QUILLON_LLE_BOUNCE=0: the boot stub runs only in
// scheduled runs, so nothing else calls native code).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/host/loop/entry_test_util.h"

namespace {

struct ProgramRun {
  ChildResult child;
  std::string wram;
  unsigned long long native_dispatches = ~0ull, tier_downs = ~0ull, interpreted_instructions = 0;
};

class NativeProgram : public HostTempDir {
 protected:
  ProgramRun run(const char* name, bool native) {
    write(path("t.ini"), entry_test_config());
    write(path("boot.script"), "until 1E7F == A5 300\ndump " + std::string(name) + "\nquit\n");
    ProgramRun r;
    r.child = run_child(VORNHOLLOW_EXE, {"--config", "t.ini", "--script", "boot.script", NATIVE_BOOT_IMAGE}, dir_,
                        {{"QUILLON_RUN_FRAMES", "600"},
                         {"QUILLON_DUMP_DIR", dir_.c_str()},
                         {"QUILLON_LLE_BOUNCE", native ? nullptr : "0"},
                         {"ASAN_OPTIONS", "detect_leaks=0"}});
    r.wram = read(path(std::string(name) + ".wram.bin"));
    const size_t at = r.child.err.find("{\"quillon_execution\":");
    if (at != std::string::npos) {
      const std::string line = r.child.err.substr(at, r.child.err.find('\n', at) - at);
      auto field = [&](const char* key, unsigned long long* v) {
        const size_t k = line.find(std::string("\"") + key + "\":");
        if (k != std::string::npos) std::sscanf(line.c_str() + k + std::string(key).size() + 3, "%llu", v);
      };
      field("native_dispatches", &r.native_dispatches);
      field("tier_downs", &r.tier_downs);
      field("interpreted_instructions", &r.interpreted_instructions);
    }
    return r;
  }
  static uint16_t word(const std::string& m, size_t at) { return (uint16_t)((uint8_t)m[at] | (uint8_t)m[at + 1] << 8); }
};

TEST_F(NativeProgram, RunsTheGameCodeNativelyWithTheInterpretersResults) {
  const ProgramRun native = run("native", true);
  ASSERT_EQ(native.child.status, 0) << native.child.out << native.child.err;
  EXPECT_NE(native.child.err.find("recompiled functions: 828 of 828 match this image; 0 run in the interpreter"),
            std::string::npos)
      << native.child.err;
  EXPECT_NE(native.child.out.find("until 01E7F ok"), std::string::npos) << native.child.out;
  ASSERT_EQ(native.wram.size(), 131072u) << native.child.out;
  // Nine calls reach native bodies. They run under the interpreter's own
  // run, so the multiply's store to $4203 yields to it there instead of
  // tiering down; no width check fails, so no tier-down is counted.
  EXPECT_GE(native.native_dispatches, 9u) << native.child.err;
  EXPECT_EQ(native.tier_downs, 0u) << native.child.err;

  const ProgramRun interpreted = run("interpreted", false);
  ASSERT_EQ(interpreted.child.status, 0) << interpreted.child.out << interpreted.child.err;
  ASSERT_EQ(interpreted.wram.size(), 131072u) << interpreted.child.out;
  EXPECT_EQ(interpreted.native_dispatches, 0u) << interpreted.child.err;
  EXPECT_EQ(interpreted.tier_downs, 0u) << interpreted.child.err;
  EXPECT_GT(interpreted.interpreted_instructions, native.interpreted_instructions);

  // The results the stub stored, and the rest of work RAM, agree.
  const std::string& w = native.wram;
  EXPECT_EQ((uint32_t)word(w, 0x1E02) << 16 | word(w, 0x1E00), 0x1234u * 0x0567u);
  EXPECT_EQ(word(w, 0x1E04), 0x12 * 0x34);
  EXPECT_EQ((uint8_t)w[0x1E08], 0x03);
  EXPECT_EQ((uint8_t)w[0x1E0A], 0x2D);
  EXPECT_EQ((uint8_t)w[0x1E0B] & 0x30, 0x20) << "M1X0 back after $B908's PLP";
  EXPECT_EQ((uint8_t)w[0x1E0C], 0x2C);
  EXPECT_EQ((uint8_t)w[0x1E0D] & 0x30, 0x00) << "M0X0 back after $B912's PLP";
  EXPECT_EQ(word(w, 0x1E0E), 0x0015);
  EXPECT_EQ((uint8_t)w[0x1E10] & 0x30, 0x20) << "$01:8320 returns with M = 1";
  EXPECT_EQ((uint8_t)w[0x1E11] & 0x30, 0x00) << "$02:D0FE's PLP gives M0X0 back";
  EXPECT_EQ((uint8_t)w[0x0A84], 0x01);
  for (unsigned i = 0; i < 0x40; i += 2) EXPECT_EQ(word(w, 0x1D00 + i), (uint16_t)(i ^ 0xA55A)) << i;
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < w.size(); i++)
    if (w[i] != interpreted.wram[i] && differ++ == 0) first = i;
  EXPECT_EQ(differ, 0u) << "work RAM differs first at $" << std::hex << first;
}

}  // namespace
