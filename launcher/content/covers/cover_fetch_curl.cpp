// One cover download through the external curl: found on PATH, started by
// its full path with a fixed argument list, HTTPS only (redirects too), a
// cleaned environment and no inherited descriptors, and killed when it
// outlives its own time limit.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "launcher/content/covers/cover_fetch.h"

extern char** environ;

namespace {

const char kScheme[] = "https://";
constexpr size_t kSchemeLength = sizeof kScheme - 1;
constexpr size_t kMaxUrl = COVER_URL_SIZE - 1;
constexpr size_t kMaxOutputPath = 1039;
// curl's own limit is 20 s; the worker gives it 600 × 50 ms before the kill.
constexpr int kPolls = 601;
constexpr auto kPollInterval = std::chrono::milliseconds(50);

bool url_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '/' || c == '_';
}

bool url_acceptable(const char* url) {
  if (!url || std::strncmp(url, kScheme, kSchemeLength) != 0) return false;
  const size_t length = std::strlen(url);
  if (length <= kSchemeLength || length > kMaxUrl) return false;
  for (const char* p = url + kSchemeLength; *p; ++p)
    if (!url_char(*p)) return false;
  return true;
}

bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The launcher's environment without the loader variables a bundled
// launcher sets for itself; the host's own library path, when it names one,
// becomes curl's. Entries point into environ and the one owned string.
struct ChildEnvironment {
  std::string library_path;
  std::vector<char*> entries;
  char** block = environ;

  ChildEnvironment() {
    try {
      for (char** e = environ; e && *e; ++e)
        if (!starts_with(*e, "LD_LIBRARY_PATH=") && !starts_with(*e, "LD_PRELOAD=") && !starts_with(*e, "LD_AUDIT="))
          entries.push_back(*e);
      const char* host = std::getenv("RECOMP_HOST_LD_LIBRARY_PATH");
      if (host && host[0]) {
        library_path = std::string("LD_LIBRARY_PATH=") + host;
        entries.push_back(library_path.data());
      }
      entries.push_back(nullptr);
      block = entries.data();
    } catch (const std::bad_alloc&) {
      block = environ;  // no copy: curl gets the launcher's environment as it is
    }
  }
};

// Waits without blocking; a curl that outlives the polls is killed and
// reaped. True only for a normal exit with status 0.
bool wait_for_curl(pid_t pid) {
  int status = 0;
  for (int poll = 0; poll < kPolls; ++poll) {
    if (poll > 0) std::this_thread::sleep_for(kPollInterval);
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Another failure means the child is no longer ours to kill.
    if (r < 0 && errno != EINTR) return false;
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return false;
}

bool run_curl(const char* curl, const char* url, const char* output_path, const char* status_path) {
  const char* argv[] = {"curl",   "-s",        "-S", "-L",          "--max-time", "20", "--proto", "=https",
                        "--proto-redir", "=https", "-o", output_path, "-w",         "%{http_code}", url, nullptr};
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  bool ok = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
            posix_spawn_file_actions_addopen(&actions, 1, status_path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW,
                                             0600) == 0 &&
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
            posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
  pid_t pid = -1;
  if (ok) {
    ChildEnvironment env;
    ok = ::posix_spawn(&pid, curl, &actions, nullptr, const_cast<char* const*>(argv), env.block) == 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  return ok && wait_for_curl(pid);
}

// The HTTP code curl wrote with -w, or -1; the status file is removed.
int take_http_code(const char* status_path) {
  char text[8] = {};
  ssize_t n = -1;
  const int fd = ::open(status_path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd >= 0) {
    do n = ::read(fd, text, sizeof text);
    while (n < 0 && errno == EINTR);
    ::close(fd);
  }
  ::unlink(status_path);
  auto digit = [&](int i) { return text[i] >= '0' && text[i] <= '9'; };
  if (n < 3 || !digit(0) || !digit(1) || !digit(2) || (n > 3 && digit(3))) return -1;
  return (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
}

}  // namespace

int32_t find_curl_on_path(char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  const char* path = std::getenv("PATH");
  if (!path) return 0;
  for (const char* entry = path;;) {
    const char* end = std::strchr(entry, ':');
    const size_t length = end ? (size_t)(end - entry) : std::strlen(entry);
    // Relative and empty entries would resolve against the working folder.
    if (length > 0 && entry[0] == '/' && length + 6 <= size) {
      std::memcpy(buffer, entry, length);
      std::memcpy(buffer + length, "/curl", 6);
      struct stat st;
      if (::stat(buffer, &st) == 0 && S_ISREG(st.st_mode) && ::access(buffer, X_OK) == 0) return 1;
      buffer[0] = 0;
    }
    if (!end) return 0;
    entry = end + 1;
  }
}

int32_t curl_available(void) {
  char path[1024];
  return find_curl_on_path(path, sizeof path);
}

int32_t curl_fetch(void*, const char* url, const char* output_path) {
  char curl[1024];
  if (!find_curl_on_path(curl, sizeof curl)) return COVER_DOWNLOAD_NO_CURL;
  if (!url_acceptable(url) || !output_path || !output_path[0] || std::strlen(output_path) > kMaxOutputPath)
    return COVER_DOWNLOAD_FAILED;
  char status_path[kMaxOutputPath + sizeof ".code"];
  std::snprintf(status_path, sizeof status_path, "%s.code", output_path);
  ::unlink(output_path);
  // A stale status file (or a link in its place) is never written through.
  ::unlink(status_path);
  const bool ran = run_curl(curl, url, output_path, status_path);
  const int http = take_http_code(status_path);
  if (ran && http == 200) return COVER_DOWNLOAD_OK;
  ::unlink(output_path);
  return ran && http == 404 ? COVER_DOWNLOAD_NOT_FOUND : COVER_DOWNLOAD_FAILED;
}
