/*
 * Stands in for the host's job callbacks. Thin adapters with the hooks' signatures pass a kind and
 * a source to job_hook, which sends them through FakeJobs::run and then copies the scripted
 * result, error and answer out. run logs the call, wakes wait_calls and blocks while hold() is in
 * force, so a test can look at the launcher mid-job before it calls release(). tools_available and
 * prepared_image bypass run and don't wait at the latch.
 */
#include "tests/launcher/fakes/fake_jobs.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

FakeJobs g_fake;

void put(char* out, size_t size, const std::string& text) {
  // Hooks without a result buffer pass null and 0, which skips the write. Longer text is cut to
  // fit: "failed" into 4 bytes gives "fai" and the terminator.
  if (out && size) std::snprintf(out, size, "%s", text.c_str());
}

int32_t job_hook(const char* kind, const char* source, char* result, size_t result_size, char* error,
                 size_t error_size, LauncherProgressFn progress, void* job) {
  // A null source is logged as empty text ("rebuild:"), because appending a null pointer to a
  // string is undefined.
  g_fake.run(std::string(kind) + ":" + (source ? source : ""), job, progress);
  put(result, result_size, g_fake.result);
  put(error, error_size, g_fake.error);
  return g_fake.answer;
}

int32_t prepare_progress(const char* s, char* r, size_t rs, char* e, size_t es, LauncherProgressFn p, void* j) {
  return job_hook("prepare", s, r, rs, e, es, p, j);
}
int32_t prepare_plain(const char* s, char* r, size_t rs, char* e, size_t es) {
  // With no progress callback, run skips the reports but still logs the call and waits at the
  // latch.
  return job_hook("prepare-plain", s, r, rs, e, es, nullptr, nullptr);
}
int32_t rebuild(const char* s, char* r, size_t rs, char* e, size_t es, LauncherProgressFn p, void* j) {
  return job_hook("rebuild", s, r, rs, e, es, p, j);
}
int32_t fmv_optimise(const char* s, char* r, size_t rs, char* e, size_t es, LauncherProgressFn p, void* j) {
  return job_hook("fmv-optimise", s, r, rs, e, es, p, j);
}
int32_t fmv_timing(const char* s, char* r, size_t rs, char* e, size_t es, LauncherProgressFn p, void* j) {
  return job_hook("fmv-timing", s, r, rs, e, es, p, j);
}
int32_t bios_prepare(const char* s, char* e, size_t es, LauncherProgressFn p, void* j) {
  return job_hook("bios", s, nullptr, 0, e, es, p, j);
}
int32_t dlc_import(void*, const char* s, char* e, size_t es) { return job_hook("dlc", s, nullptr, 0, e, es, nullptr, nullptr); }
int32_t toolchain(int32_t mode, const char* zip, char* e, size_t es, LauncherProgressFn p, void* j) {
  // Mode 2 with a null zip logs "toolchain:2:(none)". The temporary string lives until job_hook
  // returns, so its c_str() stays valid for the call.
  return job_hook(("toolchain:" + std::to_string(mode)).c_str(), zip ? zip : "(none)", nullptr, 0, e, es, p, j);
}
int32_t tools_available() { return g_fake.tools_present; }
void prepared_image(const char* path) {
  std::lock_guard<std::mutex> lock(g_fake.mutex);
  g_fake.calls.push_back(std::string("prepared-image:") + path);
}

}  // namespace

FakeJobs& fake_jobs() { return g_fake; }

void FakeJobs::reset() {
  std::lock_guard<std::mutex> lock(mutex);
  // The latch is left open, so a test that wants callbacks to block calls hold() after reset().
  released = true;
  answer = 1;
  result.clear();
  error.clear();
  progress.clear();
  calls.clear();
  tools_present = 0;
}

void FakeJobs::hold() {
  std::lock_guard<std::mutex> lock(mutex);
  released = false;
}

void FakeJobs::release() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Set under the mutex so that a callback between testing the flag and going to sleep can't
    // miss the wake-up.
    released = true;
  }
  cv.notify_all();
}

void FakeJobs::run(const std::string& call, void* job, LauncherProgressFn report) {
  std::vector<std::pair<std::string, float>> steps;
  {
    std::unique_lock<std::mutex> lock(mutex);
    // Logged before the wait, so wait_calls(1) can return while the callback is still held.
    calls.push_back(call);
    this->job = job;
    cv.notify_all();
    cv.wait(lock, [this] { return released; });
    // Copied after the latch opens, so steps scripted during the hold still count. The reports
    // then run unlocked, and a callback may use call_count() without deadlocking.
    steps = progress;
  }
  if (report)
    for (auto& s : steps) report(job, s.first.c_str(), s.second);
}

bool FakeJobs::wait_calls(size_t count) {
  std::unique_lock<std::mutex> lock(mutex);
  // The predicate is checked again on every wake, since release() signals the same condition
  // variable. A timeout returns false.
  return cv.wait_for(lock, std::chrono::seconds(5), [&] { return calls.size() >= count; });
}

size_t FakeJobs::call_count() {
  std::lock_guard<std::mutex> lock(mutex);
  return calls.size();
}

extern "C" int32_t fake_resource_import(void*, const char* package_id, const char* feature_id, const char* resource_id,
                                        const char* resource_path, const char* game_path, LauncherProgressFn progress,
                                        void* progress_user, char* error, size_t error_size) {
  // Gives, for example, "resource:fake.pkg/hd/pack:a.zip:game.bin"; every string must be non-null.
  std::string call = std::string("resource:") + package_id + "/" + feature_id + "/" + resource_id + ":" +
                     resource_path + ":" + game_path;
  g_fake.run(call, progress_user, progress);
  put(error, error_size, g_fake.error);
  return g_fake.answer;
}

namespace {

// The model and the host configuration name these slots alike.
template <typename Record>
void put_callbacks(Record* r) {
  r->generate_hook = prepare_progress;
  r->prepare_plain_hook = prepare_plain;
  r->build_hook = rebuild;
  r->fmv_optimise_hook = fmv_optimise;
  r->fmv_timing_hook = fmv_timing;
  // The cast hides the real parameter list, so a caller must cast back to the hook's own signature
  // before calling it.
  r->bios_prepare_hook = reinterpret_cast<LauncherHostHook>(bios_prepare);
  r->dlc_import_hook = reinterpret_cast<LauncherHostHook>(dlc_import);
  r->install_toolchain_hook = toolchain;
  r->tools_available_hook = tools_available;
  r->prepared_image_hook = prepared_image;
}

}  // namespace

void fake_jobs_install(LauncherModel* m) { put_callbacks(m); }

void fake_jobs_host(LauncherHostConfig* c) {
  c->codegen_enabled = 1;
  put_callbacks(c);
}

bool fake_jobs_poll_until_idle(LauncherModel* m) {
  // 5000 rounds with a sleep of at least 1 ms each. An idle model returns true without a poll; a
  // job still held at the latch uses up the rounds and gives false.
  for (int i = 0; i < 5000 && m->job_running; ++i) {
    launcher_poll_job(m);
    if (m->job_running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return !m->job_running;
}
