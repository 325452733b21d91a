/* The automation script's "netplay:" commands, for unattended netplay
 * runs: host or join a LAN lobby, chat, wait for players, round trips or
 * chat lines, and start the match. The run loop installs the handler. */
#ifndef QUILLON_LAUNCHER_NETPLAY_SCRIPT_COMMANDS_H
#define QUILLON_LAUNCHER_NETPLAY_SCRIPT_COMMANDS_H

#include "launcher/record/launcher_model.h"

/* 1 done, 0 not yet (asked again next frame), -1 refused. */
int netplay_script_command(LauncherModel* model, const char* text);

#endif
