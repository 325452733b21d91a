/* Keyboard profiles: one player's keyboard layout of one console system
 * saved as "<name>.ini" in a per-user directory for that system, applied to
 * any player, renamed, deleted, and recognised when it equals a player's
 * keys. Each system supplies a backend that reads and changes its keys.
 * Launcher main thread only. */
#ifndef QUILLON_INPUT_KEYBOARD_PROFILES_H
#define QUILLON_INPUT_KEYBOARD_PROFILES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 32 characters of up to four bytes each, and the NUL. */
#define KEYBOARD_PROFILE_NAME_LETTERS 32
#define KEYBOARD_PROFILE_NAME_SIZE (KEYBOARD_PROFILE_NAME_LETTERS * 4 + 1)
#define KEYBOARD_PROFILE_MAX_LISTED 128

/* Result codes. */
enum {
  KEYBOARD_PROFILE_OK = 0,
  KEYBOARD_PROFILE_INVALID_NAME = 1,
  KEYBOARD_PROFILE_RESERVED = 2,
  KEYBOARD_PROFILE_EXISTS = 3,
  KEYBOARD_PROFILE_MISSING = 4,
  KEYBOARD_PROFILE_NOT_APPLIED = 5,
  KEYBOARD_PROFILE_FAILED = 6,
};

typedef struct KeyboardProfileBackend KeyboardProfileBackend;
struct KeyboardProfileBackend {
  const char* system;
  const char* dir_env;
  const char* subdir;
  const void* backend_data;
  int32_t players;
  int32_t buttons;         /* 1..32 */
  int32_t keys_per_button; /* 1 or 2 */
  const char* const* button_names;
  int32_t (*get_key)(const KeyboardProfileBackend* b, const char* bind_path, int player, int button, int slot);
  int32_t (*default_key)(const KeyboardProfileBackend* b, int player, int button, int slot);
  void (*set_keys)(const KeyboardProfileBackend* b, const char* bind_path, int player, const int32_t* keys);
  void (*reset_keys)(const KeyboardProfileBackend* b, const char* bind_path, int player);
  int (*save_file)(const KeyboardProfileBackend* b, const char* bind_path, int player, const char* file);
  int (*load_file)(const KeyboardProfileBackend* b, const char* bind_path, int player, const char* file);
  int (*file_matches)(const KeyboardProfileBackend* b, const char* bind_path, int player, const char* file);
  int (*keys_are_default)(const KeyboardProfileBackend* b, const char* bind_path, int player);
};

typedef char KeyboardProfileName[KEYBOARD_PROFILE_NAME_SIZE];

int keyboard_profile_backend_ready(const KeyboardProfileBackend* b, int player);
/* KEYBOARD_PROFILE_OK for 1 to 32 characters of letters of any script,
 * digits, spaces and - _ . ( ) + (no "/", no control character, no
 * leading or trailing space or dot, no name the system keeps for a
 * device); KEYBOARD_PROFILE_RESERVED for "Default"; else invalid. */
int keyboard_profile_name_check(const char* name);
/* The system's profile folder: the backend's variable, else
 * QUORVEX_KEYBOARD_PROFILES_DIR/<system>, else <subdir> (or
 * quorvex/keyboard-profiles/<system>) in the per-user config folder, found
 * by the per-user folder rules (user_folder_path: XDG_CONFIG_HOME, else
 * HOME/.config, absolute and in this user's own tree only). 0 when there
 * is none; a save, rename or delete then fails for that reason. */
int keyboard_profile_dir_for(const KeyboardProfileBackend* b, char* out, size_t size);
/* Why the last save, rename or delete failed to write (its folder, the
 * file and the system's reason), or the last load found a file it does not
 * read (its encoding), as a line for the page; "" when it did not fail, or
 * failed for another reason (a name, a missing profile). */
const char* keyboard_profile_failure(void);
int keyboard_profile_path(const char* dir, const char* name, char* out, size_t size);
int scan_keyboard_profiles(const char* dir, KeyboardProfileName* names);
int find_keyboard_profile(const char* dir, const char* name, char* out, size_t size);
int keyboard_profile_names(const char* dir, KeyboardProfileName* out, int capacity);
int keyboard_profile_save(const KeyboardProfileBackend* b, const char* dir, const char* name, const char* bind_path,
                          int player, int replace);
int keyboard_profile_load(const KeyboardProfileBackend* b, const char* dir, const char* name, const char* bind_path,
                          int player);
int keyboard_profile_load_path(const KeyboardProfileBackend* b, const char* bind_path, int player, const char* file);
int keyboard_profile_rename(const char* dir, const char* old_name, const char* new_name);
int keyboard_profile_delete(const char* dir, const char* name);
int keyboard_profile_match(const KeyboardProfileBackend* b, const char* dir, const char* bind_path, int player,
                           char* out, size_t size);
void invalidate_keyboard_profile_matches(void);
const char* keyboard_profile_key_name(const KeyboardProfileBackend* b, int32_t code);
int32_t keyboard_profile_key_code(const KeyboardProfileBackend* b, const char* name);
/* 1 when the file can be applied to the player; keys has buttons x
 * keys_per_button entries. */
int read_keyboard_profile_file(const KeyboardProfileBackend* b, int player, const char* file, int32_t* keys);
/* FNV-1a 32 over the key codes, least significant byte first. */
uint32_t keyboard_keys_hash(const int32_t* keys, int count);

/* Tests: the default writer fails after writing (a failed save). */
void keyboard_profile_fail_writes_for_test(int on);

#ifdef __cplusplus
}
#endif

#endif
