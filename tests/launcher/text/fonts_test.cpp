// The theme's fonts and style in a headless GUI context.
#include "launcher/text/fonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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
  EXPECT_EQ(atlas->Sources.Size, 1) << "only the built-in face";
  ImGui::NewFrame();
  ImGui::TextUnformatted("Vornhollow");
  ImGui::Render();
  EXPECT_FALSE(launcher_fonts_stale());
}

TEST(LauncherFonts, AMainFontFileIsUsedWhenItOpens) {
  const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  FILE* f = std::fopen(dejavu, "rb");
  if (!f) GTEST_SKIP() << "no DejaVu face on this machine";
  std::fclose(f);
  ImguiHeadless gui;
  const LauncherTheme theme = default_palette();
  const char* fonts[4] = {dejavu, kMissing[1], dejavu, kMissing[3]};
  apply_theme_fonts_and_style(&theme, fonts, 1.0f);
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ASSERT_EQ(atlas->Fonts.Size, 1);
  EXPECT_EQ(atlas->Sources.Size, 2) << "the main face and the one merged face that opens";
  EXPECT_TRUE(atlas->Sources[1].MergeMode);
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
