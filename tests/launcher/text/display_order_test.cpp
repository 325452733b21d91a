// A name's letters in drawing order: composed as NFC, right-to-left runs in
// reading order with brackets mirrored, Arabic joined forms only where the
// face has them, bytes that are no UTF-8 one U+FFFD each.
#include <gtest/gtest.h>

#include <string>

#include "launcher/text/display_order.h"

namespace {

bool has_every_glyph(uint32_t) { return true; }
bool has_no_glyph(uint32_t) { return false; }

struct Case {
  const char* what;
  std::string in, out;
};

TEST(DisplayOrder, ComposesReordersAndReplaces) {
  const Case cases[] = {
      {"ASCII unchanged", "game.sfc", "game.sfc"},
      {"e and U+0301 compose", "Cafe\xCC\x81.sfc", "Caf\xC3\xA9.sfc"},
      {"two marks in canonical order", "a\xCC\x81\xCC\xA3", "\xE1\xBA\xA1\xCC\x81"},  // ạ + acute
      {"Hangul jamo compose", "\xE1\x84\x80\xE1\x85\xA1", "\xEA\xB0\x80"},            // ᄀ ᅡ -> 가
      {"a mark with no letter kept", "\xCC\x81x", "\xCC\x81x"},
      {"Hebrew in reading order", "\xD7\x90\xD7\x91\xD7\x92", "\xD7\x92\xD7\x91\xD7\x90"},
      {"Hebrew inside Latin", "ab \xD7\x90\xD7\x91.sfc", "ab \xD7\x91\xD7\x90.sfc"},
      {"brackets mirrored in a right-to-left line", "(\xD7\x90\xD7\x91)", "(\xD7\x91\xD7\x90)"},
      {"Latin-1 byte one replacement", "caf\xE9 dir", "caf\xEF\xBF\xBD dir"},
      {"cut letter one replacement each", "a\xE3\x81", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(display_text(c.in, has_every_glyph), c.out) << c.what;
}

TEST(DisplayOrder, ArabicJoinsOnlyWhereTheFaceHasTheForms) {
  const std::string arabic = "\xD9\x84\xD8\xB9\xD8\xA8";  // لعب
  // Without the forms: the plain letters, reversed.
  EXPECT_EQ(display_text(arabic, has_no_glyph), "\xD8\xA8\xD8\xB9\xD9\x84");
  // With them: presentation forms, the last letter first.
  const std::vector<uint32_t> joined = display_code_points(display_text(arabic, has_every_glyph));
  ASSERT_EQ(joined.size(), 3u);
  for (uint32_t cp : joined) EXPECT_GE(cp, 0xFE70u);
  EXPECT_EQ(joined[0], 0xFE90u);  // final beh
  EXPECT_EQ(joined[2], 0xFEDFu);  // initial lam
}

}  // namespace
