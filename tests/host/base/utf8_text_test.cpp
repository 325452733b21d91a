// Names shown to the user: each byte that starts no well-formed UTF-8
// character becomes one U+FFFD, and every other byte stays.
#include "host/base/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kR = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8Text, EachByteThatIsNoUtf8BecomesOneReplacement) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"caf\xE9.sfc", "caf" + kR + ".sfc"},                    // a Latin-1 byte keeps the ".s" after it
      {"ka\xC5\x9F.sfc", "ka\xC5\x9F.sfc"},                    // ş stays
      {"\xC4\xB1\xC4\xB0\xC5\x82\xC4\x8D\xC5\x91", "\xC4\xB1\xC4\xB0\xC5\x82\xC4\x8D\xC5\x91"},  // ı İ ł č ő
      {"\xE6\x97\xA5\xF0\x9F\x8E\xAE", "\xE6\x97\xA5\xF0\x9F\x8E\xAE"},  // 3 and 4 bytes
      {"a\xE6\x97", "a" + kR + kR},                             // cut short: one each
      {"\xC0\xAF", kR + kR},                                    // overlong "/"
      {"\xE0\x80\xAF", kR + kR + kR},                           // overlong, 3 bytes
      {"\xED\xA0\x80", kR + kR + kR},                           // a surrogate
      {"\xF4\x90\x80\x80", kR + kR + kR + kR},                  // past U+10FFFF
      {"\xFF\xFE", kR + kR},
      {"\x80x", kR + "x"},                                       // a lone continuation
      {kR, kR},                                                  // a real U+FFFD stays one
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    char out[64];
    EXPECT_EQ(utf8_shown_text(c.in.c_str(), out, sizeof out), c.out.size());
    EXPECT_EQ(std::string(out), c.out);
    EXPECT_EQ(utf8_shown_string(c.in.c_str()), c.out);
  }
  EXPECT_EQ(utf8_shown_string(nullptr), "");
}

TEST(Utf8Text, ACutOutputEndsAtAWholeCharacter) {
  char out[6];
  EXPECT_EQ(utf8_shown_text("ab\xE9z", out, sizeof out), 6u);
  EXPECT_EQ(std::string(out), "ab" + kR) << "the replacement fits, the z does not";
  char tiny[4];
  EXPECT_EQ(utf8_shown_text("a\xC5\x9F\xC5\x9F", tiny, sizeof tiny), 5u);
  EXPECT_EQ(std::string(tiny), "a\xC5\x9F");
  EXPECT_EQ(utf8_shown_text("abc", nullptr, 0), 3u);
}

TEST(Utf8Text, CutsFallBetweenLetters) {
  struct Case {
    std::string text;
    size_t n, cut;
  };
  const Case cases[] = {
      {"ab\xE3\x81\x82", 5, 5},          // the whole letter
      {"ab\xE3\x81\x82", 4, 2},          // inside it: before it
      {"ab\xE3\x81\x82", 3, 2},
      {"ab\xF0\x9F\x8E\xAE", 5, 2},     // four bytes, cut after three
      {"ab\xC5\x9F", 3, 2},
      {"caf\xE9.sfc", 6, 6},              // a stray byte before the cut stays
      {"caf\xE9.sfc", 4, 3},              // a lead byte last may start a cut letter
      {"a\x80\x80\x80\x80", 5, 5},      // continuations with no lead
      {"abc", 3, 3},
      {"", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_cut_length(c.text.c_str(), c.n), c.cut) << c.text << " at " << c.n;
}

TEST(Utf8Text, LinesWrapAtSpacesAndCutWordsBetweenLetters) {
  struct Case {
    std::string text;
    size_t columns, taken, shown;
  };
  const Case cases[] = {
      {"short", 10, 5, 5},
      {"two words", 4, 3, 3},           // "two", the space left for the next line
      {"abcdefghij klm", 10, 10, 10},    // the space after the tenth byte breaks
      {"ab  cd", 3, 3, 2},               // trailing spaces are not shown
      {"abcdefgh", 3, 3, 3},             // a word longer than a line is cut
      {"ab\xE3\x81\x82" "cd", 4, 2, 2},  // never inside a letter
      {"\xF0\x9F\x8E\xAE", 2, 1, 1},      // a letter wider than the line: a byte
      {"", 5, 0, 0},
  };
  for (const Case& c : cases) {
    size_t shown = 99;
    EXPECT_EQ(utf8_wrap_line(c.text.c_str(), c.columns, &shown), c.taken) << c.text << " in " << c.columns;
    EXPECT_EQ(shown, c.shown) << c.text << " in " << c.columns;
  }
}

}  // namespace
