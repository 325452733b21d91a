// The catalogue scan of the installed tree: packages/<id>/<version>/
// manifest.toml under the context's mods root, with links refused in the
// first two levels and for the manifest itself.
#pragma once

#include <filesystem>
#include <string>

#include "modcore/rmod/rmod_context.h"

namespace modcore::rmod {

bool scan_mod_catalog(ModCoreContext& context, std::string& error);
// The path is itself a symbolic link (not followed).
bool is_link(const std::filesystem::path& path);
// After resolving links in the root and as far as possible in the path, the
// path lies below the root (not the root itself).
bool is_strictly_inside(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace modcore::rmod
