// The message line for features a start leaves out: the reason comes
// within what the line shows over the game's picture.
#include "host/loop/mods_notice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string message(const char* lines) {
  char out[512];
  mods_left_out_message(lines, out, sizeof out);
  return out;
}

TEST(ModsLeftOutMessage, TheReasonComesFirst) {
  const char* one = "enabled feature \"music\" of package \"demo.msu\" is left out of this run (see the launcher's Mods "
                    "view): Required: select a file\n";
  EXPECT_EQ(message(one), "mods: \"music\" (demo.msu) left out: Required: select a file");
  const std::string two = std::string(one) +
                          "enabled feature \"f\" of package \"needy\" is left out of this run (see the launcher's Mods "
                          "view): Requires gone/feature, which is not installed.\n";
  EXPECT_EQ(message(two.c_str()), "mods: \"music\" (demo.msu) left out: Required: select a file (and 1 more)");
  // The four lines of 28 letters the line holds over a 256-pixel picture.
  EXPECT_LE(message(two.c_str()).size(), 4u * 28u);
  // A line of another form as it is.
  EXPECT_EQ(message("something else\n"), "mods: something else");
}

}  // namespace
