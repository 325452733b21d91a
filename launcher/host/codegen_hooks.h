/* The local rebuild's launcher hooks. Until the local rebuild is part of
 * this program, install_default_codegen_hooks finds no project tree and
 * installs nothing (launcher/host/codegen_hooks_none.c). */
#ifndef QUILLON_LAUNCHER_HOST_CODEGEN_HOOKS_H
#define QUILLON_LAUNCHER_HOST_CODEGEN_HOOKS_H

#ifdef __cplusplus
extern "C" {
#endif

struct LauncherHostConfig;

/* Fills the rebuild's hooks and texts into the configuration when the
 * local project tree is found beside the executable; otherwise leaves the
 * configuration as it is. */
void install_default_codegen_hooks(struct LauncherHostConfig* config, const char* game_name);

#ifdef __cplusplus
}
#endif

#endif
