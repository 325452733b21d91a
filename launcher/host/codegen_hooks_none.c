/* This program carries no local rebuild yet: there is never a project tree
 * to find, so no hook is installed. */
#include "launcher/host/codegen_hooks.h"

void install_default_codegen_hooks(struct LauncherHostConfig* config, const char* game_name) {
  (void)config;
  (void)game_name;
}
