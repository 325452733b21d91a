// The checks a manifest passes after its last line, with the defaults they
// fill in.
#pragma once

#include <string>

#include "mods/manifest.h"

namespace mods {

// False with the message of the first failed check; the defaults are
// written only as far as the checks got.
bool check_package_manifest(ModPackageVersion& package, std::string& error);

}  // namespace mods
