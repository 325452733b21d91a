// The run loop's steps around the mod commit job: completing a finished
// job into the model, the prepare-ahead gate, the start and the end of the
// run; and the pointers the loop publishes while it runs.
#include <cstdio>
#include <exception>

#include "launcher/launcher_outcome.h"
#include "launcher/model/gate.h"
#include "launcher/model/identity.h"
#include "launcher/pages/play/mod_commit_job.h"

namespace {

// Carries the mod job through the run loop's frames and turns its outcome into the model's status
// line, view and launch action. The poll takes a finished worker back, and after a split
// preparation for play it also makes the commit on the calling thread. The other steps decide
// whether to prepare ahead, start what was armed, and cancel or join at quit. The two published
// pointers are borrowed from the loop and may be null.
LauncherModCommitJob* g_commit = nullptr;
LauncherSaveJob* g_save = nullptr;

constexpr const char* kFailed = "The mod operation failed.";

// The provider's callback may throw here, so callers keep this inside their try blocks.
const char* saved_error(const LauncherModCommitJob* j) {
  const char* e = j->saved_last_error ? j->saved_last_error(j->saved_context) : nullptr;
  return e && *e ? e : kFailed;
}

// The step after a split preparation for play: is it still current, then
// commit. True when the commit went through; else the text is in `error`.
bool finish_split_prepare(LauncherModCommitJob* j) {
  const char* text = j->saved_text.c_str();
  try {
    // A provider without a status callback counts as ready. The status is asked again because the
    // selection may have changed while the worker prepared.
    const int r = j->saved_prepare_status ? j->saved_prepare_status(j->saved_context, text) : 1;
    if (r == 0) {
      j->set_error("Selected media changed. Choose Play to prepare it again.");
      return false;
    }
    if (r != 1) {
      j->set_error(saved_error(j));
      return false;
    }
  } catch (const std::exception& e) {
    j->set_error(e.what());
    return false;
  } catch (...) {
    j->set_error("The mod preparation callback raised an exception.");
    return false;
  }
  try {
    if (j->saved_commit && j->saved_commit(j->saved_context, text)) return true;
    j->set_error(saved_error(j));
  } catch (const std::exception& e) {
    j->set_error(e.what());
  } catch (...) {
    j->set_error("The mod commit callback raised an exception.");
  }
  return false;
}

void show_failure(LauncherModel* m, const char* text) {
  launcher_copy_text(m->status_line, sizeof m->status_line, text);
  launcher_set_launch_ready(m, false);
  launcher_set_view(m, LAUNCHER_VIEW_MODS);
}

}  // namespace

ModJobPoll mod_job_poll(LauncherModCommitJob* j, LauncherModel* m, bool quit_after_job, bool window_closing) {
  if (!j->running || !j->done.load(std::memory_order_acquire)) return ModJobPoll::kNone;
  // Joined before succeeded and the error texts are read; clearing running afterwards lets the
  // next job be armed.
  j->join();
  j->running = false;
  // Tested before the result, so a split preparation that succeeded is not committed when the
  // launcher is closing.
  if (quit_after_job || window_closing) return ModJobPoll::kClose;
  bool failed = true;
  // Cancel outranks success: an operation that still finished after the request is reported as
  // canceled.
  if (j->cancel.load()) {
    j->set_error("Preparation canceled.");
  } else if (!j->succeeded) {
    // error, else thread_error: failure_text() below
  } else if (j->launch_when_done && j->split_prepare) {
    failed = !finish_split_prepare(j);
  } else {
    failed = false;
  }
  if (failed) {
    show_failure(m, j->failure_text());
    return ModJobPoll::kFailed;
  }
  m->status_line[0] = 0;
  if (!j->launch_when_done) return ModJobPoll::kDone;
  m->action = LAUNCHER_ACTION_LAUNCH;
  return ModJobPoll::kLaunch;
}

bool mod_job_may_prepare_ahead(const LauncherModCommitJob* j, const LauncherModel* m, const ModJobFrame& f) {
  // Running is set at arming, so a job that is armed but not yet started also blocks this.
  if (j->running || f.save_job_running || f.save_request_pending || m->action != LAUNCHER_ACTION_NONE || f.window_closing) return false;
  if (!m->game_image_chosen || m->job_running || m->setup_wizard_open) return false;
  const int v = m->current_view;
  if (v == LAUNCHER_VIEW_NETPLAY || v == LAUNCHER_VIEW_LOBBY || v == LAUNCHER_VIEW_NETPLAY_MODE ||
      v == LAUNCHER_VIEW_SIGN_IN)
    return false;
  return !f.widget_active && !f.popup_open;
}

void mod_job_prepare_ahead(LauncherModCommitJob* j, LauncherModel* m) {
  // Results 0 and 2 leave the status line as it was, so an earlier message stays while nothing
  // changes or a job is pending.
  const int r = j->prepare_if_changed(m->mod_provider, m->ingame_mode != 0, launcher_game_path(m));
  if (r == 3) {
    launcher_copy_text(m->status_line, sizeof m->status_line, j->failure_text());
    launcher_set_view(m, LAUNCHER_VIEW_MODS);
  } else if (r == 1) {
    m->status_line[0] = 0;
  }
}

void mod_job_start_if_armed(LauncherModCommitJob* j, bool window_closing, bool* quit_after_job) {
  if (!j->start_pending) return;
  if (window_closing) *quit_after_job = true;
  j->start();
}

void mod_job_cancel_for_quit(LauncherModCommitJob* j, bool quit_pending) {
  // Cancel reaches the provider through the progress callback's return value, so a plain operation
  // runs to its end.
  if (j->running && quit_pending && j->progress_operation) j->cancel.store(true);
}

void mod_job_shutdown(LauncherModCommitJob* j) {
  if (j->progress_operation) j->cancel.store(true);
  // Without a progress operation this waits for the work to finish. The join is needed because
  // destroying a std::thread that is still joinable terminates the process.
  j->join();
}

LauncherModCommitJob* launcher_commit_job() { return g_commit; }
LauncherSaveJob* launcher_save_job() { return g_save; }

void launcher_publish_jobs(LauncherModCommitJob* commit, LauncherSaveJob* save) {
  g_commit = commit;
  g_save = save;
}

bool launcher_job_running() { return (g_commit && g_commit->running) || (g_save && g_save->running); }
