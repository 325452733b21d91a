// A netplay service table filled by slot number, as a host would fill it,
// with a few scripted answers the launcher's calls read back.
#pragma once

#include <cstring>
#include <string>

#include "launcher/netplay/netplay_service.h"

struct FakeNetplay {
  std::string player_name = "Ada";
  std::string text = "Lobby server ready";
  int32_t status = 1;
  int32_t ready = 0;
  int32_t lobby_size = 4;
  int32_t lobby_option = -1;
  int calls = 0;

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
