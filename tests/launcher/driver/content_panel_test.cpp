// What a user sees of the custom content page: the "custom_content" panel
// under Xvfb, its items found through the driver's item list and read back
// from the script's shots.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "gpu/image/image_decode.h"
#include "launcher/shell/theme.h"
#include "tests/host/host_test_util.h"

namespace {

// Each test runs the driver once through a shell, lets its script quit, and then judges two
// results: the printed item rectangles and the pixels of the saved shot. The fixture's run() turns
// the printed lines into a label-to-rectangle map in logical units plus a pixel ratio. mean_in()
// needs that ratio to carry a rectangle onto the shot, so both must come from the same run.
// Colours are compared by distance on a 0 to 255 scale.
struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct PanelRun {
  std::string out;
  std::map<std::string, Rect> items;
  // Stays 1 when no window line with a positive width was printed.
  float ratio = 1;  // pixels per logical unit
};

class ContentPanel : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    mkdir((dir_ + "/assets").c_str(), 0755);
    ASSERT_EQ(symlink(LAUNCHER_FONTS_DIR, (dir_ + "/assets/fonts").c_str()), 0);
  }
  PanelRun run(const std::string& script) {
    PanelRun r;
    // The script sits in single quotes because its ";" and "|" would otherwise end or pipe the
    // shell command, so a script must hold no single quote itself.
    const std::string cmd = "cd " + dir_ + " && KVT_SCRIPT='" + script + "' " LAUNCHER_DRIVER
                            " snes --panel custom_content --items --base " + dir_ + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.out += buf;
    pclose(p);
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream f(line);
      std::string kind;
      f >> kind;
      if (kind == "window") {
        int lw = 0, lh = 0, pw = 0, ph = 0;
        f >> lw >> lh >> pw >> ph;
        if (lw > 0) r.ratio = (float)pw / (float)lw;
      } else if (kind == "item") {
        // The label may hold spaces: the four numbers end the line.
        size_t cut = line.size();
        // Each pass steps back to the previous space: in "item Open folder 10 20 150 54" the
        // fourth one found is at 16, which leaves "Open folder" as the label.
        for (int i = 0; i < 4 && cut != std::string::npos; ++i) cut = line.rfind(' ', cut - 1);
        // Five is the length of "item ", so a line with too few fields, or with no label before
        // its numbers, is skipped.
        if (cut == std::string::npos || cut < 5) continue;
        Rect rect;
        std::istringstream numbers(line.substr(cut));
        numbers >> rect.x0 >> rect.y0 >> rect.x1 >> rect.y1;
        // A repeated label overwrites the earlier rectangle, so a count of 1 means present, not
        // unique.
        r.items[line.substr(5, cut - 5)] = rect;
      }
    }
    return r;
  }
};

struct Rgb {
  double r = 0, g = 0, b = 0;
};
double distance(Rgb a, Rgb b) { return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)); }
Rgb of(const ThemeRgba& c) { return {c.r * 255.0, c.g * 255.0, c.b * 255.0}; }
Rgb mid(Rgb a, Rgb b) { return {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2}; }

// The mean colour of a logical rectangle of a shot.
Rgb mean_in(const std::string& shot, const Rect& r, float ratio) {
  int w = 0, h = 0;
  uint8_t* px = decode_image_rgba(shot.c_str(), &w, &h);
  Rgb sum;
  int n = 0;
  for (int y = (int)(r.y0 * ratio); px && y < (int)(r.y1 * ratio) && y < h; ++y)
    for (int x = (int)(r.x0 * ratio); x < (int)(r.x1 * ratio) && x < w; ++x, ++n) {
      const uint8_t* p = px + ((size_t)y * w + x) * 4;
      sum.r += p[0], sum.g += p[1], sum.b += p[2];
    }
  free_image_rgba(px);
  // With no pixels read, the result lies far outside the colour range instead of passing for
  // black.
  return n ? Rgb{sum.r / n, sum.g / n, sum.b / n} : Rgb{-1000, -1000, -1000};
}

TEST_F(ContentPanel, ThePageShowsTheImportAndFolderButtons) {
  const std::string a = dir_ + "/a.png";
  const PanelRun r = run("view:custom_content;wait:1;shot:" + a + ";quit");
  // These two must be fatal, since at() below throws on a missing label.
  ASSERT_EQ(r.items.count("Import..."), 1u) << r.out;
  ASSERT_EQ(r.items.count("Open folder"), 1u) << r.out;
  EXPECT_EQ(r.items.count("Import folder..."), 0u) << "the provider offers no folder type";
  EXPECT_EQ(r.items.count("Remove..."), 1u) << "the installed pack";
  const Rect imp = r.items.at("Import..."), folder = r.items.at("Open folder");
  EXPECT_NEAR(imp.x1 - imp.x0, 140, 1);
  EXPECT_NEAR(imp.y1 - imp.y0, 34, 1);
  EXPECT_EQ(imp.y0, folder.y0) << "on one line";
  EXPECT_GT(folder.x0, imp.x1);
  // Both buttons are painted: their fill is not the page behind them.
  const Rect gap{imp.x1 + 1, imp.y0 + 4, folder.x0 - 1, imp.y1 - 4};
  const Rgb behind = mean_in(a, gap, r.ratio);
  // The inset of 4 keeps the button's edges out of the mean.
  EXPECT_GT(distance(mean_in(a, {imp.x0 + 4, imp.y0 + 4, imp.x1 - 4, imp.y1 - 4}, r.ratio), behind), 10);
  EXPECT_GT(distance(mean_in(a, {folder.x0 + 4, folder.y0 + 4, folder.x1 - 4, folder.y1 - 4}, r.ratio), behind), 10);
}

TEST_F(ContentPanel, AnImportUnderReviewShowsItsThreeRowsAndImport) {
  const std::string b = dir_ + "/b.png";
  // The wait after the import gives the panel frames to notice the start call, move to the review
  // and draw its questions before the shot.
  const PanelRun r = run("wait:1;content-import:pack|/music/Pack.zip|Pack;wait:3;shot:" + b + ";quit");
  for (const char* row : {"##review_choice", "##review_path", "Browse...", "##review_text", "##review_import"})
    ASSERT_EQ(r.items.count(row), 1u) << row << "\n" << r.out;
  const Rect choice = r.items.at("##review_choice"), path = r.items.at("##review_path"),
             text = r.items.at("##review_text"), imp = r.items.at("##review_import");
  EXPECT_LT(choice.y1, path.y0);
  EXPECT_LT(path.y1, text.y0);
  EXPECT_LT(text.y1, imp.y0) << "the questions in order, then Import";
  EXPECT_NEAR(imp.x1 - imp.x0, 180, 1);
  EXPECT_TRUE(r.items.count("Import...") == 1 && r.items.count("Remove...") == 1);
  // The answers can be submitted: Import wears the accent, not the
  // disabled panel colours.
  const LauncherTheme t = default_palette();
  const Rgb fill = mean_in(b, {imp.x0 + 2, imp.y0 + 2, imp.x1 - 2, imp.y1 - 2}, r.ratio);
  // The label shifts the mean, so the test asks which pair's midpoint is nearer rather than for an
  // exact colour.
  EXPECT_LT(distance(fill, mid(of(t.accent), of(t.accent_dim))), distance(fill, mid(of(t.panel), of(t.panel_hovered))));
}

}  // namespace
