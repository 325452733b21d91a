// The peripherals panel and its storage-image request.
#include "launcher/pages/controller/peripherals.h"

#include <cstring>

#include "imgui.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/pages/completions.h"
#include "launcher/pages/page_colours.h"
#include "launcher/ui/helpers.h"
#include "mods/option_overrides.h"
#include "launcher/ui/widgets.h"

namespace {

// Draws a row for each usable host peripheral: a combo of device kinds and, for kinds that need
// one, the controls of its storage image. Each user action copies the row's config, edits the copy
// and hands it on, so the row itself is never written here. A kind that needs an image but has
// none goes through the file picker first, and the picker's completion carries the edited copy on
// to the row. No state is kept here between frames.
bool needs_image(const LauncherPeripheralRow& r, int kind) {
  return kind >= 0 && kind < r.device_count && r.devices[kind].needs_image;
}

// Indexes the devices unchecked, so callers must keep kind within 0 to device_count - 1.
const char* kind_label(const LauncherPeripheralRow& r, int kind) { return text_or_empty(r.devices[kind].label); }

void attach(LauncherModel* m, int row, const RecompLauncherCPeripheralConfig& config) {
  launcher_attach_peripheral(m, row, &config);
}

void choose_kind(LauncherModel* m, int i, const LauncherPeripheralRow& r, int kind) {
  RecompLauncherCPeripheralConfig copy = r.config;
  copy.device = kind;
  // A path still in the config is reused, so switching between two kinds that both need an image
  // opens no picker.
  if (needs_image(r, kind) && copy.image_path[0]) {
    attach(m, i, copy);
  } else if (needs_image(r, kind)) {
    // A first image is requested as read only; the user has to clear the checkbox to allow writes.
    copy.read_only = 1;
    request_peripheral_image(m, i, copy);
  } else {
    // The path is dropped so that the host is not handed an image along with a kind that takes
    // none.
    copy.image_path[0] = 0;
    attach(m, i, copy);
  }
}

void draw_row(LauncherModel* m, const LauncherTheme* theme, int i, const LauncherPeripheralRow& r) {
  ImGui::Separator();
  const char* label = r.label ? r.label : "Device";
  if (m->system_source) {
    const float x = ImGui::GetCursorPosX();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    ImGui::SameLine(0, 0);
    ImGui::SetCursorPosX(x + 64);
  } else {
    ImGui::TextUnformatted(label);
  }
  // An index outside the list falls back to entry 0: with three devices, a stored 5 or -1 shows
  // the first. This relies on device_count being at least 1, which draw_peripherals checks before
  // it calls.
  const int k = r.config.device >= 0 && r.config.device < r.device_count ? r.config.device : 0;
  ImGui::SetNextItemWidth(-1);
  if (ImGui::BeginCombo("##kind", kind_label(r, k))) {
    for (int j = 0; j < r.device_count; ++j) {
      ImGui::PushID(j);
      if (qvx_combo_item(kind_label(r, j), j == k)) choose_kind(m, i, r, j);
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  if (needs_image(r, k)) {
    const char* name = path_basename(r.config.image_path);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(name);
    ImGui::PopTextWrapPos();
    bool read_only = r.config.read_only != 0;
    if (ImGui::Checkbox("Read only", &read_only)) {
      RecompLauncherCPeripheralConfig copy = r.config;
      copy.read_only = read_only ? 1 : 0;
      attach(m, i, copy);
    }
    if (ImGui::Button("Change image...")) request_peripheral_image(m, i, r.config);
    ImGui::SameLine();
    if (ImGui::Button("Eject")) {
      RecompLauncherCPeripheralConfig copy = r.config;
      // Kind and path are reset in one copy, so a single attach call covers the whole eject.
      copy.device = 0;
      copy.image_path[0] = 0;
      attach(m, i, copy);
    }
  }
  ImGui::PushTextWrapPos(0.0f);
  if (peripheral_note_shown(m, r, k)) ImGui::TextColored(page_muted(theme), "%s", r.note);
  if (r.message[0]) ImGui::TextColored(page_colour(theme, &LauncherTheme::warn, ImGuiCol_Text), "%s", r.message);
  ImGui::PopTextWrapPos();
}

}  // namespace

bool peripheral_note_shown(const LauncherModel* m, const LauncherPeripheralRow& r, int kind) {
  if (!r.note[0]) return false;
  if (!m->system_source) return true;
  // With system_source set, kind 2 and the note "Slot busy" show the line, while kind 0 hides any
  // note.
  return kind != 0 && !std::strstr(r.note, "connects at launch");
}

void request_peripheral_image(LauncherModel* m, int row, const RecompLauncherCPeripheralConfig& config) {
  FilePickerRequest request;
  request.kind = FILE_PICKER_OPEN;
  request.title = "Mount storage image";
  request.patterns = {"*.img", "*.raw", "*.bin", "*.sd"};
  request.filter_label = "Raw storage image (.img, .raw, .bin, .sd)";
  request.start_path = config.image_path;
  request.inline_in_wizard = false;
  request.on_result = completion_attach_peripheral(m, row, config);
  request_file_picker(m, request);
}

void draw_peripherals(LauncherModel* m, const LauncherTheme* theme) {
  if (!m || !m->peripherals || !m->peripheral_attach_hook || m->peripheral_count <= 0) return;
  const auto* rows = static_cast<const LauncherPeripheralRow*>(m->peripherals);
  ImGui::Dummy(ImVec2(0, theme ? theme->gap : 16.0f));
  if (qvx_begin_panel("peripherals", false, false, 0)) {
    ImGui::TextColored(page_colour(theme, &LauncherTheme::accent, ImGuiCol_Text), "%s",
                       "Peripherals");
    for (int i = 0; i < m->peripheral_count; ++i) {
      const LauncherPeripheralRow& r = rows[i];
      // Skipped rows still use up their index, so i stays the host's row number in every attach.
      if (!r.devices || r.device_count <= 0) continue;
      ImGui::PushID(i);
      draw_row(m, theme, i, r);
      ImGui::PopID();
    }
  }
  // ImGui wants EndChild even when the panel's begin returned false, so it stays outside the if.
  ImGui::EndChild();
}
