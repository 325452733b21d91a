// Feature state and resolution: when a feature counts as enabled, switching
// features on and off through requirements and plugin claims, and the pass
// that lists every issue the launcher shows and the plugins to activate.
#pragma once

#include <cstdint>
#include <string>

#include "mods/mod_runtime.h"
#include "mods/runtime_state.h"

namespace mods {

bool feature_enabled(ModRuntimeState& state, const ModPackageVersion& version, const ModFeature& feature);
std::string feature_option_value(ModRuntimeState& state, const ModPackageVersion& version, const ModFeature& feature,
                                 const ModOption& option);
std::string requirement_label(const ModRuntimeState& state, std::string_view requirement);
void enable_feature(ModRuntimeState& state, const ModPackageVersion& version, const ModFeature& feature,
                    uint32_t depth);
// Switching off, as the provider's switches do before the cascade.
void disable_feature(ModRuntimeState& state, const ModPackageVersion& version, const ModFeature& feature);
void disable_unsatisfied_features(ModRuntimeState& state);
ModResolution resolve_mods(ModRuntimeState& state);
void refresh_resolution(ModRuntimeState& state);

// Provider operations over the state's resolution.
uint32_t provider_feature_issue_count(void* context, const char* package_id, const char* feature_id);
int32_t provider_feature_issue_get(void* context, const char* package_id, const char* feature_id, int32_t index,
                                   RecompLauncherCModIssue* out);

}  // namespace mods
