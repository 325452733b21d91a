// Selections, the version in effect and a feature's state (see rmod_select.h).
#include "modcore/rmod/rmod_select.h"

namespace modcore::rmod {

// Answers from the context's maps which version, feature state and plugin apply. The selection
// look-ups create what is missing, while selected_manifest and find_plugin leave the context as it
// is.
const ModManifest* selected_manifest(const ModCoreContext& c, const std::string& package_id) {
  const auto pkg = c.catalog.find(package_id);
  if (pkg == c.catalog.end() || pkg->second.empty()) return nullptr;
  const auto sel = c.selections.find(package_id);
  if (sel != c.selections.end() && !sel->second.version.empty()) {
    const auto ver = pkg->second.find(sel->second.version);
    if (ver != pkg->second.end()) return &ver->second;
  }
  // Versions compare as text: with 1.9.0 and 1.10.0 installed and none selected, 1.9.0 is taken.
  return &pkg->second.rbegin()->second;
}

ModPackageSelection& package_selection_for(ModCoreContext& c, const ModManifest& m) {
  ModPackageSelection& s = c.selections[m.id];
  // Records the version in effect once, so a version installed later does not replace it by
  // itself. A selected version that is not installed stays recorded.
  if (s.version.empty()) s.version = m.version;
  return s;
}

bool feature_enabled(ModCoreContext& c, const ModManifest& m, const ManifestFeature& f) {
  ModFeatureSelection& fs = feature_selection(package_selection_for(c, m), f.id);
  if (!fs.explicit_) fs.enabled = f.default_enabled;
  return fs.enabled;
}

const ModPlugin* find_plugin(const ModCoreContext& c, const std::string& plugin_id) {
  const auto it = c.plugins.find(plugin_id);
  return it == c.plugins.end() ? nullptr : &it->second;
}

std::string& selected_version(ModCoreContext& c, const std::string& package_id) {
  return c.selections[package_id].version;
}

ModFeatureSelection& feature_selection(ModPackageSelection& s, const std::string& feature_id) {
  return s.features[feature_id];
}

}  // namespace modcore::rmod
