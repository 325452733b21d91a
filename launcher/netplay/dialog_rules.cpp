/*
 * Decides for the netplay dialogs without drawing anything: the player limit display, the port for
 * a new lobby, the default lobby name and the report reasons. Results come back as values or in
 * the caller's buffers, and no state is kept between calls.
 */
#include "launcher/netplay/dialog_rules.h"

#include <cstdio>
#include <cstring>

#include "launcher/record/launcher_model.h"
#include "launcher/netplay/lan_endpoints.h"

HostPlayersRule host_players_rule(int32_t limit, int32_t online_limit, bool lan, bool kinds_shown, int32_t kind) {
  HostPlayersRule r{};
  r.shown_max = limit < 8 ? limit : 8;
  r.locked = kinds_shown || limit <= 2;
  // A LAN limit of 4 against 8 online gives the note with the combo unlocked. With a LAN limit of
  // 2 the combo is locked as well, and the LAN note takes the place of lock_note.
  r.lan_note = lan && !kinds_shown && r.shown_max < online_limit;
  if (r.locked && !r.lan_note) {
    if (kinds_shown) r.lock_note = kind == 1 ? "(set by lobby type)" : "(one console seats 2)";
    else r.lock_note = "(this game is 2-player)";
  }
  return r;
}

bool host_lobby_choose_port(bool lan, char* endpoint, size_t endpoint_size, const char* port_text, char* error,
                            size_t error_size) {
  // Used only in the messages; the port that is tested comes from endpoint.
  const char* port = port_text && *port_text ? port_text : "7777";
  const int32_t wanted = endpoint_port(endpoint);
  if (lan) {
    if (udp_port_free((uint32_t)wanted)) return true;
    std::snprintf(error, error_size, "Port %s is already in use. Choose a different port for this LAN lobby.", port);
    return false;
  }
  const int32_t free_port = first_free_udp_port((uint32_t)wanted, 32);
  // An unchanged port leaves endpoint as it is. If 7777 is busy and 7779 is found, endpoint is
  // rewritten, and a failed rewrite counts as a refusal.
  if (free_port >= 0 && (free_port == wanted || endpoint_with_port(endpoint, endpoint_size, (uint32_t)free_port) >= 0))
    return true;
  std::snprintf(error, error_size, "No free UDP port near %s. Try again.", port);
  return false;
}

void lobby_name_follow_player(char* lobby_name, size_t size, const char* old_name, const char* new_name) {
  if (!lobby_name || size == 0) return;
  char old_default[96];
  std::snprintf(old_default, sizeof old_default, "%s's Lobby", old_name ? old_name : "");
  // After a rename from Ann to Bob, "Ann's Lobby" becomes "Bob's Lobby", while "Friday" stays.
  if (lobby_name[0] && std::strcmp(lobby_name, old_default) != 0) return;
  char next[96];
  std::snprintf(next, sizeof next, "%s's Lobby", new_name ? new_name : "");
  launcher_copy_text(lobby_name, size, next);
}

const ReportReason& report_reason(int32_t index) {
  static const ReportReason reasons[REPORT_REASON_COUNT] = {
      {"harassment", "Harassment"}, {"hate_speech", "Hate speech"},       {"threats", "Threats"},
      {"sexual_content", "Sexual content"}, {"spam", "Spam"},             {"cheating_claim", "Cheating claim"},
      {"other", "Something else"},
  };
  return reasons[index >= 0 && index < REPORT_REASON_COUNT ? index : 0];
}
