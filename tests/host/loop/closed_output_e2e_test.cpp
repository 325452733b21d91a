// Both programs with stdout, then stderr, on a pipe whose reader has gone
// (`| head` that has ended): nothing they print may end them or cost a
// save. On an image whose battery RAM counts its fields, the battery save
// of an --exit-at-frame end, of SIGTERM, the state a script asks for and the
// autosave at exit (the same slot save as the save hotkey) all land, with
// the status of a run on files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/loop/entry_test_util.h"

namespace {

class ClosedOutput : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    write(path("t.ini"), std::string(entry_test_config()) + "[General]\nAutosave = 1\n");
    write(path("a.sfc"), read(FIELD_COUNT_IMAGE));
    fs_mkdir(path("dumps"));
  }
  static void fs_mkdir(const std::string& p) { mkdir(p.c_str(), 0755); }

  // exe with args; dead_fd (1 or 2, 0 none) writes into a pipe that has no
  // reader, the other stream to a file. With stop_on set the run is stopped
  // by that signal once the script's "dump go" has run.
  // With terminal set, the other stream is a terminal (a pseudo-terminal
  // whose output is drained), so the session log takes that one.
  int run(const char* exe, const char* driver, const std::vector<std::string>& args, int dead_fd, int stop_on = 0,
          bool terminal = false) {
    int fds[2];
    if (pipe(fds) != 0) return -2;
    close(fds[0]);  // the reader is gone before anything is written
    int master = -1, slave = -1;
    if (terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -2;
    unlink(path("dumps/go.fb.bgrx").c_str());
    const pid_t pid = fork();
    if (pid == 0) {
      child_prepare(dir_, {{"QUILLON_DUMP_DIR", "dumps"}, {"SDL_VIDEODRIVER", driver}, {"QUILLON_LOG_CONSOLE", nullptr}});
      if (!freopen(path("child.out").c_str(), "w", stdout) || !freopen(path("child.err").c_str(), "w", stderr))
        _exit(121);
      if (terminal) {
        dup2(slave, 3 - dead_fd);
        close(slave);
        close(master);
      }
      if (dead_fd) dup2(fds[1], dead_fd);
      close(fds[1]);
      child_exec(exe, args);
    }
    close(fds[1]);
    if (terminal) close(slave);
    // The terminal's output is read away as it comes, so the child never
    // blocks on a full terminal.
    const auto drain = [master] {
      char buf[4096];
      struct pollfd p = {master, POLLIN, 0};
      while (master >= 0 && poll(&p, 1, 0) > 0 && ::read(master, buf, sizeof buf) > 0) {
      }
    };
    if (stop_on) {
      for (int i = 0; i < 3000 && !exists(path("dumps/go.fb.bgrx")); ++i, drain()) usleep(10000);
      usleep(200000);
      kill(pid, stop_on);
    }
    int st = 0;
    for (int waited = 0; waitpid(pid, &st, WNOHANG) != pid; waited += 10, drain()) {
      if (waited > 60000) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        if (master >= 0) close(master);
        return -1;
      }
      usleep(10000);
    }
    drain();
    if (master >= 0) close(master);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  // The field count of the battery save the title's folder holds.
  int count(const std::string& folder) {
    const std::string srm = read(path(folder + "/save.srm"));
    return srm.size() < 2 ? -1 : (uint8_t)srm[0] | (uint8_t)srm[1] << 8;
  }
  void clear_saves() {
    std::error_code ec;
    std::filesystem::remove_all(path("saves"), ec);
  }
};

struct Program {
  const char* exe;
  const char* driver;  // the title's own presenter wants a GL context
  const char* saves;   // the image's save folder
};

TEST_F(ClosedOutput, NoSaveIsLost) {
  const Program programs[] = {{HOST_TEST_EXE, "dummy", "saves/a"},
                               {VORNHOLLOW_EXE, "offscreen", "saves"}};
  write(path("s.txt"), "wait 20\nsavestate 2\n");
  const std::vector<std::string> at_frame = {"--config", "t.ini", "--script", "s.txt", "--exit-at-frame", "60",
                                             "a.sfc"};
  for (const Program& p : programs) {
    SCOPED_TRACE(p.exe);
    // On files: the counts and slots the dead pipes must match.
    clear_saves();
    ASSERT_EQ(run(p.exe, p.driver, at_frame, 0), 0) << read(path("child.err"));
    const int fields = count(p.saves);
    ASSERT_GT(fields, 0) << read(path("child.err"));
    ASSERT_TRUE(exists(path(std::string(p.saves) + "/save2.sav"))) << read(path("child.out"));
    ASSERT_TRUE(exists(path(std::string(p.saves) + "/save0.sav")));
    for (const int dead : {1, 2}) {
      SCOPED_TRACE(dead == 1 ? "stdout" : "stderr");
      clear_saves();
      EXPECT_EQ(run(p.exe, p.driver, at_frame, dead), 0) << read(path("child.out")) << read(path("child.err"));
      EXPECT_EQ(count(p.saves), fields);
      EXPECT_GT(read(path(std::string(p.saves) + "/save2.sav")).size(), 40u);  // the script's state
      EXPECT_GT(read(path(std::string(p.saves) + "/save0.sav")).size(), 40u);  // the autosave
      // Told to stop: the battery save of the fields run so far.
      clear_saves();
      write(path("s.txt"), "dump go\nwait 2000000000\n");
      EXPECT_EQ(run(p.exe, p.driver, {"--config", "t.ini", "--script", "s.txt", "a.sfc"}, dead, SIGTERM), 0)
          << read(path("child.out")) << read(path("child.err"));
      EXPECT_GT(count(p.saves), 0);
      write(path("s.txt"), "wait 20\nsavestate 2\n");
    }
  }
}

// `program | head` from a terminal: stderr on the terminal goes to the
// session log, and once stdout's reader has gone its lines go there too (the
// line that met the break is lost with it): the slot lines of the script's
// state and of the autosave, which come after the script's start line.
TEST_F(ClosedOutput, TheSessionLogKeepsTheLinesOfABrokenStdout) {
  const Program programs[] = {{HOST_TEST_EXE, "dummy", "saves/a"}, {VORNHOLLOW_EXE, "offscreen", "saves"}};
  write(path("s.txt"), "wait 20\nsavestate 2\n");
  for (const Program& p : programs) {
    SCOPED_TRACE(p.exe);
    clear_saves();
    std::error_code ec;
    std::filesystem::remove_all(path("logs"), ec);
    EXPECT_EQ(run(p.exe, p.driver, {"--config", "t.ini", "--script", "s.txt", "--exit-at-frame", "60", "a.sfc"}, 1, 0,
                  true),
              0);
    EXPECT_GT(count(p.saves), 0);
    std::string log;
    if (exists(path("logs")))
      for (const auto& e : std::filesystem::directory_iterator(path("logs"))) log += read(e.path().string());
    EXPECT_NE(log.find("*** Saving slot 3: "), std::string::npos) << log;
    EXPECT_NE(log.find("*** Saving slot 1: "), std::string::npos) << log;
  }
}

}  // namespace
