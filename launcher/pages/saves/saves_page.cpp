// The saves page and the battery-save row.
#include "launcher/pages/saves/saves_page.h"

#include <algorithm>
#include <cstring>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/model/cards_paks.h"
#include "launcher/model/media_files.h"
#include "launcher/model/saves.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/saves/card_manager.h"
#include "launcher/pages/saves/memcard_slots.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"

// Draws the saves page and the battery save row, and picks the view by the system's card kind:
// host cards, launcher slots, or the row. The row shows a password line when a password path is
// set, then the battery save with Import and Clear. Saves are changed through launcher calls; what
// lives here between frames is the one PasswordEditor. Clear only opens a confirmation, which must
// be drawn in the same ID scope under the same title. save_row_kept_height foretells the height
// that kept_part takes, so the two must change together.
const char* const kClearSaveTitle = "Clear battery save?";

namespace {

const ImVec2 kRowButton(84, 30);
const char kEllipsis[] = "\xE2\x80\xA6";  // U+2026
// A limit in bytes, not characters, applied before the name is measured.
constexpr size_t kNameBytes = 127;

bool has_text(const char* t) { return t && t[0]; }

// In UTF-8 every byte of a character after its first has the form 10xxxxxx: 0xA6 masks to 0x80,
// the lead byte 0xE2 to 0xC0. Cutting in front of such a byte would split a character.
bool continuation_byte(char c) { return ((unsigned char)c & 0xC0) == 0x80; }

void muted(const LauncherTheme* t, const char* text) {
  ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", text);
}

const char* password_label(const LauncherModel* m) {
  if (has_text(m->password_name)) return m->password_name;
  if (has_text(m->password_fallback_name)) return m->password_fallback_name;
  return "Password";
}

void password_part(LauncherModel* m, const LauncherTheme* t) {
  PasswordEditor& e = password_editor();
  ImGui::AlignTextToFramePadding();
  muted(t, password_label(m));
  ImGui::SameLine(0, t->window_padding);
  if (!e.editing) {
    ImGui::AlignTextToFramePadding();
    if (m->password_text[0])
      ImGui::TextUnformatted(m->password_text);
    else
      muted(t, "(Not set)");
    ImGui::SameLine();
    // Puts the button at the right edge: the cursor plus the space left, less the button's width.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - kRowButton.x);
    if (ImGui::Button("Edit", kRowButton)) {
      // The stored text is copied once, when editing starts. Copying it on every frame would undo
      // the typing.
      launcher_copy_text(e.buffer, sizeof e.buffer, m->password_text);
      e.editing = true;
    }
    return;
  }
  // 168 is the two 84 wide buttons, and a gap goes before each: 500 with a gap of 8 leaves 316 for
  // the field. It does not shrink below 80.
  const float w = std::max(80.0f, ImGui::GetContentRegionAvail().x - 168 - 2 * t->gap_small);
  ImGui::SetNextItemWidth(w);
  ImGui::InputText("##pwedit", e.buffer, sizeof e.buffer);
  ImGui::SameLine(0, t->gap_small);
  const bool save = ImGui::Button("Save", kRowButton);
  ImGui::SameLine(0, t->gap_small);
  const bool cancel = ImGui::Button("Cancel", kRowButton);
  if (save) {
    // A refused password leaves the stored one; the editor closes all the same.
    launcher_save_password(m, e.buffer);
    e.editing = false;
  } else if (cancel) {
    e.editing = false;
  }
}

// Asks before the save is moved aside: the one backup is replaced by
// every clear and every import, so a stray click must not cost a save.
void clear_confirmation(LauncherModel* m, const char* name) {
  const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
  // Centred when it appears and not on each frame, so the user can move the window.
  ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  if (!ImGui::BeginPopupModal(kClearSaveTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::Text("Clear the battery save \"%s\"?", name);
  ImGui::Text("The save is moved to \"%s.bak\"; an older backup there is replaced.", name);
  ImGui::Dummy(ImVec2(0, 6));
  if (qvx_cancel_button("Cancel", kRowButton)) ImGui::CloseCurrentPopup();
  // Applies to the item just drawn, so the focus starts on Cancel and a quick Enter does not clear
  // the save.
  ImGui::SetItemDefaultFocus();
  ImGui::SameLine();
  if (ImGui::Button("Clear", kRowButton)) {
    launcher_clear_native_save(m);
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

// A session's save kept in the data folder (its stick was pulled, or
// turned read-only or full) is said here and taken by the program, never
// moved by hand under a running copy.
constexpr size_t kNoticeBytes = 2 * 4096 + 256;

void kept_part(LauncherModel* m, const LauncherTheme* t, const char* busy) {
  char notice[kNoticeBytes];
  const int kept = launcher_kept_save_notice(m, notice, sizeof notice);
  if (!kept) return;
  // 0 means nothing to tell and 2 a notice with no choice; any other value also offers the button.
  if (kept == 2) {
    ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(t->text_muted));
    ImGui::TextWrapped("%s", notice);
    ImGui::PopStyleColor();
    return;
  }
  ImGui::TextWrapped("%s", notice);
  ImGui::BeginDisabled(busy != nullptr);
  if (ImGui::Button("Play on from the kept save") && !busy) launcher_take_kept_save(m);
  ImGui::EndDisabled();
}

void native_part(LauncherModel* m, const LauncherTheme* t) {
  // A null path becomes an empty string, so the calls below get text in either case, and the empty
  // path turns Import off.
  const char* given = launcher_native_save_path(m);
  const char* path = given ? given : "";
  const char* name = path_basename(path);
  // Negative means there is no file; an empty file has size 0 and can still be cleared.
  const int64_t size = launcher_file_size(path);
  const float row_x = ImGui::GetCursorPosX();
  ImGui::AlignTextToFramePadding();
  muted(t, "Save");
  ImGui::SameLine();
  ImGui::SetCursorPosX(row_x + 76);
  ImGui::AlignTextToFramePadding();
  const float buttons = 2 * kRowButton.x + t->gap_small;
  const char* busy = launcher_native_save_busy(m, path);
  char cut[4096 + 8];  // the cut write's save.srm.tmp the start plays, when save.srm is missing
  // A folder that cannot be looked at is no folder without a save.
  if (launcher_native_save_unseen(path)) {
    muted(t, "UNUSABLE");
  } else if (size < 0 && !launcher_native_save_cut(m, cut, sizeof cut)) {
    muted(t, "no save yet");
  } else {
    const float room = ImGui::GetContentRegionAvail().x - (168 + t->gap_small) - t->gap;
    // cut is filled by the check above just when size is negative, so it is read just in that
    // case.
    const std::string shown = fit_save_name(size < 0 ? path_basename(cut) : name, room,
                                            [](const char* s) { return ImGui::CalcTextSize(s).x; });
    ImGui::TextUnformatted(shown.c_str());
  }
  ImGui::SameLine();
  // Pushes the buttons to the right edge; the max keeps them from moving left over the name on a
  // narrow row.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - buttons));
  ImGui::BeginDisabled(!path[0] || busy);
  const bool import_button = ImGui::Button("Import", kRowButton);
  // Taken right after the button, while it is the last item, for the focus change further down.
  const ImGuiID import_id = ImGui::GetItemID();
  if (import_button)
    request_open_file_picker(m, "Import SRAM save", {"*.srm", "*.sav"}, "Battery save (.srm .sav)",
                             [m](const char* chosen) {
                               // A null choice means no file was picked, and the save is left
                               // alone.
                               if (chosen) launcher_import_native_save(m, chosen);
                             });
  ImGui::EndDisabled();
  ImGui::SameLine(0, t->gap_small);
  ImGui::BeginDisabled(size < 0 || busy);
  // A save that is gone has nothing to clear, whatever the keys say.
  if (ImGui::Button("Clear", kRowButton) && size >= 0 && !busy) ImGui::OpenPopup(kClearSaveTitle);
  ImGui::EndDisabled();
  // Clear greyed out with the focus on it (the save just cleared): the
  // focus goes on to Import, or is let go when Import is off too, so Tab
  // and Enter act on a live control.
  if ((size < 0 || busy) && GImGui->NavId == ImGui::GetItemID() && GImGui->NavId != 0) {
    if (path[0] && !busy)
      ImGui::SetFocusID(import_id, ImGui::GetCurrentWindow());
    else
      GImGui->NavId = 0;
  }
  // Called on every frame, not just after the click: ImGui keeps a popup open only while it is
  // being drawn.
  clear_confirmation(m, name);
  kept_part(m, t, busy);
  if (busy) ImGui::TextWrapped("%s", busy);
  else if (m->save_message[0]) ImGui::TextWrapped("%s", m->save_message);
}

}  // namespace

PasswordEditor& password_editor() {
  // Made on first use and shared by all callers, so an edit in progress outlives the frame.
  static PasswordEditor e;
  return e;
}

void reset_password_editor() { password_editor() = PasswordEditor{}; }

std::string fit_save_name(const char* name, float width, const std::function<float(const char*)>& measure) {
  std::string whole = name ? name : "";
  if (whole.size() > kNameBytes) {
    // whole[k] is the first byte dropped. If a three-byte character covers bytes 126 to 128, k
    // steps back from 127 to 126 and the character goes as a whole.
    size_t k = kNameBytes;
    while (k > 0 && continuation_byte(whole[k])) --k;
    whole.resize(k);
  }
  // With no positive width there is nothing to fit to, so the name is returned without measuring.
  if (width <= 0 || measure(whole.c_str()) <= width) return whole;
  // Tries the longest start first, so the first that fits with the ellipsis is the best one. If
  // none fits, the ellipsis alone is returned, even when it is wider than the space.
  for (size_t k = whole.size(); k >= 1; --k) {
    if (k < whole.size() && continuation_byte(whole[k])) continue;  // would split a character
    const std::string candidate = whole.substr(0, k) + kEllipsis;
    if (measure(candidate.c_str()) <= width) return candidate;
  }
  return kEllipsis;
}

// Must be given the width at which the notice will wrap. With 34 of text, a spacing of 4 and a
// frame of 20, a plain notice takes 38 and one with the button 62. A null model takes nothing.
float save_row_kept_height(const LauncherModel* m, float width) {
  char notice[kNoticeBytes];
  const int kept = m ? launcher_kept_save_notice(m, notice, sizeof notice) : 0;
  if (!kept) return 0.0f;
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const float text = ImGui::CalcTextSize(notice, nullptr, false, width).y + spacing;
  return kept == 2 ? text : text + ImGui::GetFrameHeight() + spacing;
}

// Kind 1 needs a battery save to be available and kind 3 at least one host card; kind 2 shows
// always. An unknown kind or a missing system hides the section.
bool launcher_page_save_visible(const LauncherModel* m) {
  if (!m || !m->system) return false;
  switch (m->system->card_kind) {
    case 1:
      return m->native_save_available != 0;
    case 2:
      return true;
    case 3:
      return launcher_host_card_count(m) > 0;
    default:
      return false;
  }
}

void draw_save_row(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  ImGui::PushID("save_row");
  if (has_text(m->password_save_alt_path) || has_text(m->password_save_path)) {
    password_part(m, t);
    // A title may have a password and no battery save; the ID is popped on this early way out too.
    if (!m->native_save_available) {
      ImGui::PopID();
      return;
    }
    ImGui::Dummy(ImVec2(0, 4));
  }
  native_part(m, t);
  ImGui::PopID();
}

void draw_save_page(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  const int kind = m->system ? m->system->card_kind : 0;
  const CardManagerService* service = m->card_edit_service;
  // Offered for service version 1 exactly, and not where a host manages the cards. Without a
  // system kind is 0, and the manager can still be opened.
  if (service && service->version == 1 && (!m->system || kind != 3)) {
    ImGui::BeginDisabled(m->ingame_mode != 0);
    if (ImGui::Button("Open Memory Card Manager")) card_manager_ui::open_manager(m);
    ImGui::EndDisabled();
    // ImGui reports no hover on a disabled item unless asked, and the reason is wanted just when
    // the button is off.
    if (m->ingame_mode && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
      ImGui::SetTooltip("Close the game before editing memory cards.");
    ImGui::Spacing();
  }
  if (m->system && kind == 3) {
    draw_host_card_section(m, t);
    return;
  }
  if (kind == 2) {
    draw_memory_card_section(m, t);
    return;
  }
  // Kind 1, unknown kinds and no system all end here.
  if (qvx_begin_panel("save", false, false, 0)) {
    qvx_section_heading("SAVES");
    draw_save_row(m, t);
  }
  ImGui::EndChild();
}
