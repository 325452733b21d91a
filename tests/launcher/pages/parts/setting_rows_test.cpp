// The setting rows on a headless page: where the label and the control go,
// what the combos show and offer, which setter a pick reaches, and the
// tooltips after the hover delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "launcher/pages/parts/setting_rows.h"
#include "tests/launcher/pages/page_parts_fixture.h"
#include "tests/launcher/pages/page_parts_models.h"

namespace {

// Draws single setting rows on headless pages and checks their geometry, the texts they show and
// the settings that clicks change. A test writes the model's fields directly, wraps the row in a
// lambda, lets the page run frames, clicks or hovers with it, and then reads the model or the
// drawn text. The values live in the model, not in the page, so a fresh page can go on with the
// same model. Tooltips wait for a hover delay, which is why those checks run 40 frames.
const LauncherTheme& kTheme = parts_theme();
using SnesModel = PartsModel;

// Text vertices (the style's text colour) inside the combo's preview area,
// i.e. its frame without the arrow square.
int preview_text_vertices(const PartsPage& page, const char* id) {
  ImRect r;
  // Returns -1 for a combo that was not drawn, so a missing row cannot pass for an empty preview,
  // which gives 0.
  if (!page.rect(id, &r)) return -1;
  // The arrow square is as wide as the frame is high, and its arrow uses the text colour, so it
  // would be counted as preview text.
  r.Max.x -= ImGui::GetFrameHeight();
  return page.vertices_in(r, ImGui::GetColorU32(ImGuiCol_Text));
}

TEST(SettingRows, WindowScaleShowsAndStoresOnlyWhatTheUserPicks) {
  struct Case {
    int32_t stored;
    const char* preview;  // "" for none
  };
  // Every scale the game opens at shows as itself; only a value no file can
  // give (the game takes 11 as 10) has an empty preview.
  for (const Case c : {Case{0, "1x"}, Case{10, "10x"}, Case{8, "8x"}, Case{4, "4x"}, Case{11, ""}}) {
    SnesModel s;
    s.m->settings.window_scale = c.stored;
    PartsPage page;
    auto body = [&] { draw_window_scale_row(s.m, &kTheme); };
    // Many frames are run so that a write that comes late would also be noticed below.
    page.frames(100, body);
    // A stored 0 is shown as "1x" but has to stay 0, so the shown value must not be written back.
    EXPECT_EQ(s.m->settings.window_scale, c.stored) << "showing the row stores nothing";
    EXPECT_TRUE(page.drew("Window scale"));
    // A closed combo draws its preview and none of its rows, so exactly the label equal to the
    // preview may appear. For 11 the preview is "" and none of the five may.
    for (const char* label : {"1x", "4x", "6x", "8x", "10x"})
      EXPECT_EQ(page.drew(label), std::strcmp(label, c.preview) == 0) << c.stored << " " << label;
    // The labels above cannot rule out some other text, so the empty preview is also checked by
    // counting text vertices.
    if (!*c.preview) {
      EXPECT_EQ(preview_text_vertices(page, "##window_scale"), 0) << "an empty preview";
    }

    page.click("##window_scale", body);
    for (const char* label : {"1x", "2x", "3x", "4x", "5x", "6x", "7x", "8x", "9x", "10x"})
      EXPECT_TRUE(page.drew(label)) << "offered " << label;
    EXPECT_EQ(s.m->settings.window_scale, c.stored) << "opening the combo picks nothing";
    page.click("3x", body);
    // One more frame, so that the preview is drawn from the newly stored value before its vertices
    // are counted.
    page.frame(body);
    EXPECT_EQ(s.m->settings.window_scale, 3) << "from " << c.stored;
    EXPECT_GT(preview_text_vertices(page, "##window_scale"), 0);
  }
}

TEST(SettingRows, WindowScaleRowIsDisabledInFullscreen) {
  SnesModel s;
  s.m->settings.window_scale = 2;
  s.m->settings.fullscreen_mode = 1;
  PartsPage page;
  auto body = [&] { draw_window_scale_row(s.m, &kTheme); };
  page.frame(body);
  // The popup's rows would include "5x", which the closed combo with its stored 2 does not show,
  // so that label tells whether it opened.
  page.click("##window_scale", body);
  EXPECT_FALSE(page.drew("5x")) << "a disabled combo does not open";
  page.hover("##window_scale", 40, body);
  EXPECT_TRUE(page.drew("Window scale applies to windowed mode only.")) << "the tooltip also while disabled";
}

TEST(SettingRows, ControlSitsAtTheRightEdgeOrKeepsItsMinimumAfterTheGap) {
  SnesModel s;
  float label = 0;
  {
    // Text can be measured just inside a running frame with a font, so the label's width is taken
    // on a page of its own.
    PartsPage measure;
    measure.frame([&] { label = ImGui::CalcTextSize("Window scale").x; });
  }
  struct Case {
    float page_width;
    float want_x, want_width;
  };
  // Wide: the control (150) ends at the page's right edge. Narrow: it keeps
  // 150 and starts gap (16) after the label, overflowing on the right.
  for (const Case c : {Case{600, 600 - 150, 150}, Case{200, label + 16, 150}}) {
    PartsPage page(c.page_width, 400);
    page.frame([&] { draw_window_scale_row(s.m, &kTheme); });
    ImRect r;
    ASSERT_TRUE(page.rect("##window_scale", &r));
    // On the page 600 wide the control starts at 600 - 150 = 450. On the one 200 wide the right
    // edge would put it at 50, so the place after the label and gap is used. Half a pixel is
    // allowed for rounding.
    EXPECT_NEAR(r.Min.x, c.want_x, 0.5f) << c.page_width;
    EXPECT_NEAR(r.GetWidth(), c.want_width, 0.5f) << c.page_width;
  }
}

TEST(SettingRows, GroupedLayoutCapsTheControlAndDropsLabelTooltips) {
  SnesModel s;
  PartsPage page(1100, 400);
  // Builds the drawing function for one layout. The flag is captured by value because the
  // parameter is gone by the time the page calls the lambda.
  auto body = [&](bool grouped) {
    return [&s, grouped] {
      // The layout switch is global, so it is set just around the row and put back to false before
      // the lambda returns; other tests would otherwise draw in the grouped layout.
      settings_grouped_layout = grouped;
      draw_choice_combo_row("VSync", &kTheme, "##vsync", kVsyncChoices, 4, 1);
      settings_grouped_layout = false;
    };
  };
  page.frame(body(true));
  ImRect r;
  ASSERT_TRUE(page.rect("##vsync", &r));
  // With A = 1100, 0.48 A is 528, so the label column takes 190. That leaves 910 for the control,
  // which the cap cuts to 230.
  EXPECT_NEAR(r.GetWidth(), 230, 0.5f) << "min(230, A - min(0.48 A, 190))";
  EXPECT_NEAR(r.Min.x, 190, 0.5f) << "at the label column's edge";
  const char* tip = "Synchronize presentation with the display to reduce tearing.";
  // The point at x = 10 lies over the label, well left of the control that starts at 190, so a
  // tooltip here can come from the label alone.
  page.hover_at(ImVec2(10, r.GetCenter().y), 40, body(true));
  EXPECT_FALSE(page.drew(tip));
  page.hover_at(ImVec2(10, r.GetCenter().y), 40, body(false));
  EXPECT_TRUE(page.drew(tip)) << "the normal layout's label tooltip";
}

TEST(SettingRows, RowTooltipsShowTheirTextsAfterTheHoverDelay) {
  SnesModel s;
  // These three values make the render thread rows appear with their dependent switches enabled.
  s.m->render_thread_offered = 1;
  s.m->settings.renderer_index = 1;
  s.m->settings.render_thread = 1;
  struct Case {
    const char* item;
    const char* tooltip;
  };
  const Case cases[] = {
      {"##window_scale", "Window scale applies to windowed mode only."},
      {"##run_ahead", "Emulate ahead and show a frame from the future, so\nthe game's own input lag is hidden. Each "
                      "frame of depth\ncosts one extra emulated frame -- start at 1.\n\nLocal only: the runtime "
                      "turns it off during netplay,\nwhere a peer's input cannot be predicted."},
      {"##render_thread", "Draws on a separate thread so the game keeps running while a frame renders.\nTurn off if "
                          "you see stutter or glitches. Applies at next launch."},
      {"##present_thread", "Shows finished frames from another thread so waiting for the display never stalls "
                           "drawing.\nNeeds Render thread. Applies at next launch."},
      {"##frame_generation", "Adds extra in-between frames up to your display's refresh rate, made from the "
                             "camera.\nAdds up to one frame of delay. Needs Render thread. Applies at next launch."},
  };
  auto body = [&] {
    draw_window_scale_row(s.m, &kTheme);
    draw_run_ahead_row(s.m, &kTheme);
    draw_render_thread_rows(s.m, &kTheme);
  };
  for (const Case& c : cases) {
    // A new page for every row, so hover time gathered on one item does not count for the next.
    PartsPage page;
    page.frame(body);
    page.hover(c.item, 2, body);
    EXPECT_FALSE(page.drew(c.tooltip)) << "not before the delay: " << c.item;
    page.frames(40, body);
    EXPECT_TRUE(page.drew(c.tooltip)) << c.item;
  }
}

TEST(SettingRows, RenderThreadOffKeepsTheOtherSwitchesVisibleButDisabled) {
  SnesModel s;
  s.m->render_thread_offered = 1;
  s.m->settings.renderer_index = 1;
  for (int on : {0, 1}) {
    s.m->settings.render_thread = on;
    // Both switches go back to 0 in each round, so the values read afterwards come from that
    // round's clicks.
    s.m->present_thread = 0;
    s.m->smooth_motion = 0;
    PartsPage page;
    auto body = [&] { draw_render_thread_rows(s.m, &kTheme); };
    page.frame(body);
    page.click("##present_thread", body);
    page.click("##frame_generation", body);
    // With the render thread off the clicks change nothing and 0 is expected; with it on each
    // click turns its switch to 1. The loop value is therefore the expected result.
    EXPECT_EQ(s.m->present_thread, on) << "present thread, render thread " << on;
    EXPECT_EQ(s.m->smooth_motion, on) << "smooth motion, render thread " << on;
  }
  // Hiding smooth motion removes that row and must leave the present thread row in place.
  s.m->smooth_motion_hidden = 1;
  PartsPage page;
  page.frame([&] { draw_render_thread_rows(s.m, &kTheme); });
  EXPECT_FALSE(page.drew("Smooth motion"));
  EXPECT_TRUE(page.drew("Present thread"));
}

TEST(SettingRows, VsyncBlockedRowNamesTheModAndOffersNothing) {
  SnesModel s;
  const int32_t vsync = s.m->settings.vsync_mode;
  PartsPage page;
  // Starts as true, so the first check passes just if the call returned false.
  bool drawn = true;
  page.frame([&] { drawn = draw_vsync_blocked_row(s.m, &kTheme); });
  EXPECT_FALSE(drawn) << "no mod keeps vsync off";
  // A reference into the fake host, so setting the flags changes what the row asks the mod
  // provider for in the next frame.
  FakeModFeature& hd = s.host.mods.features[0];
  hd.enabled = true;
  hd.vsync_off = true;
  auto body = [&] { drawn = draw_vsync_blocked_row(s.m, &kTheme); };
  page.frame(body);
  EXPECT_TRUE(drawn);
  EXPECT_TRUE(page.drew(("Off while this mod is on: " + hd.name).c_str())) << page.text();
  // "Adaptive" stands for the usual vsync choices, which must not appear even after a click on the
  // blocked combo.
  page.click("##vsync_overridden", body);
  EXPECT_FALSE(page.drew("Adaptive")) << "the combo offers nothing";
  EXPECT_EQ(s.m->settings.vsync_mode, vsync);
}

TEST(SettingRows, RunAheadAndFullscreenPicksReachTheirSetters) {
  struct Case {
    const char* combo;
    const char* row;
    // A pointer to member lets one table check different settings fields with the same code.
    int32_t LauncherSettings::*word;
    int32_t want;
  };
  for (const Case c : {Case{"##run_ahead", "3 frames", &LauncherSettings::run_ahead, 3},
                       Case{"##run_ahead", "Off", &LauncherSettings::run_ahead, 0},
                       Case{"##fullscreen", "Exclusive", &LauncherSettings::fullscreen_mode, 2},
                       Case{"##fullscreen", "Borderless", &LauncherSettings::fullscreen_mode, 1}}) {
    SnesModel s;
    s.m->run_ahead_offered = 1;  // as the bridge offers it
    // The starting values 1 and 0 differ from every wanted value of their field, so a pick that
    // reaches no setter cannot pass.
    s.m->settings.run_ahead = 1;
    s.m->settings.fullscreen_mode = 0;
    PartsPage page;
    auto body = [&] {
      draw_run_ahead_row(s.m, &kTheme);
      draw_fullscreen_row(s.m, &kTheme);
    };
    page.frame(body);
    page.click(c.combo, body);
    page.click(c.row, body);
    EXPECT_EQ(s.m->settings.*c.word, c.want) << c.row;
  }
}

}  // namespace

namespace {

// The widest label is not the one shown first, so the width check proves that the row measures the
// whole list and not just the current label.
const char* const kAspects[3] = {"Original", "Widest label of the three", "Stretch"};

TEST(SettingRows, AspectRowCyclesAtTheWidestLabelsWidthWithItsBadgeAndTooltip) {
  SnesModel s;
  PartsPage page;
  s.m->aspect_list = nullptr;
  s.m->aspect_count = 0;
  s.m->aspect_mask = 0;
  // With an empty list the row is left out altogether, its default title included.
  page.frame([&] { draw_aspect_ratio_row(s.m, &kTheme); });
  EXPECT_FALSE(page.drew("Aspect ratio")) << "nothing to choose";

  s.m->aspect_list = kAspects;
  s.m->aspect_count = 3;
  s.m->settings.aspect_index = 0;
  s.m->aspect_row_title = "Picture shape";
  s.m->aspect_row_description = "How the picture fills the window.";
  s.m->aspect_experimental = 1;
  auto body = [&] { draw_aspect_ratio_row(s.m, &kTheme); };
  page.frames(2, body);
  EXPECT_TRUE(page.drew("Picture shape") && page.drew("EXPERIMENTAL") && page.drew("Original"));
  ImRect button;
  ASSERT_TRUE(page.rect("Original", &button));
  float widest = 0;
  page.frame([&] {
    // The expected width is the text plus the frame padding on both sides. It is measured inside a
    // frame, where the font and the style are in effect.
    widest = ImGui::CalcTextSize(kAspects[1]).x + 2 * ImGui::GetStyle().FramePadding.x;
    body();
  });
  // A lower limit of 150 applies, so short labels would still give a button of that width.
  EXPECT_NEAR(button.GetWidth(), std::max(widest, 150.0f), 0.5f) << "sized to the widest label";
  EXPECT_NEAR(button.GetHeight(), 30, 0.5f);
  page.hover("Original", 40, body);
  EXPECT_TRUE(page.drew("How the picture fills the window."));
  // A click moves on to the next entry without opening a list, here from index 0 to 1.
  page.click("Original", body);
  EXPECT_EQ(s.m->settings.aspect_index, 1);
}

TEST(SettingRows, NetplayViewSizeOnlyWithAChoice) {
  static const char* const sizes[2] = {"Small", "Large"};
  SnesModel s;
  PartsPage page;
  s.m->view_scales = sizes;
  // One size is no choice, so the control is left out until the count reaches 2.
  s.m->view_scale_count = 1;
  page.frame([&] { draw_netplay_view_scale(s.m); });
  EXPECT_FALSE(page.drew("Your display"));
  s.m->view_scale_count = 2;
  s.m->settings.netplay_view_scale = 0;
  auto body = [&] { draw_netplay_view_scale(s.m); };
  page.frame(body);
  EXPECT_TRUE(page.drew("Your display") && page.drew("Small"));
  // The part after ## belongs to the ImGui id and is not drawn, so the click needs the full label
  // while the drawn text is just "Your display".
  page.click("Your display##netplay_view", body);
  page.click("Large", body);
  EXPECT_EQ(s.m->settings.netplay_view_scale, 1);
}

}  // namespace
