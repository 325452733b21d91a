// The display, video and audio setting operations over a bare model: the
// cycles with their fallbacks, the labels, the renderer rules, the shader
// path, the start options and the choice enumeration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "launcher/model/settings_ops.h"
#include "tests/launcher/fakes/fake_mod_provider.h"

namespace {

// The models come from calloc, so they must go back through free; the default deleter would call
// delete on memory that new never made.
struct ModelFree {
  void operator()(LauncherModel* m) const { std::free(m); }
};
using ModelPtr = std::unique_ptr<LauncherModel, ModelFree>;
// Zeroed memory is the common starting point: nothing is offered, counts are 0 and pointers are
// null. Each test then sets just the fields its rows depend on, and a missing offer flag is itself
// a tested case.
ModelPtr new_model() { return ModelPtr(static_cast<LauncherModel*>(std::calloc(1, sizeof(LauncherModel)))); }

// Gathers the labels in the order they are visited. The vector travels through the visitor's user
// pointer because the callback is a plain function pointer and its lambda cannot capture. The
// returned count must equal the number of visits, so every list compared below checks that too.
std::vector<std::string> choices(const LauncherModel* m, LauncherAdvanceFn advance, LauncherLabelFn label) {
  std::vector<std::string> out;
  const int n = launcher_enumerate_choices(
      m, advance, label, [](const char* text, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
      &out);
  EXPECT_EQ(n, static_cast<int>(out.size()));
  return out;
}

using Strings = std::vector<std::string>;

TEST(SettingsOps, ListCyclesAndTheirFallbacks) {
  ModelPtr m = new_model();
  LauncherSettings& s = m->settings;
  // The rewind rows in the table need this flag; without it the cycle leaves the setting alone, as
  // the end of this test shows.
  m->rewind_offered = 1;
  // One row is one step: start goes into the word, the cycle runs on the whole model, and the word
  // must then equal want. The rows share a model, so a word keeps its last value for the rows
  // after it. Unlisted starts matter as much as wraps: 48000 wraps to 32040, yet 22050 goes to
  // 32000.
  struct Case {
    const char* name;
    int32_t* word;
    int32_t start;
    void (*cycle)(LauncherModel*);
    int32_t want;
  } cases[] = {
      {"sample rate 22050", &s.sample_rate, 22050, [](LauncherModel* x) { launcher_cycle_sample_rate(x); }, 32000},
      {"sample rate 48000 wraps", &s.sample_rate, 48000, [](LauncherModel* x) { launcher_cycle_sample_rate(x); }, 32040},
      {"width 1000", &s.window_width, 1000, [](LauncherModel* x) { launcher_cycle_window_width(x); }, 1280},
      {"width 1920 wraps", &s.window_width, 1920, [](LauncherModel* x) { launcher_cycle_window_width(x); }, 960},
      {"depth 75", &s.rewind_depth, 75, launcher_cycle_rewind_buffer, 100},
      {"interval 2", &s.rewind_interval, 2, launcher_cycle_rewind_interval, 30},
      {"interval 30 wraps", &s.rewind_interval, 30, launcher_cycle_rewind_interval, 1},
      {"supersampling 0", &s.supersampling, 0, launcher_cycle_supersampling, 2},
      {"supersampling 9", &s.supersampling, 9, launcher_cycle_supersampling, 1},
      {"supersampling 3", &s.supersampling, 3, launcher_cycle_supersampling, 4},
      {"antialiasing 3", &s.antialiasing, 3, launcher_cycle_antialiasing, 0},
      {"antialiasing 4", &s.antialiasing, 4, launcher_cycle_antialiasing, 8},
      {"fullscreen -1", &s.fullscreen_mode, -1, launcher_cycle_fullscreen_mode, 1},
      {"fullscreen 3", &s.fullscreen_mode, 3, launcher_cycle_fullscreen_mode, 0},
      {"dead zone 37", &s.dead_zone[0], 37, launcher_cycle_dead_zone, 40},
      {"dead zone 50", &s.dead_zone[0], 50, launcher_cycle_dead_zone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *c.word = c.start;
    c.cycle(m.get());
    EXPECT_EQ(*c.word, c.want);
  }
  EXPECT_EQ(s.dead_zone[1], 0) << "the dead zone cycle moves both players";

  // Labels must treat unlisted values as the cycles do. Depth 75 reads as 50 and cycles to 100;
  // interval 2 reads as 15 and cycles to 30. In the same way antialiasing 3 reads as On and cycles
  // to 0, and supersampling 9 reads as 4x and wraps to 1.
  s.rewind_depth = 75;
  s.rewind_interval = 2;
  EXPECT_STREQ(launcher_rewind_buffer_label(m.get()), "50");
  EXPECT_STREQ(launcher_rewind_interval_label(m.get()), "15");
  s.antialiasing = 3;
  EXPECT_STREQ(launcher_antialiasing_label(m.get()), "On");
  s.supersampling = 9;
  EXPECT_STREQ(launcher_supersampling_label(m.get()), "4x");
  // The height is derived from the width and the aspect: 1280 * 9 / 16 = 720.
  s.window_width = 1280;
  s.aspect_index = 1;
  EXPECT_STREQ(launcher_window_size_label(m.get()), "1280 \xC3\x97 720");
  // A width of 0 is shown as 960, and at 21:9 the height is 960 * 9 / 21 = 411.4, shown as 411.
  s.window_width = 0;
  s.aspect_index = 2;
  EXPECT_STREQ(launcher_window_size_label(m.get()), "960 \xC3\x97 411");

  m->rewind_offered = 0;
  // The same start moved to 100 in the table, so the missing offer is what holds it here.
  s.rewind_depth = 75;
  launcher_cycle_rewind_buffer(m.get());
  EXPECT_EQ(s.rewind_depth, 75) << "rewind not offered";
}

TEST(SettingsOps, BuiltInAspects) {
  ModelPtr m = new_model();
  LauncherSettings& s = m->settings;
  // An empty mask means no aspect choice at all, so the count is 0 and not 1 for the native ratio.
  EXPECT_EQ(launcher_aspect_ratio_count(m.get()), 0);
  launcher_cycle_aspect_ratio(m.get());
  EXPECT_EQ(s.aspect_index, 0);

  // One set bit gives two choices, since the native ratio at index 0 joins in. Bit 1 is clear, so
  // the cycle skips index 1 and goes 0, 2, 0.
  m->aspect_mask = 1u << 2;
  EXPECT_EQ(launcher_aspect_ratio_count(m.get()), 2);
  launcher_cycle_aspect_ratio(m.get());
  EXPECT_EQ(s.aspect_index, 2);
  launcher_cycle_aspect_ratio(m.get());
  EXPECT_EQ(s.aspect_index, 0);
  EXPECT_EQ(choices(m.get(), launcher_cycle_aspect_ratio, launcher_aspect_ratio_label),
            (Strings{"4:3 (Native)", "21:9 (Ultrawide)"}));

  m->adaptive_widescreen_offered = 1;
  s.adaptive_widescreen = 1;
  // Both settings are needed for the hold: once fullscreen goes back to 0, the same cycle moves
  // the aspect to 2 although adaptive widescreen is still on.
  s.fullscreen_mode = 1;
  launcher_cycle_aspect_ratio(m.get());
  EXPECT_EQ(s.aspect_index, 0) << "adaptive widescreen in fullscreen holds the aspect";
  s.fullscreen_mode = 0;
  launcher_cycle_aspect_ratio(m.get());
  EXPECT_EQ(s.aspect_index, 2);

  // A host list takes the place of the built-in ratios, even with the mask still set. Index 9 is
  // outside its two entries, so the cycle lands on 0. The array is static because the model stores
  // a pointer to it.
  static const char* const kList[] = {"Stretch", "Fit"};
  m->aspect_list = kList;
  m->aspect_count = 2;
  s.aspect_index = 9;
  launcher_cycle_aspect_ratio(m.get());
  EXPECT_EQ(s.aspect_index, 0);
  EXPECT_STREQ(launcher_aspect_ratio_label(m.get()), "Stretch");
}

TEST(SettingsOps, DisplayModeCycles) {
  ModelPtr m = new_model();
  // With no aspect mask, the display modes come from these two flags, after Native.
  m->fixed_16_9_offered = 1;
  m->adaptive_widescreen_offered = 1;
  EXPECT_EQ(choices(m.get(), launcher_cycle_display_mode, launcher_display_mode_label),
            (Strings{"Native", "16:9 fixed", "Adaptive"}));
  // The mask's ratios now replace the fixed 16:9 step, although fixed_16_9_offered is still 1.
  // Adaptive stays as the last step until its own flag is cleared below.
  m->aspect_mask = (1u << 1) | (1u << 2);
  m->settings = LauncherSettings{};
  EXPECT_EQ(choices(m.get(), launcher_cycle_display_mode, launcher_display_mode_label),
            (Strings{"4:3 (Native)", "16:9 (Widescreen)", "21:9 (Ultrawide)", "Adaptive"}));
  m->adaptive_widescreen_offered = 0;
  EXPECT_EQ(choices(m.get(), launcher_cycle_display_mode, launcher_display_mode_label),
            (Strings{"4:3 (Native)", "16:9 (Widescreen)", "21:9 (Ultrawide)"}));
  EXPECT_STREQ(launcher_display_mode_label(nullptr), "Native");
}

TEST(SettingsOps, PresentationTargetAndVsync) {
  ModelPtr m = new_model();
  LauncherSettings& s = m->settings;
  // A single target leaves the cycle nowhere to go.
  m->presentation_target_count = 1;
  s.presentation_target = 0;
  launcher_cycle_presentation_target(m.get());
  EXPECT_EQ(s.presentation_target, 0);
  m->presentation_target_count = 6;
  // The setting holds the rate itself, not a position in the list, and 240 is the last of the six
  // targets, so the next step wraps to 0, the display refresh.
  s.presentation_target = 240;
  launcher_cycle_presentation_target(m.get());
  EXPECT_EQ(s.presentation_target, 0);
  EXPECT_EQ(choices(m.get(), launcher_cycle_presentation_target, launcher_presentation_target_label),
            (Strings{"Display refresh", "90 fps", "120 fps", "144 fps", "165 fps", "240 fps"}));

  s.vsync_mode = 1;
  // The setter refuses in two stages: any change needs vsync_offered, and mode 4 needs vrr_allowed
  // as well. A refused call keeps the earlier mode instead of picking a near one.
  launcher_set_vsync_mode(m.get(), 2);
  EXPECT_EQ(s.vsync_mode, 1) << "vsync not offered";
  m->vsync_offered = 1;
  launcher_set_vsync_mode(m.get(), 4);
  EXPECT_EQ(s.vsync_mode, 1) << "VRR not allowed";
  // Mode 3 is accepted without VRR. The toggle then goes 3 to 2 and 2 to 1, so it does not bring
  // back the mode it left.
  launcher_set_vsync_mode(m.get(), 3);
  launcher_toggle_vsync(m.get());
  EXPECT_EQ(s.vsync_mode, 2);
  launcher_toggle_vsync(m.get());
  EXPECT_EQ(s.vsync_mode, 1);
  EXPECT_EQ(choices(m.get(), launcher_cycle_vsync_mode, launcher_vsync_label), (Strings{"On", "Off", "Adaptive"}));
  m->vrr_allowed = 1;
  // An unknown mode is not counted onwards: 9 cycles to 2.
  s.vsync_mode = 9;
  launcher_cycle_vsync_mode(m.get());
  EXPECT_EQ(s.vsync_mode, 2);
  EXPECT_STREQ(launcher_vsync_label(nullptr), "On");
}

TEST(SettingsOps, ScanlinesAndFmvFilter) {
  ModelPtr m = new_model();
  LauncherSettings& s = m->settings;
  m->scanlines_offered = 1;
  // Turning scanlines on with strength 0 would show nothing, so the toggle fills in 50. A strength
  // already set, such as 30 below, is kept.
  launcher_toggle_scanlines(m.get());
  EXPECT_EQ(s.scanlines, 1);
  EXPECT_EQ(s.scanline_strength, 50);
  s.scanlines = 0;
  s.scanline_strength = 30;
  launcher_toggle_scanlines(m.get());
  EXPECT_EQ(s.scanline_strength, 30);
  // The strength is capped at 100, and a null model reads as the default of 50.
  launcher_set_scanline_strength(m.get(), 500);
  EXPECT_EQ(launcher_scanline_strength(m.get()), 100);
  EXPECT_EQ(launcher_scanline_strength(nullptr), 50);

  // While the filter is not offered the row has one choice, whatever value is stored.
  s.fmv_filter = 2;
  EXPECT_EQ(choices(m.get(), launcher_cycle_fmv_filter, launcher_fmv_filter_label), (Strings{"Bilinear"}));
  m->fmv_filter_offered = 1;
  EXPECT_EQ(choices(m.get(), launcher_cycle_fmv_filter, launcher_fmv_filter_label),
            (Strings{"Bilinear", "Sharp", "Bicubic", "Nearest"}));
  EXPECT_EQ(s.fmv_filter, 2) << "the enumeration leaves the real model";
  // Missing callbacks give a count of 0 instead of a call through a null pointer.
  EXPECT_EQ(launcher_enumerate_choices(m.get(), launcher_cycle_fmv_filter, nullptr, nullptr, nullptr), 0);
}

TEST(SettingsOps, TextureFilterAndInternalResolution) {
  ModelPtr m = new_model();
  LauncherSettings& s = m->settings;
  EXPECT_EQ(choices(m.get(), launcher_cycle_texture_filter, launcher_texture_filter_label),
            (Strings{"Nearest", "Bilinear"}));
  static const char* const kNames[] = {"Point", "Smooth", "xBR"};
  // Names and values run in parallel, and the setting stores the value, not the index. The gaps
  // between 3, 5 and 9 keep the two from being confused.
  static const int32_t kValues[] = {3, 5, 9};
  m->texture_filter_names = kNames;
  m->texture_filter_values = kValues;
  m->texture_filter_count = 3;
  // 4 is not among the values, so the label shows the first name. The cycle also lands on that
  // first entry, 3, and does not step past it as the rewind depth does.
  s.texture_filter = 4;
  EXPECT_STREQ(launcher_texture_filter_label(m.get()), "Point");
  launcher_cycle_texture_filter(m.get());
  EXPECT_EQ(s.texture_filter, 3);
  EXPECT_EQ(launcher_normalise_texture_filter(m.get(), 9), 9);
  EXPECT_EQ(launcher_normalise_texture_filter(m.get(), 8), 3);
  // Without a model there is no host list to search, and the answer is 1.
  EXPECT_EQ(launcher_normalise_texture_filter(nullptr, 8), 1);

  static const char* const kRes[] = {"1x", "2x"};
  static const int32_t kResValues[] = {1, 2};
  EXPECT_EQ(launcher_internal_resolution_index(m.get()), -1);
  m->resolution_controls_offered = 1;
  m->internal_resolution_names = kRes;
  m->internal_resolution_values = kResValues;
  m->internal_resolution_count = 2;
  // An unlisted resolution has an empty label until launcher_ensure_internal_resolution replaces
  // it with the first listed value.
  s.internal_resolution = 7;
  EXPECT_STREQ(launcher_internal_resolution_label(m.get()), "");
  launcher_ensure_internal_resolution(m.get());
  EXPECT_EQ(s.internal_resolution, 1);
  // The argument is an index while the setting stores a value: index 1 stores 2, labelled 2x.
  // Index 2 is past the end and changes nothing.
  launcher_select_internal_resolution(m.get(), 1);
  EXPECT_STREQ(launcher_internal_resolution_label(m.get()), "2x");
  launcher_select_internal_resolution(m.get(), 2);
  EXPECT_EQ(s.internal_resolution, 2);
}

TEST(SettingsOps, RendererNamesAndNormalisation) {
  ModelPtr m = new_model();
  LauncherSettings& s = m->settings;
  // With no host names there are two built-in renderers, and an index beyond them is named as the
  // last one.
  EXPECT_EQ(launcher_renderer_count(m.get()), 2);
  EXPECT_STREQ(launcher_renderer_name(m.get(), 0), "Software");
  EXPECT_STREQ(launcher_renderer_name(m.get(), 5), "OpenGL");
  // Two renderers are not enough for a choice; the row must be offered too.
  EXPECT_FALSE(launcher_has_renderer_choice(m.get()));
  m->renderer_row_offered = 1;
  s.renderer_index = 4;
  launcher_normalise_renderer(m.get());
  EXPECT_EQ(s.renderer_index, 1);

  static const char* const kNames[] = {"auto", "Software", "OpenGL 3.3"};
  m->renderer_names = kNames;
  m->renderer_count = 3;
  // With names but no ids, an index below the list is settled by name: the OpenGL entry is picked
  // at index 2.
  s.renderer_index = -1;
  launcher_normalise_renderer(m.get());
  EXPECT_EQ(s.renderer_index, 2);
  s.renderer_index = 9;
  EXPECT_STREQ(launcher_renderer_label(m.get()), "OpenGL 3.3") << "clamped into the names";
  // With no OpenGL entry, the index of 9 left from above becomes 0. It is not clamped to 1, which
  // the label's clamping might suggest.
  static const char* const kNoGl[] = {"auto", "Software"};
  m->renderer_names = kNoGl;
  m->renderer_count = 2;
  launcher_normalise_renderer(m.get());
  EXPECT_EQ(s.renderer_index, 0);

  // Once ids exist, the stored id decides. Index 2 is within the list, but "vulkan" matches no id,
  // so both index and id are reset to the first entry.
  static const char* const kIds[] = {"auto", "opengl", nullptr};
  static const char* const kShown[] = {"Automatic", "", "x"};
  m->renderer_names = kShown;
  m->renderer_ids = kIds;
  m->renderer_count = 3;
  std::strcpy(s.renderer_id, "vulkan");
  s.renderer_index = 2;
  launcher_normalise_renderer(m.get());
  EXPECT_EQ(s.renderer_index, 0);
  EXPECT_STREQ(s.renderer_id, "auto");
  EXPECT_STREQ(launcher_renderer_name(m.get(), 1), "opengl") << "an empty name shows the id";
  EXPECT_STREQ(launcher_renderer_name(m.get(), 3), "");
  // 9 is clamped to the last entry, 2. Its id is null, so the stored id becomes empty instead of
  // keeping "auto".
  launcher_select_renderer(m.get(), 9);
  EXPECT_EQ(s.renderer_index, 2);
  EXPECT_STREQ(s.renderer_id, "");
  launcher_select_renderer_by_id(m.get(), "opengl");
  EXPECT_EQ(s.renderer_index, 1);
  EXPECT_STREQ(s.renderer_id, "opengl");
  // Three renderers, starting at 1: the first step reaches 2 and the second wraps to 0. The id
  // follows the index.
  launcher_cycle_renderer(m.get());
  launcher_cycle_renderer(m.get());
  EXPECT_EQ(s.renderer_index, 0);
  EXPECT_STREQ(launcher_renderer_id(m.get()), "auto");
}

TEST(SettingsOps, ShaderPathRefusesWhatDoesNotFit) {
  ModelPtr m = new_model();
  LauncherSettings& s = m->settings;
  static const char* const kIds[] = {"auto", "opengl"};
  m->renderer_ids = kIds;
  m->renderer_count = 2;
  launcher_set_shader_path(m.get(), "crt.glslp");
  EXPECT_STREQ(s.shader_path, "") << "shader not offered";
  m->shader_offered = 1;
  // A path that does not fit is dropped whole, not cut short, and the output method and renderer
  // stay as they were. The limit is tested on both sides: 512 characters are refused and 511
  // accepted, which leaves a byte for the terminator.
  const std::string too_long(600, 'p');
  launcher_set_shader_path(m.get(), too_long.c_str());
  EXPECT_STREQ(s.shader_path, "");
  EXPECT_EQ(s.output_method, 0);
  EXPECT_EQ(s.renderer_index, 0);
  launcher_set_shader_path(m.get(), std::string(512, 'p').c_str());
  EXPECT_STREQ(s.shader_path, "");
  const std::string longest(511, 'p');
  launcher_set_shader_path(m.get(), longest.c_str());
  EXPECT_EQ(std::string(s.shader_path), longest);
  // An accepted path also switches to output method 2 and selects the opengl renderer, found by
  // its id.
  EXPECT_EQ(s.output_method, 2);
  EXPECT_EQ(s.renderer_index, 1);
  EXPECT_STREQ(s.renderer_id, "opengl");
  // Set back to 0 so that a switch made by the null path would show.
  s.output_method = 0;
  launcher_set_shader_path(m.get(), nullptr);
  EXPECT_STREQ(s.shader_path, "");
  EXPECT_EQ(s.output_method, 0) << "an empty path switches nothing";
  launcher_set_shader_path(m.get(), "a.glslp");
  // Clearing removes the path alone; the output method stays at the 2 that setting "a.glslp" gave
  // it.
  launcher_clear_shader(m.get());
  EXPECT_STREQ(s.shader_path, "");
  EXPECT_EQ(s.output_method, 2);
}

TEST(SettingsOps, StartOptionsAndReplayRecording) {
  ModelPtr m = new_model();
  // More records than the model keeps: 48 of the 60 are stored. Each slot equals its index, so the
  // last one kept can be recognised as 47.
  std::vector<StartOption> records(60);
  for (int i = 0; i < 60; ++i) {
    records[i] = StartOption{};
    records[i].kind = 1;
    records[i].slot = i;
  }
  const uint8_t tag[16] = {'t', 'a', 'g'};
  // A selection made in the old list would point at an unrelated record in the new one, so setting
  // the list must reset it to -1.
  m->selected_start_option = 3;
  launcher_set_start_options(m.get(), records.data(), 60, tag);
  EXPECT_EQ(m->start_option_count, 48);
  EXPECT_EQ(m->selected_start_option, -1);
  EXPECT_EQ(std::memcmp(m->start_option_tag, tag, 16), 0);
  // The records are already stored; the getter hides them until the flag is set.
  EXPECT_EQ(launcher_start_option_count(m.get()), 0) << "not offered";
  m->start_options_offered = 1;
  EXPECT_EQ(launcher_start_option_count(m.get()), 48);
  EXPECT_EQ(launcher_start_option_at(m.get(), 47)->slot, 47);
  EXPECT_EQ(launcher_start_option_at(m.get(), 48), nullptr);

  // Both outputs start with values the call must overwrite. The result is the record's kind: kind
  // 1 gives the slot and a null path, kind 2 gives the path and slot -1.
  int32_t slot = 0;
  const char* path = "x";
  m->selected_start_option = 5;
  EXPECT_EQ(launcher_selected_start_option(m.get(), &slot, &path), 1);
  EXPECT_EQ(slot, 5);
  EXPECT_EQ(path, nullptr);
  std::strcpy(m->start_options[5].path, "run.rpl");
  m->start_options[5].kind = 2;
  EXPECT_EQ(launcher_selected_start_option(m.get(), &slot, &path), 2);
  EXPECT_EQ(slot, -1);
  EXPECT_STREQ(path, "run.rpl");

  // A negative count empties the list, and a null tag zeroes the stored one. The selection of 5 is
  // dropped as well.
  launcher_set_start_options(m.get(), records.data(), -1, nullptr);
  EXPECT_EQ(m->start_option_count, 0);
  EXPECT_EQ(launcher_selected_start_option_index(m.get()), -1);
  EXPECT_EQ(m->start_option_tag[0], 0);

  launcher_toggle_record_replay(m.get());
  EXPECT_EQ(m->settings.record_replay, 0);
  m->replay_recording_offered = 1;
  // Recording needs the offer and must be outside in-game mode, so the flag alone is not enough.
  m->ingame_mode = 1;
  EXPECT_FALSE(launcher_can_record_replay(m.get()));
  m->ingame_mode = 0;
  launcher_toggle_record_replay(m.get());
  EXPECT_EQ(m->settings.record_replay, 1);
  // Recording was switched on just above, which is what makes the next call drop the selection.
  m->selected_start_option = 0;
  launcher_clear_start_option_when_recording(m.get());
  EXPECT_EQ(m->selected_start_option, -1);
  EXPECT_EQ(launcher_record_replay_hint(m.get()), nullptr);
}

TEST(SettingsOps, VsyncBlockingMod) {
  ModelPtr m = new_model();
  EXPECT_EQ(launcher_vsync_blocking_mod(m.get()), nullptr);
  FakeModProvider mods;
  m->mod_provider = &mods.table;
  // The steps below index features[1], so a shorter list must stop the test here.
  ASSERT_GE(mods.features.size(), 2u);
  EXPECT_EQ(launcher_vsync_blocking_mod(m.get()), nullptr);
  // A mod blocks vsync when it has this flag and is also enabled; either missing gives null. The
  // result is the mod's name, or its id when the name is empty.
  mods.features[1].vsync_off = true;
  EXPECT_EQ(launcher_vsync_blocking_mod(m.get()), nullptr) << "not enabled";
  mods.features[1].enabled = true;
  EXPECT_EQ(std::string(launcher_vsync_blocking_mod(m.get())), mods.features[1].name);
  mods.features[1].name.clear();
  EXPECT_EQ(std::string(launcher_vsync_blocking_mod(m.get())), mods.features[1].id);
  // A provider may leave out feature_get. The copied table has that slot null, and the answer is
  // null although the blocking feature is still enabled.
  RecompLauncherCModProvider no_get = mods.table;
  no_get.feature_get = nullptr;
  m->mod_provider = &no_get;
  EXPECT_EQ(launcher_vsync_blocking_mod(m.get()), nullptr);
}

TEST(SettingsOps, SmallRowsAndNullModels) {
  ModelPtr m = new_model();
  LauncherSettings& s = m->settings;
  // Volume stays within 0 to 100: 95 + 10 stops at 100, and 100 - 300 stops at 0.
  s.volume = 95;
  launcher_adjust_volume(m.get(), 10);
  EXPECT_EQ(s.volume, 100);
  launcher_adjust_volume(m.get(), -300);
  EXPECT_EQ(s.volume, 0);
  launcher_set_run_ahead(m.get(), 3);
  EXPECT_EQ(s.run_ahead, 0) << "run-ahead not offered";
  m->run_ahead_offered = 1;
  // Once offered, run-ahead is capped: 9 is stored as 4, not refused.
  launcher_set_run_ahead(m.get(), 9);
  EXPECT_EQ(s.run_ahead, 4);
  EXPECT_STREQ(launcher_language_label(m.get()), "");
  static const char* const kLanguages[] = {"English", "Deutsch"};
  m->languages = kLanguages;
  m->language_count = 2;
  EXPECT_EQ(choices(m.get(), launcher_cycle_language, launcher_language_label), (Strings{"English", "Deutsch"}));
  EXPECT_STREQ(launcher_screen_layout_label(m.get()), "Default");
  EXPECT_EQ(choices(m.get(), launcher_cycle_screen_model, launcher_screen_model_label),
            (Strings{"Raw", "CRT", "Composite", "Trinitron"}));
  EXPECT_EQ(choices(m.get(), launcher_cycle_fullscreen_mode, launcher_fullscreen_label),
            (Strings{"Off", "Borderless", "Exclusive"}));
  EXPECT_STREQ(launcher_widescreen_cells_label(m.get()), "8 cells");
  s.dead_zone[0] = 30;
  EXPECT_STREQ(launcher_dead_zone_label(m.get()), "30%");
  EXPECT_EQ(launcher_toggle_spare_flag(m.get()), 1);
  s.scaling_filter = 1;
  EXPECT_STREQ(launcher_scaling_filter_label(m.get()), "Sharp fractional");

  // The first three calls return nothing to compare; they pass by coming back without touching a
  // null model. The labels after them must still give text that can be shown.
  launcher_cycle_sample_rate(nullptr);
  launcher_set_shader_path(nullptr, "x");
  launcher_normalise_renderer(nullptr);
  EXPECT_STREQ(launcher_fmv_filter_label(nullptr), "Bicubic");
  EXPECT_STREQ(launcher_scaling_filter_label(nullptr), "Nearest");
  EXPECT_STREQ(launcher_game_folder(nullptr), "");
  // A null model has no renderers, unlike a bare one, which has the two built-in ones.
  EXPECT_EQ(launcher_renderer_count(nullptr), 0);
}

}  // namespace
