// ".snesmod" package archives: installing one into <root>/packages through a
// private staging folder, packing an installed version into a canonical
// stored ZIP, and the package digest (the SHA-256 of that ZIP).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mods/runtime_state.h"

namespace mods {

inline constexpr size_t kMaxPackedFiles = 4096;

// Installs the archive as <root>/packages/<id>/<version>; `replace` allows
// an installed copy of the same id and version to be replaced. Does not
// rescan the catalogue. `read_id` receives "<id> <version>" as soon as the
// manifest is read, also when the install then fails.
bool install_package_archive(const std::filesystem::path& root, const std::filesystem::path& archive,
                             std::string* id, std::string* version, std::string* error, bool replace,
                             std::string* read_id = nullptr);
// Appends the directory's files as a ZIP of stored entries in path order,
// with time and date 0; offsets count from the start of `out`.
bool pack_package_directory(const std::filesystem::path& dir, std::vector<uint8_t>& out, std::string* error);
// The digest of an installed version, computed once per id and version.
bool package_digest(ModRuntimeState& state, const std::string& package_id, const std::string& version,
                    std::string& out);

// Slot "install" of the provider table.
int32_t provider_install(void* context, const char* archive_path);

// Test seam: the clock that names staging folders and incoming files
// (nanoseconds since the epoch); null restores the system clock.
void set_install_clock_for_test(uint64_t (*clock)(void));

}  // namespace mods
