// The save hotkey with stdout on a pipe whose reader has gone: Shift+F1,
// pressed as a user's keyboard would on a screen of its own, writes slot 1
// although its "*** Saving slot 1" line cannot be written, and SIGTERM then
// ends the run with the battery save, status 0. Both programs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/gpu/x_windows.h"
#include "tests/gpu/xvfb_server.h"
#include "tests/host/loop/entry_test_util.h"

namespace {

// Runs each program in a child on a private Xvfb screen, with stdout on the dead pipe and stderr
// in a file. The parent waits for a window and the script's dump, presses the keys, waits for the
// slot file, then stops the child and checks its status and both saves.
class ClosedOutputKey : public HostTempDir {};

TEST_F(ClosedOutputKey, TheSaveHotkeyWritesItsSlot) {
  XvfbServer x;
  std::string why;
  ASSERT_TRUE(x.start("640x480x24", &why)) << why;
  write(path("t.ini"), std::string(entry_test_config()) + "[Graphics]\nOutputMethod = SDL\n");
  write(path("a.sfc"), read(FIELD_COUNT_IMAGE));
  // The dump file tells the parent that the script is running; the long wait keeps the game going
  // until SIGTERM.
  write(path("s.txt"), "dump go\nwait 2000000000\n");
  mkdir(path("dumps").c_str(), 0755);
  struct Program {
    const char* exe;
    const char* saves;
  } programs[] = {{HOST_TEST_EXE, "saves/a"}, {VORNHOLLOW_EXE, "saves"}};
  for (const Program& p : programs) {
    SCOPED_TRACE(p.exe);
    std::error_code ec;
    std::filesystem::remove_all(path("saves"), ec);
    // A dump left by the first program would end the wait for the second too early.
    unlink(path("dumps/go.fb.bgrx").c_str());
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Closed before fork, so neither process holds a read end when the child starts to write.
    close(fds[0]);
    const pid_t pid = fork();
    if (pid == 0) {
      child_prepare(dir_, {{"QUILLON_DUMP_DIR", "dumps"},
                           {"SDL_VIDEODRIVER", "x11"},
                           {"DISPLAY", x.display().c_str()},
                           {"QUILLON_NO_LAUNCHER", "1"}});
      if (!freopen(path("child.err").c_str(), "w", stderr)) _exit(121);
      dup2(fds[1], 1);
      close(fds[1]);
      child_exec(p.exe, {"--config", "t.ini", "--script", "s.txt", "a.sfc"});
    }
    close(fds[1]);
    unsigned long window = 0;
    for (int i = 0; i < 3000 && !(exists(path("dumps/go.fb.bgrx")) && window); ++i) {
      const std::vector<XWindowSeen> seen = x_named_windows(x.display());
      if (!seen.empty()) window = seen[0].id;
      usleep(10000);
    }
    bool saved = false;
    if (window) {
      usleep(300000);
      EXPECT_TRUE(x_press_key_with(x.display(), window, "Shift_L", "F1"));
      // Polls 1000 times at 10 ms, about 10 seconds; slot 1 is stored as save0.sav.
      for (int i = 0; i < 1000 && !(saved = exists(path(std::string(p.saves) + "/save0.sav"))); ++i) usleep(10000);
    }
    // The child is stopped and waited for before the ASSERTs below, which return at once and would
    // otherwise leave it running.
    kill(pid, SIGTERM);
    const int st = child_wait(pid, 30000);
    const std::string err = read(path("child.err"));
    ASSERT_NE(window, 0u) << err;
    EXPECT_TRUE(saved) << err;
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << (WIFSIGNALED(st) ? WTERMSIG(st) : 0) << "\n" << err;
    EXPECT_EQ(WEXITSTATUS(st), 0) << err;
    EXPECT_GT(read(path(std::string(p.saves) + "/save0.sav")).size(), 40u);
    EXPECT_EQ(read(path(std::string(p.saves) + "/save.srm")).size(), 2048u) << err;
  }
}

}  // namespace
