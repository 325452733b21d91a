// "state.toml": the user's mod preferences between runs, written whole
// through "state.toml.tmp" and read line by line at start-up.
#pragma once

#include <string>

#include "mods/runtime_state.h"

namespace mods {

// Fills `preferences` and `shared_resource_paths` from <root>/state.toml; a
// missing file reads as empty; anything but a regular file is refused.
bool read_mod_state(ModRuntimeState& state, std::string* error);
bool write_mod_state(ModRuntimeState& state, std::string* error);
// Whether writing now would change nothing: the file already holds this
// text, or there is no file and nothing in the preferences needs one.
bool mod_state_unchanged(const ModRuntimeState& state);

}  // namespace mods
