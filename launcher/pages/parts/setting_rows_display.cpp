// The display page's rows: aspect ratio, VSync while a mod blocks it,
// window scale, run-ahead, fullscreen, the render-thread switches and the
// netplay view size.
#include <algorithm>

#include "imgui.h"
#include "launcher/pages/page_colours.h"
#include "launcher/model/gate.h"
#include "launcher/pages/parts/setting_rows.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"
#include "mods/option_overrides.h"

namespace {

// Draws the display page's rows on top of the shared row helpers. Each row reads its value from
// the model, shows it, and changes it only when the player acts: window scale, run-ahead,
// fullscreen and aspect ratio go through launcher functions, while the check boxes and the netplay
// view size write their word directly. Several rows also decide for themselves whether they
// appear, so a page can call them without testing first.
constexpr ImGuiHoveredFlags kTooltipHover = ImGuiHoveredFlags_ForTooltip;
// ImGui reports no hover on disabled items by default; this set is for rows that explain why they
// are greyed.
constexpr ImGuiHoveredFlags kTooltipHoverDisabled = ImGuiHoveredFlags_ForTooltip | ImGuiHoveredFlags_AllowWhenDisabled;

// Asks about the item drawn last, so it must follow its control directly, before anything else is
// drawn.
void item_tooltip(const char* text, ImGuiHoveredFlags flags) {
  if (ImGui::IsItemHovered(flags)) ImGui::SetTooltip("%s", text_or_empty(text));
}


// One label and check box bound to a 0/1 word.
void check_row(const char* label, const char* id, int32_t* word, const char* tooltip, ImGuiHoveredFlags flags,
               const LauncherTheme* theme) {
  // A check box is a square as high as a frame, so that height is the control width the label has
  // to leave free.
  qvx_setting_label(label, theme, ImGui::GetFrameHeight());
  bool on = *word != 0;
  // Any non-zero word shows as checked and is left as it is; only a click rewrites it to 0 or 1.
  if (ImGui::Checkbox(id, &on)) *word = on ? 1 : 0;
  item_tooltip(tooltip, flags);
}

}  // namespace

void draw_aspect_ratio_row(LauncherModel* model, const LauncherTheme* theme) {
  if (!model) return;
  // Needs either a list with entries or a non-zero mask; with neither there is no ratio to choose
  // and no row.
  if (!(model->aspect_list && model->aspect_count > 0) && model->aspect_mask == 0) return;
  const char* label =
      model->aspect_row_title && model->aspect_row_title[0] ? model->aspect_row_title : "Aspect ratio";
  const float a = cycling_control_width(model, label, theme, launcher_cycle_aspect_ratio, launcher_aspect_ratio_label);
  const bool experimental = model->aspect_experimental != 0;
  const float badge = ImGui::CalcTextSize("EXPERIMENTAL").x;
  // The badge and its 8 pixel gap count as part of the control, so button and badge together end
  // at the right edge. The same 8 is used again where the badge is placed.
  qvx_setting_label(label, theme, experimental ? a + badge + 8 : a);
  ImGui::PushID("aspect_ratio");
  if (qvx_value_button("aspect_ratio", launcher_aspect_ratio_label(model), ImVec2(a, 30)))
    launcher_cycle_aspect_ratio(model);
  ImGui::PopID();
  // Has to stay ahead of the badge, or the description would show over the badge instead of the
  // button.
  if (model->aspect_row_description && model->aspect_row_description[0])
    item_tooltip(model->aspect_row_description, kTooltipHover);
  if (experimental) {
    ImGui::SameLine(0, 8);
    ImGui::AlignTextToFramePadding();
    ImGui::TextColored(page_colour(theme, &LauncherTheme::warn, ImGuiCol_Text), "%s", "EXPERIMENTAL");
  }
}

bool draw_vsync_blocked_row(LauncherModel* model, const LauncherTheme* theme) {
  const char* mod = launcher_vsync_blocking_mod(model);
  // False tells the page that nothing was drawn and that its own VSync row is due.
  if (!mod) return false;
  // The same width as the usual VSync row, so the control does not jump when a mod takes it over.
  const float w = vsync_control_width(model, theme);
  qvx_setting_label("VSync", theme, w);
  ImGui::BeginDisabled();
  ImGui::SetNextItemWidth(w);
  // Only shows "Off": the stored VSync setting is not touched, so it is still there once the mod
  // is off.
  if (ImGui::BeginCombo("##vsync_overridden", "Off")) ImGui::EndCombo();
  ImGui::EndDisabled();
  // A wrap position of 0 means the window's right edge, which lets a long mod name run over
  // several lines.
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextColored(page_muted(theme), "%s %s",
                     "Off while this mod is on:", text_or_empty(mod));
  ImGui::PopTextWrapPos();
  return true;
}

void draw_window_scale_row(LauncherModel* model, const LauncherTheme* theme) {
  if (!model) return;
  // Any mode but windowed (0) greys the row, since the scale has no effect there. The stored scale
  // is kept.
  ImGui::BeginDisabled(model->settings.fullscreen_mode != 0);
  // A stored value of 0 or less is shown as 1x but stays stored as it was, because the setter
  // below runs only on a real pick.
  const int32_t stored = model->settings.window_scale;
  bool picked = false;
  // Only a pick is handed on: merely showing the page must not change it.
  const int32_t chosen = draw_choice_combo_row("Window scale", theme, "##window_scale", kWindowScaleChoices, 10,
                                               stored <= 0 ? 1 : stored, &picked);
  item_tooltip("Window scale applies to windowed mode only.", kTooltipHoverDisabled);
  ImGui::EndDisabled();
  if (picked) launcher_set_window_scale(model, chosen);
}

void draw_run_ahead_row(LauncherModel* model, const LauncherTheme* theme) {
  if (!model) return;
  bool picked = false;
  // A stored depth outside 0 to 4 matches no choice, so the combo shows blank and the setting
  // stays until one is picked.
  const int32_t chosen =
      draw_choice_combo_row("Run-ahead", theme, "##run_ahead", kRunAheadChoices, 5, model->settings.run_ahead, &picked);
  item_tooltip(
      "Emulate ahead and show a frame from the future, so\nthe game's own input lag is hidden. Each frame of depth\n"
      "costs one extra emulated frame -- start at 1.\n\nLocal only: the runtime turns it off during netplay,\n"
      "where a peer's input cannot be predicted.",
      kTooltipHover);
  if (picked) launcher_set_run_ahead(model, chosen);
}

void draw_fullscreen_row(LauncherModel* model, const LauncherTheme* theme) {
  if (!model) return;
  float widest = 0;
  for (const SettingChoice& c : kFullscreenChoices) qvx_widen_to_text(c.label, &widest);
  const float w = settings_control_width("Fullscreen", theme, true, widest);
  qvx_setting_label("Fullscreen", theme, w);
  ImGui::SetNextItemWidth(w);
  // Drawn by hand instead of with draw_choice_combo_row because the text on the closed combo comes
  // from launcher_fullscreen_label, not from the table of choices.
  if (ImGui::BeginCombo("##fullscreen", text_or_empty(launcher_fullscreen_label(model)))) {
    // Starts at -1 because 0 is a real choice, Off. The mode is set after the list is closed, so
    // all entries are compared with the same current mode.
    int picked = -1;
    for (const SettingChoice& c : kFullscreenChoices)
      if (qvx_combo_item(text_or_empty(c.label), c.value == model->settings.fullscreen_mode)) picked = c.value;
    ImGui::EndCombo();
    if (picked >= 0) launcher_set_fullscreen_mode(model, picked);
  }
}

void draw_render_thread_rows(LauncherModel* model, const LauncherTheme* theme) {
  if (!launcher_has_render_thread(model)) return;
  check_row("Render thread", "##render_thread", &model->settings.render_thread,
            "Draws on a separate thread so the game keeps running while a frame renders.\n"
            "Turn off if you see stutter or glitches. Applies at next launch.",
            kTooltipHover, theme);
  // Asked after the Render thread box was drawn, so a click on it can count in the same frame.
  // Greying the two rows below leaves their stored words alone, and they come back as they were.
  ImGui::BeginDisabled(!launcher_render_thread_on(model));
  check_row("Present thread", "##present_thread", &model->present_thread,
            "Shows finished frames from another thread so waiting for the display never stalls drawing.\n"
            "Needs Render thread. Applies at next launch.",
            kTooltipHoverDisabled, theme);
  if (!model->smooth_motion_hidden)
    check_row("Smooth motion", "##frame_generation", &model->smooth_motion,
              "Adds extra in-between frames up to your display's refresh rate, made from the camera.\n"
              "Adds up to one frame of delay. Needs Render thread. Applies at next launch.",
              kTooltipHoverDisabled, theme);
  ImGui::EndDisabled();
}

void draw_netplay_view_scale(LauncherModel* model) {
  // A single size leaves nothing to choose, so the combo appears only from two sizes on.
  if (!model || !model->view_scales || model->view_scale_count <= 1) return;
  // The model holds the labels as an untyped pointer. It has to point to at least view_scale_count
  // strings, as the loop below reads that many.
  const char* const* labels = static_cast<const char* const*>(model->view_scales);
  ImGui::SetNextItemWidth(200);
  const int32_t count = model->view_scale_count;
  // A reference into the settings, so a pick is stored at once. An index outside the list is not
  // corrected; it gives an empty preview until the player picks.
  int32_t& index = model->settings.netplay_view_scale;
  const char* preview = index >= 0 && index < count ? text_or_empty(labels[index]) : "";
  // Only "Your display" is shown; the part from ## on just makes the ID unique.
  if (ImGui::BeginCombo("Your display##netplay_view", preview)) {
    for (int32_t i = 0; i < count; ++i)
      if (qvx_combo_item(text_or_empty(labels[i]), i == index)) index = i;
    ImGui::EndCombo();
  }
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Only changes your view. Other players can use a different size.");
  ImGui::Spacing();
}
