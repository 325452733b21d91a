/*
 * Keeps the launcher's hotkey labels and PlayStation shortcut keys in step with the [KeyMap]
 * section of the config file. Loading puts defaults into the model first and then lays the file's
 * rows over them, while each setter rewrites one row and updates the model itself, with no reload.
 * The labels are also working data: the two clash checks between hotkeys and play keys parse label
 * text back into chords, so they see only what was last loaded or set.
 */
#include "input/hotkeys.h"
#include "launcher/record/launcher_model.h"

#include <SDL3/SDL_keyboard.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/base/host_keys.h"
#include "host/base/text_util.h"
#include "input/ini_edit.h"
#include "input/key_names.h"
#include "input/host_keybinds.h"
#include "input/model.h"
#include "input/model_family.h"
#include "input/model_state.h"

namespace {

struct Hotkey {
  const char* key;
  const char* text;
};
// A position here is the hotkey's index everywhere: it selects the label in the model and the bit
// in key_taken_hotkeys, so reordering rows changes what an index means.
const Hotkey kHotkeys[INPUT_HOTKEY_COUNT] = {
    {"Fullscreen", "Alt+Return"}, {"Reset", "Ctrl+R"},       {"Pause", "Shift+P"},     {"PauseDimmed", "P"},
    {"Turbo", "Tab"},             {"WindowBigger", ""},      {"WindowSmaller", ""},    {"VolumeUp", "Keypad +"},
    {"VolumeDown", "Keypad -"},   {"DisplayPerf", "F"},      {"ToggleRenderer", "R"},  {"SolarBrighter", ""},
    {"SolarDimmer", ""},          {"SolarLive", ""},         {"Rewind", "F8"},         {"SaveStateMenu", "F7"},
    {"OpenLauncher", "Ctrl+L"},   {"TurboToggle", "F9"},     {"QuickSave", "F5"},      {"QuickLoad", "Shift+F5"},
    {"Screenshot", "PrintScreen"},
};
// These rows also stand in kHotkeys, so one line of the file can set both a label and a shortcut
// key. The order must match kShortcutDefaults.
const char* const kShortcutKeys[INPUT_PSX_SHORTCUTS] = {"Rewind", "SaveStateMenu", "Turbo", "TurboToggle"};
const int32_t kShortcutDefaults[INPUT_PSX_SHORTCUTS] = {65, 64, 43, 66}; // F8, F7, Tab, F9

// Clamped because the result bounds loops over the four-entry shortcut tables: a host count of 6
// gives 4, and -1 gives 0.
int psx_shortcuts(const LauncherModel* m) {
  if (!system_is_psx_family(m)) return 0;
  int n = m->host_shortcut_count;
  return n < 0 ? 0 : n > INPUT_PSX_SHORTCUTS ? INPUT_PSX_SHORTCUTS : n;
}

bool unbound_text(const char* v) {
  return !v[0] || text_equal_nocase(v, "None") || text_equal_nocase(v, "(unbound)");
}

// What the game binds of a [KeyMap] value: the value when every entry names
// a key, else the entries that do (the game leaves the others unbound).
std::string keys_bound(const char* row) {
  const std::string text = host_key_row_text(row);
  const char* value = text.c_str();
  std::string bound, entry;
  bool refused = false;
  // The terminating NUL ends an entry just as a comma does, so the last entry is handled before
  // the loop breaks.
  for (const char* p = value;; ++p) {
    if (*p && *p != ',') {
      entry += *p;
      continue;
    }
    uint32_t key = 0;
    uint16_t mods = 0;
    const int got = host_key_chord(entry.c_str(), &key, &mods);
    if (got == 1) bound += (bound.empty() ? "" : ",") + std::string(trim_line(entry.data()));
    refused = refused || got < 0;
    entry.clear();
    if (!*p) break;
  }
  // With nothing refused the text comes back whole, keeping its own spacing; the rebuilt list is
  // used only when an entry was refused.
  return refused ? bound : unbound_text(value) ? std::string() : std::string(value);
}

// Cuts the line up in place. The caller carries inside from line to line, so rows ahead of the
// first [KeyMap] header are ignored.
void apply_line(LauncherModel* m, char* line, bool* inside) {
  if (line[0] == '[') {
    char* name = line + 1;
    char* close = std::strchr(name, ']');
    size_t n = close ? (size_t)(close - name) : std::strlen(name);
    *inside = text_equal_nocase_n(name, n, "KeyMap") != 0;
    return;
  }
  char* eq = std::strchr(line, '=');
  if (!*inside || !eq) return;
  *eq = 0;
  char* key = trim_line(line);
  char* value = eq + 1;
  while (*value == ' ' || *value == '\t') ++value;
  // Cut before trimming, so the blanks in front of a trailing comment go too: "F5 # save" becomes
  // "F5".
  if (char* hash = std::strchr(value, '#')) *hash = 0;
  value = trim_line(value);
  for (int i = 0; i < INPUT_HOTKEY_COUNT; ++i) {
    if (!text_equal_nocase(key, kHotkeys[i].key)) continue;
    const std::string bound = keys_bound(value);
    input_set_label(m->hotkey_labels[i], bound.empty() ? "(unbound)" : bound.c_str());
    break;
  }
  for (int s = 0; s < psx_shortcuts(m); ++s) {
    if (!text_equal_nocase(key, kShortcutKeys[s])) continue;
    // A shortcut holds a single scancode, so a value with '+' or ',' is stored as 0, as is a name
    // SDL does not know.
    bool chord = std::strchr(value, '+') || std::strchr(value, ',');
    m->settings.assist_keys[s] = chord ? 0 : (int32_t)SDL_GetScancodeFromName(value);
  }
}

// Each entry of a hotkey's label ("p, F3") in turn, until f returns true.
template <class F>
void for_each_entry(const char* label, F f) {
  // The callback gets a scratch copy it may trim in place. An empty label still yields one call,
  // with an empty entry.
  std::string entry;
  for (const char* p = label;; ++p) {
    if (*p && *p != ',') {
      entry += *p;
      continue;
    }
    if (f(entry) || !*p) return;
    entry.clear();
  }
}

}  // namespace

extern "C" {

const char* hotkey_config_key(int index) {
  return index >= 0 && index < INPUT_HOTKEY_COUNT ? kHotkeys[index].key : nullptr;
}

const char* hotkey_default_text(int index) {
  return index >= 0 && index < INPUT_HOTKEY_COUNT ? kHotkeys[index].text : nullptr;
}

// Key 0, or a key without a name, unbinds the hotkey: the file then says "None" and the label
// "(unbound)".
void set_hotkey(LauncherModel* m, int index, uint32_t key, uint32_t mods) {
  if (!m || index < 0 || index >= INPUT_HOTKEY_COUNT) return;
  char text[96] = "";
  bool bound = false;
  if (key != 0) {
    std::string chord;
    // Each mask covers the left and right modifier, and other bits such as Caps Lock are ignored.
    // Mods 0x41 (left Ctrl and left Shift) give the prefix "Ctrl+Shift+".
    if (mods & 0xC0u) chord += "Ctrl+";
    if (mods & 0x300u) chord += "Alt+";
    if (mods & 0x3u) chord += "Shift+";
    const std::string name = input_hotkey_key_text(key);
    if (!name.empty()) {
      chord += name;
      copy_bounded(text, 64, chord.c_str());
      bound = true;
    }
  }
  ini_set_key(bindings_config_path(), "KeyMap", kHotkeys[index].key, bound ? text : "None");
  input_set_label(m->hotkey_labels[index], bound ? text : "(unbound)");
}

int hotkeys_free_play_key(LauncherModel* m, int32_t scancode) {
  const uint32_t at = m && scancode > 0 ? host_key_of_place(scancode) : 0;
  if (!at) return 0;
  int moved = 0;
  for (int i = 0; i < INPUT_HOTKEY_COUNT; ++i) {
    std::string kept;
    bool hit = false;
    // Visits every entry, so a key listed twice is removed twice. With P taken, "p, F3" keeps
    // "F3", while a chord such as "Shift+P" stays because its modifier sets it apart.
    for_each_entry(m->hotkey_labels[i], [&](std::string& entry) {
      uint32_t key = 0;
      uint16_t mods = 0;
      if (host_key_chord(entry.c_str(), &key, &mods) == 1 && mods == 0 && key == at)
        hit = true;
      else if (!unbound_text(trim_line(entry.data())))
        kept += (kept.empty() ? "" : ",") + std::string(trim_line(entry.data()));
      return false;
    });
    if (!hit) continue;
    ini_set_key(bindings_config_path(), "KeyMap", kHotkeys[i].key, kept.empty() ? "None" : kept.c_str());
    input_set_label(m->hotkey_labels[i], kept.empty() ? "(unbound)" : kept.c_str());
    std::fprintf(stderr, "[launcher] The key '%s' now plays a button; the hotkey %s no longer has it\n",
                 input_hotkey_key_text(at).c_str(), kHotkeys[i].key);
    // Bits add up over calls; nothing here clears them.
    m->key_taken_hotkeys |= 1u << i;
    input_set_label(m->key_taken_name, input_hotkey_key_text(at).c_str());
    ++moved;
  }
  return moved;
}

int hotkey_play_key_owner(const LauncherModel* m, int index, int* button) {
  if (!m || index < 0 || index >= INPUT_HOTKEY_COUNT) return 0;
  const InputFamilyOps* family = input_family_ops(m);
  if (family != &kInputKeybindsFamily && family != &kInputSnesFamily && family != &kInputGbaFamily) return 0;
  int count = 0;
  // Maps the family's button index to a slot of the keybinds table; the index, not the slot, is
  // what *button receives.
  const int* slots = system_button_codes(m, &count);
  int owner = 0;
  for_each_entry(m->hotkey_labels[index], [&](std::string& entry) {
    uint32_t key = 0;
    uint16_t mods = 0;
    if (host_key_chord(entry.c_str(), &key, &mods) != 1 || mods != 0) return false;
    // The table bound matters because host_keybinds_slot answers for player 1 when the number is
    // out of range.
    for (int player = 1; player <= HOST_KEYBINDS_PLAYERS && player <= LAUNCHER_MAX_PLAYERS; ++player) {
      const int source = m->settings.input_source[player - 1];
      if (source != LAUNCHER_SOURCE_KEYBOARD && source != LAUNCHER_SOURCE_KEYBOARD_GAMEPAD) continue;
      for (int b = 0; b < count; ++b) {
        const int32_t sc = host_keybinds_slot(player, slots[b]);
        // Codes from INPUT_KEY_MOUSE1 up are left out before the place is turned into a key, the
        // form in which chords are compared.
        if (sc > 0 && sc < INPUT_KEY_MOUSE1 && host_key_of_place(sc) == key) {
          if (button) *button = b;
          owner = player;
          return true;
        }
      }
    }
    return false;
  });
  return owner;
}

// The file gets the scancode's SDL name, which apply_line turns back into a scancode on the next
// load; a code without a name is written as "None".
void set_psx_shortcut_key(LauncherModel* m, int index, int32_t scancode) {
  if (!m || !system_is_psx_family(m) || index < 0 || index >= INPUT_PSX_SHORTCUTS || index >= m->host_shortcut_count)
    return;
  const char* name = scancode > 0 ? SDL_GetScancodeName((SDL_Scancode)scancode) : nullptr;
  ini_set_key(bindings_config_path(), "KeyMap", kShortcutKeys[index], name && name[0] ? name : "None");
  m->settings.assist_keys[index] = scancode;
}

void hotkeys_load(LauncherModel* m) {
  if (!m) return;
  for (int i = 0; i < INPUT_HOTKEY_COUNT; ++i) {
    // A host's own defaults: what its game binds for a missing line.
    const char* text = m->hotkey_defaults && m->hotkey_defaults[i] ? m->hotkey_defaults[i] : kHotkeys[i].text;
    // An empty default stays an empty label, while "None" is shown as "(unbound)".
    input_set_label(m->hotkey_labels[i], text[0] && unbound_text(text) ? "(unbound)" : text);
  }
  for (int s = 0; s < psx_shortcuts(m); ++s) {
    m->settings.assist_keys[s] = kShortcutDefaults[s];
    m->host_shortcut_default_keys[s] = kShortcutDefaults[s];
  }
  size_t length = 0;
  char* text = read_text_file(bindings_config_path(), &length);
  // An unreadable file leaves the defaults set above in force.
  if (!text) return;
  bool inside = false;
  // Lines are split inside the buffer. The byte-order mark is skipped first, or a [KeyMap] header
  // on the first line would not be recognised.
  for (char* line = text + utf8_bom_length(text, length); line;) {
    char* next = std::strchr(line, '\n');
    if (next) *next++ = 0;
    char* t = trim_line(line);
    if (t[0] && t[0] != '#') apply_line(m, t, &inside);
    line = next;
  }
  std::free(text);
}

}  // extern "C"
