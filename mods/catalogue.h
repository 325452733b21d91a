// The package catalogue and the start of the mod runtime: the scan of
// <root>/packages plus the built-in Coverage Capture package, the state file,
// the resolution and the package variants; and removal of a version.
#pragma once

#include <filesystem>
#include <string>

#include "mods/runtime_state.h"

namespace mods {

inline constexpr const char* kCoveragePackageId = "quillon.diagnostics.coverage";

// `root` holds the user's state and packages; `shipped_root`, when it is
// another folder, packages that came with the program, read where they are.
bool mod_runtime_initialize(const std::filesystem::path& root, const std::string& game_id,
                            const std::string& rom_sha256, std::string* error,
                            const std::filesystem::path& shipped_root = {});
// Why the version's ids cannot cross the launcher's records, else "".
std::string record_fit_problem(const ModPackageVersion& version);
bool scan_package_catalogue(ModRuntimeState& state, std::string* error);
// Whether another window removed this listed version's folder: the list is
// then read again and last_error says it is no longer installed. The ids
// are copies, as the rescan drops the listing they may come from.
bool reread_if_removed(ModRuntimeState& state, std::string package_id, std::string version);
int32_t provider_remove(void* context, const char* package_id, const char* version);
// The active versions' variants into the variant registry.
void register_package_variants(ModRuntimeState& state);

}  // namespace mods
