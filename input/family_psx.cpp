// The PlayStation family ("psx", "ps2"): keyboard keys in its own
// keybinds.ini (primary and alternate), gamepad inputs per controller in the
// input.ini beside it.
#include "input/controller_mappings.h"
#include "launcher/record/launcher_model.h"
#include "input/model.h"
#include "input/model_family.h"
#include "input/model_state.h"
#include "input/pad_binds.h"
#include "input/psx_keybinds.h"

namespace {

// Each PlayStation button shows two keys, looked up by player, and one gamepad input, looked up by
// the GUID of that player's controller. A pad edit is stored first and then redraws just its own
// label, while a reset redraws the whole player. Loading reads the keyboard and controller files
// before the controller names are filled in.
void refresh_player(LauncherModel* m, int player) {
  const int p = player - 1;
  for (int b = 0; b < PSX_KEYBINDS_INPUTS; ++b) {
    input_set_label(m->key_labels[p][b], key_display_name(psx_keybinds_key(p, b, 0)));
    input_set_label(m->alt_key_labels[p][b], key_display_name(psx_keybinds_key(p, b, 1)));
    pad_binds_bind_text(&psx_pad_spec, psx_input_ini_path(), m->settings.gamepad_guid[p], b, m->pad_labels[p][b],
                        LAUNCHER_LABEL_SIZE);
  }
}

void set_key(LauncherModel* m, int player, int button, int code) { set_keyboard_key_bind(m, player, button, 0, code); }

void set_pad(LauncherModel* m, int player, int button, int kind, int code, int direction) {
  const int p = player - 1;
  const char* guid = m->settings.gamepad_guid[p];
  // Pad binds are filed under the GUID, so without one there is nowhere to write.
  if (button < 0 || button >= PSX_KEYBINDS_INPUTS || !guid[0]) return;
  const char* path = psx_input_ini_path();
  pad_binds_set_bind(&psx_pad_spec, path, guid, button, kind, code, direction);
  pad_binds_remember_device(&psx_pad_spec, path, guid, m->player_device_name[p], -1);
  pad_binds_bind_text(&psx_pad_spec, path, guid, button, m->pad_labels[p][button], LAUNCHER_LABEL_SIZE);
}

void reset_player(LauncherModel* m, int player) {
  // The GUID alone decides what is reset, not the player's input source: with a controller
  // assigned, its binds are reset and the keyboard keys stay.
  const char* guid = m->settings.gamepad_guid[player - 1];
  if (guid[0])
    pad_binds_reset_device(&psx_pad_spec, psx_input_ini_path(), guid);
  else
    psx_keybinds_reset_player(keybinds_file_path(), player - 1);
  refresh_player(m, player);
}

void load(LauncherModel* m) {
  psx_keybinds_load(keybinds_file_path());
  pad_binds_reload(&psx_pad_spec, psx_input_ini_path());
  psx_fill_controller_names(m);
}

}  // namespace

const InputFamilyOps kInputPsxFamily = {refresh_player, set_key, set_pad, nullptr, reset_player, load, 0};
