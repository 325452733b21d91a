/* The game folder's cover picture ("launcher-cover.jpg") in the box art's
 * place on PlayStation titles, and the small button in the cover area's
 * top-right corner that downloads it through the cover-fetch job. */
#ifndef QUILLON_LAUNCHER_PAGES_COVER_FETCH_H
#define QUILLON_LAUNCHER_PAGES_COVER_FETCH_H

#include <string>

#include "launcher/content/covers/cover_fetch.h"
#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* The game folder (which ends in a separator) followed by the name. */
std::string game_folder_file_path(const LauncherModel* model, const char* file_name);
/* The cover path from the game folder; an acceptable picture there becomes
 * the box art picture (a failed load keeps the old one). */
void refresh_cover_texture(const LauncherModel* model);
/* The button, when offered, at the cover area's top-right corner ((x, y)
 * in window coordinates, w wide); the cursor is left where it was. */
void draw_cover_fetch(LauncherModel* model, const LauncherTheme* theme, float x, float y, float width);

/* The cover path as it stands (empty while the game folder is unknown). */
const char* cover_fetch_cover_path();
/* The download the button's fetch uses: null for curl. */
void cover_fetch_set_download(CoverFetchFn download, void* user);
/* Forgets whether curl is on PATH; the next frame looks again. */
void cover_fetch_forget_curl();

#endif
