// Least forms of the play decision and its preparation: the gate's checks
// that exist so far, and the mod commit through the run loop's job. The
// Transfer Pak, host card and ROM patch steps come with the play flow.
#include "launcher/model/gate.h"
#include "launcher/model/identity.h"
#include "launcher/pages/mod_commit_job.h"
#include "launcher/pages/page_draws.h"

int launcher_try_play(LauncherModel* m) {
  if (!m || launcher_launch_requested(m) || launcher_job_running() || m->save_import_pending) return 0;
  if (!launcher_game_images_ready(m) || !launcher_can_play(m)) return 0;
  if (m->ingame_mode) return launcher_start_play(m) ? 1 : 0;
  launcher_request_launch(m);
  return 1;
}

bool launcher_start_play(LauncherModel* m) {
  LauncherModCommitJob* job = launcher_commit_job();
  if (!m || !job) return false;
  const int r = job->commit_for_play(m->mod_provider, m->ingame_mode != 0, launcher_game_path(m));
  if (r == 1) {
    m->status_line[0] = 0;
    m->action = 1;
    return true;
  }
  if (r == 3) {
    launcher_copy_text(m->status_line, sizeof m->status_line, job->failure_text());
    launcher_set_view(m, LAUNCHER_VIEW_MODS);
  }
  return m->action == 1 || job->running;
}
