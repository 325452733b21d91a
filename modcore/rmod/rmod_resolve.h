// Plan resolution: the catalogue and the user's selections turned into a
// plan (ok flag, issues, ordered plugin activations), and the two selection
// edits that resolve again.
#pragma once

#include <string>

#include "modcore/rmod/rmod_context.h"

namespace modcore::rmod {

// Never refuses: every problem is an issue and clears `ok`. Reads every
// selected resource again (existence, size, SHA-256); nothing is cached.
// Records default selections on the way.
ModPlan resolve_mod_plan(ModCoreContext& context);
// On the calling thread's current context.
ModPlan resolve_mod_plan();

// A null id gives false with `last_error` untouched; an unknown package or
// feature gives "Unknown package feature.". On success the choice becomes
// explicit, the plan is resolved again and `last_error` is emptied.
bool set_feature_enabled(ModCoreContext& context, const char* package_id, const char* feature_id, bool enabled);
bool set_feature_enabled(const char* package_id, const char* feature_id, bool enabled);
// The value is checked against the option before it is stored.
bool set_feature_option(ModCoreContext& context, const char* package_id, const char* feature_id,
                        const char* option_id, const char* value);
bool set_feature_option(const char* package_id, const char* feature_id, const char* option_id, const char* value);

}  // namespace modcore::rmod
