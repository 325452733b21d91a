// The in-game launcher: the game window hides, the launcher runs in a window
// of its own over the frozen guest, and its close resumes, quits or restarts.
#include "host/loop/ingame_launcher.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/base/game_descriptor.h"
#include "host/base/host_log.h"
#include "host/base/host_paths.h"
#include "host/config/host_config.h"
#include "host/loop/commands.h"
#include "host/loop/host_input.h"
#include "host/loop/host_main.h"
#include "host/loop/host_state.h"
#include "host/loop/main_loop.h"
#include "host/launcher/bridge.h"
#include "launcher/launcher_outcome.h"
#include "launcher/shell/entry.h"
#include "launcher/shell/entry_state.h"
#include "runtime/audio/out/audio_out_host.h"

namespace {

// Reads a whole file so that the mod state can be compared from before and after the launcher. No
// path, a file that cannot be opened and an empty file all give the empty string, so they compare
// as equal.
std::string file_bytes(const char* path) {
  std::string out;
  if (!path || !path[0]) return out;
  if (FILE* f = std::fopen(path, "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

// What a running game cannot take, in the order it is looked for; null for
// nothing.
const char* what_changed(const HostSettings& before, const char* chosen, const std::string& mods_before) {
  // An empty chosen means the launcher left the ROM as it was. resume_or_restart recognises this
  // answer by its exact text, so the two strings must stay the same.
  if (chosen[0] && std::strcmp(chosen, g_host.rom_path) != 0) return "a different ROM";
  // From here on the current settings are held against the copy taken before the launcher opened,
  // so the edited ones must already be in g_host_settings.
  if (g_host_settings.enable_audio != before.enable_audio) return "audio output";
  if (g_host_settings.output_method != before.output_method) return "the renderer";
  if (std::strcmp(g_host_settings.renderer, before.renderer) != 0) return "the renderer";
  if (g_host_settings.audio_freq != before.audio_freq) return "the audio rate";
  if (g_host.mod_state_path[0] && file_bytes(g_host.mod_state_path) != mods_before) return "the mods";
  return nullptr;
}

// The self-test's restart counts as a change once: its variables go, so the
// restarted program does not restart again.
bool selftest_restart() {
  if (!host_env("INGAME_LAUNCHER_SELFTEST_RESTART")) return false;
  const char* prefix = host_descriptor() ? host_descriptor()->env_prefix : nullptr;
  for (const char* name : {"INGAME_LAUNCHER_SELFTEST", "INGAME_LAUNCHER_SELFTEST_RESTART"}) {
    // A switch can be set under either prefix, so both spellings are removed.
    unsetenv((std::string("QUILLON_") + name).c_str());
    if (prefix && prefix[0]) unsetenv((std::string(prefix) + "_" + name).c_str());
  }
  return true;
}

// Only records the request in g_host and stops the main loop; nothing is restarted inside this
// call. A null resume_path leaves restart_resume false, so the image starts without a saved
// moment.
void restart(const char* image, const char* resume_path) {
  g_host.restart = true;
  g_host.restart_into_launcher = false;
  std::snprintf(g_host.restart_rom, sizeof g_host.restart_rom, "%s", image);
  g_host.restart_resume = resume_path != nullptr;
  if (resume_path) std::snprintf(g_host.restart_resume_path, sizeof g_host.restart_resume_path, "%s", resume_path);
  host_main_loop_stop("in-game launcher: restarting to apply a setting");
}

// Action 0: resume in place, or restart for what a running game cannot take.
void resume_or_restart(const HostSettings& before, const char* chosen, const std::string& mods_before) {
  const char* change = what_changed(before, chosen, mods_before);
  if (!change && selftest_restart()) change = "the self-test";
  // A state of the running game does not belong to another image, so none is saved for it.
  if (change && std::strcmp(change, "a different ROM") == 0) {
    restart(chosen, nullptr);
    return;
  }
  if (change) {
    char resume[HOST_PATH_MAX];
    const HostRuntime* rt = host_runtime();
    // The state has to be written before the restart is asked for. If the path, the hook or the
    // save fails, control runs past this block and the game goes on with what can be applied in
    // place.
    if (absolute_path("saves/resume.sav", resume, sizeof resume) && rt && rt->save_state && rt->save_state(resume)) {
      host_log("in-game launcher: %s changed, which a running game cannot take; restarting%s", change,
               " from this moment");
      restart(g_host.rom_path, resume);
      return;
    }
    host_log("in-game launcher: %s changed but the game could not be saved to restart; it applies next time the "
             "game starts",
             change);
  }
  launcher_apply_ingame_changes(&before);
  // The bindings were read again: what they give the player is told anew.
  binding_lines_tell(false);
  host_log("in-game launcher CLOSED - settings applied, guest resuming");
}

}  // namespace

extern "C" bool ingame_launcher_step(void) {
  const GameDescriptor* d = host_descriptor();
  // The request is taken before the descriptor is looked at, so a title without an in-game
  // launcher uses it up too.
  if (!command_launcher_take() || !d || !d->ingame_launcher) return false;
  host_log("in-game launcher OPEN - guest frozen until RESUME (or closing the launcher window)");
  // These copies must be taken before the launcher runs: what_changed needs the old settings and
  // the old mod state to find a difference.
  const HostSettings before = g_host_settings;
  host_turbo_set(false);
  const std::string mods_before = file_bytes(g_host.mod_state_path);
  host_modal_set(true);
  audio_device_pause(true);
  SDL_Window* game_window = g_host.window;
  // The launcher may make a GL context of its own current, so the game's window and context are
  // remembered here and made current again after it closes.
  SDL_Window* gl_window = SDL_GL_GetCurrentWindow();
  SDL_GLContext gl_context = SDL_GL_GetCurrentContext();
  if (game_window) SDL_HideWindow(game_window);

  launcher_set_ingame_mode(true);
  static LauncherSettings settings;
  static LauncherHostConfig config;
  launcher_build_host_config(&settings, &config, g_host.config_path, 1);
  char chosen[HOST_PATH_MAX] = "";
  char assets_base[HOST_PATH_MAX];
  launcher_assets_base(assets_base, sizeof assets_base);
  const int action = run_launcher_standalone(host_identity()->launcher_title, &settings, &config, assets_base,
                                             g_host.rom_path, chosen, sizeof chosen);
  launcher_set_ingame_mode(false);
  if (d->after_launcher) d->after_launcher(&settings);
  host_log("in-game launcher: action=%d rom=%s", action, chosen[0] ? chosen : "(unchanged)");

  if (game_window) {
    SDL_ShowWindow(game_window);
    SDL_RaiseWindow(game_window);
  }
  // A quit event left over from closing the launcher would be taken as a request to end the game.
  SDL_FlushEvent(SDL_EVENT_QUIT);
  update_cursor_visibility(true);
  if (gl_context) SDL_GL_MakeCurrent(gl_window, gl_context);
  // Applied before resume_or_restart compares, and also when the player quits, so the edits are
  // kept then as well. If no launcher ran there is nothing to apply.
  if (action != LAUNCHER_ENTRY_NO_LAUNCHER) launcher_apply_settings(&settings, g_host.config_path);
  if (action == LAUNCHER_ENTRY_QUIT)
    host_main_loop_stop("player quit from the in-game launcher");
  else if (action == LAUNCHER_ENTRY_LAUNCH)
    resume_or_restart(before, chosen, mods_before);

  host_modal_set(false);
  audio_stream_clear();
  // Goes back to the player's own pause state: a game paused before the launcher opened stays
  // silent.
  audio_device_pause(host_paused());
  update_cursor_visibility(true);
  host_resync_request();
  // Also true after a quit or a restart request, so the caller has to look at the stop itself.
  return true;
}
