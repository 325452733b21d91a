// The fake host of the bridge tests: the host's settings reset to their
// defaults, a descriptor the test edits, and the bridge's host calls
// recorded in order.
#ifndef QUILLON_TESTS_LAUNCHER_BRIDGE_TEST_UTIL_H
#define QUILLON_TESTS_LAUNCHER_BRIDGE_TEST_UTIL_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/base/game_descriptor.h"
#include "host/config/host_config.h"
#include "host/loop/host_main.h"
#include "host/loop/host_state.h"
#include "host/video/output_method.h"
#include "host/launcher/bridge.h"

// Holds what the recording ops saw during one test, plus the switches that steer their answers.
// The starting values -2 in requested_pads and -9 in run_ahead let a test tell "never called" from
// an ordinary argument such as 0.
struct BridgeCalls {
  std::vector<std::string> log;
  std::vector<int32_t> requested_pads = std::vector<int32_t>(8, -2);
  int32_t rescale_delta = 0;
  int32_t run_ahead = -9;
  bool alloc_fails = false;
  bool slot_busy = false;
  const WidescreenInterface* widescreen = nullptr;
};

// The recording lambdas capture nothing, so they reach their record through this global; inline
// makes every source file that includes the header share one object.
inline BridgeCalls g_calls;

// Value-initialises the table first, so an op that is not assigned here stays empty.
inline LauncherBridgeOps recording_ops() {
  LauncherBridgeOps o{};
  // The flag is read at call time, so a test can make allocation fail at any point after SetUp.
  // The memory comes from calloc and has to be released with free.
  o.alloc_zeroed = [](size_t n, size_t size) -> void* { return g_calls.alloc_fails ? nullptr : calloc(n, size); };
  o.widescreen_interface = [] { return g_calls.widescreen; };
  o.install_codegen_hooks = [](LauncherHostConfig*, const char* title) {
    g_calls.log.push_back(std::string("codegen ") + (title ? title : ""));
  };
  o.config_save = [](const char* path) { g_calls.log.push_back(std::string("save ") + path); };
  o.reload_keymap = [](const char* path) { g_calls.log.push_back(std::string("keymap ") + path); };
  o.reload_gamepad_map = [](const char* path) { g_calls.log.push_back(std::string("gamepadmap ") + path); };
  // The player number indexes an eight-element vector directly, so it must be 0 to 7. Requests
  // leave no log entry, so their order against other calls is not recorded.
  o.request_pad = [](int player, int32_t id) { g_calls.requested_pads[player] = id; };
  o.window_fullscreen = [](bool on) { g_calls.log.push_back(on ? "fullscreen on" : "fullscreen off"); };
  o.cursor_update = [](bool) { g_calls.log.push_back("cursor"); };
  o.window_rescale = [](int32_t delta) {
    g_calls.rescale_delta = delta;
    g_calls.log.push_back("rescale");
  };
  o.frame_blend_apply = [] { g_calls.log.push_back("frame blend"); };
  o.runahead_set_frames = [](int frames) {
    g_calls.run_ahead = frames;
    g_calls.log.push_back("run-ahead");
  };
  o.rewind_configure = [](bool, int32_t, int32_t) { g_calls.log.push_back("rewind configure"); };
  o.rewind_shutdown = [] { g_calls.log.push_back("rewind shutdown"); };
  o.rewind_init = [] { g_calls.log.push_back("rewind init"); };
  o.keybinds_load = [](const char*) { g_calls.log.push_back("keybinds"); };
  o.gamepad_slot_busy = [](int) { return g_calls.slot_busy; };
  o.gamepads_reopen = [] { g_calls.log.push_back("gamepads"); };
  return o;
}

class FakeHost : public ::testing::Test {
 protected:
  // Clears the record first, so entries from the previous test cannot leak in, and fills
  // descriptor_ before installing it.
  void SetUp() override {
    g_calls = BridgeCalls{};
    config_defaults(&g_host_settings);
    g_settings_changed = false;
    descriptor_ = GameDescriptor{};
    descriptor_.display_name = "Test Game";
    descriptor_.region = "USA";
    descriptor_.battery_save_file = "saves/save.srm";
    descriptor_.player_count = 2;
    host_descriptor_install(&descriptor_);
    g_host = HostState{};
    host_runtime_set(nullptr);
    ops_ = recording_ops();
    launcher_bridge_ops_set(&ops_);
  }
  void TearDown() override {
    // The op table and the descriptor are members of this fixture, so both registrations are
    // withdrawn before the fixture is destroyed.
    launcher_bridge_ops_set(nullptr);
    host_descriptor_install(nullptr);
    // SetUp does not reset this table, so a test that fills it depends on this line.
    g_output_ops = OutputMethodOps{};
  }
  // Builds outside in-game mode into settings_ and config_.
  void build(int ingame = 0) {
    // Installed again so that edits made to descriptor_ since SetUp are in place before the build.
    host_descriptor_install(&descriptor_);
    launcher_build_host_config(&settings_, &config_, "c.ini", ingame);
  }
  GameDescriptor descriptor_{};
  LauncherBridgeOps ops_{};
  LauncherSettings settings_{};
  LauncherHostConfig config_{};
};

#endif
