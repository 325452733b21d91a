/*
 * Drives the dash field step, the work-RAM store filter and the battle fast-forward against a fake
 * machine made of plain globals. SetUp puts the fakes into a TitleMachine and resets the module; a
 * test then sets the port, program counter, function name or picture registers and calls in. The
 * filter tests run a field step first, since that step installs the filter and counts held fields
 * and presses.
 */
#include "title/dash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "title/title_machine.h"

namespace {

// 128 KiB, the size of the console's work RAM. Tests index it by offset, so $1928 is
// g_wram[0x1928].
std::vector<uint8_t> g_wram(0x20000);
bool g_have_machine = true;
uint16_t g_port = 0;
uint32_t g_pc = 0;
const char* g_name = nullptr;
int32_t g_filter_offset = -1;
TitleWramFilter g_filter = nullptr;
int g_filter_installs = 0;
bool g_have_ppu = true;
uint8_t g_bgmode = 0, g_tm = 0;

uint8_t* fake_wram() { return g_have_machine ? g_wram.data() : nullptr; }
uint16_t fake_port() { return g_port; }
uint32_t fake_pc() { return g_pc; }
const char* fake_name() { return g_name; }
void fake_filter_set(int32_t offset, TitleWramFilter f) {
  g_filter_offset = offset;
  g_filter = f;
  ++g_filter_installs;
}
// Without a PPU the answer is 0 and both outputs stay unwritten, so a caller has to check the
// result before it reads them.
int fake_ppu(uint8_t* bgmode, uint8_t* tm) {
  if (!g_have_ppu) return 0;
  *bgmode = g_bgmode;
  *tm = g_tm;
  return 1;
}

constexpr uint16_t A = 0x100, Y = 0x002, L = 0x400, R = 0x800;

class Dash : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"VHLW_DASH", "VHLW_DASH_BUTTON", "VHLW_BATTLE_SPEED"}) unsetenv(v);
    std::fill(g_wram.begin(), g_wram.end(), 0);
    g_have_machine = g_have_ppu = true;
    g_port = 0;
    g_pc = 0;
    g_name = nullptr;
    g_filter = nullptr;
    g_filter_offset = -1;
    g_filter_installs = 0;
    g_bgmode = g_tm = 0;
    TitleMachine m{};
    m.wram = fake_wram;
    m.port1_buttons = fake_port;
    m.interp_last_pc = fake_pc;
    m.current_function = fake_name;
    m.wram_write_filter_set = fake_filter_set;
    m.ppu_mode_regs = fake_ppu;
    title_machine_set(&m);
    // Counters and streaks live in the module, not in the fixture, and the tests expect absolute
    // counts.
    dash_reset_for_test();
  }
  void TearDown() override { title_machine_set(nullptr); }
  std::string pass() {
    ::testing::internal::CaptureStderr();
    dash_field_step();
    return ::testing::internal::GetCapturedStderr();
  }
};

// The second pass prints nothing and the count stays at 1, so repeated field steps do not register
// the filter again.
TEST_F(Dash, FirstPassInstallsTheFilterOnce) {
  EXPECT_EQ(pass(), "[vhlw] dash: ready (hold the dash button; step speed $1928 stored as 2)\n");
  EXPECT_EQ(pass(), "");
  EXPECT_EQ(g_filter_installs, 1);
  EXPECT_EQ(g_filter_offset, 0x1928);
  EXPECT_EQ(g_filter, &dash_store_filter);
}

struct FilterCase {
  const char* name;
  const char* dash;    // VHLW_DASH, null = unset
  const char* button;  // VHLW_DASH_BUTTON, null = unset
  uint16_t port;
  uint32_t pc;
  const char* function;
  uint8_t value;
  uint8_t stored;
};

// A stored 1 becomes 2 when dash is on, the chosen button is held and the store comes from the
// movement routine. Either the program counter 01EA67 or a function name with EA62 or EA65 is
// enough: "recompiled EA62" passes with pc 008000. The near miss, pc 01EA68 with EA60, leaves the
// 1 alone.
TEST_F(Dash, FilterRewritesOnlyTheMovementRoutinesStoreOfOne) {
  const FilterCase cases[] = {
      {"interpreter at the movement store", nullptr, nullptr, A, 0x01EA67, nullptr, 1, 2},
      {"recompiled EA62", nullptr, nullptr, A, 0x008000, "bank_01_EA62_M1X1", 1, 2},
      {"recompiled EA65", nullptr, nullptr, A, 0, "bank_01_EA65_M0X0", 1, 2},
      {"other routine", nullptr, nullptr, A, 0x01EA68, "bank_01_EA60_M1X1", 1, 1},
      {"other values pass", nullptr, nullptr, A, 0x01EA67, nullptr, 3, 3},
      {"zero passes", nullptr, nullptr, A, 0x01EA67, nullptr, 0, 0},
      {"button not held", nullptr, nullptr, 0, 0x01EA67, nullptr, 1, 1},
      {"dash off", "0", nullptr, A, 0x01EA67, nullptr, 1, 1},
      {"unknown button is A", nullptr, "z", A, 0x01EA67, nullptr, 1, 2},
      {"a is A", nullptr, "a", A, 0x01EA67, nullptr, 1, 2},
      {"Y upper", nullptr, "Y", Y, 0x01EA67, nullptr, 1, 2},
      {"y lower", nullptr, "y", Y, 0x01EA67, nullptr, 1, 2},
      {"L chosen, A held", nullptr, "l", A, 0x01EA67, nullptr, 1, 1},
      {"L chosen", nullptr, "L", L, 0x01EA67, nullptr, 1, 2},
      {"R chosen", nullptr, "r", R, 0x01EA67, nullptr, 1, 2},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.dash) setenv("VHLW_DASH", c.dash, 1);
    else unsetenv("VHLW_DASH");
    if (c.button) setenv("VHLW_DASH_BUTTON", c.button, 1);
    else unsetenv("VHLW_DASH_BUTTON");
    g_port = c.port;
    // There is no module reset between cases, so a changed variable has to take effect without
    // one.
    pass();
    g_pc = c.pc;
    g_name = c.function;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dash_store_filter(0x1928, c.value), c.stored);
    ::testing::internal::GetCapturedStderr();
  }
}

// All 25 stores are counted, but only the first 20 are printed, which keeps a frequent store from
// flooding stderr.
TEST_F(Dash, LeftAloneStoresAreCountedAndReportedTwentyTimes) {
  g_port = A;
  pass();
  g_pc = 0x02ABCD;
  g_name = "bank_02_AB00_M1X1";
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 25; ++i) EXPECT_EQ(dash_store_filter(0x1928, 1), 1);
  std::string out = ::testing::internal::GetCapturedStderr();
  const std::string line = "[vhlw] dash: left alone: $1928 = 1 stored by bank_02_AB00_M1X1 (pc 02ABCD)\n";
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += line;
  EXPECT_EQ(out, twenty);
  EXPECT_EQ(g_dash_counters.left_alone, 25u);
  g_name = nullptr;
  // The reset restarts the report limit too: the twenty lines were used up, yet the next store is
  // printed again, with "?" for the null function name.
  dash_reset_for_test();
  pass();
  ::testing::internal::CaptureStderr();
  dash_store_filter(0x1928, 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[vhlw] dash: left alone: $1928 = 1 stored by ? (pc 02ABCD)\n");
}

// A held field is a step with the button down; a press is a change from up to down. A A A 0 A 0 0
// gives 3 + 1 = 4 held fields and 2 presses, the first field counting as a press because the
// button starts as up.
TEST_F(Dash, HeldFieldsAndPresses) {
  const uint16_t ports[] = {A, A, A, 0, A, 0, 0};
  for (uint16_t p : ports) {
    g_port = p;
    pass();
  }
  EXPECT_EQ(g_dash_counters.held_fields, 4u);
  EXPECT_EQ(g_dash_counters.presses, 2u);
}

// The guard acts when the 16-bit state at $1991 is 10, the step is 2 and $1926 holds 15; it leaves
// 1 and 14. State 10 + 0x100 has the low byte 10, so it catches a compare that ignores the high
// byte. No button is held here, so the guard does not depend on one.
TEST_F(Dash, RowStreamingGuardKeepsTheStepAtOnePixel) {
  struct Case {
    uint16_t map_state;
    uint8_t speed, move;
    bool guarded;
  };
  const Case cases[] = {
      {10, 2, 15, true}, {11, 2, 15, false}, {10 + 0x100, 2, 15, false}, {10, 1, 15, false}, {10, 2, 14, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map_state * 1000 + c.speed * 100 + c.move);
    dash_reset_for_test();
    g_wram[0x1991] = (uint8_t)c.map_state;
    g_wram[0x1992] = (uint8_t)(c.map_state >> 8);
    g_wram[0x1928] = c.speed;
    g_wram[0x1926] = c.move;
    pass();
    EXPECT_EQ(g_wram[0x1928], c.guarded ? 1 : c.speed);
    EXPECT_EQ(g_wram[0x1926], c.guarded ? 14 : c.move);
    EXPECT_EQ(g_dash_counters.row_streaming_steps, c.guarded ? 1u : 0u);
  }
}

TEST_F(Dash, NoMachineMeansNotHeld) {
  g_have_machine = false;
  g_port = A;
  pass();
  g_pc = 0x01EA67;
  EXPECT_EQ(dash_store_filter(0x1928, 1), 1);
  EXPECT_EQ(g_dash_counters.held_fields, 0u);
}

// The setting is clamped to 1..3, so "9" gives 3 and "-2" gives 1, while unset and empty both give
// 2. Whatever the setting, the first battle call of a streak answers 1.
TEST_F(Dash, BattleSpeedStartsEveryStreakAtOneField) {
  struct Case {
    const char* value;  // null = unset
    int later;          // answer from the second battle call on
  };
  const Case cases[] = {{nullptr, 2}, {"", 2}, {"1", 1}, {"2", 2}, {"3", 3}, {"9", 3}, {"0", 1}, {"-2", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    dash_reset_for_test();
    if (c.value) setenv("VHLW_BATTLE_SPEED", c.value, 1);
    else unsetenv("VHLW_BATTLE_SPEED");
    g_bgmode = 0x09;  // mode 1, BG3 priority bit
    g_tm = 0x1F;
    EXPECT_EQ(battle_speed_fields(), 1);
    EXPECT_EQ(battle_speed_fields(), c.later);
    EXPECT_EQ(battle_speed_fields(), c.later);
    // The counter counts calls answered above 1, not the extra fields: at speed 3 the answers 1,
    // 3, 3 add 2.
    EXPECT_EQ(g_dash_counters.fast_forward_fields, c.later > 1 ? 2u : 0u);
    // 0x17 lacks only bit 3 of 0x1F. One such call ends the streak, so the next battle call starts
    // at 1 again.
    g_tm = 0x17;  // a menu or map screen
    EXPECT_EQ(battle_speed_fields(), 1);
    g_tm = 0x1F;
    EXPECT_EQ(battle_speed_fields(), 1);
  }
}

TEST_F(Dash, NoBattleScreenWithoutAPpuOrInAnotherMode) {
  g_tm = 0x1F;
  g_bgmode = 0x03;
  // One call would prove nothing, since a battle streak also begins with 1; with the speed unset,
  // its second call would answer 2.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(battle_speed_fields(), 1);
  g_bgmode = 0x01;
  g_have_ppu = false;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(battle_speed_fields(), 1);
}

}  // namespace
