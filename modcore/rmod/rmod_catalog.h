// The catalogue scan of the installed tree: packages/<id>/<version>/
// manifest.toml under the context's mods root, with links refused in the
// first two levels and for the manifest itself.
#pragma once

#include <filesystem>
#include <string>

#include "modcore/archive/private_dir.h"
#include "modcore/rmod/rmod_context.h"

namespace modcore::rmod {

bool scan_mod_catalog(ModCoreContext& context, std::string& error);
// The link test and the containment test of the installers' folders, which
// the scan and the state and commit code use too.
using modcore::is_link;
using modcore::is_strictly_inside;

}  // namespace modcore::rmod
