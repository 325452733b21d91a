// The execution-mode report, each case in a child process since the report
// and the registry are once per process.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "runtime/exec/exec_mode.h"

namespace {

// A null argument removes the variable, so a value inherited from the parent cannot reach the
// child, while "" sets it to an empty string. Exit code 0 needs the second call to return 1; the
// code 2 of the refused cases has to come from inside the first call.
void report_in_child(const char* mode, const char* floor) {
  if (mode) setenv("QUILLON_EXECUTION_MODE", mode, 1);
  else unsetenv("QUILLON_EXECUTION_MODE");
  if (floor) setenv("QUILLON_FORCE_FLOOR", floor, 1);
  else unsetenv("QUILLON_FORCE_FLOOR");
  execution_mode();
  fprintf(stderr, "[second]");
  int again = execution_mode();  // prints nothing more
  fprintf(stderr, "[end]");
  exit(again == 1 ? 0 : 1);
}

// Nothing may stand between the two markers or after the last one, which shows that the second
// call stays silent.
const char kReport[] =
    "\\[execution_mode\\] path=hle build_profile=quick debug_rings=0 "
    "interpreter_fallback=linked optimized=allowed publishes=optimized registered=0\n"
    "\\[second\\]\\[end\\]$";
// Anchored at both ends: a refused child prints this line alone and never reaches the first
// marker.
const char kRetired[] =
    "^\\[execution_mode\\] runtime execution overrides are retired; build "
    "QUILLON_ENGINE_PATH=lle or qa-stop explicitly\n$";

TEST(ExecModeDeathTest, RetiredOverrides) {
  // This style runs the test binary anew for each death test, so the once-per-process state starts
  // fresh in every case.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // An empty value counts as unset for both variables, and so does a floor of "0". A floor of "1"
  // or "yes" is refused, as is the mode "lle".
  struct Case {
    const char* mode;
    const char* floor;
    bool refused;
  } cases[] = {{nullptr, nullptr, false}, {"", nullptr, false}, {nullptr, "0", false},
               {nullptr, "", false},      {"lle", nullptr, true}, {nullptr, "1", true},
               {"", "yes", true}};
  for (const Case& c : cases) {
    if (c.refused)
      EXPECT_EXIT(report_in_child(c.mode, c.floor), testing::ExitedWithCode(2), kRetired);
    else
      EXPECT_EXIT(report_in_child(c.mode, c.floor), testing::ExitedWithCode(0), kReport);
  }
}

void fallbacks_in_child() {
  // Only the first call passes null, which has to be logged as (unnamed); it still counts towards
  // the 512.
  for (int i = 0; i < 512; i++) execution_mode_note_fallback(i == 0 ? nullptr : "dsp");
  exit(execution_mode_fallback_count() == 512 ? 0 : 1);
}

TEST(ExecModeDeathTest, FallbacksLogTheFirstEightThenEvery256th) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string expected = "^\\[execution_mode\\] FALLBACK to floor: \\(unnamed\\) \\(total 1\\)\n";
  for (int n = 2; n <= 8; n++)
    expected += "\\[execution_mode\\] FALLBACK to floor: dsp \\(total " + std::to_string(n) + "\\)\n";
  // With the pattern anchored at both ends, 512 calls may give ten lines and no more: totals 1 to
  // 8, 256 and 512.
  expected += "\\[execution_mode\\] FALLBACK to floor: dsp \\(total 256\\)\n"
              "\\[execution_mode\\] FALLBACK to floor: dsp \\(total 512\\)\n$";
  EXPECT_EXIT(fallbacks_in_child(), testing::ExitedWithCode(0), expected);
}

void register_in_child() {
  // Static storage keeps the characters of each name alive until the process exits, so the report
  // can read them even if the registry keeps only pointers.
  static std::string names[33];
  // Empty and null names must not count: 35 calls are made and 33 are expected.
  execution_mode_register("");
  execution_mode_register(nullptr);
  for (int i = 0; i < 33; i++) {
    names[i] = "opt" + std::to_string(i);
    execution_mode_register(names[i].c_str());
  }
  unsetenv("QUILLON_EXECUTION_MODE");
  unsetenv("QUILLON_FORCE_FLOOR");
  execution_mode();
  exit(execution_mode_registered_count() == 33 ? 0 : 1);
}

TEST(ExecModeDeathTest, ThirtyThirdNameIsCountedAndLoggedButNotListed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Indexes start at 0, so opt32 is the 33rd name. The end anchor right after entry 31 shows that
  // no entry 32 follows.
  EXPECT_EXIT(register_in_child(), testing::ExitedWithCode(0),
              "registered optimization: opt32\n.*registered=33\n.*optimization\\[31\\]=opt31\n$");
}

TEST(ExecMode, QaNames) {
  EXPECT_STREQ(execution_mode_qa_name(1), "on");
  EXPECT_STREQ(execution_mode_qa_name(2), "qa-stop");
  EXPECT_STREQ(execution_mode_qa_name(3), "verify");
  EXPECT_STREQ(execution_mode_qa_name(4), "auto");
  // Values outside 1 to 4 read as "off", tried here on both sides of the range.
  EXPECT_STREQ(execution_mode_qa_name(0), "off");
  EXPECT_STREQ(execution_mode_qa_name(9), "off");
}

}  // namespace
