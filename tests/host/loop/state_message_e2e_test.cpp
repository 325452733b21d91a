// A state saved, loaded or not saved by the script's savestate and
// loadstate (the save and load keys' own path), in both programs: what the
// terminal says the window's message line says too, whole, at window scale
// 1 (read back from a screenshot taken right after).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/host/loop/entry_test_util.h"
#include "tests/host/loop/saving_programs.h"
#include "tests/host/ui/screenshot_message.h"

namespace {

namespace fs = std::filesystem;

using StateMessage = HostTempDir;

// The terminal's line that starts with start ("" when there is none).
std::string line_of(const std::string& out, const std::string& start) {
  const size_t at = out.find(start);
  return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

TEST_F(StateMessage, WhatTheTerminalSaysOfAStateTheWindowSaysToo) {
  struct Case {
    const char* what;
    std::function<void(const std::string& work, const std::string& folder)> prepare;
    const char* script;
    std::string shown;  // "%F" stands for the program's save folder
    const char* reason;  // the refusal's reason on the terminal ("": none)
    int status = 0;      // 1: the battery save is lost too
  } const cases[] = {
      {"saved", nullptr, "wait 5\nsavestate 1\nwait 3\nscreenshot\nwait 2\nquit\n", "Slot 2 saved", ""},
      {"loaded", nullptr, "wait 5\nsavestate 1\nwait 3\nloadstate 1\nwait 3\nscreenshot\nwait 2\nquit\n",
       "Slot 2 loaded", ""},
      {"the slot is a folder",
       [](const std::string&, const std::string& folder) { fs::create_directories(folder + "/save1.sav"); },
       "wait 5\nsavestate 1\nwait 3\nscreenshot\nwait 2\nquit\n", "Unable to save state to %F/save1.sav: a directory",
       "a directory"},
      {"the save folder's place is a file",
       [](const std::string& work, const std::string&) {
         fs::remove_all(work + "/saves");
         HostTempDir::write(work + "/saves", "not a folder");
       },
       "wait 5\nsavestate 1\nwait 3\nscreenshot\nwait 2\nquit\n", "", "(Not a directory)", 1},
  };
  for (const SavingProgram& p : kSavingPrograms) {
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.exe) + ": " + c.what);
      const std::string work = path(fs::path(p.exe).filename().string() + "-" + std::to_string(n++));
      fs::create_directories(work + "/" + p.folder);
      std::string ini = std::string(entry_test_config()) + "[Graphics]\nOutputMethod = OpenGL\n";
      ini.replace(ini.find("WindowScale = 2\n"), 16, "WindowScale = 1\n");
      write(work + "/w.ini", ini);
      write(work + "/a.sfc", read(BATTERY_COUNT_IMAGE));
      write(work + "/s.txt", c.script);
      if (c.prepare) c.prepare(work, work + "/" + p.folder);
      // A battery save the folder cannot take is kept in a data folder of
      // this run's own, never in the home later tests start in.
      const std::string data = work + "/data";
      const ChildResult r = run_child(p.exe, {"--config", "w.ini", "--script", "s.txt", "a.sfc"}, work,
                                      {{"SDL_VIDEODRIVER", "offscreen"},
                                       {"QUILLON_NO_LAUNCHER", "1"},
                                       {"VHLW_LAYERS", "0"},
                                       {"XDG_DATA_HOME", data.c_str()}});
      EXPECT_EQ(r.status, c.status) << r.out << r.err;
      EXPECT_EQ(fs::exists(data + "/quillon/unwritten-saves"), c.status == 1) << r.out;
      std::string want = c.shown;
      if (want.empty()) want = line_of(r.out, "Unable to save state to ");
      if (const size_t f = want.find("%F"); f != std::string::npos) want.replace(f, 2, p.folder);
      if (c.reason[0]) {
        const std::string said = line_of(r.out, "Unable to save state to ");
        EXPECT_EQ(said, want) << r.out;
        EXPECT_NE(said.find(c.reason), std::string::npos) << r.out;
      }
      std::string bmp;
      if (fs::exists(work + "/screenshots"))
        for (const auto& e : fs::directory_iterator(work + "/screenshots")) bmp = read(e.path().string());
      EXPECT_EQ(blankless(screenshot_message_line(bmp)), blankless(want)) << r.out;
    }
  }
}

// A screenshot written, and one refused, is said on the message line as on
// the terminal: the last shot shows the line the one before it brought.
TEST_F(StateMessage, AScreenshotWrittenOrSkippedIsSaidInTheWindow) {
  struct Case {
    const char* what;
    const char* script;
    const char* line;  // the terminal's line the last shot shows
  } const cases[] = {
      {"written", "wait 5\nscreenshot\nwait 40\nscreenshot\nwait 2\nquit\n", "Screenshot saved: "},
      {"skipped", "wait 5\nscreenshot\nwait 1\nscreenshot\nwait 40\nscreenshot\nwait 2\nquit\n",
       "Screenshot skipped: "},
  };
  for (const SavingProgram& p : kSavingPrograms) {
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.exe) + ": " + c.what);
      const std::string work = path(fs::path(p.exe).filename().string() + "-shot" + std::to_string(n++));
      fs::create_directories(work);
      std::string ini = std::string(entry_test_config()) + "[Graphics]\nOutputMethod = OpenGL\n";
      ini.replace(ini.find("WindowScale = 2\n"), 16, "WindowScale = 1\n");
      write(work + "/w.ini", ini);
      write(work + "/a.sfc", read(BATTERY_COUNT_IMAGE));
      write(work + "/s.txt", c.script);
      const ChildResult r = run_child(p.exe, {"--config", "w.ini", "--script", "s.txt", "a.sfc"}, work,
                                      {{"SDL_VIDEODRIVER", "offscreen"}, {"QUILLON_NO_LAUNCHER", "1"}, {"VHLW_LAYERS", "0"}});
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      const std::string want = line_of(r.out, c.line);
      ASSERT_FALSE(want.empty()) << r.out;
      std::vector<std::string> shots;
      for (const auto& e : fs::directory_iterator(work + "/screenshots")) shots.push_back(e.path().string());
      ASSERT_EQ(shots.size(), 2u) << r.out;
      std::sort(shots.begin(), shots.end());
      EXPECT_EQ(blankless(screenshot_message_line(read(shots.back()))), blankless(want)) << r.out;
    }
  }
}

}  // namespace

namespace {

using ScriptExit = HostTempDir;

// A screenshot the script asks for in the field its quit comes is written
// before the exit, in both programs.
TEST_F(ScriptExit, AScreenshotRightBeforeQuitIsWritten) {
  for (const SavingProgram& p : kSavingPrograms) {
    SCOPED_TRACE(p.exe);
    const std::string work = path(fs::path(p.exe).filename().string());
    fs::create_directories(work);
    std::string ini = std::string(entry_test_config()) + "[Graphics]\nOutputMethod = OpenGL\n";
    ini.replace(ini.find("WindowScale = 2\n"), 16, "WindowScale = 1\n");
    write(work + "/w.ini", ini);
    write(work + "/a.sfc", read(BATTERY_COUNT_IMAGE));
    write(work + "/s.txt", "wait 10\nscreenshot\nquit\n");
    const ChildResult r = run_child(p.exe, {"--config", "w.ini", "--script", "s.txt", "a.sfc"}, work,
                                    {{"SDL_VIDEODRIVER", "offscreen"}, {"QUILLON_NO_LAUNCHER", "1"}, {"VHLW_LAYERS", "0"}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string said = line_of(r.out, "Screenshot saved: ");
    ASSERT_FALSE(said.empty()) << r.out << r.err;
    const std::string file = work + "/" + said.substr(18);
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_GT(fs::file_size(file), 54u);
    EXPECT_LT(r.out.find("Screenshot saved: "), r.out.find("exit: script quit")) << r.out;
  }
}

// A screenshot the script asks for that cannot be written fails the run
// (status 3) with the reason on the terminal, in both programs.
// So does one the SDL renderer cannot take, in a window and in a capture.
TEST_F(ScriptExit, AScreenshotThatCannotBeWrittenFailsTheRun) {
  struct Case {
    const char* what;
    const char* output;
    bool screenshots_a_file;
    std::vector<std::string> args;  // before the image
    std::vector<std::string> said;
  } const cases[] = {
      {"its folder's place is a file", "OpenGL", true, {}, {"Screenshot: couldn't open 'screenshots/", "(Not a directory)"}},
      {"the SDL renderer", "SDL-Software", false, {}, {"Screenshots require Renderer = opengl"}},
      {"the SDL renderer's capture", "SDL-Software", false,
       {"--capture-out", "out", "--capture-size", "256x224", "--exit-at-frame", "20"},
       {"Screenshots require Renderer = opengl"}},
  };
  for (const SavingProgram& p : kSavingPrograms) {
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.exe) + ": " + c.what);
      const std::string work = path(fs::path(p.exe).filename().string() + "-lost" + std::to_string(n++));
      fs::create_directories(work);
      std::string ini = std::string(entry_test_config()) + "[Graphics]\nOutputMethod = " + c.output + "\n";
      write(work + "/w.ini", ini);
      write(work + "/a.sfc", read(BATTERY_COUNT_IMAGE));
      if (c.screenshots_a_file) write(work + "/screenshots", "not a folder");
      write(work + "/s.txt", "wait 5\nscreenshot\nwait 5\nquit\n");
      std::vector<std::string> args = {"--config", "w.ini", "--script", "s.txt"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      args.push_back("a.sfc");
      const ChildResult r = run_child(p.exe, args, work,
                                      {{"SDL_VIDEODRIVER", "offscreen"}, {"QUILLON_NO_LAUNCHER", "1"}, {"VHLW_LAYERS", "0"}});
      EXPECT_EQ(r.status, 3) << r.out << r.err;
      for (const std::string& line : c.said) EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(work + "/screenshots") && fs::is_directory(work + "/screenshots") &&
                   !fs::is_empty(work + "/screenshots"));
    }
  }
}

// A BMP screenshot whose header's sizes are the file's: nothing cut.
bool whole_bmp(const std::string& bmp) {
  if (bmp.size() <= 54u || bmp.compare(0, 2, "BM") != 0) return false;
  const int32_t w = (int32_t)entry_le32(bmp, 18), h = (int32_t)entry_le32(bmp, 22);
  const uint64_t rows = (uint64_t)(h < 0 ? -(int64_t)h : h);
  return w > 0 && rows > 0 && entry_le32(bmp, 2) == bmp.size() &&
         bmp.size() == entry_le32(bmp, 10) + (uint64_t)w * rows * 4;
}

// A capture PNG read to its end chunk, every row of its pixels there.
bool whole_png(const std::string& png) {
  uint32_t w = 0, h = 0;
  const std::string rgb = entry_png_rgb(png, &w, &h);
  return w > 0 && h > 0 && rgb.size() == (size_t)w * h * 3 && png.size() >= 12 &&
         png.compare(png.size() - 8, 4, "IEND") == 0;
}

// A screenshot asked for in the field at which --exit-at-frame ends the run
// is written before the exit (one that cannot be written fails the run),
// in both programs, beside a headless capture's frames and sound too.
TEST_F(ScriptExit, AScreenshotInTheStopFieldIsWritten) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // before the image
    bool screenshots_a_file;
    int status;
  } const cases[] = {
      {"in a window", {}, false, 0},
      {"with --capture-out", {"--capture-out", "out", "--capture-size", "256x224"}, false, 0},
      {"with --capture-wav", {"--capture-wav", "a.wav", "--capture-size", "256x224"}, false, 0},
      {"not written", {}, true, 3},
      {"not written, with --capture-out", {"--capture-out", "out", "--capture-size", "256x224"}, true, 3},
  };
  for (const SavingProgram& p : kSavingPrograms) {
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.exe) + ": " + c.what);
      const std::string work = path(fs::path(p.exe).filename().string() + "-stop" + std::to_string(n++));
      fs::create_directories(work);
      std::string ini = std::string(entry_test_config()) + "[Graphics]\nOutputMethod = OpenGL\n";
      ini.replace(ini.find("WindowScale = 2\n"), 16, "WindowScale = 1\n");
      write(work + "/w.ini", ini);
      write(work + "/a.sfc", read(BATTERY_COUNT_IMAGE));
      if (c.screenshots_a_file) write(work + "/screenshots", "not a folder");
      // The shot comes in the script's field 10, the one the run stops at.
      write(work + "/s.txt", "wait 10\nscreenshot\nwait 20\nquit\n");
      std::vector<std::string> args = {"--config", "w.ini", "--script", "s.txt", "--exit-at-frame", "10"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      args.push_back("a.sfc");
      const ChildResult r = run_child(p.exe, args, work,
                                      {{"SDL_VIDEODRIVER", "offscreen"}, {"QUILLON_NO_LAUNCHER", "1"}, {"VHLW_LAYERS", "0"}});
      EXPECT_EQ(r.status, c.status) << r.out << r.err;
      EXPECT_NE(r.out.find("script f=10 screenshot requested"), std::string::npos) << r.out;
      EXPECT_NE(r.err.find("exit: RUN_FRAMES reached after 10 frames"), std::string::npos) << r.err;
      if (c.screenshots_a_file) {
        EXPECT_NE(r.err.find("Screenshot: couldn't open 'screenshots/"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("(Not a directory)"), std::string::npos) << r.err;
      } else {
        const std::string said = line_of(r.out, "Screenshot saved: ");
        ASSERT_FALSE(said.empty()) << r.out << r.err;
        EXPECT_TRUE(whole_bmp(read(work + "/" + said.substr(18)))) << said;
      }
      if (std::find(c.args.begin(), c.args.end(), "out") != c.args.end()) {
        EXPECT_NE(r.out.find("capture: 10 frames written"), std::string::npos) << r.out;
        EXPECT_TRUE(whole_png(read(work + "/out/frame_000010.png")));
      }
      if (std::find(c.args.begin(), c.args.end(), "a.wav") != c.args.end()) {
        const std::string wav = read(work + "/a.wav");
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(entry_le32(wav, 4) + 8u, wav.size());
        EXPECT_EQ(entry_le32(wav, 40) + 44u, wav.size());
      }
    }
  }
}

}  // namespace
