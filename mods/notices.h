// The lines the user reads at every start, in the terminal and on the
// launcher's Mods page: what the start cleared in the mods root, and enabled
// features whose package is not there (the game runs without them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mods/mod_runtime.h"
#include "mods/runtime_state.h"

namespace mods {

struct ModNotice {
  std::string text;
  // An enabled feature that is missing; empty for the other lines.
  std::string package_id, feature_id;
};

std::vector<ModNotice> mod_notices(const ModRuntimeState& state);
// Turns off an enabled feature whose package or feature is not there, so
// that the next write of the state file says it is off.
bool turn_off_missing_feature(ModRuntimeState& state, const std::string& package_id, const std::string& feature_id);

int32_t provider_notice_count(void* context);
int32_t provider_notice_get(void* context, int32_t index, RecompLauncherCModIssue* out);

}  // namespace mods
