// The palettes against their RRGGBBAA table, the platform id rules and the
// theme_game.ini edge list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "launcher/shell/theme.h"

namespace {

// Checks the theme colours from three sides: the palette chosen for a platform id, the parser of
// override lines, and the loading of an override file. Colours are compared as RRGGBBAA words, so
// a mismatch reads like the table. Loaded overrides are shared state that later palettes pick up,
// so the fixtures reset them on both sides of each test.
uint32_t word(const ThemeRgba& c) {
  // Rounding, not truncation, recovers the byte: 0x80 is held as 128/255, and a product a hair
  // under 128 would otherwise give 127.
  auto ch = [](float f) { return (uint32_t)std::lround(f * 255.0f); };
  return ch(c.r) << 24 | ch(c.g) << 16 | ch(c.b) << 8 | ch(c.a);
}

class Theme : public ::testing::Test {
 protected:
  void SetUp() override { theme_overrides_reset_for_test(); }
  void TearDown() override { theme_overrides_reset_for_test(); }
};

// One row of expected values; a null id stands for the default palette.
struct PaletteCase {
  const char* id;
  uint32_t background, panel, border, accent, accent_text, text_muted, focus_ring;
  int backdrop, scanlines;
  float panel_radius;
};

TEST_F(Theme, EveryPaletteHoldsItsTableColours) {
  const PaletteCase cases[] = {
      {nullptr, 0x0A0D16FF, 0x141A28FF, 0x2B3550FF, 0x9A5CFFFF, 0xFFFFFFFF, 0x8790A8FF, 0x38E1E6FF, 0, 1, 14},
      {"gamecube", 0x0A0715FF, 0x130F21BD, 0x8F75C74F, 0xB5A1FFFF, 0x120A24FF, 0x8790A8FF, 0xB5A1FFFF, 2, 0, 14},
      {"saturn", 0x080D1BFF, 0x11172AFF, 0x344368FF, 0x65B3FFFF, 0x051225FF, 0x9CABC9FF, 0xBEA9FFFF, 0, 0, 14},
      {"dc", 0x0E1014FF, 0x1D2128E8, 0x858E9C6E, 0xFF5D25FF, 0x130604FF, 0xADB8C8FF, 0x80CCFFFF, 3, 0, 16},
      {"vb", 0x060506FF, 0x141113FF, 0x4A272CFF, 0xEA1D27FF, 0xFFF6F7FF, 0xA9969BFF, 0xFF7178FF, 0, 0, 14},
      {"psp", 0x060B16FF, 0x1F3045B8, 0xA6D1F247, 0xB8E5FFFF, 0x09141FFF, 0x8790A8FF, 0xA6EBFFFF, 2, 0, 16},
      {"ps2", 0x030713FF, 0x060E1DF0, 0x294D7DB8, 0x4294FFFF, 0xFFFFFFFF, 0xA8C2E5FF, 0x38E1E6FF, 1, 0, 14},
      {"psx", 0x0A0C14FF, 0x121826FF, 0x283248FF, 0x2E7DFFFF, 0xFFFFFFFF, 0x7E8AA3FF, 0x38E1E6FF, 0, 0, 14},
      {"n64", 0x131416FF, 0x191A1DFF, 0x34363CFF, 0xE03A2FFF, 0xFFFFFFFF, 0x8A8E98FF, 0x38E1E6FF, 0, 0, 14},
      {"nes", 0x0D0E10FF, 0x191B1EFF, 0x33373DFF, 0xE53227FF, 0xFFFFFFFF, 0x8A8E96FF, 0x38E1E6FF, 0, 1, 14},
      {"gba", 0x0C0B17FF, 0x18162AFF, 0x343053FF, 0x766DF1FF, 0xFFFFFFFF, 0x8682A5FF, 0x38E1E6FF, 0, 0, 14},
      {"gbc", 0x0E0A10FF, 0x1A121DFF, 0x3C2943FF, 0xDB3D9DFF, 0xFFFFFFFF, 0x988A9EFF, 0x38E1E6FF, 0, 0, 14},
      {"gb", 0x0B0E08FF, 0x151A0FFF, 0x2E3820FF, 0x8BAC0FFF, 0x0B0E08FF, 0x8B9279FF, 0x38E1E6FF, 0, 0, 14},
      {"nds", 0x090B0EFF, 0x13161AFF, 0x343C44FF, 0x14C9E2FF, 0x050B0EFF, 0x8E98A3FF, 0x38E1E6FF, 0, 0, 14},
      {"gen", 0x090C13FF, 0x111826FF, 0x26344CFF, 0x17A2E6FF, 0xFFFFFFFF, 0x7F8BA4FF, 0x38E1E6FF, 0, 1, 14},
      {"cdi", 0x060B0FFF, 0x0E191FFF, 0x27444CFF, 0x4ADAC8FF, 0x051516FF, 0x94B1B4FF, 0xF0C163FF, 0, 0, 14},
  };
  // The gap, row height and focus ring width are the same in each palette, so they are checked
  // against the default and not listed in the rows.
  const LauncherTheme base = default_palette();
  for (const PaletteCase& c : cases) {
    SCOPED_TRACE(c.id ? c.id : "(null)");
    LauncherTheme t{};
    system_palette(&t, c.id);
    EXPECT_EQ(word(t.background), c.background);
    EXPECT_EQ(word(t.panel), c.panel);
    EXPECT_EQ(word(t.border), c.border);
    EXPECT_EQ(word(t.accent), c.accent);
    EXPECT_EQ(word(t.accent_text), c.accent_text);
    EXPECT_EQ(word(t.text_muted), c.text_muted);
    EXPECT_EQ(word(t.focus_ring), c.focus_ring);
    // Good and warn don't vary by platform either, so one constant serves for each row.
    EXPECT_EQ(word(t.good), 0x46E39BFFu);
    EXPECT_EQ(word(t.warn), 0xF5B23CFFu);
    EXPECT_EQ(t.backdrop_style, c.backdrop);
    EXPECT_EQ(t.scanlines, c.scanlines);
    EXPECT_EQ(t.panel_radius, c.panel_radius);
    EXPECT_EQ(t.gap, base.gap);
    EXPECT_EQ(t.row_height, base.row_height);
    EXPECT_EQ(t.focus_ring_width, base.focus_ring_width);
  }
}

// Letter case matters for some ids: "PS2" gets the psx palette but "ps2" its own, and "Gamecube"
// gets the default, while "vB" and "CDI" still match. Longer ids can match too: "n64x" gives n64
// and "pspx" gives psx, not psp. "snes" gets the default although it ends in "nes".
TEST_F(Theme, PlatformIdsChooseInTheirOrder) {
  struct Case {
    const char* id;
    const char* same_as;
  };
  const Case cases[] = {{"Gamecube", nullptr}, {"PS2", "psx"},    {"ps2", "ps2"},  {"PSP", "psp"},
                        {"vB", "vb"},         {"n64x", "n64"},   {"genesis", "gen"}, {"CDI", "cdi"},
                        {"DREAMCAST", "dc"},  {"dreamcast", "dc"}, {"Saturn", nullptr}, {"pspx", "psx"},
                        {"GBA", "gba"},       {"gbx", "gb"},     {"snes", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    LauncherTheme got{}, want{};
    system_palette(&got, c.id);
    system_palette(&want, c.same_as);
    // No two rows of the palette table share a background, so this colour alone tells which
    // palette was chosen.
    EXPECT_EQ(word(got.background), word(want.background));
    EXPECT_EQ(word(got.accent), word(want.accent));
    EXPECT_EQ(got.panel_radius, want.panel_radius);
  }
}

// Keys are case-sensitive, a colour needs its full digits, and a trailing # comment needs a space
// before it: "#FF0000 # red" is taken, "#FF0000#red" is skipped. An indented [colors] line opens
// the section again after [other].
TEST_F(Theme, OverrideLinesAsTheParserTakesThem) {
  ThemeOverrides o{};
  testing::internal::CaptureStderr();
  const int taken = parse_theme_game_ini(
      "; a comment\n[colors]\naccent = #FF000080\nAccent = #00FF00\nwarn = #F00\ntext = #FF0000 # red\n"
      "good = #FF0000#red\n[other]\nbackground = #010203\n  [colors]  \npanel=#ff0000 ; tail\n"
      "accent2 = #112233\naccent2 = #445566\nno key line\n",
      &o);
  const std::string err = testing::internal::GetCapturedStderr();
  // The count is of lines, the mask of colours: accent, text, panel and accent2 twice make five
  // lines but four bits.
  EXPECT_EQ(taken, 5);
  // A colour's bit number is also its index in o.colours, so bit 7 is read back as colours[7].
  const uint32_t accent = 1u << 7, text = 1u << 11, panel = 1u << 2, accent2 = 1u << 10;
  EXPECT_EQ(o.mask, accent | text | panel | accent2);
  EXPECT_FLOAT_EQ(o.colours[7].r, 1.0f);
  EXPECT_FLOAT_EQ(o.colours[7].g, 0.0f);
  // 0x80 is 128/255, about 0.50196.
  EXPECT_NEAR(o.colours[7].a, 0.502f, 0.0005f);
  // panel was given six digits, so its alpha is full.
  EXPECT_FLOAT_EQ(o.colours[2].a, 1.0f);
  EXPECT_NEAR(o.colours[10].r, 0x44 / 255.0f, 1e-6);  // the later value wins
  EXPECT_NE(err.find("quorvex: theme_game.ini: skipped \"Accent = #00FF00\"\n"), std::string::npos) << err;
  EXPECT_NE(err.find("quorvex: theme_game.ini: skipped \"warn = #F00\"\n"), std::string::npos) << err;
  EXPECT_NE(err.find("quorvex: theme_game.ini: skipped \"good = #FF0000#red\"\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("background"), std::string::npos) << "other sections are ignored";
  EXPECT_EQ(err.find("no key line"), std::string::npos) << "lines without = are silent";
}

TEST_F(Theme, HexChannelsAndTrim) {
  float f = -1;
  EXPECT_TRUE(parse_hex_channel("fF", &f));
  EXPECT_FLOAT_EQ(f, 1.0f);
  EXPECT_FALSE(parse_hex_channel("g0", &f));
  // A channel takes two digits; here the second character is the string's terminator.
  EXPECT_FALSE(parse_hex_channel("0", &f));
  const char* text = "  key \t";
  const char* s = text;
  // The text is seven characters long, so e points one past the last. Trimming moves only the two
  // pointers, to text + 2 and text + 5, and leaves the characters alone.
  const char* e = text + 7;
  trim_range(&s, &e);
  EXPECT_EQ(std::string(s, e), "key");
}

class ThemeFile : public Theme {
 protected:
  void SetUp() override {
    Theme::SetUp();
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/theme_test_XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    // The file goes first because rmdir removes only an empty folder. In a test that wrote no file
    // this call just fails and its result is ignored.
    std::remove(path().c_str());
    rmdir(dir_.c_str());
    Theme::TearDown();
  }
  std::string path() const { return dir_ + "/theme_game.ini"; }
  std::string dir_;
};

TEST_F(ThemeFile, OnlyTheFirst64KiBAreReadAndTheOverridesApply) {
  std::string text = "[colors]\nbackground = #102030\n";
  // The first two lines take 30 bytes, so 65506 newlines bring the text to exactly 65536 and the
  // accent line starts at the first byte past the limit.
  text.append(65536 - text.size(), '\n');
  text += "accent = #FF0000\n";  // beyond the read limit
  FILE* f = std::fopen(path().c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  EXPECT_EQ(theme_game_ini_load(path().c_str()), 1);
  EXPECT_TRUE(theme_overrides_loaded());
  LauncherTheme t{};
  // The palette call lays the loaded overrides over the platform's own colours: the background
  // comes from the file, while the accent and scanlines stay those of "nes".
  system_palette(&t, "nes");
  EXPECT_EQ(word(t.background), 0x102030FFu);
  EXPECT_EQ(word(t.accent), 0xE53227FFu);
  EXPECT_EQ(t.scanlines, 1);
}

// The loaded flag records that a load was tried, not that a file was found; the count and the mask
// tell whether it gave any colours.
TEST_F(ThemeFile, AMissingFileStillCountsAsLoaded) {
  EXPECT_FALSE(theme_overrides_loaded());
  EXPECT_EQ(theme_game_ini_load(path().c_str()), 0);
  EXPECT_TRUE(theme_overrides_loaded());
  EXPECT_EQ(theme_overrides()->mask, 0u);
  // Without this reset the flag would still be set from the first load, and the last check would
  // prove nothing about a null path.
  theme_overrides_reset_for_test();
  EXPECT_EQ(theme_game_ini_load(nullptr), 0);
  EXPECT_TRUE(theme_overrides_loaded());
}

}  // namespace
