/* The launcher's fonts and GUI style from the theme, colour emoji and
 * country flags in texts, and the start-up splash. */
#ifndef QUILLON_LAUNCHER_TEXT_FONTS_H
#define QUILLON_LAUNCHER_TEXT_FONTS_H

#include <stddef.h>

#include "launcher/record/theme_palette.h"

/* The four font paths in order: main, Japanese, symbols, emoji outline. */
void apply_theme_fonts_and_style(const LauncherTheme* theme, const char* const fonts[4], float scale);
/* Marks the fonts for a rebuild in the next frame. */
void launcher_fonts_mark_stale();
bool launcher_fonts_stale();

#endif
