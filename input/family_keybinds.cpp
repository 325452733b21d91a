// The families whose keyboard keys live in the host keybinds store: SNES,
// GBA, 3DO and every console without a store of its own.
#include "input/host_keybinds.h"
#include "input/hotkeys.h"
#include "launcher/record/launcher_model.h"
#include "input/model.h"
#include "input/model_family.h"
#include "input/model_state.h"

namespace {

void refresh_player(LauncherModel* m, int player) {
  int count = 0;
  const int* slots = system_button_codes(m, &count);
  for (int b = 0; b < count; ++b)
    input_set_label(m->key_labels[player - 1][b], key_display_name(host_keybinds_slot(player, slots[b])));
}

void set_key(LauncherModel* m, int player, int button, int code) {
  int count = 0;
  const int* slots = system_button_codes(m, &count);
  if (button < 0 || button >= count) return;
  // A key presses one of the player's buttons: the one it is moved to. The
  // button that had it is left unbound, as a pad button moved is.
  if (code != 0)
    for (int other = 0; other < count; ++other)
      if (other != button && host_keybinds_slot(player, slots[other]) == code) {
        host_keybinds_set_slot(player, slots[other], 0);
        input_set_label(m->key_labels[player - 1][other], key_display_name(0));
      }
  host_keybinds_set_slot(player, slots[button], code);
  host_keybinds_save_if_enabled();
  // A hotkey on the key would take its presses from the button.
  m->key_taken_hotkeys = 0;
  if (code > 0 && code < INPUT_KEY_MOUSE1) hotkeys_free_play_key(m, code);
  input_set_label(m->key_labels[player - 1][button], key_display_name(code));
}

void reset_player(LauncherModel* m, int player) {
  host_keybinds_reset_player(player);
  host_keybinds_save_if_enabled();
  refresh_player(m, player);
}

void load(LauncherModel*) { host_keybinds_set_path(keybinds_file_path()); }

}  // namespace

const InputFamilyOps kInputKeybindsFamily = {refresh_player, set_key, nullptr, nullptr, reset_player, load, 0};
