// The system's faces through fontconfig, merged after the bundled ones: the
// scripts the bundled faces lack (Hangul, the Han letters, Arabic, Hebrew,
// Thai, Devanagari) get glyphs, the bundled faces keep theirs, and a code
// point no face has stays without one.
#include "launcher/text/system_faces.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "launcher/text/fonts.h"
#include "tests/launcher/text/imgui_headless.h"

namespace {

TEST(SystemFaces, TheScriptsTheBundledFacesLackGetGlyphs) {
  const std::string dir = LAUNCHER_FONTS_DIR;
  const std::string main = dir + "/LatoLatin-Regular.ttf", jp = dir + "/NotoSansJP-Subset.ttf";
  struct stat st;
  ASSERT_EQ(stat(main.c_str(), &st), 0);
  ASSERT_FALSE(system_fallback_faces().empty()) << "scripts/setup.sh installs the Noto faces";
  ImguiHeadless gui;
  const LauncherTheme theme = default_palette();
  const char* fonts[4] = {main.c_str(), jp.c_str(), "", ""};
  apply_theme_fonts_and_style(&theme, fonts, 1.0f);
  ImGui::NewFrame();
  ImFontBaked* baked = ImGui::GetFontBaked();
  struct Letter {
    const char* script;
    ImWchar cp;
  };
  for (const Letter& l : {Letter{"Hangul", 0xAC8C}, Letter{"Han", 0x6E38}, Letter{"Arabic", 0x0644},
                          Letter{"Hebrew", 0x05D0}, Letter{"Thai", 0x0E01}, Letter{"Devanagari", 0x0916},
                          Letter{"combining acute", 0x0301}})
    EXPECT_NE(baked->FindGlyphNoFallback(l.cp), nullptr) << l.script;
  EXPECT_EQ(baked->FindGlyphNoFallback(0xE000), nullptr) << "a private-use letter no face has";
  ImGui::Render();
  // The bundled faces come first, the system's after them.
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ASSERT_GE(atlas->Sources.Size, 3);
  EXPECT_STREQ(atlas->Sources[0].Name, "LatoLatin-Regular.ttf");
  bool japanese_before_system = false;
  for (int i = 0; i < atlas->Sources.Size; ++i)
    if (std::string(atlas->Sources[i].Name) == "NotoSansJP-Subset.ttf") japanese_before_system = i < 3;
  EXPECT_TRUE(japanese_before_system);
}

}  // namespace
