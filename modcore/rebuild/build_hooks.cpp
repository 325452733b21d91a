// Installing the rebuild's hooks and texts into the launcher's host
// configuration.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/base/host_paths.h"
#include "modcore/rebuild/build.h"
#include "modcore/rebuild/generate.h"
#include "modcore/rebuild/toolchain.h"

namespace modcore {

namespace {

int tools_available_hook() { return build_tools_available() ? 1 : 0; }

int install_toolchain_hook(int mode, const char* zip_path, char* error, size_t error_size,
                           LauncherProgressFn progress, void* progress_user) {
  return install_toolchain(mode, zip_path, error, error_size, progress, progress_user) ? 1 : 0;
}

int check_update_hook(char* installed, size_t installed_size, char* latest, size_t latest_size) {
  return check_toolchain_update(installed, installed_size, latest, latest_size) ? 1 : 0;
}

int generate_hook(const char* rom_path, char* output, size_t output_size, char* error, size_t error_size,
                  LauncherProgressFn progress, void* progress_user) {
  return run_source_generator(rom_path, output, output_size, error, error_size, progress, progress_user) ? 1 : 0;
}

int build_hook(const char* rom_path, char* output, size_t output_size, char* error, size_t error_size,
               LauncherProgressFn progress, void* progress_user) {
  return run_cmake_build(rom_path, output, output_size, error, error_size, progress, progress_user) ? 1 : 0;
}

const char kRebuildDescription[] =
    "Regenerates sources with the local quillon SDK, then runs cmake --build and restarts into the new binary. "
    "You must legally own this ROM.";
const char kGenerateDescription[] =
    "Regenerates sources with the local quillon SDK. CMake/build dir not found — rebuild manually with cmake "
    "--build, then relaunch.";

bool given(const char* text) { return text && text[0]; }

// The build directory from its variable or below the root, and the binary
// in it; a path that does not fit is left empty.
bool place_build(const CodegenDescriptor& d) {
  RebuildState& s = rebuild_state();
  const char* from_env = std::getenv(text_or_default(d.build_dir_env, kDefaultBuildDirEnv));
  const bool dir_fits = given(from_env) ? copy_text(s.build_dir, sizeof s.build_dir, from_env)
                                        : path_join(s.build_dir, sizeof s.build_dir, s.project_root,
                                                    text_or_default(d.build_subdir, kDefaultBuildSubdir));
  if (!dir_fits) s.build_dir[0] = 0;
  const bool binary_fits = dir_fits && path_join(s.binary_path, sizeof s.binary_path, s.build_dir, d.binary_name);
  if (!binary_fits) s.binary_path[0] = 0;
  return binary_fits;
}

void write_always_entries(LauncherHostConfig* config) {
  config->codegen_enabled = 1;
  config->toolchain_hooks_enabled = 1;
  config->tools_available_hook = tools_available_hook;
  config->install_toolchain_hook = install_toolchain_hook;
  config->check_update_hook = check_update_hook;
  config->generate_hook = generate_hook;
  config->generate_step_enabled = 1;
  config->generate_step_title = "Generate C sources & rebuild";
  config->generating_text = "Generating sources…";
}

void write_rebuild_entries(LauncherHostConfig* config, const CodegenDescriptor& d) {
  config->generated_text = "Sources ready — building…";
  config->action_label = "Generate & rebuild…";
  config->action_description = text_or_default(d.rebuild_description, kRebuildDescription);
  config->build_hook = build_hook;
  config->building_text = "Building game…";
  config->built_text = "Build complete — restarting…";
  config->build_after_generate = 1;
  config->relaunch_after_build = 1;
}

void write_generate_only_entries(LauncherHostConfig* config, const CodegenDescriptor& d) {
  config->generated_text = "Sources generated. Rebuild manually, then relaunch.";
  config->action_label = "Generate sources…";
  config->action_description = text_or_default(d.generate_description, kGenerateDescription);
}

}  // namespace

void install_default_codegen_hooks(LauncherHostConfig* config, const char* game_name) {
  static char name[256];
  static char title[256];
  static CodegenDescriptor descriptor;
  if (!config || !exe_name(name, sizeof name)) return;
  std::snprintf(title, sizeof title, "%s", game_name ? game_name : "");
  descriptor = CodegenDescriptor{};
  descriptor.game_name = title;
  descriptor.build_target = name;
  descriptor.binary_name = name;
  descriptor.cfg_roots = 1;
  install_codegen_hooks(config, &descriptor);
}

void install_codegen_hooks(LauncherHostConfig* config, const CodegenDescriptor* descriptor) {
  if (!config || !descriptor || !given(descriptor->build_target) || !given(descriptor->binary_name)) return;
  const CodegenDescriptor& d = *descriptor;
  if (!reset_rebuild_state(descriptor)) return;
  RebuildState& s = rebuild_state();
  if (!find_project_root(s.project_root, sizeof s.project_root) ||
      !path_join(s.generator_script, sizeof s.generator_script, s.project_root,
                 text_or_default(d.cli_script, kDefaultCliScript)) ||
      !path_is_file(s.generator_script)) {
    s.project_root[0] = 0;
    s.generator_script[0] = 0;
    return;
  }
  // Only to locate the pack and put it first in the tools' PATH; whether
  // the tools are complete is the wizard's question.
  char message[256];
  find_build_tools(message, sizeof message);
  publish_tool_environment();
  s.tree_available = true;

  write_always_entries(config);
  if (place_build(d))
    write_rebuild_entries(config, d);
  else
    write_generate_only_entries(config, d);

  const char* force = std::getenv(text_or_default(d.force_setup_env, kDefaultForceSetupEnv));
  if (generated_sources_missing(descriptor) || (given(force) && force[0] != '0')) {
    config->setup_required = 1;
    config->codegen_required = 1;
  }
}

}  // namespace modcore
