/* The job that commits the mod selection before the game starts, and the
 * run loop's second job built on its core (the native save's preview or
 * import). The core runs one operation of a provider on a worker thread;
 * the mod preparation state around it decides when to commit at once, when
 * to prepare first, and caches what was prepared so that the launcher can
 * prepare ahead of Play. Everything but report_progress, set_thread_error
 * and the thread body runs on the launcher's main thread; the main thread
 * reads the results only after joining the worker. */
#ifndef QUILLON_LAUNCHER_PAGES_MOD_COMMIT_JOB_H
#define QUILLON_LAUNCHER_PAGES_MOD_COMMIT_JOB_H

#include <stdint.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "launcher/record/launcher_model.h"
#include "mods/contract/mod_provider.h"

struct LauncherModCommitJob {
  typedef int32_t (*Operation)(void* context, const char* text);
  typedef const char* (*ErrorText)(void* context);

  /* The job core. */
  std::thread thread;
  std::atomic<bool> done{false};   /* stored last by the worker, with release */
  std::atomic<bool> cancel{false}; /* set by the main thread; cleared when armed */
  std::mutex mutex;                /* guards progress and message */
  float progress = -1.0f;          /* 0..1; -1 indeterminate */
  char message[1024] = {};
  bool running = false;
  bool start_pending = false;
  bool succeeded = false;
  Operation commit = nullptr;
  RecompModProgressOpFn progress_operation = nullptr; /* in place of commit when set */
  ErrorText last_error = nullptr;
  void* context = nullptr;
  std::string text; /* the operation's argument: the game image that boots */
  char thread_error[4608] = {}; /* as much as the mods pages' status line holds */

  /* The mod preparation state. */
  const RecompLauncherCModProvider* prepared_provider = nullptr;
  std::string prepared_key;
  uintptr_t prepared_token = 0;
  bool prepared_valid = false;
  bool launch_when_done = false;
  bool prepare_failed = false;
  bool split_prepare = false; /* the armed work is the separate preparation */
  Operation saved_commit = nullptr;
  RecompModPrepareStatusFn saved_prepare_status = nullptr;
  ErrorText saved_last_error = nullptr;
  void* saved_context = nullptr;
  std::string saved_text;
  char error[4608] = {};

  LauncherModCommitJob() = default;
  LauncherModCommitJob(const LauncherModCommitJob&) = delete;
  LauncherModCommitJob& operator=(const LauncherModCommitJob&) = delete;

  /* Starts the worker for an armed job (clearing start_pending). */
  void start();
  /* The provider's progress callback, with the job as its user word: 1 go
   * on, 0 stop. Worker thread. */
  static int32_t report_progress(void* job, const char* message, float fraction);
  /* The text, or "The mod operation failed." for null or empty; cut to
   * 1,023 characters. */
  void set_thread_error(const char* text);
  void set_error(const char* text);
  /* The commit on the calling thread: 1 done, 3 failed with the error set. */
  int commit_now(const RecompLauncherCModProvider* provider, const char* text);
  /* The core's arming: the operations and text, cancel cleared, progress
   * reset, running and start pending. False (nothing changed) while
   * running, without an operation, or when the text cannot be copied. */
  bool arm(Operation commit, RecompModProgressOpFn progress_operation, ErrorText last_error, void* context,
           const char* text);
  /* 2 armed, 3 refused or failed. A refused call changes nothing. */
  int launch_async(const RecompLauncherCModProvider* provider, const char* text, bool launch_when_done);
  /* 1 ready, 2 armed, 3 failed. */
  int run_prepare(const RecompLauncherCModProvider* provider, const char* text, bool commit_when_ready);
  /* 1 done, 2 armed or busy, 3 failed (the text: error, else thread_error). */
  int commit_for_play(const RecompLauncherCModProvider* provider, bool in_game, const char* text);
  /* The prepare-ahead step; never commits. 0 nothing to do, 1 ready, 2
   * armed, 3 failed. */
  int prepare_if_changed(const RecompLauncherCModProvider* provider, bool in_game, const char* text);
  /* After a result of 3: error when set, else thread_error. */
  const char* failure_text() const { return error[0] ? error : thread_error; }
  /* Joins a started worker. */
  void join();
};

/* The native-save job: the core, with what the save step reports. */
struct LauncherSaveJob : LauncherModCommitJob {
  int32_t kind = 0; /* 1 check (preview), 2 import */
  int32_t source_index = 0;
  /* What the save-import adapters hand the provider. */
  const struct LauncherSaveImportProvider* provider = nullptr;
  int32_t file_id = 0;
  bool list_mode = false; /* a file chosen from the source's list */
};

/* The run loop's jobs while it runs, null otherwise. */
LauncherModCommitJob* launcher_commit_job();
LauncherSaveJob* launcher_save_job();
void launcher_publish_jobs(LauncherModCommitJob* commit, LauncherSaveJob* save);
/* True while either job of the running loop runs. */
bool launcher_job_running();

/* The owner's steps, once a frame in this order: poll, (the modal), prepare
 * ahead, start. The quit-after-job flag is the owner's: a close request
 * while the job runs. */
enum class ModJobPoll {
  kNone,     /* nothing finished */
  kClose,    /* closed while it ran: close the launcher, launch nothing */
  kFailed,   /* the text is in the status line, play request none, view 4 */
  kDone,     /* succeeded, nothing more to do */
  kLaunch,   /* succeeded for play: the exit action is launch */
};
ModJobPoll mod_job_poll(LauncherModCommitJob* job, LauncherModel* model, bool quit_after_job, bool window_closing);

/* What the owner knows of its frame besides the model. */
struct ModJobFrame {
  bool save_job_running = false;
  bool save_request_pending = false;
  bool window_closing = false;
  bool widget_active = false;
  bool popup_open = false;
};
bool mod_job_may_prepare_ahead(const LauncherModCommitJob* job, const LauncherModel* model, const ModJobFrame& frame);
/* prepare_if_changed for the model's provider and image; a failure goes to
 * the status line with view 4, a ready preparation clears the line. */
void mod_job_prepare_ahead(LauncherModCommitJob* job, LauncherModel* model);
/* Starts an armed job; a job armed while the window closes starts with
 * quit-after-job set. */
void mod_job_start_if_armed(LauncherModCommitJob* job, bool window_closing, bool* quit_after_job);
/* A quit pending while the job takes progress asks it to stop. */
void mod_job_cancel_for_quit(LauncherModCommitJob* job, bool quit_pending);
/* At the end of the run: cancel work that takes progress, then join. */
void mod_job_shutdown(LauncherModCommitJob* job);

#endif
