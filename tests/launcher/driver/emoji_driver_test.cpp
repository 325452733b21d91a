// What a user sees of colour emoji and sheet flags, through the driver built
// over the product's emoji back end: the small frame's emoji line drawn from
// the colour font, a flag drawn from a sheet in the assets folder, and the
// plain look when the font named is not a colour one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "tests/launcher/content/emoji/emoji_font_files.h"
#include "tests/launcher/content/emoji/flag_sheet_files.h"
#include "tests/launcher/driver/driver_runs.h"

namespace {

// The test's PATH holds only the picker fakes, so Debian's files back up
// fontconfig.
bool colour_font_found() {
  for (std::string path : {fc_match_file("Noto Color Emoji"), std::string("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf")})
    if (font_is(path, true)) return true;
  return false;
}

std::string plain_font() {
  for (std::string path : {fc_match_file("sans-serif"), std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")})
    if (font_is(path, false)) return path;
  return "";
}

// A pixel is coloured when it lies off the blend between the background and
// the text colour by more than a blend's rounding (antialiased text and the
// missing-glyph box stay on that line).
struct Palette {
  int bg[3], text[3];
  bool coloured(const uint8_t* p) const {
    float d[3], t[3], dd = 0, tt = 0, dt = 0;
    for (int k = 0; k < 3; ++k) {
      d[k] = (float)(text[k] - bg[k]);
      t[k] = (float)(p[k] - bg[k]);
      dd += d[k] * d[k];
      dt += d[k] * t[k];
    }
    const float f = dd > 0 ? std::clamp(dt / dd, 0.0f, 1.0f) : 0.0f;
    for (int k = 0; k < 3; ++k) tt += (t[k] - f * d[k]) * (t[k] - f * d[k]);
    return tt > 24.0f * 24.0f;
  }
};

Palette palette_of(const LauncherTheme& theme) {
  Palette p{};
  const ThemeRgba* c[2] = {&theme.background, &theme.text};
  for (int k = 0; k < 3; ++k) {
    p.bg[k] = byte_of(k == 0 ? c[0]->r : k == 1 ? c[0]->g : c[0]->b);
    p.text[k] = byte_of(k == 0 ? c[1]->r : k == 1 ? c[1]->g : c[1]->b);
  }
  return p;
}

// One of twelve 30-degree hues for a saturated pixel, or -1 for a grey one.
int hue_of(const uint8_t* p) {
  const int mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
  if (mx - mn < 24) return -1;
  float h;
  const float c = (float)(mx - mn);
  if (mx == p[0])
    h = std::fmod((p[1] - p[2]) / c + 6.0f, 6.0f);
  else if (mx == p[1])
    h = (p[2] - p[0]) / c + 2.0f;
  else
    h = (p[0] - p[1]) / c + 4.0f;
  return (int)(h * 2.0f) % 12;
}

// The hues holding at least two coloured pixels of a rectangle (the font's
// game pad is grey with small coloured buttons).
int hues_in(const Shot& shot, const Rect& r, float ratio, const Palette& pal) {
  int count[12] = {};
  count_in(shot, r, ratio, [&](const uint8_t* p) {
    const int h = pal.coloured(p) ? hue_of(p) : -1;
    if (h >= 0) ++count[h];
    return false;
  });
  int hues = 0;
  for (int n : count) hues += n >= 2 ? 1 : 0;
  return hues;
}

const Rgba kCell = {200, 40, 170, 255};  // the test sheet's "US" cell

class EmojiDriver : public LauncherDriverSees {
 protected:
  // A 26 x 26 sheet of 16 x 16 cells, only "US" drawn, in the assets folder.
  void put_sheet() {
    mkdir((dir_ + "/assets/img").c_str(), 0755);
    FlagSheetImage sheet(26 * 16, 26 * 16);
    sheet.fill_cell('U', 'S', kCell);
    ASSERT_TRUE(sheet.write_png(dir_ + "/assets/img/flags.png"));
  }
  void remove_sheet() { std::remove((dir_ + "/assets/img/flags.png").c_str()); }
  // One shot of the small frame, its layout checked.
  Seen shoot(const std::string& env, const std::string& png) {
    Seen s = see(env, "wait:2;shot:" + png + ";quit");
    EXPECT_EQ(code(s), "code=1 path=\n") << s.out << s.err;
    EXPECT_EQ(s.err.find("ImGui assert"), std::string::npos) << s.err;
    for (const char* label : {"##emoji", "##flag"}) EXPECT_EQ(s.items.count(label), 1u) << label << "\n" << s.out;
    return s;
  }
  static bool cell_pixel(const uint8_t* p) { return near(p, kCell[0], kCell[1], kCell[2], 3); }
  // The share of the flag's rectangle in the sheet cell's colour.
  static float cell_share(const Shot& shot, const Seen& s) {
    const Rect& r = s.items.at("##flag");
    const float area = (r.x1 - r.x0) * (r.y1 - r.y0) * s.ratio() * s.ratio();
    return area > 0 ? (float)count_in(shot, r, s.ratio(), cell_pixel) / area : 0.0f;
  }
};

TEST_F(EmojiDriver, TheColourFontDrawsTheEmojiInSeveralHuesAndTheSheetDrawsTheFlag) {
  if (!colour_font_found())
    GTEST_SKIP() << "no colour emoji font through fontconfig";
  const LauncherTheme theme = default_palette();
  const Palette pal = palette_of(theme);
  const std::string a = dir_ + "/a.png";
  {
    const Seen s = shoot("", a);
    EXPECT_NE(s.err.find("[qvx] color emoji backend: freetype+harfbuzz; flags: provider\n"), std::string::npos) << s.err;
    Shot shot(a);
    ASSERT_NE(shot.px, nullptr);
    for (const char* label : {"##emoji", "##title_emoji"}) {
      ASSERT_EQ(s.items.count(label), 1u) << label;
      EXPECT_GE(hues_in(shot, s.items.at(label), s.ratio(), pal), 3) << label << ": a colour glyph, not a monochrome one";
    }
    EXPECT_LT(cell_share(shot, s), 0.05f) << "no sheet: the flag is the font's";
  }
  put_sheet();
  const Seen s = shoot("", a);
  EXPECT_NE(s.err.find("[qvx] color emoji backend: freetype+harfbuzz; flags: bundled sheet\n"), std::string::npos)
      << s.err;
  Shot shot(a);
  ASSERT_NE(shot.px, nullptr);
  ASSERT_EQ(s.items.count("##flag"), 1u);
  EXPECT_GE(cell_share(shot, s), 0.6f) << "the sheet's cell over the font's flag";
}

// A plain font named ends the search: the emoji stays in the text's colours,
// a sheet's flag still shows, and without the sheet the code is drawn muted.
TEST_F(EmojiDriver, APlainFontDrawsNoColourAndTheFlagFromTheSheetOrAsItsCode) {
  const std::string plain = plain_font();
  if (plain.empty()) GTEST_SKIP() << "no plain font through fontconfig";
  const LauncherTheme theme = default_palette();
  const Palette pal = palette_of(theme);
  const std::string env = "QUORVEX_EMOJI_FONT='" + plain + "'";
  const std::string a = dir_ + "/a.png";
  put_sheet();
  {
    const Seen s = shoot(env, a);
    EXPECT_NE(s.err.find("[qvx] color emoji backend: none; flags: bundled sheet\n"), std::string::npos) << s.err;
    Shot shot(a);
    ASSERT_NE(shot.px, nullptr);
    ASSERT_EQ(s.items.count("##emoji"), 1u);
    EXPECT_EQ(count_in(shot, s.items.at("##emoji"), s.ratio(), [&](const uint8_t* p) { return pal.coloured(p); }), 0)
        << "no colour pixels in the emoji's place";
    EXPECT_GE(cell_share(shot, s), 0.6f) << "the sheet serves without a colour font";
  }
  remove_sheet();
  const Seen s = shoot(env, a);
  EXPECT_NE(s.err.find("[qvx] no flag sheet at assets/img/flags.png"), std::string::npos) << s.err;
  Shot shot(a);
  ASSERT_NE(shot.px, nullptr);
  ASSERT_EQ(s.items.count("##flag"), 1u);
  EXPECT_EQ(cell_share(shot, s), 0.0f);
  const int muted[3] = {byte_of(theme.text_muted.r), byte_of(theme.text_muted.g), byte_of(theme.text_muted.b)};
  EXPECT_GE(count_in(shot, s.items.at("##flag"), s.ratio(), [&](const uint8_t* p) { return near(p, muted[0], muted[1], muted[2], 2); }),
            10)
      << "\"[US]\" in the muted text colour";
}

// A sheet that is there but refused says so as a missing one does, once.
TEST_F(EmojiDriver, ARefusedSheetIsReportedAsNoSheet) {
  mkdir((dir_ + "/assets/img").c_str(), 0755);
  const std::string sheet = dir_ + "/assets/img/flags.png";
  const std::string line = "[qvx] no flag sheet at assets/img/flags.png; flags fall back to the emoji provider\n";
  for (const char* kind : {"empty", "25x26", "jpeg"}) {
    SCOPED_TRACE(kind);
    std::remove(sheet.c_str());
    const std::string k = kind;
    write_bytes(sheet, "");
    ASSERT_TRUE(k == "empty" || (k == "25x26" ? FlagSheetImage(25, 26).write_png(sheet)
                                              : FlagSheetImage(26, 26).write_jpg(sheet)));
    const Seen s = see("", "quit");
    EXPECT_EQ(code(s), "code=1 path=\n");
    const size_t at = s.err.find(line);
    EXPECT_NE(at, std::string::npos) << s.err;
    EXPECT_EQ(s.err.find(line, at + 1), std::string::npos) << "once";
    EXPECT_EQ(s.err.find("flags: bundled sheet"), std::string::npos) << s.err;
  }
}

}  // namespace
