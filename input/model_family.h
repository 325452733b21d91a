/* The per-family operations behind the input model. Each family fills the
 * operations it has; a null operation ignores the call. */
#ifndef QUILLON_INPUT_MODEL_FAMILY_H
#define QUILLON_INPUT_MODEL_FAMILY_H

#include "launcher/record/model_ref.h"

typedef struct InputFamilyOps {
  void (*refresh_player)(LauncherModel* model, int player);
  void (*set_key)(LauncherModel* model, int player, int button, int code);
  void (*set_pad)(LauncherModel* model, int player, int button, int kind, int code, int direction);
  /* Null: slot 0 goes to set_pad and slot 1 is ignored. */
  void (*set_pad_slot)(LauncherModel* model, int player, int button, int slot, int kind, int code, int direction);
  void (*reset_player)(LauncherModel* model, int player);
  void (*load)(LauncherModel* model);
  int refresh_all_skipped; /* the labels are drawn from the settings record */
} InputFamilyOps;

/* The operations of the model's family (never null). */
const InputFamilyOps* input_family_ops(const LauncherModel* model);

/* Families whose keys live in the host keybinds store. */
extern const InputFamilyOps kInputKeybindsFamily;
extern const InputFamilyOps kInputHostMappedFamily;
/* SNES: the keybinds family's keys plus the GamepadMap pad lists. */
extern const InputFamilyOps kInputSnesFamily;
/* GBA: the keybinds family's keys plus player 1's input.ini pad slots. */
extern const InputFamilyOps kInputGbaFamily;
/* PlayStation: its own keybinds.ini and the input.ini beside it. */
extern const InputFamilyOps kInputPsxFamily;
/* N64: input.cfg and the input.ini beside it. */
extern const InputFamilyOps kInputN64Family;
/* NES (keybinds.ini), Vezirez (settings.ini) and Game Boy
 * (runtime_prefs.ini). */
extern const InputFamilyOps kInputNesFamily;
extern const InputFamilyOps kInputVezirezFamily;
extern const InputFamilyOps kInputGameBoyFamily;
void gb_keyboard_key_bind(LauncherModel* model, int player, int button, int slot, int code);

#endif
