// Connected gamepads to players: one chosen by hand, and the matching of
// every gamepad player against the connected list by device number, GUID
// and identity (run after each gamepad refresh on Wii titles).
#include <cstdio>
#include <cstring>

#include "input/gamepads.h"
#include "launcher/model/players.h"

namespace {

// Ties gamepad players to entries of the connected list. A choice by hand stores the pad's
// identity, or "manual" when it has none, and the matching pass reads the stored device number,
// GUID and identity to find that entry again. The pass walks the players in order, so a lower
// player claims an entry first. Each gamepad player ends with a device id and a numbered label, or
// with id 0 and a fallback label.
bool equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool is_pad(const LauncherSettings& s, int p) { return s.input_source[p] == LAUNCHER_SOURCE_GAMEPAD; }

// Another gamepad player remembers the GUID.
bool guid_held_by_other(const LauncherSettings& s, int p, const char* guid) {
  for (int o = 0; o < LAUNCHER_MAX_PLAYERS; ++o)
    if (o != p && is_pad(s, o) && equal(s.gamepad_guid[o], guid)) return true;
  return false;
}

// The entry player p's device number, GUID and identity select, or -1.
int match_for(const LauncherSettings& s, int p, const GamepadInfo* list, int count) {
  const int32_t n = s.gamepad_device[p];
  const char* g = s.gamepad_guid[p];
  const char* d = s.gamepad_identity[p];
  const bool manual = equal(d, "manual");
  // Device numbers are stored as id + 1, so that 0 can mean none: the entry with id 0 is stored as
  // 1. The sum is made in 64 bits so that it can't wrap.
  if (n) {
    for (int i = 0; i < count; ++i) {
      const GamepadInfo& e = list[i];
      if ((int64_t)e.id + 1 == n && (!g[0] || equal(e.guid, g)) && (!d[0] || manual || equal(e.identity, d)))
        return i;
    }
  }
  // A manual choice is held to its device number, so there is no search by GUID once that number
  // is gone.
  if (manual) return -1;
  if (n && !d[0]) return -1;
  int found = -1, candidates = 0;
  for (int i = 0; i < count; ++i) {
    const GamepadInfo& e = list[i];
    if (g[0] && !equal(e.guid, g)) continue;
    if (d[0] && !equal(e.identity, d)) continue;
    // With neither a number nor an identity stored, an entry whose GUID another gamepad player
    // remembers is left to that player.
    if (!d[0] && !n && guid_held_by_other(s, p, e.guid)) continue;
    found = i;
    ++candidates;
  }
  // A tie gives -1 rather than a guess: with a GUID stored but no number or identity, two
  // connected pads of that GUID make candidates 2.
  return candidates == 1 ? found : -1;
}

void label_unmatched(LauncherModel* m, int p) {
  const char* name = m->settings.gamepad_name[p];
  launcher_copy_text(m->player_device_name[p], sizeof m->player_device_name[p],
                     name[0] ? name : "Gamepad (choose device)");
}

void label_matched(LauncherModel* m, int p, const GamepadInfo* list, int count, int match) {
  const GamepadInfo& e = list[match];
  char* label = m->player_device_name[p];
  if (!e.name[0]) {
    launcher_copy_text(label, sizeof m->player_device_name[p], "Gamepad");
    return;
  }
  // Pads sharing a name are numbered by list position: for names A, B, A a match at index 2 gives
  // same 2 and ordinal 2, so the label is "A (2)".
  int same = 0, ordinal = 0;
  for (int i = 0; i < count; ++i)
    if (equal(list[i].name, e.name)) {
      ++same;
      if (i <= match) ++ordinal;
    }
  char text[96];
  if (same > 1)
    std::snprintf(text, sizeof text, "%s (%d)", e.name, ordinal);
  else
    launcher_copy_text(text, sizeof text, e.name);
  launcher_copy_text(label, sizeof m->player_device_name[p], text);
}

}  // namespace

extern "C" {

void launcher_assign_gamepad(LauncherModel* m, int player, const GamepadInfo* entry) {
  if (!m || !entry || player < 0 || player >= LAUNCHER_MAX_PLAYERS) return;
  launcher_set_player_source(m, player, LAUNCHER_SOURCE_GAMEPAD, (int32_t)entry->id, entry->name, entry->guid);
  launcher_copy_text(m->settings.gamepad_identity[player], sizeof m->settings.gamepad_identity[player],
                     entry->identity[0] ? entry->identity : "manual");
}

void launcher_match_gamepads(LauncherModel* m, const GamepadInfo* list, int count) {
  if (!m || !list || count > GAMEPAD_SLOTS) return;
  // A negative count is taken as an empty list, so gamepad players still lose their device ids.
  if (count < 0) count = 0;
  LauncherSettings& s = m->settings;
  int players = launcher_player_count(m);
  uint32_t used[LAUNCHER_MAX_PLAYERS];
  int used_count = 0;
  for (int p = 0; p < players; ++p) {
    m->player_device_id[p] = 0;
    if (!is_pad(s, p)) continue;
    int match = match_for(s, p, list, count);
    // An entry claimed by a lower player is refused here, and no second search follows.
    for (int u = 0; match >= 0 && u < used_count; ++u)
      if (used[u] == list[match].id) match = -1;
    if (match < 0) {
      label_unmatched(m, p);
      continue;
    }
    const GamepadInfo& e = list[match];
    used[used_count++] = e.id;
    m->player_device_id[p] = (int32_t)e.id;
    s.gamepad_device[p] = (int32_t)(e.id + 1u);
    // The identity is filled in only while empty, so a pass doesn't replace one stored earlier.
    if (!s.gamepad_identity[p][0])
      launcher_copy_text(s.gamepad_identity[p], sizeof s.gamepad_identity[p], e.identity[0] ? e.identity : "manual");
    launcher_copy_text(s.gamepad_name[p], sizeof s.gamepad_name[p], e.name);
    label_matched(m, p, list, count, match);
  }
}

}  // extern "C"
