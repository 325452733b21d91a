// Every fake host through the launcher's frame with the last screens in
// play: the wizard (local generation offered), the dashboard's game panel
// (image sources, system files, the cover gallery and download) and the
// netplay mode and sign-in views. The headless context turns any of the
// GUI library's asserts into a failure.
#include <gtest/gtest.h>

#include "launcher/frame/cover_gallery.h"
#include "launcher/frame/game_panel_sources.h"
#include "launcher/frame/main_frame.h"
#include "launcher/frame/netplay_views.h"
#include "tests/launcher/fakes/fake_textures.h"
#include "tests/launcher/frame/screens_fixture.h"

namespace {

double fixed_clock() { return 50.0; }

TEST(ScreensSmoke, EveryHostEveryScreen) {
  FakeTextures::install();
  netplay_views_set_clock(fixed_clock);
  const struct {
    const char* name;
    void (*make)(FakeHost&);
  } hosts[] = {
      {"snes", [](FakeHost& h) { fake_host_snes(h); }},
      {"snes+generation", [](FakeHost& h) { fake_host_snes(h), h.config.codegen_enabled = 1; }},
      {"playstation", [](FakeHost& h) { fake_host_playstation(h), h.config.codegen_enabled = 1; }},
      {"playstation+sign-in",
       [](FakeHost& h) {
         fake_host_playstation(h);
         h.netplay.script_sign_in();
         h.netplay.accounts = 1;
         h.netplay.sign_in = 1;
         h.config.netplay_service = h.netplay.table();
         h.config.cover_address_template = "https://covers.example/{serial}.jpg";
       }},
      {"n64", [](FakeHost& h) { fake_host_n64(h); }},
      {"wii", [](FakeHost& h) { fake_host_wii(h); }},
  };
  for (const auto& h : hosts) {
    SCOPED_TRACE(h.name);
    ScreensFixture f;
    FakeHost host;
    h.make(host);
    LauncherModel* m = f.init(host.get());
    for (int view : {LAUNCHER_VIEW_DASHBOARD, LAUNCHER_VIEW_NETPLAY_MODE, LAUNCHER_VIEW_SIGN_IN}) {
      m->current_view = view;
      f.frames(3, [&] { draw_launcher_frame(m, &f.theme(), 1100, 880); });
    }
    m->setup_wizard_open = 0;
    m->current_view = LAUNCHER_VIEW_DASHBOARD;
    f.frames(3, [&] { draw_launcher_frame(m, &f.theme(), 1100, 880); });
    cover_gallery_release();
    game_panel_sources_release();
  }
  // No service at all.
  ScreensFixture f;
  LauncherModel* m = f.init(fake_host_none());
  for (int view : {LAUNCHER_VIEW_DASHBOARD, LAUNCHER_VIEW_NETPLAY_MODE, LAUNCHER_VIEW_SIGN_IN}) {
    m->current_view = view;
    f.frames(3, [&] { draw_launcher_frame(m, &f.theme(), 1100, 880); });
  }
  netplay_views_set_clock(nullptr);
  FakeTextures::uninstall();
}

}  // namespace
