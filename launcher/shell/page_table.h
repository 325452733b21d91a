/* The launcher's pages: a static table of 12 rows searched by id. A page
 * shows only when the system's page list names it and its test passes. */
#ifndef QUILLON_LAUNCHER_SHELL_PAGE_TABLE_H
#define QUILLON_LAUNCHER_SHELL_PAGE_TABLE_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

struct LauncherPage {
  const char* id;
  int group;  /* 0 game pages, 1 settings pages, 2 controller configuration */
  int column; /* 0..2 in a three-column layout */
  bool (*visible)(const LauncherModel* model); /* null: always */
  void (*draw)(LauncherModel* model, const LauncherTheme* theme);
};

constexpr int kLauncherPageCount = 12;

/* The row with that id, or null. */
const LauncherPage* launcher_find_page(const char* id);
/* The row when `ids` (count entries) names it and its test passes. */
const LauncherPage* find_visible_page(const char* const* ids, int count, const char* id, const LauncherModel* model);

#endif
