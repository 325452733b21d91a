#include "modcore/rebuild/rebuild_state.h"

#include <cstring>

#include "host/base/host_paths.h"

namespace modcore {

const char* const kDefaultGameName = "Game";
const char* const kDefaultProjectRootEnv = "QUILLON_PROJECT_ROOT";
const char* const kDefaultBuildDirEnv = "QUILLON_BUILD_DIR";
const char* const kDefaultForceSetupEnv = "QUILLON_FORCE_SETUP";
const char* const kDefaultCliScript = "quillon/quillon_cli.py";
const char* const kDefaultRootMarker = "recomp/bank00.cfg";
const char* const kDefaultCfgDir = "recomp";
const char* const kDefaultOutDir = "src/gen";
const char* const kDefaultFuncsH = "recomp/funcs.h";
const char* const kDefaultGeneratedMarker = "src/gen/dispatch_v2.c";
const char* const kDefaultBuildSubdir = "build";

namespace {

RebuildState g_state{};

}  // namespace

RebuildState& rebuild_state() { return g_state; }

bool reset_rebuild_state(const CodegenDescriptor* descriptor) {
  FILE* log = g_state.log_file;
  char log_path[sizeof g_state.log_path];
  std::memcpy(log_path, g_state.log_path, sizeof log_path);
  g_state = RebuildState{};
  g_state.log_file = log;
  std::memcpy(g_state.log_path, log_path, sizeof log_path);

  if (descriptor) g_state.descriptor = *descriptor;
  const CodegenDescriptor& d = g_state.descriptor;
  g_state.cfg_roots = d.cfg_roots != 0;
  g_state.funcs_h_enabled = !(d.funcs_h && !d.funcs_h[0]);
  bool ok = copy_text(g_state.cfg_dir, sizeof g_state.cfg_dir, text_or_default(d.cfg_dir, kDefaultCfgDir));
  ok &= copy_text(g_state.out_dir, sizeof g_state.out_dir, text_or_default(d.out_dir, kDefaultOutDir));
  if (g_state.funcs_h_enabled)
    ok &= copy_text(g_state.funcs_h, sizeof g_state.funcs_h, text_or_default(d.funcs_h, kDefaultFuncsH));
  ok &= copy_text(g_state.build_target, sizeof g_state.build_target, d.build_target);
  if (!path_in_exe_dir(".", g_state.exe_dir, sizeof g_state.exe_dir)) g_state.exe_dir[0] = 0;
  return ok;
}

void close_rebuild_log() {
  if (g_state.log_file) std::fclose(g_state.log_file);
  g_state.log_file = nullptr;
  g_state.log_path[0] = 0;
}

}  // namespace modcore
