// What a user sees of the controller pages, through host-test's launcher on
// a private Xvfb screen: the dashboard's controller page with the pad
// picture, the tabs and "Configure"; "Configure" opening the 3 x 4 binding
// grid; a click on A's cell and a key rebinding it in keybinds.ini; and
// "Auto Map All" walking the twelve cells.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gpu/image/image_decode.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/launcher/host_copy.h"
#include "tests/launcher/pages/controller/keyboard_layout.h"
#if defined(REBIND_E2E_HOST)
#include "tests/launcher/pages/controller/joypad_squares.h"
#endif

namespace {

const uint8_t kPad[3] = {37, 211, 143};

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float cx() const { return (x0 + x1) / 2; }
  float cy() const { return (y0 + y1) / 2; }
};
using Items = std::map<std::string, Rect>;

Items parse_items(const std::string& text) {
  Items items;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    Rect r;
    if (std::sscanf(line.c_str() + tab + 1, "%f %f %f %f", &r.x0, &r.y0, &r.x1, &r.y1) == 4) items[line.substr(0, tab)] = r;
  }
  return items;
}

// A 120 x 78 picture of one colour as an uncompressed 32-bit TGA.
std::string pad_tga() {
  std::string t(18, '\0');
  t[2] = 2;
  t[12] = 120, t[14] = 78, t[16] = 32, t[17] = 0x28;
  for (int i = 0; i < 120 * 78; ++i) t += {(char)kPad[2], (char)kPad[1], (char)kPad[0], (char)255};
  return t;
}

// The bounding box of the pixels of one colour in a shot.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  size_t n = 0;
  int w() const { return x1 - x0 + 1; }
  int h() const { return y1 - y0 + 1; }
};
bool colour_box(const std::string& png, const uint8_t rgb[3], Box* box) {
  int w = 0, h = 0;
  uint8_t* p = decode_image_rgba(png.c_str(), &w, &h);
  if (!p) return false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* px = p + ((size_t)y * w + x) * 4;
      if (std::abs(px[0] - rgb[0]) <= 2 && std::abs(px[1] - rgb[1]) <= 2 && std::abs(px[2] - rgb[2]) <= 2) {
        box->x0 = std::min(box->x0, x), box->y0 = std::min(box->y0, y);
        box->x1 = std::max(box->x1, x), box->y1 = std::max(box->y1, y);
        ++box->n;
      }
    }
  free_image_rgba(p);
  return true;
}

// Player 1's key of a keybinds.ini slot ("" when absent).
std::string player1_key(const std::string& ini, const std::string& slot) {
  std::istringstream in(ini);
  std::string line;
  bool player1 = false;
  auto trim = [](std::string t) {
    t.erase(0, t.find_first_not_of(" \t"));
    t.erase(t.find_last_not_of(" \t\r") + 1);
    return t;
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') player1 = line.rfind("[player1]", 0) == 0;
    const size_t eq = line.find('=');
    if (player1 && eq != std::string::npos && trim(line.substr(0, eq)) == slot) return trim(line.substr(eq + 1));
  }
  return "";
}

std::string at(const Rect& r) { return std::to_string((int)r.cx()) + "," + std::to_string((int)r.cy()); }

// SNES buttons row by row in the grid, and their keybinds.ini names.
const int kRows[4][3] = {{0, 4, 8}, {1, 5, 9}, {2, 6, 10}, {3, 7, 11}};
const char* const kSlots[12] = {"up", "down", "left", "right", "a", "b", "x", "y", "l", "r", "start", "select"};
// None on a default hotkey's key (F is the frame-rate readout's): the clash
// would be named on the game's message line, over the picture read back.
const char* const kStartKeys[12] = {"T", "G", "B", "H", "K", "J", "I", "U", "Q", "E", "Return", "Z"};

class ControllerE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    // The pad picture beside the host, where the launcher looks for it.
    host_ = host_copy_in(CONTROLLER_E2E_HOST, path("game"));
    mkdir(path("game/assets").c_str(), 0755);
    mkdir(path("game/assets/img").c_str(), 0755);
    mkdir(path("bin").c_str(), 0755);
    write(path("game/assets/img/pad.tga"), pad_tga());
    write(path("t.ini"), "[Sound]\nEnableAudio = 0\n[Controller]\nSourceP1 = 1\nSourceP2 = 1\n");
    std::string keys = "[player1]\n";
    for (int i = 0; i < 12; ++i) keys += std::string(kSlots[i]) + " = " + kStartKeys[i] + "\n";
    write(path("keybinds.ini"), keys);
  }
  // One launcher run with the script; the items it drew.
  Items run(const std::string& script) {
    const std::string bin = path("bin"), items = path("items.txt");
    std::remove(items.c_str());
    const ChildResult r = run_child(host_, {"--config", "t.ini", "--launcher"}, dir_,
                                    {{"SDL_VIDEODRIVER", nullptr},
                                     {"QUILLON_NO_LAUNCHER", nullptr},
                                     {"SDL_VIDEO_DRIVER", "x11"},
                                     {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
                                     {"PATH", bin.c_str()},
                                     {"ASAN_OPTIONS", "detect_leaks=0"},
                                     {"KVT_SCRIPT", script.c_str()},
                                     {"KVT_SMOKE_FRAMES", "0"},
                                     {"CONTROLLER_E2E_ITEMS", items.c_str()},
                                     {"QUILLON_WINDOW_HIDDEN", "1"}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    err_ = r.err;
    return parse_items(read(items));
  }
  // "Configure"'s centre on the dashboard.
  std::string configure() {
    if (configure_.empty()) {
      Items dash = run("wait:2;quit");
      if (dash.count("Configure")) configure_ = at(dash["Configure"]);
    }
    return configure_;
  }
  // The twelve cells hold these keys row by row.
  static void expect_grid(const Items& items, const char* const keys[12]) {
    for (int row = 0; row < 4; ++row) {
      Rect cell[3];
      for (int c = 0; c < 3; ++c) {
        const char* key = keys[kRows[row][c]];
        ASSERT_TRUE(items.count(key)) << "no cell reads " << key;
        cell[c] = items.at(key);
      }
      EXPECT_NEAR(cell[0].y0, cell[1].y0, 0.5) << row;
      EXPECT_NEAR(cell[1].y0, cell[2].y0, 0.5) << row;
      EXPECT_LT(cell[0].x0, cell[1].x0) << row;
      EXPECT_LT(cell[1].x0, cell[2].x0) << row;
      if (row > 0) {
        EXPECT_GT(cell[0].y0, items.at(keys[kRows[row - 1][0]]).y0) << row;
      }
    }
  }
  std::string err_, configure_, host_;
};

TEST_F(ControllerE2E, DashboardShowsThePadPictureTabsAndConfigure) {
  Items items = run("wait:2;shot:" + path("a.png") + ";quit");
  ASSERT_TRUE(items.count("Configure")) << err_;
  ASSERT_TRUE(items.count("##tab")) << "the player tab strip";
  const Rect configure = items["Configure"], tab = items["##tab"];
  EXPECT_NEAR(configure.y1 - configure.y0, 32, 0.5);
  EXPECT_LT(tab.y1, configure.y0) << "the tabs above the player";
  EXPECT_GT(tab.x0, configure.x0) << "the second of two tabs starts right of the page's start";
  Box pad;
  ASSERT_TRUE(colour_box(path("a.png"), kPad, &pad)) << "no shot";
  ASSERT_GT(pad.n, 0u) << "the pad picture is drawn";
  EXPECT_NEAR(pad.w(), 120, 2);
  EXPECT_NEAR(pad.h(), 78, 2);
  EXPECT_GT(pad.n, (size_t)pad.w() * pad.h() / 2) << "one solid rectangle";
  EXPECT_LT(pad.y1, configure.y0) << "the picture above Configure";
  EXPECT_GT(pad.y0, tab.y1) << "and below the tabs";
}

TEST_F(ControllerE2E, ConfigureOpensTheGridAndAClickAndAKeyRebindA) {
  const std::string configure_at = configure();
  ASSERT_FALSE(configure_at.empty()) << err_;
  Items grid = run("wait:2;click:" + configure_at + ";wait:3;shot:" + path("b.png") + ";quit");
  expect_grid(grid, kStartKeys);
  ASSERT_TRUE(grid.count("Auto Map All"));
  const Rect a_cell = grid["K"];

  Items bound = run("wait:2;click:" + configure_at + ";wait:3;click:" + at(a_cell) + ";wait:3;shot:" + path("c.png") +
                    ";key:x;wait:3;shot:" + path("d.png") + ";quit");
  // This title's host lets mouse buttons be bound: the armed cell says so.
  ASSERT_TRUE(bound.count("Press key or click")) << "the armed cell" << err_;
  EXPECT_NEAR(bound["Press key or click"].x0, a_cell.x0, 0.5);
  EXPECT_NEAR(bound["Press key or click"].y0, a_cell.y0, 0.5);
  ASSERT_TRUE(bound.count("X")) << err_;
  EXPECT_NEAR(bound["X"].x0, a_cell.x0, 0.5);
  EXPECT_NEAR(bound["X"].y0, a_cell.y0, 0.5);
  EXPECT_EQ(player1_key(read(path("keybinds.ini")), "a"), "X") << read(path("keybinds.ini"));
#if defined(REBIND_E2E_HOST)
  // The game reads the new key: A's square lights while X is held.
  write(path("config.ini"), read(path("t.ini")));
  EXPECT_EQ(joypad_squares_lit(REBIND_E2E_HOST, FD_JOYPAD_IMAGE, dir_, {{"REBIND_PRESS_KEY", "x"}}),
            only_square(kJoypadSquareA));
#endif
}

TEST_F(ControllerE2E, AutoMapAllWithAKeyboardWalksTheTwelveCells) {
  const std::string configure_at = configure();
  ASSERT_FALSE(configure_at.empty()) << err_;
  Items grid = run("wait:2;click:" + configure_at + ";wait:3;quit");
  ASSERT_TRUE(grid.count("Auto Map All")) << err_;
  const char* const fresh[12] = {"A", "B", "C", "D", "M", "N", "O", "P", "V", "W", "Y", "L"};
  std::string script = "wait:2;click:" + configure_at + ";wait:3;click:" + at(grid["Auto Map All"]) + ";wait:3";
  for (const char* k : fresh) script += std::string(";key:") + (char)std::tolower(k[0]) + ";wait:2";
  script += ";wait:2;shot:" + path("e.png") + ";quit";
  Items mapped = run(script);
  expect_grid(mapped, fresh);
  ASSERT_TRUE(mapped.count("Auto Map All"));
  const std::string keys = read(path("keybinds.ini"));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(player1_key(keys, kSlots[i]), fresh[i]) << kSlots[i] << "\n" << keys;
}

// On a German layout the keys are shown by their German labels: a file
// naming keys by those labels binds them, the place the US layout calls "Z"
// reads "Y", and a key captured there is shown by its label and written so
// that the file reads back the same key.
TEST_F(ControllerE2E, AGermanLayoutShowsAndTakesItsOwnKeyLabels) {
  const std::string configure_at = configure();
  ASSERT_FALSE(configure_at.empty()) << err_;
  const KeyboardLayout german("de");
  ASSERT_TRUE(german.ok()) << "setxkbmap de";
  std::string keys = "[player1]\n";
  const char* const named[12] = {"\xC3\x96", "\xC3\x9F", "\xC3\xBC", "H", "K", "J", "I", "U", "Q", "E", "Return", "Z"};
  for (int i = 0; i < 12; ++i) keys += std::string(kSlots[i]) + " = " + named[i] + "\n";
  write(path("keybinds.ini"), keys);
  // Up "Ö", down "ß", left "ü" (any case) shown "Ü"; select at the US "Z"
  // place shows the German "Y".
  const char* const shown[12] = {"\xC3\x96", "\xC3\x9F", "\xC3\x9C", "H", "K", "J", "I", "U", "Q", "E", "Return", "Y"};
  Items grid = run("wait:2;click:" + configure_at + ";wait:3;quit");
  expect_grid(grid, shown);
  EXPECT_EQ(err_.find("Can't parse"), std::string::npos) << err_;

  // A captured "ä" on A's cell: shown "Ä", and read back as the same key.
  Items bound = run("wait:2;click:" + configure_at + ";wait:3;click:" + at(grid["K"]) + ";wait:3;key:\xC3\xA4;wait:3;quit");
  ASSERT_TRUE(bound.count("\xC3\x84")) << err_;
  EXPECT_NEAR(bound["\xC3\x84"].x0, grid["K"].x0, 0.5);
  const std::string written = player1_key(read(path("keybinds.ini")), "a");
  Items again = run("wait:2;click:" + configure_at + ";wait:3;quit");
  ASSERT_TRUE(again.count("\xC3\x84")) << "keybinds.ini reads a = " << written << "\n" << err_;
  EXPECT_NEAR(again["\xC3\x84"].x0, grid["K"].x0, 0.5);
  EXPECT_NEAR(again["\xC3\x84"].y0, grid["K"].y0, 0.5);
}

}  // namespace
