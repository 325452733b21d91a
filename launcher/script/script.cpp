// The script's state, its parser and the per-frame step.
#include "launcher/script/script.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "launcher/launcher_outcome.h"
#include "launcher/model/gate.h"
#include "launcher/script/script_commands.h"

namespace {

// Splits a semicolon-separated text into commands kept in one process-wide state and takes at most
// one per tick. launcher_script_begin fills the state unless an earlier launch marked it as
// carried over. A tick first settles a pending play, then counts down a wait, and only then takes
// the next command. "play" and "netplay:" go to the installed callbacks, the other commands to
// run_script_command. A true result from the step means close, which launcher_script_tick turns
// into the quit action.
struct ScriptState {
  char text[2048];
  char* commands[kLauncherScriptMaxCommands];
  int count;
  int next;
  int wait;
  bool play_pending;
  bool active;
  bool carried_over;
};

ScriptState g_script{};
LauncherScriptPlayGate g_play_gate = nullptr;
LauncherScriptNetplayHandler g_netplay = nullptr;

// Commands that can run without a model. For others, step_launcher_script leaves next where it is
// until a tick brings a model.
bool window_command(const char* c) {
  for (const char* p : {"size:", "click:", "key:", "text:", "wait:", "shot:"})
    if (std::strncmp(c, p, std::strlen(p)) == 0) return true;
  return std::strcmp(c, "quit") == 0;
}

}  // namespace

void parse_launcher_script(const char* text) {
  g_script = ScriptState{};
  if (!text || !*text) return;
  std::snprintf(g_script.text, sizeof g_script.text, "%s", text);
  char* p = g_script.text;
  while (p && *p) {
    char* end = std::strchr(p, ';');
    if (end) *end = 0;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) {
      if (g_script.count == kLauncherScriptMaxCommands) break;  // the rest is ignored
      // The pointers lead into g_script.text, so they hold until the next parse. Blank pieces add
      // nothing: "a; ;b" gives two commands.
      g_script.commands[g_script.count++] = p;
    }
    p = end ? end + 1 : nullptr;
  }
  if (g_script.count > 0) {
    g_script.active = true;
    std::fprintf(stderr, "[dbg] script: %d commands\n", g_script.count);
  }
}

void launcher_script_begin() {
  if (g_script.carried_over) {
    g_script.carried_over = false;
    return;
  }
  parse_launcher_script(SDL_getenv("KVT_SCRIPT"));
}

void launcher_script_set_play_gate(LauncherScriptPlayGate gate) { g_play_gate = gate; }
void launcher_script_set_netplay_handler(LauncherScriptNetplayHandler handler) { g_netplay = handler; }
bool launcher_script_active() { return g_script.active; }
int launcher_script_command_count() { return g_script.count; }

void launcher_script_carry_over() {
  if (!g_script.active) return;
  g_script.play_pending = false;
  g_script.carried_over = true;
}

bool step_launcher_script(LauncherWindow* window, LauncherModel* model) {
  ScriptState& s = g_script;
  if (!s.active) return false;
  if (model) {
    if (model->action != LAUNCHER_ACTION_NONE) return false;
    if (s.play_pending) {
      // While the request stands, preparation is still running. Once it is gone with action still
      // NONE, the launch was refused and the script closes the launcher.
      if (launcher_launch_requested(model)) return false;
      s.play_pending = false;
      std::fprintf(stderr, "[dbg] Play preparation refused: %s\n", model->status_line);
      return true;
    }
  } else if (s.play_pending) {
    return false;
  }
  if (s.wait > 0) {
    // After "wait:3" three ticks pass idle and the next command runs on the fourth.
    --s.wait;
    return false;
  }
  if (s.next >= s.count) return true;
  const char* c = s.commands[s.next];
  if (!model && !window_command(c)) return false;
  ++s.next;
  ScriptContext ctx{window, model, &s.wait};
  if (std::strcmp(c, "play") == 0) {
    if (!g_play_gate || !model || g_play_gate(model) == 0) {
      std::fprintf(stderr, "[dbg] Play refused by the normal launch gate\n");
      return true;
    }
    if (model->action != LAUNCHER_ACTION_LAUNCH) s.play_pending = true;
    std::fprintf(stderr, "[dbg] Play requested through the normal button action\n");
    return false;
  }
  if (std::strncmp(c, "netplay:", 8) == 0) {
    // Zero repeats the command, a negative result closes the launcher and a positive one moves on.
    // A missing handler or model counts as -1.
    const int r = g_netplay && model ? g_netplay(model, c + 8) : -1;
    if (r == 0) {
      --s.next;  // not yet: the same command next frame
      return false;
    }
    if (r < 0) {
      std::fprintf(stderr, "[dbg] netplay command refused: %s\n", c + 8);
      return true;
    }
    return false;
  }
  const int r = run_script_command(&ctx, c);
  if (r == kScriptAgain) --s.next;
  return r == kScriptClose;
}

void launcher_script_tick(LauncherWindow* window, LauncherModel* model) {
  if (step_launcher_script(window, model)) {
    if (model) model->action = LAUNCHER_ACTION_QUIT;
    return;
  }
  if (g_script.active && model && model->action == LAUNCHER_ACTION_LAUNCH) {
    // The launch has already come, so a wait for it is skipped and the next run resumes after it.
    if (g_script.next < g_script.count && std::strcmp(g_script.commands[g_script.next], "netplay:wait-start") == 0)
      ++g_script.next;
    launcher_script_carry_over();
  }
}

bool launcher_script_tick_window(LauncherWindow* window) { return step_launcher_script(window, nullptr); }
