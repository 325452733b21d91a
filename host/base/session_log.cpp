#include "host/base/session_log.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/base/host_paths.h"
#include "host/base/terminal.h"
#include "runtime/file/folders.h"
#include "runtime/file/regular_file.h"
#include "runtime/file/user_folder.h"
#include "runtime/text/env_value.h"

namespace {

bool all_digits(const char* s, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Deletes week-old session logs of processes that no longer run.
void prune(const char* dir) {
  DIR* d = opendir(dir);
  if (!d) return;
  time_t now = time(nullptr);
  while (struct dirent* e = readdir(d)) {
    const char* n = e->d_name;
    size_t len = std::strlen(n);
    if (len < 29 || len > 48) continue;
    if (std::strncmp(n, "session-", 8) != 0 || std::strcmp(n + len - 4, ".log") != 0) continue;
    if (n[16] != '-' || n[23] != '-') continue;
    if (!all_digits(n, 8, 16) || !all_digits(n, 17, 23) || !all_digits(n, 24, len - 4)) continue;
    long long pid = 0;
    for (size_t i = 24; i < len - 4; ++i) {
      pid = pid * 10 + (n[i] - '0');
      if (pid > 2147483647LL) break;
    }
    if (pid < 1 || pid > 2147483647LL) continue;
    char full[1400];
    int w = std::snprintf(full, sizeof full, "%s/%s", dir, n);
    if (w < 0 || (size_t)w >= sizeof full) continue;
    struct stat st;
    if (lstat(full, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_mtime >= now - 604800) continue;
    if (kill((pid_t)pid, 0) == 0 || errno != ESRCH) continue;
    unlink(full);
  }
  closedir(d);
}

// The temporary folder is everyone's: the log folder there is this user's
// own (its name carries the uid, mode 0700), made here or found so; one
// that is a link, another user's or open to others is refused.
bool private_temp_folder(const char* base, const char* name, char* out, size_t size) {
  const int n = std::snprintf(out, size, "%s%s%s-%lu", base, base[std::strlen(base) - 1] == '/' ? "" : "/", name,
                              (unsigned long)geteuid());
  if (n < 0 || (size_t)n >= size) return false;
  if (mkdir(out, 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  return lstat(out, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// A few short lines; anything longer is not a logging.ini.
constexpr uint64_t kLoggingIniLimit = 64 * 1024;

// Only a regular file is read: a FIFO or a device in its place would stall
// the start before anything is shown.
bool console_from_logging_ini(const char* name) {
  char path[1024];
  if (!path_in_exe_dir("logging.ini", path, sizeof path)) return false;
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  const RegularFileStatus status = regular_file_read(path, kLoggingIniLimit, &bytes, &length);
  const int err = errno;
  if (status != REGULAR_FILE_OK) {
    if (!(status == REGULAR_FILE_SYSTEM_ERROR && err == ENOENT))
      std::fprintf(stderr, "[%s] %s: %s\n", name, path, regular_file_status_text(status, err));
    return false;
  }
  FILE* f = length ? fmemopen(bytes, (size_t)length, "r") : nullptr;
  if (!f) {
    std::free(bytes);
    return false;
  }
  bool console = false;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (std::strncmp(p, "Console", 7) != 0) continue;
    p += 7;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != '=') continue;
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    console = *p != '0' && *p != 0 && *p != '\n' && *p != '\r';
  }
  std::fclose(f);
  std::free(bytes);
  return console;
}

// The descriptor (1 or 2) the session log was put on, -1 without one.
volatile int g_log_stream = -1;
// Whether stdout went to the log beside stderr.
bool g_log_has_stdout = false;
char g_log_name[64] = "quillon";

}  // namespace

extern "C" {

bool session_log_write_failed(int err) {
  const int log = g_log_stream;
  // Any failure of the log's own file (a full disk, a pulled stick's
  // ENOTCONN, a device error) hands the output back; a pipe whose reader
  // left, or a call cut short, is no fault of the log.
  if (log < 0 || err == 0 || err == EPIPE || err == EINTR || err == EAGAIN) return false;
  g_log_stream = -1;
  std::clearerr(stdout);
  std::clearerr(stderr);
  if (!terminal_take_back(log == 1 || g_log_has_stdout, log == 2)) return false;
  std::fprintf(stderr, "[%s] the session log cannot be written (%s): the output stays on the terminal from here on\n",
               g_log_name, std::strerror(err));
  std::fflush(stderr);
  return true;
}

void session_log_take_broken_streams(void) {
  const int log = g_log_stream;
  if (log < 0) return;
  struct pollfd streams[2] = {{1, 0, 0}, {2, 0, 0}};
  if (poll(streams, 2, 0) <= 0) return;
  // A pipe's write end whose readers are all gone reports POLLERR.
  for (const struct pollfd& p : streams)
    if (p.fd != log && (p.revents & POLLERR)) dup2(log, p.fd);
}

bool fd_is_file_or_pipe(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode) || S_ISSOCK(st.st_mode);
}

int session_log_create_file(const char* dir, char* out, size_t size) {
  char d[1200];
  if (!dir || !out || std::strlen(dir) >= sizeof d) return -1;
  std::strcpy(d, dir);
  // Every folder made is the user's alone: the logs hold the session's paths
  // and output.
  if (!folders_make(d, 0700, nullptr, 0)) return -1;
  prune(d);
  char stamp[32] = "unknown-time";
  time_t now = time(nullptr);
  struct tm tm;
  if (localtime_r(&now, &tm)) strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  int n = std::snprintf(out, size, "%s/session-%s-%ld.log", d, stamp, (long)getpid());
  if (n < 0 || (size_t)n >= size) return -1;
  return open(out, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

void session_log_open(const char* name, const char* prefix) {
  if (!name) name = "quillon";
  bool console = console_from_logging_ini(name);
  // The title's variable first, then QUILLON_LOG_CONSOLE; a switch word
  // (another text is named and leaves logging.ini's choice).
  char var[128] = "";
  if (prefix && prefix[0]) std::snprintf(var, sizeof var, "%s_LOG_CONSOLE", prefix);
  const char* set = var[0] ? std::getenv(var) : nullptr;
  if (!set || !set[0]) std::snprintf(var, sizeof var, "QUILLON_LOG_CONSOLE");
  env_switch(name, var, console ? "on (logging.ini)" : "off", &console);

  bool out_file = fd_is_file_or_pipe(1);
  bool err_file = fd_is_file_or_pipe(2);
  const char* decision = "off";
  if (console) {
    decision = "enabled";
  } else if (!(out_file && err_file)) {
    char dirs[3][1200];
    int count = 0;
    // Beside the executable only in a folder fit to be this user's own.
    char exe_folder[HOST_PATH_MAX];
    exe_dir(exe_folder, sizeof exe_folder);
    if (!working_folder_unfit(exe_folder) && path_in_exe_dir("logs", dirs[count], sizeof dirs[count])) ++count;
    char tail[256];
    std::snprintf(tail, sizeof tail, "%s/logs", name);
    if (user_folder_path("XDG_STATE_HOME", ".local/state", tail, dirs[count], sizeof dirs[count], nullptr)) ++count;
    const char* tmp = std::getenv("TMPDIR");
    if (private_temp_folder(tmp && tmp[0] ? tmp : "/tmp", name, dirs[count], sizeof dirs[count])) ++count;
    char path[1400];
    int fd = -1;
    for (int i = 0; i < count && fd < 0; ++i) fd = session_log_create_file(dirs[i], path, sizeof path);
    if (fd >= 0) {
      // What the user asked for (the usage) and start-up's errors still
      // reach the terminal through the copies kept here.
      if (err_file && !out_file) {
        std::fflush(stdout);
        std::fflush(stderr);
        terminal_keep(1, -1);
        dup2(fd, 1);
        g_log_stream = 1;
      } else {
        const bool err_terminal = isatty(2);
        if (err_terminal) std::fprintf(stderr, "[%s] logging to %s\n", name, path);
        std::fflush(stdout);
        std::fflush(stderr);
        terminal_keep(out_file ? -1 : 1, err_terminal ? 2 : -1);
        if (!out_file) dup2(fd, 1);
        dup2(fd, 2);
        g_log_stream = 2;
        g_log_has_stdout = !out_file;
      }
      close(fd);
    }
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  std::snprintf(g_log_name, sizeof g_log_name, "%s", name);
  if (std::fprintf(stderr, "[%s] session pid=%ld; console=%s\n", name, (long)getpid(), decision) < 0)
    session_log_write_failed(errno);
}

}  // extern "C"
