// The "Features" page: install, "Disable all", search; the listed features
// by group on the left (switch, marks, name); the selected feature's
// detail on the right: its texts and links, its options, the files it
// needs and its validation issues.
#include "launcher/pages/mods/mod_features_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imgui.h"
#include "launcher/content/assets/folder_uri.h"
#include "launcher/content/pickers/picker_helpers.h"
#include "launcher/model/gate.h"
#include "launcher/model/job.h"
#include "launcher/pages/mods/mod_helpers.h"
#include "launcher/pages/mods/mod_helpers_draw.h"
#include "launcher/pages/mods/mod_option_rows.h"
#include "launcher/pages/mods/mod_options.h"
#include "launcher/pages/mods/mod_resources.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/open_url.h"
#include "launcher/ui/text_helpers.h"
#include "mods/option_overrides.h"
#include "launcher/ui/widgets.h"

namespace {

// Provider records hold fixed-size char arrays; the bound lets a completely filled one be read
// without a terminator.
std::string field(const char* f, size_t size) { return std::string(f, strnlen(f, size)); }
// Takes the size from the member itself, so the member must be an array; with a pointer, sizeof
// would give the pointer's size.
#define FIELD(rec, name) field((rec).name, sizeof (rec).name)

// The index is the provider's own and survives filtering and sorting, because the model stores its
// selection as that index and not as a list position.
struct Entry {
  int index;
  RecompLauncherCModFeature record;
};

// Passes null for the result, since just the existence of the sibling matters here.
bool has_feature(const RecompLauncherCModProvider* p, const RecompLauncherCModFeature& f, const char* id) {
  return mod_find_sibling_feature(p, &f, id, nullptr);
}

// Listed: visible, not a built-in PlayStation package, and not the "osd"
// feature that its package's "inputs" feature shows as "Input Display".
bool listed(const RecompLauncherCModProvider* p, const RecompLauncherCModFeature& f) {
  // An "osd" feature without an "inputs" sibling is still listed by itself. With the sibling,
  // draw_detail offers it as a combo on that feature's page.
  if (!mod_feature_visible(p, &f) || mod_builtin_psx_package(f.package_id)) return false;
  return !(FIELD(f, feature_id) == "osd" && has_feature(p, f, "inputs"));
}

void status(LauncherModel* m, const std::string& text) {
  launcher_copy_text(m->status_line, sizeof m->status_line, text.c_str());
}

// Works as all or nothing: the features are fetched first, then turned off one by one, and the
// first refusal turns the earlier ones back on.
void disable_all(LauncherModel* m, const RecompLauncherCModProvider* p) {
  std::vector<RecompLauncherCModFeature> all;
  const int32_t n = p->feature_count(p->context);
  for (int32_t i = 0; i < n; ++i) {
    RecompLauncherCModFeature f{};
    // Nothing has been turned off yet, so a failed fetch needs no undo.
    if (!p->feature_get(p->context, i, &f)) return launcher_note_mod_error(m);
    all.push_back(f);
  }
  // Holds pointers into the vector above, which must not grow from here on.
  std::vector<const RecompLauncherCModFeature*> done;
  for (const RecompLauncherCModFeature& f : all) {
    // Features that are already off are passed over, which also keeps the undo from turning on
    // something the user had off.
    if (mod_builtin_psx_package(f.package_id) || mod_feature_hidden_by_provider(p, &f) || !f.enabled) continue;
    if (p->feature_enable(p->context, f.package_id, f.feature_id, 0)) {
      done.push_back(&f);
      continue;
    }
    // The reason is copied before the undo, whose own provider calls could replace the error text.
    // It is cut to 255 characters.
    const char* why = p->last_error ? p->last_error(p->context) : nullptr;
    const std::string kept = why ? std::string(why).substr(0, 255) : "";
    // Back to what the user had: the features turned off so far go on again.
    for (auto it = done.rbegin(); it != done.rend(); ++it)
      p->feature_enable(p->context, (*it)->package_id, (*it)->feature_id, 1);
    if (kept.empty())
      launcher_note_mod_error(m);
    else
      status(m, kept);
    return;
  }
  // Reached when no feature refused, so the BIOS check sees the final set of enabled features.
  mod_recheck_bios(m);
  status(m, "All mod features disabled. Changes apply on PLAY.");
}

void draw_top_row(LauncherModel* m, const RecompLauncherCModProvider* p, const LauncherTheme* t) {
  // On PS2 the install button is left out and the tooltip and search hint use shorter words.
  const bool ps2 = launcher_system_is_ps2(m);
  if (!ps2 && p->install) {
    const ModArchive a = mod_archive_kind(p);
    if (ImGui::Button(a.button.c_str())) request_mod_install_picker(m, a);
    ImGui::SameLine();
  }
  if (ImGui::Button("Disable all")) disable_all(m, p);
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("%s", ps2 ? "Disable every mod feature" : "Disable every installed mod feature");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(300.0f);
  // Edits the model's own buffer, so the text outlasts the frame and the list built after this row
  // already filters by it.
  ImGui::InputTextWithHint("##mod_search", ps2 ? "Search mods..." : "Search features, groups, packages...",
                           m->mods_search, sizeof m->mods_search);
  if (m->status_line[0]) mod_coloured_text(t->warn, m->status_line, true);
  ImGui::Spacing();
}

// Builds the filtered, sorted list and also repairs the selection. An index past the end moves to
// the last feature, so with 5 features a selection of 7 becomes 4. any_visible tells the callers
// whether a feature is listed at all, whatever the search says.
std::vector<Entry> entries(LauncherModel* m, const RecompLauncherCModProvider* p, bool* any_visible) {
  const int32_t n = p->feature_count(p->context);
  if (n <= 0)
    m->mods_selected_feature = 0;
  else if (m->mods_selected_feature >= n)
    m->mods_selected_feature = n - 1;
  std::vector<Entry> list;
  int first = -1;
  bool selected_visible = false;
  for (int32_t i = 0; i < n; ++i) {
    Entry e{i, {}};
    if (!p->feature_get(p->context, i, &e.record) || !listed(p, e.record)) continue;
    // The first listed feature and the visibility of the selected one are noted before the search
    // filter. A selection that the search merely hides therefore stays, and its detail remains
    // open.
    if (first < 0) first = i;
    selected_visible = selected_visible || i == m->mods_selected_feature;
    if (mod_feature_matches_search(m->mods_search, &e.record)) list.push_back(e);
  }
  // Stable: equal features keep their fetch order.
  std::vector<size_t> order(list.size());
  // The sort moves indexes; the records are then copied once the order is known.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return mod_feature_order_less(list[a].record, list[b].record); });
  std::vector<Entry> sorted;
  for (size_t i : order) sorted.push_back(list[i]);
  *any_visible = first >= 0;
  // A selection that is no longer listed goes to the top of the sorted list. If 1 and 3 are listed
  // and sort as 3, 1, the choice is 3; if the search matches neither, it is 1, the first one
  // fetched.
  if (first >= 0 && !selected_visible) m->mods_selected_feature = sorted.empty() ? first : sorted[0].index;
  return sorted;
}

void draw_entry(LauncherModel* m, const LauncherTheme* t, const Entry& e) {
  const RecompLauncherCModFeature& f = e.record;
  // The check box label is the same in each row, so the package and feature ids make it unique;
  // both are popped at the end.
  ImGui::PushID(f.package_id);
  ImGui::PushID(f.feature_id);
  bool on = f.enabled != 0;
  // The box edits a local copy. The switch itself goes through mod_feature_toggle, and the next
  // fetch brings the provider's state.
  if (ImGui::Checkbox("##enabled", &on)) mod_feature_toggle(m, &f, on);
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("%s %s\n%s%s%s", on ? "Disable" : "Enable", FIELD(f, feature_name).c_str(),
                      FIELD(f, description).c_str(), f.status[0] ? "\n" : "", FIELD(f, status).c_str());
  if (f.needs_attention) {
    ImGui::SameLine();
    mod_coloured_text(t->warn, "!", false);
    if (f.status[0] && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", FIELD(f, status).c_str());
  }
  // Value 1 gives EXP in the warning colour and 2 gives DEV in the second accent; other values get
  // no mark.
  if (f.experimental == 1 || f.experimental == 2) {
    ImGui::SameLine();
    mod_coloured_text(f.experimental == 1 ? t->warn : t->accent2, f.experimental == 1 ? "EXP" : "DEV", false);
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%s\n%s", mod_maturity_badge(f.experimental), mod_maturity_note(f.experimental));
  }
  ImGui::SameLine();
  const std::string package = FIELD(f, package_name), name = FIELD(f, feature_name);
  // The package name goes on a second line unless it is empty or equal to the feature name. The
  // buffer cuts the text at 319 bytes.
  char text[320];
  std::snprintf(text, sizeof text, "%s%s%s", name.c_str(), !package.empty() && package != name ? "\n" : "",
                !package.empty() && package != name ? package.c_str() : "");
  if (ImGui::Selectable(text, e.index == m->mods_selected_feature, 0, ImVec2(0.0f, 44.0f)))
    m->mods_selected_feature = e.index;
  ImGui::PopID();
  ImGui::PopID();
}

void draw_list(LauncherModel* m, const LauncherTheme* t, const std::vector<Entry>& list, bool any_visible) {
  // NavFlattened lets keyboard and gamepad navigation cross between this list and the detail pane
  // beside it.
  ImGui::BeginChild("##mod_feature_list", ImVec2(330.0f, mod_pane_height()),
                    ImGuiChildFlags_Borders | ImGuiChildFlags_NavFlattened);
  // A group is a run of neighbours with the same group text: A, A, B gives one header for entries
  // 0 and 1 and another for entry 2. This relies on the sorted order, as a group split into two
  // runs would get two headers. Each pass moves on by at least one entry, since the first one
  // matches itself.
  size_t i = 0;
  while (i < list.size()) {
    const std::string group = FIELD(list[i].record, group);
    size_t end = i;
    while (end < list.size() && FIELD(list[end].record, group) == group) ++end;
    // The text before "###" is shown but is not part of the header's id, so the pushed group name
    // tells the headers apart. An empty group is shown as "General".
    ImGui::PushID(group.empty() ? "##general" : group.c_str());
    // While a search is active the groups are held open on each frame, so a collapsed one cannot
    // hide a match.
    if (m->mods_search[0]) ImGui::SetNextItemOpen(true);
    const bool open =
        ImGui::CollapsingHeader(group.empty() ? "General###group" : (group + "###group").c_str(),
                                ImGuiTreeNodeFlags_DefaultOpen);
    if (open)
      for (size_t k = i; k < end; ++k) draw_entry(m, t, list[k]);
    ImGui::PopID();
    i = end;
  }
  if (list.empty())
    mod_coloured_text(t->text_muted, any_visible ? "No matching features." : "No mod features installed.", false);
  ImGui::EndChild();
}

// Checks the folder, opens the URI made by that check and reports the outcome in the status line.
// A failed check without an error text leaves the line as it was.
void open_folder(LauncherModel* m, const std::string& folder, const std::string& label) {
  std::string uri, error;
  if (!check_selected_folder(folder.c_str(), uri, error)) {
    if (!error.empty()) status(m, "Could not open folder: " + error);
    return;
  }
  // The URI is the folder check's own: the one address opened unchecked.
  const std::string failed = launcher_open_folder(uri.c_str());
  if (failed.empty()) {
    status(m, label + " opened.");
    return;
  }
  // The path, so that the user can open it by hand.
  std::error_code ec;
  // The error_code form does not throw; if the path cannot be made absolute, the folder is shown
  // as given.
  const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  status(m, "Could not open folder: " + failed + ". The folder is " + (ec ? folder : absolute.string()));
}

// Draws one file or folder that a feature needs: its label, accepted types, state and path, then
// the buttons to choose, clear or open it. Button labels repeat between resources, so the resource
// id scopes them.
void draw_resource(LauncherModel* m, const RecompLauncherCModProvider* p, const LauncherTheme* t,
                   const RecompLauncherCModFeature& f, const RecompLauncherCModResource& r) {
  const std::string kind = FIELD(r, format), label = FIELD(r, label), path = FIELD(r, path),
                    purpose = FIELD(r, file_description), status_text = FIELD(r, status);
  // A texture pack is recognised by its description text. It changes the ready colour and the
  // button label.
  const bool folder = mod_resource_is_folder(&r), texture_pack = purpose == "HD texture pack";
  ImGui::PushID(r.id);
  if (r.required)
    ImGui::TextUnformatted(label.c_str());
  else
    ImGui::Text("%s %s", label.c_str(), "(optional)");
  if (r.description[0]) mod_coloured_text(t->text, FIELD(r, description).c_str(), true);
  if (!folder) {
    const std::vector<std::string> patterns = mod_resource_patterns(FIELD(r, file_patterns).c_str());
    // These pointers refer to the strings in patterns, which must stay alive and unchanged until
    // the filters are described.
    std::vector<const char*> list;
    for (const std::string& s : patterns) list.push_back(s.c_str());
    char described[512];
    describe_file_filters(list.data(), (int)list.size(), described, sizeof described);
    const std::string types = std::string("File types: ") + described;
    mod_coloured_text(t->text, types.c_str(), true);
  }
  // The order of the tests decides the colour. Ready comes first, then a "Not installed" status
  // stays muted even for a required resource. After that a required resource, or one with a path
  // that is not ready, gets the warning colour.
  ThemeRgba colour = t->text_muted;
  if (r.ready)
    colour = texture_pack ? ThemeRgba{0.25f, 0.8f, 0.35f, 1.0f} : t->accent2;
  else if (status_text.rfind("Not installed", 0) == 0 || status_text.rfind("No texture pack installed", 0) == 0)
    colour = t->text_muted;
  else if (r.required || !path.empty())
    colour = t->warn;
  mod_coloured_text(colour, status_text.empty() ? "Not selected" : status_text.c_str(), true);
  if (!path.empty()) {
    mod_coloured_text(t->text_muted, path_basename(path.c_str()), false);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", path.c_str());
  }
  const char* button = texture_pack ? "Select Texture Pack Folder"
                       : folder     ? (path.empty() ? "Select folder" : "Change folder")
                                    : (path.empty() ? "Select file" : "Change file");
  if (ImGui::Button(button)) pick_mod_feature_resource(m, f.package_id, f.feature_id, &r, nullptr);
  if (kind == "file-or-directory") {
    ImGui::SameLine();
    if (ImGui::Button("Select folder")) {
      // The second button asks for a folder by handing the picker a copy whose format is
      // "directory"; the record itself keeps "file-or-directory".
      RecompLauncherCModResource as_folder = r;
      std::snprintf(as_folder.format, sizeof as_folder.format, "%s", "directory");
      pick_mod_feature_resource(m, f.package_id, f.feature_id, &as_folder, nullptr);
    }
  }
  // Clearing is for optional resources with a path, and needs a provider that can store one: it
  // stores an empty path.
  if (!r.required && !path.empty() && p->feature_resource_set_path) {
    ImGui::SameLine();
    if (ImGui::Button("Clear selection")) {
      if (p->feature_resource_set_path(p->context, f.package_id, f.feature_id, r.id, ""))
        status(m, label + " selection cleared. Changes apply on PLAY.");
      else
        launcher_note_mod_error(m);
    }
  }
  if (folder && !path.empty()) {
    ImGui::SameLine();
    if (ImGui::Button("Open folder")) open_folder(m, path, label);
  }
  ImGui::Spacing();
  ImGui::PopID();
}

// Fetches the record by the model's selection and not from the list, so a row clicked earlier in
// this frame shows at once. The listed test is repeated because the selection may point to a
// feature that is not shown.
void draw_detail(LauncherModel* m, const RecompLauncherCModProvider* p, const LauncherTheme* t, bool any_visible) {
  RecompLauncherCModFeature f{};
  if (!any_visible || !p->feature_get(p->context, m->mods_selected_feature, &f) || !listed(p, f)) {
    mod_coloured_text(t->text_muted, "Install or select a feature to configure it.", false);
    return;
  }
  // The detail pane is narrow in a small window: its title lines wrap.
  mod_coloured_text(t->accent2, FIELD(f, feature_name).c_str(), true);
  // The provider may have no such function, so the check box needs both it and the model's offer
  // of Quick Mods.
  const RecompModFeatureSetQuickFn set_quick = mod_provider_feature_set_quick(p);
  if (m->quick_mods_offered && set_quick) {
    bool quick = f.quick_mods != 0;
    if (ImGui::Checkbox("Show in Quick Mods", &quick))
      launcher_note_mod_result(m, set_quick(p->context, f.package_id, f.feature_id, quick ? 1 : 0) != 0);
  }
  if (const char* badge = mod_maturity_badge(f.experimental)) {
    ImGui::SameLine();
    mod_coloured_text(f.experimental == 1 ? t->warn : t->accent2, badge, true);
  }
  if (f.group[0]) {
    ImGui::SameLine();
    mod_coloured_text(t->text_muted, FIELD(f, group).c_str(), true);
  }
  mod_coloured_text(t->text_muted, mod_feature_origin_line(f).c_str(), true);
  // The count is capped at the size of the links array, so a larger number in the record is not
  // followed past its end. The cast needs both link types to have the same layout.
  if (f.author[0])
    draw_mod_authors(FIELD(f, author).c_str(), reinterpret_cast<const LauncherAuthorLink*>(f.links.items),
                     (int)std::min<uint32_t>(f.links.count, RECOMP_MOD_LINKS), t);
  if (f.source_url[0]) mod_source_link(FIELD(f, source_name), FIELD(f, source_url), t);
  if (const char* note = mod_maturity_note(f.experimental)) {
    mod_coloured_text(f.experimental == 1 ? t->warn : t->accent2, note, true);
    ImGui::Spacing();
  }
  if (f.description[0]) mod_coloured_text(t->text, FIELD(f, description).c_str(), true);
  ImGui::Spacing();
  // The bindings button appears once the feature is enabled; until then the text tells the user to
  // enable it first. It opens the controller page of player 0.
  if (f.camera_controls) {
    ImGui::Separator();
    ImGui::Spacing();
    mod_coloured_text(t->accent, "3D camera controls", false);
    mod_coloured_text(t->text,
                      f.enabled ? "This mod adds live camera input. Review the current right-stick and keyboard "
                                  "bindings before playing."
                                : "Enable this feature to expose its camera bindings on the Controller page.",
                      true);
    if (f.enabled && ImGui::Button("Review Camera Bindings")) launcher_open_player_controller(m, 0);
    ImGui::Spacing();
  }
  // The "osd" sibling is left out of the list, so this is where the user switches it. The toggle
  // gets the sibling's record, not that of the selected feature.
  RecompLauncherCModFeature osd{};
  if (FIELD(f, feature_id) == "inputs" && mod_find_sibling_feature(p, &f, "osd", &osd)) {
    ImGui::Spacing();
    ImGui::TextUnformatted("Input Display");
    ImGui::SetNextItemWidth(220.0f);
    if (ImGui::BeginCombo("##input_display", osd.enabled ? "On" : "Off")) {
      for (int on = 0; on < 2; ++on)
        if (qvx_combo_item(on ? "On" : "Off", (osd.enabled != 0) == (on != 0))) mod_feature_toggle(m, &osd, on != 0);
      ImGui::EndCombo();
    }
    if (ImGui::IsItemHovered() && osd.description[0]) ImGui::SetTooltip("%s", FIELD(osd, description).c_str());
  }
  // Option rows need both callbacks, one to read a value and one to store it.
  if (p->feature_option_get && p->feature_set_option && f.option_count > 0) {
    ImGui::Spacing();
    ImGui::Separator();
    std::string previous;
    for (uint32_t i = 0; i < f.option_count; ++i) {
      RecompLauncherCModOption o{};
      if (!p->feature_option_get(p->context, f.package_id, f.feature_id, (int32_t)i, &o)) continue;
      const std::string group = FIELD(o, group);
      // A heading is drawn whenever the group differs from the option before, in the provider's
      // order, so A, B, A gives three headings. The test for 0 is needed because the previous name
      // starts empty and would equal an empty first group.
      if (i == 0 || group != previous) {
        ImGui::Spacing();
        mod_coloured_text(t->accent, group.empty() ? "Configuration" : group.c_str(), false);
        ImGui::Separator();
      }
      previous = group;
      draw_mod_option_row(m, &f, &o);
    }
  }
  // Files are listed when the provider can take a choice, either by storing a path or by
  // importing.
  const bool can_store = p->feature_resource_set_path || p->further[LAUNCHER_PROVIDER_RESOURCE_IMPORT];
  const int32_t resources =
      p->feature_resource_count && p->feature_resource_get && can_store
          ? p->feature_resource_count(p->context, f.package_id, f.feature_id)
          : 0;
  if (resources > 0) {
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    mod_coloured_text(t->accent, "Files", false);
    for (int32_t i = 0; i < resources; ++i) {
      RecompLauncherCModResource r{};
      if (!p->feature_resource_get(p->context, f.package_id, f.feature_id, i, &r)) continue;
      // Managed resources get no row, so the "Files" heading can stand without one.
      if (FIELD(r, format) == "managed") continue;
      // Without a path setter, a resource needs both its own import flag and the provider's import
      // entry to be shown.
      if (!p->feature_resource_set_path && !(r.import_flag && p->further[LAUNCHER_PROVIDER_RESOURCE_IMPORT])) continue;
      draw_resource(m, p, t, f, r);
    }
  }
  if (f.status[0]) {
    ImGui::Spacing();
    mod_coloured_text(f.needs_attention ? t->warn : t->text_muted, FIELD(f, status).c_str(), true);
  }
  // Without both callbacks the count is 0 and the section is left out.
  const uint32_t issues =
      p->feature_issue_count && p->feature_issue_get ? p->feature_issue_count(p->context, f.package_id, f.feature_id) : 0;
  if (issues > 0) {
    ImGui::Spacing();
    mod_coloured_text(t->accent, "Validation", false);
    ImGui::Separator();
    for (uint32_t i = 0; i < issues; ++i) {
      RecompLauncherCModIssue issue{};
      if (!p->feature_issue_get(p->context, f.package_id, f.feature_id, (int32_t)i, &issue)) continue;
      ImGui::PushID((int)i);
      // Severity 2 is drawn as a warning; other values are muted.
      mod_coloured_text(issue.severity == 2 ? t->warn : t->text_muted, FIELD(issue, message).c_str(), true);
      if (issue.resource[0]) {
        const std::string line = "Resource: " + FIELD(issue, resource);
        mod_coloured_text(t->text_muted, line.c_str(), false);
      }
      if (issue.other_feature[0]) {
        char line[256];
        // The separator appears with a package name: "Also involved: pack / feature", or just the
        // feature without one.
        std::snprintf(line, sizeof line, "Also involved: %s%s%s", FIELD(issue, other_package).c_str(),
                      issue.other_package[0] ? " / " : "", FIELD(issue, other_feature).c_str());
        mod_coloured_text(t->text_muted, line, false);
      }
      ImGui::PopID();
    }
  }
}

}  // namespace

void draw_mod_features(LauncherModel* m, const LauncherTheme* t) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  // Disable all and the rollback call feature_enable without a test of their own, so the page
  // requires it here. Callbacks such as install and last_error are tested where they are used.
  if (!p || !t || m->setup_wizard_open || !p->feature_count || !p->feature_get || !p->feature_enable) return;
  draw_top_row(m, p, t);
  bool any_visible = false;
  // The order matters: the top row may change the search or the enabled states, this call then
  // fetches the features again and repairs the selection, and the two panes use the result.
  const std::vector<Entry> list = entries(m, p, &any_visible);
  draw_list(m, t, list, any_visible);
  ImGui::SameLine();
  // Width 0 takes what the list leaves of the row; the height is the same as the list's.
  ImGui::BeginChild("##mod_feature_detail", ImVec2(0.0f, mod_pane_height()),
                    ImGuiChildFlags_Borders | ImGuiChildFlags_NavFlattened);
  draw_detail(m, p, t, any_visible);
  ImGui::EndChild();
}
