/* Step 7 of a launcher pass: the connected pads listed again into the
 * launcher-wide list the pages' source menus and statuses read, so they
 * follow every pad plugged in or pulled out while a page is open, and handed
 * to the players. Launcher main thread only. */
#ifndef QUILLON_LAUNCHER_SHELL_PADS_REFRESH_H
#define QUILLON_LAUNCHER_SHELL_PADS_REFRESH_H

#include "launcher/record/launcher_model.h"

void launcher_refresh_pads(LauncherModel* model);

#endif
