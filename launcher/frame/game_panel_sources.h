/* The game panel's two layouts for titles that do not boot one chosen
 * image: the image sources of a host that lists several required game
 * images (tabs, a cover, a verdict, pickers and a native-save import per
 * image), and the system files of a title built from a console's NAND
 * backup or extracted folder. */
#ifndef QUILLON_LAUNCHER_FRAME_GAME_PANEL_SOURCES_H
#define QUILLON_LAUNCHER_FRAME_GAME_PANEL_SOURCES_H

#include <stddef.h>
#include <stdint.h>

#include "gpu/image/image_texture.h"
#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* A host's system-files source: texts it keeps current, the import hook
 * and offers, and the keys path buffer it owns (may be null). */
struct LauncherSystemSource {
  const char* title; /* non-empty: the system-files layout */
  const char* status_text;
  const char* detail_text;
  uint32_t show_picture;
  LauncherHostHook media_hook; /* the import is offered only with it */
  uint32_t folder_offered;
  uint32_t keys_offered;
  char* keys_path;
  size_t keys_path_size;
};

bool game_panel_uses_system_files(const LauncherModel* model);
void draw_game_panel_system_files(LauncherModel* model, const LauncherTheme* theme, float width);
/* True when the selected image is the primary one, so the panel's extras
 * follow. */
bool draw_game_panel_image_sources(LauncherModel* model, const LauncherTheme* theme, float width);

/* Entry i as the tabs show it: an entry that cannot be read is "Game
 * <i + 1>", not supported (state 2). */
GameImageEntry game_panel_source_entry(const LauncherModel* model, int index, bool* exists);

/* The one cached cover of the image sources, with the path it came from. */
const UiTexture& game_panel_sources_cover();
const char* game_panel_sources_cover_path();
/* Releases the cached cover (the run loop's end). */
void game_panel_sources_release();

#endif
