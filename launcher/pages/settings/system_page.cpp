// The system page's two forms.
#include "launcher/pages/settings/system_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/job.h"
#include "launcher/pages/completions.h"
#include "launcher/pages/page_colours.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/parts/setting_rows.h"
#include "launcher/pages/settings/settings_view_tooltip.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/host_system_service.h"
#include "launcher/ui/widgets.h"
#include "mods/option_overrides.h"

namespace {

// Draws the system page as either the host's own text fields or a BIOS section. draw_host_system
// decides: a service table with entries wins, then a model with bios_text gets the named form, and
// otherwise the console form is drawn, with extra controls for "psx". The BIOS forms read the
// model afresh each frame and send changes through launcher_choose_bios, where an empty path drops
// the selection. File and folder choices arrive later through picker callbacks, so the model and
// the host's table must outlive an open picker.
constexpr int kMaxHostFields = 16;


// The wrap position 0 means the right edge of the window's content. The text is drawn unformatted,
// so a percent sign in a host text is harmless.
void wrapped(const char* text) {
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text);
  ImGui::PopTextWrapPos();
}

bool host_fields_shown(const HostSystemService* s) { return s && s->entries && s->entry_count > 0; }

// The caller must have checked the table with host_fields_shown, as the service and its entries
// are used here without a test.
void host_fields(LauncherModel* m, const HostSystemService* s) {
  if (s->title) ImGui::TextUnformatted(s->title);
  if (s->subtitle) wrapped(s->subtitle);
  for (int i = 0; i < s->entry_count && i < kMaxHostFields; ++i) {
    HostSystemEntry& e = s->entries[i];
    // An entry needs a label, a buffer and room for at least one character with its terminator. A
    // skipped entry still uses up its index, so the number given to host_system_entry_changed is
    // the position in the table.
    if (!e.label || !e.buffer || e.capacity < 2 || e.capacity > 65536) continue;
    // Every row has a button with the same "Choose folder" label, so the index keeps their IDs
    // apart.
    ImGui::PushID(i);
    if (e.hint) wrapped(e.hint);
    ImGui::BeginDisabled(e.disabled != 0);
    // The host is told when Enter is pressed, not at each keystroke.
    if (ImGui::InputText(e.label, e.buffer, (size_t)e.capacity, ImGuiInputTextFlags_EnterReturnsTrue))
      host_system_entry_changed(m, i);
    ImGui::EndDisabled();
    if (ImGui::Button("Choose folder")) {
      FilePickerRequest r;
      r.kind = FILE_PICKER_FOLDER;
      r.title = e.label;
      r.start_path = e.buffer;
      // Captures the service and index and looks the entry up again when the answer comes.
      r.on_result = [m, s, i](const char* path) {
        HostSystemEntry& field = s->entries[i];
        // A folder longer than the field is ignored, not cut.
        if (!path || std::strlen(path) >= (size_t)field.capacity) return;
        // The extra byte copies the terminator: with a capacity of 260, a path of 259 bytes just
        // fits and one of 260 was turned away above.
        std::memcpy(field.buffer, path, std::strlen(path) + 1);
        host_system_entry_changed(m, i);
      };
      request_file_picker(m, r);
    }
    ImGui::PopID();
  }
}

// The value text aligned with a 34-high button, cut from the left.
void value_text(const char* text, const ImVec4& colour, float width) {
  char cut[192];
  qvx_ellipsize_left(text, cut, sizeof cut, width);
  const float y = ImGui::GetCursorPosY();
  ImGui::SetCursorPosY(y + (34 - ImGui::GetTextLineHeight()) * 0.5f);
  ImGui::TextColored(colour, "%s", cut);
}

void button_at_line_end(float width) {
  ImGui::SameLine();
  // With 300 left and a button 120 wide the cursor moves 180 to the right. When the room is too
  // small the shift is 0, so the button never moves back over the text.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
}

ImVec4 text_colour(const LauncherTheme* t) { return page_colour(t, &LauncherTheme::text, ImGuiCol_Text); }

void named_bios(LauncherModel* m, const LauncherTheme* t, float s) {
  qvx_row_label("BIOS", t, 0);
  // Reserves the 120-wide button and a gap, but keeps at least 50 for the value.
  const float w = std::max(ImGui::GetContentRegionAvail().x - 120 - s, 50.0f);
  const char* path = m->settings.bios_path;
  const bool found = m->bios_usable != 0;
  if (path[0])
    value_text(path, text_colour(t), w);
  else
    value_text(found ? "Found automatically" : "Not selected", page_muted(t), w);
  button_at_line_end(120);
  if (ImGui::Button("Select BIOS...", ImVec2(120, 34))) {
    char title[160];
    std::snprintf(title, sizeof title, "Select %s", m->bios_text);
    request_bios_picker(m, title, false);
  }
  char status[320];
  // A message from the model takes precedence; otherwise the line is made from bios_text, such as
  // "Disk ROM OK" or "Disk ROM required".
  if (m->bios_message[0])
    std::snprintf(status, sizeof status, "%s", m->bios_message);
  else
    std::snprintf(status, sizeof status, "%s %s", m->bios_text, found ? "OK" : "required");
  // A flagged message gets the warning colour even when a usable BIOS was found.
  const bool warn = !found || m->bios_message_warning;
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextColored(page_colour(t, warn ? &LauncherTheme::warn : &LauncherTheme::good, ImGuiCol_Text), "%s", status);
  ImGui::PopTextWrapPos();
  // Without a stored path the automatic search is already in force, so there is nothing to clear.
  if (path[0]) {
    if (ImGui::Button("Clear", ImVec2(0, 34))) launcher_choose_bios(m, "");
    char tip[320];
    std::snprintf(tip, sizeof tip,
                  "Forget this file and look for %s automatically (beside the game, then in bios/).", m->bios_text);
    settings_tooltip(tip);
  }
}

// The text "--" counts as no serial, just like an empty one.
bool serial_known(const LauncherModel* m) {
  const char* serial = m->disc_identity.serial;
  return serial[0] && std::strcmp(serial, "--") != 0;
}

void psx_controls(LauncherModel* m, const LauncherTheme* t, float indent) {
  const bool open_bios = launcher_openbios_available(m);
  // An empty path means OpenBIOS is in use where it is available, so the button below is enabled
  // only while another file is stored.
  const bool has_path = m->settings.bios_path[0] != 0;
  if (open_bios) {
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
    ImGui::BeginDisabled(!has_path);
    if (ImGui::Button("Use OpenBIOS", ImVec2(0, 34))) launcher_choose_bios(m, "");
    ImGui::EndDisabled();
    settings_tooltip(has_path ? "Switch to bundled OpenBIOS (no rebuild)." : "OpenBIOS is already selected.", true);
  }
  if (!m->fmv_optimise_hook) return;
  ImGui::Dummy(ImVec2(0, 14));
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextColored(page_muted(t), "%s",
                     "Train this PC on the intro FMV, then rebuild with profile-guided optimization. Safe for rollback "
                     "netplay \xE2\x80\x94 each peer may optimize independently.");
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0, 8));
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
  // Needs a chosen image with a path, a known serial and no running job. The tooltip below names
  // the running job first and is allowed over the disabled button, where it explains why.
  const bool enabled = m->game_image_chosen && m->game_image_path[0] && serial_known(m) && !m->job_running;
  ImGui::BeginDisabled(!enabled);
  if (ImGui::Button("Optimize FMV Playback", ImVec2(0, 34))) launcher_request_fmv_optimize(m);
  ImGui::EndDisabled();
  settings_tooltip(enabled ? "Instrument \xE2\x86\x92 play intro (~3 min) \xE2\x86\x92 rebuild with PGO. Uses existing generated C "
                    "(no setup wizard)."
                  : m->job_running ? "A build job is already running." : "Select a disc image first.",
          true);
}

void console_bios(LauncherModel* m, const LauncherTheme* t, float s, float g) {
  // Without a system the ID is empty and matches neither console, so the general texts and the
  // Clear button apply.
  const char* id = m->system && m->system->id ? m->system->id : "";
  const bool gba = std::strcmp(id, "gba") == 0, psx = std::strcmp(id, "psx") == 0;
  qvx_row_label("BIOS", t, 0);
  const float w = std::max(ImGui::GetContentRegionAvail().x - 96 - s, 50.0f);
  const char* path = m->settings.bios_path;
  // A stored path comes first. The GBA text comes before the OpenBIOS test, so that console is
  // shown as needing a retail file.
  const char* shown = path[0] ? path
                      : gba   ? "Retail GBA BIOS required"
                      : launcher_openbios_available(m) ? "OpenBIOS"
                                                       : "(none selected)";
  value_text(shown, path[0] ? text_colour(t) : page_muted(t), w);
  // value_text may have cut the text, so hovering shows it whole. This must come before the
  // button, which would become the last item.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", shown);
  button_at_line_end(96);
  if (ImGui::Button("Browse", ImVec2(96, 34)))
    request_bios_picker(m, gba ? "Select Game Boy Advance BIOS (gba_bios.bin)" : "Select BIOS file", false);
  const float indent = ImGui::CalcTextSize("BIOS").x + g;
  // The PlayStation form has "Use OpenBIOS" in place of Clear; both store an empty path.
  if (psx) {
    psx_controls(m, t, indent);
  } else if (path[0]) {
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
    if (ImGui::Button("Clear", ImVec2(0, 34))) launcher_choose_bios(m, "");
    settings_tooltip(gba ? "Remove this selection. A retail GBA BIOS is required before the game can launch."
                : "Stop using this BIOS and go back to the one included with this build.");
  }
}

}  // namespace

void request_bios_picker(LauncherModel* m, const char* title, bool inline_in_wizard) {
  if (!m) return;
  FilePickerRequest r;
  r.kind = FILE_PICKER_OPEN;
  r.title = title && title[0] ? title : "Select BIOS file";
  // The host's file names become the filter, with null entries passed over. Without a list, any
  // .bin or .rom file is offered.
  if (m->bios_files && m->bios_file_count > 0) {
    for (int32_t i = 0; i < m->bios_file_count; ++i)
      if (m->bios_files[i]) r.patterns.emplace_back(m->bios_files[i]);
    r.filter_label = "BIOS image";
  } else {
    r.patterns = {"*.bin", "*.rom"};
    r.filter_label = "BIOS image (.bin .rom)";
  }
  if (m->settings.bios_path[0]) r.start_path = m->settings.bios_path;
  r.inline_in_wizard = inline_in_wizard;
  r.on_result = completion_choose_bios(m);
  request_file_picker(m, r);
}

void draw_host_system(LauncherModel* m, const LauncherTheme* t) {
  if (!m) return;
  const HostSystemService* service = launcher_host_system_service();
  if (host_fields_shown(service)) {
    host_fields(m, service);
    return;
  }
  qvx_section_heading("SYSTEM");
  // These gaps stand in when there is no theme.
  const float s = t ? t->gap_small : 8.0f, g = t ? t->gap : 16.0f;
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14, 8));
  if (m->bios_text)
    named_bios(m, t, s);
  else
    console_bios(m, t, s, g);
  ImGui::PopStyleVar();
}

void draw_system_page(LauncherModel* m, const LauncherTheme* t) {
  if (qvx_begin_panel("system", false, false, 0.0f)) draw_host_system(m, t);
  // Called even when the panel reports nothing to draw, because an ImGui child must be ended
  // either way.
  ImGui::EndChild();
}

bool launcher_page_system_visible(const LauncherModel* m) {
  // Uses the same field test as draw_host_system, so host fields make the page visible even when
  // no BIOS is required.
  return host_fields_shown(launcher_host_system_service()) || launcher_bios_required(m);
}
