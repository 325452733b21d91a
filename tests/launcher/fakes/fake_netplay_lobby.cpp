// The lobby pages' slots of FakeNetplay: plain functions over the fake's
// state, each call logged; no socket, nothing blocks.
#include <cstdio>
#include <cstring>

#include "tests/launcher/fakes/fake_netplay.h"

namespace {

// The array reference lets the compiler deduce N from the field, so the bound follows the field's
// real size. Text of N or more characters is cut to N - 1 plus the terminator.
template <size_t N>
void put(char (&field)[N], const std::string& text) {
  // The text goes through "%s" and not in as the format itself, so a percent sign in a name or
  // chat line is copied literally.
  std::snprintf(field, N, "%s", text.c_str());
}

// Shared by the indexed getters set in script_lobby. It returns 1 after writing sizeof(T) bytes,
// so the caller's out must have that much room, or 0 with out left untouched. Because memcpy does
// the copying, T has to stay a plain struct: a std::string member would break it.
template <typename T>
int32_t copy_out(const std::vector<T>& list, int32_t i, void* out) {
  if (i < 0 || i >= (int32_t)list.size()) return 0;
  std::memcpy(out, &list[(size_t)i], sizeof(T));
  return 1;
}

}  // namespace

// The record starts zeroed, so fields not assigned here stay zero. The returned reference points
// into the members vector and lets a test adjust the entry, but a later add_member may reallocate
// the vector and leave it dangling. The same holds for the other add_ functions and their lists.
NetplayMember& FakeNetplay::add_member(int32_t seat, const std::string& name, bool ready, bool local) {
  NetplayMember m{};
  m.seat = seat;
  put(m.name, name);
  put(m.account_id, "acct-" + name);
  m.ready = ready;
  m.is_local = local;
  // A remote member's round trip depends on its seat, so members can be told apart: seat 2 gives
  // 40 + 10 * 2 = 60 ms. The local member has -1.
  m.rtt_ms = local ? -1 : 40 + 10 * seat;
  m.has_game = 1;
  put(m.country, "DE");
  members.push_back(m);
  return members.back();
}

NetplayOnlinePlayer& FakeNetplay::add_online(const std::string& name, const std::string& account, bool local) {
  NetplayOnlinePlayer p{};
  put(p.name, name);
  put(p.account_id, account);
  put(p.country, "FR");
  p.is_local = local;
  online.push_back(p);
  return online.back();
}

// The caller picks the list, lobby or server, but both draw on the one next_line counter, so
// numbers and message ids do not repeat between them.
NetplayChatLine& FakeNetplay::add_chat(std::vector<NetplayChatLine>& chat, const std::string& name,
                                       const std::string& account, const std::string& text, bool local, bool system) {
  NetplayChatLine l{};
  put(l.name, name);
  put(l.account_id, account);
  put(l.message_id, "msg-" + std::to_string(next_line));
  put(l.text, text);
  l.is_local = local;
  l.is_system = system;
  // The increment comes after the message id is built, so both carry the same value: with
  // next_line at 7 the line is "msg-7" and number 7, and the next line gets 8.
  l.number = next_line++;
  chat.push_back(l);
  return chat.back();
}

NetplayLobbyMod& FakeNetplay::add_lobby_mod(const std::string& id, const std::string& name, bool installed,
                                            const std::string& features) {
  NetplayLobbyMod mod{};
  put(mod.mod_id, id);
  put(mod.name, name);
  put(mod.version, "1.0");
  put(mod.feature_ids, features);
  mod.installed = installed;
  lobby_mods.push_back(mod);
  return lobby_mods.back();
}

NetplayLobbyInfo& FakeNetplay::add_lobby_row(const std::string& id, const std::string& name, int32_t seated,
                                             int32_t limit) {
  NetplayLobbyInfo row{};
  put(row.lobby_id, id);
  put(row.name, name);
  row.seated = seated;
  row.player_limit = limit;
  row.latency_ms = -1;
  lobby_rows.push_back(row);
  return lobby_rows.back();
}

// The captureless lambdas become plain function pointers through the unary plus, and self(u)
// recovers the fake from the context argument. They read the fake's fields when called, so a test
// can change a result or a list after this function has run.
void FakeNetplay::script_lobby() {
  script_session();
  script_dialogs();
  set(5, +[](void* u) { self(u)->note("poll"); });
  set(9, +[](void* u) -> int32_t { return (int32_t)self(u)->lobby_rows.size(); });
  set(10, +[](void* u, int32_t i, void* row, void* extra) -> int32_t {
    FakeNetplay* f = self(u);
    // Logged before the range check, so a request for a row that does not exist still shows in the
    // log.
    f->note("get_lobby(" + std::to_string(i) + ")");
    if (i < 0 || i >= (int32_t)f->lobby_rows.size()) return 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&f->lobby_rows[(size_t)i]);
    // One row is handed out in two pieces: bytes 0 to 191 to row and bytes 192 to 239 to extra.
    // NetplayLobbyInfo must therefore span at least 240 bytes, and moving a field across offset
    // 192 changes which buffer it arrives in.
    std::memcpy(row, bytes, 192);
    std::memcpy(extra, bytes + 192, 48);
    return 1;
  });
  set(14, +[](void* u, const char* id, const char* password, const char* endpoint) -> int32_t {
    FakeNetplay* f = self(u);
    f->note(std::string("join_lobby(") + id + "," + password + "," + endpoint + ")");
    // Only a result of 0 counts as joined. Any other scripted result is returned as it is and
    // leaves the room state alone.
    if (f->join_result == 0) f->room_in_lobby = 1;
    return f->join_result;
  });
  set(13, +[](void* u, const char* name, const char* endpoint, const char* password, const LauncherSettings*,
              uint8_t lan, int32_t players) -> int32_t {
    FakeNetplay* f = self(u);
    f->note(std::string("create_lobby(") + name + "," + endpoint + "," + password + "," + std::to_string(lan) + "," +
            std::to_string(players) + ")");
    // A successful create sets both flags, where a successful join sets only room_in_lobby. The
    // settings argument is ignored and does not appear in the log.
    if (f->create_result == 0) f->room_in_lobby = f->room_host = 1;
    return f->create_result;
  });
  set(15, +[](void* u) { self(u)->note("leave_lobby"), self(u)->room_in_lobby = 0; });
  set(16, +[](void* u) -> int32_t { return self(u)->room_in_lobby; });
  set(17, +[](void* u) -> int32_t { return self(u)->room_host; });
  set(18, +[](void* u) -> int32_t { return (int32_t)self(u)->members.size(); });
  set(19, +[](void* u, int32_t i, void* out) -> int32_t { return copy_out(self(u)->members, i, out); });
  set(32, +[](void* u) -> int32_t { return self(u)->backend_delay; });
  set(45, +[](void* u) -> int32_t { return self(u)->connecting; });
  set(57, +[](void* u) -> int32_t { return (int32_t)self(u)->lobby_mods.size(); });
  set(58, +[](void* u, int32_t i, void* out) -> int32_t { return copy_out(self(u)->lobby_mods, i, out); });
  set(72, +[](void* u) -> int32_t { return self(u)->spectators_on; });
  set(73, +[](void* u) -> int32_t { return self(u)->spectator_slots; });
  set(76, +[](void* u, int32_t i) -> int32_t { return i == 0 ? self(u)->spectator_base : self(u)->spectator_base + i; });
  set(80, +[](void* u, const char* text) -> int32_t {
    FakeNetplay* f = self(u);
    f->note(std::string("send_lobby_chat(") + text + ")");
    // A successful send shows up in the lobby chat getters as a local line from "acct-self". A
    // failed one is logged but adds no line.
    if (f->send_result == 0) f->add_chat(f->lobby_lines, f->player_name, "acct-self", text, true);
    return f->send_result;
  });
  set(81, +[](void* u) -> int32_t { return (int32_t)self(u)->lobby_lines.size(); });
  set(82, +[](void* u, int32_t i, void* out) -> int32_t { return copy_out(self(u)->lobby_lines, i, out); });
  set(84, +[](void* u) -> int32_t { return (int32_t)self(u)->online.size(); });
  set(85, +[](void* u, int32_t i, void* out) -> int32_t { return copy_out(self(u)->online, i, out); });
  set(86, +[](void* u, const char* text) -> int32_t {
    FakeNetplay* f = self(u);
    f->note(std::string("send_server_chat(") + text + ")");
    // Works as the lobby chat slot does, but on server_lines. Both slots use the same send_result,
    // so a scripted failure affects both chats.
    if (f->send_result == 0) f->add_chat(f->server_lines, f->player_name, "acct-self", text, true);
    return f->send_result;
  });
  set(87, +[](void* u) -> int32_t { return (int32_t)self(u)->server_lines.size(); });
  set(88, +[](void* u, int32_t i, void* out) -> int32_t { return copy_out(self(u)->server_lines, i, out); });
  set(100, +[](void* u, int32_t source) { self(u)->lobby_source = source; });
  set(12, +[](void* u, char* buffer, size_t size) -> int32_t {
    FakeNetplay* f = self(u);
    f->note("get_public_address");
    if (f->public_address.empty()) return 0;
    std::snprintf(buffer, size, "%s", f->public_address.c_str());
    return 1;
  });
  set(20, +[](void* u, int32_t from, int32_t to) -> int32_t {
    FakeNetplay* f = self(u);
    f->note("move_member(" + std::to_string(from) + "," + std::to_string(to) + ")");
    // A scripted refusal returns before any seat changes, although the attempt is already in the
    // log.
    if (f->seat_result != 0) return f->seat_result;
    // Each member is tested once and the else keeps a member that was just moved from being moved
    // back. For from 1 and to 3, the member in seat 3 goes to 1 and the one in seat 1 goes to 3.
    // If seat 3 is empty, the member simply moves there.
    for (NetplayMember& m : f->members) {
      if (m.seat == to) m.seat = from;
      else if (m.seat == from) m.seat = to;
    }
    return 0;
  });
  set(29, +[](void* u, int32_t seat) { self(u)->note("kick_member(" + std::to_string(seat) + ")"); });
  set(50, +[](void* u) { self(u)->note("cancel_mod_downloads"); });
  set(51, +[](void* u) -> int32_t { return self(u)->mods_progress; });
  set(52, +[](void* u, char* buffer, size_t size) -> int32_t {
    if (self(u)->transfer_error.empty()) return 0;
    std::snprintf(buffer, size, "%s", self(u)->transfer_error.c_str());
    return 1;
  });
  set(56, +[](void* u) { self(u)->note("lobby_mods_changed"); });
  set(60, +[](void* u) -> int32_t { return self(u)->note("download_missing_mods"), self(u)->download_result; });
  set(62, +[](void* u, int32_t i) -> int32_t {
    // The comma operator writes the log entry first and then yields the scripted result.
    return self(u)->note("download_lobby_mod(" + std::to_string(i) + ")"), self(u)->download_result;
  });
  set(63, +[](void* u, int32_t i) -> int32_t {
    const std::vector<int32_t>& p = self(u)->mod_progress;
    // An index outside the scripted list, negative ones included, reports -1.
    return i >= 0 && i < (int32_t)p.size() ? p[(size_t)i] : -1;
  });
  set(64, +[](void* u, int32_t seat) -> int32_t {
    // Unlike move_member, this only logs and returns seat_result. The members keep their seats, so
    // a test that needs the new seating has to set it up itself.
    return self(u)->note("request_seat(" + std::to_string(seat) + ")"), self(u)->seat_result;
  });
  set(65, +[](void* u, int32_t seat) -> int32_t {
    return self(u)->note("request_seat_swap(" + std::to_string(seat) + ")"), self(u)->seat_result;
  });
  set(66, +[](void* u, char* name, size_t size, int32_t* seat) -> int32_t {
    FakeNetplay* f = self(u);
    // An empty swap_name means that no request is pending. In that case neither name nor seat is
    // written.
    if (f->swap_name.empty()) return 0;
    std::snprintf(name, size, "%s", f->swap_name.c_str());
    if (seat) *seat = f->swap_seat;
    return 1;
  });
  set(67, +[](void* u, int32_t swap) {
    self(u)->note("answer_swap_request(" + std::to_string(swap) + ")");
    // Any answer, yes or no, clears the name, so the request getter above returns 0 from then on.
    self(u)->swap_name.clear();
  });
  set(68, +[](void* u) -> int32_t { return self(u)->swap_state; });
  set(69, +[](void* u) { self(u)->note("clear_swap_request_state"), self(u)->swap_state = 0; });
  set(77, +[](void* u, int32_t bios, int32_t offer) {
    self(u)->psx_bios = bios;
    // The BIOS state is stored on every call, but a call with offer -1 leaves no log entry: (1,
    // -1) only stores 1, while (1, 0) also logs "set_psx_member_state(1,0)".
    if (offer != -1) self(u)->note("set_psx_member_state(" + std::to_string(bios) + "," + std::to_string(offer) + ")");
  });
  set(78, +[](void* u) -> int32_t { return self(u)->guest_cards; });
  set(79, +[](void* u, int32_t on) { self(u)->note("set_guest_cards_allowed(" + std::to_string(on) + ")"); });
  set(83, +[](void* u) -> int32_t { return self(u)->may_spectate; });
  set(121, +[](void* u, char* buffer, size_t size) -> int32_t {
    if (self(u)->relay.empty()) return 0;
    std::snprintf(buffer, size, "%s", self(u)->relay.c_str());
    return 1;
  });
  set(122, +[](void* u, int32_t ready) { self(u)->ready_to_start = ready; });
  set(120, +[](void* u, int32_t v) { self(u)->once_calls[0] += v; });
  set(124, +[](void* u, int32_t v) { self(u)->once_calls[1] += v; });
}
