// The run-time check of every generated function against the loaded image,
// on the fixture program: with the image as assembled every function runs
// natively; with one code byte changed exactly the functions that embody it
// (the routine and the copy inlined into another) are marked off, hand over
// at their entries and end as the interpreter-only run does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/recomp_check.h"
#include "tests/game/harness.h"
#include "tests/runtime/exec/bridge/bridge_test_machine.h"

namespace {

using namespace harness;

int mapped(uint32_t a24) {
  const uint8_t* p = guest_rom_ptr(a24);
  return p ? *p : -1;
}

// $8972 is the operand of `STA $30` of the routine $8970, which the function
// of $8960 copies in at its inline site.
constexpr uint32_t kChanged = 0x008972;
void change_byte() { set_rom(kChanged, {0x32}); }

std::vector<std::string> marked_off() {
  std::vector<std::string> off;
  for (uint32_t u = 0; u < recomp_main_check_count; u++)
    for (uint32_t i = 0; i < recomp_main_checks[u].function_count; i++)
      if (!recomp_main_checks[u].functions[i].on) off.push_back(recomp_main_checks[u].functions[i].name);
  return off;
}

struct ImageCheck : ::testing::Test {
  void TearDown() override {
    recomp_image_check_clear();
    unsetenv("QUILLON_VERBOSE");
  }
};

TEST_F(ImageCheck, TheAssembledImageMarksNothingOff) {
  machine_reset(FIXTURE_IMAGE);
  testing::internal::CaptureStderr();
  RecompCheckResult r = recomp_image_check(mapped);
  std::string line = testing::internal::GetCapturedStderr();
  EXPECT_GT(r.functions, 20u);
  EXPECT_EQ(r.off, 0u);
  EXPECT_TRUE(marked_off().empty());
  EXPECT_NE(line.find("recompiled functions: " + std::to_string(r.functions) + " of " +
                      std::to_string(r.functions) + " match this image; 0 run in the interpreter"),
            std::string::npos)
      << line;
}

TEST_F(ImageCheck, AChangedByteMarksOffExactlyTheFunctionsThatEmbodyIt) {
  machine_reset(FIXTURE_IMAGE);
  change_byte();
  setenv("QUILLON_VERBOSE", "1", 1);
  testing::internal::CaptureStderr();
  RecompCheckResult r = recomp_image_check(mapped);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(marked_off(), (std::vector<std::string>{"bank_00_8960_M0X0", "bank_00_8970_M0X0"}));
  EXPECT_EQ(r.off, 2u);
  EXPECT_NE(out.find(std::to_string(r.functions - 2) + " of " + std::to_string(r.functions) +
                     " match this image; 2 run in the interpreter"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("bank_00_8960_M0X0 runs in the interpreter: first mismatch at $00:8972"), std::string::npos)
      << out;
  EXPECT_EQ(*recomp_fn_flag("bank_00_8940_M0X0"), 1);
  EXPECT_EQ(*recomp_fn_flag("a function of no table"), 1);

  // Called through the stub or directly, either function hands over at its
  // own entry and the guest ends as in the interpreter-only run; an
  // unchanged function still runs natively.
  std::vector<Scenario> s;
  for (uint32_t entry : {0x008960u, 0x008970u}) {
    s.push_back({"marked off", entry, false, 0x00, [] { change_byte(); set_regs(0x0041, 0, 0); }});
    s.back().tier = entry;
  }
  s.push_back({"still native", 0x008940, false, 0x00, [] { change_byte(); }});
  s.back().tier = 0x008945;
  check_all(FIXTURE_IMAGE, s, 2);
}

}  // namespace
