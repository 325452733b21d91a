// A netplay service table filled by slot number, as a host would fill it,
// with a few scripted answers the launcher's calls read back.
#pragma once

#include <cstring>
#include <string>
#include <vector>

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

 private:
  static FakeNetplay* self(void* u) { return static_cast<FakeNetplay*>(u); }
  NetplayService service_{};
};
