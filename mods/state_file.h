// "state.toml": the user's mod preferences between runs, written whole
// through "state.toml.tmp" and read line by line at start-up.
#pragma once

#include <string>

#include "mods/runtime_state.h"

namespace mods {

// Fills `preferences` and `shared_resource_paths` from <root>/state.toml; a
// missing file reads as empty; anything but a regular file is refused.
// A file it cannot read whole (UTF-16, a NUL or a byte that is no UTF-8, a
// line that is no section or setting, an option value in no form it reads)
// is refused: its reading adds a start note naming why, and it is never
// written.
bool read_mod_state(ModRuntimeState& state, std::string* error);
bool write_mod_state(ModRuntimeState& state, std::string* error);
// Why the file is not written (it was refused when read), or null.
const char* mod_state_refusal(const ModRuntimeState& state);
// Whether writing now would change nothing: the file already holds this
// text, or there is no file and nothing in the preferences needs one.
bool mod_state_unchanged(const ModRuntimeState& state);

}  // namespace mods
