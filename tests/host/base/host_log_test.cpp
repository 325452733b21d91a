#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/base/crash_stack.h"
#include "host/base/host_log.h"
#include "host/base/session_log.h"
#include "host/base/terminal.h"
#include "tests/host/host_test_util.h"
#include "tests/host/crash_line.h"
#include "tests/host/json_check.h"
#include "tests/host/small_filesystem.h"

namespace {

using HostLog = HostTempDir;

std::vector<std::string> crash_reports(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    if (n.rfind("crash_report_", 0) == 0) found.push_back(e.path().string());
  }
  return found;
}

// Runs body in a child whose stderr goes to stderr.txt; returns the raw wait
// status, and the child's pid in *child when asked.
template <typename F>
int run_child(F body, pid_t* child = nullptr) {
  fflush(nullptr);
  pid_t pid = fork();
  if (child) *child = pid;
  if (pid == 0) {
    alarm(20);  // a hung child fails the test instead of stalling it
    int fd = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    close(fd);
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(JsonEscape, Cases) {
  struct C {
    const char* in;
    size_t size;
    const char* out;
  };
  const C cases[] = {
      {"tab\there \"q\" back\\slash", 64, "tab\\there \\\"q\\\" back\\\\slash"},
      {"line\nreturn\r\x01", 64, "line\\nreturn\\r\\u0001"},
      {nullptr, 8, ""},
      {"abcdefgh", 10, "abcd"},  // stops once fewer than 7 bytes remain
      // A byte that is no UTF-8: the replacement with the byte in hex.
      {"caf\xE9.sfc", 64, "caf\\ufffd<e9>.sfc"},
      {"a\xE3\x81", 64, "a\\ufffd<e3>\\ufffd<81>"},
      {"\xE3\x81\x82\xE3\x81\x82", 64, "\xE3\x81\x82\xE3\x81\x82"},
      {"\xE3\x81\x82\xE3\x81\x82", 9, "\xE3\x81\x82"},  // cut between letters
  };
  for (const C& c : cases) {
    char out[64];
    json_escape(c.in, out, c.size);
    EXPECT_STREQ(out, c.out);
  }
}

void fake_regs(HostCpuRegs* r) {
  r->a = 0x1234;
  r->x = 0x56;
  r->pb = 0x80;
  r->e = 1;
}
const char* fake_func() { return "bank_00_8230_M1X0"; }
int32_t fake_depth() { return 2; }
const char* fake_name(int32_t i) { return i == 0 ? "bank_00_8000_M1X1" : "bank_00_8230_M1X0"; }
uint8_t g_wram[0x20000];
const uint8_t* fake_wram() { return g_wram; }

TEST_F(HostLog, RingAndReport) {
  // In a child: the ring and the fatal record are process-wide.
  time_t started = time(nullptr);
  int status = run_child([] {
    host_report_identity("Vornhollow", "0.1.0");
    for (int i = 2; i <= 160; ++i) host_log("line %d", i);
    host_log("tab\tand \"quote\"");
    post_mortem("atexit", nullptr);
  });
  ASSERT_TRUE(WIFEXITED(status));
  std::string report = read(path("last_run_report.json"));
  ASSERT_TRUE(JsonCheck::valid(report)) << report;
  EXPECT_NE(report.find("\"reason\": \"atexit\""), std::string::npos);
  // The report's own UTC formatting agrees with the C library's. time() is the
  // coarse clock and may lag the report's by a tick, so a second either side of
  // the child's run counts.
  bool stamp_ok = false;
  for (time_t when = started - 1; when <= time(nullptr) + 1 && !stamp_ok; ++when) {
    struct tm tm;
    gmtime_r(&when, &tm);
    char want[64];
    strftime(want, sizeof want, "\"timestamp\": \"%Y-%m-%dT%H:%M:%SZ\"", &tm);
    stamp_ok = report.find(want) != std::string::npos;
  }
  EXPECT_TRUE(stamp_ok) << report.substr(0, 80);
  EXPECT_NE(report.find("\"build\": {\"game\": \"Vornhollow\", \"version\": \"0.1.0\"}"),
            std::string::npos);
  EXPECT_EQ(report.find("pe_timestamp"), std::string::npos) << "no field that is always 0";
  EXPECT_NE(report.find("\"write_idx\": 161"), std::string::npos);
  // The first line (host_report) fell out of the ring; line 2 is the oldest.
  EXPECT_EQ(report.find("host_report: Vornhollow"), std::string::npos);
  size_t first = report.find("\"msg\": \"line 2\"");
  EXPECT_NE(first, std::string::npos);
  EXPECT_LT(first, report.find("\"msg\": \"line 160\""));
  EXPECT_NE(report.find("\"msg\": \"tab\\tand \\\"quote\\\"\""), std::string::npos);
  EXPECT_EQ(report.find("\"fatal\""), std::string::npos);
  EXPECT_TRUE(crash_reports(dir_).empty());
  std::string err = read(path("stderr.txt"));
  EXPECT_NE(err.find("] line 2\n"), std::string::npos);
  EXPECT_EQ(err.find("[host +"), 0u);
}

// A line longer than the ring's slot is cut between letters, in the
// terminal and in the report alike.
TEST_F(HostLog, LongLinesAreCutBetweenLetters) {
  std::string line;
  for (int i = 0; i < 100; ++i) line += "\xE3\x81\x82";
  int status = run_child([&] {
    host_log("rom resolved: %s", line.c_str());
    post_mortem("atexit", nullptr);
  });
  ASSERT_TRUE(WIFEXITED(status));
  const std::string report = read(path("last_run_report.json"));
  ASSERT_TRUE(JsonCheck::valid(report)) << report;
  // "rom resolved: " and the letters that fit whole in 191 bytes.
  const std::string kept = "rom resolved: " + line.substr(0, (191 - 14) / 3 * 3);
  EXPECT_NE(report.find("\"msg\": \"" + kept + "\"}"), std::string::npos) << report;
  EXPECT_NE(read(path("stderr.txt")).find("] " + kept + "\n"), std::string::npos);
}

TEST_F(HostLog, FatalErrorPreservesTheReport) {
  int status = run_child([] {
    host_install_crash_handlers();
    host_window_title_set("Vornhollow (Recompiled)");
    host_fatal("unable to load rom");
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string err = read(path("stderr.txt"));
  EXPECT_NE(err.find("FATAL: unable to load rom\n"), std::string::npos);
  EXPECT_NE(err.find("Vornhollow (Recompiled): unable to load rom\n"), std::string::npos);
  EXPECT_NE(err.find("Error: unable to load rom\n"), std::string::npos);
  std::string report = read(path("last_run_report.json"));
  ASSERT_TRUE(JsonCheck::valid(report)) << report;
  EXPECT_NE(report.find("\"reason\": \"atexit\""), std::string::npos);
  EXPECT_NE(report.find("\"fatal\": \"unable to load rom\""), std::string::npos);
  auto kept = crash_reports(dir_);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(read(kept[0]), report);
  // The report's whole path, whatever folder the user reads the line in.
  EXPECT_NE(err.find("[post_mortem] crash report preserved: " + dir_ + "/crash_report_"), std::string::npos) << err;
}

// Before the game has named itself the box still has a title: the default
// box prints it in front of the message, beside the "Error: " line.
TEST_F(HostLog, AFatalBoxWithoutAWindowTitleIsTitledError) {
  int status = run_child([] {
    host_window_title_set("");
    host_fatal("No mutex");
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = read(path("stderr.txt"));
  const size_t first = err.find("Error: No mutex\n");
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_NE(err.find("Error: No mutex\n", first + 1), std::string::npos) << "the box's line too\n" << err;
}

// The signal path: the handler writes the whole report itself and ends with
// _exit(128 + signal). The main loop's pass counter is not here yet, so the
// drill's tick is called directly.
TEST_F(HostLog, CrashHandlerWritesTheReport) {
  struct Case {
    const char* mode;
    int signal_number;
  };
  const Case cases[] = {{"segv", SIGSEGV}, {"abort", SIGABRT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    for (const auto& f : crash_reports(dir_)) std::filesystem::remove(f);
    int status = run_child([&] {
      static const HostCrashSource source = {fake_func, fake_regs, fake_depth, fake_name, nullptr, nullptr,
                                             fake_wram, nullptr, nullptr, nullptr, nullptr, nullptr};
      g_wram[0x100] = 7;
      host_crash_source_set(&source);
      host_install_crash_handlers();
      host_log("before the crash");
      if (c.signal_number == SIGSEGV) {
        setenv("QUILLON_CRASH_TEST", "segv", 1);
        for (int i = 0; i < 130; ++i) crash_drill_tick();
      } else {
        abort();
      }
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal_number);
    std::string err = read(path("stderr.txt"));
    EXPECT_NE(err.find("*** CRASH (signal " + std::to_string(c.signal_number) +
                       ") in recomp func: bank_00_8230_M1X0 ***\n"
                       "  CpuState: A=1234 X=0056 Y=0000 S=0000 D=0000 DB=00 PB=80 P=00 m=0 x=0 e=1\n"),
              std::string::npos)
        << err;
    std::string report = read(path("last_run_report.json"));
    ASSERT_TRUE(JsonCheck::valid(report)) << report;
    EXPECT_NE(report.find("\"reason\": \"signal\""), std::string::npos);
    EXPECT_NE(report.find("\"A\": 4660, \"X\": 86"), std::string::npos);
    EXPECT_NE(report.find("\"GameMode_0100\": [7,0,"), std::string::npos);
    EXPECT_NE(report.find("\"frames\": [\"bank_00_8230_M1X0\",\"bank_00_8000_M1X1\"]"), std::string::npos);
    EXPECT_NE(report.find("\"msg\": \"before the crash\""), std::string::npos);
    if (c.signal_number == SIGSEGV) {
      EXPECT_NE(report.find("QUILLON_CRASH_TEST firing (mode=segv)"), std::string::npos);
    }
    auto kept = crash_reports(dir_);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read(kept[0]), report);
  }
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A report member that takes its time, so that a second crash lands while
// the first report is being written.
void slow_member(PmOut* out) {
  const struct timespec wait = {0, 300 * 1000 * 1000};
  nanosleep(&wait, nullptr);
  pm_puts(out, "  \"slow\": true,\n");
}

void* crash_after(void* delay_ms) {
  const struct timespec wait = {0, (long)(intptr_t)delay_ms * 1000 * 1000};
  nanosleep(&wait, nullptr);
  raise(SIGSEGV);
  return nullptr;
}

// Two threads crash back to back: the first one's report is kept whole and
// the second never ends the process while it is written.
TEST_F(HostLog, TwoCrashingThreadsKeepOneWholeReport) {
  for (const intptr_t second_delay_ms : {0, 50}) {
    SCOPED_TRACE(second_delay_ms);
    for (const auto& f : crash_reports(dir_)) std::filesystem::remove(f);
    const int status = run_child([&] {
      HostCrashSource source = {};
      source.execution_share = slow_member;
      host_crash_source_set(&source);
      host_install_crash_handlers();
      pthread_t first, second;
      pthread_create(&first, nullptr, crash_after, (void*)(intptr_t)0);
      pthread_create(&second, nullptr, crash_after, (void*)second_delay_ms);
      pthread_join(first, nullptr);
      pthread_join(second, nullptr);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGSEGV);
    const std::string err = read(path("stderr.txt"));
    const auto kept = crash_reports(dir_);
    ASSERT_EQ(kept.size(), 1u) << err;
    const std::string report = read(kept[0]);
    EXPECT_TRUE(JsonCheck::valid(report)) << report;
    EXPECT_NE(report.find("\"slow\": true"), std::string::npos);
    EXPECT_EQ(report, read(path("last_run_report.json")));
    EXPECT_EQ(count(err, "[post_mortem] crash report preserved: "), 1u) << err;
    EXPECT_EQ(count(err, " crashed (signal "), 1u) << err;
  }
}

// The crash's one line for the user: what happened, the report's absolute
// path, and which battery save is on disk; on the terminal the session log
// took stderr from as well as in the log.
TEST_F(HostLog, ACrashNamesItsReportOnTheTerminal) {
  struct Case {
    bool battery_written;
    bool none_before;
    const char* battery_words;
  };
  for (const Case& c : {Case{false, false, "The battery save is the one from before this run.\n"},
                        Case{true, false, "The battery save was written at the end of this run.\n"},
                        Case{false, true, "There was no earlier battery save, so this session's progress is lost.\n"},
                        Case{true, true, "The battery save was written at the end of this run.\n"}}) {
    SCOPED_TRACE(c.battery_written);
    for (const auto& f : crash_reports(dir_)) std::filesystem::remove(f);
    int terminal[2];
    ASSERT_EQ(pipe(terminal), 0);
    const int status = run_child([&] {
      close(terminal[0]);
      terminal_keep(-1, terminal[1]);
      host_report_identity("Vornhollow", nullptr);
      host_install_crash_handlers();
      if (c.none_before) crash_note_no_earlier_battery();
      if (c.battery_written) crash_note_battery_written();
      raise(SIGSEGV);
    });
    close(terminal[1]);
    std::string tty;
    char buf[4096];
    for (ssize_t n; (n = ::read(terminal[0], buf, sizeof buf)) > 0;) tty.append(buf, (size_t)n);
    close(terminal[0]);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGSEGV);
    const auto kept = crash_reports(dir_);
    ASSERT_EQ(kept.size(), 1u);
    const std::string line = "Vornhollow crashed (signal 11, a segmentation fault). Crash report: " + kept[0] + ". " +
                             c.battery_words;
    EXPECT_EQ(kept[0].rfind(dir_ + "/crash_report_", 0), 0u) << kept[0];
    EXPECT_EQ(tty, line);
    EXPECT_NE(read(path("stderr.txt")).find(line), std::string::npos);
  }
}

TEST_F(HostLog, DieDrillExitsOneAndKeepsTheReport) {
  int status = run_child([] {
    host_install_crash_handlers();
    setenv("QUILLON_CRASH_TEST", "die", 1);
    for (int i = 0; i < 119; ++i) crash_drill_tick();
    host_log("still running after 119 passes");
    crash_drill_tick();
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string err = read(path("stderr.txt"));
  EXPECT_NE(err.find("still running after 119 passes"), std::string::npos);
  EXPECT_NE(err.find("Error: QUILLON_CRASH_TEST=die drill\n"), std::string::npos);
  std::string report = read(path("last_run_report.json"));
  ASSERT_TRUE(JsonCheck::valid(report));
  EXPECT_NE(report.find("\"fatal\": \"QUILLON_CRASH_TEST=die drill\""), std::string::npos);
  EXPECT_EQ(crash_reports(dir_).size(), 1u);
}

// A link or a FIFO named like the report, at the exit and in the crash
// handler: the report replaces the name, the linked file keeps its bytes,
// and the run ends instead of waiting for a FIFO's reader.
TEST_F(HostLog, ReportReplacesALinkOrFifoAtItsName) {
  struct Case {
    const char* what;
    bool crash;
  };
  const Case cases[] = {{"link", false}, {"fifo", false}, {"link", true}, {"fifo", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.crash ? " crash" : " exit"));
    std::filesystem::remove(path("last_run_report.json"));
    write(path("precious.txt"), "keep me");
    if (std::string(c.what) == "link")
      ASSERT_EQ(symlink(path("precious.txt").c_str(), path("last_run_report.json").c_str()), 0);
    else
      ASSERT_EQ(mkfifo(path("last_run_report.json").c_str(), 0644), 0);
    int status = run_child([&] {
      if (c.crash) {
        host_install_crash_handlers();
        abort();
      }
      post_mortem("atexit", nullptr);
    });
    ASSERT_TRUE(WIFEXITED(status)) << "the report did not return: " << status;
    EXPECT_EQ(WEXITSTATUS(status), c.crash ? 128 + SIGABRT : 0);
    EXPECT_EQ(read(path("precious.txt")), "keep me");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path("last_run_report.json"))));
    std::string report = read(path("last_run_report.json"));
    EXPECT_TRUE(JsonCheck::valid(report)) << report;
    EXPECT_NE(report.find(c.crash ? "\"reason\": \"signal\"" : "\"reason\": \"atexit\""), std::string::npos);
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }
}

// A run killed while it wrote its report left the temporary file; the next
// exit removes it, and keeps one whose writer still runs.
TEST_F(HostLog, ExitReportRemovesWhatAKilledRunLeft) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string stale = path("last_run_report.json.tmp-" + std::to_string(gone) + "-report-0");
  const std::string live = path("last_run_report.json.tmp-" + std::to_string(getppid()) + "-report-0");
  write(stale, "{\"reason\": ");
  write(live, "{\"reason\": ");
  int status = run_child([] { post_mortem("atexit", nullptr); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_FALSE(exists(stale));
  EXPECT_TRUE(exists(live));
  EXPECT_TRUE(JsonCheck::valid(read(path("last_run_report.json"))));
}

// The names created in dir while body runs in a child, as the kernel saw
// them (the temporary file is renamed away before the child ends).
template <typename F>
std::vector<std::string> names_created(const std::string& dir, F body, pid_t* child) {
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_GE(inotify_add_watch(fd, dir.c_str(), IN_CREATE), 0);
  run_child(body, child);
  std::vector<std::string> names;
  alignas(inotify_event) char buf[8192];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) {
    for (char* p = buf; p < buf + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      if (e->len) names.emplace_back(e->name);
      p += sizeof(inotify_event) + e->len;
    }
  }
  close(fd);
  return names;
}

// The report's temporary file is "<file>.tmp-<pid>-report-<n>" in digits,
// on the exit path and in the crash handler, and so a leftover of it is
// known as stale by the next exit.
TEST_F(HostLog, ReportTemporaryNameIsDigitsAndSeparators) {
  for (const bool crash : {false, true}) {
    SCOPED_TRACE(crash ? "crash" : "exit");
    pid_t child = 0;
    const std::vector<std::string> created = names_created(
        dir_,
        [&] {
          if (crash) {
            host_install_crash_handlers();
            abort();
          }
          post_mortem("atexit", nullptr);
        },
        &child);
    std::vector<std::string> temps;
    for (const std::string& n : created)
      if (n.rfind("last_run_report.json.tmp", 0) == 0) temps.push_back(n);
    ASSERT_EQ(temps.size(), 1u) << (created.empty() ? "" : created.back());
    const std::string stem = "last_run_report.json.tmp-" + std::to_string(child) + "-report-";
    const std::string number = temps[0].substr(std::min(stem.size(), temps[0].size()));
    EXPECT_TRUE(temps[0].rfind(stem, 0) == 0 && !number.empty() &&
                number.find_first_not_of("0123456789") == std::string::npos)
        << temps[0];
    EXPECT_TRUE(JsonCheck::valid(read(path("last_run_report.json"))));

    // Left by that run had it been killed mid-write: its writer is gone now.
    write(path(temps[0]), "{\"reason\": ");
    ASSERT_TRUE(WIFEXITED(run_child([] { post_mortem("atexit", nullptr); })));
    EXPECT_FALSE(exists(path(temps[0])));
  }
}

TEST_F(HostLog, UnwritableReportIsReported) {
  std::filesystem::create_directory(path("last_run_report.json"));
  testing::internal::CaptureStderr();
  post_mortem("atexit", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[post_mortem] cannot write last_run_report.json: Is a directory\n");
  // A crash's report is made from it: the line says that one is lost too.
  testing::internal::CaptureStderr();
  post_mortem("seh", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[post_mortem] cannot write last_run_report.json (so no crash report either): Is a directory\n");
}

// Where no folder can keep the user's files the report is written nowhere,
// not into the current folder, and the exit and a crash say so.
TEST_F(HostLog, WithNoFolderForTheUsersFilesNoReportIsWritten) {
  const int status = run_child([] {
    run_report_nowhere();
    post_mortem("atexit", nullptr);
    post_mortem("seh", nullptr);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(read(path("stderr.txt")),
            "[post_mortem] not writing last_run_report.json: no folder can keep this user's files\n"
            "[post_mortem] not writing last_run_report.json (so no crash report either): no folder can keep this "
            "user's files\n");
  EXPECT_FALSE(exists(path("last_run_report.json")));
}

}  // namespace

namespace {

// A crash whose report cannot be written gives the reason in words, as the
// exit's line does, not the error's number.
TEST_F(HostLog, ACrashsUnwritableReportIsReportedInWords) {
  std::filesystem::create_directory(path("last_run_report.json"));
  const int status = run_child([] {
    host_install_crash_handlers();
    abort();
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  const std::string err = read(path("stderr.txt"));
  EXPECT_NE(err.find("[post_mortem] cannot write last_run_report.json (so no crash report either): Is a directory\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("errno "), std::string::npos) << err;
}

}  // namespace

namespace {

bool has_temporary_file(const std::string& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().find(".tmp-") != std::string::npos) return true;
  return false;
}

// How often the report member ran in this process; the first call is the
// exit's report, the later ones the crash's own.
std::atomic<int> g_member_calls{0};

// The exit's report crashes on its own thread, halfway through.
void crashing_member(PmOut* out) {
  pm_puts(out, "  \"member\": true,\n");
  if (g_member_calls++ == 0) raise(SIGSEGV);
}

// The exit's report is held up on another thread, halfway through.
void stuck_member(PmOut* out) {
  pm_puts(out, "  \"member\": true,\n");
  if (g_member_calls++ == 0)
    for (;;) pause();
}

void* exit_report(void*) {
  post_mortem("atexit", nullptr);
  return nullptr;
}

// A crash while the exit's report is written: the crash's report replaces
// the unfinished one, whole, and the other's temporary file goes with the
// process; an older report in the folder never stands for this run.
TEST_F(HostLog, ACrashWhileTheExitReportIsWrittenReplacesIt) {
  struct Case {
    const char* name;
    void (*member)(PmOut*);
    bool other_thread;
  };
  for (const Case& c : {Case{"on the exit's thread", crashing_member, false},
                        Case{"on another thread", stuck_member, true}}) {
    SCOPED_TRACE(c.name);
    for (const auto& f : crash_reports(dir_)) std::filesystem::remove(f);
    write(path("last_run_report.json"), "{\"reason\": \"an older run\"}\n");
    const int status = run_child([&] {
      HostCrashSource source = {};
      source.dispatch_log = c.member;
      host_crash_source_set(&source);
      host_install_crash_handlers();
      host_log("this run");
      if (!c.other_thread) {
        post_mortem("atexit", nullptr);
        return;
      }
      pthread_t exiting;
      pthread_create(&exiting, nullptr, exit_report, nullptr);
      while (g_member_calls.load() == 0) usleep(1000);
      raise(SIGSEGV);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGSEGV);
    const std::string err = read(path("stderr.txt"));
    const std::string report = read(path("last_run_report.json"));
    ASSERT_TRUE(JsonCheck::valid(report)) << report;
    EXPECT_NE(report.find("\"reason\": \"signal\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"msg\": \"this run\""), std::string::npos) << report;
    const auto kept = crash_reports(dir_);
    ASSERT_EQ(kept.size(), 1u) << err;
    EXPECT_EQ(read(kept[0]), report);
    EXPECT_EQ(crash_line_report(err), kept[0]) << err;
    EXPECT_FALSE(has_temporary_file(dir_)) << err;
  }
}

// The stamp of a crash report's name: the local time, or UTC shifted by
// offset seconds when one is given.
std::string report_stamp(time_t t, const long* offset = nullptr) {
  struct tm tm;
  if (offset) {
    t += *offset;
    gmtime_r(&t, &tm);
  } else {
    localtime_r(&t, &tm);
  }
  char out[32];
  strftime(out, sizeof out, "%Y%m%d_%H%M%S", &tm);
  return out;
}

// Crashes within one second keep a report each, under a name of its own
// that the line names; a report already there is never replaced.
TEST_F(HostLog, CrashesInOneSecondKeepAReportEach) {
  const time_t now = time(nullptr);
  std::vector<std::string> taken;
  for (int s = 0; s < 4; ++s) {
    taken.push_back(path("crash_report_" + report_stamp(now + s) + ".json"));
    write(taken.back(), "taken");
  }
  std::vector<std::string> named;
  for (int i = 0; i < 3; ++i) {
    const int status = run_child([&] {
      host_install_crash_handlers();
      host_log("crash number %d", i);
      raise(SIGSEGV);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    const std::string err = read(path("stderr.txt"));
    const std::string file = crash_line_report(err);
    ASSERT_FALSE(file.empty()) << err;
    named.push_back(file);
    const std::string report = read(file);
    EXPECT_TRUE(JsonCheck::valid(report)) << report;
    EXPECT_NE(report.find("crash number " + std::to_string(i)), std::string::npos) << file;
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(read(named[i]).find("crash number " + std::to_string(i)), std::string::npos) << "a later crash took "
                                                                                            << named[i];
    EXPECT_EQ(std::count(taken.begin(), taken.end(), named[i]), 0) << named[i];
  }
  for (const std::string& f : taken) EXPECT_EQ(read(f), "taken") << f;
  EXPECT_EQ(crash_reports(dir_).size(), taken.size() + 3);
}

// A crash report is named in local time, as the session log of the same
// run is, also where the offset from UTC is no whole hour or moves the
// date; the report's own timestamp stays UTC.
TEST_F(HostLog, ACrashReportIsNamedInTheRunsLocalTime) {
  struct Case {
    const char* tz;  // POSIX form: no time zone files needed
    long offset;     // seconds east of UTC
  } const cases[] = {{"NPT-5:45", 5 * 3600 + 45 * 60}, {"NST3:30", -(3 * 3600 + 30 * 60)}, {"UTC0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    for (const std::string& f : crash_reports(dir_)) std::filesystem::remove(f);
    std::filesystem::remove_all(path("logs"));
    const time_t before = time(nullptr);
    const int status = run_child([&] {
      setenv("TZ", c.tz, 1);
      tzset();
      host_install_crash_handlers();
      char log[1200];
      const int fd = session_log_create_file(path("logs").c_str(), log, sizeof log);
      if (fd >= 0) close(fd);
      host_log("a crash at a local time");
      raise(SIGSEGV);
    });
    const time_t after = time(nullptr);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    const auto kept = crash_reports(dir_);
    ASSERT_EQ(kept.size(), 1u) << read(path("stderr.txt"));
    const std::string name = std::filesystem::path(kept[0]).filename().string();
    std::string session;
    for (const auto& e : std::filesystem::directory_iterator(path("logs"))) session = e.path().filename().string();
    bool named_local = false, logged_local = false;
    for (time_t t = before - 1; t <= after + 1; ++t) {
      std::string stamp = report_stamp(t, &c.offset);
      named_local |= name == "crash_report_" + stamp + ".json";
      stamp[8] = '-';
      logged_local |= session.rfind("session-" + stamp + "-", 0) == 0;
    }
    EXPECT_TRUE(named_local) << name;
    EXPECT_TRUE(logged_local) << session;
    const std::string report = read(kept[0]);
    bool stamped_utc = false;
    for (time_t t = before - 1; t <= after + 1; ++t) {
      struct tm tm;
      gmtime_r(&t, &tm);
      char utc[40];
      strftime(utc, sizeof utc, "\"timestamp\": \"%Y-%m-%dT%H:%M:%SZ\"", &tm);
      stamped_utc |= report.find(utc) != std::string::npos;
    }
    EXPECT_TRUE(stamped_utc) << report;
  }
}

// A crash on a nearly full disk: the crash report is whole or not there, no
// temporary file stays, and the line says why none was kept.
TEST_F(HostLog, ACrashOnANearlyFullDiskKeepsNoCutReport) {
  const std::string reports = path("reports");
  std::filesystem::create_directory(reports);
  if (!small_fs::mount_at(reports, 256 * 1024)) GTEST_SKIP() << "no mount namespace here";
  struct Unmount {
    std::string dir;
    ~Unmount() { small_fs::unmount(dir); }
  } unmount{reports};
  ASSERT_LT(small_fs::fill_leaving(reports, 8192), 8193);
  const int status = run_child([&] {
    crash_report_dir_set(reports.c_str());
    host_install_crash_handlers();
    // A report well past the room left.
    for (int i = 0; i < HOST_LOG_RING; ++i) host_log("%0150d", i);
    raise(SIGSEGV);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  const std::string err = read(path("stderr.txt"));
  EXPECT_TRUE(JsonCheck::valid(read(path("last_run_report.json"))));
  EXPECT_GT(read(path("last_run_report.json")).size(), 8192u);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(reports)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"filler"});
  EXPECT_NE(err.find("No crash report could be kept (No space left on device). "), std::string::npos) << err;
  EXPECT_NE(err.find("[post_mortem] cannot keep a crash report: No space left on device\n"), std::string::npos) << err;
}

}  // namespace

namespace {

// The crash's line names a whole report, last_run_report.json is this
// crash's and no temporary report is left.
void expect_one_whole_report(const std::string& dir, int status, int sig) {
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
  const std::string err = HostTempDir::read(dir + "/stderr.txt");
  EXPECT_NE(err.find(" crashed (signal " + std::to_string(sig) + ", "), std::string::npos) << err;
  const std::string report = crash_line_report(err);
  ASSERT_FALSE(report.empty()) << err;
  EXPECT_TRUE(JsonCheck::valid(HostTempDir::read(report))) << report;
  const std::string last = HostTempDir::read(dir + "/last_run_report.json");
  EXPECT_TRUE(JsonCheck::valid(last));
  EXPECT_NE(last.find("\"reason\": \"signal\""), std::string::npos);
  EXPECT_FALSE(has_temporary_file(dir));
}

// A stack overflow leaves no room on the thread's own stack: the handler
// still writes the report and the line, on the main thread and on a thread
// the program starts.
TEST_F(HostLog, AStackOverflowLeavesTheReport) {
  for (const bool started_thread : {false, true}) {
    SCOPED_TRACE(started_thread ? "a started thread" : "the main thread");
    for (const auto& f : crash_reports(dir_)) std::filesystem::remove(f);
    std::filesystem::remove(path("last_run_report.json"));
    const int status = run_child([&] {
      host_install_crash_handlers();
      setenv("QUILLON_CRASH_TEST", "overflow", 1);
      const auto drill = [] {
        for (int i = 0; i < 130; ++i) crash_drill_tick();
      };
      if (!started_thread) drill();
      pthread_t thread;
      pthread_create(
          &thread, nullptr,
          [](void* run) -> void* {
            crash_stack_for_this_thread();
            (*static_cast<decltype(drill)*>(run))();
            return nullptr;
          },
          (void*)&drill);
      pthread_join(thread, nullptr);
    });
    expect_one_whole_report(dir_, status, SIGSEGV);
  }
}

void send_second_crash(PmOut*);
bool g_to_this_thread = false;

// While the report is being written, a second crash signal arrives: on the
// handler's own thread or on the process (which has only that thread). The
// first crash's report is finished and kept whole.
TEST_F(HostLog, ASecondCrashSignalWaitsForTheFirstReport) {
  for (const bool to_this_thread : {true, false}) {
    SCOPED_TRACE(to_this_thread ? "to the handler's thread" : "to the process");
    for (const auto& f : crash_reports(dir_)) std::filesystem::remove(f);
    std::filesystem::remove(path("last_run_report.json"));
    const int status = run_child([&] {
      g_to_this_thread = to_this_thread;
      host_install_crash_handlers();
      post_mortem_hook_set(send_second_crash);
      raise(SIGSEGV);
    });
    expect_one_whole_report(dir_, status, SIGSEGV);
  }
}

void send_second_crash(PmOut*) {
  static bool sent = false;
  if (sent) return;
  sent = true;
  if (g_to_this_thread)
    raise(SIGBUS);
  else
    kill(getpid(), SIGBUS);
}

}  // namespace
