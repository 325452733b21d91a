#include "launcher/content/pickers/builtin_browser_draw.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/base/utf8_text.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/record/launcher_model.h"
#include "launcher/text/shown_name.h"
#include "launcher/ui/entry_points.h"
#include "mods/option_overrides.h"
#include "launcher/ui/widgets.h"

namespace {

ImVec4 colour(const ThemeRgba& c) { return ImVec4(c.r, c.g, c.b, c.a); }

// Ends the shown request; the continuation may open the browser again.
void finish(bool in_modal, const char* path) {
  if (in_modal) ImGui::CloseCurrentPopup();
  builtin_browser_finish(path);
}

// The folder the list last showed: a new one (a folder entered, Up, Home)
// puts the focus on its first row, where the old row's id is gone.
struct ListFocus {
  std::string shown;
  bool first_row = false;
};
ListFocus g_list;

// The item just drawn takes the focus without starting to type in it.
void focus_item() { ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow()); }

int on_file_name_edit(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackEdit) builtin_browser_state().overwrite_pending = 0;
  return 0;
}

// A path field over bytes that may be no UTF-8: the field edits the text
// as shown (one U+FFFD for each such byte, the letters after it kept), and
// the path keeps its own bytes until the user changes the text.
struct PathField {
  std::string source;  // the bytes the shown text was made from
  std::string shown;
};

bool path_field(const char* id, PathField& f, char* bytes, size_t size, ImGuiInputTextFlags flags,
                ImGuiInputTextCallback callback = nullptr) {
  if (utf8_shown_string(bytes) == bytes) return ImGui::InputText(id, bytes, size, flags, callback);
  if (f.source != bytes) {
    f.source = bytes;
    f.shown = utf8_shown_string(bytes);
  }
  std::vector<char> edit(std::max(size, f.shown.size() + 1), '\0');
  launcher_copy_text(edit.data(), edit.size(), f.shown.c_str());
  const bool answer = ImGui::InputText(id, edit.data(), edit.size(), flags, callback);
  if (ImGui::IsItemEdited()) {
    launcher_copy_text(bytes, size, edit.data());
    f.source = bytes;
    f.shown = edit.data();
  }
  return answer;
}

PathField g_folder_field, g_file_field;

}  // namespace

void draw_builtin_file_browser(LauncherModel*, const LauncherTheme& theme, bool in_modal) {
  BuiltinBrowserState& s = builtin_browser_state();
  // The modal names the request in its title bar; inline, the title leads.
  if (!in_modal) ImGui::TextColored(colour(theme.accent), "%s", s.title);
  ImGui::TextColored(colour(theme.text_muted), "Built-in browser (no desktop file-picker service required)");
  if (!s.filter.empty()) ImGui::TextColored(colour(theme.text_muted), "Showing: %s", s.filter.c_str());
  ImGui::Dummy(ImVec2(0, 6));

  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(text_or_empty("Folder"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(500);
  if (path_field("##builtin_picker_directory", g_folder_field, s.folder, sizeof s.folder,
                 ImGuiInputTextFlags_EnterReturnsTrue))
    browser_folder_entered(s);
  // While the folder is typed its text changes; the list is new once the
  // typing ends.
  if (!ImGui::IsItemActive() && g_list.shown != s.folder) {
    g_list.first_row = !g_list.shown.empty();
    g_list.shown = s.folder;
  }
  if (ImGui::Button("Up", ImVec2(82, 30))) browser_go_up(s);
  ImGui::SameLine();
  if (ImGui::Button("Home", ImVec2(82, 30))) browser_go_home(s);

  const std::vector<BrowserEntry> entries = list_browser_folder(s);
  const BrowserEntry* pressed = nullptr;
  if (ImGui::BeginChild("##builtin_picker_entries", ImVec2(-1, 300), ImGuiChildFlags_Borders | ImGuiChildFlags_NavFlattened)) {
    if (g_list.first_row) ImGui::SetScrollY(0.0f);
    // Only the rows in view are submitted: a big folder costs its listing,
    // not thousands of clipped widgets.
    ImGuiListClipper clipper;
    clipper.Begin((int)entries.size());
    while (clipper.Step()) {
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
        const BrowserEntry& e = entries[(size_t)i];
        // The name as shown; the id stays the path's own bytes.
        const std::string label = (e.folder ? "[Folder] " : "") + qvx_shown_name(e.name.c_str()) + "##" + e.path;
        const bool selected = !e.folder && e.path == s.file_name;
        if (ImGui::Selectable(label.c_str(), selected, ImGuiSelectableFlags_AllowDoubleClick)) pressed = &e;
        if (i == 0 && g_list.first_row) {
          focus_item();
          g_list.first_row = false;
        }
      }
    }
  }
  ImGui::EndChild();
  if (pressed) browser_pick_entry(s, *pressed);

  if (s.mode != FILE_PICKER_FOLDER) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(s.mode == FILE_PICKER_SAVE ? "Save as" : "File");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1);
    if (s.focus_request) {
      ImGui::SetKeyboardFocusHere();
      s.focus_request = 0;
    }
    path_field("##builtin_picker_selected", g_file_field, s.file_name, sizeof s.file_name,
               ImGuiInputTextFlags_CallbackEdit, on_file_name_edit);
    // The field opens typing; Escape there closes the browser at once, as
    // it does from every other control, instead of only ending the typing.
    if (ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGuiKey_Escape, false)) {
      finish(in_modal, nullptr);
      return;
    }
  }
  if (s.hint[0]) ImGui::TextColored(colour(theme.warn), "%s", s.hint);
  ImGui::Dummy(ImVec2(0, 6));

  if (ImGui::Button(browser_confirm_label(s), ImVec2(180, 34))) {
    std::string path;
    if (browser_confirm(s, &path)) {
      finish(in_modal, path.c_str());
      return;
    }
  }
  ImGui::SameLine();
  if (qvx_cancel_button(text_or_empty("Cancel"), ImVec2(110, 34))) finish(in_modal, nullptr);
}

void draw_builtin_file_browser_modal(LauncherModel* model, const LauncherTheme& theme) {
  const BuiltinBrowserState& s = builtin_browser_state();
  if (!s.open || s.inline_shown) return;
  // The request's title in the title bar; the id after "###" stays the
  // same whatever the title.
  char name[sizeof s.title + 32];
  std::snprintf(name, sizeof name, "%s###builtin_picker_modal", s.title[0] ? s.title : "Select file");
  ImGui::OpenPopup("###builtin_picker_modal");
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(720, 0), ImGuiCond_Always);
  if (ImGui::BeginPopupModal(name, nullptr,
                             ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove)) {
    draw_builtin_file_browser(model, theme, true);
    ImGui::EndPopup();
  }
}
