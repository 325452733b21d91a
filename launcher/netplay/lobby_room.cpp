/*
 * Draws the lobby page once per frame and runs its windows. draw_lobby_room polls the service
 * first, reports readiness, accepts a pending launch, and then builds one room snapshot that the
 * seat tables, notes and windows read, so they agree with each other within a frame. The notes are
 * worked out afresh from that snapshot and from the service's callbacks, many of which are
 * optional and tested for null before use. Two values outlive a frame here: the time until which
 * seat swaps are declined, and whether the ROM prompt was put off. Both are process-wide, and
 * lobby_room_reset clears them.
 */
#include "launcher/netplay/lobby_room.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "imgui.h"
#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/content/pickers/typed_pickers.h"
#include "launcher/model/gate.h"
#include "launcher/netplay/chat_panel.h"
#include "launcher/netplay/launch_gate.h"
#include "launcher/netplay/lobby_mods_windows.h"
#include "launcher/netplay/match_settings.h"
#include "launcher/netplay/member_rows.h"
#include "launcher/netplay/moderation.h"
#include "launcher/netplay/room_snapshot.h"
#include "launcher/pages/parts/setting_rows.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"

namespace {

// Time on the ImGui clock, in seconds. 0.0 means no decline period, because the remaining time
// then comes out as zero or less. "Keep my seat" sets it to now plus 30.
double g_decline_until = 0.0;
// Set by "Later" in the ROM window and cleared as soon as the local player is ready, so losing
// readiness again brings the prompt back.
bool g_rom_later = false;

// From kWide on, the chat sits beside the seats. The side panel and the 20 pixel gap make up the
// 400 that draw_lobby_room takes off the seat width: at 920 the seats get 520, the gap 20 and the
// chat 380.
constexpr float kWide = 920.0f, kSideWidth = 380.0f;

// The room's windows are modals at one level: one opening while another is
// open would replace it, and the two would take turns every frame. So a
// window opens only while none of them is open.
bool no_room_window_open() { return !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId); }

// The text goes through "%s", so a percent sign in it is printed and not read as a format. Wrap
// position 0 wraps at the right edge of the window's content.
void muted_wrapped(const LauncherTheme* t, const char* text) {
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", text);
  ImGui::PopTextWrapPos();
}

void report_ready(LauncherModel* m, const NetplayService* s) {
  if (s->set_psx_member_state) {
    // A negative result means the title is not a PlayStation one, and then no BIOS state is
    // reported. Both 0 and 1 are reported, so a player without a BIOS file is announced as well.
    const int32_t bios = launcher_psx_netplay_bios(m);
    if (bios >= 0) s->set_psx_member_state(s->user, bios, -1);
  }
  // This program's host supplies no cartridge table, so readiness is the
  // launch gate's alone.
  if (s->set_ready_to_start) s->set_ready_to_start(s->user, launcher_can_play(m) ? 1 : 0);
}

// Console B is seats 2 and 3, counted from zero. The size tests come before the array reads: a
// room of three looks at seat 2 alone, and a room of two counts as empty without reading either.
bool console_b_empty(const NetplayRoomSnapshot& r) {
  if (r.max_players <= 2) return true;
  return !r.seat_used[2] && (r.max_players <= 3 || !r.seat_used[3]);
}

// In a linked room the second table starts at seat 2 and ends at the room size, at most 4, so a
// room of three shows only P3 there. The plain layout gives its table a title only when a
// spectator table follows and the two have to be told apart.
void player_tables(const MemberTableContext& c, const NetplayRoomSnapshot& r, const LauncherTheme* t) {
  if (r.linked_layout) {
    ImGui::TextColored(qvx_color_vec4(t->accent), "PSX-Link lobby");
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::TextColored(qvx_color_vec4(t->text_muted), " \xE2\x80\x94 two linked consoles, 2 players each");
    draw_member_table(c, "lobby_players_a", "Console A \xE2\x80\x94 Players 1 & 2", 0, 0, 2);
    ImGui::Spacing();
    draw_member_table(c, "lobby_players_b", "Console B \xE2\x80\x94 Players 3 & 4", 0, 2,
                      r.max_players < 4 ? r.max_players : 4);
  } else {
    draw_member_table(c, "lobby_players", r.spectator_slots > 0 ? "Players" : nullptr, 0, 0, r.max_players);
  }
}

// The note appears only when P2 is seated, can bring a card, has one, offers it, and the host
// allows guest cards. A service without guest_cards_allowed counts as allowing them.
void psx_notes(LauncherModel* m, const LauncherTheme* t, const NetplayService* s, const NetplayRoomSnapshot& r) {
  const bool psx = launcher_psx_netplay_bios(m) >= 0;
  if (r.max_players > 1 && r.seat_used[1] && s->set_psx_member_state && psx) {
    const NetplayMember& p2 = r.seats[1];
    const bool allowed = !s->guest_cards_allowed || s->guest_cards_allowed(s->user) != 0;
    if (p2.can_bring_card && p2.has_card && p2.offers_card && allowed) {
      char text[192];
      std::snprintf(text, sizeof text, "P2 (%s) brings their memory card \xE2\x80\x94 it is slot 2 for everyone this match.",
                    p2.name);
      ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", text);
    }
  }
}

// Looks for the host among the used spectator slots and stops at the first match, so at most one
// note is drawn. The wording depends on whether the local user is that host.
void spectator_notes(const LauncherTheme* t, const NetplayRoomSnapshot& r) {
  for (int i = 0; i < r.spectator_slots; ++i) {
    if (!r.spectator_used[i] || !r.spectators[i].is_host) continue;
    muted_wrapped(t, r.host ? "You are hosting from the spectator table: you keep save states and the host controls; "
                              "your controller is not in the game."
                            : "The host is spectating and still runs the match.");
    return;
  }
}

// Sums up the BIOS choice of the seated players; spectators are not counted. The host's own choice
// is tested first: if the host uses the open BIOS, the other players' dumps no longer matter. With
// a host on a dump, a single seated player without one turns the message into the warning. For
// example, a P2 who has reported nothing counts as having no dump, so the warning shows.
void bios_agreement(LauncherModel* m, const LauncherTheme* t, const NetplayRoomSnapshot& r) {
  if (!m->system || std::strcmp(m->system->id, "psx") != 0) return;
  int used = 0;
  bool host_seated = false, host_open = false, all_dumps = true;
  for (int i = 0; i < r.max_players; ++i) {
    if (!r.seat_used[i]) continue;
    const NetplayMember& mem = r.seats[i];
    ++used;
    // Without BIOS facts a member counts as on the open BIOS, without a dump.
    const bool open = mem.bios_reported ? mem.uses_open_bios != 0 : true;
    const bool dump = mem.bios_reported ? mem.has_bios_dump != 0 : false;
    if (mem.is_host) host_seated = true, host_open = open;
    if (!dump) all_dumps = false;
  }
  // With the host at the spectator table, or with no player seated, there is no host choice to
  // compare against and nothing is drawn.
  if (used == 0 || !host_seated) return;
  ImGui::Spacing();
  const char* note = "\nNote: Save states are not cross compatible with SCPH1001 and OpenBIOS sessions";
  ImGui::PushTextWrapPos(0.0f);
  if (host_open)
    ImGui::TextColored(qvx_color_vec4(t->good), "Host has selected OpenBIOS for this session.%s", note);
  else if (all_dumps)
    ImGui::TextColored(qvx_color_vec4(t->good), "All users agree on proprietary BIOS SCPH1001.bin for this session.%s",
                       note);
  else
    ImGui::TextColored(qvx_color_vec4(t->warn),
                       "1 or more users lacks proprietary BIOS, using OpenBIOS for this session instead.%s", note);
  ImGui::PopTextWrapPos();
}

// Shows how the local user's own swap request stands. State 1 is waiting, -1 stays on screen until
// OK clears it, and 2 is cleared at once without any text. A service without the callback reads as
// 0, which draws nothing.
void swap_notes(const LauncherTheme* t, const NetplayService* s) {
  const int32_t state = s->swap_request_state ? s->swap_request_state(s->user) : 0;
  if (state == 1) {
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "Waiting for the other player to accept the seat swap\xE2\x80\xA6");
  } else if (state == -1) {
    ImGui::TextColored(qvx_color_vec4(t->warn), "That player kept their seat.");
    ImGui::SameLine();
    if (ImGui::SmallButton("OK##swapres") && s->clear_swap_request_state) s->clear_swap_request_state(s->user);
  } else if (state == 2 && s->clear_swap_request_state) {
    s->clear_swap_request_state(s->user);
  }
  // The cast drops the fraction and the added 1 makes up for it: 29.4 seconds left shows 30, and
  // 0.2 shows 1, so the countdown does not reach 0 while requests are still being declined.
  const double left = g_decline_until - ImGui::GetTime();
  if (left > 0.0)
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "Declining seat requests for another %d s.", (int)left + 1);
}

void seats_area(LauncherModel* m, const LauncherTheme* t, const NetplayService* s, const NetplayRoomSnapshot& r,
                const MemberTableContext& c) {
  ImGui::TextColored(qvx_color_vec4(t->accent2), "PLAYERS");
  ImGui::SameLine(0.0f, 0.0f);
  ImGui::TextColored(qvx_color_vec4(t->text_muted), "  %d / %d seated", r.seated, r.max_players);
  if (m->netplay_status[0]) {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextColored(qvx_color_vec4(t->warn), "%s", m->netplay_status);
    ImGui::PopTextWrapPos();
  }
  ImGui::Spacing();
  player_tables(c, r, t);
  // Uses the same seats as the Console B table above it, so the note goes away once somebody sits
  // in seat 2 or 3.
  if (r.linked_layout && console_b_empty(r))
    ImGui::TextColored(qvx_color_vec4(t->text_muted),
                       "Console B is empty \xE2\x80\x94 the match will start as a standard 2-player race.");
  psx_notes(m, t, s, r);
  if (r.spectator_slots > 0) {
    ImGui::Spacing();
    draw_member_table(c, "lobby_spectators", "Spectators", 1, 0, r.spectator_slots);
    spectator_notes(t, r);
  }
  bios_agreement(m, t, r);
  swap_notes(t, s);
  if (r.host && (s->move_member || s->kick_member)) {
    ImGui::Spacing();
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s",
                       r.spectator_slots > 0
                           ? "Drag a row to move a player; drag between the tables to move somebody in or out of play."
                           : "Drag a row to move a player to another seat.");
  }
}

// The field is given a local copy, so the model's or service's own text is never handed to the
// widget.
void readonly_text(const char* id, const char* text, float width, const LauncherTheme* t) {
  char buffer[256];
  launcher_copy_text(buffer, sizeof buffer, text);
  ImGui::SetNextItemWidth(width);
  qvx_readonly_field(id, buffer, sizeof buffer, t);
}

// A LAN lobby shows the address to join by, and other lobbies show the server and, if there is
// one, the match relay. The LAN branch returns early, so a room never shows both sets.
void room_addresses(LauncherModel* m, const LauncherTheme* t, const NetplayService* s) {
  const ImVec4 muted = qvx_color_vec4(t->text_muted);
  const float w = ImGui::GetContentRegionAvail().x;
  if (m->lan_lobby) {
    char address[64], port[16];
    lobby_split_lan_address(m->lan_lobby_address, address, sizeof address, port, sizeof port);
    // The public address is asked for once. The flag is set before the call, so a failed lookup
    // leaves "Unavailable" in the model and is not repeated on every frame.
    if (!m->public_address_asked) {
      m->public_address_asked = 1;
      char text[64] = "";
      const bool got = s->get_public_address && s->get_public_address(s->user, text, sizeof text) && text[0];
      // Ends the text even if the service filled the whole buffer; the copy below needs a
      // terminator.
      text[sizeof text - 1] = 0;
      launcher_copy_text(m->public_address, sizeof m->public_address, got ? text : "Unavailable");
    }
    const float x0 = ImGui::GetCursorPosX();
    ImGui::TextColored(muted, "LAN IP Address");
    // The label lines up with the port field: the address field is w - 104 wide and an 8 pixel gap
    // follows, so both start at w - 96. With w at 480, that is 384 for each. Changing one number
    // means changing the others.
    ImGui::SameLine(x0 + w - 96.0f);
    ImGui::TextColored(muted, "Port");
    readonly_text("##lobby_ip", address, w - 104.0f, t);
    ImGui::SameLine(0.0f, 8.0f);
    readonly_text("##lobby_port", port, 96.0f, t);
    ImGui::Spacing();
    ImGui::TextColored(muted, "Public IP Address");
    const float side = ImGui::GetFrameHeight();
    readonly_text("##lobby_public_ip", m->public_address, w - side - 8.0f, t);
    ImGui::SameLine(0.0f, 8.0f);
    // The button is there to be hovered, and its click is ignored.
    ImGui::Button("?", ImVec2(side, side));
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal)) {
      ImGui::BeginTooltip();
      ImGui::PushTextWrapPos(360.0f);
      ImGui::TextUnformatted(
          "Direct IP over the internet needs UDP port forwarding on your router.\n\n1. On your router, forward the "
          "Port shown above (UDP) from the Public IP Address to this PC's LAN IP Address.\n2. Remote friends Join "
          "Direct with your Public IP and that Port.\n3. Players on your local network can keep using the LAN IP "
          "Address.\n\nRouter menus differ (Port Forwarding, Virtual Server, or NAT). Leave the lobby open while they "
          "connect.");
      ImGui::PopTextWrapPos();
      ImGui::EndTooltip();
    }
    return;
  }
  ImGui::TextColored(muted, "Lobby Server");
  const char* url = s->lobby_server_url ? s->lobby_server_url(s->user) : nullptr;
  // The service's own URL is preferred, then the address kept in the model, then a plain
  // placeholder, so the field is never empty.
  readonly_text("##lobby_server", url && url[0]               ? url
                                  : m->lobby_server_address[0] ? m->lobby_server_address
                                                               : "lobby server",
                w, t);
  char relay[200] = "";
  // The model's relay text is replaced only when the service supplies one. As it is drawn inside
  // this branch, an earlier relay left in the model does not appear after the service stops giving
  // one.
  if (s->get_match_relay && s->get_match_relay(s->user, relay, sizeof relay) && relay[0]) {
    relay[sizeof relay - 1] = 0;
    launcher_copy_text(m->match_relay, sizeof m->match_relay, relay);
    ImGui::Spacing();
    ImGui::TextColored(muted, "Match Relay");
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(m->match_relay);
    ImGui::PopTextWrapPos();
  }
}

// room_flags[0] is the wish to have the window open, and ImGui's popup is the window itself. The
// two are brought into line on each frame: a set flag opens the popup when no other is open, and
// each way of closing must also clear the flag, or the next frame would open the window again.
void lobby_settings(LauncherModel* m, const LauncherTheme* t, const NetplayService* s, bool host) {
  uint8_t& flag = m->netplay_front.room_flags[0];
  const char* name = "Lobby Settings";
  if (flag && no_room_window_open()) ImGui::OpenPopup(name);
  ImGui::SetNextWindowSize(ImVec2(520.0f, 0.0f), ImGuiCond_Always);
  bool open = true;
  if (!ImGui::BeginPopupModal(name, &open, ImGuiWindowFlags_NoSavedSettings)) {
    // The title bar's close button sets open to false and can make BeginPopupModal return false in
    // the same call, so the flag has to be dropped on this path too.
    if (!open) flag = 0;
    return;
  }
  // Reached when the flag was cleared from elsewhere while the window was showing. EndPopup is
  // still required, because BeginPopupModal returned true.
  if (!flag || !open) {
    flag = 0;
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return;
  }
  ImGui::TextColored(qvx_color_vec4(t->accent2), "ROOM");
  ImGui::Spacing();
  room_addresses(m, t, s);
  ImGui::Dummy(ImVec2(0.0f, 14.0f));
  draw_match_settings(m, t, s, host);
  ImGui::Spacing();
  if (qvx_cancel_button("Close", ImVec2(120.0f, 0.0f))) {
    flag = 0;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

void swap_window(const LauncherTheme* t, const NetplayService* s, const NetplayRoomSnapshot& r) {
  const char* name = "Swap seats?";
  // The asker's name and seat are kept from the moment the window opens. The service is not asked
  // again while a popup is open, so the text stays the same until the user answers.
  static char who[64] = "";
  static int32_t seat = -1;
  if (s->pending_swap_request && no_room_window_open()) {
    char asked[64] = "";
    int32_t from = -1;
    if (s->pending_swap_request(s->user, asked, sizeof asked, &from)) {
      asked[sizeof asked - 1] = 0;
      // During the decline period a request is refused straight away and no window opens.
      if (g_decline_until > ImGui::GetTime()) {
        if (s->answer_swap_request) s->answer_swap_request(s->user, 0);
      } else {
        launcher_copy_text(who, sizeof who, asked);
        seat = from;
        ImGui::OpenPopup(name);
      }
    }
  }
  if (!ImGui::BeginPopupModal(name, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::Text("%s wants to swap seats with you.", who[0] ? who : "Another player");
  if (seat >= 0) {
    // Seat numbers run on from the players into the spectators. With a spectator base of 4, seat 2
    // is shown as P3 and seat 5 as S2. A base of zero or less means that every seat is a player's.
    const bool player = r.spectator_base <= 0 || seat < r.spectator_base;
    if (player)
      ImGui::TextColored(qvx_color_vec4(t->text_muted), "They are in P%d; you would move there.", seat + 1);
    else
      ImGui::TextColored(qvx_color_vec4(t->text_muted),
                         "They are watching from S%d; you would move there and they would take your seat.",
                         seat - r.spectator_base + 1);
  }
  ImGui::Spacing();
  if (ImGui::Button("Swap", ImVec2(120.0f, 0.0f))) {
    if (s->answer_swap_request) s->answer_swap_request(s->user, 1);
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  if (qvx_cancel_button("Keep my seat", ImVec2(140.0f, 0.0f))) {
    if (s->answer_swap_request) s->answer_swap_request(s->user, 0);
    // Refusing one request also starts 30 seconds in which further ones are refused; swap_notes
    // shows the countdown.
    g_decline_until = ImGui::GetTime() + 30.0;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

void rom_window(LauncherModel* m, const LauncherTheme* t, const NetplayRoomSnapshot& r) {
  const char* name = "Game ROM needed";
  // Once the local player is ready, an open prompt is closed and "Later" is forgotten.
  // CloseCurrentPopup acts on the popup being drawn, so it needs the begin and end pair around it.
  if (!r.local_not_ready) {
    g_rom_later = false;
    if (ImGui::BeginPopupModal(name, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
      ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
    }
    return;
  }
  // "Later", the built-in file browser and any open popup each hold the prompt back. Without the
  // browser test it would come up over the picker that its own button can lead to.
  if (!g_rom_later && !builtin_browser_state().open && no_room_window_open()) ImGui::OpenPopup(name);
  if (!ImGui::BeginPopupModal(name, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  const char* title = m->title && m->title[0] ? m->title : "this game";
  const char* word = m->media_word && m->media_word[0] ? m->media_word : "ROM";
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 520.0f);
  ImGui::Text("Every player runs the match from their own copy of %s. Select your %s so the match can start.", title,
              word);
  // The warning needs a chosen image. This point is reached only while the player is not ready, so
  // with no file chosen just the general request is shown.
  const char* file = m->game_image_chosen ? path_basename(m->game_image_path) : "";
  if (file && file[0]) ImGui::TextColored(qvx_color_vec4(t->warn), "%s is not a recognized copy of %s.", file, title);
  ImGui::PopTextWrapPos();
  ImGui::Spacing();
  char label[96];
  std::snprintf(label, sizeof label, "Select %s\xE2\x80\xA6", word);
  if (ImGui::Button(label, ImVec2(180.0f, 0.0f))) request_system_rom_picker(m);
  ImGui::SameLine();
  if (ImGui::Button("Later", ImVec2(120.0f, 0.0f))) {
    g_rom_later = true;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

}  // namespace

// Only looks at whether a BIOS path is set; the file itself is not opened or checked.
int32_t launcher_psx_netplay_bios(const LauncherModel* m) {
  if (!m || !m->system || std::strcmp(m->system->id, "psx") != 0) return -1;
  return m->settings.bios_path[0] ? 1 : 0;
}

// "host:7000" gives "host" and "7000", and "host" alone gives "host" and "7777". The copies are
// limited to 64 and 16 bytes even if the caller's buffers are larger.
void lobby_split_lan_address(const char* text, char* address, size_t address_size, char* port, size_t port_size) {
  const std::string all = text ? text : "";
  const size_t colon = all.rfind(':');
  const std::string host = colon == std::string::npos ? all : all.substr(0, colon);
  const std::string number = colon == std::string::npos || all.empty() ? "7777" : all.substr(colon + 1);
  launcher_copy_text(address, address_size < 64 ? address_size : 64, host.c_str());
  launcher_copy_text(port, port_size < 16 ? port_size : 16, number.c_str());
}

bool lobby_chat_mark(LauncherModel* m, const NetplayService* s) {
  if (!m || !s || !s->lobby_chat_count || !s->get_lobby_chat) return false;
  const int32_t count = s->lobby_chat_count(s->user);
  bool read = false;
  int32_t newest = 0, candidate = 0;
  for (int32_t i = 0; i < count; ++i) {
    NetplayChatLine line{};
    if (!s->get_lobby_chat(s->user, i, &line)) continue;
    read = true;
    // Ends up as the number of the last line that could be read, whoever wrote it, while candidate
    // follows only visible lines from other members.
    newest = line.number;
    line.account_id[sizeof line.account_id - 1] = 0;
    if (!line.is_local && !line.is_system && !moderation_is_hidden(line.account_id)) candidate = line.number;
  }
  if (!read || newest < m->lobby_chat_prev_newest) m->lobby_chat_seen = 0;
  m->lobby_chat_prev_newest = newest;
  return candidate > m->lobby_chat_seen;
}

double lobby_swap_decline_until() { return g_decline_until; }

void lobby_room_reset() {
  g_decline_until = 0.0;
  g_rom_later = false;
}

void draw_lobby_room(LauncherModel* m, const LauncherTheme* t) {
  const NetplayService* s = launcher_netplay_service(m);
  if (!s || !t) return;
  draw_netplay_view_scale(m);
  // The poll comes before anything else asks the service, so that the readiness report, the launch
  // check and the snapshot work on current data.
  if (s->poll) s->poll(s->user);
  netplay_error_text(m, s);
  report_ready(m, s);
  if (s->launch_pending && s->launch_pending(s->user) != 0) netplay_accept_launch(m);
  // Tested after the poll and the launch, so once the user is out of the lobby no snapshot is
  // built and no window is drawn.
  if (!launcher_netplay_in_lobby(m)) {
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "Leaving lobby\xE2\x80\xA6");
    return;
  }
  NetplayRoomSnapshot room;
  netplay_build_room_snapshot(m, s, &room);
  lobby_chat_mark(m, s);  // numbers that start over reset the chat's last-seen line
  const float w = ImGui::GetContentRegionAvail().x;
  const bool wide = w >= kWide;
  // Index 0 is the players and index 1 the spectators; draw_member_table is called with these
  // indices. The context points into this local array, so it must not be kept beyond this call.
  MemberGroup groups[2] = {{room.seats, room.seat_used, room.max_players, 0, false, "P"},
                           {room.spectators, room.spectator_used, room.spectator_slots, room.spectator_base, true, "S"}};
  const MemberTableContext context{t, groups, room.spectator_slots > 0 ? 2 : 1, m, s, room.host != 0,
                                   ImGui::GetFontSize()};
  // In the narrow layout the seats take only the height they need, which leaves the chat to follow
  // below. In the wide one they fill the height.
  const ImGuiChildFlags seat_flags = wide ? ImGuiChildFlags_None : ImGuiChildFlags_AutoResizeY;
  if (qvx_begin_plain_child("lobby_seats", ImVec2(wide ? w - 400.0f : w, 0.0f), seat_flags, 0))
    seats_area(m, t, s, room, context);
  // EndChild is called whatever the begin call returned, as ImGui requires for child windows.
  ImGui::EndChild();
  if (wide) ImGui::SameLine(0.0f, 20.0f);
  else ImGui::Dummy(ImVec2(0.0f, 12.0f));
  // The side panel holds the lobby chat; a "Cartridges" tab needs the
  // host's cartridge table, which this program's host does not supply.
  if (qvx_begin_plain_child("lobby_side", ImVec2(wide ? kSideWidth : w, wide ? 0.0f : 320.0f), ImGuiChildFlags_None, 0))
    draw_lobby_chat(m, t, s, false);
  ImGui::EndChild();
  // The windows are drawn outside both children, and their order decides who goes first: a popup
  // opened by one call already counts as open for the next, so settings come before a swap
  // request, and that before the ROM prompt.
  lobby_settings(m, t, s, room.host != 0);
  swap_window(t, s, room);
  rom_window(m, t, room);
  draw_lobby_mods_windows(m, t, s, room);
}
