// The atlas from the theme's faces and ImGui's style from the theme. The
// OpenGL 3 back end uploads atlas changes itself, and the rasteriser density
// follows the framebuffer scale, so a scale change rebuilds only the style.
#include "launcher/text/fonts.h"

#include <cstdio>

#include "imgui.h"
#include "launcher/text/emoji.h"
#include "launcher/ui/font_merge.h"

namespace {

bool g_stale = false;
bool g_backend_line_printed = false;

bool readable(const char* path) {
  FILE* f = path && *path ? std::fopen(path, "rb") : nullptr;
  if (!f) return false;
  std::fclose(f);
  return true;
}

ImVec4 col(const ThemeRgba& c) { return ImVec4(c.r, c.g, c.b, c.a); }

ImGuiStyle theme_style(const LauncherTheme& t) {
  ImGuiStyle s;
  ImGui::StyleColorsDark(&s);
  s.FontSizeBase = t.font_size > 0 ? t.font_size : 18.0f;
  s.FontScaleMain = 1.0f;
  s.WindowRounding = s.ChildRounding = t.panel_radius;
  s.FrameRounding = s.GrabRounding = t.corner_radius;
  s.WindowPadding = ImVec2(t.window_padding, t.window_padding);
  s.FramePadding = s.ItemSpacing = ImVec2(t.gap, t.gap_small);
  s.ChildBorderSize = s.FrameBorderSize = 1.0f;
  ImVec4* c = s.Colors;
  c[ImGuiCol_Text] = col(t.text);
  c[ImGuiCol_TextDisabled] = col(t.text_muted);
  c[ImGuiCol_WindowBg] = col(t.background);
  c[ImGuiCol_ChildBg] = c[ImGuiCol_PopupBg] = c[ImGuiCol_ScrollbarBg] = col(t.panel);
  c[ImGuiCol_Border] = c[ImGuiCol_ScrollbarGrab] = c[ImGuiCol_Separator] = col(t.border);
  c[ImGuiCol_FrameBg] = c[ImGuiCol_Button] = col(t.control);
  c[ImGuiCol_FrameBgHovered] = c[ImGuiCol_FrameBgActive] = c[ImGuiCol_ScrollbarGrabHovered] =
      c[ImGuiCol_ButtonHovered] = c[ImGuiCol_Header] = c[ImGuiCol_HeaderHovered] = col(t.control_hovered);
  c[ImGuiCol_CheckMark] = c[ImGuiCol_ButtonActive] = c[ImGuiCol_HeaderActive] = col(t.accent);
  c[ImGuiCol_TextLink] = col(t.accent2);
  c[ImGuiCol_NavCursor] = col(t.focus_ring);
  return s;
}

}  // namespace

void launcher_fonts_mark_stale() { g_stale = true; }
bool launcher_fonts_stale() { return g_stale; }

void apply_theme_fonts_and_style(const LauncherTheme* theme, const char* const fonts[4], float) {
  if (!theme || !ImGui::GetCurrentContext()) return;
  ImGuiIO& io = ImGui::GetIO();
  const float size = theme->font_size > 0 ? theme->font_size : 18.0f;
  io.Fonts->Clear();
  ImFont* main = nullptr;
  if (fonts && readable(fonts[0])) main = io.Fonts->AddFontFromFileTTF(fonts[0], size);
  if (!main) {
    ImFontConfig cfg;
    cfg.SizePixels = size;
    io.Fonts->AddFontDefault(&cfg);
  }
  if (fonts) {
    // The Japanese subset first, so its glyphs win over the symbol faces.
    qvx_merge_font_file(fonts[1], size);
    qvx_merge_font_file(fonts[2], size);
    qvx_merge_font_file(fonts[3], size);
  }
  g_stale = false;
  if (!g_backend_line_printed) {
    std::fprintf(stderr, "[qvx] color emoji backend: %s; flags: %s\n", emoji_backend_name(),
                 flag_atlas_loaded() ? "bundled sheet" : "provider");
    g_backend_line_printed = true;
  }
  ImGui::GetStyle() = theme_style(*theme);
}
