#include "host/config/host_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstddef>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/base/declined_folder_note.h"
#include "host/base/game_descriptor.h"
#include "host/base/host_keys.h"
#include "host/base/host_log.h"
#include "host/base/host_paths.h"
#include "host/base/terminal.h"
#include "host/base/text_util.h"
#include "host/base/write_failure.h"
#include "host/config/binding_notes.h"
#include "host/config/config_scan.h"
#include "host/config/keybinds.h"
#include "host/config/player_sources.h"
#include "host/config/setting_ranges.h"
#include "runtime/file/regular_file.h"
#include "runtime/file/user_file.h"
#include "runtime/file/user_folder.h"

HostSettings g_host_settings;
bool g_settings_changed = false;

namespace {

// ---- Feature switches and flags -------------------------------------------

bool g_save_menu_pad = false;
bool g_function_keys = false;
bool g_launcher_shortcut = false;
bool g_game_menu_shortcut = false;
int32_t g_player_count = 2;
int32_t g_game_actions = 0;
bool g_rewind_settings = false;
const char* g_default_text = nullptr;
bool g_volume_migrated = false;
bool g_deadzone_migrated = false;
std::string g_config_path;
bool g_config_path_set = false;

const ExtraConfigBinding* g_extra = nullptr;
int g_extra_count = 0;

// ---- Action rows -----------------------------------------------------------

struct ActionRow {
  const char* name;
  int first;
  int count;
};
const ActionRow kRows[] = {
    {"Null", 0, 65535},        {"Controls", 1, 12},       {"ControlsP2", 13, 12},
    {"ControlsP3", 81, 12},    {"ControlsP4", 93, 12},    {"ControlsP5", 105, 12},
    {"ControlsP6", 117, 12},   {"ControlsP7", 129, 12},   {"ControlsP8", 141, 12},
    {"Load", 25, 20},          {"Save", 45, 20},          {"Fullscreen", 65, 1},
    {"Reset", 66, 1},          {"Pause", 67, 1},          {"PauseDimmed", 68, 1},
    {"Turbo", 69, 1},          {"WindowBigger", 70, 1},   {"WindowSmaller", 71, 1},
    {"VolumeUp", 75, 1},       {"VolumeDown", 76, 1},     {"DisplayPerf", 72, 1},
    {"ToggleRenderer", 73, 1}, {"ToggleWidescreen", 74, 1}, {"SaveStateMenu", 77, 1},
    {"Rewind", 78, 1},         {"Screenshot", 79, 1},     {"OpenLauncher", 80, 1},
    {"ToggleVSync", 153, 1},   {"ToggleFrameBlend", 154, 1}, {"ToggleRunAhead", 155, 1},
    {"PresentationDebug", 156, 1}, {"PresentationStepForward", 157, 1},
    {"PresentationStepBack", 158, 1}, {"GameMenu", 159, 1},
};
constexpr int kRowCount = (int)(sizeof kRows / sizeof kRows[0]);
enum { ROW_NULL = 0, ROW_CONTROLS = 1, ROW_CONTROLS_P8 = 8, ROW_LOAD = 9, ROW_SAVE = 10 };

constexpr int ACTION_VOLUME_UP = 75, ACTION_VOLUME_DOWN = 76;
constexpr int ACTION_SAVE_STATE_MENU = 77, ACTION_REWIND = 78;

bool g_key_row_given[kRowCount];
bool g_pad_row_given[kRowCount];
bool g_pad_player_given[HOST_MAX_PLAYERS];
// Which EnableGamepad<n> the files named: that switch gives the source of a
// player whose SourceP<n> they do not name.
bool g_gamepad_switch_given[HOST_MAX_PLAYERS];

// The key lines of the default text (the one a first start writes) with
// their section index; defined with the reader's sections below.
struct DefaultLine {
  int section;
  std::string key, value;
};
std::vector<DefaultLine> default_lines();

int find_row(const char* name) {
  for (int i = 0; i < kRowCount; ++i)
    if (equal_nocase(kRows[i].name, name)) return i;
  return -1;
}

// ---- Key table --------------------------------------------------------------

struct KeyEntry {
  uint16_t code;
  uint16_t action;
  int32_t next;
  uint8_t default_player;  // 1-8: a key of that player's default Controls row
};
constexpr int kBuckets = 255;
std::vector<KeyEntry> g_keys;
int32_t g_key_heads[kBuckets];

void key_table_clear() {
  g_keys.clear();
  g_keys.shrink_to_fit();
  for (int32_t& h : g_key_heads) h = -1;
}

KeyEntry* key_find(uint16_t code) {
  for (int32_t i = g_key_heads[code % kBuckets]; i >= 0; i = g_keys[(size_t)i].next)
    if (g_keys[(size_t)i].code == code) return &g_keys[(size_t)i];
  return nullptr;
}

bool is_menu_action(int a) { return a == ACTION_SAVE_STATE_MENU || a == ACTION_REWIND; }
bool is_slot_action(int a) { return a >= 25 && a <= 64; }

void key_bind(uint16_t code, int action, const char* text, bool report, uint8_t default_player) {
  if (KeyEntry* e = key_find(code)) {
    if (is_menu_action(e->action) && is_slot_action(action)) return;
    if (is_slot_action(e->action) && is_menu_action(action)) {
      e->action = (uint16_t)action;
      return;
    }
    if (report) binding_note(BINDING_NOTES_KEYMAP, true, "Duplicate key: '%s'", text);
    return;
  }
  if (g_keys.size() == g_keys.capacity()) {
    if (g_keys.size() + 256 > 10000) host_fatal("Too many keys");
    g_keys.reserve(g_keys.size() + 256);
  }
  int32_t b = code % kBuckets;
  g_keys.push_back(KeyEntry{code, (uint16_t)action, g_key_heads[b], default_player});
  g_key_heads[b] = (int32_t)g_keys.size() - 1;
}

// Parses one key entry; 0 for a skipped entry, -1 for an unknown name.
int parse_key_entry(const char* entry, uint16_t* code_out) {
  uint32_t key = 0;
  uint16_t mods = 0;
  const int got = host_key_chord(entry, &key, &mods);
  if (got == 1) *code_out = (uint16_t)((key & 0x1FF) | ((key & HOST_KEY_SCANCODE_MASK) ? 0x200 : 0) | mods);
  return got;
}

uint16_t key_code_of(const char* name) {
  uint16_t c = 0;
  return parse_key_entry(name, &c) == 1 ? c : 0;
}

// The reader's note of a refused value (defined with the value parsing).
void note_value(const char* why, const char* used_fmt, ...) __attribute__((format(printf, 2, 3)));

std::string trimmed(const char* text) {
  std::string t(text);
  t.erase(0, t.find_first_not_of(" \t"));
  t.erase(t.find_last_not_of(" \t") + 1);
  return t;
}

void bind_key_row(int row, const char* value, bool from_file) {
  const ActionRow& r = kRows[row];
  std::string v = host_key_row_text(value);
  char* cursor = v.data();
  int n = 0;
  // A name that is no key binds nothing; the file's line then says which
  // and what the row binds without it.
  std::string unknown, bound;
  while (cursor) {
    char* entry = split_at_char(&cursor, ',');
    int index = n++;
    if (r.count != 65535 && r.count > 1 && index >= r.count) continue;
    int action = row == ROW_NULL ? 0 : r.count == 1 ? r.first : r.first + index;
    uint16_t code = 0;
    int got = parse_key_entry(entry, &code);
    if (got < 0) {
      if (!from_file) binding_note(BINDING_NOTES_KEYMAP, true, "Unknown key: '%s'", entry);
      unknown += (unknown.empty() ? "'" : ", '") + trimmed(entry) + "'";
      continue;
    }
    if (got == 0) continue;
    bound += (bound.empty() ? "" : ",") + trimmed(entry);
    if (from_file) {
      if (g_function_keys && row == ROW_LOAD && index == 6 && code == key_code_of("F7")) code = key_code_of("F11");
      if (g_function_keys && row == ROW_LOAD && index == 7 && code == key_code_of("F8")) code = key_code_of("F12");
      if (action == ACTION_VOLUME_UP && code == key_code_of("Shift+=")) {
        code = key_code_of("Keypad +");
        g_volume_migrated = true;
      }
      if (action == ACTION_VOLUME_DOWN && code == key_code_of("Shift+-")) {
        code = key_code_of("Keypad -");
        g_volume_migrated = true;
      }
    }
    const bool player_row = row >= ROW_CONTROLS && row <= ROW_CONTROLS_P8;
    key_bind(code, action, entry, from_file, !from_file && player_row ? (uint8_t)(row - ROW_CONTROLS + 1) : 0);
  }
  if (from_file && !unknown.empty())
    note_value(("no key named " + unknown).c_str(), "%s", bound.empty() ? "none" : bound.c_str());
}

struct DefaultKeys {
  const char* row;
  const char* keys;
};

// The keys of the rows the default text does not name.
std::vector<DefaultKeys> built_in_default_keys() {
  const char* load_keys = g_function_keys ? "F1,F2,F3,F4,F5,F6,F11,F12,F9,F10" : "F1,F2,F3,F4,F5,F6,F7,F8,F9,F10";
  return {
      {"Controls", "Up,Down,Left,Right,Right Shift,Return,x,z,s,a,c,v"},
      {"Load", load_keys},
      {"Save", "Shift+F1,Shift+F2,Shift+F3,Shift+F4,Shift+F5,Shift+F6,Shift+F7,Shift+F8,Shift+F9,Shift+F10"},
      {"Fullscreen", "Alt+Return"},
      {"Reset", "Ctrl+r"},
      {"Pause", "Shift+p"},
      {"PauseDimmed", "p"},
      {"Turbo", "Tab"},
      {"DisplayPerf", "f"},
      {"ToggleRenderer", "r"},
      {"ToggleWidescreen", "Alt+w"},
      {"VolumeUp", "Keypad +"},
      {"VolumeDown", "Keypad -"},
      {"SaveStateMenu", g_function_keys ? "F7" : "F11"},
      {"Rewind", g_function_keys ? "F8" : "F12"},
      {"Screenshot", "PrintScreen"},
      {"OpenLauncher", g_launcher_shortcut ? "Ctrl+l" : ""},
      {"GameMenu", g_game_menu_shortcut ? "Ctrl+m" : ""},
  };
}

// Every [KeyMap] row the files did not name gets the row of the default
// text, so a missing row binds what a first start writes; rows the default
// text leaves out get the built-in keys.
void bind_default_keys() {
  bool done[kRowCount] = {};
  for (const DefaultLine& l : default_lines()) {
    const int row = l.section == CONFIG_SECTION_KEYMAP ? find_row(l.key.c_str()) : -1;
    if (row < 0 || g_key_row_given[row] || done[row]) continue;
    done[row] = true;
    bind_key_row(row, l.value.c_str(), false);
  }
  for (const DefaultKeys& d : built_in_default_keys()) {
    int row = find_row(d.row);
    if (row < 0 || g_key_row_given[row] || done[row] || !d.keys[0]) continue;
    bind_key_row(row, d.keys, false);
  }
}

// ---- Pad tables -------------------------------------------------------------

constexpr int kPadSlots = 17;
struct PadEntry {
  uint32_t held;
  uint16_t action;
  uint16_t next;
};
constexpr uint16_t kNoEntry = 0xFFFF;
std::vector<PadEntry> g_pads;
uint16_t g_pad_heads[HOST_MAX_PLAYERS][kPadSlots];

void pad_tables_clear() {
  g_pads.clear();
  g_pads.shrink_to_fit();
  for (auto& p : g_pad_heads)
    for (uint16_t& h : p) h = kNoEntry;
}

void pad_bind(int player, int button, uint32_t held, int action) {
  if (g_pads.size() == g_pads.capacity()) {
    if (g_pads.size() + 64 > 1000) host_fatal("Too many joypad keys");
    g_pads.reserve(g_pads.size() + 64);
  }
  int weight = __builtin_popcount(held);
  uint16_t idx = (uint16_t)g_pads.size();
  g_pads.push_back(PadEntry{held, (uint16_t)action, kNoEntry});
  uint16_t* link = &g_pad_heads[player][button];
  while (*link != kNoEntry && __builtin_popcount(g_pads[*link].held) > weight) link = &g_pads[*link].next;
  g_pads[idx].next = *link;
  *link = idx;
}

struct PadName {
  const char* name;
  int button;
};
const PadName kPadNames[] = {
    {"Back", 4},      {"Guide", 5},      {"Start", 6},     {"L3", 7},     {"R3", 8},
    {"L1", 9},        {"R1", 10},        {"DpadUp", 11},   {"DpadDown", 12}, {"DpadLeft", 13},
    {"DpadRight", 14}, {"L2", 15},       {"R2", 16},       {"Lb", 9},     {"Rb", 10},
    {"A", 0},         {"B", 1},          {"X", 2},         {"Y", 3},
};

bool parse_pad_entry(const char* entry, int* button, uint32_t* held) {
  std::string e(entry);
  char* cursor = e.data();
  *held = 0;
  int last = -1;
  while (cursor) {
    char* tok = split_at_char(&cursor, '+');
    size_t n = std::strlen(tok);
    while (n > 0 && (tok[n - 1] == ' ' || tok[n - 1] == '\t')) tok[--n] = 0;
    int found = -1;
    for (const PadName& p : kPadNames)
      if (prefix_nocase(tok, p.name)) {
        found = p.button;
        break;
      }
    if (found < 0) return false;
    if (last >= 0) *held |= 1u << last;
    last = found;
  }
  *button = last;
  return last >= 0;
}

bool is_player_row(int row) { return row >= ROW_CONTROLS && row <= ROW_CONTROLS_P8; }

// from_file marks the row (and a Controls row's player) as given.
void bind_pad_row(int row, const char* value, bool from_file = true) {
  const ActionRow& r = kRows[row];
  int player = row >= ROW_CONTROLS && row <= ROW_CONTROLS_P8 ? row - ROW_CONTROLS : 0;
  if (from_file && row >= ROW_CONTROLS && row <= ROW_CONTROLS_P8) g_pad_player_given[player] = true;
  if (from_file) g_pad_row_given[row] = true;
  std::string v(value);
  char* cursor = v.data();
  int n = 0;
  // A pad button named twice in a player's row presses the button named
  // later only (its entry is looked up first); the reader says so.
  struct Seen {
    int button;
    uint32_t held;
    int index;
  } seen[12];
  int seen_count = 0;
  static const char* const kButtonNames[12] = {"Up", "Down", "Left", "Right", "Select", "Start",
                                               "A",  "B",    "X",    "Y",     "L",      "R"};
  std::string unknown, bound;  // as the key rows: the file's line says which
  while (cursor) {
    char* entry = split_at_char(&cursor, ',');
    int index = n++;
    if (r.count != 65535 && index >= r.count) continue;
    size_t len = std::strlen(entry);
    while (len > 0 && (entry[len - 1] == ' ' || entry[len - 1] == '\t')) entry[--len] = 0;
    if (!entry[0]) continue;
    int button = 0;
    uint32_t held = 0;
    if (!parse_pad_entry(entry, &button, &held)) {
      if (!from_file) binding_note(BINDING_NOTES_PADMAP, true, "Unknown gamepad button: '%s'", entry);
      unknown += (unknown.empty() ? "'" : ", '") + trimmed(entry) + "'";
      continue;
    }
    bound += (bound.empty() ? "" : ",") + trimmed(entry);
    int action = row == ROW_NULL ? 0 : r.first + index;
    if (from_file && is_player_row(row) && index < 12) {
      for (int k = 0; k < seen_count; ++k)
        if (seen[k].button == button && seen[k].held == held)
          binding_note(BINDING_NOTES_PADMAP, true,
                       "[GamepadMap] %s: pad button '%s' is bound to both %s and %s; it presses %s only", r.name, entry,
                       kButtonNames[seen[k].index], kButtonNames[index], kButtonNames[index]);
      seen[seen_count++] = Seen{button, held, index};
    }
    pad_bind(player, button, held, action);
  }
  if (from_file && !unknown.empty())
    note_value(("no gamepad button named " + unknown).c_str(), "%s", bound.empty() ? "none" : bound.c_str());
}

// As the keys: the default text's [GamepadMap] rows for the rows (and the
// players' Controls rows) the files did not name, then the built-in pads.
void bind_default_pads() {
  static const int kDefault[12] = {11, 12, 13, 14, 4, 6, 1, 0, 3, 2, 9, 10};
  bool done[kRowCount] = {};
  for (const DefaultLine& l : default_lines()) {
    const int row = l.section == CONFIG_SECTION_GAMEPADMAP ? find_row(l.key.c_str()) : -1;
    if (row < 0 || done[row] || g_pad_row_given[row]) continue;
    if (is_player_row(row) && (row - ROW_CONTROLS >= g_player_count || g_pad_player_given[row - ROW_CONTROLS]))
      continue;
    done[row] = true;
    bind_pad_row(row, l.value.c_str(), false);
  }
  for (int p = 0; p < g_player_count && p < HOST_MAX_PLAYERS; ++p) {
    if (g_pad_player_given[p] || done[ROW_CONTROLS + p]) continue;
    const ActionRow& r = kRows[ROW_CONTROLS + p];
    for (int i = 0; i < 12; ++i) pad_bind(p, kDefault[i], 0, r.first + i);
  }
}

// ---- Value parsing ------------------------------------------------------------

// What a numeric value that was refused or changed is replaced by: set by the
// key's parser, printed by the reader with the file, the line and the key,
// "... = '<value>' (<why>); using <value used>".
// Whole texts: a row of unknown names is named in full.
struct ValueNote {
  bool set = false;
  std::string why;
  std::string used;
} g_note;

void note_value(const char* why, const char* used_fmt, ...) {
  std::string reason(why);  // why may be the note's own text
  va_list ap;
  va_start(ap, used_fmt);
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, used_fmt, ap);
  va_end(ap);
  std::string used(n > 0 ? (size_t)n : 0, '\0');
  if (n > 0) std::vsnprintf(used.data(), used.size() + 1, used_fmt, again);
  va_end(again);
  g_note.set = true;
  g_note.why = std::move(reason);
  g_note.used = std::move(used);
}

// A whole decimal number, blanks after it allowed (and a ';' comment where
// the key allows one). Beyond the long range it reads as that range's end,
// which every range check below then catches.
bool read_number(const char* v, long* out, bool semicolon_comment = false) {
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  if (end == v) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end && !(semicolon_comment && *end == ';')) return false;
  *out = n;
  return true;
}

// A number in lo..hi. Outside it the nearest bound is taken (clamp) or the
// value is refused; not a number is refused. A refused value leaves the
// setting as it was.
bool parse_int_in(const char* v, long lo, long hi, bool clamp, int32_t* out) {
  long n = 0;
  if (!read_number(v, &n)) {
    note_value("not a number", "%d", *out);
    return false;
  }
  if (n < lo || n > hi) {
    if (clamp) *out = (int32_t)(n < lo ? lo : hi);
    char why[48];
    std::snprintf(why, sizeof why, "out of range: %ld to %ld", lo, hi);
    note_value(why, "%d", *out);
    return clamp;
  }
  *out = (int32_t)n;
  return true;
}
bool parse_int_clamped(const char* v, long lo, long hi, int32_t* out) { return parse_int_in(v, lo, hi, true, out); }
bool parse_int_checked(const char* v, long lo, long hi, int32_t* out) { return parse_int_in(v, lo, hi, false, out); }

// Any number (a setting whose every value means something).
bool parse_int(const char* v, int32_t* out) { return parse_int_clamped(v, INT32_MIN, INT32_MAX, out); }

const char* section_name(int section) {
  static const char* const kNames[] = {"KeyMap",     "Graphics", "Sound",      "General",
                                       "Features",   "GamepadMap", "Netplay",  "Controller",
                                       "Controller", "Video",    "Rewind",     "Diagnostics"};
  return section >= 0 && section < (int)(sizeof kNames / sizeof kNames[0]) ? kNames[section] : "";
}

// A number of the shared table's key (setting_ranges.h): a value outside its
// range reads as that table says, as it does in the launcher.
bool parse_shared(const char* section, const char* key, const char* v, int32_t* out) {
  const SettingRange* r = setting_range_find(section, key);
  long n = 0;
  if (!r || !read_number(v, &n)) {
    note_value("not a number", "%d", *out);
    return false;
  }
  char why[48];
  if (setting_range_take(r, n, out, why, sizeof why)) return true;
  note_value(why, "%d", *out);
  return r->outside != SETTING_KEEP;
}

bool parse_pad_code(const char* v, bool allow_minus_one, int32_t* out) {
  long n = 0;
  if (!read_number(v, &n, true)) {
    note_value("not a number", "%d", *out);
    return false;
  }
  if (n == -1 && allow_minus_one) {
    *out = 0;
    return true;
  }
  if (n < 0 || (n >= 33 && n <= 99) || (n >= 112 && n <= 1000) || n > 0x7FFFFFFFL) {
    note_value("not a pad code: 1-32, 100-111 or 1001 and above", "%d", *out);
    return false;
  }
  *out = (int32_t)n;
  return true;
}

bool parse_text(const char* v, char* out, size_t cap) {
  size_t n = std::strlen(v);
  if (n >= cap) {
    char why[48];
    std::snprintf(why, sizeof why, "longer than %zu bytes", cap - 1);
    note_value(why, "'%.40s'", out);
    return false;
  }
  std::memcpy(out, v, n + 1);
  return true;
}

bool parse_bool(const char* v, bool* out) {
  if (parse_bool_word(v, out)) return true;
  note_value("not 1, 0, true, false, yes, no, on or off", "%d", *out ? 1 : 0);
  return false;
}

// ---- The keys ------------------------------------------------------------------

// How a key's value is read, stored and written when it has no parser or
// writer of its own.
enum class Type : uint8_t {
  boolean,      // a boolean word; written 1 or 0
  number,       // int32 in the key's range; written "%d"
  text,         // up to the field's size; written as it is
  pad_code,     // a pad code
  pad_or_none,  // a pad code, or -1 for none
  constant,     // no field: written as the default text (the [KeyMap] migration rows)
};
// What a number outside the range does: any has none, shared is the shared
// table's row of the key (setting_ranges.h).
enum class Range : uint8_t { any, shared };
// When a written key is written; otherwise its row is kept as the file has it.
enum class Shown : uint8_t { always, player, game_action, save_menu_pad, rewind, volume_migrated };

struct ConfigKey;
using KeyParse = bool (*)(const ConfigKey& k, int slot, const char* value);
using KeyWrite = void (*)(const ConfigKey& k, int slot, const HostSettings& s, char* out, size_t size);

// One key of config.ini, or a run of numbered keys ("SourceP%d") with one
// field each. written is the key's place among the writer's rows (0: never
// written); numbered keys take every step-th place from there.
struct ConfigKey {
  int section;
  const char* key;
  Type type;
  Range range;
  int32_t lo, hi;
  size_t offset, size;  // the field of the first numbered key; size per key
  int32_t def;
  const char* def_text;
  uint8_t written;
  uint8_t first = 0, count = 1, step = 1;  // numbered keys: slots first .. first + count - 1
  Shown shown = Shown::always;
  KeyParse parse = nullptr;
  KeyWrite write = nullptr;

  constexpr ConfigKey numbered(uint8_t from, uint8_t n, uint8_t every) const {
    ConfigKey k = *this;
    k.first = from;
    k.count = n;
    k.step = every;
    return k;
  }
  constexpr ConfigKey when(Shown s) const {
    ConfigKey k = *this;
    k.shown = s;
    return k;
  }
  constexpr ConfigKey read_by(KeyParse p) const {
    ConfigKey k = *this;
    k.parse = p;
    return k;
  }
  constexpr ConfigKey written_by(KeyWrite w) const {
    ConfigKey k = *this;
    k.write = w;
    return k;
  }
};

#define FIELD(m) offsetof(HostSettings, m), sizeof(HostSettings::m)
#define FIELDS(m) offsetof(HostSettings, m), sizeof(HostSettings::m[0])

constexpr ConfigKey boolean(int section, const char* key, size_t offset, size_t size, bool def, uint8_t written) {
  return {section, key, Type::boolean, Range::any, 0, 0, offset, size, def ? 1 : 0, nullptr, written};
}
constexpr ConfigKey number(int section, const char* key, size_t offset, size_t size, Range range, int32_t lo,
                           int32_t hi, int32_t def, uint8_t written) {
  return {section, key, Type::number, range, lo, hi, offset, size, def, nullptr, written};
}
constexpr ConfigKey any_number(int section, const char* key, size_t offset, size_t size, int32_t def,
                               uint8_t written) {
  return number(section, key, offset, size, Range::any, INT32_MIN, INT32_MAX, def, written);
}
// A number whose range is the shared table's.
constexpr ConfigKey ranged(int section, const char* key, size_t offset, size_t size, int32_t def, uint8_t written) {
  return number(section, key, offset, size, Range::shared, 0, 0, def, written);
}
constexpr ConfigKey text(int section, const char* key, size_t offset, size_t size, const char* def,
                         uint8_t written) {
  return {section, key, Type::text, Range::any, 0, 0, offset, size, 0, def, written};
}
constexpr ConfigKey pad(int section, const char* key, size_t offset, size_t size, Type type, uint8_t written) {
  return {section, key, type, Range::any, 0, 0, offset, size, 0, nullptr, written};
}
constexpr ConfigKey constant(int section, const char* key, const char* value, uint8_t written) {
  return {section, key, Type::constant, Range::any, 0, 0, 0, 0, 0, value, written};
}

template <typename T>
T* field_of(const ConfigKey& k, int slot, HostSettings& s = g_host_settings) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(&s) + k.offset + (size_t)slot * k.size);
}
template <typename T>
const T* field_of(const ConfigKey& k, int slot, const HostSettings& s) {
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(&s) + k.offset + (size_t)slot * k.size);
}

// Keys read and written their own way.

bool read_window_size(const ConfigKey&, int, const char* v) {
  HostSettings& s = g_host_settings;
  if (equal_nocase(v, "Auto")) {
    s.window_width = s.window_height = 0;
    return true;
  }
  const char* x = std::strchr(v, 'x');
  std::string w = x ? std::string(v, (size_t)(x - v)) : std::string();
  while (!w.empty() && (w.back() == ' ' || w.back() == '\t')) w.pop_back();
  const char* h = x ? x + 1 : "";
  while (*h == ' ' || *h == '\t') ++h;
  long nw = 0, nh = 0;
  if (!x || !read_number(w.c_str(), &nw) || !read_number(h, &nh)) {
    if (s.window_width && s.window_height)
      note_value("not WIDTHxHEIGHT or Auto", "%dx%d", s.window_width, s.window_height);
    else
      note_value("not WIDTHxHEIGHT or Auto", "Auto");
    return false;
  }
  // The widest displays made are 8K (8192 at most on a side); beyond that a
  // window only costs memory for pixels nobody sees.
  constexpr long kMaxSide = 8192;
  const bool clamped = nw < 0 || nw > kMaxSide || nh < 0 || nh > kMaxSide;
  s.window_width = (int32_t)(nw < 0 ? 0 : nw > kMaxSide ? kMaxSide : nw);
  s.window_height = (int32_t)(nh < 0 ? 0 : nh > kMaxSide ? kMaxSide : nh);
  if (clamped) note_value("out of range: 0 to 8192 each", "%dx%d", s.window_width, s.window_height);
  return true;
}

// 0 leaves the scale unset (3 at start-up, as a new config.ini has it);
// other numbers are 1 to 10.
bool read_window_scale(const ConfigKey&, int, const char* v) {
  HostSettings& s = g_host_settings;
  long n = 0;
  if (read_number(v, &n) && n == 0) {
    s.window_scale = 0;
    return true;
  }
  const bool ok = parse_shared("Graphics", "WindowScale", v, &s.window_scale);
  // An unset scale (0) is shown as the scale it stands for.
  if (g_note.set && s.window_scale == 0) note_value(g_note.why.c_str(), "%d", settings_window_scale(&s));
  return ok;
}
void write_window_scale(const ConfigKey&, int, const HostSettings& s, char* out, size_t size) {
  std::snprintf(out, size, "%d", s.window_scale == 0 ? 3 : s.window_scale);
}

const char* const kAspectNames[3][3] = {{"4:3", "CRT", "0"}, {"8:7", "SquarePixels", "1"}, {"1:1", "SquareFrame", "2"}};
bool read_display_aspect(const ConfigKey&, int, const char* v) {
  HostSettings& s = g_host_settings;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (equal_nocase(v, kAspectNames[i][j])) {
        s.display_aspect = i;
        return true;
      }
  const int kept = s.display_aspect == 1 || s.display_aspect == 2 ? s.display_aspect : 0;
  note_value("4:3, 8:7 or 1:1 (0, 1 or 2)", "%s", kAspectNames[kept][0]);
  return false;
}
void write_display_aspect(const ConfigKey&, int, const HostSettings& s, char* out, size_t size) {
  std::snprintf(out, size, "%s", kAspectNames[s.display_aspect == 1 || s.display_aspect == 2 ? s.display_aspect : 0][0]);
}

const char* const kOutputMethods[3] = {"SDL", "SDL-Software", "OpenGL"};
bool read_output_method(const ConfigKey&, int, const char* v) {
  for (int i = 0; i < 3; ++i)
    if (equal_nocase(v, kOutputMethods[i])) {
      g_host_settings.output_method = i;
      return true;
    }
  // Read as the SDL renderer, as ever, but said.
  g_host_settings.output_method = 0;
  note_value("SDL, SDL-Software or OpenGL", "SDL");
  return true;
}
void write_output_method(const ConfigKey&, int, const HostSettings& s, char* out, size_t size) {
  std::snprintf(out, size, "%s", kOutputMethods[s.output_method == 1 || s.output_method == 2 ? s.output_method : 0]);
}

const char* vsync_text(int32_t vsync) { return vsync == 2 ? "adaptive" : vsync ? "1" : "0"; }
bool read_vsync(const ConfigKey&, int, const char* v) {
  HostSettings& s = g_host_settings;
  if (equal_nocase(v, "adaptive") || std::strcmp(v, "2") == 0) {
    s.vsync = 2;
    return true;
  }
  bool b;
  if (!parse_bool_word(v, &b)) {
    note_value("0, 1 or adaptive", "%s", vsync_text(s.vsync));
    return false;
  }
  s.vsync = b ? 1 : 0;
  return true;
}
void write_vsync(const ConfigKey&, int, const HostSettings& s, char* out, size_t size) {
  std::snprintf(out, size, "%s", vsync_text(s.vsync));
}

void write_renderer(const ConfigKey&, int, const HostSettings& s, char* out, size_t size) {
  std::snprintf(out, size, "%s", s.renderer[0] ? s.renderer : "auto");
}

// The rules start-up applies to the three audio numbers (settings_audio_*),
// taken here already so the file's line can say what is used.
template <int32_t (*rule)(const HostSettings*)>
bool read_audio(const ConfigKey& k, int slot, const char* v, const char* why) {
  int32_t* field = field_of<int32_t>(k, slot);
  if (!parse_int(v, field)) return false;
  if (rule(&g_host_settings) != *field) {
    *field = rule(&g_host_settings);
    note_value(why, "%d", *field);
  }
  return true;
}
bool read_audio_channels(const ConfigKey& k, int slot, const char* v) {
  return read_audio<settings_audio_channels>(k, slot, v, "1 or 2");
}
bool read_audio_samples(const ConfigKey& k, int slot, const char* v) {
  return read_audio<settings_audio_samples>(k, slot, v, "a power of two, 16 to 32768");
}

void write_true_false(const ConfigKey& k, int slot, const HostSettings& s, char* out, size_t size) {
  std::snprintf(out, size, "%s", *field_of<bool>(k, slot, s) ? "true" : "false");
}

bool read_gamepad_deadzone(const ConfigKey&, int, const char* v) {
  HostSettings& s = g_host_settings;
  if (!parse_int_clamped(v, 0, 32767, &s.gamepad_deadzone)) return false;
  if (s.gamepad_deadzone == 10000) {
    s.gamepad_deadzone = 3277;
    g_deadzone_migrated = true;
  }
  return true;
}

bool read_gamepad_switch(const ConfigKey&, int slot, const char* v) {
  if (!parse_bool(v, &g_host_settings.enable_gamepad[slot])) return false;
  g_gamepad_switch_given[slot] = true;
  return true;
}

bool read_source(const ConfigKey&, int slot, const char* v) {
  HostSettings& s = g_host_settings;
  int32_t source = s.source[slot];
  if (!parse_shared("Controller", "SourceP1", v, &source)) return false;
  if (!player_source_valid(source)) {
    note_value("not 0, 1, 2 or 5", "%d", s.source[slot]);
    return false;
  }
  s.source[slot] = source;
  s.source_explicit[slot] = true;
  return true;
}

bool read_guid(const ConfigKey&, int slot, const char* v) {
  if (set_player_guid(slot, v)) return true;
  const char* kept = g_host_settings.guid[slot];
  note_value("not 32 hexadecimal digits or empty", "%s", kept[0] ? kept : "no pad of its own");
  return false;
}

// A percent of the full stick deflection, stored in stick units.
int32_t deadzone_percent(int32_t units) { return (units * 100 + 16383) / 32767; }
bool read_deadzone(const ConfigKey&, int slot, const char* v) {
  HostSettings& s = g_host_settings;
  char name[24];
  std::snprintf(name, sizeof name, "DeadzoneP%d", slot + 1);
  int32_t pct = player_deadzone_percent(slot);
  if (!parse_shared("Controller", name, v, &pct)) return false;
  s.deadzone[slot] = (pct * 32767 + 50) / 100;
  return true;
}
void write_deadzone(const ConfigKey&, int slot, const HostSettings& s, char* out, size_t size) {
  const int32_t units = s.deadzone[slot] >= 0 ? s.deadzone[slot] : s.gamepad_deadzone;
  std::snprintf(out, size, "%d", deadzone_percent(units));
}

// An SDL scancode; 512 names no key.
bool read_action_key(const ConfigKey&, int slot, const char* v) {
  HostSettings& s = g_host_settings;
  int32_t code = s.action_key[slot];
  if (!parse_int_checked(v, 0, 517, &code)) return false;
  if (code == 512) {
    note_value("512 is no key", "%d", s.action_key[slot]);
    return false;
  }
  s.action_key[slot] = code;
  return true;
}

bool read_coverage_capture(const ConfigKey&, int, const char* v) {
  bool b = g_host_settings.coverage_capture == 1;
  if (!parse_bool(v, &b)) return false;
  g_host_settings.coverage_capture = b ? 1 : 0;
  return true;
}

constexpr int KM = CONFIG_SECTION_KEYMAP, GR = CONFIG_SECTION_GRAPHICS, SO = CONFIG_SECTION_SOUND,
              GE = CONFIG_SECTION_GENERAL, GP = CONFIG_SECTION_GAMEPADMAP, NP = CONFIG_SECTION_NETPLAY,
              CO = CONFIG_SECTION_CONTROLLER, RW = CONFIG_SECTION_REWIND, DI = CONFIG_SECTION_DIAGNOSTICS;

// Every key of config.ini but the [KeyMap] and [GamepadMap] action rows:
// the reader, the defaults and the writer's rows all come from here. A key
// of the default text starts from the text's value (config_defaults); the
// default here is the same for the built-in text.
const ConfigKey kKeys[] = {
    // section, key, field, (range,) default, place among the writer's rows
    any_number(GR, "WindowSize", FIELD(window_width), 0, 0).read_by(read_window_size),
    ranged(GR, "Fullscreen", FIELD(fullscreen), 0, 5),
    any_number(GR, "WindowScale", FIELD(window_scale), 3, 4).read_by(read_window_scale).written_by(write_window_scale),
    boolean(GR, "NewRenderer", FIELD(new_renderer), true, 0),
    boolean(GR, "Mode7Enabled", FIELD(mode7_enabled), true, 1),
    ranged(GR, "Mode7Supersample", FIELD(mode7_supersample), 1, 3),
    ranged(GR, "Mode7Scale", FIELD(mode7_scale), 8, 2),
    boolean(GR, "IgnoreAspectRatio", FIELD(ignore_aspect_ratio), false, 0),
    any_number(GR, "DisplayAspect", FIELD(display_aspect), 0, 6).read_by(read_display_aspect)
        .written_by(write_display_aspect),
    any_number(GR, "OutputMethod", FIELD(output_method), 0, 7).read_by(read_output_method)
        .written_by(write_output_method),
    boolean(GR, "LinearFiltering", FIELD(linear_filtering), false, 8),
    boolean(GR, "NoSpriteLimits", FIELD(no_sprite_limits), true, 0),
    boolean(GR, "Widescreen", FIELD(widescreen), false, 10),
    text(GR, "Shader", FIELD(shader), "", 9),
    boolean(GR, "FrameBlend", FIELD(frame_blend), false, 18),
    any_number(GR, "VSync", FIELD(vsync), 1, 19).read_by(read_vsync).written_by(write_vsync),
    text(GR, "Renderer", FIELD(renderer), "", 20).written_by(write_renderer),
    boolean(SO, "EnableAudio", FIELD(enable_audio), true, 11),
    ranged(SO, "Volume", FIELD(volume), 100, 22),
    ranged(SO, "AudioFreq", FIELD(audio_freq), 32000, 12),
    any_number(SO, "AudioChannels", FIELD(audio_channels), 2, 0).read_by(read_audio_channels),
    any_number(SO, "AudioSamples", FIELD(audio_samples), 512, 0).read_by(read_audio_samples),
    any_number(GE, "Autosave", FIELD(autosave), 0, 0),
    boolean(GE, "DisableFrameDelay", FIELD(disable_frame_delay), false, 0),
    // ToggleRunAhead cycles 0 to 4; run-ahead itself uses at most 4 fields.
    ranged(GE, "RunAhead", FIELD(run_ahead), 0, 21),
    boolean(GE, "DisplayPerfInTitle", FIELD(display_perf_in_title), false, 0),
    boolean(GE, "EnableSnes9xOracle", FIELD(enable_snes9x_oracle), true, 0),
    boolean(GE, "SkipLauncher", FIELD(skip_launcher), false, 15),
    // Written from the source (true when it takes a pad) for older builds.
    boolean(GP, "EnableGamepad%d", FIELDS(enable_gamepad), true, 13).numbered(0, 2, 1).when(Shown::player)
        .read_by(read_gamepad_switch).written_by(write_true_false),
    boolean(GP, "EnableGamepad%d", FIELDS(enable_gamepad), false, 48).numbered(2, 6, 2).when(Shown::player)
        .read_by(read_gamepad_switch).written_by(write_true_false),
    any_number(GP, "GamepadDeadzone", FIELD(gamepad_deadzone), 3277, 16).read_by(read_gamepad_deadzone),
    text(NP, "PlayerName", FIELD(player_name), "", 17),
    // Out of the box player 1 plays from the keyboard and the first pad,
    // player 2 from the second pad.
    any_number(CO, "SourceP%d", FIELDS(source), PLAYER_SOURCE_KEYBOARD_GAMEPAD, 23).numbered(0, 1, 1)
        .when(Shown::player).read_by(read_source),
    any_number(CO, "SourceP%d", FIELDS(source), PLAYER_SOURCE_GAMEPAD, 31).numbered(1, 1, 1).when(Shown::player)
        .read_by(read_source),
    any_number(CO, "SourceP%d", FIELDS(source), 0, 49).numbered(2, 6, 2).when(Shown::player).read_by(read_source),
    text(CO, "GuidP%d", FIELDS(guid), "", 40).numbered(0, 8, 1).when(Shown::player).read_by(read_guid),
    any_number(CO, "DeadzoneP%d", FIELDS(deadzone), -1, 32).numbered(0, 8, 1).read_by(read_deadzone)
        .written_by(write_deadzone),
    any_number(CO, "Action%dKey", FIELDS(action_key), 0, 25).numbered(0, 3, 2).when(Shown::game_action)
        .read_by(read_action_key),
    pad(CO, "Action%dPad", FIELDS(action_pad), Type::pad_code, 26).numbered(0, 3, 2).when(Shown::game_action),
    pad(CO, "SaveStateMenuPad", FIELD(save_state_menu_pad), Type::pad_or_none, 24).when(Shown::save_menu_pad),
    text(CO, "RewindGesture", FIELD(rewind_gesture), "Select+R3", 0),
    text(CO, "LauncherGesture", FIELD(launcher_gesture), "Select+L3", 0),
    boolean(RW, "Enabled", FIELD(rewind_enabled), true, 60).when(Shown::rewind),
    ranged(RW, "Depth", FIELD(rewind_depth), 60, 61).when(Shown::rewind),
    ranged(RW, "Interval", FIELD(rewind_interval), 6, 62).when(Shown::rewind),
    boolean(DI, "ExposeCoverageMod", FIELD(expose_coverage_mod), false, 0),
    any_number(DI, "CoverageCapture", FIELD(coverage_capture), -1, 0).read_by(read_coverage_capture),
    // Written only after start-up moved the keys of an older file.
    constant(KM, "VolumeUp", "Keypad +", 63).when(Shown::volume_migrated),
    constant(KM, "VolumeDown", "Keypad -", 64).when(Shown::volume_migrated),
};

#undef FIELD
#undef FIELDS

// The key of slot, "SourceP3" for slot 2.
void key_name(const ConfigKey& k, int slot, char* out, size_t size) {
  if (k.count > 1 || std::strchr(k.key, '%'))
    std::snprintf(out, size, k.key, slot + 1);
  else
    std::snprintf(out, size, "%s", k.key);
}

const ConfigKey* find_key(int section, const char* key, int* slot) {
  char name[32];
  for (const ConfigKey& k : kKeys) {
    if (k.section != section || k.type == Type::constant) continue;
    for (int i = k.first; i < k.first + k.count; ++i) {
      key_name(k, i, name, sizeof name);
      if (equal_nocase(name, key)) {
        *slot = i;
        return &k;
      }
    }
  }
  return nullptr;
}

bool read_key(const ConfigKey& k, int slot, const char* v) {
  if (k.parse) return k.parse(k, slot, v);
  switch (k.type) {
    case Type::boolean: return parse_bool(v, field_of<bool>(k, slot));
    case Type::number: {
      if (k.range == Range::any) return parse_int(v, field_of<int32_t>(k, slot));
      char name[32];
      key_name(k, slot, name, sizeof name);
      return parse_shared(section_name(k.section), name, v, field_of<int32_t>(k, slot));
    }
    case Type::text: return parse_text(v, field_of<char>(k, slot), k.size);
    case Type::pad_code: return parse_pad_code(v, false, field_of<int32_t>(k, slot));
    case Type::pad_or_none: return parse_pad_code(v, true, field_of<int32_t>(k, slot));
    case Type::constant: return false;
  }
  return false;
}

void write_key(const ConfigKey& k, int slot, const HostSettings& s, char* out, size_t size) {
  if (k.write) return k.write(k, slot, s, out, size);
  switch (k.type) {
    case Type::boolean: std::snprintf(out, size, "%d", *field_of<bool>(k, slot, s) ? 1 : 0); break;
    case Type::number:
    case Type::pad_code:
    case Type::pad_or_none: std::snprintf(out, size, "%d", *field_of<int32_t>(k, slot, s)); break;
    case Type::text: std::snprintf(out, size, "%s", field_of<char>(k, slot, s)); break;
    case Type::constant: std::snprintf(out, size, "%s", k.def_text); break;
  }
}

void set_default(const ConfigKey& k, int slot, HostSettings& s) {
  switch (k.type) {
    case Type::boolean: *field_of<bool>(k, slot, s) = k.def != 0; break;
    case Type::number:
    case Type::pad_code:
    case Type::pad_or_none: *field_of<int32_t>(k, slot, s) = k.def; break;
    case Type::text: std::snprintf(field_of<char>(k, slot, s), k.size, "%s", k.def_text); break;
    case Type::constant: break;
  }
}

bool key_shown(const ConfigKey& k, int slot) {
  switch (k.shown) {
    case Shown::always: return true;
    case Shown::player: return slot < g_player_count;
    case Shown::game_action: return slot < g_game_actions;
    case Shown::save_menu_pad: return g_save_menu_pad;
    case Shown::rewind: return g_rewind_settings;
    case Shown::volume_migrated: return g_volume_migrated;
  }
  return true;
}

// The launcher's dead zones of players 1..8; this host keeps its own in
// [Controller] DeadzoneP%d, so they are accepted and ignored.
bool is_launcher_dead_zone(const char* key) {
  if (equal_nocase(key, "Deadzone")) return true;
  for (int n = 2; n <= 8; ++n) {
    char name[24];
    std::snprintf(name, sizeof name, "DeadzoneP%d", n);
    if (equal_nocase(key, name)) return true;
  }
  return false;
}

bool apply_gamepad_row(const char* key, const char* v) {
  int row = find_row(key);
  if (row < 0) return is_launcher_dead_zone(key);
  bind_pad_row(row, v);
  return true;
}

// Hotkeys the launcher's hotkey page writes for the whole toolkit; this host
// has no command for them, so they are accepted and bind nothing.
bool is_foreign_hotkey(const char* key) {
  static const char* const kNames[] = {"SolarBrighter", "SolarDimmer", "SolarLive",
                                       "TurboToggle",   "QuickSave",   "QuickLoad"};
  for (const char* n : kNames)
    if (equal_nocase(n, key)) return true;
  return false;
}

bool apply_keymap(const char* key, const char* v) {
  int row = find_row(key);
  if (row < 0) return is_foreign_hotkey(key);
  g_key_row_given[row] = true;
  bind_key_row(row, v, true);
  return true;
}

std::vector<std::string> other_homes(int section, const char* key);

// The keys of a known section: its table keys, then what the section does
// with other keys.
bool apply_section_key(int section, const char* key, const char* v) {
  int slot = 0;
  if (const ConfigKey* k = find_key(section, key, &slot)) return read_key(*k, slot, v);
  switch (section) {
    case CONFIG_SECTION_GAMEPADMAP: return apply_gamepad_row(key, v);
    // Other keys of [Controller] and [Rewind] are accepted and ignored, but
    // for a key of another section, which is named.
    case CONFIG_SECTION_CONTROLLER:
    case CONFIG_SECTION_REWIND: return other_homes(section, key).empty();
    default: return false;
  }
}

// [Video], [Emulation] and [Comfort]: the older homes of a few keys.
bool apply_video(const char* key, const char* v) {
  if (equal_nocase(key, "FrameBlend") || equal_nocase(key, "Vsync") || equal_nocase(key, "Renderer"))
    return apply_section_key(CONFIG_SECTION_GRAPHICS, key, v);
  if (equal_nocase(key, "LinearFilter")) return apply_section_key(CONFIG_SECTION_GRAPHICS, "LinearFiltering", v);
  if (equal_nocase(key, "RunAhead")) return apply_section_key(CONFIG_SECTION_GENERAL, key, v);
  return true;
}

// ---- Extra bindings -----------------------------------------------------------

const ExtraConfigBinding* find_extra(const char* section, const char* key) {
  for (int i = 0; i < g_extra_count; ++i)
    if (equal_nocase(g_extra[i].section, section) && (!key || equal_nocase(g_extra[i].key, key))) return &g_extra[i];
  return nullptr;
}

bool apply_extra(const ExtraConfigBinding& b, const char* v) {
  if (b.parse) return b.parse(b.target, v);
  if (!b.target) return false;
  char* end = nullptr;
  errno = 0;
  switch (b.type) {
    case 0: {
      bool x;
      if (!parse_bool_word(v, &x)) return false;
      *(bool*)b.target = x;
      return true;
    }
    case 1: case 2: case 3: {
      long long n = std::strtoll(v, &end, 0);
      if (end == v || *end || errno) return false;
      if (b.type == 1 && (n < 0 || n > 0xFF)) return false;
      if (b.type == 2 && (n < 0 || n > 0xFFFF)) return false;
      if (b.type == 3 && (n < INT32_MIN || n > INT32_MAX)) return false;
      if (b.type == 1) *(uint8_t*)b.target = (uint8_t)n;
      else if (b.type == 2) *(uint16_t*)b.target = (uint16_t)n;
      else *(int32_t*)b.target = (int32_t)n;
      return true;
    }
    case 4: case 5: {
      double d = std::strtod(v, &end);
      if (end == v || *end) return false;
      if (b.type == 4) *(float*)b.target = (float)d;
      else *(double*)b.target = d;
      return true;
    }
    case 6:
      return b.text_capacity > 0 && parse_text(v, (char*)b.target, b.text_capacity);
    default:
      return false;
  }
}

// ---- Reading -------------------------------------------------------------------

constexpr int kSectionNone = -1, kSectionOther = -2;
// Only keys of this section are applied when >= 0 (section reloads).
int g_only_section = -1;
bool g_skip_switches = false;

int section_index(const char* line) {
  static const char* const kNames[] = {"[KeyMap]", "[Graphics]", "[Sound]", "[General]",
                                       "[Features]", "[GamepadMap]", "[Netplay]", "[Controller]"};
  for (int i = 0; i < 8; ++i)
    if (equal_nocase(line, kNames[i])) return i;
  if (prefix_nocase(line, "[Controller.")) return CONFIG_SECTION_CONTROLLER_SUB;
  if (equal_nocase(line, "[Video]") || equal_nocase(line, "[Emulation]") || equal_nocase(line, "[Comfort]"))
    return CONFIG_SECTION_VIDEO;
  if (equal_nocase(line, "[Rewind]")) return CONFIG_SECTION_REWIND;
  if (equal_nocase(line, "[Diagnostics]")) return CONFIG_SECTION_DIAGNOSTICS;
  return kSectionOther;
}

// The sections whose keys include key, other than section (in the order of
// the key table, each once).
std::vector<std::string> other_homes(int section, const char* key) {
  std::vector<std::string> homes;
  const auto add = [&](int home) {
    const std::string name = section_name(home);
    if (name != section_name(section) && std::find(homes.begin(), homes.end(), name) == homes.end())
      homes.push_back(name);
  };
  for (const ConfigKey& k : kKeys) {
    char name[32];
    for (int i = k.first; i < k.first + k.count; ++i) {
      key_name(k, i, name, sizeof name);
      if (equal_nocase(name, key)) add(k.section);
    }
  }
  if (find_row(key) >= 0) {
    add(CONFIG_SECTION_KEYMAP);
    add(CONFIG_SECTION_GAMEPADMAP);
  }
  return homes;
}

// A refused line, said by the start's reading; one of the bindings'
// sections is kept for the window too, also from a section's reload, as the
// game then plays with what that reading bound.
void refused_line(int section, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The line of a key its section has no use for: where it belongs when it is
// a key of another section, else that the section has no such key.
void wrong_section_line(const char* path, int line_no, int section, const char* key, const char* value) {
  const std::vector<std::string> homes = other_homes(section, key);
  std::string where;
  for (size_t i = 0; i < homes.size(); ++i)
    where += (i == 0 ? "[" : i + 1 == homes.size() ? " or [" : ", [") + homes[i] + "]";
  const char* here = section_name(section);
  if (!homes.empty())
    refused_line(section, "%s:%d: Can't parse '%s' = '%s' (a key of %s, not of [%s]); line ignored", path, line_no, key,
                 value, where.c_str(), here);
  else
    refused_line(section, "%s:%d: Can't parse '%s' = '%s' (no such key in [%s]); line ignored", path, line_no, key,
                 value, here);
}

// The reader's place: the file, line and key being applied, for the notes
// of keys whose values are checked after the reading (the gestures).
struct KeyPlace {
  std::string file;
  int line = 0;
};
// The gesture keys' places (kept with the gesture parsing below).
void gesture_place_set(const char* key, const KeyPlace& place);
void gesture_places_clear();

// Messages of the reading; a section reload reads lines the start has
// already reported.
bool reporting() { return g_only_section < 0; }

void refused_line(int section, const char* fmt, ...) {
  const int source = section == CONFIG_SECTION_KEYMAP      ? BINDING_NOTES_KEYMAP
                     : section == CONFIG_SECTION_GAMEPADMAP ? BINDING_NOTES_PADMAP
                                                            : -1;
  va_list args;
  va_start(args, fmt);
  if (source >= 0) {
    binding_note_v(source, reporting(), fmt, args);
  } else if (reporting()) {
    std::vfprintf(stderr, fmt, args);
    std::fputc('\n', stderr);
  }
  va_end(args);
}

// The name between a header's brackets, as far as its first 63 bytes.
std::string header_section(const char* header) {
  const char* close = std::strchr(header + 1, ']');
  const size_t n = close ? (size_t)(close - header - 1) : std::strlen(header + 1);
  return std::string(header + 1, n > 63 ? 63 : n);
}

void read_header(void*, const char* path, int line_no, const char* line) {
  const std::string name = header_section(line);
  if (reporting() && section_index(line) == kSectionOther && !find_extra(name.c_str(), nullptr))
    std::fprintf(stderr, "%s:%d: Invalid .ini section %s\n", path, line_no, line);
}

void read_key_line(void*, const char* path, int line_no, const char* header, const char* key, char* value) {
  const int section = section_index(header);
  const std::string section_name = header_section(header);
  if (g_only_section >= 0 && section != g_only_section) return;
  // A reload keeps the sources the settings hold: no switch of the file
  // may hand a pad to a player again.
  if (g_skip_switches && (prefix_nocase(key, "EnableGamepad") || equal_nocase(key, "GamepadDeadzone"))) return;
  bool ok;
  g_note = ValueNote{};
  if (section == CONFIG_SECTION_CONTROLLER && (equal_nocase(key, "RewindGesture") || equal_nocase(key, "LauncherGesture")))
    gesture_place_set(key, KeyPlace{path, line_no});
  const ExtraConfigBinding* extra = find_extra(section_name.c_str(), key);
  if (extra)
    ok = apply_extra(*extra, value);
  else if (section == kSectionOther || section == CONFIG_SECTION_CONTROLLER_SUB)
    ok = true;
  else
    ok = config_apply_key(section, key, value);
  // A value refused or changed says what is used instead.
  if (g_note.set)
    refused_line(section, "%s:%d: Can't parse '%s' = '%s' (%s); using %s", path, line_no, key, value,
                 g_note.why.c_str(), g_note.used.c_str());
  else if (!ok && extra)
    refused_line(section, "%s:%d: Can't parse '%s' = '%s'; line ignored", path, line_no, key, value);
  else if (!ok)
    wrong_section_line(path, line_no, section, key, value);
  g_note = ValueNote{};
}

ConfigScanner game_scanner() {
  ConfigScanner s{};
  s.quiet = !reporting();
  s.header = read_header;
  s.key = read_key_line;
  return s;
}

bool read_file(const char* path, int depth) {
  const ConfigScanner s = game_scanner();
  return config_scan_file(path, depth, &s);
}

// The lines of one text (cut up in place) standing for the file path.
void read_text(const char* path, char* buf) {
  const ConfigScanner s = game_scanner();
  config_scan_text(path, buf, &s);
}

void reset_marks() {
  for (bool& b : g_key_row_given) b = false;
  for (bool& b : g_pad_row_given) b = false;
  for (bool& b : g_pad_player_given) b = false;
  for (bool& b : g_gamepad_switch_given) b = false;
}

std::vector<DefaultLine> default_lines() {
  std::vector<DefaultLine> lines;
  std::string text = default_config_text_get();
  char* cursor = text.data();
  int section = kSectionNone;
  while (cursor) {
    char* line = next_config_line(&cursor);
    if (!line || !line[0]) continue;
    if (line[0] == '[') {
      section = section_index(line);
      continue;
    }
    char* value = split_key_value(line);
    if (value && section >= 0) lines.push_back({section, line, value});
  }
  return lines;
}

// The default text's values of the table's keys over the table defaults.
// Only the user's files make a player's source explicit.
void apply_default_text() {
  const bool migrated = g_deadzone_migrated;
  for (const DefaultLine& l : default_lines()) {
    int slot = 0;
    if (const ConfigKey* k = find_key(l.section, l.key.c_str(), &slot)) read_key(*k, slot, l.value.c_str());
  }
  g_note = ValueNote{};
  g_deadzone_migrated = migrated;
  for (bool& b : g_host_settings.source_explicit) b = false;
}

// ---- Writing ---------------------------------------------------------------------


// A session-only switch of the output method and renderer: the rows keep
// what the settings held before it, so a rewrite of config.ini for any other
// reason cannot persist it.
bool g_session_output = false;
int32_t g_session_method = 0;
int32_t g_file_output_method = 0;
char g_file_renderer[32] = "";

// Row names live for the run: the fixed rows' names are built once.
struct RowName {
  char key[32];
};
RowName g_row_names[64];

// The writer's fixed rows in their order, filled from the settings; a key
// not shown is marked emitted, so the file's own line for it is kept.
std::vector<ConfigRow> fixed_rows() {
  HostSettings s = g_host_settings;
  if (g_session_output) {
    // Written as the settings held them before the session's switch, unless
    // the presenter could not start and another method ran.
    s.output_method =
        g_host_settings.output_method == g_session_method ? g_file_output_method : g_host_settings.output_method;
    std::memcpy(s.renderer, g_file_renderer, sizeof s.renderer);
  }
  struct Placed {
    int place;
    const ConfigKey* key;
    int slot;
  };
  std::vector<Placed> placed;
  for (const ConfigKey& k : kKeys)
    for (int i = 0; k.written && i < k.count; ++i) placed.push_back({k.written + i * k.step, &k, k.first + i});
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.place < b.place; });
  std::vector<ConfigRow> rows;
  for (size_t n = 0; n < placed.size() && n < sizeof g_row_names / sizeof g_row_names[0]; ++n) {
    const Placed& p = placed[n];
    key_name(*p.key, p.slot, g_row_names[n].key, sizeof g_row_names[n].key);
    ConfigRow r{};
    r.section = section_name(p.key->section);
    r.key = g_row_names[n].key;
    write_key(*p.key, p.slot, s, r.value, sizeof r.value);
    r.emitted = !key_shown(*p.key, p.slot);
    rows.push_back(r);
  }
  return rows;
}

void add_extra_rows(std::vector<ConfigRow>& rows) {
  for (int i = 0; i < g_extra_count; ++i) {
    const ExtraConfigBinding& b = g_extra[i];
    bool present = false;
    for (const ConfigRow& r : rows)
      if (equal_nocase(r.section, b.section) && equal_nocase(r.key, b.key)) present = true;
    if (present) continue;
    ConfigRow r{};
    r.section = b.section;
    r.key = b.key;
    int n = -1;
    if (b.write) {
      if (!b.write(b.target, r.value, sizeof r.value)) host_fatal("Unable to save an extra configuration setting");
      n = (int)std::strlen(r.value);
    } else if (b.target) {
      switch (b.type) {
        case 0: n = std::snprintf(r.value, sizeof r.value, "%d", *(const bool*)b.target ? 1 : 0); break;
        case 1: n = std::snprintf(r.value, sizeof r.value, "%u", *(const uint8_t*)b.target); break;
        case 2: n = std::snprintf(r.value, sizeof r.value, "%u", *(const uint16_t*)b.target); break;
        case 3: n = std::snprintf(r.value, sizeof r.value, "%d", *(const int32_t*)b.target); break;
        case 4: n = std::snprintf(r.value, sizeof r.value, "%.9g", (double)*(const float*)b.target); break;
        case 5: n = std::snprintf(r.value, sizeof r.value, "%.17g", *(const double*)b.target); break;
        case 6: n = std::snprintf(r.value, sizeof r.value, "%s", (const char*)b.target); break;
        default: break;
      }
    }
    if (n < 0 || n > 1023) host_fatal("Unable to save an extra configuration setting");
    rows.push_back(r);
  }
}

// Appends the section's rows not yet written, before the blank lines that
// end the section so they stay with its other keys.
// eol: the file's own line end.
void append_missing(std::string& out, std::vector<ConfigRow>& rows, const char* section, const std::string& eol) {
  const size_t n = eol.size();
  size_t at = out.size();
  while (at >= 2 * n && out.compare(at - n, n, eol) == 0 && out.compare(at - 2 * n, n, eol) == 0) at -= n;
  std::string add;
  for (ConfigRow& r : rows) {
    if (r.emitted || !equal_nocase(r.section, section)) continue;
    add += r.key;
    add += " = ";
    add += r.value;
    add += eol;
    r.emitted = true;
  }
  // A last line the file left without a line end gets one only now that a
  // line follows it.
  if (!add.empty() && at == out.size() && !out.empty() && out.back() != '\n' && out.back() != '\r')
    add.insert(0, eol);
  out.insert(at, add);
}

// Keys of [Video] and [Emulation] whose values now live in a section of
// their own: old key, its section, its key there.
constexpr const char* kMovedKeys[][3] = {{"FrameBlend", "Graphics", "FrameBlend"},
                                         {"Vsync", "Graphics", "VSync"},
                                         {"Renderer", "Graphics", "Renderer"},
                                         {"LinearFilter", "Graphics", "LinearFiltering"},
                                         {"RunAhead", "General", "RunAhead"}};

// The moved key a line of section holds, or null.
const char* const* moved_key(const char* section, const char* line) {
  if (!equal_nocase(section, "Video") && !equal_nocase(section, "Emulation")) return nullptr;
  for (const auto& m : kMovedKeys)
    if (config_line_is_commented_key(line, m[0])) return m;
  return nullptr;
}

bool dropped_line(const char* section, const char* line) {
  if (equal_nocase(section, "Sound"))
    return config_line_is_commented_key(line, "Msu1Enabled") || config_line_is_commented_key(line, "Msu1Dir");
  return moved_key(section, line) != nullptr;
}

// The line of text at *pos, without its newline or a carriage return before
// it; *pos moves past it. Lines of any length are kept whole; a carriage
// return alone ends a line too, as the reader takes it.
// end, when given, gets the line's own end ("\n", "\r\n", "\r", or ""
// for a last line without one).
std::string take_line(const char* text, size_t size, size_t* pos, std::string* end = nullptr) {
  size_t nl = *pos;
  while (nl < size && text[nl] != '\n' && !lone_carriage_return(text, size, nl)) ++nl;
  std::string line(text + *pos, nl - *pos);
  *pos = nl < size ? nl + 1 : nl;
  size_t cut = line.size();
  if (nl < size && text[nl] == '\n' && !line.empty() && line.back() == '\r') --cut;
  if (end) *end = line.substr(cut) + (nl < size ? std::string(1, text[nl]) : std::string());
  line.resize(cut);
  return line;
}

// The line end a file's text uses: its first line's, else "\n".
std::string text_line_end(const char* text, size_t size) {
  for (size_t i = 0; text && i < size; ++i) {
    if (lone_carriage_return(text, size, i)) return "\r";
    if (text[i] == '\n') return i > 0 && text[i - 1] == '\r' ? "\r\n" : "\n";
  }
  return "\n";
}

// A section header's name into *name; false for any other line.
bool header_name(const std::string& line, std::string* name) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] != '[') return false;
  const size_t close = line.find(']', first + 1);
  *name = line.substr(first + 1, (close == std::string::npos ? line.size() : close) - first - 1);
  return true;
}

std::vector<ConfigRow> all_rows() {
  std::vector<ConfigRow> rows = fixed_rows();
  add_extra_rows(rows);
  return rows;
}

std::string row_id(const char* section, const char* key) { return std::string(section) + "/" + key; }

std::string absolute_file(const char* file) {
  char buf[2 * HOST_PATH_MAX];
  return absolute_path(file, buf, sizeof buf) ? std::string(buf) : std::string();
}

// The rows as the settings file held them when it was read or last written.
// A save writes only the rows whose value differs from these, so a key that
// nothing changed keeps its line as the user wrote it, or stays missing
// (a missing key reads as the default text's value).
struct Baseline {
  std::string file;  // absolute path
  std::vector<std::pair<std::string, std::string>> rows;
} g_baseline;

void baseline_take(const char* file, const std::vector<ConfigRow>& rows) {
  g_baseline.file = absolute_file(file);
  g_baseline.rows.clear();
  for (const ConfigRow& r : rows)
    if (!r.emitted) g_baseline.rows.push_back({row_id(r.section, r.key), r.value});
}

void baseline_forget(const char* section, const char* key) {
  const std::string id = row_id(section, key);
  auto& rows = g_baseline.rows;
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == id; }), rows.end());
}

bool baseline_holds(const ConfigRow& r) {
  const std::string id = row_id(r.section, r.key);
  for (const auto& b : g_baseline.rows)
    if (b.first == id) return b.second == r.value;
  return false;
}

// The rows of keys whose lines in [Video] or [Emulation] the writer drops:
// their values move to their own sections, so they are written.
std::vector<std::string> moved_rows(const char* old, size_t size) {
  std::vector<std::string> ids;
  std::string section;
  size_t pos = utf8_bom_length(old, size);
  while (old && pos < size) {
    const std::string line = take_line(old, size, &pos);
    if (header_name(line, &section)) continue;
    if (const char* const* m = moved_key(section.c_str(), line.c_str())) ids.push_back(row_id(m[1], m[2]));
  }
  return ids;
}

// Built-in default text: what a first start writes, and what a key missing
// from the user's file reads as.
#define DEFAULT_HEAD                                                                   \
  "# Settings of the game. Lines starting with # are comments.\n"                    \
  "\n"                                                                                 \
  "[General]\n"                                                                        \
  "# Save to and load from the first save-state slot automatically (1) or not (0).\n" \
  "Autosave = 0\n"                                                                     \
  "# Run as fast as possible, without waiting for the next frame (1).\n"             \
  "DisableFrameDelay = 0\n"                                                            \
  "\n"                                                                                 \
  "[Graphics]\n"                                                                       \
  "# Window size in pixels as WIDTHxHEIGHT, or Auto.\n"                              \
  "WindowSize = Auto\n"                                                                \
  "# 0 windowed, 1 desktop fullscreen, 2 fullscreen with a mode change.\n"           \
  "Fullscreen = 0\n"                                                                   \
  "# Window size as a multiple of the picture (1 to 10; at most what the display\n"  \
  "# holds).\n"                                                                       \
  "WindowScale = 3\n"                                                                  \
  "# Use the faster scanline renderer (1) or the reference renderer (0).\n"          \
  "NewRenderer = 1\n"                                                                  \
  "# Stretch the picture to the window instead of keeping its shape.\n"              \
  "IgnoreAspectRatio = 0\n"                                                            \
  "# Draw every sprite on a line instead of the console's limit of 32.\n"            \
  "NoSpriteLimits = 1\n"                                                               \
  "\n"                                                                                 \
  "[Sound]\n"                                                                          \
  "# Play sound (1) or not (0).\n"                                                   \
  "EnableAudio = 1\n"                                                                  \
  "# Volume in percent, 0 to 100.\n"                                                 \
  "Volume = 100\n"                                                                     \
  "# Output rate in Hz (11025 to 48000).\n"                                          \
  "AudioFreq = 32000\n"                                                                \
  "# 1 mono, 2 stereo.\n"                                                            \
  "AudioChannels = 2\n"                                                                \
  "# Output buffer size in sample frames, a power of two.\n"                         \
  "AudioSamples = 512\n"                                                               \
  "\n"                                                                                 \
  "[KeyMap]\n"                                                                         \
  "# Shortcut keys. The 12 SNES controller buttons live in keybinds.ini, in the\n"   \
  "# folder of the saves. Modifiers: Shift+, Ctrl+, Alt+. A letter here is the\n"   \
  "# key your layout prints it on (keybinds.ini names the US place instead).\n"     \
  "Fullscreen = Alt+Return\n"                                                          \
  "Reset = Ctrl+r\n"                                                                   \
  "# Pause and resume; both keys do the same.\n"                                     \
  "Pause = Shift+p\n"                                                                  \
  "PauseDimmed = p\n"                                                                  \
  "# Hold to run fast.\n"                                                            \
  "Turbo = Tab\n"                                                                      \
  "WindowBigger = Ctrl+Up\n"                                                           \
  "WindowSmaller = Ctrl+Down\n"                                                        \
  "VolumeUp = Keypad +\n"                                                              \
  "VolumeDown = Keypad -\n"                                                            \
  "# Show the frame rate.\n"                                                         \
  "DisplayPerf = f\n"                                                                  \
  "# Print which renderer draws (there is one: \"New renderer = 1\").\n"            \
  "ToggleRenderer = r\n"
#define DEFAULT_TAIL                                                                   \
  "\n"                                                                                 \
  "[GamepadMap]\n"                                                                     \
  "# Pad buttons for Up, Down, Left, Right, Select, Start, A, B, X, Y, L, R.\n"      \
  "Controls = DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, Rb\n" \
  "ControlsP2 = DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, Rb\n" \
  "\n"                                                                                 \
  "[Controller]\n"                                                                     \
  "# Each player's input: 0 none, 1 keyboard, 2 gamepad, 5 keyboard and gamepad.\n" \
  "SourceP1 = 5\n"                                                                     \
  "SourceP2 = 2\n"

const char kDefaultText[] = DEFAULT_HEAD
    "# Open the save-state menu.\n"
    "SaveStateMenu = F11\n"
    "# Open the rewind film strip (Left/Right choose a moment, Return loads it).\n"
    "Rewind = F12\n"
    "Screenshot = PrintScreen\n"
    "# Load and save slots 1 to 10.\n"
    "Load = F1,     F2,     F3,     F4,     F5,     F6,     F7,     F8,     F9,     F10\n"
    "Save = Shift+F1,Shift+F2,Shift+F3,Shift+F4,Shift+F5,Shift+F6,Shift+F7,Shift+F8,Shift+F9,Shift+F10\n"
    DEFAULT_TAIL;

const char kDefaultTextFunctionKeys[] = DEFAULT_HEAD
    "# Open the save-state menu.\n"
    "SaveStateMenu = F7\n"
    "# Open the rewind film strip (Left/Right choose a moment, Return loads it).\n"
    "Rewind = F8\n"
    "Screenshot = PrintScreen\n"
    "# Load and save slots 1 to 10.\n"
    "Load = F1,F2,F3,F4,F5,F6,F11,F12,F9,F10\n"
    "Save = Shift+F1,Shift+F2,Shift+F3,Shift+F4,Shift+F5,Shift+F6,Shift+F7,Shift+F8,Shift+F9,Shift+F10\n"
    DEFAULT_TAIL;

}  // namespace

extern "C" {

void enable_save_menu_pad(bool on) { g_save_menu_pad = on; }
void use_function_key_layout(bool on) { g_function_keys = on; }
void enable_launcher_shortcut(bool on) { g_launcher_shortcut = on; }
void enable_game_menu_shortcut(bool on) { g_game_menu_shortcut = on; }
void set_player_count(int32_t count) { g_player_count = count < 2 ? 2 : count > 8 ? 8 : count; }
void set_game_action_count(int32_t count) { g_game_actions = count >= 0 && count <= 3 ? count : 0; }
void enable_rewind_settings(bool on) { g_rewind_settings = on; }
void set_default_config_text(const char* text) { g_default_text = text; }

void config_defaults(HostSettings* s) {
  // The keys' parsers write the live record: the defaults are built there.
  const HostSettings live = g_host_settings;
  HostSettings& d = g_host_settings;
  std::memset(&d, 0, sizeof d);
  for (const ConfigKey& k : kKeys)
    for (int i = k.first; i < k.first + k.count; ++i) set_default(k, i, d);
  apply_default_text();
  d.rewind_present = g_rewind_settings;
  if (s != &g_host_settings) {
    *s = d;
    g_host_settings = live;
  }
}

bool config_read_file(const char* path, int include_depth) { return read_file(path, include_depth); }

bool config_apply_key(int section, const char* key, const char* value) {
  switch (section) {
    case CONFIG_SECTION_KEYMAP: return apply_keymap(key, value);
    case CONFIG_SECTION_FEATURES: return false;
    case CONFIG_SECTION_CONTROLLER_SUB: return true;
    case CONFIG_SECTION_VIDEO: return apply_video(key, value);
    case CONFIG_SECTION_DIAGNOSTICS:  // its keys are all boolean words
      return apply_section_key(section, key, value);
    case CONFIG_SECTION_GRAPHICS:
    case CONFIG_SECTION_SOUND:
    case CONFIG_SECTION_GENERAL:
    case CONFIG_SECTION_GAMEPADMAP:
    case CONFIG_SECTION_NETPLAY:
    case CONFIG_SECTION_CONTROLLER:
    case CONFIG_SECTION_REWIND: return apply_section_key(section, key, value);
    default: return false;
  }
}

void config_load(const char* path) {
  const char* file = path ? path : "config.ini";
  config_defaults(&g_host_settings);
  key_table_clear();
  pad_tables_clear();
  reset_marks();
  gesture_places_clear();
  binding_notes_clear(BINDING_NOTES_KEYMAP);
  binding_notes_clear(BINDING_NOTES_PADMAP);
  g_volume_migrated = g_deadzone_migrated = false;
  const bool read = read_file(file, 0);
  if (!read) {
    uint64_t size = 0;
    const RegularFileStatus why = regular_file_size(file, &size);
    const int err = errno;
    // With no folder for the user's files the start said so, and the
    // settings of the working folder are the defaults without a word more.
    if ((!path || path[0] != '/') && !user_files_kept()) {
    } else if (why == REGULAR_FILE_NOT_REGULAR || why == REGULAR_FILE_DIRECTORY)
      std::fprintf(stderr, "Warning: Unable to read config file %s (%s); the settings are not saved there\n", file,
                   regular_file_status_text(why, err));
    else if (why != REGULAR_FILE_OK)
      std::fprintf(stderr, "Warning: Unable to read config file %s (%s)\n", file, regular_file_status_text(why, err));
    else
      std::fprintf(stderr, "Warning: Unable to read config file %s\n", file);
    // The settings a first start writes into a new config.ini, so that a
    // missing file and a fresh one give the same game.
    std::string text = default_config_text_get();
    read_text(file, text.data());
  }
  bind_default_keys();
  bind_default_pads();
  // Checked, not opened: a FIFO of that name would block the start.
  uint64_t local_size = 0;
  const RegularFileStatus local = regular_file_size("config.local.ini", &local_size);
  const int local_err = errno;
  if (local != REGULAR_FILE_OK && !(local == REGULAR_FILE_SYSTEM_ERROR && local_err == ENOENT))
    std::fprintf(stderr, "Warning: Unable to read config file config.local.ini (%s)\n",
                 regular_file_status_text(local, local_err));
  if (local == REGULAR_FILE_OK) {
    read_file("config.local.ini", 0);
    bind_default_keys();
    bind_default_pads();
  }
  player_sources_resolve(&g_host_settings, g_gamepad_switch_given);
  if (g_save_menu_pad && g_host_settings.save_state_menu_pad == 0) g_host_settings.save_state_menu_pad = 1384;
  // A file that could not be read holds, as far as a save knows, what was
  // used in its place: only a changed row makes a save write it (a missing
  // file is then made with that row alone).
  g_baseline = Baseline{};
  baseline_take(file, all_rows());
  if (!read) return;
  // What start-up moved is written by the rewrite that follows.
  if (g_deadzone_migrated) baseline_forget("GamepadMap", "GamepadDeadzone");
  if (g_volume_migrated) {
    baseline_forget("KeyMap", "VolumeUp");
    baseline_forget("KeyMap", "VolumeDown");
  }
}

void config_overlay_section(const char* path, const char* header, int section, bool skip_switches) {
  (void)header;
  int saved_only = g_only_section;
  bool saved_skip = g_skip_switches;
  g_only_section = section;
  g_skip_switches = skip_switches;
  read_file(path ? path : "config.ini", 0);
  read_file("config.local.ini", 0);
  g_only_section = saved_only;
  g_skip_switches = saved_skip;
}

void reload_keymap_section(const char* path) {
  key_table_clear();
  binding_notes_clear(BINDING_NOTES_KEYMAP);
  for (bool& b : g_key_row_given) b = false;
  config_overlay_section(path, "[KeyMap]", CONFIG_SECTION_KEYMAP, false);
  bind_default_keys();
}

void reload_gamepad_map_section(const char* path) {
  pad_tables_clear();
  binding_notes_clear(BINDING_NOTES_PADMAP);
  for (bool& b : g_pad_row_given) b = false;
  for (bool& b : g_pad_player_given) b = false;
  config_overlay_section(path, "[GamepadMap]", CONFIG_SECTION_GAMEPADMAP, true);
  bind_default_pads();
}

void config_ini_path_set(const char* path) {
  g_config_path_set = path != nullptr;
  g_config_path = path ? path : "";
}
const char* config_ini_path(void) { return g_config_path_set ? g_config_path.c_str() : "config.ini"; }

bool config_volume_keys_migrated(void) { return g_volume_migrated; }
bool config_deadzone_migrated(void) { return g_deadzone_migrated; }

int32_t player_deadzone(int slot) {
  if (slot < 0 || slot >= HOST_MAX_PLAYERS) return g_host_settings.gamepad_deadzone;
  return g_host_settings.deadzone[slot] >= 0 ? g_host_settings.deadzone[slot] : g_host_settings.gamepad_deadzone;
}

int32_t player_deadzone_percent(int slot) { return deadzone_percent(player_deadzone(slot)); }

bool player_source_explicit(int slot) {
  return slot >= 0 && slot < HOST_MAX_PLAYERS && g_host_settings.source_explicit[slot];
}

bool set_player_guid(int slot, const char* text) {
  if (slot < 0 || slot >= HOST_MAX_PLAYERS || !text) return false;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  char guid[33];
  int n = 0;
  while (std::isxdigit((unsigned char)p[n]) && n < 33) ++n;
  if (n != 0 && n != 32) return false;
  for (int i = 0; i < n; ++i) guid[i] = (char)std::tolower((unsigned char)p[i]);
  guid[n] = 0;
  const char* rest = p + n;
  while (*rest == ' ' || *rest == '\t') ++rest;
  if (*rest && *rest != '#' && *rest != ';') return false;
  std::memcpy(g_host_settings.guid[slot], guid, (size_t)n + 1);
  return true;
}

uint16_t host_key_code(uint32_t key, uint32_t mod) {
  uint16_t c = (uint16_t)((key & 0x1FF) | ((key & HOST_KEY_SCANCODE_MASK) ? 0x200 : 0));
  if (mod & 0x0003) c |= HOST_KEY_SHIFT;
  if (mod & 0x00C0) c |= HOST_KEY_CTRL;
  if (mod & 0x0300) c |= HOST_KEY_ALT;
  return c;
}

namespace {

bool is_player_action(int a) { return (a >= 1 && a <= 24) || (a >= 81 && a <= 152); }

// The keyboard player (1-8) whose keybinds.ini key (key_index) is at the
// place of code, a key without modifiers; 0 for none.
int play_key_at(uint16_t code, int* key_index) {
  if (code & (HOST_KEY_SHIFT | HOST_KEY_CTRL | HOST_KEY_ALT)) return 0;
  for (int p = 1; p <= KEYBINDS_PLAYERS && p <= HOST_MAX_PLAYERS; ++p) {
    if (!player_uses_keyboard(&g_host_settings, p - 1)) continue;
    for (int k = 0; k < keybinds_key_count(); ++k) {
      const int32_t sc = keybinds_get(p, k);
      if (sc > 0 && sc < 512 && host_key_code(host_key_of_place(sc), 0) == code) {
        *key_index = k;
        return p;
      }
    }
  }
  return 0;
}

const char* row_of_action(int action) {
  for (const ActionRow& r : kRows)
    if (r.first > 0 && action >= r.first && action < r.first + r.count) return r.name;
  return "?";
}

}  // namespace

void keymap_report_play_key_clashes(const char* keybinds_path) {
  for (const KeyEntry& e : g_keys) {
    int key_index = 0;
    const int player = is_player_action(e.action) ? 0 : play_key_at(e.code, &key_index);
    if (!player) continue;
    binding_note(BINDING_NOTES_KEYBINDS, true,
                 "%s: key '%s' is bound to both player %d's %s and the hotkey %s; it presses %s only", keybinds_path,
                 host_scancode_name(keybinds_get(player, key_index)), player, keybinds_key_name(key_index),
                 row_of_action(e.action), keybinds_key_name(key_index));
  }
}

int keymap_lookup_code(uint16_t code) {
  const KeyEntry* e = key_find(code);
  if (!e) return 0;
  // A key that presses a keyboard player's button is that button's: the
  // hotkey on it is left out, as the reading of keybinds.ini said.
  int key_index = 0;
  if (!is_player_action(e->action) && play_key_at(code, &key_index)) return 0;
  // keybinds.ini is where a player's buttons are moved: once it gives that
  // player's section, the default row would keep every old key pressing its
  // old button beside the new one. Asked at each press, since keybinds.ini
  // is read after config.ini and again after the launcher's changes.
  if (e->default_player && keybinds_player_given(e->default_player)) return 0;
  return e->action;
}

int keymap_lookup(uint32_t key, uint32_t mod) { return keymap_lookup_code(host_key_code(key, mod)); }

bool keymap_default_keys(const char* row_name, char* out, size_t size) {
  if (!row_name || !out || size == 0) return false;
  const int row = find_row(row_name);
  if (row < 0) return false;
  out[0] = 0;
  for (const DefaultLine& l : default_lines())
    if (l.section == CONFIG_SECTION_KEYMAP && find_row(l.key.c_str()) == row) {
      std::snprintf(out, size, "%s", l.value.c_str());
      return true;
    }
  for (const DefaultKeys& d : built_in_default_keys())
    if (find_row(d.row) == row) std::snprintf(out, size, "%s", d.keys);
  return true;
}

int padmap_lookup_player(int player, int slot, uint32_t held) {
  if (player < 0 || player >= HOST_MAX_PLAYERS || slot < 0 || slot >= kPadSlots) return 0;
  for (uint16_t i = g_pad_heads[player][slot]; i != kNoEntry; i = g_pads[i].next)
    if ((g_pads[i].held & held) == g_pads[i].held) return g_pads[i].action;
  return 0;
}

int padmap_lookup(int slot, uint32_t held) { return padmap_lookup_player(0, slot, held); }

ConfigRow* WriteConfigFile(ConfigRow* rows, int count, const char* section, const char* key) {
  for (int i = 0; i < count; ++i)
    if (equal_nocase(rows[i].section, section) && equal_nocase(rows[i].key, key)) return &rows[i];
  host_fatal("WriteConfigFile: no kvs row for the requested key");
}

bool config_line_is_commented_key(const char* line, const char* key) {
  const char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '#') ++p;
  while (*p == ' ' || *p == '\t') ++p;
  p = prefix_nocase(p, key);
  if (!p) return false;
  while (*p == ' ' || *p == '\t') ++p;
  return *p == '=';
}

void config_session_output_set(int32_t output_method, const char* renderer) {
  if (!g_session_output) {
    g_file_output_method = g_host_settings.output_method;
    std::memcpy(g_file_renderer, g_host_settings.renderer, sizeof g_file_renderer);
    g_session_output = true;
  }
  g_session_method = output_method;
  g_host_settings.output_method = output_method;
  std::snprintf(g_host_settings.renderer, sizeof g_host_settings.renderer, "%s", renderer ? renderer : "");
}

void config_session_output_clear(void) { g_session_output = false; }

void host_config_save(const char* path) {
  const char* file = path ? path : "config.ini";
  std::vector<ConfigRow> rows = all_rows();
  const std::vector<ConfigRow> values = rows;

  // Read as the write goes, and only the file read is rewritten: one
  // swapped in between never takes what was read from the first.
  UserFileSeen seen;
  uint8_t* bytes = nullptr;
  uint64_t read_length = 0;
  const UserFileStatus read = user_file_read_for_write(file, SIZE_MAX - 1, &bytes, &read_length, &seen);
  char* old = (char*)bytes;
  const size_t size = (size_t)read_length;
  if (!g_baseline.file.empty() && absolute_file(file) == g_baseline.file) {
    const std::vector<std::string> moved = moved_rows(old, size);
    for (ConfigRow& r : rows)
      if (!r.emitted && baseline_holds(r) &&
          std::find(moved.begin(), moved.end(), row_id(r.section, r.key)) == moved.end())
        r.emitted = true;
  }
  bool changes = std::any_of(rows.begin(), rows.end(), [](const ConfigRow& r) { return !r.emitted; });
  // A byte-order mark stays where the user's editor put it; every line the
  // save does not change keeps its own line end, and new lines take the
  // file's.
  size_t pos = utf8_bom_length(old, size);
  const std::string eol = text_line_end(old ? old + pos : nullptr, old ? size - pos : 0);
  std::string out(old ? old : "", pos);
  std::string section;
  bool in_section = false;
  // Lines of any length are kept whole: a longer line is never cut or split
  // into two, so nothing of it can turn into a stray key line.
  while (old && pos < size) {
    std::string end;
    const std::string line = take_line(old, size, &pos, &end);
    std::string header;
    if (header_name(line, &header)) {
      if (in_section) append_missing(out, rows, section.c_str(), eol);
      section = header;
      if (section.size() > 63) section.resize(63);
      in_section = true;
      out += line;
      out += end;
      continue;
    }
    if (in_section) {
      if (dropped_line(section.c_str(), line.c_str())) {
        changes = true;
        continue;
      }
      bool replaced = false;
      for (ConfigRow& r : rows) {
        if (r.emitted || !equal_nocase(r.section, section.c_str())) continue;
        if (!config_line_is_commented_key(line.c_str(), r.key)) continue;
        out += r.key;
        out += " = ";
        out += r.value;
        out += end;
        r.emitted = true;
        replaced = true;
        break;
      }
      if (replaced) continue;
    }
    out += line;
    out += end;
  }
  if (in_section) append_missing(out, rows, section.c_str(), eol);
  const size_t start = utf8_bom_length(old, size);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].emitted) continue;
    if (out.size() > start && out.back() != '\n' && out.back() != '\r') out += eol;
    if (!out.empty()) out += eol;
    out += '[';
    out += rows[i].section;
    out += ']';
    out += eol;
    append_missing(out, rows, rows[i].section, eol);
  }
  // Nothing to change: the file is left alone, not even rewritten.
  const bool same = !changes || (old && out == std::string(old, size));
  std::free(old);
  if (same) {
    baseline_take(file, values);
    return;
  }
  const bool refused_read = read != USER_FILE_OK && read != USER_FILE_SYSTEM_ERROR;
  const UserFileStatus status = refused_read ? read : user_file_write_seen(file, out.data(), out.size(), nullptr, &seen);
  if (status != USER_FILE_OK) {
    // A device, FIFO or folder in the file's place was named when the start
    // could not read it; any other lost change reaches the terminal too,
    // with the writer's reason.
    const int err = errno;
    if (status == USER_FILE_UNREAD) write_failure_tell_unread(file);
    else if (status != USER_FILE_NOT_REGULAR && status != USER_FILE_DIRECTORY)
      write_failure_tell("Warning: unable to write config file %s (%s)", file, write_failure_reason(file, status, err));
    return;
  }
  baseline_take(file, values);
}

const char* default_config_text_get(void) {
  const GameDescriptor* d = host_descriptor();
  if (g_default_text) return g_default_text;
  if (d && d->default_config_text) return d->default_config_text;
  return g_function_keys ? kDefaultTextFunctionKeys : kDefaultText;
}

}  // extern "C"

namespace {

// The buttons of a gesture text; -1 with the first unknown name in *unknown.
int gesture_parse(const char* text, PadGesture* out, std::string* unknown) {
  out->button_mask = out->stick_mask = 0;
  char lower[64];
  std::snprintf(lower, sizeof lower, "%s", text ? text : "");
  for (char* p = lower; *p; ++p) *p = (char)std::tolower((unsigned char)*p);
  struct Name {
    const char* name;
    uint32_t bit;
  };
  static const Name kButtons[] = {{"b", 0x1},      {"y", 0x2},     {"select", 0x4}, {"back", 0x4},
                                  {"start", 0x8},  {"up", 0x10},   {"down", 0x20},  {"left", 0x40},
                                  {"right", 0x80}, {"a", 0x100},   {"x", 0x200},    {"l", 0x400},
                                  {"r", 0x800}};
  int count = 0;
  const char* p = lower;
  while (*p) {
    while (*p == '+' || *p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    char tok[24];
    size_t n = 0;
    while (p[n] && p[n] != '+' && p[n] != ' ' && p[n] != '\t') ++n;
    bool too_long = n > 23;
    std::snprintf(tok, sizeof tok, "%.*s", (int)(too_long ? 23 : n), p);
    p += n;
    bool found = false;
    if (!too_long) {
      if (!std::strcmp(tok, "l3")) {
        out->stick_mask |= 0x80;
        found = true;
      } else if (!std::strcmp(tok, "r3")) {
        out->stick_mask |= 0x100;
        found = true;
      } else {
        for (const Name& b : kButtons)
          if (!std::strcmp(tok, b.name)) {
            out->button_mask |= b.bit;
            found = true;
            break;
          }
      }
    }
    if (!found) {
      *unknown = tok;
      return -1;
    }
    ++count;
  }
  return count;
}

// Where the reading found the [Controller] gesture keys, for their notes.
std::vector<std::pair<std::string, KeyPlace>> g_gesture_places;

void gesture_place_set(const char* key, const KeyPlace& place) {
  for (auto& g : g_gesture_places)
    if (equal_nocase(g.first.c_str(), key)) {
      g.second = place;
      return;
    }
  g_gesture_places.push_back({key, place});
}

void gesture_places_clear() { g_gesture_places.clear(); }

}  // namespace

extern "C" {

int parse_pad_gesture(const char* text, PadGesture* out, const char* tag, const char* key) {
  std::string unknown;
  const int n = gesture_parse(text, out, &unknown);
  if (n < 0) std::fprintf(stderr, "[%s] unknown button \"%s\" in [Controller] %s\n", tag, unknown.c_str(), key);
  return n;
}

void load_pad_gesture(PadGesture* target, const char* setting, const char* default_text, const char* tag,
                      const char* key) {
  const char* text = setting && setting[0] ? setting : default_text;
  char lower[64];
  std::snprintf(lower, sizeof lower, "%s", text);
  for (char* p = lower; *p; ++p) *p = (char)std::tolower((unsigned char)*p);
  if (!std::strcmp(lower, "none")) {
    target->enabled = false;
    target->button_mask = target->stick_mask = 0;
    std::fprintf(stderr, "[%s] pad gesture disabled ([Controller] %s = none)\n", tag, key);
    return;
  }
  std::string unknown;
  const int n = gesture_parse(lower, target, &unknown);
  if (n < 2) {
    // One line, placed as the reader places a value it cannot use.
    std::string place = "[" + std::string(tag) + "] ";
    for (const auto& g : g_gesture_places)
      if (equal_nocase(g.first.c_str(), key)) place = g.second.file + ":" + std::to_string(g.second.line) + ": ";
    const std::string why = n < 0 ? "no button named '" + unknown + "'" : "a gesture takes two buttons or more";
    std::fprintf(stderr, "%sCan't parse '%s' = '%s' (%s); using %s\n", place.c_str(), key, text, why.c_str(),
                 default_text);
    gesture_parse(default_text, target, &unknown);
  }
  target->enabled = true;
}

void config_register_extra_bindings(const ExtraConfigBinding* bindings, int count) {
  if (count < 0 || count > 64 || (count > 0 && !bindings)) host_fatal("Invalid extra configuration bindings");
  g_extra = bindings;
  g_extra_count = count;
}

int32_t settings_window_scale(const HostSettings* s) {
  // Unset (missing, unusable or 0) is the scale a new config.ini is written with.
  return s->window_scale == 0 ? 3 : s->window_scale > 10 ? 10 : s->window_scale;
}
int32_t settings_audio_freq(const HostSettings* s) {
  int32_t used = s->audio_freq;
  setting_range_take(setting_range_find("Sound", "AudioFreq"), s->audio_freq, &used, nullptr, 0);
  return used;
}
int32_t settings_audio_channels(const HostSettings* s) {
  return s->audio_channels == 1 || s->audio_channels == 2 ? s->audio_channels : 2;
}
int32_t settings_audio_samples(const HostSettings* s) {
  // SDL's device buffers count their frames in 16 bits. Unusable is the
  // size a new config.ini is written with.
  int32_t n = s->audio_samples;
  return n < 16 || n > 32768 || (n & (n - 1)) ? 512 : n;
}

// Whether the last settle took the executable's folder, for the log.
static bool g_exe_dir_anchored = false;

bool host_settle_working_folder(const char* config_option) {
  // With a settings file named, the working folder is still one of this
  // user's own: the current one, else the settings file's, else the
  // per-user data folder; nothing is anchored and no default file written.
  bool anchored = false;
  char config_folder[HOST_PATH_MAX] = "";
  declined_folder_note_settings_file(config_option);
  if (config_option) {
    const char* slash = std::strrchr(config_option, '/');
    if (slash && (size_t)(slash - config_option) < sizeof config_folder)
      std::snprintf(config_folder, sizeof config_folder, "%.*s", slash == config_option ? 1 : (int)(slash - config_option),
                    config_option);
  } else {
    anchored = anchor_to_exe_dir();
    if (!anchored) config_search_upward();
  }
  // The rule ends in the per-user data folder; when even that cannot be
  // written the player hears it before the game runs.
  const bool kept = anchored || settle_in_writable_folder(config_folder);
  if (!kept) {
    // Whole on stderr (the session log) and the terminal; the crash
    // report's crumb is cut to its size.
    terminal_warn(stderr, "%s\n", user_folder_problem());
    host_log("user files: no folder can be written");
    run_report_nowhere();
  }
  g_exe_dir_anchored = anchored;
  return kept;
}

void host_prepare_settings_dir(const char* config_option, const char* argv0) {
  (void)argv0;
  const bool kept = host_settle_working_folder(config_option);
  char cwd[HOST_PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) std::snprintf(cwd, sizeof cwd, "%s", ".");
  if (config_option) return;
  // The folder is not this user's: no default file of ours goes there.
  if (!kept) {
    host_log("config dir anchored: %s (exe-dir anchor: declined)", cwd);
    return;
  }
  // An empty config.ini (a first run cut short) counts as missing.
  struct stat st;
  // A link to nothing is refused, never replaced by the default file.
  const char* text = default_config_text_get();
  UserFileStatus status = USER_FILE_OK;
  if (stat("config.ini", &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0)) {
  } else if ((status = user_file_write("config.ini", text, std::strlen(text))) == USER_FILE_OK) {
    std::printf("[config.ini] Generated config.ini in the anchored directory\n");
  } else {
    const int err = errno;
    char where[HOST_PATH_MAX];
    if (!path_join(cwd, "config.ini", where, sizeof where)) std::snprintf(where, sizeof where, "%s", "config.ini");
    terminal_warn(stdout, "Warning: could not write default config.ini to %s (%s)\n", where,
                  user_file_status_text(status, err));
  }
  host_log("config dir anchored: %s (exe-dir anchor: %s)", cwd, g_exe_dir_anchored ? "ok" : "declined");
}

static bool g_tv_60hz = false;
void effective_vsync_tv_mode(bool tv_60hz) { g_tv_60hz = tv_60hz; }

int effective_vsync_mode(void) {
  const GameDescriptor* d = host_descriptor();
  bool decoupled = d && d->presentation_rate && d->presentation_rate(0.0) > 0;
  if (decoupled || g_host_settings.disable_frame_delay) return 0;
  if (g_tv_60hz) return 1;
  return g_host_settings.vsync;
}

void config_keymap_dump(void) {
  struct Named {
    const char* name;
    int action;
  };
  static const Named kActions[] = {{"VolumeUp", 75},  {"VolumeDown", 76}, {"SaveStateMenu", 77},
                                   {"Rewind", 78},    {"Screenshot", 79}, {"DisplayPerf", 72},
                                   {"Pause", 67},     {"Reset", 66},      {"OpenLauncher", 80}};
  static const char* const kProbes[] = {"Keypad +", "Keypad -", "F11", "F12", "f", "p",
                                        "=",        "-",        "F7",  "F8",  "r", "l"};
  static const uint32_t kMods[3] = {0, 0x0001, 0x0040};
  static const char* const kPrefix[3] = {"", "Shift+", "Ctrl+"};
  for (const Named& a : kActions) {
    char found[80] = "(unbound among the probed keys)";
    for (const char* probe : kProbes) {
      uint32_t key = host_key_from_name(probe);
      if (!key) continue;
      for (int m = 0; m < 3; ++m)
        if (keymap_lookup(key, kMods[m]) == a.action)
          std::snprintf(found, sizeof found, "%s%.63s", kPrefix[m], host_key_name(key));
    }
    std::printf("[keymap] %s = %s\n", a.name, found);
  }
}

}  // extern "C"
