#include "host/base/window_show_watch.h"

#include <errno.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "host/base/start_stop.h"
#include "host/base/terminal.h"
#include "host/base/window_system.h"

namespace {

// A window with its GL context opens and shows its first picture within a
// second on a compositor that answers, even with a software renderer on a
// busy machine; past this the compositor has stopped.
constexpr auto kShowLimit = std::chrono::seconds(5);

std::mutex g_lock;
std::condition_variable g_ended;
bool g_watching = false;
std::thread g_watch;

void say(const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t w = write(2, text.data() + done, text.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    done += (size_t)w;
  }
}

// The main thread is held inside the display library, so the line is said
// and the program ended from here.
void watch(std::string line) {
  std::unique_lock<std::mutex> lock(g_lock);
  if (g_ended.wait_for(lock, kShowLimit, [] { return !g_watching; })) return;
  // Stderr may be the session log by now; the terminal sees it too.
  line += "\n";
  say(line);
  terminal_echo_text(line.c_str());
  _exit(1);
}

}  // namespace

extern "C" void window_show_watch_begin(const char* video_driver, const char* prefix) {
  if (!video_driver || strcasecmp(video_driver, "wayland") != 0 || g_watch.joinable()) return;
  char line[512];
  window_system_wayland_stopped(line, sizeof line);
  window_start_stop_begin();
  g_watching = true;
  g_watch = std::thread(watch, std::string(prefix ? prefix : "") + line);
}

extern "C" void window_show_watch_end(void) {
  if (!g_watch.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_watching = false;
  }
  g_ended.notify_all();
  g_watch.join();
  window_start_stop_end();
}
