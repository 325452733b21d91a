/*
 * Gives fixed answers to the launch checks and empty bodies to the actions: nothing is busy,
 * pending, locked or missing, and no disc identity is confirmed. The model is not read, except by
 * launcher_netplay_max_players, which returns the default lobby size, or 0 for a null model.
 */
#include "launcher/model/deferred_ops.h"

extern "C" {

void launcher_poll_content_import(LauncherModel*) {}
bool launcher_content_import_busy(const LauncherModel*) { return false; }
bool launcher_bios_ready_to_play(const LauncherModel*) { return true; }
// -1 stands for no port, since 0 would name the first one.
int launcher_tpak_port_missing_files(const LauncherModel*) { return -1; }
bool launcher_host_card_pending(const LauncherModel*) { return false; }
bool launcher_peripherals_ready(const LauncherModel*) { return true; }
bool launcher_mods_locked(const LauncherModel*) { return false; }
bool launcher_disc_identity_confirmed(const LauncherModel*) { return false; }
void launcher_read_disc_identity(LauncherModel*) {}
void launcher_verify_bios(LauncherModel*) {}
void launcher_commit_bios_change(LauncherModel*) {}
void launcher_revert_bios_change(LauncherModel*) {}
void launcher_refresh_tpak_info(LauncherModel*, int) {}
void launcher_load_card_info(LauncherModel*, int) {}
int launcher_netplay_max_players(const LauncherModel* model, int) { return model ? model->lobby_size_default : 0; }

}  // extern "C"
