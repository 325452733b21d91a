/*
 * Draws option records as ImGui controls and passes a changed value to the mod provider. A row
 * copies the record's text into a local buffer, the control for its kind edits that buffer, and a
 * true result sends the buffer to feature_set_option. Text options with a registered file filter
 * take a second path: qvx_mod_text_browse stores typed text and the picked path itself, possibly
 * after the row has returned. The group and add-on functions fetch the records by index and call
 * the row function for those that match. What is being typed is kept in g_text_edit from one frame
 * to the next.
 */
#include "launcher/pages/mods/mod_option_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/model/gate.h"
#include "launcher/pages/mods/mod_binding_editor.h"
#include "launcher/pages/mods/mod_helpers.h"
#include "launcher/pages/mods/mod_options.h"
#include "launcher/pages/mods/mod_resources.h"
#include "launcher/pages/parts/setting_rows.h"
#include "launcher/shell/backend_run.h"
#include "mods/option_overrides.h"
#include "launcher/ui/widgets.h"

namespace {

// The record's character arrays have a fixed size; strnlen stops at that size, so a value that
// fills its array without a terminator is still read within bounds.
std::string field(const char* f, size_t size) { return std::string(f, strnlen(f, size)); }
// Takes the bound from sizeof, so name must be a real array member; with a pointer the bound would
// be the size of the pointer.
#define FIELD(rec, name) field((rec).name, sizeof (rec).name)

// The one text field being edited: its id and what is typed in it.
struct TextEdit {
  // Zero means that no field is being edited.
  ImGuiID id = 0;
  char buffer[128] = {};
};
TextEdit g_text_edit;

// rfind with position 0 can match at the start only, so the rest of the string is not searched.
bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The choice's preview: the label (or value) of the current choice, else
// the raw value.
std::string choice_preview(const RecompLauncherCModProvider* p, const RecompLauncherCModFeature* f,
                           const RecompLauncherCModOption* o, const std::string& value) {
  // Without the choice callback no label can be looked up. Otherwise the first choice whose value
  // equals the current one decides: value "2" with a choice labelled "High" shows "High", while a
  // value that no choice has, such as "7", shows as "7".
  if (!p->feature_choice_get) return value;
  for (uint32_t i = 0; i < o->choice_count; ++i) {
    RecompLauncherCModChoice c{};
    if (!p->feature_choice_get(p->context, f->package_id, f->feature_id, o->id, (int32_t)i, &c)) continue;
    if (FIELD(c, value) == value) return c.label[0] ? FIELD(c, label) : FIELD(c, value);
  }
  return value;
}

bool draw_choice(const RecompLauncherCModProvider* p, const RecompLauncherCModFeature* f,
                 const RecompLauncherCModOption* o, char* buffer, size_t size) {
  mod_option_label(o->label);
  const std::string value = buffer;
  // The lambda captures by reference, which holds because the combo calls it before draw_choice
  // returns. A missing callback reads as "no such choice", so the list opens without entries.
  const ModChoiceGet get = [&](int32_t i, RecompLauncherCModChoice* c) {
    return p->feature_choice_get && p->feature_choice_get(p->context, f->package_id, f->feature_id, o->id, i, c);
  };
  return draw_mod_choice_combo(choice_preview(p, f, o, value).c_str(), o->choice_count, get, buffer, size);
}

// The one option that asks for the audio buffer slider. Package, feature and option id must match
// together, and draw_mod_number_option still checks the range and step before it uses that slider.
bool is_low_latency_target(const RecompLauncherCModFeature* f, const RecompLauncherCModOption* o) {
  return FIELD(*f, package_id) == "psx.audio.low-latency" && FIELD(*f, feature_id) == "low-latency-audio" &&
         FIELD(*o, id) == "target_ms";
}

// An option that is set, differs from the feature's group and its name,
// heads its own sub-group.
bool in_subgroup(const RecompLauncherCModFeature& f, const RecompLauncherCModOption& o) {
  return mod_option_has_own_heading(&f, &o);
}

}  // namespace

// Returns MOD_TEXT_ bits, so one frame can report an edit and a button press together. The id
// depends on the caller's id scope: two fields in one scope would share "##text" and be taken for
// the same edit.
int draw_mod_text_field(const char* current, char* out, size_t capacity, bool with_buttons) {
  const ImGuiID id = ImGui::GetID("##text");
  // A field whose id is not the stored one is refilled from current in each frame, so a value
  // changed elsewhere or by "Clear" appears in it.
  if (g_text_edit.id != id) std::snprintf(g_text_edit.buffer, sizeof g_text_edit.buffer, "%s", text_or_empty(current));
  const ImGuiStyle& style = ImGui::GetStyle();
  // The width of both buttons: their two texts, a left and a right padding for each (hence 4), and
  // the gap between them.
  const float buttons = ImGui::CalcTextSize("Browse").x + ImGui::CalcTextSize("Clear").x +
                        4.0f * style.FramePadding.x + style.ItemSpacing.x;
  const float avail = ImGui::GetContentRegionAvail().x;
  // The buttons share the field's line only when at least 96 pixels are left for the text. With
  // buttons of 120 and a spacing of 8 that takes 224; at 300 the text gets 300 - 128 = 172.
  const bool fits = avail >= buttons + 96.0f + style.ItemSpacing.x;
  if (with_buttons) {
    float width = fits ? avail - (style.ItemSpacing.x + buttons) : avail;
    // CalcItemWidth returns the width that mod_option_label has set for the next item, so that
    // width stays the upper limit here.
    width = std::min(width, ImGui::CalcItemWidth());
    ImGui::SetNextItemWidth(width < 1.0f ? 1.0f : width);
  }
  int result = 0;
  ImGui::InputText("##text", g_text_edit.buffer, sizeof g_text_edit.buffer);
  // Claimed after InputText, so the buffer was still refilled in this frame and the edit starts
  // from the current value.
  if (ImGui::IsItemActivated()) g_text_edit.id = id;
  // The text must be copied out before the id is released below: from the next frame on, the
  // buffer is refilled from current.
  if (ImGui::IsItemDeactivatedAfterEdit() && out && capacity > 0) {
    std::snprintf(out, capacity, "%s", g_text_edit.buffer);
    result |= MOD_TEXT_CHANGED;
  }
  // The id is compared because another field drawn earlier in this frame may already have claimed
  // it; clearing it then would drop the new edit.
  if (ImGui::IsItemDeactivated() && g_text_edit.id == id) g_text_edit.id = 0;
  if (!with_buttons) return result;
  if (fits) ImGui::SameLine();
  if (ImGui::Button("Browse")) result |= MOD_TEXT_BROWSE;
  // When even the two buttons do not fit side by side, "Clear" goes below "Browse".
  if (avail >= buttons) ImGui::SameLine();
  if (ImGui::Button("Clear")) {
    // Only the caller's text is emptied. The field itself follows once the provider returns the
    // new value.
    if (out && capacity > 0) out[0] = 0;
    result |= MOD_TEXT_CHANGED;
  }
  return result;
}

// Returns false when the option has no override entry, otherwise true, whether or not anything was
// stored; the outcome of each store goes to report.
bool qvx_mod_text_browse(const RecompLauncherCModProvider* p, const char* package_id, const char* feature_id,
                         const char* option_id, const char* title, const ModTextPicker& picker,
                         const ModTextReport& report, const char* typed) {
  ModOptionOverride filter{};
  if (!mod_option_override_get(p, package_id, feature_id, option_id, &filter)) return false;
  if (!package_id || !option_id) return false;
  std::vector<std::string> patterns;
  // Eight is the upper limit whatever pattern_count says.
  for (uint32_t i = 0; i < filter.pattern_count && i < 8; ++i)
    patterns.push_back(field(filter.patterns[i], sizeof filter.patterns[i]));
  // The picker may call back after this function has returned, so the ids are copied into strings
  // that the callback owns. The provider is captured as a plain pointer and has to outlive the
  // callback. A null feature_id, as passed for package-level options, becomes an empty string.
  const std::string package = package_id, feature = feature_id ? feature_id : "", option = option_id;
  if (typed && report) report(mod_provider_set_option(p, package.c_str(), feature.c_str(), option.c_str(), typed) != 0);
  if (picker)
    picker(title, std::move(patterns), field(filter.filter_label, sizeof filter.filter_label).c_str(),
           [p, package, feature, option, report](const char* path) {
             // A cancelled picker gives no path; the stored value stays as it is and nothing is
             // reported.
             if (!path || !path[0]) return;
             const bool stored = mod_provider_set_option(p, package.c_str(), feature.c_str(), option.c_str(), path) != 0;
             if (report) report(stored);
           });
  return true;
}

bool draw_mod_text_option(LauncherModel* m, const char* package_id, const char* feature_id,
                          const RecompLauncherCModOption* o, char* out, size_t capacity) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  mod_option_label(o->label);
  // A null output only asks whether the option has an override entry; the filter itself is read
  // later, in qvx_mod_text_browse.
  const bool with_buttons = mod_option_override_get(p, package_id, feature_id, o->id, nullptr) != 0;
  const int r = draw_mod_text_field(o->value, out, capacity, with_buttons);
  if (!(r & MOD_TEXT_BROWSE)) return (r & MOD_TEXT_CHANGED) != 0;
  // Both callbacks keep the raw model pointer, so the model has to outlive an open picker.
  ModTextPicker picker = [m](const char* title, std::vector<std::string> patterns, const char* label,
                             std::function<void(const char*)> on_path) {
    request_open_file_picker(m, title, std::move(patterns), label, std::move(on_path));
  };
  ModTextReport report = [m](bool stored) {
    launcher_note_mod_result(m, stored);
    if (stored) mod_recheck_bios(m);
  };
  // Text typed in this same frame is passed along, so it is stored before the picker opens and is
  // kept if the user cancels.
  qvx_mod_text_browse(p, package_id, feature_id, o->id, field(o->label, sizeof o->label).c_str(), picker, report,
                      (r & MOD_TEXT_CHANGED) ? out : nullptr);
  // False even when text was typed: that text has been handed to qvx_mod_text_browse, and true
  // would make the row store it a second time.
  return false;
}

bool draw_mod_choice_combo(const char* preview, uint32_t count, const ModChoiceGet& get, char* buffer, size_t size) {
  // A copy, because a pick overwrites buffer inside the loop while later entries are still
  // compared with the old value.
  const std::string value = buffer;
  bool changed = false;
  if (!ImGui::BeginCombo("##choice", preview)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    RecompLauncherCModChoice c{};
    // A choice the provider cannot give is left out and the loop goes on, so the index is not the
    // same as the visible position.
    if (!get((int32_t)i, &c)) continue;
    // The index as id keeps two choices with the same label apart.
    ImGui::PushID((int)i);
    const bool selected = FIELD(c, value) == value;
    if (qvx_combo_item(text_or_empty(c.label[0] ? c.label : c.value), selected)) {
      std::snprintf(buffer, size, "%s", FIELD(c, value).c_str());
      changed = true;
    }
    // Opens the list with the current choice in view and focused.
    if (selected) ImGui::SetItemDefaultFocus();
    ImGui::PopID();
  }
  ImGui::EndCombo();
  return changed;
}

// Does nothing without a provider, feature or option. The buffer limits a value to 127 characters
// plus the terminator.
void draw_mod_option_row(LauncherModel* m, const RecompLauncherCModFeature* f, const RecompLauncherCModOption* o) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  if (!p || !f || !o) return;
  ImGui::PushID(o->id);
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%s", field(o->value, sizeof o->value).c_str());
  const bool disabled = o->disabled != 0;
  if (disabled) ImGui::BeginDisabled();
  bool changed = false;
  // Kinds 0, 1, 3 and 4 have a control of their own; every other kind, 2 included, is edited as a
  // number.
  switch (o->kind) {
    case 0: {
      // Only the exact text "true" counts as on, so "1" or an empty value shows as unchecked.
      bool on = std::strcmp(buffer, "true") == 0;
      bool toggled;
      // The grouped layout draws the label separately, so the check box itself gets a hidden "##"
      // label.
      if (settings_grouped_layout) {
        qvx_setting_label(text_or_empty(o->label), current_theme(), ImGui::GetFrameHeight());
        toggled = ImGui::Checkbox("##boolean", &on);
      } else {
        toggled = ImGui::Checkbox(text_or_empty(o->label), &on);
      }
      if (toggled) {
        std::snprintf(buffer, sizeof buffer, "%s", on ? "true" : "false");
        changed = true;
      }
      break;
    }
    case 1:
      changed = draw_choice(p, f, o, buffer, sizeof buffer);
      break;
    case 3:
      changed = draw_mod_text_option(m, f->package_id, f->feature_id, o, buffer, sizeof buffer);
      break;
    case 4:
      changed = qvx_mod_binding_editor(o, buffer, sizeof buffer);
      break;
    default:
      changed = draw_mod_number_option(o, buffer, sizeof buffer, is_low_latency_target(f, o));
      break;
  }
  // Tests the item drawn last. Disabled rows are included, so their description can still be read.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) qvx_option_tooltip(o);
  if (disabled) {
    ImGui::EndDisabled();
  } else if (changed) {
    if (p->feature_set_option)
      launcher_note_mod_result(m, p->feature_set_option(p->context, f->package_id, f->feature_id, o->id, buffer) != 0);
    mod_recheck_bios(m);
  }
  ImGui::PopID();
}

// The tests run from special to general and the first match wins. A "video.pgxp_" key is "PGXP
// tuning" while a PGXP feature exists and falls through to "Display" otherwise. "video.dithering"
// passes the prefix tests and ends as "Image"; a key that matches nothing is "Effects".
// draw_psx_runtime_group compares the returned text exactly, so a renamed group must be renamed at
// its callers too.
const char* psx_runtime_settings_group(const LauncherModel* m, const char* feature_id, const char* option_id) {
  const std::string feature = feature_id ? feature_id : "", key = option_id ? option_id : "";
  if (feature == "pgxp") return "PGXP";
  if (starts(key, "video.pgxp_") && mod_has_pgxp_feature(m)) return "PGXP tuning";
  if (starts(key, "audio.")) return "Audio";
  if (starts(key, "controller.")) return "Input";
  if (key == "video.geometry_correction" || key == "video.perspective_texturing") return "Picture";
  if (starts(key, "video.pgxp_")) return "Display";
  if (key == "video.fast_boot" || key == "video.bios_hle" || starts(key, "runtime.") || starts(key, "memcard.") ||
      key == "video.low_latency_input")
    return "System";
  for (const char* image : {"video.fov_scale", "video.texture_lod", "video.anisotropic_filtering",
                            "video.fmv_chroma_smoothing", "video.accurate_blending", "video.dithering"})
    if (key == image) return "Image";
  return "Effects";
}

// With draw false no ImGui call is made here, so a caller can ask whether a group would be empty
// before it draws a heading. The early return comes before the first push, which keeps the pushes
// and pops balanced.
int draw_psx_runtime_group(LauncherModel* m, const char* feature_id, const char* group_label,
                           const char* option_group, bool draw) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  RecompLauncherCModFeature f{};
  if (!p || !p->feature_option_get || !mod_find_feature(m, "psx.runtime.settings", feature_id, &f)) return 0;
  if (draw) {
    // Package and feature ids form the scope, so equal option ids in two features do not collide.
    ImGui::PushID(f.package_id);
    ImGui::PushID(f.feature_id);
    ImGui::BeginDisabled(!launcher_can_edit_mods(m));
  }
  int count = 0;
  for (uint32_t i = 0; i < f.option_count; ++i) {
    RecompLauncherCModOption o{};
    if (!p->feature_option_get(p->context, f.package_id, f.feature_id, (int32_t)i, &o)) continue;
    // Two separate modes. Without option_group, options under their own heading are skipped and
    // the rest are filtered by settings group; with it, only that sub-group is kept and
    // group_label is ignored.
    if (!option_group) {
      if (in_subgroup(f, o)) continue;
      if (std::strcmp(psx_runtime_settings_group(m, f.feature_id, o.id), text_or_empty(group_label)) != 0) continue;
    } else if (!in_subgroup(f, o) || FIELD(o, group) != option_group) {
      continue;
    }
    ++count;
    if (draw) draw_mod_option_row(m, &f, &o);
  }
  if (draw) {
    ImGui::EndDisabled();
    ImGui::PopID();
    ImGui::PopID();
  }
  return count;
}

// The names fit the option_group argument of draw_psx_runtime_group, which applies the same
// in_subgroup test.
std::vector<std::string> collect_runtime_option_groups(const LauncherModel* m, const char* feature_id) {
  std::vector<std::string> groups;
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  RecompLauncherCModFeature f{};
  if (!p || !p->feature_option_get || !mod_find_feature(m, "psx.runtime.settings", feature_id, &f)) return groups;
  for (uint32_t i = 0; i < f.option_count; ++i) {
    RecompLauncherCModOption o{};
    if (!p->feature_option_get(p->context, f.package_id, f.feature_id, (int32_t)i, &o) || !in_subgroup(f, o)) continue;
    const std::string g = FIELD(o, group);
    if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
  }
  return groups;
}

// The null option_group leaves out options with a heading of their own; they need a separate call
// for each sub-group.
void draw_psx_runtime_section(LauncherModel* m, const char* feature_id, const char* group_label) {
  draw_psx_runtime_group(m, feature_id, group_label, nullptr, true);
}

void draw_mod_addon_feature(LauncherModel* m, const char* package_id) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  if (!p || !p->feature_count || !p->feature_get || !p->feature_option_get || !package_id) return;
  const int32_t n = p->feature_count(p->context);
  // This package only gets a different label and an extra tooltip; its options go through the same
  // rows.
  const bool pgxp = std::strcmp(package_id, "psx.enhancement.pgxp") == 0;
  for (int32_t i = 0; i < n; ++i) {
    RecompLauncherCModFeature f{};
    if (!p->feature_get(p->context, i, &f) || FIELD(f, package_id) != package_id) continue;
    // Pushed before the header, so the matching pops stand outside its block and also run when it
    // is collapsed.
    ImGui::PushID(f.package_id);
    ImGui::PushID(f.feature_id);
    if (ImGui::CollapsingHeader(text_or_empty(f.feature_name), ImGuiTreeNodeFlags_DefaultOpen)) {
      ImGui::BeginDisabled(!launcher_can_edit_mods(m));
      qvx_setting_label(pgxp ? "CPU/culling add-on" : "Enabled", current_theme(), ImGui::GetFrameHeight());
      bool on = f.enabled != 0;
      if (ImGui::Checkbox("##enabled", &on)) mod_feature_toggle(m, &f, on);
      if (pgxp && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("The visual vertex and texture corrections work independently. This add-on also enables "
                          "its saved CPU propagation and precise-culling options. Precise culling can change game "
                          "math.");
      // Nested in the disable above. An inner BeginDisabled(false) cannot enable what the outer
      // one disabled, so options are editable only when mods can be edited and the feature is on.
      ImGui::BeginDisabled(!f.enabled);
      for (uint32_t k = 0; k < f.option_count; ++k) {
        RecompLauncherCModOption o{};
        if (p->feature_option_get(p->context, f.package_id, f.feature_id, (int32_t)k, &o)) draw_mod_option_row(m, &f, &o);
      }
      ImGui::EndDisabled();
      ImGui::EndDisabled();
      if (f.status[0] && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", field(f.status, sizeof f.status).c_str());
    }
    ImGui::PopID();
    ImGui::PopID();
  }
}
