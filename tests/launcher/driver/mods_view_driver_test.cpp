// What a user sees of the features page through the launcher driver over a
// plain fake provider: "Disable all" rolled back when the second feature
// refuses, and "Open folder" handing the desktop the folder's file: URI
// (and a slow desktop opener ending with the launcher).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "tests/gpu/x_windows.h"
#include "tests/launcher/driver/driver_runs.h"
#include "tests/launcher/shell/window_child.h"

namespace {

struct ModsRun {
  std::vector<std::string> calls, opened;
  std::string status;
  std::map<std::string, Rect> items;
};

class ModsViewDriver : public LauncherDriverSees {
 protected:
  ModsRun mods_run(const std::string& fake, const std::string& script, const std::string& env = "") {
    const std::string out = driver_run("(cd " + dir_ + " && " + env + " KVT_SCRIPT='" + script + "' " LAUNCHER_DRIVER
                                       " snes --base " + dir_ + " --mods-fake " + fake + ")");
    ModsRun r;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      const auto rest = [&](const char* prefix) { return line.substr(std::strlen(prefix)); };
      if (line.rfind("mods-call ", 0) == 0) r.calls.push_back(rest("mods-call "));
      if (line.rfind("mods-open ", 0) == 0) r.opened.push_back(rest("mods-open "));
      if (line.rfind("mods-status ", 0) == 0) r.status = rest("mods-status ");
      if (line.rfind("mods-status", 0) == 0 && line.size() == 11) r.status.clear();
      if (line.rfind("mods-item", 0) == 0) {
        std::istringstream f(line);
        std::string kind, label;
        Rect box;
        f >> kind;
        if (kind == "mods-item") f >> label >> box.x0 >> box.y0 >> box.x1 >> box.y1;
        if (kind == "mods-item-spaced") {
          f >> box.x0 >> box.y0 >> box.x1 >> box.y1;
          std::getline(f >> std::ws, label);
        }
        r.items[label] = box;
      }
    }
    return r;
  }
  static std::string click(const Rect& r) {
    return "click:" + std::to_string((int)r.cx()) + "," + std::to_string((int)r.cy());
  }
  // The "folder" fake's "Open folder" button, over this folder (made here);
  // its width is 0 when the page shows none.
  Rect open_folder_button(const std::string& folder) {
    std::filesystem::create_directories(folder);
    const ModsRun layout = mods_run("folder", "view:mods;wait:2;quit", "MODS_DRIVER_FOLDER='" + folder + "'");
    return layout.items.count("Open folder") ? layout.items.at("Open folder") : Rect{};
  }
};

TEST_F(ModsViewDriver, DisableAllRollsBackAndShowsTheReason) {
  const ModsRun layout = mods_run("disable-all", "view:mods;wait:2;quit");
  ASSERT_TRUE(layout.items.count("Disable all"));
  const std::string shot = dir_ + "/after.png";
  const ModsRun r = mods_run("disable-all", "view:mods;wait:2;" + click(layout.items.at("Disable all")) +
                                                ";wait:2;shot:" + shot + ";quit");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"disable a", "disable b", "enable a"}));
  EXPECT_EQ(r.status, "b cannot be turned off now.");
  // The first feature's box, just below its group's heading, holds the
  // check mark again.
  ASSERT_TRUE(r.items.count("Group###group"));
  const Rect heading = r.items.at("Group###group");
  Rect box{48, heading.y1, 82, heading.y1 + 60};
  Shot after(shot);
  ASSERT_NE(after.px, nullptr);
  const LauncherTheme theme = default_palette();
  EXPECT_GT(count_in(after, box, 1.0f, [&](const uint8_t* p) { return near(p, theme.accent); }), 10);
}

TEST_F(ModsViewDriver, OpenFolderHandsTheDesktopTheFolderUri) {
  const std::string folder = dir_ + "/a b/\xC3\xA9";
  const Rect button = open_folder_button(folder);
  ASSERT_GT(button.x1 - button.x0, 0);
  const std::string env = "MODS_DRIVER_FOLDER='" + folder + "'";
  const ModsRun r = mods_run("folder", "view:mods;wait:2;" + click(button) + ";wait:2;quit", env);
  ASSERT_EQ(r.opened.size(), 1u);
  EXPECT_EQ(r.opened[0].rfind("file:///", 0), 0u) << r.opened[0];
  const std::string tail = "/a%20b/%C3%A9";
  EXPECT_EQ(r.opened[0].substr(r.opened[0].size() - tail.size()), tail) << r.opened[0];
  EXPECT_EQ(r.status, "Texture folder opened.");
}

// The desktop's opener that takes its time is waited on with the window
// served: the window's close or a stop signal 0.3 s into the wait ends the
// launcher within a second, not when the wait would have run out.
TEST_F(ModsViewDriver, ACloseOrAStopDuringASlowOpenerEndsTheLauncherAtOnce) {
  const std::string folder = dir_ + "/textures";
  const Rect button = open_folder_button(folder);
  ASSERT_GT(button.x1 - button.x0, 0);
  std::filesystem::create_directories(dir_ + "/bin");
  const std::string pid_file = dir_ + "/opener.pid";
  write(dir_ + "/bin/xdg-open", "#!/bin/sh\necho $$ > '" + pid_file + "'\nexec /bin/sleep 30\n");
  chmod((dir_ + "/bin/xdg-open").c_str(), 0755);
  const std::string path = dir_ + "/bin:/usr/bin:/bin";
  const std::string script = "view:mods;wait:2;" + click(button) + ";wait:3000";
  const char* display = getenv("DISPLAY");
  ASSERT_TRUE(display && display[0]);
  for (const int signal_number : {SIGTERM, 0}) {  // 0: the window's close
    SCOPED_TRACE(signal_number ? "SIGTERM" : "close");
    std::filesystem::remove(pid_file);
    Child driver(LAUNCHER_DRIVER, {"snes", "--base", dir_, "--mods-fake", "folder"}, dir_,
                 {{"PATH", path.c_str()}, {"MODS_DRIVER_REAL_OPENER", "1"}, {"MODS_DRIVER_FOLDER", folder.c_str()},
                  {"KVT_SCRIPT", script.c_str()}});
    pid_t opener = 0;
    for (int i = 0; i < 3000 && opener <= 0 && driver.running(); ++i) {
      std::ifstream(pid_file) >> opener;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(opener, 0) << driver.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(driver.running()) << driver.output();
    const std::vector<XWindowSeen> windows = x_named_windows(display);
    ASSERT_FALSE(windows.empty());
    const auto asked = Clock::now();
    if (signal_number)
      kill(driver.pid(), signal_number);
    else
      ASSERT_TRUE(x_close_window(display, windows.front().id));
    EXPECT_GE(driver.wait(10), 0) << driver.output();
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1));
    kill(opener, SIGKILL);
  }
}

}  // namespace

namespace {

// An install's refusal wraps on the Installed packages page, whole, at the
// smallest window and at the default one: as much of its ink is drawn at
// both, and none of it touches the window's right edge.
TEST_F(ModsViewDriver, AnInstallRefusalWrapsWholeAtEveryWindowSize) {
  const LauncherTheme theme = default_palette();
  struct Ink {
    int pixels = 0, edge = 0, top = 1 << 30, bottom = -1;
  };
  std::map<std::string, Ink> inks;
  for (const char* size : {"608x448", "1100x880"}) {
    const std::string shot = dir_ + "/refused-" + size + ".png";
    const ModsRun r =
        mods_run("refused", std::string("size:") + size + ";view:mods;wait:6;shot:" + shot + ";quit");
    EXPECT_EQ(r.status.rfind("Cannot install big.snesmod: ", 0), 0u) << r.status;
    Shot s(shot);
    ASSERT_NE(s.px, nullptr) << size;
    Ink& ink = inks[size];
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        if (!near(s.at(x, y), theme.warn)) continue;
        ++ink.pixels;
        ink.edge += x >= s.w - 12;
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  }
  const Ink& small = inks["608x448"];
  const Ink& large = inks["1100x880"];
  ASSERT_GT(large.pixels, 50);  // the refusal is drawn
  EXPECT_EQ(small.edge, 0);
  EXPECT_EQ(large.edge, 0);
  EXPECT_GT(small.pixels, large.pixels * 9 / 10) << "the refusal is cut at the smallest window";
  EXPECT_GT(small.bottom - small.top, large.bottom - large.top) << "wrapped onto a second line";
}

TEST_F(ModsViewDriver, ADraggedNumberIsCommittedOnceOnRelease) {
  const ModsRun r = mods_run("drag", "view:mods;wait:40;quit");
  ASSERT_EQ(r.calls.size(), 1u) << "one provider call for the whole drag";
  EXPECT_EQ(r.calls[0].rfind("set f.n=", 0), 0u) << r.calls[0];
  EXPECT_NE(r.calls[0], "set f.n=10") << "the value moved";
}

}  // namespace
