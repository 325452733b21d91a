// What a user sees of the PlayStation-like screens this program's host
// never opens, through the driver's fakes under Xvfb: the import review's
// modal and its import, ... Each run's items come from --items, its shots
// are read back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/launcher/driver/driver_runs.h"
#include "tests/launcher/netplay/item_lines.h"

namespace {

struct DriverRun {
  std::string out, err;
  std::map<std::string, Rect> items;
  // The driver's report lines that start with a prefix, without it.
  std::vector<std::string> lines(const std::string& prefix) const {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
    return found;
  }
  bool has(const std::string& label) const { return items.count(label) == 1; }
};

bool inside(const Rect& in, const Rect& out) {
  return in.x0 >= out.x0 && in.y0 >= out.y0 && in.x1 <= out.x1 && in.y1 <= out.y1;
}

std::string click(const Rect& r) {
  return "click:" + std::to_string((int)r.cx()) + "," + std::to_string((int)r.cy());
}

class PsxScreensDriver : public LauncherDriver {
 protected:
  void SetUp() override {
    LauncherDriver::SetUp();
    mkdir((dir_ + "/assets").c_str(), 0755);
    ASSERT_EQ(symlink(LAUNCHER_FONTS_DIR, (dir_ + "/assets/fonts").c_str()), 0);
  }
  DriverRun run(const std::string& profile, const std::string& script, const std::string& args = "",
          const std::string& env = "") {
    DriverRun r;
    const std::string err = dir_ + "/err.txt";
    r.out = driver_run("(cd " + dir_ + " && " + env + " KVT_SCRIPT='" + script + "' " LAUNCHER_DRIVER " " + profile +
                       " --items --base " + dir_ + " " + args + " 2>" + err + ")");
    r.err = text_of(err);
    r.items = item_lines(r.out);
    EXPECT_EQ(r.err.find("ImGui assert"), std::string::npos) << r.err;
    return r;
  }
  std::string shot(const char* name) const { return dir_ + "/" + name; }
};

// The review through the real frame: the modal with one radio button per
// save, then the chosen save imported once by the save job.
TEST_F(PsxScreensDriver, TheImportReviewShowsItsSavesAndImportsTheChosenOne) {
  const DriverRun opened = run("psx-like", "import-save-review;wait:2;shot:" + shot("open.png") + ";quit");
  ASSERT_TRUE(opened.has("Import save?")) << opened.out;
  const Rect modal = opened.items.at("Import save?");
  for (const char* save : {"Memory card save", "Quick save"}) {
    ASSERT_TRUE(opened.has(save)) << save << "\n" << opened.out;
    EXPECT_TRUE(inside(opened.items.at(save), modal)) << save;
  }
  EXPECT_TRUE(opened.lines("save-import ").empty()) << opened.out;
  for (const int id : {1, 2}) {
    SCOPED_TRACE(id);
    const DriverRun done = run("psx-like", "import-save-review;wait:2;import-save-file:" + std::to_string(id) +
                                         ";import-save-confirm;wait:2;shot:" + shot("done.png") + ";quit");
    EXPECT_EQ(done.lines("save-import "), std::vector<std::string>{"file 0 " + std::to_string(id)}) << done.out;
    EXPECT_EQ(done.err.find("refused"), std::string::npos) << done.err;
    // The modal dims the frame behind it; once confirmed it is gone.
    Shot a(shot("open.png")), b(shot("done.png"));
    ASSERT_TRUE(a.px && b.px);
    const uint8_t* before = a.at(1000, 600);
    const uint8_t* after = b.at(1000, 600);
    EXPECT_LT(after[0] + after[1] + after[2], before[0] + before[1] + before[2]) << "no dimming";
  }
}

}  // namespace
