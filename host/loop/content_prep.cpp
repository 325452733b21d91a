// The content-preparation window: the job runs on its own thread while a
// small window says that work is going on.
#include <SDL3/SDL.h>
#include <stdio.h>
#include <stdlib.h>

#include "host/loop/host_main.h"
#include "host/loop/host_switches.h"

namespace {

// Lives on the stack of run_content_preparation. The path and the job are written before the
// thread starts and only read after that; the two atomics carry the signals between the threads.
struct PrepJob {
  const char* image_path;
  int (*job)(const char*);
  SDL_AtomicInt done;
  SDL_AtomicInt show_window;
};

// Set only while a job runs on the preparation thread, so the started-callback, which takes no
// argument, can find its job.
void* g_running_job = nullptr;

int SDLCALL prep_thread(void* data) {
  PrepJob* j = (PrepJob*)data;
  SDL_SetAtomicPointer(&g_running_job, j);
  j->job(j->image_path);
  SDL_SetAtomicPointer(&g_running_job, nullptr);
  // Set after g_running_job is cleared, so once the waiting loop sees it, the global no longer
  // points at this job.
  SDL_SetAtomicInt(&j->done, 1);
  return 0;
}

}  // namespace

// The started-callback of a title's tool runner: the preparation window
// appears from the moment the tool reports that work began.
extern "C" void content_preparation_show_window(void) {
  if (PrepJob* j = (PrepJob*)SDL_GetAtomicPointer(&g_running_job)) SDL_SetAtomicInt(&j->show_window, 1);
}

extern "C" int run_content_preparation(const char* title, const char* image_path, int (*job)(const char*),
                                       bool start_hidden) {
  if (!job) return 1;
  const char* name = title && title[0] ? title : "Preparing content";
  if (host_switches()->window_hidden) start_hidden = true;
  PrepJob j;
  j.image_path = image_path;
  j.job = job;
  SDL_SetAtomicInt(&j.done, 0);
  SDL_SetAtomicInt(&j.show_window, start_hidden ? 0 : 1);
  SDL_Thread* thread = SDL_CreateThread(prep_thread, "content-preparation", &j);
  if (!thread) {
    fprintf(stderr, "[content] preparation window unavailable (%s); preparing without it\n", SDL_GetError());
    fprintf(stderr, "[content] %s\n", name);
    // Without a thread the job blocks the caller here and no window appears; the result is 1, as
    // nobody could close one.
    job(image_path);
    return 1;
  }
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool tried = false, shown_ever = false, hidden_by_user = false;
  while (!SDL_GetAtomicInt(&j.done)) {
    if (!tried && SDL_GetAtomicInt(&j.show_window)) {
      // One attempt only: a failed window would otherwise be tried again, and logged, every 16 ms
      // until the job ends.
      tried = true;
      char caption[512];
      snprintf(caption, sizeof caption, "%s - work finishes before exit if closed", name);
      window = SDL_CreateWindow(caption, 480, 112, 0);
      renderer = window ? SDL_CreateRenderer(window, nullptr) : nullptr;
      if (window && renderer) {
        shown_ever = true;
        fprintf(stderr, "[content] showing preparation window: %s\n", name);
      } else {
        fprintf(stderr, "[content] preparation window unavailable (%s); continuing without it\n", SDL_GetError());
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
      }
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      // Closing hides the window but does not cancel the job; the loop keeps draining events until
      // done is set.
      if ((e.type == SDL_EVENT_QUIT || e.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED) && window) {
        SDL_HideWindow(window);
        hidden_by_user = true;
      }
    }
    if (window && renderer && !hidden_by_user) {
      SDL_SetRenderDrawColor(renderer, 22, 22, 30, 255);
      SDL_RenderClear(renderer);
      SDL_SetRenderDrawColor(renderer, 235, 235, 245, 255);
      SDL_RenderDebugText(renderer, 24, 48, name);
      SDL_RenderDebugText(renderer, 24, 80, "Closing hides this window; work finishes before exit.");
      SDL_RenderPresent(renderer);
    }
    SDL_Delay(16);
  }
  // The thread must have ended before this function returns, since it works on j in this stack
  // frame.
  SDL_WaitThread(thread, nullptr);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  if (!shown_ever) fprintf(stderr, "[content] preparation completed without a window\n");
  // 0 means the user closed the window during the work, 1 everything else. The job's own return
  // value is not passed on.
  return hidden_by_user ? 0 : 1;
}
