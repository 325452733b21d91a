/* What the host hands the launcher when it builds it. For now only the
 * local rebuild's part: the hooks and texts of the setup wizard's generate
 * step, which the rebuild installs when the program runs from inside its
 * project tree. */
#ifndef QUILLON_LAUNCHER_HOST_CONFIG_H
#define QUILLON_LAUNCHER_HOST_CONFIG_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Progress of a job: the text names the current step (may be null), the
 * fraction runs from 0 to 1, and -1 means the report carries no fraction. */
typedef void (*LauncherProgressFn)(void* user, const char* text, float fraction);

/* Each returns 1 on success, 0 with its text in the error buffer. */
typedef int (*LauncherToolsAvailableHook)(void);
typedef int (*LauncherInstallToolchainHook)(int mode, const char* zip_path, char* error, size_t error_size,
                                            LauncherProgressFn progress, void* progress_user);
/* 1 when a newer pack exists; the versions are shown either way. */
typedef int (*LauncherCheckUpdateHook)(char* installed, size_t installed_size, char* latest, size_t latest_size);
typedef int (*LauncherJobHook)(const char* rom_path, char* output, size_t output_size, char* error,
                               size_t error_size, LauncherProgressFn progress, void* progress_user);

typedef struct LauncherHostConfig {
  /* The fields below count only while this is set. */
  int codegen_enabled;
  /* Without it the three toolchain hooks are dropped. */
  int toolchain_hooks_enabled;
  LauncherToolsAvailableHook tools_available_hook;
  LauncherInstallToolchainHook install_toolchain_hook;
  LauncherCheckUpdateHook check_update_hook;
  LauncherJobHook generate_hook;
  LauncherJobHook build_hook;
  int generate_step_enabled;
  /* Shown after the wizard's own step number and ". ". */
  const char* generate_step_title;
  const char* generating_text;
  const char* generated_text;
  const char* action_label;
  const char* action_description;
  const char* building_text;
  /* After a successful build when no relaunch follows. */
  const char* built_text;
  int build_after_generate;
  int relaunch_after_build;
  /* The setup wizard opens when the launcher starts. */
  int setup_required;
  /* Play stays blocked until a generate or build has succeeded. */
  int codegen_required;
} LauncherHostConfig;

#ifdef __cplusplus
}
#endif

#endif
