#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/base/session_log.h"
#include "tests/host/host_test_util.h"

namespace {

using SessionLog = HostTempDir;

enum class Sink { Pty, Pipe, File };

struct ChildRun {
  std::string out, err;  // what reached the original stdout and stderr
  std::vector<std::string> logs;
};

std::vector<std::string> logs_in(const std::string& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
    if (e.path().filename().string().rfind("session-", 0) == 0) found.push_back(e.path().string());
  return found;
}

std::string drain(int fd) {
  std::string s;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    s.append(buf, (size_t)n);
  }
  return s;
}

// The user the child runs as (0: the test's own). A user whose home in the
// user database is not its own reaches the last fallback with HOME unset.
uid_t g_child_uid = 0;

// Whether uid's home in the user database is no folder of that user's, so
// a child of that uid with HOME unset or relative has no home to log in.
bool home_unusable_for(uid_t uid) {
  const struct passwd* pw = getpwuid(uid);
  struct stat st;
  return !pw || !pw->pw_dir || stat(pw->pw_dir, &st) != 0 || st.st_uid != uid;
}

// The user a child with HOME unset has no home for: the test's own when its
// home is not its own, else (as root) uid 65534 when that one's is not;
// false when neither.
bool child_without_home(uid_t* uid) {
  if (home_unusable_for(geteuid())) {
    *uid = 0;
    return true;
  }
  if (geteuid() == 0 && home_unusable_for(65534)) {
    *uid = 65534;
    return true;
  }
  return false;
}

// A child with stdout and stderr on the given sinks opens the session log and
// prints one line on each stream (after a write to the log failed with
// failure, when one is given).
ChildRun run_child(const std::string& dir, Sink out, Sink err, const std::vector<std::pair<std::string, std::string>>& env,
                   int failure = 0) {
  int fds[2][2];  // [stream][read end, write end]
  Sink sinks[2] = {out, err};
  std::string files[2] = {dir + "/out.txt", dir + "/err.txt"};
  for (int i = 0; i < 2; ++i) {
    if (sinks[i] == Sink::Pty) {
      int master, slave;
      EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
      fds[i][0] = master;
      fds[i][1] = slave;
    } else if (sinks[i] == Sink::Pipe) {
      EXPECT_EQ(pipe(fds[i]), 0);
    } else {
      fds[i][0] = -1;
      fds[i][1] = open(files[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
  }
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    alarm(20);  // a hung child fails the test instead of stalling it
    for (auto& e : env) {
      if (e.second.empty())
        unsetenv(e.first.c_str());
      else
        setenv(e.first.c_str(), e.second.c_str(), 1);
    }
    if (g_child_uid && (setgroups(0, nullptr) != 0 || setgid(g_child_uid) != 0 || setuid(g_child_uid) != 0)) _exit(120);
    dup2(fds[0][1], 1);
    dup2(fds[1][1], 2);
    for (auto& f : fds) {
      if (f[0] >= 0) close(f[0]);
      close(f[1]);
    }
    session_log_open("quillon", nullptr);
    if (failure) session_log_write_failed(failure);
    printf("hello-out\n");
    fprintf(stderr, "hello-err\n");
    _exit(0);
  }
  for (auto& f : fds) close(f[1]);
  ChildRun r;
  std::string* dest[2] = {&r.out, &r.err};
  for (int i = 0; i < 2; ++i)
    if (fds[i][0] >= 0) {
      *dest[i] = drain(fds[i][0]);
      close(fds[i][0]);
    }
  int status;
  waitpid(pid, &status, 0);
  for (int i = 0; i < 2; ++i)
    if (sinks[i] == Sink::File) *dest[i] = HostTempDir::read(files[i]);
  r.logs = logs_in(dir);
  return r;
}

const std::vector<std::pair<std::string, std::string>> kQuiet = {
    {"QUILLON_LOG_CONSOLE", ""}, {"XDG_STATE_HOME", ""}};

TEST_F(SessionLog, TerminalGoesToTheLogBesideTheExecutable) {
  ChildRun r = run_child(dir_, Sink::Pty, Sink::Pty, kQuiet);
  ASSERT_EQ(r.logs.size(), 1u);
  EXPECT_EQ(r.logs[0].rfind(dir_ + "/logs/session-", 0), 0u);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "[quillon] logging to " + r.logs[0] + "\r\n");
  std::string log = read(r.logs[0]);
  EXPECT_NE(log.find("[quillon] session pid="), std::string::npos);
  EXPECT_NE(log.find("; console=off\n"), std::string::npos);
  EXPECT_NE(log.find("hello-out\n"), std::string::npos);
  EXPECT_NE(log.find("hello-err\n"), std::string::npos);
}

// Any failure of the log's file (a pulled stick's ENOTCONN among them)
// gives the output back to the terminal with one line; a broken pipe, which
// is no fault of the log, leaves it.
TEST_F(SessionLog, AnyWriteFailureOfTheLogGivesTheOutputBack) {
  struct Case {
    int err;
    bool back;
  };
  for (const Case& c : {Case{ENOTCONN, true}, Case{EROFS, true}, Case{ENOSPC, true}, Case{EPIPE, false}}) {
    SCOPED_TRACE(std::strerror(c.err));
    std::filesystem::remove_all(dir_ + "/logs");
    ChildRun r = run_child(dir_, Sink::Pty, Sink::Pty, kQuiet, c.err);
    ASSERT_EQ(r.logs.size(), 1u);
    const std::string line = std::string("[quillon] the session log cannot be written (") + std::strerror(c.err) +
                             "): the output stays on the terminal from here on\r\n";
    EXPECT_EQ(r.err.find(line) != std::string::npos, c.back) << r.err;
    EXPECT_EQ(r.err.find("hello-err") != std::string::npos, c.back) << r.err;
    EXPECT_EQ(read(r.logs[0]).find("hello-err") != std::string::npos, !c.back);
  }
}

TEST_F(SessionLog, OnlyTheTerminalStreamIsRedirected) {
  // stdout piped, stderr on a terminal: only stderr goes to the log.
  ChildRun a = run_child(dir_, Sink::Pipe, Sink::Pty, kQuiet);
  ASSERT_EQ(a.logs.size(), 1u);
  EXPECT_EQ(a.out, "hello-out\n");
  EXPECT_EQ(a.err, "[quillon] logging to " + a.logs[0] + "\r\n");
  EXPECT_NE(read(a.logs[0]).find("hello-err\n"), std::string::npos);
  std::filesystem::remove_all(dir_ + "/logs");

  // stderr to a file, stdout on a terminal: only stdout goes to the log.
  ChildRun b = run_child(dir_, Sink::Pty, Sink::File, kQuiet);
  ASSERT_EQ(b.logs.size(), 1u);
  EXPECT_EQ(b.out, "");
  EXPECT_NE(b.err.find("hello-err\n"), std::string::npos);
  EXPECT_NE(b.err.find("; console=off\n"), std::string::npos);
  EXPECT_EQ(read(b.logs[0]), "hello-out\n");
}

TEST_F(SessionLog, PipesAndConsoleStayPut) {
  ChildRun a = run_child(dir_, Sink::Pipe, Sink::Pipe, kQuiet);
  EXPECT_TRUE(a.logs.empty());
  EXPECT_EQ(a.out, "hello-out\n");
  EXPECT_NE(a.err.find("; console=off\nhello-err\n"), std::string::npos);

  auto env = kQuiet;
  env[0].second = "1";
  ChildRun b = run_child(dir_, Sink::Pty, Sink::Pty, env);
  EXPECT_TRUE(b.logs.empty());
  EXPECT_NE(b.err.find("; console=enabled\r\n"), std::string::npos);

  env[0].second = "0";  // does not force the console on
  ChildRun c = run_child(dir_, Sink::Pty, Sink::Pty, env);
  EXPECT_EQ(c.logs.size(), 1u);
  // The switch takes config.ini's words; another text is named at the
  // terminal and leaves the console off.
  for (const char* off : {"off", "false", "maybe"}) {
    SCOPED_TRACE(off);
    for (auto& l : c.logs) std::filesystem::remove(l);
    env[0].second = off;
    c = run_child(dir_, Sink::Pty, Sink::Pty, env);
    EXPECT_EQ(c.logs.size(), 1u);
    EXPECT_EQ(c.err.find("Can't parse") != std::string::npos, std::string(off) == "maybe") << c.err;
  }

  // logging.ini beside the executable turns it on too.
  for (auto& l : c.logs) std::filesystem::remove(l);
  write(path("logging.ini"), "# comment\n  Console = 1\n");
  ChildRun d = run_child(dir_, Sink::Pty, Sink::Pty, kQuiet);
  EXPECT_TRUE(d.logs.empty());
  EXPECT_NE(d.err.find("; console=enabled"), std::string::npos);
}

TEST_F(SessionLog, FallsBackToHomeWhenTheExecutableDirectoryFails) {
  write(path("notadir"), "x");
  auto env = kQuiet;
  env.push_back({"APPIMAGE", dir_ + "/notadir/game.AppImage"});
  env.push_back({"HOME", dir_ + "/home"});
  ChildRun r = run_child(dir_, Sink::Pty, Sink::Pty, env);
  ASSERT_EQ(r.logs.size(), 1u);
  EXPECT_EQ(r.logs[0].rfind(dir_ + "/home/.local/state/quillon/logs/session-", 0), 0u) << r.logs[0];
}

// A relative XDG_STATE_HOME or HOME is ignored as unset: read in a shared
// folder it would put the log there for all to read. Every folder made for
// the log is the user's alone.
TEST_F(SessionLog, RelativeStateHomeAndHomeAreIgnoredAndTheLogFolderIsPrivate) {
  uid_t homeless = 0;
  if (!child_without_home(&homeless)) GTEST_SKIP() << "every user here has a home of its own to log in";
  write(path("notadir"), "x");
  std::filesystem::create_directory(path("tmp"));
  const std::string own = "quillon-" + std::to_string((unsigned long)(homeless ? homeless : geteuid()));
  const struct {
    std::string home, want;
    std::vector<std::string> made;  // the folders made for the log, each mode 0700
    uid_t uid;
  } cases[] = {
      {dir_ + "/home", dir_ + "/home/.local/state/quillon/logs/session-",
       {"home", "home/.local", "home/.local/state", "home/.local/state/quillon", "home/.local/state/quillon/logs"},
       0},
      // A relative HOME, and no home of the user's in the user database.
      {"home", path("tmp/" + own + "/session-"), {"tmp/" + own}, homeless},
  };
  if (homeless) {
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(chown(path("tmp").c_str(), homeless, homeless), 0);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home);
    g_child_uid = c.uid;
    const ChildRun r = run_child(dir_, Sink::Pty, Sink::Pty,
                                 {{"QUILLON_LOG_CONSOLE", ""},
                                  {"XDG_STATE_HOME", "state"},
                                  {"HOME", c.home},
                                  {"TMPDIR", path("tmp")},
                                  {"APPIMAGE", dir_ + "/notadir/game.AppImage"}});
    ASSERT_EQ(r.logs.size(), 1u);
    EXPECT_EQ(r.logs[0].rfind(c.want, 0), 0u) << r.logs[0];
    EXPECT_FALSE(exists(path("state"))) << "a log folder in the current folder";
    for (const std::string& m : c.made) {
      struct stat st;
      ASSERT_EQ(stat(path(m).c_str(), &st), 0) << m;
      EXPECT_EQ(st.st_mode & 0777, 0700u) << m;
    }
    std::filesystem::remove(r.logs[0]);
  }
  g_child_uid = 0;
}

// The last fallback, in the temporary folder every user shares, is a folder
// of this user's own: its name carries the uid and only the user may enter
// it. One that is a link, belongs to another user or is open to others is
// refused, and the output then stays where it was.
TEST_F(SessionLog, TheTemporaryFolderFallbackIsAFolderOfTheUsersOwn) {
  // HOME unset, and no home of the user's in the user database.
  uid_t homeless = 0;
  if (!child_without_home(&homeless)) GTEST_SKIP() << "every user here has a home of its own to log in";
  write(path("notadir"), "x");
  const uid_t child = homeless ? homeless : geteuid();
  const std::string own = "quillon-" + std::to_string((unsigned long)child);
  auto env = kQuiet;
  env.push_back({"APPIMAGE", dir_ + "/notadir/game.AppImage"});
  env.push_back({"HOME", ""});
  for (const char* t : {"tmp", "linked", "open", "theirs", "elsewhere"}) std::filesystem::create_directory(path(t));
  if (homeless) {
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    for (const char* t : {"tmp", "linked", "open", "theirs", "elsewhere"})
      ASSERT_EQ(chown(path(t).c_str(), homeless, homeless), 0);
  }
  g_child_uid = homeless;
  env.push_back({"TMPDIR", path("tmp")});
  ChildRun r = run_child(dir_, Sink::Pty, Sink::Pty, env);
  ASSERT_EQ(r.logs.size(), 1u);
  EXPECT_EQ(r.logs[0].rfind(path("tmp/" + own + "/session-"), 0), 0u) << r.logs[0];
  struct stat st;
  ASSERT_EQ(stat(path("tmp/" + own).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::filesystem::remove(r.logs[0]);

  ASSERT_EQ(symlink(path("elsewhere").c_str(), path("linked/" + own).c_str()), 0);
  ASSERT_EQ(mkdir(path("open/" + own).c_str(), 0777), 0);
  ASSERT_EQ(chmod(path("open/" + own).c_str(), 0777), 0);
  std::vector<std::string> refused = {"linked", "open"};
  if (geteuid() == 0) {
    // Another user's: uid 65534's for root's child, else root's.
    const uid_t other = child == 65534 ? 0 : 65534;
    ASSERT_EQ(mkdir(path("theirs/" + own).c_str(), 0700), 0);
    ASSERT_EQ(chown(path("theirs/" + own).c_str(), other, other), 0);
    refused.push_back("theirs");
  }
  for (const std::string& t : refused) {
    SCOPED_TRACE(t);
    env.back().second = path(t);
    const ChildRun c = run_child(dir_, Sink::Pty, Sink::Pty, env);
    EXPECT_TRUE(c.logs.empty()) << c.logs[0];
    EXPECT_NE(c.err.find("hello-err"), std::string::npos) << "the output stayed on the terminal";
  }
  g_child_uid = 0;
  EXPECT_TRUE(std::filesystem::is_empty(path("elsewhere")));
}

TEST_F(SessionLog, PrunesOldLogsOfDeadProcessesOnly) {
  std::string logs = dir_ + "/logs";
  std::filesystem::create_directories(logs);
  std::string live = "session-20200101-000000-" + std::to_string((long)getpid()) + ".log";
  const std::string names[] = {"session-20200101-000000-2147483646.log",  // old, dead: deleted
                               live,                                       // old, alive: kept
                               "session-notes.log",                        // not a session name
                               "session-2020010x-000000-2147483646.log",  // not digits
                               "session-20200101-000000-2147483645.log"};  // dead but recent
  for (const auto& n : names) write(logs + "/" + n, "x");
  struct utimbuf old = {time(nullptr) - 10 * 86400, time(nullptr) - 10 * 86400};
  for (int i = 0; i < 4; ++i) utime((logs + "/" + names[i]).c_str(), &old);
  char path_buf[1400];
  int fd = session_log_create_file(logs.c_str(), path_buf, sizeof path_buf);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_FALSE(exists(logs + "/" + names[0]));
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(exists(logs + "/" + names[i])) << names[i];
  EXPECT_TRUE(exists(path_buf));
  // Too small a buffer for the name fails.
  char small[16];
  EXPECT_EQ(session_log_create_file(logs.c_str(), small, sizeof small), -1);
}

}  // namespace
