// The shortcut table, the hotkeys page and the assist tools page.
#include "launcher/pages/parts/shortcuts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imgui.h"
#include "input/hotkeys.h"
#include "launcher/pages/page_colours.h"
#include "launcher/model/players.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/input_ops.h"
#include "launcher/ui/widgets.h"
#include "mods/option_overrides.h"

namespace {

// Draws the tables in which the player binds hotkeys and host or assist shortcuts, and the assist
// tools page that can hold the second table. Pressing a binding button only starts a capture in
// the model; later frames read the capture fields to show which cell is listening and the stored
// binding once it has ended. The hotkeys page also works out which hotkeys this title offers, and
// warns where two share a key or a key already plays a button. Columns, rows and buttons are
// chosen anew each frame from the model, so nothing is kept here.
constexpr float kHotkeyButtonWidth = 130;

bool capturing(const LauncherModel* m, int row, bool pad) {
  // One capture state serves keyboard and controller cells alike, so row and device must both
  // match; otherwise both cells of a row would say they are listening.
  return m->capture_active && m->capture_assist && m->capture_button == row && (m->capture_pad != 0) == pad;
}

const char* hotkey_text(const LauncherModel* m, int i) {
  const char* t = m->hotkey_labels[i];
  return t[0] ? t : "(unbound)";
}

}  // namespace

uint32_t hotkeys_shown_mask(const LauncherModel* m) {
  if (!m) return 0;
  // 2047 sets bits 0 to 10, so without a system record the first eleven hotkeys are shown. The
  // offers below add bits 11 to 13, 16 and 20.
  uint32_t mask = m->system ? m->system->host_shortcut_mask : 2047u;
  if (m->solar_sensor_offered) mask |= 7u << 11;
  if (m->open_launcher_shortcut_offered) mask |= 1u << 16;
  if (m->screenshot_shortcut_offered) mask |= 1u << 20;
  // Drops bits beyond the last hotkey, so callers can use every set bit as an index into the
  // labels.
  return mask & ((1u << LAUNCHER_HOTKEYS) - 1);
}

// Finds the first other shown hotkey with the same label, or -1. If hotkeys 2 and 5 both read
// "F5", asking for 5 gives 2 and asking for 2 gives 5. Unbound hotkeys never count as twins, and
// neither do hidden ones, which the player could not see to fix.
int hotkey_duplicate_of(const LauncherModel* m, uint32_t shown, int index) {
  if (!m || index < 0 || index >= LAUNCHER_HOTKEYS) return -1;
  const char* mine = m->hotkey_labels[index];
  if (!mine[0] || std::strcmp(mine, "(unbound)") == 0) return -1;
  for (int j = 0; j < LAUNCHER_HOTKEYS; ++j)
    if (j != index && (shown >> j & 1u) && std::strncmp(m->hotkey_labels[j], mine, LAUNCHER_LABEL_SIZE) == 0)
      return j;
  return -1;
}

void draw_shortcut_table(LauncherModel* m, const LauncherTheme* theme, const char* table_id, int max_rows,
                         bool show_reset) {
  if (!m || m->host_shortcut_count <= 0 || !m->host_shortcut_names) return;
  // The row number also indexes the assist key and pad settings, so a host that names more
  // shortcuts than there are controls is cut off here.
  const int count = std::min(m->host_shortcut_count, LAUNCHER_ASSIST_CONTROLS);
  const bool locked_all = m->assist_all_locked != 0;
  const ImVec4 heading = page_colour(theme, &LauncherTheme::accent2, ImGuiCol_Text);
  ImGui::TextColored(heading, "%s",
                     m->assist_heading_word ? "ASSIST CONTROLS" : locked_all ? "CONTROLLER SHORTCUTS" : "HOST SHORTCUTS");
  const char* hint = m->assist_heading_word ? "Global controls; they only operate while Assist Tools is enabled."
                     : m->assist_note       ? m->assist_note
                                            : "Press a controller button or chord.";
  ImGui::TextColored(page_muted(theme), "%s", text_or_empty(hint));

  const bool pad = launcher_pad_shortcuts_available(m);
  // Action and Keyboard make two; a controller column adds one and a full lock takes Keyboard
  // away. That gives 3 with a pad and no lock, and 1 when locked without a pad. The number must
  // agree with the columns set up below and the cells filled in each row.
  const int columns = 2 + (pad ? 1 : 0) - (locked_all ? 1 : 0);
  // Zero or less means no limit, as the assist tools page asks for.
  const int rows = max_rows > 0 && max_rows < count ? max_rows : count;
  if (ImGui::BeginTable(table_id, columns, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
    ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthFixed, 150);
    if (!locked_all) ImGui::TableSetupColumn("Keyboard", ImGuiTableColumnFlags_WidthFixed, 180);
    if (pad) ImGui::TableSetupColumn("Controller", ImGuiTableColumnFlags_WidthFixed, 180);
    ImGui::TableHeadersRow();
    for (int i = 0; i < rows; ++i) {
      ImGui::PushID(i);
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(text_or_empty(m->host_shortcut_names[i]));
      if (!locked_all) {
        ImGui::TableNextColumn();
        // The lock mask has one bit per row. A locked row gets plain text instead of a button, so
        // its key cannot be captured from this table.
        if (m->assist_lock_mask >> i & 1u) {
          ImGui::AlignTextToFramePadding();
          ImGui::TextUnformatted("See Hotkeys");
        } else {
          const char* text =
              capturing(m, i, false) ? "[ press a key... ]" : text_or_empty(key_code_name(m->settings.assist_keys[i]));
          // Both buttons of a row are named "binding"; the IDs "key" and "pad" inside the row's
          // own ID keep ImGui from taking them for one.
          ImGui::PushID("key");
          if (qvx_value_button("binding", text, ImVec2(170, 0))) launcher_capture_assist_binding(m, i, false);
          ImGui::PopID();
        }
      }
      if (pad) {
        ImGui::TableNextColumn();
        char text[112];
        if (capturing(m, i, true))
          launcher_copy_text(text, sizeof text, "[ press a button... ]");
        else
          pad_shortcut_code_text(m, m->settings.assist_pads[i], text, sizeof text);
        ImGui::PushID("pad");
        if (qvx_value_button("binding", text, ImVec2(170, 0))) launcher_capture_assist_binding(m, i, true);
        ImGui::PopID();
      }
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  if (!pad)
    qvx_pad_shortcuts_hidden_note(m, theme);
  else
    qvx_select_chord_hint(m, theme);

  // The button is not even drawn when show_reset is false, as the second half of the test is then
  // skipped.
  if (show_reset &&
      ImGui::Button(m->assist_heading_word ? "Reset Assist Controls" : "Reset Host Shortcuts")) {
    // Must come before the loop, which hands the freshly reset keys on one by one. The loop runs
    // over count and not rows, so shortcuts hidden by max_rows are passed on too.
    launcher_reset_assist_controls(m);
    if (!locked_all)
      for (int i = 0; i < count; ++i) launcher_input_ops()->set_psx_shortcut_key(m, i, m->settings.assist_keys[i]);
  }
  if (m->capture_active && m->capture_assist)
    ImGui::TextColored(page_colour(theme, &LauncherTheme::warn, ImGuiCol_Text), "%s",
                       "Listening... (Esc cancels, Backspace unbinds)");
}

void draw_hotkeys_page(LauncherModel* m, const LauncherTheme* theme) {
  if (!m) return;
  // Taken before the panel opens, so it is the page's full width without the panel's border and
  // padding.
  const float page_width = ImGui::GetContentRegionAvail().x;
  qvx_begin_panel("hotkeys", false, false, 0);
  qvx_section_heading("HOTKEYS");
  const uint32_t shown = hotkeys_shown_mask(m);
  // The widest name among the shown hotkeys only; it sets the column where all key buttons start.
  float w = 0;
  for (int i = 0; i < LAUNCHER_HOTKEYS; ++i)
    if (shown >> i & 1u) qvx_widen_to_text(host_shortcut_name(i), &w);
  // As many pairs of name and key as fit whole, at least 280 pixels each
  // (so an 840-pixel page keeps three after the panel's border and
  // padding), else one: a key cut off at the cell's edge cannot be read.
  const float cell = std::max(280.0f, w + 16 + kHotkeyButtonWidth + 2 * ImGui::GetStyle().CellPadding.x);
  // With cells of 280, a width of 840 gives 3 columns and 839 gives 2. Below one cell the division
  // gives 0, raised to 1, and a very wide page stops at 3.
  const int columns = std::clamp((int)std::floor(page_width / cell), 1, 3);
  if (ImGui::BeginTable("hk", columns)) {
    for (int i = 0; i < LAUNCHER_HOTKEYS; ++i) {
      if (!(shown >> i & 1u)) continue;
      ImGui::TableNextColumn();
      ImGui::PushID(i);
      const char* name = text_or_empty(host_shortcut_name(i));
      ImGui::AlignTextToFramePadding();
      ImGui::TextColored(page_muted(theme), "%s", name);
      // Fills up after the name so every button starts w + 16 from its cell's text. With w at 120
      // and a name of 50 the gap is 86, which puts the button at 136.
      ImGui::SameLine(0, w + 16 - ImGui::CalcTextSize(name).x);
      const bool listening = m->capture_shortcut && m->capture_shortcut_index == i;
      // While a hotkey listens, its old key is about to be replaced, so no clash is reported for
      // it.
      const int twin = listening ? -1 : hotkey_duplicate_of(m, shown, i);
      // Fixed before the button is drawn: a press starts a capture and may change the model's
      // state, yet the colour must be popped exactly when it was pushed.
      const bool tinted = listening || twin >= 0;
      if (tinted)
        ImGui::PushStyleColor(ImGuiCol_Button, listening ? page_colour(theme, &LauncherTheme::accent, ImGuiCol_Button)
                                                         : page_colour(theme, &LauncherTheme::warn, ImGuiCol_Button));
      if (qvx_value_button("hotkey", listening ? "[ press... ]" : hotkey_text(m, i), ImVec2(kHotkeyButtonWidth, 0)))
        launcher_capture_host_shortcut(m, i);
      if (tinted) ImGui::PopStyleColor();
      if (twin >= 0 && ImGui::IsItemHovered()) ImGui::SetTooltip("Also assigned to %s", host_shortcut_name(twin));
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  // A key that plays a button is the button's in the game: the hotkey
  // shown on it would never fire there.
  for (int i = 0; i < LAUNCHER_HOTKEYS; ++i) {
    int button = 0;
    // Players count from 1 here, and 0 means that no player's button uses the key. Hidden hotkeys
    // are taken as 0 and raise no warning.
    const int player = (shown >> i & 1u) ? hotkey_play_key_owner(m, i, &button) : 0;
    if (player)
      ImGui::TextColored(page_colour(theme, &LauncherTheme::warn, ImGuiCol_Text),
                         "%s: its key plays player %d's %s, so it does not fire on it (Controller, Configure)",
                         host_shortcut_name(i), player, launcher_button_name(m, button));
  }
  ImGui::EndChild();
}

void draw_assist_tools_page(LauncherModel* m, const LauncherTheme* theme) {
  if (!m) return;
  qvx_begin_panel("assist_tools_page", false, false, 0);
  qvx_section_heading("ASSIST TOOLS / CHEATS");
  bool enabled = m->settings.assist_tools_enabled != 0;
  if (ImGui::Checkbox("Enable Assist Tools / Cheats", &enabled)) m->settings.assist_tools_enabled = enabled ? 1 : 0;
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextColored(page_muted(theme), "%s",
                     m->assist_note && m->assist_note[0]
                         ? m->assist_note
                         : "This optional host mode enables game-specific convenience features. The game window "
                           "should disclose when it is active.");
  ImGui::PopTextWrapPos();
  // The slider needs a real range, so it is left out when the minimum is not below the maximum,
  // and also when the step is 2 or more.
  if (m->fast_forward_step < 2 && m->fast_forward_min < m->fast_forward_max) {
    ImGui::Dummy(ImVec2(0, 8));
    ImGui::TextColored(page_colour(theme, &LauncherTheme::accent2, ImGuiCol_Text), "%s", "FAST-FORWARD SPEED");
    ImGui::TextColored(page_muted(theme), "%s", "Target emulation speed while Fast-forward is held or latched.");
    ImGui::SetNextItemWidth(360);
    // Edited in a local int and written back only when the slider moved, so showing the page never
    // alters the stored speed.
    int speed = m->settings.fast_forward_speed;
    if (ImGui::SliderInt("##assist_fast_forward_speed", &speed, m->fast_forward_min, m->fast_forward_max, "%dx"))
      m->settings.fast_forward_speed = speed;
  }
  // When the host manages the binds, the shortcut table appears on this page, with all its rows
  // and the reset button.
  if (m->host_managed_binds) {
    ImGui::Dummy(ImVec2(0, 8));
    draw_shortcut_table(m, theme, "assist_binds", 0, true);
  }
  ImGui::EndChild();
}
