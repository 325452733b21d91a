// The theme's fonts and style in a headless GUI context.
#include "launcher/text/fonts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "tests/launcher/text/imgui_headless.h"

namespace {

const char* kMissing[4] = {"/nonexistent/main.ttf", "/nonexistent/jp.ttf", "/nonexistent/sym.ttf",
                           "/nonexistent/emoji.ttf"};

bool same(const ImVec4& c, const ThemeRgba& t) { return c.x == t.r && c.y == t.g && c.z == t.b && c.w == t.a; }

TEST(LauncherFonts, AMissingMainFontFallsBackToTheDefaultAndMissingFacesAreSkipped) {
  ImguiHeadless gui;
  const LauncherTheme theme = default_palette();
  apply_theme_fonts_and_style(&theme, kMissing, 1.0f);
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ASSERT_EQ(atlas->Fonts.Size, 1);
  EXPECT_EQ(atlas->Sources.Size, 2) << "only the built-in face and the colour-emoji source";
  ImGui::NewFrame();
  ImGui::TextUnformatted("Vornhollow");
  ImGui::Render();
  EXPECT_FALSE(launcher_fonts_stale());
}

// Paths that open but hold no face (a folder, a FIFO, a short or a long
// file of garbage) fall back or are skipped as a missing file is, without
// blocking and without an assert of the library.
TEST(LauncherFonts, FilesThatDoNotLoadFallBackOrAreSkipped) {
  char dir[] = "/tmp/launcher_fonts_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string shorter = std::string(dir) + "/short.ttf", longer = std::string(dir) + "/long.ttf",
                    fifo = std::string(dir) + "/fifo.ttf";
  for (const auto& [path, bytes] : {std::pair<std::string, size_t>{shorter, 10}, {longer, 4096}}) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (size_t i = 0; i < bytes; ++i) std::fputc((int)(i * 37 % 251), f);
    std::fclose(f);
  }
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& main : {std::string(dir), shorter, longer, fifo}) {
    SCOPED_TRACE(main);
    ImguiHeadless gui;
    const LauncherTheme theme = default_palette();
    const char* fonts[4] = {main.c_str(), shorter.c_str(), fifo.c_str(), longer.c_str()};
    // The fallback is said once for the path, not at every rebuild.
    const std::string said = "[qvx] main font '" + main + "' could not be loaded; drawing with the built-in font\n";
    testing::internal::CaptureStderr();
    apply_theme_fonts_and_style(&theme, fonts, 1.0f);
    launcher_fonts_mark_stale();
    apply_theme_fonts_and_style(&theme, fonts, 1.0f);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(said), std::string::npos) << err;
    EXPECT_EQ(err.find(said), err.rfind(said)) << err;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    ASSERT_EQ(atlas->Fonts.Size, 1);
    EXPECT_EQ(atlas->Sources.Size, 2) << "the built-in face and the colour-emoji source";
    ImGui::NewFrame();
    ImGui::TextUnformatted("Vornhollow");
    ImGui::Render();
  }
  for (const std::string& path : {shorter, longer, fifo}) std::remove(path.c_str());
  rmdir(dir);
}

TEST(LauncherFonts, AMainFontFileIsUsedWhenItOpens) {
  const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  FILE* f = std::fopen(dejavu, "rb");
  if (!f) GTEST_SKIP() << "no DejaVu face on this machine";
  std::fclose(f);
  ImguiHeadless gui;
  const LauncherTheme theme = default_palette();
  const char* fonts[4] = {dejavu, kMissing[1], dejavu, kMissing[3]};
  testing::internal::CaptureStderr();
  apply_theme_fonts_and_style(&theme, fonts, 1.0f);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("[qvx] main font"), std::string::npos);
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ASSERT_EQ(atlas->Fonts.Size, 1);
  EXPECT_EQ(atlas->Sources.Size, 3) << "the main face, the one merged face that opens, the colour emoji";
  EXPECT_TRUE(atlas->Sources[1].MergeMode);
  EXPECT_STREQ(atlas->Sources[1].Name, "DejaVuSans.ttf");
}

// The build's Japanese subset merged into the main face: kanji, hiragana and
// katakana are found in the atlas only when its path is given.
TEST(LauncherFonts, TheJapaneseFaceGivesTheMainFontItsGlyphs) {
  const std::string dir = LAUNCHER_FONTS_DIR, jp = dir + "/NotoSansJP-Subset.ttf", main = dir + "/LatoLatin-Regular.ttf";
  struct stat st;
  if (stat(jp.c_str(), &st) != 0) GTEST_SKIP() << "the build made no Japanese face";
  ASSERT_EQ(stat(main.c_str(), &st), 0);
  for (const bool with_japanese : {true, false}) {
    SCOPED_TRACE(with_japanese);
    ImguiHeadless gui;
    const LauncherTheme theme = default_palette();
    const char* fonts[4] = {main.c_str(), with_japanese ? jp.c_str() : "", kMissing[2], kMissing[3]};
    apply_theme_fonts_and_style(&theme, fonts, 1.0f);
    ImGui::NewFrame();
    ImFontBaked* baked = ImGui::GetFontBaked();
    ASSERT_NE(baked, nullptr);
    for (const ImWchar c : {(ImWchar)0x65E5, (ImWchar)0x3042, (ImWchar)0x30A2}) {
      SCOPED_TRACE(c);
      EXPECT_EQ(baked->FindGlyphNoFallback(c) != nullptr, with_japanese);
    }
    EXPECT_NE(baked->FindGlyphNoFallback('A'), nullptr) << "the Latin face either way";
    ImGui::Render();
  }
}

// The build's main face with Noto Sans beside it: the letters of European
// languages and U+FFFD are in the atlas, so none of them reads as "?".
TEST(LauncherFonts, TheFacesCarryEuropeanLettersAndTheReplacement) {
  const std::string dir = LAUNCHER_FONTS_DIR, main = dir + "/LatoLatin-Regular.ttf";
  struct stat st;
  ASSERT_EQ(stat(main.c_str(), &st), 0);
  if (stat((dir + "/NotoSans-Regular.ttf").c_str(), &st) != 0) GTEST_SKIP() << "the build copied no Noto Sans face";
  ImguiHeadless gui;
  const LauncherTheme theme = default_palette();
  const char* fonts[4] = {main.c_str(), kMissing[1], kMissing[2], kMissing[3]};
  apply_theme_fonts_and_style(&theme, fonts, 1.0f);
  ImGui::NewFrame();
  ImFontBaked* baked = ImGui::GetFontBaked();
  ASSERT_NE(baked, nullptr);
  // Turkish ı İ ş ğ, Polish ł, Czech č, Hungarian ő, Romanian ș, Greek,
  // Cyrillic, Vietnamese ạ, and the replacement character.
  for (const ImWchar c : {0x0131, 0x0130, 0x015F, 0x011F, 0x0142, 0x010D, 0x0151, 0x0219, 0x03A9, 0x03C9, 0x0416,
                          0x0436, 0x0514, 0x1EA1, 0xFFFD}) {
    SCOPED_TRACE(c);
    EXPECT_NE(baked->FindGlyphNoFallback(c), nullptr);
  }
  ImGui::Render();
}

TEST(LauncherFonts, TheStyleTakesTheThemesMetricsAndColours) {
  ImguiHeadless gui;
  const LauncherTheme theme = default_palette();
  launcher_fonts_mark_stale();
  EXPECT_TRUE(launcher_fonts_stale());
  apply_theme_fonts_and_style(&theme, kMissing, 2.0f);
  const ImGuiStyle& s = ImGui::GetStyle();
  EXPECT_FLOAT_EQ(s.WindowRounding, 14);
  EXPECT_FLOAT_EQ(s.ChildRounding, 14);
  EXPECT_FLOAT_EQ(s.FrameRounding, 6);
  EXPECT_FLOAT_EQ(s.FramePadding.x, 16);
  EXPECT_FLOAT_EQ(s.FramePadding.y, 8);
  EXPECT_FLOAT_EQ(s.WindowPadding.x, 24);
  EXPECT_FLOAT_EQ(s.FontSizeBase, 18);
  EXPECT_FLOAT_EQ(s.FontScaleMain, 1);
  EXPECT_TRUE(same(s.Colors[ImGuiCol_NavCursor], theme.focus_ring));
  EXPECT_TRUE(same(s.Colors[ImGuiCol_TextLink], theme.accent2));
  EXPECT_TRUE(same(s.Colors[ImGuiCol_WindowBg], theme.background));
  EXPECT_TRUE(same(s.Colors[ImGuiCol_ButtonActive], theme.accent));
  EXPECT_FALSE(launcher_fonts_stale());
}

}  // namespace
