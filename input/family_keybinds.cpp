// The families whose keyboard keys live in the host keybinds store: SNES,
// GBA, 3DO and every console without a store of its own.
#include "input/host_keybinds.h"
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
  host_keybinds_set_slot(player, slots[button], code);
  host_keybinds_save_if_enabled();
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
