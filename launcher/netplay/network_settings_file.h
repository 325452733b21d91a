/* "saves/netplay/network settings": the lobby server address and the
 * preferred host address and port, as key=value lines, relative to the
 * working folder. */
#ifndef QUILLON_LAUNCHER_NETPLAY_NETWORK_SETTINGS_FILE_H
#define QUILLON_LAUNCHER_NETPLAY_NETWORK_SETTINGS_FILE_H

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NETWORK_SETTINGS_PATH "saves/netplay/network settings"

/* Writes the three lines whole (failures are silent); null does nothing. */
void network_settings_save(const LauncherModel* model);
/* Reads the file into the model; a missing file changes nothing. */
void network_settings_load(LauncherModel* model);

#ifdef __cplusplus
}
#endif

#endif
