/*
 * Draws the Host Lobby window and, on "Create Lobby", turns its fields into a create_lobby call on
 * the netplay service. The sections edit the model directly, except for lobby kind and spectators,
 * which the service holds and which are read back on each draw. Creating checks the name, the disc
 * and the port in that order, passes the play settings on, and then stores the endpoint used.
 * Failures stay in the window, either as lobby_name_error under the name or as g_error at the
 * bottom.
 */
#include "launcher/netplay/host_lobby_dialog.h"

#include <cstdio>
#include <cstring>

#include "launcher/model/gate.h"
#include "launcher/netplay/dialog_common.h"
#include "launcher/netplay/dialog_rules.h"
#include "launcher/netplay/lan_endpoints.h"
#include "launcher/netplay/netplay_service.h"
#include "launcher/netplay/network_settings_file.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"

namespace {

// Outlives the frame so a failed attempt stays readable. It is emptied when the window is not
// open, on Cancel and after a lobby is created.
char g_error[160];

constexpr const char* kStandardKind = "Standard \xE2\x80\x94 1 console, 2 players";
constexpr const char* kLinkKind = "PSX-Link \xE2\x80\x94 2 consoles, 4 players";

const char* local_address(const LauncherModel* m, int i) { return m->netplay_front.local_addresses[i]; }
// One entry holds two texts: the address at its start and the label from byte 64.
const char* local_label(const LauncherModel* m, int i) { return m->netplay_front.local_addresses[i] + 64; }

const char* netplay_note(const LauncherModel* m, const char* fallback) {
  return m->disc_identity.note[0] ? m->disc_identity.note : fallback;
}

void set_error(const char* text) { launcher_copy_text(g_error, sizeof g_error, text); }

// The lobby kind section; returns whether kinds are shown, with the kind.
bool draw_kind(LauncherModel* m, const NetplayService* s, const LauncherTheme* t, int32_t* kind) {
  *kind = 0;
  // Without lobby kinds the kind stays 0 and host_max_players is left to the Max Players combo.
  if (!s || !s->lobby_kinds_available || !s->lobby_kinds_available(s->user)) return false;
  *kind = s->lobby_kind ? s->lobby_kind(s->user) : 0;
  ImGui::TextColored(qvx_color_vec4(t->text_muted), "Lobby Type");
  ImGui::SetNextItemWidth(220);
  if (ImGui::BeginCombo("##host_lobby_kind", *kind == 1 ? kLinkKind : kStandardKind)) {
    for (int32_t k = 0; k < 2; ++k)
      if (qvx_combo_item(k == 1 ? kLinkKind : kStandardKind, *kind == k) && s->set_lobby_kind)
        s->set_lobby_kind(s->user, k);
    ImGui::EndCombo();
  }
  *kind = s->lobby_kind ? s->lobby_kind(s->user) : 0;
  // The kind was read again after the combo, so a choice the service accepted takes effect in this
  // same frame. The player count is set on each draw while kinds are shown, which is why
  // host_players_rule locks the combo then.
  if (*kind == 1) {
    ImGui::SameLine();
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "P1/P2 on console A, P3/P4 on console B");
    m->netplay_front.host_max_players = 4;
  } else {
    m->netplay_front.host_max_players = 2;
  }
  ImGui::Spacing();
  return true;
}

void draw_max_players(LauncherModel* m, const NetplayService* s, const LauncherTheme* t, bool kinds_shown,
                      int32_t kind) {
  const bool lan = m->netplay_front.host_lobby_type != 0;
  const int32_t limit = launcher_lobby_player_limit(m, lan);
  // The online limit is needed even for a LAN lobby, as the rule compares the two to decide on the
  // LAN note.
  const int32_t online = launcher_lobby_player_limit(m, false);
  const HostPlayersRule rule = host_players_rule(limit, online, lan, kinds_shown, kind);
  const int current = launcher_clamp_lobby_players(m);
  const ImVec4 muted = qvx_color_vec4(t->text_muted);
  ImGui::TextColored(muted, "Max Players");
  ImGui::BeginDisabled(rule.locked);
  char preview[16];
  std::snprintf(preview, sizeof preview, "%d", current);
  ImGui::SetNextItemWidth(140);
  if (ImGui::BeginCombo("##host_max_players", preview)) {
    // Offers 2 up to shown_max: a limit of 6 gives 2 to 6, and a limit of 12 stops at 8. A limit
    // of 1 or less offers nothing.
    for (int i = 2; limit > 1 && i <= rule.shown_max; ++i) {
      char label[16];
      std::snprintf(label, sizeof label, "%d", i);
      if (qvx_combo_item(label, i == current)) {
        m->netplay_front.host_max_players = i;
        if (s && s->set_lobby_player_limit) {
          const int32_t r = s->set_lobby_player_limit(s->user, i);
          // The service's answer also decides rollback: positive turns it on, 0 turns it off, and
          // a negative result leaves the setting as it was.
          if (r >= 0) m->netplay_rollback = r != 0;
        }
      }
      if (i == current) ImGui::SetItemDefaultFocus();
    }
    ImGui::EndCombo();
  }
  ImGui::EndDisabled();
  if (rule.lan_note) {
    ImGui::SameLine();
    ImGui::TextColored(muted, "(LAN / Direct IP rooms are %d-player)", rule.shown_max);
    ImGui::SameLine();
    ImGui::TextColored(muted, "Host online for up to %d players.", online);
  } else if (rule.lock_note) {
    ImGui::SameLine();
    ImGui::TextColored(muted, "%s", rule.lock_note);
  }
}

void draw_spectators(const LauncherModel* m, const NetplayService* s, const LauncherTheme* t) {
  // Only lobby type 0, the online one, has this choice, and it needs both the reading and the
  // writing call.
  if (m->netplay_front.host_lobby_type != 0 || !s || !s->spectators_allowed || !s->set_spectators_allowed) return;
  ImGui::Spacing();
  // The model keeps no copy, so the box shows what the service reports on each draw.
  bool allowed = s->spectators_allowed(s->user) != 0;
  if (ImGui::Checkbox("Allow Spectators", &allowed)) s->set_spectators_allowed(s->user, allowed ? 1 : 0);
  ImGui::SameLine();
  ImGui::TextColored(qvx_color_vec4(t->text_muted), "up to %d, on top of the players", 4);
}

void draw_connection(LauncherModel* m, const LauncherTheme* t) {
  ImGui::Spacing();
  // EndTable may only be called when BeginTable returned true.
  if (!ImGui::BeginTable("##host_lan_conn", 2, ImGuiTableFlags_SizingFixedFit)) return;
  ImGui::TableSetupColumn("ip", ImGuiTableColumnFlags_WidthFixed, 300);
  ImGui::TableSetupColumn("port", ImGuiTableColumnFlags_WidthFixed, 120);
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::TextColored(qvx_color_vec4(t->text_muted), "Advertised IP Address");
  ImGui::TableNextColumn();
  ImGui::TextColored(qvx_color_vec4(t->text_muted), "Port");
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  // In ImGui a width of -FLT_MIN stretches the field to the right edge of its cell.
  ImGui::SetNextItemWidth(-FLT_MIN);
  const int count = m->netplay_front.local_address_count;
  if (count > 1) {
    int current = 0;
    for (int i = 0; i < count && i < LAUNCHER_LOCAL_ADDRESSES; ++i)
      if (std::strcmp(local_address(m, i), m->host_address_choice) == 0) {
        current = i;
        break;
      }
    char preview[144];
    format_address_choice(preview, sizeof preview, local_address(m, current), local_label(m, current));
    if (ImGui::BeginCombo("##host_ip", preview)) {
      for (int i = 0; i < count && i < LAUNCHER_LOCAL_ADDRESSES; ++i) {
        char label[144];
        format_address_choice(label, sizeof label, local_address(m, i), local_label(m, i));
        // Keeps entries with the same label apart for ImGui.
        ImGui::PushID(i);
        if (qvx_combo_item(label, i == current)) {
          // Both address fields are set before the save, so the settings file is written from the
          // new choice.
          launcher_copy_text(m->host_address_choice, sizeof m->host_address_choice, local_address(m, i));
          launcher_copy_text(m->custom_host_address, sizeof m->custom_host_address, local_address(m, i));
          network_settings_save(m);
        }
        if (i == current) ImGui::SetItemDefaultFocus();
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
  } else {
    // With no more than one address there is nothing to pick, so the field only shows the current
    // text, which may be a placeholder such as "Detecting...".
    ImGui::InputText("##host_ip", m->host_address_choice, sizeof m->host_address_choice, ImGuiInputTextFlags_ReadOnly);
  }
  ImGui::TableNextColumn();
  ImGui::SetNextItemWidth(-FLT_MIN);
  ImGui::InputText("##host_port", m->host_port, sizeof m->host_port, ImGuiInputTextFlags_CharsDecimal);
  // Saves once when the edit is finished, not on each keystroke.
  if (ImGui::IsItemDeactivatedAfterEdit()) network_settings_save(m);
  ImGui::EndTable();
}

void create_lobby(LauncherModel* m) {
  // A rejected name stops everything before a connection or a port is tried. Its message has its
  // own buffer, as it is drawn under the name field and disappears on the next edit.
  if (launcher_netplay_name_rejected(m, m->lobby_name)) {
    launcher_copy_text(m->lobby_name_error, sizeof m->lobby_name_error,
                       "That lobby name can't be used. Please rename the lobby.");
    return;
  }
  if (!launcher_netplay_available(m)) return set_error(netplay_note(m, "Disc TOC not valid for netplay."));
  const NetplayService* s = launcher_netplay_service(m);
  if (!s || !s->create_lobby) return;
  const bool lan = m->netplay_front.host_lobby_type != 0;
  // The result is not looked at here; is_connected decides after creation whether the lobby counts
  // as online.
  if (!lan) launcher_netplay_connect(m);
  char endpoint[96];
  // Empty fields fall back to the loopback address and port 7777.
  std::snprintf(endpoint, sizeof endpoint, "%s:%s", m->host_address_choice[0] ? m->host_address_choice : "127.0.0.1",
                m->host_port[0] ? m->host_port : "7777");
  // May move an online lobby to another port by rewriting endpoint, so it has to run before
  // endpoint is passed on. On refusal it has already filled g_error.
  if (!host_lobby_choose_port(lan, endpoint, sizeof endpoint, m->host_port, g_error, sizeof g_error)) return;
  const char* name = m->lobby_name[0] ? m->lobby_name : "Netplay Lobby";
  const int32_t players = launcher_clamp_lobby_players(m);
  // Rollback, prediction and delay are handed over before create_lobby, each only if the service
  // has the call.
  if (s->set_rollback) s->set_rollback(s->user, m->netplay_rollback);
  if (s->set_input_prediction) s->set_input_prediction(s->user, m->input_prediction);
  if (s->set_input_delay) s->set_input_delay(s->user, m->input_delay);
  const int32_t r = s->create_lobby(s->user, name, endpoint, m->host_password, &m->settings, lan ? 1 : 0, players);
  if (r != 0) {
    const char* port = m->host_port[0] ? m->host_port : "7777";
    // A result of -4 gets the same port messages as host_lobby_choose_port, split by LAN and
    // online; any other nonzero result gets the general text.
    if (r == -4 && lan)
      std::snprintf(g_error, sizeof g_error, "Port %s is already in use. Choose a different port for this LAN lobby.",
                    port);
    else if (r == -4)
      std::snprintf(g_error, sizeof g_error, "No free UDP port near %s. Try again.", port);
    else
      set_error("Could not create lobby.");
    // The window stays open with its fields intact, so the player can change something and try
    // again.
    return;
  }
  // The port may have moved, so the one really used goes back into the model before the save: an
  // endpoint ending in ":7779" yields "7779". Searching from the end finds the port's colon even
  // if the address contains others.
  if (const char* colon = std::strrchr(endpoint, ':'))
    launcher_copy_text(m->host_port, sizeof m->host_port, colon + 1);
  launcher_copy_text(m->lan_lobby_address, sizeof m->lan_lobby_address, endpoint);
  launcher_copy_text(m->custom_host_address, sizeof m->custom_host_address, m->host_address_choice);
  network_settings_save(m);
  m->lobby_player_limit = players;
  g_error[0] = 0;
  // An online lobby without a lobby-server connection is reachable only
  // directly, so it is treated as a LAN lobby.
  m->lan_lobby = lan || !s->is_connected || s->is_connected(s->user) == 0;
  // Clearing the flag keeps begin_netplay_modal from opening the window again on the next frame.
  m->host_lobby_open = 0;
  ImGui::CloseCurrentPopup();
}

}  // namespace

const char* host_lobby_dialog_error() { return g_error; }

void draw_host_lobby_dialog(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  if (!begin_netplay_modal("Host Lobby", m->host_lobby_open != 0, 520)) {
    // Drops an old message so that it does not greet the player at the next opening.
    g_error[0] = 0;
    return;
  }
  const NetplayService* s = launcher_netplay_service(m);
  const ImVec4 muted = qvx_color_vec4(t->text_muted), warn = qvx_color_vec4(t->warn);
  ImGui::TextColored(muted, "Lobby name");
  ImGui::SetNextItemWidth(430);
  ImGui::InputText("##host_lobby_name", m->lobby_name, sizeof m->lobby_name);
  // The first edit removes the complaint about the previous name.
  if (ImGui::IsItemEdited()) {
    m->lobby_name_error[0] = 0;
  } else if (m->lobby_name_error[0]) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 430);
    ImGui::TextColored(warn, "%s", m->lobby_name_error);
    ImGui::PopTextWrapPos();
  }
  ImGui::Spacing();
  int32_t kind = 0;
  // Has to come before draw_max_players, which needs the kind and shows the player count set here.
  const bool kinds_shown = draw_kind(m, s, t, &kind);
  draw_max_players(m, s, t, kinds_shown, kind);
  draw_spectators(m, s, t);
  draw_connection(m, t);
  ImGui::Spacing();
  ImGui::TextColored(muted, "Password (optional)");
  ImGui::SetNextItemWidth(430);
  ImGui::InputText("##host_password", m->host_password, sizeof m->host_password, ImGuiInputTextFlags_Password);
  ImGui::Spacing();
  if (qvx_cancel_button("Cancel", ImVec2(120, 0))) {
    g_error[0] = 0;
    m->host_lobby_open = 0;
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  const char* choice = m->host_address_choice;
  const bool available = launcher_netplay_available(m);
  // "Unavailable" and "Detecting..." are placeholders in the address field, so a lobby cannot be
  // created while either one stands there.
  const bool can_create = is_valid_port_text(m->host_port) && choice[0] && std::strcmp(choice, "Unavailable") != 0 &&
                          std::strcmp(choice, "Detecting...") != 0 && available;
  ImGui::BeginDisabled(!can_create);
  // The click is only remembered here, because the tooltip test below refers to the last item
  // drawn and needs the button to be that item.
  const bool create = ImGui::Button("Create Lobby", ImVec2(150, 0));
  ImGui::EndDisabled();
  // ImGui reports no hover on a disabled item without this flag, and the button is disabled
  // exactly when this tooltip applies.
  if (!available && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", netplay_note(m, "Mount the supported .cue dump for netplay."));
  // Runs before the error is drawn, so a new failure shows in the same frame. On success the popup
  // is marked closed, but EndPopup below is still due.
  if (create) create_lobby(m);
  if (g_error[0]) ImGui::TextColored(warn, "%s", g_error);
  ImGui::EndPopup();
}
