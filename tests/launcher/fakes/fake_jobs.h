// Host callbacks for the prepare job: each waits on one latch, reports
// progress from its own thread (the job thread), records its call and
// returns the chosen result. Plain function pointers carry no user word,
// so the fake's state is one process-wide record.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/record/launcher_model.h"
#include "launcher/model/job.h"

struct FakeJobs {
  std::mutex mutex;
  std::condition_variable cv;
  bool released = true;  // false: callbacks wait for release()
  int32_t answer = 1;
  std::string result;  // written to the result buffer
  std::string error;   // written to the error buffer
  std::vector<std::pair<std::string, float>> progress;  // reported before returning
  std::vector<std::string> calls;  // "kind:source" or "toolchain:mode:zip"
  int32_t tools_present = 0;
  void* job = nullptr;  // the progress user of the last call

  void reset();
  void hold();
  void release();
  // Called by every fake: wait, report, record.
  void run(const std::string& call, void* job, LauncherProgressFn progress);
  size_t call_count();
  // Waits (bounded by 5 s) until this many calls were made.
  bool wait_calls(size_t count);
};

FakeJobs& fake_jobs();

// Puts every fake callback into the model (as the host configuration would
// hand them over); the mod provider's resource import is offered separately.
void fake_jobs_install(LauncherModel* model);
// The same callbacks in the host configuration, with local generation offered,
// for a model that initialisation fills.
void fake_jobs_host(LauncherHostConfig* config);
// Runs the launcher's poll every millisecond until the job ends (bounded by 5 s).
bool fake_jobs_poll_until_idle(LauncherModel* model);
extern "C" int32_t fake_resource_import(void* ctx, const char* package_id, const char* feature_id,
                                        const char* resource_id, const char* resource_path, const char* game_path,
                                        LauncherProgressFn progress, void* progress_user, char* error,
                                        size_t error_size);
