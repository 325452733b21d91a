#include "launcher/model/deferred_ops.h"

extern "C" {

void launcher_poll_content_import(LauncherModel*) {}
bool launcher_content_import_busy(const LauncherModel*) { return false; }
bool launcher_bios_ready_to_play(const LauncherModel*) { return true; }
bool launcher_peripherals_ready(const LauncherModel*) { return true; }
bool launcher_mods_locked(const LauncherModel*) { return false; }
bool launcher_disc_identity_confirmed(const LauncherModel*) { return false; }
void launcher_read_disc_identity(LauncherModel*) {}
void launcher_verify_bios(LauncherModel*) {}
void launcher_commit_bios_change(LauncherModel*) {}
void launcher_revert_bios_change(LauncherModel*) {}

}  // extern "C"
