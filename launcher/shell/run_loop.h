/* The run loop's parts: event handling and the two jobs' results. */
#ifndef QUILLON_LAUNCHER_SHELL_RUN_LOOP_H
#define QUILLON_LAUNCHER_SHELL_RUN_LOOP_H

#include "launcher/launcher_model.h"
#include "launcher/pages/commit_job.h"
#include "launcher/shell/window.h"

union SDL_Event;

struct RunLoopState {
  LauncherWindow* window;
  LauncherModel* model;
  LauncherModCommitJob commit_job;
  LauncherModCommitJob save_job;
  bool gamepad_seen = false;
};

/* The six event steps for one event. */
void run_loop_event(RunLoopState* s, SDL_Event* event);
/* Steps 1 and 2 of a pass: true when the loop is to end now. */
bool run_loop_take_save_job(RunLoopState* s);
bool run_loop_take_commit_job(RunLoopState* s);
/* A close request while a job runs cancels it, else sets the quit flag. */
void run_loop_close_request(RunLoopState* s);

#endif
