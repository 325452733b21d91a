// The least commit job: the synchronous commit for play and the loop's
// thread handling; preparing ahead in the background comes later.
#include "launcher/pages/commit_job.h"

#include "mods/mod_provider.h"

namespace {

// Borrowed pointers; the run loop owns both jobs and publishes them here.
LauncherModCommitJob* g_commit = nullptr;
LauncherModCommitJob* g_save = nullptr;

// Copies the provider's text, cut to 1023 bytes, so the job does not depend on the provider's
// buffer.
std::string provider_error(const RecompLauncherCModProvider* p) {
  const char* e = p->last_error ? p->last_error(p->context) : nullptr;
  return e && *e ? std::string(e).substr(0, 1023) : "The mod operation failed.";
}

}  // namespace

int LauncherModCommitJob::prepare_if_changed(const RecompLauncherCModProvider*, bool, const char*) { return 0; }

int LauncherModCommitJob::commit_for_play(const RecompLauncherCModProvider* provider, bool, const char* path) {
  // Tested before the error is cleared, so a running job keeps its text.
  if (running) return 2;
  error.clear();
  // Without a provider or a commit function there is nothing to commit, which counts as success.
  if (!provider || !provider->commit) return 1;
  if (provider->commit(provider->context, path ? path : "")) return 1;
  error = provider_error(provider);
  return 3;
}

// Only arms the job; no thread exists until start() is called.
void LauncherModCommitJob::launch_async(std::function<void(LauncherModCommitJob*)> body) {
  work = std::move(body);
  running = true;
  start_pending = true;
  success = false;
  cancelled = false;
  done = false;
  cancel = false;
  std::lock_guard<std::mutex> lock(mutex);
  progress = -1.0f;
  message.clear();
}

void LauncherModCommitJob::start() {
  start_pending = false;
  // An earlier thread must be joined first, since assigning over a joinable std::thread ends the
  // program. The thread uses this job, which must outlive it.
  thread = std::thread([this] {
    if (work) work(this);
    done = true;
  });
}

void LauncherModCommitJob::join() {
  // The test makes joining harmless when no thread was started or it was already joined.
  if (thread.joinable()) thread.join();
}

void LauncherModCommitJob::set_progress(float fraction, const char* text) {
  std::lock_guard<std::mutex> lock(mutex);
  progress = fraction;
  message = text ? text : "";
}

LauncherModCommitJob* launcher_commit_job() { return g_commit; }
LauncherModCommitJob* launcher_save_job() { return g_save; }

void launcher_publish_jobs(LauncherModCommitJob* commit, LauncherModCommitJob* save) {
  g_commit = commit;
  g_save = save;
}

bool launcher_job_running() { return (g_commit && g_commit->running) || (g_save && g_save->running); }
