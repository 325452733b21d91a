// Installing a ".rmod" archive into the opened mods root: read whole,
// extracted into a private staging directory, its manifest read, and the
// staged tree published as packages/<id>/<version> with one rename; the
// installed version becomes the selected one.
#pragma once

#include <cstdint>
#include <filesystem>

#include "modcore/rmod/rmod_context.h"

namespace modcore::rmod {

inline constexpr uint64_t kMaxRmodArchiveBytes = 268435456;

// False with `last_error` untouched when the context is not opened or the
// path is null; any other failure leaves its message there and removes the
// staging directory it made.
bool install_mod_archive(ModCoreContext& context, const char* archive_path);
// On the calling thread's current context.
bool install_mod_archive(const char* archive_path);

// Removes a staging directory with everything below it, only when it is not
// a link and lies strictly inside the mods root; errors are ignored.
void remove_staging_dir(const std::filesystem::path& mods_root, const std::filesystem::path& staging);

// Test seam: the clock that names staging directories (nanoseconds since
// the epoch); null restores the system clock.
void set_rmod_install_clock_for_test(uint64_t (*clock)(void));

}  // namespace modcore::rmod
