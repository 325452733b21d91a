// The Cx4 on its own: the S-CPU window and registers, the status byte, the
// chip's bus, waits, DMA, cache, clock, vectors, statistics and state. The
// instruction step is this file's own (below), so that a test can make the
// processor run without the instruction set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/coproc/cx4/cx4.h"
#include "runtime/coproc/cx4/cx4_bus.h"

namespace {
// How the processor's step behaves: stop at once, spend one cycle, or spend
// nothing (the instruction set itself is cx4_ops_test.cpp's).
enum class Step { Halt, One, Free };
// The Chip constructor puts this back to Halt, so a test sets another mode only after it has built
// its chip.
Step g_step = Step::Halt;
uint64_t g_steps = 0;
}  // namespace

// Takes the place of the instruction set at link time, so it needs C linkage and must stay outside
// the unnamed namespace. cx4_run reaches it while a program runs. g_steps then tells a test how
// many steps the chip's clock paid for, or that none was reached.
extern "C" void cx4_execute(Cx4* c) {
  ++g_steps;
  if (g_step == Step::Halt) cx4_halt(c);
  else if (g_step == Step::One) cx4_tick(c, 1);
}

namespace {

constexpr uint64_t kMaster = CX4_MASTER_HZ;
constexpr uint64_t kClock = CX4_CLOCK_HZ;

// Owns the ROM and battery RAM that the chip is created over. The destructor body destroys the
// chip before the vectors are released. A copy would destroy the same chip twice, so pass it by
// pointer or reference.
struct Chip {
  std::vector<uint8_t> rom = std::vector<uint8_t>(0x20000);
  std::vector<uint8_t> ram = std::vector<uint8_t>(0x2000);
  Cx4* c;
  explicit Chip(bool with_ram = true) {
    // Mixing in higher address bits makes equal low bytes in different pages and 32 KiB banks read
    // differently, so a wrong bank shows up. Offset 0x1234 holds 0x34 ^ 0x12 = 0x26, while 0x9234
    // holds 0x34 ^ 0x92 ^ 1 = 0xA7.
    for (size_t i = 0; i < rom.size(); ++i) rom[i] = uint8_t(i ^ (i >> 8) ^ (i >> 15));
    c = cx4_create(rom.data(), uint32_t(rom.size()), with_ram ? ram.data() : nullptr,
                   with_ram ? uint32_t(ram.size()) : 0);
    g_step = Step::Halt;
    g_steps = 0;
  }
  ~Chip() { cx4_destroy(c); }
  uint8_t rd(uint16_t a) const { return cx4_read(c, a); }
  void wr(uint16_t a, uint8_t v) const { cx4_write(c, a, v); }
  void wr24(uint16_t a, uint32_t v) const {
    // Low byte first at ascending addresses, so the register at a + 2 is written last; dma()
    // depends on that order.
    for (int i = 0; i < 3; ++i) wr(uint16_t(a + i), uint8_t(v >> (8 * i)));
  }
  // Gives the chip exactly n cycles from a clean remainder.
  void give(uint64_t n) const {
    // Rounds the master-clock time up, because rounding down would convert back to n - 1 cycles
    // whenever the division is not exact. An old remainder could add one more, hence the zero. The
    // budget is left alone, so a debt from an earlier run is still paid out of these n cycles.
    c->remainder = 0;
    cx4_run(c, c->stamp + (n * kMaster + kClock - 1) / kClock);
  }
  void dma(uint32_t src, uint16_t len, uint32_t dst) const {
    wr24(0x7F40, src);
    wr(0x7F43, uint8_t(len));
    wr(0x7F44, uint8_t(len >> 8));
    wr24(0x7F45, dst);  // $7F47 last: it starts the transfer
  }
};

TEST(Cx4, ResetState) {
  Chip k;
  // Both wait nibbles are 3 after reset. An access costs its nibble plus one, which is where the 4
  // cycles per ROM access in later tests come from.
  EXPECT_EQ(k.rd(0x7F50), 0x33);
  EXPECT_EQ(k.rd(0x7F52), 1);
  EXPECT_EQ(k.rd(0x7F53), 0x00);
  EXPECT_EQ(cx4_status(k.c), 0x00);
  EXPECT_FALSE(cx4_busy(k.c));
  EXPECT_EQ(cx4_irq_pending(k.c), 0);
  EXPECT_EQ(k.c->decodeMode, 0);
}

TEST(Cx4, NullObject) {
  EXPECT_EQ(cx4_read(nullptr, 0x7F50), 0);
  cx4_write(nullptr, 0x7F4F, 1);
  cx4_run(nullptr, 100);
  EXPECT_EQ(cx4_read_vector(nullptr, 0xFFEA), 0);
  EXPECT_EQ(cx4_ram_pointer(nullptr, 0x6000), nullptr);
  EXPECT_EQ(cx4_busy(nullptr), 0);
  EXPECT_EQ(cx4_load_firmware(nullptr, nullptr), 0);
  EXPECT_EQ(cx4_start_log(nullptr, nullptr, 4), 0u);
}

// Plain stores: what is written reads back as given (or masked).
TEST(Cx4, RegisterWindowStores) {
  struct Row {
    uint16_t address;
    uint8_t write, read;
  } rows[] = {
      {0x7F40, 0x12, 0x12}, {0x7F41, 0x34, 0x34}, {0x7F42, 0x56, 0x56},  // DMA source
      {0x7F43, 0x78, 0x78}, {0x7F44, 0x9A, 0x9A},                        // DMA length
      {0x7F45, 0xBC, 0xBC}, {0x7F46, 0xDE, 0xDE},                        // DMA destination
      {0x7F49, 0x01, 0x01}, {0x7F4A, 0x80, 0x80}, {0x7F4B, 0x02, 0x02},  // program ROM base
      {0x7F4C, 0xFF, 0x03}, {0x7F4C, 0x02, 0x02},                        // the lock bits
      {0x7F4D, 0xFF, 0xFF}, {0x7F4E, 0xFF, 0x7F},                        // page register
      {0x7F50, 0xF5, 0x75}, {0x7F50, 0x12, 0x12},                        // wait nibbles
      {0x7F52, 0xFE, 0x00}, {0x7F52, 0x03, 0x01},                        // the stored bit
      {0x7F60, 0xAA, 0xAA}, {0x7F7F, 0x55, 0x55},                        // vector bytes
      {0x7F80, 0x11, 0x11}, {0x7FAF, 0x22, 0x22}, {0x7FC5, 0x33, 0x33},  // R0..R15 bytes
      {0x7FB0, 0x44, 0x00}, {0x7FBF, 0x44, 0x00}, {0x7FF0, 0x44, 0x00}, {0x7FFF, 0x44, 0x00},
      {0x6F40, 0x99, 0x99},  // the mirror of $7F40
      {0x6C00, 0x77, 0x00}, {0x7F3F, 0x77, 0x00}, {0x6F3F, 0x77, 0x00},  // below $340
      {0x6000, 0x5A, 0x5A}, {0x6BFF, 0xA5, 0xA5}, {0x7000, 0x66, 0x66},  // data RAM
  };
  // One chip serves all the rows, so their order matters: the checks after the loop see the last
  // value stored at each place. $7F47, $7F48 and $7F4F are left out of the table because a write
  // to them on a halted chip starts work.
  Chip k;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.address);
    k.wr(r.address, r.write);
    EXPECT_EQ(k.rd(r.address), r.read);
  }
  EXPECT_EQ(k.c->ctl.dmaSource, 0x563499u);  // $6F40 is $7F40
  EXPECT_EQ(k.c->ctl.dmaLength, 0x9A78u);
  // Three byte registers, lowest address first: 0x01, 0x80, 0x02 make 0x028001.
  EXPECT_EQ(k.c->ctl.romBase, 0x028001u);
  EXPECT_EQ(k.c->ctl.pageRegister, 0x7FFFu);
  EXPECT_EQ(k.c->ctl.romWait, 1);
  EXPECT_EQ(k.c->ctl.ramWait, 2);
  EXPECT_EQ(k.c->ctl.lock[0], 0);
  EXPECT_EQ(k.c->ctl.lock[1], 1);
  EXPECT_EQ(k.c->cpu.r[0], 0x11u);
  // R15 takes the last three bytes of the register block: 15 * 3 + 2 = 47 = 0x2F, so $7FAF is its
  // top byte.
  EXPECT_EQ(k.c->cpu.r[15] >> 16, 0x22u);
  EXPECT_EQ((k.c->cpu.r[1] >> 16) & 0xFF, 0x33u);  // $7FC5: byte 2 of R1
  EXPECT_EQ(k.c->dataRam[0], 0x66);  // $7000 and $6000 are one byte
  EXPECT_EQ(k.rd(0x6000), 0x66);
  EXPECT_EQ(k.c->dataRam[0xBFF], 0xA5);
  EXPECT_FALSE(cx4_busy(k.c));
}

TEST(Cx4, RegistersOfR1AndThe24BitStore) {
  Chip k;
  k.c->cpu.r[1] = 0xABCDEF;
  EXPECT_EQ(k.rd(0x7F83), 0xEF);
  // $7FC0 onwards is a second view of the bytes at $7F80. R1 starts at byte 3 in both.
  EXPECT_EQ(k.rd(0x7FC3), 0xEF);
  k.wr(0x7FC4, 0x12);
  EXPECT_EQ(k.c->cpu.r[1], 0xAB12EFu);  // the other bytes stay
}

TEST(Cx4, DmaAndCacheStartOnlyWhileHalted) {
  Chip k;
  k.wr(0x7F47, 0x01);
  EXPECT_EQ(k.c->ctl.dmaActive, 1);
  // Cleared by hand, without running the chip, so that the next check sees only what the $7F48
  // write does.
  k.c->ctl.dmaActive = 0;
  k.wr(0x7F48, 0x01);
  EXPECT_EQ(k.c->ctl.cacheLoadPending, 1);
  EXPECT_EQ(k.rd(0x7F48), 1);
  k.c->ctl.cacheLoadPending = 0;
  // Running: the same writes only store.
  k.c->ctl.halted = 0;
  k.wr(0x7F47, 0x7E);
  k.wr(0x7F48, 0x00);
  k.wr(0x7F4F, 0x40);
  EXPECT_EQ(k.c->ctl.dmaActive, 0);
  EXPECT_EQ(k.c->ctl.cacheLoadPending, 0);
  EXPECT_EQ(k.rd(0x7F47), 0x7E);
  EXPECT_EQ(k.rd(0x7F48), 0);
  EXPECT_EQ(k.rd(0x7F4F), 0x40);
  // $7F4F kept its value but started nothing, so no record was added.
  EXPECT_EQ(cx4_start_count(k.c), 0u);
}

TEST(Cx4, StartingAProgramStoresARecord) {
  Chip k;
  k.wr(0x7F4D, 0x34);
  k.wr(0x7F4E, 0x92);
  k.wr24(0x7F49, 0x018000);
  // Must come after the page and ROM base: this write is the start, and it copies them as they are
  // now. The page register drops bit 15, so 0x92 and 0x34 give page 0x1234.
  k.wr(0x7F4F, 0x21);
  EXPECT_EQ(k.c->ctl.halted, 0);
  EXPECT_EQ(k.c->cpu.page, 0x1234);
  EXPECT_EQ(k.c->cpu.pc, 0x21);
  EXPECT_EQ(cx4_start_count(k.c), 1u);
  Cx4StartRecord r[2];
  // Asks for two records and gets one: the result is the number copied, not the number requested.
  ASSERT_EQ(cx4_start_log(k.c, r, 2), 1u);
  EXPECT_EQ(r[0].sequence, 0u);
  EXPECT_EQ(r[0].page, 0x1234);
  EXPECT_EQ(r[0].pc, 0x21);
  EXPECT_EQ(r[0].romBase, 0x018000u);
  EXPECT_EQ(cx4_status(k.c), 0x40);  // running: bit 6 alone
}

TEST(Cx4, InterruptAndStopRegisters) {
  Chip k;
  // The chip is already halted after reset, yet cx4_halt still raises the interrupt. It sets two
  // things that are cleared separately: the flag, seen as status bit 1, and the line, seen through
  // cx4_irq_pending.
  cx4_halt(k.c);
  EXPECT_EQ(cx4_irq_pending(k.c), 1);
  EXPECT_EQ(k.rd(0x7F53) & 2, 2);
  k.wr(0x7F5E, 0);  // clears the flag, the line stays
  EXPECT_EQ(k.rd(0x7F53) & 2, 0);
  EXPECT_EQ(cx4_irq_pending(k.c), 1);
  cx4_halt(k.c);
  k.wr(0x7F51, 0);  // 0: neither
  EXPECT_EQ(cx4_irq_pending(k.c), 1);
  EXPECT_EQ(k.rd(0x7F53) & 2, 2);
  k.wr(0x7F51, 1);  // 1: flag and line
  EXPECT_EQ(cx4_irq_pending(k.c), 0);
  EXPECT_EQ(k.rd(0x7F53) & 2, 0);
  EXPECT_EQ(k.rd(0x7F51), 1);
  cx4_halt(k.c);  // disabled: no interrupt
  EXPECT_EQ(cx4_irq_pending(k.c), 0);
  // $7F53 stops and clears the fault.
  k.c->ctl.halted = 0;
  k.c->ctl.dmaFault = 1;
  k.wr(0x7F53, 0);
  EXPECT_EQ(k.c->ctl.halted, 1);
  EXPECT_EQ(k.c->ctl.dmaFault, 0);
  // Writes to these two addresses must leave the status as it was.
  k.wr(0x7F54, 0xFF);
  k.wr(0x7F5F, 0xFF);
  EXPECT_EQ(cx4_status(k.c), 0);
  cx4_halt(k.c);
  cx4_clear_irq(k.c);
  EXPECT_EQ(cx4_irq_pending(k.c), 0);
}

// The eight registers $7F55 to $7F5C suspend the chip for 0, 32, 64 and so on up to 224 cycles,
// chosen by the address and not by the value written. A length of 0 means no time limit.
TEST(Cx4, SuspendRegisters) {
  Chip k;
  for (unsigned i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const uint16_t a = uint16_t(0x7F55 + i);
    k.wr(a, 0);
    EXPECT_EQ(k.c->ctl.suspended, 1);
    EXPECT_EQ(k.c->ctl.suspendLength, i * 32);
    // Most of these addresses read as the status byte, here just the suspended bit. $7F58 and
    // $7F5A are exceptions and read 0.
    EXPECT_EQ(k.rd(a), (a == 0x7F58 || a == 0x7F5A) ? 0 : 0x01);
    k.wr(0x7F5D, 0);
    EXPECT_EQ(k.c->ctl.suspended, 0);
  }
}

TEST(Cx4, StatusByteOverEveryCombination) {
  Chip k;
  // Each bit of m sets one condition straight in the chip's fields, and the chip is never run. The
  // status must therefore be worked out from those fields at the time of the read.
  for (unsigned m = 0; m < 64; ++m) {
    SCOPED_TRACE(m);
    const bool load = m & 1, dma = m & 2, wait = m & 4, halted = m & 8, irq = m & 16, susp = m & 32;
    k.c->ctl.cacheLoadPending = load;
    k.c->ctl.dmaActive = dma;
    k.c->ctl.busActive = wait;
    k.c->ctl.busWait = wait ? 3 : 0;
    k.c->ctl.halted = halted;
    k.c->cpu.irqFlag = irq;
    k.c->ctl.suspended = susp;
    const bool busy = load || dma || wait;
    // Bit 6 is set by being busy as well as by running. A halted chip with a cache load pending (m
    // = 9) gives 0xC0, a running idle one (m = 0) gives 0x40, and a halted one with the interrupt
    // flag (m = 24) gives 0x02.
    const uint8_t want = uint8_t((busy ? 0x80 : 0) | ((busy || !halted) ? 0x40 : 0) | (irq ? 2 : 0) |
                                 (susp ? 1 : 0));
    EXPECT_EQ(cx4_status(k.c), want);
    EXPECT_EQ(k.rd(0x7F5F), want);
    EXPECT_EQ(cx4_busy(k.c), busy);
  }
}

TEST(Cx4, BusDecodeInBothModes) {
  struct Row {
    uint8_t mode;
    uint32_t address;
    int kind;
    int64_t offset;  // into the ROM, battery RAM or data RAM; -1 none
  } rows[] = {
      {0, 0x008000, CX4_BUS_ROM, 0x0000},  {0, 0x018000, CX4_BUS_ROM, 0x8000},
      {0, 0x80FFFF, CX4_BUS_ROM, 0x7FFF},  {0, 0xC01234, CX4_BUS_ROM, 0x1234},
      {0, 0xC11234, CX4_BUS_ROM, 0x9234},  {0, 0x408000, CX4_BUS_NONE, -1},
      {0, 0x700000, CX4_BUS_BRAM, 0x0000}, {0, 0x701FFF, CX4_BUS_BRAM, 0x1FFF},
      {0, 0x770000, CX4_BUS_BRAM, 0x0000}, {0, 0x708000, CX4_BUS_NONE, -1},
      {0, 0x780000, CX4_BUS_NONE, -1},     {0, 0x006000, CX4_BUS_DRAM, 0x000},
      {0, 0x006BFF, CX4_BUS_DRAM, 0xBFF},  {0, 0x807000, CX4_BUS_DRAM, 0x000},
      {0, 0x3F7BFF, CX4_BUS_DRAM, 0xBFF},  {0, 0x006C00, CX4_BUS_REG, -1},
      {0, 0x007FFF, CX4_BUS_REG, -1},      {0, 0x406000, CX4_BUS_NONE, -1},
      {0, 0x005FFF, CX4_BUS_NONE, -1},     {0, 0x7E0000, CX4_BUS_NONE, -1},
      {1, 0x008000, CX4_BUS_ROM, 0x8000},  {1, 0x018000, CX4_BUS_ROM, 0x18000 % 0x20000},
      {1, 0xC01234, CX4_BUS_ROM, 0x01234}, {1, 0x306000, CX4_BUS_BRAM, 0x0000},
      {1, 0x316000, CX4_BUS_BRAM, 0x0000}, {1, 0xB07FFF, CX4_BUS_BRAM, 0x1FFF},
      {1, 0x700000, CX4_BUS_NONE, -1},     {1, 0x006000, CX4_BUS_DRAM, 0x000},
      {1, 0x206000, CX4_BUS_DRAM, 0x000},  {1, 0x007C00, CX4_BUS_REG, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.mode) << " $" << std::hex << r.address);
    // A new chip for each row, so that a store made by one row cannot satisfy the check of
    // another.
    Chip k;
    k.c->decodeMode = r.mode;
    EXPECT_EQ(cx4_bus_kind(k.c, r.address), r.kind);
    switch (r.kind) {
      case CX4_BUS_ROM: {
        EXPECT_EQ(cx4_bus_read(k.c, r.address), k.rom[size_t(r.offset)]);
        const uint8_t before = k.rom[size_t(r.offset)];
        // Every bit is inverted, so a store that did land could not go unnoticed.
        cx4_bus_write(k.c, r.address, uint8_t(before ^ 0xFF));
        EXPECT_EQ(k.rom[size_t(r.offset)], before);  // ROM ignores stores
        break;
      }
      case CX4_BUS_BRAM:
        cx4_bus_write(k.c, r.address, 0xC3);
        EXPECT_EQ(k.ram[size_t(r.offset) % k.ram.size()], 0xC3);
        EXPECT_EQ(cx4_bus_read(k.c, r.address), 0xC3);
        break;
      case CX4_BUS_DRAM:
        cx4_bus_write(k.c, r.address, 0x3C);
        EXPECT_EQ(k.c->dataRam[r.offset], 0x3C);
        EXPECT_EQ(cx4_bus_read(k.c, r.address), 0x3C);
        break;
      case CX4_BUS_NONE:
        cx4_bus_write(k.c, r.address, 0x3C);
        EXPECT_EQ(cx4_bus_read(k.c, r.address), 0);
        break;
      // Register addresses have only their kind checked here, since a blind store could start a
      // transfer or a program. BusReachesTheRegisters covers the access itself.
      default: break;
    }
  }
  // ROM offsets wrap at the ROM's size; $31:6000 in mode 1 is battery RAM
  // offset $2000, past this 8 KiB RAM and so back at 0.
  Chip k;
  // In mode 0 a bank holds 32 KiB, so bank 4 begins at 4 * 0x8000 = 0x20000, exactly the ROM's
  // size, and wraps to 0.
  EXPECT_EQ(cx4_bus_read(k.c, 0x048000), k.rom[0]);
  // Without battery RAM its window reads 0 and ignores stores.
  Chip bare(false);
  cx4_bus_write(bare.c, 0x700000, 0x12);
  EXPECT_EQ(cx4_bus_read(bare.c, 0x700000), 0);
}

TEST(Cx4, BusReachesTheRegisters) {
  Chip k;
  cx4_bus_write(k.c, 0x007F60, 0x42);
  EXPECT_EQ(k.c->ctl.vector[0], 0x42);
  // Written at $7F60 and read at $6F60: the register mirror holds on the chip's bus as it does in
  // the S-CPU window.
  EXPECT_EQ(cx4_bus_read(k.c, 0x006F60), 0x42);
  EXPECT_EQ(cx4_bus_read(k.c, 0x007F50), 0x33);
}

struct Store {
  uint32_t pc, byte, value;
  uint16_t offset;
  int calls = 0;
};
// Keeps only the latest store, and counts calls so that a missing or repeated one shows.
void observe(void* user, uint32_t pc, uint16_t offset, uint32_t byte, uint32_t value) {
  Store* s = static_cast<Store*>(user);
  s->pc = pc;
  s->offset = offset;
  s->byte = byte;
  s->value = value;
  ++s->calls;
}

TEST(Cx4, BusStoreReachesTheObserver) {
  Chip k;
  Store s{};
  cx4_set_ram_observer(k.c, observe, &s);
  cx4_bus_write(k.c, 0x007123, 0x9C);
  EXPECT_EQ(s.calls, 1);
  // A store made by a plain bus call reports a pc of all ones. The offset counts from the start of
  // the data RAM, so $7123 becomes 0x123.
  EXPECT_EQ(s.pc, 0xFFFFFFFFu);
  EXPECT_EQ(s.offset, 0x123);
  EXPECT_EQ(s.byte, 0u);
  EXPECT_EQ(s.value, 0x9Cu);
  cx4_bus_write(k.c, 0x700000, 1);  // battery RAM: not the data RAM
  EXPECT_EQ(s.calls, 1);
}

TEST(Cx4, WaitStates) {
  Chip k;
  // The high nibble is the ROM's and the low one the battery RAM's. Only those two areas use them;
  // data RAM, registers and unmapped addresses cost a flat 1.
  k.wr(0x7F50, 0x52);  // ROM 5, RAM 2
  EXPECT_EQ(cx4_bus_wait(k.c, 0x008000), 6u);
  EXPECT_EQ(cx4_bus_wait(k.c, 0xC00000), 6u);
  EXPECT_EQ(cx4_bus_wait(k.c, 0x700000), 3u);
  EXPECT_EQ(cx4_bus_wait(k.c, 0x006000), 1u);
  EXPECT_EQ(cx4_bus_wait(k.c, 0x007F40), 1u);
  EXPECT_EQ(cx4_bus_wait(k.c, 0x400000), 1u);
}

TEST(Cx4, BusTransferCompletesInsideTheTick) {
  Chip k;
  k.c->cpu.mar = 0x008005;
  cx4_bus_start(k.c, 0, 0x2E);  // read, ROM wait + 1 = 4
  EXPECT_TRUE(cx4_busy(k.c));
  cx4_tick(k.c, 3);
  EXPECT_EQ(k.c->ctl.busWait, 1);
  // The data register is not filled until the last wait cycle has passed; a program that reads it
  // sooner still sees the old value.
  EXPECT_EQ(k.c->cpu.mdr, 0u);
  cx4_tick(k.c, 1);
  EXPECT_FALSE(cx4_busy(k.c));
  EXPECT_EQ(k.c->cpu.mdr, k.rom[5]);
  k.c->cpu.mar = 0x006010;
  k.c->cpu.mdr = 0x1234AB;
  cx4_bus_start(k.c, 1, 0x2F);
  cx4_tick(k.c, 10);
  EXPECT_EQ(k.c->dataRam[0x10], 0xAB);
  // 3 + 1 + 10 cycles were charged and none were given. The last tick is charged in full although
  // the data RAM store needed only one of its ten cycles.
  EXPECT_EQ(k.c->budget, -14);
}

TEST(Cx4, DmaFromRomChargesEveryByteInOneStep) {
  Chip k;
  k.dma(0x008000, 0x100, 0x006000);
  ASSERT_TRUE(cx4_busy(k.c));
  k.give(1);
  // Each byte pays 4 for the ROM read and 1 for the data RAM write, so 256 bytes cost 1280. A
  // single cycle is enough to begin, and the whole price then leaves the budget at -1279.
  EXPECT_EQ(k.c->budget, 1 - 256 * (4 + 1));
  EXPECT_FALSE(cx4_busy(k.c));
  EXPECT_EQ(0, memcmp(k.c->dataRam, k.rom.data(), 0x100));
  // The debt is paid from the next run.
  k.give(1000);
  EXPECT_EQ(k.c->budget, 1 - 1280 + 1000);
  // Length 0 ends at once.
  k.dma(0x008000, 0, 0x006000);
  // The budget still stands at -279 here. Unless it is cleared, the one cycle below would go
  // towards that debt and the transfer would not be reached.
  k.c->budget = 0;
  k.give(1);
  EXPECT_FALSE(cx4_busy(k.c));
}

TEST(Cx4, DmaFaultPersistsUntilItsSourceOrDestinationChanges) {
  Chip k;
  k.dma(0x008000, 16, 0x018000);  // game ROM to game ROM
  k.give(100);
  EXPECT_EQ(cx4_dma_fault(k.c), 1);
  EXPECT_TRUE(cx4_busy(k.c));
  // A faulted transfer uses up whatever the run was given, so the time spent stuck is not saved
  // for later.
  EXPECT_EQ(k.c->budget, 0);
  // Clears the fault flag but not the transfer. With the same addresses still set, the next run
  // faults again.
  k.wr(0x7F53, 0);
  EXPECT_EQ(cx4_dma_fault(k.c), 0);
  EXPECT_TRUE(cx4_busy(k.c));  // still active: retried from its first byte
  k.give(100);
  EXPECT_EQ(cx4_dma_fault(k.c), 1);
  // Battery RAM to battery RAM faults the same way.
  k.wr(0x7F53, 0);
  k.dma(0x700000, 16, 0x710000);
  k.give(100);
  EXPECT_EQ(cx4_dma_fault(k.c), 1);
  k.wr(0x7F53, 0);
  k.dma(0x009000, 16, 0x006000);
  k.give(100);
  EXPECT_EQ(cx4_dma_fault(k.c), 0);
  EXPECT_FALSE(cx4_busy(k.c));
  // $00:9000 is ROM offset 0x1000, whose bytes differ from those at offset 0, so a transfer from
  // the wrong source would fail here.
  EXPECT_EQ(0, memcmp(k.c->dataRam, k.rom.data() + 0x1000, 16));
}

TEST(Cx4, CacheHitsAndPageChoice) {
  struct Row {
    uint8_t lock0, lock1, current;
    int ok;
    uint8_t chosen;
  } rows[] = {
      {0, 0, 0, 1, 1}, {0, 0, 1, 1, 0},  // the other page
      {0, 1, 0, 1, 0}, {1, 0, 1, 1, 1},  // the other is locked: the current
      {1, 0, 0, 1, 1}, {0, 1, 1, 1, 0},  // the current is locked: the other
      {1, 1, 0, 0, 0}, {1, 1, 1, 0, 1},  // both locked: fails
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.lock0) << int(r.lock1) << int(r.current));
    Chip k;
    // Tags that match nothing the test asks for, so each row has to choose a page and load it
    // instead of hitting.
    k.c->ctl.tag[0] = 0x111111;
    k.c->ctl.tag[1] = 0x222222;
    k.c->ctl.lock[0] = r.lock0;
    k.c->ctl.lock[1] = r.lock1;
    k.c->ctl.cachePage = r.current;
    k.c->ctl.cacheLoadPending = 1;
    k.c->ctl.romBase = 0x008000;
    k.c->cpu.page = 1;  // $00:8200
    EXPECT_EQ(cx4_cache_fetch(k.c), r.ok);
    // The request is dropped on failure too; otherwise the chip would stay busy over a load that
    // cannot succeed.
    EXPECT_EQ(k.c->ctl.cacheLoadPending, 0);
    if (r.ok) {
      EXPECT_EQ(k.c->ctl.cachePage, r.chosen);
      EXPECT_EQ(k.c->ctl.tag[r.chosen], 0x008200u);
      EXPECT_EQ(k.c->cache[r.chosen][0], k.rom[0x200] | k.rom[0x201] << 8);
      EXPECT_EQ(k.c->cache[r.chosen][255], k.rom[0x3FE] | k.rom[0x3FF] << 8);
      // The charge is per 16-bit word and not per byte: 256 words at 3 + 1 cycles make 1024,
      // although 512 bytes are read.
      EXPECT_EQ(k.c->budget, -256 * 4);  // ROM wait 3 per word
    } else {
      EXPECT_EQ(k.c->ctl.cachePage, r.current);
      EXPECT_EQ(k.c->ctl.tag[0], 0x111111u);
      EXPECT_EQ(k.c->ctl.tag[1], 0x222222u);
      EXPECT_EQ(k.c->budget, 0);
    }
  }
}

TEST(Cx4, CacheTagHits) {
  Chip k;
  k.c->ctl.romBase = 0x006000;
  k.c->ctl.tag[0] = 0x006000;
  k.c->ctl.tag[1] = 0x006200;
  // With both pages locked a load is impossible, so success here can only come from a tag match. A
  // hit costs nothing and may switch to a locked page.
  k.c->ctl.lock[0] = k.c->ctl.lock[1] = 1;
  k.c->ctl.cacheLoadPending = 1;
  EXPECT_EQ(cx4_cache_fetch(k.c), 1);  // the current page
  EXPECT_EQ(k.c->ctl.cachePage, 0);
  EXPECT_EQ(k.c->ctl.cacheLoadPending, 0);
  k.c->cpu.page = 1;
  EXPECT_EQ(cx4_cache_fetch(k.c), 1);  // the other page
  EXPECT_EQ(k.c->ctl.cachePage, 1);
  EXPECT_EQ(k.c->budget, 0);
  // A data-RAM page costs 1 per word; the page address wraps at 24 bits.
  k.c->ctl.lock[0] = k.c->ctl.lock[1] = 0;
  k.c->ctl.romBase = 0xFFFF00;
  k.c->cpu.page = 0x7FFF;
  EXPECT_EQ(cx4_cache_fetch(k.c), 1);
  // 0x7FFF * 512 = 0xFFFE00, and adding 0xFFFF00 gives 0x1FFFD00, which is cut to 0xFFFD00. It
  // goes to page 0 because page 1 became current just above.
  EXPECT_EQ(k.c->ctl.tag[0], (0x7FFFu * 512 + 0xFFFF00) & 0xFFFFFF);
  k.c->budget = 0;
  k.c->ctl.romBase = 0x006000;
  k.c->cpu.page = 2;
  EXPECT_EQ(cx4_cache_fetch(k.c), 1);
  EXPECT_EQ(k.c->budget, -256);
}

TEST(Cx4, PendingLoadWithBothPagesLockedOnlyClearsTheFlag) {
  Chip k;
  k.c->ctl.lock[0] = k.c->ctl.lock[1] = 1;
  // The tags must not match the page asked for, or a hit would succeed in spite of the locks.
  k.c->ctl.tag[0] = k.c->ctl.tag[1] = 0x123456;
  k.wr(0x7F48, 0);
  k.give(10);
  EXPECT_EQ(k.c->ctl.cacheLoadPending, 0);
  EXPECT_EQ(k.c->ctl.halted, 1);
  EXPECT_EQ(cx4_irq_pending(k.c), 0);
  // While running, the same failure halts with the interrupt.
  k.wr(0x7F4F, 0);
  k.give(10);
  EXPECT_EQ(k.c->ctl.halted, 1);
  EXPECT_EQ(cx4_irq_pending(k.c), 1);
  // Neither attempt reached an instruction: a program whose page cannot be loaded stops before its
  // first step.
  EXPECT_EQ(g_steps, 0u);
}

TEST(Cx4, SuspensionIsChargedInOneStep) {
  Chip k;
  k.wr(0x7F56, 0);  // 32 cycles
  k.give(40);
  // The suspension takes 32 of the 40 cycles. The chip is then idle, so the other 8 are dropped
  // and the budget ends at 0.
  EXPECT_EQ(k.c->ctl.suspended, 0);
  EXPECT_EQ(k.c->ctl.suspendLength, 0);
  EXPECT_EQ(k.c->budget, 0);
  k.wr(0x7F56, 0);
  k.give(20);  // one step of 32 leaves a debt of 12
  EXPECT_EQ(k.c->ctl.suspended, 0);
  EXPECT_EQ(k.c->budget, -12);
  // Without a length it lasts until $7F5D.
  k.c->budget = 0;
  k.wr(0x7F55, 0);
  k.give(1000);
  EXPECT_EQ(k.c->ctl.suspended, 1);
  EXPECT_EQ(k.c->budget, 0);
  k.wr(0x7F5D, 0);
  EXPECT_EQ(k.c->ctl.suspended, 0);
}

TEST(Cx4, IdleChipBanksNothing) {
  Chip k;
  // One cycle per step makes the step count equal to the cycles spent.
  g_step = Step::One;
  cx4_run(k.c, 1000000000000ull);  // a long gap, halted and idle
  EXPECT_EQ(k.c->budget, 0);
  EXPECT_EQ(k.c->stamp, 1000000000000ull);
  k.wr(0x7F4F, 0);
  k.give(100);
  // The count also shows that no page load was charged, since a load costs at least 256 cycles.
  EXPECT_EQ(g_steps, 100u);  // from the start on, not the whole gap
  EXPECT_EQ(k.c->budget, 0);
}

TEST(Cx4, TimeThatGoesBackOnlyMovesTheStamp) {
  Chip k;
  // ROM to ROM faults, which keeps the chip busy. An idle chip would not exercise the clock in the
  // same way.
  k.dma(0x008000, 1, 0x018000);
  cx4_run(k.c, 1000);
  const uint32_t rem = k.c->remainder;
  cx4_run(k.c, 10);
  // The earlier time is accepted as the new stamp and no cycles are given or taken back, so the
  // next run counts from 10.
  EXPECT_EQ(k.c->stamp, 10u);
  EXPECT_EQ(k.c->remainder, rem);
}

TEST(Cx4, NestedRunReturnsAtOnce) {
  Chip k;
  k.dma(0x008000, 1, 0x018000);
  // Stands in for a call to cx4_run made from inside a run. It must leave the stamp alone: the
  // later call with the same time then still finds the whole 5000 to account for.
  k.c->running = 1;
  cx4_run(k.c, 5000);
  EXPECT_EQ(k.c->stamp, 0u);
  EXPECT_EQ(k.c->budget, 0);
  k.c->running = 0;
  cx4_run(k.c, 5000);
  EXPECT_EQ(k.c->stamp, 5000u);
  EXPECT_EQ(k.c->running, 0u);
}

TEST(Cx4, LongGapsTake128Bits) {
  Chip k;
  k.dma(0x008000, 1, 0x018000);  // a fault keeps the chip busy
  const uint64_t t = 4000000000000ull;  // past 9.2e11: a u64 product overflows
  cx4_run(k.c, t);
  const unsigned __int128 x = (unsigned __int128)t * kClock;
  // A new chip starts with no remainder, so the expected value is just the product modulo the
  // master rate.
  EXPECT_EQ(k.c->remainder, uint32_t(x % kMaster));
  EXPECT_EQ(k.c->budget, 0);  // spent by the fault
}

TEST(Cx4, RemainderIsExactOverOneSecond) {
  Chip k;
  k.dma(0x008000, 1, 0x018000);
  uint64_t cycles = 0;
  // Advances one master tick at a time, the worst case for rounding. If each call threw its
  // fraction away, the error would grow with every tick.
  for (uint64_t t = 1; t <= kMaster; ++t) {
    const uint64_t before = k.c->remainder;
    cx4_run(k.c, t);
    // Recovers the cycles given from the remainders: before + kClock equals cycles * kMaster +
    // after. Over kMaster ticks this adds up to exactly kClock, with nothing left over.
    cycles += (before + kClock - k.c->remainder) / kMaster;
    // The standing fault has to swallow each cycle as it arrives, or the budget would creep
    // upwards.
    ASSERT_LE(k.c->budget, 0);
  }
  EXPECT_EQ(cycles, kClock);
  EXPECT_EQ(k.c->remainder, 0u);
  EXPECT_EQ(cx4_dma_fault(k.c), 1);
}

TEST(Cx4DeathTest, GuardPrintsOnceAndDropsTheBudget) {
  // Runs the block in a freshly started copy of the test program, so its step mode and exit do not
  // affect the other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit codes 2 and 3 tell which of the two runs left a budget or the running flag behind. The
  // pattern is anchored at both ends, so a second message from the second run would fail the
  // match.
  EXPECT_EXIT(
      {
        Chip k;
        g_step = Step::Free;  // steps cost nothing: the run never ends itself
        k.wr(0x7F4F, 0);
        k.give(5000);
        if (k.c->budget != 0 || k.c->running) std::exit(2);
        k.give(5000);
        if (k.c->budget != 0) std::exit(3);
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "^\\[cx4\\] sync guard tripped \xE2\x80\x94 DSP is not converging\n$");
}

TEST(Cx4, VectorsAndRamPointer) {
  Chip k;
  k.wr(0x7F6A, 0x12);
  k.wr(0x7F6B, 0x34);
  // Vector addresses sit 0x8080 above their registers: $FFEA reads $7F6A, $FFDE reads $7F5E and
  // $FFD0 reads $7F50.
  EXPECT_EQ(cx4_read_vector(k.c, 0xFFEA), 0x12);
  EXPECT_EQ(cx4_read_vector(k.c, 0xFFEB), 0x34);
  // Suspends the chip so that the status read below is not zero.
  k.wr(0x7F55, 0);
  EXPECT_EQ(cx4_read_vector(k.c, 0xFFDE), cx4_status(k.c));
  EXPECT_EQ(cx4_read_vector(k.c, 0xFFDE), 0x01);
  EXPECT_EQ(cx4_read_vector(k.c, 0xFFD0), 0x33);  // $7F50
  struct Row {
    uint16_t address;
    int offset;
  } rows[] = {{0x6000, 0},     {0x6BFF, 0xBFF}, {0x6C00, -1}, {0x6FFF, -1}, {0x7000, 0},
              {0x7BFF, 0xBFF}, {0x7C00, -1},    {0x7FFF, -1}, {0x5FFF, -1}, {0x8000, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.address);
    uint8_t* p = cx4_ram_pointer(k.c, r.address);
    // $6C00 and $7C00 begin the register areas, which have no plain memory behind them, so callers
    // must expect null there.
    if (r.offset < 0) EXPECT_EQ(p, nullptr);
    else EXPECT_EQ(p, k.c->dataRam + r.offset);
  }
}

TEST(Cx4, StartLog) {
  Chip k;
  for (unsigned i = 0; i < 5; ++i) {
    k.wr(0x7F4F, uint8_t(i));
    // Stops the program again, because $7F4F starts one only while the chip is halted.
    k.wr(0x7F53, 0);
  }
  std::vector<Cx4StartRecord> r(CX4_START_LOG + 10);
  ASSERT_EQ(cx4_start_log(k.c, r.data(), 10), 5u);  // n above the count
  for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(r[i].pc, i);
  ASSERT_EQ(cx4_start_log(k.c, r.data(), 2), 2u);
  // A request smaller than the log gets the newest records, oldest of them first: pc 3, then 4.
  EXPECT_EQ(r[0].pc, 3);
  for (unsigned i = 5; i < CX4_START_LOG + 7; ++i) {
    k.wr(0x7F4F, uint8_t(i));
    k.wr(0x7F53, 0);
  }
  ASSERT_EQ(cx4_start_log(k.c, r.data(), CX4_START_LOG + 10), CX4_START_LOG);  // above 4,096
  // CX4_START_LOG + 7 programs were started in all, so the first seven records have been
  // overwritten and the oldest left is number 7.
  EXPECT_EQ(r[0].sequence, 7u);
  EXPECT_EQ(r[CX4_START_LOG - 1].sequence, CX4_START_LOG + 6);
}

// A stream that notes the length of each transfer and moves no data. The callback casts the stream
// pointer back to the Recorder, so s has to stay the first member.
struct Recorder {
  StateStream s{};
  std::vector<uint64_t> lengths;
  static void transfer(StateStream* s, void*, uint64_t length) {
    reinterpret_cast<Recorder*>(s)->lengths.push_back(length);
  }
  Recorder() {
    s.transfer = transfer;
    s.writing = 1;
  }
};

TEST(Cx4, StateTransfersInOrder) {
  Chip k;
  Recorder r;
  cx4_serialize(k.c, &r.s);
  // The lengths and their order are the saved format. They add up to 4,337 bytes, and
  // LoadedStateKeepsThePageIndexInRange counts its offsets from them, so a change here has to be
  // made there as well.
  const std::vector<uint64_t> want = {1024, 3072, 112, 84, 32, 1, 8, 4};
  EXPECT_EQ(r.lengths, want);
  Recorder clock;
  cx4_serialize_clock(k.c, &clock.s);
  EXPECT_EQ(clock.lengths, std::vector<uint64_t>{8});
}

TEST(Cx4, StateRoundTripWithADmaFaultPending) {
  Chip a;
  a.dma(0x008000, 16, 0x018000);
  a.wr(0x6123, 0x77);
  a.c->cpu.r[3] = 0x123456;
  a.c->stack[2] = 0xABCDEF;
  a.give(50);
  cx4_run(a.c, a.c->stamp + 7);  // a remainder
  std::vector<uint8_t> buf(8192);
  StateStream out;
  state_stream_memory(&out, buf.data(), buf.size(), true);
  cx4_serialize(a.c, &out);
  cx4_serialize_clock(a.c, &out);
  ASSERT_EQ(out.position, 1024u + 3072 + 112 + 84 + 32 + 1 + 8 + 4 + 8);

  Chip b;
  StateStream in;
  // The input ends where the output stopped, so loading has exactly the bytes that saving
  // produced.
  state_stream_memory(&in, buf.data(), out.position, false);
  cx4_serialize(b.c, &in);
  cx4_serialize_clock(b.c, &in);
  EXPECT_EQ(0, memcmp(&a.c->cpu, &b.c->cpu, sizeof a.c->cpu));
  EXPECT_EQ(0, memcmp(&a.c->ctl, &b.c->ctl, sizeof a.c->ctl));
  EXPECT_EQ(0, memcmp(a.c->dataRam, b.c->dataRam, sizeof a.c->dataRam));
  EXPECT_EQ(b.c->stack[2], 0xABCDEFu);
  EXPECT_EQ(b.c->stamp, a.c->stamp);
  EXPECT_EQ(b.c->remainder, a.c->remainder);
  EXPECT_EQ(b.c->budget, a.c->budget);
  EXPECT_EQ(cx4_dma_fault(b.c), 1);
  // Both continue alike: the retry with a new destination completes.
  for (Chip* k : {&a, &b}) {
    k->wr(0x7F53, 0);
    // Writes $7F45 to $7F47, which starts the transfer again with the source and length that came
    // from the state.
    k->wr24(0x7F45, 0x006000);
    cx4_run(k->c, k->c->stamp + 10000);
    EXPECT_FALSE(cx4_busy(k->c));
  }
  EXPECT_EQ(0, memcmp(a.c->dataRam, b.c->dataRam, sizeof a.c->dataRam));
}

TEST(Cx4, LoadedStateKeepsThePageIndexInRange) {
  Chip k;
  std::vector<uint8_t> buf(1024 + 3072 + 112 + 84 + 32 + 1 + 8 + 4, 0xFF);
  StateStream in;
  state_stream_memory(&in, buf.data(), buf.size(), false);
  cx4_serialize(k.c, &in);
  // The page number indexes the two cache pages, so a loaded 0xFF has to be brought down to 0 or 1
  // before it is used.
  EXPECT_LE(k.c->ctl.cachePage, 1);
  EXPECT_LT(k.c->remainder, kMaster);
  EXPECT_EQ(k.c->budget, -1);  // all 0xFF: a debt of one cycle
  // The last byte of the budget is its top one in little-endian order. 0x7F there turns the value
  // into the largest positive 64-bit number, which would let the chip run almost without end;
  // loading brings it to 0.
  buf[1024 + 3072 + 112 + 84 + 32 + 1 + 7] = 0x7F;  // a huge positive budget
  state_stream_memory(&in, buf.data(), buf.size(), false);
  cx4_serialize(k.c, &in);
  EXPECT_EQ(k.c->budget, 0);
  // With the locks open the chip can choose a page and load it, so the run below goes through the
  // page index as well.
  k.c->ctl.lock[0] = k.c->ctl.lock[1] = 0;
  k.c->budget = 0;
  k.give(100000);  // runs without touching memory outside the chip
}

TEST(Cx4, ResetKeepsTheDataRomAndStatistics) {
  Chip k;
  cx4_synthesize_data_rom(k.c);
  k.wr(0x7F4F, 0);
  k.wr(0x6000, 1);
  // Set by hand, so that the zero after the reset is known to come from the reset.
  k.c->stamp = 99;
  cx4_reset(k.c);
  EXPECT_EQ(k.c->dataRom[1], 0x800000u);
  EXPECT_EQ(cx4_data_rom_ready(k.c), 1);
  EXPECT_EQ(cx4_start_count(k.c), 1u);
  EXPECT_EQ(k.c->dataRam[0], 0);
  EXPECT_EQ(k.c->stamp, 0u);
  EXPECT_EQ(k.c->ctl.halted, 1);
  // Moves the stamp straight to the given time, so the next run does not count everything since 0
  // as elapsed.
  cx4_rebase_clock(k.c, 12345);
  EXPECT_EQ(k.c->stamp, 12345u);
}

}  // namespace
