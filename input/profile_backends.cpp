// Keyboard-profile backends (see profile_backends.h).
#include "input/profile_backends.h"
#include "launcher/record/launcher_model.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "input/gb_prefs.h"
#include "input/host_keybinds.h"
#include "input/ini_edit.h"
#include "input/model.h"
#include "input/n64_cfg.h"
#include "input/nes_keybinds.h"
#include "input/psx_keybinds.h"
#include "input/vezirez.h"

namespace {

using Backend = KeyboardProfileBackend;

// ---------------------------------------------------------------- Game Boy

const char* const kGbNames[8] = {"up", "down", "left", "right", "a", "b", "start", "select"};
// Thin adapters to the table's common signature; the unnamed parameters are those this system has
// no use for.
int32_t gb_get(const Backend*, const char*, int, int button, int slot) { return gb_key(button, slot); }
int32_t gb_default(const Backend*, int, int button, int slot) { return gb_default_key(button, slot); }
// keys holds two slots for each button in a row, so the second key of button 4 is keys[4 * 2 + 1],
// that is keys[9]. Everything is cleared in a first pass, so no old key is still in place when the
// new ones are set one after the other; values of 0 or less stay cleared.
void gb_set(const Backend*, const char* bind, int, const int32_t* keys) {
  for (int b = 0; b < GB_BUTTONS; b++)
    for (int s = 0; s < 2; s++) gb_set_key(bind, b, s, 0);
  for (int b = 0; b < GB_BUTTONS; b++)
    for (int s = 0; s < 2; s++)
      if (keys[b * 2 + s] > 0) gb_set_key(bind, b, s, keys[b * 2 + s]);
}
// The numbers are players, buttons and keys per button. The last five entries are optional
// operations that this system does not provide.
const Backend kGb = {"gb", nullptr, nullptr, nullptr, 1, 8, 2, kGbNames, gb_get, gb_default, gb_set,
                     nullptr, nullptr, nullptr, nullptr, nullptr};
const Backend kGbc = {"gbc", nullptr, nullptr, nullptr, 1, 8, 2, kGbNames, gb_get, gb_default, gb_set,
                      nullptr, nullptr, nullptr, nullptr, nullptr};

// ---------------------------------------------------------------- Vezirez

const char* const kVezNames[12] = {"up", "down", "left", "right", "a", "b", "c", "start", "x", "y", "z", "mode"};
int32_t vez_get(const Backend*, const char*, int player, int button, int) { return vezirez_key(player, button); }
int32_t vez_default(const Backend*, int player, int button, int) { return vezirez_default_key(player, button); }
// There is one key per button here, so the array is indexed by the button alone.
void vez_set(const Backend*, const char* bind, int player, const int32_t* keys) {
  for (int b = 0; b < VEZIREZ_INPUTS; b++) vezirez_set_key(bind, player, b, keys[b]);
}
const Backend kVezirez = {"vezirez", nullptr, nullptr, nullptr, 2, 12, 1, kVezNames, vez_get, vez_default, vez_set,
                          nullptr, nullptr, nullptr, nullptr, nullptr};

// ---------------------------------------------------------------- NES

const char* const kNesNames[8] = {"up", "down", "left", "right", "a", "b", "start", "select"};
int32_t nes_get(const Backend*, const char*, int player, int button, int) { return nes_keybinds_key(player, button); }
int32_t nes_default(const Backend*, int player, int button, int) { return nes_keybinds_default_key(player, button); }
// Zeros are passed on as well, so a button without a key in the profile loses its old one.
void nes_set(const Backend*, const char* bind, int player, const int32_t* keys) {
  for (int b = 0; b < NES_KEYBINDS_BUTTONS; b++) nes_keybinds_set_key(bind, player, b, keys[b]);
}
const Backend kNes = {"nes", nullptr, nullptr, nullptr, 4, 8, 1, kNesNames, nes_get, nes_default, nes_set,
                      nullptr, nullptr, nullptr, nullptr, nullptr};

// ---------------------------------------------------------------- PlayStation

const char* kPsxNames[PSX_KEYBINDS_INPUTS];
int32_t psx_get(const Backend*, const char*, int player, int button, int slot) {
  return psx_keybinds_key(player, button, slot);
}
int32_t psx_default(const Backend*, int player, int button, int slot) {
  return psx_keybinds_default_key(player, button, slot);
}
// The second slot is emptied before the first is set, so the old second key is gone when the new
// first key arrives. This matters when a profile swaps a button's two keys.
void psx_set(const Backend*, const char* bind, int player, const int32_t* keys) {
  for (int b = 0; b < PSX_KEYBINDS_INPUTS; b++) {
    psx_keybinds_set_key(bind, player, b, 1, 0);
    psx_keybinds_set_key(bind, player, b, 0, keys[b * 2]);
    psx_keybinds_set_key(bind, player, b, 1, keys[b * 2 + 1]);
  }
}
void psx_reset(const Backend*, const char* bind, int player) { psx_keybinds_reset_player(bind, player); }
int psx_save(const Backend*, const char*, int player, const char* file) { return psx_write_profile_file(player, file); }
int psx_load(const Backend*, const char* bind, int player, const char* file) {
  return psx_load_profile_file(bind, player, file);
}
int psx_matches(const Backend*, const char*, int player, const char* file) {
  return psx_profile_file_matches(player, file);
}
int psx_default_now(const Backend*, const char*, int player) { return psx_keybinds_player_is_default(player); }
// Called while kPsx and kPs2 are initialised, so before main; psx_keybinds_input_name must
// therefore not depend on anything set up later. The second call writes the same pointers into the
// shared array.
const char* const* psx_names() {
  for (int i = 0; i < PSX_KEYBINDS_INPUTS; i++) kPsxNames[i] = psx_keybinds_input_name(i);
  return kPsxNames;
}
// Supplies all the optional operations, so profiles are read, written and compared by the
// PlayStation functions. The 24 has to agree with PSX_KEYBINDS_INPUTS, the length of the names
// array.
const Backend kPsx = {"psx", "TARROWIN_KEYBOARD_PROFILES_DIR", "tarrowin/keyboard-profiles", nullptr, 5, 24, 2,
                      psx_names(), psx_get, psx_default, psx_set, psx_reset, psx_save, psx_load, psx_matches,
                      psx_default_now};
// Uses the same functions as kPsx, so both systems work on the same key table; they differ in the
// id and the directory entries.
const Backend kPs2 = {"ps2", nullptr, nullptr, nullptr, 5, 24, 2, psx_names(), psx_get, psx_default, psx_set,
                      psx_reset, psx_save, psx_load, psx_matches, psx_default_now};

// ---------------------------------------------------------------- names from the descriptor

struct NameCache {
  // pointers refers to names in the same object, so a copy of the struct would still point into
  // the original.
  const SystemDescriptor* descriptor = nullptr;
  char names[32][24] = {};
  const char* pointers[32] = {};
};

// Turns the descriptor's button names into plain keys: letters become lower case, digits stay and
// the rest becomes "_", so "C-Up" gives "c_up". Buttons without a name, and entries past the
// count, get "button" and their number. The array is reused, so names returned earlier change when
// another descriptor comes in.
const char* const* profile_button_names(NameCache& c, const SystemDescriptor* d) {
  // The pointer check tells a filled cache from a new one, whose null descriptor would otherwise
  // match a null argument. The cache goes by address and does not notice a descriptor edited in
  // place.
  if (c.descriptor == d && c.pointers[0]) return c.pointers;
  c.descriptor = d;
  for (int i = 0; i < 32; i++) {
    const char* name = d && i < d->button_count && d->buttons && d->buttons[i].name ? d->buttons[i].name : "";
    if (name[0]) {
      size_t n = 0;
      for (; name[n] && n < sizeof c.names[i] - 1; n++) {
        const unsigned char ch = (unsigned char)name[n];
        // Bytes from 128 up become "_" whatever the locale says about them, so a two-byte UTF-8
        // character yields two underscores.
        c.names[i][n] = std::isalpha(ch) && ch < 128 ? (char)std::tolower(ch) : std::isdigit(ch) ? (char)ch : '_';
      }
      c.names[i][n] = 0;
    } else {
      std::snprintf(c.names[i], sizeof c.names[i], "button%d", i);
    }
    c.pointers[i] = c.names[i];
  }
  return c.pointers;
}

// ---------------------------------------------------------------- N64

Backend g_n64;
// Kept apart from g_generic_names, so that preparing a generic system does not overwrite the names
// g_n64 points to.
NameCache g_n64_names;
// Kind 1 with a code of 0 or more counts as a key; other entries read as 0, which stands for "no
// key" in the profile arrays.
int32_t n64_key_of(int kind, int code) { return kind == 1 && code >= 0 ? code : 0; }
int32_t n64_get(const Backend*, const char* bind, int, int button, int slot) {
  // Set so that an entry the call leaves untouched comes out as 0.
  int kind = 0, code = -1;
  n64_cfg_entry(bind, 0, button, slot, &kind, &code);
  return n64_key_of(kind, code);
}
int32_t n64_default(const Backend*, int, int button, int slot) {
  int kind = 0, code = -1;
  n64_cfg_default_entry(0, button, slot, &kind, &code);
  return n64_key_of(kind, code);
}
void n64_set(const Backend*, const char* bind, int, const int32_t* keys) {
  for (int i = 0; i < N64_CFG_INPUTS; i++)
    for (int s = 0; s < 2; s++) {
      // The reverse of n64_key_of: a positive key becomes kind 1 with its code, anything else kind
      // 0 with code -1.
      const int32_t k = keys[i * 2 + s];
      n64_cfg_set_entry(bind, 0, i, s, k > 0 ? 1 : 0, k > 0 ? k : -1);
    }
}

// ---------------------------------------------------------------- generic (host keybinds)

Backend g_generic;
NameCache g_generic_names;
char g_generic_system[64];
// Valid for the generic backend, whose backend_data is the slot array from system_button_codes;
// button must be below that backend's button count.
int slot_of(const Backend* b, int button) { return static_cast<const int*>(b->backend_data)[button]; }
int32_t generic_get(const Backend* b, const char*, int player, int button, int) {
  // Backends count players from 0, the host keybinds from 1.
  return host_keybinds_slot(player + 1, slot_of(b, button));
}
int32_t generic_default(const Backend* b, int player, int button, int) {
  return host_keybinds_default_slot(player + 1, slot_of(b, button));
}
void generic_set(const Backend* b, const char*, int player, const int32_t* keys) {
  for (int i = 0; i < b->buttons; i++) host_keybinds_set_slot(player + 1, slot_of(b, i), keys[i]);
  // Saved once after the loop and not after each key.
  host_keybinds_save_if_enabled();
}

// Does not check its pointers; keyboard_profile_backend has tested the model, the system and the
// id before the first call.
bool id_is(const LauncherModel* m, const char* id) { return std::strcmp(m->system->id, id) == 0; }

int min_int(int a, int b) { return a < b ? a : b; }

// Takes the player counted from 1, as the public functions do; after success they pass player - 1
// to the backend. A player outside the backend's range gives null.
const Backend* ready_backend(const LauncherModel* m, int player, const char** bind) {
  const Backend* b = keyboard_profile_backend(m, bind);
  return b && player >= 1 && player <= b->players ? b : nullptr;
}

}  // namespace

extern "C" {

// Chooses the backend and the file its keys live in. For N64 and generic systems the result is a
// shared object filled again on each call, so a pointer kept from before shows the new system's
// data after a call for another one.
const KeyboardProfileBackend* keyboard_profile_backend(const LauncherModel* m, const char** bind_file) {
  if (bind_file) *bind_file = nullptr;
  // Without a usable system, or when the host manages the binds, there is no backend, and
  // *bind_file stays null.
  if (!m || !m->system || !m->system->id || m->host_managed_binds) return nullptr;
  const char* bind = keybinds_file_path();
  const Backend* out = nullptr;
  if (id_is(m, "psx")) {
    out = &kPsx;
  } else if (id_is(m, "ps2")) {
    out = &kPs2;
  } else if (id_is(m, "nes")) {
    out = &kNes;
  } else if (id_is(m, "vezirez")) {
    out = &kVezirez;
    bind = settings_ini_path();
  } else if (id_is(m, "gb") || id_is(m, "gbc")) {
    out = id_is(m, "gb") ? &kGb : &kGbc;
    bind = runtime_prefs_path();
  } else if (id_is(m, "n64")) {
    // Built at run time because the button names come from the model's descriptor.
    g_n64 = Backend{"n64", nullptr, nullptr, nullptr, 4, 18, 2, profile_button_names(g_n64_names, m->system),
                    n64_get, n64_default, n64_set, nullptr, nullptr, nullptr, nullptr, nullptr};
    out = &g_n64;
    bind = input_cfg_path();
  } else {
    int count = 0;
    const int* slots = system_button_codes(m, &count);
    // The smaller count keeps a button index within both the slot array and the descriptor's
    // buttons: 12 codes and 10 buttons give 10.
    const int buttons = min_int(count, m->system->button_count);
    if (buttons <= 0) return nullptr;
    // The id is copied into a buffer of its own, so the backend does not hold on to the model's
    // string; it is cut to 63 characters.
    copy_bounded(g_generic_system, sizeof g_generic_system, m->system->id);
    g_generic = Backend{g_generic_system, nullptr, nullptr, slots, 8, buttons, 1,
                        profile_button_names(g_generic_names, m->system), generic_get, generic_default, generic_set,
                        nullptr, nullptr, nullptr, nullptr, nullptr};
    out = &g_generic;
  }
  if (bind_file) *bind_file = bind;
  return out;
}

int keyboard_profiles_available(const LauncherModel* m, int player) {
  const Backend* b = keyboard_profile_backend(m, nullptr);
  // Players are limited to 8 here even if a backend were to declare more.
  return b && player >= 1 && player <= min_int(b->players, 8) ? 1 : 0;
}

const char* keyboard_profiles_dir(const LauncherModel* m) {
  // One buffer for all calls: the result holds until the next call and must not be freed. Without
  // a backend it is an empty string, not null.
  static char dir[1024];
  dir[0] = 0;
  const Backend* b = keyboard_profile_backend(m, nullptr);
  if (b) keyboard_profile_dir_for(b, dir, sizeof dir);
  return dir;
}

int list_keyboard_profiles(const LauncherModel* m, KeyboardProfileName* names, int capacity) {
  // Profiles are listed per system, so player 1 stands in for the question whether there is a
  // backend at all.
  if (!keyboard_profiles_available(m, 1)) return 0;
  return keyboard_profile_names(keyboard_profiles_dir(m), names, capacity);
}

int current_keyboard_profile_name(const LauncherModel* m, int player, char* out, size_t size) {
  // Emptied first, so the caller sees no old name when there is no backend.
  if (out && size) out[0] = 0;
  const char* bind = nullptr;
  const Backend* b = ready_backend(m, player, &bind);
  if (!b) return 0;
  return keyboard_profile_match(b, keyboard_profiles_dir(m), bind, player - 1, out, size);
}

uint32_t keyboard_binds_hash(const LauncherModel* m, int player) {
  const char* bind = nullptr;
  const Backend* b = ready_backend(m, player, &bind);
  if (!b) return 0;
  // Buttons times keys per button must not exceed 64; the PlayStation layout takes 24 x 2 = 48.
  int32_t keys[64];
  int n = 0;
  for (int button = 0; button < b->buttons; button++)
    for (int slot = 0; slot < b->keys_per_button; slot++) keys[n++] = b->get_key(b, bind, player - 1, button, slot);
  // The order is button first, then slot. The hash comes from the keys in use now, so it can show
  // whether they have changed; 0 is also what a missing backend returns.
  return keyboard_keys_hash(keys, n);
}

int save_keyboard_profile(const LauncherModel* m, int player, const char* name, int replace) {
  const char* bind = nullptr;
  const Backend* b = ready_backend(m, player, &bind);
  if (!b) return KEYBOARD_PROFILE_FAILED;
  return keyboard_profile_save(b, keyboard_profiles_dir(m), name, bind, player - 1, replace);
}

int load_keyboard_profile(LauncherModel* m, int player, const char* name) {
  const char* bind = nullptr;
  const Backend* b = ready_backend(m, player, &bind);
  if (!b) return KEYBOARD_PROFILE_FAILED;
  const int rc = keyboard_profile_load(b, keyboard_profiles_dir(m), name, bind, player - 1);
  // Done whatever rc says, so the shown texts follow the keys even if the load did not succeed.
  refresh_all_binding_texts(m);
  return rc;
}

int rename_keyboard_profile(const LauncherModel* m, const char* old_name, const char* new_name) {
  if (!keyboard_profiles_available(m, 1)) return KEYBOARD_PROFILE_FAILED;
  // Works on the profile directory and leaves the keys in use alone.
  return keyboard_profile_rename(keyboard_profiles_dir(m), old_name, new_name);
}

int delete_keyboard_profile(const LauncherModel* m, const char* name) {
  if (!keyboard_profiles_available(m, 1)) return KEYBOARD_PROFILE_FAILED;
  return keyboard_profile_delete(keyboard_profiles_dir(m), name);
}

int load_keyboard_profile_file(LauncherModel* m, int player, const char* path) {
  const char* bind = nullptr;
  const Backend* b = ready_backend(m, player, &bind);
  // Failure is 0 here, not KEYBOARD_PROFILE_FAILED as when loading by name.
  if (!b) return 0;
  const int rc = keyboard_profile_load_path(b, bind, player - 1, path);
  refresh_all_binding_texts(m);
  return rc;
}

}  // extern "C"
