// The GBA family: keyboard keys in the host keybinds store, player 1's
// gamepad inputs per controller in input.ini, two slots per button (buttons
// 10..19 of the layout are the second slots).
#include "input/model.h"
#include "launcher/record/launcher_model.h"
#include "input/model_family.h"
#include "input/model_state.h"
#include "input/pad_binds.h"

namespace {

// Keyboard work goes to the shared host keybinds family, while gamepad binds are added here for
// player 1 alone. A pad edit is written to the controller's store first, and then the texts are
// rebuilt from it. Because the binds are stored by GUID, they belong to the controller and not to
// the player slot.
constexpr int kButtons = 10;

void refresh_player(LauncherModel* m, int player) {
  kInputKeybindsFamily.refresh_player(m, player);
  // Key labels are done for this player by now; only row 0 has pad labels to fill.
  if (player != 1) return;
  const char* guid = m->settings.gamepad_guid[0];
  for (int b = 0; b < kButtons; ++b) {
    pad_binds_bind_text(&gba_pad_spec, gba_input_ini_path(), guid, b, m->pad_labels[0][b], LAUNCHER_LABEL_SIZE);
    pad_binds_bind_text(&gba_pad_spec, gba_input_ini_path(), guid, b + kButtons, m->alt_pad_labels[0][b],
                        LAUNCHER_LABEL_SIZE);
  }
}

void set_key(LauncherModel* m, int player, int button, int code) {
  kInputKeybindsFamily.set_key(m, player, button, code);
}

void set_pad_slot(LauncherModel* m, int player, int button, int slot, int kind, int code, int direction) {
  const char* guid = m->settings.gamepad_guid[0];
  // With an empty GUID there is no controller to store the bind under, so the edit is dropped.
  if (player != 1 || button < 0 || button >= kButtons || !guid[0]) return;
  // Slot 1 of button 3 becomes layout button 3 + 1 * 10 = 13.
  pad_binds_set_bind(&gba_pad_spec, gba_input_ini_path(), guid, button + slot * kButtons, kind, code, direction);
  pad_binds_remember_device(&gba_pad_spec, gba_input_ini_path(), guid, m->player_device_name[0], -1);
  refresh_all_binding_texts(m);
}

void set_pad(LauncherModel* m, int player, int button, int kind, int code, int direction) {
  set_pad_slot(m, player, button, 0, kind, code, direction);
}

void reset_player(LauncherModel* m, int player) {
  // Player 1's input source picks the half to reset: on a gamepad the keyboard keys stay as they
  // are.
  if (player == 1 && m->settings.input_source[0] == LAUNCHER_SOURCE_GAMEPAD) {
    pad_binds_reset_device(&gba_pad_spec, gba_input_ini_path(), m->settings.gamepad_guid[0]);
    refresh_all_binding_texts(m);
    return;
  }
  kInputKeybindsFamily.reset_player(m, player);
}

void load(LauncherModel* m) { kInputKeybindsFamily.load(m); }

}  // namespace

const InputFamilyOps kInputGbaFamily = {refresh_player, set_key, set_pad, set_pad_slot, reset_player, load, 0};
