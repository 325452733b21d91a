/*
 * Checks the two ways that launcher choices reach the host. launcher_apply_settings writes a whole
 * LauncherSettings into g_host_settings and saves it; launcher_apply_ingame_changes compares an
 * earlier snapshot with the live g_host_settings and acts on the differences. The tests prepare
 * the descriptor and the host settings, call build() where they need settings_ filled, edit,
 * apply, then read g_host_settings and g_calls. The log in g_calls is one ordered list, so an
 * expectation fixes the order of the host calls as well as their presence.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bridge_test_util.h"
#include "gpu/presenter/presenter.h"
#include "host/video/output_sdl_renderer.h"
#include "runtime/audio/out/audio_out_host.h"

namespace {

using BridgeApply = FakeHost;

TEST_F(BridgeApply, EveryFieldReachesTheHost) {
  descriptor_.player_count = 3;
  descriptor_.offers_display_aspect = 1;
  descriptor_.offers_shader = 1;
  descriptor_.has_rewind = 1;
  for (bool& on : g_host_settings.enable_gamepad) on = false;
  build();
  LauncherSettings s = settings_;
  s.output_method = 1;
  s.window_scale = 5;
  s.fullscreen_mode = 2;
  s.ignore_aspect_ratio = 7;
  s.linear_filtering = 1;
  s.aspect_index = 2;
  std::strcpy(s.shader_path, "a.preset");
  s.sample_rate = 44100;
  s.volume = 30;
  s.input_source[1] = LAUNCHER_SOURCE_GAMEPAD;
  // Device numbers are one above the host's pad index, so 6 asks for pad 5, while 0 names no
  // particular pad and arrives as -1.
  s.gamepad_device[1] = 6;
  std::strcpy(s.gamepad_guid[1], "0123456789ABCDEF0123456789abcdef");
  s.input_source[2] = LAUNCHER_SOURCE_GAMEPAD;
  s.gamepad_device[2] = 0;
  s.input_source[3] = LAUNCHER_SOURCE_GAMEPAD;  // beyond the title's three players
  s.input_source[0] = LAUNCHER_SOURCE_KEYBOARD;
  s.gamepad_device[0] = 4;
  s.skip_launcher = 3;
  s.frame_blend = 1;
  s.run_ahead = 2;
  s.rewind_enabled = 0;
  s.rewind_depth = 150;
  // An interval of 0 is not taken over: the host keeps the one it had, which is saved below for
  // the comparison.
  s.rewind_interval = 0;
  const int32_t interval_before = g_host_settings.rewind_interval;
  launcher_apply_settings(&s, "c.ini");
  const HostSettings& h = g_host_settings;
  EXPECT_EQ(h.window_scale, 5);
  EXPECT_EQ(h.fullscreen, 2);
  EXPECT_TRUE(h.ignore_aspect_ratio);
  EXPECT_TRUE(h.linear_filtering);
  EXPECT_EQ(h.display_aspect, 2);
  EXPECT_STREQ(h.shader, "a.preset");
  EXPECT_EQ(h.audio_freq, 44100);
  EXPECT_EQ(h.volume, 30);
  EXPECT_EQ(volume_setting(), 30);
  // The percentage is scaled to 128 and rounded to the nearest step: (3840 + 50) / 100 gives 38.
  EXPECT_EQ(volume_level(), (30 * 128 + 50) / 100);
  EXPECT_EQ(h.source[0], LAUNCHER_SOURCE_KEYBOARD);
  EXPECT_FALSE(h.enable_gamepad[0]);
  EXPECT_EQ(h.source[1], LAUNCHER_SOURCE_GAMEPAD);
  EXPECT_TRUE(h.enable_gamepad[1]);
  EXPECT_STREQ(h.guid[1], "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(h.source[2], LAUNCHER_SOURCE_GAMEPAD);
  EXPECT_NE(h.source[3], LAUNCHER_SOURCE_GAMEPAD);
  // The keyboard player at index 0 gets -1 although its device was set to 4. The slots past
  // player_count get -2, so the gamepad chosen at index 3 is dropped.
  EXPECT_EQ(g_calls.requested_pads, (std::vector<int32_t>{-1, 5, -1, -2, -2, -2, -2, -2}));
  EXPECT_TRUE(h.skip_launcher);
  EXPECT_TRUE(h.frame_blend);
  EXPECT_EQ(h.run_ahead, 2);
  EXPECT_FALSE(h.rewind_enabled);
  EXPECT_EQ(h.rewind_depth, 150);
  EXPECT_EQ(h.rewind_interval, interval_before);
  // The renderer choice, when changed, decides the output method last.
  EXPECT_EQ(h.output_method, 1);
  EXPECT_STREQ(h.renderer, "");
  ASSERT_GE(config_.renderer_count, 2);
  // s.output_method is still 1, so the 2 expected below can only come from the newly chosen
  // renderer.
  s.renderer_index = 1;
  launcher_apply_settings(&s, "c.ini");
  EXPECT_STREQ(h.renderer, "opengl");
  EXPECT_EQ(h.output_method, 2);
  // A display aspect of 3 or more, and the shader path without the word.
  s.aspect_index = 3;
  descriptor_.offers_shader = 0;
  s.shader_path[0] = 0;
  launcher_apply_settings(&s, "c.ini");
  EXPECT_EQ(h.display_aspect, 0);
  EXPECT_STREQ(h.shader, "a.preset");
}

TEST_F(BridgeApply, SavesThenReloadsTheTwoSections) {
  build();
  launcher_apply_settings(&settings_, "x/config.ini");
  EXPECT_EQ(g_calls.log, (std::vector<std::string>{"codegen Test Game", "save x/config.ini", "keymap x/config.ini",
                                                   "gamepadmap x/config.ini"}));
}

// The host's switch is flipped after build(), so the old value can only come back from what
// build() stored: built with audio off, flipped to on, it must be off again after the apply.
TEST_F(BridgeApply, AudioSwitchKeepsItsValue) {
  for (bool on : {false, true}) {
    g_host_settings.enable_audio = on;
    build();
    g_host_settings.enable_audio = !on;
    launcher_apply_settings(&settings_, "c.ini");
    EXPECT_EQ(g_host_settings.enable_audio, on);
  }
}

TEST_F(BridgeApply, AssistPadCodes) {
  descriptor_.save_menu_pad = 1;
  const char* const names[] = {"Dash", "Map"};
  descriptor_.game_action_names = names;
  descriptor_.game_action_count = 2;
  struct Case {
    int32_t pad, want_menu, want_action;
  };
  // Row 0 is the save state menu and row 1 the first game action. Both take 32, 100, 111 and 1001
  // as they are, while 33, 50, 112 and 1000 are refused and leave the stored 77 and 9 alone. For
  // the menu, 0 becomes its default 1384 and -1 is kept; the action stores 0 for both.
  const Case cases[] = {{0, 1384, 0}, {-1, -1, 0}, {50, 77, 9}, {1001, 1001, 1001}, {32, 32, 32},
                        {33, 77, 9},  {100, 100, 100}, {111, 111, 111}, {112, 77, 9}, {1000, 77, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pad);
    // Both codes are set again for each case, or a code accepted in the previous one would hide
    // whether a refused code left the stored value alone.
    g_host_settings.save_state_menu_pad = 77;
    g_host_settings.action_pad[0] = 9;
    build();
    settings_.assist_pads[0] = c.pad;
    settings_.assist_pads[1] = c.pad;
    settings_.assist_keys[1] = 61;
    launcher_apply_settings(&settings_, "c.ini");
    EXPECT_EQ(g_host_settings.save_state_menu_pad, c.want_menu);
    EXPECT_EQ(g_host_settings.action_pad[0], c.want_action);
    EXPECT_EQ(g_host_settings.action_key[0], 61);
  }
}

// Reads in binary, so line endings count in the comparison. A file that cannot be opened gives an
// empty string, which is why the golden text is checked before use.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// With the host's real calls: a build and an apply without edits leave
// config.ini as the host wrote it, EnableAudio = 0 included.
TEST_F(BridgeApply, RoundTripKeepsConfigIni) {
  launcher_bridge_ops_set(nullptr);
  LauncherBridgeOps ops = *launcher_bridge_ops();
  ops.install_codegen_hooks = [](LauncherHostConfig*, const char*) {};
  launcher_bridge_ops_set(&ops);
  const std::string golden = read_file(BRIDGE_GOLDEN_DIR "/round_trip_config.ini");
  ASSERT_FALSE(golden.empty());
  const std::string path = ::testing::TempDir() + "bridge_round_trip.ini";
  {
    // The unnamed stream is destroyed at the semicolon, which flushes and closes the file before
    // config_load opens it.
    std::ofstream(path, std::ios::binary) << golden;
  }
  set_player_count(2);
  config_load(path.c_str());
  ASSERT_FALSE(g_host_settings.enable_audio);
  build();
  launcher_apply_settings(&settings_, path.c_str());
  EXPECT_EQ(read_file(path), golden);
  EXPECT_FALSE(g_host_settings.enable_audio);
  std::remove(path.c_str());
}

using BridgeInGame = FakeHost;

int g_apply_calls = 0;

// Each case edits the live settings after the snapshot, and the log must then hold that edit's
// calls followed by keybinds. The output's apply_settings runs once for each apply, even when
// nothing changed.
TEST_F(BridgeInGame, WindowChanges) {
  g_output_ops.apply_settings = [] { g_apply_calls++; };
  struct Case {
    const char* name;
    void (*edit)(HostSettings& h);
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"nothing", [](HostSettings&) {}, {}},
      {"fullscreen", [](HostSettings& h) { h.fullscreen = 1; }, {"fullscreen on", "cursor"}},
      {"scale", [](HostSettings& h) { h.window_scale = 4; }, {"rescale"}},
      {"aspect", [](HostSettings& h) { h.display_aspect = 1; }, {"rescale"}},
      {"scale of a fixed window",
       [](HostSettings& h) {
         // A fixed window size overrides the scale, so going from 2 to 4 asks for no rescale here.
         h.window_scale = 4;
         h.window_width = 800;
         h.window_height = 600;
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config_defaults(&g_host_settings);
    g_host_settings.window_scale = 2;
    const HostSettings snapshot = g_host_settings;
    c.edit(g_host_settings);
    g_calls.log.clear();
    g_apply_calls = 0;
    launcher_apply_ingame_changes(&snapshot);
    std::vector<std::string> want = c.want;
    want.push_back("keybinds");
    EXPECT_EQ(g_calls.log, want);
    EXPECT_EQ(g_apply_calls, 1);
  }
  // Leaving fullscreen with a new scale: the window leaves fullscreen, then
  // rescales from the current step to 4.
  config_defaults(&g_host_settings);
  g_host_settings.fullscreen = 1;
  g_host_settings.window_scale = 2;
  const HostSettings snapshot = g_host_settings;
  g_host_settings.fullscreen = 0;
  g_host_settings.window_scale = 4;
  g_calls.log.clear();
  launcher_apply_ingame_changes(&snapshot);
  EXPECT_EQ(g_calls.log, (std::vector<std::string>{"fullscreen off", "cursor", "rescale", "keybinds"}));
  EXPECT_EQ(g_calls.rescale_delta, 4 - window_scale_current());
  EXPECT_EQ(g_host.window_flags & HOST_WINDOW_FULLSCREEN, 0u);
}

TEST_F(BridgeInGame, TimeTravelOnlyWhenChanged) {
  descriptor_.has_rewind = 1;
  host_descriptor_install(&descriptor_);
  const HostSettings snapshot = g_host_settings;
  launcher_apply_ingame_changes(&snapshot);
  EXPECT_EQ(g_calls.log, std::vector<std::string>{"keybinds"});
  g_host_settings.frame_blend = !snapshot.frame_blend;
  g_host_settings.run_ahead = 3;
  g_host_settings.rewind_depth = snapshot.rewind_depth + 30;
  g_calls.log.clear();
  launcher_apply_ingame_changes(&snapshot);
  EXPECT_EQ(g_calls.log, (std::vector<std::string>{"frame blend", "run-ahead", "rewind configure", "rewind shutdown",
                                                   "rewind init", "keybinds"}));
  EXPECT_EQ(g_calls.run_ahead, 3);
  // The same snapshot still differs from the live settings, so frame blend and run-ahead are
  // applied again. The rewind steps drop out, although the changed depth is still there.
  descriptor_.has_rewind = 0;
  g_calls.log.clear();
  launcher_apply_ingame_changes(&snapshot);
  EXPECT_EQ(g_calls.log, (std::vector<std::string>{"frame blend", "run-ahead", "keybinds"}));
}

// A changed GUID matters only where the player uses a gamepad: a new one at index 1 reopens the
// pads, one at index 0, on the keyboard, does not. A busy slot reopens them without any change in
// the settings.
TEST_F(BridgeInGame, GamepadsReopenWhenAPlayerChanged) {
  struct Case {
    const char* name;
    void (*edit)(HostSettings& h);
    bool busy;
    bool reopen;
  };
  const Case cases[] = {
      {"nothing", [](HostSettings&) {}, false, false},
      {"source", [](HostSettings& h) { h.source[1] = 0; }, false, true},
      {"switch", [](HostSettings& h) { h.enable_gamepad[3] = true; }, false, true},
      {"guid of a gamepad player", [](HostSettings& h) { std::strcpy(h.guid[1], "ab"); }, false, true},
      {"guid of a keyboard player", [](HostSettings& h) { std::strcpy(h.guid[0], "ab"); }, false, false},
      {"slot busy", [](HostSettings&) {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config_defaults(&g_host_settings);
    g_host_settings.source[0] = LAUNCHER_SOURCE_KEYBOARD;
    g_host_settings.source[1] = LAUNCHER_SOURCE_GAMEPAD;
    g_host_settings.enable_gamepad[0] = false;
    g_host_settings.enable_gamepad[1] = true;
    const HostSettings snapshot = g_host_settings;
    c.edit(g_host_settings);
    g_calls.slot_busy = c.busy;
    g_calls.log.clear();
    launcher_apply_ingame_changes(&snapshot);
    // back() has an entry to read because keybinds is logged on each apply; reopening the pads
    // comes after it.
    EXPECT_EQ(g_calls.log.back() == "gamepads", c.reopen);
  }
}

// Through the host's OpenGL output: adaptive VSync reaches the presenter's
// swap interval as -1, never as the settings' 2.
std::vector<int> g_intervals;
bool record_set(int interval) {
  g_intervals.push_back(interval);
  return true;
}
bool record_get(int* interval) {
  *interval = g_intervals.empty() ? 0 : g_intervals.back();
  return true;
}

TEST_F(BridgeInGame, AdaptiveVSyncReachesThePresenterAsMinusOne) {
  const GlSwapIntervalOps swap = {record_set, record_get};
  gl_presenter_swap_interval_ops_set(&swap);
  host_use_opengl_output();
  const HostSettings snapshot = g_host_settings;
  g_host_settings.vsync = 2;
  // Cleared after the output is chosen, so an interval set during that switch is not counted.
  g_intervals.clear();
  launcher_apply_ingame_changes(&snapshot);
  EXPECT_EQ(g_intervals, std::vector<int>{-1});
  g_host_settings.vsync = 0;
  g_intervals.clear();
  launcher_apply_ingame_changes(&snapshot);
  EXPECT_EQ(g_intervals, std::vector<int>{0});
  // swap is a local of this test, so the presenter must not be left with its address.
  gl_presenter_swap_interval_ops_set(nullptr);
}

}  // namespace
