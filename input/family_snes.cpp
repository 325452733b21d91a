// The SNES family: keyboard keys in the host keybinds store, gamepad inputs
// in config.ini's GamepadMap lists.
#include "input/model.h"
#include "launcher/record/launcher_model.h"
#include "input/model_family.h"
#include "input/snes_pads.h"

namespace {

// Combines the shared host keybinds family for keys with a per-player controls list for gamepad
// inputs. That list has its own order, so a button's entry is found through
// kSnesButtonListPosition and not by its own number. A reset covers both keys and pads whatever
// the input source, and the final refresh is needed because the pad list is reset after the
// keyboard family has redrawn its labels.
void refresh_player(LauncherModel* m, int player) {
  kInputKeybindsFamily.refresh_player(m, player);
  SnesControls list;
  snes_read_controls(player - 1, list);
  for (int b = 0; b < SNES_PAD_ENTRIES; ++b)
    snes_pad_label(list[kSnesButtonListPosition[b]], m->pad_labels[player - 1][b], LAUNCHER_LABEL_SIZE);
}

void set_key(LauncherModel* m, int player, int button, int code) {
  kInputKeybindsFamily.set_key(m, player, button, code);
}

void set_pad(LauncherModel* m, int player, int button, int kind, int code, int direction) {
  snes_set_pad_bind(m, player - 1, button, kind, code, direction);
}

void reset_player(LauncherModel* m, int player) {
  kInputKeybindsFamily.reset_player(m, player);
  snes_reset_controls(player - 1);
  refresh_player(m, player);
}

void load(LauncherModel* m) { kInputKeybindsFamily.load(m); }

}  // namespace

const InputFamilyOps kInputSnesFamily = {refresh_player, set_key, set_pad, nullptr, reset_player, load, 0};
