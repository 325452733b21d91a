// The dashboard's three wide layouts: no save page (a: the game panel
// fills the left column), a save page with memory cards (b: both columns
// size to their content) and a save page without cards (c: the save row
// goes under the controller, compact for three or more players).
#include "launcher/pages/dashboard/dashboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/model/cards_paks.h"
#include "launcher/pages/controller/controller_page.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/tabs.h"
#include "launcher/ui/widgets.h"

// Lays out the dashboard's pages for one frame. draw_dashboard notes the window height, looks up
// five page ids in the system's list and hands the visible ones to draw_dashboard_pages, which
// picks one column or a wide layout from the width, the save page and the memory cards. The
// layouts pass hints to the pages through three globals, so a hint has to be set before the page
// that reads it is drawn. The player tab strip stands apart: it builds labels and marks, draws
// them and returns the selected tab's port.
float dashboard_body_height = 0.0f;
bool dashboard_game_fill = false;
bool dashboard_save_compact = false;

const LauncherPage* find_page_by_name(const char* id) { return launcher_find_page(id); }

bool page_is_visible(const LauncherPage* page, const LauncherModel* model) {
  if (!page) return false;
  return !page->visible || page->visible(model);
}

// The first entry equal to the id settles the answer: if that page is hidden the result is null
// and the scan does not go on. The loop relies on the null pointer that ends the list.
const LauncherPage* find_visible_page(const char* const* ids, const char* id, const LauncherModel* model) {
  if (!ids || !id) return nullptr;
  for (const char* const* it = ids; *it; ++it) {
    if (std::strcmp(*it, id) != 0) continue;
    const LauncherPage* p = find_page_by_name(id);
    return page_is_visible(p, model) ? p : nullptr;
  }
  return nullptr;
}

namespace {

using Pages = DashboardPages;

void draw(const LauncherPage* p, LauncherModel* m, const LauncherTheme* t) {
  if (p && p->draw) p->draw(m, t);
}

void spacer(float g) { ImGui::Dummy(ImVec2(0.0f, g)); }

// The left column; false when the right one has nothing to hold.
bool left_column(const Pages& p, LauncherModel* m, const LauncherTheme* t, bool fill, float g) {
  if (p.game) {
    dashboard_game_fill = fill;
    // With fill, height 0 without auto-resize means the rest of the window's height in ImGui;
    // otherwise the child grows with its content.
    qvx_begin_plain_child("dash_l", ImVec2(400.0f, 0.0f), fill ? 0 : ImGuiChildFlags_AutoResizeY, 0);
    draw(p.game, m, t);
    ImGui::EndChild();
    // A false result makes layout_a stop before it opens dash_r. SameLine comes after this test,
    // so it runs only when a right column follows.
    if (!p.controller) return false;
    ImGui::SameLine(0.0f, g);
    return true;
  }
  return p.controller != nullptr;
}

// One column in the order game, controller, tpak, identity, save. The fill hint is cleared first
// because it may still be set from a frame drawn by layout_a.
void narrow(const Pages& p, LauncherModel* m, const LauncherTheme* t) {
  if (p.game) {
    dashboard_game_fill = false;
    draw(p.game, m, t);
  }
  if (p.controller) {
    if (p.game) ImGui::Spacing();
    draw(p.controller, m, t);
  }
  for (const LauncherPage* q : {p.tpak, p.identity, p.save}) {
    if (!q) continue;
    ImGui::Spacing();
    draw(q, m, t);
  }
}

void layout_a(const Pages& p, LauncherModel* m, const LauncherTheme* t, float g) {
  if (!left_column(p, m, t, true, g)) return;
  qvx_begin_plain_child("dash_r", ImVec2(0.0f, 0.0f), 0, 0);
  draw(p.controller, m, t);
  for (const LauncherPage* q : {p.tpak, p.identity}) {
    if (!q) continue;
    spacer(g);
    draw(q, m, t);
  }
  ImGui::EndChild();
}

void layout_b(const Pages& p, LauncherModel* m, const LauncherTheme* t, float g) {
  if (p.game) {
    dashboard_game_fill = false;
    qvx_begin_plain_child("dash_l", ImVec2(400.0f, 0.0f), ImGuiChildFlags_AutoResizeY, 0);
    draw(p.game, m, t);
    ImGui::EndChild();
    ImGui::SameLine(0.0f, g);
  }
  // The right column takes what is left beside the game panel, up to 608 pixels: 1000 left gives
  // 608, 500 left gives 500.
  const float w = std::min(ImGui::GetContentRegionAvail().x, 608.0f);
  qvx_begin_plain_child("dash_r", ImVec2(w, 0.0f), ImGuiChildFlags_AutoResizeY, 0);
  // Hidden player tabs take the controller page out of this layout only; the pages after it close
  // up.
  const LauncherPage* controller = m->player_tabs_hidden ? nullptr : p.controller;
  bool first = true;
  for (const LauncherPage* q : {controller, p.tpak, p.identity, p.save}) {
    if (!q) continue;
    // The gap goes between drawn pages, so whichever page comes first, even the save page, starts
    // at the column's top.
    if (!first) spacer(g);
    first = false;
    draw(q, m, t);
  }
  ImGui::EndChild();
}

void layout_c(const Pages& p, LauncherModel* m, const LauncherTheme* t, float g) {
  // Measured before the left child is submitted, while the whole height of the row is still
  // available.
  const float h = ImGui::GetContentRegionAvail().y;
  const int n = launcher_player_count(m);
  if (p.game) {
    dashboard_game_fill = false;
    qvx_begin_plain_child("dash_l", ImVec2(400.0f, 0.0f), ImGuiChildFlags_AutoResizeY, 0);
    draw(p.game, m, t);
    ImGui::EndChild();
    if (!p.controller) return;
    ImGui::SameLine(0.0f, g);
  } else if (!p.controller) {
    return;
  }
  // One or two players: the column simply grows with its content and needs no height budget.
  if (n <= 2) {
    qvx_begin_plain_child("dash_r", ImVec2(0.0f, 0.0f), ImGuiChildFlags_AutoResizeY, 0);
    draw(p.controller, m, t);
  } else {
    qvx_begin_plain_child("dash_r", ImVec2(0.0f, std::max(h, 80.0f)), 0, ImGuiWindowFlags_NoScrollbar);
    // The controller area gives up 300 pixels and one gap for what follows it, and scrolls inside
    // its own child if its content is taller. With 700 pixels available and a gap of 16 it gets
    // 384; it does not go below 100.
    const float ctrl = std::max(ImGui::GetContentRegionAvail().y - 300.0f - g, 100.0f);
    qvx_begin_plain_child("dash_ctrl", ImVec2(0.0f, ctrl), 0, 0);
    draw(p.controller, m, t);
    ImGui::EndChild();
  }
  for (const LauncherPage* q : {p.tpak, p.identity}) {
    if (!q) continue;
    spacer(g);
    draw(q, m, t);
  }
  spacer(g);
  // Raised for this one draw and lowered right after, so a save page drawn by another layout sees
  // false. The threshold is the same as that of the fixed-height branch above.
  dashboard_save_compact = n >= 3;
  draw(p.save, m, t);
  dashboard_save_compact = false;
  ImGui::EndChild();
}

}  // namespace

void draw_dashboard(LauncherModel* m, const LauncherTheme* t, int width) {
  if (!m || !t) return;
  // Has to be read here, while the body window is still the current one; inside a page's child
  // window the same call would give the child's height.
  dashboard_body_height = ImGui::GetWindowHeight();
  const char* const* ids = m->system ? m->system->dashboard_pages : nullptr;
  // The initializers are positional and must follow the member order of DashboardPages. Without a
  // system the list is null, so all five pages are null and nothing is drawn.
  const Pages p = {find_visible_page(ids, "game", m), find_visible_page(ids, "controller", m),
                   find_visible_page(ids, "save", m), find_visible_page(ids, "tpak", m),
                   find_visible_page(ids, "identity", m)};
  draw_dashboard_pages(m, t, width, p);
}

void draw_dashboard_pages(LauncherModel* m, const LauncherTheme* t, int width, const DashboardPages& p) {
  if (!m || !t) return;
  // A width of 819 still gets one column, 820 the wide layouts. Memory cards are asked about only
  // once a save page is known to exist.
  if (width < 820) return narrow(p, m, t);
  const float g = t->gap;
  if (!p.save) return layout_a(p, m, t, g);
  if (launcher_has_memory_cards(m)) return layout_b(p, m, t, g);
  layout_c(p, m, t, g);
}

int player_tab_labels(const LauncherModel* m, char labels[8][48], uint8_t marks[8]) {
  // The caller's arrays hold eight rows, so further tabs are left out. A tab's index and its port
  // can differ, which is why notes, status and label all go by the port: port 0 reads "Player 1".
  const int k = std::min(launcher_player_tab_count(m), 8);
  for (int i = 0; i < k; ++i) {
    const int port = launcher_player_tab_port(m, i);
    const bool noted = launcher_player_tab_note(m, port) != nullptr;
    // The tab's dot says what the status beside "Configure" says.
    const bool on = port >= 0 && port < LAUNCHER_MAX_PLAYERS && controller_page_status(m, port, true).on;
    marks[i] = noted || on ? 1 : 0;
    std::snprintf(labels[i], 48, "%s %d", "Player", port + 1);
  }
  return k > 0 ? k : 0;
}

int draw_player_tabs(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return 0;
  char labels[8][48];
  uint8_t marks[8];
  const int k = player_tab_labels(m, labels, marks);
  // Without a strip the port of tab 0 is still returned, so the caller has a port to work with.
  if (k == 0) return launcher_player_tab_port(m, 0);
  // These pointers lead into the local labels array, which stays alive until the strip has been
  // drawn.
  const char* label_list[8];
  for (int i = 0; i < k; ++i) label_list[i] = labels[i];
  TabStripStyle style;
  qvx_tab_strip_style(t, &style);
  const float width = ImGui::GetContentRegionAvail().x;
  int step = 0;
  const ImGuiIO& io = ImGui::GetIO();
  // The shoulder buttons must not switch tabs while text is typed, an item is held or a popup is
  // open. Holding the left face button is ImGui's windowing mode, where L1 and R1 already change
  // the focused window.
  const bool busy = io.WantTextInput || ImGui::IsAnyItemActive() ||
                    ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel) ||
                    ImGui::IsKeyDown(ImGuiKey_GamepadFaceLeft);
  // R1 gives +1, L1 gives -1, and both in the same frame cancel to 0. Key repeat is off, so
  // holding a button moves one tab only.
  if (!busy)
    step = (ImGui::IsKeyPressed(ImGuiKey_GamepadR1, false) ? 1 : 0) - (ImGui::IsKeyPressed(ImGuiKey_GamepadL1, false) ? 1 : 0);
  const int selected = launcher_selected_player_tab(m);
  const int chosen = draw_segmented_tabs("player_tabs", k, selected, label_list, marks, style, width, 4, step,
                                         nullptr, nullptr);
  if (chosen != selected) launcher_select_player_tab(m, chosen);
  // The selection is read again after the change, so a new choice already counts for the pages
  // drawn later in this frame.
  return launcher_player_tab_port(m, launcher_selected_player_tab(m));
}
