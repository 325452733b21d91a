/* The items of a player's input source menu ("##src"): None, Keyboard (or
 * Keyboard + Mouse), the connected and remembered gamepads, and the pointer
 * devices, with the rules of the title's system; player 1's host-owned
 * sources when the host registered a controller service. */
#ifndef QUILLON_LAUNCHER_PAGES_INPUT_SOURCE_H
#define QUILLON_LAUNCHER_PAGES_INPUT_SOURCE_H

#include "launcher/record/launcher_model.h"

/* Inside the open combo; player: 0-based. */
void draw_input_source_choices(LauncherModel* model, int player);
void draw_host_source_choices(LauncherModel* model);

#endif
