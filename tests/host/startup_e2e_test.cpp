// What a user meets at start-up, end to end with the built programs: the
// terminal that the session log leaves them (--help on stdout, start-up's
// errors and warnings echoed to a terminal stderr), game images that cannot
// be used (named with the path and the reason, no crash report, rom.cfg
// unchanged), user files that are not regular files, no playback device,
// SIGTERM and SIGINT while the fatal error box is shown, and host-test's
// battery saves kept per image (a short or longer one kept aside).
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <linux/capability.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/loop/entry_test_util.h"
#include "tests/host/loop/pty_run.h"

namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::pair<std::string, const char*>>;

// The child's side of every run here: as every entry test's child, and
// with no console override of the session log.
void child_setup(const std::string& dir, const Env& env) {
  unsetenv("QUILLON_LOG_CONSOLE");
  child_prepare(dir, env);
}

int wait_status(pid_t pid, int timeout_ms) {
  int st = 0;
  for (int waited = 0; waited <= timeout_ms; waited += 5) {
    if (waitpid(pid, &st, WNOHANG) == pid)
      return WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
    usleep(5000);
  }
  return -2;  // still running
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Status 123: the permission override could not be dropped.
constexpr int kNoDrop = 123;

// run_child for a file that must be unreadable: as root, the child gives up
// the capabilities that read past a file's mode before it runs the program.
ChildResult run_child_without_override(const std::string& exe, const std::vector<std::string>& args,
                                       const std::string& dir) {
  ChildResult r;
  const std::string out_path = dir + "/child.out", err_path = dir + "/child.err";
  const pid_t pid = fork();
  if (pid == 0) {
    child_setup(dir, {});
    if (geteuid() == 0 &&
        (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 || prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
      _exit(kNoDrop);
    if (!freopen(out_path.c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr)) _exit(121);
    child_exec(exe, args);
  }
  r.status = wait_status(pid, 60000);
  if (r.status == -2) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    r.status = -1;
  }
  r.out = HostTempDir::read(out_path);
  r.err = HostTempDir::read(err_path);
  return r;
}

std::vector<std::string> crash_reports(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("crash_report_", 0) == 0) out.push_back(e.path().string());
  return out;
}

class Startup : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    write(path("t.ini"), entry_test_config());
  }
  std::vector<std::string> capture(const std::string& image) {
    return {"--config", "t.ini", "--capture-wav", "a.wav", "--capture-size", "256x224", "--exit-at-frame", "3",
            image};
  }
};

// --help is asked-for text, not a run: it reaches stdout, also when stderr
// is a terminal and when both share it, and no session log is begun (the
// terminal shows no "logging to" line, no logs folder is made).
TEST_F(Startup, HelpReachesStdout) {
  for (const char* exe : {VORNHOLLOW_EXE, HOST_TEST_EXE}) {
    SCOPED_TRACE(exe);
    const PtyRun piped = run_on_terminal(exe, {"--help"}, dir_, false);
    EXPECT_EQ(piped.status, 0) << piped.tty;
    EXPECT_EQ(piped.out.rfind("usage: ", 0), 0u) << piped.out;
    EXPECT_TRUE(has(piped.out, "  --capture-out <dir>   headless: write presented frames (PNG) here.\n")) << piped.out;
    EXPECT_EQ(piped.tty, "");

    const PtyRun shared = run_on_terminal(exe, {"--help"}, dir_, true);
    EXPECT_EQ(shared.status, 0) << shared.tty;
    EXPECT_EQ(shared.tty.rfind("usage: ", 0), 0u) << shared.tty;
    EXPECT_TRUE(has(shared.tty, "  --help, -h            this message.\n")) << shared.tty;
    EXPECT_FALSE(exists(path("logs"))) << "a session log for the usage";
  }
}

// Refusals, fatal errors and the warnings of start-up are echoed to the
// terminal; the ordinary log lines are not.
TEST_F(Startup, StartupErrorsAndWarningsReachTheTerminal) {
  const PtyRun unknown = run_on_terminal(VORNHOLLOW_EXE, {"--bogus"}, dir_, false);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(has(unknown.tty, "unknown option: --bogus\n\nusage: ")) << unknown.tty;
  EXPECT_EQ(unknown.out, "");
  EXPECT_FALSE(exists(path("logs"))) << "a session log for a refused command line";

  const PtyRun missing = run_on_terminal(VORNHOLLOW_EXE, {"--config", "t.ini", "no/such.sfc"}, dir_, false);
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(has(missing.tty, "Error: unable to load rom\n" + dir_ + "/no/such.sfc: No such file or directory\n"))
      << missing.tty;
  EXPECT_FALSE(has(missing.tty, "[host +")) << missing.tty;

  // A settings problem and a good image: the warning, then a normal run.
  write(path("w.ini"), std::string(entry_test_config()) + "this is no setting\n");
  const PtyRun warned = run_on_terminal(
      HOST_TEST_EXE,
      {"--config", "w.ini", "--capture-wav", "a.wav", "--exit-at-frame", "2", ENTRY_CAPTURE_IMAGE}, dir_, false);
  EXPECT_EQ(warned.status, 0) << warned.tty;
  EXPECT_TRUE(has(warned.tty, dir_ + "/w.ini:11: Expecting 'key=value'\n")) << warned.tty;
  EXPECT_FALSE(has(warned.tty, "[host +")) << warned.tty;
  EXPECT_FALSE(has(warned.tty, "SnesInit")) << warned.tty;
}

// Every number and switch the program reads from the environment follows
// one rule: a value that is not one is named, at the terminal too (the
// session log has taken stderr), and the default used. A folder for the
// BMP dumps that is not there is named as well; with one that is, bad
// numbers leave the defaults (every 60th field from 0).
TEST_F(Startup, BadEnvironmentValuesAreNamedAtTheTerminal) {
  fs::create_directory(path("bmp"));
  struct Case {
    Env env;
    std::vector<std::string> lines;
  } cases[] = {
      {{{"QUILLON_RUN_FRAMES", "10x"},
        {"QUILLON_RUNAHEAD", "-1"},
        {"QUILLON_REWIND_DEPTH", "abc"},
        {"QUILLON_REWIND_INTERVAL", "0x10"},
        {"QUILLON_FRAME_BMP_DIR", "no-such-folder"}},
       {"[host] Can't parse 'QUILLON_RUN_FRAMES' = '10x' (not a whole number from 0 to 4294967295); using 0 "
        "(no stop)\n",
        "[runahead] Can't parse 'QUILLON_RUNAHEAD' = '-1' (not a whole number from 0 to 4); using off\n",
        "[snes_rewind] Can't parse 'QUILLON_REWIND_DEPTH' = 'abc' (not a whole number from 4 to 240); using 60\n",
        "[snes_rewind] Can't parse 'QUILLON_REWIND_INTERVAL' = '0x10' (not a whole number from 1 to 60); using 6\n",
        "[frame_bmp] QUILLON_FRAME_BMP_DIR 'no-such-folder': No such file or directory; no BMPs are written\n"}},
      {{{"QUILLON_RUN_FRAMES", "99999999999999999999"},
        {"QUILLON_REWIND", "maybe"},
        {"QUILLON_FRAME_BMP_DIR", "bmp"},
        {"QUILLON_FRAME_BMP_START", "abc"},
        {"QUILLON_FRAME_BMP_END", "-5"},
        {"QUILLON_FRAME_BMP_STEP", "0"}},
       {"[host] Can't parse 'QUILLON_RUN_FRAMES' = '99999999999999999999' (not a whole number from 0 to "
        "4294967295); using 0 (no stop)\n",
        "[snes_rewind] Can't parse 'QUILLON_REWIND' = 'maybe' (not 1, 0, true, false, yes, no, on or off); using "
        "on\n",
        "[frame_bmp] Can't parse 'QUILLON_FRAME_BMP_START' = 'abc' (not a whole number from 0 to 2147483647); "
        "using 0\n",
        "[frame_bmp] Can't parse 'QUILLON_FRAME_BMP_END' = '-5' (not a whole number from 0 to 2147483647); using "
        "2147483647\n",
        "[frame_bmp] Can't parse 'QUILLON_FRAME_BMP_STEP' = '0' (not a whole number from 1 to 2147483647); using "
        "60\n"}},
      // A number outside its range is named as a non-number is, never taken
      // as the nearest end.
      {{{"QUILLON_RUNAHEAD", "5"}, {"QUILLON_REWIND_DEPTH", "241"}, {"QUILLON_REWIND_INTERVAL", "61"}},
       {"[runahead] Can't parse 'QUILLON_RUNAHEAD' = '5' (not a whole number from 0 to 4); using off\n",
        "[snes_rewind] Can't parse 'QUILLON_REWIND_DEPTH' = '241' (not a whole number from 4 to 240); using 60\n",
        "[snes_rewind] Can't parse 'QUILLON_REWIND_INTERVAL' = '61' (not a whole number from 1 to 60); using 6\n"}},
      {{{"QUILLON_REWIND_DEPTH", "3"}, {"QUILLON_REWIND_INTERVAL", "0"}},
       {"[snes_rewind] Can't parse 'QUILLON_REWIND_DEPTH' = '3' (not a whole number from 4 to 240); using 60\n",
        "[snes_rewind] Can't parse 'QUILLON_REWIND_INTERVAL' = '0' (not a whole number from 1 to 60); using 6\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    const PtyRun r = run_on_terminal(
        HOST_TEST_EXE, {"--config", "t.ini", "--capture-wav", "a.wav", "--exit-at-frame", "70", ENTRY_CAPTURE_IMAGE},
        dir_, false, c.env);
    EXPECT_EQ(r.status, 0) << r.tty;
    for (const std::string& line : c.lines) {
      const size_t at = r.tty.find(line);
      EXPECT_NE(at, std::string::npos) << line << r.tty;
      EXPECT_EQ(r.tty.find(line, at + 1), std::string::npos) << "once: " << line << r.tty;
    }
  }
  EXPECT_TRUE(exists(path("bmp/frame_000000.bmp")));
  EXPECT_TRUE(exists(path("bmp/frame_000060.bmp")));
}

// Both programs refuse a second image as they refuse an unknown option: the
// argument named, the usage, status 2, and nothing started.
TEST_F(Startup, ASecondImageIsRefused) {
  write(path("a.sfc"), read(ENTRY_CAPTURE_IMAGE));
  write(path("b.sfc"), read(ENTRY_CAPTURE_IMAGE));
  const std::vector<std::string> spellings[] = {
      {"a.sfc", "b.sfc"},
      {"--rom", "a.sfc", "--rom", "b.sfc"},
      {"--rom", "a.sfc", "b.sfc"},
      {"a.sfc", "--rom", "b.sfc"},
      {"a.sfc", "--", "b.sfc"},
  };
  for (const char* exe : {VORNHOLLOW_EXE, HOST_TEST_EXE}) {
    for (const auto& images : spellings) {
      SCOPED_TRACE(std::string(exe) + " " + images[0] + " " + images[1]);
      std::vector<std::string> args = {"--config", "t.ini"};
      args.insert(args.end(), images.begin(), images.end());
      const ChildResult r = run_child(exe, args, dir_);
      EXPECT_EQ(r.status, 2) << r.out << r.err;
      EXPECT_TRUE(has(r.err, "unexpected argument: b.sfc (only one game image can be named)\n\nusage: ")) << r.err;
      EXPECT_FALSE(has(r.err, "rom resolved")) << r.err;
      EXPECT_FALSE(exists(path("rom.cfg")));
    }
  }
}

// An empty image name ("$ROM" of an unset variable) names no file: both
// programs refuse it with status 2 in every place an image goes, and the
// image rom.cfg remembers does not start; so is --launcher beside an option
// whose run starts the game without the launcher.
TEST_F(Startup, AnEmptyImageNameAndALauncherThatWouldNotOpenAreRefused) {
  write(path("a.sfc"), read(ENTRY_CAPTURE_IMAGE));
  write(path("s.txt"), "wait 3\nquit\n");
  const std::string empty = "an empty game image name was given: it names no file\n\nusage: ";
  const std::string pair = " that run starts the game without the launcher\n\nusage: ";
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--no-launcher", ""}, empty},
      {{"--no-launcher", "--", ""}, empty},
      {{"--launcher", ""}, empty},
      {{""}, empty},
      {{"--launcher", "--script", "s.txt", "a.sfc"}, "--launcher cannot be used with --script:" + pair},
      {{"--launcher", "--paused", "a.sfc"}, "--launcher cannot be used with --paused:" + pair},
      {{"--framedump", "d", "--launcher", "a.sfc"}, "--launcher cannot be used with --framedump:" + pair},
      {{"--input-script", "s.txt", "--launcher"}, "--launcher cannot be used with --input-script:" + pair},
      {{"--launcher", "--capture-out", "d", "a.sfc"}, "--launcher cannot be used with --capture-out:" + pair},
      // A capture that can write nothing is refused as other empty paths are.
      {{"--capture-out", "", "a.sfc"}, "--capture-out requires a path\n\nusage: "},
      {{"--capture-wav", "", "a.sfc"}, "--capture-wav requires a path\n\nusage: "},
      {{"--capture-out", "d", "--capture-from", "20", "--exit-at-frame", "10", "a.sfc"},
       "--capture-from 20 is after --exit-at-frame 10: no frame would be captured\n\nusage: "},
  };
  const std::string remembered = path("a.sfc") + "\n";
  for (const char* exe : {VORNHOLLOW_EXE, HOST_TEST_EXE}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(exe) + " " + c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
      write(path("rom.cfg"), remembered);
      std::vector<std::string> args = {"--config", "t.ini"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const ChildResult r = run_child(exe, args, dir_, {{"QUILLON_RUN_FRAMES", "3"}});
      EXPECT_EQ(r.status, 2) << r.out << r.err;
      EXPECT_TRUE(has(r.err, c.line)) << r.err;
      EXPECT_FALSE(has(r.err, "rom resolved")) << r.err;
      EXPECT_FALSE(exists(path("d"))) << "the frame dump's folder";
      EXPECT_FALSE(exists(path("logs"))) << "a refused command line is no run";
      EXPECT_EQ(read(path("rom.cfg")), remembered);
    }
  }
}

// A state the command line names that cannot be loaded is an error of the
// start, said at the terminal (the session log has taken stderr) with the
// path and the reason, in both programs; the game then starts from
// power-on.
TEST_F(Startup, AStartStateThatCannotBeLoadedIsSaidAtTheTerminal) {
  write(path("junk.sav"), "not a state");
  const struct {
    const char* option;
    const char* file;
    const char* what;
  } cases[] = {
      {"--load-state", "nothere.sav", "load state FAILED to load: "},
      {"--load-state", "junk.sav", "load state FAILED to load: "},
      {"--resume-state", "junk.sav", "resume state FAILED to load (kept): "},
  };
  for (const char* exe : {VORNHOLLOW_EXE, HOST_TEST_EXE}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(exe) + " " + c.option + " " + c.file);
      const PtyRun r = run_on_terminal(exe, {"--config", "t.ini", "--no-launcher", c.option, c.file, ENTRY_CAPTURE_IMAGE},
                                       dir_, false, {{"QUILLON_RUN_FRAMES", "3"}});
      EXPECT_EQ(r.status, 0) << r.tty;
      const std::string line = std::string(c.what) + dir_ + "/" + c.file + " (";
      const size_t at = r.tty.find(line);
      ASSERT_NE(at, std::string::npos) << r.tty;
      const size_t end = r.tty.find('\n', at);
      EXPECT_NE(r.tty.substr(at, end - at).find("); the game starts from power-on"), std::string::npos) << r.tty;
      EXPECT_TRUE(exists(path("junk.sav")));
    }
  }
}

// The help lists every option the README names for the program, "--" and
// the rule for an option given twice with them.
TEST_F(Startup, TheHelpListsEveryOption) {
  for (const char* exe : {VORNHOLLOW_EXE, HOST_TEST_EXE}) {
    SCOPED_TRACE(exe);
    const ChildResult r = run_child(exe, {"--help"}, dir_);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* option :
         {"--rom", "--launcher", "--no-launcher", "--config", "--expose-coverage-mod", "--coverage-capture", "--paused",
          "--script", "--framedump", "--capture-out", "--capture-size", "--capture-from", "--capture-to",
          "--capture-every", "--capture-wav", "--input-script", "--exit-at-frame", "--load-state", "--resume-state",
          "--help", "\n  --  "})
      EXPECT_TRUE(has(r.out, option)) << option << "\n" << r.out;
    // Only host-test records and checks replays.
    EXPECT_EQ(has(r.out, "--replay-diagnostic <segment>"), std::string(exe) == HOST_TEST_EXE) << r.out;
    EXPECT_TRUE(has(r.out,
                    "An option with a value given twice keeps the last one, except --rom:\n"
                    "a second image is refused.\n"))
        << r.out;
  }
}

// In a headless capture a start state that cannot be loaded, by either
// option, stops the run with status 3 before any frame is written: the
// frames would show the game from power-on.
TEST_F(Startup, AStartStateThatCannotBeLoadedStopsAHeadlessCapture) {
  write(path("junk.sav"), "not a state");
  const std::pair<const char*, const char*> cases[] = {
      {"--load-state", "nothere.sav"}, {"--resume-state", "nothere.sav"}, {"--resume-state", "junk.sav"}};
  for (const auto& [option, file] : cases) {
    SCOPED_TRACE(std::string(option) + " " + file);
    fs::remove_all(path("fr"));
    const ChildResult r = run_child(HOST_TEST_EXE,
                                    {"--config", "t.ini", "--capture-out", "fr", "--capture-size", "256x224",
                                     "--exit-at-frame", "3", option, file, ENTRY_CAPTURE_IMAGE},
                                    dir_);
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    EXPECT_TRUE(has(r.err, dir_ + "/" + file + " (")) << r.err;
    EXPECT_TRUE(has(r.err, "); the capture stops")) << r.err;
    EXPECT_FALSE(has(r.out + r.err, "capture: 3 frames written")) << r.out << r.err;
    EXPECT_TRUE(exists(path("junk.sav")));  // a refused resume state is kept
    size_t frames = 0;
    if (fs::exists(path("fr")))
      for (const auto& e : fs::directory_iterator(path("fr"))) frames += e.path().extension() == ".png";
    EXPECT_EQ(frames, 0u);
  }
}

// Where no window can open, the run report still goes to the working folder
// the rule settles (here the settings file's), never the shared folder the
// program was started in, which is no user's working folder.
TEST_F(Startup, WithoutAWindowTheReportGoesToTheWorkingFolder) {
  const std::string shared = path("shared"), cfg = path("cfg");
  fs::create_directories(shared);
  fs::create_directories(cfg);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  write(cfg + "/t.ini", "");
  const std::vector<std::pair<std::string, const char*>> no_display = {
      {"SDL_VIDEODRIVER", nullptr}, {"SDL_VIDEO_DRIVER", nullptr}, {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}};
  const std::vector<std::pair<std::string, const char*>> bad_driver = {
      {"SDL_VIDEODRIVER", nullptr}, {"SDL_VIDEO_DRIVER", "bogus"}};
  for (const char* exe : {VORNHOLLOW_EXE, HOST_TEST_EXE}) {
    for (const auto* env : {&no_display, &bad_driver}) {
      SCOPED_TRACE(std::string(exe) + (env == &no_display ? " no display" : " a bad driver"));
      fs::remove(cfg + "/last_run_report.json");
      const ChildResult r =
          run_child(exe, {"--config", cfg + "/t.ini", "--no-launcher", ENTRY_CAPTURE_IMAGE}, shared, *env);
      EXPECT_EQ(r.status, 1) << r.out << r.err;
      EXPECT_TRUE(has(r.err, "cannot open a window")) << r.err;
      EXPECT_TRUE(exists(cfg + "/last_run_report.json")) << r.out << r.err;
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(shared))
        if (e.path().filename() != "child.out" && e.path().filename() != "child.err")
          left.push_back(e.path().filename().string());
      EXPECT_EQ(left, std::vector<std::string>{}) << r.out << r.err;
    }
  }
}

// "--" ends the options in both programs: an image whose name begins with
// '-' after it is played, not refused as an unknown option.
TEST_F(Startup, DoubleDashEndsTheOptions) {
  write(path("-dash.sfc"), read(ENTRY_CAPTURE_IMAGE));
  for (const char* exe : {VORNHOLLOW_EXE, HOST_TEST_EXE}) {
    SCOPED_TRACE(exe);
    const ChildResult r = run_child(exe, {"--config", "t.ini", "--no-launcher", "--", "-dash.sfc"}, dir_,
                                    {{"QUILLON_RUN_FRAMES", "3"}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(has(r.err, "unknown option")) << r.err;
    EXPECT_TRUE(has(r.err, "exit: RUN_FRAMES reached after 3 frames")) << r.err;
  }
}

// The fatal box has the game's window title and names the image by its
// normal path, as the launcher shows paths.
TEST_F(Startup, TheFatalBoxHasATitleAndTheNormalPath) {
  mkdir(path("main").c_str(), 0755);
  const ChildResult r =
      run_child(HOST_TEST_EXE, {"--config", "t.ini", "main/../nosuch.sfc"}, dir_, {{"HOST_TEST_FATAL_BOX", "print"}});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(has(r.err, "host-test: fatal box \"host-test\": unable to load rom\n" + dir_ +
                             "/nosuch.sfc: No such file or directory\n"))
      << r.err;
  EXPECT_TRUE(has(r.err, "Error: unable to load rom\n" + dir_ + "/nosuch.sfc: ")) << r.err;
}

// A path that fails on a step its folded form skips ("gone/../a.sfc"
// without a folder "gone", while a.sfc is there) is named as given: the
// reason belongs to it, not to the folded path.
TEST_F(Startup, APathThatFailsOnAFoldedStepIsNamedAsGiven) {
  write(path("a.sfc"), read(ENTRY_CAPTURE_IMAGE));
  for (const char* exe : {VORNHOLLOW_EXE, HOST_TEST_EXE}) {
    SCOPED_TRACE(exe);
    const ChildResult r = run_child(exe, capture("./gone/../a.sfc"), dir_);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(has(r.err, "Error: unable to load rom\n" + dir_ + "/./gone/../a.sfc: No such file or directory\n"))
        << r.err;
  }
}

// A refused image's "PATH: reason" line comes once, every printed path is
// without its ".." steps, and the box shows a byte of the name that is no
// UTF-8 as one U+FFFD, keeping the rest of the name.
TEST_F(Startup, ARefusedImageIsNamedOnceAndTheBoxKeepsItsName) {
  mkdir(path("main").c_str(), 0755);
  write(path("caf\xE9.sfc"), std::string(1000, '\x5A'));
  const ChildResult r = run_child(HOST_TEST_EXE, {"--config", "t.ini", "main/../caf\xE9.sfc"}, dir_,
                                  {{"HOST_TEST_FATAL_BOX", "print"}});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string line = dir_ + "/caf\xE9.sfc: too small: 1000 bytes\n";
  const size_t first = r.err.find(line);
  ASSERT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(line, first + 1), std::string::npos) << "once\n" << r.err;
  EXPECT_TRUE(has(r.err, "rom resolved: " + dir_ + "/caf\xE9.sfc\n")) << r.err;
  EXPECT_FALSE(has(r.err + r.out, "/../")) << r.out << r.err;
  EXPECT_TRUE(has(r.err, "host-test: fatal box \"host-test\": unable to load rom\n" + dir_ +
                             "/caf\xEF\xBF\xBD.sfc: too small: 1000 bytes\n"))
      << r.err;
}

// No playback device, started from a terminal with an image: status 1, and
// the terminal and the session log both say what failed and how to play
// without sound, naming the settings file the run read.
TEST_F(Startup, NoSoundDeviceSaysHowToPlayWithoutSound) {
  write(path("a.ini"), "[Graphics]\nMode7Enabled = 0\n[Sound]\nEnableAudio = 1\n");
  const PtyRun r = run_on_terminal(HOST_TEST_EXE, {"--config", "a.ini", ENTRY_CAPTURE_IMAGE}, dir_, true,
                                   {{"SDL_AUDIO_DRIVER", "disk"},
                                    {"SDL_AUDIO_DISK_OUTPUT_FILE", "/nonexistent/folder/audio.raw"}});
  EXPECT_EQ(r.status, 1) << r.tty;
  const std::string hint = "\nTo play without sound, set EnableAudio = 0 in config.ini: " + path("a.ini") + "\n";
  const size_t failed = r.tty.find("Failed to open audio device: ");
  ASSERT_NE(failed, std::string::npos) << r.tty;
  const size_t line_end = r.tty.find('\n', failed);
  EXPECT_EQ(r.tty.find(hint), line_end) << "the hint follows the device's line: " << r.tty;
  std::string log;
  for (const auto& e : fs::directory_iterator(path("logs")))
    if (e.path().filename().string().rfind("session-", 0) == 0) log += read(e.path().string());
  EXPECT_TRUE(has(log, "Failed to open audio device: ")) << log;
  EXPECT_TRUE(has(log, hint)) << log;
}

// An audio driver that cannot start (a misspelt SDL_AUDIO_DRIVER here, as
// with no sound server) does not matter to a game that asked for no sound:
// it plays. With EnableAudio = 1 it gets the two lines of a missing device:
// the driver's message, then how to play without sound; on the terminal and
// in the session log.
TEST_F(Startup, AudioDriverThatCannotStart) {
  write(path("s.txt"), "wait 3\nquit\n");
  write(path("on.ini"), "[Graphics]\nMode7Enabled = 0\n[Sound]\nEnableAudio = 1\n");
  const struct {
    const char* config;
    int status;
  } cases[] = {{"t.ini", 0}, {"on.ini", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    fs::remove_all(path("logs"));
    const PtyRun r = run_on_terminal(HOST_TEST_EXE, {"--config", c.config, "--script", "s.txt", ENTRY_CAPTURE_IMAGE},
                                     dir_, true, {{"SDL_AUDIO_DRIVER", "nosuchdriver"}});
    EXPECT_EQ(r.status, c.status) << r.tty;
    std::string log;
    for (const auto& e : fs::directory_iterator(path("logs")))
      if (e.path().filename().string().rfind("session-", 0) == 0) log += read(e.path().string());
    const std::string failed = "Failed to start audio: ";
    if (c.status == 0) {
      EXPECT_FALSE(has(r.tty, "Failed")) << r.tty;
      EXPECT_TRUE(has(log, "audio disabled in config")) << log;
      EXPECT_TRUE(has(log, "exit: ")) << log;
      continue;
    }
    const std::string hint = "\nTo play without sound, set EnableAudio = 0 in config.ini: " + path(c.config) + "\n";
    for (const std::string* text : {&r.tty, static_cast<const std::string*>(&log)}) {
      const size_t at = text->find(failed);
      ASSERT_NE(at, std::string::npos) << *text;
      EXPECT_TRUE(has(*text, failed + "Audio target 'nosuchdriver' not available")) << *text;
      EXPECT_EQ(text->find(hint, at), text->find('\n', at)) << "the hint follows the driver's line: " << *text;
    }
    EXPECT_FALSE(has(log, "window created")) << "the sound is settled before the window opens: " << log;
  }
}

// A render driver the settings name that cannot start here (SDL's dummy
// video driver has neither Vulkan nor a GPU device) falls back to the
// default presentation: one line names it and the reason, on the terminal
// and in the session log, the game plays to the script's end, and the
// setting stays as the user wrote it.
TEST_F(Startup, ARendererThatCannotStartFallsBack) {
  write(path("s.txt"), "wait 3\nquit\n");
  for (const char* renderer : {"vulkan", "gpu"}) {
    SCOPED_TRACE(renderer);
    fs::remove_all(path("logs"));
    const std::string text = std::string("[Graphics]\nMode7Enabled = 0\nRenderer = ") + renderer +
                             "\n[Sound]\nEnableAudio = 0\n";
    write(path("r.ini"), text);
    const PtyRun r = run_on_terminal(HOST_TEST_EXE, {"--config", "r.ini", "--script", "s.txt", ENTRY_CAPTURE_IMAGE},
                                     dir_, true);
    EXPECT_EQ(r.status, 0) << r.tty;
    std::string log;
    for (const auto& e : fs::directory_iterator(path("logs")))
      if (e.path().filename().string().rfind("session-", 0) == 0) log += read(e.path().string());
    const std::string line = std::string("[video] Renderer '") + renderer + "' could not start (";
    for (const std::string* where : {&r.tty, static_cast<const std::string*>(&log)}) {
      const size_t at = where->find(line);
      ASSERT_NE(at, std::string::npos) << *where;
      const size_t end = where->find('\n', at);
      EXPECT_NE(where->substr(at, end - at).find("); using the default presentation"), std::string::npos) << *where;
      EXPECT_GT(where->substr(at, end - at).size(), line.size() + 34) << "the driver's reason is given";
    }
    EXPECT_FALSE(has(r.tty, "renderer init FAILED")) << r.tty;
    EXPECT_TRUE(has(log, "exit: ")) << log;
    EXPECT_EQ(read(path("r.ini")), text);
  }
}

// Every image that cannot be used gives the fatal "unable to load rom" with
// the path and the reason, exit status 1 (a headless capture too), nothing
// on stdout, no crash report, and leaves rom.cfg as it was.
TEST_F(Startup, UnusableImagesAreRefusedWithTheirReason) {
  const std::string good = read(ENTRY_CAPTURE_IMAGE);
  ASSERT_GE(good.size(), 32768u);
  write(path("empty.sfc"), "");
  write(path("k1.sfc"), std::string(1000, '\x5A'));
  write(path("truncated.sfc"), good.substr(0, 20000));
  write(path("notes.txt"), "These are my notes, not a game.\n");
  write(path("t.zip"), std::string("PK\x03\x04", 4) + std::string(1 << 20, '\0'));
  write(path("tiny.zip"), std::string("PK\x03\x04", 4) + std::string(2000, '\0'));
  fs::create_directories(path("folder.sfc"));
  write(path("locked.sfc"), good);
  chmod(path("locked.sfc").c_str(), 0);
  struct Case {
    const char* name;
    std::string file;
    std::string reason;
    bool capture;
  };
  const Case cases[] = {
      {"missing file", "gone.sfc", "No such file or directory", true},
      {"a directory", "folder.sfc", "a directory", true},
      {"unreadable file", "locked.sfc", "Permission denied", true},
      {"zero bytes", "empty.sfc", "empty file", true},
      {"zero bytes, no capture", "empty.sfc", "empty file", false},
      {"1,000 bytes", "k1.sfc", "too small: 1000 bytes", true},
      {"1,000 bytes, no capture", "k1.sfc", "too small: 1000 bytes", false},
      {"truncated image", "truncated.sfc", "too small: 20000 bytes", true},
      {"a text file", "notes.txt", "too small: 32 bytes", true},
      {"a ZIP archive", "t.zip", "a ZIP archive, not a game image; extract the .sfc or .smc file from it first", true},
      {"a ZIP archive below the size check", "tiny.zip",
       "a ZIP archive, not a game image; extract the .sfc or .smc file from it first", true},
      {"a ZIP archive, no capture", "t.zip",
       "a ZIP archive, not a game image; extract the .sfc or .smc file from it first", false},
  };
  const std::string remembered = "/games/the last good one.sfc\n";
  for (const char* exe : {HOST_TEST_EXE, VORNHOLLOW_EXE}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(exe) + ": " + c.name);
      write(path("rom.cfg"), remembered);
      for (const std::string& f : crash_reports(dir_)) fs::remove(f);
      std::vector<std::string> args = c.capture ? capture(c.file) : std::vector<std::string>{"--config", "t.ini", c.file};
      // The unreadable case runs without the permission override root has.
      const ChildResult r =
          c.file == "locked.sfc" ? run_child_without_override(exe, args, dir_) : run_child(exe, args, dir_);
      if (r.status == kNoDrop) {
        std::printf("note: %s not checked: root here cannot give up its permission override\n", c.name);
        std::fflush(stdout);
        continue;
      }
      EXPECT_EQ(r.status, 1) << r.out << r.err;
      EXPECT_TRUE(has(r.err, "Error: unable to load rom\n" + dir_ + "/" + c.file + ": " + c.reason + "\n")) << r.err;
      for (const std::string& word : {std::string("unable to load"), std::string("small"), c.reason})
        EXPECT_FALSE(has(r.out, word)) << r.out;
      EXPECT_FALSE(has(r.err, "SnesInit")) << r.err;
      EXPECT_TRUE(crash_reports(dir_).empty()) << r.err;
      EXPECT_TRUE(has(read(path("last_run_report.json")), "\"fatal\": \"unable to load rom\\n")) << r.err;
      EXPECT_EQ(read(path("rom.cfg")), remembered);
    }
  }
  // An image that loads is remembered.
  const ChildResult ok = run_child(HOST_TEST_EXE, capture(ENTRY_CAPTURE_IMAGE), dir_);
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(read(path("rom.cfg")), std::string(ENTRY_CAPTURE_IMAGE) + "\n");
}

// Files in the working folder that are not regular files (a FIFO would make
// an open wait for a writer, /dev/zero never ends) are named with their
// reason and the start goes on with the defaults; an input script that is
// not a regular file fails the capture.
TEST_F(Startup, UserFilesThatAreNotRegularFilesDoNotStallTheStart) {
  ASSERT_EQ(mkfifo(path("keybinds.ini").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", path("logging.ini").c_str()), 0);
  ASSERT_EQ(mkfifo(path("pads.txt").c_str(), 0644), 0);
  ChildResult r = run_child(HOST_TEST_EXE, capture(ENTRY_CAPTURE_IMAGE), dir_);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.err, "[Keybinds] keybinds.ini: not a regular file; using the default keys\n"))
      << r.err;
  EXPECT_TRUE(has(r.err, "] " + path("logging.ini") + ": not a regular file\n")) << r.err;
  std::vector<std::string> args = capture(ENTRY_CAPTURE_IMAGE);
  args.insert(args.begin(), {"--input-script", "pads.txt"});
  r = run_child(HOST_TEST_EXE, args, dir_);
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_TRUE(has(r.err, "input-script: cannot open '" + path("pads.txt") + "': not a regular file\n")) << r.err;
  struct stat st;
  ASSERT_EQ(lstat(path("keybinds.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The running child of a signal case, and the dialog process it started.
struct Held {
  pid_t pid = -1;
  pid_t box = -1;
};

// Waits for the line host-test's stand-in box prints once it is shown.
Held start_held_box(const std::string& exe, const std::vector<std::string>& args, const std::string& dir) {
  Held h;
  const std::string err_path = dir + "/held.err";
  std::remove(err_path.c_str());
  h.pid = fork();
  if (h.pid == 0) {
    child_setup(dir, {{"HOST_TEST_FATAL_BOX", "hold"}});
    if (!freopen((dir + "/held.out").c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr)) _exit(121);
    child_exec(exe, args);
  }
  for (int waited = 0; waited < 30000; waited += 10) {
    const std::string err = HostTempDir::read(err_path);
    const size_t at = err.find("host-test: fatal box shown by process ");
    if (at != std::string::npos && err.find('\n', at) != std::string::npos) {
      h.box = (pid_t)std::atoi(err.c_str() + at + std::strlen("host-test: fatal box shown by process "));
      break;
    }
    usleep(10000);
  }
  return h;
}

// The first child process of pid, or -1.
pid_t child_of(pid_t pid) {
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = HostTempDir::read(e.path().string() + "/stat");
    const size_t close = stat.rfind(')');
    char state = 0;
    long ppid = 0;
    if (close != std::string::npos && std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 &&
        ppid == pid)
      return (pid_t)std::atol(name.c_str());
  }
  return -1;
}

// vornhollow with SDL's own box on the X display (the tests' Xvfb): the box
// is up once its process exists.
Held start_x11_box(const std::string& exe, const std::vector<std::string>& args, const std::string& dir) {
  Held h;
  h.pid = fork();
  if (h.pid == 0) {
    child_setup(dir, {{"SDL_VIDEODRIVER", "x11"}});
    if (!freopen((dir + "/held.out").c_str(), "w", stdout) || !freopen((dir + "/held.err").c_str(), "w", stderr))
      _exit(121);
    child_exec(exe, args);
  }
  for (int waited = 0; waited < 20000 && h.box < 0; waited += 20) {
    if (wait_status(h.pid, 0) != -2) break;  // ended without a box
    h.box = child_of(h.pid);
    usleep(20000);
  }
  return h;
}

bool process_gone(pid_t pid) {
  // Gone, or a zombie waiting for whoever adopted it.
  const std::string stat = HostTempDir::read("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// SIGTERM and SIGINT end the program while the fatal error box is shown:
// the box's process is closed and the exit status is the fatal path's 1.
// host-test's stand-in box does what SDL's X11 box does: it runs in a
// process of its own and waits for it, ignoring signals.
TEST_F(Startup, SignalsEndTheErrorBox) {
  const char* display = getenv("DISPLAY");
  const bool x11 = display && display[0];
  if (!x11) {
    std::printf("note: no X display: SDL's own box is not tried\n");
    std::fflush(stdout);
  }
  struct Case {
    int sig;
    bool sdl_box;
  };
  for (const Case& c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGTERM, true}}) {
    if (c.sdl_box && !x11) continue;
    const int sig = c.sig;
    SCOPED_TRACE(std::to_string(sig) + (c.sdl_box ? " on SDL's X11 box" : " on host-test's box"));
    const std::vector<std::string> args = {"--config", "t.ini", "no/such.sfc"};
    const Held h = c.sdl_box ? start_x11_box(VORNHOLLOW_EXE, args, dir_) : start_held_box(HOST_TEST_EXE, args, dir_);
    ASSERT_GT(h.pid, 0);
    ASSERT_GT(h.box, 0) << read(path("held.err"));
    EXPECT_EQ(wait_status(h.pid, 300), -2) << "the box waits for the user";
    const auto t0 = std::chrono::steady_clock::now();
    kill(h.pid, sig);
    const int status = wait_status(h.pid, 1000);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (status == -2) {
      kill(h.pid, SIGKILL);
      waitpid(h.pid, nullptr, 0);
    }
    EXPECT_EQ(status, 1) << read(path("held.err"));
    EXPECT_LT(ms, 1000.0);
    bool gone = false;
    for (int i = 0; i < 100 && !(gone = process_gone(h.box)); ++i) usleep(10000);
    EXPECT_TRUE(gone) << "the box's process " << h.box;
    if (!gone) kill(h.box, SIGKILL);
    const std::string err = read(path("held.err"));
    EXPECT_TRUE(has(err, "Error: unable to load rom\n")) << err;
    EXPECT_TRUE(has(err, "fatal error box closed by signal " + std::to_string(sig))) << err;
    // The exit handlers ran as after a closed box: the report is whole.
    EXPECT_TRUE(has(read(path("last_run_report.json")), "\"threads\": []\n}\n"));
  }
}

// The box's process ends with the program, however that ends: killed with
// SIGKILL (a force quit, the OOM killer), the program takes the box with
// it; the box's own SIGTERM ends the box, and the program's fatal path then
// exits as after a closed box.
TEST_F(Startup, TheErrorBoxEndsWithTheProgram) {
  for (const bool program_killed : {true, false}) {
    SCOPED_TRACE(program_killed ? "SIGKILL to the program" : "SIGTERM to the box");
    const Held h = start_held_box(HOST_TEST_EXE, {"--config", "t.ini", "no/such.sfc"}, dir_);
    ASSERT_GT(h.pid, 0);
    ASSERT_GT(h.box, 0) << read(path("held.err"));
    kill(program_killed ? h.pid : h.box, program_killed ? SIGKILL : SIGTERM);
    bool gone = false;
    for (int i = 0; i < 300 && !(gone = process_gone(h.box)); ++i) usleep(10000);
    EXPECT_TRUE(gone) << "the box's process " << h.box;
    const int status = wait_status(h.pid, 5000);
    EXPECT_EQ(status, program_killed ? 128 + SIGKILL : 1) << read(path("held.err"));
    if (!gone) kill(h.box, SIGKILL);
    if (status == -2) {
      kill(h.pid, SIGKILL);
      waitpid(h.pid, nullptr, 0);
    }
  }
}

// host-test keeps each image's battery save (and slots) in a folder named
// after the image: two images run one after the other from one folder keep
// two saves, and each start finds its own again.
TEST_F(Startup, TwoImagesKeepTwoBatterySaves) {
  std::string a = read(BATTERY_COUNT_IMAGE);
  ASSERT_EQ(a.size(), 32768u);
  std::string b = a;
  b[0x7FC0] = 'C';  // the title's first byte, which the image copies into its save
  write(path("alpha.sfc"), a);
  write(path("beta.sfc"), b);
  for (const char* image : {"alpha.sfc", "beta.sfc", "alpha.sfc"}) {
    SCOPED_TRACE(image);
    const ChildResult r = run_child(HOST_TEST_EXE, capture(image), dir_);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  const std::string sa = read(path("saves/alpha/save.srm")), sb = read(path("saves/beta/save.srm"));
  ASSERT_EQ(sa.size(), 2048u);
  ASSERT_EQ(sb.size(), 2048u);
  EXPECT_EQ(sa[0], 2) << "alpha started twice";
  EXPECT_EQ(sa[1], 'B');
  EXPECT_EQ(sb[0], 1) << "beta started once";
  EXPECT_EQ(sb[1], 'C');
  EXPECT_FALSE(exists(path("saves/save.srm")));
}

// A battery save that cannot be written at exit fails the run (status 1)
// and leaves the previous save as it was. A folder in the place of the
// save's temporary file makes the publish fail even for root.
TEST_F(Startup, AFailedBatterySaveAtExitGivesStatusOne) {
  write(path("alpha.sfc"), read(BATTERY_COUNT_IMAGE));
  ChildResult r = run_child(HOST_TEST_EXE, capture("alpha.sfc"), dir_);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string first = read(path("saves/alpha/save.srm"));
  ASSERT_EQ(first.size(), 2048u);
  ASSERT_EQ(mkdir(path("saves/alpha/save.srm.tmp").c_str(), 0755), 0);
  r = run_child(HOST_TEST_EXE, capture("alpha.sfc"), dir_);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(has(r.out + r.err, "The battery save could not be written; the previous one is kept.")) << r.out << r.err;
  EXPECT_EQ(read(path("saves/alpha/save.srm")), first);
}

// A battery save that is lost reaches the terminal the session log took,
// with the cause (the save folder that could not be made: a file stands in
// its place, which stops root too) and without claiming an earlier save.
TEST_F(Startup, ALostBatterySaveReachesTheTerminalWithItsCause) {
  write(path("alpha.sfc"), read(BATTERY_COUNT_IMAGE));
  write(path("saves"), "not a folder");
  const PtyRun r = run_on_terminal(HOST_TEST_EXE, capture("alpha.sfc"), dir_, false);
  EXPECT_EQ(r.status, 1) << r.tty;
  EXPECT_TRUE(has(r.tty, "Unable to write saves/alpha/save.srm.tmp (the folder saves could not be made (Not a directory))"))
      << r.tty;
  EXPECT_TRUE(has(r.tty, "The battery save could not be written; there was no earlier save")) << r.tty;
  EXPECT_FALSE(has(r.tty, "the previous one is kept")) << r.tty;
  EXPECT_FALSE(has(r.tty, "No such file or directory")) << r.tty;
}

// A crash names the battery save that is on disk: on an image's first run
// there is none, and the line says that this session's progress is lost;
// with an earlier save, that one is there. In both programs.
TEST_F(Startup, ACrashSaysWhetherThereIsAnEarlierBatterySave) {
  const Env env = {{"VHLW_LAYERS", "0"}, {"QUILLON_CRASH_TEST", "segv"}, {"ASAN_OPTIONS", "handle_segv=0:detect_leaks=0"}};
  struct Case {
    const char* exe;
    const char* work;
    const char* save;
  };
  for (const Case& c : {Case{HOST_TEST_EXE, "ht", "saves/alpha/save.srm"}, Case{VORNHOLLOW_EXE, "vh", "saves/save.srm"}}) {
    SCOPED_TRACE(c.exe);
    const std::string work = path(c.work);
    fs::create_directories(work);
    write(work + "/t.ini", entry_test_config());
    write(work + "/alpha.sfc", read(BATTERY_COUNT_IMAGE));
    for (const bool earlier : {false, true}) {
      SCOPED_TRACE(earlier ? "an earlier save" : "the first run");
      if (earlier) {
        const ChildResult r = run_child(c.exe, capture("alpha.sfc"), work, {{"VHLW_LAYERS", "0"}});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        ASSERT_EQ(read(work + "/" + c.save).size(), 2048u);
      }
      // The drill fires at the 120th frame.
      std::vector<std::string> args = capture("alpha.sfc");
      args[args.size() - 2] = "200";
      const PtyRun r = run_on_terminal(c.exe, args, work, false, env);
      EXPECT_EQ(r.status, 128 + 11) << r.tty;
      const std::string words = earlier ? "The battery save is the one from before this run.\n"
                                        : "There was no earlier battery save, so this session's progress is lost.\n";
      EXPECT_TRUE(has(r.tty, words)) << r.tty;
      EXPECT_EQ(read(work + "/" + c.save).size(), earlier ? 2048u : 0u);
    }
  }
}

// A battery save cut short is kept aside and never rotated over the good
// backup: the game starts from the backup and the session's save follows.
TEST_F(Startup, AShortBatterySaveNeverReplacesTheGoodBackup) {
  write(path("alpha.sfc"), read(BATTERY_COUNT_IMAGE));
  for (int run = 0; run < 2; ++run) {
    const ChildResult r = run_child(HOST_TEST_EXE, capture("alpha.sfc"), dir_);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  const std::string save = path("saves/alpha/save.srm");
  const std::string backup = read(save + ".bak");
  ASSERT_EQ(backup.size(), 2048u);
  ASSERT_EQ(backup[0], 1) << "the backup is the first run's save";
  ASSERT_EQ(truncate(save.c_str(), 1000), 0);
  const ChildResult r = run_child(HOST_TEST_EXE, capture("alpha.sfc"), dir_);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "[saves] saves/alpha/save.srm holds 1000 bytes but this cartridge's SRAM is 2048 bytes; "
                         "kept it as saves/alpha/save.srm.1000-bytes and loaded the backup saves/alpha/save.srm.bak"))
      << r.out;
  EXPECT_EQ(read(save + ".bak"), backup);
  EXPECT_EQ(read(save + ".1000-bytes").size(), 1000u);
  const std::string now = read(save);
  ASSERT_EQ(now.size(), 2048u);
  EXPECT_EQ(now[0], 2) << "started from the backup";
}

// A battery save longer than the cartridge's SRAM, started from a terminal:
// the terminal and the session log name the sizes and what was loaded, the
// file is kept aside whole, and the exit's save does not rotate it into the
// backup.
TEST_F(Startup, ALongerBatterySaveIsNamedOnTheTerminalAndKeptAside) {
  write(path("alpha.sfc"), read(BATTERY_COUNT_IMAGE));
  ASSERT_EQ(mkdir(path("saves").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(path("saves/alpha").c_str(), 0755), 0);
  const std::string save = path("saves/alpha/save.srm");
  std::string longer(3000, '\x77');
  longer[0] = 5;
  write(save, longer);
  const PtyRun r = run_on_terminal(HOST_TEST_EXE, capture("alpha.sfc"), dir_, true);
  ASSERT_EQ(r.status, 0) << r.tty;
  const std::string line = "[saves] saves/alpha/save.srm holds 3000 bytes but this cartridge's SRAM is 2048 bytes; "
                           "kept it as saves/alpha/save.srm.3000-bytes; no whole backup, so its first 2048 bytes "
                           "were loaded\n";
  EXPECT_TRUE(has(r.tty, line)) << r.tty;
  std::string log;
  for (const auto& e : fs::directory_iterator(path("logs")))
    if (e.path().filename().string().rfind("session-", 0) == 0) log += read(e.path().string());
  EXPECT_TRUE(has(log, line)) << log;
  EXPECT_EQ(read(save + ".3000-bytes"), longer);
  EXPECT_FALSE(exists(save + ".bak")) << "the longer save became the backup";
  const std::string now = read(save);
  ASSERT_EQ(now.size(), 2048u);
  EXPECT_EQ(now[0], 6) << "the game counted on from the file's first bytes";
}

}  // namespace

namespace {

// A save kept aside for its size (another cartridge's SRAM had its name)
// comes back when the image it fits starts, the newest of several first;
// nothing is overwritten, and the start says so.
TEST_F(Startup, ASaveKeptAsideForItsSizeComesBackForItsImage) {
  write(path("alpha.sfc"), read(BATTERY_COUNT_IMAGE));
  fs::create_directories(path("saves/alpha"));
  const std::string save = path("saves/alpha/save.srm");
  std::string mine(2048, '\0');
  mine[0] = 7;
  mine[1] = 'B';
  const std::string other(1 << 20, '\x33');
  write(save + ".2048-bytes", mine);
  write(save, other);
  ChildResult r = run_child(HOST_TEST_EXE, capture("alpha.sfc"), dir_);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "[saves] saves/alpha/save.srm holds 1048576 bytes but this cartridge's SRAM is 2048 bytes; "
                         "kept it as saves/alpha/save.srm.1048576-bytes and restored saves/alpha/save.srm.2048-bytes, "
                         "the save of this size kept aside earlier\n"))
      << r.out;
  EXPECT_EQ(read(save + ".1048576-bytes"), other);
  EXPECT_FALSE(exists(save + ".2048-bytes"));
  std::string now = read(save);
  ASSERT_EQ(now.size(), 2048u);
  EXPECT_EQ(now[0], 8) << "the game counted on from the restored save";

  // No save at all: the newest of two kept aside comes back, the older stays.
  fs::remove(save);
  fs::remove(save + ".bak");
  std::string older = mine, newer = mine;
  older[0] = 20;
  newer[0] = 30;
  write(save + ".2048-bytes", older);
  write(save + ".2048-bytes.1", newer);
  const auto stamp = fs::last_write_time(save + ".2048-bytes");
  fs::last_write_time(save + ".2048-bytes.1", stamp + std::chrono::seconds(5));
  r = run_child(HOST_TEST_EXE, capture("alpha.sfc"), dir_);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "[saves] restored saves/alpha/save.srm.2048-bytes.1 as saves/alpha/save.srm, the save of "
                         "this cartridge's SRAM size kept aside earlier\n"))
      << r.out;
  EXPECT_EQ(read(save + ".2048-bytes"), older);
  now = read(save);
  ASSERT_EQ(now.size(), 2048u);
  EXPECT_EQ(now[0], 31);

  // A save cleared on purpose (its backup kept, no save) stays cleared.
  fs::rename(save, save + ".bak");
  r = run_child(HOST_TEST_EXE, capture("alpha.sfc"), dir_);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(has(r.out, "restored")) << r.out;
  EXPECT_EQ(read(save + ".2048-bytes"), older);
  EXPECT_EQ(read(save)[0], 1) << "a fresh start";
}

}  // namespace

namespace {

// The launcher calls a ZIP "Archive, not a ROM", and PLAY stays refused for
// it in both programs (neither checks an identity of its image here): the
// game never starts and nothing remembers the archive.
TEST_F(Startup, PlayIsRefusedForAnArchive) {
  write(path("t.zip"), std::string("PK\x03\x04", 4) + std::string(1 << 20, '\0'));
  fs::create_directories(path("bin"));
  const std::string bin = path("bin");
  for (const char* exe : {HOST_TEST_EXE, VORNHOLLOW_EXE}) {
    SCOPED_TRACE(exe);
    const ChildResult r = run_child(exe, {"--config", "t.ini", "--launcher", path("t.zip")}, dir_,
                                    {{"SDL_VIDEODRIVER", nullptr},
                                     {"SDL_VIDEO_DRIVER", "offscreen"},
                                     {"PATH", bin.c_str()},
                                     {"KVT_SCRIPT", "wait:3;play;wait:3;quit"},
                                     {"KVT_SMOKE_FRAMES", "0"}});
    EXPECT_TRUE(has(r.err, "[dbg] Play refused by the normal launch gate\n")) << r.err;
    EXPECT_FALSE(has(r.err, "SnesInit")) << r.err;
    EXPECT_FALSE(exists(path("rom.cfg")));
    EXPECT_FALSE(exists(path("saves/save.srm")));
  }
}

}  // namespace

namespace {

// The one folder under base whose name is 16 hexadecimal digits, else "".
std::string hex_folder_in(const std::string& base) {
  std::string found;
  for (const auto& e : fs::directory_iterator(base)) {
    const std::string n = e.path().filename().string();
    if (e.is_directory() && n.size() == 16 && n.find_first_not_of("0123456789abcdef") == std::string::npos)
      found = found.empty() ? n : "(several)";
  }
  return found;
}

// Another image's runs leave this image's battery save and its backup as
// they were, in both programs: the save folder records its image, and the
// other image gets a folder of its own, which one line names. host-test's
// other image has the same name in another folder (so the same folder
// name); the game's shares its one save folder.
TEST_F(Startup, AnotherImageNeverReplacesThisImagesBatterySave) {
  const std::string a = read(BATTERY_COUNT_IMAGE);
  std::string b = a;
  b[0x7FC0] = 'C';  // the title's first byte, which the image copies into its save
  struct Program {
    const char* exe;
    const char* work;
    const char* other_image;
    const char* folder;
  };
  // The game's GPU layers need OpenGL, which the capture's dummy driver lacks.
  const Env env = {{"VHLW_LAYERS", "0"}};
  for (const Program& p : {Program{HOST_TEST_EXE, "ht", "other/alpha.sfc", "saves/alpha"},
                           Program{VORNHOLLOW_EXE, "vh", "beta.sfc", "saves"}}) {
    SCOPED_TRACE(p.exe);
    const std::string work = path(p.work);
    fs::create_directories(work + "/other");
    write(work + "/t.ini", entry_test_config());
    write(work + "/alpha.sfc", a);
    write(work + "/" + p.other_image, b);
    for (int run = 0; run < 2; ++run) {
      const ChildResult r = run_child(p.exe, capture("alpha.sfc"), work, env);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
    }
    const std::string save = work + "/" + p.folder + "/save.srm";
    const std::string mine = read(save), backup = read(save + ".bak");
    ASSERT_EQ(mine.size(), 2048u);
    ASSERT_EQ(mine[0], 2);
    ASSERT_EQ(backup[0], 1);
    for (int run = 1; run <= 2; ++run) {
      const ChildResult r = run_child(p.exe, capture(p.other_image), work, env);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      const std::string own = hex_folder_in(work + "/" + p.folder);
      ASSERT_EQ(own.size(), 16u) << own;
      const std::string line = std::string("[saves] The saves in ") + p.folder +
                               " belong to another image; this image's (SHA-256 " + own + "...) go to " + p.folder +
                               "/" + own + "\n";
      EXPECT_TRUE(has(r.out, line)) << r.out;
      EXPECT_EQ(read(save), mine);
      EXPECT_EQ(read(save + ".bak"), backup);
      const std::string theirs = read(work + "/" + p.folder + "/" + own + "/save.srm");
      ASSERT_EQ(theirs.size(), 2048u);
      EXPECT_EQ(theirs[0], run) << "the other image counts in its own save";
      EXPECT_EQ(theirs[1], 'C');
    }
    const ChildResult r = run_child(p.exe, capture("alpha.sfc"), work, env);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(has(r.out, "belong to another image")) << r.out;
    EXPECT_EQ(read(save)[0], 3) << "this image counted on from its own save";
  }
}

// An image named through a link has one save folder, named after the image
// the link leads to (the path rom.cfg remembers), whichever name started
// it; a save an earlier start kept under the link's name is taken in once,
// with a line, and stays where it was.
TEST_F(Startup, AnImageNamedThroughALinkKeepsOneSaveFolder) {
  write(path("alpha.sfc"), read(BATTERY_COUNT_IMAGE));
  ASSERT_EQ(symlink(path("alpha.sfc").c_str(), path("game.sfc").c_str()), 0);
  fs::create_directories(path("saves/game"));
  std::string earlier(2048, '\0');
  earlier[0] = 40;
  earlier[1] = 'B';
  write(path("saves/game/save.srm"), earlier);
  const std::string found = "[saves] This image's saves were found in saves/game, under another name of the image; "
                            "they go on in saves/alpha\n";
  int count = 40;
  for (const char* name : {"game.sfc", "alpha.sfc", "game.sfc"}) {
    SCOPED_TRACE(name);
    const ChildResult r = run_child(HOST_TEST_EXE, capture(name), dir_);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(has(r.out, found), count == 40) << r.out;
    const std::string save = read(path("saves/alpha/save.srm"));
    ASSERT_EQ(save.size(), 2048u);
    EXPECT_EQ(save[0], ++count);
  }
  EXPECT_EQ(read(path("saves/game/save.srm")), earlier);
}

// A save kept aside for its size in a folder another image's record took
// is found by the image it fits, in the folder of its own that image goes
// to: moved there, with one line, and played on.
TEST_F(Startup, ASaveKeptAsideForItsSizeFollowsItsImageToItsOwnFolder) {
  const std::string small = read(BATTERY_COUNT_IMAGE);
  std::string large = small;
  large[0x7FC0] = 'L';  // another title, so another image
  large[0x7FD8] = 3;    // 8 KiB of SRAM
  write(path("small.sfc"), small);
  write(path("large.sfc"), large);
  fs::create_directories(path("saves"));
  std::string earlier(8192, '\0');
  earlier[0] = 50;
  earlier[1] = 'L';
  write(path("saves/save.srm"), earlier);
  const Env env = {{"VHLW_LAYERS", "0"}};
  ChildResult r = run_child(VORNHOLLOW_EXE, capture("small.sfc"), dir_, env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_TRUE(has(r.out, "kept it as saves/save.srm.8192-bytes and starting with fresh SRAM")) << r.out;
  r = run_child(VORNHOLLOW_EXE, capture("large.sfc"), dir_, env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string own = hex_folder_in(path("saves"));
  ASSERT_EQ(own.size(), 16u) << own;
  EXPECT_TRUE(has(r.out, "[saves] restored saves/save.srm.8192-bytes as saves/" + own +
                             "/save.srm, the save of this cartridge's SRAM size kept aside earlier\n"))
      << r.out;
  EXPECT_FALSE(exists(path("saves/save.srm.8192-bytes")));
  const std::string now = read(path("saves/" + own + "/save.srm"));
  ASSERT_EQ(now.size(), 8192u);
  EXPECT_EQ(now[0], 51) << "the image played on from its save";
  EXPECT_EQ(now.substr(2), earlier.substr(2));
  EXPECT_EQ(read(path("saves/save.srm")).size(), 2048u) << "the other image's save stays";
  // Its next start finds it where it went, with no word of it.
  r = run_child(VORNHOLLOW_EXE, capture("large.sfc"), dir_, env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(has(r.out, "restored")) << r.out;
  EXPECT_EQ(read(path("saves/" + own + "/save.srm"))[0], 52);
}

}  // namespace

// A stop signal while the start-up's chooser waits (no image, no rom.cfg)
// ends the chooser and the program within a second, in both programs and
// for each stop signal: nothing is loaded or remembered, no window opens.
TEST_F(Startup, AStopSignalEndsTheStartUpChooser) {
  fs::create_directories(path("bin"));
  // Answers an image, but only long after it was asked.
  write(path("bin/zenity"), "#!/bin/sh\necho $$ > \"" + path("zenity.pid") + "\"\nsleep 20\necho \"" +
                                std::string(ENTRY_CAPTURE_IMAGE) + "\"\n");
  chmod(path("bin/zenity").c_str(), 0755);
  const std::string search = path("bin") + ":/usr/bin:/bin";
  for (const char* exe : {VORNHOLLOW_EXE, HOST_TEST_EXE}) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
      SCOPED_TRACE(std::string(exe) + " signal " + std::to_string(sig));
      std::remove(path("zenity.pid").c_str());
      const pid_t pid = fork();
      if (pid == 0) {
        child_setup(dir_, {{"PATH", search.c_str()}, {"XDG_CURRENT_DESKTOP", nullptr}});
        if (!freopen(path("c.out").c_str(), "w", stdout) || !freopen(path("c.err").c_str(), "w", stderr)) _exit(121);
        child_exec(exe, {"--config", "t.ini", "--no-launcher"});
      }
      ASSERT_GT(pid, 0);
      pid_t chooser = -1;
      for (int i = 0; i < 3000 && chooser <= 0; ++i) {
        chooser = (pid_t)std::atoi(read(path("zenity.pid")).c_str());
        if (chooser <= 0) usleep(10000);
      }
      ASSERT_GT(chooser, 0) << read(path("c.err"));
      usleep(200000);
      const auto t0 = std::chrono::steady_clock::now();
      kill(pid, sig);
      const int status = wait_status(pid, 1000);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (status == -2) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
      const std::string err = read(path("c.err"));
      EXPECT_EQ(status, 0) << err;
      EXPECT_LT(ms, 1000.0);
      bool gone = false;
      for (int i = 0; i < 100 && !(gone = process_gone(chooser)); ++i) usleep(10000);
      EXPECT_TRUE(gone) << "the chooser " << chooser;
      if (!gone) kill(chooser, SIGKILL);
      EXPECT_TRUE(has(err, "[Launcher] The file chooser zenity closed, as the program is ending; no ROM chosen.\n"))
          << err;
      EXPECT_FALSE(has(err + read(path("c.out")), "rom resolved")) << err;
      EXPECT_FALSE(has(err, "usage:")) << err;
      EXPECT_FALSE(exists(path("rom.cfg")));
    }
  }
}
