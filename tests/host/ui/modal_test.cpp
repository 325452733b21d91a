// Modal screens: the film strip's held-direction repeat, its pad handling,
// and what opening and closing a modal screen does to the input.
#include "host/ui/modal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <SDL3/SDL.h>

#include "host/base/game_descriptor.h"
#include "host/loop/host_input.h"
#include "host/loop/host_state.h"
#include "host/loop/main_loop.h"
#include "host/ui/hud.h"
#include "host/video/output_method.h"
#include "host/video/present.h"
#include "host/video/present_state.h"

namespace {

TEST(HoldRepeat, StepsOnceThenAfter350MsThenEvery90) {
  HoldRepeat r = {};
  const struct {
    int dir;
    uint64_t t;
    int want;
  } steps[] = {{1, 1000, 1}, {1, 1100, 0}, {1, 1349, 0}, {1, 1350, 1}, {1, 1439, 0}, {1, 1440, 1},
               {1, 1700, 2},  // a late pump catches up: 1530 and 1620
               {0, 1710, 0},  {-1, 1720, 1}, {-1, 2069, 0}, {-1, 2070, 1}, {1, 2071, 1}};
  for (const auto& s : steps) EXPECT_EQ(hold_repeat_step(&r, s.dir, s.t), s.want) << s.t;
}

uint64_t g_ticks = 0;
uint64_t ticks() { return g_ticks; }
void sleep_ms(uint32_t ms) { g_ticks += ms; }
uint32_t g_pump = 0;
uint32_t pad_word_script() {
  // Right held for 80 pumps, then A.
  return g_pump <= 80 ? SNES_RIGHT : SNES_A;
}
bool g_active = false;
std::vector<int> g_steps;
bool active() { return g_active; }
void step(int dir) { g_steps.push_back(dir); }
void commit() { g_active = false; }
void cancel() { g_active = false; }
void selftest(uint32_t pumps) { g_pump = pumps; }
bool g_modal_seen = false;
int g_timeline = 0;
void timeline() { g_timeline++; }

TEST(Filmstrip, HeldRightScrubsWithRepeatAndACommits) {
  host_input_reset();
  RewindOps rw = {};
  rw.active = active;
  rw.step = step;
  rw.commit = commit;
  rw.cancel = cancel;
  rw.selftest_step = selftest;
  rewind_ops_set(&rw);
  ModalHostOps host = {};
  host.pad_word = pad_word_script;
  host.sleep_ms = sleep_ms;
  host.ticks_ms = ticks;
  host.timeline_changed = timeline;
  modal_host_ops_set(&host);
  g_active = true;
  g_pump = 0;
  bool running = true;
  modal_running_set(&running);
  testing::internal::CaptureStderr();
  const uint32_t pumps = filmstrip_modal();
  const std::string err = testing::internal::GetCapturedStderr();
  modal_running_set(nullptr);
  // Pumps are 8 ms apart: steps at 0, 352, 440, 536 and 624 ms.
  EXPECT_EQ(g_steps, std::vector<int>({1, 1, 1, 1, 1}));
  EXPECT_EQ(pumps, 81u);
  EXPECT_FALSE(host_modal_active());
  EXPECT_EQ(g_timeline, 1);
  // A was held when the strip closed: it stays away from the game.
  EXPECT_EQ(input_unsuppressed(SNES_A), 0u);
  EXPECT_NE(err.find("rewind filmstrip OPEN"), std::string::npos);
  EXPECT_NE(err.find("rewind filmstrip CLOSED after 81 pumps - guest resuming"), std::string::npos) << err;
  rewind_ops_set(nullptr);
  modal_host_ops_set(nullptr);
  host_input_reset();
}

bool g_menu_open = false;
int g_menu_pads = 0;
bool menu_is_open() { return g_menu_open; }
void menu_pad(uint32_t word, uint64_t) {
  g_modal_seen = host_modal_active();
  if (++g_menu_pads == 3 || (word & SNES_B)) g_menu_open = false;
}
void menu_close() { g_menu_open = false; }

TEST(SaveStateBrowser, RunsWhileOpenWithTheModalFlagAndStopsWithTheProgram) {
  SaveMenuOps m = {};
  m.is_open = menu_is_open;
  m.pad = menu_pad;
  m.close = menu_close;
  save_menu_ops_set(&m);
  ModalHostOps host = {};
  host.sleep_ms = sleep_ms;
  host.ticks_ms = ticks;
  modal_host_ops_set(&host);
  g_menu_open = true;
  bool running = true;
  modal_running_set(&running);
  testing::internal::CaptureStderr();
  EXPECT_EQ(save_state_browser_modal(), 3u);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(g_modal_seen);
  EXPECT_FALSE(host_modal_active());
  EXPECT_NE(err.find("save-state browser CLOSED after 3 pumps - guest resuming"), std::string::npos) << err;
  // A stopped program closes the menu without pumping.
  g_menu_open = true;
  running = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(save_state_browser_modal(), 0u);
  testing::internal::GetCapturedStderr();
  modal_running_set(nullptr);
  save_menu_ops_set(nullptr);
  modal_host_ops_set(nullptr);
}

// Modal presentation: the last picture doubled, the menu's picture scaled
// to fit and blended over it.
std::vector<uint32_t> g_out;
int32_t g_out_w = 0, g_out_h = 0;
int g_presents = 0;
void acquire(int32_t w, int32_t h, uint32_t** px, int32_t* pitch) {
  g_out.assign((size_t)w * h, 0xDEADBEEF);
  g_out_w = w;
  g_out_h = h;
  *px = g_out.data();
  *pitch = w * 4;
}
std::vector<uint64_t> g_present_ticks;
void present() {
  g_presents++;
  g_present_ticks.push_back(g_ticks);
}
std::vector<uint32_t> g_field(256 * 224, 0x00000080);
const uint32_t* field(int32_t* pitch) {
  *pitch = 256 * 4;
  return g_field.data();
}
// A 64 x 56 menu: opaque white on the left half, fully transparent on the
// right, half-transparent red in the bottom-left quarter.
std::vector<uint32_t> g_menu_px(64 * 56);
bool menu_overlay(ModalOverlay* out) {
  for (int y = 0; y < 56; y++)
    for (int x = 0; x < 64; x++)
      g_menu_px[(size_t)y * 64 + x] = x >= 32 ? 0x00FFFFFF : y >= 28 ? 0x80FF0000 : 0xFFFFFFFF;
  *out = {g_menu_px.data(), 64, 56, MODAL_OVERLAY_MENU};
  return true;
}

TEST(ModalOverlay, MenuScaledOverTheDoubledLastPicture) {
  g_output_ops = OutputMethodOps{nullptr, nullptr, nullptr, acquire, present, nullptr};
  g_picture_geometry = {256, 224, 1, 1};
  PresentSource src = {};
  src.picture = field;
  present_source_set(&src);
  present_picture();  // leaves the last picture
  g_presents = 0;
  const ModalOverlaySources sources = {menu_overlay, nullptr};
  modal_overlay_sources_set(&sources);
  modal_overlay_present();
  ASSERT_EQ(g_out_w, 512);
  ASSERT_EQ(g_out_h, 448);
  EXPECT_EQ(g_presents, 1);
  // The menu fills the output (same aspect): 8x scale.
  auto at = [](int x, int y) { return g_out[(size_t)y * 512 + x] & 0xFFFFFFu; };
  EXPECT_EQ(at(10, 10), 0xFFFFFFu);    // opaque white
  EXPECT_EQ(at(400, 10), 0x000080u);   // transparent: the last picture shows
  EXPECT_EQ(at(10, 440), 0x80003Fu);  // half red over blue: (255 * 128) / 255, (128 * 127) / 255
  modal_overlay_sources_set(nullptr);
  present_source_set(nullptr);
  present_shutdown();
  g_output_ops = OutputMethodOps{};
}

// The pictures a modal screen presents, counted in g_presents, over a last
// picture of the game; everything set back at the end.
struct CountedPictures {
  PresentSource src = {};
  const ModalOverlaySources sources = {menu_overlay, nullptr};
  CountedPictures() {
    host_input_reset();
    g_output_ops = OutputMethodOps{nullptr, nullptr, nullptr, acquire, present, nullptr};
    g_picture_geometry = {256, 224, 1, 1};
    src.picture = field;
    present_source_set(&src);
    present_picture();
    modal_overlay_sources_set(&sources);
    g_presents = 0;
  }
  ~CountedPictures() {
    modal_running_set(nullptr);
    modal_host_ops_set(nullptr);
    modal_overlay_sources_set(nullptr);
    present_source_set(nullptr);
    present_shutdown();
    g_output_ops = OutputMethodOps{};
    host_input_reset();
  }
};

// The game menu over a frozen game draws only on a change: its first pump,
// a press, each change of its picture while a button is held (its
// repeats), the release; nothing on time alone, however long it stays up.
uint32_t g_game_menu_pump = 0, g_game_menu_pumps = 200;
uint32_t g_game_menu_picture[4];
int game_menu_open() { return g_game_menu_pump < g_game_menu_pumps; }
void game_menu_pad(uint32_t pad, uint64_t, uint32_t) {
  if ((pad & SNES_DOWN) && (g_game_menu_pump - 100) % 4 == 0) g_game_menu_picture[1]++;
  g_game_menu_pump++;
}
int game_menu_overlay(const uint32_t** pixels, int32_t* w, int32_t* h) {
  *pixels = g_game_menu_picture;
  *w = *h = 2;
  return 1;
}
uint32_t game_menu_pad_script() { return g_game_menu_pump >= 100 && g_game_menu_pump < 110 ? SNES_DOWN : 0; }
uint32_t game_menu_untouched() { return 0; }

TEST(GameMenu, DrawsOnlyOnAChange) {
  CountedPictures counted;
  GameMenuOps menu = {};
  menu.is_open = game_menu_open;
  menu.pad = game_menu_pad;
  menu.get_overlay = game_menu_overlay;
  GameDescriptor desc = {};
  desc.game_menu = &menu;
  host_descriptor_install(&desc);
  const struct {
    const char* what;
    uint32_t (*pad)(void);
    uint32_t pumps;
    int pictures;
  } cases[] = {
      // 200 pumps of 8 ms: the first, the press, two more repeats of the
      // ten held pumps, the release.
      {"a button held", game_menu_pad_script, 200, 5},
      // 2,000 pumps (16 s) of nothing after the first: no picture more.
      {"untouched", game_menu_untouched, 2000, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModalHostOps host = {};
    host.pad_word = c.pad;
    host.sleep_ms = sleep_ms;
    host.ticks_ms = ticks;
    modal_host_ops_set(&host);
    g_game_menu_pump = 0;
    g_game_menu_pumps = c.pumps;
    g_presents = 0;
    bool running = true;
    modal_running_set(&running);
    testing::internal::CaptureStderr();
    EXPECT_EQ(game_menu_modal(), c.pumps);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_presents, c.pictures);
  }
  host_descriptor_install(nullptr);
}

// The save-state menu and the film strip over a frozen game draw only on a
// change: an event, a held button, its release, and a message over them
// running out, at that moment; with nothing timed on screen no picture on
// time alone, and nothing at all while their window is unseen (SDL's dummy
// driver keeps no minimised state; a minimised window is unseen the same
// way).
uint32_t g_frozen_pump = 0;
uint32_t g_frozen_pumps = 200;
bool frozen_open() { return g_frozen_pump < g_frozen_pumps; }
void frozen_menu_pad(uint32_t, uint64_t) { g_frozen_pump++; }
void frozen_strip_pumped(uint32_t pumps) { g_frozen_pump = pumps; }
uint32_t frozen_pad_script() { return g_frozen_pump >= 100 && g_frozen_pump < 110 ? SNES_DOWN : 0; }

TEST(FrozenScreens, DrawOnlyOnAChangeAndNothingUnseen) {
  ASSERT_TRUE(SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy"));
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS));
  CountedPictures counted;
  SaveMenuOps menu = {};
  menu.is_open = frozen_open;
  menu.pad = frozen_menu_pad;
  save_menu_ops_set(&menu);
  RewindOps rw = {};
  rw.active = frozen_open;
  rw.selftest_step = frozen_strip_pumped;
  rewind_ops_set(&rw);
  ModalHostOps host = {};
  host.pad_word = frozen_pad_script;
  host.sleep_ms = sleep_ms;
  host.ticks_ms = ticks;
  host.timeline_changed = timeline;
  modal_host_ops_set(&host);
  hud_clock_set(ticks);
  bool running = true;
  modal_running_set(&running);
  struct Case {
    const char* what;
    uint32_t (*screen)(void);
    bool hidden;
    uint32_t pumps;
    int32_t toast_ms;  // 0: no message shown
    int pictures;
  } const cases[] = {
      // 200 pumps of 8 ms: the first, ten held and the release.
      {"the save-state menu", save_state_browser_modal, false, 200, 0, 12},
      {"the film strip", filmstrip_modal, false, 200, 0, 12},
      // 2,000 pumps (16 s) of nothing after the first: no picture more.
      {"the save-state menu, untouched", save_state_browser_modal, false, 2000, 0, 12},
      {"the film strip, untouched", filmstrip_modal, false, 2000, 0, 12},
      // A message of 500 ms: one picture more, when it runs out.
      {"the save-state menu under a message", save_state_browser_modal, false, 200, 500, 13},
      {"the film strip under a message", filmstrip_modal, false, 200, 500, 13},
      {"the save-state menu, its window hidden", save_state_browser_modal, true, 200, 500, 0},
      {"the film strip, its window hidden", filmstrip_modal, true, 200, 500, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDL_Window* window = c.hidden ? SDL_CreateWindow("frozen", 64, 64, SDL_WINDOW_HIDDEN) : nullptr;
    if (c.hidden) {
      ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    g_host.window = window;
    g_frozen_pump = 0;
    g_frozen_pumps = c.pumps;
    g_presents = 0;
    g_present_ticks.clear();
    hud_reset();
    const uint64_t start = g_ticks;
    if (c.toast_ms) toast_show("Slot 1 saved", c.toast_ms);
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.screen(), c.pumps);
    testing::internal::GetCapturedStderr();
    g_host.window = nullptr;
    if (window) SDL_DestroyWindow(window);
    EXPECT_EQ(g_presents, c.pictures);
    if (c.toast_ms && !c.hidden) {
      // Drawn again on the first pump at or past the message's end.
      const uint64_t end = start + (uint64_t)c.toast_ms;
      EXPECT_EQ(std::count_if(g_present_ticks.begin(), g_present_ticks.end(),
                              [&](uint64_t t) { return t >= end && t < end + 8; }),
                1);
      EXPECT_FALSE(toast_visible());
    }
  }
  hud_clock_set(nullptr);
  hud_reset();
  g_frozen_pumps = 200;
  rewind_ops_set(nullptr);
  save_menu_ops_set(nullptr);
  SDL_Quit();
}

// Thumbnails: the field's picture at single width.
std::vector<uint32_t> g_main_px(256 * 224), g_second_px(256 * 224);
uint8_t g_line_hires[240];
bool g_hires = false;
bool hires_field(HiresField* out) {
  if (!g_hires) return false;
  *out = {g_main_px.data(), g_second_px.data(), g_line_hires, 256 * 4, 256 * 4, 256};
  return true;
}

TEST(PictureSnapshot, PlainFieldsAndAveragedHiresPairs) {
  g_picture_geometry = {256, 224, 1, 1};
  PresentSource src = {};
  src.picture = field;
  src.hires_field = hires_field;
  present_source_set(&src);
  std::vector<uint32_t> out(256 * 224);
  int32_t w = 0, h = 0;
  EXPECT_FALSE(picture_snapshot(out.data(), out.size() - 1, &w, &h));  // too small
  g_hires = false;
  ASSERT_TRUE(picture_snapshot(out.data(), out.size(), &w, &h));
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 224);
  EXPECT_EQ(out[1000], 0x00000080u);
  // Hi-res: every pair averaged per channel, rounding down, carry-free.
  g_hires = true;
  std::fill(g_main_px.begin(), g_main_px.end(), 0x00FF0203);
  std::fill(g_second_px.begin(), g_second_px.end(), 0x00010001);
  std::fill(std::begin(g_line_hires), std::end(g_line_hires), 1);
  ASSERT_TRUE(picture_snapshot(out.data(), out.size(), &w, &h));
  EXPECT_EQ(out[0], 0x00800102u);  // (0xFF+0x01)/2, (0x02+0x00)/2, (0x03+0x01)/2
  std::fill(std::begin(g_line_hires), std::end(g_line_hires), 0);
  ASSERT_TRUE(picture_snapshot(out.data(), out.size(), &w, &h));
  EXPECT_EQ(out[0], 0x00FF0203u);  // lines not drawn in hi-res: main picture twice
  g_hires = false;
  present_source_set(nullptr);
}

}  // namespace
