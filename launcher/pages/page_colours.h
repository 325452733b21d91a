/* A theme colour for the page parts, or the style's colour when a page is
 * drawn without a theme. */
#ifndef QUILLON_LAUNCHER_PAGES_PAGE_COLOURS_H
#define QUILLON_LAUNCHER_PAGES_PAGE_COLOURS_H

#include "imgui.h"
#include "launcher/record/theme_palette.h"
#include "launcher/ui/helpers.h"

inline ImVec4 page_colour(const LauncherTheme* theme, ThemeRgba LauncherTheme::*which, ImGuiCol fallback) {
  return theme ? qvx_color_vec4(theme->*which) : ImGui::GetStyleColorVec4(fallback);
}
inline ImVec4 page_muted(const LauncherTheme* theme) {
  return page_colour(theme, &LauncherTheme::text_muted, ImGuiCol_TextDisabled);
}

#endif
