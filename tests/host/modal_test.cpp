// Modal screens: the film strip's held-direction repeat, its pad handling,
// and what opening and closing a modal screen does to the input.
#include "host/modal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_input.h"
#include "host/main_loop.h"

namespace {

// One HoldRepeat carries through all the rows, so their order matters. The first step falls due at
// once, the next 350 ms after the press (1000 to 1350), then one each 90 ms. Direction 0 ends the
// hold, so the press at 1720 counts its own 350 ms to 2070, and a reversed direction steps at
// once, as at 2071.
TEST(HoldRepeat, StepsOnceThenAfter350MsThenEvery90) {
  HoldRepeat r = {};
  const struct {
    int dir;
    uint64_t t;
    // Number of steps due at this call, which can be more than one.
    int want;
  } steps[] = {{1, 1000, 1}, {1, 1100, 0}, {1, 1349, 0}, {1, 1350, 1}, {1, 1439, 0}, {1, 1440, 1},
               {1, 1700, 2},  // a late pump catches up: 1530 and 1620
               {0, 1710, 0},  {-1, 1720, 1}, {-1, 2069, 0}, {-1, 2070, 1}, {1, 2071, 1}};
  for (const auto& s : steps) EXPECT_EQ(hold_repeat_step(&r, s.dir, s.t), s.want) << s.t;
}

uint64_t g_ticks = 0;
uint64_t ticks() { return g_ticks; }
// The clock moves only when the modal sleeps, so pump times are exact and the test waits for
// nothing.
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
// Hands the modal's pump number to pad_word_script, which picks the pad word by it.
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
  // The modal gets the address of a local, so it is taken back with nullptr before the test
  // returns.
  modal_running_set(&running);
  testing::internal::CaptureStderr();
  const uint32_t pumps = filmstrip_modal();
  const std::string err = testing::internal::GetCapturedStderr();
  modal_running_set(nullptr);
  // Pumps are 8 ms apart: steps at 0, 352, 440, 536 and 624 ms.
  EXPECT_EQ(g_steps, std::vector<int>({1, 1, 1, 1, 1}));
  // 80 pumps with Right held, then the one in which A ends the strip. Right is let go after about
  // 640 ms, before a sixth step would be due at 710.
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
  // Sampled during a pump, since the flag is down again once the modal has returned.
  g_modal_seen = host_modal_active();
  // The count goes up on every call, and the third call closes the menu, which gives the 3 pumps
  // expected below.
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
  // The modal sees this through the pointer set earlier. The menu is open again, so the 0 pumps
  // come from the stop alone.
  running = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(save_state_browser_modal(), 0u);
  testing::internal::GetCapturedStderr();
  modal_running_set(nullptr);
  save_menu_ops_set(nullptr);
  modal_host_ops_set(nullptr);
}

}  // namespace
