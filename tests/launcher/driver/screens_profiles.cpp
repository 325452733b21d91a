#include "tests/launcher/driver/screens_profiles.h"

#include <cstdio>

namespace {

int32_t first_disc(const char*, LauncherDiscIdentity* id) {
  std::snprintf(id->serial, sizeof id->serial, "%s", "SLUS-00001");
  id->serial_found = 1;
  id->verdict = 1;
  return 1;
}

// Reads a PlayStation card image's directory: the "MC" header frame, then
// one 128-byte frame per block whose first byte is 0xA0 while it is free.
bool card_directory(const char* path, void* record) {
  struct Usage {
    int32_t formatted, spare;
    uint8_t used[15];
  };
  Usage* u = static_cast<Usage*>(record);
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  uint8_t frames[16 * 128];
  const bool read = std::fread(frames, 1, sizeof frames, f) == sizeof frames;
  std::fclose(f);
  if (!read) return false;
  u->formatted = frames[0] == 'M' && frames[1] == 'C';
  for (int b = 0; b < 15; ++b) u->used[b] = frames[(b + 1) * 128] != 0xA0;
  return true;
}

}  // namespace

bool screens_driver_profile(const std::string& profile, FakeHost& host) {
  if (profile == "snes-generation") {
    fake_host_snes(host);
    host.config.codegen_enabled = 1;
    return true;
  }
  if (profile == "psx-covers") {
    fake_host_playstation(host);
    host.config.game_image_provider = nullptr;
    host.config.disc_identity_hook = first_disc;
    host.config.cover_picture_path = "covers";
    return true;
  }
  if (profile == "psx-cards") {
    fake_host_playstation(host);
    host.config.game_image_provider = nullptr;
    host.config.disc_identity_hook = first_disc;
    host.config.card_inspect_hook = card_directory;
    return true;
  }
  if (profile == "psx-players") {
    fake_host_playstation(host);
    host.config.game_image_provider = nullptr;
    host.config.disc_identity_hook = first_disc;
    host.config.player_limit = 4;
    return true;
  }
  if (profile == "psx-cover-fetch") {
    fake_host_playstation(host);
    host.config.game_image_provider = nullptr;
    host.config.disc_identity_hook = first_disc;
    host.config.cover_address_template = "https://covers.example/{serial}.png";
    return true;
  }
  return false;
}

// "game_panel": the dashboard's game panel alone, filling a 420-pixel
// column at (20, 20) (the PlayStation pages hide it from the dashboard).
#include "imgui.h"
#include "launcher/frame/game_panel.h"
#include "launcher/pages/dashboard/dashboard.h"
#include "tests/launcher/driver/test_panels.h"

namespace {

void game_panel_panel(LauncherModel* m, const LauncherTheme* t) {
  dashboard_body_height = 840;
  ImGui::SetCursorScreenPos(ImVec2(20, 20));
  ImGui::BeginChild("game_column", ImVec2(420, 840), ImGuiChildFlags_None, ImGuiWindowFlags_NoScrollbar);
  draw_game_panel(m, t, true);
  ImGui::EndChild();
}

}  // namespace

LAUNCHER_TEST_PANEL("game_panel", game_panel_panel);

// "wizard": the setup wizard over an empty frame, with the items reported
// (the run loop's hook is not called while the wizard shows).
#include "imgui_internal.h"
#include "launcher/frame/setup_wizard.h"

namespace {

void wizard_panel(LauncherModel* m, const LauncherTheme* t) {
  GImGui->TestEngineHookItems = true;
  draw_setup_wizard_modal(m, t);
}

}  // namespace

LAUNCHER_TEST_PANEL("wizard", wizard_panel);

// "player_strip": the player tabs across a 600-pixel column at (20, 20),
// with the input options (the multitap switch) below them.
#include "launcher/pages/dashboard/device_pages.h"

namespace {

void player_strip_panel(LauncherModel* m, const LauncherTheme* t) {
  ImGui::SetCursorScreenPos(ImVec2(20, 20));
  ImGui::BeginChild("player_column", ImVec2(600, 400), ImGuiChildFlags_None, ImGuiWindowFlags_NoScrollbar);
  draw_player_tabs(m, t);
  ImGui::Dummy(ImVec2(0, 20));
  draw_input_options(m, t);
  ImGui::EndChild();
}

}  // namespace

LAUNCHER_TEST_PANEL("player_strip", player_strip_panel);
