#include "host/base/window_show_watch.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/base/host_log.h"
#include "host/base/start_stop.h"
#include "host/base/terminal.h"
#include "host/base/window_system.h"

namespace {

// A window with its GL context opens and shows its first picture within a
// second on a compositor that answers, even with a software renderer on a
// busy machine; a wait this long in which the waiting thread never ran is
// on a compositor that has stopped.
constexpr auto kSilenceLimit = std::chrono::seconds(5);
constexpr int kLookMs = 100;

int g_wake[2] = {-1, -1};  // written to at the end
std::thread g_watch;

void say(const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t w = write(2, text.data() + done, text.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    done += (size_t)w;
  }
}

// What shows the thread ran at all since the last look: its time on the
// processor and its switches. Blocked for good inside the display library,
// it does not run.
std::string ran(pid_t thread) {
  std::string seen;
  for (const char* what : {"schedstat", "status"}) {
    const std::string path = "/proc/self/task/" + std::to_string(thread) + "/" + what;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char text[4096];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) continue;
    text[n] = '\0';
    if (strcmp(what, "schedstat") == 0) {
      seen += text;
    } else {
      for (const char* line : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"})
        if (const char* at = strstr(text, line)) seen += std::string(at, strcspn(at, "\n"));
    }
  }
  return seen;
}

// The main thread is held inside the display library, so the line is said
// and the program ended from here. A compositor that answers slowly wakes
// the waiting thread with each answer, and a machine too busy to draw has
// it run, however long the wait: only a thread that has not run at all for
// the limit waits on a compositor that has stopped.
void watch(int wake, pid_t waiter, std::string line) {
  auto ran_at = std::chrono::steady_clock::now();
  std::string last = ran(waiter);
  for (;;) {
    pollfd look = {wake, POLLIN, 0};
    if (poll(&look, 1, kLookMs) > 0) return;
    const std::string now_ran = ran(waiter);
    const auto now = std::chrono::steady_clock::now();
    if (now_ran != last) {
      last = now_ran;
      ran_at = now;
    } else if (now - ran_at >= kSilenceLimit) {
      break;
    }
  }
  // Stderr may be the session log by now; the terminal sees it too.
  line += "\n";
  say(line);
  terminal_echo_text(line.c_str());
  // The exit's hooks would run beside the held thread; the run's report is
  // written here as the exit would.
  host_exit_report_now();
  _exit(1);
}

}  // namespace

extern "C" void window_show_watch_begin(const char* video_driver, const char* prefix) {
  if (!video_driver || strcasecmp(video_driver, "wayland") != 0 || g_watch.joinable()) return;
  char line[512];
  window_system_wayland_stopped(line, sizeof line);
  if (pipe2(g_wake, O_CLOEXEC) != 0) return;
  window_start_stop_begin();
  g_watch = std::thread(watch, g_wake[0], gettid(), std::string(prefix ? prefix : "") + line);
}

extern "C" void window_show_watch_end(void) {
  if (!g_watch.joinable()) return;
  (void)!write(g_wake[1], "", 1);
  g_watch.join();
  for (int& fd : g_wake) {
    close(fd);
    fd = -1;
  }
  window_start_stop_end();
}
