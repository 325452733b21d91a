/* The launcher's automation script: KVT_SCRIPT holds ";"-separated
 * commands and the run loop runs at most one a frame, reporting every
 * decision on stderr as a "[dbg]" line. One script per process: a launch
 * carries the rest over into the next launcher run. Main thread only. */
#ifndef QUILLON_LAUNCHER_SCRIPT_SCRIPT_H
#define QUILLON_LAUNCHER_SCRIPT_SCRIPT_H

#include "launcher/record/launcher_model.h"
#include "launcher/shell/window.h"

typedef int (*LauncherScriptPlayGate)(LauncherModel* model);
typedef int (*LauncherScriptNetplayHandler)(LauncherModel* model, const char* text);

constexpr int kLauncherScriptMaxCommands = 64;

void parse_launcher_script(const char* text);
void launcher_script_begin();
void launcher_script_set_play_gate(LauncherScriptPlayGate gate);
void launcher_script_set_netplay_handler(LauncherScriptNetplayHandler handler);
bool launcher_script_active();
int launcher_script_command_count();
void launcher_script_carry_over();
/* One command at most; true asks the launcher to close. */
bool step_launcher_script(LauncherWindow* window, LauncherModel* model);
void launcher_script_tick(LauncherWindow* window, LauncherModel* model);
bool launcher_script_tick_window(LauncherWindow* window);
/* The back buffer as a w x h PNG; false at once for an empty size. */
bool launcher_script_screenshot(const char* path, int width, int height);
void script_push_key(LauncherWindow* window, int key);

/* The "netplay:" commands' handler the run loop installs. */
#include "launcher/netplay/script_commands.h"

#endif
