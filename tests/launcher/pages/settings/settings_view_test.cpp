// The settings view on a headless page: the two-column rule, the 240-high
// boxes, the pages that join the right column, and the PlayStation tabs.
#include <gtest/gtest.h>

#include <string>

#include "launcher/pages/parts/setting_rows.h"
#include "launcher/pages/mods/mod_option_rows.h"
#include "launcher/pages/settings/settings_view.h"
#include "launcher/ui/host_system_service.h"
#include "tests/launcher/pages/page_parts_fixture.h"
#include "tests/launcher/pages/page_parts_models.h"
#include "tests/launcher/pages/settings/settings_fakes.h"

namespace {

// Draws the settings view in headless PartsPage frames and checks which child boxes, tabs and
// texts come out and where the boxes lie. A plain model goes through draw_settings_page and its
// two boxes, set_l and set_r; a PlayStation model gets tabs, whose groups are also drawn directly
// by draw_settings_groups with a tab index. Column rules are proved by comparing rectangles, other
// rules by the texts a frame drew. The view keeps state between frames outside the model, so both
// model types reset it when built and when destroyed, and one test cannot pass its tab or columns
// on to the next.
const LauncherTheme& kTheme = parts_theme();

// The screen rectangle of the child window whose name ends in "/<id>_...".
bool child_rect(const char* id, ImRect* out) {
  const std::string piece = std::string("/") + id + "_";
  // ImGui keeps windows in its list after they stop being drawn, so the Active test is needed to
  // tell a box drawn now from a stale one. The slash found must also be the last one in the name:
  // "page/system_1A2B" matches the id "system", while "page/system_1A2B/inner_3C4D" is a window
  // inside it and is passed over. The slash in front keeps "system" from matching "set_r_system".
  for (ImGuiWindow* w : GImGui->Windows)
    if ((w->Flags & ImGuiWindowFlags_ChildWindow) && w->Active && std::string(w->Name).find(piece) != std::string::npos &&
        std::string(w->Name).rfind('/') == std::string(w->Name).find(piece)) {
      *out = w->Rect();
      return true;
    }
  // On failure the caller's rectangle is left as it was.
  return false;
}

float two_column_need() {
  // The label is measured inside a frame, because CalcTextSize works with the font that is current
  // there. The result is the narrowest half that still gets two columns.
  float need = 0;
  PartsPage measure;
  measure.frame([&] { need = ImGui::CalcTextSize("Affine background smoothing").x + 150 + 3 * kTheme.gap; });
  return need;
}

// A model whose system may list its own settings pages. Without an argument the model keeps its
// system's list.
struct ViewModel : PartsModel {
  SystemDescriptor profile{};
  explicit ViewModel(std::initializer_list<const char*> pages = {}) {
    settings_view_reset_for_test();
    if (pages.size()) {
      ids.assign(pages.begin(), pages.end());
      // The page list ends with a null pointer. It is complete before data() is taken, since a
      // later push_back could move it and leave settings_pages dangling.
      ids.push_back(nullptr);
      // The system record is copied and the model pointed at the copy, so that the changed page
      // list stays within this object.
      profile = *m->system;
      profile.settings_pages = ids.data();
      m->system = &profile;
    }
  }
  ~ViewModel() { settings_view_reset_for_test(); }
  std::vector<const char*> ids;
};

TEST(SettingsView, NeedEqualToHalfGivesTwoColumnsAndOneLessGivesOne) {
  const float need = two_column_need();
  for (float half : {need, need - 1}) {
    ViewModel v;
    // Two halves plus one gap make the page, so each column is exactly half wide: the first pass
    // hits the limit, the second falls one unit short of it and stacks the boxes at full width.
    PartsPage page(2 * half + kTheme.gap, 880);
    auto body = [&] { draw_settings_page(v.m, &kTheme); };
    page.frames(3, body);
    ImRect l, r;
    ASSERT_TRUE(page.rect("set_l", &l));
    ASSERT_TRUE(page.rect("set_r", &r));
    // Exact float comparison works here because half is a copy of need in the first pass.
    const bool two = half == need;
    EXPECT_EQ(settings_two_columns(), two) << half;
    if (two) {
      EXPECT_FLOAT_EQ(r.Min.x, l.Min.x + half + kTheme.gap);
      EXPECT_FLOAT_EQ(r.Min.y, l.Min.y);
      EXPECT_FLOAT_EQ(l.GetWidth(), half);
      EXPECT_FLOAT_EQ(r.GetHeight(), 240.0f) << "the SNES audio page has no extra offers";
    } else {
      EXPECT_FLOAT_EQ(r.Min.x, l.Min.x);
      EXPECT_FLOAT_EQ(r.Min.y, l.Max.y + kTheme.gap);
      EXPECT_FLOAT_EQ(l.GetWidth(), 2 * half + kTheme.gap);
    }
  }
}

TEST(SettingsView, WithoutAnAudioPageColumnOnePagesAreDrawnInPlaceWithoutChildren) {
  ViewModel v({"video", "system", "hotkeys"});
  v.m->bios_required = 1;  // the system page is listed
  PartsPage page;
  page.frames(3, [&] { draw_settings_page(v.m, &kTheme); });
  ImRect r;
  EXPECT_FALSE(page.rect("set_r", &r));
  // The system page must not become a box of the right column when there is no such column; the
  // next check finds it under its own name instead.
  EXPECT_FALSE(child_rect("set_r_system", &r));
  EXPECT_TRUE(child_rect("system", &r)) << "the system page's own panel";
  EXPECT_TRUE(page.drew("Browse"));
}

TEST(SettingsView, OnlyColumnOnePagesJoinTheRightColumn) {
  ViewModel v({"video", "audio", "game", "controller_config", "system", "hotkeys"});
  v.m->bios_required = 1;
  PartsPage page;
  page.frames(3, [&] { draw_settings_page(v.m, &kTheme); });
  ImRect right, sys;
  ASSERT_TRUE(page.rect("set_r", &right));
  ASSERT_TRUE(child_rect("set_r_system", &sys));
  EXPECT_FLOAT_EQ(sys.Min.x, right.Min.x);
  EXPECT_FLOAT_EQ(sys.Min.y, right.Max.y + kTheme.gap);
  // Both pages are in the list, yet neither may get a box in the right column. A failed lookup
  // does not disturb the rectangle.
  EXPECT_FALSE(child_rect("set_r_game", &sys));
  EXPECT_FALSE(child_rect("set_r_controller_config", &sys));
  EXPECT_FALSE(page.drew("CONTROLLER CONFIGURATION"));
}

// PlayStation: the tabs.
struct PsxModel : PartsModel {
  SettingsFakeProvider mods;
  explicit PsxModel(bool pgxp) : PartsModel(true) {
    settings_view_reset_for_test();
    // The general feature is present in both variants; the second one is what the PGXP test
    // switches on. The provider table belongs to this object, so the model's pointer to it lasts
    // as long as the model.
    mods.features.push_back({"psx.runtime.settings", "general", "", true, {}});
    if (pgxp) mods.features.push_back({"psx.runtime.settings", "pgxp", "", true, {}});
    m->mod_provider = &mods.table;
  }
  ~PsxModel() { settings_view_reset_for_test(); }
};

TEST(SettingsTabs, GeneralIsForcedAfterAFrameAwayAndKeptWhileStaying) {
  PsxModel p(false);
  PartsPage page(1200, 880);
  auto body = [&] { draw_settings_page(p.m, &kTheme); };
  page.frames(2, body);
  // The "Picture preset" text belongs to the Display tab, so its absence stands for General being
  // shown.
  EXPECT_FALSE(page.drew("Picture preset")) << "General first";
  page.click("Display", body);
  page.frames(3, body);
  EXPECT_TRUE(page.drew("Picture preset")) << "the chosen tab stays";
  // Two frames that do not draw the settings page are what the view takes for having left it.
  page.frames(2, [] {});  // another view
  page.frames(2, body);
  EXPECT_FALSE(page.drew("Picture preset")) << "entering again shows General";
}

TEST(SettingsTabs, PgxpTabOnlyWithTheRuntimeFeature) {
  for (bool pgxp : {false, true}) {
    PsxModel p(pgxp);
    PartsPage page(1200, 880);
    page.frames(2, [&] { draw_settings_page(p.m, &kTheme); });
    ImRect r;
    EXPECT_EQ(page.rect("PGXP", &r), pgxp);
    // The Hotkeys tab shows that the tab bar was drawn, so a missing PGXP tab is not just an empty
    // page.
    EXPECT_TRUE(page.rect("Hotkeys", &r));
  }
}

TEST(SettingsTabs, ColumnCountFollowsTheWidthAndStacksGroups) {
  struct Case {
    float width;
    int columns;
  };
  // The pairs sit on both sides of each limit: 840 is the first width with two columns, 1500 the
  // first with three.
  for (const Case c : {Case{1499, 2}, Case{1500, 3}, Case{839, 1}, Case{840, 2}}) {
    PsxModel p(false);
    PartsPage page(c.width, 880);
    page.frames(3, [&] { draw_settings_groups(p.m, &kTheme, 0); });
    ImRect sys, audio, input;
    ASSERT_TRUE(child_rect("System", &sys));
    ASSERT_TRUE(child_rect("Audio", &audio));
    ASSERT_TRUE(child_rect("Input", &input));
    const float x_step = c.columns > 1 ? audio.Min.x - sys.Min.x : 0;
    // Different left edges mean different columns. With three, each group has its own; with two,
    // Audio and Input share the second.
    EXPECT_EQ(audio.Min.x > sys.Min.x, c.columns > 1) << c.width;
    EXPECT_EQ(input.Min.x > audio.Min.x, c.columns == 3) << c.width;
    if (c.columns == 2) {
      EXPECT_GT(input.Min.y, audio.Min.y) << "Input under Audio";
    }
    if (c.columns == 1) {
      EXPECT_GT(audio.Min.y, sys.Min.y);
    }
    (void)x_step;
    EXPECT_FALSE(settings_grouped_layout) << "the compact mode ends with the table";
  }
  PsxModel p(false);
  PartsPage page(1499, 880);
  page.frames(3, [&] { draw_settings_groups(p.m, &kTheme, 1); });
  ImRect image, effects;
  ASSERT_TRUE(child_rect("Image", &image));
  ASSERT_TRUE(child_rect("Effects", &effects));
  EXPECT_FLOAT_EQ(effects.Min.x, image.Min.x);
  EXPECT_GT(effects.Min.y, image.Min.y) << "Effects under Image";
}

TEST(SettingsTabs, PresetStateIsCustomWithRendererZero) {
  PsxModel p(false);
  p.m->settings.renderer_index = 0;
  EXPECT_STREQ(settings_picture_preset_state(p.m), "Custom");
  PartsPage page(1200, 880);
  auto body = [&] { draw_settings_groups(p.m, &kTheme, 1); };
  page.frames(2, body);
  EXPECT_TRUE(page.drew("Picture preset"));
  EXPECT_TRUE(page.drew("Custom"));
  // Three frames of hovering must be enough for the tooltip, without the usual delay and although
  // the button is disabled.
  page.hover("Best", 3, body);
  EXPECT_TRUE(page.drew("Faithful: native resolution, 4:3")) << "at once, over the disabled button";
}

// The runtime feature's options land in the group their key names; an
// option of a sub-group of its own gets a panel of its own after the tab's
// groups, headed by its name in capitals.
TEST(SettingsTabs, RuntimeOptionsFillTheirGroupsAndSubGroupsGetPanels) {
  PsxModel p(false);
  // The start of the key picks the group: "audio." goes to Audio, "runtime." to System and
  // "controller." to Input. The last option names a sub-group, which takes it out of these groups.
  p.mods.features[0].options = {{"audio.reverb", "1", 0, 4, 1, "Reverb depth"},
                                {"runtime.cache", "2", 0, 4, 1, "Cache pages"},
                                {"controller.deadzone", "3", 0, 9, 1, "Stick dead zone"},
                                {"net.window", "4", 0, 9, 1, "Rollback window", "Netcode"}};
  // No page is open yet: with a null theme and false as the last argument, the call just reports
  // how many options the group has.
  EXPECT_EQ(draw_psx_runtime_group(p.m, "general", "Audio", nullptr, false), 1);
  EXPECT_EQ(draw_psx_runtime_group(p.m, "general", "System", nullptr, false), 1);
  EXPECT_EQ(draw_psx_runtime_group(p.m, "general", "Input", nullptr, false), 1);
  EXPECT_EQ(draw_psx_runtime_group(p.m, "general", "Effects", nullptr, false), 0) << "the sub-group's option stays out";
  ASSERT_EQ(collect_runtime_option_groups(p.m, "general"), std::vector<std::string>{"Netcode"});
  // At 1500 the three groups stand side by side, so a panel lower than Input must have started a
  // new row.
  PartsPage page(1500, 880);
  page.frames(3, [&] { draw_settings_groups(p.m, &kTheme, 0); });
  for (const char* label : {"Reverb depth", "Cache pages", "Stick dead zone", "Rollback window"})
    EXPECT_TRUE(page.drew(label)) << label;
  ImRect input, netcode;
  ASSERT_TRUE(child_rect("Input", &input));
  ASSERT_TRUE(child_rect("Netcode", &netcode));
  EXPECT_GT(netcode.Min.y, input.Min.y) << "after the three groups, in the next row";
}

}  // namespace
