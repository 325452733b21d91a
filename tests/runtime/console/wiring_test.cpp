// The execution core's timed bus and dispatch over the real machine.
#include "runtime/exec/contract/dispatch.h"
#include "tests/runtime/console/console_fixture.h"

namespace {

uint8_t g_entered_pb;
int g_entered;
int32_t body_8230(CpuState* c) {
  g_entered++;
  g_entered_pb = c->pb;
  return 5;
}
const DispatchEntry kRows[] = {{0x008230, {nullptr, nullptr, nullptr, body_8230}, 0}};
ProgramModule make_module() {
  ProgramModule m{};
  m.id = "console-wiring";
  m.dispatch = kRows;
  m.dispatch_count = 1;
  return m;
}
ProgramModule g_module = make_module();

}  // namespace

// The interpreter bridge is not part of these tests: dispatch misses land here.
extern "C" int32_t interp_call(CpuState*, uint32_t, uint32_t, uint8_t, int32_t) { return 9; }
extern "C" int32_t interp_indirect_goto(CpuState*, uint32_t, uint32_t, uint16_t) { return 9; }

TEST_F(ConsoleTest, RomTimingFollowsMemselThroughTheTimedBus) {
  g_cpu.master = 1000;
  snes->beamClock = 1000;
  bus_read8_timed(&g_cpu, 0x80, 0x8000);
  EXPECT_EQ(g_cpu.master, 1008u);
  bus_write8_timed(&g_cpu, 0x00, 0x420D, 0x01);
  EXPECT_EQ(g_cpu.master, 1014u);
  EXPECT_EQ(snes->beamClock, 1014u);  // the register entry caught the beam up
  bus_read8_timed(&g_cpu, 0x80, 0x8000);
  EXPECT_EQ(g_cpu.master, 1020u);
  bus_read8_timed(&g_cpu, 0x00, 0x8000);
  EXPECT_EQ(g_cpu.master, 1028u);
  bus_write8_timed(&g_cpu, 0x00, 0x420D, 0x00);
}

TEST_F(ConsoleTest, RegisterReadsThroughTheTimedBusSeeTheBeamAtTheirTime) {
  g_cpu.master = 225 * 1364 + 50;
  EXPECT_EQ(bus_read8_timed(&g_cpu, 0x00, 0x4210), 0x82);
  EXPECT_EQ(bus_read8_timed(&g_cpu, 0x00, 0x4210), 0x02);
  EXPECT_EQ(snes->vpos, 225);
  // A timed read does not nudge the beam ahead.
  uint16_t h = snes->hpos;
  bus_read8_timed(&g_cpu, 0x00, 0x4212);
  EXPECT_EQ(snes->hpos, h + 6);
  EXPECT_EQ(snes->timedAccess, 0);
  // Work RAM through the bus and through the machine agree.
  bus_write8_timed(&g_cpu, 0x7E, 0x0042, 0x5A);
  EXPECT_EQ(snes_read(snes, 0x000042), 0x5A);
}

TEST_F(ConsoleTest, MirrorTwinDispatchesOnTheRealMap) {
  EXPECT_TRUE(mirror_equivalent(0x808230));
  EXPECT_EQ(guest_rom_ptr(0x808230), guest_rom_ptr(0x008230));
  static bool registered = program_module_register(&g_module);
  ASSERT_TRUE(registered);
  program_module_activate(&g_module);
  g_cpu.flag_m = g_cpu.flag_x = 1;
  g_cpu.flag_e = 0;
  g_entered = 0;
  EXPECT_EQ(dispatch_call(&g_cpu, 0x808230, 0x01F3, 0x8123), 5);
  EXPECT_EQ(g_entered, 1);
  EXPECT_EQ(g_entered_pb, 0x80);
  program_module_activate(nullptr);
}
