/* The launcher's main frame, drawn once per pass with the window's logical
 * size: the header with its navigation row, the accent rule, the body that
 * draws the current view, the footer with PLAY and the frame's dialogs in
 * their fixed order. */
#ifndef QUILLON_LAUNCHER_FRAME_MAIN_FRAME_H
#define QUILLON_LAUNCHER_FRAME_MAIN_FRAME_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

void draw_launcher_frame(LauncherModel* model, const LauncherTheme* theme, float width, float height);

/* A test panel drawn inside the frame's window in place of the whole
 * frame (null: the frame itself). */
typedef void (*LauncherTestPanel)(LauncherModel* model, const LauncherTheme* theme);
void launcher_set_test_panel(LauncherTestPanel panel);

/* A page widget asks the body to scroll the item (screen y) into view; the
 * one pending request, which the frame honours and clears. */
void launcher_request_scroll_into_view(float item_top, float item_bottom);
struct FrameScrollRequest {
  bool pending = false;
  float top = 0, bottom = 0;
};
FrameScrollRequest& frame_scroll_request();

/* What the title offers beyond the model: the credits text (null or empty:
 * no "Credits" button) and the assist tools. */
void launcher_frame_set_credits(const char* text);
void launcher_frame_set_assist_tools_offered(bool offered);

/* Pieces of the frame, drawn inside the "##launcher" window. */
void draw_frame_header(LauncherModel* model, const LauncherTheme* theme);
/* The navigation row against the right edge at the header's top y0. */
void draw_frame_navigation(LauncherModel* model, const LauncherTheme* theme, float y0);
/* The header text's height that centres the brand picture: the title at
 * 1.55x, one spacing and the subtitle line, plus a line and a spacing for a
 * version text that is not empty. */
float frame_header_text_height(float font_size, float spacing_y, const char* version);
/* The brand picture's top, relative to the header's, for a picture drawn
 * v pixels high. */
float frame_brand_top(float font_size, float spacing_y, const char* version, float drawn_height);
/* Whether the view shows "< Back", and the view it leads to. */
bool launcher_frame_has_back(const LauncherModel* model);
void launcher_frame_go_back(LauncherModel* model);
/* The lobby room's one-line mods summary ("LOBBY" without mods). */
void format_lobby_mods_summary(const LauncherModel* model, char* out, size_t size);

#endif
