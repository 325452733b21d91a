// The PLAY decision and the launch preparation. The decision only records
// a request (the run loop advances it over two frames and then calls the
// preparation), except in-game, where the preparation runs at once.
#include "launcher/launcher_outcome.h"
#include "launcher/model/cards_paks.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/gate.h"
#include "launcher/model/identity.h"
#include "launcher/model/saves.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/play/mod_commit_job.h"

int launcher_try_play(LauncherModel* m) {
  if (!m || launcher_launch_requested(m) || launcher_job_running()) return 0;
  if (m->save_import_state != 0 || m->save_import_awaiting_choice) return 0;
  if (!launcher_game_images_ready(m)) return 0;
  if (launcher_bios_blocks_launch(m)) {
    launcher_request_bios_prompt(m);
    return 0;
  }
  if (!launcher_can_play(m)) return 0;
  if (m->ingame_mode) return launcher_start_play(m) ? 1 : 0;
  // The copy PLAY starts would keep no battery save: the player is told and
  // chooses before it starts.
  if (!m->play_unkept_confirmed && launcher_play_unkept_notice(m)) {
    m->play_unkept_confirm_pending = 1;
    return 0;
  }
  m->play_unkept_confirmed = 0;
  launcher_request_launch(m);
  return 1;
}

bool launcher_start_play(LauncherModel* m) {
  if (!m) return false;
  launcher_reload_tpak_files(m);
  if (launcher_tpak_port_missing_files(m) >= 0) return false;
  launcher_reload_host_cards(m);
  if (launcher_host_card_pending(m) >= 0) return false;
  if (!launcher_prepare_rom_patch(m)) {
    // The patch's reason is in its own message, which the mods view shows.
    if (m->rom_patch_offered && m->settings.rom_patch_enabled) launcher_set_view(m, LAUNCHER_VIEW_MODS);
    return false;
  }
  LauncherModCommitJob* job = launcher_commit_job();
  if (!job) {
    if (launcher_commit_mods_sync(m)) {
      m->action = LAUNCHER_ACTION_LAUNCH;
      return true;
    }
    return m->action == LAUNCHER_ACTION_LAUNCH;
  }
  const int r = job->commit_for_play(m->mod_provider, m->ingame_mode != 0, launcher_game_path(m));
  if (r == 1) {
    m->status_line[0] = 0;
    m->action = LAUNCHER_ACTION_LAUNCH;
    return true;
  }
  if (r == 3) {
    launcher_copy_text(m->status_line, sizeof m->status_line, job->failure_text());
    launcher_set_view(m, LAUNCHER_VIEW_MODS);
  }
  return m->action == LAUNCHER_ACTION_LAUNCH || job->running;
}
