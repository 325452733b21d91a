// What a user sees of the mod commit job, through the launcher driver under
// Xvfb: PLAY over a provider whose preparation reports 0.5 and then waits
// on a pipe the test writes to. The modal's bar, its "Cancel", a cancel and
// a close during the work, checked by the shots' pixels and by the status
// line and view the driver reports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gpu/image/image_decode.h"
#include "launcher/record/theme_palette.h"
#include "tests/host/host_test_util.h"

namespace {

uint8_t byte_of(float c) { return (uint8_t)(c * 255.0f + 0.5f); }

bool near(const uint8_t* px, const ThemeRgba& c) {
  return std::abs(px[0] - byte_of(c.r)) <= 2 && std::abs(px[1] - byte_of(c.g)) <= 2 &&
         std::abs(px[2] - byte_of(c.b)) <= 2;
}

// Light text on the dark theme, antialiased: bright in red and green (the
// accent is not).
bool texty(const uint8_t* px) { return px[0] > 100 && px[1] > 100; }

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  void add(int x, int y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  bool empty() const { return x1 < 0; }
};

// What the tests read from a shot of the modal.
struct ModalShot {
  bool loaded = false;
  int w = 0, h = 0;
  Box modal;      // the window's border
  Box bar;        // the progress bar's frame
  int fill_x1 = -1;  // last accent pixel of the bar's middle row
  Box button;     // control-coloured pixels below the bar
  std::vector<Box> lines;  // text lines below the bar, top to bottom
  // The launcher's fallback face has one advance for every character; the
  // first line is the job's message "Halfway" (7 characters).
  int chars(size_t line) const {
    if (line >= lines.size() || lines.empty()) return 0;
    const double advance = (lines[0].x1 - lines[0].x0 + 1) / 7.0;
    return (int)std::lround((lines[line].x1 - lines[line].x0 + 1) / advance);
  }
};

ModalShot read_shot(const std::string& path) {
  ModalShot s;
  const LauncherTheme t = default_palette();
  uint8_t* px = decode_image_rgba(path.c_str(), &s.w, &s.h);
  if (!px) return s;
  s.loaded = true;
  auto at = [&](int x, int y) { return px + ((size_t)y * s.w + x) * 4; };
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      if (near(at(x, y), t.border)) s.modal.add(x, y);
      if (near(at(x, y), t.accent)) s.bar.add(x, y);
    }
  if (s.bar.empty()) {
    free_image_rgba(px);
    return s;
  }
  // The bar's middle row: its frame in the control colour, filled with the
  // accent from the left. The window's rounded rim blends into colours
  // near the control colour, so the search keeps off it.
  const int mid = (s.bar.y0 + s.bar.y1) / 2;
  const int left = s.modal.x0 + 4, right = s.modal.x1 - 4;
  for (int x = left; x <= right; ++x) {
    if (near(at(x, mid), t.accent)) s.fill_x1 = x;
    if (near(at(x, mid), t.accent) || near(at(x, mid), t.control)) s.bar.x1 = x;
  }
  for (int y = s.bar.y1 + 4; y < s.modal.y1 - 14; ++y)
    for (int x = left; x <= right; ++x)
      if (near(at(x, y), t.control) || near(at(x, y), t.control_hovered)) s.button.add(x, y);
  bool in_line = false;
  for (int y = s.bar.y1 + 4; y < s.modal.y1; ++y) {
    Box row;
    for (int x = left; x <= right; ++x)
      if (texty(at(x, y))) row.add(x, y);
    if (row.empty()) {
      in_line = false;
      continue;
    }
    if (!in_line) s.lines.push_back(Box{});
    in_line = true;
    s.lines.back().add(row.x0, y);
    s.lines.back().add(row.x1, y);
  }
  free_image_rgba(px);
  return s;
}

class ModJobDriver : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    latch_ = dir_ + "/latch";
    ASSERT_EQ(mkfifo(latch_.c_str(), 0600), 0);
  }
  // Runs the driver; at the line announcing a shot, on_shot runs and then
  // the latch opens. Returns the driver's output.
  std::string run(const std::string& script, const std::string& options,
                  const std::function<void(const std::string& shot)>& on_shot) {
    const std::string cmd = "cd " + dir_ + " && KVT_SCRIPT='" + script + "' " LAUNCHER_DRIVER " snes --image " +
                            TINY_LOROM_PATH + " --base " + dir_ + " --mods blocking --latch " + latch_ +
                            " --play-frame 2 " + options + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    if (!p) return out;
    char buf[1024];
    bool released = false;
    while (fgets(buf, sizeof buf, p)) {
      out += buf;
      const std::string line = buf;
      const std::string mark = "[dbg] shot -> ";
      if (released || line.compare(0, mark.size(), mark) != 0) continue;
      const std::string shot = line.substr(mark.size(), line.find(" (") - mark.size());
      if (shot != first_shot_ && !first_shot_.empty()) continue;
      on_shot(shot);
      const int fd = open(latch_.c_str(), O_WRONLY);
      if (fd >= 0) {
        if (::write(fd, "1", 1) != 1) ADD_FAILURE() << "latch";
        close(fd);
      }
      released = true;
    }
    pclose(p);
    return out;
  }
  static std::string tail(const std::string& out, const char* from) {
    const size_t at = out.rfind(from);
    return at == std::string::npos ? out : out.substr(at);
  }
  std::string latch_;
  std::string first_shot_;  // the shot after which the latch opens
};

// The modal while the preparation waits: centred, its bar half filled and
// "Cancel" offered; once the preparation ends the game launches.
TEST_F(ModJobDriver, TheModalShowsHalfAProgressAndCancel) {
  const std::string a = dir_ + "/a.png";
  first_shot_ = a;
  ModalShot s;
  const std::string out = run("wait:10;shot:" + a + ";wait:100000", "", [&](const std::string&) { s = read_shot(a); });
  ASSERT_TRUE(s.loaded) << out;
  ASSERT_FALSE(s.modal.empty() || s.bar.empty()) << out;
  EXPECT_NEAR((s.modal.x0 + s.modal.x1) / 2.0, s.w / 2.0, 2.0);
  EXPECT_NEAR((s.modal.y0 + s.modal.y1) / 2.0, s.h / 2.0, 2.0);
  EXPECT_NEAR(s.modal.x1 - s.modal.x0 + 1, 420, 2);
  EXPECT_NEAR(s.fill_x1, (s.bar.x0 + s.bar.x1) / 2.0, 2.0) << "accent up to the bar's middle";
  EXPECT_GT(s.bar.x1 - s.bar.x0, 300);
  EXPECT_FALSE(s.button.empty()) << "Cancel";
  EXPECT_GT(s.button.x1 - s.button.x0, 30);
  EXPECT_LT(s.button.x1 - s.button.x0, 150);
  // "Halfway", "Please wait for this operation to" / "finish." and the
  // button's "Cancel" inside the button.
  ASSERT_EQ(s.lines.size(), 4u);
  EXPECT_NEAR(s.chars(1), 33, 1);
  EXPECT_NEAR(s.chars(2), 7, 1);
  EXPECT_NEAR(s.chars(3), 6, 1);
  EXPECT_GE(s.lines[3].y0, s.button.y0);
  EXPECT_LE(s.lines[3].y1, s.button.y1);
  EXPECT_NE(tail(out, "code="), "") << out;
  EXPECT_EQ(tail(out, "code="), std::string("code=0 path=") + TINY_LOROM_PATH + "\n") << out;
}

// "Cancel" asks the work to stop: the button gives way to the canceling
// note, and when the work ends the launcher stays in the mods view with the
// status line until the script quits.
TEST_F(ModJobDriver, CancelLeavesTheLauncherOpenInTheModsView) {
  const std::string a = dir_ + "/a.png", b = dir_ + "/b.png";
  // The button's place from a first run.
  first_shot_ = a;
  ModalShot sa;
  run("wait:10;shot:" + a + ";quit", "", [&](const std::string&) { sa = read_shot(a); });
  ASSERT_TRUE(sa.loaded);
  ASSERT_FALSE(sa.button.empty());
  const int cx = (sa.button.x0 + sa.button.x1) / 2, cy = (sa.button.y0 + sa.button.y1) / 2;

  first_shot_ = b;
  ModalShot sb;
  const std::string out = run("wait:10;click:" + std::to_string(cx) + "," + std::to_string(cy) + ";wait:4;shot:" + b +
                                  ";wait-ready;wait:2;quit",
                              "", [&](const std::string&) { sb = read_shot(b); });
  ASSERT_TRUE(sb.loaded) << out;
  EXPECT_TRUE(sb.button.empty()) << "no Cancel after the click";
  // The waiting note, then "Canceling preparation..." where the button was.
  ASSERT_EQ(sb.lines.size(), 4u);
  EXPECT_NEAR(sb.chars(1), 33, 1);
  EXPECT_NEAR(sb.chars(3), 24, 1);
  EXPECT_LT(sb.lines[3].y0, sa.button.y1);
  EXPECT_GT(sb.lines[3].y1, sa.button.y0);
  EXPECT_EQ(tail(out, "mods: "), "mods: status=Preparation canceled. view=4\ncode=1 path=\n") << out;
}

// A close request while the work waits: the modal says it closes when the
// preparation finishes, and the run ends with the quit code without a
// launch once the work ends.
TEST_F(ModJobDriver, ClosingDuringThePreparationClosesAfterIt) {
  const std::string c = dir_ + "/c.png";
  first_shot_ = c;
  ModalShot sc;
  const std::string out =
      run("wait:10;shot:" + c + ";wait:100000", "--close-while-job", [&](const std::string&) { sc = read_shot(c); });
  ASSERT_TRUE(sc.loaded) << out;
  // "Halfway", "Closing when preparation finishes." and, since the close
  // asked the work to stop, "Canceling preparation..." without a button.
  ASSERT_EQ(sc.lines.size(), 3u);
  EXPECT_NEAR(sc.chars(1), 34, 1);
  EXPECT_NEAR(sc.chars(2), 24, 1);
  EXPECT_TRUE(sc.button.empty());
  EXPECT_EQ(tail(out, "mods: "), "mods: status= view=0\ncode=1 path=\n") << out;
}

}  // namespace
