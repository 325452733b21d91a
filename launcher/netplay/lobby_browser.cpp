/*
 * Draws the lobby list with its online players and server chat, and keeps the netplay session
 * moving while the page is shown. Each frame checks the sign-in, loads the settings once, asks for
 * a name and a list if needed, polls the service, and then handles errors and pending launches
 * before the panels are laid out. Rows are fetched from the service by index into local structs,
 * and the selected lobby is such an index. Joining goes through netplay_join_selected_lobby, which
 * reads that selection from the model.
 */
#include "launcher/netplay/lobby_browser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/model/gate.h"
#include "launcher/netplay/chat_panel.h"
#include "launcher/netplay/moderation.h"
#include "launcher/netplay/network_settings_file.h"
#include "launcher/netplay/player_menu.h"
#include "launcher/pages/parts/setting_rows.h"
#include "launcher/text/emoji_text.h"
#include "launcher/ui/helpers.h"

namespace {

constexpr float kRowHeight = 32.0f, kOnlineRowHeight = 26.0f;
constexpr float kOnlineWidth = 300.0f, kOnlineGap = 20.0f, kChatHeight = 230.0f;

// One flag for the process, not one per model, so reopening the page does not load the settings
// again.
bool g_settings_read = false;

void status(LauncherModel* m, const char* text) { launcher_copy_text(m->netplay_status, sizeof m->netplay_status, text); }

bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Step 4, once in the process.
void read_network_settings(LauncherModel* m, const NetplayService* s) {
  if (g_settings_read) return;
  // An empty stored address is not handed over below, so the service then keeps its own URL.
  g_settings_read = true;
  network_settings_load(m);
  if (m->lobby_server_address[0] && s->set_lobby_server_url) s->set_lobby_server_url(s->user, m->lobby_server_address);
  if (s->reserved_124) s->reserved_124(s->user, 1);
  if (s->reserved_120) s->reserved_120(s->user, 1);
  launcher_netplay_refresh_addresses(m);
}

// The status text itself serves as state: only a message starting with "Connecting" is cleared or
// replaced, so other errors survive. Rewording that message where it is set would break both
// checks.
void follow_connection(LauncherModel* m, const NetplayService* s) {
  const bool connected = s->is_connected && s->is_connected(s->user) != 0;
  if (connected && starts_with(m->netplay_status, "Connecting")) m->netplay_status[0] = 0;
  const bool connecting = s->is_connecting && s->is_connecting(s->user) != 0;
  if (!connected && !connecting && m->netplay_front.lobby_list_requested && starts_with(m->netplay_status, "Connecting"))
    status(m, "Could not reach lobby server.");
}

// A cell's text centred in the row's inner band.
void cell_text(const ImVec4& colour, const char* text) {
  qvx_center_next_y(kRowHeight - 2.0f * ImGui::GetStyle().CellPadding.y, ImGui::GetTextLineHeight());
  ImGui::TextColored(colour, "%s", text);
}

// The selection must be set before the join call, which takes its lobby from the model. Clearing
// the status first keeps an old message from looking like this join's result.
void join_row(LauncherModel* m, int32_t index) {
  m->selected_lobby = index;
  m->netplay_status[0] = 0;
  netplay_join_selected_lobby(m);
}

// The row is taken by non-const reference because the terminators below are written into it, so
// that text filling a whole field still ends inside it.
void lobby_row(LauncherModel* m, const LauncherTheme* t, int32_t index, NetplayLobbyInfo& row) {
  row.lobby_id[sizeof row.lobby_id - 1] = 0;
  row.name[sizeof row.name - 1] = 0;
  row.country[sizeof row.country - 1] = 0;
  const ImVec4 text = qvx_color_vec4(t->text), muted = qvx_color_vec4(t->text_muted);
  const float band = kRowHeight - 2.0f * ImGui::GetStyle().CellPadding.y;
  // Each row reuses the same widget labels; the index keeps their ImGui ids apart.
  ImGui::PushID(index);
  ImGui::TableNextRow(ImGuiTableRowFlags_None, kRowHeight);
  ImGui::TableSetColumnIndex(0);
  // The selectable moves the cursor down, so this height is kept to draw the flag and title on top
  // of it.
  const float top = ImGui::GetCursorPosY();
  // The selectable covers the full row, and allowing overlap lets the Join button in the last
  // column still receive its clicks.
  const ImGuiSelectableFlags flags =
      ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick | ImGuiSelectableFlags_AllowOverlap;
  if (ImGui::Selectable("##lobby_row", m->selected_lobby == index, flags, ImVec2(0.0f, band))) {
    m->selected_lobby = index;
    m->netplay_status[0] = 0;
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
      // A double click joins only where the Join button would be enabled.
      if (launcher_netplay_available(m)) netplay_join_selected_lobby(m);
      else status(m, m->disc_identity.note[0] ? m->disc_identity.note : "Mount the supported .cue dump before joining.");
    }
  }
  ImGui::SameLine(0.0f, 0.0f);
  ImGui::SetCursorPosY(top);
  qvx_center_next_y(band, ImGui::GetTextLineHeight());
  draw_country_flag(t, row.country);
  char title[96];
  lobby_row_title(row, title);
  ImGui::TextColored(text, "%s", title);

  char cell[32];
  ImGui::TableSetColumnIndex(1);
  std::snprintf(cell, sizeof cell, "%d/%d", row.seated, row.player_limit);
  cell_text(text, cell);
  ImGui::TableSetColumnIndex(2);
  // Both the permission and a positive limit are needed; otherwise the cell says "No".
  if (row.spectators_allowed && row.spectator_limit > 0) {
    std::snprintf(cell, sizeof cell, "%d/%d", row.spectators, row.spectator_limit);
    cell_text(text, cell);
  } else {
    cell_text(muted, "No");
  }
  ImGui::TableSetColumnIndex(3);
  if (row.latency_ms < 0) {
    cell_text(muted, "\xE2\x80\x94");
  } else {
    // An estimate is marked and muted: 45 ms shows as "~45 ms" instead of "45 ms".
    std::snprintf(cell, sizeof cell, row.latency_estimated ? "~%d ms" : "%d ms", row.latency_ms);
    cell_text(row.latency_estimated ? muted : text, cell);
  }
  ImGui::TableSetColumnIndex(4);
  const float avail = ImGui::GetContentRegionAvail().x;
  // Centres the 64 wide button: 80 available leaves (80 - 64) / 2 = 8 on the left. The maximum
  // stops a narrow column from pulling it leftwards.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (avail - 64.0f) / 2.0f));
  // The cursor starts one cell padding below the row's top. Taking that off and adding 4 centres
  // the 24 high button in the 32 high row.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() - ImGui::GetStyle().CellPadding.y + 4.0f);
  // The vertical padding makes text and frame add up to 24: a 16 high font gets 4 above and below.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      ImVec2(ImGui::GetStyle().FramePadding.x, (24.0f - ImGui::GetFontSize()) / 2.0f));
  // The same condition that the double click tests.
  ImGui::BeginDisabled(!launcher_netplay_available(m));
  if (ImGui::Button("Join", ImVec2(64.0f, 24.0f))) join_row(m, index);
  ImGui::EndDisabled();
  ImGui::PopStyleVar();
  ImGui::PopID();
}

void lobby_list(LauncherModel* m, const LauncherTheme* t, const NetplayService* s) {
  ImGui::TextColored(qvx_color_vec4(t->accent2), "LOBBIES");
  if (m->netplay_status[0]) ImGui::TextColored(qvx_color_vec4(t->warn), "%s", m->netplay_status);
  ImGui::Spacing();
  // The block list goes out before the lobbies are counted and read.
  netplay_sync_blocked_list(m);
  // Source 1 is used in network mode 1, the LAN mode, and source 2 in the others.
  if (s->set_lobby_source) s->set_lobby_source(s->user, m->netplay_front.network_mode == 1 ? 1 : 2);
  const int32_t count = s->lobby_count ? s->lobby_count(s->user) : 0;
  // Has to stay pushed until the rows are drawn, because they read the padding back to size their
  // inner band: 32 - 2 * 3 = 26.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(14.0f, 3.0f));
  const ImGuiTableFlags flags = ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH;
  if (ImGui::BeginTable("netplay_lobby_table", 5, flags)) {
    ImGui::TableSetupColumn("Lobby", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableSetupColumn("Players", ImGuiTableColumnFlags_WidthFixed, 64.0f);
    ImGui::TableSetupColumn("Spectators", ImGuiTableColumnFlags_WidthFixed, 82.0f);
    ImGui::TableSetupColumn("Latency", ImGuiTableColumnFlags_WidthFixed, 64.0f);
    ImGui::TableSetupColumn("Join", ImGuiTableColumnFlags_WidthFixed, 80.0f);
    ImGui::TableHeadersRow();
    if (count <= 0) {
      ImGui::TableNextRow(ImGuiTableRowFlags_None, kRowHeight);
      ImGui::TableSetColumnIndex(0);
      cell_text(qvx_color_vec4(t->text_muted), "No lobbies yet - host one.");
    }
    for (int32_t i = 0; i < count; ++i) {
      NetplayLobbyInfo row{};
      auto* bytes = reinterpret_cast<uint8_t*>(&row);
      // A row that cannot be read is skipped without renumbering the rest, so a row's index stays
      // valid for the service.
      if (!s->get_lobby || !s->get_lobby(s->user, i, bytes, bytes + 192)) continue;
      lobby_row(m, t, i, row);
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
}

void online_row(LauncherModel* m, const LauncherTheme* t, int32_t index, NetplayOnlinePlayer& p) {
  p.name[sizeof p.name - 1] = p.account_id[sizeof p.account_id - 1] = 0;
  p.country[sizeof p.country - 1] = p.lobby_name[sizeof p.lobby_name - 1] = 0;
  // Blocked players are dropped before an id is pushed or a table row begun, so leaving here
  // unbalances nothing. The local player is exempt.
  if (!p.is_local && moderation_is_blocked(p.account_id)) return;
  const ImVec4 muted = qvx_color_vec4(t->text_muted);
  const float band = kOnlineRowHeight - 2.0f * ImGui::GetStyle().CellPadding.y;
  ImGui::PushID(index);
  ImGui::TableNextRow(ImGuiTableRowFlags_None, kOnlineRowHeight);
  ImGui::TableSetColumnIndex(0);
  qvx_center_next_y(band, ImGui::GetTextLineHeight());
  draw_country_flag(t, p.country);
  char name[96];
  substitute_emoji_glyphs(p.name[0] ? p.name : "Player", name, sizeof name);
  if (p.is_local) {
    ImGui::TextColored(qvx_color_vec4(t->accent2), "%s", name);
    ImGui::SameLine(0.0f, 4.0f);
    ImGui::TextColored(muted, "(you)");
  } else {
    ImGui::TextColored(qvx_color_vec4(t->text), "%s", name);
    // The menu gets the name as the service gave it, not the copy with substituted emoji.
    draw_player_menu(m, t, p.account_id, p.name, nullptr);
    // Hidden players, unlike blocked ones, stay in the list with a mark.
    if (moderation_is_hidden(p.account_id)) {
      ImGui::SameLine(0.0f, 4.0f);
      ImGui::TextColored(muted, "(ignored)");
    }
  }
  ImGui::TableSetColumnIndex(1);
  qvx_center_next_y(band, ImGui::GetTextLineHeight());
  if (!p.in_lobby) {
    ImGui::TextColored(muted, "Browsing");
  } else {
    ImGui::TextColored(qvx_color_vec4(p.hosting ? t->good : t->text), "%s", p.hosting ? "Hosting" : "In lobby");
    // The hover test refers to the last drawn item, so it must directly follow the "Hosting" or
    // "In lobby" text.
    if (p.lobby_name[0] && ImGui::IsItemHovered()) {
      char lobby[96];
      substitute_emoji_glyphs(p.lobby_name, lobby, sizeof lobby);
      ImGui::SetTooltip("%s", lobby);
    }
  }
  ImGui::PopID();
}

void online_panel(LauncherModel* m, const LauncherTheme* t, const NetplayService* s) {
  ImGui::TextColored(qvx_color_vec4(t->accent2), "PLAYERS ONLINE");
  ImGui::SameLine();
  // Called without a null check: draw_lobby_browser shows this panel only when both online player
  // slots exist.
  const int32_t count = s->online_player_count(s->user);
  ImGui::TextColored(qvx_color_vec4(t->text_muted), "%d", count);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Players on the lobby server for this game.");
  ImGui::Spacing();
  if (count <= 0) {
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "Nobody else is online for this game.");
    return;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8.0f, 3.0f));
  if (ImGui::BeginTable("netplay_online_table", 2, ImGuiTableFlags_SizingStretchProp)) {
    ImGui::TableSetupColumn("Player", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableSetupColumn("Where", ImGuiTableColumnFlags_WidthFixed, 72.0f);
    for (int32_t i = 0; i < count; ++i) {
      NetplayOnlinePlayer p{};
      if (s->get_online_player(s->user, i, &p)) online_row(m, t, i, p);
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
}

}  // namespace

// "Friday" with kind 1 and a password becomes "Friday  [PSX-Link] [locked]". The name's length is
// bounded by its field, so it need not be terminated, and the result is cut to 95 characters.
void lobby_row_title(const NetplayLobbyInfo& row, char (&out)[96]) {
  const bool linked = row.kind == 1, locked = row.needs_password != 0;
  const char* suffix = linked && locked ? "  [PSX-Link] [locked]" : linked ? "  [PSX-Link]" : locked ? "  [locked]" : "";
  const char* name = row.name[0] ? row.name : "Unnamed lobby";
  std::snprintf(out, sizeof out, "%.*s%s", (int)strnlen(name, sizeof row.name), name, suffix);
}

void draw_lobby_browser(LauncherModel* m, const LauncherTheme* t) {
  const NetplayService* s = launcher_netplay_service(m);
  if (!s || !t) return;
  const bool lan = m->netplay_front.network_mode == 1;
  // Mode 2 needs a signed-in user; the view changes before anything is drawn or polled.
  if (m->netplay_front.network_mode == 2 && !launcher_netplay_signed_in(m)) {
    launcher_set_view(m, LAUNCHER_VIEW_SIGN_IN);
    return;
  }
  draw_netplay_view_scale(m);
  read_network_settings(m, s);
  const char* shown = launcher_netplay_display_name(m);
  // The forced flag also keeps the editor from being reopened on every frame while the name is
  // still empty.
  if ((!shown || !shown[0]) && !m->player_name_open && !m->player_name_forced) {
    m->player_name_forced = 1;
    launcher_open_player_name_editor(m);
  }
  if (!m->netplay_front.lobby_list_requested) launcher_netplay_refresh_lobbies(m);
  // Polling comes first so that the error, launch and connection checks below work on what it
  // brought in.
  if (s->poll) s->poll(s->user);
  netplay_error_text(m, s);
  // Picks up a launch that was not yet pending when the host's start call returned.
  if (s->launch_pending && s->launch_pending(s->user) != 0) netplay_accept_launch(m);
  follow_connection(m, s);

  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // The side panel needs 880 of width, which leaves the list at least 880 - 320 = 560.
  const bool online = !lan && s->online_player_count && s->get_online_player && avail.x >= 880.0f;
  const bool chat = !lan && s->send_server_chat && s->server_chat_count && s->get_server_chat && s->is_connected &&
                    s->is_connected(s->user) != 0;
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const float gap = std::max(2.0f * spacing, 10.0f);
  const float list_width = online ? avail.x - (kOnlineWidth + kOnlineGap) : avail.x;
  // With 600 available and a spacing of 8, the gap is 16 and the list gets 600 - 230 - 16 - 2 =
  // 352. Zero lets the child take all the remaining height, used without chat or when the page is
  // too low to share.
  const float list_height = chat && avail.y > 430.0f ? avail.y - kChatHeight - gap - 2.0f : 0.0f;

  if (qvx_begin_plain_child("netplay_lobbies", ImVec2(list_width, list_height), ImGuiChildFlags_None, 0))
    lobby_list(m, t, s);
  // ImGui requires EndChild even when the begin call returned false.
  ImGui::EndChild();
  // Measured after drawing because the requested height may be zero; the online panel then matches
  // the real one.
  const float shown_height = ImGui::GetItemRectSize().y;
  if (online) {
    ImGui::SameLine(0.0f, kOnlineGap);
    if (qvx_begin_plain_child("netplay_online", ImVec2(kOnlineWidth, shown_height), ImGuiChildFlags_None, 0))
      online_panel(m, t, s);
    ImGui::EndChild();
  }
  if (!chat) return;
  // ImGui adds one item spacing before and one after the dummy, so only the rest is requested: a
  // spacing of 4 makes the gap 10 and the dummy 2.
  ImGui::Dummy(ImVec2(0.0f, std::max(0.0f, gap - 2.0f * spacing)));
  if (qvx_begin_plain_child("netplay_server_chat", ImVec2(avail.x, kChatHeight), ImGuiChildFlags_None, 0)) {
    // The chat condition above has already established that these three functions exist.
    const ChatOps ops{s->user, s->send_server_chat, s->server_chat_count, s->get_server_chat};
    draw_chat_panel(m, t, ops, "server_chat", "SERVER CHAT",
                    "Everyone online for this game sees this \xE2\x80\x94 no history, only what is said while you are here.",
                    "Message everyone playing this game\xE2\x80\xA6", "Server chat is not available right now.",
                    m->server_chat_input, sizeof m->server_chat_input, &m->server_chat_seen, &m->server_chat_refocus);
  }
  ImGui::EndChild();
}

// Makes the next draw load the network settings again.
void lobby_browser_reset_for_test() { g_settings_read = false; }
