// How both programs end under a system's limits, on an image whose battery
// RAM counts its fields: every crash signal leaves a whole report, the line
// naming it and the battery save from before the run untouched; a write past
// the file-size limit fails as on a full disk and the game, with its battery
// save, goes on; a session log on a full disk gives the output back to the
// terminal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/crash_line.h"
#include "tests/host/json_check.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/host/loop/pty_run.h"
#include "tests/host/small_filesystem.h"

namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Program {
  const char* exe;
  const char* driver;  // the title's own presenter wants a GL context
  const char* saves;   // the image's save folder
};
const Program kPrograms[] = {{HOST_TEST_EXE, "dummy", "saves/a"}, {VORNHOLLOW_EXE, "offscreen", "saves"}};

// The sanitizers of a Test build leave every crash signal to the program.
constexpr const char* kAsan = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:detect_leaks=0";

class Ending : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    write(path("t.ini"), entry_test_config());
    write(path("a.sfc"), read(FIELD_COUNT_IMAGE));
    mkdir(path("dumps").c_str(), 0755);
  }
  // exe on the script, stdout and stderr into files, under a file-size
  // limit when one is given; stopped by stop_on once the script's "dump go"
  // has run (its last, small part is there: a part cut by the limit is
  // removed). The exit status, or 128 + the signal.
  int run(const Program& p, const std::vector<std::string>& args, int stop_on = 0, rlim_t size_limit = 0) {
    unlink(path("dumps/go.info.json").c_str());
    const pid_t pid = fork();
    if (pid == 0) {
      std::vector<std::pair<std::string, const char*>> env = {{"QUILLON_DUMP_DIR", "dumps"},
                                                              {"SDL_VIDEODRIVER", p.driver},
                                                              {"QUILLON_LOG_CONSOLE", nullptr},
                                                              {"QUILLON_CRASH_TEST", crash_drill_},
                                                              {"ASAN_OPTIONS", kAsan}};
      env.insert(env.end(), extra_env_.begin(), extra_env_.end());
      child_prepare(dir_, env);
      if (!freopen(path("child.out").c_str(), "w", stdout) || !freopen(path("child.err").c_str(), "w", stderr))
        _exit(121);
      if (size_limit) {
        const struct rlimit limit = {size_limit, size_limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(123);
      }
      child_exec(p.exe, args);
    }
    if (stop_on) {
      for (int i = 0; i < 3000 && !exists(path("dumps/go.info.json")); ++i) usleep(10000);
      usleep(200000);
      kill(pid, stop_on);
    }
    const int st = child_wait(pid, 60000);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  std::string log() { return read(path("child.out")) + read(path("child.err")); }
  const char* crash_drill_ = nullptr;  // QUILLON_CRASH_TEST for the runs
  std::vector<std::pair<std::string, const char*>> extra_env_;  // more for the runs
  int count(const Program& p) {
    const std::string srm = read(path(std::string(p.saves) + "/save.srm"));
    return srm.size() < 2 ? -1 : (uint8_t)srm[0] | (uint8_t)srm[1] << 8;
  }
  void clear_saves() {
    std::error_code ec;
    fs::remove_all(path("saves"), ec);
  }
  void clear_crash_reports() {
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind("crash_report_", 0) == 0) fs::remove(e.path());
  }
  static bool has_temporary_file(const std::string& dir) {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
      if (e.path().filename().string().find(".tmp-") != std::string::npos) return true;
    return false;
  }
};

// Each signal that means a crash, sent while the game runs: status
// 128 + the signal, the crash's line with the report's absolute path, a
// whole report there, and the battery save of the run before, unchanged.
TEST_F(Ending, EveryCrashSignalLeavesAReportAndTheSave) {
  const std::vector<std::string> played = {"--config", "t.ini", "--exit-at-frame", "30", "a.sfc"};
  write(path("s.txt"), "dump go\nwait 2000000000\n");
  const std::vector<std::string> running = {"--config", "t.ini", "--script", "s.txt", "a.sfc"};
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.exe);
    clear_saves();
    ASSERT_EQ(run(p, played), 0) << log();
    const std::string before = read(path(std::string(p.saves) + "/save.srm"));
    ASSERT_GT(count(p), 0) << log();
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP}) {
      SCOPED_TRACE(strsignal(sig));
      clear_crash_reports();
      EXPECT_EQ(run(p, running, sig), 128 + sig) << log();
      const std::string err = read(path("child.err"));
      EXPECT_TRUE(has(err, " crashed (signal " + std::to_string(sig) + ", ")) << err;
      const std::string report = crash_line_report(err);
      ASSERT_FALSE(report.empty()) << err;
      EXPECT_EQ(report.rfind(dir_ + "/crash_report_", 0), 0u) << report;
      EXPECT_TRUE(JsonCheck::valid(read(report))) << report;
      EXPECT_TRUE(has(read(path("last_run_report.json")), "\"reason\": \"signal\""));
      EXPECT_TRUE(has(err, "The battery save is the one from before this run.\n")) << err;
      EXPECT_EQ(read(path(std::string(p.saves) + "/save.srm")), before);
    }
  }
}

// A stack overflow (the crash drill's recursion without bound) leaves the
// thread's stack no room: the handler still gives the line, a whole report
// and the battery save rule.
TEST_F(Ending, AStackOverflowLeavesAReportAndTheSave) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.exe);
    clear_saves();
    clear_crash_reports();
    crash_drill_ = nullptr;
    ASSERT_EQ(run(p, {"--config", "t.ini", "--exit-at-frame", "30", "a.sfc"}), 0) << log();
    const std::string before = read(path(std::string(p.saves) + "/save.srm"));
    crash_drill_ = "overflow";
    EXPECT_EQ(run(p, {"--config", "t.ini", "--exit-at-frame", "600", "a.sfc"}), 128 + SIGSEGV) << log();
    const std::string err = read(path("child.err"));
    EXPECT_TRUE(has(err, "QUILLON_CRASH_TEST firing (mode=overflow)")) << err;
    EXPECT_TRUE(has(err, " crashed (signal 11, a segmentation fault). Crash report: ")) << err;
    const std::string report = crash_line_report(err);
    ASSERT_FALSE(report.empty()) << err;
    EXPECT_TRUE(JsonCheck::valid(read(report))) << report;
    EXPECT_TRUE(has(err, "The battery save is the one from before this run.\n")) << err;
    EXPECT_EQ(read(path(std::string(p.saves) + "/save.srm")), before);
    EXPECT_FALSE(has_temporary_file(dir_));
  }
}

// Under a file-size limit below a state's size the state save fails with
// its reason, as on a full disk, leaves no temporary file, and the game goes
// on to its end and its battery save; under a limit below the exit report's
// size a SIGTERM still ends the game with its save and status 0.
TEST_F(Ending, AFileSizeLimitFailsTheWriteNotTheGame) {
  write(path("s.txt"), "wait 20\nsavestate 2\nwait 20\n");
  const std::vector<std::string> saving = {"--config", "t.ini", "--script", "s.txt", "--exit-at-frame", "60", "a.sfc"};
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.exe);
    clear_saves();
    ASSERT_EQ(run(p, saving), 0) << log();
    const std::string state = path(std::string(p.saves) + "/save2.sav");
    const auto state_size = fs::file_size(state);
    const int fields = count(p);
    ASSERT_GT(state_size, 64u * 1024);
    clear_saves();
    EXPECT_EQ(run(p, saving, 0, state_size / 2), 0) << log();
    EXPECT_TRUE(has(log(), "Unable to save state to ")) << log();
    EXPECT_TRUE(has(log(), "save2.sav: File too large\n")) << log();
    EXPECT_FALSE(exists(state));
    EXPECT_FALSE(has_temporary_file(path("saves")));
    EXPECT_EQ(count(p), fields) << log();

    clear_saves();
    write(path("s.txt"), "dump go\nwait 2000000000\n");
    EXPECT_EQ(run(p, {"--config", "t.ini", "--script", "s.txt", "a.sfc"}, SIGTERM, 4096), 0) << log();
    EXPECT_GT(count(p), 0);
    EXPECT_FALSE(has_temporary_file(dir_));
    write(path("s.txt"), "wait 20\nsavestate 2\nwait 20\n");
  }
}

// A sound device that stops during play (here SDL's file driver past the
// file-size limit) is named once, in the log and on the message line, and
// the game plays on to its end.
TEST_F(Ending, ASoundDeviceThatStopsIsNamedAndTheGamePlaysOn) {
  std::string config = entry_test_config();
  config.replace(config.find("EnableAudio = 0"), 15, "EnableAudio = 1");
  write(path("sound.ini"), config);
  extra_env_ = {{"SDL_AUDIO_DRIVER", "disk"}, {"SDL_AUDIO_DISK_OUTPUT_FILE", "audio.raw"}};
  const std::string line = "Sound stopped: the sound device is gone. The game plays on without sound";
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.exe);
    unlink(path("audio.raw").c_str());
    EXPECT_EQ(run(p, {"--config", "sound.ini", "--exit-at-frame", "240", "a.sfc"}, 0, 64 * 1024), 0) << log();
    const std::string said = log();
    const size_t at = said.find(line);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(line, at + 1), std::string::npos) << "said once: " << said;
    EXPECT_TRUE(has(said, "exit: ")) << said;
  }
  extra_env_.clear();
}

// The session log's folder on a file system that is full from the start or
// fills up during the run: the terminal is told why once, and the lines
// from there on (the exit's line among them) reach it.
TEST_F(Ending, ASessionLogOnAFullDiskGivesTheOutputBack) {
  const std::string logs = path("logs");
  fs::create_directory(logs);
  if (!small_fs::mount_at(logs, 64 * 1024)) GTEST_SKIP() << "no mount namespace here";
  struct Unmount {
    std::string dir;
    ~Unmount() { small_fs::unmount(dir); }
  } unmount{logs};
  // The state's line, then (for a log that fills up) a line a field for
  // loads of an empty slot, more than a page of the file system.
  std::string script = "wait 20\nsavestate 2\n";
  for (int i = 0; i < 100; ++i) script += "loadstate 5\nwait 1\n";
  write(path("s.txt"), script);
  struct Case {
    long long room;  // bytes left, in whole pages of the file system
    bool stdout_on_terminal;
  };
  for (const Case& c : {Case{0, false}, Case{0, true}, Case{4096, true}}) {
    SCOPED_TRACE("room " + std::to_string(c.room) + (c.stdout_on_terminal ? ", stdout on the terminal" : ""));
    for (const auto& e : fs::directory_iterator(logs)) fs::remove(e.path());
    ASSERT_LE(small_fs::fill_leaving(logs, c.room), c.room);
    clear_saves();
    const PtyRun r = run_on_terminal(HOST_TEST_EXE, {"--config", "t.ini", "--script", "s.txt", "--exit-at-frame",
                                                      "200", "a.sfc"},
                                     dir_, c.stdout_on_terminal);
    EXPECT_EQ(r.status, 0) << r.tty;
    const std::string why =
        "[quillon] the session log cannot be written (No space left on device): the output stays on the terminal "
        "from here on\n";
    const size_t at = r.tty.find(why);
    ASSERT_NE(at, std::string::npos) << r.tty;
    EXPECT_EQ(r.tty.find(why, at + 1), std::string::npos) << "said once\n" << r.tty;
    EXPECT_NE(r.tty.find("exit: ", at), std::string::npos) << r.tty;
    if (c.stdout_on_terminal) {
      EXPECT_NE(r.tty.find("*** Slot 6 is empty", at), std::string::npos) << r.tty;
    }
    // The log holds what came before the line: nothing on a full disk, the
    // room it had on one that filled up.
    uintmax_t logged = 0;
    for (const auto& e : fs::directory_iterator(logs))
      if (e.path().filename() != "filler") logged += fs::file_size(e.path());
    EXPECT_EQ(logged, (uintmax_t)c.room) << r.tty;
    EXPECT_GT(count(kPrograms[0]), 0);
  }
}

}  // namespace
