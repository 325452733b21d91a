/* The netplay view's page: the lobbies the service knows with their Join
 * buttons, who else is online for the game, and the server-wide chat.
 * Every list comes from the service each frame. */
#ifndef QUILLON_LAUNCHER_NETPLAY_LOBBY_BROWSER_H
#define QUILLON_LAUNCHER_NETPLAY_LOBBY_BROWSER_H

#include <stdint.h>

#include "launcher/record/launcher_model.h"
#include "launcher/netplay/launch_gate.h"
#include "launcher/record/theme_palette.h"
#include "mods/contract/mod_provider.h"

QUILLON_RECORD_SIZE(NetplayLobbyInfo, 240);
QUILLON_RECORD_AT(NetplayLobbyInfo, name, 40);
QUILLON_RECORD_AT(NetplayLobbyInfo, seated, 200);
QUILLON_RECORD_AT(NetplayLobbyInfo, latency_ms, 212);
QUILLON_RECORD_AT(NetplayLobbyInfo, kind, 216);
QUILLON_RECORD_AT(NetplayLobbyInfo, country, 220);
QUILLON_RECORD_AT(NetplayLobbyInfo, latency_estimated, 236);

/* A player online for this game as get_online_player fills it (184
 * bytes, cleared first). */
typedef struct NetplayOnlinePlayer {
  char name[64]; /* "Player" when empty */
  char account_id[40];
  char country[4];
  char lobby_name[64];
  int32_t in_lobby;
  int32_t hosting;
  int32_t is_local;
} NetplayOnlinePlayer;

QUILLON_RECORD_SIZE(NetplayOnlinePlayer, 184);
QUILLON_RECORD_AT(NetplayOnlinePlayer, lobby_name, 108);
QUILLON_RECORD_AT(NetplayOnlinePlayer, in_lobby, 172);
QUILLON_RECORD_AT(NetplayOnlinePlayer, is_local, 180);

void draw_lobby_browser(LauncherModel* model, const LauncherTheme* theme);
/* The network settings file is read again on the next draw. */
void lobby_browser_reset_for_test();

/* "Lobby", then "  [PSX-Link] [locked]", "  [PSX-Link]", "  [locked]" or
 * nothing, into 96 bytes. */
void lobby_row_title(const NetplayLobbyInfo& row, char (&out)[96]);

#endif
