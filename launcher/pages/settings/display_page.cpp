// The display page's two layouts.
#include "launcher/pages/settings/display_page.h"

#include <algorithm>
#include <cstring>

#include "imgui.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/model/gate.h"
#include "launcher/model/settings_ops.h"
#include "launcher/pages/mods/mod_helpers.h"
#include "launcher/pages/mods/mod_option_rows.h"
#include "launcher/pages/page_colours.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/parts/setting_rows.h"
#include "launcher/pages/settings/settings_view.h"
#include "launcher/pages/settings/settings_view_tooltip.h"
#include "launcher/pages/settings/shader_presets.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"
#include "mods/option_overrides.h"

namespace {

using Toggle = void (*)(LauncherModel*);


void check_row(LauncherModel* m, const LauncherTheme* t, const char* label, const char* id, int32_t value,
               Toggle toggle, const char* tip = nullptr) {
  qvx_setting_label(label, t, ImGui::GetFrameHeight());
  bool on = value != 0;
  if (ImGui::Checkbox(id, &on)) toggle(m);
  if (tip) settings_tooltip(tip);
}

// The label row and the button; the cycle runs on a click. The tooltip
// goes on the button.
void cycle_row(LauncherModel* m, const LauncherTheme* t, const char* label, LauncherLabelFn label_of,
               LauncherAdvanceFn cycle, const char* scope = nullptr, const char* tip = nullptr) {
  const float w = cycling_control_width(m, label, t, cycle, label_of);
  qvx_setting_label(label, t, w);
  if (scope) ImGui::PushID(scope);
  if (qvx_value_button(label, label_of(m), ImVec2(w, 30))) cycle(m);
  if (tip) settings_tooltip(tip);
  if (scope) ImGui::PopID();
}

void advance_window_width(LauncherModel* m) { launcher_cycle_window_width(m); }

// A combo over the non-empty names of an indexed list.
template <typename NameFn, typename PickFn>
void list_combo_row(const char* label, const char* id, const LauncherTheme* t, int count, NameFn name, int selected,
                    const char* preview, PickFn pick) {
  float widest = 0;
  for (int i = 0; i < count; ++i)
    if (name(i)[0]) qvx_widen_to_text(name(i), &widest);
  const float w = settings_control_width(label, t, true, widest);
  qvx_setting_label(label, t, w);
  ImGui::SetNextItemWidth(w);
  if (ImGui::BeginCombo(id, text_or_empty(preview))) {
    for (int i = 0; i < count; ++i) {
      const char* n = name(i);
      if (!n[0]) continue;
      ImGui::PushID(i);
      if (qvx_combo_item(n, i == selected)) pick(i);
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
}

void renderer_row(LauncherModel* m, const LauncherTheme* t) {
  if (!launcher_has_renderer_choice(m)) return;
  list_combo_row(
      "Renderer", "##renderer", t, launcher_renderer_count(m),
      [m](int i) { return text_or_empty(launcher_renderer_name(m, i)); }, m->settings.renderer_index,
      launcher_renderer_label(m), [m](int i) { launcher_select_renderer(m, i); });
  settings_tooltip(text_or_empty(launcher_renderer_label(m)));
  const char* note = launcher_renderer_note(m);
  if (note && note[0]) ImGui::TextColored(page_muted(t), "%s", note);
}

void resolution_rows(LauncherModel* m, const LauncherTheme* t) {
  if (launcher_has_internal_resolution(m)) {
    list_combo_row(
        "Internal resolution", "##internal_resolution", t, launcher_internal_resolution_count(m),
        [m](int i) { return text_or_empty(launcher_internal_resolution_name(m, i)); },
        launcher_internal_resolution_index(m), launcher_internal_resolution_label(m),
        [m](int i) { launcher_select_internal_resolution(m, i); });
    settings_tooltip(
        "Renders the game at this height, not an upscale.\nCost grows with the square of the scale.\nMatch display "
        "uses your monitor's full resolution.\nApplies when the game starts.\nAuto renders at your monitor's "
        "resolution and steps down\nwhen the game would miss frames, then back up.\nNetplay: your view only; other "
        "players are unaffected.");
    const char* note = launcher_internal_resolution_note(m);
    if (note && note[0]) {
      ImGui::PushTextWrapPos(0.0f);
      ImGui::TextColored(page_muted(t), "%s", note);
      ImGui::PopTextWrapPos();
    }
  } else if (m->resolution_controls_offered) {
    cycle_row(m, t, "Supersampling", launcher_supersampling_label, launcher_cycle_supersampling, "supersampling",
              "Internal-resolution SSAA.\nOffline: full software/GL supersampling.\nNetplay (OpenGL): present "
              "quality via GPU FBO;\nCPU VRAM authority stays at 1x for snaps/digests.");
  }
}

// The system profile's no-linear-filter flag replaces the switch.
void linear_filter_row(LauncherModel* m, const LauncherTheme* t) {
  if (m->system && m->system->linear_filter_replaced) return;
  check_row(m, t, "Linear filtering", "##filter", m->settings.linear_filtering, launcher_toggle_linear_filter);
}

void frame_blend_row(LauncherModel* m, const LauncherTheme* t) {
  if (!m->frame_blend_offered) return;
  check_row(m, t, "Frame blending", "##frame_blend", m->settings.frame_blend, launcher_toggle_frame_blend,
            "Average each frame with the previous one.\nSteadies alternate-frame flicker transparency\n(thrusters, "
            "explosions) as a CRT would; costs a\nlittle motion ghosting.");
}

void affine_row(LauncherModel* m, const LauncherTheme* t) {
  if (m->affine_smoothing_offered)
    check_row(m, t, "Affine background smoothing", "##affine_filter", m->settings.affine_smoothing,
              launcher_toggle_affine_smoothing);
}

void integer_scaling_row(LauncherModel* m, const LauncherTheme* t) {
  if (m->integer_scaling_offered)
    check_row(m, t, "Integer scaling", "##intscale", m->settings.integer_scaling, launcher_toggle_integer_scaling);
}

void screen_layout_row(LauncherModel* m, const LauncherTheme* t) {
  if (m->screen_layouts && m->screen_layout_count > 0)
    cycle_row(m, t, "Screen layout", launcher_screen_layout_label, launcher_cycle_screen_layout, "screen_layout");
}

void fmv_filter_row(LauncherModel* m, const LauncherTheme* t) {
  if (!m->fmv_filter_offered) return;
  const float w = cycling_control_width(m, "FMV filtering", t, launcher_cycle_fmv_filter, launcher_fmv_filter_label);
  qvx_setting_label("FMV filtering", t, w);
  ImGui::PushID("fmv_filter");
  if (!m->antialiasing_offered || m->settings.antialiasing != 0) {
    if (qvx_value_button("fmv_filter", launcher_fmv_filter_label(m), ImVec2(w, 30))) launcher_cycle_fmv_filter(m);
  } else {
    ImGui::BeginDisabled();
    ImGui::Button("Nearest", ImVec2(w, 30));
    ImGui::EndDisabled();
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
      ImGui::SetTooltip("%s", "Antialiasing is off, so video is presented with hard pixels.");
  }
  ImGui::PopID();
}

void scanline_rows(LauncherModel* m, const LauncherTheme* t) {
  if (!m->scanlines_offered) return;
  qvx_row_label("Scanlines", t, 0);
  bool on = m->settings.scanlines != 0;
  if (ImGui::Checkbox("##scanlines", &on)) launcher_toggle_scanlines(m);
  settings_tooltip(
      "Darkens the gaps between display lines for a CRT look.\nApplied at the console's own scanline pitch; cleanest "
      "when the\nwindow is at least twice the console's line count tall.");
  if (!m->settings.scanlines) return;
  qvx_row_label("Scanline strength", t, 0);
  ImGui::PushID("scanline_strength");
  int strength = std::clamp(launcher_scanline_strength(m), 1, 100);
  ImGui::SetNextItemWidth(150);
  if (ImGui::SliderInt("##scanline_strength", &strength, 1, 100, "%d%%", ImGuiSliderFlags_AlwaysClamp))
    launcher_set_scanline_strength(m, std::clamp(strength, 1, 100));
  ImGui::PopID();
}

void frame_interpolation_rows(LauncherModel* m, const LauncherTheme* t) {
  if (!m->frame_interpolation_offered) return;
  if (launcher_has_renderer_choice(m) && m->settings.renderer_index == 0) return;
  check_row(m, t, "Frame interpolation", "##fi", m->settings.frame_interpolation, launcher_toggle_frame_interpolation);
  if (m->settings.frame_interpolation)
    cycle_row(m, t, "Presentation target", launcher_presentation_target_label, launcher_cycle_presentation_target);
}

struct VsyncItem {
  const char* caption;
  int mode;
};
constexpr VsyncItem kVsyncItems[4] = {{"Off", 2}, {"On", 1}, {"Adaptive", 3}, {"VRR", 4}};

void vsync_combo_row(LauncherModel* m, const LauncherTheme* t) {
  if (!m->vsync_offered || draw_vsync_blocked_row(m, t)) return;
  const float w = vsync_control_width(m, t);
  qvx_setting_label("VSync", t, w);
  ImGui::SetNextItemWidth(w);
  if (ImGui::BeginCombo("##vsync_mode", text_or_empty(launcher_vsync_label(m)))) {
    const int shown = m->vrr_allowed ? 4 : 3;
    for (int i = 0; i < shown; ++i)
      if (qvx_combo_item(kVsyncItems[i].caption, m->settings.vsync_mode == kVsyncItems[i].mode))
        launcher_set_vsync_mode(m, kVsyncItems[i].mode);
    ImGui::EndCombo();
  }
  settings_tooltip(
      "VRR: software-paced presentation for variable-refresh displays.\nOn: the swap waits for the panel \xE2\x80\x94 "
      "no tearing.\nOff: swap immediately \xE2\x80\x94 lowest display latency, may tear.\nAdaptive: vsync while the "
      "game keeps up, immediate when it drops below the refresh rate.\n\nThe runtime still paces frames to the "
      "console's own rate either way, so Off does not run the game fast.");
}

void vsync_check_row(LauncherModel* m, const LauncherTheme* t) {
  if (!m->vsync_offered || draw_vsync_blocked_row(m, t)) return;
  qvx_setting_label("VSync", t, ImGui::GetFrameHeight());
  bool on = m->settings.vsync_mode != 2;
  if (ImGui::Checkbox("##vsync", &on)) launcher_toggle_vsync(m);
  settings_tooltip(
      "On: the swap waits for the panel \xE2\x80\x94 no tearing.\nOff: swap immediately \xE2\x80\x94 lowest display "
      "latency, may tear.\n\nThe runtime still paces frames to the console's own rate either way, so Off does not "
      "run the game fast.");
}

void rewind_rows(LauncherModel* m, const LauncherTheme* t) {
  if (!m->rewind_offered) return;
  check_row(m, t, "Rewind", "##rewind_enabled", m->settings.rewind_enabled, launcher_toggle_rewind,
            "Preview earlier moments and continue from one (F8, or Select+R3).\nTurning rewind off clears the stored "
            "history.");
  // Read after the click, so turning rewind off disables the rows at once.
  ImGui::BeginDisabled(!m->settings.rewind_enabled);
  cycle_row(m, t, "Rewind buffer", launcher_rewind_buffer_label, launcher_cycle_rewind_buffer, nullptr,
            "How many local rewind snapshots to keep (50 / 100 / 150 / 200).\nKeeping more history uses more "
            "memory.\nTakes effect on the next launch.");
  cycle_row(m, t, "Rewind interval", launcher_rewind_interval_label, launcher_cycle_rewind_interval, nullptr,
            "Frames between rewind snapshots (1 / 4 / 8 / 12 / 15 / 30).\nSmaller intervals give finer control when "
            "choosing a moment.\nTakes effect on the next launch.");
  ImGui::EndDisabled();
}

void run_ahead_row(LauncherModel* m, const LauncherTheme* t) {
  if (m->run_ahead_offered) draw_run_ahead_row(m, t);
}

void hd_textures_extended(LauncherModel* m, const LauncherTheme* t) {
  if (!m->hd_textures_offered) return;
  bool on = m->settings.hd_textures != 0;
  if (ImGui::Checkbox("HD textures", &on)) launcher_toggle_hd_textures(m);
  ImGui::SameLine(0, 14);
  const char* path = m->settings.hd_pack_path;
  char cut[192];
  qvx_ellipsize_left(path[0] ? hd_pack_shown_name(path) : "(none selected)", cut, sizeof cut,
                     ImGui::GetContentRegionAvail().x);
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(page_muted(t), "%s", cut);
  if (path[0] && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", path);
}

void hd_textures_simple(LauncherModel* m, const LauncherTheme* t) {
  if (!m->hd_textures_offered) return;
  bool on = m->settings.hd_textures != 0;
  if (ImGui::Checkbox("HD texture pack", &on)) launcher_toggle_hd_textures(m);
  ImGui::SameLine(0, 14);
  const float spacing = t ? t->gap_small : ImGui::GetStyle().ItemSpacing.x;
  const float w = std::max(ImGui::GetContentRegionAvail().x - 78 - spacing, 50.0f);
  const char* path = m->settings.hd_pack_path;
  char cut[192];
  qvx_ellipsize_left(path[0] ? path : "(not set)", cut, sizeof cut, w);
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(page_muted(t), "%s", cut);
  ImGui::SameLine();
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - 78));
  if (ImGui::Button("Browse", ImVec2(78, 30)))
    request_folder_picker(m, "Select HD pack folder (contains hires.txt)", [m](const char* picked) {
      if (picked && settings_path_accepted(m, picked)) launcher_set_hd_pack_path(m, picked);
    });
}

void extended_layout(LauncherModel* m, const LauncherTheme* t) {
  if (m->window_size_offered)
    cycle_row(m, t, "Window size", launcher_window_size_label, advance_window_width);
  else
    draw_window_scale_row(m, t);
  integer_scaling_row(m, t);
  renderer_row(m, t);
  draw_render_thread_rows(m, t);
  if (m->automatic_quality_offered) {
    check_row(m, t, "Automatic quality", "##automatic_quality", m->settings.automatic_quality,
              launcher_toggle_auto_quality);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextColored(page_muted(t), "%s",
                       "When enabled, resolution and SSAA are targets. The game may lower them to keep up. Gameplay "
                       "Graphics settings show the current quality.");
    ImGui::PopTextWrapPos();
  }
  resolution_rows(m, t);
  draw_fullscreen_row(m, t);
  screen_layout_row(m, t);
  draw_aspect_ratio_row(m, t);
  if (m->sharp_fractional_offered)
    cycle_row(m, t, "Scaling filter", launcher_scaling_filter_label, launcher_cycle_scaling_filter);
  else if (m->texture_filtering_offered)
    cycle_row(m, t, "Texture filtering", launcher_texture_filter_label, launcher_cycle_texture_filter);
  else
    linear_filter_row(m, t);
  frame_blend_row(m, t);
  if (m->antialiasing_offered)
    cycle_row(m, t, "Antialiasing", launcher_antialiasing_label, launcher_cycle_antialiasing, "antialiasing");
  fmv_filter_row(m, t);
  affine_row(m, t);
  draw_shader_row(m, t, 0);
  if (m->screen_model_offered)
    cycle_row(m, t, "Screen model", launcher_screen_model_label, launcher_cycle_screen_model);
  scanline_rows(m, t);
  frame_interpolation_rows(m, t);
  vsync_combo_row(m, t);
  if (m->skip_fmvs_offered) check_row(m, t, "Skip FMVs", "##skipfmv", m->settings.skip_fmvs, launcher_toggle_skip_fmvs);
  rewind_rows(m, t);
  run_ahead_row(m, t);
  hd_textures_extended(m, t);
}

void simple_layout(LauncherModel* m, const LauncherTheme* t) {
  draw_window_scale_row(m, t);
  draw_render_thread_rows(m, t);
  draw_fullscreen_row(m, t);
  screen_layout_row(m, t);
  draw_aspect_ratio_row(m, t);
  integer_scaling_row(m, t);
  if (m->sharp_fractional_offered)
    cycle_row(m, t, "Scaling filter", launcher_scaling_filter_label, launcher_cycle_scaling_filter);
  else
    linear_filter_row(m, t);
  affine_row(m, t);
  frame_blend_row(m, t);
  run_ahead_row(m, t);
  vsync_check_row(m, t);
  draw_shader_row(m, t, 0);
  hd_textures_simple(m, t);
}

}  // namespace

const char* hd_pack_shown_name(const char* path) {
  if (!path) return "";
  // The last separator that has a character after it.
  const char* shown = path;
  for (const char* p = path; *p; ++p)
    if ((*p == '/' || *p == '\\') && p[1]) shown = p + 1;
  return shown;
}

void draw_display_controls(LauncherModel* m, const LauncherTheme* t) {
  if (!m) return;
  qvx_section_heading("DISPLAY");
  if (settings_grouped_layout) {
    if (!launcher_has_internal_resolution(m)) draw_mod_addon_feature(m, "psx.enhancement.internal-resolution");
    draw_psx_runtime_section(m, "display", "Picture");
    if (!mod_has_pgxp_feature(m)) draw_mod_addon_feature(m, "psx.enhancement.pgxp");
  }
  if (launcher_system_is_ps2(m)) {
    draw_fullscreen_row(m, t);
    return;
  }
  if (launcher_display_rows_offered(m))
    extended_layout(m, t);
  else
    simple_layout(m, t);
}

void draw_video_page(LauncherModel* m, const LauncherTheme* t) {
  const bool fill = !launcher_video_page_has_rows(m) && settings_two_columns();
  if (qvx_begin_panel("disp", fill, fill, 0.0f)) draw_display_controls(m, t);
  ImGui::EndChild();
}
