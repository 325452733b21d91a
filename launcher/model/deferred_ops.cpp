#include "launcher/model/deferred_ops.h"

extern "C" {

void launcher_poll_content_import(LauncherModel*) {}
void launcher_read_disc_identity(LauncherModel*) {}
void launcher_verify_bios(LauncherModel*) {}
void launcher_refresh_tpak_info(LauncherModel*, int) {}
void launcher_load_card_info(LauncherModel*, int) {}
int launcher_netplay_max_players(const LauncherModel* model, int) { return model ? model->lobby_size_default : 0; }
void launcher_load_password(LauncherModel*) {}
void launcher_set_view(LauncherModel*, int) {}

}  // extern "C"
