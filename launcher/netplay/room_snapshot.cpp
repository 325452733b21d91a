/*
 * Collects the netplay service's answers about a lobby into one fixed-size record: seats,
 * spectators, who is not ready and which files are missing. Building it clears the record, sets
 * the limits, places the members and then walks the seats for the counts and texts, each step
 * relying on the ones before. Two further functions can be used alone: one turns a member's
 * missing-file list into labels, the other finds the files this machine still needs for the
 * lobby's mods. Service slots may be null and are tested before they are called.
 */
#include "launcher/netplay/room_snapshot.h"

#include <cstdio>
#include <cstring>

#include "launcher/model/gate.h"
#include "launcher/netplay/launcher_services.h"
#include "mods/option_overrides.h"

namespace {

// Appends "<separator><text>" while it fits, else as much as fits.
void append_entry(char* out, size_t size, const std::string& entry) {
  // out must already hold a terminated text. Once it is full, one byte is left and only the
  // terminator is written again, so later entries are dropped.
  const size_t used = std::strlen(out);
  const std::string piece = (used ? ", " : "") + entry;
  std::snprintf(out + used, size - used, "%s", piece.c_str());
}

// A service text field, cut inside its record.
std::string field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

bool has_resources(const RecompLauncherCModProvider* p) {
  return p && p->feature_resource_count && p->feature_resource_get;
}

// Keeps empty pieces: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece. The
// callers therefore skip empty ones.
std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(at, start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

void add_unique(std::vector<std::string>* list, const std::string& label) {
  for (const std::string& l : *list)
    if (l == label) return;
  list->push_back(label);
}

int32_t max_players(LauncherModel* m, const NetplayService* s) {
  if (s->lobby_max_players) {
    const int32_t n = s->lobby_max_players(s->user);
    if (n > 1) {
      // Remembered without the cap, for when the service gives no usable answer; only the returned
      // value is cut to the size of the seat array.
      m->lobby_player_limit = n;
      return n < NETPLAY_ROOM_SEATS ? n : NETPLAY_ROOM_SEATS;
    }
  }
  int32_t n = m->lobby_player_limit;
  if (n < 1) n = launcher_lobby_player_limit(m, m->lan_lobby != 0);
  // A room has at least two places, so a limit of 1 or less becomes 2.
  if (n <= 1) return 2;
  return n < NETPLAY_ROOM_SEATS ? n : NETPLAY_ROOM_SEATS;
}

void place_members(const NetplayService* s, NetplayRoomSnapshot* r) {
  const int32_t count = s->member_count ? s->member_count(s->user) : 0;
  for (int32_t i = 0; i < count; ++i) {
    NetplayMember member{};
    if (!s->get_member || !s->get_member(s->user, i, &member)) continue;
    // The name is ended by force before it is read as a text, here and later in the snapshot.
    member.name[sizeof member.name - 1] = 0;
    const bool used = member.name[0] != 0;
    if (member.spectator) {
      // Spectators carry seat numbers that start at the base: with a base of 8, seat 10 is slot 2.
      // The base and the slot count must be set before this runs.
      const int32_t slot = member.seat - r->spectator_base;
      if (slot < 0 || slot >= r->spectator_slots) continue;
      r->spectators[slot] = member;
      r->spectator_used[slot] = used;
    } else if (member.seat >= 0 && member.seat < NETPLAY_ROOM_SEATS) {
      r->seats[member.seat] = member;
      // A member without a name is stored but its seat counts as free. If two members claim one
      // seat, the later one replaces the earlier.
      r->seat_used[member.seat] = used;
    }
  }
}

}  // namespace

// An item is "mod/feature", cut at the first slash, so "a/b/c" means mod "a" and feature "b/c". An
// item without a slash is ignored.
void add_feature_file_labels(FileLabelContext* c, const std::string& item) {
  const size_t slash = item.find('/');
  if (slash == std::string::npos) return;
  const std::string mod = item.substr(0, slash), feature = item.substr(slash + 1);
  std::vector<std::string> found;
  const RecompLauncherCModProvider* p = c->provider;
  if (has_resources(p)) {
    const int32_t n = p->feature_resource_count(p->context, mod.c_str(), feature.c_str());
    for (int32_t i = 0; i < n; ++i) {
      RecompLauncherCModResource res{};
      if (!p->feature_resource_get(p->context, mod.c_str(), feature.c_str(), i, &res) || !res.required) continue;
      found.push_back(field(res.label, sizeof res.label));
    }
  }
  // With no provider, or no required file known for the feature, the feature's id stands in as the
  // label.
  if (found.empty()) found.push_back(feature);
  for (const std::string& label : found) add_unique(c->labels, label);
}

// Works with a null model or list too: without a provider "x/a;x/b" reads "a, b", and a label that
// comes up twice is listed once.
std::string netplay_missing_files_text(const LauncherModel* m, const char* list) {
  std::vector<std::string> labels;
  FileLabelContext c{m ? m->mod_provider : nullptr, &labels};
  for (const std::string& piece : split(text_or_empty(list), ';'))
    if (!piece.empty()) add_feature_file_labels(&c, piece);
  std::string out;
  for (const std::string& l : labels) out += (out.empty() ? "" : ", ") + l;
  return out;
}

std::vector<LobbyFileNeed> netplay_lobby_file_needs(const LauncherModel* m, const NetplayService* s) {
  std::vector<LobbyFileNeed> needs;
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  if (!s || !s->lobby_mod_count || !s->get_lobby_mod || !has_resources(p)) return needs;
  const int32_t count = s->lobby_mod_count(s->user);
  for (int32_t i = 0; i < count; ++i) {
    NetplayLobbyMod mod{};
    if (!s->get_lobby_mod(s->user, i, &mod) || !mod.installed) continue;
    const std::string id = field(mod.mod_id, sizeof mod.mod_id), name = field(mod.name, sizeof mod.name);
    const std::string features = field(mod.feature_ids, sizeof mod.feature_ids);
    if (features.empty()) continue;
    for (const std::string& feature : split(features, ',')) {
      if (feature.empty()) continue;
      const int32_t n = p->feature_resource_count(p->context, id.c_str(), feature.c_str());
      for (int32_t r = 0; r < n; ++r) {
        LobbyFileNeed need{id, feature, name, {}};
        if (!p->feature_resource_get(p->context, id.c_str(), feature.c_str(), r, &need.resource)) continue;
        if (!need.resource.required || need.resource.ready) continue;
        // Ended before the comparison below and before the snapshot appends it as a text.
        need.resource.label[sizeof need.resource.label - 1] = 0;
        bool listed = false;
        for (const LobbyFileNeed& other : needs)
          listed = listed || std::strcmp(other.resource.label, need.resource.label) == 0;
        // Entries are told apart by label alone: if two mods need a file with the same label, the
        // first one found is kept with its mod and feature.
        if (!listed) needs.push_back(need);
      }
    }
  }
  return needs;
}

void netplay_build_room_snapshot(LauncherModel* m, const NetplayService* s, NetplayRoomSnapshot* r) {
  if (!r) return;
  // Zeroing also makes the text fields empty strings, which append_entry needs as its starting
  // point.
  std::memset(r, 0, sizeof *r);
  if (!m || !s) {
    r->max_players = 2;
    return;
  }
  r->host = s->is_lobby_host && s->is_lobby_host(s->user) != 0;
  r->max_players = max_players(m, s);
  if (s->spectators_enabled && s->spectators_enabled(s->user) != 0) {
    const int32_t n = s->spectator_slot_count ? s->spectator_slot_count(s->user) : 0;
    r->spectator_slots = n < 0 ? 0 : n > NETPLAY_ROOM_SPECTATORS ? NETPLAY_ROOM_SPECTATORS : n;
    if (s->spectator_seat) r->spectator_base = s->spectator_seat(s->user, 0);
    // Seat 0 is a player's seat, so a base below 1, or none given, switches the spectator slots
    // off.
    if (r->spectator_base < 1) r->spectator_slots = 0;
  }
  // Must follow the spectator settings above, which decide where a spectator is placed.
  place_members(s, r);
  // Only seats below the player limit are counted; a member on a higher seat is stored but left
  // out of the counts and texts.
  for (int32_t i = 0; i < r->max_players; ++i) {
    if (!r->seat_used[i]) continue;
    ++r->seated;
    const NetplayMember& mem = r->seats[i];
    if (mem.is_host) continue;  // the host starts the match, so is never waited for
    // Missing files are named only once the mods are complete. A member lacking 2 files and no
    // mods is listed here, and below as well if not ready; one lacking a mod appears only below.
    // The local player is left out, as the local needs are worked out separately.
    if (mem.has_game && !mem.is_local && mem.missing_mods == 0 && mem.missing_files > 0) {
      ++r->missing_files;
      const std::string list = field(mem.missing_list, sizeof mem.missing_list);
      append_entry(r->missing_files_text, sizeof r->missing_files_text,
                   std::string(mem.name) + " (" + netplay_missing_files_text(m, list.c_str()) + ")");
    }
    if (mem.ready == 0 || (mem.has_game && mem.missing_mods > 0)) {
      ++r->not_ready;
      append_entry(r->not_ready_names, sizeof r->not_ready_names, mem.name);
    }
  }
  const std::vector<LobbyFileNeed> needs = netplay_lobby_file_needs(m, s);
  r->local_file_needs = (int32_t)needs.size();
  for (const LobbyFileNeed& n : needs) append_entry(r->local_file_needs_text, sizeof r->local_file_needs_text, n.resource.label);
  r->local_not_ready = !launcher_can_play(m);
  // With three players or fewer, linked_layout stays 0. Otherwise the lobby's own kind decides,
  // and the general availability is asked only when the service has no lobby_kind slot.
  if (r->max_players > 3) {
    if (s->lobby_kind) r->linked_layout = s->lobby_kind(s->user) == 1;
    else if (s->lobby_kinds_available) r->linked_layout = s->lobby_kinds_available(s->user) != 0;
  }
}
