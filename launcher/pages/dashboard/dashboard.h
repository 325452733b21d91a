/* The dashboard (view 0): up to five pages of the title's dashboard list
 * in one column below 820 pixels of window width and two from 820 on; the
 * page lookup over the null-terminated id lists; the player tab strip. */
#ifndef QUILLON_LAUNCHER_PAGES_DASHBOARD_H
#define QUILLON_LAUNCHER_PAGES_DASHBOARD_H

#include "launcher/record/launcher_model.h"
#include "launcher/shell/page_table.h"
#include "launcher/record/theme_palette.h"

/* Hints written every frame by the dashboard and read by the pages. */
extern float dashboard_body_height; /* the body window's height, before any page */
extern bool dashboard_game_fill;    /* the game panel fills the left column */
extern bool dashboard_save_compact; /* only during the save page's compact draw */

/* The row with that id (first in table order), or null. */
const LauncherPage* find_page_by_name(const char* id);
/* False for null; true without a predicate; else the predicate's answer. */
bool page_is_visible(const LauncherPage* page, const LauncherModel* model);
/* The row when the null-terminated list names the id and it is visible. */
const LauncherPage* find_visible_page(const char* const* ids, const char* id, const LauncherModel* model);

void draw_dashboard(LauncherModel* model, const LauncherTheme* theme, int width);
/* The pages the dashboard found (each may be null), laid out for the
 * width; draw_dashboard's second half. */
struct DashboardPages {
  const LauncherPage *game, *controller, *save, *tpak, *identity;
};
void draw_dashboard_pages(LauncherModel* model, const LauncherTheme* theme, int width, const DashboardPages& pages);
/* The tabs' labels ("Player %d" of each tab's port + 1) and marks (a note
 * on the port, or its controller status is on); the tab count (0: no
 * strip). */
int player_tab_labels(const LauncherModel* model, char labels[8][48], uint8_t marks[8]);
/* The strip of player tabs; the port of the selected tab. */
int draw_player_tabs(LauncherModel* model, const LauncherTheme* theme);

#endif
