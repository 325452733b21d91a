// The start's key-binding lines the player must act on (a name in
// config.ini or keybinds.ini that is no key, a pad button or a key bound
// twice) reach the game window's message line as the terminal says them,
// whole and every one, in both programs, started straight into the game and
// through the launcher's PLAY: read back from the picture of field 10 on
// this process's own Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/host/loop/pty_run.h"
#include "tests/host/ui/hud_reader.h"

namespace {

namespace fs = std::filesystem;

class BindingLinesWindow : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
  }
};

std::string blankless(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// The stderr lines that contain one of the parts, in their order, each
// once (a reading again after PLAY may say one twice).
std::string lines_with(const std::string& err, const std::vector<std::string>& parts) {
  std::string said;
  std::vector<std::string> seen;
  size_t start = 0;
  while (start < err.size()) {
    const size_t end = std::min(err.find('\n', start), err.size());
    const std::string line = err.substr(start, end - start);
    for (const std::string& part : parts)
      if (line.find(part) != std::string::npos) {
        if (std::find(seen.begin(), seen.end(), line) == seen.end()) said += line;
        seen.push_back(line);
        break;
      }
    start = end + 1;
  }
  return said;
}

// config.ini lines naming no key and a pad button twice, and parts of the
// lines the terminal gives them.
const char kConfigLines[] =
    "[KeyMap]\nReset = Ctlr+F7\n[GamepadMap]\n"
    "Controls = Y, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, Rb\n";
const char kRefusedReset[] = "Can't parse 'Reset' = 'Ctlr+F7' (no key named 'Ctlr+F7'); using none";
const char kPadClash[] = "[GamepadMap] Controls: pad button 'Y' is bound to both Up and X; it presses X only";

// keybinds.ini in UTF-32 (little-endian, no mark), which no reader here
// takes.
const std::string kUtf32Keybinds = [] {
  std::string bytes;
  for (const char c : std::string("[player1]\na = K\n")) bytes += std::string(1, c) + std::string(3, '\0');
  return bytes;
}();

// The settings (window scale 1, the lines after them), keybinds.ini when
// given and the image, in work.
void prepare(const std::string& work, const char* lines, const std::string& keybinds) {
  fs::create_directories(work);
  std::string ini = std::string(entry_test_config()) + lines;
  ini.replace(ini.find("WindowScale = 2\n"), 16, "WindowScale = 1\n");
  HostTempDir::write(work + "/w.ini", ini);
  if (!keybinds.empty()) HostTempDir::write(work + "/keybinds.ini", keybinds);
  HostTempDir::write(work + "/a.sfc", HostTempDir::read(BATTERY_COUNT_IMAGE));
}

// exe on w.ini and a.sfc in work, through the launcher when a script for
// it is given, its picture of field 10 written to shot.ppm.
std::vector<std::string> args_of(const char* launcher_script) {
  std::vector<std::string> args = {"--config", "w.ini"};
  if (launcher_script) args.push_back("--launcher");
  args.push_back("a.sfc");
  return args;
}

std::vector<std::pair<std::string, const char*>> env_of(const char* launcher_script) {
  return {{"SDL_VIDEODRIVER", nullptr},
                    {"SDL_VIDEO_DRIVER", "x11"},
                    {"QUILLON_NO_LAUNCHER", launcher_script ? nullptr : "1"},
                    {"KVT_SCRIPT", launcher_script},
                    {"KVT_SMOKE_FRAMES", "0"},
                    {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
                    {"QUILLON_WINDOW_HIDDEN", "1"},
                    {"QUILLON_LOG_CONSOLE", nullptr},
                    {"VHLW_LAYERS", "0"},
                    {"ASAN_OPTIONS", "detect_leaks=0"},
                    {"QUILLON_RUN_FRAMES", "12"},
                    {"QUILLON_SCREENSHOT", "shot.ppm"},
                    {"QUILLON_SCREENSHOT_FRAME", "10"}};
}

ChildResult start(const char* exe, const std::string& work, const char* launcher_script) {
  return run_child(exe, args_of(launcher_script), work, env_of(launcher_script));
}

TEST_F(BindingLinesWindow, TheStartsBindingLinesAreAllOnTheMessageLine) {
  const struct {
    const char* what;
    const char* ini;       // after the test settings
    std::string keybinds;  // keybinds.ini ("": none)
    std::vector<std::string> lines;  // parts of the terminal's lines the window shows
  } cases[] = {
      {"config.ini", kConfigLines, "", {kRefusedReset, kPadClash}},
      {"keybinds.ini", "", "[player1]\na = P\nx = Nokey\n",
       {"keybinds.ini:3: Can't parse 'x' = 'Nokey' (no key named 'Nokey'); using None",
        "keybinds.ini: key 'P' is bound to both player 1's a and the hotkey PauseDimmed; it presses a only"}},
      {"two hotkeys on one key", "[KeyMap]\nReset = F5\nPause = F5\n", "", {"Duplicate key: 'F5'"}},
      {"keybinds.ini refused whole", "", kUtf32Keybinds,
       {"[Keybinds] keybinds.ini: UTF-32 (little-endian) text, which this program does not read; using the default "
        "keys"}},
  };
  const struct {
    const char* exe;
    bool launcher;
  } runs[] = {{HOST_TEST_EXE, false}, {HOST_TEST_EXE, true}, {VORNHOLLOW_EXE, false}, {VORNHOLLOW_EXE, true}};
  int n = 0;
  for (const auto& c : cases) {
    for (const auto& run : runs) {
      SCOPED_TRACE(std::string(run.exe) + (run.launcher ? " through PLAY: " : ": ") + c.what);
      const std::string work = path("run" + std::to_string(n++));
      prepare(work, c.ini, c.keybinds);
      const ChildResult r = start(run.exe, work, run.launcher ? "wait:2;play" : nullptr);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      const std::string said = lines_with(r.err, c.lines);
      for (const std::string& part : c.lines) EXPECT_NE(said.find(part), std::string::npos) << part << "\n" << r.err;
      EXPECT_EQ(blankless(hud_ppm_message_line(read(work + "/shot.ppm"))), blankless(said)) << r.err;
    }
  }
}

// After PLAY the window gives the bindings the game plays with: a refused
// name the launcher's hotkeys page rebound is no longer shown, the rest is.
TEST_F(BindingLinesWindow, AfterPlayTheLinesAreThoseOfTheBindingsPlayed) {
  int n = 0;
  for (const char* exe : {HOST_TEST_EXE, VORNHOLLOW_EXE}) {
    SCOPED_TRACE(exe);
    const std::string work = path("played" + std::to_string(n++));
    prepare(work, kConfigLines, "");
    // The hotkeys page's second row (Reset) takes F5.
    const ChildResult r = start(exe, work, "wait:3;caphk:1;key:F5;wait:3;play");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_NE(read(work + "/w.ini").find("Reset = F5\n"), std::string::npos) << read(work + "/w.ini");
    EXPECT_NE(r.err.find(kRefusedReset), std::string::npos) << "the start's reading said it\n" << r.err;
    EXPECT_EQ(blankless(hud_ppm_message_line(read(work + "/shot.ppm"))), blankless(lines_with(r.err, {kPadClash})))
        << r.err;
  }
}

// keybinds.ini refused whole reaches the player's terminal once, while the
// session log has stderr, also when the launcher read the file first.
TEST_F(BindingLinesWindow, AKeybindsRefusedWholeReachesTheTerminal) {
  const char* const kLine =
      "[Keybinds] keybinds.ini: UTF-32 (little-endian) text, which this program does not read; using the default keys\n";
  const struct {
    const char* exe;
    const char* launcher_script;
  } runs[] = {{HOST_TEST_EXE, nullptr}, {HOST_TEST_EXE, "wait:2;play"}, {VORNHOLLOW_EXE, "wait:2;play"}};
  int n = 0;
  for (const auto& run : runs) {
    SCOPED_TRACE(std::string(run.exe) + (run.launcher_script ? " through PLAY" : ""));
    const std::string work = path("tty" + std::to_string(n++));
    prepare(work, "", kUtf32Keybinds);
    const PtyRun r = run_on_terminal(run.exe, args_of(run.launcher_script), work, false, env_of(run.launcher_script));
    EXPECT_EQ(r.status, 0) << r.tty;
    const size_t at = r.tty.find(kLine);
    EXPECT_NE(at, std::string::npos) << r.tty;
    EXPECT_EQ(r.tty.find(kLine, at + 1), std::string::npos) << "said twice\n" << r.tty;
  }
}

}  // namespace
