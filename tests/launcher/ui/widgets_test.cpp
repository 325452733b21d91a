// The widget kit on a headless frame: geometry and colours read back from
// the window's draw list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "launcher/shell/theme.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"
#include "tests/launcher/ui/kit_fixture.h"

namespace {

// Plain geometry: fills and lines without anti-aliasing fringes.
void no_antialiasing() {
  // With these off a line is exactly four vertices in its full colour, so counts and positions can
  // be checked. ImGui takes the flags over when a frame starts, so call this after creating the
  // KitFrame and before its first frame.
  ImGui::GetStyle().AntiAliasedLines = false;
  ImGui::GetStyle().AntiAliasedFill = false;
}

// Mean position of n vertices beginning at index from; n must not be zero.
ImVec2 average(const ImDrawList* l, int from, int n) {
  ImVec2 s(0, 0);
  for (int i = from; i < from + n; ++i) s = ImVec2(s.x + l->VtxBuffer[i].pos.x, s.y + l->VtxBuffer[i].pos.y);
  return ImVec2(s.x / (float)n, s.y / (float)n);
}

TEST(LauncherWidgets, GlowLayersGrowFaintOutwards) {
  KitFrame f;
  const LauncherTheme t = default_palette();
  f.frame([&] {
    ImDrawList* l = ImGui::GetWindowDrawList();
    const int before = l->VtxBuffer.Size;
    qvx_draw_glow(l, t.accent, 0, ImVec2(100, 100), ImVec2(200, 140), 6, 1.0f);
    EXPECT_EQ(l->VtxBuffer.Size, before) << "no layers, nothing drawn";
    qvx_draw_glow(l, t.accent, 6, ImVec2(100, 100), ImVec2(200, 140), 6, 1.0f);
  });
  EXPECT_TRUE(has_vertex_of(f.list(), qvx_color_u32(t.accent, 0.1f))) << "the innermost layer";
  EXPECT_TRUE(has_vertex_of(f.list(), qvx_color_u32(t.accent, 0.1f / 6.0f))) << "the outermost layer";
  // Layer n grows by 2n: the innermost by 2, the outermost by 12.
  auto left_edge = [&](ImU32 col) {
    // Starts far to the right, so a colour that was never drawn fails the position checks.
    float x = 1e9f;
    for (const ImDrawVert& v : f.list()->VtxBuffer)
      if (v.col == col) x = std::min(x, v.pos.x);
    return x;
  };
  // The box begins at x = 100, so the edges are 100 - 2 = 98 and 100 - 12 = 88. The pixel of slack
  // allows for line width and smoothing, since this test does not call no_antialiasing.
  EXPECT_NEAR(left_edge(qvx_color_u32(t.accent, 0.1f)), 98, 1.0f);
  EXPECT_NEAR(left_edge(qvx_color_u32(t.accent, 0.1f / 6.0f)), 88, 1.0f);
}

TEST(LauncherWidgets, ActionButtonDisabledNeverFiresAndEnabledDoes) {
  LauncherTheme t = default_palette();
  // The button takes no theme argument, so the test supplies one here. It is a local, hence the
  // reset to null at the end.
  kit_test_set_theme(&t);
  for (bool enabled : {false, true}) {
    // A new frame fixture for each pass, so no press or hover carries over from the disabled
    // button to the enabled one.
    KitFrame f;
    int presses = 0;
    const ImVec2 at(50, 60), size(240, 56);
    // Every frame has to submit the button at the same place, because ImGui recognises a click
    // across several frames.
    auto body = [&] {
      ImGui::SetCursorScreenPos(at);
      presses += qvx_action_button("##play", "PLAY", enabled, true, size);
    };
    f.frame(body);
    EXPECT_TRUE(has_vertex_of(f.list(), qvx_color_u32(enabled ? t.accent_text : t.text_muted)));
    EXPECT_EQ(has_vertex_of(f.list(), qvx_color_u32(t.accent, 0.1f)), enabled) << "the glow only when enabled";
    f.click(ImVec2(at.x + 20, at.y + 20), body);
    // The extra frame counts a press that arrives late, and would also reveal one that is reported
    // twice.
    f.frame(body);
    EXPECT_EQ(presses, enabled ? 1 : 0);
  }
  kit_test_set_theme(nullptr);
}

TEST(LauncherWidgets, ActionButtonHoverStrengthensGlowAndOutline) {
  LauncherTheme t = default_palette();
  kit_test_set_theme(&t);
  KitFrame f;
  auto body = [] {
    ImGui::SetCursorScreenPos(ImVec2(50, 60));
    qvx_action_button("##go", "GO", true, false, ImVec2(200, 50));
  };
  f.frame(body);
  EXPECT_TRUE(has_vertex_of(f.list(), qvx_color_u32(t.accent, 0.5f)));
  // The point lies inside the button, which spans 50 to 250 across and 60 to 110 down. The event
  // is queued and takes effect when the next frame starts; the second frame leaves time for the
  // hover to show.
  ImGui::GetIO().AddMousePosEvent(100, 80);
  f.frame(body);
  f.frame(body);
  EXPECT_TRUE(has_vertex_of(f.list(), qvx_color_u32(t.accent, 0.9f))) << "hovered outline";
  EXPECT_TRUE(has_vertex_of(f.list(), qvx_color_u32(t.accent, 0.16f))) << "hovered innermost glow: 0.1 x 1.6";
  kit_test_set_theme(nullptr);
}

TEST(LauncherWidgets, UnusableTexturesDrawThePlaceholderOrAnEmptyBox) {
  LauncherTheme t = default_palette();
  kit_test_set_theme(&t);
  // A single zero in any of the three fields is enough to make the texture unusable.
  const UiTexture cases[] = {{7, 0, 64}, {7, 64, 0}, {0, 64, 64}};
  for (const UiTexture& tex : cases) {
    KitFrame f;
    ImVec2 after_fit;
    f.frame([&] {
      qvx_draw_cover(tex, 200, 300);
      // Counted after the cover's placeholder, so the comparison below concerns qvx_image_fit
      // alone.
      const int before = ImGui::GetWindowDrawList()->VtxBuffer.Size;
      const ImVec2 start = ImGui::GetCursorScreenPos();
      qvx_image_fit(tex, 120, 90);
      EXPECT_EQ(ImGui::GetWindowDrawList()->VtxBuffer.Size, before) << "an empty box";
      after_fit = ImVec2(ImGui::GetItemRectSize().x, ImGui::GetCursorScreenPos().y - start.y);
    });
    EXPECT_TRUE(has_vertex_of(f.list(), qvx_color_u32(t.panel_hovered))) << "the case";
    EXPECT_TRUE(has_vertex_of(f.list(), qvx_color_u32(t.accent_dim))) << "the emblem";
    // The empty box still takes up the full requested width, so the layout does not shift when an
    // image is absent.
    EXPECT_EQ(after_fit.x, 120);
  }
  KitFrame f;
  f.frame([] {
    // The smaller scale wins: 120 / 400 is 0.3 and 90 / 100 is 0.9, so the image becomes 120 by
    // 30. It fills the width and therefore starts at the cursor.
    const UiTexture tex{7, 400, 100};
    const ImVec2 start = ImGui::GetCursorScreenPos();
    qvx_image_fit(tex, 120, 90);
    EXPECT_NEAR(ImGui::GetItemRectSize().x, 120, 0.001f);
    EXPECT_NEAR(ImGui::GetItemRectSize().y, 30, 0.001f);
    EXPECT_EQ(ImGui::GetItemRectMin().x, start.x);
  });
  kit_test_set_theme(nullptr);
}

TEST(LauncherWidgets, ToastPastItsExpiryIsNotDrawn) {
  const LauncherTheme t = default_palette();
  KitFrame f;
  auto body = [&] { qvx_draw_toast(&t, ImVec2(0, 0), ImVec2(400, 300), 20, 380); };
  f.frame([] { qvx_show_toast("Saved."); });
  f.frame(body);
  const ImU32 fill = qvx_color_u32(t.panel, 0.92f);
  // Must hold first; otherwise the absence checked at the end would prove nothing about expiry.
  ASSERT_TRUE(has_vertex_of(f.list(), fill));
  float top = 1e9f;
  for (const ImDrawVert& v : f.list()->VtxBuffer)
    if (v.col == fill) top = std::min(top, v.pos.y);
  // With a 13 pixel font, for example, the top edge would be at 300 - 13 - 10 = 277.
  EXPECT_NEAR(top, 300 - ImGui::GetFontSize() - 10, 1.0f) << "one line of text and 10 of padding above the item";
  // ImGui's clock moves on by DeltaTime at each new frame, so a single frame passes the expiry
  // without any waiting.
  ImGui::GetIO().DeltaTime = 8.5f;
  f.frame(body);
  EXPECT_FALSE(has_vertex_of(f.list(), fill));
}

TEST(LauncherWidgets, BlockSquaresShrinkToFitButNeverGrowPast18) {
  const LauncherTheme t = default_palette();
  // The strip is 15 squares with 14 gaps of 4, and the gaps take 56. A width of 56 + 270 = 326 is
  // the least that allows squares of 18; at 200 they shrink to 144 / 15 = 9.6.
  struct Case {
    float avail, square;
  } cases[] = {{1000, 18}, {56 + 15 * 18, 18}, {200, (200.0f - 56) / 15}, {100, (100.0f - 56) / 15}};
  for (const Case& c : cases) {
    KitFrame f;
    no_antialiasing();
    ImVec2 origin;
    f.frame([&] {
      ImGui::BeginChild("strip", ImVec2(c.avail, 60));
      origin = ImGui::GetCursorScreenPos();
      // Bits 0 and 14 mark the first and the last block as used, so the accent colour reaches both
      // ends of the strip.
      qvx_draw_card_blocks(&t, 0x4001);
      ImGui::EndChild();
    });
    // The child's own list holds the squares; the last used one ends the strip.
    float right = -1, bottom = -1;
    // ImGui builds a child's full name itself, so the strip is found by having a parent window and
    // not by its name.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (w->ParentWindow)
        for (const ImDrawVert& v : w->DrawList->VtxBuffer)
          if (v.col == qvx_color_u32(t.accent)) right = std::max(right, v.pos.x), bottom = std::max(bottom, v.pos.y);
    // At a width of 200 this is 14 x 13.6 + 9.6 = 200, and at 1000 it stays at 14 x 22 + 18 = 326.
    EXPECT_NEAR(right - origin.x, 14 * (c.square + 4) + c.square, 0.01f) << c.avail;
    EXPECT_NEAR(bottom - origin.y, c.square, 0.01f) << c.avail;
    EXPECT_LE(right - origin.x, c.avail + 0.01f);
  }
}

TEST(LauncherWidgets, MemoryCardLabels) {
  // Zeroed memory gives a model whose card paths are all empty.
  LauncherModel* m = static_cast<LauncherModel*>(std::calloc(1, sizeof(LauncherModel)));
  char out[64];
  // Nothing follows the last slash, so there is no file name to show and the label falls back to
  // the slot's number, counted from 1.
  std::strcpy(m->settings.memory_card_path[0], "/saves/cards/");
  memory_card_label(m, 0, out, sizeof out);
  EXPECT_STREQ(out, "Memory Card 1");
  // A backslash separates folders too, whatever platform the test runs on.
  std::strcpy(m->settings.memory_card_path[1], "C:\\cards\\slot2.mcd");
  memory_card_label(m, 1, out, sizeof out);
  EXPECT_STREQ(out, "slot2.mcd");
  m->settings.memory_card_path[1][0] = 0;
  memory_card_label(m, 1, out, sizeof out);
  EXPECT_STREQ(out, "Memory Card 2");
  std::free(m);
}

TEST(LauncherWidgets, ChoiceCardIs150HighAndMovesTheCursorBy164) {
  const LauncherTheme t = default_palette();
  KitFrame f;
  int clicks = 0;
  float moved = 0, card_bottom = 0;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(40, 30));
    clicks += qvx_choice_card(&t, "lan", "LAN / Direct IP", "Play with people on your network.", false, 300);
    // The card's 150 plus a gap of 14 below it.
    moved = ImGui::GetCursorScreenPos().y - 30;
  };
  f.frame(body);
  // The mouse has not been moved over the card yet, so its fill is still the plain panel colour
  // and the lowest such vertex is the card's bottom edge.
  for (const ImDrawVert& v : f.list()->VtxBuffer)
    if (v.col == qvx_color_u32(t.panel)) card_bottom = std::max(card_bottom, v.pos.y);
  EXPECT_EQ(moved, 164);
  EXPECT_NEAR(card_bottom, 30 + 150, 0.6f);
  ImGuiIO& io = ImGui::GetIO();
  // Move, press and release each get a frame of their own, so that each step can be checked
  // separately.
  io.AddMousePosEvent(100, 100);
  f.frame(body);
  EXPECT_TRUE(has_vertex_of(f.list(), qvx_color_u32(t.panel_hovered))) << "highlighted while hovered";
  io.AddMouseButtonEvent(0, true);
  f.frame(body);
  // Pressing alone is not a click; the card reports it on release.
  EXPECT_EQ(clicks, 0);
  io.AddMouseButtonEvent(0, false);
  f.frame(body);
  EXPECT_EQ(clicks, 1) << "true on its click frame";
  // A frame without new input must not report the same click again.
  f.frame(body);
  EXPECT_EQ(clicks, 1);
}

TEST(LauncherWidgets, CheckAndCrossLinesSitAtFractionsOfTheFontSize) {
  const LauncherTheme t = default_palette();
  const ThemeRgba pink{1, 0.5f, 0.5f, 1};
  // a and b each hold x1, y1, x2, y2, measured from the mark's top left corner. The last case
  // shows that a given colour replaces the theme's own.
  struct Case {
    bool ok;
    const ThemeRgba* colour;
    ImU32 want;
    float a[4], b[4];  // the two segments' end points as fractions
  } cases[] = {
      {true, nullptr, qvx_color_u32(t.good), {0.16f, 0.5f, 0.4f, 0.76f}, {0.4f, 0.76f, 0.84f, 0.24f}},
      {false, nullptr, qvx_color_u32(t.warn), {0.22f, 0.26f, 0.78f, 0.74f}, {0.78f, 0.26f, 0.22f, 0.74f}},
      {false, &pink, qvx_color_u32(pink), {0.22f, 0.26f, 0.78f, 0.74f}, {0.78f, 0.26f, 0.22f, 0.74f}},
  };
  for (const Case& c : cases) {
    KitFrame f;
    no_antialiasing();
    int first = 0;
    float s = 0;
    ImVec2 reserved;
    f.frame([&] {
      ImGui::SetCursorScreenPos(ImVec2(100, 50));
      first = ImGui::GetWindowDrawList()->VtxBuffer.Size;
      s = ImGui::GetFontSize();
      qvx_draw_check_mark(c.ok, &t, c.colour);
      reserved = ImGui::GetItemRectSize();
    });
    const ImDrawList* l = f.list();
    // Fatal on purpose, because the loops below index these eight vertices.
    ASSERT_EQ(l->VtxBuffer.Size - first, 8) << "two plain lines";
    for (int i = first; i < first + 8; ++i) EXPECT_EQ(l->VtxBuffer[i].col, c.want);
    // A line's four corners average to its midpoint (lines sit half a pixel in).
    for (int k = 0; k < 2; ++k) {
      const float* e = k == 0 ? c.a : c.b;
      const ImVec2 mid = average(l, first + 4 * k, 4);
      // For the check's first segment the middle is at (0.16 + 0.4) / 2 = 0.28 of the font size,
      // so with a 13 pixel font x is 100 + 3.64 + 0.5 = 104.14.
      EXPECT_NEAR(mid.x, 100 + (e[0] + e[2]) / 2 * s + 0.5f, 0.01f);
      EXPECT_NEAR(mid.y, 50 + (e[1] + e[3]) / 2 * s + 0.5f, 0.01f);
    }
    EXPECT_EQ(reserved.x, s);
    EXPECT_EQ(reserved.y, s);
  }
}

TEST(LauncherWidgets, TabStripStyleFromTheTheme) {
  LauncherTheme t = default_palette();
  // A value of the test's own, so the radius checked below can be traced to this field.
  t.corner_radius = 9;
  TabStripStyle s{};
  qvx_tab_strip_style(&t, &s);
  EXPECT_EQ(s.segment, qvx_color_u32(t.control));
  EXPECT_EQ(s.selected, qvx_color_u32(t.panel));
  EXPECT_EQ(s.underline, qvx_color_u32(t.accent));
  EXPECT_EQ(s.indicator_on, qvx_color_u32(t.good));
  EXPECT_EQ(s.indicator_off, qvx_color_u32(t.text_muted));
  EXPECT_EQ(s.height, 34);
  EXPECT_EQ(s.gap, 4);
  EXPECT_EQ(s.radius, 9);
}

}  // namespace
