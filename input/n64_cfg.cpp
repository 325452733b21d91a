// The N64 input.cfg (see n64_cfg.h).
#include "input/n64_cfg.h"

#include <SDL3/SDL_keyboard.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input/bind_file_write.h"
#include "input/ini_edit.h"

namespace {

// kind is an index into kKinds and code is the scancode, button or axis number that goes with it.
struct Entry {
  int kind, code;
};
using Table = Entry[2][N64_CFG_INPUTS][2];

// The position is the input number that callers pass and that kDefaults follows, and the string is
// the name in the file, so the names and the defaults must be reordered together.
const char* const kInputs[N64_CFG_INPUTS] = {"A",        "B",       "Z",        "START",    "DPAD_UP",    "DPAD_DOWN",
                                             "DPAD_LEFT", "DPAD_RIGHT", "L",      "R",        "C_UP",       "C_DOWN",
                                             "C_LEFT",   "C_RIGHT", "STICK_UP", "STICK_DOWN", "STICK_LEFT", "STICK_RIGHT"};
const char* const kKinds[8] = {"none", "key", "button", "axis+", "axis-", "joybtn", "joyaxis+", "joyaxis-"};
const char* const kDevices[2] = {"kb", "pad"};

constexpr Entry kNone = {0, -1};
// Indexed by device, input and slot. Z, input 2, has scancodes 225 and 44 on the keyboard, and the
// plus side of axes 4 and 5 on the pad.
const Table kDefaults = {
    {{{1, 27}, kNone},  {{1, 29}, kNone}, {{1, 225}, {1, 44}}, {{1, 40}, {1, 88}}, {{1, 82}, kNone}, {{1, 81}, kNone},
     {{1, 80}, kNone},  {{1, 79}, kNone}, {{1, 20}, kNone},    {{1, 8}, kNone},    {{1, 12}, kNone}, {{1, 14}, kNone},
     {{1, 13}, kNone},  {{1, 15}, kNone}, {{1, 26}, kNone},    {{1, 22}, kNone},   {{1, 4}, kNone},  {{1, 7}, kNone}},
    {{{2, 0}, kNone},   {{2, 1}, kNone},  {{3, 4}, {3, 5}},    {{2, 6}, kNone},    {{2, 11}, kNone}, {{2, 12}, kNone},
     {{2, 13}, kNone},  {{2, 14}, kNone}, {{2, 9}, kNone},     {{2, 10}, kNone},   {{4, 3}, kNone},  {{3, 3}, kNone},
     {{4, 2}, kNone},   {{3, 2}, kNone},  {{4, 1}, kNone},     {{3, 1}, kNone},    {{4, 0}, kNone},  {{3, 0}, kNone}},
};

const char kHeader[] =
    "# Halvaroc input bindings - managed by the launcher's\n"
    "# per-controller rebinding menu. Format: <dev>.<input>.<idx>=<field>\n"
    "#   dev:   kb (keyboard) | pad (controller, shared by all gamepads)\n"
    "#   field: key:<scancode> | button:<n> | axis+:<n> | axis-:<n> | none\n";

Table g_table;
// Set by n64_cfg_reload but not by n64_cfg_load. While it is false, the next access through
// n64_cfg_ensure_loaded reads the file and replaces the table.
bool g_loaded = false;

const char* path_or_default(const char* path) { return path && path[0] ? path : "input.cfg"; }

bool valid(int device, int input, int slot) {
  return device >= 0 && device <= 1 && input >= 0 && input < N64_CFG_INPUTS && slot >= 0 && slot <= 1;
}

int index_of(const char* const* names, int n, const std::string& text) {
  for (int i = 0; i < n; i++)
    if (text == names[i]) return i;
  return -1;
}

// One "<dev>.<input>.<slot>=<field>" line into the table; anything else is
// skipped.
void read_line(char* line) {
  // Splits the caller's buffer in place. Names must match exactly, with no trimming or case
  // folding, so "kb.A.0 = key:27" is skipped for its space.
  char* eq = std::strchr(line, '=');
  if (!eq) return;
  *eq = 0;
  const std::string key = line, field = eq + 1;
  // The first and last dots cut the key in three: in "kb.C_UP.1" they are at 2 and 7, which leaves
  // the four characters "C_UP" between them. With a single dot both searches agree and the line is
  // skipped.
  const size_t first = key.find('.'), last = key.rfind('.');
  if (first == std::string::npos || first == last) return;
  const int device = index_of(kDevices, 2, key.substr(0, first));
  const int input = index_of(kInputs, N64_CFG_INPUTS, key.substr(first + 1, last - first - 1));
  const std::string slot_text = key.substr(last + 1);
  char* end = nullptr;
  const long slot = std::strtol(slot_text.c_str(), &end, 10);
  if (device < 0 || input < 0 || slot_text.empty() || *end || slot < 0 || slot > 1) return;
  Entry e = kNone;
  if (field != "none") {
    const size_t colon = field.find(':');
    if (colon == std::string::npos) return;
    e.kind = index_of(kKinds, 8, field.substr(0, colon));
    const std::string number = field.substr(colon + 1);
    // Needs a digit up front or right after a minus sign, since strtol would turn text without a
    // number into 0.
    const bool digits = !number.empty() && (std::isdigit((unsigned char)number[0]) ||
                                           (number[0] == '-' && number.size() > 1 && std::isdigit((unsigned char)number[1])));
    // An unknown kind is -1. Kind 0 is refused too, as "none" is valid only without a colon.
    if (e.kind < 1 || !digits) return;
    e.code = (int)std::strtol(number.c_str(), nullptr, 10);
  }
  g_table[device][input][slot] = e;
  // A slot 0 line clears the alternate, so a default alternate does not linger: "kb.Z.0=key:29"
  // alone leaves Z without scancode 44. A slot 1 line must therefore come after its slot 0 line.
  if (slot == 0) g_table[device][input][1] = kNone;
}

}  // namespace

extern "C" {

void n64_cfg_load(const char* path) {
  // The defaults go in first, so a missing file, or an entry that no line touches, keeps its
  // default.
  std::memcpy(g_table, kDefaults, sizeof g_table);
  FILE* f = std::fopen(path_or_default(path), "r");
  if (!f) return;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    // Strips the CR as well as the LF; in a CRLF file the field would otherwise be "none\r" and
    // fail to match.
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    if (!line[0] || line[0] == '#') continue;
    read_line(line);
  }
  std::fclose(f);
}

void n64_cfg_reload(const char* path) {
  n64_cfg_load(path);
  g_loaded = true;
}

// path matters only for the first load. A later call with another path keeps the table in memory;
// n64_cfg_reload is the way to switch.
void n64_cfg_ensure_loaded(const char* path) {
  if (!g_loaded) n64_cfg_reload(path);
}

// The text is built from the header and the table alone, so comments and unknown lines of an
// existing file are not carried into it.
void n64_cfg_save(const char* path) {
  std::string out = kHeader;
  char line[96];
  for (int d = 0; d < 2; d++)
    for (int i = 0; i < N64_CFG_INPUTS; i++)
      for (int s = 0; s < 2; s++) {
        // Slot 0 is written before slot 1, the order read_line needs to keep the alternate.
        const Entry& e = g_table[d][i][s];
        if (e.kind == 0) continue;
        // n64_cfg_set_entry stores kind unchecked, so a kind outside kKinds can get here and must
        // not be used as an index.
        if (e.kind > 7 || e.kind < 0)
          std::snprintf(line, sizeof line, "%s.%s.%d=none\n", kDevices[d], kInputs[i], s);
        else
          std::snprintf(line, sizeof line, "%s.%s.%d=%s:%d\n", kDevices[d], kInputs[i], s, kKinds[e.kind], e.code);
        out += line;
      }
  bind_file_write(path_or_default(path), out.data(), out.size());
}

// Bad indexes give kind 0 and code -1 without touching the file. Either output pointer may be
// null.
void n64_cfg_entry(const char* path, int device, int input, int slot, int* kind, int* code) {
  Entry e = kNone;
  if (valid(device, input, slot)) {
    n64_cfg_ensure_loaded(path);
    e = g_table[device][input][slot];
  }
  if (kind) *kind = e.kind;
  if (code) *code = e.code;
}

void n64_cfg_set_entry(const char* path, int device, int input, int slot, int kind, int code) {
  if (!valid(device, input, slot)) return;
  // Must come before the change: the save writes from the table, and one that was never loaded
  // lacks the file's other bindings.
  n64_cfg_ensure_loaded(path);
  g_table[device][input][slot] = {kind, code};
  n64_cfg_save(path);
}

void n64_cfg_default_entry(int device, int input, int slot, int* kind, int* code) {
  const Entry e = valid(device, input, slot) ? kDefaults[device][input][slot] : kNone;
  if (kind) *kind = e.kind;
  if (code) *code = e.code;
}

void n64_cfg_reset_device(const char* path, int device) {
  if (device < 0 || device > 1) return;
  n64_cfg_ensure_loaded(path);
  // Copies one device's part of the table, so the other device's bindings stay as they are and are
  // saved along with it.
  std::memcpy(g_table[device], kDefaults[device], sizeof g_table[device]);
  n64_cfg_save(path);
}

void n64_binding_text(int kind, int code, char* out, size_t size) {
  if (!out || size == 0) return;
  static const char* const kButtons[15] = {"A",  "B",  "X",        "Y",          "Back",       "Guide",      "Start",
                                           "L3", "R3", "LB",       "RB",         "D-Pad Up",   "D-Pad Down",
                                           "D-Pad Left", "D-Pad Right"};
  static const char* const kPlus[6] = {"L-Stick Right", "L-Stick Down", "R-Stick Right", "R-Stick Down", "LT", "RT"};
  // Shares axis numbers with kPlus: axis 1 reads "L-Stick Down" for kind 3 and "L-Stick Up" for
  // kind 4. Axes 4 and 5 have the same name in both.
  static const char* const kMinus[6] = {"L-Stick Left", "L-Stick Up", "R-Stick Left", "R-Stick Up", "LT", "RT"};
  switch (kind) {
    case 1: {
      const char* name = SDL_GetScancodeName((SDL_Scancode)code);
      // SDL gives an empty name for a scancode it has no name for, and the number is shown
      // instead.
      if (name && name[0])
        copy_bounded(out, size, name);
      else
        std::snprintf(out, size, "Key %d", code);
      return;
    }
    case 2:
      copy_bounded(out, size, code >= 0 && code <= 14 ? kButtons[code] : "Button");
      return;
    case 3:
      copy_bounded(out, size, code >= 0 && code <= 5 ? kPlus[code] : "Axis+");
      return;
    case 4:
      copy_bounded(out, size, code >= 0 && code <= 5 ? kMinus[code] : "Axis-");
      return;
    case 5:
      std::snprintf(out, size, "Btn %d", code);
      return;
    case 6:
      std::snprintf(out, size, "Axis %d+", code);
      return;
    case 7:
      std::snprintf(out, size, "Axis %d-", code);
      return;
    default:
      // An em dash in UTF-8, for kind 0 and for unknown kinds.
      copy_bounded(out, size, "\xE2\x80\x94");
  }
}

const char* n64_cfg_input_name(int input) { return input >= 0 && input < N64_CFG_INPUTS ? kInputs[input] : ""; }

void n64_cfg_reset_for_test(void) {
  std::memcpy(g_table, kDefaults, sizeof g_table);
  // With the flag down, the next access reads the file even though the defaults are in memory.
  g_loaded = false;
}

}  // extern "C"
