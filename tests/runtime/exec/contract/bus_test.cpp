/*
 * Checks the memory bus: address decoding, clock charges, DRAM refresh, open bus, write hooks and
 * the environment-driven logs. Each test starts from a freshly reset fake machine, drives the
 * out-of-line bus functions or the inline rh_ accessors, and then looks at g_ram, g_cpu and the
 * list of register accesses the fake recorded. The two families of accessors are expected to agree
 * on bytes, clocks and open bus. Tests of behaviour chosen by process-wide settings run their body
 * in a child process, and report through its exit code, its stderr or a log file.
 */
#include "runtime/exec/contract/bus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/runtime/exec/fake_machine.h"

namespace {

// Resets the fake before each test. Tests that need another cartridge kind, SRAM or no machine
// call fake_reset again with arguments, which discards what was recorded so far.
class BusTest : public ::testing::Test {
 protected:
  void SetUp() override { fake_reset(); }
};

TEST_F(BusTest, AccessCyclesByRegionAndFastRom) {
  struct Case {
    uint32_t address;
    uint32_t slow, fast;
  } cases[] = {
      {0x7E0000, 8, 8},  {0x7FFFFF, 8, 8},  {0x400000, 8, 8},  {0xC00000, 8, 6},
      {0xFFFFFF, 8, 6},  {0x808000, 8, 6},  {0xBFFFFF, 8, 6},  {0x008000, 8, 8},
      {0x3FFFFF, 8, 8},  {0x000000, 8, 8},  {0x801FFF, 8, 8},  {0x002000, 6, 6},
      {0x003FFF, 6, 6},  {0x004016, 12, 12}, {0x0041FF, 12, 12}, {0x004200, 6, 6},
      {0x805FFF, 6, 6},  {0x006000, 8, 8},  {0x807FFF, 8, 8},
  };
  // Every address is tried with both FastROM settings, through the function and its inline twin.
  // The setting changes only the ROM rows from bank $80 up: $80:8000 drops from 8 to 6 clocks,
  // while $80:1FFF is work RAM and stays at 8.
  for (const Case& c : cases) {
    bus_set_fastrom(0);
    EXPECT_EQ(access_cycles(c.address), c.slow) << std::hex << c.address;
    EXPECT_EQ(rh_access_cycles(c.address), c.slow) << std::hex << c.address;
    bus_set_fastrom(0x01);
    EXPECT_EQ(access_cycles(c.address), c.fast) << std::hex << c.address;
    EXPECT_EQ(rh_access_cycles(c.address), c.fast) << std::hex << c.address;
  }
  bus_set_fastrom(0xFE);  // only bit 0 counts
  EXPECT_EQ(access_cycles(0x808000), 8u);
}

// Each full 1364 clocks adds 40, and the remainder is carried. 2728 clocks make two periods, so 80
// are added and 0 kept; 1000 carried plus 364 elapsed completes one period and adds 40. The
// largest case sums to 5,588,307 = 4096 * 1364 + 1363, which adds 4096 * 40 = 163,840 and keeps
// 1363.
TEST_F(BusTest, DramRefreshCatchUp) {
  struct Case {
    uint64_t accumulated, elapsed, added, accumulated_after;
  } cases[] = {
      {0, 2728, 80, 0},
      {0, 1000, 0, 1000},
      {1000, 364, 40, 0},
      {0, 1363, 0, 1363},
      {5, 5588302, 163840, 1363},  // 5,588,307 itself still counts
      {0, 5588308, 0, 0},       // beyond: nothing added, nothing kept
  };
  for (const Case& c : cases) {
    g_cpu.master = 10000;
    dram_refresh_state_set(c.accumulated, 10000);
    g_cpu.master = 10000 + c.elapsed;
    dram_refresh_catch_up();
    uint64_t acc, last;
    dram_refresh_state_get(&acc, &last);
    EXPECT_EQ(g_cpu.master, 10000 + c.elapsed + c.added) << c.elapsed;
    EXPECT_EQ(acc, c.accumulated_after) << c.elapsed;
    // The mark must include the clocks just added, or the next catch-up would count the refresh
    // time itself as elapsed time.
    EXPECT_EQ(last, g_cpu.master) << c.elapsed;
  }
  // No last-seen time yet, or time went backwards: only the mark moves.
  dram_refresh_state_set(7, 0);
  g_cpu.master = 50000;
  dram_refresh_catch_up();
  uint64_t acc, last;
  dram_refresh_state_get(&acc, &last);
  EXPECT_EQ(g_cpu.master, 50000u);
  EXPECT_EQ(last, 50000u);
  g_cpu.master = 40000;
  dram_refresh_catch_up();
  dram_refresh_state_get(&acc, &last);
  EXPECT_EQ(last, 40000u);
  EXPECT_EQ(acc, 7u);
  // Marking takes the present clock as last seen, even when it is earlier than the old mark, and
  // charges nothing.
  g_cpu.master = 123;
  dram_refresh_mark();
  dram_refresh_state_get(&acc, &last);
  EXPECT_EQ(last, 123u);
}

TEST_F(BusTest, DramRefreshAtTheBeamSlots) {
  // The mode is read once per process: run it in a fresh one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Expectations that fail in the child would not reach the parent, so each mismatch is or-ed into
  // bad and becomes the exit code; 0 means that all held. The long jump of 5,586,945 clocks is
  // 4096 lines of 1364 plus one.
  EXPECT_EXIT(
      {
        fake_reset();
        g_fake->refresh_at_beam = true;
        int bad = 0;
        // Slots at 538 + line * 1364 on the 8-clock grid: 1898, 3266, 4626
        // lie between 1000 and 5092; each adds 40 clocks.
        dram_refresh_state_set(0, 1000);
        g_cpu.master = 1000 + 3 * 1364;
        dram_refresh_catch_up();
        uint64_t acc = 0;
        uint64_t last = 0;
        dram_refresh_state_get(&acc, &last);
        bad |= g_cpu.master != 5092 + 120;
        bad |= last != g_cpu.master;
        // Far beyond the last catch-up: only the mark moves.
        g_cpu.master += 5586945;
        uint64_t m = g_cpu.master;
        dram_refresh_catch_up();
        dram_refresh_state_get(&acc, &last);
        bad |= g_cpu.master != m || last != m;
        // Without a machine the default rule applies.
        g_snes = nullptr;
        dram_refresh_state_set(0, 10);
        g_cpu.master = 10 + 2728;
        dram_refresh_catch_up();
        bad |= g_cpu.master != 10 + 2728 + 80;
        std::exit(bad);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(BusTest, InlineWatchdogAgreesWithTheCatchUp) {
  // The inline boundary check takes over from the function only when no
  // refresh is due; walk time in odd steps and compare with the function.
  dram_refresh_catch_up();
  // Both passes take the same 2000 steps of 37 to 47 clocks, about 84,000 in all or some 61
  // refresh periods, so boundaries are crossed at many different offsets. The static variable
  // carries the final clock of the first pass into the second.
  for (int pass = 0; pass < 2; pass++) {
    g_cpu.master = 1;
    // The clock and the mark start at 1 because a mark of 0 would mean no last-seen time.
    dram_refresh_state_set(0, 1);
    for (int i = 0; i < 2000; i++) {
      g_cpu.master += 37 + (i % 11);
      if (pass == 0) rh_watchdog();
      else WatchdogCheck();
    }
    static uint64_t first;
    if (pass == 0) first = g_cpu.master;
    else EXPECT_EQ(g_cpu.master, first);
  }
}

// g_ram is flat, with bank $7F starting at $10000, so $7F:1234 is g_ram[0x11234]. The low banks
// mirror the start of bank $7E, which is why $00:1234 and $BF:1234 both give the byte at $7E:1234.
TEST_F(BusTest, WorkRamDecodeAndMirrors) {
  g_ram[0x1234] = 0x11;
  g_ram[0x11234] = 0x22;
  EXPECT_EQ(bus_read8(&g_cpu, 0x7E, 0x1234), 0x11);
  EXPECT_EQ(bus_read8(&g_cpu, 0x7F, 0x1234), 0x22);
  EXPECT_EQ(bus_read8(&g_cpu, 0x00, 0x1234), 0x11);
  EXPECT_EQ(bus_read8(&g_cpu, 0xBF, 0x1234), 0x11);
  EXPECT_EQ(g_cpu.open_bus, 0x11);
  bus_write8(&g_cpu, 0x80, 0x0042, 0x99);
  EXPECT_EQ(g_ram[0x42], 0x99);
  EXPECT_EQ(g_fake->hook8, 1u);
  // Bank $40 has bit 6 set: not low RAM; it reads ROM.
  EXPECT_EQ(bus_read8(&g_cpu, 0x40, 0x1234), g_fake->cart.rom[(0x40 << 15 | 0x1234) % 0x80000]);
  // The cartridge is told every access address.
  bus_read8(&g_cpu, 0x7E, 0x0010);
  EXPECT_EQ(g_fake->cart.access_address, 0x7E0010u);
}

TEST_F(BusTest, SixteenBitAccessesWrapWithinTheBank) {
  g_ram[0xFFFF] = 0x34;
  g_ram[0x0000] = 0x12;
  // A marker at the start of bank $7F: a word at $7E:FFFF must take its high byte from $7E:0000,
  // and a carry into the next bank would read or overwrite this 0x99.
  g_ram[0x10000] = 0x99;
  EXPECT_EQ(bus_read16(&g_cpu, 0x7E, 0xFFFF), 0x1234);
  EXPECT_EQ(g_cpu.open_bus, 0x12);
  bus_write16(&g_cpu, 0x7E, 0xFFFF, 0xBEEF);
  EXPECT_EQ(g_ram[0xFFFF], 0xEF);
  EXPECT_EQ(g_ram[0x0000], 0xBE);
  EXPECT_EQ(g_ram[0x10000], 0x99);
  EXPECT_EQ(g_cpu.open_bus, 0xBE);
  bus_write16(&g_cpu, 0x7E, 0x0100, 0x5678);
  EXPECT_EQ(g_ram[0x100], 0x78);
  EXPECT_EQ(g_ram[0x101], 0x56);
  // Two words were written but only one reached the 16-bit hook: the wrapping write does not go
  // through it.
  EXPECT_EQ(g_fake->hook16, 1u);
}

// $1FFF is the last byte of the low RAM mirror and $2000 is a register, so one word splits into a
// RAM byte and a register byte. The cost is added per byte, 8 + 6 = 14 clocks, and g_ram[0x2000]
// must stay untouched.
TEST_F(BusTest, WordAcrossTheLowRamEndReachesTheRegister) {
  bus_write16_timed(&g_cpu, 0x00, 0x1FFF, 0xABCD);
  EXPECT_EQ(g_ram[0x1FFF], 0xCD);
  ASSERT_EQ(g_fake->regs.size(), 1u);
  EXPECT_EQ(g_fake->regs[0].op, 'w');
  EXPECT_EQ(g_fake->regs[0].address, 0x2000);
  EXPECT_EQ(g_fake->regs[0].value, 0xAB);
  EXPECT_EQ(g_ram[0x2000], 0);
  EXPECT_EQ(g_cpu.master, 8u + 6u);
  // Reading back: low byte from WRAM, high byte from the register.
  g_fake->regs.clear();
  EXPECT_EQ(bus_read16(&g_cpu, 0x00, 0x1FFF), (g_fake->reg_value << 8) | 0xCD);
  EXPECT_EQ(g_fake->regs.size(), 1u);
}

TEST_F(BusTest, TimedApuPortReadChargesAndCounts) {
  uint64_t io = g_io_access_count, apu = g_apu_port_access_count;
  g_fake->snes.timed_access = 0;
  uint8_t v = bus_read8_timed(&g_cpu, 0x00, 0x2140);
  EXPECT_EQ(v, g_fake->reg_value);
  EXPECT_EQ(g_cpu.master, 6u);
  // The counters move by 256 for each access, not by 1. The word read further down also adds 256
  // rather than 512, since it is a single access to the port.
  EXPECT_EQ(g_io_access_count - io, 256u);
  EXPECT_EQ(g_apu_port_access_count - apu, 256u);
  ASSERT_EQ(g_fake->regs.size(), 1u);
  EXPECT_EQ(g_fake->regs[0].timed, 1);  // set during the read
  EXPECT_EQ(g_fake->snes.timed_access, 0);  // and restored
  EXPECT_EQ(g_cpu.open_bus, g_fake->reg_value);

  // A 16-bit APU-port read goes through the 16-bit register read once.
  g_fake->regs.clear();
  io = g_io_access_count;
  uint16_t w = bus_read16_timed(&g_cpu, 0x80, 0x2140);
  EXPECT_EQ(g_fake->regs.size(), 1u);
  EXPECT_EQ(g_fake->regs[0].op, 'R');
  EXPECT_EQ(g_io_access_count - io, 256u);
  EXPECT_EQ(g_cpu.open_bus, w >> 8);
  // Other registers: two byte reads in address order, not APU ports.
  g_fake->regs.clear();
  apu = g_apu_port_access_count;
  bus_read16(&g_cpu, 0x00, 0x4218);
  ASSERT_EQ(g_fake->regs.size(), 2u);
  EXPECT_EQ(g_fake->regs[0].address, 0x4218);
  EXPECT_EQ(g_fake->regs[1].address, 0x4219);
  EXPECT_EQ(g_apu_port_access_count, apu);
  // Writes do not set the timed-access flag; word writes go to the 16-bit entry.
  g_fake->regs.clear();
  bus_write8_timed(&g_cpu, 0x00, 0x2100, 0x0F);
  bus_write16_timed(&g_cpu, 0x00, 0x2140, 0x1234);
  ASSERT_EQ(g_fake->regs.size(), 2u);
  EXPECT_EQ(g_fake->regs[0].timed, 0);
  EXPECT_EQ(g_fake->regs[1].op, 'W');
  EXPECT_EQ(g_fake->regs[1].value, 0x1234);
  // Open bus holds the byte transferred last, which for the word 0x1234 is the high byte.
  EXPECT_EQ(g_cpu.open_bus, 0x12);
}

// Nothing answers at $6000-$7FFF on this cartridge, so a read returns the open bus byte and leaves
// it as it was. A word read gets that byte twice, hence 0x3C3C.
TEST_F(BusTest, LoRomHoleKeepsOpenBus) {
  g_cpu.open_bus = 0x3C;
  EXPECT_EQ(bus_read8(&g_cpu, 0x00, 0x6000), 0x3C);
  EXPECT_EQ(bus_read8_timed(&g_cpu, 0x80, 0x7FFF), 0x3C);
  EXPECT_EQ(g_cpu.open_bus, 0x3C);
  EXPECT_EQ(bus_read16(&g_cpu, 0x00, 0x6000), 0x3C3C);
  // ROM above it sets open bus.
  uint8_t rom = bus_read8(&g_cpu, 0x00, 0x8000);
  EXPECT_EQ(rom, g_fake->cart.rom[0]);
  EXPECT_EQ(g_cpu.open_bus, rom);
  // Writes to ROM are dropped.
  bus_write8(&g_cpu, 0x00, 0x8000, 0x00);
  EXPECT_EQ(g_fake->cart.rom[0], rom);
}

TEST_F(BusTest, SramWindowsByCartridgeKind) {
  struct Case {
    int kind;
    uint8_t bank;
    uint16_t address;
    int32_t offset;  // into 8 KiB of SRAM, -1 none
  } cases[] = {
      {EXEC_CART_LOROM, 0x70, 0x0000, 0},      {EXEC_CART_LOROM, 0x70, 0x2001, 1},
      {EXEC_CART_LOROM, 0xF1, 0x0010, 0x10},   {EXEC_CART_LOROM, 0x7E, 0x0000, -1},
      {EXEC_CART_LOROM, 0x70, 0x8000, -1},     {EXEC_CART_LOROM, 0x6F, 0x0000, -1},
      {EXEC_CART_HIROM, 0x20, 0x6000, 0},      {EXEC_CART_HIROM, 0x21, 0x7FFF, 0x1FFF},
      {EXEC_CART_HIROM, 0xA0, 0x6005, 5},      {EXEC_CART_HIROM, 0x40, 0x6000, -1},
      {EXEC_CART_DSP1, 0x20, 0x6003, 3},       {EXEC_CART_DSP1, 0x00, 0x6003, -1},
      {EXEC_CART_SUPERFX, 0x70, 0x0000, -1},
  };
  // With 8 KiB of SRAM the offset wraps at $2000, so LoROM $70:2001 gives 1. In the HiROM rows the
  // window begins at $6000 instead, so $A0:6005 gives 5. The reset is repeated per row because the
  // cartridge kind decides which window applies.
  for (const Case& c : cases) {
    fake_reset(c.kind, 0x80000, 0x2000);
    EXPECT_EQ(sram_offset(c.bank, c.address), c.offset) << c.kind << " " << std::hex << (int)c.bank << ":" << c.address;
  }
  fake_reset(EXEC_CART_LOROM, 0x80000, 0x2000);
  bus_write16(&g_cpu, 0x70, 0x1FFF, 0x4321);  // the second byte wraps in the mask
  EXPECT_EQ(g_fake->cart.sram[0x1FFF], 0x21);
  EXPECT_EQ(g_fake->cart.sram[0x0000], 0x43);
  EXPECT_EQ(bus_read16(&g_cpu, 0x70, 0x1FFF), 0x4321);
  fake_reset(EXEC_CART_LOROM, 0x80000, 0x2000, /*machine=*/false);
  EXPECT_EQ(sram_offset(0x70, 0), -1);  // no machine
}

// The fake records a cartridge read as 'c' and a write as 'C'. Accesses that should miss the
// window are made as well, and the exact entry counts prove that they added nothing. On the DSP-1
// board the word write shows up as two byte writes.
TEST_F(BusTest, CoprocessorWindowsGoToTheCartridge) {
  fake_reset(EXEC_CART_CX4);
  bus_read8(&g_cpu, 0x00, 0x7F40);
  bus_write8(&g_cpu, 0x00, 0x6000, 0x12);
  bus_read8(&g_cpu, 0x40, 0x7F40);  // bank with bit 6: not the window
  ASSERT_EQ(g_fake->regs.size(), 2u);
  EXPECT_EQ(g_fake->regs[0].op, 'c');
  EXPECT_EQ(g_fake->regs[1].op, 'C');
  fake_reset(EXEC_CART_SA1);
  bus_read8(&g_cpu, 0xC0, 0x0000);
  EXPECT_EQ(g_fake->regs.size(), 1u);
  // The DSP-1's boards: where the cartridge says the chip is.
  fake_reset(EXEC_CART_DSP1_HIROM);
  bus_read8(&g_cpu, 0x80, 0x7000);
  bus_write16(&g_cpu, 0x00, 0x6000, 0x1234);
  bus_read8(&g_cpu, 0x40, 0x6000);  // ROM
  ASSERT_EQ(g_fake->regs.size(), 3u);
  EXPECT_EQ(g_fake->regs[0].op, 'c');
  EXPECT_EQ(g_fake->regs[1].op, 'C');
  EXPECT_EQ(g_fake->regs[2].op, 'C');
}

// Without a machine there is no cartridge kind to decode by, so the read goes through the ROM
// pointer alone and open bus plays no part, unlike in the hole test above.
TEST_F(BusTest, NoMachineReadsTheRomPointer) {
  fake_reset(EXEC_CART_LOROM, 0x80000, 0, /*machine=*/false);
  EXPECT_EQ(bus_read8(&g_cpu, 0x00, 0x8001), g_fake->cart.rom[1]);
  // The hole has no meaning without a cartridge: the ROM pointer's fallback.
  EXPECT_EQ(bus_read8(&g_cpu, 0x00, 0x6000), g_fake->cart.rom[0]);
}

// A result of 1 means the byte was delivered, with open bus and the access address updated as on
// the normal path. A result of 0 sends the caller back to the full decode: the hole, work RAM,
// SRAM, and even a plain ROM address on an SA-1 cartridge.
TEST_F(BusTest, RomFastPath) {
  uint8_t v = 0;
  EXPECT_EQ(bus_rom_read_fast(&g_cpu, 0x80, 0x8002, &v), 1);
  EXPECT_EQ(v, g_fake->cart.rom[2]);
  EXPECT_EQ(g_cpu.open_bus, v);
  EXPECT_EQ(g_fake->cart.access_address, 0x808002u);
  EXPECT_EQ(bus_rom_read_fast(&g_cpu, 0x00, 0x6000, &v), 0);
  EXPECT_EQ(bus_rom_read_fast(&g_cpu, 0x7E, 0x8000, &v), 0);
  fake_reset(EXEC_CART_LOROM, 0x80000, 0x2000);
  EXPECT_EQ(bus_rom_read_fast(&g_cpu, 0x70, 0x0000, &v), 0);  // SRAM
  EXPECT_EQ(bus_rom_read_fast(&g_cpu, 0x40, 0x0000, &v), 1);
  fake_reset(EXEC_CART_SA1);
  EXPECT_EQ(bus_rom_read_fast(&g_cpu, 0x80, 0x8000, &v), 0);
}

uint8_t double_it(uint32_t, uint8_t v) { return (uint8_t)(v * 2); }
struct Watched {
  uint32_t offset, index;
} g_watched;
// Keeps only the latest report, which is enough because the test looks after a single write.
void watch(uint32_t offset, uint32_t, uint32_t index) { g_watched = {offset, index}; }

TEST_F(BusTest, WramFilterAndWatch) {
  wram_write_filter_set(0x10, double_it);
  bus_write8(&g_cpu, 0x7E, 0x0010, 0x21);
  // The filter is tied to the single offset $10. This word covers $0F and $10, so the low byte
  // 0x05 is stored as it is and the high byte 0x04 is doubled to 0x08.
  bus_write16(&g_cpu, 0x7E, 0x000F, 0x0405);
  EXPECT_EQ(g_ram[0x0F], 0x05);
  EXPECT_EQ(g_ram[0x10], 0x08);
  // The inline store of recompiled code honours it too.
  rh_write8(&g_cpu, 0x000010, 0x03);
  EXPECT_EQ(g_ram[0x10], 0x06);
  wram_write_filter_set(0x10, nullptr);
  rh_write8(&g_cpu, 0x000010, 0x03);
  EXPECT_EQ(g_ram[0x10], 0x03);

  wram_watch_set(watch);
  bus_write8(&g_cpu, 0x00, 0x1E75, 1);
  EXPECT_EQ(g_watched.offset, 0x1E75u);
  EXPECT_EQ(g_watched.index, 3u);
  // The callback is global, so it is taken out again before later writes can reach it.
  wram_watch_set(nullptr);
}

TEST_F(BusTest, InlineAccessorsMatchTheTimedOnes) {
  // Same clocks, open bus and bytes as the out-of-line timed accessors.
  struct Case {
    uint32_t address;
  } cases[] = {{0x7E0100}, {0x7F8000}, {0x001000}, {0x801FFE}, {0x001FFF}, {0x7EFFFF}};
  for (const Case& c : cases) {
    for (int width = 1; width <= 2; width++) {
      fake_reset();
      // Multiplying by 7 gives neighbouring bytes different values, so a read from the wrong
      // address or with swapped bytes shows up.
      for (uint32_t i = 0; i < WRAM_SIZE; i++) g_ram[i] = (uint8_t)(i * 7);
      uint16_t a = width == 1 ? bus_read8_timed(&g_cpu, c.address >> 16, (uint16_t)c.address)
                              : bus_read16_timed(&g_cpu, c.address >> 16, (uint16_t)c.address);
      uint64_t m = g_cpu.master;
      uint8_t ob = g_cpu.open_bus;
      // The clock goes back to zero so that the second read is charged from the same start as the
      // first.
      g_cpu.master = 0;
      // rh_read16_d takes only a 16-bit offset and so covers bank $00. For other banks its word
      // result is thrown away below, and the clock cleared again, before rh_read16 reads the full
      // address.
      uint16_t b = width == 1 ? rh_read8(&g_cpu, c.address) : rh_read16_d(&g_cpu, (uint16_t)c.address);
      if (c.address >> 16) {
        if (width == 2) {
          // rh_read16 carries into the next bank at $FFFF; compare only elsewhere.
          if ((c.address & 0xFFFF) == 0xFFFF) continue;
          g_cpu.master = 0;
          b = rh_read16(&g_cpu, c.address);
        }
      }
      EXPECT_EQ(a, b) << std::hex << c.address << " w" << width;
      EXPECT_EQ(g_cpu.master, m) << std::hex << c.address << " w" << width;
      EXPECT_EQ(g_cpu.open_bus, ob) << std::hex << c.address << " w" << width;
    }
  }
}

// A file that cannot be opened gives an empty string, so a log that was never written fails the
// comparison.
std::string read_file(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

TEST_F(BusTest, WatchedWriteLogsAndHalts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string path = std::string("exec_wlog_addr.txt");
  // A log left by an earlier run would otherwise mix with the lines compared at the end.
  std::remove(path.c_str());
  // The variables are set inside the child, before the first write, so the parent's own logging is
  // not affected. The range is $7E00 to $7E01 and the halt applies to $7E00 from 0x80 up: 0x7F
  // there is only logged, 0x90 at $7E01 is logged without halting, and 0x80 ends the process with
  // code 42. The exit(0) after it is reached only if the halt did not happen.
  EXPECT_EXIT(
      {
        setenv("QUILLON_WLOG_ADDR", ("7E00:7E01:" + path).c_str(), 1);
        setenv("QUILLON_WLOG_ADDR_HALT", "7E00:80", 1);
        fake_reset();
        g_fake->frame = 12;
        recomp_current_func = "bank_00_9000_M1X1";
        bus_write8_timed(&g_cpu, 0x7E, 0x7E00, 0x7F);  // logged, below the threshold
        bus_write8_timed(&g_cpu, 0x7E, 0x7E02, 0xFF);  // outside the range
        rh_write8(&g_cpu, 0x7E7E01, 0x90);             // logged, not the halt byte
        bus_write8_timed(&g_cpu, 0x7E, 0x7E00, 0x80);  // halts
        std::exit(0);
      },
      ::testing::ExitedWithCode(42),
      "\\[wlog_addr\\] HALT: write of 80 to g_ram\\[7E00\\] at frame=12 func=bank_00_9000_M1X1 "
      "IPC=000000 -- exiting for post-mortem");
  // The write that halts is in the log too, so it must be recorded before the process ends.
  EXPECT_EQ(read_file(path),
            "f12     7E:7E00=7F w1 bank_00_9000_M1X1\n"
            "f12     7E:7E01=90 w1 bank_00_9000_M1X1\n"
            "f12     7E:7E00=80 w1 bank_00_9000_M1X1\n");
}

TEST_F(BusTest, CallLogFollowsTheShadowStack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string path = std::string("exec_wlog_calls.txt");
  std::remove(path.c_str());
  // Logging begins when a function whose name starts with the prefix is pushed and ends when it
  // returns. The write under "other" comes before that, and the second payload call exceeds the
  // maximum of 1, so neither appears.
  EXPECT_EXIT(
      {
        setenv("QUILLON_WLOG", path.c_str(), 1);
        setenv("QUILLON_WLOG_FUNC_PREFIX", "payload_", 1);
        setenv("QUILLON_WLOG_MAXCALLS", "1", 1);
        fake_reset();
        recomp_stack_push("other");
        bus_write8(&g_cpu, 0x7E, 0x0001, 0x01);  // not logged
        g_cpu.a = 0x1234;
        recomp_stack_push("payload_M1X1");
        bus_write8(&g_cpu, 0x7E, 0x0002, 0x02);
        bus_write16_timed(&g_cpu, 0x00, 0x0010, 0xBEEF);
        recomp_stack_pop_return();
        recomp_stack_push("payload_M1X1");  // the maximum is reached
        bus_write8(&g_cpu, 0x7E, 0x0003, 0x03);
        recomp_stack_pop_return();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // A word write is one w2 line, and the address is logged as the program gave it, 00:0010, not as
  // its work RAM mirror in bank $7E.
  EXPECT_EQ(read_file(path),
            "# CALL 0 payload_M1X1 A=1234 X=0000 Y=0000 M=1 Xf=1 DB=00 PB=00\n"
            "7E:0002=02 w1\n"
            "00:0010=BEEF w2\n"
            "# EXIT 0 A=1234 X=0000 Y=0000 M=1 Xf=1 DB=00\n");
}

TEST_F(BusTest, PaceLogNamesEveryTimedAccess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The sp field is the clock cost of the whole access: a word at $4016 costs 2 * 12 = 24 and one
  // at $80:8000 costs 2 * 8 = 16. That last write goes to ROM, where it changes nothing, yet it is
  // still timed and logged.
  EXPECT_EXIT(
      {
        setenv("QUILLON_PACELOG", "", 1);  // present means on
        fake_reset();
        g_fake->frame = 3;
        bus_read8_timed(&g_cpu, 0x7E, 0x0010);
        rh_read16(&g_cpu, 0x004016);
        rh_write8(&g_cpu, 0x000020, 1);
        bus_write16_timed(&g_cpu, 0x80, 0x8000, 0);
        fflush(stderr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "\\[pace\\] f=3 r8 b=\\$7E a=\\$0010 sp=8\n"
      "\\[pace\\] f=3 r16 b=\\$00 a=\\$4016 sp=24\n"
      "\\[pace\\] f=3 w8 b=\\$00 a=\\$0020 sp=8\n"
      "\\[pace\\] f=3 w16 b=\\$80 a=\\$8000 sp=16\n");
}

}  // namespace
