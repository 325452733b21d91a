// The cover download button and the game folder's cover picture. Curl's
// presence is decided once a process; the fetch itself is the cover-fetch
// service's single background job, polled once a frame.
#include "launcher/pages/dashboard/cover_fetch.h"

#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/frame/cover_gallery.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/media_files.h"
#include "launcher/model/settings_ops.h"
#include "launcher/shell/pictures.h"
#include "launcher/ui/helpers.h"

namespace {

// Puts a download button over the cover area, starts the background fetch on a click and swaps the
// new picture in when the job is done. Each frame the draw call polls the job, reports a finished
// one by a toast, and only then decides whether the button is still wanted. The destination path,
// curl's presence and the download function are kept in file-wide state, so the path must be set
// before a fetch starts; the draw call fills it in when it is still empty.
constexpr const char* kCoverName = "launcher-cover.jpg";

// A plain array: this file's object stays free of out-of-line string code.
char g_cover_path[COVER_DESTINATION_MAX + 1] = "";
// 1 when curl was found and 0 when not; settled by the first draw and kept until
// cover_fetch_forget_curl.
int g_curl = -1;  // -1 not yet known
CoverFetchFn g_download = nullptr;
void* g_download_user = nullptr;

bool loaded(const UiTexture* t) { return t && t->texture != 0; }

// The game folder + "launcher-cover.jpg", or empty; a path that does not
// fit is refused (left empty), not cut.
void set_cover_path(const LauncherModel* m) {
  const char* folder = launcher_game_folder(m);
  g_cover_path[0] = 0;
  if (!folder[0]) return;
  // No separator is put in, so the folder text has to end with one.
  const int n = std::snprintf(g_cover_path, sizeof g_cover_path, "%s%s", folder, kCoverName);
  // snprintf returns the length it wanted to write, so a result equal to the buffer size already
  // means that the text was cut.
  if (n < 0 || (size_t)n >= sizeof g_cover_path) g_cover_path[0] = 0;
}

const char* tooltip(bool folder_known) {
  if (!folder_known) return "The game folder is not known, so a cover cannot be saved.";
  if (g_curl == 1) return "Downloads this game's cover and saves it in the\ngame folder (launcher-cover.jpg).";
  return cover_fetch_status_text(COVER_FETCH_NO_CURL);
}

// A down arrow into a tray around the button's centre.
void glyph(ImDrawList* dl, ImVec2 corner, ImU32 c) {
  // Half of the 30 by 30 button, so the strokes below are offsets from its centre.
  const ImVec2 o(corner.x + 15.0f, corner.y + 15.0f);
  auto line = [&](float x0, float y0, float x1, float y1) {
    dl->AddLine(ImVec2(o.x + x0, o.y + y0), ImVec2(o.x + x1, o.y + y1), c, 2.0f);
  };
  line(0, -8, 0, 3);
  line(-5, -2, 0, 3.5f);
  line(5, -2, 0, 3.5f);
  line(-8, 4, -8, 8);
  line(-8, 8, 8, 8);
  line(8, 8, 8, 4);
}

// The current disc's serial, and the first disc's when a later one is chosen.
int collect_serials(const LauncherModel* m, char serials[2][16]) {
  int n = 0;
  // Serials are cut to 15 characters to fit the 16-byte slots with their terminator.
  if (m->disc_identity.serial[0]) std::snprintf(serials[n++], 16, "%.15s", m->disc_identity.serial);
  const char* first_path = launcher_disc_count(m) > 1 ? launcher_disc_path(m, 0) : nullptr;
  // With the first disc chosen its serial is already in the list, so the hook is spared. If the
  // current disc has no serial, the first disc's takes slot 0 and the count is 1.
  if (launcher_selected_disc(m) > 0 && m->disc_identity_hook && first_path && first_path[0]) {
    LauncherDiscIdentity first{};
    if (m->disc_identity_hook(first_path, &first) && first.serial[0])
      std::snprintf(serials[n++], 16, "%.15s", first.serial);
  }
  return n;
}

void start_fetch(const LauncherModel* m) {
  char serials[2][16] = {};
  const int n = collect_serials(m, serials);
  if (n == 0) {
    qvx_show_toast(cover_fetch_status_text(COVER_FETCH_NO_SERIAL));
    return;
  }
  const char* list[2] = {serials[0], serials[1]};
  // A start that is refused shows no toast.
  if (cover_fetch_start(m->cover_address_template, list, n, g_cover_path, g_download, g_download_user))
    qvx_show_toast(cover_fetch_status_text(COVER_FETCH_RUNNING));
}

}  // namespace

std::string game_folder_file_path(const LauncherModel* m, const char* name) {
  std::string path = launcher_game_folder(m);
  // A null name yields the folder alone. As above, no separator is added.
  path += name ? name : "";
  return path;
}

void refresh_cover_texture(const LauncherModel* m) {
  if (!m) return;
  set_cover_path(m);
  // The file is probed first, and the old picture is released only once the new one has loaded, so
  // a missing or broken file leaves the current cover in place.
  if (!g_cover_path[0] || !probe_cover_picture(g_cover_path, nullptr, nullptr)) return;
  UiTexture t = cover_texture_load(g_cover_path);
  if (t.texture == 0) return;
  UiTexture old = *launcher_picture(kPictureBoxArt);
  cover_texture_release(&old);
  launcher_set_picture(kPictureBoxArt, t);
}

void draw_cover_fetch(LauncherModel* m, const LauncherTheme* t, float x, float y, float w) {
  if (!m || !t) return;
  // Saved and put back on both ways out, so the button floats over the page without moving the
  // layout that follows.
  const ImVec2 cursor = ImGui::GetCursorPos();
  if (g_curl < 0) g_curl = curl_available() ? 1 : 0;
  const int32_t s = cover_fetch_poll(nullptr);
  // Consumes the finished flag, so each result is reported and loaded once and not on every frame.
  if (cover_fetch_take_done()) {
    if (s == COVER_FETCH_SAVED) refresh_cover_texture(m);
    qvx_show_toast(cover_fetch_status_text(s));
  }
  const bool known = launcher_game_folder(m)[0] != 0;
  if (known && !g_cover_path[0]) set_cover_path(m);
  // Worked out after the refresh above, so a cover that has just been saved counts in this same
  // frame.
  const bool has_cover = loaded(launcher_picture(kPictureBoxArt)) || cover_gallery_loaded_count() > 0;
  if (!cover_fetch_enabled(m->cover_address_template, has_cover ? 1 : 0)) {
    ImGui::SetCursorPos(cursor);
    return;
  }
  ImGui::SetCursorPos(ImVec2(x + w - 30.0f, y));
  // A running job disables the button, which keeps a second click from asking for another fetch.
  const bool enabled = g_curl == 1 && known && s != COVER_FETCH_RUNNING;
  ImGui::BeginDisabled(!enabled);
  const bool clicked = ImGui::InvisibleButton("##cover_fetch", ImVec2(30.0f, 30.0f), ImGuiButtonFlags_EnableNav);
  const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const bool lit = enabled && hovered;
  dl->AddRectFilled(a, b, qvx_color_u32(lit ? t->control_hovered : t->control), t->corner_radius);
  dl->AddRect(a, b, qvx_color_u32(t->border), t->corner_radius, 0, 1.0f);
  const ThemeRgba& ink = !enabled ? t->text_muted : lit ? t->accent : t->text;
  ImVec4 c = qvx_color_vec4(ink);
  c.w = enabled ? 1.0f : 0.45f;
  glyph(dl, a, ImGui::ColorConvertFloat4ToU32(c));
  ImGui::EndDisabled();
  if (clicked && enabled) start_fetch(m);
  // The tooltip also appears on the disabled button, because that is where the user needs the
  // reason: no known folder or no curl.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort | ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", tooltip(known));
  ImGui::SetCursorPos(cursor);
}

// Points into the shared buffer, so the text changes when the path is next set; it is empty when
// there is no usable path.
const char* cover_fetch_cover_path() { return g_cover_path; }

// Takes effect with the next fetch started, as the pair is passed along at that moment.
void cover_fetch_set_download(CoverFetchFn download, void* user) {
  g_download = download;
  g_download_user = user;
}

// The next draw looks for curl again, for instance after the surroundings have changed.
void cover_fetch_forget_curl() { g_curl = -1; }
