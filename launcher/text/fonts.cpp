// The atlas from the theme's faces and ImGui's style from the theme. The
// OpenGL 3 back end uploads atlas changes itself, and the rasteriser density
// follows the framebuffer scale, so a scale change rebuilds only the style;
// the atlas is built again when it is new, marked stale or the size changed.
#include "launcher/text/fonts.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "imgui.h"
#include "launcher/text/emoji.h"
#include "launcher/text/emoji_glyph_source.h"
#include "launcher/text/emoji_text.h"
#include "launcher/text/system_faces.h"
#include "launcher/ui/font_merge.h"

namespace {

bool g_stale = false;
bool g_backend_line_printed = false;

// What the current atlas was built from.
struct Built {
  const ImFontAtlas* atlas = nullptr;
  const ImGuiContext* context = nullptr;
  float size = 0;
  std::string paths[4];
};
Built g_built;

// The letters of European languages: Latin with Latin-1, Extended-A and -B
// and Extended Additional, Greek and Cyrillic, with the punctuation.
const ImWchar kMainRanges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x1E00, 0x1EFF, 0x2010, 0x2027, 0};
// The same from the text fallback face, for the letters the main face lacks,
// and U+FFFD, which stands for a byte of a name that is no UTF-8: without
// it the replacement would read as "?".
const ImWchar kTextFallbackRanges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x1E00, 0x1EFF,
                                       0x2010, 0x2027, 0xFFFD, 0xFFFD, 0};
// The build copies the text fallback face beside the main face.
constexpr const char* kTextFallbackFace = "NotoSans-Regular.ttf";

std::string beside(const char* file, const char* name) {
  const std::string path = file ? file : "";
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(name) : path.substr(0, slash + 1) + name;
}
const ImWchar kSymbolRanges[] = {0x2000, 0x206F, 0x2190, 0x21FF, 0x2300, 0x23FF, 0x2460, 0x24FF, 0x25A0,
                                 0x25FF, 0x2600, 0x26FF, 0x2700, 0x27BF, 0x2B00, 0x2BFF, 0};
const ImWchar kEmojiOutlineRanges[] = {0x1F300, 0x1F5FF, 0x1F600, 0x1F64F, 0x1F680, 0x1F6FF, 0x1F900, 0x1F9FF, 0};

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

bool atlas_current(const char* const fonts[4], float size) {
  if (g_stale || g_built.atlas != ImGui::GetIO().Fonts || g_built.context != ImGui::GetCurrentContext() ||
      g_built.size != size || ImGui::GetIO().Fonts->Fonts.Size == 0)
    return false;
  for (int i = 0; i < 4; ++i)
    if (g_built.paths[i] != (fonts && fonts[i] ? fonts[i] : "")) return false;
  return true;
}

void build_atlas(const char* const fonts[4], float size) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  atlas->Clear();
  ImWchar exclude[65];
  ImFont* main = nullptr;
  if (fonts) {
    qvx_glyph_exclusions(kMainRanges, exclude);
    ImFontConfig cfg;
    cfg.GlyphRanges = kMainRanges;
    cfg.GlyphExcludeRanges = exclude;
    main = qvx_add_font_file(fonts[0], size, cfg);
  }
  if (!main) {
    // Said once per path: a launcher in the bitmap face is otherwise hard to
    // tell from one whose assets folder was not found.
    static std::string reported;
    const std::string wanted = fonts && fonts[0] ? fonts[0] : "";
    if (wanted != reported) {
      std::fprintf(stderr, "[qvx] main font '%s' could not be loaded; drawing with the built-in font\n",
                   wanted.c_str());
      reported = wanted;
    }
    const ImWchar emoji_only[] = {kEmojiFirstCodePoint, kEmojiFirstCodePoint + (ImWchar)kEmojiCacheMaxEntries - 1, 0};
    ImFontConfig cfg;
    cfg.SizePixels = size;
    cfg.GlyphExcludeRanges = emoji_only;
    atlas->AddFontDefault(&cfg);
  }
  if (fonts) {
    if (main) qvx_merge_font_file(beside(fonts[0], kTextFallbackFace).c_str(), kTextFallbackRanges, size);
    // The Japanese subset next, so its glyphs win over the symbol faces.
    qvx_merge_font_file(fonts[1], ImGui::GetIO().Fonts->GetGlyphRangesJapanese(), size);
    qvx_merge_font_file(fonts[2], kSymbolRanges, size);
    qvx_merge_font_file(fonts[3], kEmojiOutlineRanges, size);
  }
  // Last, so the bundled faces keep their letters: the system's faces for
  // the scripts they lack.
  merge_system_fallback_faces(size);
  merge_emoji_glyph_source(atlas, size);
  g_built.atlas = atlas;
  g_built.context = ImGui::GetCurrentContext();
  g_built.size = size;
  for (int i = 0; i < 4; ++i) g_built.paths[i] = fonts && fonts[i] ? fonts[i] : "";
}

}  // namespace

void launcher_fonts_mark_stale() { g_stale = true; }
bool launcher_fonts_stale() { return g_stale; }

void apply_theme_fonts_and_style(const LauncherTheme* theme, const char* const fonts[4], float) {
  if (!theme || !ImGui::GetCurrentContext()) return;
  const float size = theme->font_size > 0 ? theme->font_size : 18.0f;
  emoji_cache_set_size((int)std::lround(size));
  if (!atlas_current(fonts, size)) build_atlas(fonts, size);
  g_stale = false;
  if (!g_backend_line_printed) {
    std::fprintf(stderr, "[qvx] color emoji backend: %s; flags: %s\n", emoji_backend_name(),
                 flag_atlas_loaded() ? "bundled sheet" : "provider");
    g_backend_line_printed = true;
  }
  ImGui::GetStyle() = theme_style(*theme);
}
