// What a user sees of the save-state menu: host-test with the OpenGL
// presenter on a private Xvfb screen, on an image whose backdrop colour
// follows a field counter, driven through an SDL virtual gamepad
// (tests/host/ui/save_menu_e2e_host.cpp). The menu's texts are read back
// from the window at their canvas positions mapped through the picture's
// viewport; a save to the third slot and its load bring back the same
// field; with the session interface answering that a session runs and this
// peer hosts it, the menu says so and asks the peers instead of saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/base/overlay.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/host/ui/hud_reader.h"

namespace {

constexpr int kCanvasW = 512, kCanvasH = 448;  // the menu's canvas
constexpr uint32_t kCounter = 0x7F8796u, kHelp = 0xB8BDC8u, kStatus = 0xFFD24Du;
constexpr uint32_t kListBg = 0x0F1118u, kBarBg = 0x171B25u;
constexpr const char* kKeysHelp = "KEYS: ARROWS SLOT  X LOAD  S SAVE  ESC BACK  Q QUICK";
constexpr const char* kNetplayHelp = "NETPLAY: THE HOST CONTROLS THIS MENU";

// A window read back by the host: RGB words, rows top to bottom.
struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  // The picture's viewport: the window is cleared to black around it, and
  // no colour of the menu is black.
  int vx = 0, vy = 0, vw = 0, vh = 0;
  uint32_t at(int x, int y) const { return px[(size_t)y * w + x]; }
  // The window pixel that shows the centre of canvas pixel (cx, cy).
  uint32_t canvas(int cx, int cy) const {
    return at(vx + (int)((cx + 0.5) * vw / kCanvasW), vy + (int)((cy + 0.5) * vh / kCanvasH));
  }
};

Shot load_shot(const std::string& file) {
  Shot s;
  uint32_t w = 0, h = 0;
  const std::string rgb = entry_png_rgb(HostTempDir::read(file), &w, &h);
  if (rgb.size() != (size_t)w * h * 3 || w == 0) return s;
  s.w = (int)w;
  s.h = (int)h;
  s.px.resize((size_t)w * h);
  for (size_t i = 0; i < s.px.size(); i++)
    s.px[i] = (uint32_t)(uint8_t)rgb[3 * i] << 16 | (uint32_t)(uint8_t)rgb[3 * i + 1] << 8 | (uint8_t)rgb[3 * i + 2];
  int x0 = s.w, y0 = s.h, x1 = -1, y1 = -1;
  for (int y = 0; y < s.h; y++)
    for (int x = 0; x < s.w; x++)
      if (s.at(x, y) != 0) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 >= 0) s.vx = x0, s.vy = y0, s.vw = x1 - x0 + 1, s.vh = y1 - y0 + 1;
  return s;
}

// The canvas pixels of text drawn at (x, y) over bg, as the window shows
// them: the pixels that differ from the menu's own drawing.
int text_mismatches(const Shot& s, int x, int y, const char* text, uint32_t colour, uint32_t bg) {
  const int w = 8 * (int)strlen(text);
  std::vector<uint32_t> ref((size_t)w * 8, 0xFF000000u | bg);
  overlay_draw_text(ref.data(), w, 8, 0, 0, text, 0xFF000000u | colour, 1);
  int bad = 0;
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < w; c++) bad += s.canvas(x + c, y + r) != (ref[(size_t)r * w + c] & 0xFFFFFFu);
  return bad;
}

struct Text {
  int x, y;
  const char* text;
  uint32_t colour, bg;
};

class SaveMenuE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    // OpenGL, nearest sampling, one field per pass without pacing (so the
    // tables' field numbers are the fields shown), no sound; the virtual pad
    // is player 1's.
    write(path("t.ini"),
          "[Graphics]\nOutputMethod = OpenGL\nMode7Enabled = 0\nLinearFiltering = 0\nFrameBlend = 0\n"
          "DisplayAspect = 8:7\nIgnoreAspectRatio = 0\nNewRenderer = 1\nWindowScale = 3\nVSync = 0\n"
          "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\nAudioFreq = 48000\n"
          "[Controller]\nSourceP1 = 2\n");
  }
  ChildResult run(const char* exe, const char* frames) {
    return run_child(exe, {"--config", "t.ini", SAVE_MENU_E2E_IMAGE}, dir_,
                     {{"SDL_VIDEODRIVER", nullptr},
                      {"ASAN_OPTIONS", "detect_leaks=0"},
                      {"QUILLON_NO_LAUNCHER", "1"},
                      {"QUILLON_WINDOW_HIDDEN", "1"},
                      {"QUILLON_RUN_FRAMES", frames},
                      {"QUILLON_OVERLAY_SELFTEST_PAD", "0"}});
  }
  Shot shot(const std::string& name) {
    Shot s = load_shot(path(name + ".png"));
    EXPECT_GT(s.vw, 0) << name << ": no picture read back";
    return s;
  }
  static void expect_texts(const Shot& s, const char* name, const std::vector<Text>& texts) {
    if (s.vw == 0) return;
    for (const Text& t : texts)
      EXPECT_EQ(text_mismatches(s, t.x, t.y, t.text, t.colour, t.bg), 0) << name << ": \"" << t.text << "\"";
  }
  static void expect_in_order(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
      const size_t found = text.find(line, at);
      ASSERT_NE(found, std::string::npos) << line << "\n" << text;
      at = found + line.size();
    }
  }
};

// The lower three quarters of two fields' viewports (the toast box of a
// save or a load sits in the top-left corner) are the same picture.
::testing::AssertionResult same_field(const Shot& a, const Shot& b) {
  if (a.vw == 0 || b.vw == 0 || a.w != b.w || a.h != b.h || a.vw != b.vw || a.vh != b.vh)
    return ::testing::AssertionFailure() << "pictures of different shapes";
  for (int y = a.vy + a.vh / 4; y < a.vy + a.vh; y++)
    for (int x = a.vx; x < a.vx + a.vw; x++)
      if (a.at(x, y) != b.at(x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << "): " << std::hex << a.at(x, y) << " and "
                                             << b.at(x, y);
  return ::testing::AssertionSuccess();
}

TEST_F(SaveMenuE2E, ThirteenSlotsThenSavingAndLoadingTheThirdBringsBackItsField) {
  const ChildResult r = run(SAVE_MENU_E2E_HOST, "70");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("renderer initialized: opengl"), std::string::npos) << r.err;

  const Shot menu = shot("menu");
  expect_texts(menu, "menu", {{20, 42, "01-03 / 13", kCounter, kListBg}, {20, 422, kKeysHelp, kHelp, kBarBg}});
  if (menu.vw) {
    EXPECT_NE(text_mismatches(menu, 20, 422, kNetplayHelp, kHelp, kBarBg), 0);
  }
  const Shot saved = shot("menu_saved");
  // The status line says it; no toast box lies on the menu's title bar.
  expect_texts(saved, "menu_saved",
               {{20, 42, "02-04 / 13", kCounter, kListBg},
                {20, 436, "SAVED SLOT 03", kStatus, kBarBg},
                {384, 16, "SELECT+R MENU", kHelp, kBarBg}});
  if (saved.vw) {
    int foreign = 0;
    for (int y = 0; y < 16; y++)
      for (int x = 256; x < kCanvasW; x++) foreign += saved.canvas(x, y) != kBarBg;
    EXPECT_EQ(foreign, 0) << "pixels other than the title bar's right of its title";
  }

  // Saved locally, into the third slot's file.
  const size_t at = r.out.find("*** Saving slot 3: ");
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string file = r.out.substr(at + 19, r.out.find('\n', at) - at - 19);
  EXPECT_GT(std::filesystem::file_size(path(file)), 0u) << file;
  EXPECT_EQ(r.err.find("[session]"), std::string::npos);

  // The field after the save's close and the field after the load are the
  // same picture; the field before the load, 29 fields on, is not.
  const Shot after_save = shot("after_close_1"), before_load = shot("before_load"), after_load = shot("after_close_2");
  EXPECT_TRUE(same_field(after_save, after_load));
  EXPECT_FALSE(same_field(before_load, after_load));
  expect_in_order(r.err, {"save-state browser CLOSED", "read back after_close_1.png", "read back before_load.png",
                          "save-state browser CLOSED", "read back after_close_2.png"});
}

TEST_F(SaveMenuE2E, DuringASessionTheHostControlsTwelveSlotsAndAsksThePeers) {
  const ChildResult r = run(SAVE_MENU_E2E_SESSION_HOST, "40");
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  const Shot menu = shot("menu");
  expect_texts(menu, "menu",
               {{20, 42, "01-03 / 12", kCounter, kListBg},
                {20, 422, kNetplayHelp, kHelp, kBarBg},
                {20, 436, "PAUSING EVERY PEER ON ONE FRAME...", kStatus, kBarBg}});
  const Shot saved = shot("menu_saved");
  expect_texts(saved, "menu_saved",
               {{20, 42, "02-04 / 12", kCounter, kListBg}, {20, 436, "SAVING SLOT 03 ON EVERY PEER", kStatus, kBarBg}});

  // The first B asks every peer to resume; the menu closes at the second,
  // once the pause is over. Nothing is saved here.
  expect_in_order(r.err, {"[session] pause\n", "[session] share 1\n", "[session] share 2\n", "[session] save 2\n",
                          "[session] resume\n", "save-state browser CLOSED"});
  EXPECT_EQ(r.out.find("*** Saving slot"), std::string::npos) << r.out;
}

// At window scale 1 the window shows the canvas at half its size: a save
// the console refuses says its whole reason on the status line in letters
// the window shows whole, inside the window, as the terminal says it.
TEST_F(SaveMenuE2E, ARefusedSaveSaysItsReasonWholeAtWindowScaleOne) {
  std::string ini = read(path("t.ini"));
  ini.replace(ini.find("WindowScale = 3\n"), 16, "WindowScale = 1\n");
  write(path("t.ini"), ini);
  write(path("saves"), "not a folder");
  const ChildResult r = run(SAVE_MENU_E2E_HOST, "40");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const size_t at = r.out.find("Unable to save state to ");
  ASSERT_NE(at, std::string::npos) << r.out;
  std::string said = r.out.substr(at, r.out.find('\n', at) - at);
  // Upper case, and the menu font has no letter past "Z" ("_" is drawn as "?").
  for (char& c : said) c = c > 'Z' && (c < 'a' || c > 'z') ? '?' : (char)toupper((unsigned char)c);

  const Shot saved = shot("menu_saved");
  ASSERT_GT(saved.vw, 0);
  ASSERT_LT(saved.vh, kCanvasH) << "the window shows the canvas at its size";
  // The status line's letters, two canvas pixels a letter's pixel, rows 18
  // pixels apart, the last row 4 pixels above the canvas's bottom.
  const auto ink = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= kCanvasW || y >= kCanvasH) return -1;
    // The centre of the letter's pixel at (x, y).
    const uint32_t c = saved.at(saved.vx + (int)((x + 1.0) * saved.vw / kCanvasW),
                                saved.vy + (int)((y + 1.0) * saved.vh / kCanvasH));
    return c == kStatus ? 1 : c == kBarBg ? 0 : -1;
  };
  std::vector<std::string> rows;
  for (int top = kCanvasH - 4 - 16; top >= 0 && rows.empty(); top -= 18) {
    const std::vector<std::string> read = hud_read_box(kCanvasW, kCanvasH, 20, top, 2, 2, ink);
    const int below = (kCanvasH - 4 - 16 - top) / 18 + 1;  // the rows from here to the last
    if ((int)read.size() == below && (top < 18 || hud_read_box(kCanvasW, kCanvasH, 20, top - 18, 2, 2, ink).empty()))
      rows = read;
  }
  EXPECT_EQ(hud_joined(rows), said) << r.out;
}

}  // namespace
