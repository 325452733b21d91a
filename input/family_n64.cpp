// The N64 family: keyboard and shared pad sources in input.cfg, per
// controller gamepad inputs in the input.ini beside it.
#include "input/model.h"
#include "launcher/record/launcher_model.h"
#include "input/model_family.h"
#include "input/model_state.h"
#include "input/n64_cfg.h"
#include "input/pad_binds.h"

namespace {

// N64 binds live in two places: input.cfg, whose entries carry no player number, and input.ini,
// keyed by controller GUID. Device 0 of input.cfg supplies the key labels, so the same keys appear
// for whichever player is refreshed. Pad edits go to input.ini and are mirrored to device 1 of
// input.cfg, while key edits pass through set_n64_bind.
void refresh_player(LauncherModel* m, int player) {
  const int p = player - 1;
  for (int i = 0; i < N64_CFG_INPUTS; ++i) {
    int kind = 0, code = -1;
    n64_cfg_entry(input_cfg_path(), 0, i, 0, &kind, &code);
    n64_binding_text(kind, code, m->key_labels[p][i], LAUNCHER_LABEL_SIZE);
    pad_binds_bind_text(&n64_pad_spec, n64_input_ini_path(), m->settings.gamepad_guid[p], i, m->pad_labels[p][i],
                        LAUNCHER_LABEL_SIZE);
  }
}

// Kind 1 makes set_n64_bind choose device 0 even when the player's source is a gamepad; the range
// checks are done there too.
void set_key(LauncherModel* m, int player, int button, int code) { set_n64_bind(m, player, button, 0, 1, code); }

void set_pad(LauncherModel* m, int player, int button, int kind, int code, int direction) {
  const int p = player - 1;
  const char* guid = m->settings.gamepad_guid[p];
  if (button < 0 || button >= N64_CFG_INPUTS || !guid[0]) return;
  const char* path = n64_input_ini_path();
  // In input.cfg an axis is kind 3, or kind 4 when direction is negative, so axis 2 with direction
  // -1 is written as kind 4, code 2.
  pad_binds_set_bind(&n64_pad_spec, path, guid, button, kind, code, direction);
  // The shared pad device of input.cfg follows the same input.
  if (kind == INPUT_PAD_BUTTON)
    n64_cfg_set_entry(input_cfg_path(), 1, button, 0, 2, code);
  else if (kind == INPUT_PAD_AXIS)
    n64_cfg_set_entry(input_cfg_path(), 1, button, 0, direction < 0 ? 4 : 3, code);
  else if (kind == INPUT_PAD_NONE)
    n64_cfg_set_entry(input_cfg_path(), 1, button, 0, 0, -1);
  pad_binds_remember_device(&n64_pad_spec, path, guid, m->player_device_name[p], -1);
  pad_binds_bind_text(&n64_pad_spec, path, guid, button, m->pad_labels[p][button], LAUNCHER_LABEL_SIZE);
}

void reset_player(LauncherModel* m, int player) {
  const int p = player - 1;
  const char* guid = m->settings.gamepad_guid[p];
  // A gamepad source without a GUID falls through to the keyboard reset.
  if (m->settings.input_source[p] == LAUNCHER_SOURCE_GAMEPAD && guid[0]) {
    pad_binds_reset_device(&n64_pad_spec, n64_input_ini_path(), guid);
    n64_cfg_reset_device(input_cfg_path(), 1);
  } else {
    n64_cfg_reset_device(input_cfg_path(), 0);
  }
  // The input.cfg entries are shared between players, so refreshing this player alone would leave
  // stale labels on the others.
  refresh_all_binding_texts(m);
}

void load(LauncherModel*) {
  n64_cfg_reload(input_cfg_path());
  pad_binds_reload(&n64_pad_spec, n64_input_ini_path());
}

}  // namespace

const InputFamilyOps kInputN64Family = {refresh_player, set_key, set_pad, nullptr, reset_player, load, 0};

extern "C" void set_n64_bind(LauncherModel* m, int player, int input, int slot, int kind, int code) {
  if (!m || !system_is_n64(m) || player < 1 || player > LAUNCHER_MAX_PLAYERS) return;
  if (input < 0 || input >= N64_CFG_INPUTS || slot < 0 || slot > 1) return;
  // Kind 1 goes to device 0 whatever the source; other kinds go to device 1 only while this player
  // is on a gamepad.
  const int device = kind != 1 && m->settings.input_source[player - 1] == LAUNCHER_SOURCE_GAMEPAD ? 1 : 0;
  n64_cfg_set_entry(input_cfg_path(), device, input, slot, kind, code);
  refresh_all_binding_texts(m);
}
