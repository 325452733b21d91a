/*
 * Draws two modal popups and carries out their confirm buttons through the netplay service. The
 * text fields edit buffers in the launcher model directly, and an open flag in the model decides
 * whether a popup shows, so closing one clears the flag and closes the ImGui popup together. A
 * direct join builds a lobby id, picks a local endpoint and then calls the service; on failure the
 * popup stays open with the reason in the netplay status line. Saving the network settings hands
 * the URL to the service, stores it and then reconnects.
 */
#include "launcher/netplay/join_network_dialogs.h"

#include <cstdio>
#include <cstring>

#include "launcher/netplay/dialog_common.h"
#include "launcher/netplay/lan_endpoints.h"
#include "launcher/netplay/netplay_service.h"
#include "launcher/netplay/network_settings_file.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"

namespace {

void join_direct(LauncherModel* m) {
  const NetplayService* s = launcher_netplay_service(m);
  if (!s || !s->join_lobby) return;
  char* status = m->netplay_status;
  const size_t status_size = sizeof m->netplay_status;
  char lobby_id[96];
  // The service takes LAN lobbies as "lan:host:port": host "den-pc" and port "7790" give
  // "lan:den-pc:7790". An empty field falls back to loopback or to port 7777.
  std::snprintf(lobby_id, sizeof lobby_id, "lan:%s:%s", m->join_address[0] ? m->join_address : "127.0.0.1",
                m->join_port[0] ? m->join_port : "7777");
  char local[64];
  // The join call needs a local endpoint to offer. On failure the helper has already written the
  // status text, so nothing is added here.
  if (!choose_lan_host_address(local, sizeof local, status, status_size)) return;
  const int32_t r = s->join_lobby(s->user, lobby_id, m->join_password, local);
  if (r == 0) {
    m->lan_lobby = 1;
    // Skips the four characters of "lan:", leaving "host:port" in the model.
    launcher_copy_text(m->lan_lobby_address, sizeof m->lan_lobby_address, lobby_id + 4);
    // No list row stands behind a direct join, so the limit comes from the launcher's value for
    // LAN lobbies.
    m->lobby_player_limit = launcher_lobby_player_limit(m, true);
    status[0] = 0;
    m->join_direct_open = 0;
    ImGui::CloseCurrentPopup();
  } else if (r == -2) {
    launcher_copy_text(status, status_size, "Incorrect password.");
  } else if (r == -3) {
    launcher_copy_text(status, status_size,
                       "No response from that IP:port. Check the host is in the LAN waiting room, UDP is forwarded, "
                       "and the firewall allows the game port.");
  } else {
    launcher_copy_text(status, status_size, "Could not join (lobby full, already started, or game/version mismatch).");
  }
}

void save_network_settings(LauncherModel* m) {
  const NetplayService* s = launcher_netplay_service(m);
  // The service gets the new URL before the connect call below.
  if (s && s->set_lobby_server_url) s->set_lobby_server_url(s->user, m->lobby_server_address);
  network_settings_save(m);
  launcher_netplay_connect(m);
  m->network_settings_open = 0;
  ImGui::CloseCurrentPopup();
}

}  // namespace

void draw_join_direct_dialog(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  if (!begin_netplay_modal("Join Direct", m->join_direct_open != 0, 0)) return;
  ImGui::TextWrapped(
      "Join a LAN/Direct IP lobby by IP (or pick a LAN row from the lobby list after Refresh \xE2\x80\x94 hosts announce "
      "via UDP broadcast). The host must create with LAN/Direct IP Only checked and keep the waiting room open. Use "
      "their LAN IP on the same network, or their Public IP with UDP port-forwarded to the host PC. Online (Drellan) "
      "lobbies: join from the server list instead.");
  ImGui::Spacing();
  ImGui::SetNextItemWidth(280);
  ImGui::InputText("Host IP", m->join_address, sizeof m->join_address);
  ImGui::SetNextItemWidth(160);
  ImGui::InputText("Port", m->join_port, sizeof m->join_port, ImGuiInputTextFlags_CharsDecimal);
  ImGui::SetNextItemWidth(280);
  ImGui::InputText("Password (optional)", m->join_password, sizeof m->join_password, ImGuiInputTextFlags_Password);
  ImGui::Spacing();
  if (m->netplay_status[0]) ImGui::TextColored(qvx_color_vec4(t->warn), "%s", m->netplay_status);
  if (qvx_cancel_button("Cancel", ImVec2(120, 0))) {
    m->join_direct_open = 0;
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  // Join needs a host and a valid port; the password may stay empty.
  ImGui::BeginDisabled(!m->join_address[0] || !is_valid_port_text(m->join_port));
  if (ImGui::Button("Join Direct", ImVec2(140, 0))) join_direct(m);
  ImGui::EndDisabled();
  ImGui::EndPopup();
}

void draw_network_settings_dialog(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  if (!begin_netplay_modal("Network Settings", m->network_settings_open != 0, 520)) return;
  ImGui::TextColored(qvx_color_vec4(t->text_muted), "Lobby server URL");
  ImGui::SetNextItemWidth(440);
  // True only on the frame Enter is pressed. Typing still changes the model's text, which is why
  // Cancel has to put the old URL back.
  const bool enter = ImGui::InputText("##lobby_server_url", m->lobby_server_address, sizeof m->lobby_server_address,
                                      ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::Spacing();
  if (qvx_cancel_button("Cancel", ImVec2(120, 0))) {
    const NetplayService* s = launcher_netplay_service(m);
    // The service still holds the URL in use, because edits reach it only through Save.
    const char* url = s && s->lobby_server_url ? s->lobby_server_url(s->user) : nullptr;
    launcher_copy_text(m->lobby_server_address, sizeof m->lobby_server_address, url);
    m->network_settings_open = 0;
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  ImGui::BeginDisabled(!m->lobby_server_address[0]);
  const bool save = ImGui::Button("Save", ImVec2(120, 0));
  ImGui::EndDisabled();
  // Enter bypasses the disabled Save button, so the empty check is repeated here. The open flag is
  // tested again because Cancel may have cleared it earlier in this same frame.
  if ((save || enter) && m->lobby_server_address[0] && m->network_settings_open) save_network_settings(m);
  ImGui::EndPopup();
}
