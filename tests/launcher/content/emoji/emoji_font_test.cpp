// The colour emoji font back end through FreeType and HarfBuzz, over Debian's
// colour emoji font (or the one QUORVEX_EMOJI_FONT names).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "launcher/content/emoji/flag_atlas.h"
#include "launcher/text/emoji.h"
#include "tests/launcher/content/emoji/emoji_font_files.h"
#include "tests/launcher/content/emoji/emoji_test_text.h"
#include "tests/launcher/content/emoji/flag_sheet_files.h"

namespace {

// The colour font, named to the back end before its first use; empty when
// this machine has none.
const std::string& colour_font() {
  // The static runs this once per process. The variable has to be set before the first call into
  // the back end, which keeps its first choice of font, so each test calls REQUIRE_COLOUR_FONT
  // before it renders.
  static const std::string font = [] {
    const char* named = std::getenv("QUORVEX_EMOJI_FONT");
    // A variable that is set but empty counts as not set.
    std::string path = named && *named ? named : fc_match_file("Noto Color Emoji");
    // fc-match offers its nearest font when the wanted one is not installed, so the file is tested
    // for colour before it is used.
    if (!font_is(path, true)) return std::string();
    setenv("QUORVEX_EMOJI_FONT", path.c_str(), 1);
    return path;
  }();
  return font;
}

// A macro rather than a function because GTEST_SKIP returns from the function it stands in, which
// must be the test body.
#define REQUIRE_COLOUR_FONT()                                                                    \
  if (colour_font().empty())                                                                     \
  GTEST_SKIP() << "no colour emoji font: install fonts-noto-color-emoji or set QUORVEX_EMOJI_FONT"

struct Look {
  int opaque = 0;
  std::set<int> hues;  // coarse hues of the clearly coloured opaque pixels
};

Look look_at(const EmojiBitmap& b) {
  Look l;
  for (int i = 0; i < b.width * b.height; ++i) {
    const uint8_t* p = b.pixels + (size_t)i * 4;
    if (p[3] != 255) continue;
    ++l.opaque;
    const int mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
    // A spread below 40 between the largest and smallest channel is taken as grey: (120, 110, 100)
    // spreads 20 and adds no hue, though it still counts as opaque.
    if (mx - mn < 40) continue;
    // The 60-degree sector the colour's hue lies in.
    const int sector = mx == p[0] ? (p[1] >= p[2] ? 0 : 5) : mx == p[1] ? (p[2] >= p[0] ? 2 : 1) : (p[0] >= p[1] ? 4 : 3);
    // Opaque (255, 200, 0) has red on top and green above blue, which gives sector 0; pure blue
    // gives 4. The set holds each sector once, so its size is the number of distinct hues.
    l.hues.insert(sector);
  }
  return l;
}

// The caller owns the bitmap and must pass it to free_emoji_bitmap. A failed render is recorded as
// a test failure and the bitmap is still returned, so callers that read pixels depend on success.
EmojiBitmap render(const std::string& text, int height) {
  EmojiBitmap b{};
  EXPECT_EQ(render_emoji(text.data(), (int)text.size(), height, &b), 1) << text.size() << " bytes";
  return b;
}

TEST(EmojiFont, TheBackEndIsTheColourFont) {
  REQUIRE_COLOUR_FONT();
  EXPECT_STREQ(emoji_backend_name(), "freetype+harfbuzz");
  EXPECT_EQ(emoji_backend_available(), 1);
}

// The face's strike is about square (Noto Color Emoji 2.042: 136 wide, 128
// high, so 17 x 16 at 16 pixels).
TEST(EmojiFont, AGrinningFaceIsAColourBitmapAtTheRequestedHeight) {
  REQUIRE_COLOUR_FONT();
  for (int height : {16, 24, 7, 64}) {
    EmojiBitmap b = render(utf8({0x1F600}), height);
    ASSERT_NE(b.pixels, nullptr);
    EXPECT_EQ(b.height, height);
    EXPECT_GE(b.width, height) << height;
    // Leaves room for a strike slightly wider than high: at height 16 the range is 16 to 19 and
    // the expected width is 17.
    EXPECT_LE(b.width, height + height / 8 + 1) << height;
    const Look l = look_at(b);
    EXPECT_GT(l.opaque, height * height / 4) << height;
    EXPECT_FALSE(l.hues.empty()) << "a colour glyph, not a grey one";
    free_emoji_bitmap(&b);
  }
}

TEST(EmojiFont, JoinedAndToneSequencesShapeIntoOneGlyph) {
  REQUIRE_COLOUR_FONT();
  // Man, woman and girl linked by zero width joiners. Drawn without shaping they would come out
  // about three times as wide as the man alone.
  const std::string family = utf8({0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467});
  const std::string man = utf8({0x1F468});
  EmojiBitmap one = render(man, 16);
  EmojiBitmap joined = render(family, 16);
  EXPECT_EQ(joined.height, 16);
  EXPECT_EQ(joined.width, one.width) << "one family glyph, not three people side by side";
  EXPECT_GT(look_at(joined).opaque, 16 * 16 / 4);
  free_emoji_bitmap(&one);
  free_emoji_bitmap(&joined);

  EmojiBitmap plain = render(utf8({0x1F44D}), 16);
  EmojiBitmap toned = render(utf8({0x1F44D, 0x1F3FF}), 16);
  EXPECT_EQ(toned.height, 16);
  EXPECT_EQ(toned.width, plain.width) << "the tone modifies the hand instead of drawing a swatch beside it";
  int differing = 0;
  // Counts bytes, not pixels. One pixel can add up to 4, so a total above 40 means that at least
  // 11 pixels changed.
  for (int i = 0; i < plain.width * plain.height * 4; ++i) differing += plain.pixels[i] != toned.pixels[i];
  EXPECT_GT(differing, 40) << "the darkest tone changes the hand's colour";
  free_emoji_bitmap(&plain);
  free_emoji_bitmap(&toned);
}

TEST(EmojiFont, ARenderDrawsAtMostSixteenGlyphs) {
  REQUIRE_COLOUR_FONT();
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += utf8({0x1F600});
  EmojiBitmap one = render(utf8({0x1F600}), 16);
  EmojiBitmap many = render(twenty, 16);
  // With a face 17 pixels wide the limit gives about 272, while all twenty would give 340, far
  // outside the tolerance of 2.
  EXPECT_NEAR(many.width, 16 * one.width, 2);
  free_emoji_bitmap(&one);
  free_emoji_bitmap(&many);
}

TEST(EmojiFont, FlagsOnTheSheetComeFromItAndOthersFromTheFont) {
  REQUIRE_COLOUR_FONT();
  FlagSheetImage sheet(52, 26);  // 2 x 1 cells: sheet flags are twice as wide as high
  // Only this cell is filled, so JP is found on the sheet and US below has to come from the font.
  sheet.fill_cell('J', 'P', {12, 34, 56, 255});
  const std::string path = sheet_path("flags.png");
  ASSERT_TRUE(sheet.write_png(path));
  ASSERT_TRUE(load_flag_atlas(path.c_str()));
  EmojiBitmap jp = render(utf8({indicator('J'), indicator('P')}), 16);
  EXPECT_EQ(jp.width, 32);
  // The green byte of the pixel at x 7, y 5, in rows of 32 pixels with 4 bytes each; 34 is the
  // green of the fill colour.
  EXPECT_EQ(jp.pixels[(5 * 32 + 7) * 4 + 1], 34);
  free_emoji_bitmap(&jp);
  EmojiBitmap us = render(utf8({indicator('U'), indicator('S')}), 16);
  EXPECT_EQ(us.height, 16);
  EXPECT_LT(us.width, 32) << "the font's flag, not a sheet cell";
  EXPECT_GE(look_at(us).hues.size(), 2u) << "red and blue";
  free_emoji_bitmap(&us);
}

TEST(EmojiFont, RefusedArgumentsLeaveTheOutputEmpty) {
  REQUIRE_COLOUR_FONT();
  const std::string face = utf8({0x1F600});
  // The size starts at 3 x 3 so that the checks below can tell a cleared output from one that was
  // never touched.
  EmojiBitmap b{3, 3, nullptr};
  EXPECT_EQ(render_emoji(face.data(), 4, 0, &b), 0);
  EXPECT_EQ(b.width, 0);
  b = EmojiBitmap{3, 3, nullptr};
  EXPECT_EQ(render_emoji(face.data(), 0, 16, &b), 0);
  EXPECT_EQ(render_emoji(nullptr, 4, 16, &b), 0);
  EXPECT_EQ(render_emoji(face.data(), 4, 16, nullptr), 0);
  b = EmojiBitmap{3, 3, nullptr};
  EXPECT_EQ(render_emoji("\x01", 1, 16, &b), 0) << "no glyph for a control character";
  EXPECT_EQ(b.width, 0);
}

}  // namespace
