#include "host/base/host_log.h"

#include <cpuid.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <initializer_list>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/base/crash_stack.h"
#include "host/base/fatal_dialog.h"
#include "host/base/host_paths.h"
#include "host/base/session_log.h"
#include "host/base/terminal.h"
#include "host/base/utf8_text.h"
#include "runtime/file/atomic_file.h"
#include "runtime/text/decimal_text.h"

namespace {

struct Crumb {
  uint32_t t_ms;
  char msg[HOST_LOG_MSG];
};

pthread_mutex_t g_log_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t g_pm_mutex = PTHREAD_MUTEX_INITIALIZER;
Crumb g_ring[HOST_LOG_RING];
uint32_t g_write_idx = 0;
bool g_have_first = false;
uint64_t g_first_ms = 0;
char g_fatal_msg[512];
bool g_fatal = false;
// The fatal error was the user's (a game image that cannot be used): the
// report keeps it, but it is no crash to preserve.
bool g_fatal_user = false;
// The exit writes the run report (the crash handlers are installed).
std::atomic<bool> g_exit_report_due{false};
char g_game[64] = "unknown";
char g_version[64] = "dev";
char g_report_dir[512] = ".";
std::atomic<bool> g_report_nowhere{false};
char g_window_title[128] = "";
PostMortemWriter g_extra = nullptr;
HostCrashSource g_source = {};
// The thread whose crash is being reported (0 while none is): a second
// crashing thread leaves the report to it and never ends the process.
std::atomic<pid_t> g_crash_thread{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "the crash handler's claim must not lock");
// The battery save was written this run (at its end), so a crash after it
// loses nothing of it.
std::atomic<bool> g_battery_written{false};
std::atomic<bool> g_battery_none_before{false};
// Room for a preserved crash report's absolute path.
constexpr size_t kReportPath = 1200;

// Facts the crash handler reads but cannot gather itself.
struct Module {
  unsigned long long base;
  char path[256];
};
constexpr int kMaxModules = 64;
Module g_modules[kMaxModules];
int g_module_count = 0;
char g_cpu_brand[49] = "";
bool g_have_uname = false;
struct utsname g_uname;
unsigned g_sdl_compiled = 0, g_sdl_linked = 0;
char g_video_driver[64] = "(none)";
char g_audio_driver[64] = "(none)";

void default_message_box(const char* title, const char* message) {
  std::fprintf(stderr, "%s: %s\n", title, message);
}
HostMessageBoxFn g_message_box = default_message_box;

uint64_t monotonic_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

void copy_text(char* dst, size_t size, const char* src) {
  size_t n = 0;
  while (src[n] && n + 1 < size) {
    dst[n] = src[n];
    ++n;
  }
  if (src[n]) n = utf8_cut_length(src, n);  // cut between letters
  dst[n] = 0;
}

// Calendar fields without gmtime or localtime, which the crash handler may
// not call: UTC, or local time by the offset from UTC learnt before.
struct Utc {
  int year, month, day, hour, minute, second;
};

// The local time's offset from UTC in seconds, read outside the crash
// handler (at the start, at each report outside a signal, and with the log
// lines at most once a minute, so a change of summer time is followed), so
// a crash report is named in the time every other file of the run is.
std::atomic<long> g_local_offset{0};
static_assert(std::atomic<long>::is_always_lock_free, "the crash handler reads it");
std::atomic<uint64_t> g_local_offset_read_ms{0};

void local_offset_learn() {
  const time_t now = time(nullptr);
  struct tm tm;
  if (localtime_r(&now, &tm)) g_local_offset.store(tm.tm_gmtoff);
}

bool utc_now(Utc* out, long offset = 0) {
  struct timespec ts;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || ts.tv_sec < 0) return false;
  int64_t t = ts.tv_sec + offset;
  if (t < 0) return false;
  int64_t days = t / 86400, secs = t % 86400;
  out->hour = (int)(secs / 3600);
  out->minute = (int)(secs / 60 % 60);
  out->second = (int)(secs % 60);
  // Days since 1970-01-01 to a proleptic Gregorian date (era arithmetic).
  int64_t z = days + 719468;
  int64_t era = z / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  out->day = (int)(doy - (153 * mp + 2) / 5 + 1);
  out->month = (int)(mp < 10 ? mp + 3 : mp - 9);
  out->year = (int)(y + (out->month <= 2));
  return true;
}

// Writes n decimal digits of v, zero-padded.
char* put_digits(char* p, int v, int n) {
  for (int i = n - 1; i >= 0; --i) {
    p[i] = (char)('0' + v % 10);
    v /= 10;
  }
  return p + n;
}

bool fd_write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= (size_t)w;
  }
  return true;
}

void pm_flush(PmOut* out) {
  if (out->used && !fd_write_all(out->fd, out->buf, out->used) && !out->failed) out->failed = errno ? errno : EIO;
  out->used = 0;
}

void fd_puts(int fd, const char* s) { fd_write_all(fd, s, std::strlen(s)); }

void fd_put_hex(int fd, unsigned v, int digits) {
  char b[8];
  for (int i = digits - 1; i >= 0; --i) {
    b[i] = "0123456789ABCDEF"[v & 15];
    v >>= 4;
  }
  fd_write_all(fd, b, (size_t)digits);
}

void fd_put_dec(int fd, unsigned long long v) {
  char b[DECIMAL_TEXT_SIZE];
  fd_puts(fd, decimal_text(v, b));
}

int modules_cb(struct dl_phdr_info* info, size_t, void*) {
  if (g_module_count >= kMaxModules) return 1;
  Module& m = g_modules[g_module_count++];
  m.base = (unsigned long long)info->dlpi_addr;
  copy_text(m.path, sizeof m.path, info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : "(main)");
  return 0;
}

void write_wram(PmOut* o, const char* name, const uint8_t* wram, uint32_t off, uint32_t n) {
  pm_puts(o, "    \"");
  pm_puts(o, name);
  pm_puts(o, "\": [");
  for (uint32_t i = 0; i < n; ++i) {
    if (i) pm_puts(o, ",");
    pm_putu(o, wram ? wram[off + i] : 0);
  }
  pm_puts(o, "]");
}

// A crash's report is made from the run report, so it is lost with it and
// the line says so.
void report_unwritable(const char* file, int err, bool in_signal, bool crash_report) {
  fd_puts(2, "[post_mortem] cannot write ");
  fd_puts(2, file);
  if (crash_report) fd_puts(2, " (so no crash report either)");
  fd_puts(2, ": ");
  // strerror is not async-signal-safe (it may translate and allocate); the
  // crash path reads the C library's fixed English words, a table lookup.
  const char* words = in_signal ? strerrordesc_np(err) : std::strerror(err);
  if (words) {
    fd_puts(2, words);
  } else {
    fd_puts(2, "errno ");
    fd_put_dec(2, (unsigned)err);
  }
  fd_puts(2, "\n");
}

// A temporary file of our own beside file, created exclusively and never
// through a link: "<file>.tmp-<pid>-report-<n>", the whole-file writer's
// form, so that one a killed run left is known as stale. Built without
// stdio, for the crash handler.
int open_report_temp(const char* file, char* temp, size_t size) {
  char pid_digits[DECIMAL_TEXT_SIZE];
  const char* pid = decimal_text((uint64_t)getpid(), pid_digits);
  for (unsigned n = 0; n < 16; ++n) {
    char num_digits[DECIMAL_TEXT_SIZE];
    const char* num = decimal_text(n, num_digits);
    const char* parts[] = {file, ".tmp-", pid, "-report-", num};
    size_t used = 0;
    for (const char* part : parts) {
      size_t len = std::strlen(part);
      if (used + len >= size) {
        errno = ENAMETOOLONG;
        return -1;
      }
      std::memcpy(temp + used, part, len);
      used += len;
    }
    temp[used] = 0;
    int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Appends text at *used, keeping the terminating NUL; false once it does
// not fit.
bool append_text(char* out, size_t size, size_t* used, const char* text) {
  const size_t n = std::strlen(text);
  if (*used + n >= size) return false;
  std::memcpy(out + *used, text, n + 1);
  *used += n;
  return true;
}

// One more step of a path: a separator unless there is one, then the step.
bool append_step(char* out, size_t size, size_t* used, const char* step) {
  if (!(*used > 0 && out[*used - 1] == '/') && !append_text(out, size, used, "/")) return false;
  return append_text(out, size, used, step);
}

// The crash report's path, absolute: the folder "." is the working folder,
// which start-up may have changed, so the line naming the report names the
// file wherever the user reads it. getcwd into a buffer of our own is a
// plain system call, fit for the crash handler.
bool crash_report_path(const char* name, char* out, size_t size) {
  size_t used = 0;
  out[0] = 0;
  const char* dir = g_report_dir;
  if (dir[0] == '/') {
    if (!append_text(out, size, &used, dir)) return false;
  } else {
    if (!getcwd(out, size)) return false;
    used = std::strlen(out);
    while (dir[0] == '.' && (dir[1] == '/' || dir[1] == 0)) dir += dir[1] ? 2 : 1;
    if (dir[0] && !append_step(out, size, &used, dir)) return false;
  }
  return append_step(out, size, &used, name);
}

// One report in the writing: its buffer, the temporary files it writes now
// (empty between files) and the crash report it kept, or why none was
// kept. The crash handler has one of its own, so that a crash while another
// report is written neither waits for that one nor shares its buffer: it
// writes a whole report of its own and removes the other's temporary files,
// which the ended process would leave. Static storage: the crash may have a
// small stack left.
struct ReportWork {
  PmOut out;
  char temp[160];
  char crash_temp[kReportPath + 64];
  char dest[kReportPath];
  char kept[kReportPath];
  int kept_error;
};
ReportWork g_exit_work;
ReportWork g_crash_work;
// The thread that holds the report's lock, 0 while none does.
std::atomic<pid_t> g_report_owner{0};

pid_t this_thread() { return (pid_t)syscall(SYS_gettid); }

// The report's own lock. The crash handler waits a little for a report that
// another thread is finishing (the exit's, which the crash's then replaces)
// and never for the thread that crashed (a crash inside the exit's report):
// false when it goes on without the lock.
bool take_report_lock(bool in_signal) {
  bool taken = false;
  if (!in_signal) {
    taken = pthread_mutex_lock(&g_pm_mutex) == 0;
  } else {
    for (int tries = 0; tries < 100 && !taken; ++tries) {
      taken = pthread_mutex_trylock(&g_pm_mutex) == 0;
      if (taken || g_report_owner.load() == this_thread()) break;
      const struct timespec pause_time = {0, 10 * 1000 * 1000};
      nanosleep(&pause_time, nullptr);
    }
  }
  if (taken) g_report_owner.store(this_thread());
  return taken;
}

void release_report_lock(bool locked) {
  if (!locked) return;
  g_report_owner.store(0);
  pthread_mutex_unlock(&g_pm_mutex);
}

// A crash report's name of its own: "crash_report_<time>.json", then
// "_2", "_3", ... for crashes within the same second, never replacing one.
// The report is copied whole from in (the run report, opened before its
// rename) into a temporary file beside its name and published under the
// first free name, so a report is whole or not there at all. 0 when kept
// (its path in w.kept), else the errno that stopped it.
int keep_crash_report(ReportWork& w, int in, const Utc* now) {
  char stem[64] = "crash_report_unknown";
  if (now) {
    char* p = stem + std::strlen("crash_report_");
    p = put_digits(p, now->year, 4);
    p = put_digits(p, now->month, 2);
    p = put_digits(p, now->day, 2);
    *p++ = '_';
    p = put_digits(p, now->hour, 2);
    p = put_digits(p, now->minute, 2);
    p = put_digits(p, now->second, 2);
    *p = 0;
  }
  char* dest = w.dest;
  char name[96];
  size_t used = 0;
  name[0] = 0;
  append_text(name, sizeof name, &used, stem);
  append_text(name, sizeof name, &used, ".json");
  if (!crash_report_path(name, dest, sizeof w.dest)) return errno ? errno : ENAMETOOLONG;
  int out = open_report_temp(dest, w.crash_temp, sizeof w.crash_temp);
  if (out < 0) return errno;
  int err = 0;
  char chunk[4096];
  for (;;) {
    ssize_t n = read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    if (!fd_write_all(out, chunk, (size_t)n)) {
      err = errno ? errno : EIO;
      break;
    }
  }
  if (!err && fsync(out) != 0) err = errno;
  if (close(out) != 0 && !err) err = errno ? errno : EIO;
  for (unsigned n = 1; !err && n < 1000; ++n) {
    if (n > 1) {
      char digits[DECIMAL_TEXT_SIZE];
      used = 0;
      append_text(name, sizeof name, &used, stem);
      append_text(name, sizeof name, &used, "_");
      append_text(name, sizeof name, &used, decimal_text(n, digits));
      append_text(name, sizeof name, &used, ".json");
      if (!crash_report_path(name, dest, sizeof w.dest)) err = ENAMETOOLONG;
    }
    if (err) break;
    // A hard link publishes without replacing; a folder whose file system
    // has none takes a rename once the name is seen to be free.
    if (link(w.crash_temp, dest) == 0) break;
    if (errno == EEXIST) continue;
    const int link_err = errno;
    if (access(dest, F_OK) == 0) continue;
    if (rename(w.crash_temp, dest) == 0) break;
    err = link_err;
  }
  unlink(w.crash_temp);
  w.crash_temp[0] = 0;
  if (err) return err;
  fd_puts(2, "[post_mortem] crash report preserved: ");
  fd_puts(2, dest);
  fd_puts(2, "\n");
  copy_text(w.kept, sizeof w.kept, dest);
  return 0;
}

// The whole report; async-signal-safe when in_signal is set (bounded
// trylocks only, no stdio, no allocation, no locale or time-zone lookups).
// True when a crash report was preserved (its path in the work's kept).
bool write_report(const char* reason, bool in_signal) {
  // No folder keeps this user's files: the start said so, and the report
  // has nowhere of the user's to go.
  if (!user_files_kept()) return false;
  ReportWork& w = in_signal ? g_crash_work : g_exit_work;
  const bool locked = take_report_lock(in_signal);
  if (!locked) fd_puts(2, "[post_mortem] another report is being written; this crash's report replaces it\n");
  w.kept[0] = 0;
  w.kept_error = 0;
  bool crash = reason && (std::strcmp(reason, "seh") == 0 || std::strcmp(reason, "signal") == 0);
  // Written to a temporary file and renamed over the name: a link there is
  // replaced, not written through, a FIFO there cannot hold up the exit,
  // and a run killed meanwhile keeps the last whole report.
  const char* file = "last_run_report.json";
  if (g_report_nowhere.load()) {
    fd_puts(2, "[post_mortem] not writing ");
    fd_puts(2, file);
    if (crash || (g_fatal && !g_fatal_user)) fd_puts(2, " (so no crash report either)");
    fd_puts(2, ": no folder can keep this user's files\n");
    release_report_lock(locked);
    return false;
  }
  // The crash handler cannot list the folder (it allocates); the exit does.
  if (!in_signal) atomic_file_remove_stale(file);
  char* temp = w.temp;
  int fd = open_report_temp(file, temp, sizeof w.temp);
  if (fd < 0) {
    temp[0] = 0;
    w.kept_error = errno;
    report_unwritable(file, w.kept_error, in_signal, crash || (g_fatal && !g_fatal_user));
    release_report_lock(locked);
    return false;
  }
  PmOut* o = &w.out;
  o->fd = fd;
  o->used = 0;
  o->failed = 0;

  Utc now = {};
  bool have_time = utc_now(&now);
  char stamp[24] = "?";
  if (have_time) {
    char* p = stamp;
    p = put_digits(p, now.year, 4);
    *p++ = '-';
    p = put_digits(p, now.month, 2);
    *p++ = '-';
    p = put_digits(p, now.day, 2);
    *p++ = 'T';
    p = put_digits(p, now.hour, 2);
    *p++ = ':';
    p = put_digits(p, now.minute, 2);
    *p++ = ':';
    p = put_digits(p, now.second, 2);
    *p++ = 'Z';
    *p = 0;
  }

  pm_puts(o, "{\n  \"reason\": \"");
  pm_put_escaped(o, reason ? reason : "unknown", 128);
  pm_puts(o, "\",\n  \"timestamp\": \"");
  pm_puts(o, stamp);
  pm_puts(o, "\",\n  \"build\": {\"game\": \"");
  pm_put_escaped(o, g_game, 192);
  pm_puts(o, "\", \"version\": \"");
  pm_put_escaped(o, g_version, 192);
  // No executable timestamp: this build format has none to give.
  pm_puts(o, "\"},\n");
  if (g_have_uname) {
    pm_puts(o, "  \"os\": {\"platform\": \"");
    pm_put_escaped(o, g_uname.sysname, 256);
    pm_puts(o, "\", \"version\": \"");
    pm_put_escaped(o, g_uname.release, 256);
    pm_puts(o, "\", \"arch\": \"");
    pm_put_escaped(o, g_uname.machine, 256);
    pm_puts(o, "\", \"cpu_brand\": \"");
  } else {
    pm_puts(o, "  \"os\": {\"platform\": \"posix\", \"cpu_brand\": \"");
  }
  pm_put_escaped(o, g_cpu_brand, 128);
  pm_puts(o, "\"},\n");
  unsigned vers[2] = {g_sdl_compiled, g_sdl_linked};
  pm_puts(o, "  \"sdl\": {");
  for (int i = 0; i < 2; ++i) {
    pm_puts(o, i ? ", \"linked\": \"" : "\"compiled\": \"");
    pm_putu(o, vers[i] / 1000000u);
    pm_puts(o, ".");
    pm_putu(o, vers[i] / 1000u % 1000u);
    pm_puts(o, ".");
    pm_putu(o, vers[i] % 1000u);
    pm_puts(o, "\"");
  }
  pm_puts(o, ", \"video_driver\": \"");
  pm_put_escaped(o, g_video_driver, 128);
  pm_puts(o, "\", \"audio_driver\": \"");
  pm_put_escaped(o, g_audio_driver, 128);
  pm_puts(o, "\"},\n");

  pm_puts(o, "  \"modules\": [");
  for (int i = 0; i < g_module_count; ++i) {
    pm_puts(o, i ? ",\n    {\"base\": " : "\n    {\"base\": ");
    pm_putu(o, g_modules[i].base);
    pm_puts(o, ", \"path\": \"");
    pm_put_escaped(o, g_modules[i].path, 600);
    pm_puts(o, "\"}");
  }
  pm_puts(o, "\n  ],\n");

  // A crash on a thread that holds the log mutex must not wait for it.
  bool log_locked = in_signal ? pthread_mutex_trylock(&g_log_mutex) == 0
                              : pthread_mutex_lock(&g_log_mutex) == 0;
  pm_puts(o, "  \"breadcrumbs\": {\"write_idx\": ");
  pm_putu(o, g_write_idx);
  pm_puts(o, ", \"events\": [");
  if (log_locked) {
    uint32_t count = g_write_idx < HOST_LOG_RING ? g_write_idx : HOST_LOG_RING;
    for (uint32_t i = 0; i < count; ++i) {
      const Crumb& c = g_ring[(g_write_idx - count + i) % HOST_LOG_RING];
      pm_puts(o, i ? ",\n    {\"t_ms\": " : "\n    {\"t_ms\": ");
      pm_putu(o, c.t_ms);
      pm_puts(o, ", \"msg\": \"");
      pm_put_escaped(o, c.msg, 384);
      pm_puts(o, "\"}");
    }
  }
  pm_puts(o, "\n  ]},\n");
  bool fatal = g_fatal;
  const bool fatal_user = g_fatal_user;
  if (fatal) {
    pm_puts(o, "  \"fatal\": \"");
    pm_put_escaped(o, g_fatal_msg, 1100);
    pm_puts(o, "\",\n");
  }
  if (log_locked) pthread_mutex_unlock(&g_log_mutex);
  pm_puts(o, "  \"seh\": null,\n");

  const HostCrashSource& s = g_source;
  pm_puts(o, "  \"status\": {\n    \"frame\": ");
  pm_puti(o, s.frame ? s.frame() : 0);
  pm_puts(o, ",\n    \"main_cycles\": ");
  pm_putu(o, s.main_cycles ? s.main_cycles() : 0);
  pm_puts(o, ",\n    \"trace_write_idx\": 0,\n    \"dbpb_write_idx\": 0\n  },\n");

  HostCpuRegs r = {};
  if (s.cpu_regs) s.cpu_regs(&r);
  pm_puts(o, "  \"cpu\": {\n    \"A\": ");
  pm_putu(o, r.a);
  pm_puts(o, ", \"X\": ");
  pm_putu(o, r.x);
  pm_puts(o, ", \"Y\": ");
  pm_putu(o, r.y);
  pm_puts(o, ", \"S\": ");
  pm_putu(o, r.s);
  pm_puts(o, ", \"D\": ");
  pm_putu(o, r.d);
  pm_puts(o, ",\n    \"DB\": ");
  pm_putu(o, r.db);
  pm_puts(o, ", \"PB\": ");
  pm_putu(o, r.pb);
  pm_puts(o, ", \"P\": ");
  pm_putu(o, r.p);
  pm_puts(o, ",\n    \"m_flag\": ");
  pm_putu(o, r.m);
  pm_puts(o, ", \"x_flag\": ");
  pm_putu(o, r.xf);
  pm_puts(o, ", \"emulation\": ");
  pm_putu(o, r.e);
  pm_puts(o, "\n  },\n");

  const uint8_t* wram = s.wram ? s.wram() : nullptr;
  pm_puts(o, "  \"wram\": {\n");
  write_wram(o, "GameMode_0100", wram, 0x0100, 16);
  pm_puts(o, ",\n");
  write_wram(o, "DP_0080", wram, 0x0080, 32);
  pm_puts(o, ",\n");
  write_wram(o, "DP_low_0000", wram, 0x0000, 32);
  pm_puts(o, ",\n");
  write_wram(o, "sprite_type_009E", wram, 0x009E, 12);
  pm_puts(o, ",\n");
  write_wram(o, "sprite_status_14C8", wram, 0x14C8, 12);
  pm_puts(o, ",\n");
  write_wram(o, "player_state_1925", wram, 0x1925, 32);
  pm_puts(o, ",\n");
  write_wram(o, "init_sig_7F8000", wram, 0x18000, 4);
  pm_puts(o, "\n  },\n");

  int32_t depth = s.stack_depth ? s.stack_depth() : 0;
  const char* last = s.current_func ? s.current_func() : nullptr;
  pm_puts(o, "  \"recomp_stack\": {\n    \"top\": ");
  pm_puti(o, depth);
  pm_puts(o, ",\n    \"last_func\": \"");
  pm_put_escaped(o, last ? last : "(none)", 256);
  pm_puts(o, "\",\n    \"frames\": [");
  for (int32_t i = 0; i < depth && i < 64; ++i) {
    const char* name = s.stack_name ? s.stack_name(depth - 1 - i) : nullptr;
    pm_puts(o, i ? ",\"" : "\"");
    pm_put_escaped(o, name ? name : "?", 256);
    pm_puts(o, "\"");
  }
  pm_puts(o, "]\n  },\n");

  if (g_extra) g_extra(o);
  if (s.stack_balance) s.stack_balance(o);
  if (s.unresolved_abandons) s.unresolved_abandons(o);
  if (s.dispatch_log) s.dispatch_log(o);
  pm_puts(o, "  \"ppu_frames\": {\"disabled\":true,\"snaps\":[]},\n");
  pm_puts(o, "  \"wram_probes\": {\"disabled\":true},\n");
  pm_puts(o, "  \"dma_events\": {\"disabled\":true,\"events\":[]},\n");
  if (s.execution_share) s.execution_share(o);
  // QUILLON_POSTMORTEM_TRACE_N is read and changes nothing; getenv itself is
  // not safe in a signal handler, so only the atexit report reads it.
  if (!in_signal) (void)host_env("POSTMORTEM_TRACE_N");
  pm_puts(o, "  \"trace_recent\": {\"disabled\": true},\n");
  pm_puts(o, "  \"dbpb_recent\": {\"disabled\": true},\n");
  pm_puts(o, "  \"scoped_tripwire\": {\"disabled\": true},\n");
  pm_puts(o, "  \"px_tripwire\": {\"disabled\": true},\n");
  pm_puts(o, "  \"threads\": []\n}\n");
  pm_flush(o);
  int write_err = o->failed;
  if (close(fd) != 0 && !write_err) write_err = errno ? errno : EIO;
  const bool keep = crash || (fatal && !fatal_user);
  // The crash report is a copy of this report itself, opened before the
  // rename, so it never holds a report another writer put there meanwhile.
  const int source = !write_err && keep ? open(temp, O_RDONLY | O_CLOEXEC) : -1;
  const int source_err = errno;
  if (write_err) {
    unlink(temp);
  } else if (!atomic_file_publish(temp, file)) {
    write_err = errno ? errno : EIO;
  }
  temp[0] = 0;
  // The crash report's name is in local time, as every other file name of
  // the run; the report's own timestamp stays UTC.
  if (!in_signal) local_offset_learn();
  Utc local = {};
  const bool have_local = utc_now(&local, g_local_offset.load());
  if (!write_err && keep)
    w.kept_error = source >= 0 ? keep_crash_report(w, source, have_local ? &local : nullptr) : source_err;
  if (source >= 0) close(source);
  if (!locked) {
    // The report this one replaces is never finished: the crash ends the
    // process.
    if (g_exit_work.temp[0]) unlink(g_exit_work.temp);
    if (g_exit_work.crash_temp[0]) unlink(g_exit_work.crash_temp);
  }
  if (write_err) {
    report_unwritable(file, write_err, in_signal, keep);
    if (!w.kept[0]) w.kept_error = write_err;
  } else if (w.kept_error) {
    fd_puts(2, "[post_mortem] cannot keep a crash report: ");
    const char* words = in_signal ? strerrordesc_np(w.kept_error) : std::strerror(w.kept_error);
    fd_puts(2, words ? words : "unknown error");
    fd_puts(2, "\n");
  }
  const bool kept = w.kept[0] != 0;
  release_report_lock(locked);
  return kept;
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

const char* signal_word(int sig) {
  switch (sig) {
    case SIGSEGV: return "a segmentation fault";
    case SIGABRT: return "an abort";
    case SIGBUS: return "a bus error";
    case SIGFPE: return "an arithmetic fault";
    case SIGILL: return "an illegal instruction";
    case SIGSYS: return "a bad system call";
    case SIGTRAP: return "a trap";
    default: return "a fatal signal";
  }
}

// The one line a crash gives where the user looks: the session log and the
// terminal it took stderr from (or stderr itself when there is none).
void crash_user_line(int sig, bool kept) {
  static char line[kReportPath + 512];
  char digits[DECIMAL_TEXT_SIZE];
  size_t used = 0;
  line[0] = 0;
  const char* parts[] = {g_game, " crashed (signal ", decimal_text((unsigned)sig, digits), ", ", signal_word(sig),
                         "). "};
  for (const char* part : parts) append_text(line, sizeof line, &used, part);
  if (kept) {
    append_text(line, sizeof line, &used, "Crash report: ");
    append_text(line, sizeof line, &used, g_crash_work.kept);
    append_text(line, sizeof line, &used, ". ");
  } else {
    const char* why = g_crash_work.kept_error ? strerrordesc_np(g_crash_work.kept_error) : nullptr;
    append_text(line, sizeof line, &used, "No crash report could be kept (");
    append_text(line, sizeof line, &used, why ? why : "unknown error");
    append_text(line, sizeof line, &used, "). ");
  }
  append_text(line, sizeof line, &used,
              g_battery_written.load()       ? "The battery save was written at the end of this run.\n"
              : g_battery_none_before.load() ? "There was no earlier battery save, so this session's progress is lost.\n"
                                             : "The battery save is the one from before this run.\n");
  fd_puts(2, line);
  terminal_echo_text(line);
}

}  // namespace

extern "C" {

void pm_puts(PmOut* out, const char* text) {
  if (!text) return;
  for (; *text; ++text) {
    if (out->used == sizeof out->buf) pm_flush(out);
    out->buf[out->used++] = *text;
  }
}

void pm_putu(PmOut* out, uint64_t v) {
  char b[DECIMAL_TEXT_SIZE];
  pm_puts(out, decimal_text(v, b));
}

void pm_puti(PmOut* out, int64_t v) {
  if (v < 0) {
    pm_puts(out, "-");
    pm_putu(out, (uint64_t)0 - (uint64_t)v);
  } else {
    pm_putu(out, (uint64_t)v);
  }
}

void pm_put_escaped(PmOut* out, const char* text, size_t limit) {
  char tmp[1200];
  if (limit > sizeof tmp) limit = sizeof tmp;
  json_escape(text, tmp, limit);
  pm_puts(out, tmp);
}

void json_escape(const char* text, char* out, size_t size) {
  if (!out || size == 0) return;
  size_t o = 0;
  if (text) {
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
      if (size - o < 7) break;
      unsigned char c = *p;
      if (c == '\\' || c == '"') {
        out[o++] = '\\';
        out[o++] = (char)c;
      } else if (c == '\n') {
        out[o++] = '\\';
        out[o++] = 'n';
      } else if (c == '\r') {
        out[o++] = '\\';
        out[o++] = 'r';
      } else if (c == '\t') {
        out[o++] = '\\';
        out[o++] = 't';
      } else if (c < 0x20) {
        out[o++] = '\\';
        out[o++] = 'u';
        out[o++] = '0';
        out[o++] = '0';
        out[o++] = "0123456789abcdef"[c >> 4];
        out[o++] = "0123456789abcdef"[c & 15];
      } else if (c < 0x80) {
        out[o++] = (char)c;
      } else if (const size_t n = utf8_character_length((const char*)p, std::strlen((const char*)p))) {
        // A whole letter or none: a report cut inside one is no UTF-8.
        for (size_t i = 0; i < n; ++i) out[o++] = (char)p[i];
        p += n - 1;
      } else {
        // A byte that is no UTF-8 (a Latin-1 name): the replacement and the
        // byte in hex, so the report stays valid and still names the file.
        if (size - o < 11) break;
        const char* hex = "0123456789abcdef";
        const char mark[] = {'\\', 'u', 'f', 'f', 'f', 'd', '<', hex[c >> 4], hex[c & 15], '>'};
        for (char m : mark) out[o++] = m;
      }
    }
  }
  out[o] = 0;
}

void host_log(const char* fmt, ...) {
  char msg[HOST_LOG_MSG];
  va_list ap;
  va_start(ap, fmt);
  const int whole = std::vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  // A line too long for the ring is cut between letters.
  if (whole >= (int)sizeof msg) msg[utf8_cut_length(msg, sizeof msg - 1)] = 0;
  pthread_mutex_lock(&g_log_mutex);
  uint64_t now = monotonic_ms();
  if (!g_have_first) {
    g_have_first = true;
    g_first_ms = now;
  }
  uint32_t t = (uint32_t)(now - g_first_ms);
  if (now - g_local_offset_read_ms.load() >= 60000) {
    g_local_offset_read_ms.store(now);
    local_offset_learn();
  }
  Crumb& c = g_ring[g_write_idx % HOST_LOG_RING];
  c.t_ms = t;
  std::memcpy(c.msg, msg, sizeof msg);
  ++g_write_idx;
  pthread_mutex_unlock(&g_log_mutex);
  // The streams' lines since the last one are flushed with it; a session
  // log that cannot take them gives the output back to the terminal, and
  // this line goes there again whole.
  for (int tries = 0; tries < 2; ++tries) {
    const int printed = std::fprintf(stderr, "[host +%u.%03us] %s\n", t / 1000u, t % 1000u, msg);
    int err = std::fflush(stdout) != 0 ? errno : 0;
    if ((std::fflush(stderr) != 0 || printed < 0) && !err) err = errno;
    if (!err || !session_log_write_failed(err)) break;
  }
}

void host_report_identity(const char* game, const char* version) {
  if (game) copy_text(g_game, sizeof g_game, game);
  if (version) copy_text(g_version, sizeof g_version, version);
  host_log("host_report: %s %s", g_game, g_version);
}

void fatal_record(const char* message) {
  pthread_mutex_lock(&g_log_mutex);
  copy_text(g_fatal_msg, sizeof g_fatal_msg, message ? message : "(null)");
  g_fatal = true;
  pthread_mutex_unlock(&g_log_mutex);
  // One line, as every log line: the lines after the first (a refused
  // image's "PATH: reason") follow in the "Error:" text, once.
  const char* text = message ? message : "(null)";
  host_log("FATAL: %.*s", (int)std::strcspn(text, "\n"), text);
}

bool fatal_recorded(void) {
  pthread_mutex_lock(&g_log_mutex);
  bool f = g_fatal;
  pthread_mutex_unlock(&g_log_mutex);
  return f;
}

void crash_report_dir_set(const char* path) {
  if (path && path[0] && std::strlen(path) < sizeof g_report_dir)
    copy_text(g_report_dir, sizeof g_report_dir, path);
}

void run_report_nowhere(void) { g_report_nowhere.store(true); }

void host_crash_source_set(const HostCrashSource* source) {
  if (source)
    g_source = *source;
  else
    g_source = HostCrashSource{};
}

void post_mortem_set_sdl(uint32_t compiled, uint32_t linked, const char* video, const char* audio) {
  g_sdl_compiled = compiled;
  g_sdl_linked = linked;
  copy_text(g_video_driver, sizeof g_video_driver, video && video[0] ? video : "(none)");
  copy_text(g_audio_driver, sizeof g_audio_driver, audio && audio[0] ? audio : "(none)");
}

void post_mortem_gather_facts(void) {
  local_offset_learn();
  g_have_uname = uname(&g_uname) == 0;
  unsigned a, b, c, d;
  g_cpu_brand[0] = 0;
  if (__get_cpuid(0x80000000u, &a, &b, &c, &d) && a > 0x80000003u) {
    unsigned words[12];
    for (unsigned leaf = 0; leaf < 3; ++leaf)
      __get_cpuid(0x80000002u + leaf, &words[leaf * 4], &words[leaf * 4 + 1], &words[leaf * 4 + 2],
                  &words[leaf * 4 + 3]);
    std::memcpy(g_cpu_brand, words, 48);
    g_cpu_brand[48] = 0;
  }
  g_module_count = 0;
  dl_iterate_phdr(modules_cb, nullptr);
}

void post_mortem_hook_set(PostMortemWriter writer) { g_extra = writer; }

void post_mortem(const char* reason, const void*) {
  bool signal_path = reason && std::strcmp(reason, "signal") == 0;
  if (!signal_path) post_mortem_gather_facts();
  write_report(reason, signal_path);
}

void host_crash_signal(int sig) {
  const pid_t self = this_thread();
  pid_t owner = 0;
  if (!g_crash_thread.compare_exchange_strong(owner, self)) {
    // A crash inside the handler itself (the others are blocked there, so
    // only an abort): its report is lost either way.
    if (owner == self) _exit(128 + sig);
    // Another thread is reporting its crash and ends the process once the
    // report is whole; this thread only waits for that.
    for (;;) pause();
  }
  const char* func = g_source.current_func ? g_source.current_func() : nullptr;
  fd_puts(2, "\n*** CRASH (signal ");
  fd_put_dec(2, (unsigned)sig);
  fd_puts(2, ") in recomp func: ");
  fd_puts(2, func ? func : "(unknown)");
  fd_puts(2, " ***\n");
  HostCpuRegs r = {};
  if (g_source.cpu_regs) g_source.cpu_regs(&r);
  fd_puts(2, "  CpuState: A=");
  fd_put_hex(2, r.a, 4);
  fd_puts(2, " X=");
  fd_put_hex(2, r.x, 4);
  fd_puts(2, " Y=");
  fd_put_hex(2, r.y, 4);
  fd_puts(2, " S=");
  fd_put_hex(2, r.s, 4);
  fd_puts(2, " D=");
  fd_put_hex(2, r.d, 4);
  fd_puts(2, " DB=");
  fd_put_hex(2, r.db, 2);
  fd_puts(2, " PB=");
  fd_put_hex(2, r.pb, 2);
  fd_puts(2, " P=");
  fd_put_hex(2, r.p, 2);
  fd_puts(2, " m=");
  fd_put_dec(2, r.m);
  fd_puts(2, " x=");
  fd_put_dec(2, r.xf);
  fd_puts(2, " e=");
  fd_put_dec(2, r.e);
  fd_puts(2, "\n");
  if (g_source.print_stack) g_source.print_stack(2);
  const bool kept = write_report("signal", true);
  crash_user_line(sig, kept);
  _exit(128 + sig);
}

void host_exit_hook(void) { post_mortem("atexit", nullptr); }

void host_exit_report_now(void) {
  if (g_exit_report_due.load()) post_mortem("atexit", nullptr);
}

void crash_note_battery_written(void) { g_battery_written.store(true); }
void crash_note_no_earlier_battery(void) { g_battery_none_before.store(true); }
void crash_note_battery_on_disk(bool on_disk) { g_battery_none_before.store(!on_disk); }

void host_install_crash_handlers(void) {
  post_mortem_gather_facts();
  // A stack overflow leaves no room on the thread's own stack.
  crash_stack_for_this_thread();
  // Every signal that means the program itself went wrong gets the report.
  // While the handler runs the others wait: one landing on its thread
  // would end the process with the report half-written, and one on another
  // thread leaves the report to the first.
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = host_crash_signal;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int sig : kCrashSignals) sigaddset(&action.sa_mask, sig);
  for (const int sig : kCrashSignals) sigaction(sig, &action, nullptr);
  std::atexit(host_exit_hook);
  g_exit_report_due.store(true);
}

namespace {

// Recursion without bound, as a runaway one overruns the stack: each frame
// keeps a buffer the result depends on, so none can be folded away. The
// compiler's warning of it is the drill's whole point.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) uint64_t drill_recurse(uint64_t depth) {
  volatile uint8_t frame[1024];
  frame[depth % sizeof frame] = (uint8_t)depth;
  return drill_recurse(depth + 1) + frame[(depth * 7) % sizeof frame];
}
#pragma GCC diagnostic pop

}  // namespace

void crash_drill_tick(void) {
  static bool read = false;
  static char mode[64];
  static uint32_t calls = 0;
  if (!read) {
    read = true;
    const char* v = host_env("CRASH_TEST");
    copy_text(mode, sizeof mode, v ? v : "");
  }
  if (!mode[0]) return;
  if (++calls != 120) return;
  host_log("QUILLON_CRASH_TEST firing (mode=%s)", mode);
  if (std::strcmp(mode, "die") == 0) host_fatal("QUILLON_CRASH_TEST=die drill");
  if (std::strcmp(mode, "overflow") == 0) (void)drill_recurse(1);
  raise(SIGSEGV);
}

int ppu_snapshot_query(uint32_t, void*) { return 0; }

void host_message_box_set(HostMessageBoxFn fn) { g_message_box = fn ? fn : default_message_box; }

// A box's text has each byte that is no UTF-8 shown as U+FFFD: the box
// would drop it and name a file that does not exist.
int host_notice_box(const char* message) {
  const int signal_number = fatal_dialog_show(g_message_box, g_window_title[0] ? g_window_title : "Notice",
                                              utf8_shown_string(message).c_str(), 0);
  if (signal_number) host_log("notice box closed by signal %d", signal_number);
  return signal_number;
}

void host_window_title_set(const char* title) {
  copy_text(g_window_title, sizeof g_window_title, title ? title : "");
}

namespace {

[[noreturn]] void fatal_exit(const char* message, bool user_error) {
  if (!message) message = "(null)";
  fatal_record(message);
  if (user_error) {
    pthread_mutex_lock(&g_log_mutex);
    g_fatal_user = true;
    pthread_mutex_unlock(&g_log_mutex);
  }
  // The line comes before the box, so that a terminal shows it while the
  // box waits and a run that is killed meanwhile has it in its log.
  terminal_echo_begin();
  std::fprintf(stderr, "Error: %s\n", message);
  std::fflush(stderr);
  terminal_echo_end();
  // The box always has a title: the game's window title, or a plain word
  // when the game has not named itself yet.
  const int signal_number =
      fatal_dialog_show(g_message_box, g_window_title[0] ? g_window_title : "Error", utf8_shown_string(message).c_str(), 1);
  if (signal_number) host_log("fatal error box closed by signal %d", signal_number);
  std::exit(1);
}

}  // namespace

void host_fatal(const char* message) { fatal_exit(message, false); }
void host_fatal_user(const char* message) { fatal_exit(message, true); }

}  // extern "C"
