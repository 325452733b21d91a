// A netplay service table filled by slot number, as a host would fill it,
// with a few scripted answers the launcher's calls read back.
#pragma once

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "launcher/netplay/automatch_panel.h"
#include "launcher/netplay/chat_panel_line.h"
#include "launcher/netplay/lobby_browser.h"
#include "launcher/netplay/room_snapshot.h"
#include "launcher/netplay/netplay_service.h"

struct FakeNetplay {
  std::string player_name = "Ada";
  std::string text = "Lobby server ready";
  int32_t status = 1;
  int32_t ready = 0;
  int32_t lobby_size = 4;
  int32_t lobby_option = -1;
  int calls = 0;

  // Scripted answers of the match and lobby slots (script_session).
  std::string error_code;          // last_error_code; empty: none
  const char* automatch_error = nullptr;
  int32_t relay_unconnected = 0;
  uint8_t launch_record[248] = {};  // what take_launch_record hands over
  int32_t take_result = 1;
  int32_t pending = 0;
  int32_t rollback = 1;
  int32_t missing_mods = 0;
  int32_t start_result = 0;
  int32_t connected = 1;
  int32_t max_rtt = 0;  // the round trip launcher_netplay_max_peer_rtt reports
  std::vector<std::vector<uint8_t>> lobbies;  // 240-byte rows
  int32_t join_result = 0;
  std::vector<std::string> log;  // "slot(arguments)" per call, in order

  // The table's slots as pointers, so tests can set a slot by its number.
  void* slots[NETPLAY_SERVICE_SLOTS] = {};

  template <typename Fn>
  void set(int slot, Fn fn) {
    slots[slot] = reinterpret_cast<void*>(fn);
  }

  FakeNetplay() {
    slots[0] = this;
    set(7, +[](void* u) -> const char* { return self(u)->player_name.c_str(); });
    set(21, +[](void* u) -> int32_t { return ++self(u)->calls, self(u)->status; });
    set(22, +[](void* u) -> int32_t { return self(u)->ready; });
    set(35, +[](void* u) -> const char* { return self(u)->text.c_str(); });
    set(36, +[](void* u) -> int32_t { return self(u)->lobby_size; });
    set(38, +[](void* u, int32_t) -> int32_t { return self(u)->lobby_option; });
  }

  // The slots the lobby and match actions call, over the fields above.
  void script_session() {
    set(4, +[](void* u) -> int32_t { return self(u)->connected; });
    set(10, +[](void* u, int32_t i, void* row, void* extra) -> int32_t {
      FakeNetplay* f = self(u);
      f->note("get_lobby(" + std::to_string(i) + ")");
      if (i < 0 || i >= (int32_t)f->lobbies.size()) return 0;
      std::memcpy(row, f->lobbies[i].data(), 192);
      std::memcpy(extra, f->lobbies[i].data() + 192, 48);
      return 1;
    });
    set(14, +[](void* u, const char* id, const char* password, const char* endpoint) -> int32_t {
      self(u)->note(std::string("join_lobby(") + id + "," + password + "," + endpoint + ")");
      return self(u)->join_result;
    });
    set(23, +[](void* u, int32_t ready) { self(u)->note("set_mods_ready(" + std::to_string(ready) + ")"); });
    set(24, +[](void* u, const LauncherSettings*) -> int32_t { return self(u)->note("start_match"), self(u)->start_result; });
    set(25, +[](void* u) -> int32_t { return self(u)->pending; });
    set(26, +[](void* u) { self(u)->note("launch_taken"); });
    set(27, +[](void* u, void* record) -> int32_t {
      self(u)->note("take_launch_record");
      std::memcpy(record, self(u)->launch_record, sizeof self(u)->launch_record);
      return self(u)->take_result;
    });
    set(30, +[](void* u) -> const char* { return self(u)->error_code.empty() ? nullptr : self(u)->error_code.c_str(); });
    set(31, +[](void* u) { self(u)->note("clear_error"), self(u)->error_code.clear(); });
    set(33, +[](void* u, int32_t d) { self(u)->note("set_input_delay(" + std::to_string(d) + ")"); });
    set(39, +[](void* u) -> int32_t { return self(u)->rollback; });
    set(40, +[](void* u, uint8_t on) { self(u)->note("set_rollback(" + std::to_string(on) + ")"); });
    set(42, +[](void* u, int32_t p) { self(u)->note("set_input_prediction(" + std::to_string(p) + ")"); });
    set(59, +[](void* u) -> int32_t { return self(u)->missing_mods; });
    set(99, +[](void* u, const char* text) { self(u)->note(std::string("set_blocked_accounts(") + text + ")"); });
    set(111, +[](void* u) -> const char* { return self(u)->automatch_error; });
    set(123, +[](void* u) -> int32_t { return self(u)->relay_unconnected; });
  }
  // Scripted answers of the dialogs' slots (script_dialogs).
  const char* server_url = nullptr;  // lobby_server_url; null: none
  int32_t create_result = 0;
  int32_t kinds = 0;  // lobby_kinds_available
  int32_t kind = 0;
  int32_t spectators = 0;
  int32_t player_limit_result = -1;  // set_lobby_player_limit
  int32_t accounts = 0;              // sign_in_available
  int32_t sign_in = 0;               // 0 out, 1 waiting, 2 in, 3 failed
  int32_t sign_in_start = 0;
  const char* account = nullptr;
  const char* handle = nullptr;
  const char* sign_in_error = nullptr;
  int32_t rename_result = 0;
  std::set<std::string> rejected;  // names name_rejected refuses
  int32_t report_result = 0;
  std::vector<NetplayAutomatchQueue> queues;
  int32_t queue_count = 0;  // what automatch_queue_count answers
  int32_t automatch = 0;    // automatch_state
  int32_t match_filled = 1;
  NetplayAutomatchMatch match{};

  // The slots the netplay dialogs call, each logging its call.
  void script_dialogs() {
    set(1, +[](void* u) -> const char* { return self(u)->server_url; });
    set(2, +[](void* u, const char* a) { self(u)->note(std::string("set_lobby_server_url(") + a + ")"); });
    set(3, +[](void* u) { self(u)->note("connect"); });
    set(4, +[](void* u) -> int32_t { return self(u)->connected; });
    set(6, +[](void* u, const char* n) { self(u)->note(std::string("set_player_name(") + n + ")"); });
    set(13, +[](void* u, const char* name, const char* endpoint, const char* password, const LauncherSettings*,
                uint8_t lan, int32_t players) -> int32_t {
      self(u)->note(std::string("create_lobby(") + name + "," + endpoint + "," + password + "," +
                    std::to_string(lan) + "," + std::to_string(players) + ")");
      return self(u)->create_result;
    });
    set(14, +[](void* u, const char* id, const char* password, const char* endpoint) -> int32_t {
      self(u)->note(std::string("join_lobby(") + id + "," + password + "," + endpoint + ")");
      return self(u)->join_result;
    });
    set(33, +[](void* u, int32_t d) { self(u)->note("set_input_delay(" + std::to_string(d) + ")"); });
    set(40, +[](void* u, uint8_t on) { self(u)->note("set_rollback(" + std::to_string(on) + ")"); });
    set(42, +[](void* u, int32_t p) { self(u)->note("set_input_prediction(" + std::to_string(p) + ")"); });
    set(53, +[](void* u) -> int32_t { return self(u)->kinds; });
    set(54, +[](void* u) -> int32_t { return self(u)->kind; });
    set(55, +[](void* u, int32_t k) { self(u)->note("set_lobby_kind(" + std::to_string(k) + ")"), self(u)->kind = k; });
    set(70, +[](void* u) -> int32_t { return self(u)->spectators; });
    set(71, +[](void* u, uint8_t on) { self(u)->note("set_spectators_allowed(" + std::to_string(on) + ")"); });
    set(89, +[](void* u, const char* n) -> int32_t { return self(u)->rejected.count(n) ? 1 : 0; });
    set(90, +[](void* u) -> int32_t { return self(u)->accounts; });
    set(91, +[](void* u) -> int32_t { return self(u)->note("start_sign_in"), self(u)->sign_in_start; });
    set(92, +[](void* u) -> int32_t { return self(u)->sign_in; });
    set(93, +[](void* u) -> const char* { return self(u)->account; });
    set(94, +[](void* u) -> const char* { return self(u)->handle; });
    set(95, +[](void* u) -> const char* { return self(u)->sign_in_error; });
    set(96, +[](void* u) { self(u)->note("sign_out"); });
    set(97, +[](void* u, const char* n) -> int32_t {
      return self(u)->note(std::string("set_account_display_name(") + n + ")"), self(u)->rename_result;
    });
    set(98, +[](void* u, const char* const* ids, int32_t count, const char* reason, const char* note) -> int32_t {
      std::string call = "report_message(";
      for (int32_t i = 0; i < count; ++i) call += std::string(ids[i]) + ",";
      self(u)->note(call + std::to_string(count) + "," + reason + "," + note + ")");
      return self(u)->report_result;
    });
    set(102, +[](void* u) -> int32_t { return self(u)->queue_count; });
    set(103, +[](void* u, int32_t i, void* record) -> int32_t {
      FakeNetplay* f = self(u);
      if (i < 0 || i >= (int32_t)f->queues.size()) return 0;
      std::memcpy(record, &f->queues[i], sizeof f->queues[i]);
      return 1;
    });
    set(104, +[](void* u, const char* q) -> int32_t { return self(u)->note(std::string("join_automatch(") + q + ")"), 0; });
    set(106, +[](void* u) -> int32_t { return self(u)->automatch; });
    set(109, +[](void* u, void* record) -> int32_t {
      if (self(u)->match_filled) std::memcpy(record, &self(u)->match, sizeof self(u)->match);
      return self(u)->match_filled;
    });
    set(110, +[](void* u, int32_t accept) { self(u)->note("answer_automatch(" + std::to_string(accept) + ")"); });
    set(117, +[](void* u, int32_t n) -> int32_t {
      return self(u)->note("set_lobby_player_limit(" + std::to_string(n) + ")"), self(u)->player_limit_result;
    });
  }
  // One local address to advertise ("127.0.0.1", "Loopback"), as a machine
  // on a network has, and a created lobby whose room stays open until left.
  void script_local_room() {
    set(28, +[](void*, int32_t i, void* record) -> int32_t {
      if (i != 0) return 0;
      std::snprintf(static_cast<char*>(record), 64, "%s", "127.0.0.1");
      std::snprintf(static_cast<char*>(record) + 64, 64, "%s", "Loopback");
      return 1;
    });
    set(13, +[](void* u, const char* name, const char* endpoint, const char* password, const LauncherSettings*,
                uint8_t lan, int32_t players) -> int32_t {
      FakeNetplay* f = self(u);
      f->note(std::string("create_lobby(") + name + "," + endpoint + "," + password + "," + std::to_string(lan) + "," +
              std::to_string(players) + ")");
      if (f->create_result == 0) f->room_in_lobby = f->room_host = 1;
      return f->create_result;
    });
    set(15, +[](void* u) { self(u)->note("leave_lobby"), self(u)->room_in_lobby = 0; });
    set(16, +[](void* u) -> int32_t { return self(u)->room_in_lobby; });
    set(17, +[](void* u) -> int32_t { return self(u)->room_host; });
  }
  void add_queue(const char* id, const char* label, const char* description = "", const char* release = "") {
    NetplayAutomatchQueue q{};
    std::snprintf(q.id, sizeof q.id, "%s", id);
    std::snprintf(q.label, sizeof q.label, "%s", label);
    std::snprintf(q.description, sizeof q.description, "%s", description);
    std::snprintf(q.release, sizeof q.release, "%s", release);
    queues.push_back(q);
    queue_count = (int32_t)queues.size();
  }
  // The calls logged whose text starts with the prefix.
  std::vector<std::string> logged(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : log)
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
  }

  // A lobby row: id at byte 0, player limit at 204, password flag at 208.
  void add_lobby(const std::string& id, int32_t limit, int32_t password) {
    std::vector<uint8_t> row(240, 0);
    std::memcpy(row.data(), id.c_str(), id.size() + 1);
    std::memcpy(row.data() + 204, &limit, 4);
    std::memcpy(row.data() + 208, &password, 4);
    lobbies.push_back(row);
  }
  void note(const std::string& call) { log.push_back(call); }
  static FakeNetplay* of(const NetplayService* s) { return self(s->user); }

  // The table as the launcher sees it (rebuilt after slots change).
  const NetplayService* table() {
    static_assert(sizeof slots == sizeof(NetplayService), "one pointer per slot");
    std::memcpy(&service_, slots, sizeof service_);
    return &service_;
  }

  // Netplay views: the scripted sign-in state over the dialogs' fields
  // (accounts, sign_in, account, sign_in_error); online play is offered
  // (slot 3) and every poll (slot 5) is counted.
  int polls = 0;
  void script_sign_in() {
    set(3, +[](void* u) { self(u)->note("connect"); });
    set(5, +[](void* u) { ++self(u)->polls; });
    set(90, +[](void* u) -> int32_t { return self(u)->accounts; });
    set(91, +[](void* u) -> int32_t { return self(u)->note("start_sign_in"), self(u)->sign_in_start; });
    set(92, +[](void* u) -> int32_t { return self(u)->sign_in; });
    set(93, +[](void* u) -> const char* { return self(u)->account; });
    set(95, +[](void* u) -> const char* { return self(u)->sign_in_error; });
  }

 private:
  static FakeNetplay* self(void* u) { return static_cast<FakeNetplay*>(u); }
  NetplayService service_{};

 public:
  // Play footer: scripted automatch answers (availability, queues, state,
  // waiting count, queue time) and the lobby mode the footer's rows follow.
  int32_t automatch_offered = 1;  // automatch_available
  int32_t automatch_seconds = 0;  // automatch_queue_seconds
  int32_t automatch_waiting = 0;  // automatch_waiting_count
  int32_t lobby_mode = 2;         // 1 LAN / Direct IP, 2 lobby server
  // The automatch slots 101, 102, 104-108 and 111 over the fields above
  // and the queue list (queue_count, automatch, automatch_error).
  void script_automatch() {
    set(101, +[](void* u) -> int32_t { return self(u)->automatch_offered; });
    set(102, +[](void* u) -> int32_t { return self(u)->queue_count; });
    set(104, +[](void* u, const char* q) -> int32_t { return self(u)->note(std::string("join_automatch(") + q + ")"), 0; });
    set(105, +[](void* u) { self(u)->note("leave_automatch"); });
    set(106, +[](void* u) -> int32_t { return self(u)->automatch; });
    set(107, +[](void* u) -> int32_t { return self(u)->automatch_seconds; });
    set(108, +[](void* u) -> int32_t { return self(u)->automatch_waiting; });
    set(111, +[](void* u) -> const char* { return self(u)->automatch_error; });
  }
  // The lobby mode into the model, as the lobby browser keeps it.
  void apply_lobby_mode(LauncherModel* model) const { model->netplay_front.network_mode = lobby_mode; }
  // Lobby pages (browser, chats, room snapshot, script commands): the
  // browser's lobby rows, the room's members, the players online, both
  // chats with running numbers, the lobby's mods and the room's state,
  // served by script_lobby() (fake_netplay_lobby.cpp).
  std::vector<NetplayLobbyInfo> lobby_rows;  // the browser's lobby list (used in place of lobbies when set)
  std::vector<NetplayMember> members;
  std::vector<NetplayOnlinePlayer> online;
  std::vector<NetplayChatLine> server_lines, lobby_lines;
  std::vector<NetplayLobbyMod> lobby_mods;
  int32_t next_line = 1;       // the running number the next line gets
  int32_t send_result = 0;     // both chats' send answer
  int32_t room_in_lobby = 0;   // in_lobby
  int32_t room_host = 0;       // is_lobby_host
  int32_t spectators_on = 0;   // spectators_enabled
  int32_t spectator_slots = 0;
  int32_t spectator_base = 0;  // spectator_seat(0)
  int32_t connecting = 0;
  int32_t backend_delay = 3;   // get_input_delay
  int32_t lobby_source = 0;    // the last set_lobby_source
  int32_t once_calls[2] = {};  // slots 120 and 124 with their argument 1
  // The room's seat moves, swap requests, addresses and mod downloads.
  int32_t seat_result = 0;        // move_member, request_seat, request_seat_swap
  int32_t may_spectate = 0;       // host_may_spectate
  std::string swap_name;          // a pending swap request's name; empty: none
  int32_t swap_seat = -1;
  int32_t swap_state = 0;         // swap_request_state
  std::string public_address;     // empty: get_public_address fills nothing
  std::string relay;              // get_match_relay
  int32_t mods_progress = -1;     // mod_download_progress
  std::vector<int32_t> mod_progress;  // lobby_mod_download_progress per index (-1 when absent)
  int32_t download_result = 0;    // download_lobby_mod and download_missing_mods
  std::string transfer_error;
  int32_t guest_cards = 1;        // guest_cards_allowed
  int32_t ready_to_start = -1;    // the last set_ready_to_start
  int32_t psx_bios = -1;          // the last set_psx_member_state's BIOS kind (logged when the offer changes)
  void script_lobby();
  NetplayMember& add_member(int32_t seat, const std::string& name, bool ready = true, bool local = false);
  NetplayOnlinePlayer& add_online(const std::string& name, const std::string& account, bool local = false);
  NetplayChatLine& add_chat(std::vector<NetplayChatLine>& chat, const std::string& name, const std::string& account,
                            const std::string& text, bool local = false, bool system = false);
  NetplayLobbyMod& add_lobby_mod(const std::string& id, const std::string& name, bool installed,
                                 const std::string& features = "");
  NetplayLobbyInfo& add_lobby_row(const std::string& id, const std::string& name, int32_t seated, int32_t limit);
};
