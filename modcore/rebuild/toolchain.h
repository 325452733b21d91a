// Finding, installing and downloading the portable toolchain pack
// (cmake-clang-v1) and the build tools of the local rebuild, and checking
// for a newer pack. Fills the tool fields of the rebuild state; every run
// of a tool gets the state's private tool environment.
#pragma once

#include <cstddef>

#include "modcore/rebuild/rebuild_state.h"

namespace modcore {

constexpr size_t kToolchainPathMax = 1400;

int toolchain_cache_candidates(char (*buffers)[kToolchainPathMax], int count);
bool toolchain_cache_dir(char* buffer, size_t capacity);
bool find_tool_in_bin(const char* directory, const char* tool, char* buffer, size_t capacity);
bool dir_has_cmake(const char* directory);
bool find_toolchain_pack(const char* directory, char* buffer, size_t capacity);
// Unpacks into a private directory beside the destination, checks the tree
// (no link leading outside it, nothing but files, directories and links,
// a pack inside) and only then replaces the destination by a rename.
bool install_toolchain_zip(const char* zip_path, const char* destination, char* error, size_t capacity);
// Puts the directory in front of the tool environment's PATH.
void path_env_prepend(const char* directory);
void locate_toolchain();
// An executable regular file of that name in an entry of the tool
// environment's PATH (an empty entry is the working directory); the answer
// is the bare name. `find_on_path_full` gives the file's path instead.
bool find_on_path(const char* tool, char* buffer, size_t capacity);
bool find_on_path_full(const char* tool, char* buffer, size_t capacity);
// Runs argv[0] (a bare name is searched in the tool environment's PATH)
// with the tool environment, no shell, and waits: the exit status, or 1
// after a signal. False when it could not be started.
bool run_command(const char* const* argv, int* exit_code);
// The same with the program's error output discarded.
bool run_command_quiet(const char* const* argv, int* exit_code);
bool find_build_tools(char* error, size_t capacity);
// Mode 0 never downloads, 1 downloads when the tools are missing, 2
// installs again even when they work.
bool install_toolchain(int mode, const char* zip_path, char* error, size_t capacity, RebuildProgressFn progress,
                       void* progress_user);
bool build_tools_available();
bool check_toolchain_update(char* installed, size_t installed_capacity, char* latest, size_t latest_capacity);
// Whether `latest` names a newer release than `installed`: one leading 'v'
// or 'V' skipped, then the leading digits of each '.'-separated component
// compared from the left.
bool toolchain_version_newer(const char* installed, const char* latest);

// The pinned download: the asset of one fixed release, its SHA-256 and the
// release-metadata query. Build settings (empty by default: no download and
// no update query); the setter is for tests.
struct ToolchainDownloadSettings {
  const char* asset_url;
  const char* asset_sha256;
  const char* metadata_url;
};
ToolchainDownloadSettings toolchain_download_settings();
void set_toolchain_download_settings(const char* asset_url, const char* asset_sha256, const char* metadata_url);

}  // namespace modcore
