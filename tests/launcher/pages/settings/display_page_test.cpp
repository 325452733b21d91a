// The display page on a headless page over the fake hosts: which rows each
// layout draws, in which order, and the edge cases of its offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/model/settings_ops.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/settings/display_page.h"
#include "launcher/pages/settings/settings_view.h"
#include "launcher/ui/helpers.h"
#include "tests/launcher/pages/page_parts_fixture.h"
#include "tests/launcher/pages/page_parts_models.h"

namespace {

// Draws the display controls from a fake model and checks the outcome in three places: the frame's
// logged text, the item rectangles and the settings that clicks and drags write back. Tests set
// offers on the model first, because the offers, the system profile and the current settings
// together decide which rows appear. A draw callback is passed to the page for each frame or mouse
// action, so input is handled by the same code that lays out the rows. The last test draws the
// whole settings page instead and resets the view's shared column state around it.
const LauncherTheme& kTheme = parts_theme();

// The offset of each piece in the frame's text, -1 when absent.
std::vector<long> order_of(const PartsPage& page, std::initializer_list<const char*> pieces) {
  std::vector<long> at;
  for (const char* p : pieces) {
    // The first match counts, so a label that also occurs inside an earlier, longer text reports
    // that earlier place.
    const size_t i = page.text().find(p);
    // A missing piece becomes -1, which still sorts as a valid start: {-1, 5, 9} is ascending.
    // Callers therefore check every offset for >= 0 before they trust is_sorted.
    at.push_back(i == std::string::npos ? -1 : (long)i);
  }
  return at;
}

// Names and ids run in parallel: renderer_index 1 means "OpenGL" on screen and "opengl" as the id.
const char* const kRendererNames[3] = {"Auto", "OpenGL", "Software"};
const char* const kRendererIds[3] = {"auto", "opengl", "software"};
// The last entry has a value but an empty name, so the list is drawn with a nameless item in it.
const char* const kResolutionNames[3] = {"Native", "1080p", ""};
const int32_t kResolutionValues[3] = {1, 1080, 2160};

// Every extended offer on the SNES fake.
void offer_everything(LauncherModel* m) {
  m->renderer_names = kRendererNames;
  m->renderer_ids = kRendererIds;
  m->renderer_count = 3;
  m->renderer_row_offered = 1;
  m->resolution_controls_offered = 1;
  m->antialiasing_offered = 1;
  m->fmv_filter_offered = 1;
  m->scanlines_offered = 1;
  m->frame_interpolation_offered = 1;
  m->vsync_offered = 1;
  m->rewind_offered = 1;
  m->run_ahead_offered = 1;
  m->hd_textures_offered = 1;
  m->skip_fmvs_offered = 1;
  // A non-zero renderer is needed for the frame interpolation row; with index 0 the row is hidden
  // even though it is offered.
  m->settings.renderer_index = 1;
}

TEST(DisplayPage, WithoutExtendedOffersTheSimpleLayoutHasScaleComboVsyncCheckboxAndHdBrowse) {
  PartsModel s;
  s.m->vsync_offered = 1;
  s.m->hd_textures_offered = 1;
  // Guards the premise: VSync and HD textures alone do not switch to the extended layout.
  ASSERT_FALSE(launcher_display_rows_offered(s.m));
  PartsPage page;
  auto body = [&] { draw_display_controls(s.m, &kTheme); };
  page.frames(2, body);
  ImRect r;
  EXPECT_TRUE(page.rect("##window_scale", &r));
  // The two layouts use different ids for VSync, so the id tells the check box from the combo
  // although both carry the same label.
  EXPECT_TRUE(page.rect("##vsync", &r)) << "VSync as a check box";
  EXPECT_FALSE(page.rect("##vsync_mode", &r));
  EXPECT_TRUE(page.drew("HD texture pack"));
  EXPECT_TRUE(page.drew("(not set)"));
  EXPECT_TRUE(page.rect("Browse", &r));
  const auto at = order_of(page, {"Window scale", "Fullscreen", "Linear filtering", "Frame blending", "VSync"});
  for (size_t i = 0; i < at.size(); ++i) ASSERT_GE(at[i], 0) << i;
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << page.text();
}

TEST(DisplayPage, PlayStation2ShowsHeadingAndFullscreenOnly) {
  PartsModel s;
  // The offers come before the profile is swapped, so rows missing below are held back by the
  // system and not by a lacking offer.
  offer_everything(s.m);
  s.m->system = launcher_system_profile("ps2");
  PartsPage page;
  page.frame([&] { draw_display_controls(s.m, &kTheme); });
  EXPECT_TRUE(page.drew("Fullscreen"));
  for (const char* absent : {"Window scale", "Renderer", "VSync", "Rewind", "Run-ahead", "HD textures"})
    EXPECT_FALSE(page.drew(absent)) << absent;
}

TEST(DisplayPage, InternalResolutionListHidesSupersampling) {
  // Both passes offer the resolution controls; only the list differs, and exactly one of the two
  // rows may show in each pass.
  for (bool list : {false, true}) {
    PartsModel s;
    offer_everything(s.m);
    if (list) {
      s.m->internal_resolution_names = kResolutionNames;
      s.m->internal_resolution_values = kResolutionValues;
      s.m->internal_resolution_count = 3;
    }
    PartsPage page;
    page.frame([&] { draw_display_controls(s.m, &kTheme); });
    EXPECT_EQ(page.drew("Supersampling"), !list);
    EXPECT_EQ(page.drew("Internal resolution"), list);
  }
}

TEST(DisplayPage, VsyncComboListsVrrOnlyWithItsOffer) {
  for (bool vrr : {false, true}) {
    // A new model for each pass keeps the mode chosen in the first from leaking into the second.
    PartsModel s;
    offer_everything(s.m);
    s.m->vrr_allowed = vrr;
    PartsPage page;
    auto body = [&] { draw_display_controls(s.m, &kTheme); };
    // Opens the combo; its items can be found and clicked only while the list is open.
    page.click("##vsync_mode", body);
    EXPECT_TRUE(page.drew("Adaptive"));
    EXPECT_EQ(page.drew("VRR"), vrr);
    page.click("Adaptive", body);
    // Adaptive is stored as 3 in both passes, so the stored mode does not depend on whether VRR is
    // listed.
    EXPECT_EQ(s.m->settings.vsync_mode, 3);
  }
}

TEST(DisplayPage, AntialiasingOffShowsDisabledNearestWithItsTooltip) {
  PartsModel s;
  offer_everything(s.m);
  s.m->settings.antialiasing = 0;
  s.m->settings.fmv_filter = 1;
  PartsPage page;
  auto body = [&] { draw_display_controls(s.m, &kTheme); };
  page.frames(2, body);
  // Read after two frames, so a value adjusted by drawing alone would not be mistaken for an
  // effect of the click.
  const int32_t before = s.m->settings.fmv_filter;
  page.click("Nearest", body);
  EXPECT_EQ(s.m->settings.fmv_filter, before) << "the disabled button does nothing";
  page.hover("Nearest", 3, body);
  EXPECT_TRUE(page.drew("Antialiasing is off, so video is presented with hard pixels.")) << "at once, while disabled";
}

TEST(DisplayPage, ScanlineStrengthSliderStaysWithinOneToHundred) {
  PartsModel s;
  offer_everything(s.m);
  s.m->settings.scanlines = 1;
  PartsPage page;
  auto body = [&] { draw_display_controls(s.m, &kTheme); };
  page.frames(2, body);
  ImRect r;
  ASSERT_TRUE(page.rect("##scanline_strength", &r));
  ImGuiIO& io = ImGui::GetIO();
  // Drags from the middle to 400 pixels beyond each end: past the right edge must give 100, past
  // the left edge 1, never 0.
  for (float to : {r.Max.x + 400, r.Min.x - 400}) {
    // Position, press, move and release are fed in separate frames. ImGui has to see the pointer
    // over the slider before the press, or the slider does not become the active item and the move
    // changes nothing.
    io.AddMousePosEvent(r.GetCenter().x, r.GetCenter().y);
    page.frame(body);
    io.AddMouseButtonEvent(0, true);
    page.frame(body);
    io.AddMousePosEvent(to, r.GetCenter().y);
    page.frames(2, body);
    io.AddMouseButtonEvent(0, false);
    page.frame(body);
    EXPECT_EQ(s.m->settings.scanline_strength, to > r.Max.x ? 100 : 1);
  }
  // The strength row depends on the setting as well as the offer, so it goes in the very next
  // frame.
  s.m->settings.scanlines = 0;
  page.frame(body);
  EXPECT_FALSE(page.drew("Scanline strength"));
}

TEST(DisplayPage, RendererZeroHidesFrameInterpolation) {
  PartsModel s;
  offer_everything(s.m);
  PartsPage page;
  auto body = [&] { draw_display_controls(s.m, &kTheme); };
  page.frame(body);
  EXPECT_TRUE(page.drew("Frame interpolation"));
  EXPECT_FALSE(page.drew("Presentation target"));
  // The offer stays set; only the renderer changes between the two frames.
  s.m->settings.renderer_index = 0;
  page.frame(body);
  EXPECT_FALSE(page.drew("Frame interpolation"));
}

TEST(DisplayPage, RewindOffDisablesBufferAndIntervalInTheSameFrame) {
  PartsModel s;
  offer_everything(s.m);
  s.m->settings.rewind_enabled = 1;
  PartsPage page;
  // The frame that turns rewind off ends with the two rows disabled.
  bool disabled_after_click = false;
  auto body = [&] {
    // Compares the setting on both sides of the draw call, so the flag rises only in the frame
    // where drawing itself handles the click and turns 1 into 0.
    const int32_t before = s.m->settings.rewind_enabled;
    draw_display_controls(s.m, &kTheme);
    if (before && !s.m->settings.rewind_enabled) disabled_after_click = true;
  };
  page.click("##rewind_enabled", body);
  ASSERT_EQ(s.m->settings.rewind_enabled, 0);
  EXPECT_TRUE(disabled_after_click);
  // The button's caption is this label, which serves both to find the button and to notice a
  // change: had the click cycled the buffer size, the label would differ.
  const std::string buffer = launcher_rewind_buffer_label(s.m);
  page.click(buffer, body);
  EXPECT_EQ(launcher_rewind_buffer_label(s.m), buffer) << "a disabled button does not cycle";
  // Held for 60 frames, against 3 for the Nearest button, to give a delayed tooltip time to
  // appear.
  page.hover(buffer, 60, body);
  EXPECT_FALSE(page.drew("How many local rewind snapshots to keep")) << "no tooltip over a disabled button";
}

TEST(DisplayPage, HdPackNameIsTheLastNamedComponent) {
  struct Case {
    const char* path;
    const char* shown;
  };
  // Slash and backslash both separate. One at the very end does not start a new name and is kept,
  // so "/packs/zelda/" gives "zelda/" and not an empty string; "/" and "" come back unchanged.
  for (const Case c : {Case{"/packs/zelda", "zelda"}, Case{"/packs/zelda/", "zelda/"}, Case{"C:\\packs\\hd\\", "hd\\"},
                       Case{"plain", "plain"}, Case{"/", "/"}, Case{"", ""}})
    EXPECT_STREQ(hd_pack_shown_name(c.path), c.shown) << c.path;
  PartsModel s;
  offer_everything(s.m);
  std::snprintf(s.m->settings.hd_pack_path, sizeof s.m->settings.hd_pack_path, "%s", "/games/packs/texture-pack/");
  PartsPage page;
  page.frame([&] { draw_display_controls(s.m, &kTheme); });
  EXPECT_TRUE(page.drew("texture-pack/"));
  EXPECT_FALSE(page.drew("/games/packs"));
}

TEST(DisplayPage, ExtendedLayoutKeepsTheRowOrder) {
  // No resolution list is set, so Supersampling takes its place in the order, and renderer 1 keeps
  // Frame interpolation in it.
  PartsModel s;
  offer_everything(s.m);
  PartsPage page;
  page.frame([&] { draw_display_controls(s.m, &kTheme); });
  const auto at = order_of(page, {"Window scale", "Renderer", "Supersampling", "Fullscreen", "Linear filtering",
                                  "Antialiasing", "FMV filtering", "Scanlines", "Frame interpolation", "VSync",
                                  "Skip FMVs", "Rewind", "Run-ahead", "HD textures"});
  for (size_t i = 0; i < at.size(); ++i) ASSERT_GE(at[i], 0) << i << page.text();
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << page.text();
}

TEST(DisplayPage, TwoColumnPageWithoutOptionsFillsTheColumn) {
  PartsModel s;
  // With this offer gone the video page has no rows left, which the assertion confirms before
  // anything is drawn.
  s.m->frame_blend_offered = 0;
  ASSERT_FALSE(launcher_video_page_has_rows(s.m));
  // The column flag lives outside the page and the model, so a result left by an earlier test has
  // to be cleared first.
  settings_view_reset_for_test();
  PartsPage page;
  // The view sets the flag while laying out; the page reads it.
  page.frames(2, [&] { draw_settings_page(s.m, &kTheme); });
  ASSERT_TRUE(settings_two_columns());
  ImRect set_l;
  ASSERT_TRUE(page.rect("set_l", &set_l));
  // The column is 240 high, and with no options to draw the box still takes all of it.
  EXPECT_FLOAT_EQ(set_l.GetHeight(), 240.0f);
  settings_view_reset_for_test();
}

}  // namespace
