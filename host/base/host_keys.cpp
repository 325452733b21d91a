/*
 * Turns key names, scancodes and key codes into one another and reads the key chords of [KeyMap]
 * rows. The host_* lookups go through one shared table of function pointers, g_names, which starts
 * out with the built-in functions and can be swapped at run time. The built-in ones all rest on
 * scancodes: a name becomes a scancode first and a key code second, and a key code is named by
 * searching for the scancode that yields it. The chord parser uses the installed lookups, so its
 * result for the same text can change with the table.
 */
#include "host/base/host_keys.h"

#include <cctype>
#include <cstring>
#include <string>

#include "host/base/text_util.h"

namespace {

// USB HID usage numbers (the USB HID Usage Tables, keyboard page 0x07) with
// the names SDL gives them.
struct Scan {
  int32_t code;
  const char* name;
};
const Scan kScans[] = {
    {40, "Return"}, {41, "Escape"}, {42, "Backspace"}, {43, "Tab"}, {44, "Space"},
    {45, "-"}, {46, "="}, {47, "["}, {48, "]"}, {49, "\\"}, {50, "#"}, {51, ";"}, {52, "'"},
    {53, "`"}, {54, ","}, {55, "."}, {56, "/"}, {57, "CapsLock"},
    {58, "F1"}, {59, "F2"}, {60, "F3"}, {61, "F4"}, {62, "F5"}, {63, "F6"}, {64, "F7"},
    {65, "F8"}, {66, "F9"}, {67, "F10"}, {68, "F11"}, {69, "F12"},
    {70, "PrintScreen"}, {71, "ScrollLock"}, {72, "Pause"}, {73, "Insert"}, {74, "Home"},
    {75, "PageUp"}, {76, "Delete"}, {77, "End"}, {78, "PageDown"}, {79, "Right"}, {80, "Left"},
    {81, "Down"}, {82, "Up"}, {83, "Numlock"}, {84, "Keypad /"}, {85, "Keypad *"},
    {86, "Keypad -"}, {87, "Keypad +"}, {88, "Keypad Enter"}, {89, "Keypad 1"}, {90, "Keypad 2"},
    {91, "Keypad 3"}, {92, "Keypad 4"}, {93, "Keypad 5"}, {94, "Keypad 6"}, {95, "Keypad 7"},
    {96, "Keypad 8"}, {97, "Keypad 9"}, {98, "Keypad 0"}, {99, "Keypad ."},
    {224, "Left Ctrl"}, {225, "Left Shift"}, {226, "Left Alt"}, {227, "Left GUI"},
    {228, "Right Ctrl"}, {229, "Right Shift"}, {230, "Right Alt"}, {231, "Right GUI"},
};

// Letters 4..29 and digits 30..39 are generated.
char g_single[2];

int32_t builtin_scancode_from_name(const char* name) {
  if (!name || !name[0]) return 0;
  if (!name[1]) {
    // The cast matters: toupper is undefined for a negative char, which a byte of a UTF-8 letter
    // can be.
    char c = (char)std::toupper((unsigned char)name[0]);
    if (c >= 'A' && c <= 'Z') return 4 + (c - 'A');
    if (c >= '1' && c <= '9') return 30 + (c - '1');
    // The digit row puts 0 after 9, so "1" is 30, "9" is 38 and "0" is 39.
    if (c == '0') return 39;
  }
  // One-character punctuation names such as "," also end up here.
  for (const Scan& s : kScans)
    if (equal_nocase(s.name, name)) return s.code;
  return 0;
}

// The name of a letter or digit lies in g_single and lasts only until the next such call
// overwrites it; copy it to keep it. The other names are constants.
const char* builtin_scancode_name(int32_t code) {
  if (code >= 4 && code <= 29) {
    g_single[0] = (char)('A' + code - 4);
    g_single[1] = 0;
    return g_single;
  }
  if (code >= 30 && code <= 39) {
    g_single[0] = code == 39 ? '0' : (char)('1' + code - 30);
    g_single[1] = 0;
    return g_single;
  }
  for (const Scan& s : kScans)
    if (s.code == code) return s.name;
  return "";
}

// SDL key codes: the character for keys that type one, else the scancode with
// the scancode flag.
uint32_t key_of_scancode(int32_t code) {
  if (code >= 4 && code <= 29) return (uint32_t)('a' + code - 4);
  if (code >= 30 && code <= 38) return (uint32_t)('1' + code - 30);
  switch (code) {
    case 39: return '0';
    case 40: return '\r';
    case 41: return 0x1B;
    case 42: return 0x08;
    case 43: return '\t';
    case 44: return ' ';
    case 45: return '-';
    case 46: return '=';
    case 47: return '[';
    case 48: return ']';
    case 49: return '\\';
    case 50: return '#';
    case 51: return ';';
    case 52: return '\'';
    case 53: return '`';
    case 54: return ',';
    case 55: return '.';
    case 56: return '/';
    case 76: return 0x7F;
    // F1, scancode 58 (0x3A), becomes 0x4000003A.
    default: return HOST_KEY_SCANCODE_MASK | (uint32_t)code;
  }
}

uint32_t builtin_key_from_name(const char* name) {
  int32_t sc = builtin_scancode_from_name(name);
  // Zero has to stop here, as key_of_scancode(0) would return the bare flag, which looks like a
  // known key.
  return sc ? key_of_scancode(sc) : 0;
}

// Runs key_of_scancode backwards by trying the scancodes 4 to 231. Key code 'a' matches scancode 4
// and gives "A"; 'A' matches none and gives "".
const char* builtin_key_name(uint32_t key) {
  for (int32_t sc = 4; sc < 232; ++sc)
    if (key_of_scancode(sc) == key) {
      const char* n = builtin_scancode_name(sc);
      // Scancodes 100 to 223 have a key code but no name, so a match there falls through to "".
      if (n[0]) return n;
    }
  return "";
}

HostKeyNames g_names = {builtin_key_from_name, builtin_scancode_from_name, builtin_scancode_name,
                        builtin_key_name, nullptr, key_of_scancode};

struct Alias {
  const char* word;
  const char* name;
};
const Alias kAliases[] = {{"Comma", ","}, {"Hash", "#"}};

}  // namespace

extern "C" {

// The struct is copied, so the caller's may go away, but the functions it points to must stay
// callable.
void host_key_names_set(const HostKeyNames* names) {
  if (names)
    g_names = *names;
  else
    g_names = HostKeyNames{builtin_key_from_name, builtin_scancode_from_name, builtin_scancode_name,
                           builtin_key_name, nullptr, key_of_scancode};
}

uint32_t host_key_from_name(const char* name) { return g_names.key_from_name ? g_names.key_from_name(name) : 0; }
int32_t host_scancode_from_name(const char* name) {
  return g_names.scancode_from_name ? g_names.scancode_from_name(name) : 0;
}
const char* host_scancode_name(int32_t sc) {
  const char* n = g_names.scancode_name ? g_names.scancode_name(sc) : nullptr;
  return n ? n : "";
}
const char* host_key_name(uint32_t key) {
  const char* n = g_names.key_name ? g_names.key_name(key) : nullptr;
  return n ? n : "";
}

int32_t host_scancode_from_label(const char* name) {
  return g_names.scancode_from_label && name && name[0] ? g_names.scancode_from_label(name) : 0;
}

uint32_t host_key_of_place(int32_t sc) {
  // A missing key_of_place falls back to the US layout rather than to 0, unlike the other lookups.
  return sc > 0 ? (g_names.key_of_place ? g_names.key_of_place : key_of_scancode)(sc) : 0;
}

// Returns either a constant or the caller's own pointer, so the result may live no longer than
// name.
const char* host_key_alias(const char* name) {
  if (!name) return "";
  for (const Alias& a : kAliases)
    if (std::strcmp(name, a.name) == 0) return a.word;
  return name;
}

const char* host_key_unalias(const char* name) {
  if (!name) return "";
  for (const Alias& a : kAliases)
    if (equal_nocase(name, a.word)) return a.name;
  return name;
}

// entry must not be null. key and mods are written only when the result is 1.
int host_key_chord(const char* entry, uint32_t* key, uint16_t* mods) {
  while (*entry == ' ' || *entry == '\t') ++entry;
  std::string text(entry);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  // Only a whole entry counts as unbound; in "Ctrl+None" the "None" is looked up as a key name.
  if (text.empty() || equal_nocase(text.c_str(), "None") || equal_nocase(text.c_str(), "(unbound)")) return 0;
  uint16_t bits = 0;
  const char* p = text.c_str();
  // Each pass takes one modifier off the front. "Ctrl+Shift+F7" collects 0x1000 and 0x800, so bits
  // is 0x1800 and p is left at "F7". A repeated modifier sets the same bit again.
  for (;;) {
    if (const char* r = prefix_nocase(p, "Shift+")) {
      bits |= HOST_KEY_SHIFT;
      p = r;
    } else if (const char* r2 = prefix_nocase(p, "Ctrl+")) {
      bits |= HOST_KEY_CTRL;
      p = r2;
    } else if (const char* r3 = prefix_nocase(p, "Alt+")) {
      bits |= HOST_KEY_ALT;
      p = r3;
    } else {
      break;
    }
  }
  // The built-in names hold "," and "#", not "Comma" and "Hash", so the word is turned back first.
  // A lone "Shift+" leaves an empty name here.
  const uint32_t code = host_key_from_name(host_key_unalias(p));
  if (!code) return -1;
  *key = code;
  *mods = bits;
  return 1;
}

}  // extern "C"

std::string host_key_row_text(const char* value) {
  std::string text(value ? value : "");
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  size_t start = text.find_first_not_of(" \t");
  // For an empty text, npos + 1 would wrap to 0 and equal its size, and back() would then be
  // called on an empty string.
  if (start == std::string::npos) start = text.size();
  const bool bare = text.size() == start + 1 && text.back() == ',';
  // A last "," is the key itself when it stands alone or follows "+": "F1,Ctrl+," becomes
  // "F1,Ctrl+Comma". In "F1," it is a separator and stays.
  if (bare || (text.size() >= start + 2 && text.back() == ',' && text[text.size() - 2] == '+')) {
    text.pop_back();
    text += "Comma";
  }
  return text;
}
