// The version in effect for a package, the package and feature selections,
// a feature's enabled state and the plugin look-up of a context.
#pragma once

#include <string>
#include <string_view>

#include "modcore/rmod/rmod_context.h"

namespace modcore::rmod {

// The selected version when it is installed, else the last installed
// version in byte order; null when none is installed.
const ModManifest* selected_manifest(const ModCoreContext& context, const std::string& package_id);
// Created empty when missing; an empty version takes the manifest's.
ModPackageSelection& package_selection_for(ModCoreContext& context, const ModManifest& manifest);
// An untouched feature follows the manifest's default each time it is asked.
bool feature_enabled(ModCoreContext& context, const ModManifest& manifest, const ManifestFeature& feature);
const ModPlugin* find_plugin(const ModCoreContext& context, const std::string& plugin_id);
// Get-or-create look-ups of the state file reader and the archive install.
std::string& selected_version(ModCoreContext& context, const std::string& package_id);
ModFeatureSelection& feature_selection(ModPackageSelection& selection, const std::string& feature_id);

}  // namespace modcore::rmod
