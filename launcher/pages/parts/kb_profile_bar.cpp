// The keyboard profile bar and its dialogs.
#include "launcher/pages/parts/kb_profile_bar.h"

#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/pages/page_colours.h"
#include "input/keyboard_profiles.h"
#include "input/profile_backends.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/input_ops.h"
#include "launcher/ui/kb_profile_status.h"
#include "mods/option_overrides.h"
#include "launcher/ui/widgets.h"

namespace {

// Draws a bar for choosing, loading, saving, renaming and deleting keyboard profiles, and the
// modal dialogs behind three of its buttons. Each frame the bar brings the shared profile cache up
// to date, draws its controls and then runs the dialogs. The buttons only raise a request flag,
// and the dialog that sees its flag opens itself and does the work. The bar and the dialogs meet
// in the cache's chosen name, which a save or rename moves to the new name. Save and rename also
// share this edit buffer, so their buttons fill it before raising the flag.
char g_edit[KEYBOARD_PROFILE_NAME_SIZE];
bool g_save_open = false, g_rename_open = false, g_delete_open = false;
// Why the open dialog's last action failed: it stays open over the page's
// status line, so it says so itself.
char g_dialog_problem[sizeof(KbProfileStatus::text)];

const char* const kSaveTitle = "Save keyboard profile";
const char* const kRenameTitle = "Rename keyboard profile";
const char* const kDeleteTitle = "Delete keyboard profile?";


void set_name(KeyboardProfileName out, const char* text) { launcher_copy_text(out, KEYBOARD_PROFILE_NAME_SIZE, text); }

// Three things make the cache out of date: its stale mark, a switch to another player, and a
// changed hash of the player's binds, which catches keys edited elsewhere on the page. The cache
// counts players from 0, while the hash function takes them from 1.
void refresh_if_needed(const LauncherModel* model, int player) {
  KbProfileCache* c = kb_profile_cache();
  if (c->stale || c->player != player || c->hash != launcher_input_ops()->keyboard_binds_hash(model, player + 1))
    kb_profile_cache_refresh(model, player);
}

float button_width(const char* label) {
  return ImGui::CalcTextSize(label).x + 2 * ImGui::GetStyle().FramePadding.x;
}

// Opens the dialog on the frame its request is set, centred.
bool begin_dialog(const char* title, bool* request) {
  // The request stays true for as long as the dialog is open, so the popup test keeps later frames
  // from opening it again and wiping the problem text.
  if (*request && !ImGui::IsPopupOpen(title)) {
    g_dialog_problem[0] = 0;
    ImGui::OpenPopup(title);
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  }
  // ImGui clears the request itself when the title bar's close button is used. EndPopup may be
  // called only after this returned true, which is why the dialogs leave at once on false.
  return ImGui::BeginPopupModal(title, request, ImGuiWindowFlags_AlwaysAutoResize);
}

// Both halves are needed: with only the popup closed, the request would still be set and
// begin_dialog would open it again on the next frame.
void close_dialog(bool* request) {
  *request = false;
  ImGui::CloseCurrentPopup();
}

// The action's result on the page's status line; a failure kept for the
// dialog too.
void tell(int result, const char* action, const char* name) {
  kb_profile_status_set(result, action, name);
  bool warn = false;
  // The line is read back straight after the status was set, so it is the text of this very
  // result. Success gives null and so empties the text of an earlier failure.
  const char* line = result != KEYBOARD_PROFILE_OK ? kb_profile_status_line(&warn) : nullptr;
  launcher_copy_text(g_dialog_problem, sizeof g_dialog_problem, line ? line : "");
}

void dialog_problem(const LauncherTheme* theme) {
  if (!g_dialog_problem[0]) return;
  ImGui::PushStyleColor(ImGuiCol_Text, page_colour(theme, &LauncherTheme::warn, ImGuiCol_Text));
  // The dialogs size themselves to their content, so a long message gets a fixed width to wrap at
  // instead of stretching the window.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 520);
  ImGui::TextWrapped("%s", g_dialog_problem);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

// "Cancel" and the action button; true when the action was pressed.
bool dialog_buttons(bool* request, const char* action, bool enabled) {
  // Cancel only marks the popup closed. The caller still draws the rest of this frame and reaches
  // its EndPopup.
  if (qvx_cancel_button("Cancel", ImVec2(120, 0))) close_dialog(request);
  ImGui::SameLine();
  ImGui::BeginDisabled(!enabled);
  const bool pressed = ImGui::Button(action, ImVec2(120, 0));
  ImGui::EndDisabled();
  return pressed;
}

void save_dialog(LauncherModel* model, const LauncherTheme* theme, int player) {
  if (!begin_dialog(kSaveTitle, &g_save_open)) return;
  ImGui::Text("Save Player %d's keys as a profile. Every game lists it.", player + 1);
  char name[KEYBOARD_PROFILE_NAME_SIZE];
  const bool ok = keyboard_profile_name_field(theme, "##kb_profile_save", name, sizeof name,
                                              "A profile of that name exists. Saving replaces its keys.", true);
  // Non-null means the name is already listed. That turns the button into "Replace" and passes 1
  // to the save, so overwriting is asked for only when the button said so.
  const char* listed = ok ? kb_profile_cache_find(name) : nullptr;
  if (dialog_buttons(&g_save_open, listed ? "Replace" : "Save", ok)) {
    const int r = save_keyboard_profile(model, player + 1, name, listed ? 1 : 0);
    tell(r, "Profile saved", name);
    if (r == KEYBOARD_PROFILE_OK) {
      KbProfileCache* c = kb_profile_cache();
      char chosen[KEYBOARD_PROFILE_NAME_SIZE];
      // After a replace, the listed spelling is chosen, not the typed one, because the combo marks
      // its selected row with an exact strcmp.
      launcher_copy_text(chosen, sizeof chosen, listed ? listed : name);
      set_name(c->chosen, chosen);
      close_dialog(&g_save_open);
    }
  }
  // Drawn after the buttons, so a failure from this frame's press shows at once.
  dialog_problem(theme);
  ImGui::EndPopup();
}

void rename_dialog(LauncherModel* model, const LauncherTheme* theme) {
  if (!begin_dialog(kRenameTitle, &g_rename_open)) return;
  KbProfileCache* c = kb_profile_cache();
  ImGui::Text("New name for the profile \"%s\":", c->chosen);
  char name[KEYBOARD_PROFILE_NAME_SIZE];
  // With replacing not allowed, the name of another profile keeps the Rename button disabled.
  const bool ok = keyboard_profile_name_field(theme, "##kb_profile_rename", name, sizeof name,
                                              "A profile of that name exists.", false);
  if (dialog_buttons(&g_rename_open, "Rename", ok)) {
    const int r = rename_keyboard_profile(model, c->chosen, name);
    tell(r, "Profile renamed", name);
    if (r == KEYBOARD_PROFILE_OK) {
      // The old name is gone from here on, so the selection has to follow the profile to its new
      // one.
      set_name(c->chosen, name);
      close_dialog(&g_rename_open);
    }
  }
  dialog_problem(theme);
  ImGui::EndPopup();
}

void delete_dialog(LauncherModel* model, const LauncherTheme* theme) {
  if (!begin_dialog(kDeleteTitle, &g_delete_open)) return;
  KbProfileCache* c = kb_profile_cache();
  ImGui::Text("Delete the profile \"%s\"? Every game loses it.", c->chosen);
  ImGui::TextColored(page_muted(theme), "%s",
                     "The keys in use do not change.");
  if (dialog_buttons(&g_delete_open, "Delete", true)) {
    char name[KEYBOARD_PROFILE_NAME_SIZE];
    // Copied first because c->chosen belongs to the shared cache, and the status line needs the
    // name after the profile is deleted.
    launcher_copy_text(name, sizeof name, c->chosen);
    kb_profile_status_set(delete_keyboard_profile(model, name), "Profile deleted", name);
    // Closes whatever the result was, so a failed delete is told on the page's status line alone.
    close_dialog(&g_delete_open);
  }
  ImGui::EndPopup();
}

}  // namespace

bool keyboard_profile_name_field(const LauncherTheme* theme, const char* field_id, char* out, size_t size,
                                 const char* exists_message, bool replace_allowed) {
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  ImGui::SetNextItemWidth(320);
  ImGui::InputText(field_id, g_edit, sizeof g_edit);
  // Trims spaces at both ends and nothing else: "  Pad A " becomes "Pad A", and a name of spaces
  // only becomes empty. The buffer itself keeps what was typed, so the cursor does not jump while
  // typing.
  const char* start = g_edit;
  while (*start == ' ') ++start;
  size_t n = std::strlen(start);
  while (n > 0 && start[n - 1] == ' ') --n;
  char name[KEYBOARD_PROFILE_NAME_SIZE];
  // n always leaves room for the terminator, as g_edit has the same size as name and InputText
  // keeps it terminated.
  std::memcpy(name, start, n);
  name[n] = 0;
  if (out && size) launcher_copy_text(out, size, name);

  const ImVec4 warn = page_colour(theme, &LauncherTheme::warn, ImGuiCol_Text);
  const ImVec4 muted = page_muted(theme);
  const int verdict = keyboard_profile_name_check(name);
  const char* listed = kb_profile_cache_find(name);
  // For a save, every listed name counts as taken. For a rename, a match on the chosen profile
  // itself, compared without case, does not, so a profile may be given its own name again.
  const bool taken = listed && (replace_allowed || !equals_nocase(listed, kb_profile_cache()->chosen));
  if (!name[0]) {
    // The blank line holds the place of the message, so the dialog keeps its height as verdicts
    // come and go.
    ImGui::TextColored(warn, " ");
    return false;
  }
  // Tested ahead of the general failure below, which would otherwise blame the characters of a
  // well-formed name.
  if (verdict == KEYBOARD_PROFILE_RESERVED) {
    ImGui::TextColored(warn, "%s", "Default is built in and cannot be replaced.");
    return false;
  }
  if (verdict != KEYBOARD_PROFILE_OK) {
    ImGui::TextColored(warn, "%s", "Use letters, digits, spaces and - _ . ( ) +  (32 characters at most).");
    return false;
  }
  if (taken) {
    ImGui::TextColored(replace_allowed ? muted : warn, "%s", text_or_empty(exists_message));
    return replace_allowed;
  }
  ImGui::TextColored(muted, " ");
  return true;
}

void draw_keyboard_profile_bar(LauncherModel* model, const LauncherTheme* theme, int player) {
  if (!model) return;
  if (player < 0) player = 0;
  if (player >= LAUNCHER_MAX_PLAYERS) player = LAUNCHER_MAX_PLAYERS - 1;
  // Has to come before c->chosen is read, or the bar would show another player's state for a
  // frame.
  refresh_if_needed(model, player);
  KbProfileCache* c = kb_profile_cache();
  const bool is_default = equals_nocase(c->chosen, "Default");
  const ImVec4 muted = page_muted(theme);

  const ImGuiStyle& style = ImGui::GetStyle();
  // Six items on one line: the label, the 220 pixel combo and four buttons, with five gaps between
  // them.
  const float needed = ImGui::CalcTextSize("Profile").x + 220 + 5 * style.ItemSpacing.x + button_width("Load") +
                       button_width("Save as...") + button_width("Rename") + button_width("Delete");
  // Continues the line the page drew last, so the room measured next is what is left beside it. If
  // the bar does not fit there, NewLine moves all of it down.
  ImGui::SameLine(0, 18);
  if (needed > ImGui::GetContentRegionAvail().x) ImGui::NewLine();

  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(muted, "%s", "Profile");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(220);
  if (ImGui::BeginCombo("##kb_profile", c->chosen)) {
    // True only on the first frame of the open list: the matches are dropped and the cache is read
    // anew once per opening, not on every frame.
    if (ImGui::IsWindowAppearing()) {
      invalidate_keyboard_profile_matches();
      kb_profile_cache_refresh(model, player);
    }
    for (int i = 0; i < c->count; ++i) {
      const bool selected = std::strcmp(c->names[i], c->chosen) == 0;
      if (qvx_combo_item(c->names[i], selected)) {
        // The source and the target both lie in the cache, so the name passes through a local
        // copy.
        char picked[KEYBOARD_PROFILE_NAME_SIZE];
        launcher_copy_text(picked, sizeof picked, c->names[i]);
        set_name(c->chosen, picked);
      }
      if (selected) ImGui::SetItemDefaultFocus();
    }
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  if (ImGui::Button("Load")) {
    char name[KEYBOARD_PROFILE_NAME_SIZE];
    launcher_copy_text(name, sizeof name, c->chosen);
    kb_profile_status_set(load_keyboard_profile(model, player + 1, name), "Profile loaded", name);
  }
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip))
    ImGui::SetTooltip("Put the keys of \"%s\" on Player %d.", c->chosen, player + 1);
  ImGui::SameLine();
  if (ImGui::Button("Save as...")) {
    // "Default" is reserved and would be refused, so saving from it starts with an empty field.
    launcher_copy_text(g_edit, sizeof g_edit, is_default ? "" : c->chosen);
    g_save_open = true;
  }
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip))
    ImGui::SetTooltip("Save Player %d's keys under a name. Every game lists it.\n%s", player + 1,
                      text_or_empty(keyboard_profiles_dir(model)));
  ImGui::SameLine();
  ImGui::BeginDisabled(is_default);
  if (ImGui::Button("Rename")) {
    launcher_copy_text(g_edit, sizeof g_edit, c->chosen);
    g_rename_open = true;
  }
  ImGui::SameLine();
  if (ImGui::Button("Delete")) g_delete_open = true;
  // A disabled item reports no hover unless this flag asks for it, and the tooltip is wanted
  // exactly while the button is disabled.
  if (is_default && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", "Default is built in. It cannot be renamed or deleted.");
  ImGui::EndDisabled();

  // The 16 extra bytes cover the 13 characters of "Keys in use: " and the terminator.
  char in_use[16 + KEYBOARD_PROFILE_NAME_SIZE];
  if (c->current[0])
    std::snprintf(in_use, sizeof in_use, "Keys in use: %s", c->current);
  else
    launcher_copy_text(in_use, sizeof in_use, "Keys in use: not saved as a profile");
  ImGui::SameLine(0, 18);
  if (ImGui::CalcTextSize(in_use).x > ImGui::GetContentRegionAvail().x) ImGui::NewLine();
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(muted, "%s", in_use);

  // Run on every frame and after the buttons, so a request raised above opens its dialog in the
  // same frame. They also stand outside the disabled block, which would otherwise grey their
  // controls.
  save_dialog(model, theme, player);
  rename_dialog(model, theme);
  delete_dialog(model, theme);
}

void kb_profile_bar_reset_for_test() {
  g_edit[0] = 0;
  g_dialog_problem[0] = 0;
  g_save_open = g_rename_open = g_delete_open = false;
}
