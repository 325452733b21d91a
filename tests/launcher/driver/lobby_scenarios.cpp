#include "tests/launcher/driver/lobby_scenarios.h"

#include <cstdio>

bool apply_lobby_scenario(FakeHost& host, const std::string& scenario) {
  FakeNetplay& n = host.netplay;
  if (scenario != "lobbies") return false;
  n.script_lobby();
  n.server_url = "";
  n.sign_in = 2;
  n.account = "Ada";
  NetplayLobbyInfo& first = n.add_lobby_row("lan:127.0.0.1:7790", "Morning Race", 1, 4);
  std::snprintf(first.country, sizeof first.country, "%s", "US");
  first.latency_ms = 42;
  NetplayLobbyInfo& locked = n.add_lobby_row("lobby-linked", "Linked Duel", 2, 4);
  locked.kind = 1;
  locked.needs_password = 0;  // joined at once: the password prompt is the dialogs' own
  std::snprintf(locked.country, sizeof locked.country, "%s", "JP");
  NetplayLobbyInfo& third = n.add_lobby_row("lobby-open", "Open Table", 3, 8);
  third.spectators_allowed = 1;
  third.spectator_limit = 2;
  n.add_online("Ada", "acct-ada", true);
  n.add_online("Bo", "acct-bo").in_lobby = 1;
  n.add_online("Troll", "acct-troll");
  n.add_chat(n.server_lines, "Bo", "acct-bo", "anyone for a race?");
  n.add_chat(n.server_lines, "Troll", "acct-troll", "troll words");
  host.config.netplay_service = n.table();
  return true;
}
