// The settings view's column layout for every system but the PlayStation.
#include "launcher/pages/settings/settings_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/pages/dashboard/dashboard.h"
#include "launcher/ui/helpers.h"

namespace {

bool g_two_columns = false;
int g_last_tab_bar_frame = 0;

void draw_page(const LauncherPage* p, LauncherModel* m, const LauncherTheme* t) {
  if (p && p->draw) p->draw(m, t);
}

bool is_id(const char* id, const char* name) { return std::strcmp(id, name) == 0; }

}  // namespace

bool settings_two_columns() { return g_two_columns; }
int settings_last_tab_bar_frame() { return g_last_tab_bar_frame; }
void settings_note_tab_bar_frame(int frame) { g_last_tab_bar_frame = frame; }

void settings_view_reset_for_test() {
  g_two_columns = false;
  g_last_tab_bar_frame = 0;
}

bool settings_path_accepted(LauncherModel* m, const char* path) {
  if (!m || !path) return false;
  if (std::strlen(path) < LAUNCHER_TEXT_PATH) return true;
  launcher_copy_text(m->status_line, sizeof m->status_line, "The selected path is too long.");
  return false;
}

void draw_settings_page(LauncherModel* m, const LauncherTheme* t) {
  if (!m) return;
  if (launcher_system_is_psx(m))
    draw_settings_tabs(m, t);
  else
    draw_settings_columns(m, t);
}

void draw_settings_columns(LauncherModel* m, const LauncherTheme* t) {
  if (m->save_notice) {
    ImGui::TextDisabled("%s", "Changes are saved when you press Play or close the launcher.");
    ImGui::Spacing();
  }
  const float gap = t ? t->gap : 16.0f;
  const float avail = ImGui::GetContentRegionAvail().x;
  const float need = ImGui::CalcTextSize("Affine background smoothing").x + 150 + 3 * gap;
  const float half = (avail - gap) * 0.5f;
  const bool two = need <= half;
  const float column = two ? half : avail;
  g_two_columns = two;

  const char* const* ids = m->system ? m->system->settings_pages : nullptr;
  const LauncherPage* video = find_visible_page(ids, "video", m);
  const LauncherPage* audio = find_visible_page(ids, "audio", m);
  const LauncherPage* hotkeys = find_visible_page(ids, "hotkeys", m);
  const ImVec2 p0 = ImGui::GetCursorScreenPos();

  float left_bottom = p0.y;
  if (video) {
    const bool fixed = two && !launcher_video_page_has_rows(m);
    qvx_begin_plain_child("set_l", ImVec2(column, fixed ? 240.0f : 0.0f),
                          fixed ? ImGuiChildFlags_None : ImGuiChildFlags_AutoResizeY, 0);
    draw_page(video, m, t);
    ImGui::EndChild();
    left_bottom = ImGui::GetItemRectMax().y;
  }

  bool right = false;
  float right_x = p0.x, right_bottom = p0.y;
  if (audio) {
    if (video && two)
      ImGui::SameLine(0, gap);
    else if (video)
      ImGui::SetCursorScreenPos(ImVec2(p0.x, left_bottom + gap));
    const bool fixed = two && !audio_page_has_extra_offers(m);
    qvx_begin_plain_child("set_r", ImVec2(column, fixed ? 240.0f : 0.0f),
                          fixed ? ImGuiChildFlags_None : ImGuiChildFlags_AutoResizeY, 0);
    draw_page(audio, m, t);
    ImGui::EndChild();
    right = true;
    right_x = ImGui::GetItemRectMin().x;
    right_bottom = ImGui::GetItemRectMax().y;
  }

  bool added = false;
  for (const char* const* it = ids; it && *it; ++it) {
    const char* id = *it;
    if (!id[0] || is_id(id, "video") || is_id(id, "audio") || is_id(id, "hotkeys")) continue;
    const LauncherPage* p = find_visible_page(ids, id, m);
    if (!p || p->column != 1) continue;
    if (!right) {
      draw_page(p, m, t);
      continue;
    }
    ImGui::SetCursorScreenPos(ImVec2(right_x, right_bottom + gap));
    char child[48];
    std::snprintf(child, sizeof child, "set_r_%s", id);
    qvx_begin_plain_child(child, ImVec2(column, 0.0f), ImGuiChildFlags_AutoResizeY, 0);
    draw_page(p, m, t);
    ImGui::EndChild();
    right_bottom = ImGui::GetItemRectMax().y;
    added = true;
  }
  if (added) {
    ImGui::SetCursorScreenPos(ImVec2(p0.x, std::max(left_bottom, right_bottom) + gap));
    ImGui::Dummy(ImVec2(0, 0));  // the moved cursor counts for the window's extent
  }
  draw_page(hotkeys, m, t);
}
