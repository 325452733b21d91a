// The flag sheet: which sheets load, which cells hold flags, the regional
// indicator pairs, and one flag scaled to a height.
#include "launcher/content/emoji/flag_atlas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/launcher/content/emoji/emoji_test_text.h"
#include "tests/launcher/content/emoji/flag_sheet_files.h"

namespace {

// Most tests here draw a sheet in memory, write it to a temporary PNG, load it, and then ask about
// cells or render one flag. The loaded sheet is global and stays until another load succeeds, so
// each test loads the sheet it needs first. Refusal tests load a small reference sheet beforehand
// and check afterwards that it still answers. A sheet is a grid of 26 by 26 cells, the row given
// by the first letter and the column by the second. Rendered bitmaps belong to the caller and are
// given back with free_emoji_bitmap.
Rgba pixel(const EmojiBitmap& b, int x, int y) {
  const uint8_t* p = b.pixels + ((size_t)y * b.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// A 52 x 26 sheet (2 x 1 cells) holding JP only: loaded before each refusal.
void load_reference_sheet() {
  FlagSheetImage sheet(52, 26);
  sheet.fill_cell('J', 'P', {200, 10, 10, 255});
  const std::string path = sheet_path("reference.png");
  // ASSERT macros return from the function they stand in, which is why this helper returns void.
  ASSERT_TRUE(sheet.write_png(path));
  ASSERT_TRUE(load_flag_atlas(path.c_str()));
}

// The reference sheet is told from the refused ones by three signs: JP is there, US is not, and a
// cell is twice as wide as high, so height 4 gives width 8. The sheets tried against it fill every
// cell, so US would show up if one had replaced it.
void expect_reference_sheet(const std::string& what) {
  EXPECT_EQ(flag_atlas_loaded(), 1) << what;
  EXPECT_EQ(flag_atlas_has('J', 'P'), 1) << what;
  EXPECT_EQ(flag_atlas_has('U', 'S'), 0) << what;
  EmojiBitmap b{};
  ASSERT_EQ(render_flag('J', 'P', 4, &b), 1) << what;
  EXPECT_EQ(b.width, 8) << what << ": the reference sheet's 2 x 1 cells";
  free_emoji_bitmap(&b);
}

struct SizeCase {
  int width, height;
  bool accepted;
};

TEST(FlagAtlas, AcceptsOnlySheetsOf26By26EqualCells) {
  // Both sides must divide by 26. 52 x 40 fails on its height, 40 x 52 on its width, and 13 x 13
  // has less than one pixel for each cell.
  const SizeCase cases[] = {{26, 26, true}, {52, 78, true}, {25, 26, false}, {26, 25, false},
                            {52, 40, false}, {40, 52, false}, {13, 13, false}};
  for (const SizeCase& c : cases) {
    // An accepted row replaces the loaded sheet, so the reference is put back before every row.
    load_reference_sheet();
    FlagSheetImage sheet(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) sheet.set(x, y, {0, 0, 255, 255});
    const std::string path = sheet_path("size.png");
    ASSERT_TRUE(sheet.write_png(path));
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
    ASSERT_EQ(load_flag_atlas(path.c_str()), c.accepted) << what;
    if (!c.accepted) {
      expect_reference_sheet(what);
      continue;
    }
    EXPECT_EQ(flag_atlas_has('U', 'S'), 1) << what;
    EmojiBitmap b{};
    // Rendering at the cell's own height needs no scaling: 52 x 78 has cells of 2 x 3, so height 3
    // gives width 2.
    ASSERT_EQ(render_flag('U', 'S', c.height / 26, &b), 1) << what;
    EXPECT_EQ(b.width, c.width / 26) << what;
    EXPECT_EQ(pixel(b, 0, 0), (Rgba{0, 0, 255, 255})) << what;
    free_emoji_bitmap(&b);
  }
}

TEST(FlagAtlas, RefusesWhatIsNotAReadablePngAndKeepsTheEarlierSheet) {
  FlagSheetImage full(26, 26);
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 26; ++x) full.set(x, y, {9, 9, 9, 255});
  // The JPEG is a complete picture of an acceptable size, so the format alone is the reason to
  // refuse it.
  const std::string jpeg = sheet_path("sheet.jpg");
  ASSERT_TRUE(full.write_jpg(jpeg));
  const std::string png = sheet_path("full.png");
  ASSERT_TRUE(full.write_png(png));
  const std::string text = sheet_path("sheet.txt");
  write_bytes(text, "not a picture");
  const std::string cut = sheet_path("cut.png");
  {
    FILE* in = std::fopen(png.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    // A PNG's signature (8 bytes) and header chunk (25) take 33 bytes. Forty bytes therefore keep
    // a valid start and size but break off in the next chunk, before the picture is complete.
    char head[40];
    const size_t n = std::fread(head, 1, sizeof head, in);
    std::fclose(in);
    write_bytes(cut, std::string(head, n));
  }
  const char* refused[] = {jpeg.c_str(), text.c_str(), cut.c_str(), "/nonexistent/flags.png", "", nullptr};
  for (const char* path : refused) {
    load_reference_sheet();
    // The list ends with a null path, which must not be streamed or turned into a std::string,
    // hence the substitute text.
    EXPECT_FALSE(load_flag_atlas(path)) << (path ? path : "(null)");
    expect_reference_sheet(path ? path : "(null)");
  }
}

TEST(FlagAtlas, ACellHoldsAFlagWhenAnyPixelHasAlpha) {
  FlagSheetImage sheet(26 * 3, 26 * 2);
  // Cells are 3 x 2 pixels, so JP (column 15, row 9) ends at x = 15 * 3 + 2 = 47, y = 9 * 2 + 1 =
  // 19. A scan that stopped one pixel early, or wanted more than alpha 1, would miss it.
  sheet.set(('P' - 'A') * 3 + 2, ('J' - 'A') * 2 + 1, {0, 0, 0, 1});  // cell JP's last pixel
  sheet.fill_cell('D', 'E', {255, 255, 255, 0});                     // coloured, fully transparent
  sheet.set(25 * 3 + 2, 25 * 2 + 1, {1, 1, 1, 255});                 // ZZ's last pixel
  const std::string path = sheet_path("presence.png");
  ASSERT_TRUE(sheet.write_png(path));
  ASSERT_TRUE(load_flag_atlas(path.c_str()));
  EXPECT_EQ(flag_atlas_has('J', 'P'), 1);
  EXPECT_EQ(flag_atlas_has('D', 'E'), 0);
  EXPECT_EQ(flag_atlas_has('Z', 'Z'), 1);
  EXPECT_EQ(flag_atlas_has('P', 'J'), 0) << "row is the first letter";
  EXPECT_EQ(flag_atlas_has('j', 'P'), flag_atlas_has('J', 'p'));
  EXPECT_EQ(flag_atlas_has('j', 'p'), 1);
  EXPECT_EQ(flag_atlas_has('J', '1'), 0);
  EXPECT_EQ(flag_atlas_has('[', 'P'), 0);
  // Cut down to a char, 'J' + 256 would be 'J' again, so the range check has to see the whole int.
  EXPECT_EQ(flag_atlas_has('J' + 256, 'P'), 0);
}

TEST(FlagAtlas, LetterIndices) {
  // The characters next to both letter ranges are here, with values outside ASCII that must not be
  // folded into a letter.
  const struct {
    int ch, index;
  } cases[] = {{'A', 0}, {'Z', 25}, {'a', 0}, {'z', 25}, {'@', -1}, {'[', -1}, {'`', -1}, {'{', -1}, {'1', -1},
               {0, -1},  {-65, -1}, {'A' + 128, -1}};
  for (const auto& c : cases) EXPECT_EQ(flag_letter_index(c.ch), c.index) << c.ch;
}

TEST(FlagAtlas, RecognisesExactlyOneRegionalIndicatorPair) {
  const std::string jp = utf8({indicator('J'), indicator('P')});
  const std::string az = utf8({indicator('A'), indicator('Z')});
  char first = 0, second = 0;
  ASSERT_EQ(parse_flag_pair(jp.data(), 8, &first, &second), 1);
  EXPECT_EQ(first, 'J');
  EXPECT_EQ(second, 'P');
  ASSERT_EQ(parse_flag_pair(az.data(), 8, &first, nullptr), 1);
  EXPECT_EQ(first, 'A');
  // Either output may be null, and the answer is still given.
  EXPECT_EQ(parse_flag_pair(az.data(), 8, nullptr, nullptr), 1);
  // The indicators run from U+1F1E6 to U+1F1FF, whose last byte is BF. The C0 in the fifth row is
  // one past that and no longer a continuation byte.
  const std::string refused[] = {
      jp + "x",                                      // the same 8 bytes and one more
      jp.substr(0, 7),                               // cut short
      utf8({indicator('J'), 0x1F600}),               // second is no indicator
      utf8({0x1F1E5, indicator('P')}),               // just below the indicators
      utf8({indicator('J')}) + "\xF0\x9F\x87\xC0",   // just above them
      "ABCDEFGH",
  };
  for (const std::string& t : refused) {
    // The marks are set again for each row, so a write before the refusal would show.
    first = second = '?';
    EXPECT_EQ(parse_flag_pair(t.data(), (int)t.size(), &first, &second), 0) << t.size();
    EXPECT_EQ(first, '?') << "outputs untouched";
    EXPECT_EQ(second, '?');
  }
  EXPECT_EQ(parse_flag_pair(nullptr, 8, &first, &second), 0);
}

TEST(FlagRender, ScalesACellToTheRequestedHeightKeepingItsAspect) {
  FlagSheetImage sheet(24 * 26, 16 * 26);
  sheet.fill_cell('J', 'P', {10, 20, 30, 255});
  const std::string path = sheet_path("wide_cells.png");
  ASSERT_TRUE(sheet.write_png(path));
  ASSERT_TRUE(load_flag_atlas(path.c_str()));
  // Cells are 24 x 16, so the width is 1.5 times the height, halves rounded up: height 1 gives 1.5
  // and so 2, height 33 gives 49.5 and so 50.
  const struct {
    int height, width;
  } cases[] = {{16, 24}, {20, 30}, {8, 12}, {1, 2}, {33, 50}};
  for (const auto& c : cases) {
    EmojiBitmap b{};
    ASSERT_EQ(render_flag('j', 'p', c.height, &b), 1) << c.height;
    EXPECT_EQ(b.width, c.width) << c.height;
    EXPECT_EQ(b.height, c.height);
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) ASSERT_EQ(pixel(b, x, y), (Rgba{10, 20, 30, 255})) << c.height;
    free_emoji_bitmap(&b);
  }
}

TEST(FlagRender, AveragesColourByCoverageAndNeverLeavesColouredTransparentPixels) {
  // Cells of 4 x 2: columns 0-1 opaque red over transparent green, column 2
  // transparent blue, column 3 opaque white. Halved to height 1: two boxes
  // of 2 x 2 pixels.
  FlagSheetImage sheet(4 * 26, 2 * 26);
  const int x0 = ('B' - 'A') * 4, y0 = ('A' - 'A') * 2;  // cell AB
  sheet.set(x0 + 0, y0, {255, 0, 0, 255});
  sheet.set(x0 + 1, y0, {255, 0, 0, 255});
  sheet.set(x0 + 0, y0 + 1, {0, 255, 0, 0});
  sheet.set(x0 + 1, y0 + 1, {0, 255, 0, 0});
  sheet.set(x0 + 2, y0, {0, 0, 255, 0});
  sheet.set(x0 + 2, y0 + 1, {0, 0, 255, 0});
  sheet.set(x0 + 3, y0, {255, 255, 255, 255});
  sheet.set(x0 + 3, y0 + 1, {255, 255, 255, 255});
  const std::string path = sheet_path("coverage.png");
  ASSERT_TRUE(sheet.write_png(path));
  ASSERT_TRUE(load_flag_atlas(path.c_str()));
  EmojiBitmap half{};
  ASSERT_EQ(render_flag('A', 'B', 1, &half), 1);
  ASSERT_EQ(half.width, 2);
  // Two of the box's four pixels are opaque, so alpha is 510 / 4 = 127.5, rounded to 128. Colour
  // is weighted by alpha, which keeps red at 255; a plain average would give about 128 red mixed
  // with green.
  EXPECT_EQ(pixel(half, 0, 0), (Rgba{255, 0, 0, 128})) << "the transparent green adds no colour";
  EXPECT_EQ(pixel(half, 1, 0), (Rgba{255, 255, 255, 128}));
  free_emoji_bitmap(&half);
  EmojiBitmap full{};
  ASSERT_EQ(render_flag('A', 'B', 2, &full), 1);
  // At height 2 each box is one source pixel. This one is green with alpha 0, and its colour must
  // be cleared too.
  EXPECT_EQ(pixel(full, 0, 1), (Rgba{0, 0, 0, 0})) << "alpha-0 box: fully zero";
  EXPECT_EQ(pixel(full, 2, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel(full, 3, 0), (Rgba{255, 255, 255, 255}));
  free_emoji_bitmap(&full);
}

TEST(FlagRender, GreyAndRgbSheetsExpandWithOpaqueAlpha) {
  // The writer stores just the first one or three components, so the drawn alpha of 0 does not
  // reach the file. Grey takes its value from the red component, 77.
  const struct {
    int channels;
    Rgba drawn, want;
  } cases[] = {{1, {77, 0, 0, 0}, {77, 77, 77, 255}}, {3, {10, 20, 30, 0}, {10, 20, 30, 255}}};
  for (const auto& c : cases) {
    FlagSheetImage sheet(26, 26);
    for (int y = 0; y < 26; ++y)
      for (int x = 0; x < 26; ++x) sheet.set(x, y, c.drawn);
    const std::string path = sheet_path("channels.png");
    ASSERT_TRUE(sheet.write_png(path, c.channels));
    ASSERT_TRUE(load_flag_atlas(path.c_str())) << c.channels;
    EXPECT_EQ(flag_atlas_has('Q', 'Q'), 1) << "every cell is opaque";
    EmojiBitmap b{};
    ASSERT_EQ(render_flag('Q', 'Q', 3, &b), 1);
    EXPECT_EQ(pixel(b, 1, 1), c.want) << c.channels;
    free_emoji_bitmap(&b);
  }
}

TEST(FlagRender, RefusalsLeaveTheOutputEmpty) {
  load_reference_sheet();
  // The stale 5 x 5 shows whether a refusal really clears the sizes. It is set again before the
  // next case because this one has zeroed them.
  EmojiBitmap b{5, 5, nullptr};
  EXPECT_EQ(render_flag('J', 'P', 0, &b), 0);
  EXPECT_EQ(b.width, 0);
  b = EmojiBitmap{5, 5, nullptr};
  EXPECT_EQ(render_flag('U', 'S', 16, &b), 0) << "not on the sheet";
  EXPECT_EQ(b.height, 0);
  EXPECT_EQ(render_flag('J', '1', 16, &b), 0);
  EXPECT_EQ(render_flag('J', 'P', 16, nullptr), 0);
  // The cell is twice as wide as high, so the width would be 4294967294, beyond an int.
  EXPECT_EQ(render_flag('J', 'P', INT32_MAX, &b), 0) << "too large to allocate";
  EXPECT_EQ(b.pixels, nullptr);
}

TEST(FlagRender, RenderEmojiTakesAFlagOnTheSheetFromTheSheet) {
  load_reference_sheet();
  const std::string jp = utf8({indicator('J'), indicator('P')});
  EmojiBitmap b{};
  ASSERT_EQ(render_emoji(jp.data(), (int)jp.size(), 10, &b), 1);
  EXPECT_EQ(b.width, 20) << "the sheet's 2 x 1 cell, whatever the back end";
  EXPECT_EQ(pixel(b, 3, 3), (Rgba{200, 10, 10, 255}));
  free_emoji_bitmap(&b);
  free_emoji_bitmap(nullptr);
}

}  // namespace
