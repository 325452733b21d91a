// What a user sees of the other consoles' pages through the driver under
// Xvfb: the "Import save?" modal of a PlayStation-like host with its two
// saves, the disc combo and checklist following the chosen disc, and the
// N64-like pak grid at 640 and 600 pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "gpu/image/image_decode.h"
#include "tests/host/host_test_util.h"

namespace {

struct Picture {
  explicit Picture(const std::string& path) { px = decode_image_rgba(path.c_str(), &w, &h); }
  ~Picture() { free_image_rgba(px); }
  uint32_t at(int x, int y) const {
    const uint8_t* p = px + ((size_t)y * w + x) * 4;
    return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
  }
  uint8_t* px = nullptr;
  int w = 0, h = 0;
};

// Pixels of the box that differ between two shots.
int differing(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

class MediaDriver : public HostTempDir {
 protected:
  std::string run(const std::string& profile, const std::string& panel, const std::string& script,
                  const std::string& extra = "") {
    const std::string cmd = "cd " + dir_ + " && KVT_SCRIPT='" + script + "' " LAUNCHER_DRIVER " " + profile +
                            " --panel " + panel + " --base " + dir_ + extra + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    if (!p) return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
  }
  std::string shot(const char* name) { return dir_ + "/" + name; }
};

TEST_F(MediaDriver, TheImportModalOffersTwoSavesAndTheDiscChoiceMovesTheChecklist) {
  for (const char* disc : {"disc1.cue", "disc2.cue"}) std::ofstream(dir_ + "/" + disc) << "disc";
  const std::string script = "import-save-review;wait:2;shot:" + shot("a.png") +
                             ";import-save-file:1;import-save-confirm;wait:2;shot:" + shot("b.png") +
                             ";disc:1;wait:2;shot:" + shot("c.png") + ";disc:0;wait:2;shot:" + shot("d.png") + ";quit";
  const std::string out = run("psx-like", "media", script);
  ASSERT_NE(out.find("code=1"), std::string::npos) << out;
  Picture a(shot("a.png")), b(shot("b.png")), c(shot("c.png")), d(shot("d.png"));
  ASSERT_TRUE(a.px && b.px && c.px && d.px);
  // The modal dims what lies behind it; once confirmed it is gone.
  EXPECT_NE(a.at(1000, 800), b.at(1000, 800));
  EXPECT_EQ(b.at(1000, 800), c.at(1000, 800));
  // The combo's preview and the checklist's values follow the chosen disc.
  EXPECT_GT(differing(c, d, 30, 104, 200, 134), 20) << "Disc 2 against Disc 1";
  EXPECT_GT(differing(c, d, 140, 160, 300, 205), 20) << "serial and region";

  // The modal's two radio buttons, by their labels, inside the modal.
  const std::string items = run("psx-like", "media", "import-save-review;wait:3;quit", " --items");
  for (const char* label : {"item Memory card save ", "item Quick save "}) {
    const size_t at = items.find(label);
    ASSERT_NE(at, std::string::npos) << items;
    float x0, y0, x1, y1;
    ASSERT_EQ(std::sscanf(items.c_str() + at + std::strlen(label), "%f %f %f %f", &x0, &y0, &x1, &y1), 4);
    EXPECT_GT(x0, 300);
    EXPECT_LT(x1, 800);
  }
}

TEST_F(MediaDriver, TwoPakPortsLieSideBySideAt640AndOnePerRowAt600) {
  const std::string out = run("n64-like", "device_pages", "wait:2;shot:" + shot("p.png") + ";quit");
  ASSERT_NE(out.find("code=1"), std::string::npos) << out;
  Picture p(shot("p.png"));
  ASSERT_TRUE(p.px);
  // The regions start at x 20; panels are 312 wide with a 16-pixel gap, so
  // the frames' vertical edges lie at 20, 331, 348 and 659 at 640 pixels.
  const int row = 57;  // halfway down the first row of panels
  const uint32_t frame = p.at(20, row);
  const uint32_t inside = p.at(200, row);
  ASSERT_NE(frame, inside);
  for (int x : {331, 348, 659}) EXPECT_EQ(p.at(x, row), frame) << x;
  for (int x : {330, 332, 340, 347, 349, 658}) EXPECT_NE(p.at(x, row), frame) << x;
  // At 600 pixels (the region at y 340) one panel spans the row and the
  // second lies below it.
  const int narrow = 377;
  EXPECT_EQ(p.at(20, narrow), frame);
  EXPECT_EQ(p.at(619, narrow), frame);
  EXPECT_NE(p.at(348, narrow), frame);
  int edges = 0;  // runs of frame pixels down the right edge: two panels
  bool in = false;
  for (int y = 340; y < 870; ++y) {
    const bool on = p.at(619, y) == frame;
    edges += on && !in;
    in = on;
  }
  EXPECT_EQ(edges, 2);
}

}  // namespace
