// Least forms of the pages and play-flow parts the run loop calls.
#include "launcher/pages/page_draws.h"


void draw_game_page(LauncherModel*, const LauncherTheme*) {}
void draw_controller_page(LauncherModel*, const LauncherTheme*) {}
void draw_identity_page(LauncherModel*, const LauncherTheme*) {}
void draw_save_page(LauncherModel*, const LauncherTheme*) {}
void draw_pak_panels_page(LauncherModel*, const LauncherTheme*) {}
void draw_video_page(LauncherModel*, const LauncherTheme*) {}
void draw_audio_page(LauncherModel*, const LauncherTheme*) {}
void draw_input_page(LauncherModel*, const LauncherTheme*) {}
void draw_system_page(LauncherModel*, const LauncherTheme*) {}
void draw_solar_page(LauncherModel*, const LauncherTheme*) {}
void draw_hotkeys_page(LauncherModel*, const LauncherTheme*) {}
void draw_controller_config_page(LauncherModel*, const LauncherTheme*) {}

bool launcher_page_identity_visible(const LauncherModel*) { return false; }
bool launcher_page_save_visible(const LauncherModel*) { return false; }
bool launcher_page_tpak_visible(const LauncherModel*) { return false; }
bool launcher_page_input_visible(const LauncherModel*) { return false; }
bool launcher_page_system_visible(const LauncherModel*) { return false; }
bool launcher_page_solar_visible(const LauncherModel*) { return false; }

bool launcher_start_play(LauncherModel*) { return false; }
int launcher_try_play(LauncherModel*) { return 0; }
void launcher_commit_mods_sync(LauncherModel*) {}
void draw_setup_wizard_modal(LauncherModel*, const LauncherTheme*) {}
void draw_job_progress_modal(const char*, const char*, float, bool) {}

namespace card_manager_ui {
void draw(LauncherModel*) {}
void reset() {}
bool has_pending_work() { return false; }
void run_pending(LauncherModel*) {}
bool close_confirmed() { return false; }
}  // namespace card_manager_ui
