// A plain font named in QUORVEX_EMOJI_FONT ends the search for a colour
// font, whatever is installed elsewhere: emoji then render only from the
// flag sheet, for the rest of the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "launcher/text/emoji.h"
#include "tests/launcher/content/emoji/emoji_font_files.h"
#include "tests/launcher/content/emoji/emoji_test_text.h"
#include "tests/launcher/content/emoji/flag_sheet_files.h"

namespace {

// Checks emoji rendering when the named font has no colour. plain_font() picks such a font and
// sets QUORVEX_EMOJI_FONT once, and it has to run before the back end is first asked anything, so
// both tests open with it and skip when it finds none. One test shows that just the flags on a
// loaded sheet still render, the other that naming a colour font later changes nothing.
const std::string& plain_font() {
  static const std::string font = [] {
    // The fixed path is the fallback when fc-match is absent or its answer is no plain font; an
    // empty answer fails font_is.
    for (std::string path : {fc_match_file("sans-serif"), std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")})
      if (font_is(path, false)) {
        setenv("QUORVEX_EMOJI_FONT", path.c_str(), 1);
        return path;
      }
    return std::string();
  }();
  return font;
}

TEST(EmojiWithoutColourFont, NoBackEndAndOnlySheetFlags) {
  if (plain_font().empty()) GTEST_SKIP() << "no plain font on this machine";
  EXPECT_STREQ(emoji_backend_name(), "none");
  EXPECT_EQ(emoji_backend_available(), 0);
  const std::string face = utf8({0x1F600});
  EmojiBitmap b{5, 5, nullptr};
  EXPECT_EQ(render_emoji(face.data(), (int)face.size(), 16, &b), 0);
  EXPECT_EQ(b.width, 0);
  EXPECT_EQ(b.pixels, nullptr);

  // 26 x 26 pixels makes each cell one pixel, so a flag is square and comes out 16 wide at height
  // 16.
  FlagSheetImage sheet(26, 26);
  sheet.fill_cell('J', 'P', {0, 200, 0, 255});
  const std::string path = sheet_path("flags.png");
  ASSERT_TRUE(sheet.write_png(path));
  ASSERT_TRUE(load_flag_atlas(path.c_str()));
  const std::string jp = utf8({indicator('J'), indicator('P')});
  ASSERT_EQ(render_emoji(jp.data(), (int)jp.size(), 16, &b), 1);
  EXPECT_EQ(b.width, 16);
  EXPECT_EQ(b.pixels[1], 200);
  free_emoji_bitmap(&b);
  const std::string us = utf8({indicator('U'), indicator('S')});
  EXPECT_EQ(render_emoji(us.data(), (int)us.size(), 16, &b), 0) << "absent from the sheet, and no font";
}

TEST(EmojiWithoutColourFont, TheDecisionStandsForTheProcess) {
  if (plain_font().empty()) GTEST_SKIP() << "no plain font on this machine";
  // Makes the back end decide now, while the plain font is still named, even if this test runs
  // alone.
  EXPECT_STREQ(emoji_backend_name(), "none");
  const std::string colour = fc_match_file("Noto Color Emoji");
  if (!font_is(colour, true)) GTEST_SKIP() << "no colour font to switch to";
  setenv("QUORVEX_EMOJI_FONT", colour.c_str(), 1);
  EXPECT_STREQ(emoji_backend_name(), "none");
  const std::string face = utf8({0x1F600});
  EmojiBitmap b{};
  EXPECT_EQ(render_emoji(face.data(), (int)face.size(), 16, &b), 0);
  // plain_font() sets the variable only on its first call, so it has to be put back by hand.
  setenv("QUORVEX_EMOJI_FONT", plain_font().c_str(), 1);
}

}  // namespace
