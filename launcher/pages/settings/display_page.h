/* The display page ("video"): every row the title's offers ask for, in the
 * extended layout when any of the richer offers is present, else in the
 * simple one. Launcher thread only. */
#ifndef QUILLON_LAUNCHER_PAGES_DISPLAY_PAGE_H
#define QUILLON_LAUNCHER_PAGES_DISPLAY_PAGE_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* draw_video_page is the page table's (page_draws.h). */
void draw_display_controls(LauncherModel* model, const LauncherTheme* theme);
/* The text shown for the HD pack folder in the extended layout: its last
 * named component (with a trailing separator kept), or the whole path. */
const char* hd_pack_shown_name(const char* path);

#endif
