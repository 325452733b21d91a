#include "mods/content_prep.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace mods {

namespace {

constexpr char kMarker[] = "[snes-content] work-started";
constexpr size_t kMarkerLength = sizeof kMarker - 1;

uint64_t g_log_opens = 0;

// 100 ms, resumed after a signal.
void pause_briefly() {
  timespec left{0, 100 * 1000 * 1000};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

uint64_t content_log_open_count() { return g_log_opens; }

void ContentLogWatcher::poll(const std::string& log_path) {
  if (!started_ || seen_) return;
  // Read only as the regular file the runner made: something else put at
  // that name (a FIFO) is never waited on.
  const int fd = ::open(log_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  FILE* f = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fdopen(fd, "rb") : nullptr;
  if (!f) {
    ::close(fd);
    return;
  }
  g_log_opens++;
  if (std::fseek(f, (long)consumed_, SEEK_SET) != 0) {
    std::fclose(f);
    return;
  }
  char block[4096];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
    consumed_ += n;
    tail_.append(block, n);
    if (tail_.find(kMarker) != std::string::npos) {
      seen_ = true;
      std::fclose(f);
      started_();
      return;
    }
    // Enough to find a marker split across two blocks or two polls.
    if (tail_.size() > kMarkerLength) tail_.erase(0, tail_.size() - kMarkerLength);
  }
  std::fclose(f);
}

int run_content_preparation(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& working_directory, const std::string& log_path,
                            ContentStartedFn started) {
  // Everything the child needs exists before the fork: the process has
  // other threads, so the child may only call async-signal-safe functions.
  std::vector<std::string> texts;
  texts.reserve(arguments.size() + 1);
  texts.push_back(program);
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  const char* path = texts[0].c_str();
  const char* folder = working_directory.c_str();

  const int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log < 0) throw std::runtime_error("Cannot create the content preparation log.");
  const pid_t pid = ::fork();
  if (pid == 0) {
    // dup2 leaves the copies without close-on-exec.
    if (::dup2(log, 1) < 0 || ::dup2(log, 2) < 0 || ::chdir(folder) != 0) ::_exit(127);
    ::execv(path, argv.data());
    ::_exit(127);
  }
  ::close(log);
  if (pid < 0) throw std::runtime_error("Cannot start content preparation.");

  ContentLogWatcher watcher(started);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, started ? WNOHANG : 0);
    watcher.poll(log_path);
    if (done == pid) break;
    if (done < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("Unable to wait for content preparation.");
    }
    pause_briefly();
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 1;
}

}  // namespace mods
