// Steps 1 and 2 of a pass: a finished job's result goes into the model.
#include <cstdio>

#include "launcher/model/gate.h"
#include "launcher/script/script.h"
#include "launcher/shell/run_loop.h"
#include "mods/mod_provider.h"

namespace {

std::string provider_error(const LauncherModCommitJob& j) {
  const char* e = j.last_error ? j.last_error(j.context) : nullptr;
  return e && *e ? e : "The mod operation failed.";
}

void finish_failed(RunLoopState* s, const std::string& message) {
  launcher_copy_text(s->model->status_line, sizeof s->model->status_line, message.c_str());
  launcher_set_launch_ready(s->model, false);
  launcher_set_view(s->model, LAUNCHER_VIEW_MODS);
}

}  // namespace

void run_loop_close_request(RunLoopState* s) {
  if (s->commit_job.running)
    s->commit_job.cancel = true;
  else if (s->save_job.running)
    s->save_job.cancel = true;
  else
    s->window->quit_requested = 1;
}

bool run_loop_take_save_job(RunLoopState* s) {
  LauncherModCommitJob& j = s->save_job;
  if (!j.running || !j.done) return false;
  j.join();
  j.running = false;
  LauncherModel* m = s->model;
  std::string message;
  {
    std::lock_guard<std::mutex> lock(j.mutex);
    message = j.message;
  }
  launcher_copy_text(m->save_message, sizeof m->save_message, j.success ? "" : message.c_str());
  if (launcher_script_active())
    std::fprintf(stderr, "[dbg] Save %s %s%s%s\n", j.kind == 2 ? "import" : "preview",
                 j.success ? "completed" : "failed", j.success ? "" : ": ", j.success ? "" : message.c_str());
  if (j.cancel || s->window->quit_requested) {
    s->window->quit_requested = 1;
    return true;
  }
  return false;
}

bool run_loop_take_commit_job(RunLoopState* s) {
  LauncherModCommitJob& j = s->commit_job;
  if (!j.running || !j.done) return false;
  j.join();
  j.running = false;
  if (j.cancel || s->window->quit_requested) {
    s->window->quit_requested = 1;
    return true;
  }
  LauncherModel* m = s->model;
  std::string message;
  {
    std::lock_guard<std::mutex> lock(j.mutex);
    message = j.message;
  }
  if (j.cancelled) {
    finish_failed(s, "Preparation canceled.");
  } else if (!j.success) {
    finish_failed(s, j.error.empty() ? message : j.error);
  } else if (!j.launch_after_commit || !j.commit_due) {
    m->status_line[0] = 0;
    if (j.launch_after_commit) {
      m->action = 1;
      return true;
    }
  } else {
    const int check = j.prepared_check ? j.prepared_check(j.context) : 1;
    if (check == 0) {
      finish_failed(s, "Selected media changed. Choose Play to prepare it again.");
    } else if (check != 1) {
      finish_failed(s, provider_error(j));
    } else if (j.commit && j.commit(j.context, j.game_path.c_str())) {
      m->status_line[0] = 0;
      m->action = 1;
      return true;
    } else {
      finish_failed(s, provider_error(j));
    }
  }
  return s->window->quit_requested || m->action != 0;
}
