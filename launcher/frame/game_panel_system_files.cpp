// The system-files layout: the console's picture (the box art, or a drawn
// console), the source's title and status, the import buttons, the
// optional keys file and the details of an imported image.
#include <algorithm>

#include "imgui.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/content/pickers/typed_pickers.h"
#include "launcher/frame/game_panel_sources.h"
#include "launcher/model/identity.h"
#include "launcher/shell/pictures.h"
#include "launcher/ui/helpers.h"
#include "mods/option_overrides.h"
#include "launcher/ui/widgets.h"

namespace {

// Draws the panel for a title built from imported system files, reading its texts and offers from
// the model's system source each frame. The predicate decides whether the layout applies, and the
// draw function checks it again before using the source. Import buttons hand a request to the
// pickers, whereas the keys file is written straight into the source's own buffer when its picker
// answers. Picture, status, buttons, keys and details follow in that order.
constexpr ImU32 rgb(int r, int g, int b) { return IM_COL32(r, g, b, 255); }

const ImU32 kBody = rgb(207, 221, 228);
const ImU32 kKey = rgb(239, 246, 249);
const ImU32 kEdge = rgb(54, 183, 221);

// A console face: three rows of four keys, a round button and a bar.
void drawn_console(float w) {
  // At a width of 300 the face is 192 by 120 and starts 54 in from the left. That 120 is also the
  // height passed for the box art, so either picture takes about the same room.
  const float s = std::min(192.0f, w), h = s / 1.6f;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (w - s) / 2.0f);
  const ImVec2 o = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(o, ImVec2(o.x + s, o.y + h), kBody, 0.045f * s);
  // Four keys and five margins fill the width: at 192 a margin is 4.8 and a key 42, so 168 + 24 =
  // 192. The three rows end at 93.6 of 120, which leaves the strip below for the round button and
  // the bar.
  const float m = 0.025f * s, kw = (s - 5.0f * m) / 4.0f, kh = 0.22f * h, pitch = m + kh;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      const ImVec2 a(o.x + m + (float)col * (kw + m), o.y + m + (float)row * pitch);
      const ImVec2 b(a.x + kw, a.y + kh);
      dl->AddRectFilled(a, b, kKey, 0.018f * s);
      dl->AddRect(a, b, kEdge, 0.018f * s);
      if (row == 0 && col == 0) {
        const ImVec2 c((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f);
        dl->AddCircle(c, 0.31f * kh, kEdge, 24);
        dl->AddCircleFilled(c, 0.08f * kh, kEdge, 16);
      } else {
        const float ix = 0.2f * kw, iy = 0.28f * kh;
        // The tint shifts with column and row; the last key reaches 186, 210, 232, so each channel
        // stays within 255.
        dl->AddRectFilled(ImVec2(a.x + ix, a.y + iy), ImVec2(b.x - ix, b.y - iy),
                          rgb(126 + 20 * col, 180 + 15 * row, 208 + 8 * col), 0.015f * s);
      }
    }
  }
  const ImVec2 button(o.x + 0.08f * s, o.y + 0.9f * h);
  dl->AddCircleFilled(button, 0.045f * h, kKey);
  dl->AddCircle(button, 0.045f * h, kEdge, 0, 0.003f * s);
  dl->AddRectFilled(ImVec2(o.x + 0.76f * s, o.y + 0.87f * h), ImVec2(o.x + 0.94f * s, o.y + 0.93f * h), kKey);
  // Draw list shapes take no layout space, so this reserves the area; without it the title would
  // be drawn over the picture.
  ImGui::Dummy(ImVec2(s, h));
}

void wrapped(const ThemeRgba& c, const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(c));
  // Text goes in as an argument, not as the format, so a percent sign in a host's text is printed
  // as it is.
  ImGui::TextWrapped("%s", text_or_empty(text));
  ImGui::PopStyleColor();
}

void keys_node(LauncherModel* m, const LauncherSystemSource* src) {
  // A zero size is refused too, since the code below reads and writes the buffer's first byte.
  if (!src->keys_path || src->keys_path_size == 0 || !src->keys_offered) return;
  if (!ImGui::TreeNode("Console keys (optional)")) return;
  ImGui::TextWrapped("%s",
                     "For an encrypted NAND backup without embedded keys, select its matching keys.bin. Extracted "
                     "folders do not need this.");
  ImGui::TextWrapped("%s", src->keys_path[0] ? src->keys_path : "No separate key backup selected.");
  if (ImGui::Button("Select keys backup...")) {
    FilePickerRequest r;
    r.title = "Select console keys backup";
    r.patterns = {"*.bin"};
    r.filter_label = "Console keys backup (keys.bin)";
    char* keys = src->keys_path;
    const size_t size = src->keys_path_size;
    // The callback captures the buffer's pointer and size by value, as this function's locals may
    // be gone when the picker answers. The buffer itself must still exist then. A null path leaves
    // the earlier choice in place.
    r.on_result = [keys, size](const char* path) {
      if (path) launcher_copy_text(keys, size, path);
    };
    request_file_picker(m, r);
  }
  if (src->keys_path[0]) {
    ImGui::SameLine();
    if (ImGui::Button("Clear")) src->keys_path[0] = 0;
  }
  ImGui::TreePop();
}

}  // namespace

bool game_panel_uses_system_files(const LauncherModel* m) {
  // Each test guards the next, so a missing model, source or title gives false, as does an empty
  // title.
  return m && m->system_source && m->system_source->title && m->system_source->title[0];
}

void draw_game_panel_system_files(LauncherModel* m, const LauncherTheme* t, float w) {
  if (!game_panel_uses_system_files(m) || !t) return;
  const LauncherSystemSource* src = m->system_source;
  if (src->show_picture) {
    const UiTexture* boxart = launcher_picture(kPictureBoxArt);
    if (boxart && boxart->texture)
      qvx_draw_cover(*boxart, 120.0f, w);
    else
      drawn_console(w);
    ImGui::Dummy(ImVec2(0.0f, 16.0f));
  }
  ImGui::TextColored(qvx_color_vec4(t->accent), "%s", src->title);
  const char* status = src->status_text && src->status_text[0] ? src->status_text : "System files have not been imported.";
  // The colour follows the image's verified state, not the wording, so a host's status text cannot
  // turn the line green by itself.
  wrapped(launcher_image_verified(m) ? t->good : t->text_muted, status);
  if (src->detail_text && src->detail_text[0]) {
    ImGui::Spacing();
    ImGui::TextWrapped("%s", src->detail_text);
  }
  ImGui::Dummy(ImVec2(0.0f, 12.0f));
  // Without a media hook the import buttons stay visible but disabled, as they are during a job or
  // in game.
  ImGui::BeginDisabled(m->job_running || m->ingame_mode || !src->media_hook);
  if (ImGui::Button("Import NAND backup...", ImVec2(w, 34.0f))) request_system_media(m, false);
  // The offer is tested first, so a source without folder import does not get the button at all.
  // The flag tells the request to ask for a folder.
  if (src->folder_offered && ImGui::Button("Import extracted folder...", ImVec2(w, 34.0f))) request_system_media(m, true);
  ImGui::EndDisabled();
  keys_node(m, src);
  if (m->ingame_mode) ImGui::TextWrapped("%s", "System files can be changed from the startup launcher.");
  if (m->job_status[0]) ImGui::TextWrapped("%s", m->job_status);
  if (m->media_error[0]) wrapped(t->warn, m->media_error);
  if (m->game_image_chosen && ImGui::TreeNode("System file details")) {
    ImGui::TextWrapped("%s", launcher_shown_path(m->game_image_path).c_str());
    ImGui::TreePop();
  }
}
