// Titles whose host keeps every player's key and pad binds in the settings
// record: no file is written and the page draws the texts from the record.
#include "input/model.h"
#include "launcher/record/launcher_model.h"
#include "input/model_family.h"

namespace {

bool in_range(const LauncherModel* m, int player, int button) {
  return button >= 0 && button < launcher_button_count(m, player - 1);
}

void set_key(LauncherModel* m, int player, int button, int code) {
  if (!in_range(m, player, button) || code > INPUT_KEY_MAX) return;
  m->settings.key_bindings[player - 1][button] = code;
}

void set_pad(LauncherModel* m, int player, int button, int kind, int code, int direction) {
  if (!in_range(m, player, button)) return;
  int32_t pad;
  if (kind == INPUT_PAD_NONE)
    pad = 0;
  else if (kind == INPUT_PAD_BUTTON && code >= 0 && code < 32)
    pad = code + 1;
  else if (kind == INPUT_PAD_AXIS && code >= 0 && code < 6 && (direction == -1 || direction == 1))
    pad = 100 + 2 * code + (direction > 0 ? 1 : 0);
  else
    return;
  m->settings.pad_bindings[player - 1][button] = pad;
}

void reset_player(LauncherModel* m, int player) { launcher_reset_player_binds(m, player - 1); }

}  // namespace

const InputFamilyOps kInputHostMappedFamily = {nullptr, set_key, set_pad, nullptr, reset_player, nullptr, 1};
