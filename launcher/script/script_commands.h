/* The script's command table, apart from "play" and "netplay:". */
#ifndef QUILLON_LAUNCHER_SCRIPT_SCRIPT_COMMANDS_H
#define QUILLON_LAUNCHER_SCRIPT_SCRIPT_COMMANDS_H

#include "launcher/record/launcher_model.h"
#include "launcher/shell/window.h"

struct ScriptContext {
  LauncherWindow* window;
  LauncherModel* model; /* null while a job runs */
  int* wait;
};

constexpr int kScriptDone = 0;
constexpr int kScriptClose = 1;
constexpr int kScriptAgain = 2;

int run_script_command(ScriptContext* ctx, const char* command);

#endif
