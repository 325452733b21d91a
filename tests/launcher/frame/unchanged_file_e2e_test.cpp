// A settings file nobody changed keeps its bytes: quitting host-test's and
// vornhollow's launchers, and host-test's PLAY, with nothing changed, over a
// file of two lines, one with both dead-zone keys (the launcher's older one
// and the game's) and one with values the game cannot use; and Alt+Return
// twice in either game over the file a first start wrote; a settings path
// that is a device, a FIFO, a link to nothing, a missing file or a file the
// user may not write is neither replaced nor made, and a FIFO blocks no
// start, which SIGTERM or SIGINT ends at any point. On a private Xvfb screen
// as an ordinary start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/gpu/gl_fixture.h"
#include "tests/gpu/x_windows.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/launcher/host_copy.h"

// Last: Xlib's macros (None, Bool) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

class UnchangedFileE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    host_test_ = host_copy_in(HOST_TEST_EXE, path("game"));
    vornhollow_ = host_copy_in(VORNHOLLOW_EXE, path("game"));
  }
  ChildResult run(const std::string& exe, const std::vector<std::string>& args, const std::string& script) {
    return run_child(exe, args, dir_,
                     {{"SDL_VIDEODRIVER", nullptr},
                      {"QUILLON_NO_LAUNCHER", nullptr},
                      {"SDL_VIDEO_DRIVER", "x11"},
                      {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
                      {"ASAN_OPTIONS", "detect_leaks=0"},
                      {"KVT_SCRIPT", script.c_str()},
                      {"KVT_SMOKE_FRAMES", "0"},
                      {"QUILLON_RUN_FRAMES", "20"},
                      {"QUILLON_WINDOW_HIDDEN", "1"}});
  }
  std::string host_test_, vornhollow_;
};

// Both launchers' quit and host-test's PLAY, each with nothing changed.
const struct {
  const char* what;
  bool vornhollow;
  const char* script;
} kRuns[] = {{"host-test, quit", false, "wait:3;quit"},
             {"host-test, PLAY", false, "wait:3;play"},
             {"vornhollow, quit", true, "wait:3;quit"}};

TEST_F(UnchangedFileE2E, QuitAndPlayWithNothingChangedKeepTheFilesBytes) {
  const std::string files[] = {
      "[Sound]\nEnableAudio = 0\n",
      "[Sound]\nEnableAudio = 0\n[GamepadMap]\nDeadzone = 25\n[Controller]\nDeadzoneP1 = 60\n",
      "# mine\n[Graphics]\nWindowScale = 9\n[Sound]\nEnableAudio = 0\nAudioFreq = 96000\n[General]\nRunAhead = 9\n"
      "[KeyMap]\nReset = Ctlr+F7\n",
      // The game ignores the line with a NUL byte; the launcher, reading
      // through the game's reader, does too, so nothing is handed back.
      std::string("[Sound]\nEnableAudio = 0\nVolume = 4\0" "0\n", 37),
  };
  for (const std::string& text : files) {
    for (const auto& r : kRuns) {
      SCOPED_TRACE(std::string(r.what) + " over " + text);
      write(path("c.ini"), text);
      std::vector<std::string> args = {"--config", "c.ini", "--launcher"};
      if (!r.vornhollow) args.push_back(ENTRY_CAPTURE_IMAGE);
      const ChildResult result = run(r.vornhollow ? vornhollow_ : host_test_, args, r.script);
      EXPECT_EQ(result.status, 0) << result.out << result.err;
      EXPECT_EQ(read(path("c.ini")), text);
      // A NUL byte is named once, by the start's reading.
      if (text.find('\0') != std::string::npos) {
        int told = 0;
        for (size_t at = result.err.find("NUL byte in the line"); at != std::string::npos;
             at = result.err.find("NUL byte in the line", at + 1))
          ++told;
        EXPECT_EQ(told, 1) << result.err;
      }
    }
  }
}

// The game's window: the first mapped top-level window with a name.
Window game_window(Display* d) {
  Window root = DefaultRootWindow(d), parent = 0, *kids = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (!XQueryTree(d, root, &root, &parent, &kids, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    char* name = nullptr;
    if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable && XFetchName(d, kids[i], &name) && name)
      found = kids[i];
    if (name) XFree(name);
  }
  if (kids) XFree(kids);
  return found;
}

// Presses and releases key, with modifier held when it is not 0.
void tap(Display* d, KeySym modifier, KeySym key) {
  if (modifier) XTestFakeKeyEvent(d, XKeysymToKeycode(d, modifier), True, 0);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), True, 0);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), False, 0);
  if (modifier) XTestFakeKeyEvent(d, XKeysymToKeycode(d, modifier), False, 0);
  XSync(d, False);
}

int markers(const std::string& out) {
  int n = 0;
  for (size_t at = out.find("New renderer = 1"); at != std::string::npos; at = out.find("New renderer = 1", at + 1)) ++n;
  return n;
}

bool wait_until(int timeout_ms, const std::function<bool()>& done) {
  for (int waited = 0; waited <= timeout_ms; waited += 20) {
    if (done()) return true;
    usleep(20000);
  }
  return false;
}

// Runs the game from the settings a first start wrote and presses
// Alt+Return presses times; each press is followed by the ToggleRenderer key,
// whose printed line says the press before it was handled. The game then
// quits as a closed window does (SIGTERM) and writes what changed.
void run_pressing(Display* d, const std::string& exe, const std::string& dir, int presses) {
  const std::string out = dir + "/alt.out", err = dir + "/alt.err";
  const pid_t pid = fork();
  if (pid == 0) {
    child_prepare(dir, {{"SDL_VIDEODRIVER", nullptr},
                        {"SDL_VIDEO_DRIVER", "x11"},
                        {"QUILLON_NO_LAUNCHER", nullptr},
                        {"QUILLON_RUN_FRAMES", "6000"},
                        {"ASAN_OPTIONS", "detect_leaks=0"}});
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(121);
    child_exec(exe, {ENTRY_CAPTURE_IMAGE});
  }
  ASSERT_GT(pid, 0);
  Window w = 0;
  EXPECT_TRUE(wait_until(60000, [&] { return (w = game_window(d)) != 0; })) << HostTempDir::read(err);
  // The focus is set again for each press: going fullscreen maps the window
  // anew.
  for (int press = 1; w && press <= presses; ++press) {
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    tap(d, XK_Alt_L, XK_Return);
    tap(d, 0, XK_r);
    EXPECT_TRUE(wait_until(60000, [&] { return markers(HostTempDir::read(out)) == press; }))
        << HostTempDir::read(out) << HostTempDir::read(err);
  }
  kill(pid, SIGTERM);
  int st = 0;
  EXPECT_TRUE(wait_until(60000, [&] { return waitpid(pid, &st, WNOHANG) == pid; }));
  if (!WIFEXITED(st)) {
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
  }
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st << HostTempDir::read(err);
}

// Alt+Return twice in either game over the config.ini its first start wrote
// (beside the AppImage path the test's children run as) changes no line;
// once, it changes the Fullscreen line alone.
TEST_F(UnchangedFileE2E, AltReturnTwiceChangesNoLine) {
  // A window may go while it is read or focused (the previous run's, SDL's
  // own helpers, a window mapped anew for fullscreen).
  const XQuietConnection x(nullptr);
  Display* d = x.get();
  ASSERT_NE(d, nullptr);
  for (const std::string& exe : {host_test_, vornhollow_}) {
    SCOPED_TRACE(exe);
    const std::string config = path("config.ini");
    std::remove(config.c_str());
    const ChildResult first = run_child(exe, {ENTRY_CAPTURE_IMAGE}, dir_,
                                        {{"QUILLON_RUN_FRAMES", "5"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const std::string written = read(config);
    const size_t windowed = written.find("\nFullscreen = 0\n");
    ASSERT_NE(windowed, std::string::npos) << written;
    run_pressing(d, exe, dir_, 2);
    EXPECT_EQ(read(config), written);
    run_pressing(d, exe, dir_, 1);
    std::string fullscreen = written;
    fullscreen[windowed + 14] = '1';
    EXPECT_EQ(read(config), fullscreen);
  }
}

// Each settings path that is no file to rewrite, named by --config, through
// both launchers' quit and host-test's PLAY with nothing changed: none is
// replaced or made, the FIFO does not block, and a read-only file (as an
// ordinary user; root may write it) is said when the launcher opens.
TEST_F(UnchangedFileE2E, SettingsPathsThatCannotBeWrittenAreLeftAsTheyAre) {
  const bool root = geteuid() == 0;
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  for (const std::string& exe : {host_test_, vornhollow_})
    std::filesystem::permissions(exe, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
  std::filesystem::permissions(path("game"), std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  const bool device = mknod(path("dev.ini").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (!device) std::printf("no character device: mknod is not permitted here\n");
  ASSERT_EQ(mkfifo(path("fifo.ini").c_str(), 0666), 0);
  ASSERT_EQ(symlink("nothing.ini", path("dangling.ini").c_str()), 0);
  const std::string read_only = "[Sound]\nEnableAudio = 0\n";
  write(path("ro.ini"), read_only);
  ASSERT_EQ(chmod(path("ro.ini").c_str(), 0444), 0);
  struct stat st;
  const auto type_of = [&](const std::string& p) { return lstat(p.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0u; };
  struct Kind {
    const char* file;
    bool ordinary_user;
    std::function<void()> check;
  };
  std::vector<Kind> kinds = {
      {"fifo.ini", false, [&] { EXPECT_EQ(type_of(path("fifo.ini")), (unsigned)S_IFIFO); }},
      {"dangling.ini", false,
       [&] {
         EXPECT_EQ(type_of(path("dangling.ini")), (unsigned)S_IFLNK);
         EXPECT_EQ(type_of(path("nothing.ini")), 0u);
       }},
      {"missing.ini", false, [&] { EXPECT_EQ(type_of(path("missing.ini")), 0u); }},
      {"ro.ini", true,
       [&] {
         EXPECT_EQ(read(path("ro.ini")), read_only);
         EXPECT_EQ(type_of(path("ro.ini")), (unsigned)S_IFREG);
         EXPECT_EQ(st.st_mode & 07777, 0444u);
       }},
  };
  if (device) kinds.push_back({"dev.ini", false, [&] { EXPECT_EQ(type_of(path("dev.ini")), (unsigned)S_IFCHR); }});
  for (const Kind& k : kinds) {
    for (const auto& r : kRuns) {
      SCOPED_TRACE(std::string(r.what) + " over " + k.file);
      const std::string exe = r.vornhollow ? vornhollow_ : host_test_;
      std::vector<std::string> args = {"--config", path(k.file), "--launcher"};
      if (!r.vornhollow) args.push_back(ENTRY_CAPTURE_IMAGE);
      const bool drop = k.ordinary_user && root;
      if (drop) args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", exe});
      const ChildResult result = run(drop ? "/usr/bin/setpriv" : exe, args, r.script);
      EXPECT_EQ(result.status, 0) << result.out << result.err;
      k.check();
      if (k.ordinary_user) {
        EXPECT_NE(result.err.find("Settings cannot be saved: " + path(k.file) +
                                  " cannot be written (the file is read-only)\n"),
                  std::string::npos)
            << result.err;
      }
    }
  }
  // A FIFO as the config.ini of the working folder, without --config.
  ASSERT_EQ(mkfifo(path("config.ini").c_str(), 0666), 0);
  const ChildResult beside = run(host_test_, {"--launcher", ENTRY_CAPTURE_IMAGE}, "wait:3;quit");
  EXPECT_EQ(beside.status, 0) << beside.out << beside.err;
  EXPECT_EQ(type_of(path("config.ini")), (unsigned)S_IFIFO);
}

// SIGTERM and SIGINT end a start at any point of it, with a FIFO named as
// the settings file and the launcher left open.
TEST_F(UnchangedFileE2E, SignalsEndAStartAtAnyPoint) {
  ASSERT_EQ(mkfifo(path("fifo.ini").c_str(), 0666), 0);
  for (const int sig : {SIGTERM, SIGINT}) {
    for (const int delay_ms : {20, 300, 1500, 4000}) {
      SCOPED_TRACE(std::to_string(sig) + " after " + std::to_string(delay_ms) + " ms");
      const pid_t pid = fork();
      if (pid == 0) {
        child_prepare(dir_, {{"SDL_VIDEODRIVER", nullptr},
                             {"QUILLON_NO_LAUNCHER", nullptr},
                             {"SDL_VIDEO_DRIVER", "x11"},
                             {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
                             {"ASAN_OPTIONS", "detect_leaks=0"},
                             {"QUILLON_WINDOW_HIDDEN", "1"}});
        if (!freopen(path("sig.out").c_str(), "w", stdout) || !freopen(path("sig.err").c_str(), "w", stderr))
          _exit(121);
        child_exec(host_test_, {"--config", path("fifo.ini"), "--launcher", ENTRY_CAPTURE_IMAGE});
      }
      ASSERT_GT(pid, 0);
      usleep((useconds_t)delay_ms * 1000);
      kill(pid, sig);
      int status = 0;
      const bool ended = wait_until(30000, [&] { return waitpid(pid, &status, WNOHANG) == pid; });
      if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
      EXPECT_TRUE(ended) << read(path("sig.err"));
      struct stat st;
      EXPECT_TRUE(lstat(path("fifo.ini").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    }
  }
}

}  // namespace
