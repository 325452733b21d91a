/*
 * Hands batches of guest fields to a second thread and collects their results, and in TV mode lets
 * the display pace the fields. Starting a job fills the job variables and posts g_start; the
 * worker runs the fields, writes the results and posts g_done. A job counts as running until a
 * join takes that post, and only then does its timing enter the statistics. One job is in flight
 * at a time, so the job and result variables are plain and the two semaphores order the access to
 * them.
 */
#include "host/loop/guest_worker.h"

#include <SDL3/SDL.h>
#include <stdio.h>
#include <string.h>

#include <atomic>

#include "host/base/game_descriptor.h"
#include "host/base/host_log.h"
#include "host/base/host_paths.h"
#include "host/config/host_config.h"
#include "host/loop/host_state.h"
#include "host/video/output_method.h"
#include "host/loop/present_timing.h"
#include "runtime/audio/global_lock.h"

namespace {

// Bridge runs nest deeply on the worker: give it far more than the default.
constexpr Sint64 kWorkerStack = 64ll * 1024 * 1024;

SDL_Thread* g_thread = nullptr;
SDL_Semaphore* g_start = nullptr;
SDL_Semaphore* g_done = nullptr;
// Written only by the side that starts and joins jobs, not by the worker. It can therefore still
// say GUEST_RUNNING after the last field has ended, until a join takes g_done.
std::atomic<int> g_state{GUEST_IDLE};
std::atomic<bool> g_stop{false};
// Remembers a failed creation, so later job starts return false at once and do not try again.
bool g_unavailable = false;

// The job and its results: written by one side before the semaphore that
// hands them to the other.
uint32_t g_job_input = 0;
int32_t g_job_fields = 0;
bool g_job_audio = false;
double g_result_duration = 0;
uint64_t g_result_interp = 0, g_result_replayed = 0;

GuestWorkerOps g_ops = {};
GuestWorkerStats g_stats = {};

bool g_tv = false;

struct VsyncLock {
  bool read = false;
  bool enabled = false;
  bool announced = false;
  bool have_last = false;
  double last = 0;
  double sum = 0;
  uint32_t count = 0;
} g_lock;
double (*g_display_hz)(void) = nullptr;
bool (*g_menu_open)(void) = nullptr;

void run_field(uint32_t input) {
  if (g_ops.run_field)
    g_ops.run_field(input);
  else if (g_host.machine && g_host.machine->run_frame)
    g_host.machine->run_frame(input);
}

void counters(uint64_t* a, uint64_t* b) {
  *a = *b = 0;
  if (g_ops.counters) g_ops.counters(a, b);
}

int worker_main(void*) {
  const GameDescriptor* d = host_descriptor();
  if (d && d->pin_thread) d->pin_thread(1);
  for (;;) {
    SDL_WaitSemaphore(g_start);
    // Checked right after the wake-up because guest_worker_stop posts g_start without a job.
    if (g_stop.load(std::memory_order_acquire)) return 0;
    const double t0 = wall_seconds();
    uint64_t i0, r0;
    counters(&i0, &r0);
    global_lock_set_audio_producer(g_job_audio ? 1 : 0);
    // Every field of the job gets the same input word.
    for (int32_t i = 0; i < g_job_fields; i++) run_field(g_job_input);
    global_lock_set_audio_producer(0);
    uint64_t i1, r1;
    counters(&i1, &r1);
    g_result_duration = wall_seconds() - t0;
    // The counters are read before and after the fields, so the results hold this job's share, not
    // running totals.
    g_result_interp = i1 - i0;
    g_result_replayed = r1 - r0;
    SDL_SignalSemaphore(g_done);
  }
}

void shutdown_hook() {
  // Stopping joins a running job first, so the report that follows includes it.
  guest_worker_stop();
  guest_worker_report();
}

bool worker_create() {
  if (g_thread) return true;
  if (g_unavailable) return false;
  g_start = SDL_CreateSemaphore(0);
  g_done = SDL_CreateSemaphore(0);
  const GameDescriptor* d = host_descriptor();
  if (g_start && g_done) {
    if (d && d->pin_thread) d->pin_thread(0);
    SDL_PropertiesID props = SDL_CreateProperties();
    SDL_SetPointerProperty(props, SDL_PROP_THREAD_CREATE_ENTRY_FUNCTION_POINTER, (void*)worker_main);
    SDL_SetStringProperty(props, SDL_PROP_THREAD_CREATE_NAME_STRING, "guest");
    SDL_SetNumberProperty(props, SDL_PROP_THREAD_CREATE_STACKSIZE_NUMBER, kWorkerStack);
    // A worker stopped earlier left this true; a new thread would otherwise return at its first
    // wake-up.
    g_stop.store(false);
    g_thread = SDL_CreateThreadWithProperties(props);
    SDL_DestroyProperties(props);
  }
  if (!g_thread) {
    if (g_start) SDL_DestroySemaphore(g_start);
    if (g_done) SDL_DestroySemaphore(g_done);
    g_start = g_done = nullptr;
    g_unavailable = true;
    host_log("second core: worker unavailable, running inline");
    return false;
  }
  host_log("second core: guest worker thread started");
  g_host.worker_shutdown = shutdown_hook;
  return true;
}

}  // namespace

extern "C" void guest_worker_ops_set(const GuestWorkerOps* ops) { g_ops = ops ? *ops : GuestWorkerOps{}; }
extern "C" const GuestWorkerStats* guest_worker_stats(void) { return &g_stats; }
extern "C" int guest_worker_state(void) { return g_state.load(std::memory_order_acquire); }
extern "C" bool guest_worker_unavailable(void) { return g_unavailable; }
extern "C" void guest_worker_mark_idle(void) {
  if (g_state.load() == GUEST_FINISHED) g_state.store(GUEST_IDLE);
}

extern "C" bool guest_job_start(uint32_t input, int32_t fields, bool audio) {
  if (!worker_create()) return false;
  // A job not yet joined is finished and accounted first, since the worker may still be reading
  // the job variables and its results would be overwritten.
  if (g_state.load() == GUEST_RUNNING) guest_job_join(false);
  g_job_input = input;
  g_job_fields = fields;
  g_job_audio = audio;
  g_state.store(GUEST_RUNNING, std::memory_order_release);
  SDL_SignalSemaphore(g_start);
  return true;
}

extern "C" void guest_job_account(void) {
  // Call only after g_done was taken: before that the worker may still be writing the results read
  // here.
  g_state.store(GUEST_FINISHED);
  const double t = g_result_duration;
  g_stats.jobs++;
  g_stats.total_seconds += t;
  if (t > g_stats.longest) g_stats.longest = t;
  // The limits are cumulative: a 13 ms job counts as over 8 ms and over 12 ms.
  if (t > 0.008) g_stats.over_8ms++;
  if (t > 0.012) g_stats.over_12ms++;
  if (t > 0.016666666666666666) g_stats.over_16ms++;
  if (t > 0.025) g_stats.over_25ms++;
  g_stats.last_duration = t;
  g_stats.last_interpreted = g_result_interp;
  g_stats.last_replayed = g_result_replayed;
  // At most 80 slow jobs are printed; later ones still count in the statistics.
  if (t > 0.012 && g_stats.slow_messages < 80) {
    g_stats.slow_messages++;
    fprintf(stderr, "[second-core] slow job %llu: %.2f ms, interpreted %llu, replayed %llu\n",
            (unsigned long long)g_stats.jobs, t * 1000.0, (unsigned long long)g_result_interp,
            (unsigned long long)g_result_replayed);
  }
}

extern "C" void guest_job_join(bool for_events) {
  if (g_state.load(std::memory_order_acquire) != GUEST_RUNNING) return;
  // A job that has already finished is taken here without blocking, so joins_waited and the
  // waiting times cover only joins that had to wait.
  if (!SDL_TryWaitSemaphore(g_done)) {
    const double t0 = wall_seconds();
    SDL_WaitSemaphore(g_done);
    const double waited = wall_seconds() - t0;
    g_stats.seconds_waited += waited;
    if (for_events) g_stats.seconds_waited_for_events += waited;
    g_stats.joins_waited++;
  }
  guest_job_account();
}

extern "C" bool guest_job_try_join(void) {
  // With no job running there is nothing to take, and the answer is true as well.
  if (g_state.load(std::memory_order_acquire) != GUEST_RUNNING) return true;
  if (!SDL_TryWaitSemaphore(g_done)) return false;
  guest_job_account();
  return true;
}

extern "C" void early_join_note(uint32_t type) {
  // Slots fill from the front in order of first appearance and a count of 0 marks a free one. Once
  // all 8 hold other types, a new type goes to early_other.
  for (auto& e : g_stats.early) {
    if (e.count > 0 && e.type == type) {
      e.count++;
      return;
    }
    if (e.count == 0) {
      e.type = type;
      e.count = 1;
      return;
    }
  }
  g_stats.early_other++;
}

extern "C" void guest_deferred_pass_note(void) { g_stats.deferred_event_passes++; }

extern "C" void guest_worker_stop(void) {
  if (!g_thread) return;
  guest_job_join(false);
  g_state.store(GUEST_IDLE);
  // Must be set before the post below, or the worker could wake, see no stop and run the old job
  // variables again.
  g_stop.store(true, std::memory_order_release);
  SDL_SignalSemaphore(g_start);
  // The semaphores may be destroyed only after the thread has ended, because it waits on g_start
  // until then.
  SDL_WaitThread(g_thread, nullptr);
  g_thread = nullptr;
  SDL_DestroySemaphore(g_start);
  SDL_DestroySemaphore(g_done);
  g_start = g_done = nullptr;
  if (g_host.worker_shutdown == shutdown_hook) g_host.worker_shutdown = nullptr;
}

extern "C" void guest_worker_report(void) {
  const GuestWorkerStats& s = g_stats;
  if (s.jobs == 0) return;
  fprintf(stderr,
          "[second-core] jobs=%llu guest_mean_ms=%.3f guest_max_ms=%.3f joins_that_waited=%llu "
          "waited_ms=%.1f (of which for events %.1f)\n",
          (unsigned long long)s.jobs, s.total_seconds * 1000.0 / (double)s.jobs, s.longest * 1000.0,
          (unsigned long long)s.joins_waited, s.seconds_waited * 1000.0, s.seconds_waited_for_events * 1000.0);
  fprintf(stderr, "[second-core] event passes deferred until the guest was idle: %llu\n",
          (unsigned long long)s.deferred_event_passes);
  fprintf(stderr, "[second-core] jobs over 8 ms: %llu, 12 ms: %llu, 16.7 ms: %llu, 25 ms: %llu\n",
          (unsigned long long)s.over_8ms, (unsigned long long)s.over_12ms, (unsigned long long)s.over_16ms,
          (unsigned long long)s.over_25ms);
  for (const auto& e : s.early)
    if (e.count) fprintf(stderr, "[second-core] early joins for event type 0x%x: %llu\n", e.type, (unsigned long long)e.count);
  if (s.early_other)
    fprintf(stderr, "[second-core] early joins for other event types: %llu\n", (unsigned long long)s.early_other);
}

extern "C" void guest_worker_reset_stats(void) { memset(&g_stats, 0, sizeof g_stats); }

extern "C" void tv_mode_set(bool on) {
  g_tv = on;
  effective_vsync_tv_mode(on);
  fprintf(stderr, "[tv] 60 Hz TV mode %s\n", on ? "ON (VSync on, display is the clock, whole-number scaling)" : "off");
}
extern "C" bool tv_mode(void) { return g_tv; }

extern "C" void vsync_lock_sources_set(double (*display_hz)(void), bool (*menu_open)(void)) {
  g_display_hz = display_hz;
  g_menu_open = menu_open;
}

extern "C" void vsync_lock_reset(void) { g_lock = VsyncLock{}; }

extern "C" bool vsync_lock_enabled(void) {
  // The setting is read once, since vsync_lock_pace can later clear enabled and that must last.
  // Unset, or any value not starting with 0, means on.
  if (!g_lock.read) {
    g_lock.read = true;
    const char* v = host_env("VSYNC_LOCK");
    g_lock.enabled = !(v && v[0] == '0');
  }
  return g_lock.enabled;
}

extern "C" void vsync_lock_pace(FramePacer* pacer, bool presented, bool decoupled) {
  const bool enabled = vsync_lock_enabled();
  const double hz = g_display_hz ? g_display_hz() : display_refresh_hz();
  const bool menu = g_menu_open && g_menu_open();
  if (!g_tv || !enabled || decoupled || !presented || effective_vsync_mode() != 1 || hz < 58.5 || hz > 61.5 ||
      menu) {
    // Forgetting the last picture keeps a pause, such as an open menu, from being measured as one
    // long picture.
    g_lock.have_last = false;
    return;
  }
  if (!g_lock.announced) {
    g_lock.announced = true;
    fprintf(stderr, "[tv] VSync lock ON: fields follow the display (%.3f Hz)\n", hz);
  }
  const double period = 1.0 / pacer->guest_rate;
  double now = wall_seconds();
  if (g_lock.have_last && now - g_lock.last >= 0 && now - g_lock.last <= 1.0) {
    g_lock.sum += now - g_lock.last;
    g_lock.count++;
  }
  if (g_lock.count >= 120) {
    // Judged over 120 intervals: at 60.0988 Hz a period is 16.64 ms, so an average above about
    // 17.47 ms turns the lock off until vsync_lock_reset.
    if (g_lock.sum > 120 * period * 1.05) {
      fprintf(stderr,
              "[tv] VSync lock OFF: the display took %.1f ms a picture (%.1f expected) - a desktop "
              "compositor syncing too? (XFCE: Window Manager Tweaks, Compositor)\n",
              g_lock.sum / g_lock.count * 1000.0, period * 1000.0);
      g_lock.enabled = false;
    }
    g_lock.sum = 0;
    g_lock.count = 0;
  }
  // A picture that came back too early (VSync not really blocking) waits
  // for most of a period, so fields do not run ahead of the display.
  const double target = g_lock.last + 0.9 * period;
  // With a period of 16.64 ms the target is about 14.98 ms after the last picture, so one
  // returning after 3 ms sleeps for about 12 ms more. The second test skips the sleep when now
  // lies well before the last picture.
  if (g_lock.have_last && now < target && target - now < period) {
    pacing_sleep_until(target);
    now = wall_seconds();
  }
  g_lock.last = now;
  g_lock.have_last = true;
  // The display is the clock when it is slower than the console: the next
  // field is due from this picture on. A display that does not hold the
  // picture back (no real VSync) leaves the pacer's own deadline, so fields
  // never run faster than the console's rate.
  if (now > pacer->guest_deadline) pacer->guest_deadline = now;
}

extern "C" void early_join_note_other(void) { g_stats.early_other++; }
