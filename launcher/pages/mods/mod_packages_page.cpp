// The "Installed packages" page: install a package from a file, search the
// installed ones, read one's details, switch it, pick an installed version
// (rollback), remove it, and edit its package-level options. The page keeps
// no state besides the model's search text and selected index.
#include "launcher/pages/mods/mod_packages_page.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "imgui.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/pages/completions.h"
#include "launcher/pages/mods/mod_binding_editor.h"
#include "launcher/pages/mods/mod_helpers.h"
#include "launcher/pages/mods/mod_option_rows.h"
#include "launcher/pages/mods/mod_options.h"
#include "launcher/pages/mods/mod_helpers_draw.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/text_helpers.h"
#include "mods/option_overrides.h"
#include "launcher/ui/widgets.h"

namespace {

std::string field(const char* f, size_t size) { return std::string(f, strnlen(f, size)); }
#define FIELD(rec, name) field((rec).name, sizeof (rec).name)

// Built-in PlayStation packages and packages without a visible feature are left out. The list and
// the detail pane both apply this test, so a hidden package cannot be configured by its index.
bool listed(const RecompLauncherCModProvider* p, const RecompLauncherCModPackage& pkg) {
  return !mod_builtin_psx_package(pkg.id) && mod_package_has_visible_feature(p, pkg.id);
}

// Selection is kept as the provider's index, not as the row number, so hidden and filtered
// packages leave gaps in the indexes.
void draw_list(LauncherModel* m, const RecompLauncherCModProvider* p, const LauncherTheme* t, bool feature_mode) {
  const int32_t n = p->package_count(p->context);
  int first = -1, drawn = 0;
  bool selected_seen = false;
  for (int32_t i = 0; i < n; ++i) {
    RecompLauncherCModPackage pkg{};
    if (!p->package_get(p->context, i, &pkg) || !listed(p, pkg)) continue;
    // first and selected_seen are updated before the search test, so typing a search does not move
    // the selection even when the selected package is filtered out.
    if (first < 0) first = i;
    selected_seen = selected_seen || i == m->mods_selected_package;
    if (!mod_package_matches_search(m->mods_search, &pkg)) continue;
    char text[196];
    if (feature_mode)
      std::snprintf(text, sizeof text, "%s\n%s", FIELD(pkg, name).c_str(), FIELD(pkg, version).c_str());
    else
      std::snprintf(text, sizeof text, "%s\n%s  %s", FIELD(pkg, name).c_str(), FIELD(pkg, version).c_str(),
                    pkg.any_enabled ? "[enabled]" : "[disabled]");
    ImGui::PushID(i);
    // The two-line text needs the fixed height of 52. The index pushed above keeps rows with
    // identical text apart.
    if (ImGui::Selectable(text, i == m->mods_selected_package, 0, ImVec2(0.0f, 52.0f))) m->mods_selected_package = i;
    if (pkg.needs_attention) mod_coloured_text(t->warn, FIELD(pkg, status).c_str(), true);
    ImGui::PopID();
    ++drawn;
  }
  if (drawn == 0) mod_coloured_text(t->text_muted, "No matching packages.", false);
  // Repairs a selection that is out of range or points to an unlisted package. With index 0
  // hidden, 1 and 2 listed and 0 selected, it becomes 1. An empty list leaves it unchanged.
  if (!selected_seen && first >= 0) m->mods_selected_package = first;
}

// Has to be called on each frame in the id scope where draw_detail calls OpenPopup; in another
// scope the popup would not be found.
void draw_remove_popup(LauncherModel* m, const RecompLauncherCModProvider* p, const RecompLauncherCModPackage& pkg) {
  if (!ImGui::BeginPopupModal("Remove mod package?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30.0f);
  ImGui::Text("Remove %s %s from this installation?", FIELD(pkg, name).c_str(), FIELD(pkg, version).c_str());
  ImGui::PopTextWrapPos();
  if (mod_remove_buttons()) {
    // Id and version together name what is removed. A provider without a remove function is
    // reported as a failure.
    const bool removed = p->remove && p->remove(p->context, pkg.id, pkg.version);
    launcher_note_mod_result(m, removed);
    // Later packages move down by one index, so the selection steps back to the previous one. Zero
    // stays zero, and draw_list corrects it on the next frame if needed.
    if (removed && m->mods_selected_package > 0) --m->mods_selected_package;
  }
  ImGui::EndPopup();
}

// The package-level counterpart of the feature choice: the lookup goes by package and option id,
// without a feature id.
bool draw_package_choice(const RecompLauncherCModProvider* p, const RecompLauncherCModPackage& pkg,
                         const RecompLauncherCModOption& o, char* buffer, size_t size) {
  mod_option_label(o.label);
  const std::string value = buffer;
  // The raw value is shown unless a choice with that value is found and has a label.
  std::string preview = value;
  RecompLauncherCModChoice c{};
  for (uint32_t i = 0; p->package_option_choice_get && i < o.choice_count; ++i)
    if (p->package_option_choice_get(p->context, pkg.id, o.id, (int32_t)i, &c) && FIELD(c, value) == value) {
      preview = c.label[0] ? FIELD(c, label) : value;
      break;
    }
  const ModChoiceGet get = [&](int32_t i, RecompLauncherCModChoice* choice) {
    return p->package_option_choice_get && p->package_option_choice_get(p->context, pkg.id, o.id, i, choice);
  };
  return draw_mod_choice_combo(preview.c_str(), o.choice_count, get, buffer, size);
}

// Options are drawn in the provider's order and are not sorted by group.
void draw_package_options(LauncherModel* m, const RecompLauncherCModProvider* p, const LauncherTheme* t,
                          const RecompLauncherCModPackage& pkg) {
  if (!p->package_option_get) return;
  std::string previous_group;
  for (int32_t i = 0; i < pkg.option_count; ++i) {
    RecompLauncherCModOption o{};
    if (!p->package_option_get(p->context, pkg.id, i, &o)) continue;
    if (m->mods_search[0]) {
      // Reuses the package search for a single option. The copy gets the option's label as its
      // name, and its description and group joined as its description: "Sets level" in group
      // "Sound" becomes "Sets level Sound". The other fields remain the package's.
      RecompLauncherCModPackage probe = pkg;
      std::snprintf(probe.name, sizeof probe.name, "%s", FIELD(o, label).c_str());
      std::snprintf(probe.description, sizeof probe.description, "%s %s", FIELD(o, description).c_str(),
                    FIELD(o, group).c_str());
      if (!mod_package_matches_search(m->mods_search, &probe)) continue;
    }
    const std::string group = FIELD(o, group);
    // A heading appears when the group differs from that of the last option shown. Groups "", "A",
    // "A", "" give the headings "A" and "General"; leading options without a group get none. The
    // test follows the search filter, so a group without a match leaves no empty heading.
    if (group != previous_group) {
      ImGui::Spacing();
      mod_coloured_text(t->accent, group.empty() ? "General" : group.c_str(), false);
      ImGui::Separator();
      previous_group = group;
    }
    ImGui::PushID(o.id);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s", FIELD(o, value).c_str());
    bool changed = false;
    // The kinds mean the same as in draw_mod_option_row, but a change goes to set_option with the
    // package id.
    if (o.kind == 0) {
      bool on = std::strcmp(buffer, "true") == 0;
      if ((changed = ImGui::Checkbox(text_or_empty(o.label), &on))) std::snprintf(buffer, sizeof buffer, "%s", on ? "true" : "false");
    } else if (o.kind == 1) {
      changed = draw_package_choice(p, pkg, o, buffer, sizeof buffer);
    } else if (o.kind == 3) {
      // The null feature id marks the option as belonging to the package itself.
      changed = draw_mod_text_option(m, pkg.id, nullptr, &o, buffer, sizeof buffer);
    } else if (o.kind == 4) {
      changed = qvx_mod_binding_editor(&o, buffer, sizeof buffer);
    } else {
      changed = draw_mod_number_option(&o, buffer, sizeof buffer, false);
    }
    if (ImGui::IsItemHovered()) qvx_option_tooltip(&o);
    if (changed) {
      // A missing set_option counts as a refused change, so the user still gets a result.
      launcher_note_mod_result(m, p->set_option && p->set_option(p->context, pkg.id, o.id, buffer));
      mod_recheck_bios(m);
    }
    ImGui::PopID();
  }
}

void draw_detail(LauncherModel* m, const RecompLauncherCModProvider* p, const LauncherTheme* t, bool feature_mode) {
  RecompLauncherCModPackage pkg{};
  // The index may be stale, for example when no package is left; a failed read and an unlisted
  // package both show the hint.
  if (!p->package_get(p->context, m->mods_selected_package, &pkg) || !listed(p, pkg)) {
    mod_coloured_text(t->text_muted, "Install or select a package to configure it.", false);
    return;
  }
  mod_coloured_text(t->accent2, FIELD(pkg, name).c_str(), false);
  ImGui::SameLine();
  mod_coloured_text(t->text_muted, FIELD(pkg, version).c_str(), false);
  // The link records are reinterpreted as LauncherAuthorLink, so both types must keep the same
  // layout. The count is capped at RECOMP_MOD_LINKS, whatever the record says.
  if (pkg.author[0])
    draw_mod_authors(FIELD(pkg, author).c_str(), reinterpret_cast<const LauncherAuthorLink*>(pkg.links.items),
                     (int)std::min<uint32_t>(pkg.links.count, RECOMP_MOD_LINKS), t);
  if (pkg.description[0]) {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(FIELD(pkg, description).c_str());
    ImGui::PopTextWrapPos();
  }
  if (pkg.source_url[0]) mod_source_link(FIELD(pkg, source_name), FIELD(pkg, source_url), t);
  if (pkg.license[0]) {
    const std::string license = "License: " + FIELD(pkg, license);
    mod_coloured_text(t->text_muted, license.c_str(), false);
  }
  // Without a Remove button, the status says why (built in, came with the program).
  if (!pkg.removable && !pkg.needs_attention && pkg.status[0])
    mod_coloured_text(t->text_muted, FIELD(pkg, status).c_str(), false);
  ImGui::Spacing();
  // Tells whether a control already stands on this line. SameLine is called only then, because in
  // feature mode there is no "Enabled" box and the first control has to start the line.
  bool line_started = false;
  if (!feature_mode) {
    // The box is checked as soon as any part of the package is enabled; a click switches the
    // package as a whole.
    bool on = pkg.any_enabled != 0;
    if (ImGui::Checkbox("Enabled", &on)) {
      launcher_note_mod_result(m, p->enable && p->enable(p->context, pkg.id, on ? 1 : 0));
      mod_recheck_bios(m);
    }
    line_started = true;
  }
  // The version list needs its three callbacks and at least two installed versions, since with one
  // there is nothing to choose.
  if (p->version_count && p->version_get && p->select && p->version_count(p->context, pkg.id) > 1) {
    if (line_started) ImGui::SameLine();
    line_started = true;
    ImGui::SetNextItemWidth(170.0f);
    if (ImGui::BeginCombo("##mod_version", text_or_empty(pkg.version))) {
      const int32_t n = p->version_count(p->context, pkg.id);
      for (int32_t i = 0; i < n; ++i) {
        RecompLauncherCModVersion v{};
        // An unreadable version is skipped and the others stay selectable.
        if (!p->version_get(p->context, pkg.id, i, &v)) continue;
        ImGui::PushID(i);
        if (qvx_combo_item(text_or_empty(v.version), v.selected != 0))
          launcher_note_mod_result(m, p->select(p->context, pkg.id, v.version) != 0);
        if (v.selected) ImGui::SetItemDefaultFocus();
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Select an installed version (rollback)");
  }
  if (pkg.removable) {
    if (line_started) ImGui::SameLine();
    if (ImGui::Button("Remove")) ImGui::OpenPopup("Remove mod package?");
    // Called whether or not the button was pressed in this frame, because the popup has to be
    // submitted on every frame while it is open.
    draw_remove_popup(m, p, pkg);
  }
  ImGui::Separator();
  // In feature mode the package's own options are not drawn in this pane.
  if (!feature_mode) draw_package_options(m, p, t, pkg);
}

}  // namespace

void draw_mod_packages(LauncherModel* m, const LauncherTheme* t) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  // Draws nothing while the setup wizard is open. After this test package_count and package_get
  // can be called without further checks; the other provider functions are still tested where they
  // are used.
  if (!p || !t || m->setup_wizard_open || !p->package_count || !p->package_get) return;
  // Feature mode needs all three functions. It hides the package's enabled state, its switch and
  // its options.
  const bool feature_mode = p->feature_count && p->feature_get && p->feature_enable;
  // Without an install button the search box starts the line, so SameLine belongs inside this
  // block.
  if (!launcher_system_is_ps2(m) && p->install) {
    const ModArchive a = mod_archive_kind(p);
    if (ImGui::Button(a.button.c_str())) request_mod_install_picker(m, a);
    ImGui::SameLine();
  }
  ImGui::SetNextItemWidth(300.0f);
  ImGui::InputTextWithHint("##mod_search", "Search mods and options...", m->mods_search, sizeof m->mods_search);
  // On a line of its own, wrapped: a refusal names its field, line or
  // limit at the end, which the search box's row leaves no room for.
  if (m->status_line[0]) mod_coloured_text(t->warn, m->status_line, true);
  if (m->mods_note && m->mods_note[0]) {
    // Packages cannot be used in this run: the page says why before the list.
    const std::string note = std::string("Mods are unavailable: ") + m->mods_note;
    mod_coloured_text(t->warn, note.c_str(), true);
  }
  ImGui::Spacing();
  // One height for both panes, so they end on the same line.
  const float h = mod_pane_height();
  ImGui::BeginChild("##mod_list", ImVec2(300.0f, h), ImGuiChildFlags_Borders | ImGuiChildFlags_NavFlattened);
  // The list runs before the details because it may correct the selected index, which draw_detail
  // reads in the same frame.
  draw_list(m, p, t, feature_mode);
  ImGui::EndChild();
  ImGui::SameLine();
  // A width of 0 takes the space left beside the list. EndChild is called whatever BeginChild
  // returns, as ImGui requires for child windows.
  ImGui::BeginChild("##mod_detail", ImVec2(0.0f, h), ImGuiChildFlags_Borders | ImGuiChildFlags_NavFlattened);
  draw_detail(m, p, t, feature_mode);
  ImGui::EndChild();
}
