// The PlayStation binding tables: the gamepad table of a named gamepad and
// the keyboard table with a primary and an alternate key per button, both
// laid out by the order matrix.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "input/controller_mappings.h"
#include "input/model.h"
#include "launcher/model/players.h"
#include "launcher/pages/controller/binding_tables.h"
#include "launcher/pages/controller/binding_tables_parts.h"
#include "launcher/pages/parts/kb_profile_bar.h"
#include "launcher/pages/page_colours.h"
#include "launcher/ui/helpers.h"
#include "mods/option_overrides.h"
#include "launcher/ui/input_ops.h"
#include "launcher/ui/widgets.h"
#include "launcher/ui/kb_profile_status.h"

namespace {

// Rows top to bottom, columns left to right.
constexpr int kOrder[8][3] = {{0, 6, 8},    {1, 5, 9},    {2, 7, 10},   {3, 4, 11},
                              {16, 20, 14}, {17, 21, 15}, {18, 22, 12}, {19, 23, 13}};
// Draws the two PlayStation tables, which walk the same order matrix and take its entries as
// button indices below this count. A click arms a capture in the model, and the cells and the
// prompt under the table are derived from its capture fields on each frame. A capture for one cell
// clears capture_map_all first, while "Map All Bindings" hands over to launcher_start_auto_map.
// Pad captures may also have to wait until the pad is let go, and the key table marks keys that
// are bound more than once.
constexpr int kButtons = 24;

// An ImGui time in seconds, shared by all players. The start value of -1 lies before any frame
// time, so nothing shows until a save.
double g_saved_until = -1;  // "Input Profile Saved!"

// Measures all the names so that the columns line up: a widest name of 60 gives the minimum of 90,
// one of 100 gives 120.
float label_width(const LauncherModel* m) {
  float widest = 0;
  for (int b = 0; b < kButtons; ++b) qvx_widen_to_text(launcher_button_name(m, b), &widest);
  return std::max(90.0f, widest + 20);
}

void heading(const LauncherTheme* theme, const char* format, int player) {
  ImGui::TextColored(page_colour(theme, &LauncherTheme::accent2, ImGuiCol_Text), format, player + 1);
}

// False without a device or without the idle query, so that no capture waits for a release that
// cannot be seen.
bool pad_not_idle(const LauncherModel* m, int p) {
  const LauncherInputOps* ops = launcher_input_ops();
  return m->player_device_id[p] != 0 && ops->gamepad_is_idle &&
         !ops->gamepad_is_idle((uint32_t)m->player_device_id[p]);
}

// A capture that starts while the pad is still held waits for its release.
void wait_if_held(LauncherModel* m, int p) {
  // Acts only on a running capture, so it has to be called after the one that starts it.
  if (m->capture_active && pad_not_idle(m, p)) m->capture_wait_release = 1;
}

const char* map_all_suffix(const LauncherModel* m) { return m->capture_map_all ? " \xE2\x80\x94 Map All" : ""; }

bool unbound(const char* label) { return !label[0] || std::strcmp(label, "(unbound)") == 0; }

const char* slot_label(const LauncherModel* m, int p, int b, int slot) {
  return (slot ? m->alt_key_labels : m->key_labels)[p][b];
}

// How often the key occurs among the player's 48 slots, and the other
// buttons that hold it.
int key_uses(const LauncherModel* m, int p, int b, const char* key, char* others, size_t size) {
  // Counts the asking slot as well, so a result of 1 means the key is unique. The count and the
  // list differ on purpose: the count covers slots, the list names other buttons.
  int uses = 0;
  size_t used = 0;
  if (size) others[0] = 0;
  for (int o = 0; o < kButtons; ++o)
    for (int s = 0; s < 2; ++s) {
      if (std::strncmp(slot_label(m, p, o, s), key, LAUNCHER_LABEL_SIZE) != 0) continue;
      ++uses;
      // Leaves out the asking button, and a button whose primary slot holds the same key, as it
      // was named on that pass. A key on this button and on both slots of Cross gives 3 uses but
      // "Cross" once.
      if (o == b || (s == 1 && std::strncmp(slot_label(m, p, o, 0), key, LAUNCHER_LABEL_SIZE) == 0)) continue;
      const int n = std::snprintf(others + used, size - used, "%s%s", used ? ", " : "", launcher_button_name(m, o));
      // snprintf returns the length it would have needed, so the position is held to the last
      // byte. A full list is cut short and later rounds write only the terminator.
      if (n > 0) used = std::min(size - 1, used + (size_t)n);
    }
  return uses;
}

void draw_key_slot(LauncherModel* m, const LauncherTheme* theme, int p, int b, int slot) {
  ImGui::PushID(slot);
  const bool armed = m->capture_active && !m->capture_pad && !m->capture_assist && m->capture_button == b &&
                     m->capture_column == slot;
  const char* key = slot_label(m, p, b, slot);
  char others[160] = "";
  const bool empty = unbound(key);
  // Not looked up for an armed or empty slot; without this, unbound slots would all count as
  // sharing one key.
  const bool twice = !armed && !empty && key_uses(m, p, b, key, others, sizeof others) > 1;
  const char* text = armed ? "[ press... ]" : empty ? (slot ? "-" : "(unbound)") : key;
  // Kept in a variable so that the push and the pop agree even when the click below starts a
  // capture.
  const bool tinted = twice || (!armed && empty && slot == 1);
  if (tinted)
    ImGui::PushStyleColor(ImGuiCol_Text, twice ? page_colour(theme, &LauncherTheme::warn, ImGuiCol_Text) : page_muted(theme));
  if (binding_button(theme, text, armed, 112)) {
    // Picking a single slot ends a running Map All, so that the capture started here does not
    // carry on to further buttons.
    m->capture_map_all = 0;
    launcher_begin_capture(m, b, slot);
  }
  if (tinted) ImGui::PopStyleColor();
  // The hover tests refer to the last item drawn, so they must stay right behind the button.
  // Clearing is held back while a capture runs and for slots that are already empty.
  if (!m->capture_active && !empty && ImGui::IsItemHovered() && ImGui::IsMouseDown(ImGuiMouseButton_Right)) {
    // This call takes the player from 1, while p counts from 0.
    if (const LauncherInputOps* ops = launcher_input_ops(); ops->set_keyboard_key_bind)
      ops->set_keyboard_key_bind(m, p + 1, b, slot, 0);
  } else if (!armed && ImGui::IsItemHovered()) {
    const char* which = slot ? "Alternate" : "Primary";
    // The list can be empty for a yellow key: when both slots of this one button hold it, there
    // are 2 uses but no other button to name.
    if (others[0])
      ImGui::SetTooltip("%s bind: %s\nAlso bound to: %s\nClick to rebind (key or mouse button), right-click to clear",
                        which, text, others);
    else
      ImGui::SetTooltip("%s bind: %s\nClick to rebind (key or mouse button), right-click to clear", which, text);
  }
  ImGui::PopID();
}

}  // namespace

void draw_psx_pad_table(LauncherModel* m, const LauncherTheme* theme, int p) {
  heading(theme, "GAMEPAD BINDINGS - PLAYER %d", p);
  ImGui::Spacing();
  const float label_w = label_width(m);
  if (ImGui::BeginTable("psx_pad_binds", 3, ImGuiTableFlags_SizingFixedFit)) {
    for (int c = 0; c < 3; ++c) ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, label_w + 140 + 16);
    for (const auto& row : kOrder)
      for (int b : row) {
        ImGui::TableNextColumn();
        ImGui::PushID(b);
        qvx_label_column(launcher_button_name(m, b), page_muted(theme), label_w, 6);
        // The column is not compared, as this table has one cell per button.
        const bool mine = m->capture_active && m->capture_pad && !m->capture_assist && m->capture_button == b;
        const char* label = m->pad_labels[p][b];
        // The wait for a release takes precedence over the prompt to press, and both replace the
        // stored label.
        const char* text = mine && m->capture_wait_release ? "[ release button... ]"
                           : mine                          ? "[ press a button... ]"
                           : label[0]                      ? label
                                                           : "(unbound)";
        if (binding_button(theme, text, mine, 140)) {
          m->capture_map_all = 0;
          // Cleared before the capture starts and set again by wait_if_held if the pad is held
          // now; a value left from an earlier capture would otherwise ask for a release that is
          // not needed.
          m->capture_wait_release = 0;
          launcher_capture_pad(m, b);
          wait_if_held(m, p);
        }
        ImGui::PopID();
      }
    ImGui::EndTable();
  }
  ImGui::Spacing();
  if (ImGui::Button("Map All Bindings")) {
    launcher_start_auto_map(m);
    wait_if_held(m, p);
  }
  ImGui::SameLine();
  if (ImGui::Button("Reset to Defaults")) reset_player_binds(m, p + 1);
  ImGui::SameLine();
  // Puts the button, 120 wide, at the right edge, but never to the left of where the row has got
  // to, so it cannot cover "Reset to Defaults".
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - 120));
  if (ImGui::Button("Save Profile", ImVec2(120, 0))) {
    psx_store_controller(m, p + 1);
    // A save at 10.0 seconds keeps the notice up until 12.5.
    g_saved_until = ImGui::GetTime() + 2.5;
  }
  if (ImGui::GetTime() < g_saved_until)
    ImGui::TextColored(page_colour(theme, &LauncherTheme::accent2, ImGuiCol_Text), "%s", "Input Profile Saved!");
  // Stays below the table because a Map All moves from cell to cell; the line names the current
  // button, or "?" when the index is out of range.
  if (m->capture_active && m->capture_pad && !m->capture_assist) {
    const ImVec4 warn = page_colour(theme, &LauncherTheme::warn, ImGuiCol_Text);
    if (m->capture_wait_release)
      ImGui::TextColored(warn, "Release Button (Esc cancels, Backspace unbinds)%s", map_all_suffix(m));
    else
      ImGui::TextColored(warn, "Map an input to %s (Esc cancels, Backspace unbinds)%s",
                         m->capture_button >= 0 && m->capture_button < kButtons ? launcher_button_name(m, m->capture_button)
                                                                                : "?",
                         map_all_suffix(m));
  }
}

void draw_psx_key_table(LauncherModel* m, const LauncherTheme* theme, int p) {
  heading(theme, "KEYBOARD BINDINGS - PLAYER %d", p);
  ImGui::SameLine();
  ImGui::TextColored(page_muted(theme), "%s",
                     "  (click to rebind, right-click to clear; yellow = bound more than once)");
  ImGui::Spacing();
  const float label_w = label_width(m);
  if (ImGui::BeginTable("psx_key_binds", 3, ImGuiTableFlags_SizingFixedFit)) {
    for (int c = 0; c < 3; ++c)
      ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, label_w + 224 + 6 + 16);
    for (const auto& row : kOrder)
      for (int b : row) {
        ImGui::TableNextColumn();
        // Slots push only 0 or 1 as their id, so the button index is needed to tell the cells
        // apart.
        ImGui::PushID(b);
        qvx_label_column(launcher_button_name(m, b), page_muted(theme), label_w, 6);
        draw_key_slot(m, theme, p, b, 0);
        ImGui::SameLine(0, 6);
        draw_key_slot(m, theme, p, b, 1);
        ImGui::PopID();
      }
    ImGui::EndTable();
  }
  ImGui::Spacing();
  if (ImGui::Button("Map All Bindings")) launcher_start_auto_map(m);
  ImGui::SameLine();
  if (ImGui::Button("Reset to Defaults")) reset_player_binds(m, p + 1);
  draw_keyboard_profile_bar(m, theme, p);
  // Has to follow the profile bar, since it places itself on the same line when there is room.
  draw_kb_load_file_button(m, p);
  if (m->capture_active && !m->capture_pad && !m->capture_assist) {
    const int b = m->capture_button;
    ImGui::TextColored(page_colour(theme, &LauncherTheme::warn, ImGuiCol_Text),
                       "Map %s to %s (Esc cancels, Backspace unbinds)%s",
                       m->capture_column == 1 ? "an alternate key / mouse button" : "a key",
                       b >= 0 && b < kButtons ? launcher_button_name(m, b) : "?", map_all_suffix(m));
  }
  qvx_draw_kb_profile_status(theme);
}

void psx_tables_reset_for_test() { g_saved_until = -1; }
