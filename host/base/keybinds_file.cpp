#include "host/base/keybinds_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "host/base/host_paths.h"
#include "host/base/keybind_text.h"
#include "host/base/text_util.h"
#include "host/base/write_failure.h"
#include "runtime/file/regular_file.h"
#include "runtime/file/user_file.h"

namespace {

const char* const kNames[KEYBINDS_FILE_KEYS] = {"a",     "b",      "x",  "y",    "l",    "r",
                                                "start", "select", "up", "down", "left", "right"};

const char kHeader[] =
    "# SNES Controller Keybinds\n"
    "# Edit values to customize. Restart the game to apply.\n"
    "# Use SDL key names. Common: A B C ... Z, 0-9, F1-F12, Up Down Left Right,\n"
    "# Return, Tab, Space, Left Shift, Right Shift, Left Ctrl, Right Ctrl,\n"
    "# Backspace, Escape, Backslash. Use \"None\" to leave a button unbound.\n"
    "# A letter, digit or sign SDL names is the key at that place on a US\n"
    "# keyboard, whatever your layout prints on it (on AZERTY, Q is the key\n"
    "# labelled A). Keys the US layout lacks take your layout's label: Ö, ß, ı.\n"
    "#\n"
    "# Both players default to the same keys. Only a player whose Input\n"
    "# source is Keyboard reads them, so this is not a conflict unless you\n"
    "# put BOTH players on the keyboard -- rebind one if you do.\n"
    "\n";

// Both readers' limit: a larger file is refused before it gets here.
constexpr uint64_t kFileLimit = 64 * 1024;
const int32_t kDefaults[KEYBINDS_FILE_KEYS] = {27, 29, 22, 4, 6, 25, 40, 229, 82, 81, 80, 79};

int32_t default_of(int player, int key) { return player < 2 ? kDefaults[key] : 0; }

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::string lower(std::string s) {
  for (char& c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

// The player a header line selects (0..7), -1 for another section, -2 for
// a line that is no header.
int header_player(const std::string& line) {
  const std::string t = trimmed(line);
  if (t.empty() || t[0] != '[') return -2;
  const size_t close = t.find(']');
  const std::string name = lower(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  if (name.size() == 7 && name.compare(0, 6, "player") == 0 && name[6] >= '1' && name[6] <= '8') return name[6] - '1';
  return -1;
}

// The key (0..11) a line binds, and its value's code; -1 for any other line.
int key_line(const std::string& line, int32_t* code) {
  const std::string t = trimmed(line);
  const size_t eq = t.find('=');
  if (t.empty() || t[0] == '#' || t[0] == ';' || eq == std::string::npos) return -1;
  const std::string key = lower(trimmed(t.substr(0, eq)));
  for (int k = 0; k < KEYBINDS_FILE_KEYS; ++k)
    if (key == kNames[k]) {
      *code = keybinds_code_from_text(trimmed(t.substr(eq + 1)).c_str());
      return k;
    }
  return -1;
}

std::string bind_line(int key, int32_t code) {
  char line[16 + KEYBINDS_TEXT_MAX + 64];
  char value[KEYBINDS_TEXT_MAX];
  std::snprintf(line, sizeof line, "%-7s = %s", kNames[key], keybinds_code_text(code, value, sizeof value));
  return line;
}

// The user's file with only the binds that differ from what it says (or,
// for a key it lacks, from the default) written in: every other line, its
// comments, its byte-order mark and its line ends stay byte for byte; new
// lines take the file's own line end.
std::string merged_text(const char* old, size_t size, const int32_t (*binds)[KEYBINDS_FILE_KEYS]) {
  const size_t bom = utf8_bom_length(old, size);
  // Split as both readers split it: at every line end config.ini takes.
  std::vector<TextLine> lines = split_text_lines(old + bom, size - bom);
  const std::string eol = text_lines_end(lines);
  bool seen[KEYBINDS_FILE_PLAYERS][KEYBINDS_FILE_KEYS] = {};
  int last_of[KEYBINDS_FILE_PLAYERS];  // the line after the section's last binding or header
  for (int& l : last_of) l = -1;
  int player = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int header = header_player(lines[i].text);
    if (header != -2) {
      player = header;
      if (player >= 0) last_of[player] = (int)i + 1;
      continue;
    }
    int32_t code = 0;
    const int key = player >= 0 ? key_line(lines[i].text, &code) : -1;
    if (key < 0) continue;
    seen[player][key] = true;
    last_of[player] = (int)i + 1;
    if (code != binds[player][key]) lines[i].text = bind_line(key, binds[player][key]);
  }
  // Keys a section lacks go after its last line; sections the file lacks
  // go at its end. Inserted from the bottom so earlier places hold.
  std::vector<std::vector<TextLine>> added(lines.size() + 1);
  std::string tail;
  for (int p = 0; p < KEYBINDS_FILE_PLAYERS; ++p) {
    std::vector<TextLine> keys;
    for (int k = 0; k < KEYBINDS_FILE_KEYS; ++k)
      if (!seen[p][k] && binds[p][k] != default_of(p, k)) keys.push_back({bind_line(k, binds[p][k]), eol});
    if (keys.empty()) continue;
    if (last_of[p] >= 0) {
      auto& at = added[(size_t)last_of[p]];
      at.insert(at.end(), keys.begin(), keys.end());
      continue;
    }
    tail += eol + "[player" + std::to_string(p + 1) + "]" + eol;
    for (const TextLine& l : keys) tail += l.text + l.end;
  }
  std::string out(old, bom);
  for (size_t i = 0; i <= lines.size(); ++i) {
    // A line that had no end gets one only where a line follows it.
    if (!added[i].empty() && i > 0 && lines[i - 1].end.empty()) out += eol;
    for (const TextLine& l : added[i]) out += l.text + l.end;
    if (i < lines.size()) out += lines[i].text + lines[i].end;
  }
  if (!tail.empty() && !lines.empty() && lines.back().end.empty() && added[lines.size()].empty()) out += eol;
  return out + tail;
}

}  // namespace

std::string keybinds_file_text(const int32_t (*binds)[KEYBINDS_FILE_KEYS], uint32_t extra_mask) {
  std::string text = kHeader;
  for (int p = 0; p < KEYBINDS_FILE_PLAYERS; ++p) {
    bool any = p < 2 || (extra_mask >> (p - 2) & 1u);
    for (int k = 0; k < KEYBINDS_FILE_KEYS && !any; ++k) any = binds[p][k] != 0;
    if (!any) continue;
    text += "[player" + std::to_string(p + 1) + "]\n";
    for (int k = 0; k < KEYBINDS_FILE_KEYS; ++k) {
      char line[16 + KEYBINDS_TEXT_MAX + 64];
      char value[KEYBINDS_TEXT_MAX];
      std::snprintf(line, sizeof line, "%-7s = %s\n", kNames[k], keybinds_code_text(binds[p][k], value, sizeof value));
      text += line;
    }
    text += "\n";
  }
  return text;
}

extern "C" {

const char* keybinds_file_key_name(int k) { return k >= 0 && k < KEYBINDS_FILE_KEYS ? kNames[k] : "?"; }

int keybinds_file_write(const char* path, const int32_t (*binds)[KEYBINDS_FILE_KEYS], uint32_t extra_mask) {
  if (!path || !path[0] || !binds) return 0;
  // No folder keeps this user's files (the start said so): none is written.
  if (!user_files_kept()) return 0;
  // The user's own file is kept and only the changed binds written in; a
  // missing or empty one (or one a reader refused) gets the whole text.
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  const bool merge = !user_file_refusal(path) && regular_file_read(path, kFileLimit, &bytes, &length) == REGULAR_FILE_OK &&
                     length > 0;
  const std::string text =
      merge ? merged_text((const char*)bytes, (size_t)length, binds) : keybinds_file_text(binds, extra_mask);
  const bool same = merge && text == std::string((const char*)bytes, (size_t)length);
  std::free(bytes);
  // Nothing changed: the file is not even rewritten.
  if (same) return 1;
  // By the rules of every settings rewrite: a link written through, the
  // file's mode kept, never over a device, a FIFO or a read-only file.
  const UserFileStatus status = user_file_write(path, text.data(), text.size());
  if (status != USER_FILE_OK) {
    const int err = errno;
    if (status == USER_FILE_UNREAD) write_failure_tell_unread(path);
    else write_failure_tell("[Keybinds] Could not write %s: %s", path, write_failure_reason(path, status, err));
    return 0;
  }
  std::printf("[Keybinds] Wrote %s\n", path);
  return 1;
}

}  // extern "C"
