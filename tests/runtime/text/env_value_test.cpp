/*
 * Checks how environment values are read, first through the two parsers that take plain text, then
 * through env_number and env_switch, which look up a variable and report a bad value. Each returns
 * true and writes its result only for a good value; otherwise the caller's variable keeps what it
 * held. Reports go to a callback that the fixture installs, and the tests compare the collected
 * text in full.
 */
#include "runtime/text/env_value.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

namespace {

// Lines are appended, so a report made twice shows up as doubled text.
std::string g_lines;
void keep(const char* line) { g_lines += line; }

class EnvValue : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lines.clear();
    env_value_warnings_to(keep);
  }
  // The callback and the variable belong to the whole process, so both are reset here; the next
  // test counts on finding the variable unset.
  void TearDown() override {
    env_value_warnings_to(nullptr);
    unsetenv("ENV_VALUE_TEST");
  }
};

TEST_F(EnvValue, WholeNumbersAreDigitsOnly) {
  struct Case {
    const char* text;
    bool ok;
    long value;
  } cases[] = {{"0", true, 0},        {"10", true, 10},       {"-5", true, -5},    {"+7", true, 7},
               {"10x", false, 0},     {"0x10", false, 0},     {"abc", false, 0},   {"", false, 0},
               {" 5", false, 0},      {"5 ", false, 0},       {"-", false, 0},     {"1.5", false, 0},
               {"99999999999999999999", false, 0},            {"9223372036854775807", true, LONG_MAX}};
  for (const Case& c : cases) {
    // A refused text must leave this value alone, which is why the zeros in the failing rows are
    // never compared. The 20-digit row overflows long and is refused, while LONG_MAX itself still
    // passes.
    long n = 12345;
    EXPECT_EQ(whole_number_text(c.text, &n), c.ok) << c.text;
    EXPECT_EQ(n, c.ok ? c.value : 12345) << c.text;
  }
}

TEST_F(EnvValue, SwitchWordsAreConfigIniWords) {
  for (const char* on : {"1", "true", "yes", "on", "ON", "True"}) {
    // Starts as the opposite of the expected result, so a parser that returns true without storing
    // anything is caught.
    bool v = false;
    EXPECT_TRUE(switch_word(on, &v)) << on;
    EXPECT_TRUE(v) << on;
  }
  for (const char* off : {"0", "false", "no", "off", "OFF", "No"}) {
    bool v = true;
    EXPECT_TRUE(switch_word(off, &v)) << off;
    EXPECT_FALSE(v) << off;
  }
  // Near misses: "of" is only the start of "off", and "00" is zero as a number but not a switch
  // word.
  for (const char* bad : {"", "2", "of", "enable", "00"}) {
    bool v = true;
    EXPECT_FALSE(switch_word(bad, &v)) << bad;
    EXPECT_TRUE(v) << bad;
  }
}

// Unset and empty are silent; a bad value or one outside the range is named
// with the default, and the caller's value stays.
TEST_F(EnvValue, ABadNumberIsNamedWithTheDefault) {
  long n = 7;
  // The default 7 lies outside 0 to 4 on purpose: it is text for the report and is not held to the
  // range.
  EXPECT_FALSE(env_number("t", "ENV_VALUE_TEST", 0, 4, "7", &n));
  setenv("ENV_VALUE_TEST", "", 1);
  EXPECT_FALSE(env_number("t", "ENV_VALUE_TEST", 0, 4, "7", &n));
  EXPECT_EQ(g_lines, "");
  setenv("ENV_VALUE_TEST", "3", 1);
  EXPECT_TRUE(env_number("t", "ENV_VALUE_TEST", 0, 4, "7", &n));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(g_lines, "");
  // The wording follows the bounds: both are named for 0 to 4, none for the full range of long,
  // and only the lower one when the upper is LONG_MAX. "-1" is a whole number, yet it gets the
  // same report because it is out of range.
  struct Case {
    const char* value;
    long lo, hi;
    const char* line;
  } cases[] = {
      {"abc", 0, 4, "[t] Can't parse 'ENV_VALUE_TEST' = 'abc' (not a whole number from 0 to 4); using 7\n"},
      {"-1", 0, 4, "[t] Can't parse 'ENV_VALUE_TEST' = '-1' (not a whole number from 0 to 4); using 7\n"},
      {"10x", LONG_MIN, LONG_MAX, "[t] Can't parse 'ENV_VALUE_TEST' = '10x' (not a whole number); using 7\n"},
      {"-2", 1, LONG_MAX, "[t] Can't parse 'ENV_VALUE_TEST' = '-2' (not a whole number of 1 or more); using 7\n"},
  };
  for (const Case& c : cases) {
    // Each row is matched against its own line alone. The values differ from row to row, since a
    // repeated value would not be reported again.
    g_lines.clear();
    n = 7;
    setenv("ENV_VALUE_TEST", c.value, 1);
    EXPECT_FALSE(env_number("t", "ENV_VALUE_TEST", c.lo, c.hi, "7", &n)) << c.value;
    EXPECT_EQ(n, 7);
    EXPECT_EQ(g_lines, c.line);
  }
}

// A variable read again with the same value is named once.
TEST_F(EnvValue, AValueIsNamedOnce) {
  setenv("ENV_VALUE_TEST", "twice", 1);
  long n = 0;
  // Only the report is held back on a repeat; the read itself fails all three times.
  for (int i = 0; i < 3; i++) EXPECT_FALSE(env_number("t", "ENV_VALUE_TEST", 0, 9, "0", &n));
  EXPECT_EQ(g_lines, "[t] Can't parse 'ENV_VALUE_TEST' = 'twice' (not a whole number from 0 to 9); using 0\n");
}

TEST_F(EnvValue, ABadSwitchIsNamedWithTheDefault) {
  bool on = true;
  setenv("ENV_VALUE_TEST", "off", 1);
  EXPECT_TRUE(env_switch("t", "ENV_VALUE_TEST", "on", &on));
  EXPECT_FALSE(on);
  EXPECT_EQ(g_lines, "");
  // The "off" above left this false, so it is set again to show that a bad word does not change
  // it.
  on = true;
  setenv("ENV_VALUE_TEST", "nope", 1);
  EXPECT_FALSE(env_switch("t", "ENV_VALUE_TEST", "on", &on));
  EXPECT_TRUE(on);
  EXPECT_EQ(g_lines,
            "[t] Can't parse 'ENV_VALUE_TEST' = 'nope' (not 1, 0, true, false, yes, no, on or off); using on\n");
}

}  // namespace
