// The generic mod core's context: everything one use of a mods root keeps
// (plugins, callbacks, the catalogue of installed versions, the user's
// selections, the resolved and active plans, the sticky error, the plan
// identity). The C interface over it comes with the operations that use it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "modcore/rmod/rmod_manifest.h"

namespace modcore::rmod {

using PackageCatalog = std::map<std::string, std::map<std::string, ModManifest>>;
using Callback = void (*)();

struct ModFeatureSelection {
  bool enabled = false;
  bool explicit_ = false;  // set by the user or read from the state file
  std::map<std::string, std::string> values;
  std::map<std::string, std::string> resources;
};

struct ModPackageSelection {
  std::string version;
  std::map<std::string, ModFeatureSelection> features;
};

struct ModPlanIssue {
  std::string package_id, feature_id, other_package_id, other_feature_id, subject, message;
};

struct ModActivation {
  std::string plugin_id, package_id, feature_id;
  Callback activate = nullptr;
  std::map<std::string, std::string> option_values;
  std::filesystem::path package_directory;
  std::map<std::string, std::string> resource_paths;
};

struct ModPlan {
  bool ok = true;
  std::vector<ModPlanIssue> issues;
  std::vector<ModActivation> activations;
};

struct ModPlugin {
  Callback activate = nullptr;
  std::string exclusive_key;
};

struct ModCoreContext {
  std::map<std::string, ModPlugin> plugins;
  std::vector<Callback> reset_callbacks;
  std::vector<Callback> tick_callbacks;
  std::filesystem::path mods_root;
  std::string target_game_id;
  std::string target_rom_sha256;
  PackageCatalog catalog;
  std::map<std::string, ModPackageSelection> selections;
  ModPlan resolved_plan;
  ModPlan active_plan;
  std::string last_error;
  bool opened = false;
  bool identity_ready = false;
  std::array<uint8_t, 32> plan_identity{};
  const ModActivation* current_activation = nullptr;
};

}  // namespace modcore::rmod
