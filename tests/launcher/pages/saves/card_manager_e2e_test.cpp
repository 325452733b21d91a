// What a user sees of the Memory Card Manager, through launcher-driver's
// PlayStation-like profile with its in-process card-editing service on a
// the test's X screen: the saves page's button opens the modal with two
// panes side by side, a drag copies a save into the other draft, the icon
// alternates its two frames, and a confirmed Save Card writes the draft.
// Clicks go where the driver's item report of an earlier run put them.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gpu/image/image_decode.h"
#include "tests/host/host_test_util.h"

namespace {

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string centre() const { return std::to_string((int)((x0 + x1) / 2)) + "," + std::to_string((int)((y0 + y1) / 2)); }
};

std::map<std::string, Box> items_of(const std::string& out) {
  std::map<std::string, Box> items;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("item ", 0) != 0) continue;
    // "item LABEL x0 y0 x1 y1": the label may hold blanks.
    std::vector<std::string> parts;
    std::istringstream words(line);
    std::string w;
    while (words >> w) parts.push_back(w);
    if (parts.size() < 6) continue;
    std::string label;
    for (size_t i = 1; i + 4 < parts.size(); ++i) label += (label.empty() ? "" : " ") + parts[i];
    const size_t n = parts.size();
    items[label] = {std::stof(parts[n - 4]), std::stof(parts[n - 3]), std::stof(parts[n - 2]), std::stof(parts[n - 1])};
  }
  return items;
}

size_t pixels_of(const std::string& file, uint8_t r, uint8_t g, uint8_t b) {
  int w = 0, h = 0;
  uint8_t* px = decode_image_rgba(file.c_str(), &w, &h);
  if (!px) return 0;
  size_t n = 0;
  for (size_t i = 0; i < (size_t)w * h; ++i) n += px[4 * i] == r && px[4 * i + 1] == g && px[4 * i + 2] == b;
  free_image_rgba(px);
  return n;
}

class CardManagerE2E : public HostTempDir {
 protected:
  std::string run(const std::string& script, const std::string& extra = "") {
    const std::string cmd = "cd " + dir_ + " && KVT_SCRIPT='" + script + "' " LAUNCHER_DRIVER
                            " psx-like --panel saves_page --card-editing --items --base " + dir_ + extra + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    if (!p) return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
  }
  std::string shot(const std::string& name) { return dir_ + "/" + name; }
  // The manager's button on the saves page.
  std::string button() {
    const auto items = items_of(run("wait:3;quit"));
    auto it = items.find("Open Memory Card Manager");
    EXPECT_NE(it, items.end());
    return it == items.end() ? "0,0" : it->second.centre();
  }
};

bool has(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }

TEST_F(CardManagerE2E, TheButtonOpensTwoPanesSideBySide) {
  const std::string open = "wait:3;click:" + button() + ";wait:4;";
  const std::string out = run(open + "shot:" + shot("a.png") + ";quit");
  EXPECT_TRUE(has(out, "card-request 0 0 0 ")) << out;
  EXPECT_TRUE(has(out, "card-request 0 1 0 ")) << "both slots opened from the model's paths";
  const auto items = items_of(out);
  ASSERT_TRUE(items.count("Copy to Card 2") && items.count("Copy to Card 1")) << out;
  const Box left = items.at("Copy to Card 2"), right = items.at("Copy to Card 1");
  EXPECT_LT(left.x1, right.x0) << "card 1's pane left of card 2's";
  EXPECT_FLOAT_EQ(left.y0, right.y0);
  EXPECT_TRUE(items.count("##save")) << "the first pane lists its saves";
  const size_t red = pixels_of(shot("a.png"), 255, 0, 0), green = pixels_of(shot("a.png"), 0, 255, 0);
  EXPECT_GE(red + green, 32u * 32u) << "the two-frame icon, 32 x 32";
  EXPECT_TRUE(red == 0 || green == 0) << "one frame at a time";
}

TEST_F(CardManagerE2E, ADragCopiesTheSaveAndSaveCardWritesTheDraft) {
  const std::string open = "wait:3;click:" + button() + ";wait:40;";
  std::string out = run(open + "shot:" + shot("b.png") + ";quit", " --card-drag 12");
  EXPECT_TRUE(has(out, "card-request 2 0 1 \n")) << out;
  EXPECT_TRUE(has(out, "card-saves 1 ALPHA\n")) << out;
  EXPECT_TRUE(has(out, "card-status Save copied to the other card draft. Use Save Card to write it.\n")) << out;
  const size_t icons = pixels_of(shot("b.png"), 255, 0, 0) + pixels_of(shot("b.png"), 0, 255, 0);
  EXPECT_GE(icons, 2u * 32u * 32u) << "the copied save's icon in the second pane too";
  auto items = items_of(out);
  ASSERT_TRUE(items.count("Save Card")) << out;
  const std::string save_card = items.at("Save Card").centre();  // the last drawn: card 2's

  out = run(open + "click:" + save_card + ";wait:4;quit", " --card-drag 12");
  items = items_of(out);
  ASSERT_TRUE(items.count("Save")) << out;
  const std::string confirm = items.at("Save").centre();
  out = run(open + "click:" + save_card + ";wait:4;click:" + confirm + ";wait:4;shot:" + shot("c.png") + ";quit",
            " --card-drag 12");
  EXPECT_TRUE(has(out, "card-request 6 1 0 \n")) << out;
  EXPECT_TRUE(has(out, "card-status Memory Card 2 saved. Backups verified.\n")) << out;
}

TEST_F(CardManagerE2E, TheTwoFrameIconAlternates) {
  std::string script = "wait:3;click:" + button() + ";wait:4;";
  // Frames come as fast as the events do, so the shots are far enough apart
  // in frames that eight of them span more than one icon period however fast
  // the frames run here.
  for (int i = 0; i < 8; ++i) script += "shot:" + shot("i" + std::to_string(i) + ".png") + ";wait:25;";
  run(script + "quit");
  int red = 0, green = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string f = shot("i" + std::to_string(i) + ".png");
    red += pixels_of(f, 255, 0, 0) >= 32u * 32u;
    green += pixels_of(f, 0, 255, 0) >= 32u * 32u;
  }
  EXPECT_GT(red, 0);
  EXPECT_GT(green, 0) << "shots 25 frames apart over more than 0.32 s";
}

}  // namespace
