// Emoji sequence lengths, runs and the UTF-8 decoder under them.
#include "launcher/content/emoji/emoji_sequence.h"

#include <gtest/gtest.h>

#include <string>

#include "launcher/text/emoji.h"
#include "tests/launcher/content/emoji/emoji_test_text.h"

namespace {

// These tables drive three functions from the emoji code: emoji_sequence_length measures the
// sequence at the start of a text, decode_utf8 reads one code point, and find_emoji_run searches
// from a byte position for a run that may join several sequences. Lengths and offsets are in
// bytes, so the expected numbers follow from UTF-8 widths: 1 for ASCII, 2 for U+00A9, 3 for a
// selector, joiner or keycap mark, 4 for code points from U+10000 up. A length of 0 means that no
// emoji starts there. Each row carries a name that is printed when its check fails.
struct SequenceCase {
  const char* what;
  std::string text;
  int length;
};

TEST(EmojiSequence, LengthsOfTheSequenceAtTheStart) {
  const uint32_t tag_g = 0xE0067, tag_b = 0xE0062, tag_s = 0xE0073, tag_c = 0xE0063, tag_t = 0xE0074;
  // Seven code points of four bytes each, 28 bytes in all: the base, five tag letters and the
  // closing tag U+E007F. Without the closing tag the tags do not count, and the unclosed row
  // expects the 4 bytes of the base alone.
  const std::string scotland = utf8({0x1F3F4, tag_g, tag_b, tag_s, tag_c, tag_t, 0xE007F});
  const SequenceCase cases[] = {
      {"keycap", utf8({'#', 0x20E3}), 4},
      {"keycap with variation selector", utf8({'#', 0xFE0F, 0x20E3}), 7},
      {"digit keycap, then text", utf8({'7', 0x20E3, 'x'}), 4},
      {"keycap base and selector only", utf8({'#', 0xFE0F}), 0},
      {"keycap base alone", "#", 0},
      {"plain digit", "5 apples", 0},
      {"text-default symbol alone", utf8({0x00A9}), 0},
      {"text-default symbol as emoji", utf8({0x00A9, 0xFE0F}), 5},
      {"text-default, skin tone without selector", utf8({0x261D, 0x1F3FD}), 0},
      {"text-default, selector and skin tone", utf8({0x261D, 0xFE0F, 0x1F3FD}), 10},
      {"text-default takes no tag sequence", utf8({0x00A9, 0xFE0F, tag_g, 0xE007F}), 5},
      {"one skin tone only", utf8({0x1F44D, 0x1F3FD, 0x1F3FE}), 8},
      {"skin tone takes no second tone", utf8({0x1F3FD, 0x1F3FE}), 4},
      {"presentation with selector", utf8({0x2615, 0xFE0F}), 6},
      {"presentation, selector, tone", utf8({0x1F44D, 0xFE0F, 0x1F3FB}), 11},
      {"closed tag sequence", scotland, (int)scotland.size()},
      {"unclosed tag sequence", utf8({0x1F3F4, tag_g, tag_b, tag_s}), 4},
      {"tag end without tags", utf8({0x1F3F4, 0xE007F}), 4},
      {"indicator pair", utf8({indicator('J'), indicator('P')}), 8},
      {"three indicators: the first pair", utf8({indicator('J'), indicator('P'), indicator('U')}), 8},
      {"lone indicator", utf8({indicator('J'), 'x'}), 4},
      {"indicator takes no selector", utf8({indicator('J'), 0xFE0F}), 4},
      {"upper end of the presentation set", utf8({0x1FAFF}), 4},
      {"just past a presentation range", utf8({0x1F650}), 0},
      {"letter", "a", 0},
      {"joiner", utf8({0x200D}), 0},
      {"empty", "", 0},
      {"truncated 4-byte emoji", std::string("\xF0\x9F\x98", 3), 0},
      {"overlong form", std::string("\xC0\xA9", 2), 0},
  };
  // The size is passed explicitly, so the cut-off row hands over exactly three bytes of a
  // four-byte emoji and expects 0.
  for (const SequenceCase& c : cases)
    EXPECT_EQ(emoji_sequence_length(c.text.data(), (int)c.text.size()), c.length) << c.what;
}

struct DecodeCase {
  const char* what;
  std::string bytes;
  uint32_t code_point;
  int used;
};

TEST(EmojiSequence, DecodesUtf8AndTakesOneByteOfAnythingMalformed) {
  const DecodeCase cases[] = {
      {"ASCII", "A", 'A', 1},
      {"two bytes", "\xC2\xA9", 0xA9, 2},
      {"three bytes", "\xE2\x80\x8D", 0x200D, 3},
      {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
      {"lone continuation", "\x80", 0xFFFD, 1},
      {"lead without its continuation", "\xE2\x41\x41", 0xFFFD, 1},
      {"lead cut short", std::string("\xF0\x9F\x98", 3), 0xFFFD, 1},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", 0xFFFD, 1},
      {"overlong kept", "\xC0\xA3", 0x23, 2},
      {"surrogate kept", "\xED\xA0\x80", 0xD800, 3},
      {"above U+10FFFF kept", "\xF7\xBF\xBF\xBF", 0x1FFFFF, 4},
  };
  // Malformed input uses up one byte and gives U+FFFD, which lets a caller step on and try the
  // next byte. Overlong forms, surrogates and values above U+10FFFF are decoded by their bits: C0
  // A3 gives 0x23 and uses 2 bytes.
  for (const DecodeCase& c : cases) {
    // No row expects 1, so a decoder that left the output unwritten would fail here.
    uint32_t cp = 1;
    EXPECT_EQ(decode_utf8(c.bytes.data(), (int)c.bytes.size(), &cp), c.used) << c.what;
    EXPECT_EQ(cp, c.code_point) << c.what;
  }
  // With size 0 the decoder uses no byte and still writes the output: the 7 must become 0, even
  // though a readable 'x' lies at the pointer.
  uint32_t cp = 7;
  EXPECT_EQ(decode_utf8("x", 0, &cp), 0);
  EXPECT_EQ(cp, 0u);
}

// The offset counts from the beginning of the text, not from start. With thumbs + "x" + thumbs and
// start 1, the search begins inside the first emoji, skips its remaining bytes and reports 4 + 1 =
// 5.
struct RunCase {
  const char* what;
  std::string text;
  int start;
  int found;
  int offset, length;
};

TEST(EmojiRuns, FindsTheNextRunWithItsJoinedSequences) {
  const std::string thumbs = utf8({0x1F44D});
  // Three people of 4 bytes and two joiners of 3 make one run of 18 bytes. A joiner belongs to the
  // run only when another emoji follows it.
  const std::string family = utf8({0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467});
  const RunCase cases[] = {
      {"plain ASCII", "hello, world", 0, 0, 0, 0},
      {"emoji after text", "hi " + thumbs + "!", 0, 1, 3, 4},
      {"three indicators: the first two", utf8({indicator('J'), indicator('P'), indicator('U')}), 0, 1, 0, 8},
      {"the third indicator alone", utf8({indicator('J'), indicator('P'), indicator('U')}), 8, 1, 8, 4},
      {"lone indicator", "a" + utf8({indicator('J')}) + "b", 0, 1, 1, 4},
      {"joined family", family, 0, 1, 0, (int)family.size()},
      {"joiner before a letter stays out", utf8({0x1F468, 0x200D, 'x'}), 0, 1, 0, 4},
      {"joiner at the end stays out", utf8({0x1F468, 0x200D}), 0, 1, 0, 4},
      {"truncated 4-byte sequence", std::string("\xF0\x9F\x98", 3), 0, 0, 0, 0},
      {"keycap among digits", "12" + utf8({'3', 0xFE0F, 0x20E3}) + "4", 0, 1, 2, 7},
      {"text-default symbol without selector", utf8({0x00A9}) + " 2026", 0, 0, 0, 0},
      {"malformed bytes then an emoji", "\xFF\xFE" + thumbs, 0, 1, 2, 4},
      {"Japanese text then an emoji", utf8({0x65E5, 0x672C}) + thumbs, 0, 1, 6, 4},
      {"start inside a later run", thumbs + "x" + thumbs, 1, 1, 5, 4},
      {"start past the end", thumbs, 4, 0, 0, 0},
      {"start far past the end", thumbs, 99, 0, 0, 0},
      {"negative start", thumbs, -1, 0, 0, 0},
  };
  for (const RunCase& c : cases) {
    int offset = -7, length = -7;
    ASSERT_EQ(find_emoji_run(c.text.data(), (int)c.text.size(), c.start, &offset, &length), c.found) << c.what;
    // Where no run is expected, the offset and length columns are filler and are not compared.
    if (!c.found) continue;
    EXPECT_EQ(offset, c.offset) << c.what;
    EXPECT_EQ(length, c.length) << c.what;
  }
}

TEST(EmojiRuns, NullArgumentsGiveNoRun) {
  // The text is exactly 4 bytes and holds a valid emoji, so the null argument is the one reason
  // for each refusal below.
  const std::string t = utf8({0x1F600});
  int offset = 0, length = 0;
  EXPECT_EQ(find_emoji_run(nullptr, 4, 0, &offset, &length), 0);
  EXPECT_EQ(find_emoji_run(t.data(), 4, 0, nullptr, &length), 0);
  EXPECT_EQ(find_emoji_run(t.data(), 4, 0, &offset, nullptr), 0);
}

}  // namespace
