/*
 * Settles the player's comfort settings and writes single changes back to the settings file.
 * Loading picks a choice index for each table row, stores it in the shared arrays and exports its
 * value text with setenv, so code that reads these variables has to run after the load. Saving
 * rebuilds the file text in memory with one setting replaced or added, then hands it to the file
 * layer in one call. Loader and writer both go by the first assignment of a key inside
 * "[Comfort]", and a change to one must keep that agreement.
 */
#include "title/comfort.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/config/host_config.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/user_file.h"

extern "C" {

// A row's position is its index in the three state arrays below. The number before the live flag
// is a choice index, not a value: 2 in the "Pictures/sec" row means the third choice, "240". The
// menu saves choice labels, so after a label is renamed a saved old one falls back to the default,
// unless it equals one of the values.
const ComfortRow g_comfort_rows[COMFORT_ROW_COUNT] = {
    {"Screen", "Screen", "VHLW_SCREEN",
     "Monitor, or a 60 Hz plasma/CRT TV (fill = bigger, slight shimmer)", 3,
     {"Monitor", "TV 60 Hz", "TV fill"}, {"monitor", "tv", "tvfill"}, 0, 0},
    {"Pictures/sec", "PicturesPerSecond", "VHLW_PPS",
     "Pictures a second on the monitor (240 for the XG270)", 3, {"60", "120", "240"},
     {"60", "120", "240"}, 2, 0},
    {"Whole pixels", "WholePixels", "VHLW_WHOLE_PIXELS",
     "Every game pixel the same size (borders), no shimmer", 2, {"Off", "On"}, {"0", "1"}, 1, 0},
    {"Camera", "Camera", "VHLW_CAMERA_EASE",
     "How the camera starts and stops: Soft eases over 1/4 s", 3, {"Instant", "Gentle", "Soft"},
     {"0", "1", "2"}, 2, 1},
    {"Still soften", "StillSoftening", "VHLW_STILL_SOFT",
     "Picture slightly soft when still, sharp while moving", 4,
     {"Off", "Light", "Medium", "Strong"}, {"0", "30", "40", "50"}, 2, 1},
    {"Dash", "Dash", "VHLW_DASH", "Hold the dash button in towns and dungeons: walk twice as fast",
     2, {"On", "Off"}, {"1", "0"}, 0, 1},
    {"Dash button", "DashButton", "VHLW_DASH_BUTTON",
     "Which button to hold (PlayStation names; SNES in brackets)", 4,
     {"O (A)", "Square (Y)", "L1 (L)", "R1 (R)"}, {"a", "y", "l", "r"}, 0, 1},
    {"Battle speed", "BattleSpeed", "VHLW_BATTLE_SPEED",
     "Battles run faster (sound too); towns, maps and menus stay normal", 3,
     {"Normal", "2x", "3x"}, {"1", "2", "3"}, 1, 1},
    {"Screen shake", "BattleShake", "VHLW_CALM_SHAKE",
     "Quake, the Volcano rumble: Calm keeps the screen still", 2, {"Calm", "Shown"}, {"1", "0"},
     0, 1},
    {"Smooth movers", "SmoothMovers", "VHLW_RHYTHM_GLIDE",
     "NPC steps, flowing water and bobbing enemies glide", 2, {"On", "Off"}, {"1", "0"}, 0, 1},
    {"Attack flash", "AttackFlash", "VHLW_ATTACK_FLASH", "The white tint when you attack", 3,
     {"Off", "Soft", "Original"}, {"off", "soft", "on"}, 0, 1},
    {"Battle start", "BattleStartFlash", "VHLW_BATTLE_START_FLASH",
     "The white flash when a battle begins", 3, {"Off", "Soft", "Original"},
     {"off", "soft", "on"}, 0, 1},
    {"Enemy flash", "EnemyFlash", "VHLW_ENEMY_FLASH", "The glow of an enemy taking its turn", 3,
     {"Off", "Yellow", "Original"}, {"off", "yellow", "on"}, 1, 1},
};

// Choice index per row, from 0 to choice_count - 1; the menu changes it while the game runs.
int g_comfort_current[COMFORT_ROW_COUNT];
// Written by the load and not by the menu, so comparing it with the current choice shows whether a
// change still waits for a restart.
int g_comfort_at_start[COMFORT_ROW_COUNT];
// 1 while the row's choice comes from the environment; the menu clears it when the player changes
// the row.
int g_comfort_from_env[COMFORT_ROW_COUNT];

}  // extern "C"

namespace {

// Counting '\r' as space lets files with CRLF line ends parse like the others.
bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

int label_index(int row, const char* text) {
  const ComfortRow& r = g_comfort_rows[row];
  for (int i = 0; i < r.choice_count; ++i)
    if (std::strcmp(r.choice_labels[i], text) == 0) return i;
  return -1;
}

// The first line of "[Comfort]" that sets key decides: its choice, or the
// default when its value names none (one line says so). -1 when no line sets
// the key.
int scan_config(const char* path, const char* text, int row) {
  const char* key = g_comfort_rows[row].key;
  bool in_comfort = false;
  const char* p = text;
  int line_no = 0;
  while (*p) {
    ++line_no;
    const char* end = std::strchr(p, '\n');
    size_t len = end ? (size_t)(end - p) : std::strlen(p);
    // Just the first 255 bytes of a line are looked at, but p still moves past the whole line, so
    // the rest is not taken for a line of its own.
    std::string line(p, len < 255 ? len : 255);
    p = end ? end + 1 : p + len;
    size_t a = 0, b = line.size();
    while (a < b && space(line[a])) ++a;
    while (b > a && space(line[b - 1])) --b;
    line = line.substr(a, b - a);
    if (line.empty()) continue;
    if (line[0] == '[') {
      in_comfort = line == "[Comfort]";
      continue;
    }
    if (line[0] == ';' || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos || !in_comfort) continue;
    std::string k = line.substr(0, eq);
    while (!k.empty() && space(k.back())) k.pop_back();
    if (k != key) continue;
    size_t v = eq + 1;
    while (v < line.size() && space(line[v])) ++v;
    std::string value = line.substr(v, 63);
    // Values are tried before labels, so a hand-written "BattleSpeed = 2" and the menu's
    // "BattleSpeed = 2x" both give choice 1.
    int choice = comfort_value_index(row, value.c_str());
    if (choice < 0) choice = label_index(row, value.c_str());
    if (choice >= 0) return choice;
    const ComfortRow& r = g_comfort_rows[row];
    std::string names;
    for (int i = 0; i < r.choice_count; ++i) names += std::string(i ? ", " : "") + r.choice_labels[i];
    std::fprintf(stderr, "[comfort] %s:%d: Can't parse '%s' = '%s' (one of %s); using %s\n", path, line_no, key,
                 value.c_str(), names.c_str(), r.choice_labels[r.default_choice]);
    return r.default_choice;
  }
  return -1;
}

// The '=' test after the blanks keeps a key from matching a longer one: for "Dash", the line
// "DashButton = L1 (L)" leaves s at 'B' and is refused.
bool starts_with_key_assignment(const char* s, const char* key) {
  size_t n = std::strlen(key);
  if (std::strncmp(s, key, n) != 0) return false;
  s += n;
  while (*s == ' ' || *s == '\t') ++s;
  return *s == '=';
}

}  // namespace

extern "C" {

int comfort_value_index(int row, const char* text) {
  if (row < 0 || row >= COMFORT_ROW_COUNT || !text || !*text) return -1;
  const ComfortRow& r = g_comfort_rows[row];
  for (int i = 0; i < r.choice_count; ++i)
    if (std::strcmp(r.choice_values[i], text) == 0) return i;
  return -1;
}

void comfort_settings_load_from(const char* config_path) {
  // Read as the settings file's rewrite walks it: not through a link it
  // would not follow.
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  if (config_path) user_file_read_for_write(config_path, SIZE_MAX - 1, &bytes, &length, nullptr);
  char* text = (char*)bytes;
  for (int row = 0; row < COMFORT_ROW_COUNT; ++row) {
    const ComfortRow& r = g_comfort_rows[row];
    int choice = comfort_value_index(row, std::getenv(r.env));
    // An environment text that is not one of the row's values counts as unset. With
    // VHLW_BATTLE_SPEED=5 and no line in the file, choice goes from -1 to the default 1, and the
    // setenv below replaces "5" with "2".
    g_comfort_from_env[row] = choice >= 0;
    if (choice < 0 && text) choice = scan_config(config_path, text, row);
    if (choice < 0) choice = r.default_choice;
    g_comfort_current[row] = choice;
    g_comfort_at_start[row] = choice;
    if (!g_comfort_from_env[row]) setenv(r.env, r.choice_values[choice], 1);
  }
  std::free(text);
  std::string line = "[comfort] menu: Ctrl+M or Select+L. Settings:";
  for (int row = 0; row < COMFORT_ROW_COUNT; ++row) {
    const ComfortRow& r = g_comfort_rows[row];
    line += " ";
    line += r.key;
    line += "=";
    line += r.choice_labels[g_comfort_current[row]];
    if (g_comfort_from_env[row]) line += "(env)";
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

void comfort_settings_load(void) { comfort_settings_load_from(config_ini_path()); }

namespace {

// The temporary file's suffix, a name the settings tools know.
constexpr char kTempSuffix[] = ".comfort.tmp";

int config_write(const char* path, const char* key, const char* text) {
  // The suffix's size counts its ending zero byte: 12 characters give 13, so the longest path
  // accepted is 1187 characters.
  if (std::strlen(path) + sizeof kTempSuffix > 1200) return 0;

  // Read as the write goes, and only the file read is rewritten.
  UserFileSeen seen;
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  const UserFileStatus read = user_file_read_for_write(path, SIZE_MAX - 1, &bytes, &length, &seen);
  if (read != USER_FILE_OK && read != USER_FILE_SYSTEM_ERROR) return 0;
  char* file = (char*)bytes;
  const size_t size = (size_t)length;
  std::string setting = std::string(key) + " = " + text + "\n";
  std::string out;
  out.reserve(size + std::strlen(key) + std::strlen(text) + 256);
  if (!file || size == 0) {
    out = "\n[Comfort]\n" + setting;
  } else {
    bool in_comfort = false, written = false;
    const char* p = file;
    const char* stop = file + size;
    while (p < stop) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', (size_t)(stop - p)));
      const char* next = nl ? nl + 1 : stop;
      const char* s = p;
      while (s < next && (*s == ' ' || *s == '\t')) ++s;
      if (s < next && *s == '[') {
        // The section ends here without the key, so the setting goes in before the next header;
        // after that header it would belong to another section.
        if (in_comfort && !written) {
          out += setting;
          written = true;
        }
        in_comfort = (size_t)(next - s) >= 9 && std::strncmp(s, "[Comfort]", 9) == 0;
        out.append(p, next);
      } else if (in_comfort && !written && starts_with_key_assignment(s, key)) {
        // The whole old line is replaced, with its indentation and anything after the value. Later
        // duplicates are copied as they are, since the loader stops at the first.
        out += setting;
        written = true;
      } else {
        out.append(p, next);
      }
      p = next;
    }
    // The file either ended inside "[Comfort]" or has no such section. A last line without a line
    // end, such as "Dash = On", gets one first, or the new setting would run on in the same line.
    if (!written) {
      if (out.empty() || out.back() != '\n') out += '\n';
      if (in_comfort)
        out += setting;
      else
        out += "\n[Comfort]\n" + setting;
    }
  }
  std::free(file);

  AtomicFileOptions options{};
  options.temp_suffix = kTempSuffix;
  // By the rules of every settings rewrite: never over a device or FIFO, a
  // link written through, the file's mode kept.
  return user_file_write_seen(path, out.data(), out.size(), &options, &seen) == USER_FILE_OK ? 1 : 0;
}

}  // namespace

int comfort_config_write(const char* path, const char* key, const char* text) {
  if (!path || !key || !text) return 0;
  // Callers come in through a C interface, so no exception may leave this function.
  try {
    return config_write(path, key, text);
  } catch (...) {  // out of memory: the file stays as it was
    return 0;
  }
}

}  // extern "C"
