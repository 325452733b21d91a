/* The launcher's widget kit: immediate-mode widgets drawn on Dear ImGui's
 * draw list in the theme's colours. None keeps state between frames. The
 * action button, the cover and the spaced heading read current_theme(). */
#ifndef QUILLON_LAUNCHER_UI_WIDGETS_H
#define QUILLON_LAUNCHER_UI_WIDGETS_H

#include <stddef.h>
#include <stdint.h>

#include "gpu/image/image_texture.h"
#include "imgui.h"
#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* Colours and metrics of the segmented tab bar. */
struct TabStripStyle {
  ImU32 segment, segment_hovered, selected, selected_border, text, selected_text, underline, indicator_on,
      indicator_off;
  float height, gap, radius;
};

bool qvx_choice_card(const LauncherTheme* theme, const char* id, const char* title, const char* description,
                     bool selected, float width);
void qvx_status_dot(bool on, ImU32 on_colour, ImU32 off_colour);
void qvx_draw_glow(ImDrawList* list, const ThemeRgba& colour, int layers, ImVec2 min, ImVec2 max, float radius,
                   float strength);
bool qvx_action_button(const char* id, const char* label, bool enabled, bool play_icon, ImVec2 size);
/* An entry of a dropdown; the current one takes the focus when the list
 * opens, so Enter from the keyboard keeps the value. */
bool qvx_combo_item(const char* label, bool selected, ImGuiSelectableFlags flags = 0);
/* A button that shows a value (a rate, a bound key): its id comes from the
 * name, not the label, so the focus stays on it when the value changes. */
bool qvx_value_button(const char* name, const char* label, ImVec2 size = ImVec2(0, 0));
/* A dialog's cancel choice: pressed, or Escape answered this dialog. */
bool qvx_cancel_button(const char* label, ImVec2 size = ImVec2(0, 0));
/* colour: null for the theme's warn (the cross only). */
void qvx_draw_check_mark(bool ok, const LauncherTheme* theme, const ThemeRgba* colour);
void qvx_draw_toast(const LauncherTheme* theme, ImVec2 item_min, ImVec2 item_max, float left, float right);
void qvx_draw_cover(const UiTexture& texture, float box_height, float box_width);
void qvx_draw_card_blocks(const LauncherTheme* theme, uint32_t used_mask);
void qvx_tab_strip_style(const LauncherTheme* theme, TabStripStyle* out);
void qvx_spaced_heading(const char* text);
void qvx_section_heading(const char* text);
/* The caller always ends it with ImGui::EndChild. */
bool qvx_begin_panel(const char* id, bool fill_height, bool no_scrolling, float width);
void qvx_image_fit(const UiTexture& texture, float box_width, float box_height);
void qvx_image_fit_centered(const UiTexture& texture, float box_width, float box_height, float available_width);
void qvx_detail_row(const char* label, const char* value, const LauncherTheme* theme, bool show_mark, bool mark_ok,
                    const ThemeRgba* mark_colour);
void qvx_widen_to_text(const char* text, float* running_max);
/* The card's file name, or "Memory Card N". */
void memory_card_label(const LauncherModel* model, int card, char* out, size_t size);

#endif
