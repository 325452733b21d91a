// The Game Boy keyboard preferences (see gb_prefs.h).
#include "input/gb_prefs.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input/bind_file_write.h"
#include "input/ini_edit.h"
#include "input/model.h"

namespace {

// Keeps two keys per Game Boy button in g_keys and stores them as lines such as
// keyboard.up.0=key:82. Loading starts from the defaults, lets the file override single places,
// then removes duplicates so that a nonzero key sits in one place only. Setting or resetting keys
// changes the table and rewrites the file at once, carrying its other lines over. Reads and edits
// load the table on first use, so callers need not do so.
const char* const kButtons[GB_BUTTONS] = {"up", "down", "left", "right", "a", "b", "start", "select"};
// Rows follow kButtons and columns are slots 0 and 1; a 0 means no key.
const int32_t kDefaults[GB_BUTTONS][2] = {{82, 26}, {81, 22}, {80, 4}, {79, 7}, {29, 13}, {27, 14}, {40, 0}, {42, 229}};
constexpr int32_t kMaxCode = 511;

int32_t g_keys[GB_BUTTONS][2];
bool g_loaded = false;

bool valid(int button, int slot) { return button >= 0 && button < GB_BUTTONS && slot >= 0 && slot <= 1; }

std::string key_of(int button, int slot) {
  return std::string("keyboard.") + kButtons[button] + "." + std::to_string(slot);
}

bool blank(char c) { return c == ' ' || c == '\t'; }

void read_file(const char* path) {
  FILE* f = std::fopen(path, "r");
  // A file that can't be opened leaves the defaults in place.
  if (!f) return;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    char* s = line;
    while (blank(*s)) s++;
    if (*s == '#' || *s == ';') continue;
    char* eq = std::strchr(s, '=');
    if (!eq) continue;
    *eq = 0;
    // Trimming the end of name and value lets "name = value" match, and on the value it also
    // removes the line ending.
    size_t n = std::strlen(s);
    while (n > 0 && std::isspace((unsigned char)s[n - 1])) s[--n] = 0;
    char* v = eq + 1;
    while (blank(*v)) v++;
    n = std::strlen(v);
    while (n > 0 && std::isspace((unsigned char)v[n - 1])) v[--n] = 0;
    for (int b = 0; b < GB_BUTTONS; b++)
      for (int slot = 0; slot < 2; slot++) {
        if (key_of(b, slot) != s) continue;
        if (std::strncmp(v, "key:", 4) == 0) {
          const long code = std::strtol(v + 4, nullptr, 10);
          // A code outside 0..511 is ignored: key:600 keeps the value the place already had.
          if (code >= 0 && code <= kMaxCode) g_keys[b][slot] = (int32_t)code;
        } else if (std::strcmp(v, "none") == 0) {
          g_keys[b][slot] = 0;
        }
      }
  }
  std::fclose(f);
}

// One key drives one button: a place where the key is not its default
// wins, then the lower slot, then the lower button.
void resolve_duplicates() {
  for (int b = 0; b < GB_BUTTONS; b++)
    for (int s = 0; s < 2; s++) {
      // Example: the file gives a.0 key 26, which up.1 has by default. The key is not a.0's
      // default, so a.0 keeps it and up.1 becomes 0.
      const int32_t key = g_keys[b][s];
      if (!key) continue;
      int kb = -1, ks = -1;
      bool k_default = true;
      for (int slot = 0; slot < 2; slot++)
        for (int button = 0; button < GB_BUTTONS; button++) {
          if (g_keys[button][slot] != key) continue;
          const bool is_default = kDefaults[button][slot] == key;
          // The scan runs slot first, then button, so the first match is the lowest. It is
          // replaced only while it is a default and the new one is not, so the earliest
          // non-default place wins.
          if (kb < 0 || (k_default && !is_default)) {
            kb = button, ks = slot, k_default = is_default;
          }
        }
      for (int button = 0; button < GB_BUTTONS; button++)
        for (int slot = 0; slot < 2; slot++)
          if ((button != kb || slot != ks) && g_keys[button][slot] == key) g_keys[button][slot] = 0;
    }
}

void ensure_loaded() {
  if (!g_loaded) gb_prefs_load(runtime_prefs_path());
}

}  // namespace

extern "C" {

const char* gb_button_name(int button) { return button >= 0 && button < GB_BUTTONS ? kButtons[button] : ""; }

void gb_prefs_load(const char* path) {
  // Places the file doesn't mention get their default, not a value left from an earlier load.
  std::memcpy(g_keys, kDefaults, sizeof g_keys);
  if (path) read_file(path);
  resolve_duplicates();
  g_loaded = true;
}

void gb_prefs_save(const char* path) {
  if (!path) return;
  std::vector<std::string> lines;
  size_t length = 0;
  // The present lines are read first so that settings other than these keys survive the rewrite.
  if (char* text = read_text_file(path, &length)) {
    size_t start = 0;
    for (size_t i = 0; i < length; i++) {
      if (text[i] != '\n') continue;
      size_t end = i;
      // A carriage return is dropped here, and each line is written back with a plain newline.
      if (end > start && text[end - 1] == '\r') end--;
      lines.emplace_back(text + start, end - start);
      start = i + 1;
    }
    // Keeps a last line that has no newline.
    if (start < length) lines.emplace_back(text + start, length - start);
    std::free(text);
  }
  for (int b = 0; b < GB_BUTTONS; b++)
    for (int s = 0; s < 2; s++) {
      const std::string key = key_of(b, s);
      const std::string line =
          g_keys[b][s] ? key + "=key:" + std::to_string(g_keys[b][s]) : key + "=none";
      bool replaced = false;
      for (std::string& l : lines) {
        size_t i = 0;
        while (i < l.size() && blank(l[i])) i++;
        if (l.compare(i, key.size(), key) != 0) continue;
        i += key.size();
        while (i < l.size() && blank(l[i])) i++;
        // Requiring '=' after the name keeps a longer name with the same beginning from being
        // overwritten.
        if (i < l.size() && l[i] == '=') {
          l = line;
          replaced = true;
          break;
        }
      }
      // A key with no line yet is added at the end, even when it is none, so a cleared default
      // stays cleared on the next load.
      if (!replaced) lines.push_back(line);
    }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  bind_file_write(path, out.data(), out.size());
}

int32_t gb_key(int button, int slot) {
  if (!valid(button, slot)) return 0;
  ensure_loaded();
  return g_keys[button][slot];
}

void gb_set_key(const char* path, int button, int slot, int32_t code) {
  if (!valid(button, slot) || code < 0 || code > kMaxCode) return;
  // The save below writes the whole table, so an unloaded one would write the other places as
  // none.
  if (!g_loaded) gb_prefs_load(path);
  // The key is first taken from wherever it was, keeping one place per key. Code 0 skips this, as
  // many places may be empty.
  if (code)
    for (auto& keys : g_keys)
      for (int32_t& k : keys)
        if (k == code) k = 0;
  g_keys[button][slot] = code;
  gb_prefs_save(path);
}

int32_t gb_default_key(int button, int slot) { return valid(button, slot) ? kDefaults[button][slot] : 0; }

void gb_reset(const char* path) {
  // The values read are replaced at once, but the load marks the table as loaded, so a later read
  // won't load it again.
  if (!g_loaded) gb_prefs_load(path);
  std::memcpy(g_keys, kDefaults, sizeof g_keys);
  gb_prefs_save(path);
}

void gb_prefs_reset_for_test(void) {
  std::memcpy(g_keys, kDefaults, sizeof g_keys);
  // The next read or edit loads from the file again.
  g_loaded = false;
}

}  // extern "C"
