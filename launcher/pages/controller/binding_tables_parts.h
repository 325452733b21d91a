/* The binding tables' pieces shared by the grid and the PlayStation tables. */
#ifndef QUILLON_LAUNCHER_PAGES_BINDING_TABLES_PARTS_H
#define QUILLON_LAUNCHER_PAGES_BINDING_TABLES_PARTS_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* A binding's button of the given width; an armed one in the accent colour. */
bool binding_button(const LauncherTheme* theme, const char* label, bool armed, float width);
/* Player 0-based. */
void draw_psx_pad_table(LauncherModel* model, const LauncherTheme* theme, int player);
void draw_psx_key_table(LauncherModel* model, const LauncherTheme* theme, int player);
void psx_tables_reset_for_test();

#endif
