/* The netplay dialogs' rules that need no drawing: the Max Players lock
 * and its note, the Host Lobby port choice, the lobby name that follows
 * the player name, and the report reasons. */
#ifndef QUILLON_LAUNCHER_NETPLAY_DIALOG_RULES_H
#define QUILLON_LAUNCHER_NETPLAY_DIALOG_RULES_H

#include <stddef.h>
#include <stdint.h>

/* The Max Players combo of the Host Lobby dialog. */
struct HostPlayersRule {
  int32_t shown_max;  /* the largest value offered: min(limit, 8) */
  bool locked;        /* the combo is disabled */
  bool lan_note;      /* "(LAN / Direct IP rooms are %d-player)" applies */
  const char* lock_note; /* the note beside a locked combo without the LAN note, or null */
};
/* limit: the lobby kind's player limit; online_limit: an online lobby's;
 * kinds_shown: the service offers lobby kinds; kind: the chosen kind. */
HostPlayersRule host_players_rule(int32_t limit, int32_t online_limit, bool lan, bool kinds_shown, int32_t kind);

/* The endpoint a new lobby is created on. A LAN lobby keeps its port and
 * refuses it when it is busy; an online lobby moves to the first free
 * port within 32. False with the refusal in error (port_text names the
 * port, "7777" when empty). */
bool host_lobby_choose_port(bool lan, char* endpoint, size_t endpoint_size, const char* port_text, char* error,
                            size_t error_size);

/* The lobby name after the player renames from old_name to a player whose
 * display name is now new_name: an empty name or "<old_name>'s Lobby"
 * becomes "<new_name>'s Lobby"; a name the user chose stays. */
void lobby_name_follow_player(char* lobby_name, size_t size, const char* old_name, const char* new_name);

/* The reasons a chat line is reported for; an index outside 0..6 is 0. */
#define REPORT_REASON_COUNT 7
struct ReportReason {
  const char* code;  /* what is sent */
  const char* label; /* what is shown */
};
const ReportReason& report_reason(int32_t index);

#endif
