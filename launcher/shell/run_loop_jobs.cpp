// Steps 1 and 2 of a pass: a finished job's result goes into the model.
#include <cstdio>

#include "launcher/launcher_outcome.h"
#include "launcher/model/gate.h"
#include "launcher/model/save_import.h"
#include "launcher/pages/completions.h"
#include "launcher/script/script.h"
#include "launcher/shell/run_loop.h"

// The commit job is left to finish and only leaves a note for run_loop_take_commit_job, while the
// save job is told to cancel and run_loop_take_save_job turns that into the quit. The commit job
// is tested first.
void run_loop_close_request(RunLoopState* s) {
  if (s->commit_job.running)
    s->commit_quit_after_job = true;
  else if (s->save_job.running)
    s->save_job.cancel = true;
  else
    s->window->quit_requested = 1;
}

bool run_loop_take_save_job(RunLoopState* s) {
  LauncherSaveJob& j = s->save_job;
  if (!j.running || !j.done) return false;
  // The join comes before the result is read, and running is cleared so that a later pass does not
  // take the same result twice.
  j.join();
  j.running = false;
  LauncherModel* m = s->model;
  const char* message = j.succeeded ? "" : j.thread_error;
  launcher_copy_text(m->save_message, sizeof m->save_message, message);
  if (launcher_script_active())
    std::fprintf(stderr, "[dbg] Save %s %s%s%s\n", j.kind == 2 ? "import" : "preview",
                 j.succeeded ? "completed" : "failed", j.succeeded ? "" : ": ", message);
  // A cancel of the save job comes from a close request, so it ends the loop even when the job
  // succeeded.
  if (j.cancel || s->window->quit_requested) {
    s->window->quit_requested = 1;
    return true;
  }
  return false;
}

bool run_loop_take_save_request(RunLoopState* s) {
  LauncherModel* m = s->model;
  // A confirmed review (its apply requested) is an import request.
  const bool review_applied = m && !m->save_import_pending && m->save_import_state == 2;
  // Any job, the model's prepare job included, holds the request.
  if (!m || (!m->save_import_pending && !review_applied) || m->job_running || s->commit_job.running ||
      s->save_job.running)
    return false;
  // The state goes back to 0 so that one confirmation starts one import.
  if (review_applied) {
    m->save_import_state = 0;
    m->save_import_pending = 2;
  }
  LauncherSaveJob& j = s->save_job;
  j.kind = m->save_import_pending;
  // Cleared before arming, so a request that cannot start is reported once and not tried again on
  // each pass.
  m->save_import_pending = 0;
  j.source_index = m->save_import_source;
  j.provider = m->save_import_provider;
  j.file_id = m->save_import_file_id;
  SaveImportInfo info;
  const bool offered = j.provider && j.provider->import_path && j.provider->import_file &&
                       launcher_get_save_import_info(m, j.source_index, &info);
  // info is filled only when offered holds, hence the test order.
  j.list_mode = offered && info.kind == LAUNCHER_SAVE_IMPORT_LIST;
  if (offered && j.arm(save_import_job_run, nullptr, save_import_job_error, &j, m->save_import_path)) return true;
  launcher_copy_text(m->save_message, sizeof m->save_message, j.message[0] ? j.message : "The save operation could not start.");
  return false;
}

bool run_loop_take_commit_job(RunLoopState* s) {
  const ModJobPoll r = mod_job_poll(&s->commit_job, s->model, s->commit_quit_after_job, s->window->quit_requested);
  if (r == ModJobPoll::kClose) s->window->quit_requested = 1;
  // A finished job ends the loop only if a quit is wanted or the model has an action to carry out.
  return r != ModJobPoll::kNone && (s->window->quit_requested || s->model->action != LAUNCHER_ACTION_NONE);
}
