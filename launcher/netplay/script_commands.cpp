/*
 * Runs one text command per call against the model's netplay service and answers at once; nothing
 * here blocks. The wait commands and play answer 0 until their condition holds, so the caller
 * repeats the same text. Hosting and joining record the LAN lobby in the model, and chat later
 * relies on that mark. Debug lines go to stderr when hosting, when the awaited round trip is
 * reached and at a start attempt.
 */
#include "launcher/netplay/script_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/model/gate.h"
#include "launcher/netplay/lan_endpoints.h"
#include "launcher/netplay/launch_gate.h"
#include "launcher/netplay/room_snapshot.h"
#include "launcher/ui/helpers.h"

namespace {

// A whole decimal number (leading blanks and a sign allowed) in lo..hi.
bool read_number(const char* text, long lo, long hi, long* out) {
  // strtol sets errno on overflow but never clears it, so an old value must be wiped first. " +8"
  // gives 8, while "8ms", "8 " and an empty text are refused; out is written only on success.
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || errno != 0) return false;
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  if (*p == '+' || *p == '-') ++p;
  if (*p < '0' || *p > '9') return false;
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Returns the rest of the text, possibly empty, or null when the prefix does not match from the
// first character. "wait-chat=3" is therefore never taken for "chat=".
const char* after(const char* text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return std::strncmp(text, prefix, n) == 0 ? text + n : nullptr;
}

// -1 stands for a service that cannot report its delay.
int32_t backend_delay(const NetplayService* s) { return s->get_input_delay ? s->get_input_delay(s->user) : -1; }
int auto_delay(const LauncherModel* m) { return m->manual_input_delay ? 0 : 1; }

int host_lobby(LauncherModel* m, const NetplayService* s, const char* endpoint) {
  if (!s->create_lobby || !launcher_netplay_available(m) || std::strlen(endpoint) > 95) return -1;
  // The port is tested before any setting is sent, so a busy port leaves the service as it was.
  if (!udp_port_free((uint32_t)endpoint_port(endpoint))) return -1;
  // Rollback, prediction and delay go to the service before the lobby exists. Each setter is
  // optional and skipped when absent.
  if (s->set_rollback) s->set_rollback(s->user, m->netplay_rollback ? 1 : 0);
  if (s->set_input_prediction) s->set_input_prediction(s->user, m->input_prediction);
  if (s->set_input_delay) s->set_input_delay(s->user, m->input_delay);
  const int players = launcher_clamp_lobby_players(m);
  if (s->create_lobby(s->user, "Native LAN check", endpoint, "", &m->settings, 1, players) != 0) return -1;
  // The LAN mark, player limit and address are set only once the service has accepted the lobby.
  m->lan_lobby = 1;
  m->netplay_front.host_lobby_type = 1;
  m->lobby_player_limit = players;
  launcher_copy_text(m->lan_lobby_address, sizeof m->lan_lobby_address, endpoint);
  std::fprintf(stderr, "[dbg] netplay-host seated=%d auto=%d\n", s->in_lobby ? s->in_lobby(s->user) : 0,
               auto_delay(m));
  return 1;
}

// Splits at the first comma: "boxA:7000,Ann" gives the id "lan:boxA:7000" and passes on "Ann".
// Later commas stay in the second part, which may be empty.
int join_lobby(LauncherModel* m, const NetplayService* s, const char* text) {
  if (!s->join_lobby || !launcher_netplay_available(m)) return -1;
  const char* comma = std::strchr(text, ',');
  if (!comma || comma == text) return -1;
  const size_t host_length = (size_t)(comma - text);
  // With the 95-byte limit the id needs at most 100 bytes, prefix and terminator included, so it
  // always fits its buffer.
  if (host_length > 95 || std::strlen(comma + 1) > 63) return -1;
  char id[128];
  std::snprintf(id, sizeof id, "lan:%.*s", (int)host_length, text);
  if (s->join_lobby(s->user, id, "", comma + 1) != 0) return -1;
  m->lan_lobby = 1;
  m->lobby_player_limit = launcher_lobby_player_limit(m, true);
  // Skips the four characters of "lan:", leaving the bare endpoint.
  launcher_copy_text(m->lan_lobby_address, sizeof m->lan_lobby_address, id + 4);
  return 1;
}

int wait_rtt(const LauncherModel* m, const NetplayService* s, long least) {
  if (!launcher_netplay_in_lobby(m) || !s->member_count) return 0;
  const int32_t count = s->member_count(s->user);
  int peers = 0;
  // Holds the largest round trip among the other members. Unknown ones are negative and cannot
  // raise it, so even wait-rtt=0 waits for one known value. Peers at 20 and -1 satisfy
  // wait-rtt=10.
  int32_t rtt = -1;
  for (int32_t i = 0; i < count && s->get_member; ++i) {
    NetplayMember mem{};
    if (!s->get_member(s->user, i, &mem) || mem.is_local) continue;
    ++peers;
    if (mem.rtt_ms > rtt) rtt = mem.rtt_ms;
  }
  if (peers == 0 || rtt < least) return 0;
  std::fprintf(stderr, "[dbg] netplay-room peers=%d rtt_ms=%d auto=%d delay=%d backend_delay=%d\n", peers, rtt,
               auto_delay(m), m->input_delay, backend_delay(s));
  return 1;
}

int play(LauncherModel* m, const NetplayService* s) {
  if (!launcher_netplay_in_lobby(m)) return 0;
  NetplayRoomSnapshot room;
  netplay_build_room_snapshot(m, s, &room);
  // Checked before readiness, so a player who does not host is refused instead of waiting for a
  // start he cannot make.
  if (!room.host) return -1;
  if (room.seated <= 1 || room.local_not_ready || room.not_ready || room.missing_files || room.local_file_needs)
    return 0;
  const int32_t rtt = launcher_netplay_max_peer_rtt(m, s);
  const bool started = netplay_start_match(m, s);
  std::fprintf(stderr, "[dbg] netplay-start rtt_ms=%d auto=%d delay=%d backend_delay=%d rollback=%d\n", rtt,
               auto_delay(m), m->input_delay, backend_delay(s), m->netplay_rollback ? 1 : 0);
  return started ? 1 : -1;
}

}  // namespace

int netplay_script_command(LauncherModel* m, const char* c) {
  const NetplayService* s = m ? launcher_netplay_service(m) : nullptr;
  if (!s || !c) return -1;
  // Polled ahead of every command, so the counts and members read below are current.
  if (s->poll) s->poll(s->user);
  long n = 0;
  // This program's host supplies no cartridge table, so the room has no
  // Cartridges tab to select.
  if (after(c, "panel=")) return -1;
  if (const char* text = after(c, "chat=")) {
    if (!m->lan_lobby || !s->send_lobby_chat) return -1;
    return s->send_lobby_chat(s->user, text) == 0 ? 1 : -1;
  }
  if (const char* v = after(c, "wait-chat=")) {
    if (!read_number(v, 1, 64, &n) || !s->lobby_chat_count) return -1;
    return s->lobby_chat_count(s->user) >= n ? 1 : 0;
  }
  if (std::strcmp(c, "leave") == 0) {
    if (!launcher_netplay_in_lobby(m)) return -1;
    launcher_netplay_leave_lobby(m, s);
    return 1;
  }
  if (const char* endpoint = after(c, "host=")) return host_lobby(m, s, endpoint);
  if (const char* text = after(c, "join=")) return join_lobby(m, s, text);
  if (const char* v = after(c, "wait-players=")) {
    if (!read_number(v, 2, 4, &n)) return -1;
    if (!launcher_netplay_in_lobby(m) || !s->member_count) return 0;
    // Needs the exact count: with three members, wait-players=2 keeps waiting.
    return s->member_count(s->user) == n ? 1 : 0;
  }
  if (const char* v = after(c, "wait-rtt=")) {
    if (!read_number(v, 0, 60000, &n)) return -1;
    return wait_rtt(m, s, n);
  }
  if (std::strcmp(c, "play") == 0) return play(m, s);
  if (std::strcmp(c, "wait-start") == 0) return 0;
  return -1;
}
