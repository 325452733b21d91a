// Opening a mods root for a target image (catalogue scan, the user's
// selection from state.toml, a first resolution) and the state file itself:
// its reader, its text and its write through state.toml.tmp and a rename.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "modcore/rmod/rmod_context.h"

namespace modcore::rmod {

// Resets the context (plugins and reset callbacks survive), then binds it to
// the root and the target. On failure `opened` stays false and `error`
// receives `last_error`.
bool open_mod_catalog(ModCoreContext& context, const std::filesystem::path& mods_root, const std::string& game_id,
                      const std::string& rom_sha256, std::string& error);
bool open_mod_catalog(const std::filesystem::path& mods_root, const std::string& game_id,
                      const std::string& rom_sha256, std::string& error);

// Reads state.toml's text into the selections. Never fails on content:
// unknown, malformed or misplaced lines are ignored.
void read_mod_state_text(ModCoreContext& context, std::string_view text);
// The file as written: format line, packages, then features with their
// values and chosen resources, all in byte order of their ids.
std::string mod_state_text(const ModCoreContext& context);
// Writes root/state.toml through root/state.toml.tmp (synced, then renamed
// over it). Sets `last_error` and `error` on failure; a failed write leaves
// the old file as it was.
bool write_mod_state(ModCoreContext& context, std::string& error);
bool write_mod_state(std::string& error);

}  // namespace modcore::rmod
