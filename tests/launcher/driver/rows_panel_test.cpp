// What a user sees of the setting rows and the hotkeys page: the "rows" and
// "hotkeys" panels under Xvfb, read back from the script's shots, with the
// item rectangles the driver prints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "gpu/image/image_decode.h"
#include "launcher/shell/theme.h"
#include "tests/host/host_test_util.h"

namespace {

struct Px {
  int r, g, b;
};

class Picture {
 public:
  explicit Picture(const std::string& path) { px_ = decode_image_rgba(path.c_str(), &w_, &h_); }
  ~Picture() { free_image_rgba(px_); }
  bool ok() const { return px_ != nullptr; }
  Px at(int x, int y) const {
    const uint8_t* p = px_ + ((size_t)y * w_ + x) * 4;
    return {p[0], p[1], p[2]};
  }
  int width() const { return w_; }
  int height() const { return h_; }

 private:
  uint8_t* px_ = nullptr;
  int w_ = 0, h_ = 0;
};

bool same(Px a, Px b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
Px packed(const ThemeRgba& c) {
  auto q = [](float v) { return (int)std::lround(v * 255.0f); };
  return {q(c.r), q(c.g), q(c.b)};
}
int count(const Picture& p, int x0, int y0, int x1, int y1, Px colour, int tolerance) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += same(p.at(x, y), colour, tolerance);
  return n;
}
// Pixels that differ between the shots inside and outside the box.
std::pair<int, int> differences(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
  int in = 0, out = 0;
  for (int y = 0; y < a.height() && y < b.height(); ++y)
    for (int x = 0; x < a.width() && x < b.width(); ++x) {
      if (same(a.at(x, y), b.at(x, y), 0)) continue;
      (x >= x0 && x < x1 && y >= y0 && y < y1 ? in : out)++;
    }
  return {in, out};
}

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class RowsPanel : public HostTempDir {
 protected:
  // One driver run; the labelled items of its last frame.
  std::map<std::string, Box> run(const std::string& script, const std::string& args = "") {
    const std::string out = dir_ + "/out.txt";
    const std::string cmd = "cd " + dir_ + " && KVT_SCRIPT='" + script + "' " LAUNCHER_DRIVER " snes --items --base " +
                            dir_ + " " + args + " >" + out + " 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::map<std::string, Box> items;
    std::ifstream f(out);
    std::string line;
    while (std::getline(f, line)) {
      std::istringstream l(line);
      std::string kind, label;
      Box b;
      if (l >> kind && kind == "item" && l >> label >> b.x0 >> b.y0 >> b.x1 >> b.y1) items[label] = b;
    }
    return items;
  }
  std::string config() const {
    std::ifstream f(dir_ + "/config.ini");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // The control's frame on a row's middle line: where pixels stop being the
  // page's background (sampled between label and control) and start again.
  static std::pair<int, int> control_span(const Picture& p, int y) {
    const Px page = p.at(400, y);
    int first = -1, last = -1;
    for (int x = 300; x < 760; ++x)
      if (!same(p.at(x, y), page, 6)) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
};

constexpr int LAUNCHER_SHORTCUT_KEYS = 21;
constexpr int kRowY[4] = {100, 160, 220, 280};  // window scale, fullscreen, VSync, run-ahead

TEST_F(RowsPanel, RowsShowMutedLabelsRightAlignedControlsAndAPickedScale) {
  const LauncherTheme t = system_palette_base("snes");
  std::ofstream(dir_ + "/config.ini") << "[Graphics]\nWindowScale = 2\n";
  // Where the open combo lists "3x" (the same layout every run).
  std::map<std::string, Box> open = run("wait:3;click:625," + std::to_string(kRowY[0] + 8) + ";wait:5;quit", "--panel rows");
  ASSERT_TRUE(open.count("3x")) << "the combo opened";
  const Box three = open["3x"];

  std::ofstream(dir_ + "/config.ini") << "[Graphics]\nWindowScale = 2\n";
  const std::string a = dir_ + "/a.png", b = dir_ + "/b.png";
  // The pointer the first run left over the combo is moved off first, so
  // the first shot shows the rows unhovered.
  run("click:1100,950;wait:3;shot:" + a + ";click:625," + std::to_string(kRowY[0] + 8) + ";wait:5;click:" +
          std::to_string((int)((three.x0 + three.x1) / 2)) + "," + std::to_string((int)((three.y0 + three.y1) / 2)) +
          ";wait:5;click:1100,950;wait:5;shot:" + b + ";quit",
      "--panel rows");
  const Picture before(a), after(b);
  ASSERT_TRUE(before.ok() && after.ok());
  for (int row = 0; row < 4; ++row) {
    const int y = kRowY[row];
    EXPECT_GT(count(before, 100, y, 260, y + 30, packed(t.text_muted), 10), 10) << "row " << row << ": a muted label";
    EXPECT_EQ(count(before, 100, y, 260, y + 30, packed(t.text), 3), 0) << "row " << row << ": not in plain text";
    const auto [first, last] = control_span(before, y + 17);
    EXPECT_NEAR(last, 699, 2) << "row " << row << ": the control ends at the page's right edge";
    EXPECT_GE(last - first + 1, 149) << "row " << row << ": at least 150 wide";
    EXPECT_EQ(count(before, first + 2, y + 17, first + 14, y + 18, packed(t.control), 3), 12)
        << "row " << row << ": the frame's colour starts there (inside its padding)";
  }
  const auto [first, last] = control_span(before, kRowY[0] + 17);
  const auto [in, out] = differences(before, after, first, kRowY[0], last + 1, kRowY[0] + 40);
  EXPECT_GT(in, 20) << "the preview changed";
  EXPECT_EQ(out, 0) << "and nothing else";
  EXPECT_NE(config().find("WindowScale = 3"), std::string::npos) << config();
}

TEST_F(RowsPanel, AScaleAboveSixShowsAndStaysUntilPicked) {
  // The rows offer every scale the game opens at, 1 to 10.
  std::ofstream(dir_ + "/config.ini") << "[Graphics]\nWindowScale = 8\n";
  const std::string a = dir_ + "/a.png";
  run("wait:100;shot:" + a + ";quit", "--panel rows");
  const Picture shot(a);
  ASSERT_TRUE(shot.ok());
  const LauncherTheme t = system_palette_base("snes");
  const auto [first, last] = control_span(shot, kRowY[0] + 17);
  EXPECT_GT(count(shot, first + 2, kRowY[0] + 4, last - 40, kRowY[0] + 30, packed(t.text), 60), 0)
      << "the preview shows 8x";
  EXPECT_GT(count(shot, 0, kRowY[1] + 4, 1280, kRowY[1] + 30, packed(t.text), 60), 0) << "the fullscreen preview has text";
  EXPECT_NE(config().find("WindowScale = 8"), std::string::npos) << config();
}

TEST_F(RowsPanel, HotkeysPageListsFourteenAndAPressListensInAccent) {
  const LauncherTheme t = system_palette_base("snes");
  // A key of its own for every shortcut, so each button is found by its text.
  const char* const keys[LAUNCHER_SHORTCUT_KEYS][2] = {
      {"Fullscreen", "F1"},   {"Reset", "F2"},         {"Pause", "F3"},          {"PauseDimmed", "F4"},
      {"Turbo", "F5"},        {"WindowBigger", "F6"},  {"WindowSmaller", "F7"},  {"VolumeUp", "F8"},
      {"VolumeDown", "F9"},   {"DisplayPerf", "F10"},  {"ToggleRenderer", "F11"}, {"SolarBrighter", "A"},
      {"SolarDimmer", "B"},   {"SolarLive", "C"},      {"Rewind", "D"},          {"SaveStateMenu", "E"},
      {"OpenLauncher", "G"},  {"TurboToggle", "H"},    {"QuickSave", "I"},       {"QuickLoad", "J"},
      {"Screenshot", "K"}};
  {
    std::ofstream ini(dir_ + "/config.ini");
    ini << "[KeyMap]\n";
    for (const auto& k : keys) ini << k[0] << " = " << k[1] << "\n";
  }
  std::map<std::string, Box> items = run("wait:3;quit", "--panel hotkeys --opengl");
  std::string listed;
  for (const auto& k : keys)
    if (items.count(k[1]) && items[k[1]].x1 - items[k[1]].x0 > 125 && items[k[1]].x1 - items[k[1]].x0 < 135)
      listed += std::string(k[1]) + " ";
  EXPECT_EQ(listed, "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 D E K ") << "shortcuts 0-10, 14, 15 and 20";

  // A press on Reset's button; the next shot shows it listening.
  const Box reset = items["F2"];
  const std::string a = dir_ + "/a.png";
  run("wait:3;click:" + std::to_string((int)((reset.x0 + reset.x1) / 2)) + "," +
          std::to_string((int)((reset.y0 + reset.y1) / 2)) + ";wait:3;click:1050,850;wait:3;shot:" + a + ";quit",
      "--panel hotkeys --opengl");
  const Picture shot(a);
  ASSERT_TRUE(shot.ok());
  const int inside = count(shot, (int)reset.x0 + 4, (int)reset.y0 + 4, (int)reset.x1 - 4, (int)reset.y1 - 4,
                           packed(t.accent), 3);
  EXPECT_GT(inside, 100) << "the button in accent";
}

}  // namespace
