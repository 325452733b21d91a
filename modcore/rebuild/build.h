// The local rebuild tied into the program: the launcher hooks and texts
// installed into its host configuration when the program runs from inside
// its project tree, CMake's first configure and the build, and the restart
// into the built executable.
#pragma once

#include <cstddef>

#include "launcher/record/model_host.h"
#include "modcore/rebuild/rebuild_state.h"

namespace modcore {

// The descriptor of the running executable: its file name as the CMake
// target and the binary, every other field its default.
void install_default_codegen_hooks(LauncherHostConfig* config, const char* game_name);
// Leaves the configuration untouched outside a project tree.
void install_codegen_hooks(LauncherHostConfig* config, const CodegenDescriptor* descriptor);
bool cmake_configure(RebuildProgressFn progress, void* progress_user, char* error, size_t capacity);
// The launcher's build hook (the image path is not used). On success the
// output holds the built executable's path.
bool run_cmake_build(const char* rom_path, char* output, size_t output_capacity, char* error,
                     size_t error_capacity, RebuildProgressFn progress, void* progress_user);
// Where the executable at `exe_path` reads rom.cfg: its directory and
// "rom.cfg", the bare name when the path has no directory part.
bool relaunch_rom_cfg_path(const char* exe_path, char* buffer, size_t capacity);
// Remembers the image in rom.cfg and replaces the process with the
// executable the launcher recorded, run with "--launcher". Exits with
// status 1 when that cannot be done.
[[noreturn]] void relaunch_into_launcher(const char* rom_path);

}  // namespace modcore
