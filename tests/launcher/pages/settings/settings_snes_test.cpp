// The settings view of the SNES title as the real host bridge and the
// model's initialisation describe it: the display rows in their order with
// the three-item VSync combo, the audio page's two rows, the two 240-high
// columns; and every draw function of the view over the SNES model, a
// model with every offer and a PlayStation model, for ImGui's asserts and
// the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <string>
#include <vector>

#include "launcher/model/model_init.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/settings/audio_page.h"
#include "launcher/pages/settings/display_page.h"
#include "launcher/pages/settings/settings_view.h"
#include "launcher/pages/settings/system_page.h"
#include "launcher/shell/theme.h"
#include "launcher/ui/helpers.h"
#include "tests/launcher/bridge_test_util.h"
#include "tests/launcher/pages/page_parts_fixture.h"
#include "tests/launcher/pages/settings/settings_fakes.h"

namespace {

// Checks the settings view on a model initialised from what the host bridge builds, then runs the
// view's draw functions over more heavily loaded models. Set-up calls build() before
// launcher_model_init, which is given the resulting settings and config. The theme registered with
// the UI kit and the view's column state are shared beyond one test, so they are set up freshly
// before each test and cleared after it. Tests either check logged text and rectangles or just
// draw, leaving ImGui's asserts and the sanitizers to report trouble.
class SnesSettings : public FakeHost {
 protected:
  void SetUp() override {
    FakeHost::SetUp();
    theme_ = default_palette();
    // Registers the address of a member, so TearDown sets it back to null before the fixture goes
    // away.
    kit_test_set_theme(&theme_);
    settings_view_reset_for_test();
    build();
    model_ = launcher_model_new();
    launcher_model_init(model_, &settings_, &config_, nullptr);
  }
  void TearDown() override {
    launcher_model_free(model_);
    settings_view_reset_for_test();
    kit_test_set_theme(nullptr);
    FakeHost::TearDown();
  }
  std::vector<long> order(const PartsPage& page, std::initializer_list<const char*> pieces) {
    std::vector<long> at;
    for (const char* p : pieces) {
      const size_t i = page.text().find(p);
      // -1 marks a missing piece; the caller rejects it before checking the order, since a leading
      // -1 would still count as sorted.
      at.push_back(i == std::string::npos ? -1 : (long)i);
    }
    return at;
  }
  LauncherTheme theme_{};
  LauncherModel* model_ = nullptr;
};

TEST_F(SnesSettings, DisplayPageRowsInOrderWithThreeVsyncItems) {
  // The expectations below hold for this profile only, so a different system stops the test here.
  ASSERT_STREQ(model_->system->id, "snes");
  ASSERT_TRUE(launcher_display_rows_offered(model_)) << "the renderer row makes the layout extended";
  PartsPage page;
  auto body = [&] { draw_display_controls(model_, &theme_); };
  page.frames(2, body);
  const auto at = order(page, {"Window scale", "Renderer", "Fullscreen", "Linear filtering", "Frame blending",
                               "VSync", "Run-ahead"});
  for (size_t i = 0; i < at.size(); ++i) ASSERT_GE(at[i], 0) << i << "\n" << page.text();
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << page.text();
  for (const char* absent : {"Shader", "Rewind", "Scaling filter", "Supersampling", "HD textures"})
    EXPECT_FALSE(page.drew(absent)) << absent;

  page.click("##vsync_mode", body);
  ImGuiWindow* popup = nullptr;
  // ImGui keeps closed windows in this list, so the popup flag alone is not enough; Active picks
  // one that is drawn in the current frame.
  for (ImGuiWindow* w : GImGui->Windows)
    if ((w->Flags & ImGuiWindowFlags_Popup) && w->Active) popup = w;
  ASSERT_NE(popup, nullptr);
  std::vector<std::string> items;
  // Captions are tried in this fixed order, so the comparison proves which items exist, not the
  // order they are drawn in.
  for (const char* caption : {"Off", "On", "Adaptive", "VRR"}) {
    ImRect r;
    // Other rows may use words such as "On" or "Off" too; only a rectangle centred inside the
    // popup counts as an item.
    if (page.rect(caption, &r) && popup->Rect().Contains(r.GetCenter())) items.push_back(caption);
  }
  EXPECT_EQ(items, (std::vector<std::string>{"Off", "On", "Adaptive"}));
}

TEST_F(SnesSettings, AudioPageHasHeadingSampleRateAndVolumeOnly) {
  PartsPage page;
  page.frames(2, [&] { draw_audio_controls(model_, &theme_); });
  EXPECT_TRUE(page.drew("Sample rate"));
  EXPECT_TRUE(page.drew("Volume"));
  // Works by subtraction: known words go first, then digits, then blanks, and any remainder is an
  // unexpected row. A text such as "[48000 Hz]" shrinks to "48000" and then to nothing.
  std::string rest = page.text();
  for (const char* known : {"Sample rate", "Volume", "-", "+", "%", " Hz", "[", "]"}) {
    // Erases one match at a time and searches again from the start; it ends because each pass
    // shortens the text.
    for (size_t i; (i = rest.find(known)) != std::string::npos;) rest.erase(i, std::strlen(known));
  }
  for (char& c : rest)
    if (c >= '0' && c <= '9') c = ' ';
  // Blanks must go last: " Hz" is matched with its leading space, so stripping spaces earlier
  // would leave "Hz" behind.
  rest.erase(std::remove_if(rest.begin(), rest.end(), [](char c) { return c == ' ' || c == '\n'; }), rest.end());
  EXPECT_EQ(rest, "") << "the heading is drawn, not logged; nothing else is there\n" << page.text();
}

TEST_F(SnesSettings, TwoColumnsGiveA240HighAudioBoxBesideTheDisplayPage) {
  PartsPage page(1100, 880);
  page.frames(6, [&] { draw_settings_page(model_, &theme_); });
  ASSERT_TRUE(settings_two_columns());
  // Run-ahead is the last row in the expected order, so its lower edge marks how far the display
  // box has to reach.
  ImRect run_ahead;
  ASSERT_TRUE(page.rect("##run_ahead", &run_ahead));
  ImRect l, r;
  ASSERT_TRUE(page.rect("set_l", &l));
  ASSERT_TRUE(page.rect("set_r", &r));
  EXPECT_FLOAT_EQ(r.GetHeight(), 240.0f);
  EXPECT_GT(l.Max.y, run_ahead.Max.y) << "the display page grows with its rows";
  // Strictly greater, so the boxes may neither overlap nor touch.
  EXPECT_GT(r.Min.x, l.Max.x);
}

// Every draw function of the view over a model: several frames, clicks on
// the rows' first controls, at three widths.
void draw_everything(LauncherModel* m, const LauncherTheme* t) {
  for (float width : {600.0f, 1100.0f, 1600.0f}) {
    // Each width gets a page of its own, so no window sizes carry over from the previous one.
    PartsPage page(width, 880);
    auto body = [&] {
      draw_settings_page(m, t);
      draw_video_page(m, t);
      draw_display_controls(m, t);
      draw_audio_page(m, t);
      draw_audio_controls(m, t);
      draw_system_page(m, t);
      draw_host_system(m, t);
      // Starts at -1 so that a negative tab is passed as well as the ordinary ones.
      for (int tab = -1; tab <= 3; ++tab) draw_settings_groups(m, t, tab);
      // The closing "?" checks that an unknown group name is tolerated.
      for (const char* g : {"Display", "Image", "Effects", "PGXP", "PGXP CPU", "System", "Audio", "Input", "?"})
        draw_settings_group(m, t, g);
    };
    page.frames(3, body);
    // Rests the pointer at 70% of the width for 30 frames, for example at x = 770 on the 1100
    // page, so hover drawing runs too.
    page.hover_at(ImVec2(width * 0.7f, 120), 30, body);
  }
}

TEST_F(SnesSettings, EveryDrawFunctionRunsCleanOverTheSnesModel) { draw_everything(model_, &theme_); }

// The model is given these arrays by address together with a separate count, so a change in length
// must be repeated where the count is set.
const char* const kNames[3] = {"Auto", "OpenGL", "Software"};
const char* const kIds[3] = {"auto", "opengl", "software"};
const char* const kResolutions[2] = {"Native", "1080p"};
const int32_t kResolutionValues[2] = {1, 1080};
const char* const kLanguages[2] = {"English", "Deutsch"};
const char* const kDevices[2] = {"Speakers", "Headphones"};
const char* const kLayouts[2] = {"Stacked", "Side by side"};
// The empty second name puts a nameless soundtrack through the drawing code.
const char* const kTracks[2] = {"Orchestral", ""};

TEST_F(SnesSettings, EveryDrawFunctionRunsCleanWithEveryOfferAndOnAPlayStationModel) {
  // The model receives the addresses of both fakes' tables, so they are declared here to outlast
  // every draw call below.
  SettingsFakeProvider mods;
  mods.features.push_back({"psx.runtime.settings", "pgxp", "", true, {}});
  // One option in the middle of its range: 70 between 20 and 180, in steps of 5, with label and
  // group left empty.
  mods.features.push_back({"psx.audio.low-latency", "low-latency-audio", "", true, {{"target_ms", "70", 20, 180, 5}}});
  SettingsFakeSoundtracks packs;
  packs.add("p1", "Pack");
  LauncherModel* m = model_;
  m->window_size_offered = m->resolution_controls_offered = m->automatic_quality_offered = 1;
  m->antialiasing_offered = m->texture_filtering_offered = m->fmv_filter_offered = m->screen_model_offered = 1;
  m->scanlines_offered = m->frame_interpolation_offered = m->skip_fmvs_offered = m->rewind_offered = 1;
  m->integer_scaling_offered = m->hd_textures_offered = m->shader_offered = m->affine_smoothing_offered = 1;
  m->sharp_fractional_offered = m->vrr_allowed = m->hq_spu_offered = m->msu1_mode = 1;
  m->renderer_names = kNames;
  m->renderer_ids = kIds;
  m->renderer_count = 3;
  m->internal_resolution_names = kResolutions;
  m->internal_resolution_values = kResolutionValues;
  m->internal_resolution_count = 2;
  m->languages = kLanguages;
  m->language_count = 2;
  m->audio_devices = kDevices;
  m->audio_device_count = 2;
  m->screen_layouts = kLayouts;
  m->screen_layout_count = 2;
  m->soundtracks = kTracks;
  m->soundtrack_count = 2;
  m->soundtrack_provider = &packs.table;
  m->mod_provider = &mods.table;
  m->msu1_note = "Music packs go beside the game.";
  // Offers alone do not bring out dependent rows: the scanline strength slider, for one, needs
  // scanlines switched on.
  m->settings.scanlines = m->settings.frame_interpolation = m->settings.rewind_enabled = 1;
  // The first PlayStation run has the BIOS required with no text set by this test; the run after
  // it sets a file name, so both states are drawn.
  m->bios_required = 1;
  draw_everything(m, &theme_);
  // Only the profile changes, so every offer above is now drawn under another system's rules.
  m->system = launcher_system_profile("psx");
  draw_everything(m, &theme_);
  m->bios_text = "scph1001.bin";
  draw_everything(m, &theme_);
  // Last comes the profile whose display page is cut down to Fullscreen, with all offers still
  // set.
  m->system = launcher_system_profile("ps2");
  draw_everything(m, &theme_);
}

}  // namespace
