/* The launcher theme beyond the palette record: the per-system palettes,
 * the colours a game ships in theme_game.ini and the process-wide record of
 * them, which every palette built afterwards lays over itself. */
#ifndef QUILLON_LAUNCHER_SHELL_THEME_H
#define QUILLON_LAUNCHER_SHELL_THEME_H

#include <stdint.h>

#include "launcher/record/theme_palette.h"

#define THEME_COLOUR_COUNT 16

/* Bit i of mask: colour i (the record's order) came from theme_game.ini. */
struct ThemeOverrides {
  uint32_t mask;
  ThemeRgba colours[THEME_COLOUR_COUNT];
};

/* The 16 theme_game.ini keys in the record's order. */
const char* theme_colour_name(int index);
/* Colour i of the record (0..15), in the order of the names. */
ThemeRgba* theme_colour(LauncherTheme* theme, int index);

/* The palette chosen for a platform id, without the overrides. */
LauncherTheme system_palette_base(const char* platform_id);

/* The number of colours taken; clears the overrides first. Bad lines are
 * reported on stderr and skipped. */
int parse_theme_game_ini(const char* text, ThemeOverrides* overrides);
/* Two hexadecimal digits (either case) to digits / 255. */
bool parse_hex_channel(const char* two, float* out);
/* Narrows [*start, *end) to its non-blank part. */
void trim_range(const char** start, const char** end);

/* Reads at most 65,536 bytes of the file into the process-wide overrides and
 * marks them loaded, also for a null path or a missing file. */
int theme_game_ini_load(const char* path);
bool theme_overrides_loaded(void);
ThemeOverrides* theme_overrides(void);
/* Colours whose mask bit is set; the rest of the theme stays. */
void apply_theme_overrides(LauncherTheme* theme);
/* Tests: forget the overrides and the loaded mark. */
void theme_overrides_reset_for_test(void);

#endif
