/* The actions between the lobby pages and the netplay service: error
 * codes as messages, accepting a match's launch, the host's match start,
 * the block-list sync and joining the selected lobby. Every service slot
 * is optional; a missing one is skipped. Launcher thread only. */
#ifndef QUILLON_LAUNCHER_NETPLAY_LAUNCH_GATE_H
#define QUILLON_LAUNCHER_NETPLAY_LAUNCH_GATE_H

#include <stdint.h>

#include "launcher/record/launcher_model.h"
#include "launcher/netplay/netplay_service.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What the service hands over when a match starts; the rest is the
 * game's. */
typedef struct NetplayLaunchRecord {
  int32_t enabled; /* nonzero: a match is starting */
  int32_t local_slot;
  uint8_t service_data[136];
  int32_t input_delay; /* frames */
  uint8_t service_tail[100];
} NetplayLaunchRecord;

/* A lobby list row as get_lobby fills it (row 192 bytes, extra 48). */
typedef struct NetplayLobbyInfo {
  char lobby_id[40]; /* "lan:host:port" for LAN lobbies */
  char name[152];    /* "Unnamed lobby" when empty */
  uint8_t extra_head[8];
  int32_t seated;
  int32_t player_limit;
  int32_t needs_password;
  int32_t latency_ms; /* negative when unknown */
  int32_t kind;       /* 1: a PSX-Link lobby */
  char country[4];    /* the host's */
  int32_t spectators_allowed;
  int32_t spectator_limit;
  int32_t spectators;
  int32_t latency_estimated;
} NetplayLobbyInfo;

#define NETPLAY_BLOCKED_TEXT 10496

/* The service's last error as a message where it belongs, then cleared. */
void netplay_error_text(LauncherModel* model, const NetplayService* service);
void netplay_accept_launch(LauncherModel* model);
/* The host's PLAY; true when the service accepted the start. */
bool netplay_start_match(LauncherModel* model, const NetplayService* service);
/* The automatic input delay for a round trip (ms). */
int32_t netplay_auto_input_delay(bool rollback, int32_t rtt_ms);
void netplay_sync_blocked_list(LauncherModel* model);
void netplay_join_selected_lobby(LauncherModel* model);

#ifdef __cplusplus
}
#endif

#endif
