// The effective option value and the chosen resource path of a feature from
// the context's selections (defaults recorded on the way).
#pragma once

#include <string>

#include "modcore/rmod/rmod_context.h"

namespace modcore::rmod {

std::string mod_state_option_value(ModCoreContext& context, const ModManifest& manifest, const std::string& feature_id,
                                   const ManifestOption& option);
std::string mod_state_resource_path(ModCoreContext& context, const ModManifest& manifest,
                                    const std::string& feature_id, const ManifestResource& resource);
// The calling thread's current context (null outside any operation).
ModCoreContext* current_context();
// Before a mods root is opened: tick callbacks emptied, reset callbacks
// called, no current activation.
void deactivate(ModCoreContext& context);

}  // namespace modcore::rmod
