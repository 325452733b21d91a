/* The lobby room's two mod windows: "Lobby Mods" (the host's switches, or
 * a guest's view of the host's plan with its downloads) and "Mod files
 * needed" (files the lobby's mods take from the user's other games). */
#ifndef QUILLON_LAUNCHER_NETPLAY_LOBBY_MODS_WINDOWS_H
#define QUILLON_LAUNCHER_NETPLAY_LOBBY_MODS_WINDOWS_H

#include <string>
#include <vector>

#include "launcher/record/launcher_model.h"
#include "launcher/netplay/netplay_service.h"
#include "launcher/netplay/room_snapshot.h"
#include "launcher/pages/mods/mod_option_rows.h"
#include "launcher/pages/mods/mod_resources.h"
#include "launcher/record/theme_palette.h"
#include "mods/contract/mod_provider.h"

/* Both windows, after the rest of the room. */
void draw_lobby_mods_windows(LauncherModel* model, const LauncherTheme* theme, const NetplayService* service,
                             const NetplayRoomSnapshot& room);

/* "Mod files needed": the needs' signature ("mod/feature/resource;" each)
 * and the show flag it leaves: set when the signature grew, cleared when
 * there are no needs. Process-wide, with a reset for tests. */
std::string mod_needs_signature(const std::vector<LobbyFileNeed>& needs);
bool mod_files_needed_update(const std::vector<LobbyFileNeed>& needs);
void mod_files_needed_later();
void lobby_mods_windows_reset();

#endif
