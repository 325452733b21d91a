// The process-wide prepare job: its record and mutex, the detached thread
// that runs the host's callback, the starters and the poll that applies the
// result on the launcher's thread.
#include "launcher/model/job.h"

#include <cstring>

#include "host/base/crash_stack.h"
#include "launcher/launcher_outcome.h"
#include "launcher/model/deferred_ops.h"
#include "launcher/model/identity.h"
#include "launcher/model/media_files.h"
#include "mods/contract/mod_provider.h"

namespace {

// The single record shared by the launcher and the job thread. A non-null model marks the owner
// waiting for the result. Progress fields and the done flag change under the mutex; the thread
// fills result and error without it, and the poll reads them only after it has seen done.
LauncherPrepareJob g_job;
pthread_mutex_t g_job_mutex = PTHREAD_MUTEX_INITIALIZER;
// Set while a resource import has claimed the record but its thread has not been started.
bool g_resource_start_pending = false;
bool g_thread_active = false;  // a thread still writes the record, owned or not

// The callbacks the thread calls, taken from the model at the start: the
// thread never reads the model, which may be gone when it finishes.
struct JobHooks {
  LauncherJobHook generate, build, fmv_optimise, fmv_timing;
  int32_t (*prepare_plain)(const char*, char*, size_t, char*, size_t);
  int32_t (*install_toolchain)(int32_t, const char*, char*, size_t, LauncherProgressFn, void*);
  LauncherHostHook bios_prepare, dlc_import;
  void* dlc_user;
  const RecompLauncherCModProvider* mods;
};
// Replaced only while the slot is free and no thread runs, so the thread can read it without the
// mutex.
JobHooks g_hooks;

JobHooks hooks_of(const LauncherModel* m) {
  // The values follow the field order of JobHooks; a reordered field would put a callback in the
  // wrong place.
  return JobHooks{m->generate_hook,      m->build_hook,        m->fmv_optimise_hook,
                  m->fmv_timing_hook,    m->prepare_plain_hook, m->install_toolchain_hook,
                  m->bios_prepare_hook,  m->dlc_import_hook,   m->dlc_user,
                  m->mod_provider};
}
// The function that creates the thread, replaceable through launcher_job_thread_start_set.
LauncherThreadStartFn g_thread_start = pthread_create;

bool given(const char* text) { return text && text[0]; }

// The size comes from the array type, so a plain pointer as target does not compile and the bound
// cannot be mistyped.
template <size_t N>
void copy(char (&out)[N], const char* text) {
  launcher_copy_text(out, N, text);
}

const char* or_default(const char* host, const char* fallback) { return given(host) ? host : fallback; }

// The callback of this kind, run on the job thread; 0 with the error set
// when the host offers none.
int32_t run_kind(LauncherPrepareJob* j, const JobHooks* m) {
  char* r = j->result;
  char* e = j->error;
  switch (j->kind) {
    case LAUNCHER_JOB_REBUILD:
      if (m->build) return m->build(j->source, r, sizeof j->result, e, sizeof j->error, launcher_job_progress, j);
      copy(j->error, "No rebuild callback.");
      return 0;
    case LAUNCHER_JOB_TOOLCHAIN:
      if (m->install_toolchain) {
        int32_t ok = m->install_toolchain(j->toolchain_mode, j->toolchain_zip[0] ? j->toolchain_zip : nullptr, e,
                                               sizeof j->error, launcher_job_progress, j);
        // This callback yields no output path, so a fixed word marks the result as filled.
        if (ok) copy(j->result, "ok");
        return ok;
      }
      copy(j->error, "No toolchain ensure callback.");
      return 0;
    case LAUNCHER_JOB_FMV_OPTIMIZE:
      if (m->fmv_optimise)
        return m->fmv_optimise(j->source, r, sizeof j->result, e, sizeof j->error, launcher_job_progress, j);
      copy(j->error, "No PGO optimize callback.");
      return 0;
    case LAUNCHER_JOB_FMV_TIMING:
      if (m->fmv_timing)
        return m->fmv_timing(j->source, r, sizeof j->result, e, sizeof j->error, launcher_job_progress, j);
      copy(j->error, "No FMV timing optimize callback.");
      return 0;
    case LAUNCHER_JOB_BIOS_PREPARE:
      if (m->bios_prepare) {
        auto hook = reinterpret_cast<LauncherBiosPrepareFn>(m->bios_prepare);
        int32_t ok = hook(j->source, e, sizeof j->error, launcher_job_progress, j);
        if (ok) copy(j->result, "ok");
        return ok;
      }
      copy(j->error, "No BIOS prepare callback.");
      return 0;
    case LAUNCHER_JOB_RESOURCE_IMPORT: {
      const RecompLauncherCModProvider* p = m->mods;
      void* slot = p ? p->further[LAUNCHER_PROVIDER_RESOURCE_IMPORT] : nullptr;
      // Leaves the error empty, and finish then shows its general import failure text.
      if (!slot) return 0;
      auto import = reinterpret_cast<LauncherResourceImportFn>(slot);
      return import(p->context, j->package_id, j->feature_id, j->resource_id, j->resource_path, j->source,
                    launcher_job_progress, j, e, sizeof j->error);
    }
    case LAUNCHER_JOB_DLC_IMPORT:
      if (m->dlc_import) {
        auto hook = reinterpret_cast<LauncherDlcImportFn>(m->dlc_import);
        // This callback reports no progress. On success the source path becomes the result, which
        // finish stores as dlc_path.
        int32_t ok = hook(m->dlc_user, j->source, e, sizeof j->error);
        if (ok) copy(j->result, j->source);
        return ok;
      }
      copy(j->error, "No DLC import callback.");
      return 0;
    default:
      // The prepare job prefers the generating callback and falls back to the plain one, which
      // cannot report progress.
      if (m->generate)
        return m->generate(j->source, r, sizeof j->result, e, sizeof j->error, launcher_job_progress, j);
      if (m->prepare_plain) return m->prepare_plain(j->source, r, sizeof j->result, e, sizeof j->error);
      copy(j->error, "No prepare callback.");
      return 0;
  }
}

// What the poll copies out of the record once the job is done.
struct JobOutcome {
  int32_t kind;
  bool succeeded;
  char result[512];
  char error[640];
};

// Undoes a pending BIOS change together with reporting the failure, so it serves only jobs whose
// failure should discard that change.
void fail_with(LauncherModel* m, const char* error, const char* fallback) {
  launcher_revert_bios_change(m);
  m->job_status[0] = 0;
  copy(m->media_error, or_default(error, fallback));
}

void finish_prepare(LauncherModel* m, const JobOutcome& o) {
  // Success without an output path counts as failure, since there would be no image to set.
  if (!o.succeeded || !o.result[0]) {
    fail_with(m, o.error, "Disc prepare failed.");
    launcher_resume_setup_wizard(m, 1);
    launcher_read_disc_identity(m);
    return;
  }
  // The host hears of the prepared path before the image is set, so this call comes ahead of any
  // hook that setting the image triggers.
  if (m->prepared_image_hook) m->prepared_image_hook(o.result);
  launcher_set_game_image(m, o.result);
  m->media_error[0] = 0;
  // When a build follows, the return skips the BIOS commit and the prepared flag. finish_build
  // settles them, committing on success and reverting on failure.
  if (m->build_after_generate && m->build_hook) {
    copy(m->job_status, or_default(m->generated_text, "Sources ready — starting build…"));
    launcher_start_rebuild(m);
    return;
  }
  launcher_commit_bios_change(m);
  m->wizard_resume_pending = 0;
  m->media_prepared = 1;
  copy(m->job_status, or_default(m->generated_text, "Disc ready."));
}

// Rebuild and the two FMV passes: a new executable.
void finish_build(LauncherModel* m, const JobOutcome& o) {
  struct Texts {
    const char *done, *restarting, *failed;
  };
  // The texts are plain pointers, partly into the model, and are used before this function
  // returns.
  const Texts texts = o.kind == LAUNCHER_JOB_REBUILD
                          ? Texts{or_default(m->built_text, "Build complete."), "Build complete — restarting…",
                                  "Rebuild failed."}
                      : o.kind == LAUNCHER_JOB_FMV_OPTIMIZE
                          ? Texts{"FMV optimize complete.", "FMV optimize complete — restarting…", "FMV optimize failed."}
                          : Texts{"FMV timing applied.", "FMV timing applied — restarting…", "FMV timing apply failed."};
  if (!o.succeeded || !o.result[0]) {
    fail_with(m, o.error, texts.failed);
    launcher_resume_setup_wizard(m, 1);
    return;
  }
  copy(m->prepared_output_path, o.result);
  launcher_commit_bios_change(m);
  m->wizard_resume_pending = 0;
  launcher_write_media_cfg(m);
  m->media_prepared = 1;
  copy(m->job_status, texts.done);
  m->media_error[0] = 0;
  // The restart text replaces the completion text just set, and the action asks for the relaunch.
  if (m->relaunch_after_build) {
    copy(m->job_status, texts.restarting);
    m->action = LAUNCHER_ACTION_RELAUNCH;  // into the new executable
  }
}

void finish(LauncherModel* m, const JobOutcome& o) {
  switch (o.kind) {
    case LAUNCHER_JOB_PREPARE:
      finish_prepare(m, o);
      break;
    case LAUNCHER_JOB_REBUILD:
    case LAUNCHER_JOB_FMV_OPTIMIZE:
    case LAUNCHER_JOB_FMV_TIMING:
      finish_build(m, o);
      break;
    // A failure here does not go through fail_with, so a pending BIOS change survives a failed
    // tool install.
    case LAUNCHER_JOB_TOOLCHAIN:
      m->job_title[0] = 0;
      if (o.succeeded) {
        m->toolchain_ready = 1;
        m->toolchain_update_available = 0;
        m->toolchain_keep_current = 0;
        m->setup_tools_done = 1;
        m->media_error[0] = 0;
        copy(m->job_status, "Build tools ready — continue with BIOS and disc.");
      } else {
        m->job_status[0] = 0;
        copy(m->media_error, or_default(o.error, "Toolchain install failed."));
      }
      break;
    case LAUNCHER_JOB_BIOS_PREPARE:
      m->job_title[0] = 0;
      if (o.succeeded) {
        launcher_commit_bios_change(m);
        launcher_verify_bios(m);
        m->media_error[0] = 0;
        copy(m->job_status, or_default(m->bios_prepare_text, "BIOS ready."));
      } else {
        fail_with(m, o.error, "BIOS prepare failed.");
      }
      // Runs after success and failure alike, once the BIOS change has been committed or reverted.
      launcher_resume_setup_wizard(m, 1);
      break;
    case LAUNCHER_JOB_RESOURCE_IMPORT:
      m->job_title[0] = 0;
      m->job_status[0] = 0;
      // The outcome goes to status_line and not to media_error, because an import does not concern
      // the disc.
      copy(m->status_line, o.succeeded ? "Content imported. Changes apply on PLAY."
                                       : or_default(o.error, "Content import failed; previous selection retained."));
      break;
    case LAUNCHER_JOB_DLC_IMPORT:
      m->dlc_busy = 0;
      m->dlc_failed = !o.succeeded;
      m->job_title[0] = 0;
      m->media_error[0] = 0;
      m->job_status[0] = 0;
      // A failed import leaves dlc_path untouched, so an earlier installed path remains.
      if (o.succeeded) {
        copy(m->dlc_path, o.result);
        copy(m->dlc_message, m->ingame_mode ? "DLC installed. Restart the game to use it." : "DLC installed.");
      } else {
        copy(m->dlc_message, or_default(o.error, "DLC import failed."));
      }
      break;
  }
}

}  // namespace

extern "C" {

// Null restores pthread_create.
void launcher_job_thread_start_set(LauncherThreadStartFn start) { g_thread_start = start ? start : pthread_create; }

void launcher_start_job(LauncherModel* model, int kind, const char* source, const char* title, const char* status) {
  launcher_start_job_with(model, kind, source, title, status, nullptr);
}

// Claims the process-wide slot, copies all inputs into the record and starts the thread. If this
// model already runs a job, or the slot is taken, it returns without a message and leaves the
// model unchanged. An unknown kind such as -1 becomes a prepare job.
void launcher_start_job_with(LauncherModel* model, int kind, const char* source, const char* title,
                             const char* status, const LauncherJobInputs* inputs) {
  if (!model || model->job_running) return;
  if (kind < 0 || kind > LAUNCHER_JOB_DLC_IMPORT) kind = LAUNCHER_JOB_PREPARE;
  pthread_mutex_lock(&g_job_mutex);
  // Both tests are needed: after launcher_job_release_model the owner is null while the thread may
  // still be writing the record.
  if (g_thread_active || g_job.model) {  // one slot for the whole process
    pthread_mutex_unlock(&g_job_mutex);
    return;
  }
  g_hooks = hooks_of(model);
  std::memset(&g_job, 0, sizeof g_job);
  g_job.model = model;
  g_job.kind = kind;
  // A negative value means that no fraction is known; the poll does not copy it to the model.
  g_job.progress = -1.0f;
  copy(g_job.source, source);
  if (inputs) {
    g_job.toolchain_mode = inputs->toolchain_mode;
    copy(g_job.toolchain_zip, inputs->toolchain_zip);
    copy(g_job.package_id, inputs->package_id);
    copy(g_job.feature_id, inputs->feature_id);
    copy(g_job.resource_id, inputs->resource_id);
    copy(g_job.resource_path, inputs->resource_path);
  }
  pthread_mutex_unlock(&g_job_mutex);
  model->job_running = 1;
  model->job_pulse = 0.0f;
  model->job_progress = -1.0f;
  model->media_error[0] = 0;
  if (title) copy(model->job_title, title);
  if (status) copy(model->job_status, status);
  // The slot is claimed and job_running is set, but the thread waits until
  // launcher_start_pending_resource_import is called.
  if (kind == LAUNCHER_JOB_RESOURCE_IMPORT) {
    g_resource_start_pending = true;
    return;
  }
  launcher_start_job_thread(model);
}

// Expects the record to be claimed and filled already. On failure it frees the slot, clears
// job_running and leaves the reason in media_error.
bool launcher_start_job_thread(LauncherModel* model) {
  if (!model) return false;
  model->shown_error[0] = 0;
  model->shown_error_repeats = 0;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Nobody joins this thread; its end is known only through the done and active flags.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  pthread_mutex_lock(&g_job_mutex);
  // Set before the thread exists. Set afterwards, it could overwrite the false written by a job
  // that finished at once, and the slot would stay taken for good.
  g_thread_active = true;
  pthread_mutex_unlock(&g_job_mutex);
  bool started = g_thread_start(&thread, &attr, launcher_job_thread, &g_job) == 0;
  pthread_attr_destroy(&attr);
  if (started) return true;
  pthread_mutex_lock(&g_job_mutex);
  g_thread_active = false;
  g_job.model = nullptr;  // no thread: the slot is free again
  pthread_mutex_unlock(&g_job_mutex);
  model->job_running = 0;
  copy(model->media_error, "Failed to start prepare thread.");
  model->job_status[0] = 0;
  return false;
}

void* launcher_job_thread(void* arg) {
  crash_stack_for_this_thread();
  auto* j = static_cast<LauncherPrepareJob*>(arg);
  // Inputs were written before the thread started and stay as they are.
  j->result[0] = 0;
  j->error[0] = 0;
  j->succeeded = 0;
  // The callback runs without the mutex, because launcher_job_progress locks it and this kind of
  // mutex must not be locked twice by one thread.
  int32_t ok = run_kind(j, &g_hooks);
  // Setting done under the mutex publishes the result and error written above. Clearing the active
  // flag in the same step means that whoever sees done also finds the thread finished with the
  // record.
  pthread_mutex_lock(&g_job_mutex);
  j->succeeded = ok != 0;
  j->done = 1;
  g_thread_active = false;
  pthread_mutex_unlock(&g_job_mutex);
  return nullptr;
}

// Handed to the host's callbacks with the record as arg. Each call overwrites the last, so the
// poll sees only the newest state, and an empty text keeps the previous one.
void launcher_job_progress(void* arg, const char* text, float fraction) {
  auto* j = static_cast<LauncherPrepareJob*>(arg);
  if (!j) return;
  pthread_mutex_lock(&g_job_mutex);
  j->progress = fraction;
  if (given(text)) copy(j->progress_text, text);
  j->progress_pending = 1;
  pthread_mutex_unlock(&g_job_mutex);
}

// Called repeatedly on the launcher's thread: it moves the pulse, takes over new progress and,
// once the job is done, applies the result. The pulse grows by 0.02 a call and wraps after passing
// 1, so one sweep takes about 50 polls.
void launcher_poll_job(LauncherModel* model) {
  if (!model || !model->job_running) return;
  model->job_pulse += 0.02f;
  if (model->job_pulse > 1.0f) model->job_pulse = 0.0f;
  pthread_mutex_lock(&g_job_mutex);
  if (g_job.model != model) {
    pthread_mutex_unlock(&g_job_mutex);
    return;
  }
  if (g_job.progress_pending) {
    if (g_job.progress >= 0.0f) model->job_progress = g_job.progress;
    if (g_job.progress_text[0]) copy(model->job_status, g_job.progress_text);
    g_job.progress_pending = 0;
  }
  if (!g_job.done) {
    pthread_mutex_unlock(&g_job_mutex);
    return;
  }
  // The outcome is copied so that finish can run without the mutex, and so that a job started from
  // finish may clear the record.
  JobOutcome o;
  o.kind = g_job.kind;
  o.succeeded = g_job.succeeded != 0;
  copy(o.result, g_job.result);
  copy(o.error, g_job.error);
  // The slot and job_running must both be released before finish, because finish_prepare may start
  // a rebuild and launcher_start_job_with refuses while either is held.
  g_job.model = nullptr;
  pthread_mutex_unlock(&g_job_mutex);
  model->job_running = 0;
  model->job_progress = -1.0f;
  finish(model, o);
}

bool launcher_job_owned(void) {
  pthread_mutex_lock(&g_job_mutex);
  bool owned = g_job.model != nullptr || g_thread_active;
  pthread_mutex_unlock(&g_job_mutex);
  return owned;
}

// Gives up the result but does not stop the thread. The slot stays taken until the callback
// returns, and the poll then no longer applies its outcome to this model.
void launcher_job_release_model(LauncherModel* model) {
  pthread_mutex_lock(&g_job_mutex);
  if (g_job.model == model) g_job.model = nullptr;
  pthread_mutex_unlock(&g_job_mutex);
}

void launcher_start_pending_resource_import(LauncherModel* model) {
  if (!model || !g_resource_start_pending) return;
  pthread_mutex_lock(&g_job_mutex);
  bool mine = g_job.model == model;
  pthread_mutex_unlock(&g_job_mutex);
  // The pending flag stays set when another model owns the record, so that model can still start
  // its import.
  if (!mine) return;
  g_resource_start_pending = false;
  // A failed start leaves its message in media_error; it is repeated in status_line, where import
  // outcomes are shown.
  if (!launcher_start_job_thread(model)) copy(model->status_line, model->media_error);
}

}  // extern "C"
