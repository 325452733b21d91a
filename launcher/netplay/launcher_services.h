/* The launcher operations the netplay actions call that live with the
 * launcher's pages (the netplay accessors and the mod status line). */
#ifndef QUILLON_LAUNCHER_NETPLAY_LAUNCHER_SERVICES_H
#define QUILLON_LAUNCHER_NETPLAY_LAUNCHER_SERVICES_H

#include <stdint.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host's table while netplay is enabled, else null. */
const struct NetplayService* launcher_netplay_service(const LauncherModel* model);
/* The largest round trip (ms) over the remote members; 0 without any. */
int32_t launcher_netplay_max_peer_rtt(const LauncherModel* model, const struct NetplayService* service);
/* The player limit of a lobby of that kind. */
int32_t launcher_lobby_player_limit(const LauncherModel* model, bool lan);
/* The provider's last error, or a generic one, on the mod status line. */
void launcher_note_mod_error(LauncherModel* model);
/* Each mod action replaces the line: a refusal says why, a success clears
 * an earlier refusal. */
void launcher_note_mod_result(LauncherModel* model, bool ok);

#ifdef __cplusplus
}
#endif

#endif
