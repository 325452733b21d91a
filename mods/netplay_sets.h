// Netplay mod sets: the effective set text players compare, the check and
// adoption of a host's set, and the cosmetic exemptions.
#pragma once

#include <string>

#include "mods/runtime_state.h"

namespace mods {

// One line per enabled, non-exempt feature; "(none)\n" when there is none.
std::string effective_mod_set(ModRuntimeState& state);
// 0 equal, 1 missing package, 2 missing version, 3 differs (or a feature,
// option or value is not available here), 4 local set too large.
int32_t check_mod_set(ModRuntimeState& state, const char* host_set, std::string& message);
int32_t adopt_mod_set(ModRuntimeState& state, const char* host_set, std::string& message);
bool cosmetic_package_approved(ModRuntimeState& state, const ModPackageVersion& version);
bool feature_exempt_from_netplay(ModRuntimeState& state, const ModPackageVersion& version, const ModFeature& feature);

}  // namespace mods
