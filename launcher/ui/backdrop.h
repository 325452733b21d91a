/* The backdrop behind every launcher screen, chosen by the theme's style:
 * 0 gradient bands (any unknown style too), 1 the night city, 2 the
 * octagon, 3 bands with a turning spiral; the bands take scanlines when the
 * theme asks. */
#ifndef QUILLON_LAUNCHER_UI_BACKDROP_H
#define QUILLON_LAUNCHER_UI_BACKDROP_H

#include "imgui.h"
#include "launcher/record/theme_palette.h"

/* On ImGui's background draw list (scanlines on the foreground list), in
 * current_theme()'s look at ImGui's time. */
void qvx_draw_backdrop(ImVec2 position, ImVec2 size);
/* The same with the theme and time given. */
void qvx_draw_backdrop_with(const LauncherTheme& theme, ImDrawList* background, ImDrawList* foreground,
                            ImVec2 position, ImVec2 size, double time);

/* The procedural night city; nothing for a null list or an empty size. A
 * time that is not finite draws time 0. */
void qvx_draw_city_backdrop(ImDrawList* list, ImVec2 position, ImVec2 size, float time);

/* Tests: the camera height above its target at a time, and the grid cells
 * (0..119) the blocks stand on, in layout order. */
float city_camera_height(float time);
void city_block_cells(int out[90]);
/* The faces one frame at this time sorts and draws. */
int city_face_count(float time);

#endif
