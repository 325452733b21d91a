/* The system page ("system"): the host's own text fields when it installed
 * a table with fields, else the console's BIOS choice. Launcher thread
 * only. */
#ifndef QUILLON_LAUNCHER_PAGES_SYSTEM_PAGE_H
#define QUILLON_LAUNCHER_PAGES_SYSTEM_PAGE_H

#include "launcher/record/launcher_model.h"
#include "launcher/pages/page_draws.h"
#include "launcher/record/theme_palette.h"

/* draw_system_page and launcher_page_system_visible are the page table's
 * (page_draws.h). */
void draw_host_system(LauncherModel* model, const LauncherTheme* theme);
/* request_bios_picker is declared with the page table (page_draws.h). */

#endif
