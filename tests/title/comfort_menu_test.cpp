// The comfort menu driven through its operations with an injected clock; its
// picture checked through a recording fake of the three primitives and by a
// few pixels drawn with the host's own.
#include "title/comfort_menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/config/host_config.h"
#include "title/comfort.h"
#include "title/screen.h"
#include "title/title_machine.h"

// The layer builder's reload, recorded so its order against the adjustments
// shows in the log.
extern "C" void layers_reload_comfort(void) { std::fprintf(stderr, "<layers reload>\n"); }

namespace {

constexpr uint32_t kB = 1u << 0, kSelect = 1u << 2, kStart = 1u << 3, kUp = 1u << 4, kDown = 1u << 5,
                   kLeft = 1u << 6, kRight = 1u << 7, kA = 1u << 8, kL = 1u << 10;

struct Call {
  char kind;  // 'r' rectangle, 'f' frame, 't' text
  int32_t x, y, w, h;
  std::string text;
  uint32_t colour;
  int32_t scale;
};
std::vector<Call> g_calls;

void rec_rect(uint32_t*, int32_t, int32_t, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c) {
  g_calls.push_back({'r', x, y, w, h, "", c, 0});
}
void rec_frame(uint32_t*, int32_t, int32_t, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c) {
  g_calls.push_back({'f', x, y, w, h, "", c, 0});
}
void rec_text(uint32_t*, int32_t, int32_t, int32_t x, int32_t y, const char* s, uint32_t c, int32_t scale) {
  g_calls.push_back({'t', x, y, 0, 0, s, c, scale});
}
const ComfortMenuDraw kRecorder = {rec_rect, rec_frame, rec_text};

const Call* find_text(const std::string& s) {
  for (const Call& c : g_calls)
    if (c.kind == 't' && c.text == s) return &c;
  return nullptr;
}
const Call* find_text_at(int32_t x, int32_t y) {
  for (const Call& c : g_calls)
    if (c.kind == 't' && c.x == x && c.y == y) return &c;
  return nullptr;
}
// Every scale-1 text below the rows, joined by spaces in drawing order.
std::string small_texts() {
  std::string all;
  for (const Call& c : g_calls)
    if (c.kind == 't' && c.y >= 352 && c.y < 408) all += (all.empty() ? "" : " ") + c.text;
  return all;
}

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void fake_tv(bool) {}

class ComfortMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const ComfortRow& r : g_comfort_rows) unsetenv(r.env);
    std::string tmpl = std::string(::testing::TempDir()) + "comfort_menu_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    config_ = dir_ + "/config.ini";
    config_ini_path_set(config_.c_str());
    load();
    comfort_menu_reset();
    comfort_menu_draw_set(&kRecorder);
    g_calls.clear();
    screen_reset_for_test();
  }
  void TearDown() override {
    comfort_menu_draw_set(nullptr);
    comfort_menu_reset();
    screen_host_set(nullptr);
    screen_reset_for_test();
    config_ini_path_set(nullptr);
    for (const ComfortRow& r : g_comfort_rows) unsetenv(r.env);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void load() {
    testing::internal::CaptureStderr();
    comfort_settings_load();
    testing::internal::GetCapturedStderr();
  }
  void tv_mode() {
    setenv("VHLW_SCREEN", "tv", 1);
    ScreenHost h{};
    h.tv_mode_set = fake_tv;
    screen_host_set(&h);
    testing::internal::CaptureStderr();
    screen_setup();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(screen_tv_mode());
  }
  // Opens and primes with nothing held.
  void open() {
    comfort_menu_open();
    comfort_menu_pad(0, t_, 0);
  }
  // A press and its release, 20 ms apart.
  std::string press(uint32_t buttons) {
    testing::internal::CaptureStderr();
    comfort_menu_pad(buttons, t_ += 20, 0);
    comfort_menu_pad(0, t_ += 20, 0);
    return testing::internal::GetCapturedStderr();
  }
  void select(int row) {
    while (comfort_menu_selected() != row) press(kDown);
    g_calls.clear();
  }
  std::string dir_, config_;
  uint64_t t_ = 100000;
};

TEST_F(ComfortMenu, OpeningWithTheComboHeldDoesNothingWithThoseButtons) {
  comfort_menu_open();
  const uint32_t held = kSelect | kL | kDown | kRight;
  comfort_menu_pad(held, 1000, 0);
  comfort_menu_pad(held, 2000, 0);  // still held long after: no repeat either
  comfort_menu_pad(held & ~kDown, 2100, 0);
  comfort_menu_pad(held, 2200, 0);  // pressed again: now it moves
  EXPECT_EQ(comfort_menu_selected(), 1);
  comfort_menu_pad(0, 2300, 0);
  comfort_menu_close();
  comfort_menu_move(-1);
  comfort_menu_open();
  comfort_menu_pad(held, 3000, 0);
  comfort_menu_pad(held, 4000, 0);
  EXPECT_EQ(comfort_menu_selected(), 0);
  EXPECT_EQ(g_comfort_current[0], g_comfort_at_start[0]);
  EXPECT_TRUE(comfort_menu_is_open());
}

TEST_F(ComfortMenu, HoldingDownMovesAt0And350ThenEvery90) {
  open();
  const uint64_t t0 = 5000;
  // The pad is polled every 8 ms or so; a move happens at the first poll at
  // or past its due time.
  std::vector<uint64_t> moves;
  int last = comfort_menu_selected();
  for (uint64_t t = t0; t <= t0 + 700; t += 10) {
    comfort_menu_pad(kDown, t, 0);
    if (comfort_menu_selected() != last) moves.push_back(t - t0);
    last = comfort_menu_selected();
  }
  EXPECT_EQ(moves, (std::vector<uint64_t>{0, 350, 440, 530, 620}));
  // Tick counts that wrap the 32-bit difference still repeat.
  comfort_menu_pad(0, 0xFFFFFFF0ull, 0);
  comfort_menu_pad(kUp, 0xFFFFFFF0ull, 0);
  const int at = comfort_menu_selected();
  comfort_menu_pad(kUp, 0xFFFFFFF0ull + 350, 0);
  EXPECT_EQ(comfort_menu_selected(), (at + 12) % 13);
}

TEST_F(ComfortMenu, WrapsAndChangesByPad) {
  open();
  press(kUp);
  EXPECT_EQ(comfort_menu_selected(), 12);
  press(kDown);
  EXPECT_EQ(comfort_menu_selected(), 0);
  // Screen: Left on "Monitor" wraps to "TV fill".
  std::string log = press(kLeft);
  EXPECT_EQ(g_comfort_current[0], 2);
  EXPECT_NE(log.find("[comfort] Screen = TV fill (next start)\n"), std::string::npos) << log;
  // Left and Right in one call: -1 then +1.
  log = press(kLeft | kRight);
  EXPECT_EQ(g_comfort_current[0], 2);
  EXPECT_NE(log.find("[comfort] Screen = TV 60 Hz (next start)\n[comfort] Screen = TV fill (next start)\n"),
            std::string::npos)
      << log;
  press(kA);
  EXPECT_EQ(g_comfort_current[0], 0);
  EXPECT_STREQ(std::getenv("VHLW_SCREEN"), "monitor");
}

TEST_F(ComfortMenu, ButtonsAndKeysThatClose) {
  for (uint32_t b : {kB, kStart}) {
    open();
    press(b);
    EXPECT_FALSE(comfort_menu_is_open()) << b;
  }
  const struct {
    int32_t key;
    bool closes;
  } keys[] = {{27, true}, {8, true}, {109, true}, {13, false}, {77, false}, {32, false}, {1073741905, false}};
  for (const auto& k : keys) {
    open();
    comfort_menu_key(k.key, 0);
    comfort_menu_key(k.key, 1);
    EXPECT_EQ(comfort_menu_is_open() == 0, k.closes) << k.key;
  }
  open();
  comfort_menu_close();
  EXPECT_FALSE(comfort_menu_is_open());
}

TEST_F(ComfortMenu, OverlayOnlyWhileOpen) {
  const uint32_t* px = reinterpret_cast<const uint32_t*>(0x1);
  int32_t w = -1, h = -1;
  EXPECT_EQ(comfort_menu_overlay(&px, &w, &h), 0);
  EXPECT_EQ(px, reinterpret_cast<const uint32_t*>(0x1));
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
  open();
  EXPECT_EQ(comfort_menu_overlay(&px, &w, &h), 1);
  EXPECT_NE(px, nullptr);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 448);
  EXPECT_EQ(g_comfort_menu_ops.open_combo_mask, 0x404u);
  EXPECT_EQ(g_comfort_menu_ops.get_overlay, &comfort_menu_overlay);
}

// An image whose bytes are all zero: every adjustment finds other bytes
// than it expects and prints its line.
uint8_t g_rom[0x40000];
uint8_t* rom_ptr(uint32_t address) { return &g_rom[address & 0x3FFFF]; }

TEST_F(ComfortMenu, AChangeIsExportedSavedPrintedAndClearsTheEnvironmentMark) {
  TitleMachine m{};
  m.rom_ptr = rom_ptr;
  title_machine_set(&m);
  setenv("VHLW_BATTLE_SPEED", "1", 1);
  load();
  open();
  select(7);
  comfort_menu_draw();
  EXPECT_NE(small_texts().find("set by VHLW_BATTLE_SPEED"), std::string::npos) << small_texts();
  g_calls.clear();
  const std::string log = press(kRight);
  EXPECT_STREQ(std::getenv("VHLW_BATTLE_SPEED"), "2");
  EXPECT_EQ(g_comfort_from_env[7], 0);
  EXPECT_EQ(small_texts().find("VHLW_"), std::string::npos) << small_texts();
  EXPECT_NE(small_texts().find("Applies right away."), std::string::npos) << small_texts();
  EXPECT_NE(slurp(config_).find("[Comfort]\nBattleSpeed = 2x\n"), std::string::npos) << slurp(config_);
  // Live: the layer builder reloads, then the five adjustments run again.
  const size_t reload = log.find("<layers reload>\n");
  const size_t line = log.find("[comfort] BattleSpeed = 2x\n");
  ASSERT_NE(reload, std::string::npos) << log;
  ASSERT_NE(line, std::string::npos) << log;
  int adjustments = 0;
  for (size_t at = log.find("[vhlw] ", reload); at < line; at = log.find("[vhlw] ", at + 1)) adjustments++;
  EXPECT_EQ(adjustments, 5) << log;
  // The file reads back.
  unsetenv("VHLW_BATTLE_SPEED");
  load();
  EXPECT_EQ(g_comfort_current[7], 1);
  EXPECT_EQ(g_comfort_from_env[7], 0);
  title_machine_set(nullptr);
}

TEST_F(ComfortMenu, NextStartRowsSayWhenTheyTakeEffect) {
  open();
  select(1);
  std::string log = press(kRight);  // 240 -> 60
  EXPECT_NE(log.find("[comfort] PicturesPerSecond = 60 (next start)\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("<layers reload>"), std::string::npos) << log;
  EXPECT_NE(small_texts().find("Takes effect the next time you start the game."), std::string::npos);
  g_calls.clear();
  press(kLeft);
  EXPECT_NE(small_texts().find("Applies at the next start."), std::string::npos) << small_texts();
}

TEST_F(ComfortMenu, AFailedSaveKeepsTheChangeAndShowsUntilTheNextOpening) {
  // A settings file in a folder that does not exist cannot be written, even
  // by root.
  config_ini_path_set((dir_ + "/missing/config.ini").c_str());
  open();
  select(3);
  press(kRight);
  EXPECT_TRUE(comfort_menu_save_failed());
  EXPECT_STREQ(std::getenv("VHLW_CAMERA_EASE"), "0");
  const Call* red = find_text("Could not save to config.ini (this session only).");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->x, 24);
  EXPECT_EQ(red->y, 384);  // help 352, status 368, then this
  EXPECT_EQ(red->colour, 0xFFFF6B6Bu);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));
  g_calls.clear();
  comfort_menu_close();
  open();
  EXPECT_FALSE(comfort_menu_save_failed());
  EXPECT_EQ(find_text("Could not save to config.ini (this session only)."), nullptr);
}

TEST_F(ComfortMenu, TvModeDimsTheMonitorRowsWhichStillChange) {
  tv_mode();
  open();
  for (int row = 0; row < COMFORT_ROW_COUNT; ++row) {
    const bool monitor_only = row == 1 || row == 2 || row == 4;
    EXPECT_EQ(comfort_row_dimmed(row), monitor_only) << row;
    const Call* label = find_text_at(24, 50 + 23 * row);
    ASSERT_NE(label, nullptr) << row;
    EXPECT_EQ(label->colour == 0xFF606878u, monitor_only) << row;
  }
  select(2);
  EXPECT_EQ(small_texts().find("Monitor only: no effect in TV mode (kept for the monitor)."), std::string::npos);
  comfort_menu_draw();
  EXPECT_NE(small_texts().find("Monitor only: no effect in TV mode (kept for the monitor)."), std::string::npos);
  g_calls.clear();
  press(kRight);
  EXPECT_STREQ(std::getenv("VHLW_WHOLE_PIXELS"), "0");
  const Call* value = find_text_at(264, 50 + 23 * 2);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->text, "< Off >");
  EXPECT_EQ(value->colour, 0xFF606878u);
}

TEST_F(ComfortMenu, PictureLayoutAndRedrawOnlyOnChange) {
  open();
  ASSERT_GE(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].kind, 'r');
  EXPECT_EQ(g_calls[0].colour, 0xE0101828u);
  EXPECT_EQ(g_calls[0].w, 512);
  EXPECT_EQ(g_calls[0].h, 448);
  const Call& frame = g_calls[1];
  EXPECT_EQ(frame.kind, 'f');
  EXPECT_EQ(std::vector<int32_t>({frame.x, frame.y, frame.w, frame.h}), std::vector<int32_t>({2, 2, 508, 444}));
  EXPECT_EQ(frame.colour, 0xFF6080C0u);
  const Call* bar = nullptr;
  for (const Call& c : g_calls)
    if (c.kind == 'r' && c.colour == 0xFF2C3E6Cu) bar = &c;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(std::vector<int32_t>({bar->x, bar->y, bar->w, bar->h}), std::vector<int32_t>({12, 44, 488, 28}));
  const Call* title = find_text("COMFORT");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->scale, 3);
  // Row 0 selected: white label, "< %s >"; the default's value is green,
  // another choice amber.
  EXPECT_EQ(find_text_at(24, 50)->colour, 0xFFFFFFFFu);
  EXPECT_EQ(find_text_at(24, 50)->scale, 2);
  EXPECT_EQ(find_text_at(264, 50)->text, "< Monitor >");
  EXPECT_EQ(find_text_at(264, 50)->colour, 0xFF90E090u);
  EXPECT_EQ(find_text_at(24, 73)->colour, 0xFFC8D0E0u);
  EXPECT_EQ(find_text_at(264, 73)->text, "  240");
  EXPECT_EQ(find_text("Up/Down choose   Left/Right/A change   B, Esc, Ctrl+M close")->y, 408);
  EXPECT_EQ(find_text("Ctrl+M or Select+L opens this menu any time")->y, 426);
  g_calls.clear();
  press(kRight);
  EXPECT_EQ(find_text_at(264, 50)->colour, 0xFFFFD24Du);
  // Polls without a new press draw nothing.
  g_calls.clear();
  for (int i = 0; i < 20; ++i) comfort_menu_pad(kSelect, t_ += 8, 0);
  comfort_menu_pad(0, t_ += 8, 0);
  EXPECT_TRUE(g_calls.empty());
}

// Every text fits inside the frame, for every row, status and choice, with
// the environment marks on and off, in TV mode and on a failed save; the
// small ones stay above the footer.
TEST_F(ComfortMenu, NoTextEndsPastX504) {
  for (int pass = 0; pass < 3; ++pass) {
    if (pass >= 1) {
      for (int row = 0; row < COMFORT_ROW_COUNT; ++row)
        setenv(g_comfort_rows[row].env, g_comfort_rows[row].choice_values[0], 1);
    }
    load();
    if (pass == 2) {
      tv_mode();
      config_ini_path_set((dir_ + "/missing/config.ini").c_str());
    }
    open();
    for (int row = 0; row < COMFORT_ROW_COUNT; ++row) {
      for (int change = 0; change < 2; ++change) {
        g_calls.clear();
        if (change) comfort_menu_change(+1);
        comfort_menu_draw();
        for (const Call& c : g_calls) {
          if (c.kind != 't') continue;
          EXPECT_GE(c.x, 8) << c.text;
          EXPECT_LE(c.x + 8 * c.scale * (int32_t)c.text.size(), 504) << pass << " row " << row << ": " << c.text;
          if (c.scale == 1 && c.y >= 352 && c.y < 408) {
            EXPECT_LE(c.y + 8, 408) << c.text;
          }
        }
      }
      testing::internal::CaptureStderr();
      comfort_menu_move(+1);
      testing::internal::GetCapturedStderr();
    }
    comfort_menu_close();
  }
  // The long ones wrapped at a word, the second line 12 pixels lower.
  open();
  g_calls.clear();
  comfort_menu_draw();
  ASSERT_NE(find_text_at(24, 352), nullptr);
  EXPECT_EQ(find_text_at(24, 352)->text, "Monitor, or a 60 Hz plasma/CRT TV (fill = bigger, slight");
  EXPECT_EQ(find_text_at(24, 364)->text, "shimmer)");
  // The status line follows the wrapped help 16 pixels below its last line:
  // a gap twice that between the help's own lines.
  ASSERT_NE(find_text_at(24, 380), nullptr);
  EXPECT_EQ(find_text_at(24, 376), nullptr);
}

// The host's own primitives: a few pixels of the picture.
TEST_F(ComfortMenu, PixelsDrawnWithTheHostPrimitives) {
  comfort_menu_draw_set(nullptr);
  open();
  const uint32_t* px = nullptr;
  int32_t w = 0, h = 0;
  ASSERT_EQ(comfort_menu_overlay(&px, &w, &h), 1);
  auto at = [&](int x, int y) { return px[y * w + x]; };
  EXPECT_EQ(at(0, 0), 0xE0101828u);
  EXPECT_EQ(at(2, 2), 0xFF6080C0u);
  EXPECT_EQ(at(509, 445), 0xFF6080C0u);
  EXPECT_EQ(at(3, 3), 0xE0101828u);
  EXPECT_EQ(at(495, 60), 0xFF2C3E6Cu);  // row 0's bar, right of its value
  EXPECT_EQ(at(495, 83), 0xE0101828u);  // no bar on row 1
  // Some pixel of the label "Screen" is white, and none of row 1's label.
  int white0 = 0, white1 = 0;
  for (int y = 50; y < 66; ++y)
    for (int x = 24; x < 24 + 6 * 16; ++x) white0 += at(x, y) == 0xFFFFFFFFu;
  for (int y = 73; y < 89; ++y)
    for (int x = 24; x < 24 + 12 * 16; ++x) white1 += at(x, y) == 0xFFFFFFFFu;
  EXPECT_GT(white0, 20);
  EXPECT_EQ(white1, 0);
  // Moving the selection moves the bar.
  testing::internal::CaptureStderr();
  comfort_menu_move(+1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(at(495, 60), 0xE0101828u);
  EXPECT_EQ(at(495, 83), 0xFF2C3E6Cu);
}

}  // namespace
