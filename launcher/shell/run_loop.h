/* The run loop's parts: event handling and the two jobs' results. */
#ifndef QUILLON_LAUNCHER_SHELL_RUN_LOOP_H
#define QUILLON_LAUNCHER_SHELL_RUN_LOOP_H

#include "launcher/record/launcher_model.h"
#include "launcher/pages/play/mod_commit_job.h"
#include "launcher/shell/window.h"

union SDL_Event;

struct RunLoopState {
  LauncherWindow* window;
  LauncherModel* model;
  LauncherModCommitJob commit_job;
  LauncherSaveJob save_job;
  bool commit_quit_after_job = false; /* a close request while the commit job ran */
  bool gamepad_seen = false;
};

/* The six event steps for one event. */
void run_loop_event(RunLoopState* s, SDL_Event* event);
/* Steps 1 and 2 of a pass: true when the loop is to end now. */
bool run_loop_take_save_job(RunLoopState* s);
bool run_loop_take_commit_job(RunLoopState* s);
/* Step 19's take of the model's save request word (1 check, 2 import)
 * while no job runs (the model's prepare job included): the request is cleared, and the save job is armed with
 * the save-import adapters over the model's provider and save path; a
 * provider without both imports leaves "The save operation could not
 * start." in the save status. True when armed. */
bool run_loop_take_save_request(RunLoopState* s);
/* A close request while a job runs cancels it, else sets the quit flag. */
void run_loop_close_request(RunLoopState* s);

#endif
