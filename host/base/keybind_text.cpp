/*
 * Turns the value text of a key binding into one code and back: 1 to 511 are scancodes, 513 to 517
 * the mouse buttons, and 0 means unbound or not understood.
 */
#include "host/base/keybind_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "host/base/host_keys.h"

extern "C" {

int32_t keybinds_code_from_text(const char* text) {
  if (!text || !text[0]) return 0;
  text = host_key_unalias(text);
  int32_t sc = host_scancode_from_name(text);
  if (sc > 0 && sc < 512) return sc;
  // Text past 31 characters is cut off, which cannot cause a false match: the names compared below
  // are all far shorter.
  char l[32];
  size_t n = 0;
  for (; text[n] && n < sizeof l - 1; ++n) l[n] = (char)std::tolower((unsigned char)text[n]);
  l[n] = 0;
  // "Mouse3" gives 513 + 2 = 515; the length test turns away "mouse" and "mouse10".
  if (n == 6 && std::strncmp(l, "mouse", 5) == 0 && l[5] >= '1' && l[5] <= '5') return KEYBINDS_MOUSE1 + (l[5] - '1');
  struct Alias {
    const char* name;
    int32_t code;
  };
  static const Alias kAliases[] = {{"enter", 40}, {"return", 40}, {"tab", 43},     {"space", 44},
                                   {"lshift", 225}, {"rshift", 229}, {"lctrl", 224}, {"rctrl", 228},
                                   {"backslash", 49}, {"escape", 41}, {"esc", 41}, {"backspace", 42}};
  for (const Alias& a : kAliases)
    if (std::strcmp(l, a.name) == 0) return a.code;
  // The key's label on the user's layout ("Ö" where the US layout has ";").
  sc = host_scancode_from_label(text);
  return sc > 0 && sc < 512 ? sc : 0;
}

const char* keybinds_code_text(int32_t code, char* buf, size_t size) {
  if (code == 0) return "None";
  if (code >= KEYBINDS_MOUSE1 && code <= KEYBINDS_MOUSE1 + 4) {
    // The buffer serves the mouse names alone; "Mouse5" and its zero take 7 bytes.
    if (!buf || size == 0) return "None";
    std::snprintf(buf, size, "Mouse%d", (int)(code - KEYBINDS_MOUSE1 + 1));
    return buf;
  }
  const char* name = host_scancode_name(code);
  return name[0] ? host_key_alias(name) : "None";
}

}  // extern "C"
