// The one background cover fetch: its record, the detached worker and the
// calls the cover row makes once per frame.
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "host/base/crash_stack.h"
#include "launcher/content/covers/cover_fetch.h"

namespace {

enum { kIdle = 0, kRunning = 1, kDone = 2 };

struct CoverFetchJob {
  char url_template[COVER_TEMPLATE_SIZE];
  char serials[COVER_MAX_SERIALS][16];
  int32_t serial_count;
  char destination[COVER_DESTINATION_MAX + 1];
  CoverFetchFn fetch;
  void* user;
  char result_serial[16];
  int32_t result_code;
  int32_t state;
  int32_t finished;
};

// Both are trivially destructible and constant-initialised: nothing runs at
// exit, so a detached worker that ends while the process exits never meets
// a destroyed record or lock.
CoverFetchJob g_job;
pthread_mutex_t g_job_lock = PTHREAD_MUTEX_INITIALIZER;

struct Locked {
  Locked() { pthread_mutex_lock(&g_job_lock); }
  ~Locked() { pthread_mutex_unlock(&g_job_lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// Normalized, without repeats, at most four.
void collect_serials(CoverFetchJob& job, const char* const* serials, int32_t count) {
  job.serial_count = 0;
  for (int32_t i = 0; serials && i < count && job.serial_count < COVER_MAX_SERIALS; ++i) {
    char normal[COVER_SERIAL_SIZE];
    if (!serials[i] || !normalize_disc_serial(serials[i], normal)) continue;
    bool repeat = false;
    for (int32_t k = 0; k < job.serial_count; ++k) repeat = repeat || std::strcmp(job.serials[k], normal) == 0;
    if (!repeat) std::snprintf(job.serials[job.serial_count++], sizeof job.serials[0], "%s", normal);
  }
}

// The inputs stay fixed while the state is running, so the run reads them
// without the lock; only the result is published under it.
void cover_fetch_thread(CoverFetchJob* job) {
  crash_stack_for_this_thread();
  const char* serials[COVER_MAX_SERIALS];
  for (int32_t i = 0; i < job->serial_count; ++i) serials[i] = job->serials[i];
  char serial[16] = "";
  const int32_t code =
      fetch_cover(job->url_template, serials, job->serial_count, job->destination, job->fetch, job->user, serial);
  Locked lock;
  job->result_code = code;
  std::memcpy(job->result_serial, serial, sizeof serial);
  job->finished = 1;
  job->state = kDone;
}

}  // namespace

int32_t cover_fetch_start(const char* url_template, const char* const* serials, int32_t count,
                          const char* destination, CoverFetchFn fetch, void* user) {
  if (!destination || !destination[0] || std::strlen(destination) > COVER_DESTINATION_MAX) return 0;
  {
    Locked lock;
    if (g_job.state == kRunning) return 0;
    collect_serials(g_job, serials, count);
    const bool keep = url_template && std::strlen(url_template) < COVER_TEMPLATE_SIZE;
    std::snprintf(g_job.url_template, sizeof g_job.url_template, "%s", keep ? url_template : "");
    std::snprintf(g_job.destination, sizeof g_job.destination, "%s", destination);
    g_job.fetch = fetch ? fetch : curl_fetch;
    g_job.user = user;
    g_job.result_serial[0] = 0;
    g_job.result_code = COVER_FETCH_FAILED;
    g_job.finished = 0;
    g_job.state = kRunning;
  }
  try {
    std::thread(cover_fetch_thread, &g_job).detach();
    return 1;
  } catch (const std::system_error&) {
    Locked lock;
    g_job.state = kIdle;
    return 0;
  }
}

int32_t cover_fetch_poll(char* serial_out) {
  if (serial_out) serial_out[0] = 0;
  Locked lock;
  if (g_job.state == kIdle) return COVER_FETCH_NONE;
  if (g_job.state == kRunning) return COVER_FETCH_RUNNING;
  if (serial_out) std::memcpy(serial_out, g_job.result_serial, sizeof g_job.result_serial);
  return g_job.result_code;
}

int32_t cover_fetch_take_done(void) {
  Locked lock;
  const int32_t finished = g_job.finished;
  g_job.finished = 0;
  return finished;
}
