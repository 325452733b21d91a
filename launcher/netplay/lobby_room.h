/* The lobby view's page: the seats and spectator slots, the room's notes,
 * the side panel with the lobby chat, and the room's windows ("Lobby
 * Settings", "Swap seats?", "Game ROM needed" and the mod windows). */
#ifndef QUILLON_LAUNCHER_NETPLAY_LOBBY_ROOM_H
#define QUILLON_LAUNCHER_NETPLAY_LOBBY_ROOM_H

#include <stddef.h>
#include <stdint.h>

#include "launcher/record/launcher_model.h"
#include "launcher/netplay/netplay_service.h"
#include "launcher/record/theme_palette.h"

void draw_lobby_room(LauncherModel* model, const LauncherTheme* theme);

/* -1 unless the title is a PlayStation one; 0 without a chosen BIOS file,
 * else the BIOS kind (1). */
int32_t launcher_psx_netplay_bios(const LauncherModel* model);

/* A LAN lobby's "address:port" split at its last ':' (port "7777" without
 * one or for an empty text). */
void lobby_split_lan_address(const char* text, char* address, size_t address_size, char* port, size_t port_size);
/* Reads the lobby chat: whether "Chat" is marked for a newer line of
 * another member who is not hidden; resets the last-seen number when the
 * numbers start over, and keeps the newest number for the next frame. */
bool lobby_chat_mark(LauncherModel* model, const NetplayService* service);
/* Seat swaps: until this time on the ImGui clock requests are declined. */
double lobby_swap_decline_until();
/* The room's process-wide state back to its start (tests). */
void lobby_room_reset();

#endif
