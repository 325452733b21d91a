/* The host's peripheral rows at the bottom of the controller page: a device
 * kind per row and, for kinds that need one, a storage image the host then
 * attaches. The page works on copies; a row changes only through a
 * successful attach. Launcher main thread only. */
#ifndef QUILLON_LAUNCHER_PAGES_PERIPHERALS_H
#define QUILLON_LAUNCHER_PAGES_PERIPHERALS_H

#include "launcher/record/launcher_model.h"
#include "launcher/model/peripherals.h"
#include "launcher/record/theme_palette.h"

void draw_peripherals(LauncherModel* model, const LauncherTheme* theme);
/* Asks for a storage image; a chosen one becomes the copy's image and is
 * attached to the row. */
void request_peripheral_image(LauncherModel* model, int row, const RecompLauncherCPeripheralConfig& config);
/* The note line's rule: shown unless empty, or (with a system-media
 * heading) while kind 0 is chosen or the note says "connects at launch". */
bool peripheral_note_shown(const LauncherModel* model, const LauncherPeripheralRow& row, int kind);

#endif
