#include "host/ui/hud.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/base/overlay.h"
#include "host/config/host_config.h"
#include "tests/host/ui/hud_reader.h"

namespace {

uint64_t g_now = 0;
uint64_t fake_ms() { return g_now; }
uint64_t g_counter = 0;
uint64_t fake_counter() { return g_counter; }

class Hud : public ::testing::Test {
 protected:
  void SetUp() override {
    hud_reset();
    g_now = 1000;
    g_counter = 0;
    hud_clock_set(fake_ms);
    hud_perf_set(fake_counter, 1000);
  }
  void TearDown() override {
    hud_clock_set(nullptr);
    hud_perf_set(nullptr, 0);
    hud_reset();
  }
};

// Ticks n frames of the given length (counter units of 1 ms).
void frames(int n, uint64_t ms) {
  for (int i = 0; i < n; i++) {
    g_counter += ms;
    fps_tick();
  }
}

TEST_F(Hud, ToastTimingAndReplacement) {
  toast_show("first", 0);  // 0 means the default 2,000 ms
  EXPECT_TRUE(toast_visible());
  g_now += 1999;
  EXPECT_TRUE(toast_visible());
  toast_show("second", 500);  // replaces and restarts the time
  g_now += 499;
  EXPECT_TRUE(toast_visible());
  int32_t w = 0, h = 0;
  ASSERT_NE(hud_box_canvas(&w, &h), nullptr);
  EXPECT_EQ(w, 16 * 6 + 8);
  EXPECT_EQ(h, 24);
  g_now += 1;
  EXPECT_FALSE(toast_visible());
  EXPECT_EQ(hud_box_canvas(&w, &h), nullptr);
  // Something disappeared: one more redraw is asked for.
  EXPECT_TRUE(hud_needs_redraw());
  hud_redraw_done();
  EXPECT_FALSE(hud_needs_redraw());

  toast_show("", 1000);  // ignored
  EXPECT_FALSE(toast_visible());
  toast_show("negative", -5);
  g_now += 1999;
  EXPECT_TRUE(toast_visible());
  g_now += 1;
  EXPECT_FALSE(toast_visible());
}

TEST_F(Hud, SlotToasts) {
  struct Case {
    void (*fn)(int);
    int slot;
    const char* text;
  } cases[] = {{toast_slot_saved, 0, "Slot 0 saved"}, {toast_slot_loaded, 11, "Slot 11 loaded"},
               {toast_slot_empty, 4, "Slot 4 empty"}};
  for (const Case& c : cases) {
    c.fn(c.slot);
    int32_t w = 0, h = 0;
    ASSERT_NE(hud_box_canvas(&w, &h), nullptr);
    EXPECT_EQ(w, 16 * (int32_t)strlen(c.text) + 8) << c.text;
    g_now += 1999;
    EXPECT_TRUE(toast_visible());
    g_now += 1;
    EXPECT_FALSE(toast_visible());
  }
}

TEST_F(Hud, FpsAverageAndText) {
  EXPECT_EQ(fps_average(), 0.0f);
  fps_display_set(true);
  frames(1, 20);  // first tick only sets the previous counter
  EXPECT_EQ(fps_average(), 0.0f);
  frames(10, 20);  // 50 per second, ring not yet filled
  EXPECT_NEAR(fps_average(), 50.0f, 1e-3);
  EXPECT_STREQ(hud_fps_text(), "50 FPS");
  frames(64, 16);  // 62.5 per second fills the ring
  EXPECT_NEAR(fps_average(), 62.5f, 1e-2);
  EXPECT_STREQ(hud_fps_text(), "63 FPS");  // rounded to nearest
  turbo_indicator_set(true);
  EXPECT_STREQ(hud_fps_text(), "63 FPS  TURBO");
  // An unchanged counter is no sample.
  fps_tick();
  EXPECT_NEAR(fps_average(), 62.5f, 1e-2);

  // Turning the display off with turbo on leaves TURBO in the box.
  fps_display_set(false);
  EXPECT_STREQ(hud_fps_text(), "TURBO");
  int32_t w = 0, h = 0;
  ASSERT_NE(hud_box_canvas(&w, &h), nullptr);
  EXPECT_EQ(w, 16 * 5 + 8);
  turbo_indicator_set(false);
  EXPECT_STREQ(hud_fps_text(), "");
  EXPECT_EQ(hud_box_canvas(&w, &h), nullptr);
  EXPECT_TRUE(hud_needs_redraw());

  // Switching back on starts the meter afresh.
  fps_display_toggle();
  EXPECT_TRUE(fps_display_on());
  EXPECT_EQ(fps_average(), 0.0f);
  EXPECT_STREQ(hud_fps_text(), "0 FPS");
}

TEST_F(Hud, BoxWithFpsAndToast) {
  fps_display_set(true);
  toast_show("12345678901234567890", 1000);
  int32_t w = 0, h = 0;
  const uint32_t* box = hud_box_canvas(&w, &h);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(w, 328);
  EXPECT_EQ(h, 42);
  // Background in the margin, white glyph pixels where the text lies: "0"
  // of "0 FPS" has its top row set in columns 1-5 of the glyph.
  EXPECT_EQ(box[0], 0xFF202020u);
  const uint8_t* zero = overlay_hud_glyph('0');
  for (int b = 0; b < 8; b++) {
    const uint32_t want = (zero[0] >> b) & 1 ? 0xFFFFFFFFu : 0xFF202020u;
    EXPECT_EQ(box[4 * w + 4 + 2 * b], want) << b;
    EXPECT_EQ(box[5 * w + 5 + 2 * b], want) << b;
  }
  // The toast's first glyph row starts at pixel row 22.
  const uint8_t* one = overlay_hud_glyph('1');
  for (int b = 0; b < 8; b++)
    EXPECT_EQ(box[22 * w + 4 + 2 * b], (one[0] >> b) & 1 ? 0xFFFFFFFFu : 0xFF202020u) << b;
}

// Letters the ASCII font lacks are drawn as their code points, so two
// names of one length in one script never look alike; a byte that starts
// no UTF-8 letter is one U+FFFD. Read back from the box's pixels.
TEST_F(Hud, LettersOutsideTheFontAreShownByTheirCodePoints) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Not loaded: \xD0\x9C\xD0\xB0\xD1\x88\xD0\xB0.sav", "Not loaded: <U+041C><U+0430><U+0448><U+0430>.sav"},
      {"Not loaded: \xD0\x9F\xD0\xB0\xD1\x88\xD0\xB0.sav", "Not loaded: <U+041F><U+0430><U+0448><U+0430>.sav"},
      {"\xE6\x9D\xB1\xE4\xBA\xAC", "<U+6771><U+4EAC>"},
      {"\xE5\xA4\xA7\xE9\x98\xAA", "<U+5927><U+962A>"},
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "<U+05E9><U+05DC><U+05D5><U+05DD>"},
      {"\xF0\x9F\x98\x80 caf\xE9", "<U+1F600> caf<U+FFFD>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    hud_reset();
    toast_show(c.text, 1000);
    int32_t w = 0, h = 0;
    const uint32_t* box = hud_box_canvas(&w, &h);
    ASSERT_NE(box, nullptr);
    const auto ink = [&](int x, int y) {
      if (x < 0 || y < 0 || x >= w || y >= h) return -1;
      return box[(size_t)y * w + x] == 0xFFFFFFFFu ? 1 : 0;
    };
    EXPECT_EQ(hud_joined(hud_read_box(w, h, 4, 4, 2, 2, ink)), c.shown);
  }
}

TEST_F(Hud, VolumeBar) {
  struct Case {
    int in, volume, white_rows;
  } cases[] = {{50, 50, 64}, {1, 1, 2}, {100, 100, 128}, {150, 100, 128}, {-3, 0, 0}};
  for (const Case& c : cases) {
    hud_show_volume(c.in);
    int32_t w = 0, h = 0;
    const uint32_t* bar = volume_bar_canvas(&w, &h);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(w, 60);
    ASSERT_EQ(h, 160);
    int white = 0;
    for (int y = 4; y < 132; y++) white += bar[y * 60 + 30] == 0xFFFFFFFFu;
    EXPECT_EQ(white, c.white_rows) << c.in;
    if (c.white_rows < 128) {
      EXPECT_EQ(bar[(131 - c.white_rows) * 60 + 30], 0xFF505050u) << c.in;
    }
    EXPECT_EQ(bar[0], 0xC0202020u);
    EXPECT_EQ(bar[36 * 60 + 20], 0xFFC0C0C0u);
  }
  g_now += 1499;
  EXPECT_TRUE(volume_bar_visible());
  g_now += 1;
  EXPECT_FALSE(volume_bar_visible());
  EXPECT_TRUE(hud_needs_redraw());
}

TEST_F(Hud, VolumeTextPosition) {
  hud_show_volume(50);  // "50%": x = (30 - 24) / 2 = 3, pixel column 6
  const uint32_t* bar = volume_bar_canvas(nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  const uint8_t* five = overlay_hud_glyph('5');
  for (int r = 0; r < 8; r++)
    for (int b = 0; b < 8; b++)
      EXPECT_EQ(bar[(138 + 2 * r) * 60 + 6 + 2 * b] == 0xFFFFFFFFu, ((five[r] >> b) & 1) != 0) << r << "," << b;
}

TEST_F(Hud, OverlaysPlacedAndBlended) {
  // A 512 x 448 picture at twice the HUD size (divisor 1, multiplier 2).
  const int32_t W = 512, H = 448;
  std::vector<uint32_t> pic(W * H, 0xFF000000u);
  toast_show("A", 1000);
  hud_show_volume(100);
  hud_overlays_draw(pic.data(), W * 4, W, H, 2, 1);
  // The box (24 x 24) scaled to 48 x 24 at (8, 4).
  EXPECT_EQ(pic[4 * W + 8], 0xFF202020u);
  EXPECT_EQ(pic[4 * W + 7], 0xFF000000u);
  EXPECT_EQ(pic[27 * W + 55], 0xFF202020u);
  EXPECT_EQ(pic[28 * W + 8], 0xFF000000u);
  // The bar: 120 x 160 at x = 512 - 8 - 120, y = 144; its background is
  // 0xC0 alpha over black: 0x20 * 0xC0 / 255 = 0x18, opaque.
  EXPECT_EQ(pic[144 * W + 384], 0xFF181818u);
  EXPECT_EQ(pic[144 * W + 383], 0xFF000000u);
  EXPECT_EQ(pic[143 * W + 384], 0xFF000000u);
  EXPECT_EQ(pic[(144 + 159) * W + 503], 0xFF181818u);
  EXPECT_EQ(pic[144 * W + 504], 0xFF000000u);
}

// Over a menu (its title at the top left) the box goes to the top-right
// corner at half size; the bar stays where it is.
TEST_F(Hud, OverlaysOverAMenuKeepClearOfItsTitle) {
  const int32_t W = 512, H = 448;
  std::vector<uint32_t> pic(W * H, 0xFF000000u);
  toast_show("Slot 1 saved", 1000);
  hud_overlays_draw_menu(pic.data(), W * 4, W, H, 1, 1);
  // The box is 16 x 12 + 8 = 200 by 24; at half size 100 by 12, its right
  // edge 4 pixels from the picture's, 4 pixels down.
  EXPECT_EQ(pic[4 * W + 408], 0xFF202020u);
  EXPECT_EQ(pic[4 * W + 407], 0xFF000000u);
  EXPECT_EQ(pic[15 * W + 507], 0xFF202020u);
  EXPECT_EQ(pic[4 * W + 508], 0xFF000000u);
  EXPECT_EQ(pic[16 * W + 507], 0xFF000000u);
  // Nothing where the menu's title is.
  for (int32_t y = 0; y < 40; y++)
    for (int32_t x = 0; x < 400; x++) ASSERT_EQ(pic[y * W + x], 0xFF000000u) << x << "," << y;
}

// A toast too long for half the picture over a menu takes more lines, never
// the left half, where the fitted menu has its title.
TEST_F(Hud, ALongToastOverAMenuStaysInTheRightHalf) {
  struct Case {
    int32_t width, height, divisor;
  } cases[] = {{512, 448, 1}, {1024, 896, 1}, {510, 448, 2}, {1280, 448, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    hud_reset();
    std::vector<uint32_t> pic(c.width * c.height, 0xFF000000u);
    toast_show("Slot 2 not loaded: transport endpoint is not connected", 4000);
    hud_overlays_draw_menu(pic.data(), c.width * 4, c.width, c.height, 1, c.divisor);
    EXPECT_EQ(pic[4 / c.divisor * c.width + c.width - 8], 0xFF202020u);
    for (int32_t y = 0; y < c.height; y++)
      for (int32_t x = 0; x < c.width / 2; x++) ASSERT_EQ(pic[y * c.width + x], 0xFF000000u) << x << "," << y;
    EXPECT_STREQ(hud_toast_text(), "Slot 2 not loaded: transport endpoint is not connected");
  }
}

// The same boxes composited into the HD layer: premultiplied pixels where
// they are, 0 everywhere else.
TEST_F(Hud, OverlaysIntoTheHdLayer) {
  const int32_t W = 256, H = 224;
  std::vector<uint32_t> layer(W * H, 0);
  toast_show("A", 1000);
  hud_show_volume(100);
  hud_overlays_draw_layer(layer.data(), W * 4, W, H, 1, 2);
  // The box (opaque 0x202020) scaled to 12 x 12 at (2, 2).
  EXPECT_EQ(layer[2 * W + 2], 0xFF202020u);
  EXPECT_EQ(layer[2 * W + 1], 0u);
  EXPECT_EQ(layer[14 * W + 2], 0u);
  // The bar (30 x 80 at x = 256 - 2 - 30, y = 72): its background 0xC0
  // alpha over nothing, 0x20 x 0xC0 / 255 = 0x18.
  EXPECT_EQ(layer[72 * W + 224], 0xC0181818u);
  EXPECT_EQ(layer[72 * W + 223], 0u);
  EXPECT_EQ(layer[71 * W + 224], 0u);
  size_t drawn = 0;
  for (uint32_t p : layer) drawn += p != 0;
  EXPECT_LE(drawn, 12u * 12 + 30 * 80);
  EXPECT_GT(drawn, 0u);
}

// A text longer than the box's line breaks at its spaces; a word longer
// than a line is cut; the box is as wide as its longest line.
TEST_F(Hud, LongToastsWrapAtSpaces) {
  struct Case {
    int columns;
    const char* text;
    int width_chars, rows;
  } cases[] = {
      {31, "Slot 1 saved", 12, 1},
      {31, "Slot 1 not loaded: a state of another game image", 29, 2},  // "... a state of" / "another game image"
      {31, "Quick slot not loaded: made for a cartridge with another SRAM size or board", 31, 3},
      {10, "abcdefghijklmnop", 10, 2},
      {64, "Slot 1 not loaded: a state of another game image", 48, 1},
  };
  for (const Case& c : cases) {
    hud_reset();
    hud_columns_set(c.columns);
    toast_show(c.text, 1000);
    int32_t w = 0, h = 0;
    ASSERT_NE(hud_box_canvas(&w, &h), nullptr) << c.text;
    EXPECT_EQ(w, 16 * c.width_chars + 8) << c.text;
    EXPECT_EQ(h, 2 * (3 + 9 * c.rows)) << c.text;
  }
}

// The longest messages of the message line, drawn over the smallest
// picture the window shows (256 wide, one window scale) and over a hi-res
// one, read back whole from the picture's pixels: nothing of the reason
// lies past its right edge.
TEST_F(Hud, TheLongestMessagesFitThePicture) {
  const char* texts[] = {
      "Slot 1 not loaded: a state of another game image",
      "Slot 12 not loaded: not a state this build and game can load",
      "Quick slot not loaded: made for a cartridge with another SRAM size or board",
      "Quick slot not loaded: made by another version of the program",
  };
  struct Picture {
    int32_t w, h, hmul, divisor;
  } pictures[] = {{256, 224, 1, 2}, {512, 448, 2, 2}, {512, 448, 1, 1}};
  for (const Picture& p : pictures) {
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(text) + " at " + std::to_string(p.w) + "x" + std::to_string(p.h));
      hud_reset();
      hud_clock_set(fake_ms);
      std::vector<uint32_t> pic((size_t)p.w * p.h, 0xFF000000u);
      toast_show(text, 1000);
      hud_overlays_draw(pic.data(), p.w * 4, p.w, p.h, p.hmul, p.divisor);
      // A box unit is hmul / divisor picture pixels wide, 1 / divisor high;
      // a font pixel is two units; the text starts 4 units into a box that
      // lies 4 units from the corner.
      const int fx = 2 * p.hmul / p.divisor, fy = 2 / p.divisor;
      const auto ink = [&](int x, int y) {
        const uint32_t px = pic[(size_t)y * p.w + x];
        return px == 0xFFFFFFFFu ? 1 : px == 0xFF202020u ? 0 : -1;
      };
      EXPECT_EQ(hud_joined(hud_read_box(p.w, p.h, 4 * p.hmul / p.divisor + 2 * fx, 4 / p.divisor + 2 * fy, fx, fy, ink)),
                text);
      for (int32_t y = 0; y < p.h; y++) EXPECT_EQ(pic[(size_t)y * p.w + p.w - 1], 0xFF000000u) << "row " << y;
    }
  }
}

// The box's rows, read back from its own pixels.
std::vector<std::string> box_rows() {
  int32_t w = 0, h = 0;
  const uint32_t* box = hud_box_canvas(&w, &h);
  if (!box) return {};
  const auto ink = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return -1;
    return box[(size_t)y * w + x] == 0xFFFFFFFFu ? 1 : 0;
  };
  return hud_read_box(w, h, 4, 4, 2, 2, ink);
}

// A line break starts a row; a text of several lines that passes the box's
// 16 rows is shown in pages, each for the text's time, a page ending at the
// last line break it holds, so no line is cut in two or lost.
TEST_F(Hud, LinesStartRowsAndWhatPassesTheBoxComesNext) {
  hud_columns_set(20);
  toast_show("first line\nsecond", 1000);
  EXPECT_EQ(box_rows(), (std::vector<std::string>{"first line", "second"}));

  // Six lines of three rows each: five fill 15 rows, the sixth is the next
  // page's.
  std::string text;
  std::vector<std::string> first_page, second_page;
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    text += (i ? "\n" : "") + ("line " + n + " aaaaaaaaaa bbbbbbbbbb cccccccccc");
    for (const std::string& row : {"line " + n + " aaaaaaaaaa", std::string("bbbbbbbbbb"), std::string("cccccccccc")})
      (i < 5 ? first_page : second_page).push_back(row);
  }
  toast_show(text.c_str(), 3000);
  EXPECT_EQ(box_rows(), first_page);
  g_now += 2999;
  EXPECT_TRUE(toast_visible());
  EXPECT_EQ(box_rows(), first_page);
  g_now += 1;
  EXPECT_TRUE(toast_visible()) << "the next page";
  EXPECT_EQ(box_rows(), second_page);
  g_now += 2999;
  EXPECT_TRUE(toast_visible());
  g_now += 1;
  EXPECT_FALSE(toast_visible());

  // One line longer than the box goes on from where the box ends.
  std::string long_line;
  for (int i = 0; i < 20; ++i) long_line += (i ? " " : "") + std::string("word") + std::to_string(i % 10);
  hud_columns_set(5);
  toast_show(long_line.c_str(), 1000);
  std::vector<std::string> rows = box_rows();
  ASSERT_EQ(rows.size(), 16u);
  g_now += 1000;
  for (const std::string& row : box_rows()) rows.push_back(row);
  EXPECT_EQ(hud_joined(rows), long_line);
}

TEST_F(Hud, StartupFromEnvironment) {
  struct Case {
    const char* env;
    bool setting, on;
  } cases[] = {{"1", false, true}, {"0", false, false}, {"abc", false, false}, {"12x", false, false},
               {nullptr, true, true}, {nullptr, false, false}};
  const bool saved = g_host_settings.display_perf_in_title;
  for (const Case& c : cases) {
    hud_reset();
    if (c.env)
      setenv("QUILLON_OSD_FPS", c.env, 1);
    else
      unsetenv("QUILLON_OSD_FPS");
    g_host_settings.display_perf_in_title = c.setting;
    testing::internal::CaptureStderr();
    hud_startup();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fps_display_on(), c.on) << (c.env ? c.env : "unset") << c.setting;
    // A value that is no number is named.
    const bool bad = c.env && (std::string(c.env) == "abc" || std::string(c.env) == "12x");
    EXPECT_EQ(err, bad ? "[hud] Can't parse 'QUILLON_OSD_FPS' = '" + std::string(c.env) +
                             "' (not a whole number); using 0\n"
                       : "")
        << c.env;
  }
  unsetenv("QUILLON_OSD_FPS");
  g_host_settings.display_perf_in_title = saved;
}

}  // namespace
