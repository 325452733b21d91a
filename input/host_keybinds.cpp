#include "input/host_keybinds.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/base/host_paths.h"
#include "host/base/keybind_text.h"
#include "host/base/keybinds_file.h"
#include "host/base/settings_text.h"
#include "host/base/terminal.h"
#include "host/base/text_util.h"
#include "host/base/write_failure.h"

namespace {

// A keybinds.ini is a few hundred bytes; anything past this is not one.
constexpr uint64_t kFileLimit = 64 * 1024;
const char* const kSlotNames[HOST_KEYBINDS_SLOTS] = {"a",  "b",    "x",    "y",     "l",  "r",  "start", "select",
                                                     "up", "down", "left", "right", "l2", "r2", "l3",    "r3"};
const int32_t kDefaultRow[HOST_KEYBINDS_SLOTS] = {27, 29, 22, 4, 6, 25, 40, 229, 82, 81, 80, 79, 20, 8, 0, 0};
// SNES serial bit of each of the first twelve slots.
const int kPadBit[12] = {3, 11, 2, 10, 1, 0, 8, 9, 7, 6, 5, 4};

int32_t g_table[HOST_KEYBINDS_PLAYERS][HOST_KEYBINDS_SLOTS];
bool g_table_ready = false;
char g_path[HOST_KEYBINDS_PATH_SIZE] = "";
bool g_enabled = false;
uint32_t g_extra_mask = 0;

int32_t default_of(int row, int slot) { return row < 2 ? kDefaultRow[slot] : 0; }

void ensure_table() {
  if (g_table_ready) return;
  for (int p = 0; p < HOST_KEYBINDS_PLAYERS; ++p)
    for (int s = 0; s < HOST_KEYBINDS_SLOTS; ++s) g_table[p][s] = default_of(p, s);
  g_table_ready = true;
}

int row_of(int player) { return player >= 2 && player <= HOST_KEYBINDS_PLAYERS ? player - 1 : 0; }

std::string trim_space(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace((unsigned char)s[a])) ++a;
  while (b > a && std::isspace((unsigned char)s[b - 1])) --b;
  return s.substr(a, b - a);
}

// The row a section header selects, or -1. Names compare case-sensitively.
int section_row(const std::string& name) {
  if (name == "player1") return 0;
  if (name == "player2") return 1;
  if (name.size() == 7 && name.compare(0, 6, "player") == 0 && name[6] >= '3' && name[6] <= '8') {
    int row = name[6] - '1';
    g_extra_mask |= 1u << (row - 2);
    return row;
  }
  return -1;
}

void read_line(const std::string& raw, int* row) {
  std::string line = trim_space(raw);
  if (line.empty() || line[0] == '#' || line[0] == ';') return;
  if (line[0] == '[') {
    size_t close = line.find(']');
    *row = section_row(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return;
  }
  size_t eq = line.find('=');
  if (*row < 0 || eq == std::string::npos) return;
  std::string key = trim_space(line.substr(0, eq));
  for (char& c : key) c = (char)std::tolower((unsigned char)c);
  std::string value = trim_space(line.substr(eq + 1));
  for (int s = 0; s < HOST_KEYBINDS_SLOTS; ++s)
    if (key == kSlotNames[s]) g_table[*row][s] = keybinds_code_from_text(value.c_str());
}

}  // namespace

extern "C" {

void host_keybinds_set_path(const char* path) {
  if (!path || !path[0]) {
    host_keybinds_locate(nullptr);
    return;
  }
  if (std::strlen(path) > HOST_KEYBINDS_PATH_SIZE - 1) {
    g_path[0] = 0;
    g_enabled = false;
    std::fputs("[Keybinds] Host keyboard-bind path is too long\n", stderr);
    return;
  }
  std::snprintf(g_path, sizeof g_path, "%s", path);
  g_enabled = true;
  host_keybinds_load();
}

void host_keybinds_locate(const char* reference) {
  const char* sep = nullptr;
  for (const char* p = reference; p && *p; ++p)
    if (*p == '/' || *p == '\\') sep = p;
  size_t at = sep ? (size_t)(sep - reference) : 0;
  if (sep && at + 14 <= HOST_KEYBINDS_PATH_SIZE - 1)
    std::snprintf(g_path, sizeof g_path, "%.*skeybinds.ini", (int)(at + 1), reference);
  else
    std::snprintf(g_path, sizeof g_path, "%s", "keybinds.ini");
  g_enabled = true;
  host_keybinds_load();
}

void host_keybinds_load(void) {
  ensure_table();
  g_extra_mask = 0;
  // Read as config.ini is, and only as a regular file: a FIFO in its place
  // would block the launcher's start, /dev/zero would never end.
  const SettingsText text = settings_text_read(g_path, kFileLimit);
  if (text.status == SettingsTextStatus::missing || (text.status == SettingsTextStatus::ok && text.size == 0)) {
    host_keybinds_save(g_path);
    return;
  }
  if (text.status == SettingsTextStatus::refused) {
    // Left as it is: the defaults hold rather than replacing the user's file.
    // Named once, whichever reader of the file comes first, on the player's
    // terminal too (the launcher's start reads it before the game's).
    terminal_echo_begin();
    if (text.first_refusal)
      std::fprintf(stderr, "[Keybinds] %s: %s; using the default keys\n", g_path, text.why.c_str());
    terminal_echo_end();
    return;
  }
  int row = -1;
  // A line past 255 bytes is read in pieces of 255, as it always was.
  for (const TextLine& line : text.lines)
    for (size_t at = 0; at < line.text.size(); at += 255) read_line(line.text.substr(at, 255), &row);
  std::printf("[Keybinds] Loaded %s\n", g_path);
}

void host_keybinds_save(const char* path) {
  ensure_table();
  if (!path || !path[0]) return;
  // keybinds.ini holds the host's twelve keys; the four deeper slots
  // (l2, r2, l3, r3), which no console here binds, stay in memory.
  int32_t rows[HOST_KEYBINDS_PLAYERS][KEYBINDS_FILE_KEYS];
  for (int p = 0; p < HOST_KEYBINDS_PLAYERS; ++p)
    for (int s = 0; s < KEYBINDS_FILE_KEYS; ++s) rows[p][s] = g_table[p][s];
  keybinds_file_write(path, rows, g_extra_mask);
}

void host_keybinds_save_if_enabled(void) {
  if (!g_enabled) return;
  const char* path = g_path[0] ? g_path : "keybinds.ini";
  // A changed key no folder can keep is said to be lost, for the reason
  // the start gave (the writer itself keeps quiet: a missing file's
  // defaults are no loss).
  if (!user_files_kept() && user_folder_problem()[0]) {
    write_failure_tell("[Keybinds] Could not write %s: %s", path, user_folder_problem());
    return;
  }
  host_keybinds_save(path);
}

int32_t host_keybinds_slot(int player, int slot) {
  ensure_table();
  return slot >= 0 && slot < HOST_KEYBINDS_SLOTS ? g_table[row_of(player)][slot] : 0;
}

void host_keybinds_set_slot(int player, int slot, int32_t code) {
  ensure_table();
  if (slot >= 0 && slot < HOST_KEYBINDS_SLOTS) g_table[row_of(player)][slot] = code;
}

int32_t host_keybinds_default_slot(int player, int slot) {
  return slot >= 0 && slot < HOST_KEYBINDS_SLOTS ? default_of(row_of(player), slot) : 0;
}

void host_keybinds_reset_player(int player) {
  ensure_table();
  int row = row_of(player);
  for (int s = 0; s < HOST_KEYBINDS_SLOTS; ++s) g_table[row][s] = default_of(row, s);
}

int host_keybinds_slot_count(void) { return HOST_KEYBINDS_SLOTS; }

const char* host_keybinds_slot_name(int slot) {
  return slot >= 0 && slot < HOST_KEYBINDS_SLOTS ? kSlotNames[slot] : "?";
}

const int32_t* host_keybinds_player1(void) {
  ensure_table();
  return g_table[0];
}

uint16_t host_keybinds_pad_bits(const uint8_t* key_state, int state_count, int player) {
  if (!key_state) return 0;
  ensure_table();
  const int32_t* row = g_table[row_of(player)];
  uint16_t bits = 0;
  for (int s = 0; s < 12; ++s) {
    int32_t code = row[s];
    if (code > 0 && code < state_count && key_state[code]) bits |= (uint16_t)(1u << kPadBit[s]);
  }
  return bits;
}

bool host_keybinds_enabled(void) { return g_enabled; }
const char* host_keybinds_path(void) { return g_path; }
uint32_t host_keybinds_extra_mask(void) { return g_extra_mask; }

void host_keybinds_reset_for_test(void) {
  g_table_ready = false;
  ensure_table();
  g_path[0] = 0;
  g_enabled = false;
  g_extra_mask = 0;
}

}  // extern "C"
