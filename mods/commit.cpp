#include "mods/commit.h"

#include <algorithm>
#include <cstdlib>

#include "mods/catalogue.h"
#include "mods/mod_runtime.h"
#include "mods/notices.h"
#include "mods/resolve.h"
#include "mods/resources.h"
#include "mods/state_file.h"

namespace mods {

namespace {

bool refuse(ModRuntimeState& s, std::string* error) {
  if (error) *error = s.last_error;
  return false;
}

std::string feature_named(const std::string& package_id, const std::string& feature_id) {
  return "package \"" + package_id + "\", feature \"" + feature_id + "\"";
}

// The first enabled feature's MSU-1 pack, in package-id and manifest
// order; every later pack must still pass its check.
bool choose_msu1_pack(ModRuntimeState& s, std::string& chosen, std::string* where, ModIssue* refused) {
  chosen.clear();
  for (const auto& [id, versions] : s.packages) {
    const ModPackageVersion* v = active_version(s, id);
    if (!v) continue;
    for (const ModFeature& f : v->features) {
      if (!feature_enabled(s, *v, f)) continue;
      for (const ModResource& r : v->resources) {
        if (r.feature != f.id || r.identity != "snes.msu1.pack") continue;
        const std::string path = resource_path(s, *v, f, r);
        std::string status;
        if (!resource_status(r, path, &status)) {
          s.last_error = status;
          if (where) *where = feature_named(v->id, f.id);
          if (refused) *refused = ModIssue{v->id, f.id, {}, {}, r.label, status};
          return false;
        }
        if (chosen.empty() && !path.empty()) chosen = path;
      }
    }
  }
  return true;
}

// Mods are in use once a package's feature is enabled; the built-in
// diagnostics serve every image.
bool mods_in_use(ModRuntimeState& s) {
  for (const ModPackageVersion* v : active_versions(s))
    if (!v->engine_owned)
      for (const ModFeature& f : v->features)
        if (feature_enabled(s, *v, f)) return true;
  return false;
}

}  // namespace

std::string describe_issues(const ModResolution& resolution) {
  std::string text;
  for (const ModIssue& i : resolution.issues) {
    if (!text.empty()) text += "; ";
    text += feature_named(i.package_id, i.feature_id) + ": " + i.message;
  }
  return text;
}

bool commit_mod_plan(ModRuntimeState& s, const std::string& image_path, std::string* error, bool set_environment,
                     std::string* refused_feature, ModIssue* refused_issue) {
  if (!s.initialized) return true;
  // Without a feature in use the image's own check decides.
  if (!image_path.empty() && mods_in_use(s)) {
    std::string digest;
    if (!rom_sha256_hex(image_path, digest, &s.last_error)) return refuse(s, error);
    if (digest != s.target_rom_sha256) {
      s.last_error = "The selected ROM does not match this mod catalog target.";
      return refuse(s, error);
    }
  }
  s.resolution = resolve_mods(s);
  if (!s.resolution.ok) {
    s.last_error = kResolveConflicts;
    return refuse(s, error);
  }
  // A refused state file keeps the session's choices out of it; the start
  // note says so, and Play goes on with them.
  if (!mod_state_refusal(s) && !mod_state_unchanged(s) && !write_mod_state(s, &s.last_error))
    return refuse(s, error);
  s.activation_plan = s.resolution;
  std::string pack;
  if (!choose_msu1_pack(s, pack, refused_feature, refused_issue)) return refuse(s, error);
  if (set_environment) {
    if (!pack.empty()) {
      if (::setenv(kMsu1Variable, pack.c_str(), 1) != 0) {
        s.last_error = "cannot set MSU-1 resource environment";
        return refuse(s, error);
      }
    } else if (::unsetenv(kMsu1Variable) != 0) {
      s.last_error = "cannot clear MSU-1 resource environment";
      return refuse(s, error);
    }
  }
  register_package_variants(s);
  s.last_error.clear();
  return true;
}

int32_t provider_commit(void*, const char* image_path) {
  return guarded("provider_commit", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    std::string text;
    if (!commit_mod_plan(s, image_path ? image_path : "", &text, false)) {
      s.last_error = text;
      return 0;
    }
    s.last_error.clear();
    return 1;
  });
}

}  // namespace mods

using namespace mods;

extern "C" int32_t snes_mod_runtime_commit_c(const char* image_path) {
  return guarded("snes_mod_runtime_commit_c", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    std::string refused_feature;
    if (commit_mod_plan(s, image_path ? image_path : "", nullptr, true, &refused_feature)) return 1;
    // The host's refusal is read on a terminal, with nothing highlighted:
    // it names each package and feature with its reason.
    if (!s.resolution.ok && s.last_error == kResolveConflicts)
      s.last_error = describe_issues(s.resolution);
    else if (!refused_feature.empty())
      s.last_error = refused_feature + ": " + s.last_error;
    return 0;
  });
}

namespace {

std::string g_left_out;  // the last start commit's lines, one a line

}  // namespace

extern "C" int32_t snes_mod_runtime_commit_start_c(const char* image_path) {
  return guarded("snes_mod_runtime_commit_start_c", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    g_left_out.clear();
    // The installed packages as they are now: a folder removed while the
    // launcher was open is named with the start's line and played without.
    if (s.initialized) {
      std::vector<std::string> before;
      for (const ModNotice& n : mod_notices(s)) before.push_back(n.text);
      auto packages = s.packages;
      auto load_errors = s.load_errors;
      std::string scan_error;
      if (!scan_package_catalogue(s, &scan_error)) {
        s.packages = std::move(packages);
        s.load_errors = std::move(load_errors);
      }
      for (const ModNotice& n : mod_notices(s))
        if (std::find(before.begin(), before.end(), n.text) == before.end()) g_left_out += n.text + "\n";
    }
    // Each round leaves out the features the plan cannot use; a round that
    // finds none to leave out refuses as the plain commit does.
    std::string refused_feature;
    for (size_t round = 0; round <= s.preferences.size() + s.packages.size(); round++) {
      refused_feature.clear();
      ModIssue refused;
      if (commit_mod_plan(s, image_path ? image_path : "", nullptr, true, &refused_feature, &refused)) return 1;
      std::vector<ModIssue> issues;
      if (!s.resolution.ok && s.last_error == kResolveConflicts)
        issues = s.resolution.issues;
      else if (!refused_feature.empty())
        issues.push_back(refused);
      bool left_out = false;
      for (const ModIssue& i : issues) {
        if (i.package_id.empty() || i.feature_id.empty()) continue;
        // For this run only: the kept choice stays in the state file.
        snes_mod_runtime_begin_temporary_c();
        FeaturePreference& kept = s.preferences[i.package_id].features[i.feature_id];
        if (kept.chosen && !kept.enabled) continue;
        kept.enabled = false;
        kept.chosen = true;
        left_out = true;
        g_left_out += "enabled feature \"" + i.feature_id + "\" of package \"" + i.package_id +
                      "\" is left out of this run (see the launcher's Mods view): " + i.message + "\n";
      }
      if (!left_out) break;
    }
    if (!s.resolution.ok && s.last_error == kResolveConflicts)
      s.last_error = describe_issues(s.resolution);
    else if (!refused_feature.empty())
      s.last_error = refused_feature + ": " + s.last_error;
    return 0;
  });
}

extern "C" const char* snes_mod_runtime_left_out_c(void) { return g_left_out.c_str(); }

extern "C" int32_t snes_mod_runtime_save_preferences_c(void) {
  return guarded("snes_mod_runtime_save_preferences_c", 0, [] {
    ModRuntimeState& s = mod_runtime_state();
    if (!s.initialized) return 0;
    // A save that would change nothing writes nothing, as a start does.
    if (mod_state_unchanged(s)) return 1;
    return write_mod_state(s, &s.last_error) ? 1 : 0;
  });
}

extern "C" int32_t snes_mod_runtime_begin_temporary_c(void) {
  return guarded("snes_mod_runtime_begin_temporary_c", 0, [] {
    ModRuntimeState& s = mod_runtime_state();
    if (!s.initialized) return 0;
    if (s.temporary_active) return 1;  // the first begin's choices stay saved
    s.saved_preferences.clear();
    auto copy = s.preferences;  // on exhausted memory nothing is saved
    s.saved_preferences = std::move(copy);
    s.temporary_active = true;
    return 1;
  });
}

extern "C" void snes_mod_runtime_end_temporary_c(void) {
  guarded_void("snes_mod_runtime_end_temporary_c", [] {
    ModRuntimeState& s = mod_runtime_state();
    if (!s.temporary_active) return;
    // Files picked meanwhile are kept.
    for (const auto& [id, pref] : s.preferences)
      for (const auto& [fid, f] : pref.features) s.saved_preferences[id].features[fid].resource_paths = f.resource_paths;
    s.preferences = std::move(s.saved_preferences);
    s.saved_preferences.clear();
    s.temporary_active = false;
    s.activation_plan = ModResolution{};
    s.activation_plan.ok = true;
    s.cosmetic_allowlist.clear();
    refresh_resolution(s);
  });
}
