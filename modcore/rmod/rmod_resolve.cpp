// Plan resolution and the selection edits that resolve again (see
// rmod_resolve.h).
#include "modcore/rmod/rmod_resolve.h"

#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "modcore/archive/digest.h"
#include "modcore/rmod/rmod_envelope.h"
#include "modcore/rmod/rmod_select.h"
#include "modcore/rmod/rmod_values.h"

namespace modcore::rmod {

namespace {

namespace fs = std::filesystem;

// Walks the catalogue once, takes the version in effect of each package and its enabled features,
// and turns problems into issues and plugins that can be activated into activations. A map from
// claim key to activation settles both who holds a plugin or exclusive resource and the order of
// the result. The edits check their ids against the manifest, write the context's selections and
// run the same walk, so the stored plan follows each successful edit made here. Selections are
// shared state: a plain resolution writes them too, because asking whether a feature is enabled
// records its default.
constexpr const char* kNoTarget = "This feature does not support the selected stock ROM.";
constexpr const char* kNotEnabled = "Required feature is not enabled.";
constexpr const char* kNoPlugin = "The executable does not provide this trusted plugin.";
constexpr const char* kConflict = "Two enabled features claim the same plugin or exclusive resource.";

void add_issue(ModPlan& plan, const ModManifest& m, const ManifestFeature& f, std::string subject,
               std::string message) {
  plan.ok = false;
  plan.issues.push_back({m.id, f.id, "", "", std::move(subject), std::move(message)});
}

// Targets belong to the manifest, so all enabled features of a package pass or fail this together,
// and a manifest without targets fits no image. Id and hash must match within the same entry.
bool targets_image(const ModCoreContext& c, const ModManifest& m) {
  for (const ManifestTarget& t : m.targets)
    if (t.game_id == c.target_game_id && t.rom_sha256 == c.target_rom_sha256) return true;
  return false;
}

// The text is split at its first slash: "base/hud" asks for feature "hud" of package "base". Text
// without a slash, a package that is not installed and an unknown feature all count as unmet.
bool requirement_met(ModCoreContext& c, const std::string& text) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  const ModManifest* m = selected_manifest(c, text.substr(0, slash));
  if (!m) return false;
  const ManifestFeature* f = find_manifest_feature(*m, std::string_view(text).substr(slash + 1));
  return f && feature_enabled(c, *m, *f);
}

// Empty when the resource passes, else its status text. Queries take an
// error code: a path that cannot be inspected counts as missing.
std::string resource_status(const ManifestResource& r, const std::string& path) {
  const bool directory = is_directory_resource(r);
  if (path.empty()) {
    // An optional resource may stay unchosen, but once a path is set it has to pass the same
    // checks as a required one.
    if (!r.required) return "";
    return directory ? "Required: select a folder" : "Required: select a file";
  }
  std::error_code ec;
  if (directory) return fs::is_directory(path, ec) ? "" : "Folder not found";
  if (!fs::is_regular_file(path, ec)) return "File not found";
  // A declared size of 0 means no size check. Comparing the size first spares a mismatched file
  // the full hash.
  if (r.size != 0) {
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || size != (uintmax_t)r.size) return "File size does not match";
  }
  if (!r.sha256.empty()) {
    std::string digest;
    if (!file_sha256_hex(path, digest, nullptr) || digest != r.sha256) return "Resource SHA-256 does not match";
  }
  return "";
}

ModActivation make_activation(ModCoreContext& c, const ModManifest& m, const ManifestFeature& f,
                              const std::string& plugin_id, const ModPlugin& plugin) {
  ModActivation a;
  a.plugin_id = plugin_id;
  a.package_id = m.id;
  a.feature_id = f.id;
  a.activate = plugin.activate;
  a.package_directory = m.directory;
  // Ids are matched together with the feature, so two features of one package may use the same
  // resource or option id.
  for (const ManifestResource& r : m.resources)
    if (r.feature == f.id) a.resource_paths[r.id] = mod_state_resource_path(c, m, f.id, r);
  for (const ManifestOption& o : m.options)
    if (o.feature == f.id) a.option_values[o.id] = mod_state_option_value(c, m, f.id, o);
  return a;
}

}  // namespace

ModPlan resolve_mod_plan(ModCoreContext& c) {
  ModPlan plan;
  // Claim key to activation. In byte order every "exclusive:" key comes
  // before every "plugin:" one, which is the order the activations run in.
  std::map<std::string, ModActivation> claims;
  for (const auto& [package_id, versions] : c.catalog) {
    const ModManifest* mp = selected_manifest(c, package_id);
    if (!mp) continue;
    const ModManifest& m = *mp;
    for (const ManifestFeature& f : m.features) {
      if (!feature_enabled(c, m, f)) continue;
      // A wrong image ends the feature's checks with this one issue. A failed requirement or
      // resource below does not, so the feature's plugins still claim their keys and conflicts
      // show up in the same pass.
      if (!targets_image(c, m)) {
        add_issue(plan, m, f, "target:" + c.target_game_id, kNoTarget);
        continue;
      }
      for (const std::string& req : f.requires_)
        if (!requirement_met(c, req)) add_issue(plan, m, f, "requires:" + req, kNotEnabled);
      for (const ManifestResource& r : m.resources) {
        if (r.feature != f.id) continue;
        const std::string status = resource_status(r, mod_state_resource_path(c, m, f.id, r));
        if (!status.empty()) add_issue(plan, m, f, "resource:" + r.id, status);
      }
      for (const std::string& plugin_id : f.plugins) {
        const ModPlugin* p = find_plugin(c, plugin_id);
        if (!p || !p->activate) {
          add_issue(plan, m, f, "plugin:" + plugin_id, kNoPlugin);
          continue;
        }
        ModActivation a = make_activation(c, m, f, plugin_id, *p);
        // Plugins with different ids collide when they share an exclusive key: two with the key
        // "camera" both claim "exclusive:camera". Without such a key only the same plugin id
        // collides.
        const std::string key =
            p->exclusive_key.empty() ? "plugin:" + plugin_id : "exclusive:" + p->exclusive_key;
        const auto held = claims.find(key);
        if (held == claims.end()) {
          claims.emplace(key, std::move(a));
          continue;
        }
        const ModActivation& owner = held->second;
        plan.ok = false;
        // The first claimant keeps the key, and both sides get an issue naming the other. With
        // three claimants the second and third are each paired with the first, giving four issues.
        plan.issues.push_back({m.id, f.id, owner.package_id, owner.feature_id, key, kConflict});
        plan.issues.push_back({owner.package_id, owner.feature_id, m.id, f.id, key, kConflict});
      }
    }
  }
  // Activations are listed even when issues were found, so `ok`, not an empty list, tells a failed
  // plan.
  plan.activations.reserve(claims.size());
  for (auto& [key, a] : claims) plan.activations.push_back(std::move(a));
  return plan;
}

ModPlan resolve_mod_plan() { return resolve_mod_plan(require_current_context()); }

bool set_feature_enabled(ModCoreContext& c, const char* package_id, const char* feature_id, bool enabled) {
  if (!package_id || !feature_id) return false;
  const ModManifest* m = selected_manifest(c, package_id);
  const ManifestFeature* f = m ? find_manifest_feature(*m, feature_id) : nullptr;
  if (!f) {
    c.last_error = "Unknown package feature.";
    return false;
  }
  ModFeatureSelection& s = feature_selection(package_selection_for(c, *m), f->id);
  s.enabled = enabled;
  // Has to be set before the resolution below: feature_enabled would otherwise overwrite the new
  // state with the manifest's default.
  s.explicit_ = true;
  c.resolved_plan = resolve_mod_plan(c);
  c.last_error.clear();
  return true;
}

bool set_feature_enabled(const char* package_id, const char* feature_id, bool enabled) {
  return set_feature_enabled(require_current_context(), package_id, feature_id, enabled);
}

bool set_feature_option(ModCoreContext& c, const char* package_id, const char* feature_id, const char* option_id,
                        const char* value) {
  if (!package_id || !feature_id || !option_id || !value) return false;
  const ModManifest* m = selected_manifest(c, package_id);
  const ManifestOption* option = nullptr;
  if (m)
    for (const ManifestOption& o : m->options)
      if (o.feature == feature_id && o.id == option_id) {
        option = &o;
        break;
      }
  if (!option) {
    c.last_error = "Unknown feature option.";
    return false;
  }
  if (!check_option_value(*option, value, &c.last_error)) return false;
  // Only the value changes here. The enabled state and `explicit_` are not set, so a feature the
  // user never switched keeps following its default.
  feature_selection(package_selection_for(c, *m), feature_id).values[option_id] = value;
  c.resolved_plan = resolve_mod_plan(c);
  c.last_error.clear();
  return true;
}

bool set_feature_option(const char* package_id, const char* feature_id, const char* option_id, const char* value) {
  return set_feature_option(require_current_context(), package_id, feature_id, option_id, value);
}

}  // namespace modcore::rmod

using namespace modcore::rmod;

extern "C" int32_t modcore_set_feature_enabled(RmodContext* context, const char* package_id, const char* feature_id,
                                               int32_t enabled) {
  return envelope(context_of(context), 0, [&](ModCoreContext& c) -> int32_t {
    // Any non-zero value enables, so 2 or -1 does the same as 1. A result of 1 means the choice
    // was stored, even if the new plan has issues.
    return set_feature_enabled(c, package_id, feature_id, enabled != 0) ? 1 : 0;
  });
}

extern "C" int32_t modcore_set_feature_option(RmodContext* context, const char* package_id, const char* feature_id,
                                              const char* option_id, const char* value) {
  return envelope(context_of(context), 0, [&](ModCoreContext& c) -> int32_t {
    return set_feature_option(c, package_id, feature_id, option_id, value) ? 1 : 0;
  });
}
