/* The host log with its breadcrumb ring, the fatal-error path, the crash
 * handler and the post-mortem report (last_run_report.json, preserved as
 * crash_report_<time>.json after a crash or a fatal error). */
#ifndef QUILLON_HOST_LOG_H
#define QUILLON_HOST_LOG_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "runtime/log/log.h" /* host_log, which host_log.cpp defines */

#ifdef __cplusplus
extern "C" {
#endif

#define HOST_LOG_RING 160
#define HOST_LOG_MSG 192

void host_report_identity(const char* game, const char* version);
void fatal_record(const char* message);
bool fatal_recorded(void);
void crash_report_dir_set(const char* path);
/* No folder can keep this user's files: the run report (and so a crash
 * report) is not written, and the exit says so, rather than leaving it in
 * a folder that is not the user's. */
void run_report_nowhere(void);
/* Escapes text for a JSON string; stops when fewer than 7 bytes remain. */
void json_escape(const char* text, char* out, size_t size);

/* Output of the report, written with plain write() so the crash handler can
 * use it too. */
typedef struct PmOut {
  int fd;
  size_t used;
  char buf[4096];
  int failed; /* the first failed write's errno: the report is then not published */
} PmOut;
void pm_puts(PmOut* out, const char* text);
void pm_putu(PmOut* out, uint64_t value);
void pm_puti(PmOut* out, int64_t value);
/* Escaped text, at most limit - 1 bytes of escaped output. */
void pm_put_escaped(PmOut* out, const char* text, size_t limit);

/* What the report needs of the runtime. Every member may be null and must be
 * async-signal-safe: the crash handler calls them. */
typedef struct HostCpuRegs {
  uint16_t a, x, y, s, d;
  uint8_t db, pb, p, m, xf, e;
} HostCpuRegs;
typedef struct HostCrashSource {
  const char* (*current_func)(void);      /* recompiled function running last */
  void (*cpu_regs)(HostCpuRegs* out);
  int32_t (*stack_depth)(void);
  const char* (*stack_name)(int32_t index); /* 0 = oldest frame */
  int32_t (*frame)(void);
  uint64_t (*main_cycles)(void);
  const uint8_t* (*wram)(void);           /* 128 KiB of work RAM */
  void (*print_stack)(int fd);            /* the shadow stack for the crash lines */
  /* The runtime's own report members, in the report's order. */
  void (*stack_balance)(PmOut* out);
  void (*unresolved_abandons)(PmOut* out);
  void (*dispatch_log)(PmOut* out);
  void (*execution_share)(PmOut* out);
} HostCrashSource;
void host_crash_source_set(const HostCrashSource* source);

/* SDL facts for the report, set once SDL is up. */
void post_mortem_set_sdl(uint32_t compiled, uint32_t linked, const char* video_driver,
                         const char* audio_driver);
/* Gathers the facts the crash handler cannot (modules, processor brand,
 * system); start-up calls it, and the atexit report refreshes them. */
void post_mortem_gather_facts(void);
typedef void (*PostMortemWriter)(PmOut* out);
void post_mortem_hook_set(PostMortemWriter writer);
/* reason "signal" or "seh" marks a crash; context is unused on this platform. */
void post_mortem(const char* reason, const void* context);
/* The run report the exit writes, for an end that skips the exit's hooks
 * (_exit from another thread); nothing where the exit writes none. */
void host_exit_report_now(void);

/* The crash handler: the crash lines, the report, one line naming the crash,
 * the report's absolute path and the battery save's state (in the log and on
 * the terminal), then _exit(128 + sig). It runs on the thread's handler
 * stack (crash_stack.h) with the other crash signals held; a second thread
 * that crashes while the first is reported waits for the first to end the
 * process. */
void host_crash_signal(int sig);
void host_exit_hook(void);
/* The run's battery save has been written (at its end): a crash after it
 * says so instead of "the one from before this run". */
void crash_note_battery_written(void);
/* This run started without a battery save on disk: a crash before one is
 * written says that the run's progress is lost. */
void crash_note_no_earlier_battery(void);
/* Whether a battery save of the image at hand is on disk, set anew by each
 * that knows (the launcher's Save row for its chosen image, the start once
 * it read the save): a crash names only a save that is there. */
void crash_note_battery_on_disk(bool on_disk);
/* Gathers the facts, installs host_crash_signal for every crash signal
 * (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP), gives the
 * calling thread its handler stack and registers host_exit_hook. */
void host_install_crash_handlers(void);
/* QUILLON_CRASH_TEST: its 120th call stops with a fatal error ("die"),
 * recurses without bound ("overflow") or raises SIGSEGV (any other value). */
void crash_drill_tick(void);
int ppu_snapshot_query(uint32_t frame, void* out);

/* The fatal-error path: record, "Error: %s" (also on the terminal the
 * session log took stderr from), message box (SIGTERM and SIGINT close it),
 * exit(1). The report is preserved as a crash report. */
void host_fatal(const char* message) __attribute__((noreturn));
/* The same for an ordinary user error (a game image that cannot be used):
 * last_run_report.json records it, no crash report is preserved. */
void host_fatal_user(const char* message) __attribute__((noreturn));
/* The message box of host_fatal; the window host installs SDL's. The default
 * prints the title and the message on stderr. */
typedef void (*HostMessageBoxFn)(const char* title, const char* message);
void host_message_box_set(HostMessageBoxFn fn);
/* That box for a notice the player must see where no terminal shows it
 * (after PLAY): it waits for the player, then the game goes on. A stop
 * signal (SIGTERM, SIGINT) closes it as it closes the fatal error's box:
 * 0 when the player closed it, else that signal, and the caller then ends
 * the program without starting anything more. */
int host_notice_box(const char* message);
void host_window_title_set(const char* title);

#ifdef __cplusplus
}
#endif

#endif
