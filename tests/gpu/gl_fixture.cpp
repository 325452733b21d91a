#include "tests/gpu/gl_fixture.h"

#include <epoxy/gl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/console/ppu/png_writer.h"

namespace {

pid_t g_xvfb = 0;
pid_t g_owner = 0;
std::string g_display;

// Only the process that started the server ends it (not a forked child).
void stop_xvfb() {
  if (g_xvfb > 0 && getpid() == g_owner) {
    kill(g_xvfb, SIGTERM);
    waitpid(g_xvfb, nullptr, 0);
    g_xvfb = 0;
  }
}

// Failure pictures go beside the test executable: the tests' working
// folders are temporary.
std::string failure_path(const std::string& name) {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return name;
  exe[n] = 0;
  std::string dir(exe);
  return dir.substr(0, dir.rfind('/') + 1) + name;
}

}  // namespace

bool gl_test_display_start(std::string* error) {
  if (!g_display.empty()) return true;
  int fds[2];
  if (pipe(fds) != 0) {
    *error = "pipe failed";
    return false;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    *error = "fork failed";
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    // The server ends with the test process even when that one aborts, and
    // holds none of its output open (a piped test run would wait on it).
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(125);
    const std::string fd = std::to_string(fds[1]);
    if (!freopen("/dev/null", "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
           (char*)nullptr);
    _exit(127);
  }
  close(fds[1]);
  // The server writes the display number once it accepts connections.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    *error = "Xvfb did not start (is the xvfb package installed?)";
    return false;
  }
  g_xvfb = pid;
  g_owner = getpid();
  atexit(stop_xvfb);
  g_display = ":" + number;
  setenv("DISPLAY", g_display.c_str(), 1);
  return true;
}

::testing::AssertionResult gl_test_video_init() {
  std::string error;
  if (!gl_test_display_start(&error)) return ::testing::AssertionFailure() << error;
  if (SDL_WasInit(SDL_INIT_VIDEO)) return ::testing::AssertionSuccess();
  SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "x11");
  if (!SDL_Init(SDL_INIT_VIDEO)) return ::testing::AssertionFailure() << "SDL_Init: " << SDL_GetError();
  return ::testing::AssertionSuccess();
}

SDL_Window* gl_test_window(int width, int height) {
  return SDL_CreateWindow("gl test", width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

std::vector<uint32_t> gl_test_read_back(int width, int height) {
  std::vector<uint32_t> bottom_up((size_t)width * height);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottom_up.data());
  std::vector<uint32_t> out(bottom_up.size());
  for (int y = 0; y < height; y++)
    std::copy_n(bottom_up.begin() + (size_t)(height - 1 - y) * width, width, out.begin() + (size_t)y * width);
  return out;
}

::testing::AssertionResult gl_test_same_picture(const std::vector<uint32_t>& actual,
                                                const std::vector<uint32_t>& expected, int width, int height,
                                                const std::string& name, int tolerance, bool ignore_alpha) {
  const size_t n = (size_t)width * height;
  if (actual.size() != n || expected.size() != n)
    return ::testing::AssertionFailure() << name << ": sizes differ";
  size_t wrong = 0, first = 0;
  for (size_t i = 0; i < n; i++) {
    bool differs = false;
    for (int shift = 0; shift < (ignore_alpha ? 24 : 32); shift += 8) {
      const int a = (int)((actual[i] >> shift) & 0xFF), e = (int)((expected[i] >> shift) & 0xFF);
      if (abs(a - e) > tolerance) differs = true;
    }
    if (differs && wrong++ == 0) first = i;
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  const std::string a = failure_path(name + "_actual.png"), e = failure_path(name + "_expected.png");
  png_write_xrgb32(a.c_str(), actual.data(), (size_t)width * 4, width, height);
  png_write_xrgb32(e.c_str(), expected.data(), (size_t)width * 4, width, height);
  char where[160];
  snprintf(where, sizeof where, "%zu pixels differ; first at (%zu, %zu): 0x%08x, expected 0x%08x", wrong,
           first % width, first / width, actual[first], expected[first]);
  return ::testing::AssertionFailure() << name << ": " << where << " (written as " << a << " and " << e << ")";
}
