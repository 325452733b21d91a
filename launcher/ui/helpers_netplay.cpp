// The pages' netplay accessors: every service call is tested for its slot
// and answers a neutral value without it.
#include <cstdio>
#include <cstring>

#include "launcher/model/deferred_ops.h"
#include "launcher/model/gate.h"
#include "launcher/netplay/netplay_service.h"
#include "launcher/ui/helpers.h"

namespace {

// The fields of the service's 424-byte member record the pages read.
constexpr size_t kMemberSize = 424;
// The name fills bytes 4 to 115, directly before the round-trip value at 116. These offsets must
// stay in step with the record the service writes.
constexpr size_t kMemberName = 4, kMemberNameSize = 112, kMemberRtt = 116, kMemberLocal = 120;

// The name has one byte more than the record's field, so a name that fills all 112 bytes still
// gets a terminator.
struct Member {
  int32_t seat = 0, rtt = 0, local = 0;
  char name[kMemberNameSize + 1] = "";
};

// Callers must have passed has_members first, as the slot is called untested. The fields are
// copied with memcpy because rec is a plain byte buffer without integer alignment. On failure out
// is left as it was.
bool get_member(const NetplayService* s, int index, Member* out) {
  unsigned char rec[kMemberSize] = {};
  if (!s->get_member(s->user, index, rec)) return false;
  std::memcpy(&out->seat, rec, 4);
  std::memcpy(&out->rtt, rec + kMemberRtt, 4);
  std::memcpy(&out->local, rec + kMemberLocal, 4);
  std::memcpy(out->name, rec + kMemberName, kMemberNameSize);
  out->name[kMemberNameSize] = 0;
  return true;
}

bool has_members(const NetplayService* s) { return s && s->member_count && s->get_member; }

constexpr size_t kAddressSize = 64;
// An address row holds two 64-byte texts, the address and then its label, so a row needs 128
// bytes.
char* address_of(LauncherNetplayFront& f, int i) { return f.local_addresses[i]; }
char* label_of(LauncherNetplayFront& f, int i) { return f.local_addresses[i] + kAddressSize; }

}  // namespace

// While netplay is not offered this is null even if the model holds a service, which gives the
// accessors built on it their neutral answers. A non-null result also proves that m is not null,
// and callers rely on that.
const NetplayService* launcher_netplay_service(const LauncherModel* m) {
  return m && m->netplay_offered ? m->netplay_service : nullptr;
}

bool is_valid_port_text(const char* text) {
  if (!text || !*text) return false;
  long v = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
    // Testing after each digit keeps a long digit string from overflowing v. "65535" passes,
    // "65536" fails on its last digit, "0080" counts as 80, and "0" is refused at the end.
    if (v > 65535) return false;
  }
  return v != 0;
}

// False also covers the cases where nobody can be asked: no service, no slot or an empty name.
bool launcher_netplay_name_rejected(const LauncherModel* m, const char* name) {
  const NetplayService* s = launcher_netplay_service(m);
  if (!s || !s->name_rejected || !name || !*name) return false;
  return s->name_rejected(s->user, name) != 0;
}

int32_t launcher_netplay_max_peer_rtt(const LauncherModel*, const NetplayService* s) {
  if (!has_members(s)) return 0;
  int best = 0;
  const int n = s->member_count(s->user);
  for (int i = 0; i < n; ++i) {
    Member mem;
    // The local player and records that cannot be read are skipped, so a lobby without remote
    // members gives 0.
    if (get_member(s, i, &mem) && mem.local == 0 && mem.rtt > best) best = mem.rtt;
  }
  return best;
}

bool launcher_netplay_in_lobby(const LauncherModel* m) {
  const NetplayService* s = launcher_netplay_service(m);
  if (!s) return false;
  // The service's own answer wins; the model's flag counts only when the service has no such slot.
  if (s->in_lobby) return s->in_lobby(s->user) != 0;
  return m->netplay_front.in_lobby != 0;
}

bool launcher_netplay_signed_in(const LauncherModel* m) {
  const NetplayService* s = launcher_netplay_service(m);
  return s && s->sign_in_state && s->sign_in_state(s->user) == 2;
}

// The account name is used only in sign-in state 2 and when not empty, otherwise the player name
// from the model. The returned pointer belongs to the service or the model, so copy the text if it
// must be kept.
const char* launcher_netplay_display_name(const LauncherModel* m) {
  if (!m) return "";
  const NetplayService* s = launcher_netplay_service(m);
  if (s && s->sign_in_state && s->account_name && s->sign_in_state(s->user) == 2) {
    const char* account = s->account_name(s->user);
    if (account && *account) return account;
  }
  return m->player_name;
}

int launcher_netplay_local_seat(const LauncherModel* m) {
  const NetplayService* s = launcher_netplay_service(m);
  if (!s) return 0;
  // A negative seat means the member's position in the list is used instead.
  auto seat_of = [](const Member& mem, int i) { return mem.seat < 0 ? i : mem.seat; };
  if (has_members(s)) {
    const int n = s->member_count(s->user);
    for (int i = 0; i < n; ++i) {
      Member mem;
      if (get_member(s, i, &mem) && mem.local) return seat_of(mem, i);
    }
    // With no member marked local, the seat is looked up by name, using the service's default when
    // the player has not entered one. The comparison is exact, and the first match wins.
    const char* name = m->player_name;
    if (!*name && s->default_player_name) name = s->default_player_name(s->user);
    if (name && *name) {
      for (int i = 0; i < n; ++i) {
        Member mem;
        if (get_member(s, i, &mem) && std::strcmp(mem.name, name) == 0) return seat_of(mem, i);
      }
    }
  }
  if (s->is_lobby_host) s->is_lobby_host(s->user);
  return 0;
}

// -1 is for systems other than PSX. Otherwise 0 means that the first card is disabled, or that its
// usage was checked and is not known; an empty path or a usage not yet valid still gives 1.
int launcher_psx_netplay_card_state(const LauncherModel* m) {
  if (!launcher_system_is_psx(m)) return -1;
  if (m->settings.host_card_enabled[0] == 0) return 0;
  if (m->settings.memory_card_path[0][0] && m->card_usage_valid[0]) return m->card_usage_known[0] ? 1 : 0;
  return 1;
}

void launcher_open_player_name_editor(LauncherModel* m) {
  if (!m) return;
  LauncherNetplayFront& f = m->netplay_front;
  // The editor starts from the displayed name, so a signed-in player sees the account name there
  // and not the stored player name.
  launcher_copy_text(f.name_editor_text, sizeof f.name_editor_text, launcher_netplay_display_name(m));
  f.name_editor_flag = 0;
  m->player_name_open = 1;
}

void launcher_netplay_refresh_addresses(LauncherModel* m) {
  const NetplayService* s = launcher_netplay_service(m);
  if (!s) return;
  LauncherNetplayFront& f = m->netplay_front;
  f.local_address_count = 0;
  auto listed = [&](const char* a) {
    for (int i = 0; i < f.local_address_count; ++i)
      if (std::strcmp(address_of(f, i), a) == 0) return true;
    return false;
  };
  if (s->get_local_address) {
    for (int i = 0; i < LAUNCHER_LOCAL_ADDRESSES; ++i) {
      unsigned char rec[128] = {};
      // The first index the service refuses ends the list, so later entries are not asked for.
      if (!s->get_local_address(s->user, i, rec)) break;
      char address[kAddressSize], label[kAddressSize];
      // Each half of the record may fill its 64 bytes without a terminator, so the length is
      // bounded before a string is built.
      launcher_copy_text(address, sizeof address, std::string((const char*)rec, strnlen((const char*)rec, 64)).c_str());
      launcher_copy_text(label, sizeof label,
                         std::string((const char*)rec + 64, strnlen((const char*)rec + 64, 64)).c_str());
      // Empty and repeated addresses take no row. The count therefore never passes i, and the next
      // row stays within the LAUNCHER_LOCAL_ADDRESSES limit.
      if (!address[0] || listed(address)) continue;
      const int n = f.local_address_count++;
      launcher_copy_text(address_of(f, n), kAddressSize, address);
      launcher_copy_text(label_of(f, n), kAddressSize, label);
    }
  }
  // The primary address is only a fallback for a list that came out empty.
  if (f.local_address_count == 0 && s->primary_address) {
    char address[kAddressSize] = "";
    if (s->primary_address(s->user, address, sizeof address) && address[0]) {
      address[kAddressSize - 1] = 0;
      launcher_copy_text(address_of(f, 0), kAddressSize, address);
      launcher_copy_text(label_of(f, 0), kAddressSize, "Local network");
      f.local_address_count = 1;
    }
  }
  if (f.local_address_count == 0) {
    // The stored choice is left alone here, so it can be matched again once addresses return.
    launcher_copy_text(f.host_address, sizeof f.host_address, "Unavailable");
    return;
  }
  // An earlier choice is preferred, then the address shown so far. If neither is in the new list,
  // the first entry is picked and also replaces the stored choice.
  const char* wanted = m->host_address_choice[0] ? m->host_address_choice : f.host_address;
  int pick = 0;
  for (int i = 0; i < f.local_address_count; ++i)
    if (std::strcmp(address_of(f, i), wanted) == 0) {
      pick = i;
      break;
    }
  launcher_copy_text(f.host_address, sizeof f.host_address, address_of(f, pick));
  launcher_copy_text(m->host_address_choice, sizeof m->host_address_choice, address_of(f, pick));
}

void format_address_choice(char* out, size_t capacity, const char* address, const char* label) {
  if (!out || capacity == 0) return;
  if (label && *label) std::snprintf(out, capacity, "%s (%s)", label, address ? address : "");
  else std::snprintf(out, capacity, "%s", address ? address : "");
}

void launcher_netplay_connect(LauncherModel* m) {
  const NetplayService* s = launcher_netplay_service(m);
  if (!s) return;
  // The name is handed over before the connection is started.
  if (s->set_player_name && m->player_name[0]) s->set_player_name(s->user, m->player_name);
  const bool connected = s->is_connected && s->is_connected(s->user);
  const bool connecting = s->is_connecting && s->is_connecting(s->user);
  if (s->connect && !connected && !connecting) s->connect(s->user);
  if (s->refresh_lobbies) s->refresh_lobbies(s->user);
  m->netplay_front.lobby_list_requested = 1;
  // This is the state from before the connect call, so the status also appears when the attempt
  // has only just begun or was already running.
  if (!connected)
    launcher_copy_text(m->netplay_status, sizeof m->netplay_status,
                       "Connecting to lobby server\xE2\x80\xA6");
}

void launcher_netplay_refresh_lobbies(LauncherModel* m) {
  const NetplayService* s = launcher_netplay_service(m);
  if (!s) return;
  // Mode 1 sets its own lobby source and refreshes without connecting to the lobby server. Other
  // modes go through launcher_netplay_connect, which refreshes as well.
  if (m->netplay_front.network_mode == 1) {
    if (s->set_lobby_source) s->set_lobby_source(s->user, 1);
    if (s->refresh_lobbies) s->refresh_lobbies(s->user);
    m->netplay_front.lobby_list_requested = 1;
    m->netplay_status[0] = 0;
  } else {
    launcher_netplay_connect(m);
  }
  // The selection is an index into the old list and could point at a different lobby after the
  // refresh.
  m->selected_lobby = -1;
}

void launcher_netplay_join_automatch(LauncherModel* m, const char* queue) {
  const NetplayService* s = launcher_netplay_service(m);
  if (!s || !s->join_automatch) return;
  char* status = m->netplay_status;
  const size_t size = sizeof m->netplay_status;
  // Zero means success and clears an earlier error; other results show the service's reason or, if
  // it is empty, a general text.
  if (s->join_automatch(s->user, queue ? queue : "") == 0) {
    status[0] = 0;
    return;
  }
  const char* why = s->automatch_last_error ? s->automatch_last_error(s->user) : nullptr;
  launcher_copy_text(status, size, why && *why ? why : "Could not join the automatch queue.");
}

// The service comes from the caller and not through the netplay gate. The local room state is
// cleared even when it is null or has no leave slot, so the launcher does not stay in a room it
// cannot leave.
void launcher_netplay_leave_lobby(LauncherModel* m, const NetplayService* s) {
  if (!m) return;
  LauncherNetplayFront& f = m->netplay_front;
  launcher_set_lobby_open(false);
  f.in_lobby = 0;
  f.room_flags[0] = f.room_flags[1] = 0;
  f.room_word = 0;
  if (s && s->leave_lobby) s->leave_lobby(s->user);
  launcher_set_view(m, LAUNCHER_VIEW_NETPLAY);
  f.lobby_list_requested = 0;
}

int32_t launcher_lobby_player_limit(const LauncherModel* m, bool lan) {
  return m ? launcher_netplay_max_players(m, lan ? 1 : 0) : 2;
}

int launcher_clamp_lobby_players(LauncherModel* m) {
  if (!m) return 2;
  int v = m->netplay_front.host_max_players;
  v = v < 2 ? 2 : v > 8 ? 8 : v;
  // The limit is applied after the 2..8 range and so has the last word: 12 becomes 8, then 4 under
  // a limit of 4. The result is stored back for the host settings.
  const int limit = launcher_lobby_player_limit(m, m->netplay_front.host_lobby_type != 0);
  if (v > limit) v = limit;
  m->netplay_front.host_max_players = v;
  return v;
}
