// The image-sources layout: one tab per required image, its cover (cached
// by path), its verdict and pickers, and its native-save import.
#include "launcher/frame/game_panel_sources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/base/utf8_text.h"
#include "imgui.h"
#include "launcher/content/assets/asset_paths.h"
#include "launcher/content/pickers/picker_helpers.h"
#include "launcher/content/pickers/typed_pickers.h"
#include "launcher/frame/cover_gallery.h"
#include "launcher/frame/frame_neighbours.h"
#include "launcher/model/cards_paks.h"
#include "launcher/model/identity.h"
#include "launcher/model/save_import.h"
#include "launcher/pages/dashboard/dashboard.h"
#include "launcher/pages/play/mod_commit_job.h"
#include "launcher/pages/saves/saves_page.h"
#include "launcher/shell/pictures.h"
#include "launcher/ui/helpers.h"
#include "mods/option_overrides.h"
#include "launcher/ui/tabs.h"
#include "launcher/ui/widgets.h"

namespace {

// Draws one tab's worth of a host's required images per frame. The tab strip settles the selection
// first; the chosen entry is then copied once, its cover is loaded if the path differs from the
// cached one, and the cover is sized from the height the text and buttons leave over. Buttons act
// through the model while drawing goes on from the copy, so a new path or verdict shows on a later
// frame. The cached texture and its path are shared state that must change together.
const ThemeRgba kUnsupported{0.95f, 0.28f, 0.30f, 1.0f};

UiTexture g_cover{};
// Plain arrays: this file's objects stay free of out-of-line string code.
char g_cover_path[1024] = "";

void gap(float h) { ImGui::Dummy(ImVec2(0.0f, h)); }

void load_cover(const char* path) { g_cover = cover_texture_load(resolve_asset_path(path).c_str()); }

void wrapped(const ThemeRgba& c, const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(c));
  ImGui::TextWrapped("%s", text_or_empty(text));
  ImGui::PopStyleColor();
}

// A missing system record counts as no disc title, so callers need no null check of their own.
bool disc_title(const LauncherModel* m) { return m->system && m->system->media_kind == 1; }

// Returns a reference, so the result must come from the theme or the file-level constant, not from
// a local value.
const ThemeRgba& state_colour(const LauncherTheme* t, int32_t state) {
  return state == 1 ? t->good : state == 2 ? kUnsupported : t->text_muted;
}

// The entry's own message wins over the state's stock text. The result may point into the entry,
// which therefore has to outlive its use.
const char* verdict_text(const GameImageEntry& e) {
  if (e.message[0]) return e.message;
  return e.state == 1 ? "Original game image verified"
         : e.state == 2 ? "This game image is not supported"
                        : "Choose this game image";
}

// The path is recorded before the load, so a picture that fails to load is not tried again each
// frame while the same tab stays selected. An empty path drops the old cover and loads nothing.
void cache_cover(const char* path) {
  if (std::strcmp(g_cover_path, path) == 0) return;
  cover_texture_release(&g_cover);
  launcher_copy_text(g_cover_path, sizeof g_cover_path, path);
  if (path[0]) load_cover(path);
}

// Needs a count of at least 1, since the clamps use count - 1 as their upper bound; the caller
// handles an empty list itself. Images past TAB_SEGMENTS_MAX get no tab.
int draw_tabs(LauncherModel* m, const LauncherTheme* t, int count, float w) {
  count = std::min(count, TAB_SEGMENTS_MAX);
  char labels[TAB_SEGMENTS_MAX][128];
  const char* label_ptrs[TAB_SEGMENTS_MAX];
  uint8_t on[TAB_SEGMENTS_MAX] = {};
  ImU32 dots[TAB_SEGMENTS_MAX] = {};
  for (int i = 0; i < count; ++i) {
    bool exists = false;
    const GameImageEntry e = game_panel_source_entry(m, i, &exists);
    launcher_copy_text(labels[i], sizeof labels[i], e.name[0] ? e.name : "Game image");
    label_ptrs[i] = labels[i];
    on[i] = e.state != 0;
    dots[i] = qvx_color_u32(state_colour(t, e.state));
  }
  // The stored selection may come from a longer list: with 3 images a stored 5 becomes 2 before
  // the strip uses it as an index.
  m->selected_game_image = std::clamp(m->selected_game_image, 0, count - 1);
  TabStripStyle style;
  qvx_tab_strip_style(t, &style);
  m->selected_game_image =
      draw_segmented_tabs("game_sources", count, m->selected_game_image, label_ptrs, on, style, w, 4, 0, nullptr, dots);
  m->selected_game_image = std::clamp(m->selected_game_image, 0, count - 1);
  gap(10.0f);
  return m->selected_game_image;
}

void draw_cover(LauncherModel* m, const LauncherTheme* t, const GameImageEntry& e, float w, float u) {
  if (e.primary && disc_title(m)) {
    const ImVec2 top = ImGui::GetCursorScreenPos();
    // Both cursor positions are taken before the gallery moves the cursor: the toast needs screen
    // coordinates, the cover fetch window-local ones.
    const ImVec2 at = ImGui::GetCursorPos();
    draw_cover_gallery(m, t, u, w);
    if (launcher_system_is_psx(m)) {
      qvx_draw_toast(t, top, ImVec2(top.x + w, top.y + u), top.x, top.x + w);
      draw_cover_fetch(m, t, at.x, at.y, w);
    }
  } else if (e.further_text[0]) {
    qvx_draw_cover(g_cover, u, w);
  } else if (e.primary) {
    qvx_draw_cover(*launcher_picture(kPictureBoxArt), u, w);
  } else {
    qvx_draw_cover(g_cover, u, w);
  }
  gap(10.0f);
}

void file_line(const LauncherTheme* t, const ThemeRgba& colour, const char* path) {
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(colour));
  ImGui::TextWrapped("%s", path[0] ? utf8_shown_string(path_basename(path)).c_str() : "No file selected");
  ImGui::PopStyleColor();
  // The hover test refers to the last item submitted, so it has to follow the text directly. The
  // line shows the base name and the tooltip the longer path.
  if (path[0] && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", launcher_shown_path(path).c_str());
  (void)t;
}

void draw_pickers(LauncherModel* m, const LauncherTheme* t, int i, const GameImageEntry& e, float w) {
  const bool locked = m->ingame_mode || m->job_running;
  char label[64];
  std::snprintf(label, sizeof label, "%s %s", "Browse For", launcher_media_word(m));
  ImGui::BeginDisabled(locked);
  // The 78 taken off is Clear's 70 plus the 8 of spacing: at a width of 400 this button gets 322
  // and the row fills the panel exactly. Under 158 the minimum of 80 takes over and the row runs
  // wider than the panel.
  if (ImGui::Button(label, ImVec2(std::max(80.0f, w - 78.0f), 34.0f))) request_rom_source_picker(m, i, false);
  ImGui::SameLine(0.0f, 8.0f);
  // Nested inside the outer disabled block: Clear needs a path as well as an unlocked panel, and
  // the inner End restores only the outer condition.
  ImGui::BeginDisabled(!e.path[0]);
  if (ImGui::Button("Clear", ImVec2(70.0f, 34.0f))) launcher_set_required_image(m, i, "");
  ImGui::EndDisabled();
  if (offer_builtin_browser()) {
    wrapped(t->text_muted, "Use the built-in file browser if the desktop picker is unavailable.");
    if (ImGui::Button("Browse (built-in)", ImVec2(w, 28.0f))) request_rom_source_picker(m, i, true);
  }
  ImGui::EndDisabled();
}

void draw_save_import(LauncherModel* m, const LauncherTheme* t, int i, const SaveImportInfo& info, float w) {
  // "Clear" and "Browse (built-in)" are also labels in the image pickers, so without this scope
  // the two sets of buttons would share ImGui IDs.
  ImGui::PushID("native_save_import");
  // Taken above the separator, so the later scroll brings the whole import section into view from
  // its top edge.
  const float y = ImGui::GetCursorPosY();
  ImGui::Separator();
  file_line(t, info.kind == 1 ? t->warn : info.kind == 3 ? t->good : t->text_muted, info.path);
  gap(10.0f);
  const bool importing = m->save_import_state != 0 || launcher_job_running();
  ImGui::BeginDisabled(m->ingame_mode || m->job_running || importing);
  if (ImGui::Button("Choose Save", ImVec2(std::max(80.0f, w - 78.0f), 34.0f))) request_save_import_picker(m, i, false);
  ImGui::SameLine(0.0f, 8.0f);
  ImGui::BeginDisabled(!info.path[0]);
  if (ImGui::Button("Clear", ImVec2(70.0f, 34.0f))) launcher_preview_save_import(m, i, "");
  ImGui::EndDisabled();
  if (offer_builtin_browser() && ImGui::Button("Browse (built-in)", ImVec2(w, 28.0f)))
    request_save_import_picker(m, i, true);
  ImGui::EndDisabled();
  if (info.kind == 1) wrapped(t->warn, info.message);
  // The model holds a single import message, so it is shown only on the tab it belongs to, and not
  // when it would repeat the entry's own message.
  if (m->save_import_message[0] && m->save_import_source == i && std::strcmp(m->save_import_message, info.message) != 0)
    wrapped(t->warn, m->save_import_message);
  // The scroll waits until no job or import runs, then happens once.
  if (m->save_import_scroll && m->save_import_source == i && !m->job_running && !launcher_job_running() &&
      m->save_import_state == 0) {
    ImGui::SetScrollY(y);
    m->save_import_scroll = 0;
  }
  ImGui::PopID();
}

}  // namespace

// A failed read may have left the entry partly filled, so it is reset before the substitute name
// and state go in. Index 0 gives "Game 1". The exists pointer may be null.
GameImageEntry game_panel_source_entry(const LauncherModel* m, int i, bool* exists) {
  GameImageEntry e{};
  const bool ok = launcher_get_game_image(m, i, &e);
  if (exists) *exists = ok;
  if (!ok) {
    e = GameImageEntry{};
    std::snprintf(e.name, sizeof e.name, "Game %d", i + 1);
    e.state = 2;
  }
  return e;
}

bool draw_game_panel_image_sources(LauncherModel* m, const LauncherTheme* t, float w) {
  if (!m || !t) return false;
  const int count = launcher_game_image_count(m);
  if (count <= 0) {
    ImGui::TextWrapped("%s", "The required game images could not be listed.");
  } else {
    const int i = draw_tabs(m, t, count, w);
    bool exists = false;
    const GameImageEntry e = game_panel_source_entry(m, i, &exists);
    cache_cover(e.further_text);
    SaveImportInfo info{};
    const bool has_save = launcher_get_save_import_info(m, i, &info);
    // Estimated height of what goes below the cover, apart from the verdict, which is measured at
    // the wrap width. With a save import and the built-in browser it is 210 + 88 + 70 = 368.
    float budget = 210.0f;
    if (has_save)
      budget += 88.0f;
    else if (m->native_save_available && e.primary)
      budget += 90.0f + save_row_kept_height(m, w);
    if (offer_builtin_browser()) budget += 70.0f;
    const char* verdict = verdict_text(e);
    const float text_h = ImGui::CalcTextSize(verdict, nullptr, false, w).y;
    // With a body height of 600, a verdict 17 high and a budget of 210, 373 is left and the cap
    // gives 320; with a budget of 368 the cover gets 215.
    const float u = std::min(320.0f, dashboard_body_height - (text_h + budget));
    // Below the minimum the cover is left out altogether, which leaves the pickers more room. A
    // tab with a save import accepts a smaller cover, 64 instead of 96.
    if (u >= (has_save ? 64.0f : 96.0f)) draw_cover(m, t, e, w, u);
    wrapped(state_colour(t, e.state), verdict);
    file_line(t, t->text_muted, e.path);
    gap(10.0f);
    draw_pickers(m, t, i, e, w);
    if (!launcher_game_images_ready(m)) {
      gap(6.0f);
      ImGui::TextWrapped("%s", "Select every required game image to enable Play.");
    }
    if (m->media_error[0]) ImGui::TextWrapped("%s", m->media_error);
    if (has_save) draw_save_import(m, t, i, info, w);
  }
  // Reads the selected entry again because this point is also reached when the list was empty. An
  // unreadable or non-primary entry returns false, and the caller then leaves out the extras.
  GameImageEntry selected{};
  if (!launcher_get_game_image(m, std::max(0, m->selected_game_image), &selected) || !selected.primary) return false;
  if (disc_title(m)) draw_disc_selection(m, t, launcher_has_memory_cards(m), w);
  return true;
}

const UiTexture& game_panel_sources_cover() { return g_cover; }
const char* game_panel_sources_cover_path() { return g_cover_path; }

// The path is cleared along with the texture; otherwise the next request for the same path would
// count as cached and load nothing.
void game_panel_sources_release() {
  cover_texture_release(&g_cover);
  g_cover_path[0] = 0;
}
