/* Model operations that belong to modules not built yet (content import,
 * discs and BIOS, cards and paks, peripherals).
 * Initialisation and identification call them
 * under their own names; until their modules land they change nothing. */
#ifndef QUILLON_LAUNCHER_MODEL_DEFERRED_OPS_H
#define QUILLON_LAUNCHER_MODEL_DEFERRED_OPS_H

#include "launcher/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

void launcher_poll_content_import(LauncherModel* model);
/* The launch gate's tests of those modules: until they land nothing blocks. */
bool launcher_content_import_busy(const LauncherModel* model);
bool launcher_bios_ready_to_play(const LauncherModel* model);
/* The first Transfer Pak port missing a file, -1 for none. */
int launcher_tpak_port_missing_files(const LauncherModel* model);
bool launcher_host_card_pending(const LauncherModel* model);
bool launcher_peripherals_ready(const LauncherModel* model);
/* The disc identity's mods lock (never raised until the identity module
 * lands) and its confirmed identity with a disc hash (none confirmed). */
bool launcher_mods_locked(const LauncherModel* model);
bool launcher_disc_identity_confirmed(const LauncherModel* model);
void launcher_read_disc_identity(LauncherModel* model);
void launcher_verify_bios(LauncherModel* model);
/* A pending BIOS switch made final, or rolled back to the previous path. */
void launcher_commit_bios_change(LauncherModel* model);
void launcher_revert_bios_change(LauncherModel* model);
void launcher_refresh_tpak_info(LauncherModel* model, int port);
void launcher_load_card_info(LauncherModel* model, int card);
/* The lobby size; the model's default size until the netplay module lands. */
int launcher_netplay_max_players(const LauncherModel* model, int requested);

#ifdef __cplusplus
}
#endif

#endif
