// The launch gate, the launch request, view switching with the netplay
// service, restore defaults and the small switches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "input/nes_keybinds.h"
#include "launcher/model/gate.h"
#include "launcher/model/identity.h"
#include "launcher/model/job.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/fakes/fake_jobs.h"
#include "tests/launcher/fakes/fake_netplay.h"
#include "tests/launcher/launcher_media_test_util.h"

namespace {

// A chosen, measured and verified ROM of a title with an identity.
void verified_rom(LauncherModel* m) {
  m->has_expected_crc32 = 1;
  m->game_image_chosen = 1;
  m->game_image_verdict = LAUNCHER_IMAGE_VERIFIED;
  launcher_copy_text(m->game_image_path, sizeof m->game_image_path, "game.sfc");
  launcher_copy_text(m->game_image_size_text, sizeof m->game_image_size_text, "1.0 MiB");
}

struct NetplayHooks {
  LauncherNetplayHooks hooks{};
  int32_t ready = 1;
  std::vector<int32_t> switches;
  NetplayHooks() {
    hooks.user = this;
    hooks.tracks_sessions = 1;
    hooks.session_ready = [](void* u) { return static_cast<NetplayHooks*>(u)->ready; };
    hooks.service_switch = [](void* u, int32_t on) { static_cast<NetplayHooks*>(u)->switches.push_back(on); };
  }
};

TEST(Gate, AVerifiedRomPlaysButNotWhileAJobRuns) {
  auto m = new_model();
  EXPECT_FALSE(launcher_can_play(nullptr));
  verified_rom(m.get());
  EXPECT_TRUE(launcher_can_play(m.get()));
  fake_jobs().reset();
  fake_jobs_install(m.get());
  fake_jobs().hold();
  launcher_start_rebuild(m.get());
  EXPECT_FALSE(launcher_can_play(m.get()));
  fake_jobs().release();
  ASSERT_TRUE(fake_jobs_poll_until_idle(m.get()));
  EXPECT_TRUE(launcher_can_play(m.get()));
}

TEST(Gate, ATitleWithoutIdentityPlaysUnverified) {
  auto m = new_model();
  verified_rom(m.get());
  m->has_expected_crc32 = 0;
  m->game_image_verdict = LAUNCHER_IMAGE_NOT_VERIFIED;
  EXPECT_TRUE(launcher_can_play(m.get()));
  m->has_expected_crc32 = 1;
  EXPECT_FALSE(launcher_can_play(m.get()));
}

TEST(Gate, EachFailingTestAloneRefuses) {
  FakeNetplay netplay;
  NetplayHooks hooks;
  struct Case {
    const char* name;
    void (*spoil)(LauncherModel*);
  } cases[] = {
      {"no image", [](LauncherModel* m) { m->game_image_chosen = 0; }},
      {"not measured", [](LauncherModel* m) { launcher_copy_text(m->game_image_size_text, 48, "--"); }},
      {"patch without a path", [](LauncherModel* m) {
         m->rom_patch_offered = 1;
         m->settings.rom_patch_enabled = 1;
       }},
      {"not verified", [](LauncherModel* m) { m->game_image_verdict = LAUNCHER_IMAGE_NOT_RECOGNIZED; }},
      {"disc verdict 0", [](LauncherModel* m) {
         m->disc_identity_by_host = 1;
         m->disc_verdict = 0;
       }},
      {"disc verdict 3", [](LauncherModel* m) {
         m->disc_identity_by_host = 1;
         m->disc_verdict = 3;
       }},
      {"job", [](LauncherModel* m) { m->job_running = 1; }},
      {"session not ready", [](LauncherModel* m) {
         const_cast<NetplayHooks*>(static_cast<const NetplayHooks*>(m->netplay_hooks->user))->ready = 0;
       }},
  };
  netplay.set(16, +[](void*) -> int32_t { return 1; });  // in a session
  for (const Case& c : cases) {
    auto m = new_model();
    verified_rom(m.get());
    m->netplay_service = netplay.table();
    hooks.ready = 1;
    m->netplay_hooks = &hooks.hooks;
    ASSERT_TRUE(launcher_can_play(m.get())) << c.name;
    c.spoil(m.get());
    EXPECT_FALSE(launcher_can_play(m.get())) << c.name;
  }
  // A host-identified disc with verdict 1 needs no verified image.
  auto m = new_model();
  verified_rom(m.get());
  m->game_image_verdict = LAUNCHER_IMAGE_NOT_VERIFIED;
  m->disc_identity_by_host = 1;
  m->disc_verdict = 1;
  EXPECT_TRUE(launcher_can_play(m.get()));
}

TEST(Gate, TheLaunchRequestOverTwoFrames) {
  auto m = new_model();
  EXPECT_FALSE(launcher_launch_requested(m.get()));
  launcher_request_launch(m.get());
  launcher_request_launch(m.get());
  EXPECT_EQ(m->launch_state, 1);
  EXPECT_FALSE(launcher_advance_launch_request(m.get()));
  EXPECT_EQ(m->launch_state, 2);
  m->action = 2;
  EXPECT_FALSE(launcher_advance_launch_request(m.get()));
  m->action = 0;
  EXPECT_TRUE(launcher_advance_launch_request(m.get()));
  EXPECT_EQ(m->launch_state, 3);
  EXPECT_TRUE(launcher_launch_requested(m.get()));
  launcher_set_launch_ready(m.get(), false);
  EXPECT_EQ(m->launch_state, 0);
}

TEST(Gate, ViewsSwitchTheNetplayService) {
  FakeNetplay netplay;
  netplay.set(16, +[](void*) -> int32_t { return 0; });  // no session
  NetplayHooks hooks;
  auto m = new_model();
  m->netplay_service = netplay.table();
  m->netplay_hooks = &hooks.hooks;
  m->netplay_offered = 1;
  m->selected_lobby = 4;
  launcher_set_view(m.get(), 11);
  EXPECT_EQ(m->current_view, 0);
  launcher_set_view(m.get(), LAUNCHER_VIEW_CUSTOM_CONTENT);
  EXPECT_EQ(m->current_view, 0);
  launcher_set_view(m.get(), LAUNCHER_VIEW_NETPLAY);
  EXPECT_EQ(m->current_view, LAUNCHER_VIEW_NETPLAY);
  EXPECT_EQ(m->selected_lobby, -1);
  EXPECT_EQ(m->netplay_service_running, 1);
  m->netplay_auto_opened = 1;
  launcher_set_view(m.get(), LAUNCHER_VIEW_LOBBY);
  EXPECT_EQ(m->netplay_auto_opened, 0);
  launcher_set_view(m.get(), LAUNCHER_VIEW_SETTINGS);
  EXPECT_EQ(m->netplay_service_running, 1);
  launcher_set_view(m.get(), LAUNCHER_VIEW_DASHBOARD);
  EXPECT_EQ(m->netplay_service_running, 0);
  EXPECT_EQ(hooks.switches, (std::vector<int32_t>{1, 0}));
  m->content_provider = reinterpret_cast<const LauncherContentProvider*>(&hooks);
  launcher_set_view(m.get(), LAUNCHER_VIEW_CUSTOM_CONTENT);
  EXPECT_EQ(m->current_view, LAUNCHER_VIEW_CUSTOM_CONTENT);
  launcher_open_player_controller(m.get(), 12);
  EXPECT_EQ(m->selected_player, 7);
  EXPECT_EQ(m->current_view, LAUNCHER_VIEW_CONTROLLER);
}

TEST(Gate, RestoreDefaultsKeepsIntervalThirtyAndTheReplaySwitch) {
  auto m = new_model();
  launcher_request_restore_defaults(m.get());
  EXPECT_EQ(m->restore_defaults_requested, 0);
  m->has_default_settings = 1;
  m->memory_card_provider = reinterpret_cast<const LauncherMemoryCardProvider*>(m.get());
  m->default_settings.rewind_depth = 77;
  m->default_settings.rewind_interval = 30;
  m->default_settings.run_ahead = 9;
  m->default_settings.host_card_enabled[0] = 0;
  m->default_settings.host_card_enabled[1] = -1;
  m->default_settings.window_scale = 3;
  m->settings.record_replay = 1;
  m->settings.window_scale = 5;
  launcher_copy_text(m->game_image_path, sizeof m->game_image_path, "game.sfc");
  launcher_request_restore_defaults(m.get());
  EXPECT_EQ(m->restore_defaults_requested, 1);
  launcher_restore_defaults(m.get());
  EXPECT_EQ(m->restore_defaults_requested, 0);
  EXPECT_EQ(m->settings.rewind_interval, 30);
  EXPECT_EQ(m->settings.rewind_depth, 50);
  EXPECT_EQ(m->settings.run_ahead, 4);
  EXPECT_EQ(m->settings.record_replay, 1);
  EXPECT_EQ(m->settings.window_scale, 3);
  EXPECT_EQ(m->settings.host_card_enabled[0], 1);
  EXPECT_EQ(m->settings.host_card_enabled[1], 0);
  EXPECT_STREQ(m->game_image_path, "game.sfc");
  m->default_settings.rewind_interval = 7;
  launcher_restore_defaults(m.get());
  EXPECT_EQ(m->settings.rewind_interval, 15);
}

TEST(Gate, TheScalingFilterCycle) {
  auto m = new_model();
  launcher_cycle_scaling_filter(m.get());
  EXPECT_EQ(m->settings.linear_filtering, 0);  // no sharp fractional: nothing
  launcher_toggle_linear_filter(m.get());
  EXPECT_EQ(m->settings.linear_filtering, 1);
  m->sharp_fractional_offered = 1;
  m->settings.linear_filtering = 0;
  const char* names[] = {"Linear", "Sharp fractional", "Nearest", "Linear"};
  for (const char* name : names) {
    launcher_cycle_scaling_filter(m.get());
    std::string now = m->settings.scaling_filter ? "Sharp fractional" : m->settings.linear_filtering ? "Linear" : "Nearest";
    EXPECT_EQ(now, name);
  }
  m->settings.scaling_filter = 1;
  m->settings.linear_filtering = 0;
  launcher_toggle_linear_filter(m.get());
  EXPECT_EQ(m->settings.scaling_filter, 0);
}

TEST(Gate, WindowScaleAndSwitches) {
  auto m = new_model();
  launcher_set_window_scale(m.get(), 0);
  EXPECT_EQ(m->settings.window_scale, 1);
  launcher_set_window_scale(m.get(), 9);
  EXPECT_EQ(m->settings.window_scale, 6);
  launcher_cycle_window_scale(m.get());
  EXPECT_EQ(m->settings.window_scale, 1);
  launcher_cycle_window_scale(m.get());
  EXPECT_EQ(m->settings.window_scale, 2);
  m->settings.fullscreen_mode = 1;
  launcher_cycle_window_scale(m.get());
  EXPECT_EQ(m->settings.window_scale, 2);
  launcher_toggle_integer_scaling(m.get());
  EXPECT_EQ(m->settings.integer_scaling, 0);
  m->integer_scaling_offered = 1;
  launcher_toggle_integer_scaling(m.get());
  EXPECT_EQ(m->settings.integer_scaling, 1);
}

class Zapper : public HostTempDir {};

TEST_F(Zapper, RecordedForTheHostOrWrittenAtOnce) {
  nes_keybinds_reset_for_test();
  auto m = new_model();
  m->zapper_offered = 1;
  m->input_changes_later = 1;
  launcher_toggle_zapper_mouse(m.get());
  EXPECT_EQ(m->zapper_mouse_change, 1);
  launcher_toggle_zapper_mouse(m.get());
  EXPECT_EQ(m->zapper_mouse_change, -1);
  launcher_toggle_zapper_crosshair(m.get());
  EXPECT_EQ(m->zapper_crosshair_change, 1);
  m->input_changes_later = 0;
  m->zapper_crosshair_change = 0;
  launcher_toggle_zapper_mouse(m.get());
  EXPECT_EQ(m->zapper_mouse_change, -1);  // unchanged: written at once instead
  int mouse = -1, crosshair = -1;
  nes_zapper_options(&mouse, &crosshair);
  EXPECT_EQ(mouse, 1);
  EXPECT_EQ(crosshair, 1);
  nes_keybinds_reset_for_test();
}

TEST(Gate, ScrollKeepsATallItemsTopVisible) {
  struct Case {
    float top, bottom, view_top, view_bottom, margin, delta;
  } cases[] = {
      {50, 80, 0, 100, 4, 0},       // visible
      {-20, 10, 0, 100, 4, -24},    // above: scroll up
      {90, 130, 0, 100, 4, 34},     // below: scroll down
      {40, 400, 0, 100, 4, 36},     // taller than the view: its top stays
      {2, 400, 0, 100, 4, 0},       // top already at the edge
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(scroll_delta_to_show(c.top, c.bottom, c.view_top, c.view_bottom, c.margin), c.delta) << c.top;
}

}  // namespace
