// An installed copy as an ordinary user meets it: the programs in a folder
// the user cannot write, started from an empty folder of the user's with
// TMPDIR naming another. The usage, a refused command line and a plain run
// leave no stray file or empty folder behind. As root the child drops to
// uid 65534 (setpriv); as an ordinary user a mode-555 folder does the same.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/host/loop/entry_test_util.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kUser = 65534;

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

class InstalledCopy : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    root_ = geteuid() == 0;
    // The user must reach the folders below the test's own.
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    for (const char* exe : {HOST_TEST_EXE, VORNHOLLOW_EXE}) {
      fs::create_directories(path("inst"));
      fs::copy_file(exe, path("inst/" + fs::path(exe).filename().string()));
    }
    for (const char* own : {"work", "tmp", "home"}) {
      ASSERT_EQ(mkdir(path(own).c_str(), 0700), 0);
      if (root_) {
        ASSERT_EQ(chown(path(own).c_str(), kUser, kUser), 0);
      }
    }
    ASSERT_EQ(chmod(path("inst").c_str(), root_ ? 0755 : 0555), 0);
  }
  void TearDown() override {
    chmod(path("inst").c_str(), 0755);
    HostTempDir::TearDown();
  }
  std::string installed(const char* exe) const { return path("inst/" + fs::path(exe).filename().string()); }
  // The installed program run by the user in "work", stdout and stderr kept
  // in the test's own folder (never in the folders checked).
  ChildResult run_as_user(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<std::string> full = args;
    std::string program = exe;
    if (root_) {
      full = {"--reuid=65534", "--regid=65534", "--clear-groups", exe};
      full.insert(full.end(), args.begin(), args.end());
      program = "/usr/bin/setpriv";
    }
    const std::string out_path = path("child.out"), err_path = path("child.err");
    const pid_t pid = fork();
    if (pid == 0) {
      child_prepare(path("work"), {{"APPIMAGE", nullptr},
                                   {"TMPDIR", path("tmp").c_str()},
                                   {"TEMP", nullptr},
                                   {"HOME", path("home").c_str()},
                                   {"XDG_STATE_HOME", nullptr},
                                   {"XDG_DATA_HOME", nullptr},
                                   {"QUILLON_NO_LAUNCHER", "1"}});
      if (!freopen(out_path.c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr)) _exit(121);
      child_exec(program, full);
    }
    ChildResult r;
    int st = 0;
    bool ended = false;
    for (int waited = 0; waited <= 60000 && !ended; waited += 10) {
      ended = waitpid(pid, &st, WNOHANG) == pid;
      if (!ended) usleep(10000);
    }
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
    } else {
      r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    r.out = read(out_path);
    r.err = read(err_path);
    return r;
  }
  bool root_ = false;
};

// The usage, and a command line that is refused, are answers: nothing is
// written and no folder is made, in the working folder or in TMPDIR.
TEST_F(InstalledCopy, TheCommandLineAloneLeavesEveryFolderEmpty) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* text;
  } cases[] = {
      {{"--help"}, 0, "usage: "},
      {{"--version"}, 2, "unknown option: --version\n\nusage: "},
      {{"--no-such-option"}, 2, "unknown option: --no-such-option\n\nusage: "},
      {{"--config"}, 2, "--config requires a path"},
      {{"--launcher", "--no-launcher"}, 2, "--launcher and --no-launcher are mutually exclusive"},
      {{"a.sfc", "b.sfc"}, 2, "unexpected argument: b.sfc"},
  };
  for (const char* exe : {HOST_TEST_EXE, VORNHOLLOW_EXE}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(exe) + " " + c.args[0]);
      const ChildResult r = run_as_user(installed(exe), c.args);
      EXPECT_EQ(r.status, c.status) << r.out << r.err;
      EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << r.out << r.err;
      EXPECT_EQ(names_in(path("work")), std::set<std::string>{}) << r.err;
      EXPECT_EQ(names_in(path("tmp")), std::set<std::string>{}) << r.err;
      EXPECT_EQ(names_in(path("inst")).size(), 2u);
    }
  }
}

// A run that records no replay makes no replay folder: neither the
// temporary folder's "Quillon/logs" nor one in the working folder.
TEST_F(InstalledCopy, APlainRunLeavesNoEmptyFolder) {
  write(path("work/t.ini"), entry_test_config());
  if (root_) {
    ASSERT_EQ(chown(path("work/t.ini").c_str(), kUser, kUser), 0);
  }
  const ChildResult r =
      run_as_user(installed(HOST_TEST_EXE), {"--config", "t.ini", "--capture-wav", "a.wav", "--capture-size",
                                             "256x224", "--exit-at-frame", "3", ENTRY_CAPTURE_IMAGE});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(names_in(path("tmp")), std::set<std::string>{}) << r.err;
  EXPECT_FALSE(exists(path("work/Quillon"))) << r.err;
  EXPECT_FALSE(exists(path("work/logs"))) << r.err;
}

}  // namespace
