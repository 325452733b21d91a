/* Key and scancode names. The window host installs SDL's lookups; until then
 * (and in tests) a built-in table of SDL's names for the keys a keyboard has
 * is used. */
#ifndef QUILLON_HOST_KEYS_H
#define QUILLON_HOST_KEYS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* SDL's key code flag for keys without a character. */
#define HOST_KEY_SCANCODE_MASK 0x40000000u

typedef struct HostKeyNames {
  uint32_t (*key_from_name)(const char* name);   /* SDL key code, 0 unknown */
  int32_t (*scancode_from_name)(const char* name); /* 0 unknown */
  const char* (*scancode_name)(int32_t scancode); /* "" or null when unnamed */
  const char* (*key_name)(uint32_t key);          /* "" or null when unnamed */
  /* The scancode of the key whose label on the user's layout is name (any
   * case: "Ö", "ö", "ß"); 0 unknown. Null: none but the scancode names. */
  int32_t (*scancode_from_label)(const char* name);
  /* The key code a key event at that place carries, as the [KeyMap] table
   * keeps it; 0 unknown. Null: the US layout's. */
  uint32_t (*key_of_place)(int32_t scancode);
} HostKeyNames;

/* Null restores the built-in table. */
void host_key_names_set(const HostKeyNames* names);
uint32_t host_key_from_name(const char* name);
int32_t host_scancode_from_name(const char* name);
const char* host_scancode_name(int32_t scancode); /* never null; "" unnamed */
const char* host_key_name(uint32_t key);          /* never null; "" unnamed */
int32_t host_scancode_from_label(const char* name); /* 0 unknown */
uint32_t host_key_of_place(int32_t scancode);       /* 0 unknown */
/* The word a key name is written as where its character would end the
 * value ("Comma" for ",", which splits a [KeyMap] row; "Hash" for "#",
 * which starts a comment), else name; host_key_unalias is the reverse
 * (any case), which every reader applies. Never null. */
const char* host_key_alias(const char* name);
const char* host_key_unalias(const char* name);

/* Modifier bits of a key chord, as the [KeyMap] key table stores them. */
#define HOST_KEY_SHIFT 0x800
#define HOST_KEY_CTRL 0x1000
#define HOST_KEY_ALT 0x400
/* One entry of a [KeyMap] row ("Ctrl+Shift+F7"): leading "Shift+", "Ctrl+"
 * and "Alt+" (any case, any order, repeated), then a key name; blanks around
 * it are ignored. 1 with the key code and the modifier bits; 0 for an entry
 * that binds nothing (empty, "None", "(unbound)"); -1 for a name that is no
 * key. The game's reader and the launcher's hotkeys page both take it. */
int host_key_chord(const char* entry, uint32_t* key, uint16_t* mods);

#ifdef __cplusplus
}

#include <string>
/* A [KeyMap] value as its row is to be split at ",": an earlier release
 * wrote the "," key bare (",", "Ctrl+,"), which the split leaves empty; its
 * last "," is then "Comma". Any other value as it is. */
std::string host_key_row_text(const char* value);
#endif

#endif
