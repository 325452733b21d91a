/* The background job the run loop owns twice: the mod commit before play,
 * and the native save's preview or import. Its thread runs `work`; the loop
 * reads the results only after joining it. Progress and message are shared
 * under `mutex`; done and cancel are atomic flags. */
#ifndef QUILLON_LAUNCHER_PAGES_COMMIT_JOB_H
#define QUILLON_LAUNCHER_PAGES_COMMIT_JOB_H

#include <stdint.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct RecompLauncherCModProvider;

struct LauncherModCommitJob {
  std::thread thread;
  std::atomic<bool> done{false};
  std::atomic<bool> cancel{false};
  bool running = false;
  bool start_pending = false;
  bool success = false;
  bool cancelled = false; /* the work stopped on its own cancel */
  bool cancellable = true;
  int kind = 0; /* save job: 1 check (preview), 2 import */
  int source_index = 0;
  std::mutex mutex;
  float progress = -1.0f; /* under the mutex; below 0: indeterminate */
  std::string message;    /* under the mutex while running */
  std::string error;      /* 1,024 characters at most */
  /* The prepared-state part. */
  bool launch_after_commit = false;
  bool commit_due = false;
  int (*prepared_check)(void* context) = nullptr;
  int32_t (*commit)(void* context, const char* game_path) = nullptr;
  const char* (*last_error)(void* context) = nullptr;
  void* context = nullptr;
  std::string game_path;
  /* What the thread does; it sets `done` after it returns. */
  std::function<void(LauncherModCommitJob*)> work;

  /* 0 nothing to do, 1 ready, 2 a preparation started (start pending),
   * 3 failed (error text). Preparation ahead comes with the mod commit job;
   * until then nothing is ever prepared. */
  int prepare_if_changed(const RecompLauncherCModProvider* provider, bool ingame, const char* game_path);
  /* 1 committed, 2 running or busy, 3 failed (error text). */
  int commit_for_play(const RecompLauncherCModProvider* provider, bool ingame, const char* game_path);
  /* Arms the job for the loop: running, start pending, progress -1, empty
   * message, cancel cleared. */
  void launch_async(std::function<void(LauncherModCommitJob*)> body);
  /* Starts the thread for a pending start (clearing the mark). */
  void start();
  /* Joins a started thread. */
  void join();
  void set_progress(float fraction, const char* text);
};

/* The run loop's two jobs while it runs, null otherwise. */
LauncherModCommitJob* launcher_commit_job();
LauncherModCommitJob* launcher_save_job();
void launcher_publish_jobs(LauncherModCommitJob* commit, LauncherModCommitJob* save);
/* True while either job of the running loop runs. */
bool launcher_job_running();

#endif
