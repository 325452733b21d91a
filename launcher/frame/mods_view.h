/* View 4: the ROM patch section, the preset chooser, the packages that
 * failed to load, and the choice between the feature list and the
 * installed packages. (draw_mods_view is declared in frame_neighbours.h.) */
#ifndef QUILLON_LAUNCHER_FRAME_MODS_VIEW_H
#define QUILLON_LAUNCHER_FRAME_MODS_VIEW_H

#include <stdint.h>

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"
#include "mods/contract/mod_provider.h"

/* A load error as the view reads the provider's 900-byte record: a word,
 * the message and the package's name or path. */
typedef RecompLauncherCModLoadError LauncherModLoadError;
static_assert(sizeof(LauncherModLoadError) == sizeof(RecompLauncherCModIssue), "slot 29 fills 900 bytes");

void draw_rom_patch(LauncherModel* model, const LauncherTheme* theme);

#endif
