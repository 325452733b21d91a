// The NES, Vezirez and Game Boy families: keys (and Vezirez pads) in their
// own bind files.
#include "input/gb_prefs.h"
#include "launcher/record/launcher_model.h"
#include "input/model.h"
#include "input/model_family.h"
#include "input/model_state.h"
#include "input/nes_keybinds.h"
#include "input/vezirez.h"

namespace {

// ---------------------------------------------------------------- NES

void nes_refresh(LauncherModel* m, int player) {
  // Labels stay untouched for players the bind file has no room for, or while this store is not
  // active.
  if (!nes_keybinds_active(m) || player > NES_KEYBINDS_PLAYERS) return;
  for (int b = 0; b < NES_KEYBINDS_BUTTONS; ++b)
    input_set_label(m->key_labels[player - 1][b], key_display_name(nes_keybinds_key(player - 1, b)));
}

void nes_set_key(LauncherModel* m, int player, int button, int code) {
  if (player > NES_KEYBINDS_PLAYERS || button < 0 || button >= NES_KEYBINDS_BUTTONS) return;
  // The store counts players from 0 and the callers here from 1, hence the subtraction.
  nes_keybinds_set_key(keybinds_file_path(), player - 1, button, code);
  input_set_label(m->key_labels[player - 1][button], key_display_name(code));
}

void nes_reset(LauncherModel* m, int player) {
  if (player > NES_KEYBINDS_PLAYERS) return;
  nes_keybinds_reset_player(keybinds_file_path(), player - 1);
  nes_refresh(m, player);
}

void nes_load(LauncherModel* m) {
  // With its own bind file active, the zapper flags come from that file's options, which can be
  // read only after the load. Otherwise they come from the settings record, where a negative value
  // means off: -1 gives 0, while 0 and 1 both give 1.
  if (nes_keybinds_active(m)) {
    nes_keybinds_load(keybinds_file_path());
    // Both start at 1, so an option that the call leaves alone counts as on.
    int mouse = 1, crosshair = 1;
    nes_zapper_options(&mouse, &crosshair);
    m->zapper_mouse = (uint8_t)mouse;
    m->zapper_crosshair = (uint8_t)crosshair;
  } else {
    m->zapper_mouse = m->settings.zapper_mouse >= 0;
    m->zapper_crosshair = m->settings.zapper_crosshair >= 0;
  }
}

// ---------------------------------------------------------------- Vezirez

void vez_refresh(LauncherModel* m, int player) {
  if (player > VEZIREZ_PLAYERS) return;
  for (int i = 0; i < VEZIREZ_INPUTS; ++i) {
    input_set_label(m->key_labels[player - 1][i], key_display_name(vezirez_key(player - 1, i)));
    // The pad bind is fetched as kind, code and direction, then turned into text, because the
    // label is built from all three together.
    int kind = 0, code = 0, direction = 0;
    vezirez_pad(player - 1, i, &kind, &code, &direction);
    vezirez_pad_label(kind, code, direction, m->pad_labels[player - 1][i], LAUNCHER_LABEL_SIZE);
  }
}

void vez_set_key(LauncherModel* m, int player, int button, int code) {
  if (player > VEZIREZ_PLAYERS || button < 0 || button >= VEZIREZ_INPUTS) return;
  vezirez_set_key(settings_ini_path(), player - 1, button, code);
  input_set_label(m->key_labels[player - 1][button], key_display_name(code));
}

void vez_set_pad(LauncherModel* m, int player, int button, int kind, int code, int direction) {
  if (player > VEZIREZ_PLAYERS || button < 0 || button >= VEZIREZ_INPUTS) return;
  vezirez_set_pad(settings_ini_path(), player - 1, button, kind, code, direction);
  // The bind is read back instead of reusing the arguments, so the label shows what the store now
  // holds.
  int k = 0, c = 0, d = 0;
  vezirez_pad(player - 1, button, &k, &c, &d);
  vezirez_pad_label(k, c, d, m->pad_labels[player - 1][button], LAUNCHER_LABEL_SIZE);
}

void vez_reset(LauncherModel* m, int player) {
  if (player > VEZIREZ_PLAYERS) return;
  vezirez_reset_player(settings_ini_path(), player - 1);
  // The reset replaces both keys and pads, so the full refresh is needed to redraw both sets of
  // labels.
  vez_refresh(m, player);
}

void vez_load(LauncherModel*) { vezirez_settings_load(settings_ini_path()); }

// ---------------------------------------------------------------- Game Boy

void gb_refresh(LauncherModel* m, int player) {
  // Only player 1 has Game Boy keys, so other players' rows are left alone.
  if (player != 1) return;
  for (int b = 0; b < GB_BUTTONS; ++b) {
    // Slot 0 is the primary key and slot 1 the alternate, each with its own label array.
    input_set_label(m->key_labels[0][b], key_display_name(gb_key(b, 0)));
    input_set_label(m->alt_key_labels[0][b], key_display_name(gb_key(b, 1)));
  }
}

// This takes the shared setter with slot 0, whose Game Boy half is gb_keyboard_key_bind below.
void gb_set(LauncherModel* m, int player, int button, int code) { set_keyboard_key_bind(m, player, button, 0, code); }

void gb_reset_player(LauncherModel* m, int player) {
  if (player != 1) return;
  gb_reset(runtime_prefs_path());
  // gb_reset restores both slots of the buttons, so primary and alternate labels are redrawn.
  gb_refresh(m, 1);
}

void gb_load(LauncherModel*) { gb_prefs_load(runtime_prefs_path()); }

}  // namespace

const InputFamilyOps kInputNesFamily = {nes_refresh, nes_set_key, nullptr, nullptr, nes_reset, nes_load, 0};
const InputFamilyOps kInputVezirezFamily = {vez_refresh, vez_set_key, vez_set_pad, nullptr, vez_reset, vez_load, 0};
const InputFamilyOps kInputGameBoyFamily = {gb_refresh, gb_set, nullptr, nullptr, gb_reset_player, gb_load, 0};

// The Game Boy half of set_keyboard_key_bind: player 1, buttons 0..7.
void gb_keyboard_key_bind(LauncherModel* m, int player, int button, int slot, int code) {
  if (player != 1 || button < 0 || button >= GB_BUTTONS) return;
  gb_set_key(runtime_prefs_path(), button, slot, code);
  // Setting a key can take it away from another button or slot, so all the labels are redrawn.
  // With the defaults in place, giving key 82 to button 4 also empties the primary label of button
  // 0.
  gb_refresh(m, 1);
}
