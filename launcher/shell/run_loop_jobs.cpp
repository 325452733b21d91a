// Steps 1 and 2 of a pass: a finished job's result goes into the model.
#include <cstdio>

#include "launcher/model/gate.h"
#include "launcher/script/script.h"
#include "launcher/shell/run_loop.h"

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
  j.join();
  j.running = false;
  LauncherModel* m = s->model;
  const char* message = j.succeeded ? "" : j.thread_error;
  launcher_copy_text(m->save_message, sizeof m->save_message, message);
  if (launcher_script_active())
    std::fprintf(stderr, "[dbg] Save %s %s%s%s\n", j.kind == 2 ? "import" : "preview",
                 j.succeeded ? "completed" : "failed", j.succeeded ? "" : ": ", message);
  if (j.cancel || s->window->quit_requested) {
    s->window->quit_requested = 1;
    return true;
  }
  return false;
}

bool run_loop_take_commit_job(RunLoopState* s) {
  const ModJobPoll r = mod_job_poll(&s->commit_job, s->model, s->commit_quit_after_job, s->window->quit_requested);
  if (r == ModJobPoll::kClose) s->window->quit_requested = 1;
  return r != ModJobPoll::kNone && (s->window->quit_requested || s->model->action != 0);
}
