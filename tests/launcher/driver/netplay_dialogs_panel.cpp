// The "netplay_dialogs" panel: buttons that raise the netplay dialogs'
// open flags, as the play footer does, at fixed places, and every dialog
// drawn each frame in the main frame's order.
#include "imgui.h"
#include "launcher/netplay/automatch_panel.h"
#include "launcher/netplay/host_lobby_dialog.h"
#include "launcher/netplay/join_network_dialogs.h"
#include "launcher/netplay/player_menu.h"
#include "launcher/netplay/player_name_dialog.h"
#include "launcher/ui/helpers.h"
#include "tests/launcher/driver/test_panels.h"

namespace {

void netplay_dialogs_panel(LauncherModel* m, const LauncherTheme* theme) {
  ImGui::SetCursorScreenPos(ImVec2(40, 40));
  if (ImGui::Button("Host Lobby", ImVec2(160, 40))) {
    m->netplay_front.host_lobby_type = 0;
    m->host_password[0] = 0;
    launcher_netplay_refresh_addresses(m);
    if (!m->host_address_choice[0]) launcher_copy_text(m->host_address_choice, sizeof m->host_address_choice, "127.0.0.1");
    if (!m->host_port[0]) launcher_copy_text(m->host_port, sizeof m->host_port, "7777");
    m->host_lobby_open = 1;
  }
  ImGui::SetCursorScreenPos(ImVec2(220, 40));
  if (ImGui::Button("Join Direct", ImVec2(160, 40))) m->join_direct_open = 1;
  ImGui::SetCursorScreenPos(ImVec2(400, 40));
  if (ImGui::Button("Network Settings", ImVec2(160, 40))) m->network_settings_open = 1;
  draw_player_name_dialog(m, theme);
  draw_network_settings_dialog(m, theme);
  draw_host_lobby_dialog(m, theme);
  draw_join_direct_dialog(m, theme);
  draw_automatch_panel(m, theme);
  draw_moderation_dialog(m, theme);
  draw_report_message_dialog(m, theme);
}

}  // namespace

LAUNCHER_TEST_PANEL("netplay_dialogs", netplay_dialogs_panel);
