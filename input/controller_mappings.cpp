// Controller mappings over the pad binds store (see controller_mappings.h).
#include "input/controller_mappings.h"
#include "launcher/record/launcher_model.h"

#include <cctype>
#include <cstring>
#include <string>

#include "input/ini_edit.h"
#include "input/model.h"
#include "input/psx_keybinds.h"
#include "input/snes_pads.h"

// Each function pastes sys into its own name and into the spec it passes, so psx yields
// psx_pad_binds_reload working on psx_pad_spec. The bodies only forward, so a parameter added to a
// pad_binds function has to be added here too.
#define CONTROLLER_MAPPING_ADAPTER_BODIES(sys)                                                                        \
  PadBindStore* sys##_pad_binds_reload(const char* path) { return pad_binds_reload(&sys##_pad_spec, path); }        \
  void sys##_pad_binds_remember_device(const char* path, const char* key, const char* name, int deadzone) {         \
    pad_binds_remember_device(&sys##_pad_spec, path, key, name, deadzone);                                          \
  }                                                                                                                 \
  void sys##_pad_binds_store_device(const char* path, const char* key, const char* name, int name_custom,           \
                                    int deadzone) {                                                                 \
    pad_binds_store_device(&sys##_pad_spec, path, key, name, name_custom, deadzone);                                \
  }                                                                                                                 \
  void sys##_pad_binds_rename_device(const char* path, const char* key, const char* name) {                         \
    pad_binds_rename_device(&sys##_pad_spec, path, key, name);                                                      \
  }                                                                                                                 \
  void sys##_pad_binds_forget_device(const char* path, const char* key) {                                           \
    pad_binds_forget_device(&sys##_pad_spec, path, key);                                                            \
  }                                                                                                                 \
  void sys##_pad_binds_bind_text(const char* path, const char* key, int button, char* out, int size) {              \
    pad_binds_bind_text(&sys##_pad_spec, path, key, button, out, size);                                             \
  }                                                                                                                 \
  void sys##_pad_binds_set_bind(const char* path, const char* key, int button, int kind, int code, int direction) { \
    pad_binds_set_bind(&sys##_pad_spec, path, key, button, kind, code, direction);                                  \
  }                                                                                                                 \
  void sys##_pad_binds_reset_device(const char* path, const char* key) {                                            \
    pad_binds_reset_device(&sys##_pad_spec, path, key);                                                             \
  }                                                                                                                 \
  int sys##_pad_binds_device_count(const char* path) { return pad_binds_device_count(&sys##_pad_spec, path); }      \
  int sys##_pad_binds_device_at(const char* path, int index, char* key_out, int key_size, char* name_out,          \
                                int name_size) {                                                                    \
    return pad_binds_device_at(&sys##_pad_spec, path, index, key_out, key_size, name_out, name_size);               \
  }                                                                                                                 \
  void sys##_pad_binds_device_name(const char* path, const char* key, char* out, int size) {                        \
    pad_binds_device_name(&sys##_pad_spec, path, key, out, size);                                                   \
  }                                                                                                                 \
  int sys##_pad_binds_device_name_is_custom(const char* path, const char* key) {                                    \
    return pad_binds_device_name_is_custom(&sys##_pad_spec, path, key);                                             \
  }                                                                                                                 \
  int sys##_pad_binds_device_deadzone(const char* path, const char* key) {                                          \
    return pad_binds_device_deadzone(&sys##_pad_spec, path, key);                                                   \
  }

namespace {

bool is_psx(const LauncherModel* m) { return m && system_is_psx_family(m); }
// Narrower than is_psx: the id must be exactly "psx". psx_assign_gamepads and
// psx_commit_controllers use this test, while the other psx functions that take a model accept the
// whole family. A null model, system or id answers false.
bool is_psx_only(const LauncherModel* m) {
  return m && m->system && m->system->id && std::strcmp(m->system->id, "psx") == 0;
}
bool is_n64(const LauncherModel* m) { return m && system_is_n64(m); }
// Player numbers count from 1 here; callers pass player - 1 to the helpers once this has held.
bool valid_player(int player) { return player >= 1 && player <= LAUNCHER_MAX_PLAYERS; }

// "Gamepad" is the placeholder: it and the empty name count as no name.
bool counts_as_name(const char* name) { return name && name[0] && std::strcmp(name, "Gamepad") != 0; }

// p is an index from 0, and neither it nor m is checked, so callers validate both first.
bool is_pad(const LauncherModel* m, int p) { return m->settings.input_source[p] == LAUNCHER_SOURCE_GAMEPAD; }

// sizeof gives the right bound because player_device_name[p] is an array inside the model; for a
// pointer it would give the pointer's size.
void set_name(LauncherModel* m, int p, const char* name) {
  copy_bounded(m->player_device_name[p], sizeof m->player_device_name[p], name);
}

std::string stored_name(const PadBindSpec* spec, const char* path, const char* guid) {
  char name[64];
  pad_binds_device_name(spec, path, guid, name, sizeof name);
  return name;
}

std::string fallback(const char* guid) {
  char label[96];
  controller_fallback_label(guid, label, sizeof label);
  return label;
}

// For example, -5 becomes 0, 130 becomes 100 and 40 stays.
int clamp100(int v) { return v < 0 ? 0 : v > 100 ? 100 : v; }

// Storing a gamepad player's controller under its name and dead zone.
void store_controller(LauncherModel* m, int p, const PadBindSpec* spec, const char* path) {
  const char* guid = m->settings.gamepad_guid[p];
  // The guid is the store's key, so a player without one, or on another source, has nothing to
  // store.
  if (!is_pad(m, p) || !guid[0]) return;
  // The name in the model wins unless it is empty or the placeholder; then the label made from the
  // guid takes its place.
  const std::string name = counts_as_name(m->player_device_name[p]) ? m->player_device_name[p] : fallback(guid);
  // The custom flag is read from the store and passed back unchanged, so storing does not turn a
  // renamed controller into an automatically named one.
  pad_binds_store_device(spec, path, guid, name.c_str(), pad_binds_device_name_is_custom(spec, path, guid),
                         clamp100(m->settings.dead_zone[p]));
  set_name(m, p, name.c_str());
}

// Works from the guid alone and does not ask whether the player's source is a gamepad. The store
// is changed first, then the name in the model; a null or empty name leaves both as they are.
void rename_controller(LauncherModel* m, int p, const char* name, const PadBindSpec* spec, const char* path) {
  const char* guid = m->settings.gamepad_guid[p];
  if (!name || !name[0] || !guid[0]) return;
  pad_binds_rename_device(spec, path, guid, name);
  set_name(m, p, name);
}

// Removes the controller from the store and moves each gamepad player who uses it to the keyboard,
// not only player p.
void forget_controller(LauncherModel* m, int p, const PadBindSpec* spec, const char* path) {
  // A copy, because the loop below passes a null guid for the matching players, p possibly among
  // them, and the comparisons for later players still need the key.
  char guid[sizeof m->settings.gamepad_guid[p]];
  copy_bounded(guid, sizeof guid, m->settings.gamepad_guid[p]);
  if (!guid[0]) return;
  pad_binds_forget_device(spec, path, guid);
  for (int o = 0; o < LAUNCHER_MAX_PLAYERS; o++)
    if (is_pad(m, o) && std::strcmp(m->settings.gamepad_guid[o], guid) == 0)
      launcher_set_player_source(m, o, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  // Several players can have changed source, so all texts are refreshed, not only those of p.
  refresh_all_binding_texts(m);
}

}  // namespace

extern "C" {

// Expanded inside the extern "C" block, so the functions get C linkage.
CONTROLLER_MAPPING_ADAPTER_BODIES(psx)
CONTROLLER_MAPPING_ADAPTER_BODIES(snes)
CONTROLLER_MAPPING_ADAPTER_BODIES(n64)

void psx_fill_controller_names(LauncherModel* m) {
  if (!is_psx(m)) return;
  for (int p = 0; p < LAUNCHER_MAX_PLAYERS; p++) {
    const char* guid = m->settings.gamepad_guid[p];
    // A name that already counts is kept; only empty names and the placeholder are filled in.
    if (!is_pad(m, p) || !guid[0] || counts_as_name(m->player_device_name[p])) continue;
    const std::string name = stored_name(&psx_pad_spec, psx_input_ini_path(), guid);
    // The string from fallback is a temporary that lives until the end of this statement, long
    // enough for set_name to copy from it.
    set_name(m, p, counts_as_name(name.c_str()) ? name.c_str() : fallback(guid).c_str());
  }
}

// Gives gamepad players a controller and settles its name and id. A player without a guid takes a
// pad from the list, or a stored one when there is no list; the guid is then looked up in the list
// to tell a present pad from an absent one. Only the players launcher_player_count reports are
// visited.
void psx_assign_gamepads(LauncherModel* m, const GamepadInfo* list, int count) {
  if (!is_psx_only(m)) return;
  const char* path = psx_input_ini_path();
  const bool have_list = list && count > 0;
  const int players = launcher_player_count(m);
  for (int p = 0; p < players; p++) {
    if (!is_pad(m, p)) continue;
    LauncherSettings& s = m->settings;
    if (!s.gamepad_guid[p][0] && have_list) {
      int pick = -1;
      // Takes the first entry with a guid that is not taken: with pads A and B and A taken, pick
      // ends as 1. If none is free, pick stays -1 and entry 0 is used, so players can share a pad.
      for (int i = 0; i < count && pick < 0; i++)
        if (list[i].guid[0] && !gamepad_guid_taken(m, p, list[i].guid)) pick = i;
      const GamepadInfo& e = list[pick < 0 ? 0 : pick];
      launcher_set_player_source(m, p, LAUNCHER_SOURCE_GAMEPAD, (int32_t)e.id, e.name, e.guid);
    } else if (!s.gamepad_guid[p][0]) {
      char guid[40], name[64];
      // With no list, the first stored device not taken is assigned, with id 0. The loop ends when
      // pad_binds_device_at answers 0; if all devices were taken, the player's guid stays empty.
      for (int i = 0; pad_binds_device_at(&psx_pad_spec, path, i, guid, sizeof guid, name, sizeof name); i++) {
        if (gamepad_guid_taken(m, p, guid)) continue;
        const std::string stored = stored_name(&psx_pad_spec, path, guid);
        launcher_set_player_source(m, p, LAUNCHER_SOURCE_GAMEPAD, 0,
                                   counts_as_name(stored.c_str()) ? stored.c_str() : fallback(guid).c_str(), guid);
        break;
      }
    }
    // Still empty when no stored device was free or the chosen entry had no guid; the lookups
    // below need one.
    if (!s.gamepad_guid[p][0]) continue;
    const GamepadInfo* entry = nullptr;
    for (int i = 0; have_list && i < count && !entry; i++)
      if (std::strcmp(list[i].guid, s.gamepad_guid[p]) == 0) entry = &list[i];
    const std::string stored = stored_name(&psx_pad_spec, path, s.gamepad_guid[p]);
    if (entry) {
      m->player_device_id[p] = (int32_t)entry->id;
      // A custom name beats the one the pad reports. Otherwise a reported name that counts
      // replaces the model's, and it is remembered only when it differs, so a repeated call with
      // the same list does not store it again.
      if (pad_binds_device_name_is_custom(&psx_pad_spec, path, s.gamepad_guid[p])) {
        if (!stored.empty()) set_name(m, p, stored.c_str());
      } else if (counts_as_name(entry->name) && std::strcmp(m->player_device_name[p], entry->name) != 0) {
        set_name(m, p, entry->name);
        pad_binds_remember_device(&psx_pad_spec, path, s.gamepad_guid[p], entry->name, -1);
      }
    } else {
      // For a pad not in the list, names are tried in order: the stored one, the one the model
      // already holds, then the label made from the guid.
      if (counts_as_name(stored.c_str()))
        set_name(m, p, stored.c_str());
      else if (!counts_as_name(m->player_device_name[p]))
        set_name(m, p, fallback(s.gamepad_guid[p]).c_str());
      m->player_device_id[p] = 0;
    }
  }
}

// Writes the gamepad players' controllers to the store. All LAUNCHER_MAX_PLAYERS slots are
// visited, not just the count psx_assign_gamepads uses, and a slot still without a guid first gets
// a pad from the list.
void psx_commit_controllers(LauncherModel* m, const GamepadInfo* list, int count) {
  if (!is_psx_only(m)) return;
  const char* path = psx_input_ini_path();
  LauncherSettings& s = m->settings;
  for (int p = 0; p < LAUNCHER_MAX_PLAYERS; p++) {
    if (!is_pad(m, p)) continue;
    if (!s.gamepad_guid[p][0] && list && count > 0) {
      int pick = -1;
      for (int i = 0; i < count && pick < 0; i++) {
        bool held = false;
        // Only lower players count as holders, since this loop has already settled them. With
        // player 0 on pad A and a list of A and B, player 1 gets index 1; with A alone, pick stays
        // -1 and both use entry 0.
        for (int o = 0; o < p && !held; o++) held = is_pad(m, o) && std::strcmp(s.gamepad_guid[o], list[i].guid) == 0;
        if (!held) pick = i;
      }
      const GamepadInfo& e = list[pick < 0 ? 0 : pick];
      launcher_set_player_source(m, p, LAUNCHER_SOURCE_GAMEPAD, (int32_t)e.id, e.name, e.guid);
    }
    const char* guid = s.gamepad_guid[p];
    if (!guid[0]) continue;
    // The flag decides where the name comes from and is stored again with it, so a custom name
    // stays custom.
    const int custom = pad_binds_device_name_is_custom(&psx_pad_spec, path, guid);
    std::string name;
    if (custom) {
      name = stored_name(&psx_pad_spec, path, guid);
      if (name.empty()) name = fallback(guid);
    } else {
      name = counts_as_name(m->player_device_name[p]) ? m->player_device_name[p] : fallback(guid);
      // A nonempty name listed for this guid replaces the model's, and the id is taken along with
      // it; the first such entry ends the search.
      for (int i = 0; list && i < count; i++) {
        if (std::strcmp(list[i].guid, guid) != 0 || !list[i].name[0]) continue;
        name = list[i].name;
        set_name(m, p, list[i].name);
        m->player_device_id[p] = (int32_t)list[i].id;
        break;
      }
    }
    pad_binds_store_device(&psx_pad_spec, path, guid, name.c_str(), custom, clamp100(s.dead_zone[p]));
  }
}

// The reverse of store_controller: the name and dead zone go from the store into the model, then
// the player's binding texts are refreshed.
void psx_apply_controller_mapping(LauncherModel* m, int player_index) {
  if (!is_psx(m)) return;
  // This index counts from 0, unlike the player numbers of the neighbouring functions, and is
  // clamped instead of refused: -1 becomes 0 and 9 becomes 7. The refresh below expects a number
  // from 1, hence its p + 1.
  const int p = player_index < 0 ? 0 : player_index > 7 ? 7 : player_index;
  const char* guid = m->settings.gamepad_guid[p];
  if (!is_pad(m, p) || !guid[0]) return;
  const char* path = psx_input_ini_path();
  const std::string name = stored_name(&psx_pad_spec, path, guid);
  // A stored name that does not count leaves the model's name alone; the dead zone is loaded
  // either way.
  if (counts_as_name(name.c_str())) set_name(m, p, name.c_str());
  m->settings.dead_zone[p] = pad_binds_device_deadzone(&psx_pad_spec, path, guid);
  refresh_player_binding_texts(m, p + 1);
}

void psx_rename_controller(LauncherModel* m, int player, const char* name) {
  if (is_psx(m) && valid_player(player)) rename_controller(m, player - 1, name, &psx_pad_spec, psx_input_ini_path());
}

void psx_store_controller(LauncherModel* m, int player) {
  if (!is_psx(m) || !valid_player(player)) return;
  store_controller(m, player - 1, &psx_pad_spec, psx_input_ini_path());
  refresh_player_binding_texts(m, player);
}

void psx_forget_controller(LauncherModel* m, int player) {
  if (is_psx(m) && valid_player(player)) forget_controller(m, player - 1, &psx_pad_spec, psx_input_ini_path());
}

// Takes no model, so it counts the psx store's devices whatever system the launcher has selected.
int psx_pad_mapping_count(void) { return pad_binds_device_count(&psx_pad_spec, psx_input_ini_path()); }

int psx_pad_mapping_at(int index, char* guid, int guid_size, char* name, int name_size) {
  return pad_binds_device_at(&psx_pad_spec, psx_input_ini_path(), index, guid, guid_size, name, name_size);
}

// A null or empty guid answers 0, and any nonzero flag is reduced to 1.
int psx_pad_mapping_is_custom(const char* guid) {
  return guid && guid[0] && pad_binds_device_name_is_custom(&psx_pad_spec, psx_input_ini_path(), guid) ? 1 : 0;
}

// player decides only whose texts are refreshed; the rewrite is given the file's path and no
// player. The file comes first so that the texts are refreshed after the change.
void psx_rewrite_keybinds(LauncherModel* m, int player) {
  if (!is_psx(m) || !valid_player(player)) return;
  psx_keybinds_rewrite(keybinds_file_path());
  refresh_player_binding_texts(m, player);
}

// Refreshes the texts of all players, where psx_store_controller refreshes only those of the
// player stored.
void n64_store_controller(LauncherModel* m, int player) {
  if (!is_n64(m) || !valid_player(player)) return;
  store_controller(m, player - 1, &n64_pad_spec, n64_input_ini_path());
  refresh_all_binding_texts(m);
}

void n64_rename_controller(LauncherModel* m, int player, const char* name) {
  if (is_n64(m) && valid_player(player)) rename_controller(m, player - 1, name, &n64_pad_spec, n64_input_ini_path());
}

// forget_controller refreshes the texts itself, so no refresh follows here.
void n64_forget_controller(LauncherModel* m, int player) {
  if (is_n64(m) && valid_player(player)) forget_controller(m, player - 1, &n64_pad_spec, n64_input_ini_path());
}

// Matching ignores case, and two names can share a pad name: "L1" and "LB" both give leftshoulder.
// A null or unknown name answers null. The result points to a string literal, so the caller must
// not free it.
const char* snes_control_to_pad_name(const char* entry) {
  if (!entry) return nullptr;
  std::string e;
  // The cast keeps negative char values out of tolower, which is undefined for them. The cut at 23
  // characters cannot create a match, since the longest entry, dpadright, has 9.
  for (size_t i = 0; entry[i] && i < 23; i++) e.push_back((char)std::tolower((unsigned char)entry[i]));
  static const struct {
    const char* entry;
    const char* pad;
  } kPairs[] = {{"dpadup", "dpup"},        {"dpaddown", "dpdown"},  {"dpadleft", "dpleft"},  {"dpadright", "dpright"},
                {"a", "a"},                {"b", "b"},              {"x", "x"},              {"y", "y"},
                {"back", "back"},          {"start", "start"},      {"guide", "guide"},      {"l1", "leftshoulder"},
                {"lb", "leftshoulder"},    {"r1", "rightshoulder"}, {"rb", "rightshoulder"}, {"l2", "lefttrigger"},
                {"r2", "righttrigger"},    {"l3", "leftstick"},     {"r3", "rightstick"}};
  for (const auto& p : kPairs)
    if (e == p.entry) return p.pad;
  return nullptr;
}

// The range check comes before the table is indexed; a button outside it answers -1.
int snes_control_position(int button) {
  return button >= 0 && button < SNES_PAD_ENTRIES ? kSnesButtonListPosition[button] : -1;
}

}  // extern "C"
