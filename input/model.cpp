/*
 * Routes binding operations to the console family that input_family_ops picks for the model,
 * dropping calls with a null model or a player outside 1..LAUNCHER_MAX_PLAYERS. An operation the
 * family lacks does nothing, except that a pad write to slot 0 falls back to set_pad.
 * load_bindings starts the chain: it records the file paths, lets the family load its store, then
 * fills the labels and loads the hotkeys. set_keyboard_key_bind goes around the operations table
 * and serves the Game Boy and PlayStation families.
 */
#include "input/model.h"
#include "launcher/record/launcher_model.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

#include "input/hotkeys.h"
#include "input/key_names.h"
#include "input/model_family.h"
#include "input/model_state.h"
#include "input/nes_keybinds.h"
#include "input/psx_keybinds.h"

namespace {

bool valid_player(int player) { return player >= 1 && player <= LAUNCHER_MAX_PLAYERS; }

// m must not be null. Just the id is folded to lowercase, so names added to the list must be
// lowercase already.
bool is_saturn(const LauncherModel* m) {
  const char* id = m->system && m->system->id ? m->system->id : "";
  for (const char* name : {"saturn", "sega saturn"}) {
    size_t n = std::strlen(name);
    if (std::strlen(id) != n) continue;
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) same = std::tolower((unsigned char)id[i]) == name[i];
    if (same) return true;
  }
  return false;
}

}  // namespace

extern "C" {

void refresh_player_binding_texts(LauncherModel* m, int player) {
  if (!m || !valid_player(player)) return;
  const InputFamilyOps* ops = input_family_ops(m);
  if (ops->refresh_player) ops->refresh_player(m, player);
}

void refresh_all_binding_texts(LauncherModel* m) {
  if (!m || input_family_ops(m)->refresh_all_skipped) return;
  for (int p = 1; p <= LAUNCHER_MAX_PLAYERS; ++p) refresh_player_binding_texts(m, p);
}

void set_key_bind(LauncherModel* m, int player, int button, int code) {
  if (!m || !valid_player(player)) return;
  input_use_sdl_key_names();
  const InputFamilyOps* ops = input_family_ops(m);
  if (ops->set_key) ops->set_key(m, player, button, code);
}

void set_pad_bind(LauncherModel* m, int player, int button, int kind, int code, int direction) {
  if (!m || !valid_player(player)) return;
  const InputFamilyOps* ops = input_family_ops(m);
  if (ops->set_pad) ops->set_pad(m, player, button, kind, code, direction);
}

void set_pad_bind_slot(LauncherModel* m, int player, int button, int slot, int kind, int code, int direction) {
  if (!m || !valid_player(player) || slot < 0 || slot > 1) return;
  const InputFamilyOps* ops = input_family_ops(m);
  // Without set_pad_slot a write to slot 1 is dropped; passing it to set_pad would replace the
  // primary binding.
  if (ops->set_pad_slot)
    ops->set_pad_slot(m, player, button, slot, kind, code, direction);
  else if (slot == 0)
    set_pad_bind(m, player, button, kind, code, direction);
}

void reset_player_binds(LauncherModel* m, int player) {
  if (!m || !valid_player(player)) return;
  input_use_sdl_key_names();
  const InputFamilyOps* ops = input_family_ops(m);
  if (ops->reset_player) ops->reset_player(m, player);
}

void set_keyboard_key_bind(LauncherModel* m, int player, int button, int slot, int code) {
  if (!m || !valid_player(player)) return;
  if (system_is_gameboy(m)) {
    gb_keyboard_key_bind(m, player, button, slot, code);
  } else if (system_is_psx_family(m)) {
    if (button < 0 || button >= PSX_KEYBINDS_INPUTS) return;
    input_use_sdl_key_names();
    psx_keybinds_set_key(keybinds_file_path(), player - 1, button, slot, code);
    // Both slots of each button are read back from the store, so the labels show what it holds
    // rather than the code passed in. Player 1 is row 0.
    for (int b = 0; b < PSX_KEYBINDS_INPUTS; ++b) {
      input_set_label(m->key_labels[player - 1][b], key_display_name(psx_keybinds_key(player - 1, b, 0)));
      input_set_label(m->alt_key_labels[player - 1][b], key_display_name(psx_keybinds_key(player - 1, b, 1)));
    }
  }
}

void load_bindings(LauncherModel* m, const char* settings_path, const char* bind_file_path) {
  // Comes before the null check and the family load, because the path getters return what is
  // recorded here.
  input_model_remember_paths(settings_path, bind_file_path);
  if (!m) return;
  // Such a Saturn title stops here, with its labels and hotkeys left as they were.
  if (is_saturn(m) && (m->host_managed_binds || m->host_controller_flag)) return;
  input_use_sdl_key_names();
  const InputFamilyOps* ops = input_family_ops(m);
  if (ops->load) ops->load(m);
  refresh_all_binding_texts(m);
  refresh_nes_camera_key_labels(m);
  hotkeys_load(m);
}

}  // extern "C"
