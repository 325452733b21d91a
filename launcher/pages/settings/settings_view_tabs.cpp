// The PlayStation settings tabs: General, Display, PGXP and Hotkeys, each
// a table of group panels, and the picture preset line of Display.
#include <cstring>
#include <string>
#include <vector>

#include "imgui.h"
#include "launcher/model/settings_ops.h"
#include "launcher/pages/settings/audio_page.h"
#include "launcher/pages/dashboard/device_pages.h"
#include "launcher/pages/settings/display_page.h"
#include "launcher/pages/parts/setting_rows.h"
#include "launcher/pages/settings/settings_view.h"
#include "launcher/pages/mods/mod_helpers.h"
#include "launcher/pages/mods/mod_option_rows.h"
#include "launcher/pages/parts/shortcuts.h"
#include "launcher/pages/settings/system_page.h"
#include "launcher/ui/widgets.h"

namespace {

struct Tab {
  const char* feature;
  const char* groups[3];
};
constexpr Tab kTabs[3] = {{"general", {"System", "Audio", "Input"}},
                          {"display", {"Display", "Image", "Effects"}},
                          {"pgxp", {"PGXP", "PGXP CPU", nullptr}}};

struct PresetFeature {
  const char* package;
  const char* feature;
  bool enabled;
};
constexpr PresetFeature kPresetFeatures[3] = {{"psx.enhancement.image-filtering", "image-filtering", true},
                                              {"psx.enhancement.pgxp", "pgxp", false},
                                              {"psx.enhancement.crt-filter", "crt-filter", false}};
constexpr PresetFeature kResolutionFeature = {"psx.enhancement.internal-resolution", "internal-resolution", true};

void feature_matches(const LauncherModel* m, const PresetFeature& row, bool* raw, bool* best) {
  RecompLauncherCModFeature f{};
  if (!mod_find_feature(m, row.package, row.feature, &f)) return;
  if ((f.enabled != 0) != row.enabled) *raw = *best = false;
}

void preset_line(LauncherModel* m) {
  const bool available = psx_preset_available(m);
  ImGui::TextUnformatted("Picture preset");
  ImGui::SameLine();
  ImGui::TextDisabled("%s", settings_picture_preset_state(m));
  ImGui::BeginDisabled(!available);
  if (ImGui::Button("Faithful")) psx_preset_apply(m, false);
  ImGui::SameLine();
  if (ImGui::Button("Best")) psx_preset_apply(m, true);
  ImGui::EndDisabled();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(360);
    ImGui::TextUnformatted(
        "Faithful: native resolution, 4:3, original geometry, nearest filtering and PS1 dithering.\nBest: high "
        "resolution, corrected geometry/textures and higher-quality filtering. More GPU work; hardware may limit "
        "resolution.\nBoth use 4:3 and keep original game timing and motion. A preset sets only the settings this "
        "game offers. Audio, bindings, cards and game-specific tuning are retained. Applies next launch; explicit "
        "command-line and environment overrides still win.");
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
  }
  ImGui::Spacing();
}

}  // namespace

const char* settings_picture_preset_state(const LauncherModel* m) {
  if (!m || !psx_preset_available(m)) return "Custom";
  bool raw = true, best = true;
  psx_preset_state(m, &raw, &best);
  if (launcher_has_preset_resolutions(m)) {
    const int selected = launcher_internal_resolution_index(m);
    raw = raw && selected == launcher_preset_resolution_index(m, false);
    best = best && selected == launcher_preset_resolution_index(m, true);
  }
  for (const PresetFeature& row : kPresetFeatures) feature_matches(m, row, &raw, &best);
  if (!launcher_has_internal_resolution(m)) feature_matches(m, kResolutionFeature, &raw, &best);
  const LauncherSettings& s = m->settings;
  if (s.renderer_index != 1 || s.aspect_index != 0 || s.fixed_16_9 || s.frame_interpolation || m->smooth_motion)
    return "Custom";
  return raw ? "Faithful" : best ? "Best" : "Custom";
}

// "PGXP tuning" under a section, when the display feature has such options.
void pgxp_tuning(LauncherModel* m, const char* group) {
  if (draw_psx_runtime_group(m, "display", group, nullptr, false) > 0 &&
      ImGui::CollapsingHeader("PGXP tuning", ImGuiTreeNodeFlags_DefaultOpen))
    draw_psx_runtime_section(m, "display", group);
}

void draw_settings_group(LauncherModel* m, const LauncherTheme* t, const char* label) {
  if (qvx_begin_panel(label, false, false, 0.0f)) {
    if (std::strcmp(label, "Display") == 0) {
      draw_display_controls(m, t);
      pgxp_tuning(m, "Display");
    } else if (std::strcmp(label, "Image") == 0) {
      qvx_section_heading("IMAGE QUALITY");
      draw_mod_addon_feature(m, "psx.enhancement.image-filtering");
      draw_psx_runtime_section(m, "display", "Image");
    } else if (std::strcmp(label, "Effects") == 0) {
      qvx_section_heading("EFFECTS AND PRESENTATION");
      draw_psx_runtime_section(m, "display", "Effects");
      draw_mod_addon_feature(m, "psx.enhancement.crt-filter");
    } else if (std::strcmp(label, "PGXP") == 0) {
      qvx_section_heading("PGXP");
      draw_psx_runtime_section(m, "pgxp", "PGXP");
      pgxp_tuning(m, "PGXP tuning");
    } else if (std::strcmp(label, "PGXP CPU") == 0) {
      qvx_section_heading("PGXP CPU AND CULLING");
      draw_mod_addon_feature(m, "psx.enhancement.pgxp");
    } else if (std::strcmp(label, "System") == 0) {
      draw_host_system(m, t);
      draw_psx_runtime_section(m, "general", "System");
      draw_mod_addon_feature(m, "psx.feature.rewind");
    } else if (std::strcmp(label, "Audio") == 0) {
      draw_audio_controls(m, t);
      draw_psx_runtime_section(m, "general", "Audio");
      draw_mod_addon_feature(m, "psx.enhancement.enhanced-audio");
    } else if (std::strcmp(label, "Input") == 0) {
      draw_input_controls(m, t);
      draw_psx_runtime_section(m, "general", "Input");
    }
  }
  ImGui::EndChild();
}

// A runtime option sub-group as a panel of its own, its heading upper-cased.
void draw_extra_group(LauncherModel* m, const char* feature, const std::string& group) {
  ImGui::PushID(feature);
  if (qvx_begin_panel(group.c_str(), false, false, 0.0f)) {
    std::string heading = group;
    for (char& c : heading)
      if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    qvx_section_heading(heading.c_str());
    draw_psx_runtime_group(m, feature, nullptr, group.c_str(), true);
  }
  ImGui::EndChild();
  ImGui::PopID();
}

void draw_settings_groups(LauncherModel* m, const LauncherTheme* t, int tab) {
  if (!m || tab < 0 || tab > 2) return;
  const Tab& k = kTabs[tab];
  if (tab == 1) preset_line(m);
  const float avail = ImGui::GetContentRegionAvail().x;
  const int columns = avail >= 1500 ? 3 : avail >= 840 ? 2 : 1;
  const std::vector<std::string> extra = collect_runtime_option_groups(m, k.feature);
  settings_grouped_layout = true;
  if (ImGui::BeginTable("psx_settings_groups", columns, ImGuiTableFlags_SizingStretchSame)) {
    ImGui::TableNextColumn();
    draw_settings_group(m, t, k.groups[0]);
    if (columns > 1) ImGui::TableNextColumn();
    draw_settings_group(m, t, k.groups[1]);
    if (k.groups[2]) {
      if (columns != 2) ImGui::TableNextColumn();
      draw_settings_group(m, t, k.groups[2]);
    }
    for (const std::string& group : extra) {
      ImGui::TableNextColumn();
      draw_extra_group(m, k.feature, group);
    }
    ImGui::EndTable();
  }
  settings_grouped_layout = false;
}

void draw_settings_tabs(LauncherModel* m, const LauncherTheme* t) {
  const int frame = ImGui::GetFrameCount();
  const bool stayed = settings_last_tab_bar_frame() + 1 == frame;
  settings_note_tab_bar_frame(frame);
  if (!ImGui::BeginTabBar("Settings tabs")) return;
  if (ImGui::BeginTabItem("General", nullptr, stayed ? 0 : ImGuiTabItemFlags_SetSelected)) {
    draw_settings_groups(m, t, 0);
    ImGui::EndTabItem();
  }
  if (ImGui::BeginTabItem("Display")) {
    draw_settings_groups(m, t, 1);
    ImGui::EndTabItem();
  }
  if (mod_has_pgxp_feature(m) && ImGui::BeginTabItem("PGXP")) {
    draw_settings_groups(m, t, 2);
    ImGui::EndTabItem();
  }
  if (ImGui::BeginTabItem("Hotkeys")) {
    draw_hotkeys_page(m, t);
    ImGui::EndTabItem();
  }
  ImGui::EndTabBar();
}
