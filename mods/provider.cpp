// The launcher's provider table: the runtime's one static
// RecompLauncherCModProvider, its list and change operations over the
// runtime state, and two companions that read the same state.
#include <cstring>

#include "mods/archives.h"
#include "mods/catalogue.h"
#include "mods/commit.h"
#include "mods/mod_runtime.h"
#include "mods/notices.h"
#include "mods/provider.h"
#include "mods/resolve.h"
#include "mods/resources.h"
#include "mods/state_file.h"
#include "runtime/exec/coverage/coverage.h"

namespace mods {

namespace {

void shown(char* field, size_t capacity, const std::string& text) { copy_text_field(field, capacity, text, false); }

bool package_needs_attention(const ModRuntimeState& s, const std::string& id) {
  for (const ModIssue& i : s.resolution.issues)
    if (i.package_id == id) return true;
  return false;
}

// Stricter than package_needs_attention: an issue that carries only the package id marks the
// package but none of its features, while an issue of one feature marks both.
bool feature_needs_attention(const ModRuntimeState& s, const std::string& id, const std::string& feature) {
  for (const ModIssue& i : s.resolution.issues)
    if (i.package_id == id && i.feature_id == feature) return true;
  return false;
}

// Uses the same match as provider_feature_option_get, so each index below this count finds an
// option there.
int32_t options_of(const ModPackageVersion& v, const std::string& feature) {
  int32_t n = 0;
  for (const ModOption& o : v.options) n += o.feature == feature;
  return n;
}

// The feature of the package's active version.
std::pair<const ModPackageVersion*, const ModFeature*> active_feature(const ModRuntimeState& s, const char* package_id,
                                                                      const char* feature_id) {
  // Both pointers are set or both are null, so callers test f alone before they use v. They point
  // into the runtime state and are not copies.
  if (!package_id || !feature_id) return {nullptr, nullptr};
  const ModPackageVersion* v = active_version(s, package_id);
  const ModFeature* f = v ? find_feature(*v, feature_id) : nullptr;
  return {f ? v : nullptr, f};
}

// The index is counted down only on resources of this feature, because the feature test comes
// first. With resources a, b, a and index 1 for feature a, the first match lowers the index to 0,
// b is passed over and the third entry is returned.
const ModResource* nth_resource(const ModPackageVersion& v, const std::string& feature, int32_t index) {
  for (const ModResource& r : v.resources)
    if (r.feature == feature && index-- == 0) return &r;
  return nullptr;
}

// Why part of the feature does nothing in this program: its variants (no
// picker selects one) and its legacy patches (never applied), a patch made
// for another image named apart. Empty when the feature has neither.
std::string not_applied_note(const ModRuntimeState& s, const ModPackageVersion& v, const ModFeature& f) {
  bool variants = false, patches = false;
  std::string foreign;
  for (const ModVariant& x : v.variants) variants |= x.feature == f.id;
  for (const ModPatch& x : v.patches) {
    if (x.feature != f.id) continue;
    patches = true;
    // Only the first patch with another target is named. A patch without a target hash is not
    // taken as foreign.
    if (foreign.empty() && !x.target_sha256.empty() && x.target_sha256 != s.target_rom_sha256) foreign = x.id;
  }
  if (!variants && !patches) return {};
  // With both kinds the text reads "Not applied in this program: nothing here selects a package
  // variant, and patched-ROM files are not applied."
  std::string note = "Not applied in this program: ";
  if (variants) note += "nothing here selects a package variant";
  if (variants && patches) note += ", and ";
  if (patches) note += "patched-ROM files are not applied";
  note += ".";
  if (!foreign.empty()) note += " Patch \"" + foreign + "\" is made for another image.";
  return note;
}

// Every change ends the same way: the launcher's next list shows it.
int32_t changed(ModRuntimeState& s) {
  // last_error is cleared after the refresh, so a change that worked leaves no message from an
  // earlier refusal. A caller that can still fail must do so after this call, or its message is
  // lost.
  refresh_resolution(s);
  s.last_error.clear();
  return 1;
}

}  // namespace

// The list is built again here and in provider_package_get, so an index is good only until a
// change alters which packages are visible.
int32_t provider_package_count(void*) {
  return guarded("provider_package_count", 0, [] { return (int32_t)visible_packages(mod_runtime_state()).size(); });
}

int32_t provider_package_get(void*, int32_t index, RecompLauncherCModPackage* out) {
  return guarded("provider_package_get", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    if (!out || index < 0) return 0;
    const std::vector<const ModPackageVersion*> list = visible_packages(s);
    if ((size_t)index >= list.size()) return 0;
    const ModPackageVersion& v = *list[(size_t)index];
    // Cleared only after the index checks: a refused call leaves the record alone, and fields that
    // are set only on a condition, such as any_enabled, start at 0.
    std::memset(out, 0, sizeof *out);
    shown(out->id, sizeof out->id, v.id);
    shown(out->version, sizeof out->version, v.version);
    shown(out->name, sizeof out->name, v.name);
    shown(out->author, sizeof out->author, v.author);
    shown(out->description, sizeof out->description, v.description);
    shown(out->license, sizeof out->license, v.license);
    shown(out->source_name, sizeof out->source_name, v.source_name);
    shown(out->source_url, sizeof out->source_url, v.source_url);
    out->removable = v.engine_owned || shipped_version(s, v) ? 0 : 1;
    // option_count adds up the options of the listed features, so an option whose feature id
    // matches none of them is not counted.
    for (const ModFeature& f : v.features) {
      if (feature_enabled(s, v, f)) out->any_enabled = 1;
      out->option_count += options_of(v, f.id);
    }
    out->needs_attention = package_needs_attention(s, v.id) ? 1 : 0;
    // A package nothing here can remove says where it is from.
    std::string status = out->any_enabled ? "Enabled" : "Installed";
    // Later lines win: a version that is both engine-owned and shipped reads as having come with
    // the program, and "Needs attention" replaces every other text.
    if (v.engine_owned) status = out->any_enabled ? "Enabled; built into the program" : "Built into the program";
    if (shipped_version(s, v)) status = out->any_enabled ? "Enabled; came with the program" : "Came with the program";
    shown(out->status, sizeof out->status, out->needs_attention ? "Needs attention" : status);
    return 1;
  });
}

// The package record's option_count is the sum of its features' options, which are read through
// provider_feature_option_get; at package level there is nothing to return.
int32_t provider_package_option_get(void*, const char*, int32_t, RecompLauncherCModOption*) { return 0; }
int32_t provider_package_option_choice_get(void*, const char*, const char*, int32_t, RecompLauncherCModChoice*) {
  return 0;
}

int32_t provider_version_count(void*, const char* package_id) {
  return guarded("provider_version_count", 0, [&] {
    if (!package_id) return 0;
    const ModRuntimeState& s = mod_runtime_state();
    const auto pkg = s.packages.find(package_id);
    return pkg == s.packages.end() ? 0 : (int32_t)pkg->second.size();
  });
}

int32_t provider_version_get(void*, const char* package_id, int32_t index, RecompLauncherCModVersion* out) {
  return guarded("provider_version_get", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    if (!package_id || !out || index < 0) return 0;
    const auto pkg = s.packages.find(package_id);
    if (pkg == s.packages.end() || (size_t)index >= pkg->second.size()) return 0;
    // The index follows the container's own order, the same entries that provider_version_count
    // counts.
    const ModPackageVersion& v = std::next(pkg->second.begin(), index)->second;
    std::memset(out, 0, sizeof *out);
    shown(out->version, sizeof out->version, v.version);
    const ModPackageVersion* active = active_version(s, package_id);
    // Compared by address, so selected is set only for the very entry that active_version returns.
    // At most one version of a package can match.
    out->selected = active == &v ? 1 : 0;
    // Any version that is not the active one is reported as disabled; the active one is too,
    // unless at least one of its features is enabled.
    out->disabled = 1;
    if (out->selected)
      for (const ModFeature& f : v.features)
        if (feature_enabled(s, v, f)) out->disabled = 0;
    return 1;
  });
}

int32_t provider_enable(void*, const char* package_id, int32_t enable) {
  return guarded("provider_enable", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    if (!package_id) return 0;
    const ModPackageVersion* v = active_version(s, package_id);
    if (!v) return 0;
    for (const ModFeature& f : v->features) {
      if (enable)
        enable_feature(s, *v, f, 0);
      else
        disable_feature(s, *v, f);
    }
    // Runs once after the loop, when every feature has its new state. Inside the loop, a feature
    // that requires a later one in the list would be judged before that one is switched on.
    disable_unsatisfied_features(s);
    return changed(s);
  });
}

int32_t provider_select(void*, const char* package_id, const char* version) {
  return guarded("provider_select", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    if (!package_id || !version) return 0;
    const auto pkg = s.packages.find(package_id);
    // Only a version in the catalogue can be selected. The check comes before
    // preferences[package_id], which would create an entry for an unknown package.
    if (pkg == s.packages.end() || !pkg->second.count(version)) {
      s.last_error = "Unknown package version.";
      return 0;
    }
    s.preferences[package_id].selected_version = version;
    return changed(s);
  });
}

int32_t provider_set_option(void*, const char*, const char*, const char*) {
  // Refuses every call and leaves the reason in last_error; option values are stored per feature,
  // by provider_feature_set_option.
  return guarded("provider_set_option", 0, [] {
    mod_runtime_state().last_error = "Package-level options are not used; edit the feature.";
    return 0;
  });
}

const char* provider_last_error(void*) { return snes_mod_runtime_last_error(); }

int32_t provider_feature_count(void*) {
  return guarded("provider_feature_count", 0, [] { return (int32_t)active_features(mod_runtime_state()).size(); });
}

int32_t provider_feature_get(void*, int32_t index, RecompLauncherCModFeature* out) {
  return guarded("provider_feature_get", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    if (!out || index < 0) return 0;
    const auto list = active_features(s);
    if ((size_t)index >= list.size()) return 0;
    const ModPackageVersion& v = *list[(size_t)index].first;
    // A list entry pairs the version with the feature's position in its features, not with a
    // pointer to the feature.
    const ModFeature& f = v.features[list[(size_t)index].second];
    std::memset(out, 0, sizeof *out);
    shown(out->feature_id, sizeof out->feature_id, f.id);
    shown(out->package_id, sizeof out->package_id, v.id);
    shown(out->package_version, sizeof out->package_version, v.version);
    shown(out->package_name, sizeof out->package_name, v.name);
    shown(out->feature_name, sizeof out->feature_name, f.name);
    // Author and source fall back to the package's own when the feature gives none, each field
    // separately.
    shown(out->author, sizeof out->author, f.author.empty() ? v.author : f.author);
    shown(out->source_name, sizeof out->source_name, f.source_name.empty() ? v.source_name : f.source_name);
    shown(out->source_url, sizeof out->source_url, f.source_url.empty() ? v.source_url : f.source_url);
    shown(out->group, sizeof out->group, f.group);
    // One sentence is added per requirement. An empty description with requirements A and B
    // becomes "Requires A. Requires B.", without a leading space.
    std::string description = f.description;
    for (const std::string& req : f.requires_)
      description += (description.empty() ? "Requires " : " Requires ") + requirement_label(s, req) + ".";
    shown(out->description, sizeof out->description, description);
    const bool enabled = feature_enabled(s, v, f);
    out->enabled = enabled ? 1 : 0;
    out->experimental = f.experimental ? 1 : 0;
    out->option_count = (uint32_t)options_of(v, f.id);
    // Only an engine-owned feature can be hidden. mod_feature_visible still lists it while it is
    // enabled, because this table leaves flags[0] at zero.
    out->hidden = v.engine_owned && !coverage_mod_exposed() ? 1 : 0;
    out->needs_attention = feature_needs_attention(s, v.id, f.id) ? 1 : 0;
    std::string status = out->needs_attention ? "Needs attention" : enabled ? "Enabled" : "Disabled";
    if (const std::string note = not_applied_note(s, v, f); !note.empty()) status += ". " + note;
    // Replaces the whole status built above, including "Needs attention" and the note; the
    // needs_attention field keeps its value.
    if (v.engine_owned) {
      const char* source = coverage_enable_source();
      status = std::string(enabled ? "Capturing" : "Disabled") + " (" + (source ? source : "") + ")";
    }
    shown(out->status, sizeof out->status, status);
    return 1;
  });
}

int32_t provider_feature_option_get(void*, const char* package_id, const char* feature_id, int32_t index,
                                    RecompLauncherCModOption* out) {
  return guarded("provider_feature_option_get", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    const auto [v, f] = active_feature(s, package_id, feature_id);
    if (!f || !out || index < 0) return 0;
    for (const ModOption& o : v->options) {
      // The index drops only on options of this feature. For index 2, the first two matches lower
      // it to 0 and are skipped, and the third is returned.
      if (o.feature != f->id || index-- > 0) continue;
      std::memset(out, 0, sizeof *out);
      shown(out->id, sizeof out->id, o.id);
      shown(out->label, sizeof out->label, o.label);
      shown(out->description, sizeof out->description, o.description);
      shown(out->group, sizeof out->group, o.group);
      // The value in force now, next to the package's own default, so the launcher can show both.
      shown(out->value, sizeof out->value, feature_option_value(s, *v, *f, o));
      shown(out->default_value, sizeof out->default_value, o.default_value);
      out->kind = (uint32_t)o.type;
      out->min = o.min;
      out->max = o.max;
      out->step = o.step;
      out->choice_count = (uint32_t)o.choices.size();
      return 1;
    }
    return 0;
  });
}

int32_t provider_feature_choice_get(void*, const char* package_id, const char* feature_id, const char* option_id,
                                    int32_t index, RecompLauncherCModChoice* out) {
  return guarded("provider_feature_choice_get", 0, [&] {
    const ModRuntimeState& s = mod_runtime_state();
    const auto [v, f] = active_feature(s, package_id, feature_id);
    if (!f || !option_id || !out || index < 0) return 0;
    const ModOption* o = find_option(*v, feature_id, option_id);
    // The bound is the number of choices, so an option without choices refuses every index.
    if (!o || (size_t)index >= o->choices.size()) return 0;
    std::memset(out, 0, sizeof *out);
    shown(out->value, sizeof out->value, o->choices[(size_t)index].value);
    shown(out->label, sizeof out->label, o->choices[(size_t)index].label);
    return 1;
  });
}

int32_t provider_feature_enable(void*, const char* package_id, const char* feature_id, int32_t enable) {
  return guarded("provider_feature_enable", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    const auto [v, f] = active_feature(s, package_id, feature_id);
    // Reached both when the package has no active version and when that version lacks the feature.
    // Turning on is refused in either case.
    if (!f) {
      // A feature left enabled whose package is gone can still be turned off.
      if (enable || !package_id || !feature_id || !turn_off_missing_feature(s, package_id, feature_id)) return 0;
      // Kept at once: its notice leaves the view now, and must not come
      // back at the next start, whether or not Play follows.
      changed(s);
      // The write comes after changed(), which clears last_error, so a failed write can leave its
      // message there. On failure the result is 0, although the feature is already off in memory.
      // Nothing is written when the state has not changed.
      return mod_state_unchanged(s) || write_mod_state(s, &s.last_error) ? 1 : 0;
    }
    // Removed by another window: no choice is made for it.
    if (reread_if_removed(s, v->id, v->version)) return 0;
    if (enable)
      enable_feature(s, *v, *f, 0);
    else
      disable_feature(s, *v, *f);  // an engine-owned one also withdraws its coverage request
    disable_unsatisfied_features(s);
    return changed(s);
  });
}

int32_t provider_feature_set_option(void*, const char* package_id, const char* feature_id, const char* option_id,
                                    const char* value) {
  return guarded("provider_feature_set_option", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    const auto [v, f] = active_feature(s, package_id, feature_id);
    // Stays null when the feature or the option is unknown. The next line relies on that: it tests
    // o first, so v is not used while it is null.
    const ModOption* o = f && option_id ? find_option(*v, feature_id, option_id) : nullptr;
    if (!o || !value || reread_if_removed(s, v->id, v->version)) return 0;
    std::string error;
    // Checked before it is stored, so a refused value leaves the earlier choice in force and its
    // reason in last_error.
    if (!validate_option_value(*o, value, error)) {
      s.last_error = error;
      return 0;
    }
    feature_preference(s, *v, f->id).values[o->id] = value;
    return changed(s);
  });
}

int32_t provider_feature_resource_count(void*, const char* package_id, const char* feature_id) {
  return guarded("provider_feature_resource_count", 0, [&] {
    const auto [v, f] = active_feature(mod_runtime_state(), package_id, feature_id);
    if (!f) return 0;
    int32_t n = 0;
    // Counts with the same match as nth_resource, so each index below the count finds a resource.
    for (const ModResource& r : v->resources) n += r.feature == f->id;
    return n;
  });
}

int32_t provider_feature_resource_get(void*, const char* package_id, const char* feature_id, int32_t index,
                                      RecompLauncherCModResource* out) {
  return guarded("provider_feature_resource_get", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    const auto [v, f] = active_feature(s, package_id, feature_id);
    if (!f || !out || index < 0) return 0;
    const ModResource* r = nth_resource(*v, f->id, index);
    if (!r) return 0;
    std::memset(out, 0, sizeof *out);
    shown(out->id, sizeof out->id, r->id);
    shown(out->label, sizeof out->label, r->label);
    shown(out->description, sizeof out->description, r->description);
    shown(out->file_patterns, sizeof out->file_patterns, r->file_patterns);
    shown(out->file_description, sizeof out->file_description, r->file_description);
    shown(out->format, sizeof out->format, r->format);
    out->required = r->required ? 1 : 0;
    const std::string path = resource_path(s, *v, *f, *r);
    shown(out->path, sizeof out->path, path);
    std::string status;
    // One call gives both answers: whether the file at this path will do, and the text that says
    // why or why not.
    out->ready = resource_status(*r, path, &status) ? 1 : 0;
    shown(out->status, sizeof out->status, status);
    return 1;
  });
}

int32_t provider_feature_resource_set_path(void*, const char* package_id, const char* feature_id,
                                           const char* resource_id, const char* path) {
  return guarded("provider_feature_resource_set_path", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    const auto [v, f] = active_feature(s, package_id, feature_id);
    const ModResource* r = f && resource_id ? find_resource(*v, feature_id, resource_id) : nullptr;
    // Only a null path is refused. The file is not checked here; provider_feature_resource_get
    // reports on it when the list is read again.
    if (!r || !path) return 0;
    // A resource with a shared key keeps its path outside any feature, so every resource with that
    // key is stored in one place and the last path set wins. Without a key, the path belongs to
    // this feature's preference.
    if (!r->shared_key.empty())
      s.shared_resource_paths[r->shared_key] = path;
    else
      feature_preference(s, *v, f->id).resource_paths[r->id] = path;
    return changed(s);
  });
}

int32_t provider_load_error_count(void*) {
  return guarded("provider_load_error_count", 0, [] { return (int32_t)mod_runtime_state().load_errors.size(); });
}

int32_t provider_load_error_get(void*, int32_t index, RecompLauncherCModIssue* record) {
  return guarded("provider_load_error_get", 0, [&] {
    const ModRuntimeState& s = mod_runtime_state();
    if (!record || index < 0 || (size_t)index >= s.load_errors.size()) return 0;
    const PackageLoadError& e = s.load_errors[(size_t)index];
    RecompLauncherCModLoadError out{};
    // A package that failed to load is reported with severity 2, where provider_notice_get uses 1.
    out.severity = 2;
    shown(out.message, sizeof out.message, e.reason);
    shown(out.package, sizeof out.package, path_to_string(e.folder));
    std::memcpy(record, &out, sizeof out);
    return 1;
  });
}

namespace {

RecompLauncherCModProvider make_table() {
  // Slots that are not assigned below stay zero, and the launcher's helpers test for that. As
  // flags[0] is zero, mod_feature_hidden_by_provider is false for this table and
  // mod_package_has_visible_feature always answers true.
  RecompLauncherCModProvider t{};
  t.package_count = provider_package_count;
  t.package_get = provider_package_get;
  t.package_option_get = provider_package_option_get;
  t.package_option_choice_get = provider_package_option_choice_get;
  t.version_count = provider_version_count;
  t.version_get = provider_version_get;
  t.install = provider_install;
  t.remove = provider_remove;
  t.enable = provider_enable;
  t.select = provider_select;
  t.set_option = provider_set_option;
  t.commit = provider_commit;
  t.last_error = provider_last_error;
  t.feature_count = provider_feature_count;
  t.feature_get = provider_feature_get;
  t.feature_option_get = provider_feature_option_get;
  t.feature_choice_get = provider_feature_choice_get;
  t.feature_enable = provider_feature_enable;
  t.feature_set_option = provider_feature_set_option;
  t.feature_issue_count = provider_feature_issue_count;
  t.feature_issue_get = provider_feature_issue_get;
  t.archive_extension = ".snesmod";
  t.archive_label = "Quillon mod package (.snesmod)";
  t.feature_resource_count = provider_feature_resource_count;
  t.feature_resource_get = provider_feature_resource_get;
  t.feature_resource_set_path = provider_feature_resource_set_path;
  t.load_error_count = provider_load_error_count;
  t.load_error_get = provider_load_error_get;
  t.notice_count = provider_notice_count;
  t.notice_get = provider_notice_get;
  return t;
}

}  // namespace

const RecompLauncherCModProvider& provider_table() {
  // Built on first use and then kept, so its address stays the same for the whole run. The option
  // overrides depend on that, since they are keyed by the provider's address.
  static const RecompLauncherCModProvider table = make_table();
  return table;
}

}  // namespace mods

using namespace mods;

// Null until the runtime state is initialized, whereas snes_mod_runtime_provider_table returns the
// table at any time.
extern "C" const RecompLauncherCModProvider* snes_mod_runtime_provider(void) {
  return guarded("snes_mod_runtime_provider", (const RecompLauncherCModProvider*)nullptr,
                 [] { return mod_runtime_state().initialized ? &provider_table() : nullptr; });
}

extern "C" const RecompLauncherCModProvider* snes_mod_runtime_provider_table(void) { return &provider_table(); }

extern "C" int32_t snes_mod_runtime_feature_option_value_c(const char* package_id, const char* feature_id,
                                                           const char* option_id, char* out, uint32_t capacity) {
  return guarded("snes_mod_runtime_feature_option_value_c", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    // On each refusal out keeps its old contents, so a caller must look at the result before it
    // reads the text.
    if (!option_id || !out || capacity == 0 || !s.initialized) return 0;
    const auto [v, f] = active_feature(s, package_id, feature_id);
    const ModOption* o = f ? find_option(*v, feature_id, option_id) : nullptr;
    if (!o) return 0;
    copy_text_field(out, capacity, feature_option_value(s, *v, *f, *o), false);
    return 1;
  });
}

// Returns how many features of the active version lack a required file, and writes their ids to
// out, separated by commas. Features that are switched off count as well. Passing a null out or a
// capacity of 0 gives the count alone.
extern "C" int32_t snes_mod_runtime_missing_files_c(const char* package_id, char* out, uint32_t capacity) {
  return guarded("snes_mod_runtime_missing_files_c", 0, [&] {
    if (out && capacity) out[0] = '\0';
    ModRuntimeState& s = mod_runtime_state();
    if (!package_id) return 0;
    const ModPackageVersion* v = active_version(s, package_id);
    if (!v) return 0;
    int32_t missing = 0;
    size_t used = 0;
    for (const ModFeature& f : v->features) {
      // One missing required file is enough, so a feature that lacks three still adds one to the
      // count.
      bool absent = false;
      for (const ModResource& r : v->resources)
        if (!absent && r.feature == f.id && r.required && !resource_status(r, resource_path(s, *v, f, r), nullptr))
          absent = true;
      if (!absent) continue;
      missing++;
      if (!out || capacity == 0) continue;
      // The id plus a comma, unless it is the first one written; the terminator is the extra 1 in
      // the next test. With capacity 8 and the ids "ab", "cdefg" and "xy", "ab" takes 2, "cdefg"
      // would need 2 + 6 + 1 = 9 and is left out, and "xy" needs 2 + 3 + 1 = 6. The text is
      // "ab,xy" and the result is 3, so the count can exceed the ids listed.
      const size_t need = f.id.size() + (used ? 1 : 0);
      if (used + need + 1 > capacity) continue;  // left out; the walk goes on
      if (used) out[used++] = ',';
      std::memcpy(out + used, f.id.data(), f.id.size());
      used += f.id.size();
      // Terminated after each id, so the text is complete whichever later ids are left out.
      out[used] = '\0';
    }
    return missing;
  });
}
