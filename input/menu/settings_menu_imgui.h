#pragma once
// The settings menu drawn with Dear ImGui (core API only), between the
// host's new-frame and render calls. Keyboard and pad navigation still go
// through runtime_menu_input; the library's own navigation is only on while
// a text is edited.
#include <cstddef>

#include "input/menu/settings_menu.h"
#include "launcher/record/theme_palette.h"

void draw_runtime_settings_menu_imgui(RuntimeMenu* menu);

// The pieces the above draws with; the palette's metrics come already scaled.
void draw_runtime_menu_pages_imgui(RuntimeMenu* menu, const LauncherTheme& palette, bool enter_on_click);
void draw_runtime_menu_rows_imgui(RuntimeMenu* menu, const LauncherTheme& palette, bool large, float ui);
void draw_runtime_menu_notice_imgui(RuntimeMenu* menu, const LauncherTheme& palette);

// The palette of the menu's system with m1..m6 scaled for a display of
// w x h; returns ui (1 in the large layout).
float runtime_menu_imgui_scale(const RuntimeMenu* menu, float w, float h, LauncherTheme* palette);

// Scrolls the current child so the last drawn item shows, when changed.
void keep_row_visible(bool changed);

// The value a row shows in this renderer: "OPEN", "(not set)", "Unavailable"
// and the gyro sensitivity as a factor.
void runtime_menu_imgui_value_text(const RuntimeMenu* menu, const RuntimeMenuItem* item, char* buffer, size_t size);
