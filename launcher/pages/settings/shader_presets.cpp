// The presets list and the shader row.
#include "launcher/pages/settings/shader_presets.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "imgui.h"
#include "launcher/content/assets/asset_paths.h"
#include "launcher/content/assets/folder_uri.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/model/settings_ops.h"
#include "launcher/pages/parts/setting_rows.h"
#include "launcher/pages/settings/settings_view.h"
#include "launcher/pages/settings/settings_view_tooltip.h"
#include "launcher/ui/open_url.h"
#include "mods/option_overrides.h"
#include "launcher/ui/widgets.h"

namespace fs = std::filesystem;

namespace {

// Finds the GLSL shader presets on disk and lets the user choose one in a settings row. The root
// folder is resolved once and kept, while the preset list is cleared and refilled by each scan.
// Every drawn frame scans, matches the stored path against the list for the combo's preview, then
// handles the combo and three buttons. A chosen preset is turned into its stored form before it
// reaches the model. The list and root are plain globals without a lock, so scanning and drawing
// belong on one thread.
std::vector<ShaderPreset> g_presets;
std::string g_root;
bool g_root_known = false;

// ".glsl" or ".glslp" in any letter case.
bool preset_extension(const std::string& relative) {
  const size_t slash = relative.rfind('/');
  const size_t dot = relative.rfind('.');
  // Without a slash, slash + 1 wraps to 0, so the last test also turns away a bare ".glsl". A dot
  // before the last slash belongs to a folder, as in "v1.2/soft".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) return false;
  std::string e = relative.substr(dot);
  for (char& c : e) c = (char)std::tolower((unsigned char)c);
  return e == ".glsl" || e == ".glslp";
}

// Tests the first character of each path component, so "_old/a.glsl" and "crt/.b.glsl" are both
// hidden, while "crt/a_b.glsl" is not.
bool hidden_component(const std::string& relative) {
  for (size_t at = 0; at < relative.size(); ++at)
    if ((at == 0 || relative[at - 1] == '/') && (relative[at] == '_' || relative[at] == '.')) return true;
  return false;
}

// The listing's type, or for a link (or no type) the type it points to.
bool regular_file(const fs::directory_entry& entry) {
  std::error_code ec;
  const bool regular = entry.is_regular_file(ec);
  return !ec && regular;
}


}  // namespace

// The reference stays good, but a scan replaces the elements, so pointers into the list must not
// be kept across scan_shader_presets or draw_shader_row.
const std::vector<ShaderPreset>& shader_presets() { return g_presets; }

const std::string& shader_presets_root() {
  if (!g_root_known) {
    g_root = resolve_asset_path("assets/shaders");
    g_root_known = true;
  }
  return g_root;
}

void shader_presets_reset_for_test() {
  g_presets.clear();
  g_root.clear();
  g_root_known = false;
}

// Cuts the last extension, turns separators into spaces and capitalises each word's first letter:
// "nes/scan-lines.glsl" becomes "Nes Scan Lines". Other letters keep their case.
std::string shader_preset_display_name(const std::string& relative) {
  const size_t slash = relative.rfind('/');
  const size_t dot = relative.rfind('.');
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  std::string s = has_extension ? relative.substr(0, dot) : relative;
  bool word_start = true;
  for (char& c : s) {
    if (c == '-' || c == '/' || c == '_') c = ' ';
    if (c == ' ') {
      word_start = true;
    } else {
      if (word_start) c = (char)std::toupper((unsigned char)c);
      word_start = false;
    }
  }
  return s;
}

void scan_shader_presets() {
  g_presets.clear();
  const fs::path root = shader_presets_root();
  std::error_code ec;
  const fs::file_status st = fs::status(root, ec);
  // A missing or unreadable root leaves the list empty, since it was cleared first.
  if (st.type() == fs::file_type::none || st.type() == fs::file_type::not_found) return;
  // The walk's paths all begin with the root: the relative path is the
  // rest of the text (plain string work: the row scans every frame).
  const std::string root_text = root.generic_string();
  const std::string prefix = root_text + (!root_text.empty() && root_text.back() == '/' ? "" : "/");
  fs::recursive_directory_iterator it(root, ec);
  // A walk error ends the loop without throwing, and the presets found so far stay in the list.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string path = entry.path().generic_string();
    const std::string relative = path.compare(0, prefix.size(), prefix) == 0
                                     ? path.substr(prefix.size())
                                     : entry.path().lexically_relative(root).generic_string();
    // The text tests come first, so the file type is asked only for entries whose name already
    // fits.
    if (relative.empty() || !preset_extension(relative) || hidden_component(relative) || !regular_file(entry))
      continue;
    g_presets.push_back({shader_preset_display_name(relative), entry.path().string()});
  }
  // The walk's order is unspecified, so sorting keeps the combo steady between frames.
  std::sort(g_presets.begin(), g_presets.end(),
            [](const ShaderPreset& a, const ShaderPreset& b) { return a.name < b.name; });
}

std::string shader_preset_stored_path(const LauncherModel* m, const std::string& preset_path) {
  const bool in_assets = m && ((m->platform_name && std::strcmp(m->platform_name, "SUPER NINTENDO") == 0) ||
                               (m->system && m->system->id && std::strcmp(m->system->id, "nes") == 0));
  std::error_code ec;
  const fs::path base = in_assets ? fs::path(shader_presets_root()) : fs::current_path(ec);
  if (ec) return preset_path;
  // With the base "/g/assets/shaders", the preset "/g/assets/shaders/crt/x.glsl" gives
  // "crt/x.glsl", and the return below puts "assets/shaders/" in front. With the working directory
  // "/g" as base, the relative path is already the full answer.
  const fs::path relative = fs::relative(preset_path, base, ec);
  if (ec || relative.empty()) return preset_path;
  return in_assets ? (fs::path("assets/shaders") / relative).generic_string() : relative.generic_string();
}

void draw_shader_row(LauncherModel* m, const LauncherTheme* theme, float offset) {
  if (!m || !m->shader_offered) return;
  qvx_row_label("Shader", theme, offset);
  scan_shader_presets();
  const char* stored = m->settings.shader_path;
  // Taken before any click is handled, so the rest of this frame draws with the state it began
  // with.
  const bool has_path = stored[0] != 0;
  std::string preview = has_path ? "Custom" : "None";
  bool matched = false;
  for (const ShaderPreset& p : g_presets)
    if (path_matches_stored_path(p.path, stored)) {
      preview = p.name;
      matched = true;
      break;
    }
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Leaves room for the three buttons and the gaps between them: 600 available with a spacing of 8
  // gives 600 - 214 - 24 = 362. At 300 the result would be 62, so the minimum of 120 applies.
  const float combo_w = std::max(ImGui::GetContentRegionAvail().x - 78 - 72 - 64 - 3 * spacing, 120.0f);
  ImGui::SetNextItemWidth(combo_w);
  if (ImGui::BeginCombo("##shader_preset", preview.c_str())) {
    scan_shader_presets();
    if (qvx_combo_item("None", !has_path)) launcher_clear_shader(m);
    for (const ShaderPreset& p : g_presets) {
      // Display names can repeat, as for "a-b.glsl" and "a_b.glsl", so the path serves as the ID.
      ImGui::PushID(p.path.c_str());
      if (qvx_combo_item(p.name.c_str(), path_matches_stored_path(p.path, stored)))
        launcher_set_shader_path(m, shader_preset_stored_path(m, p.path).c_str());
      settings_tooltip(p.path.c_str());
      ImGui::PopID();
    }
    // A stored path outside the list still gets a selected row, disabled because there is no
    // preset behind it to choose.
    if (has_path && !matched) {
      ImGui::BeginDisabled();
      qvx_combo_item("Custom", true);
      ImGui::EndDisabled();
    }
    ImGui::EndCombo();
  }
  // The tooltip tests the last item, so this must stay between the combo and the Browse button.
  if (has_path) settings_tooltip(stored);
  ImGui::SameLine(0, spacing);
  // The callback keeps the model pointer until the picker answers. A null or refused path leaves
  // the shader unchanged, and an accepted one is passed on without shader_preset_stored_path.
  if (ImGui::Button("Browse", ImVec2(78, 30)))
    request_open_file_picker(m, "Select GLSL shader", {"*.glsl", "*.glslp"}, "GLSL shader (.glsl .glslp)",
                             [m](const char* path) {
                               if (path && settings_path_accepted(m, path)) launcher_set_shader_path(m, path);
                             });
  ImGui::SameLine(0, spacing);
  if (ImGui::Button("Folder", ImVec2(72, 30))) {
    std::error_code ec;
    // Created first so that there is a folder to open; an error here is ignored.
    fs::create_directories(shader_presets_root(), ec);
    // The URI is built here from the program's own folder: no link check.
    std::error_code abs_ec;
    const fs::path absolute = fs::absolute(shader_presets_root(), abs_ec);
    launcher_open_folder(file_uri_from_path(abs_ec ? shader_presets_root() : absolute.string()).c_str());
  }
  settings_tooltip("Open assets/shaders to add presets.");
  ImGui::SameLine(0, spacing);
  ImGui::BeginDisabled(!has_path);
  if (ImGui::Button("Clear", ImVec2(64, 30))) launcher_clear_shader(m);
  ImGui::EndDisabled();
}
