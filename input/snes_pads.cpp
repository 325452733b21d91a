// SNES gamepad lists and controller profiles in config.ini (see snes_pads.h).
#include "input/snes_pads.h"
#include "launcher/record/launcher_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "input/ini_edit.h"
#include "input/model.h"
#include "input/model_state.h"

// Turns the pad lists and controller profiles kept as text in config.ini into binds, labels and
// pad assignments on the launcher model. A rebind reads a player's entries, changes them, writes
// the joined list back and updates the model's labels. Saving a profile copies the player's list
// into the section named by the remembered GUID; applying one copies it back before the binding
// texts are refreshed. No list is cached between calls, so the file is the shared state. Pad
// assignment changes the model alone and reads the file just for profile names.
extern "C" const int kSnesButtonListPosition[SNES_PAD_ENTRIES] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 5, 4};

namespace {

// In list order, not launcher order: launcher button 4 (A) maps to position 6, whose default is
// the pad's "B", and button 10 (Start) maps to position 5.
const char* const kDefaultList[SNES_PAD_ENTRIES] = {"DpadUp", "DpadDown", "DpadLeft", "DpadRight", "Back", "Start",
                                                    "B",      "A",        "Y",        "X",         "Lb",   "Rb"};
// SDL gamepad buttons 0..14.
const char* const kButtonNames[15] = {"A",  "B",  "X",      "Y",        "Back",     "Guide",    "Start",    "L3",
                                      "R3", "Lb", "Rb",     "DpadUp",   "DpadDown", "DpadLeft", "DpadRight"};

// Holds any full list: 12 entries of at most 47 characters and 11 separators of 2 make 586
// characters and the terminator.
constexpr size_t kJoinedSize = 768;
constexpr size_t kSectionSize = 96;

bool is_snes_model(const LauncherModel* m) { return m && system_is_snes(m); }
bool valid_player(int player) { return player >= 1 && player <= LAUNCHER_MAX_PLAYERS; }

void controls_key(int player_index, char* out, size_t size) {
  if (player_index >= 1 && player_index <= 7)
    std::snprintf(out, size, "ControlsP%d", player_index + 1);
  else
    std::snprintf(out, size, "Controls");
}

void default_list(SnesControls out) {
  for (int i = 0; i < SNES_PAD_ENTRIES; i++) copy_bounded(out[i], SNES_PAD_ENTRY_SIZE, kDefaultList[i]);
}

// An unbound entry still gets its separator ("A, , B"), so later entries keep their positions when
// the list is read back. The size must not be 0; text that does not fit is cut but stays
// terminated.
void join(const SnesControls list, char* out, size_t size) {
  out[0] = 0;
  size_t used = 0;
  for (int i = 0; i < SNES_PAD_ENTRIES; i++) {
    const int n = std::snprintf(out + used, size - used, "%s%s", i ? ", " : "", list[i]);
    if (n < 0 || (size_t)n >= size - used) return;
    used += (size_t)n;
  }
}

// Walks config.ini's lines (trimmed, empty lines gone), telling the visitor
// which section each key line lies in. `skip_semicolon`: ";" starts a
// comment line too. The visitor returns true to stop.
void scan_config(bool skip_semicolon, const std::function<bool(const char* section, char* key, char* value)>& visit) {
  // Without a path or a readable file the visitor is not called, so callers must set their
  // fallback result before the scan.
  const char* path = bindings_config_path();
  if (!path) return;
  size_t length = 0;
  char* text = read_text_file(path, &length);
  if (!text) return;
  char section[256] = "";
  bool stop = false;
  for (char* line = text; line && !stop;) {
    char* next = std::strchr(line, '\n');
    if (next) *next++ = 0;
    char* t = trim_line(line);
    line = next;
    if (!t[0] || t[0] == '#' || (skip_semicolon && t[0] == ';')) continue;
    if (t[0] == '[') {
      // A header without "]" takes the rest of its line as the section name.
      char* close = std::strchr(t, ']');
      if (close) *close = 0;
      copy_bounded(section, sizeof section, t + 1);
      continue;
    }
    char* eq = std::strchr(t, '=');
    if (!eq) continue;
    *eq = 0;
    // The key arrives trimmed, the value with its surrounding blanks. Both point into the text
    // freed below, so a visitor must copy what it wants to keep.
    stop = visit(section, trim_line(t), eq + 1);
  }
  std::free(text);
}

void profile_section(const char* guid, char* out) { std::snprintf(out, kSectionSize, "Controller.%s", guid); }

void set_profile_key(const char* guid, const char* key, const char* value) {
  const char* path = bindings_config_path();
  if (!path) return;
  char section[kSectionSize];
  profile_section(guid, section);
  ini_set_key(path, section, key, value);
}

// Limits to 0..100: -5 becomes 0 and 250 becomes 100.
int clamp_deadzone(long v) { return v < 0 ? 0 : v > 100 ? 100 : (int)v; }

// "L1" and "R1" are other names of "Lb" and "Rb".
bool same_pad_entry(const char* a, const char* b) {
  // Used for the comparison alone; the spelling stored in the list is not changed.
  auto canonical = [](const char* e) {
    if (text_equal_nocase(e, "L1")) return "Lb";
    if (text_equal_nocase(e, "R1")) return "Rb";
    return e;
  };
  return text_equal_nocase(canonical(a), canonical(b));
}

void set_device_name(LauncherModel* m, int p, const char* name) {
  copy_bounded(m->player_device_name[p], sizeof m->player_device_name[p], name);
}

}  // namespace

extern "C" {

void snes_read_controls(int player_index, SnesControls out) {
  // Defaults go in first, so a missing file, a missing key or a short list leaves the rest usable:
  // "A, B" replaces positions 0 and 1 and keeps the other ten defaults.
  default_list(out);
  char want[16];
  controls_key(player_index, want, sizeof want);
  scan_config(false, [&](const char* section, char* key, char* value) {
    if (!text_equal_nocase(section, "GamepadMap") || !text_equal_nocase(key, want)) return false;
    if (char* hash = std::strchr(value, '#')) *hash = 0;
    // A blank value means the defaults, not twelve unbound buttons. A fully unbound list is still
    // told apart, because its eleven commas remain.
    if (!trim_line(value)[0]) return true;
    int n = 0;
    for (char* field = value; field && n < SNES_PAD_ENTRIES; n++) {
      char* comma = std::strchr(field, ',');
      if (comma) *comma++ = 0;
      // An empty field between commas is copied as "", which unbinds that position; fields after
      // the twelfth are ignored.
      copy_bounded(out[n], SNES_PAD_ENTRY_SIZE, trim_line(field));
      field = comma;
    }
    return true;
  });
}

void snes_write_controls(int player_index, const SnesControls list) {
  const char* path = bindings_config_path();
  if (!path) return;
  char key[16], joined[kJoinedSize];
  controls_key(player_index, key, sizeof key);
  join(list, joined, sizeof joined);
  ini_set_key(path, "GamepadMap", key, joined);
}

void snes_reset_controls(int player_index) {
  // The defaults are written out as an explicit list; the key is not removed.
  SnesControls list;
  default_list(list);
  snes_write_controls(player_index, list);
}

void snes_pad_label(const char* entry, char* out, size_t size) {
  if (!out || !size) return;
  static const struct {
    const char* entry;
    const char* label;
  } kLabels[] = {{"", "(unbound)"},         {"DpadUp", "D-Pad Up"}, {"DpadDown", "D-Pad Down"},
                 {"DpadLeft", "D-Pad Left"}, {"DpadRight", "D-Pad Right"}, {"Back", "Back"},
                 {"Guide", "Guide"},         {"Start", "Start"},      {"L1", "L1"},
                 {"Lb", "L1"},               {"R1", "R1"},            {"Rb", "R1"},
                 {"L2", "L2"},               {"R2", "R2"},            {"L3", "L3"},
                 {"R3", "R3"}};
  // A null entry counts as unbound. Names absent from the table, such as "A" or "X", are shown as
  // they are written.
  const char* e = entry ? entry : "";
  for (const auto& l : kLabels)
    if (text_equal_nocase(e, l.entry)) {
      copy_bounded(out, size, l.label);
      return;
    }
  copy_bounded(out, size, e);
}

int snes_set_pad_bind(LauncherModel* m, int player_index, int button, int kind, int code, int direction) {
  if (!is_snes_model(m) || player_index < 0 || player_index > 7 || button < 0 || button >= SNES_PAD_ENTRIES)
    return 0;
  // Null means the input cannot be bound and nothing is changed, while "" is a valid request to
  // unbind. Among the axes only codes 4 and 5 are accepted, and only with a direction that is not
  // negative.
  const char* entry = nullptr;
  if (kind == INPUT_PAD_NONE)
    entry = "";
  else if (kind == INPUT_PAD_BUTTON && code >= 0 && code <= 14)
    entry = kButtonNames[code];
  else if (kind == INPUT_PAD_AXIS && direction >= 0 && (code == 4 || code == 5))
    entry = code == 4 ? "L2" : "R2";
  if (!entry) return 0;
  SnesControls list;
  snes_read_controls(player_index, list);
  // One pad button presses one console button: binding it here moves it
  // from the button that had it, which then shows as unbound.
  for (int other = 0; entry[0] && other < SNES_PAD_ENTRIES; ++other) {
    // List positions and model labels are numbered differently, hence the table. With the default
    // list, binding pad "A" to launcher button 4 (position 6) finds "A" at position 7, empties it
    // and marks launcher button 5 as unbound. Unbinding skips this loop, since other empty entries
    // are no conflict.
    char* held = list[kSnesButtonListPosition[other]];
    if (other == button || !same_pad_entry(trim_line(held), entry)) continue;
    held[0] = 0;
    snes_pad_label("", m->pad_labels[player_index][other], LAUNCHER_LABEL_SIZE);
  }
  copy_bounded(list[kSnesButtonListPosition[button]], SNES_PAD_ENTRY_SIZE, entry);
  snes_write_controls(player_index, list);
  snes_pad_label(entry, m->pad_labels[player_index][button], LAUNCHER_LABEL_SIZE);
  return 1;
}

int controller_profile_value(const char* guid, const char* key, char* out, size_t size) {
  if (!guid || !guid[0] || !key || !key[0] || !out || !size) return 0;
  // Cleared before the scan, so the caller gets an empty string when the key is not found.
  out[0] = 0;
  char section[kSectionSize];
  profile_section(guid, section);
  bool found = false;
  scan_config(true, [&](const char* sec, char* k, char* value) {
    if (!text_equal_nocase(sec, section) || !text_equal_nocase(k, key)) return false;
    copy_bounded(out, size, trim_line(value));
    found = true;
    return true;
  });
  // An empty value counts as absent; forgetting a profile relies on this.
  return found && out[0] ? 1 : 0;
}

int snes_has_controller_profile(const LauncherModel* m, int player) {
  if (!is_snes_model(m) || !valid_player(player)) return 0;
  const char* guid = m->settings.gamepad_guid[player - 1];
  // Either a list or a name makes a profile; a stored dead zone alone does not.
  char v[kJoinedSize];
  return controller_profile_value(guid, "Controls", v, sizeof v) || controller_profile_value(guid, "Name", v, sizeof v);
}

void snes_store_controller_profile(LauncherModel* m, int player) {
  if (!is_snes_model(m) || !valid_player(player)) return;
  const int p = player - 1;
  const char* guid = m->settings.gamepad_guid[p];
  if (!guid[0]) return;
  SnesControls list;
  // The list comes from the file, not from the model's labels, and defaults fill any gaps, so the
  // profile gets all twelve positions.
  snes_read_controls(p, list);
  char joined[kJoinedSize], dz[16];
  join(list, joined, sizeof joined);
  set_profile_key(guid, "Controls", joined);
  std::snprintf(dz, sizeof dz, "%d", clamp_deadzone(m->settings.dead_zone[p]));
  set_profile_key(guid, "Deadzone", dz);
  // With no device name in the model, a name already stored in the profile stays.
  if (m->player_device_name[p][0]) set_profile_key(guid, "Name", m->player_device_name[p]);
}

void snes_rename_controller(LauncherModel* m, int player, const char* name) {
  if (!is_snes_model(m) || !valid_player(player) || !name || !name[0]) return;
  const int p = player - 1;
  const char* guid = m->settings.gamepad_guid[p];
  if (!guid[0]) return;
  set_profile_key(guid, "Name", name);
  set_profile_key(guid, "NameCustom", "1");
  // The model takes the name at once, without waiting for the next pad assignment.
  set_device_name(m, p, name);
}

void snes_forget_controller_profile(LauncherModel* m, int player) {
  if (!is_snes_model(m) || !valid_player(player)) return;
  const char* guid = m->settings.gamepad_guid[player - 1];
  if (!guid[0]) return;
  // Keys are blanked, not removed. Readers treat blank as missing, so the profile no longer counts
  // as present; the player's own list in GamepadMap and the remembered GUID stay.
  set_profile_key(guid, "Controls", "");
  set_profile_key(guid, "Name", "");
  set_profile_key(guid, "NameCustom", "0");
  set_profile_key(guid, "Deadzone", "");
}

void snes_apply_controller_profile(LauncherModel* m, int player) {
  if (!is_snes_model(m) || !valid_player(player)) return;
  const int p = player - 1;
  char guid[sizeof m->settings.gamepad_guid[p]];
  copy_bounded(guid, sizeof guid, m->settings.gamepad_guid[p]);
  if (!guid[0]) return;
  char v[kJoinedSize];
  // The stored text is copied into GamepadMap unparsed. The buffer is reused for the later keys,
  // so each value must be consumed before the next lookup.
  if (controller_profile_value(guid, "Controls", v, sizeof v)) {
    char key[16];
    controls_key(p, key, sizeof key);
    if (const char* path = bindings_config_path()) ini_set_key(path, "GamepadMap", key, v);
  }
  // A dead zone the profile keeps (Save Profile stores the slider's) comes
  // back with it; without one the player's dead zone stays as it is.
  if (controller_profile_value(guid, "Deadzone", v, sizeof v))
    m->settings.dead_zone[p] = clamp_deadzone(std::strtol(v, nullptr, 10));
  if (controller_profile_value(guid, "Name", v, sizeof v)) set_device_name(m, p, v);
  // Comes last, when the file and the model already hold the profile's values.
  refresh_player_binding_texts(m, player);
}

void snes_assign_gamepads(LauncherModel* m, const GamepadInfo* list, int count) {
  if (!is_snes_model(m)) return;
  int n = m->player_slots > LAUNCHER_MAX_PLAYERS ? LAUNCHER_MAX_PLAYERS : m->player_slots;
  if (n <= 0) return;
  // With no list, every gamepad player ends up without a pad.
  if (!list) count = 0;
  LauncherSettings& s = m->settings;
  // Holds, for each player, an index into the pad list, or -1 for no pad yet.
  int assigned[LAUNCHER_MAX_PLAYERS];
  for (int& a : assigned) a = -1;
  auto held = [&](int entry) {
    for (int a : assigned)
      if (a == entry) return true;
    return false;
  };
  auto is_pad = [&](int p) { return launcher_source_takes_pad(s.input_source[p]); };
  auto own_model = [&](int p, int entry) { return std::strcmp(list[entry].guid, s.gamepad_guid[p]) == 0; };
  // Another pad player remembers this model and holds no pad of it yet.
  auto wanted_by_other = [&](int p, const char* guid) {
    // A player who already holds a pad of the remembered model stops waiting, which frees further
    // pads of that model for others.
    for (int o = 0; o < n; o++)
      if (o != p && is_pad(o) && std::strcmp(s.gamepad_guid[o], guid) == 0 &&
          (assigned[o] < 0 || !own_model(o, assigned[o])))
        return true;
    return false;
  };
  auto give = [&](int p, int entry) {
    assigned[p] = entry;
    // The setting is the id plus one so that 0 can mean no pad, while the model field holds the
    // plain id: id 3 is stored as 4 and 3.
    s.gamepad_device[p] = (int32_t)list[entry].id + 1;
    m->player_device_id[p] = (int32_t)list[entry].id;
  };
  // Keep what still fits: a remembered model's pad, then (for players who
  // remember none) a pad no other player is waiting for. A stand-in is not
  // kept: it is chosen again below, so a remembered pad that arrives late
  // takes its place and the stand-in goes back.
  for (int remembers = 1; remembers >= 0; remembers--)
    for (int p = 0; p < n; p++) {
      // Each pass handles one group. Players who remember a model go first, so their pads are
      // already held when the others try to keep theirs.
      if (!is_pad(p) || (s.gamepad_guid[p][0] != 0) != (remembers != 0)) continue;
      int keep = -1;
      for (int i = 0; s.gamepad_device[p] && i < count && keep < 0; i++)
        if ((int32_t)list[i].id == s.gamepad_device[p] - 1 && !held(i) &&
            (remembers ? own_model(p, i) : !wanted_by_other(p, list[i].guid)))
          keep = i;
      if (keep >= 0) {
        give(p, keep);
      } else {
        // Clearing is not final: the two loops below may still give this player a pad.
        s.gamepad_device[p] = 0;
        m->player_device_id[p] = 0;
      }
    }
  // A pad goes first to the player who remembers its model; a stand-in is
  // taken only among the pads no other player is waiting for. Neither
  // changes what the player's settings remember (GuidP<n>, the dead zone).
  for (int p = 0; p < n; p++) {
    if (!is_pad(p) || assigned[p] >= 0 || !s.gamepad_guid[p][0]) continue;
    // Players are served in order, so with two waiting for one model the lower number gets the
    // first free pad.
    for (int i = 0; i < count && assigned[p] < 0; i++)
      if (!held(i) && own_model(p, i)) give(p, i);
  }
  // Example: player 1 remembers model X, player 2 remembers none, and only a Y pad is connected,
  // so player 1 borrows Y. When X arrives, player 1 gets X above and Y goes to player 2 here.
  for (int p = 0; p < n; p++) {
    if (!is_pad(p) || assigned[p] >= 0) continue;
    for (int i = 0; i < count && assigned[p] < 0; i++)
      if (list[i].guid[0] && !held(i) && !wanted_by_other(p, list[i].guid)) give(p, i);
  }
  // Names: the name a profile gives the pad's model, else the pad's own,
  // numbered as the source menu numbers pads of one model.
  for (int p = 0; p < n; p++) {
    // Players on other input sources keep their device name. So does a player whose pad has
    // neither a profile name nor a name of its own.
    if (!is_pad(p)) continue;
    char name[64];
    if (assigned[p] < 0)
      set_device_name(m, p, "Gamepad");
    else if (controller_profile_value(list[assigned[p]].guid, "Name", name, sizeof name))
      set_device_name(m, p, name);
    else if (list[assigned[p]].name[0])
      set_device_name(m, p, gamepad_label(list, count, assigned[p], name, sizeof name));
  }
}

}  // extern "C"
