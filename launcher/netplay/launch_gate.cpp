/*
 * Turns lobby actions into service calls, and the service's answers into model state. A host start
 * pushes rollback, delay, prediction and mod readiness before asking for the match; once a launch
 * is pending, its record is taken, checked against the local game and mods, copied into the
 * settings, and the launch is requested. Failures mostly end as text in the netplay status line,
 * though a rejected name reopens the dialog where it can be changed. The last block list sent is
 * remembered for the whole process, so it goes out again only after a change or a reconnect.
 */
#include "launcher/netplay/launch_gate.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/model/gate.h"
#include "launcher/model/identity.h"
#include "launcher/model/players.h"
#include "launcher/netplay/lan_endpoints.h"
#include "launcher/netplay/launcher_services.h"
#include "launcher/netplay/moderation.h"
#include "launcher/script/script.h"
#include "mods/contract/mod_provider.h"

// These sizes are a binary contract: the record is copied bytewise into the settings, and a lobby
// row is filled through two raw pointers. The record adds up as 8 + 136 + 4 + 100 = 248, the row
// as 192 + 48 = 240.
static_assert(sizeof(NetplayLaunchRecord) == 248, "the service's launch record");
static_assert(offsetof(NetplayLaunchRecord, input_delay) == 144, "the delay word");
static_assert(sizeof(NetplayLaunchRecord) == sizeof(NetplayMatchRecord), "the model keeps the record whole");
static_assert(sizeof(NetplayLobbyInfo) == 240, "the lobby row as reserved");
static_assert(offsetof(NetplayLobbyInfo, player_limit) == 204 && offsetof(NetplayLobbyInfo, needs_password) == 208,
              "the lobby row's words");

namespace {

void status(LauncherModel* m, const char* text) { launcher_copy_text(m->netplay_status, sizeof m->netplay_status, text); }

// Prefix and text, cut to the status line.
void status_join(LauncherModel* m, const char* prefix, const char* text, const char* suffix = "") {
  status(m, (std::string(prefix) + text + suffix).c_str());
}

struct CodeText {
  const char* code;
  const char* text;
};

// Codes answered before the start refusals, then those after them.
const CodeText kBeforeRefusals[] = {
    {"password_invalid", "That password can't be used. Use a shorter one without control characters."},
    {"need_players", "Need two players before starting."},
    {"missing_endpoints", "Peer connection info missing \xE2\x80\x94 have guests rejoin, then retry Play."},
};
// Searched only after netplay_start_refusal_text has no answer, so a code known there never
// reaches this table.
const CodeText kAfterRefusals[] = {
    {"host_slot_fixed", "Host stays in seat 1. Rearrange guests among the other seats."},
    {"not_host", "Only the host can start the match."},
    {"not_all_ready", "Lobby server is outdated (ready gate). Retry Play, or redeploy oskerrin main."},
    {"connect_timeout_ice", "Online connection timed out. Allow the game through your firewall, then rejoin and retry."},
    {"connect_timeout_lan",
     "LAN connection timed out. Check the address, firewall, and that both players are still in the lobby."},
    {"peer_disconnected", "The other player stopped responding. Rejoin to retry."},
    {"transport_unavailable", "Online transport could not start. This build must include ICE/NAT traversal."},
    {"netplay_start_failed", "Netplay could not start. Check the log and retry."},
    {"disc_mismatch", "Disc dump does not match the host (TOC / tracks). Mount the same supported .cue dump."},
    {"version_mismatch", "Game version does not match the lobby."},
    {"game_mismatch", "This lobby is for a different game."},
    {"peer_needs_mods",
     "Cannot start yet: a player is missing mods this lobby uses. Open Mods to see who, or turn the mod off."},
    {"peer_not_ready", "Cannot start yet: a player has not selected their copy of the game."},
    {"local_not_ready", "Cannot start yet: select your copy of the game first."},
    {"peer_needs_files",
     "Cannot start yet: a player has not selected the files this lobby's mods need (a ROM of another game)."},
    {"need_mods", "This lobby needs mods you do not have. Open Mods to see which, install them, then join again."},
    {"mod_offer_too_large", "Too many mods installed to announce to the lobby. Remove some and try again."},
};

// The table's length is deduced from the array. Null means the code is unknown here and lets the
// caller try its next source.
template <size_t N>
const char* lookup(const CodeText (&table)[N], const char* code) {
  for (const CodeText& row : table)
    if (std::strcmp(row.code, code) == 0) return row.text;
  return nullptr;
}

// Sources are tried in a fixed order and the first match wins: the two name rejections, the first
// table, the start refusals, the second table, then the generic lines.
void show_error(LauncherModel* m, const NetplayService* s, const char* code) {
  if (std::strcmp(code, "name_rejected") == 0) {
    launcher_copy_text(m->player_name_error, sizeof m->player_name_error,
                       "That name can't be used. Please pick another one.");
    // A rejected name is emptied and the editor marked as open and forced. The lobby browser does
    // not open the editor itself while either flag is set.
    m->player_name[0] = 0;
    m->player_name_open = 1;
    m->player_name_forced = 1;
    return;
  }
  if (std::strcmp(code, "lobby_name_rejected") == 0) {
    launcher_copy_text(m->lobby_name_error, sizeof m->lobby_name_error,
                       "That lobby name can't be used. Please rename the lobby.");
    m->host_lobby_open = 1;
    return;
  }
  if (const char* text = lookup(kBeforeRefusals, code)) return status(m, text);
  const bool no_guest = s->relay_guest_unconnected && s->relay_guest_unconnected(s->user) != 0;
  if (const char* text = netplay_start_refusal_text(code, no_guest)) return status(m, text);
  if (const char* text = lookup(kAfterRefusals, code)) return status(m, text);
  if (std::strcmp(code, "cooldown") == 0) {
    const char* why = s->automatch_last_error ? s->automatch_last_error(s->user) : nullptr;
    status_join(m, "Matchmaking: ", why && why[0] ? why : "Cooldown For Declining");
  } else {
    // An unknown code is shown as it came, so it still reaches the user.
    status_join(m, "Lobby error: ", code);
  }
}

// The last list handed to the service since the connection was made.
char g_sent_blocked[NETPLAY_BLOCKED_TEXT];
// Kept apart from the text because the zeroed buffer equals an empty list; without the flag an
// empty list would never be sent on a new connection.
bool g_blocked_sent = false;

bool begins_with_lan(const char* id) { return std::strncmp(id, "lan:", 4) == 0; }

}  // namespace

extern "C" {

void netplay_error_text(LauncherModel* m, const NetplayService* s) {
  if (!m || !s || !s->last_error_code) return;
  const char* code = s->last_error_code(s->user);
  if (!code || !code[0]) return;
  // The code text belongs to the service, so it is used up before clear_error runs. Left
  // uncleared, the same error would be shown again on the next frame.
  show_error(m, s, code);
  if (s->clear_error) s->clear_error(s->user);
}

// Nothing happens without an enabled record. A missing game ends the offer with launch_taken,
// refused mods leave it open, and success stores the record, ends the offer and requests the
// launch.
void netplay_accept_launch(LauncherModel* m) {
  const NetplayService* s = m ? launcher_netplay_service(m) : nullptr;
  if (!s || !s->take_launch_record) return;
  NetplayLaunchRecord record{};
  if (!s->take_launch_record(s->user, &record) || !record.enabled) return;
  // Checked before the mods are committed, since the commit is given the game image's path.
  if (!launcher_can_play(m)) {
    const char* word = m->media_word && m->media_word[0] ? m->media_word : "ROM";
    std::fprintf(stderr, "netplay: launch refused: no verified %s selected\n", word);
    status_join(m, "Cannot start: select your ", word, " first.");
    if (s->launch_taken) s->launch_taken(s->user);
    return;
  }
  const RecompLauncherCModProvider* mods = m->mod_provider;
  if (mods && mods->commit_staged && !mods->commit_staged(mods->context, launcher_game_image_path(m))) {
    // The record stays with the service: the user may fix the mods and the
    // service offer it again.
    launcher_note_mod_error(m);
    // The call above has just put the provider's reason, or a generic one, in status_line.
    status_join(m, "Cannot start: ",
                m->status_line[0] ? m->status_line : "this lobby's mods could not be applied on this machine.");
    return;
  }
  // The match record has to be in the settings before the launch is requested.
  std::memcpy(&m->settings.netplay_match, &record, sizeof record);
  if (launcher_script_active())
    std::fprintf(stderr, "[dbg] netplay-launch delay=%d slot=%d enabled=%d\n", record.input_delay, record.local_slot,
                 record.enabled);
  if (s->launch_taken) s->launch_taken(s->user);
  launcher_request_launch(m);
}

// Rollback uses fixed steps, otherwise the delay covers the whole round trip. At 100 ms rollback
// gives 7 frames; without it, (6000 + 999) / 1000 + 3 = 9.
int32_t netplay_auto_input_delay(bool rollback, int32_t rtt) {
  if (rollback) {
    if (rtt < 50) return 4;
    if (rtt < 80) return 5;
    if (rtt < 120) return 7;
    if (rtt < 160) return 8;
    if (rtt < 200) return 9;
    return 10;
  }
  if (rtt <= 0) return 4;
  // Capping first keeps the multiplication by 60 within 32 bits; the result is limited to 20
  // frames anyway.
  if (rtt > 60000) rtt = 60000;
  const int32_t d = (rtt * 60 + 999) / 1000 + 3;  // the round trip in 60 Hz frames, rounded up, plus 3
  return d < 20 ? d : 20;
}

// Rollback is settled first because the automatic delay depends on it, and the automatic
// prediction depends on that delay. Values the user set by hand are left alone.
bool netplay_start_match(LauncherModel* m, const NetplayService* s) {
  if (!m || !s) return false;
  if (s->set_rollback) s->set_rollback(s->user, m->netplay_rollback ? 1 : 0);
  // Read back so that the model and the calculations below follow the mode the service really
  // uses.
  if (s->get_rollback) m->netplay_rollback = s->get_rollback(s->user) != 0;
  const int32_t rtt = launcher_netplay_max_peer_rtt(m, s);
  if (!m->manual_input_delay && s->set_input_delay) {
    m->input_delay = netplay_auto_input_delay(m->netplay_rollback != 0, rtt);
    s->set_input_delay(s->user, m->input_delay);
  }
  if (m->netplay_rollback && !m->manual_input_prediction && s->set_input_prediction) {
    // A delay of 7 gives 11 and a delay of 1 gives 6. Automatic rollback delays run from 4 to 10,
    // so the lower bound and the cap of 16 matter only for a delay not computed above.
    const int32_t p = (m->input_delay > 2 ? m->input_delay : 2) + 4;
    m->input_prediction = p < 16 ? p : 16;
    s->set_input_prediction(s->user, m->input_prediction);
  }
  if (s->set_mods_ready)
    s->set_mods_ready(s->user, !s->missing_lobby_mods || s->missing_lobby_mods(s->user) == 0 ? 1 : 0);
  if (!s->start_match || s->start_match(s->user, &m->settings) != 0) {
    status(m, "Could not start lobby (need at least two players, or server rejected start).");
    return false;
  }
  // Cleared before accepting, because netplay_accept_launch may write a refusal there. The
  // function returns true even then, as the service did accept the start.
  m->netplay_status[0] = 0;
  if (s->launch_pending && s->launch_pending(s->user) != 0)
    netplay_accept_launch(m);
  else
    status(m, "Starting match\xE2\x80\xA6");
  return true;
}

void netplay_sync_blocked_list(LauncherModel* m) {
  const NetplayService* s = m ? launcher_netplay_service(m) : nullptr;
  if (!s || !s->set_blocked_accounts) return;
  char text[NETPLAY_BLOCKED_TEXT];
  moderation_blocked_ids(text, sizeof text);
  if (!s->is_connected || s->is_connected(s->user) == 0) {
    g_blocked_sent = false;  // a new connection gets the list again
    return;
  }
  // Sends only on a change, so this can be called on every frame.
  if (g_blocked_sent && std::strcmp(g_sent_blocked, text) == 0) return;
  std::memcpy(g_sent_blocked, text, sizeof text);
  g_blocked_sent = true;
  s->set_blocked_accounts(s->user, text);
}

void netplay_join_selected_lobby(LauncherModel* m) {
  const NetplayService* s = m ? launcher_netplay_service(m) : nullptr;
  if (!s) return;
  if (m->selected_lobby < 0) return status(m, "Select a lobby from the server list.");
  NetplayLobbyInfo row{};
  auto* bytes = reinterpret_cast<uint8_t*>(&row);
  // The service writes the first 192 bytes and the remaining 48 through separate pointers into one
  // struct.
  if (!s->get_lobby || !s->get_lobby(s->user, m->selected_lobby, bytes, bytes + 192))
    return status(m, "Selected lobby is no longer available.");
  // A locked lobby is not joined here; the old password is wiped and the prompt opened instead.
  if (row.needs_password) {
    m->join_password[0] = 0;
    m->join_password_prompt = 1;
    return;
  }
  if (!s->join_lobby) return;
  char endpoint[64];
  // Needed for online lobbies too; on failure the status already holds the message.
  if (!choose_lan_host_address(endpoint, sizeof endpoint, m->netplay_status, sizeof m->netplay_status)) return;
  row.lobby_id[sizeof row.lobby_id - 1] = 0;  // the service's text, kept inside its row
  const int32_t r = s->join_lobby(s->user, row.lobby_id, "", endpoint);
  if (r == 0) {
    const bool lan = begins_with_lan(row.lobby_id);
    m->lan_lobby = lan;
    launcher_copy_text(m->lan_lobby_address, sizeof m->lan_lobby_address, lan ? row.lobby_id + 4 : "");
    // A limit of 1 or less counts as not given and is replaced by the launcher's limit for that
    // kind of lobby.
    m->lobby_player_limit = row.player_limit > 1 ? row.player_limit : launcher_lobby_player_limit(m, lan);
  } else if (r == -3) {
    status(m, "No LAN/Direct IP lobby at that address. If the host is online, join from the server list.");
  } else {
    status(m, "Could not join lobby.");
  }
}

}  // extern "C"
