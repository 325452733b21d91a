/*
 * Holds a mod preparation open so that a test can look at the launcher in the middle of the job.
 * Option parsing fills one global state, setup hands a fake provider to the host config and
 * installs a frame hook, and that hook starts the play, lines the run up with the waiting
 * preparation and may ask for a close. The options must be parsed before setup, which does nothing
 * unless blocking was chosen.
 */
#include "tests/launcher/driver/mod_job_driver.h"

#include <SDL3/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/pages/page_draws.h"
#include "launcher/pages/play/mod_commit_job.h"
#include "launcher/ui/entry_points.h"
#include "tests/launcher/fakes/fake_job_provider.h"

namespace {

struct DriverState {
  bool blocking = false;
  bool close_while_job = false;
  const char* latch = nullptr;
  long play_frame = 0;
  long frame = 0;
  bool closed = false;
  bool reported = false;
  std::string status;
  int view = -1;
  std::atomic<bool> prepared{false};
};

DriverState g;
FakeJobProvider* g_provider = nullptr;

// One byte on the pipe opens the latch.
void wait_on_pipe() {
  // Opening a named pipe for reading blocks until a writer opens it; with no latch given the wait
  // ends at once.
  const int fd = g.latch ? open(g.latch, O_RDONLY) : -1;
  char byte = 0;
  if (fd >= 0) {
    if (read(fd, &byte, 1) < 0) std::perror("latch");
    close(fd);
  }
  g.prepared = true;
}

void hook(void*, LauncherModel* model, LauncherWindow*, int stage) {
  if (stage == 0) {
    // Frames count from 1, so the default play_frame of 0 never matches and nothing is played.
    if (++g.frame == g.play_frame) launcher_try_play(model);
    return;
  }
  // The first frame of the job waits until the preparation has reported and
  // waits itself, so that what follows sees its progress.
  if (!g.reported && launcher_job_running()) {
    g_provider->entered.wait();
    g.reported = true;
  }
  if (g.close_while_job && !g.closed && launcher_job_running()) {
    SDL_Event e{};
    e.type = SDL_EVENT_WINDOW_CLOSE_REQUESTED;
    SDL_PushEvent(&e);
    g.closed = true;
  }
  // Copied while the model is at hand, because the report at the end gets no model.
  g.status = model->status_line;
  g.view = model->current_view;
}

}  // namespace

bool mod_job_driver_option(int argc, char** argv, int* i) {
  const char* a = argv[*i];
  if (std::strcmp(a, "--close-while-job") == 0) {
    g.close_while_job = true;
    return true;
  }
  // A value option that comes last, with no value after it, is not consumed.
  if (*i + 1 >= argc) return false;
  const char* v = argv[*i + 1];
  if (std::strcmp(a, "--mods") == 0) {
    g.blocking = std::strcmp(v, "blocking") == 0;
  } else if (std::strcmp(a, "--latch") == 0) {
    g.latch = v;
  } else if (std::strcmp(a, "--play-frame") == 0) {
    g.play_frame = std::strtol(v, nullptr, 10);
  } else {
    return false;
  }
  ++*i;
  return true;
}

bool mod_job_driver_setup(LauncherHostConfig* config) {
  if (!g.blocking || !config) return false;
  // Static, because the config keeps a pointer to the provider's table after this function
  // returns.
  static FakeJobProvider provider;
  g_provider = &provider;
  g_provider->offer("commit").offer("last_error").offer("prepare_status").offer("prepare_with_progress");
  g_provider->reports = {{"Halfway", 0.5f}};
  g_provider->blocking = {"prepare_with_progress"};
  g_provider->wait_override = wait_on_pipe;
  // Preparation needed until the preparation has run.
  mod_provider_set_prepare_status(&g_provider->table,
                                  [](void*, const char*) -> int32_t { return g.prepared ? 1 : 0; });
  config->mod_provider = &g_provider->table;
  // A launch here remembers no image beside the driver, where other runs
  // and tests would find it.
  config->cfg_writes_limited = 1;
  launcher_set_frame_hook(hook, nullptr);
  return true;
}

void mod_job_driver_report() {
  if (g.blocking) std::printf("mods: status=%s view=%d\n", g.status.c_str(), g.view);
}
