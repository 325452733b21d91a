/* The mods view's "Features" page. */
#ifndef QUILLON_LAUNCHER_PAGES_MOD_FEATURES_PAGE_H
#define QUILLON_LAUNCHER_PAGES_MOD_FEATURES_PAGE_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* The page may change the model as it draws; the theme is read only. */
void draw_mod_features(LauncherModel* model, const LauncherTheme* theme);

#endif
