// Layer builder scheduling. The builder thread and the main thread hand a
// job over with two unnamed semaphores and nothing else: the main thread
// writes the job and posts, the builder builds and posts back, and the main
// thread reads the result only after taking that post. Everything here is
// static with trivial destructors: the detached builder still waits on its
// semaphore while the process exits.
#include "title/layers/schedule.h"

#include <pthread.h>
#include <semaphore.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/base/crash_stack.h"
#include "title/layers/layer_builder.h"
#include "title/layers/layer_settings.h"
#include "title/screen.h"

namespace {

// The settings are copied into the job, but the capture is just a pointer: the caller must keep it
// alive and unchanged until the build has been waited for.
struct Job {
  int slot;
  const FieldCapture* capture;
  LayerMotionSettings settings;
};

// -1 means not resolved yet; after that layers_mode answers from here without reading the
// environment again.
int g_mode = -1;
int g_build_only = 0;
int g_thread_mode = -1;
// Slot 0 or 1, or -1 when there is no good field to show. It changes when a build is adopted, not
// when the builder finishes.
int g_latest = -1;
// Touched by the main thread alone, so it needs no lock. It stays 1 after the builder has
// finished, until the main thread takes the post.
int g_pending = 0;
// Belongs to the builder from the post on g_job_sem until the main thread has taken g_done_sem;
// writing it in between would race with the build.
Job g_job;
bool g_thread_running = false;  // survives a test reset: the thread never ends
sem_t g_job_sem, g_done_sem;
LayerWaitStats g_wait;
bool g_report_registered = false;
double g_build_delay = 0.0;

// A steady clock, so setting the system time cannot distort the measured waits.
double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void build(const Job& job) {
  if (g_build_delay > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(g_build_delay));
  layers_build_field_with(job.slot, job.capture, &job.settings);
}

void* builder_main(void*) {
  crash_stack_for_this_thread();
  for (;;) {
    // sem_wait can return early when a signal arrives. Without the retry the builder would run
    // without a new job and post a completion nobody asked for.
    while (sem_wait(&g_job_sem) != 0) {
    }
    build(g_job);
    sem_post(&g_done_sem);
  }
  return nullptr;
}

// Falls back to the main thread when a semaphore or the thread cannot be created, so the mode is 1
// only with a running builder.
void resolve_thread_mode() {
  g_thread_mode = 0;
  const char* v = layers_getenv("VHLW_LAYERS_THREAD");
  if (!(v && v[0] == '0')) {
    // A builder left from before a test reset is reused. It is waiting on these semaphores, so
    // they must not be initialised a second time.
    if (!g_thread_running) {
      if (sem_init(&g_job_sem, 0, 0) == 0 && sem_init(&g_done_sem, 0, 0) == 0) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, builder_main, nullptr) == 0) {
          pthread_detach(thread);
          g_thread_running = true;
        }
      }
    }
    if (g_thread_running) g_thread_mode = 1;
  }
  std::fprintf(stderr, "[vhlw_layers] builder %s\n",
               g_thread_mode ? "on a helper thread (VHLW_LAYERS_THREAD=0 = main thread)" : "on the main thread");
}

constexpr const char* kOffText = "off (used above 60 pictures/s and in TV mode; VHLW_TV_LAYERS=0 = off in TV)";
constexpr const char* kSlowDisplayText =
    "off (the display shows one picture per field; used above 60 pictures/s and in TV mode)";

}  // namespace

extern "C" {

// Resolved once, in order: the environment, then a declined output method, then the picture rate
// or TV wish. The first that sets a text decides, and later ones are not asked.
int layers_mode(void) {
  if (g_mode >= 0) return g_mode;
  const char* v = layers_getenv("VHLW_LAYERS");
  const char* text = nullptr;
  g_build_only = 0;
  if (v) {
    // This value does not force the layers on; the checks below still decide, and the flag is
    // cleared again if they end with mode 0.
    g_build_only = std::strcmp(v, "nosubmit") == 0;
    if (v[0] == '0') {
      g_mode = 0;
      text = kOffText;
    } else if (std::strcmp(v, "gl") == 0) {
      g_mode = 0;
      text = "off (VHLW_LAYERS=gl: OpenGL presenter only)";
    }
  }
  if (!text && screen_layers_declined()) {
    g_mode = 0;
    text = "off (OutputMethod = SDL-Software keeps the SDL software renderer)";
  }
  if (!text) {
    // The pictures shown, not those asked: on a display too slow for them
    // every picture is a whole field and the plain picture is shown.
    g_mode = screen_pictures_shown() > 60 || screen_tv_layers_wanted() ? 1 : 0;
    if (g_mode) {
      // Kept across test resets, so resolving the mode again does not register a second report.
      if (!g_report_registered) {
        g_report_registered = true;
        std::atexit(layers_exit_report);
      }
      text = g_build_only ? "BUILD + SELF-CHECK ONLY (VHLW_LAYERS=nosubmit: never shown)"
                          : "ON (field positions, self-checked every field; VHLW_LAYERS=0 = off)";
    } else {
      // More than 60 pictures were asked for but not shown, so the message blames the display
      // instead of the setting.
      text = screen_pictures_per_second() > 60 ? kSlowDisplayText : kOffText;
    }
  }
  if (!g_mode) g_build_only = 0;
  std::fprintf(stderr, "[vhlw_layers] GPU layers %s\n", text);
  if (g_mode && screen_tv_mode())
    std::fprintf(stderr, "[vhlw_layers] TV mode: one picture per field (the field itself, t = 1); still softening off\n");
  return g_mode;
}

// Skips the environment and the display checks; -1 makes the next layers_mode call resolve again.
void layers_set_mode_for_test(int mode) { g_mode = mode; }

// The one place where a threaded build becomes the latest field. Returns at once when nothing is
// pending; otherwise it blocks and records the time.
void layers_wait_builder(void) {
  if (!g_pending) return;
  const double start = now_seconds();
  // Retried after a signal, because going on without the post would read a result still being
  // built.
  while (sem_wait(&g_done_sem) != 0) {
  }
  const double waited = now_seconds() - start;
  g_wait.adopted++;
  if (waited > 0.0005) g_wait.long_waits++;
  if (waited > g_wait.longest_seconds) g_wait.longest_seconds = waited;
  g_pending = 0;
  // A build that is not valid leaves -1, not the older field, so no layers are shown until a later
  // build succeeds.
  g_latest = layers_result(g_job.slot)->valid ? g_job.slot : -1;
}

// After this the builder no longer reads the capture handed to layers_start_field.
void layers_finish_pending(void) {
  if (g_thread_mode == 1) layers_wait_builder();
}

void layers_start_field(const FieldCapture* capture) {
  // Reads the raw value without resolving it, so nothing is built until layers_mode has been
  // called or a test has set the mode.
  if (g_mode != 1) return;
  if (g_thread_mode < 0) resolve_thread_mode();
  if (g_thread_mode == 1) {
    // The previous job must be adopted first: it frees g_job and settles g_latest, on which the
    // slot choice depends.
    layers_wait_builder();
    // Builds into the slot not on show, so the previous field can still be drawn meanwhile: latest
    // 0 gives 1, while 1 or -1 gives 0.
    g_job.slot = g_latest == 0 ? 1 : 0;
    g_job.capture = capture;
    // Taken here on the main thread, so a setting changed during the build waits for the next
    // field.
    g_job.settings = layers_settings_for_job();
    g_pending = 1;
    // Comes last, since the builder may read the job the moment this is posted.
    sem_post(&g_job_sem);
    return;
  }
  Job job;
  job.slot = g_latest == 0 ? 1 : 0;
  job.capture = capture;
  job.settings = layers_settings_for_job();
  // Finishes before returning, so the result is adopted directly and g_pending stays 0.
  build(job);
  g_latest = layers_result(job.slot)->valid ? job.slot : -1;
}

int layers_latest(void) { return g_latest; }
int layers_build_pending(void) { return g_pending; }
int layers_thread_mode(void) { return g_thread_mode; }
int layers_build_only(void) { return g_build_only; }
const LayerWaitStats* layers_wait_stats(void) { return &g_wait; }

void layers_exit_report(void) {
  // Lets a running build finish first, so that the totals below are not read while the builder
  // works.
  layers_wait_builder();
  const LayerStats& s = *layers_stats();
  if (!s.fields) return;
  uint64_t refused = 0;
  for (uint64_t r : s.refused) refused += r;
  std::fprintf(stderr,
               "[vhlw_layers] fields %llu: built %llu, self-check exact %llu, WRONG %llu, refused %llu; layer pictures "
               "%llu\n",
               (unsigned long long)s.fields, (unsigned long long)s.built, (unsigned long long)s.exact,
               (unsigned long long)s.wrong, (unsigned long long)refused, (unsigned long long)s.frames_submitted);
  // The means divide by the built count, so they are left out when every field was refused.
  if (s.built)
    std::fprintf(stderr,
                 "[vhlw_layers] main-thread time per built field: build %.3f ms, self-check %.3f ms (mean), max %.3f "
                 "ms\n",
                 1000.0 * s.build_seconds / (double)s.built, 1000.0 * s.check_seconds / (double)s.built,
                 1000.0 * s.longest_seconds);
  const LayerMotionSettings& st = *layers_resolved_settings();
  const LayerMotionState& m = *layers_motion_state();
  const bool resolved = layers_glide_resolved() != 0;
  if (resolved && st.glide)
    std::fprintf(stderr,
                 "[vhlw_layers] glide: %llu moving fields (sprite groups %.2f mean), %llu pictures drawn at in-between "
                 "positions\n",
                 (unsigned long long)s.moving_fields,
                 s.moving_fields ? (double)s.group_sum / (double)s.moving_fields : 0.0,
                 (unsigned long long)s.inbetween_pictures);
  if (resolved && (st.steady_camera || st.rhythm_glide))
    std::fprintf(stderr,
                 "[vhlw_layers] steady camera: %llu fields shown off the real camera; rhythm glide: %llu object steps "
                 "spread over 2-4 fields; trailing map edges kept from the previous field: %llu\n",
                 (unsigned long long)m.off_camera_fields, (unsigned long long)m.rhythm_steps,
                 (unsigned long long)s.edge_copies);
  if (resolved && st.calm_shake)
    std::fprintf(stderr, "[vhlw_layers] calm shake: %u battle background shake moves not shown\n", m.shake_moves);
  if (g_thread_mode == 1)
    std::fprintf(stderr, "[vhlw_layers] helper thread: %llu fields adopted, %llu waited > 0.5 ms, longest wait %.3f ms\n",
                 (unsigned long long)g_wait.adopted, (unsigned long long)g_wait.long_waits,
                 g_wait.longest_seconds * 1000.0);
  std::fprintf(stderr, "[vhlw_layers] refused:");
  for (int r = 0; r < LAYER_REASONS; r++)
    if (s.refused[r]) std::fprintf(stderr, " %s %llu,", layers_reason_name(r), (unsigned long long)s.refused[r]);
  std::fprintf(stderr, "\n");
}

// Waits first, because clearing the state under a running build would lose its completion post and
// upset the next handover. The thread flag, semaphores and report registration are kept.
void layers_schedule_reset_for_test(void) {
  layers_wait_builder();
  g_mode = -1;
  g_build_only = 0;
  g_thread_mode = -1;
  g_latest = -1;
  g_pending = 0;
  std::memset(&g_wait, 0, sizeof g_wait);
  g_build_delay = 0.0;
}

int layers_exit_report_registered(void) { return g_report_registered ? 1 : 0; }
void layers_set_build_delay_for_test(double seconds) { g_build_delay = seconds; }

}  // extern "C"
