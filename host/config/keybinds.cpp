#include "host/config/keybinds.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <strings.h>

#include "host/base/keybinds_file.h"
#include "host/base/settings_text.h"
#include "host/base/terminal.h"
#include "host/base/text_util.h"
#include "host/config/binding_notes.h"
#include "host/config/host_config.h"

namespace {

static_assert(KEYBINDS_KEYS == KEYBINDS_FILE_KEYS && KEYBINDS_PLAYERS == KEYBINDS_FILE_PLAYERS);

const int kBits[KEYBINDS_KEYS] = {8, 0, 9, 1, 10, 11, 3, 2, 4, 5, 6, 7};
const int32_t kDefaults[KEYBINDS_KEYS] = {27, 29, 22, 4, 6, 25, 40, 229, 82, 81, 80, 79};

int32_t g_binds[KEYBINDS_PLAYERS][KEYBINDS_KEYS];
uint32_t g_present = 0;
uint32_t g_given = 0;  // bit n: the file read last held [player<n+1>]
char g_path[512] = "";

void reset_all() {
  for (int p = 0; p < KEYBINDS_PLAYERS; ++p) keybinds_restore_defaults(p + 1);
  g_present = 0;
  g_given = 0;
}

// Before any file is read (a menu drawn in a test, an early lookup) the
// table holds the defaults, as a missing file gives them.
[[maybe_unused]] const bool g_defaults_set = (reset_all(), true);

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Eight sections of twelve short lines; with a user's comments the file
// stays far below this.
constexpr uint64_t kFileLimit = 64 * 1024;

// path names the file in the line of a value that names no key.
void parse(const std::vector<TextLine>& lines, const char* path) {
  int player = -1;
  int line_no = 0;
  for (const TextLine& text : lines) {
    ++line_no;
    std::string line = trim(text.text);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      std::string name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      for (char& c : name) c = (char)std::tolower((unsigned char)c);
      player = -1;
      if (name.size() == 7 && name.compare(0, 6, "player") == 0 && name[6] >= '1' && name[6] <= '8') {
        player = name[6] - '1';
        g_given |= 1u << player;
        if (player >= 2) g_present |= 1u << (player - 2);
      }
      continue;
    }
    if (player < 0) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = trim(line.substr(0, eq));
    for (char& c : key) c = (char)std::tolower((unsigned char)c);
    std::string value = trim(line.substr(eq + 1));
    for (int k = 0; k < KEYBINDS_KEYS; ++k) {
      if (key != keybinds_file_key_name(k)) continue;
      g_binds[player][k] = keybinds_code_from_text(value.c_str());
      if (g_binds[player][k] == 0 && !value.empty() && strcasecmp(value.c_str(), "None") != 0)
        binding_note(BINDING_NOTES_KEYBINDS, true, "%s:%d: Can't parse '%s' = '%s' (no key named '%s'); using None",
                     path, line_no, trim(line.substr(0, eq)).c_str(), value.c_str(), value.c_str());
    }
  }
}

enum class Read { loaded, missing, refused };

// Read as config.ini is; what is there and cannot be read is left alone.
Read read_file(const char* path) {
  const SettingsText text = settings_text_read(path, kFileLimit);
  switch (text.status) {
    case SettingsTextStatus::ok:
      // An empty file means no keys at all; it is what an interrupted first
      // write used to leave, so it is written again like a missing one.
      if (text.size == 0) return Read::missing;
      parse(text.lines, path);
      return Read::loaded;
    case SettingsTextStatus::missing: return Read::missing;
    case SettingsTextStatus::refused:
      // Said once, whichever reader of the file comes first (the launcher's
      // too, so on the player's terminal as well), and kept for the window at
      // every reading; left as it is: a save of the defaults would replace
      // the user's binds.
      terminal_echo_begin();
      binding_note(BINDING_NOTES_KEYBINDS, text.first_refusal, "[Keybinds] %s: %s; using the default keys", path,
                   text.why.c_str());
      terminal_echo_end();
      return Read::refused;
  }
  return Read::refused;
}

bool key_down(const bool* keys, uint32_t mouse, int32_t code) {
  if (code >= 1 && code <= 511) return keys && keys[code];
  if (code >= KEYBINDS_MOUSE1 && code <= KEYBINDS_MOUSE1 + 4) return (mouse >> (code - KEYBINDS_MOUSE1)) & 1u;
  return false;
}

}  // namespace

extern "C" {

void keybinds_restore_defaults(int player) {
  if (player < 1 || player > KEYBINDS_PLAYERS) return;
  for (int k = 0; k < KEYBINDS_KEYS; ++k) g_binds[player - 1][k] = player <= 2 ? kDefaults[k] : 0;
}

void keybinds_load(const char* exe_path) {
  const char* app = std::getenv("APPIMAGE");
  const char* base = app && app[0] ? app : exe_path;
  size_t dir = 0;
  bool have_dir = false;
  for (size_t i = 0; base && base[i]; ++i)
    if (base[i] == '/' || base[i] == '\\') {
      dir = i + 1;
      have_dir = true;
    }
  char path[sizeof g_path];
  int n = have_dir ? std::snprintf(path, sizeof path, "%.*skeybinds.ini", (int)dir, base) : -1;
  if (n < 0 || (size_t)n >= sizeof path) std::snprintf(path, sizeof path, "%s", "keybinds.ini");
  keybinds_load_file(path);
}

void keybinds_load_file(const char* path) {
  std::snprintf(g_path, sizeof g_path, "%s", path && path[0] ? path : "keybinds.ini");
  reset_all();
  binding_notes_clear(BINDING_NOTES_KEYBINDS);
  switch (read_file(g_path)) {
    case Read::loaded: std::printf("[Keybinds] Loaded %s\n", g_path); break;
    case Read::missing: keybinds_write(g_path); break;
    case Read::refused: break;
  }
  keymap_report_play_key_clashes(g_path);
}

void keybinds_write(const char* path) { keybinds_file_write(path, g_binds, g_present); }

void keybinds_save(void) { keybinds_write(g_path[0] ? g_path : "keybinds.ini"); }
const char* keybinds_path(void) { return g_path; }

uint16_t keybinds_player_word(const bool* keys, uint32_t mouse, int player) {
  if (player < 1 || player > KEYBINDS_PLAYERS) return 0;
  uint16_t w = 0;
  for (int k = 0; k < KEYBINDS_KEYS; ++k)
    if (key_down(keys, mouse, g_binds[player - 1][k])) w |= (uint16_t)(1u << kBits[k]);
  return w;
}

uint16_t keybinds_player1_word_reversed(const bool* keys, uint32_t mouse) {
  uint16_t w = keybinds_player_word(keys, mouse, 1), r = 0;
  for (int n = 0; n < 12; ++n)
    if (w & (1u << n)) r |= (uint16_t)(1u << (11 - n));
  return r;
}

const int32_t* keybinds_player(int player) {
  return player >= 1 && player <= KEYBINDS_PLAYERS ? g_binds[player - 1] : nullptr;
}

int32_t keybinds_get(int player, int k) {
  if (player < 1 || player > KEYBINDS_PLAYERS || k < 0 || k >= KEYBINDS_KEYS) return 0;
  return g_binds[player - 1][k];
}

void keybinds_set(int player, int k, int32_t code) {
  if (player < 1 || player > KEYBINDS_PLAYERS || k < 0 || k >= KEYBINDS_KEYS) return;
  g_binds[player - 1][k] = code;
}

const char* keybinds_key_name(int k) { return keybinds_file_key_name(k); }
int keybinds_key_count(void) { return KEYBINDS_KEYS; }
uint32_t keybinds_present_mask(void) { return g_present; }
bool keybinds_player_given(int player) {
  return player >= 1 && player <= KEYBINDS_PLAYERS && (g_given >> (player - 1) & 1u);
}

}  // extern "C"
