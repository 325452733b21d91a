/*
 * Keeps the on/off state of mod features in the stored preferences and turns it into a list of
 * issues and of plugins to activate. Switching goes through set_enabled: enable_feature also pulls
 * in requirements and releases shared plugins, and disable_unsatisfied_features drops features
 * whose requirements went off. resolve_mods reports problems rather than correcting them, and
 * refresh_resolution stores its result in the state. The issue queries read that stored copy, so a
 * changed preference shows up there after the next refresh.
 */
#include "mods/resolve.h"

#include <cstring>
#include <map>

#include "mods/resources.h"
#include "runtime/exec/coverage/coverage.h"

namespace mods {

namespace {

// Marks the preference as chosen, which stops feature_enabled from resetting it to the manifest
// default. For an engine-owned version the switch is also forwarded to coverage capture.
void set_enabled(ModRuntimeState& state, const ModPackageVersion& version, const ModFeature& feature, bool on) {
  FeaturePreference& pref = feature_preference(state, version, feature.id);
  pref.enabled = on;
  pref.chosen = true;
  if (version.engine_owned) coverage_set_mod_request(on ? 1 : 0);
}

// Clears r.ok along with recording the issue, so one issue is enough to fail the whole resolution.
void add_issue(ModResolution& r, const ModPackageVersion& v, const ModFeature& f, std::string other_package,
               std::string other_feature, std::string resource, std::string message) {
  r.issues.push_back(ModIssue{v.id, f.id, std::move(other_package), std::move(other_feature), std::move(resource),
                              std::move(message)});
  r.ok = false;
}

// Game id and ROM hash must match within the same target entry; a version with no targets supports
// nothing.
bool has_target(const ModRuntimeState& state, const ModPackageVersion& v) {
  for (const ModTarget& t : v.targets)
    if (t.game_id == state.target_game_id && t.rom_sha256 == state.target_rom_sha256) return true;
  return false;
}

}  // namespace

// Not a pure read: it can write the default into the preference, and for an engine-owned version
// it sends the request to coverage again. The answer then comes from coverage_capture_active, so
// it can differ from the stored preference.
bool feature_enabled(ModRuntimeState& state, const ModPackageVersion& version, const ModFeature& feature) {
  FeaturePreference& pref = feature_preference(state, version, feature.id);
  // Until a choice is made the default is copied in on each query, so an unchosen feature follows
  // its manifest.
  if (!pref.chosen) pref.enabled = feature.default_enabled;
  if (!version.engine_owned) return pref.enabled;
  coverage_set_mod_request(pref.enabled ? 1 : 0);
  return coverage_capture_active();
}

std::string feature_option_value(ModRuntimeState& state, const ModPackageVersion& version, const ModFeature& feature,
                                 const ModOption& option) {
  const auto& values = feature_preference(state, version, feature.id).values;
  const auto it = values.find(option.id);
  return it == values.end() ? option.default_value : it->second;
}

// Builds the name shown to the user. With package name "Pack" and feature name "Map", the label is
// "Pack" if that is the version's single feature, otherwise "Pack (Map)". An unknown requirement
// comes back as its raw text.
std::string requirement_label(const ModRuntimeState& state, std::string_view requirement) {
  const auto ref = find_feature_ref(state, requirement);
  if (!ref) return std::string(requirement);
  const ModPackageVersion& v = *ref->first;
  if (v.name.empty()) return ref->second->name;
  if (v.features.size() == 1) return v.name;
  return v.name + " (" + ref->second->name + ")";
}

void enable_feature(ModRuntimeState& state, const ModPackageVersion& version, const ModFeature& feature,
                    uint32_t depth) {
  // Switched on before the requirements are followed, so when two ordinary features require each
  // other, the second finds the first already enabled and the recursion ends.
  set_enabled(state, version, feature, true);
  // A plugin is claimed by one enabled feature at a time.
  for (const ModPackageVersion* other : active_versions(state)) {
    for (const ModFeature& f : other->features) {
      if (other->id == version.id && f.id == feature.id) continue;
      bool shares = false;
      for (const std::string& p : f.plugins) {
        for (const std::string& q : feature.plugins) shares |= p == q;
        if (shares) break;
      }
      if (shares && feature_enabled(state, *other, f)) set_enabled(state, *other, f, false);
    }
  }
  // Bounds the recursion. A feature reached at depth 17 is still switched on and still takes over
  // its plugins, but its own requirements are not followed.
  if (depth > 16) return;
  for (const std::string& req : feature.requires_) {
    const auto ref = find_feature_ref(state, req);
    if (ref && !feature_enabled(state, *ref->first, *ref->second))
      enable_feature(state, *ref->first, *ref->second, depth + 1);
  }
}

void disable_feature(ModRuntimeState& state, const ModPackageVersion& version, const ModFeature& feature) {
  set_enabled(state, version, feature, false);
}

// Repeats full passes because switching one feature off can strand another that was already
// visited. If A requires B and B requires C, with C off, a pass that meets A first drops just B,
// and the next pass drops A.
void disable_unsatisfied_features(ModRuntimeState& state) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (const ModPackageVersion* v : active_versions(state)) {
      for (const ModFeature& f : v->features) {
        if (!feature_enabled(state, *v, f)) continue;
        for (const std::string& req : f.requires_) {
          const auto ref = find_feature_ref(state, req);
          // A requirement that is not installed does not switch the feature off here; resolve_mods
          // reports it as an issue instead.
          if (ref && !feature_enabled(state, *ref->first, *ref->second)) {
            set_enabled(state, *v, f, false);
            changed = true;
            break;
          }
        }
      }
    }
  }
}

ModResolution resolve_mods(ModRuntimeState& state) {
  ModResolution r;
  r.ok = true;
  std::map<std::string, PluginActivation> claims;
  for (const ModPackageVersion* vp : active_versions(state)) {
    const ModPackageVersion& v = *vp;
    for (const ModFeature& f : v.features) {
      if (!feature_enabled(state, v, f)) continue;
      if (!has_target(state, v)) {
        add_issue(r, v, f, "", "", "target:" + state.target_game_id,
                  "This feature does not support the selected stock ROM.");
        // Skips the remaining checks, so a feature for another ROM claims no plugins and cannot
        // conflict with others.
        continue;
      }
      for (const std::string& req : f.requires_) {
        const auto ref = find_feature_ref(state, req);
        if (!ref) {
          add_issue(r, v, f, "", "", "requires:" + req, "Requires " + req + ", which is not installed.");
        } else if (!feature_enabled(state, *ref->first, *ref->second)) {
          add_issue(r, v, f, ref->first->id, ref->second->id, "requires:" + req,
                    "Requires " + requirement_label(state, req) + ", which is turned off.");
        }
      }
      // Maps a chosen value to the first option that uses it. If three options all hold "left",
      // the second and third are each reported against the first.
      std::map<std::string, const ModOption*> values;
      for (const std::string& id : f.distinct_options) {
        const ModOption* o = find_option(v, f.id, id);
        if (!o) continue;
        const std::string value = feature_option_value(state, v, f, *o);
        const auto [it, fresh] = values.emplace(value, o);
        if (!fresh)
          add_issue(r, v, f, "", "", "distinct-options:" + o->id,
                    it->second->label + " and " + o->label +
                        " use the same choice. Select a different position or assignment.");
      }
      for (const ModResource& res : v.resources) {
        if (res.feature != f.id || !res.required) continue;
        std::string status;
        // An optional resource was skipped above, so a bad optional path does not block the
        // resolution.
        if (!resource_status(res, resource_path(state, v, f, res), &status))
          add_issue(r, v, f, "", "", "resource:" + res.id, status);
      }
      for (const std::string& plugin : f.plugins) {
        SnesModCallback activate = plugin_activation(plugin);
        if (!activate) {
          add_issue(r, v, f, "", "", "plugin:" + plugin, "The executable does not provide this trusted plugin.");
          continue;
        }
        const auto it = claims.find(plugin);
        if (it == claims.end()) {
          // The first claimant in walk order keeps the plugin. Failed requirements or resources do
          // not prevent a claim, so r.plugins can be filled while r.ok is false.
          claims[plugin] = PluginActivation{plugin, v.id, f.id, activate};
          continue;
        }
        const PluginActivation& first = it->second;
        add_issue(r, v, f, first.package_id, first.feature_id, "plugin:" + plugin,
                  "Two enabled features claim the same trusted plugin.");
        // Mirrors the issue onto the first claimant, so a query for either feature finds the
        // conflict. With three claimants A, B and C this gives four issues: A with B and A with C,
        // in both directions.
        r.issues.push_back(ModIssue{first.package_id, first.feature_id, v.id, f.id, "plugin:" + plugin,
                                    "Two enabled features claim the same trusted plugin."});
      }
    }
  }
  // The map is ordered by plugin id, so the activation list is too, whatever order the features
  // were visited in.
  for (auto& [id, claim] : claims) r.plugins.push_back(claim);
  return r;
}

void refresh_resolution(ModRuntimeState& state) { state.resolution = resolve_mods(state); }

uint32_t provider_feature_issue_count(void*, const char* package_id, const char* feature_id) {
  return guarded("provider_feature_issue_count", 0u, [&] {
    // Returns 0u, not 0, because the lambda's deduced return type must agree with the unsigned n
    // returned below.
    if (!package_id || !feature_id) return 0u;
    uint32_t n = 0;
    for (const ModIssue& i : mod_runtime_state().resolution.issues)
      n += i.package_id == package_id && i.feature_id == feature_id;
    return n;
  });
}

int32_t provider_feature_issue_get(void*, const char* package_id, const char* feature_id, int32_t index,
                                   RecompLauncherCModIssue* out) {
  return guarded("provider_feature_issue_get", 0, [&] {
    if (!package_id || !feature_id || !out || index < 0) return 0;
    for (const ModIssue& i : mod_runtime_state().resolution.issues) {
      if (i.package_id != package_id || i.feature_id != feature_id) continue;
      // Counts down over matching issues only. With index 1 the first match lowers it to 0 and is
      // skipped, and the second is returned; running out of matches returns 0.
      if (index-- > 0) continue;
      std::memset(out, 0, sizeof *out);
      out->severity = 2;
      copy_text_field(out->resource, sizeof out->resource, i.resource_label, false);
      copy_text_field(out->message, sizeof out->message, i.message, false);
      copy_text_field(out->other_package, sizeof out->other_package, i.other_package_id, false);
      copy_text_field(out->other_feature, sizeof out->other_feature, i.other_feature_id, false);
      return 1;
    }
    return 0;
  });
}

}  // namespace mods

extern "C" int32_t snes_mod_runtime_feature_enabled_c(const char* package_id, const char* feature_id) {
  return mods::guarded("snes_mod_runtime_feature_enabled_c", 0, [&] {
    mods::ModRuntimeState& s = mods::mod_runtime_state();
    if (!package_id || !feature_id || !s.initialized) return 0;
    const mods::ModPackageVersion* v = mods::active_version(s, package_id);
    const mods::ModFeature* f = v ? mods::find_feature(*v, feature_id) : nullptr;
    // A missing package or feature reads as off. f is non-null only when v is, so both can be
    // dereferenced after this test.
    return f && mods::feature_enabled(s, *v, *f) ? 1 : 0;
  });
}
