// A settings file nobody changed keeps its bytes: quitting host-test's and
// vornhollow's launchers, and host-test's PLAY, with nothing changed, over a
// file of two lines, one with both dead-zone keys (the launcher's older one
// and the game's) and one with values the game cannot use; and Alt+Return
// twice in either game over the file a first start wrote. On a private Xvfb
// screen as an ordinary start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/gpu/gl_fixture.h"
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

TEST_F(UnchangedFileE2E, QuitAndPlayWithNothingChangedKeepTheFilesBytes) {
  const char* const files[] = {
      "[Sound]\nEnableAudio = 0\n",
      "[Sound]\nEnableAudio = 0\n[GamepadMap]\nDeadzone = 25\n[Controller]\nDeadzoneP1 = 60\n",
      "# mine\n[Graphics]\nWindowScale = 9\n[Sound]\nEnableAudio = 0\nAudioFreq = 96000\n[General]\nRunAhead = 9\n"
      "[KeyMap]\nReset = Ctlr+F7\n",
  };
  const struct {
    const char* what;
    bool vornhollow;
    const char* script;
  } runs[] = {{"host-test, quit", false, "wait:3;quit"},
              {"host-test, PLAY", false, "wait:3;play"},
              {"vornhollow, quit", true, "wait:3;quit"}};
  for (const char* text : files) {
    for (const auto& r : runs) {
      SCOPED_TRACE(std::string(r.what) + " over " + text);
      write(path("c.ini"), text);
      std::vector<std::string> args = {"--config", "c.ini", "--launcher"};
      if (!r.vornhollow) args.push_back(ENTRY_CAPTURE_IMAGE);
      const ChildResult result = run(r.vornhollow ? vornhollow_ : host_test_, args, r.script);
      EXPECT_EQ(result.status, 0) << result.out << result.err;
      EXPECT_EQ(read(path("c.ini")), text);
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
  Display* d = XOpenDisplay(nullptr);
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
  XCloseDisplay(d);
}

}  // namespace
