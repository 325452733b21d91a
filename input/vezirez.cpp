// The Vezirez input sections of settings.ini (see vezirez.h).
#include "input/vezirez.h"

#include <SDL3/SDL_gamepad.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input/bind_file_write.h"
#include "input/ini_edit.h"
#include "input/model.h"

namespace {

// Keeps each player's key codes and pad binds in process-wide tables and mirrors them in the
// [input.pN] sections of a settings file. The first read or change loads the tables, with defaults
// under whatever the file lacks; later reads use memory, so outside edits need another load. A
// change updates the table, then merges that player's section into a fresh reading of the file,
// keeping unrelated lines. A bind of kind 1 is a button, kind 2 an axis with a direction, and
// other kinds mean unbound.
struct Pad {
  int kind, code, direction;
};

// These names form the file's keys, such as "key.Up" and "pad.Up", and are matched with case.
// Their order indexes every table here, so the default tables must follow it.
const char* const kInputs[VEZIREZ_INPUTS] = {"Up", "Down", "Left", "Right", "A", "B",
                                             "C",  "Start", "X",   "Y",     "Z", "Mode"};
const int32_t kKeys[2][VEZIREZ_INPUTS] = {{82, 81, 80, 79, 29, 27, 6, 40, 4, 22, 7, 42},
                                          {12, 14, 13, 15, 17, 16, 54, 229, 24, 18, 19, 56}};
// Shared by all players; the default for Start is written as "pad.Start = button:6".
const int kPadButtons[VEZIREZ_INPUTS] = {11, 12, 13, 14, 1, 0, 2, 6, 3, 9, 10, 4};
constexpr size_t kLineLimit = 511;  // longer lines are kept but never parsed

int32_t g_keys[VEZIREZ_PLAYERS][VEZIREZ_INPUTS];
Pad g_pads[VEZIREZ_PLAYERS][VEZIREZ_INPUTS];
// Set by a load even when the file is missing, so getters do not retry on each call.
bool g_loaded = false;

bool valid(int player, int input) {
  return player >= 0 && player < VEZIREZ_PLAYERS && input >= 0 && input < VEZIREZ_INPUTS;
}

void player_defaults(int p) {
  for (int i = 0; i < VEZIREZ_INPUTS; i++) {
    g_keys[p][i] = vezirez_default_key(p, i);
    g_pads[p][i] = {1, kPadButtons[i], 0};
  }
}

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && blank(s[a])) a++;
  while (b > a && (blank(s[b - 1]) || s[b - 1] == '\n' || s[b - 1] == '\r')) b--;
  return s.substr(a, b - a);
}

// The file's lines, split at line feeds with a carriage return before one
// dropped; a missing file has none.
std::vector<std::string> read_lines(const char* path) {
  std::vector<std::string> lines;
  size_t length = 0;
  char* text = path ? read_text_file(path, &length) : nullptr;
  if (!text) return lines;
  size_t start = 0;
  for (size_t i = 0; i <= length; i++) {
    if (i < length && text[i] != '\n') continue;
    // Stops a final line feed from adding an empty line: "a\nb" gives two lines and "a\n" gives
    // one.
    if (i == length && start == length) break;
    std::string line(text + start, i - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    lines.push_back(line);
    start = i + 1;
  }
  std::free(text);
  return lines;
}

std::string section_header(int player) { return "[input.p" + std::to_string(player + 1) + "]"; }

std::string after_blanks(const std::string& s) {
  size_t a = 0;
  while (a < s.size() && blank(s[a])) a++;
  return s.substr(a);
}

// The line starts (after blanks) with key, then blanks and "=".
bool is_key_line(const std::string& line, const std::string& key) {
  // Requiring "=" after the key keeps a longer name with the same beginning from matching. A
  // commented-out line does not match either and is left alone.
  const std::string t = after_blanks(line);
  if (t.compare(0, key.size(), key) != 0) return false;
  size_t i = key.size();
  while (i < t.size() && blank(t[i])) i++;
  return i < t.size() && t[i] == '=';
}

// Each pair holds the key to search for and the complete line to write. An axis 1 bind in the
// negative direction becomes "axis:1:-", which the loader reads back.
std::vector<std::pair<std::string, std::string>> player_lines(int p) {
  std::vector<std::pair<std::string, std::string>> out;
  char buf[64];
  for (int i = 0; i < VEZIREZ_INPUTS; i++) {
    std::snprintf(buf, sizeof buf, "key.%s = %d", kInputs[i], (int)g_keys[p][i]);
    out.emplace_back(std::string("key.") + kInputs[i], buf);
  }
  for (int i = 0; i < VEZIREZ_INPUTS; i++) {
    const Pad& pad = g_pads[p][i];
    if (pad.kind == 1)
      std::snprintf(buf, sizeof buf, "pad.%s = button:%d", kInputs[i], pad.code);
    else if (pad.kind == 2)
      std::snprintf(buf, sizeof buf, "pad.%s = axis:%d:%c", kInputs[i], pad.code, pad.direction < 0 ? '-' : '+');
    else
      std::snprintf(buf, sizeof buf, "pad.%s = none", kInputs[i]);
    out.emplace_back(std::string("pad.") + kInputs[i], buf);
  }
  return out;
}

void write_section(const char* path, int p) {
  // Without a path the change lives in memory only.
  if (!path) return;
  std::vector<std::string> lines = read_lines(path);
  const std::string header = section_header(p);
  // The line count stands for "not found". The header includes its "]", so "[input.p1]" cannot
  // match "[input.p10]".
  size_t first = lines.size();
  for (size_t i = 0; i < lines.size() && first == lines.size(); i++)
    if (after_blanks(lines[i]).compare(0, header.size(), header) == 0) first = i;
  const auto wanted = player_lines(p);
  if (first == lines.size()) {
    if (!lines.empty() && !lines.back().empty()) lines.push_back("");
    lines.push_back(header);
    for (const auto& w : wanted) lines.push_back(w.second);
  } else {
    // One past the section's last line: the next line that starts with "[", or the end of the
    // file.
    size_t end = first + 1;
    while (end < lines.size() && after_blanks(lines[end]).compare(0, 1, "[") != 0) end++;
    for (const auto& w : wanted) {
      bool replaced = false;
      for (size_t i = first + 1; i < end && !replaced; i++)
        if (is_key_line(lines[i], w.first)) {
          lines[i] = w.second;
          replaced = true;
        }
      if (replaced) continue;
      // A missing key goes after the last line that is not blank, so the gap before the next
      // section survives. With the header at 4, a key at 5, a blank at 6 and the next header at 7,
      // it is inserted at 6 and the end moves to 8.
      size_t at = end;
      while (at > first + 1 && after_blanks(lines[at - 1]).empty()) at--;
      lines.insert(lines.begin() + (long)at, w.second);
      end++;
    }
  }
  std::string out;
  // Line ends were stripped on reading, so each line now ends in a plain line feed.
  for (const std::string& l : lines) out += l + "\n";
  bind_file_write(path, out.data(), out.size());
}

void ensure_loaded() {
  if (!g_loaded) vezirez_settings_load(settings_ini_path());
}

}  // namespace

extern "C" {

void vezirez_settings_load(const char* path) {
  // Resetting first means keys absent from the file get defaults, not values from an earlier load.
  for (int p = 0; p < VEZIREZ_PLAYERS; p++) player_defaults(p);
  g_loaded = true;
  int player = -1;
  for (const std::string& raw : read_lines(path)) {
    if (raw.size() > kLineLimit) continue;
    const std::string s = trim(raw);
    if (s.empty() || s[0] == '#' || s[0] == ';') continue;
    if (s[0] == '[') {
      const size_t close = s.find(']');
      if (close == std::string::npos) continue;
      const std::string name = s.substr(1, close - 1);
      // Any other section switches parsing off until the next player header, so its keys cannot be
      // taken for binds.
      player = -1;
      for (int p = 0; p < VEZIREZ_PLAYERS; p++)
        if (name == "input.p" + std::to_string(p + 1)) player = p;
      continue;
    }
    const size_t eq = s.find('=');
    if (player < 0 || eq == std::string::npos) continue;
    const std::string key = trim(s.substr(0, eq)), value = trim(s.substr(eq + 1));
    for (int i = 0; i < VEZIREZ_INPUTS; i++) {
      if (key == std::string("key.") + kInputs[i]) {
        // Parsing stops at the first character that is no digit, and text without a number gives
        // 0.
        g_keys[player][i] = (int32_t)std::strtol(value.c_str(), nullptr, 10);
      } else if (key == std::string("pad.") + kInputs[i]) {
        Pad& pad = g_pads[player][i];
        // Cleared first, so "none" or an unknown form unbinds the input and does not leave its
        // default.
        pad = {0, 0, 0};
        if (value.compare(0, 7, "button:") == 0) {
          pad = {1, (int)std::strtol(value.c_str() + 7, nullptr, 10), 0};
        } else if (value.compare(0, 5, "axis:") == 0) {
          // In "axis:1:-" the last colon is followed by "-", giving -1. In "axis:1" the only colon
          // is followed by the number, giving +1.
          const size_t last = value.rfind(':');
          const bool minus = last + 1 < value.size() && value[last + 1] == '-';
          pad = {2, (int)std::strtol(value.c_str() + 5, nullptr, 10), minus ? -1 : 1};
        }
      }
    }
  }
}

int32_t vezirez_key(int player, int input) {
  if (!valid(player, input)) return 0;
  ensure_loaded();
  return g_keys[player][input];
}

int vezirez_pad(int player, int input, int* kind, int* code, int* direction) {
  // A player or input out of range reports kind 0; each output pointer may be null.
  Pad pad = {0, 0, 0};
  if (valid(player, input)) {
    ensure_loaded();
    pad = g_pads[player][input];
  }
  if (kind) *kind = pad.kind;
  if (code) *code = pad.code;
  if (direction) *direction = pad.direction;
  return pad.kind;
}

void vezirez_set_key(const char* path, int player, int input, int32_t code) {
  if (!valid(player, input)) return;
  // Must precede the change: the whole section is written, so unloaded tables would overwrite the
  // player's other saved binds.
  if (!g_loaded) vezirez_settings_load(path);
  g_keys[player][input] = code;
  write_section(path, player);
}

void vezirez_set_pad(const char* path, int player, int input, int kind, int code, int direction) {
  if (!valid(player, input)) return;
  if (!g_loaded) vezirez_settings_load(path);
  // An axis direction is stored as -1 or 1, with 0 counting as 1; other kinds store 0.
  g_pads[player][input] = {kind, code, kind == 2 ? (direction < 0 ? -1 : 1) : 0};
  write_section(path, player);
}

int32_t vezirez_default_key(int player, int input) {
  // Only two rows of default keys exist; any further player index gets 0.
  if (player < 0 || player > 1 || input < 0 || input >= VEZIREZ_INPUTS) return 0;
  return kKeys[player][input];
}

void vezirez_reset_player(const char* path, int player) {
  if (player < 0 || player >= VEZIREZ_PLAYERS) return;
  // Loading comes first because a later load by a getter would replace the reset tables.
  if (!g_loaded) vezirez_settings_load(path);
  player_defaults(player);
  write_section(path, player);
}

void vezirez_pad_label(int kind, int code, int direction, char* out, size_t size) {
  if (!out || !size) return;
  if (kind == 1) {
    // A code SDL has no name for shows as unbound. For an axis the fallback is "axis" plus the
    // sign; axis 0 in the negative direction reads "leftx-".
    const char* name = SDL_GetGamepadStringForButton((SDL_GamepadButton)code);
    copy_bounded(out, size, name ? name : "(unbound)");
  } else if (kind == 2) {
    const char* name = SDL_GetGamepadStringForAxis((SDL_GamepadAxis)code);
    std::snprintf(out, size, "%s%c", name ? name : "axis", direction < 0 ? '-' : '+');
  } else {
    copy_bounded(out, size, "(unbound)");
  }
}

void vezirez_reset_for_test(void) {
  for (int p = 0; p < VEZIREZ_PLAYERS; p++) player_defaults(p);
  // The next getter or change loads a file again.
  g_loaded = false;
}

}  // extern "C"
