// The shortcut bindings panel: its heading, the fast-forward controls and
// the table of actions with their key and controller buttons.
#include "launcher/pages/controller/shortcut_bindings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "imgui.h"
#include "launcher/model/players.h"
#include "launcher/pages/page_colours.h"
#include "launcher/pages/parts/shortcuts.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/helpers.h"
#include "mods/option_overrides.h"
#include "launcher/ui/widgets.h"

namespace {

// Draws the host's shortcut actions with a key button and, where available, a controller button
// each, preceded by the fast-forward controls. A click only arms a capture in the model; the new
// code arrives in the settings outside this drawing code, and later frames show it. While the
// capture runs, the matching button shows a prompt in place of its binding. When assist locks are
// set, the shared shortcut table is drawn instead and nothing else here runs.
bool capturing(const LauncherModel* m, int i, bool pad) {
  return m->capture_active && m->capture_assist && m->capture_button == i && (m->capture_pad != 0) == pad;
}

void hover_tip(const char* text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

void draw_fast_forward(LauncherModel* m, const LauncherTheme* theme) {
  // Stored speeds are whole numbers of 1/step: with a step of 10, a stored 25 is shown as 2.5x.
  // The caller draws this only for a step above 1, so the divisions below never meet zero.
  const double scale = m->fast_forward_step;
  ImGui::SeparatorText("FAST FORWARD");
  float v = (float)(m->settings.fast_forward_speed / scale);
  const float lo = (float)(m->fast_forward_min / scale), hi = (float)(m->fast_forward_max / scale);
  ImGui::SetNextItemWidth(220);
  bool changed = ImGui::SliderFloat("##ff_slider", &v, lo, hi, "%.1fx");
  hover_tip("Set fast-forward speed in 0.1 steps. Music and sound also speed up. Normal play remains at the original "
            "speed.");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(120);
  // The compound assignment evaluates the input field every time; a short-circuit "or" would hide
  // it in frames where the slider moves. Both edit the same v.
  changed |= ImGui::InputFloat("Speed", &v, 0.1f, 1.0f, "%.1f");
  hover_tip("Enter a target speed from 1.0x to 5.0x. Actual speed depends on your PC.");
  // Written only after an edit, so merely showing the panel does not round or clamp the stored
  // speed.
  if (changed) m->settings.fast_forward_speed = fast_forward_stored_speed(m, v);
  for (int n = 2; n <= 5; ++n) {
    if (n > 2) ImGui::SameLine();
    char label[16];
    std::snprintf(label, sizeof label, "%dx", n);
    // Presets are built directly in stored units: with a step of 10, the 3x button stores 30.
    if (ImGui::Button(label)) m->settings.fast_forward_speed = n * m->fast_forward_step;
    hover_tip("Select this fast-forward speed preset.");
  }
  const char* const modes[2] = {"Hold", "Toggle"};
  // Any value other than 1 is shown as Hold, which also keeps the index within the two labels.
  const int mode = m->fast_forward_mode == 1 ? 1 : 0;
  if (ImGui::BeginCombo("Shortcut mode", modes[mode])) {
    for (int i = 0; i < 2; ++i)
      if (qvx_combo_item(modes[i], i == mode)) m->fast_forward_mode = i;
    ImGui::EndCombo();
  }
  hover_tip("Hold: fast-forward while pressed. Toggle: press once to start and again to stop.");
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextColored(page_muted(theme), "%s",
                     "Target speed: 1.0x to 5.0x in 0.1 steps. Actual speed depends on hardware. Fast-forward Toggle "
                     "always switches on/off independently.");
  ImGui::PopTextWrapPos();
}

}  // namespace

int32_t fast_forward_stored_speed(const LauncherModel* m, double speed) {
  // Tested first because a NaN would pass through the clamp and have no usable rounded value, and
  // a step below 1 cannot serve as a divisor.
  if (!std::isfinite(speed) || m->fast_forward_step < 1) return m->settings.fast_forward_speed;
  const double scale = m->fast_forward_step;
  // Expects the minimum not to exceed the maximum, as std::clamp requires.
  const double v = std::clamp(speed, m->fast_forward_min / scale, m->fast_forward_max / scale);
  // Rounds rather than truncates because the slider's floats fall slightly off: 2.3 arrives as
  // about 2.29999995, which times 10 would be cut to 22 but rounds to 23.
  return (int32_t)std::lround(scale * v);
}

void draw_shortcut_bindings(LauncherModel* m, const LauncherTheme* theme) {
  if (!m || m->host_shortcut_count <= 0 || !m->host_shortcut_names) return;
  // A single locked action is enough to hand the whole panel over to the shared table.
  if (m->assist_all_locked || m->assist_lock_mask) {
    draw_shortcut_table(m, theme, "controller_shortcuts", 0, true);
    return;
  }
  const bool assist = m->assist_heading_word != 0;
  ImGui::TextColored(page_colour(theme, &LauncherTheme::accent2, ImGuiCol_Text), "%s",
                     assist ? "ASSIST SHORTCUTS" : "HOST SHORTCUTS");
  ImGui::SameLine();
  ImGui::TextColored(page_muted(theme), "%s", assist ? "(global; requires Assist Tools)" : "(keyboard and controller)");
  if (m->fast_forward_step > 1) draw_fast_forward(m, theme);

  const bool pad_column = launcher_pad_shortcuts_available(m);
  // Rows beyond LAUNCHER_ASSIST_CONTROLS are not drawn, whatever count the host reports, as i also
  // indexes the stored keys and pads.
  const int count = std::min(m->host_shortcut_count, LAUNCHER_ASSIST_CONTROLS);
  if (ImGui::BeginTable("controller_assist_binds", pad_column ? 3 : 2,
                        ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg)) {
    ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthStretch, 1.1f);
    ImGui::TableSetupColumn("Keyboard", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    if (pad_column) ImGui::TableSetupColumn("Controller", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableHeadersRow();
    for (int i = 0; i < count; ++i) {
      // The row number and the "key" or "pad" id below keep the buttons apart, since all of them
      // are named "binding".
      ImGui::PushID(i);
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(text_or_empty(m->host_shortcut_names[i]));
      ImGui::TableNextColumn();
      ImGui::PushID("key");
      if (qvx_value_button("binding", capturing(m, i, false) ? "[ key... ]" : key_code_name(m->settings.assist_keys[i]),
                           ImVec2(-1, 0)))
        launcher_capture_assist_binding(m, i, false);
      ImGui::PopID();
      if (pad_column) {
        ImGui::TableNextColumn();
        char text[112];
        // Key and pad captures of one action are told apart, so only the clicked column shows its
        // prompt.
        if (capturing(m, i, true))
          launcher_copy_text(text, sizeof text, "[ button... ]");
        else
          pad_shortcut_code_text(m, m->settings.assist_pads[i], text, sizeof text);
        ImGui::PushID("pad");
        if (qvx_value_button("binding", text, ImVec2(-1, 0))) launcher_capture_assist_binding(m, i, true);
        ImGui::PopID();
      }
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  if (pad_column)
    qvx_select_chord_hint(m, theme);
  else
    qvx_pad_shortcuts_hidden_note(m, theme);
  // Limited to assist captures, so an ordinary button capture does not light this line.
  if (m->capture_active && m->capture_assist)
    ImGui::TextColored(page_colour(theme, &LauncherTheme::warn, ImGuiCol_Text), "%s",
                       "Listening... (Esc cancels, Backspace unbinds)");
}
