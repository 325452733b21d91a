// The settings menu's main window, page list and notice on Dear ImGui.
#include "input/menu/settings_menu_imgui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "imgui.h"

namespace {

// Draws the menu anew each frame from the state in RuntimeMenu: a dimming layer, a centred window
// with title and footer, and between them the pages and rows. A wide window shows both side by
// side, a narrow one shows either, depending on in_rows. Palette metrics are scaled first, since
// all later sizes derive from them, and the footer is measured before the body, which gets the
// remaining height. Clicks change the menu's state in mid-frame, so some of it is tested again
// after a button. The notice is a window of its own and appears even while the menu is closed.
ImVec4 colour(const ThemeRgba& c, float alpha_factor = 1.0f) { return ImVec4(c.r, c.g, c.b, c.a * alpha_factor); }

// Scales in place, so a second call on the same palette would compound; system_palette refills it
// before each use.
void scale_metrics(LauncherTheme* t, float factor) {
  for (float* m : {&t->gap_small, &t->gap, &t->window_padding, &t->corner_radius, &t->panel_radius, &t->row_height}) {
    *m *= factor;
  }
}

// Either text alone is enough to show the notice; an empty string counts as absent.
bool has_message(const RuntimeMenu* menu) { return menu->message_title[0] || menu->message_body[0]; }

// Makes a page current without entering it: the old page's sub-page path
// would name nothing under the new one.
void make_page_current(RuntimeMenu* menu, uint64_t index) {
  // Clicking the page that is already current must not throw away its sub-page path and selected
  // row.
  if (menu->page == index) return;
  menu->page = index;
  menu->subpage[0] = '\0';
  menu->depth = 0;
  menu->selected = 0;
}

// Hovering selects only in frames where the pointer moved. Otherwise a mouse at rest over an entry
// would take the selection back from keyboard or pad each frame.
bool mouse_moved() {
  const ImVec2 d = ImGui::GetIO().MouseDelta;
  return d.x != 0.0f || d.y != 0.0f;
}

void draw_back_and_breadcrumb(RuntimeMenu* menu, const LauncherTheme& t, bool to_page_list) {
  if (ImGui::SmallButton("< Back")) {
    // If runtime_menu_back reports false, the one-pane layout sends a Back event through the route
    // that keyboard and pad use. The two-pane layout passes to_page_list as false, because its
    // page list is on screen anyway.
    if (!runtime_menu_back(menu) && to_page_list) runtime_menu_input(menu, kRuntimeMenuEventBack, true, false);
  }
  ImGui::SameLine();
  char crumb[256];
  runtime_menu_breadcrumb(menu, crumb, sizeof(crumb));
  ImGui::TextColored(colour(t.accent2), "%s", crumb);
  ImGui::Separator();
}

// Toast ticks are sixtieths of a second, whatever the frame rate. At 144 frames per second each
// frame adds about 0.417, so the third reaches 1.25: one tick is taken and 0.25 is carried over.
// At 30 frames per second each frame takes two.
void count_down_toast(RuntimeMenu* menu) {
  menu->toast_fraction += 60.0f * ImGui::GetIO().DeltaTime;
  const float whole = std::floor(menu->toast_fraction);
  menu->toast_fraction -= whole;
  const uint32_t ticks = static_cast<uint32_t>(whole);
  // Compared before subtracting because the tick count is unsigned and would wrap if a long frame
  // took more than is left.
  if (ticks >= menu->toast_ticks) {
    menu->toast_ticks = 0;
    menu->toast_fraction = 0.0f;
  } else {
    menu->toast_ticks -= ticks;
  }
}

}  // namespace

float runtime_menu_imgui_scale(const RuntimeMenu* menu, float w, float h, LauncherTheme* t) {
  // Has to come first: the large layout divides by the palette's unscaled row height.
  system_palette(t, menu ? menu->desc.palette : nullptr);
  const float d = std::min(w, h);
  if (menu && (menu->desc.flags & kRuntimeMenuLarge)) {
    // Picks the factor that brings the row height to 8.5% of the shorter side, within 92 to 124
    // pixels, and grows the other metrics in proportion. A shorter side of 1200 gives rows of 102
    // pixels.
    const float a = std::clamp(0.085f * d, 92.0f, 124.0f) / t->row_height;
    if (a != 1.0f) scale_metrics(t, a);
    return 1.0f;
  }
  // 720 pixels on the shorter side is the base: 1080 gives 1.5, 600 stays at 1, and 2160 or more
  // gives 3.
  const float ui = std::clamp(d / 720.0f, 1.0f, 3.0f);
  if (ui != 1.0f) scale_metrics(t, ui);
  return ui;
}

void draw_runtime_settings_menu_imgui(RuntimeMenu* menu) {
  if (!menu || !ImGui::GetCurrentContext()) return;
  ImGuiIO& io = ImGui::GetIO();
  const float W = io.DisplaySize.x, H = io.DisplaySize.y;
  if (W <= 0.0f || H <= 0.0f) return;
  LauncherTheme t;
  const float ui = runtime_menu_imgui_scale(menu, W, H, &t);
  const float D = std::min(W, H);
  const bool large = menu->desc.flags & kRuntimeMenuLarge;
  // Tested after scaling, because the notice needs the scaled palette too.
  if (!menu->open) {
    if (has_message(menu)) draw_runtime_menu_notice_imgui(menu, t);
    return;
  }
  const float m1 = t.gap_small, m3 = t.window_padding, m6 = t.row_height;

  // Turns the dim fraction into an alpha byte; 0.5 becomes 128.
  const auto dim = static_cast<int>(std::lround(255.0f * menu->dim));
  ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(W, H), IM_COL32(0, 0, 0, dim));

  ImVec2 size;
  if (large) {
    // The margin is 2.5% of the shorter side but at least 20 pixels, doubled to cover both edges:
    // a side of 1000 takes 50 off width and height.
    const float p = 2.0f * std::max(20.0f, 0.025f * D);
    size = ImVec2(W - p, H - p);
  } else {
    // At 1280 x 720 ui is 1, so the width stops at 780 while the height is held to 672 by the 48
    // pixels kept free.
    size = ImVec2(std::min(W - 48.0f * ui, 780.0f * ui), std::min(H - 48.0f * ui, 680.0f * ui));
  }
  ImGui::SetNextWindowPos(ImVec2(W * 0.5f, H * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(size, ImGuiCond_Always);

  const ImGuiStyle& style = ImGui::GetStyle();
  // Worked out before the pushes below, since style refers to the live style and would then return
  // the pushed values.
  const float bar = large ? std::max(30.0f, 1.5f * m3) : ui * style.ScrollbarSize;
  const float grab = large ? std::max(30.0f, 1.5f * m3) : ui * style.GrabMinSize;
  const ImVec2 frame_padding(ui * style.FramePadding.x, ui * style.FramePadding.y);
  // Eight style variables and eleven colours are pushed here; the counts given to the pops at the
  // end must change along with them.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, t.panel_radius);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, t.corner_radius);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, t.corner_radius);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(m3, m3));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(m1, m1));
  ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, bar);
  ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, grab);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, frame_padding);
  // Opacity thins only the window and child backgrounds, so borders and text stay readable at low
  // settings.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, colour(t.background, 0.98f * menu->opacity));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, colour(t.panel, 0.96f * menu->opacity));
  ImGui::PushStyleColor(ImGuiCol_Border, colour(t.border));
  ImGui::PushStyleColor(ImGuiCol_Text, colour(t.text));
  ImGui::PushStyleColor(ImGuiCol_TextDisabled, colour(t.text_muted));
  ImGui::PushStyleColor(ImGuiCol_Header, colour(t.control_hovered));
  ImGui::PushStyleColor(ImGuiCol_HeaderHovered, colour(t.panel_hovered));
  ImGui::PushStyleColor(ImGuiCol_HeaderActive, colour(t.accent_dim));
  ImGui::PushStyleColor(ImGuiCol_Button, colour(t.control));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, colour(t.control_hovered));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, colour(t.accent_dim));

  ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                           ImGuiWindowFlags_NoSavedSettings;
  if (!runtime_menu_is_editing_text(menu)) flags |= ImGuiWindowFlags_NoNav;
  ImGui::Begin("##recomp-runtime-ui", nullptr, flags);

  // Window font scale. Up to 1.91 this was SetWindowFontScale(scale) with
  // scale from font size x font scale x io.FontGlobalScale. In 1.92 the
  // font's size before global factors is style.FontSizeBase, the global
  // factor moved to style.FontScaleMain (with style.FontScaleDpi beside it),
  // and a window's text size is pushed as PushFont(nullptr, base x scale).
  const float global = style.FontScaleMain > 0.0f ? style.FontScaleMain : 1.0f;
  float font_scale;
  if (large) {
    const float target = std::clamp(0.036f * D, 34.0f, 48.0f);
    // Aims at a text height of 34 to 48 pixels and divides by the size the font would have anyway.
    // A shorter side of 1200 wants 43.2, which for a 20 pixel font with neutral factors is a scale
    // of 2.16.
    font_scale = std::clamp(target / (style.FontSizeBase * global * style.FontScaleDpi), 1.0f, 4.0f);
  } else {
    // The global factor is applied again to the pushed size, so it is divided out: ui 1.5 with a
    // factor of 1.25 gives 1.2. The scale never drops below 1.
    font_scale = std::max(1.0f, ui / global);
  }
  ImGui::PushFont(nullptr, style.FontSizeBase * font_scale);

  ImGui::TextColored(colour(t.accent2), "%s", runtime_menu_title(menu));
  if (menu->desc.subtitle && menu->desc.subtitle[0]) {
    ImGui::SameLine();
    const float w = ImGui::CalcTextSize(menu->desc.subtitle).x;
    // Right-aligns the subtitle, but never moves left of the cursor, so a long one follows the
    // title instead of covering it.
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowWidth() - m3 - w));
    ImGui::TextUnformatted(menu->desc.subtitle);
  }
  ImGui::Separator();

  char hint[256];
  if (large) {
    std::snprintf(hint, sizeof(hint), "Tap a section or setting");
  } else {
    std::snprintf(hint, sizeof(hint), "%s  Select    %s  Back    D-pad / Arrows  Navigate",
                  menu->desc.select_label ? menu->desc.select_label : "Select",
                  menu->desc.back_label ? menu->desc.back_label : "Back");
  }
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float avail = ImGui::GetContentRegionAvail().x;
  const float resume_text = ImGui::CalcTextSize("Resume").x + 2.0f * m3;
  const float button_w = std::min(0.4f * avail, large ? std::max(320.0f, resume_text) : resume_text);
  const float button_h = large ? std::max(0.82f * m6, ImGui::GetFrameHeight()) : 0.0f;
  const float hint_w = std::max(1.0f, avail - button_w - spacing);
  // Read once, so the height reserved for the toast and its drawing below agree within the frame.
  const bool toast = menu->toast_ticks > 0;
  // Measured with the font pushed above and wrapped at the footer's real width, so a hint that
  // breaks into two lines gets room for both.
  float text_h = ImGui::CalcTextSize(hint, nullptr, false, hint_w).y;
  if (toast) text_h += ImGui::GetStyle().ItemSpacing.y + ImGui::CalcTextSize(menu->toast).y;
  const float footer_h = std::max(text_h, large ? button_h : ImGui::GetFrameHeight());
  const float body_h = std::max(1.0f, ImGui::GetContentRegionAvail().y - (m3 + footer_h + 2.0f));

  const float window_w = ImGui::GetWindowWidth();
  // With ui at 1 two panes need a 640 pixel window: a display 660 wide leaves 612 and gets one
  // pane.
  if (window_w >= (large ? 900.0f : 640.0f * ui)) {
    const float list_w = large ? std::clamp(0.2f * window_w, 280.0f, 520.0f) : 190.0f * ui;
    ImGui::BeginChild("##sections", ImVec2(list_w, body_h), ImGuiChildFlags_Borders);
    // The library's own navigation is on while a text is edited; this keeps it out of the page
    // list.
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
    draw_runtime_menu_pages_imgui(menu, t, false);
    ImGui::PopItemFlag();
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("##items", ImVec2(0.0f, body_h), ImGuiChildFlags_Borders);
    if (menu->in_rows && menu->subpage[0]) draw_back_and_breadcrumb(menu, t, false);
    draw_runtime_menu_rows_imgui(menu, t, large, ui);
    ImGui::EndChild();
  } else {
    ImGui::BeginChild("##content", ImVec2(0.0f, body_h), ImGuiChildFlags_Borders);
    if (menu->in_rows) {
      draw_back_and_breadcrumb(menu, t, true);
      // The Back button just drawn may have left the rows, so in_rows is checked again.
      if (menu->in_rows) draw_runtime_menu_rows_imgui(menu, t, large, ui);
    } else {
      draw_runtime_menu_pages_imgui(menu, t, true);
    }
    ImGui::EndChild();
  }

  ImGui::Separator();
  ImGui::BeginChild("##footer", ImVec2(hint_w, footer_h), ImGuiChildFlags_None,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::TextWrapped("%s", hint);
  if (toast) {
    ImGui::TextColored(colour(t.accent2), "%s", menu->toast);
    // Runs only while the open menu is drawn, so a toast does not run down while the menu is
    // closed.
    count_down_toast(menu);
  }
  ImGui::EndChild();
  ImGui::SameLine();
  // Closing does not end this frame's drawing; the pops and End below still have to run.
  if (ImGui::Button("Resume", ImVec2(button_w, button_h))) runtime_menu_close(menu);

  ImGui::PopFont();
  ImGui::End();
  ImGui::PopStyleColor(11);
  ImGui::PopStyleVar(8);
  // Comes after the pops, so the notice starts from the host's style and pushes its own.
  if (has_message(menu)) draw_runtime_menu_notice_imgui(menu, t);
}

void draw_runtime_menu_pages_imgui(RuntimeMenu* menu, const LauncherTheme& t, bool enter_on_click) {
  for (uint64_t i = 0; i < menu->pages.size(); ++i) {
    // The index as ID keeps two pages with the same name apart.
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Selectable(menu->pages[i].c_str(), i == menu->page, ImGuiSelectableFlags_None,
                          ImVec2(0.0f, t.row_height))) {
      make_page_current(menu, i);
      // Only the one-pane layout enters the page on a click; with two panes, making it current
      // already shows its rows alongside.
      if (enter_on_click) runtime_menu_select_page(menu, i);
    } else if (i != menu->page && mouse_moved() && ImGui::IsItemHovered()) {
      make_page_current(menu, i);
    }
    ImGui::PopID();
  }
}

void draw_runtime_menu_notice_imgui(RuntimeMenu* menu, const LauncherTheme& t) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // The pivot of 0.5 and 0 hangs the notice from the middle of the top edge, so it grows downwards
  // as text is added.
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, t.window_padding), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
  ImGui::SetNextWindowBgAlpha(0.92f * menu->opacity);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, t.panel_radius);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(t.window_padding, t.gap));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, colour(t.panel));
  ImGui::PushStyleColor(ImGuiCol_Border, colour(t.accent2, 0.85f));
  ImGui::PushStyleColor(ImGuiCol_Text, colour(t.text));
  // Without mouse input, focus or navigation, the notice cannot take clicks or keys away from the
  // menu or the game.
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoNav;
  if (ImGui::Begin("##recomp-runtime-ui-toast", nullptr, flags)) {
    if (menu->message_title[0]) {
      ImGui::TextColored(colour(t.accent2), "%s", menu->message_title);
      if (menu->message_body[0]) ImGui::Separator();
    }
    if (menu->message_body[0]) ImGui::TextUnformatted(menu->message_body);
  }
  // End and the pops are due even when Begin returns false.
  ImGui::End();
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar(3);
}
