/* Model operations that belong to modules not built yet (content import,
 * discs and BIOS, cards and paks, password and MSU-1, view switching).
 * Initialisation and identification call them
 * under their own names; until their modules land they change nothing. */
#ifndef QUILLON_LAUNCHER_MODEL_DEFERRED_OPS_H
#define QUILLON_LAUNCHER_MODEL_DEFERRED_OPS_H

#include "launcher/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

void launcher_poll_content_import(LauncherModel* model);
void launcher_read_disc_identity(LauncherModel* model);
void launcher_verify_bios(LauncherModel* model);
void launcher_refresh_tpak_info(LauncherModel* model, int port);
void launcher_load_card_info(LauncherModel* model, int card);
/* The lobby size; the model's default size until the netplay module lands. */
int launcher_netplay_max_players(const LauncherModel* model, int requested);
void launcher_load_password(LauncherModel* model);
void launcher_set_view(LauncherModel* model, int view);

#ifdef __cplusplus
}
#endif

#endif
