#include "launcher/ui/open_url.h"

#include <SDL3/SDL_misc.h>
#include <SDL3/SDL_error.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/base/helper_program.h"

extern char** environ;

namespace {

LauncherOpenUrlHook g_hook = nullptr;
void* g_hook_user = nullptr;

constexpr size_t kMaxLink = 2048;

// The scheme's length when the address starts with it, ASCII case ignored.
size_t scheme_length(const char* a, const char* scheme) {
  size_t i = 0;
  for (; scheme[i]; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c != scheme[i]) return 0;
  }
  return i;
}

// xdg-open's own exit statuses.
const char* opener_failure(int code) {
  switch (code) {
    case 1: return "xdg-open refused its command line";
    case 2: return "xdg-open did not find the folder";
    case 3: return "xdg-open found no program that opens folders";
    case 4: return "the program xdg-open chose could not open the folder";
    default: return "xdg-open failed";
  }
}

// Openers still running when their wait ended, reaped later so that none
// stays a zombie.
std::vector<pid_t> g_running;

void reap_finished() {
  for (size_t i = 0; i < g_running.size();) {
    int status = 0;
    const pid_t done = waitpid(g_running[i], &status, WNOHANG);
    if (done == 0) {
      ++i;
      continue;
    }
    g_running.erase(g_running.begin() + (long)i);
  }
}

}  // namespace

std::string launcher_open_folder(const char* uri) {
  if (!uri || !*uri) return "There is no address to open.";
  if (g_hook) {
    g_hook(uri, g_hook_user);
    return std::string();
  }
  reap_finished();
  // SDL_OpenURL leaves xdg-open to a grandchild it never waits for, so its
  // failure would read as success: it is run and waited for here.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return "xdg-open could not be prepared";
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(uri), nullptr};
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started == ENOENT) return "no opener (xdg-open) is installed";
  if (started != 0) return std::string("xdg-open could not be started: ") + std::strerror(started);
  constexpr int kWaitSteps = 200;  // 10 ms each
  for (int step = 0; step < kWaitSteps; ++step) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return std::string("xdg-open could not be waited on: ") + std::strerror(errno);
    if (done == pid) {
      char why[128];
      if (WIFSIGNALED(status)) {
        std::snprintf(why, sizeof why, "xdg-open was ended by signal %d", WTERMSIG(status));
        return why;
      }
      const int code = WEXITSTATUS(status);
      if (code == 0) return std::string();
      std::snprintf(why, sizeof why, "%s (exit status %d)", opener_failure(code), code);
      return why;
    }
    const struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    // The window is served meanwhile, as during a chooser; a stop request
    // ends the wait at once and leaves the opener to finish on its own.
    if (HelperWaitService serve = helper_wait_service(); serve && serve()) break;
  }
  // Still running: the program it started runs in its place, the folder open.
  g_running.push_back(pid);
  return std::string();
}

std::string launcher_open_url(const char* text) {
  if (!text || !*text) return "There is no address to open.";
  if (g_hook) {
    g_hook(text, g_hook_user);
    return std::string();
  }
  if (SDL_OpenURL(text)) return std::string();
  const char* why = SDL_GetError();
  return std::string("The address could not be opened: ") + (why && *why ? why : "no opener");
}

bool launcher_link_allowed(const char* address) {
  if (!address) return false;
  const size_t n = std::strlen(address);
  if (n > kMaxLink) return false;
  size_t at = scheme_length(address, "https://");
  if (!at) at = scheme_length(address, "http://");
  if (!at) return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = (unsigned char)address[i];
    if (c < 0x20 || c == 0x7F || c == ' ' || c == '\\') return false;
  }
  const char c = address[at];
  return c != 0 && c != '/' && c != '?' && c != '#';
}

std::string launcher_open_link(const char* address) {
  if (!launcher_link_allowed(address)) return "Only web addresses (http or https) can be opened.";
  return launcher_open_url(address);
}

bool launcher_open_in_shell(ImGuiContext*, const char* address) { return launcher_open_link(address).empty(); }

void launcher_set_open_url_hook(LauncherOpenUrlHook hook, void* user) {
  g_hook = hook;
  g_hook_user = user;
}
