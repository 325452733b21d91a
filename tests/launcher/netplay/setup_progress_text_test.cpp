// The setup progress window's texts without drawing: the heading, the
// status style, the progress value, and the two-line cut over a measure of
// fixed-width characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "launcher/netplay/setup_progress_text.h"

namespace {

// Three bytes but a single character, so it costs one column in the measure and three in size().
const std::string kEllipsis = "\xE2\x80\xA6";

// Every character (lead byte) is 10 wide; lines of 20 high wrap at the
// width without breaking words, like a monospaced face would.
float mono_height(const char* begin, const char* end, float width) {
  // A width of 200 gives 20 characters a line.
  const int per_line = (int)(width / 10.0f);
  int lines = 1, column = 0;
  for (const char* p = begin; p < end; ++p) {
    // Continuation bytes have the form 10xxxxxx and add no column.
    if ((static_cast<unsigned char>(*p) & 0xC0) == 0x80) continue;
    // The line wraps only when a further character arrives: 40 characters at width 200 stay at two
    // lines, 40 high, and the 41st makes it 60. Empty text still counts as one line.
    if (column == per_line) ++lines, column = 0;
    ++column;
  }
  return lines * 20.0f;
}

size_t characters(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Checks that each lead byte is followed by all its continuation bytes, so a cut inside a
// character is found at either end of the text.
bool whole_utf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    // The lead byte's top bits give the length: 0xC3 shifted right by five is 6, so two bytes. A
    // stray continuation byte matches no form and yields 0, which fails below.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Null and empty count alike as absent, for both arguments.
TEST(SetupProgressText, TheHeadingFallsBackToTheHostLabelThenSetup) {
  EXPECT_STREQ(setup_progress_heading("Building the game", "Generate"), "Building the game");
  EXPECT_STREQ(setup_progress_heading("", "Generate"), "Generate");
  EXPECT_STREQ(setup_progress_heading(nullptr, ""), "Setup");
  EXPECT_STREQ(setup_progress_heading("", nullptr), "Setup");
}

TEST(SetupProgressText, WarningStatusesAreTheCaseSensitiveOnes) {
  EXPECT_STREQ(setup_progress_status(""), "Working\xE2\x80\xA6");
  EXPECT_STREQ(setup_progress_status(nullptr), "Working\xE2\x80\xA6");
  EXPECT_STREQ(setup_progress_status("Compiling"), "Compiling");
  // "WARNING" counts only at the start of the status, while the other two phrases are found
  // further in.
  const struct {
    const char* status;
    bool warns;
  } rows[] = {
      {"", false},
      {"Working\xE2\x80\xA6", false},
      {"WARNING: the disk is nearly full", true},
      {"A WARNING comes later", false},
      {"Copying files, DO NOT unplug", true},
      {"Linking. Do not close the launcher.", true},
      {"Linking. do not close the launcher.", false},
      {"warning: lower case", false},
  };
  for (const auto& r : rows) EXPECT_EQ(setup_status_warns(r.status), r.warns) << r.status;
}

TEST(SetupProgressText, TheSecondValueWinsUnlessItIsNegative) {
  EXPECT_FLOAT_EQ(setup_progress_value(0.3f, -1.0f), 0.3f);
  // Zero is a real value and wins over 0.3; only a negative one gives way.
  EXPECT_FLOAT_EQ(setup_progress_value(0.3f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(setup_progress_value(0.3f, 0.75f), 0.75f);
}

TEST(SetupProgressText, TwoLinesOfTextAreKept) {
  // Exactly 40 characters measure 40 high, under the limit of 41, so the text comes back whole
  // with no ellipsis.
  const std::string two(40, 'a');  // 20 a line at width 200
  EXPECT_EQ(setup_status_cut(two.c_str(), 200.0f, 41.0f, mono_height), two);
  EXPECT_EQ(setup_status_cut("", 200.0f, 41.0f, mono_height), "");
}

TEST(SetupProgressText, ThreeLinesAreCutToTheLongestPrefixThatFitsWithTheEllipsis) {
  // 55 characters need three lines, 60 high, and so must be cut.
  const std::string three(55, 'b');
  const std::string cut = setup_status_cut(three.c_str(), 200.0f, 41.0f, mono_height);
  EXPECT_EQ(cut, std::string(39, 'b') + kEllipsis);  // 39 + "…" fill the two lines
  EXPECT_LE(mono_height(cut.data(), cut.data() + cut.size(), 200.0f), 41.0f);
}

TEST(SetupProgressText, TheCutNeverSplitsAMultiByteCharacter) {
  // Two-, three- and four-byte characters at every offset of the cut.
  for (const char* unit : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "a\xC3\xA9", "ab\xE2\x82\xAC"}) {
    std::string text;
    while (characters(text) < 70) text += unit;
    const std::string cut = setup_status_cut(text.c_str(), 200.0f, 41.0f, mono_height);
    ASSERT_GE(cut.size(), kEllipsis.size()) << unit;
    EXPECT_TRUE(whole_utf8(cut)) << unit;
    EXPECT_EQ(cut.compare(cut.size() - kEllipsis.size(), kEllipsis.size(), kEllipsis), 0) << unit;
    // The limit works in characters, not bytes: 39 from the text plus the ellipsis make 40,
    // whether a character takes one byte or four.
    EXPECT_EQ(characters(cut), 40u) << unit;
    // With the ellipsis taken off, the rest must be an unchanged prefix of the input.
    EXPECT_EQ(text.compare(0, cut.size() - kEllipsis.size(), cut, 0, cut.size() - kEllipsis.size()), 0) << unit;
  }
}

TEST(SetupProgressText, OnlyTheFirst259BytesAreMeasuredAndNothingFitsGivesTheEllipsis) {
  const std::string long_text(400, 'c');
  size_t longest = 0;
  // This measure reports one line of 20 for any range, so everything fits under 21, and it records
  // the longest range it was handed. Of the 400 bytes given, no more than 259 may reach it.
  setup_status_cut(long_text.c_str(), 10000.0f, 21.0f, [&](const char* b, const char* e, float) {
    longest = std::max(longest, (size_t)(e - b));
    return 20.0f;
  });
  EXPECT_EQ(longest, 259u);
  // Not even the ellipsis fits: the cut keeps the ellipsis alone.
  EXPECT_EQ(setup_status_cut("abc", 200.0f, 10.0f, mono_height), kEllipsis);
}

}  // namespace
