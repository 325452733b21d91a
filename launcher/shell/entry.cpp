// One launcher run, from the host's call to its entry code.
#include "launcher/shell/entry.h"

#include <SDL3/SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/base/host_paths.h"
#include "host/base/write_failure.h"
#include "input/model.h"
#include "launcher/content/pickers/picker_selftest.h"
#include "launcher/launcher_outcome.h"
#include "launcher/record/launcher_relaunch.h"
#include "launcher/model/identity.h"
#include "launcher/model/job.h"
#include "launcher/model/media_files.h"
#include "launcher/model/model_init.h"
#include "launcher/shell/backend_run.h"
#include "launcher/shell/config_schema.h"
#include "launcher/shell/entry_state.h"
#include "launcher/shell/theme.h"
#include "launcher/shell/window.h"
#include "launcher/ui/entry_points.h"
#include "runtime/file/user_file.h"

namespace {

constexpr size_t kWindowIniPath = 1024;

// Step 3: the size from launcher-window.ini beside config.ini, when there
// is a host configuration and its path fits.
bool window_size(SDL_Window* host_window, const LauncherHostConfig* host, char* ini_path, int* w, int* h) {
  *w = LAUNCHER_WINDOW_DEFAULT_WIDTH;
  *h = LAUNCHER_WINDOW_DEFAULT_HEIGHT;
  ini_path[0] = 0;
  if (host_window || !host) return false;
  if (!launcher_window_ini_path(host, ini_path, kWindowIniPath)) {
    ini_path[0] = 0;
    return false;
  }
  launcher_window_ini_read(ini_path, w, h);
  return true;
}

// Step 8: theme_game.ini from the game's assets folder, once per process,
// under the console's palette.
void build_theme(const char* base_path, const LauncherHostConfig* host, LauncherTheme* theme) {
  if (base_path && !theme_overrides_loaded()) {
    std::string assets(4096, '\0');
    const size_t n = launcher_assets_dir(base_path, assets.data(), assets.size());
    if (n > 0) {
      char path[4200];
      const int k = std::snprintf(path, sizeof path, "%s/theme_game.ini", assets.c_str());
      if (k > 0 && k < (int)sizeof path) theme_game_ini_load(path);
    }
  }
  system_palette(theme, host ? host->platform_id : nullptr);
}

// Step 10: no job result may land in a freed model, and no build is cut
// off at exit, so every running job is waited for.
void wait_for_job(LauncherModel* model) {
  while (model->job_running) {
    launcher_poll_job(model);
    if (model->job_running) SDL_Delay(10);
  }
}

void write_output(const LauncherModel* model, const char* game_image_path, char* output, size_t size) {
  if (!output || size == 0) return;
  const char* chosen = launcher_game_path(model);
  const char* path = chosen && chosen[0] ? chosen : game_image_path ? game_image_path : "";
  std::snprintf(output, size, "%s", path);
}

// Told when the launcher opens, so a change the player is about to make is
// not lost unseen at PLAY or close: the settings file must be one a save
// may write (the rules every settings rewrite follows).
void check_settings_writable(const LauncherHostConfig* host) {
  if (!host || host->ingame_mode || !config_schema_applies(host)) return;
  const char* path = config_ini_file_path(host);
  const UserFileStatus status = user_file_check(path);
  if (status == USER_FILE_OK) return;
  const int err = errno;
  if (status == USER_FILE_UNREAD) write_failure_tell_unread(path);
  else write_failure_tell("Settings cannot be saved: %s cannot be written (%s)", path, user_file_status_text(status, err));
}

struct ModelDeleter {
  void operator()(LauncherModel* m) const { launcher_model_free(m); }
};

}  // namespace

int run_launcher_window(SDL_Window* host_window, const char* title, LauncherSettings* settings,
                        LauncherHostConfig* host, const char* base_path, const char* game_image_path,
                        char* output, size_t output_size) {
  // 1.
  launcher_set_relaunch_path(nullptr);
  if (run_picker_selftest()) return LAUNCHER_ENTRY_NO_LAUNCHER;
  // 2.
  const char* record = std::getenv("RECOMP_NETPLAY_LAUNCH");
  if (record && record[0]) {
    const std::string path = record;
    unsetenv("RECOMP_NETPLAY_LAUNCH");  // a relaunched process must not hand off again
    return launcher_netplay_handoff(path.c_str(), settings, host, game_image_path, output, output_size);
  }
  // 3.
  launcher_boot_mark("qvx:run_window:enter");
  char ini_path[kWindowIniPath];
  int width = 0, height = 0;
  const bool use_ini = window_size(host_window, host, ini_path, &width, &height);
  // 4.
  LauncherWindow window{};
  if (!host_window) {
    if (!launcher_window_open(&window, title ? title : "Launcher", width, height))
      return LAUNCHER_ENTRY_NO_LAUNCHER;
    if (host) launcher_window_set_icon(&window, host->window_icon_path);
  } else if (!launcher_window_attach(&window, host_window)) {
    return LAUNCHER_ENTRY_NO_LAUNCHER;
  }
  std::unique_ptr<LauncherModel, ModelDeleter> model(launcher_model_new());
  std::unique_ptr<LauncherSettings> snapshot(new (std::nothrow) LauncherSettings);
  if (!model || !snapshot) {
    launcher_window_close(&window);
    return LAUNCHER_ENTRY_NO_LAUNCHER;
  }
  // 5.
  if (!host || !host->ingame_mode) config_ini_load(settings, host);
  check_settings_writable(host);
  // 6.
  launcher_model_init(model.get(), settings, host, game_image_path);
  model->config_schema_platform = config_schema_applies(host) ? 1 : 0;
  // 7.
  load_bindings(model.get(), host ? host->config_path : nullptr, host ? host->keybind_path : nullptr);
  *snapshot = model->settings;
  launcher_boot_mark("qvx:model+binds_ready");
  // 8.
  LauncherTheme theme = default_palette();
  build_theme(base_path, host, &theme);
  // 9.
  launcher_set_assets_root(base_path);
  const int action = backend_run(&window, model.get(), &theme);
  launcher_set_assets_root(nullptr);
  // 10.
  wait_for_job(model.get());
  // 11.
  // A size the opening chose to fit a small display is not the user's: the
  // file keeps the last size the user chose, for a larger display later.
  if (!host_window && use_ini) {
    launcher_window_update_metrics(&window);
    if (launcher_window_size_is_users(&window))
      launcher_window_ini_write(ini_path, window.logical_width, window.logical_height);
  }
  launcher_window_close(&window);
  launcher_boot_mark("qvx:platform_closed");
  // 12.
  if (model->mods_locked) return LAUNCHER_ENTRY_MODS_LOCKED;
  // 13.
  if (settings) *settings = model->settings;
  launcher_remember_game_image(model.get());
  config_ini_save(&model->settings, snapshot.get(), host);
  // 14.
  if (action == LAUNCHER_ACTION_LAUNCH || action == LAUNCHER_ACTION_RELAUNCH) {
    write_output(model.get(), game_image_path, output, output_size);
    if (action == LAUNCHER_ACTION_LAUNCH) return LAUNCHER_ENTRY_LAUNCH;
    if (model->prepared_output_path[0] && !launcher_set_relaunch_path(model->prepared_output_path))
      std::fprintf(stderr, "[launcher] the built executable's path is too long to restart into\n");
    return LAUNCHER_ENTRY_RELAUNCH;
  }
  // 15.
  if (settings) settings->netplay_match = NetplayMatchRecord{};
  return LAUNCHER_ENTRY_QUIT;
}

int run_launcher_standalone(const char* title, LauncherSettings* settings, LauncherHostConfig* host,
                            const char* base_path, const char* game_image_path, char* output, size_t output_size) {
  return run_launcher_window(nullptr, title, settings, host, base_path, game_image_path, output, output_size);
}

int run_launcher_in_window(SDL_Window* host_window, const char* title, LauncherSettings* settings,
                           LauncherHostConfig* host, const char* base_path, const char* game_image_path,
                           char* output, size_t output_size) {
  if (!host_window) return LAUNCHER_ENTRY_NO_LAUNCHER;
  return run_launcher_window(host_window, title, settings, host, base_path, game_image_path, output, output_size);
}
