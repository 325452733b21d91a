// The header: the PS2 emblem or the brand picture, the title at 1.55x, the
// wordmark or subtitle, the version; and the navigation row of each view.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/frame/main_frame.h"
#include "launcher/model/gate.h"
#include "launcher/model/save_import.h"
#include "launcher/shell/entry_state.h"
#include "launcher/shell/pictures.h"
#include "launcher/text/emoji_text.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"
#include "mods/contract/mod_provider.h"
#include "mods/option_overrides.h"

namespace {

// Holds the caller's pointer without copying the text, so the string has to stay alive for as long
// as the header is drawn. Null and an empty string both leave the Credits button out.
const char* g_credits = nullptr;
bool g_assist_offered = false;

// Height is not checked here, which is why brand() tests pic.height before each division by it.
bool usable(const UiTexture* t) { return t && t->texture != 0 && t->width > 0; }

void emblem(float y0) {
  const ImGuiStyle& st = ImGui::GetStyle();
  const float f = ImGui::GetFontSize();
  ImGui::SetCursorPosY(y0 + (1.55f * f + st.ItemSpacing.y + f - 34.0f) / 2.0f);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float heights[3] = {20.0f, 30.0f, 24.0f};
  // The bars are 8 wide and start every 12 pixels, at 2, 14 and 26, each with a top and a right
  // face shifted by 4. The tallest reaches 30 + 4 = 34 above the base and the last face ends at x
  // 38, so the drawing stays inside the 44 by 34 reserved below.
  for (int i = 0; i < 3; ++i) {
    const float l = at.x + 2.0f + 12.0f * (float)i, r = at.x + 10.0f + 12.0f * (float)i;
    const float b = at.y + 34.0f, top = b - heights[i];
    dl->AddRectFilled(ImVec2(l, top), ImVec2(r, b), IM_COL32(42, 111, 230, 255));
    dl->AddQuadFilled(ImVec2(l, top), ImVec2(l + 4, top - 4), ImVec2(r + 4, top - 4), ImVec2(r, top),
                      IM_COL32(102, 177, 255, 255));
    dl->AddQuadFilled(ImVec2(r, top), ImVec2(r + 4, top - 4), ImVec2(r + 4, b - 4), ImVec2(r, b),
                      IM_COL32(20, 60, 139, 255));
  }
  // Draw list shapes take no layout space, so the Dummy claims it and SameLine can put the title
  // 12 pixels to the right. The cursor then returns to y0, because the title starts at the
  // header's top and not at the emblem's.
  ImGui::Dummy(ImVec2(44.0f, 34.0f));
  ImGui::SameLine(0.0f, 12.0f);
  ImGui::SetCursorPosY(y0);
}

// The picture gets a 44 by 33 box, unless the system names its own brand picture: then the box is
// 32 high and as wide as the aspect ratio asks, up to 130. A 400x100 picture gets 128 by 32.
void brand(const LauncherModel* m, const UiTexture& pic, float y0) {
  const ImGuiStyle& st = ImGui::GetStyle();
  const float f = ImGui::GetFontSize();
  const bool named = m->system && m->system->brand_picture && *m->system->brand_picture;
  float bw = 44.0f, bh = 33.0f;
  if (named && pic.height > 0) {
    bh = 32.0f;
    bw = std::min(130.0f, (float)pic.width * 32.0f / (float)pic.height);
  }
  // The height the picture has once fitted, which is less than the box when the width cap bites.
  // An 800x100 picture is held to 130 wide, so the scale is 0.1625 and v is 16.25; centring on 32
  // would place it too high.
  const float v = pic.height > 0 ? std::min(bw / (float)pic.width, bh / (float)pic.height) * (float)pic.height : bh;
  ImGui::SetCursorPosY(y0 + frame_brand_top(f, st.ItemSpacing.y, launcher_version_text(), v));
  qvx_image_fit(pic, bw, bh);
  ImGui::SameLine(0.0f, 12.0f);
  ImGui::SetCursorPosY(y0);
}

bool nav_button(const char* label, float x, float y, float w) {
  ImGui::SetCursorPos(ImVec2(x, y));
  return ImGui::Button(label, ImVec2(w, 34.0f));
}

// Lays the buttons left to right, but starts from a total width so that the row ends at the right
// edge. The count n and the buttons drawn below must follow the same conditions, or the row
// shifts.
void dashboard_row(LauncherModel* m, float right, float y) {
  const bool mods = m->mod_provider != nullptr;
  const bool content = launcher_has_custom_content(m);
  const bool credits = g_credits && *g_credits;
  const int n = 1 + (mods ? 1 : 0) + (content ? 1 : 0) + (g_assist_offered ? 1 : 0) + (credits ? 1 : 0);
  // Every button counts as 110 with gaps of 6, and Custom Content adds 45 for its width of 155.
  // Settings, Mods and Custom Content give 342 + 45 = 387, which equals the steps 116 + 116 + 155.
  float x = right - (110.0f * (float)n + 6.0f * (float)(n - 1)) - (content ? 45.0f : 0.0f);
  if (nav_button("Settings", x, y, 110.0f)) launcher_set_view(m, LAUNCHER_VIEW_SETTINGS);
  x += 116.0f;
  if (mods) {
    const bool editable = launcher_can_edit_mods(m);
    ImGui::BeginDisabled(!editable);
    if (nav_button("Mods", x, y, 110.0f)) launcher_set_view(m, LAUNCHER_VIEW_MODS);
    ImGui::EndDisabled();
    // ImGui reports a disabled item as not hovered unless this flag is given, and the tooltip is
    // needed exactly when the button is disabled.
    if (!editable && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
      ImGui::SetTooltip("Please select a valid game disc first.");
    x += 116.0f;
  }
  if (content) {
    if (nav_button("Custom Content", x, y, 155.0f)) launcher_set_view(m, LAUNCHER_VIEW_CUSTOM_CONTENT);
    x += 161.0f;
  }
  if (g_assist_offered) {
    if (nav_button("Assist Tools", x, y, 110.0f)) launcher_set_view(m, LAUNCHER_VIEW_ASSIST_TOOLS);
    x += 116.0f;
  }
  if (credits && nav_button("Credits", x, y, 110.0f)) launcher_set_view(m, LAUNCHER_VIEW_CREDITS);
}

void back_button(LauncherModel* m, float right, float y) {
  if (nav_button("< Back", right - 110.0f, y, 110.0f)) launcher_frame_go_back(m);
}

}  // namespace

// With a font size of 16 and a spacing of 4 this gives 44.8, or 64.8 with a version text.
float frame_header_text_height(float f, float s, const char* version) {
  return 1.55f * f + s + f + (version && *version ? f + s : 0.0f);
}

// Turns negative for a picture taller than the text, which then starts above the header's top.
float frame_brand_top(float f, float s, const char* version, float drawn_height) {
  return (frame_header_text_height(f, s, version) - drawn_height) / 2.0f;
}

// These are the two views that draw_frame_navigation handles before it reaches back_button, so
// both places have to change together.
bool launcher_frame_has_back(const LauncherModel* m) {
  return m->current_view != LAUNCHER_VIEW_DASHBOARD && m->current_view != LAUNCHER_VIEW_LOBBY;
}

// The netplay and sign-in views go back one step to the mode choice; from there, as from any other
// view, the next step is the dashboard.
void launcher_frame_go_back(LauncherModel* m) {
  const int v = m->current_view;
  launcher_set_view(m, v == LAUNCHER_VIEW_NETPLAY || v == LAUNCHER_VIEW_SIGN_IN ? LAUNCHER_VIEW_NETPLAY_MODE
                                                                                 : LAUNCHER_VIEW_DASHBOARD);
}

void launcher_frame_set_credits(const char* text) { g_credits = text; }
void launcher_frame_set_assist_tools_offered(bool offered) { g_assist_offered = offered; }
const char* launcher_frame_credits() { return g_credits; }

// Counts only features that are enabled and visible, and names the first of them in provider
// order. Three such features, the first called A, give "Mods: A +2 more".
void format_lobby_mods_summary(const LauncherModel* m, char* out, size_t size) {
  if (!out || size == 0) return;
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  if (!p) {
    std::snprintf(out, size, "LOBBY");
    return;
  }
  int shown = 0;
  char first[128] = "";
  // A provider lacking either entry counts as having no features, so the summary reads "Mods:
  // vanilla match".
  const int count = p->feature_count && p->feature_get ? p->feature_count(p->context) : 0;
  for (int i = 0; i < count; ++i) {
    RecompLauncherCModFeature f{};
    if (!p->feature_get(p->context, i, &f) || !f.enabled || !mod_feature_visible(p, &f)) continue;
    if (shown++ == 0) launcher_copy_text(first, sizeof first, f.feature_name);
  }
  char line[192];
  if (shown == 0)
    std::snprintf(line, sizeof line, "Mods: vanilla match");
  else if (shown == 1)
    std::snprintf(line, sizeof line, "Mods: %s", first);
  else
    std::snprintf(line, sizeof line, "Mods: %s +%d more", first, shown - 1);
  launcher_copy_text(out, size, line);
}

// Draws picture, text group and navigation row from the same top y0. The group keeps the title,
// subtitle and version in one column beside the picture.
void draw_frame_header(LauncherModel* m, const LauncherTheme* t) {
  const float y0 = ImGui::GetCursorPosY();
  const UiTexture* pic = launcher_picture(kPictureBrand);
  if (launcher_system_is_ps2(m))
    emblem(y0);
  else if (usable(pic))
    brand(m, *pic, y0);
  ImGui::BeginGroup();
  // A null font keeps the current one and changes only its size. The size is taken from the
  // unscaled base because ImGui applies its own scale factors on top.
  ImGui::PushFont(nullptr, ImGui::GetStyle().FontSizeBase * 1.55f);
  ImGui::TextUnformatted(m->title ? m->title : "(null)");
  ImGui::PopFont();
  // A usable wordmark replaces the subtitle; the two are never drawn together.
  const UiTexture* wordmark = launcher_picture(kPictureWordmark);
  if (usable(wordmark)) {
    ImGui::Dummy(ImVec2(0.0f, 2.0f));
    qvx_image_fit(*wordmark, 240.0f, 20.0f);
  } else if (m->subtitle && *m->subtitle) {
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", m->subtitle);
  }
  const char* version = launcher_version_text();
  if (version && *version) {
    ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(t->text_muted));
    ImGui::TextWrapped("Version %s", version);
    ImGui::PopStyleColor();
  }
  ImGui::EndGroup();
  // The navigation row moves the cursor back up to the header's top, so the position under the
  // text is kept and restored for whatever is drawn next.
  const ImVec2 after = ImGui::GetCursorPos();
  draw_frame_navigation(m, t, y0);
  ImGui::SetCursorPos(after);
}

void draw_frame_navigation(LauncherModel* m, const LauncherTheme* t, float y0) {
  const float right = ImGui::GetWindowContentRegionMax().x;
  const float y = y0 + 6.0f;
  const int v = m->current_view;
  const bool netplay = m->netplay_offered != 0;
  if (v == LAUNCHER_VIEW_DASHBOARD) return dashboard_row(m, right, y);
  if (v == LAUNCHER_VIEW_LOBBY) {
    char line[192];
    format_lobby_mods_summary(m, line, sizeof line);
    const ImVec2 size = ImGui::CalcTextSize(line);
    // Right-aligns the summary and centres it in the 34 pixel band that the buttons of other views
    // occupy.
    ImGui::SetCursorPos(ImVec2(right - size.x, y + (34.0f - size.y) / 2.0f));
    ImGui::TextColored(qvx_color_vec4(t->accent2), "%s", line);
    return;
  }
  if ((v == LAUNCHER_VIEW_NETPLAY || v == LAUNCHER_VIEW_NETPLAY_MODE) && netplay) {
    const char* name = launcher_netplay_display_name(m);
    char shown[96];
    substitute_emoji_glyphs(name && *name ? name : "Set player name", shown, sizeof shown);
    // The button's ID comes from its label, here the player's name. The extra scope keeps a player
    // called "< Back" from colliding with the real Back button.
    ImGui::PushID("player_name");
    // Leaves room for the 110 wide Back button and a gap of 6, so the name button starts 286
    // pixels left of the edge.
    if (nav_button(shown, right - 110.0f - 170.0f - 6.0f, y, 170.0f)) launcher_open_player_name_editor(m);
    ImGui::PopID();
  }
  back_button(m, right, y);
}
