/* The mod helpers the PlayStation settings tabs call (the mods view's
 * feature lookup and picture preset), under their own names. */
#ifndef QUILLON_LAUNCHER_PAGES_SETTINGS_VIEW_MOD_HELPERS_H
#define QUILLON_LAUNCHER_PAGES_SETTINGS_VIEW_MOD_HELPERS_H

#include "launcher/launcher_model.h"
#include "mods/mod_provider.h"

/* The provider's first feature of that package and id (out may be null). */
bool mod_find_feature(const LauncherModel* model, const char* package_id, const char* feature_id,
                      RecompLauncherCModFeature* out);
/* Feature "pgxp" of "psx.runtime.settings". */
bool mod_has_pgxp_feature(const LauncherModel* model);
bool psx_preset_available(const LauncherModel* model);
/* enhanced: Best, else Faithful; false when a provider refused. */
bool psx_preset_apply(LauncherModel* model, bool enhanced);
/* Clears a flag for each offered preset option that differs from that
 * preset's value; the options compared. */
int psx_preset_state(const LauncherModel* model, bool* raw, bool* enhanced);
bool launcher_has_preset_resolutions(const LauncherModel* model);
/* The index of 1080 (high) or 1 in the internal-resolution list, -1. */
int launcher_preset_resolution_index(const LauncherModel* model, bool high);

#endif
