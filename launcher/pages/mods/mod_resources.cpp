/*
 * Drives a mod feature from its checkbox to the files it depends on. A click in the quick list
 * goes through the toggle to the provider, and a successful switch-on starts a walk over the
 * feature's resources, which hands a missing one to a picker. The picker's completion stores or
 * imports the path, and a verified result restarts the walk one index further. That index lives in
 * the pending completion, while the list is read anew from the provider at each draw.
 */
#include "launcher/pages/mods/mod_resources.h"

#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/model/gate.h"
#include "launcher/model/job.h"
#include "launcher/pages/mods/mod_helpers.h"
#include "launcher/ui/widgets.h"
#include "mods/option_overrides.h"

namespace {

// The slot 35 operation: present when the provider imports resources.
bool provider_imports(const RecompLauncherCModProvider* p) { return p && p->further[LAUNCHER_PROVIDER_RESOURCE_IMPORT]; }

// Stops at the first zero byte or at the array's end, so a field filled to its last byte without a
// terminator is still read within bounds.
std::string field(const char* f, size_t size) { return std::string(f, strnlen(f, size)); }

bool is_managed(const RecompLauncherCModResource& r) { return field(r.format, sizeof r.format) == "managed"; }

// The format must hold exactly one %s, for the label; the text is cut at 255 characters.
void status(LauncherModel* m, const char* format, const std::string& label) {
  char text[256];
  std::snprintf(text, sizeof text, format, label.c_str());
  launcher_copy_text(m->status_line, sizeof m->status_line, text);
}

}  // namespace

std::vector<std::string> mod_resource_patterns(const char* text) {
  std::vector<std::string> out;
  std::string piece;
  for (const char* c = text ? text : ""; ; ++c) {
    // The end of the text counts as a separator too, so the last piece is stored before the loop
    // ends: "a,,b" gives "a" and "b", and null gives an empty list. Blanks around a piece are
    // kept.
    if (*c == ',' || *c == 0) {
      if (!piece.empty()) out.push_back(piece);
      piece.clear();
      if (*c == 0) break;
    } else {
      piece += *c;
    }
  }
  return out;
}

void pick_mod_feature_resource(LauncherModel* m, const char* package_id, const char* feature_id,
                               const RecompLauncherCModResource* r, ModResourceDone done) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  // A return here or two lines below opens no picker and leaves done uncalled.
  if (!p || !r || !package_id || !feature_id || is_managed(*r)) return;
  // A resource flagged for import falls back to being stored by path when the provider has no
  // import operation.
  const bool import = r->import_flag && provider_imports(p);
  if (!import && !p->feature_resource_set_path) return;
  const std::string package = package_id, feature = feature_id, id = field(r->id, sizeof r->id),
                    label = field(r->label, sizeof r->label);
  // The strings are captured by value but m and p as bare pointers, so model and provider have to
  // outlive a pending picker.
  FilePickerResult on_path = [m, p, package, feature, id, label, import, done](const char* path) {
    if (!path) {
      if (done) done(nullptr, false);
      return;
    }
    // An import is reported as not verified, so a walk over missing resources stops after it.
    if (import) {
      launcher_import_mod_resource(m, package.c_str(), feature.c_str(), id.c_str(), path);
      if (done) done(path, false);
    } else if (p->feature_resource_set_path(p->context, package.c_str(), feature.c_str(), id.c_str(), path)) {
      status(m, "%s verified. Changes apply on PLAY.", label);
      if (done) done(path, true);
    } else {
      launcher_note_mod_error(m);
      if (done) done(path, false);
    }
  };
  if (mod_resource_is_folder(r)) {
    request_folder_picker(m, label.c_str(), std::move(on_path));
  } else {
    const std::string type = field(r->file_description, sizeof r->file_description);
    request_open_file_picker(m, label.c_str(), mod_resource_patterns(field(r->file_patterns, sizeof r->file_patterns).c_str()),
                             type.empty() ? nullptr : type.c_str(), std::move(on_path));
  }
}

void prompt_missing_mod_resources(LauncherModel* m, const char* package_id, const char* feature_id, int first) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  if (!p || !package_id || !feature_id || !p->feature_resource_count || !p->feature_resource_get) return;
  if (!p->feature_resource_set_path && !provider_imports(p)) return;
  const int32_t n = p->feature_resource_count(p->context, package_id, feature_id);
  // With index 0 already set and 1 and 2 missing, this pass asks for 1, and a verified answer
  // calls in again with 2.
  for (int32_t i = first < 0 ? 0 : first; i < n; ++i) {
    RecompLauncherCModResource r{};
    if (!p->feature_resource_get(p->context, package_id, feature_id, i, &r)) continue;
    if (!r.required || r.path[0] || is_managed(r)) continue;
    const std::string package = package_id, feature = feature_id, label = field(r.label, sizeof r.label);
    pick_mod_feature_resource(m, package_id, feature_id, &r, [m, package, feature, i, label](const char* path, bool ok) {
      if (ok)
        prompt_missing_mod_resources(m, package.c_str(), feature.c_str(), i + 1);
      else if (!path)
        status(m, "%s not selected. Select it under Files before PLAY.", label);
    });
    // The completion carries the walk on; looping further would request a second picker at once.
    return;
  }
}

void mod_feature_toggle(LauncherModel* m, const RecompLauncherCModFeature* f, bool enable) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  if (!m || !f) return;
  // The provider's switch comes last in the chain, so a locked list or hidden feature is turned
  // down before the provider is asked to change anything.
  if (!p || !p->feature_enable || !launcher_can_edit_mods(m) || !mod_feature_visible(p, f) ||
      !p->feature_enable(p->context, f->package_id, f->feature_id, enable ? 1 : 0)) {
    launcher_note_mod_error(m);
  } else {
    launcher_note_mod_result(m, true);
    if (enable) prompt_missing_mod_resources(m, f->package_id, f->feature_id, 0);
  }
  mod_recheck_bios(m);
}

void draw_quick_mods(LauncherModel* m) {
  qvx_section_heading("Quick Mods");
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  if (!p || !p->feature_count || !p->feature_get || !p->feature_enable) return;
  std::vector<RecompLauncherCModFeature> list;
  const int32_t n = p->feature_count(p->context);
  for (int32_t i = 0; i < n; ++i) {
    RecompLauncherCModFeature f{};
    if (p->feature_get(p->context, i, &f) && f.quick_mods && !mod_builtin_psx_package(f.package_id) &&
        mod_feature_visible(p, &f))
      list.push_back(f);
  }
  mod_sort_features(list);
  ImGui::BeginDisabled(!launcher_can_edit_mods(m));
  ImGui::BeginChild("##quick_mod_list", ImVec2(0.0f, 0.0f), ImGuiChildFlags_NavFlattened);
  for (const RecompLauncherCModFeature& f : list) {
    // The checkboxes share one label, so package and feature id together tell them apart to ImGui.
    ImGui::PushID(f.package_id);
    ImGui::PushID(f.feature_id);
    bool on = f.enabled != 0;
    bool toggled = ImGui::Checkbox("##enabled", &on);
    bool hovered = ImGui::IsItemHovered();
    ImGui::SameLine();
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text_or_empty(f.feature_name));
    ImGui::PopTextWrapPos();
    // The name acts as part of the checkbox. When it is clicked the box itself was not, so on
    // still holds the stored state and is flipped here.
    if (ImGui::IsItemClicked()) {
      on = !on;
      toggled = true;
    }
    hovered = hovered || ImGui::IsItemHovered();
    if (toggled) mod_feature_toggle(m, &f, on);
    if (hovered) {
      if (f.needs_attention)
        ImGui::SetTooltip("%s", text_or_empty(f.status));
      else if (m->status_line[0])
        ImGui::SetTooltip("%s", m->status_line);
    }
    ImGui::PopID();
    ImGui::PopID();
  }
  ImGui::EndChild();
  ImGui::EndDisabled();
}
