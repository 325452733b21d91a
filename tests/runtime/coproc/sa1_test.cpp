// The SA-1 on its own: both processors' buses and register windows, the
// ROM blocks, BW-RAM protection and bitmap view, the timer against a
// one-tick reference, stepping, interrupts, PC hooks and the save state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "runtime/coproc/sa1/sa1.h"
#include "tests/runtime/coproc/sa1_chip.h"

namespace {

using namespace sa1_test;

// Null is a legal chip for each call made here: the read hands back the caller's open-bus byte
// (0x33 in, 0x33 out), the map gives null, the two queries give 0, and the last four calls pass
// simply by returning.
TEST(Sa1, CreateAndNullObject) {
  Chip c;
  ASSERT_NE(c.s, nullptr);
  EXPECT_EQ(sa1_read(nullptr, 0, 0x2300, 0x33), 0x33);
  EXPECT_EQ(sa1_map(nullptr, 0, 0x8000), nullptr);
  EXPECT_EQ(sa1_cpu_irq_pending(nullptr), 0);
  EXPECT_EQ(sa1_clock(nullptr), 0u);
  sa1_run(nullptr, 100);
  sa1_write(nullptr, 0, 0x2200, 0);
  sa1_reset(nullptr);
  sa1_destroy(nullptr);
  // Reset values.
  EXPECT_EQ(c.s->reg[SA1_R_RESET], 1);
  // The protected area is 256 << exponent bytes, so a reset value of 15 gives 8,388,608 bytes.
  // That is more than the whole 256 KiB of BW-RAM, which therefore starts write-protected until
  // one side sets its enable.
  EXPECT_EQ(c.s->reg[SA1_R_BW_PROTECT], 15);
  EXPECT_EQ(c.s->reg[SA1_R_BS_LENGTH], 16);
  for (int i = 0; i < 4; i++) EXPECT_EQ(c.s->reg[SA1_R_BLOCK_BANK + i], i);
  EXPECT_EQ(c.s->last, 0xFF);
  EXPECT_EQ(c.s->cpu->brk_report, 0);
}

// Each row reads one register from one side after its own setup. Flags that have no simple
// trigger, and the H and V counters, are poked straight into the chip, so a row tests the read
// path and does not depend on the units that would normally set them.
TEST(Sa1, RegisterReads) {
  struct Case {
    const char* name;
    bool sa1_side;
    uint16_t address;
    std::function<void(Chip&)> setup;
    uint8_t expect;
  } cases[] = {
      {"$2300 after reset", false, 0x2300, [](Chip&) {}, 0x00},
      {"$2300 flags and message", false, 0x2300,
       [](Chip& c) {
         c.sa1_w(0x2209, 0xD7);  // IRQ, IRQ vector select, NMI vector select, message 7
         // The conversion flag supplies bit 5 of $2300. The 0xD7 written to $2209 gives bits 7, 6
         // and 4 and message 7, so the byte read is 0xD7 | 0x20 = 0xF7.
         c.s->reg[SA1_R_CC_IRQ_FLAG] = 1;
       },
       0xF7},
      {"$2301 flags and message", true, 0x2301,
       [](Chip& c) {
         c.cpu_w(0x2200, 0xB9);  // SA-1 IRQ and NMI, message 9 (bit 5: stays in reset)
         // The timer and DMA flags read back as bits 6 and 5. With the IRQ, the NMI and message 9
         // that makes 0x80 | 0x40 | 0x20 | 0x10 | 0x09 = 0xF9. Bit 5 of the $2200 write is the
         // reset control and shares nothing with bit 5 here.
         c.s->reg[SA1_R_TIMER_IRQ_FLAG] = 1;
         c.s->reg[SA1_R_DMA_IRQ_FLAG] = 1;
       },
       0xF9},
      {"$2302 latches H >> 2", true, 0x2302, [](Chip& c) { c.s->h = 1000; c.s->v = 0x105; }, 250},
      {"$2303 latched H high", true, 0x2303,
       [](Chip& c) { c.s->h = 2044; c.sa1_r(0x2302); c.s->h = 0; }, 0x01},
      {"$2304 latched V", true, 0x2304, [](Chip& c) { c.s->v = 0x105; c.sa1_r(0x2302); c.s->v = 0; }, 0x05},
      {"$2305 latched V high", true, 0x2305, [](Chip& c) { c.s->v = 0x105; c.sa1_r(0x2302); }, 0x01},
      {"$2304 before a latch", true, 0x2304, [](Chip& c) { c.s->v = 0x105; }, 0x00},
      {"$2306 result 0", true, 0x2306, [](Chip& c) { c.s->reg[SA1_R_RESULT] = 0x11; }, 0x11},
      {"$230A result 4", true, 0x230A, [](Chip& c) { c.s->reg[SA1_R_RESULT + 4] = 0x55; }, 0x55},
      {"$230B overflow", true, 0x230B, [](Chip& c) { c.s->reg[SA1_R_OVERFLOW] = 1; }, 0x80},
      {"$230B clear", true, 0x230B, [](Chip&) {}, 0x00},
      {"S-CPU unlisted $2301", false, 0x2301, [](Chip&) {}, 0x5A},
      {"S-CPU unlisted $2200", false, 0x2200, [](Chip&) {}, 0x5A},
      {"S-CPU unlisted $23FF", false, 0x23FF, [](Chip&) {}, 0x5A},
      {"SA-1 unlisted $2300", true, 0x2300, [](Chip&) {}, 0xFF},
      {"SA-1 unlisted $2210", true, 0x2210, [](Chip&) {}, 0xFF},
      {"SA-1 unlisted $23FF", true, 0x23FF, [](Chip&) {}, 0xFF},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A fresh chip per row keeps one row's latched counters and last data byte out of the next.
    Chip c;
    k.setup(c);
    // Unlisted addresses differ by side. The S-CPU gets back the open-bus byte that cpu_r passes
    // in (0x5A by default), while the SA-1 gets the chip's own last data byte, still 0xFF from
    // reset in those rows.
    EXPECT_EQ(k.sa1_side ? c.sa1_r(k.address) : c.cpu_r(k.address), k.expect);
  }
}

// Each write changes exactly the listed bytes of the register block.
TEST(Sa1, RegisterWritesChangeTheirFields) {
  // One byte expected in the register block after the write, by its offset in reg. A row may list
  // a byte that already holds that value, as $2200 = 0xD4 does for offset 0x02, which is 0 before
  // and after.
  struct Change {
    unsigned offset;
    uint8_t value;
  };
  // The rows fix which processor owns a register as well as its layout: a write from the wrong
  // side has an empty change list and must leave the block as it was. $2231 to $2237 are the ones
  // tried from both sides or from the S-CPU among the auxiliary registers, while $2230, $2238,
  // $2240, $2250 and $2258 are refused to it.
  struct Case {
    const char* name;
    bool sa1_side;
    uint16_t address;
    uint8_t value;
    std::vector<Change> changes;
    std::function<void(Chip&)> setup;
  } cases[] = {
      {"$2200", false, 0x2200, 0xD4, {{0x00, 1}, {0x01, 1}, {0x02, 0}, {0x03, 1}, {0x04, 4}, {0x72, 1}, {0x75, 1}}, {}},
      {"$2200 keeps reset", false, 0x2200, 0x23, {{0x04, 3}}, {}},
      {"$2201", false, 0x2201, 0xA0, {{0x05, 1}, {0x06, 1}}, {}},
      {"$2201 other bits", false, 0x2201, 0x5F, {}, {}},
      {"$2202", false, 0x2202, 0xA0, {{0x70, 0}, {0x71, 0}},
       [](Chip& c) { c.s->reg[0x70] = c.s->reg[0x71] = 1; }},
      {"$2203", false, 0x2203, 0x34, {{0x08, 0x34}}, {}},
      {"$2204", false, 0x2204, 0x12, {{0x09, 0x12}}, {}},
      {"$2205", false, 0x2205, 0x56, {{0x0A, 0x56}}, {}},
      {"$2206", false, 0x2206, 0x78, {{0x0B, 0x78}}, {}},
      {"$2207", false, 0x2207, 0x9A, {{0x0C, 0x9A}}, {}},
      {"$2208", false, 0x2208, 0xBC, {{0x0D, 0xBC}}, {}},
      {"$2220", false, 0x2220, 0x85, {{0x22, 1}, {0x26, 5}}, {}},
      {"$2221", false, 0x2221, 0x8E, {{0x23, 1}, {0x27, 6}}, {}},
      {"$2222", false, 0x2222, 0x07, {{0x28, 7}}, {}},
      {"$2223", false, 0x2223, 0x80, {{0x25, 1}, {0x29, 0}}, {}},
      {"$2224", false, 0x2224, 0xFF, {{0x2A, 0x1F}}, {}},
      {"$2226", false, 0x2226, 0x80, {{0x2D, 1}}, {}},
      {"$2228", false, 0x2228, 0xF3, {{0x2F, 3}}, {}},
      {"$2229", false, 0x2229, 0x5A, {{0x30, 0x5A}}, {}},
      {"S-CPU $2209 is the SA-1's", false, 0x2209, 0xFF, {}, {}},
      {"$2209", true, 0x2209, 0xD5, {{0x11, 5}, {0x10, 1}, {0x0F, 1}, {0x0E, 1}, {0x70, 1}}, {}},
      {"$2209 without IRQ", true, 0x2209, 0x25, {{0x11, 5}}, {}},
      {"$220A", true, 0x220A, 0xF0, {{0x12, 1}, {0x13, 1}, {0x14, 1}, {0x15, 1}}, {}},
      {"$220B", true, 0x220B, 0xF0, {{0x72, 0}, {0x73, 0}, {0x74, 0}, {0x75, 0}},
       [](Chip& c) { std::memset(&c.s->reg[0x70], 1, 6); }},
      {"$220C", true, 0x220C, 0x11, {{0x16, 0x11}}, {}},
      {"$220D", true, 0x220D, 0x22, {{0x17, 0x22}}, {}},
      {"$220E", true, 0x220E, 0x33, {{0x18, 0x33}}, {}},
      {"$220F", true, 0x220F, 0x44, {{0x19, 0x44}}, {}},
      {"$2210", true, 0x2210, 0x83, {{0x1A, 1}, {0x1B, 1}, {0x1C, 1}}, {}},
      {"$2211", true, 0x2211, 0x00, {}, {}},
      {"$2212", true, 0x2212, 0x12, {{0x1E, 0x12}}, {}},
      {"$2213", true, 0x2213, 0x01, {{0x1F, 0x01}}, {}},
      {"$2214", true, 0x2214, 0x34, {{0x20, 0x34}}, {}},
      {"$2215", true, 0x2215, 0x01, {{0x21, 0x01}}, {}},
      {"$2225", true, 0x2225, 0xFF, {{0x2B, 1}, {0x2C, 0x7F}}, {}},
      {"$2227", true, 0x2227, 0x80, {{0x2E, 1}}, {}},
      {"$222A", true, 0x222A, 0x3C, {{0x31, 0x3C}}, {}},
      {"SA-1 $2200 is the S-CPU's", true, 0x2200, 0x00, {}, {}},
      // The auxiliary units' registers (with DMA off, nothing starts).
      {"$2230", true, 0x2230, 0x77, {{0x33, 1}, {0x34, 1}, {0x35, 1}, {0x36, 1}, {0x37, 3}}, {}},
      {"$2230 enable", true, 0x2230, 0x80, {{0x32, 1}}, {}},
      {"$2231 clamps", true, 0x2231, 0x9F, {{0x38, 1}, {0x39, 5}, {0x3A, 2}}, {}},
      {"$2231 width 5, 8 bpp", true, 0x2231, 0x14, {{0x39, 5}}, {}},
      {"$2231 from the S-CPU", false, 0x2231, 0x09, {{0x39, 2}, {0x3A, 1}}, {}},
      {"$2232", false, 0x2232, 0x12, {{0x3C, 0x12}}, {}},
      {"$2233", true, 0x2233, 0x34, {{0x3D, 0x34}}, {}},
      {"$2234 clears the top byte", false, 0x2234, 0x56, {{0x3E, 0x56}, {0x3F, 0}},
       [](Chip& c) { c.s->reg[0x3F] = 0xAA; }},
      {"$2235", false, 0x2235, 0x78, {{0x40, 0x78}}, {}},
      {"$2236", false, 0x2236, 0x9A, {{0x41, 0x9A}}, {}},
      {"$2237 clears the top byte", true, 0x2237, 0xBC, {{0x42, 0xBC}, {0x43, 0}},
       [](Chip& c) { c.s->reg[0x43] = 0xAA; }},
      {"$2238", true, 0x2238, 0xDE, {{0x44, 0xDE}}, {}},
      {"$2239", true, 0x2239, 0xF0, {{0x45, 0xF0}}, {}},
      {"$223F", true, 0x223F, 0xFF, {{0x46, 1}}, {}},
      {"$2240", true, 0x2240, 0x11, {{0x47, 0x11}}, {}},
      {"$224F", true, 0x224F, 0x22, {{0x56, 0x22}}, {}},
      {"$2250 divide", true, 0x2250, 0x01, {{0x58, 1}}, {}},
      {"$2250 sum clears result and overflow", true, 0x2250, 0x03, {{0x57, 1}, {0x58, 1}, {0x60, 0}, {0x64, 0}, {0x68, 0}},
       [](Chip& c) { c.s->reg[0x60] = c.s->reg[0x64] = c.s->reg[0x68] = 1; }},
      {"$2250 without bit 1 keeps the result", true, 0x2250, 0x00, {}, [](Chip& c) { c.s->reg[0x60] = 7; }},
      {"$2251", true, 0x2251, 0x33, {{0x5A, 0x33}}, {}},
      {"$2252", true, 0x2252, 0x44, {{0x5B, 0x44}}, {}},
      {"$2253", true, 0x2253, 0x55, {{0x5C, 0x55}}, {}},
      {"$2258 auto", true, 0x2258, 0x83, {{0x69, 1}, {0x6A, 3}}, {}},
      {"$2258 fixed advances", true, 0x2258, 0x05, {{0x6A, 5}, {0x6B, 5}}, {}},
      {"$2258 length 0 is 16", true, 0x2258, 0x80, {{0x69, 1}, {0x6A, 16}}, [](Chip& c) { c.s->reg[0x6A] = 3; }},
      {"$2259", true, 0x2259, 0x66, {{0x6C, 0x66}}, {}},
      {"$225A", true, 0x225A, 0x77, {{0x6D, 0x77}}, {}},
      {"$225B resets the offset", true, 0x225B, 0x88, {{0x6E, 0x88}, {0x6B, 0}},
       [](Chip& c) { c.s->reg[0x6B] = 3; }},
      {"S-CPU $2230 is the SA-1's", false, 0x2230, 0xFF, {}, {}},
      {"S-CPU $2238 is the SA-1's", false, 0x2238, 0xFF, {}, {}},
      {"S-CPU $2240 is the SA-1's", false, 0x2240, 0xFF, {}, {}},
      {"S-CPU $2250 is the SA-1's", false, 0x2250, 0xFF, {}, {}},
      {"S-CPU $2258 is the SA-1's", false, 0x2258, 0x01, {}, {}},
      {"SA-1 $223A unlisted", true, 0x223A, 0xFF, {}, {}},
      {"SA-1 $2255 unlisted", true, 0x2255, 0xFF, {}, {}},
      {"SA-1 $225C unlisted", true, 0x225C, 0xFF, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Chip c;
    // Setup has to run before the snapshot below, so that the bytes it pokes count as the starting
    // state and not as changes made by the write. Rows with an empty setup hold an empty
    // std::function, which tests false and must not be called.
    if (k.setup) k.setup(c);
    uint8_t expect[SA1_REG_SIZE];
    std::memcpy(expect, c.s->reg, sizeof expect);
    for (const Change& ch : k.changes) expect[ch.offset] = ch.value;
    if (k.sa1_side) c.sa1_w(k.address, k.value);
    else c.cpu_w(k.address, k.value);
    // The whole block is compared, not just the listed offsets, so a write that spills into a
    // neighbouring field fails too, and the message names the offset.
    for (unsigned i = 0; i < SA1_REG_SIZE; i++) EXPECT_EQ(c.s->reg[i], expect[i]) << "offset " << i;
  }
}

// The write itself clears the counters, whatever its value. They live outside the register block,
// which is why the $2211 row of the table above lists no change.
TEST(Sa1, TimerResetWrite) {
  Chip c;
  c.s->h = 500;
  c.s->v = 100;
  c.sa1_w(0x2211, 0);
  EXPECT_EQ(c.s->h, 0u);
  EXPECT_EQ(c.s->v, 0u);
}

// Bit 4 of $2209 replaces the vector at $FFEA with $220C/$220D, and bit 6 the one at $FFEE with
// $220E/$220F. The neighbours $FFE9, $FFEC and $FFED and the vector at $FFFA keep the ROM's bytes.
// Banks $00 and $80 are affected, bank $01 is not.
TEST(Sa1, CpuVectorOverride) {
  struct Case {
    uint8_t select;  // $2209
    uint16_t address;
    bool overridden;
  } cases[] = {
      {0x10, 0xFFEA, true}, {0x10, 0xFFEB, true}, {0x10, 0xFFEC, false}, {0x10, 0xFFEE, false},
      {0x40, 0xFFEE, true}, {0x40, 0xFFEF, true}, {0x40, 0xFFEA, false}, {0x40, 0xFFED, false},
      {0x00, 0xFFEA, false}, {0x00, 0xFFEE, false}, {0x50, 0xFFFA, false}, {0x50, 0xFFE9, false},
  };
  for (const Case& k : cases) {
    for (uint8_t bank : {0x00, 0x80, 0x01}) {
      SCOPED_TRACE(testing::Message() << std::hex << int(k.select) << " " << int(bank) << ":" << k.address);
      Chip c;
      c.sa1_w(0x220C, 0x12);
      c.sa1_w(0x220D, 0x34);
      c.sa1_w(0x220E, 0x56);
      c.sa1_w(0x220F, 0x78);
      c.sa1_w(0x2209, k.select);
      const bool over = k.overridden && bank != 0x01;
      const uint8_t vec[4] = {0x12, 0x34, 0x56, 0x78};
      uint8_t* rom = sa1_map(c.s, bank, k.address);
      // The index picks the vector by address and the byte by its low bit: $FFEB gives 0 * 2 + 1,
      // the 0x34 of $220D, and $FFEE gives 1 * 2 + 0, the 0x56 of $220E. The ROM pointer is read
      // just when no override is expected, because it is null otherwise.
      const uint8_t want = over ? vec[(k.address >= 0xFFEE) * 2 + (k.address & 1)] : *rom;
      EXPECT_EQ(c.cpu_r(k.address, bank), want);
      EXPECT_EQ(c.sa1_r((uint32_t)bank << 16 | k.address), want);  // the SA-1 sees it too
      // An overridden byte comes from a register, so there is no ROM byte to point at. The null
      // tells a caller that uses host pointers to go through the read function.
      EXPECT_EQ(rom == nullptr, over);
    }
  }
}

// While an interrupt is being taken, its kind decides the value and the address decides only the
// byte. An NMI reads 0xB2 at $FFEA and also at $FFEE, $FFFA and $FFFE, and 0xA1 at the odd address
// after each; an IRQ reads 0xD4 and 0xC3 at the same places.
TEST(Sa1, Sa1VectorsWhileTakingAnInterrupt) {
  for (uint8_t kind : {SA1_INT_NMI, SA1_INT_IRQ}) {
    for (uint16_t a : {0xFFEA, 0xFFEB, 0xFFEE, 0xFFEF, 0xFFFA, 0xFFFB, 0xFFFE, 0xFFFF, 0xFFEC, 0xFFFC}) {
      SCOPED_TRACE(testing::Message() << int(kind) << " " << std::hex << a);
      Chip c;
      c.vectors(0xA1B2, 0xC3D4);
      // This is read before the kind is set, so it is the ROM's own byte. It can also stand for
      // bank $80 below: with 1 MiB of ROM, block 2 wraps round to block 0, so both banks reach the
      // same byte.
      const uint8_t rom = c.sa1_r(a);
      c.s->interruptKind = kind;
      const bool vector = a != 0xFFEC && a != 0xFFFC;
      const uint16_t v = kind == SA1_INT_NMI ? 0xA1B2 : 0xC3D4;
      EXPECT_EQ(c.sa1_r(a), vector ? (uint8_t)(a & 1 ? v >> 8 : v) : rom);
      EXPECT_EQ(c.sa1_r(0x800000u | a), rom);  // bank $00 only
    }
  }
}

TEST(Sa1, RomBlocks) {
  constexpr uint32_t kFour = 4 * kRom;
  struct Case {
    bool lorom_follows;
    uint8_t bank;
    uint16_t address;
    uint32_t offset;
  } cases[] = {
      {false, 0x00, 0x8000, 0x000000}, {false, 0x1F, 0xFFFF, 0x0FFFFF}, {false, 0x20, 0x8000, 0x100000},
      {false, 0x80, 0x8123, 0x200123}, {false, 0xA0, 0x8000, 0x300000}, {false, 0xBF, 0xFFFF, 0x3FFFFF},
      {false, 0xC0, 0x0000, 0x300000}, {false, 0xCF, 0xFFFF, 0x3FFFFF}, {false, 0xD0, 0x1234, 0x201234},
      {false, 0xF0, 0x0000, 0x000000},
      {true, 0x00, 0x8000, 0x300000}, {true, 0x20, 0x8000, 0x200000}, {true, 0x80, 0x8000, 0x100000},
      {true, 0xA0, 0x8001, 0x000001}, {true, 0xC0, 0x0000, 0x300000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.lorom_follows << " " << std::hex << int(k.bank) << ":" << k.address);
    Chip c(kFour);
    // The four block registers get 3, 2, 1 and 0, the reverse of their reset values, so a fixed
    // block and a selected one cannot be confused. With bit 7 clear $00:8000 stays at block 0
    // while $C0:0000 is at block 3 (0x300000); with bit 7 set $00:8000 moves to 0x300000 as well.
    for (int b = 0; b < 4; b++) c.cpu_w((uint16_t)(0x2220 + b), (uint8_t)((3 - b) | (k.lorom_follows ? 0x80 : 0)));
    EXPECT_EQ(c.cpu_r(k.address, k.bank), c.rom[k.offset]);
    EXPECT_EQ(c.sa1_r((uint32_t)k.bank << 16 | k.address), c.rom[k.offset]);
    // The ROM filler repeats every 256 bytes within a megabyte, so equal bytes could hide a wrong
    // offset. Comparing the pointer checks the offset exactly.
    EXPECT_EQ(sa1_map(c.s, k.bank, k.address), &c.rom[k.offset]);
  }
}

// The offset is block * 1 MiB plus the place in the block, then wrapped at the ROM size. For 3 MiB
// that is 0x302345 - 0x300000 = 0x2345; for 2 MiB it is 0x302345 & 0x1FFFFF = 0x102345. Masking
// with size - 1 would be wrong for the first.
TEST(Sa1, RomOffsetsWrapAtASizeThatIsNotAPowerOfTwo) {
  Chip c(3 * kRom);
  // $F0: block 3 at bank 3, offset $302345, past the end.
  EXPECT_EQ(sa1_map(c.s, 0xF0, 0x2345), &c.rom[0x2345]);
  EXPECT_EQ(c.cpu_r(0x2345, 0xF0), c.rom[0x2345]);
  EXPECT_EQ(sa1_map(c.s, 0xEF, 0xFFFF), &c.rom[0x2FFFFF]);
  Chip p(2 * kRom);  // a power of two masks
  EXPECT_EQ(sa1_map(p.s, 0xF0, 0x2345), &p.rom[0x102345]);
}

// A write lands if either enable is set, whichever processor writes, or if the byte lies beyond
// the protected 256 << exponent bytes. Exponent 3 protects 2,048 bytes: 0x7FF is refused and 0x800
// is written. The last row sets all bits but bit 7 in both enables and is still refused.
TEST(Sa1, BwramWriteProtection) {
  struct Case {
    const char* name;
    uint8_t cpu_enable, sa1_enable, exponent;
    uint32_t offset;
    bool writable;
  } cases[] = {
      {"exponent 15, no enable, first byte", 0, 0, 15, 0x00000, false},
      {"exponent 15, no enable, last byte", 0, 0, 15, 0x3FFFF, false},
      {"exponent 15, S-CPU enable", 0x80, 0, 15, 0x00000, true},
      {"exponent 15, S-CPU enable, last", 0x80, 0, 15, 0x3FFFF, true},
      {"exponent 15, SA-1 enable", 0, 0x80, 15, 0x20000, true},
      {"exponent 0, byte 0", 0, 0, 0, 0x00000, false},
      {"exponent 0, byte 255", 0, 0, 0, 0x000FF, false},
      {"exponent 0, byte 256", 0, 0, 0, 0x00100, true},
      {"exponent 0, last byte", 0, 0, 0, 0x3FFFF, true},
      {"exponent 3, byte 2047", 0, 0, 3, 0x007FF, false},
      {"exponent 3, byte 2048", 0, 0, 3, 0x00800, true},
      {"exponent 0, enable bit 7 only", 0x7F, 0x7F, 0, 0x000FF, false},
  };
  for (const Case& k : cases) {
    // The same byte is tried by three routes, because the rule belongs to the BW-RAM byte and not
    // to the way it is reached: the S-CPU's banks $40 up, the SA-1's banks $40 up, and the S-CPU's
    // 8 KiB window.
    for (int path = 0; path < 3; path++) {
      SCOPED_TRACE(testing::Message() << k.name << " path " << path);
      Chip c;
      c.cpu_w(0x2226, k.cpu_enable);
      c.sa1_w(0x2227, k.sa1_enable);
      c.cpu_w(0x2228, k.exponent);
      const uint8_t bank = (uint8_t)(k.offset >> 16);
      const uint16_t a = (uint16_t)k.offset;
      if (path == 0) c.cpu_w(a, 0xA5, (uint8_t)(0x40 + bank));
      if (path == 1) c.sa1_w((uint32_t)(0x40 + bank) << 16 | a, 0xA5);
      if (path == 2) {  // the S-CPU window, bank $1F at most 8 KiB pages
        // The window address is split into page and offset. For 0x3FFFF the page is 0x3FFFF >> 13
        // = 31 and the offset 0x1FFF, so the write goes to $7FFF.
        c.cpu_w(0x2224, (uint8_t)(k.offset >> 13));
        c.cpu_w((uint16_t)(0x6000 | (k.offset & 0x1FFF)), 0xA5);
      }
      EXPECT_EQ(c.bwram[k.offset], k.writable ? 0xA5 : 0x00);
    }
  }
}

TEST(Sa1, BwramWindows) {
  Chip c;
  // 13 * 8,192 is a multiple of 256, so without the page term each page would hold the same bytes
  // and a wrong window page would go unnoticed.
  for (uint32_t i = 0; i < kBwram; i++) c.bwram[i] = (uint8_t)(i * 13 + (i >> 13));
  c.cpu_w(0x2224, 5);
  c.sa1_w(0x2225, 9);
  // Each processor has its own page register for $6000-$7FFF. The S-CPU reads page 5 here and the
  // SA-1 reads page 9 below, at the same address.
  EXPECT_EQ(c.cpu_r(0x6123), c.bwram[5 * 8192 + 0x123]);
  EXPECT_EQ(c.cpu_r(0x7FFF, 0xBF), c.bwram[5 * 8192 + 0x1FFF]);
  EXPECT_EQ(c.cpu_r(0x4567, 0x43), c.bwram[0x34567]);
  EXPECT_EQ(c.sa1_r(0x006123), c.bwram[9 * 8192 + 0x123]);
  EXPECT_EQ(c.sa1_r(0x5F1234), c.bwram[(0x1F1234) & (kBwram - 1)]);  // wraps at the size
  EXPECT_EQ(c.cpu_r(0x0000, 0x50), 0x5A);  // not BW-RAM on the S-CPU side
}

// In the bitmap view one address is one pixel, the lowest bits of a byte being the first. Pixel p
// is in byte p / 4 at 2 bits and in byte p / 2 at 4 bits, so pixel 0x40 in the first mode and
// pixel 0x20 in the second both lie in byte 0x10.
TEST(Sa1, BitmapView) {
  Chip c;
  c.sa1_w(0x2227, 0x80);
  c.bwram[0x10] = 0xE4;  // 2 bpp pixels 0x40-0x43: 0, 1, 2, 3; 4 bpp pixels 0x20/0x21: 4, E
  c.s->reg[SA1_R_BITMAP_2BPP] = 1;
  for (int p = 0; p < 4; p++) EXPECT_EQ(c.sa1_r(0x600040u + p), p);
  // The value is cut to the pixel's width: 0xFE & 3 = 2 goes into bits 2-3, turning 0xE4 (11 10 01
  // 00) into 0xE8 (11 10 10 00). The other three pixels must survive, so the write has to read the
  // byte, change it and store it.
  c.sa1_w(0x600041, 0xFE);  // only pixel 1's bits: 1 -> 2
  EXPECT_EQ(c.bwram[0x10], 0xE8);
  c.s->reg[SA1_R_BITMAP_2BPP] = 0;
  EXPECT_EQ(c.sa1_r(0x600020), 0x8);
  EXPECT_EQ(c.sa1_r(0x600021), 0xE);
  c.sa1_w(0x600020, 0xF3);
  EXPECT_EQ(c.bwram[0x10], 0xE3);
  // Through the SA-1 window with its bitmap bit: pixel (bank x 8192) + offset.
  c.sa1_w(0x2225, 0x81);
  // Still at 4 bits, window page 1 starts at pixel 8,192, so $6010 is pixel 8,208, the low half of
  // byte 4,104. The high half is $6011, and writing 0x0A there turns 0x5C into 0xAC.
  c.bwram[(8192 + 0x10) >> 1] = 0x5C;
  EXPECT_EQ(c.sa1_r(0x006010), 0xC);
  EXPECT_EQ(c.sa1_r(0x006011), 0x5);
  c.sa1_w(0x006011, 0x0A);
  EXPECT_EQ(c.bwram[(8192 + 0x10) >> 1], 0xAC);
  // The byte's write protection holds for pixels.
  Chip p;
  p.s->reg[SA1_R_BITMAP_2BPP] = 1;
  p.sa1_w(0x600000, 3);
  EXPECT_EQ(p.bwram[0], 0);
}

TEST(Sa1, AbsentBwramReadsTheLastDataByte) {
  Chip c(kRom, 0);
  c.cpu_w(0x2226, 0x80);
  // This read leaves the ROM byte as the chip's last data byte. With no BW-RAM behind them, the
  // next two reads return that byte, not the 0x5A the caller offers as open bus. Any other access
  // put in between could change what they see.
  const uint8_t rom = c.cpu_r(0x8005);
  EXPECT_EQ(c.cpu_r(0x6000), rom);
  EXPECT_EQ(c.cpu_r(0x0000, 0x40), rom);
  c.cpu_w(0x6000, 0x99);  // dropped, but the last data byte
  EXPECT_EQ(c.cpu_r(0x6000), 0x99);
  EXPECT_EQ(c.sa1_r(0x400000), 0x99);
  EXPECT_EQ(c.sa1_r(0x600000), 0x99);
  EXPECT_EQ(sa1_map(c.s, 0x00, 0x6000), nullptr);
  EXPECT_EQ(sa1_map(c.s, 0x40, 0x0000), nullptr);
}

TEST(Sa1, HostPointers) {
  Chip c;
  c.cpu_w(0x2224, 3);
  // With both selects on, $FFEA and $FFEF have no host pointer, while $FFEC beside them still
  // points into ROM. Registers, the gap at $2FFF and the SA-1's bitmap bank $60 give null too.
  c.sa1_w(0x2209, 0x50);  // both vector selects
  struct Case {
    uint8_t bank;
    uint16_t address;
    const uint8_t* expect;
  } cases[] = {
      {0x00, 0x2200, nullptr},          {0x00, 0x2300, nullptr},           {0x80, 0x23FF, nullptr},
      {0x00, 0x3000, &c.s->iram[0]},    {0x3F, 0x37FF, &c.s->iram[0x7FF]}, {0x00, 0x2FFF, nullptr},
      {0x00, 0x6000, &c.bwram[0x6000]}, {0x42, 0x0010, &c.bwram[0x20010]}, {0x00, 0x8000, &c.rom[0]},
      {0x00, 0xFFEA, nullptr},          {0x80, 0xFFEF, nullptr},           {0x00, 0xFFEC, &c.rom[0x7FEC]},
      {0x00, 0x1000, nullptr},          {0x50, 0x0000, nullptr},           {0x60, 0x0000, nullptr},
      {0xC0, 0x0001, &c.rom[1]},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(k.bank) << ":" << k.address);
    EXPECT_EQ(sa1_map(c.s, k.bank, k.address), k.expect);
  }
}

// Each enable bit opens one 256-byte page of I-RAM: 0x02 in $2229 opens $3100-$31FF to the S-CPU.
// The SA-1 has a separate mask in $222A and sees the same I-RAM at $0000 and at $3000, so its
// write to $0200 reads back at $3200.
TEST(Sa1, IramWriteEnables) {
  Chip c;
  c.cpu_w(0x3000, 1);
  EXPECT_EQ(c.s->iram[0], 0);
  c.cpu_w(0x2229, 0x02);  // page 1 only
  c.cpu_w(0x3000, 1);
  c.cpu_w(0x3100, 2);
  EXPECT_EQ(c.s->iram[0], 0);
  EXPECT_EQ(c.s->iram[0x100], 2);
  c.sa1_w(0x000200, 3);  // the SA-1's own enables
  EXPECT_EQ(c.s->iram[0x200], 0);
  c.sa1_w(0x222A, 0x04);
  c.sa1_w(0x000200, 3);
  EXPECT_EQ(c.s->iram[0x200], 3);
  EXPECT_EQ(c.sa1_r(0x003200), 3);
}

// ---- the timer ----

struct TimerState {
  // The state of the reference timer. H counts clocks, but its compare value is in units of 4
  // clocks, so h_cmp = 100 means H = 400. V and v_cmp are both in lines.
  bool linear, h_en, v_en;
  uint16_t h_cmp, v_cmp;
  uint32_t h;
  uint16_t v;
};

// One tick at a time, as the hardware counts.
bool reference_ticks(TimerState& t, uint64_t n) {
  const uint32_t line = t.linear ? 2048 : 1364, frame = t.linear ? 512 : 262;
  bool flag = false;
  for (uint64_t i = 0; i < n; i++) {
    // The counter moves before it is compared, so n ticks test the n positions after the start and
    // never the start itself. A timer standing on its compare point has to come round again to
    // fire. An H left beyond the line by a mode switch goes to 0 on its first tick.
    if (++t.h >= line) {
      t.h = 0;
      t.v = (uint16_t)(t.v + 1u >= frame ? 0 : t.v + 1);
    }
    // The bound on v_cmp matters when V starts beyond the frame, which it keeps until its line
    // ends. With V and v_cmp both at 300 in the 262-line mode, a plain comparison would match on a
    // line that does not count.
    const bool v_match = t.v_cmp < frame && t.v == t.v_cmp;
    if (t.h_en && t.h == t.h_cmp * 4u && (!t.v_en || v_match)) flag = true;
    if (!t.h_en && t.v_en && t.h == 0 && v_match) flag = true;
  }
  return flag;
}

// Sets a chip up with the same state, advances it in a single call and reports whether the timer
// flag was raised. The counters are set after the registers, directly, since no register write can
// put them at a chosen value.
bool closed_form(const TimerState& t, uint64_t n, uint32_t* h, uint16_t* v) {
  Chip c(0x8000, 0);
  c.sa1_w(0x2210, (uint8_t)((t.linear ? 0x80 : 0) | (t.v_en ? 2 : 0) | (t.h_en ? 1 : 0)));
  c.sa1_w(0x2212, (uint8_t)t.h_cmp);
  c.sa1_w(0x2213, (uint8_t)(t.h_cmp >> 8));
  c.sa1_w(0x2214, (uint8_t)t.v_cmp);
  c.sa1_w(0x2215, (uint8_t)(t.v_cmp >> 8));
  c.s->h = t.h;
  c.s->v = t.v;
  sa1_timer_advance(c.s, n);
  *h = c.s->h;
  *v = c.s->v;
  return c.s->reg[SA1_R_TIMER_IRQ_FLAG] != 0;
}

TEST(Sa1, TimerClosedFormEqualsTicks) {
  // The fixed seed gives the same 10,000 cases each run. They depend on the order of the draws, so
  // adding, removing or moving a pick changes the cases after it.
  std::mt19937_64 rng(168);
  auto pick = [&](uint64_t n) { return rng() % n; };
  for (int i = 0; i < 10000; i++) {
    TimerState t{};
    t.linear = pick(2);
    t.h_en = pick(3) != 0;
    t.v_en = pick(3) != 0;
    const uint32_t line = t.linear ? 2048 : 1364, frame = t.linear ? 512 : 262;
    // Compare points mostly inside the line and frame, some beyond.
    t.h_cmp = (uint16_t)(pick(8) ? pick(line / 4) : pick(700));
    t.v_cmp = (uint16_t)(pick(8) ? pick(frame) : frame + pick(300));
    // Counters as a mode switch can leave them: H beyond the line, V beyond the frame.
    t.h = (uint32_t)(pick(8) ? pick(line) : pick(2048));
    t.v = (uint16_t)(pick(8) ? pick(frame) : pick(512));
    // One case in four is moved to 0, 1 or 2 clocks before the compare point, where an off-by-one
    // in the closed form would show. The test for at least 2 keeps the unsigned subtraction from
    // wrapping when the compare value is 0.
    if (pick(4) == 0 && t.h_cmp * 4u >= 2) t.h = t.h_cmp * 4u - (uint32_t)pick(3);  // near the compare point
    // Advances from 1 clock up: most short, every 500th up to 10^7.
    uint64_t n = i % 500 == 0 ? 1 + pick(10000000) : 1 + (uint64_t)std::exp(std::log(1e5) * (double)pick(1000) / 1000.0);
    // The two extremes are forced, so they are covered whatever the generator gives. The random
    // lengths are spread evenly on a logarithmic scale, from 2 to just under 100,000 clocks.
    if (i == 0) n = 10000000;
    if (i == 1) n = 1;
    SCOPED_TRACE(testing::Message() << "case " << i << " linear " << t.linear << " h_en " << t.h_en << " v_en "
                                    << t.v_en << " hc " << t.h_cmp << " vc " << t.v_cmp << " h " << t.h << " v "
                                    << t.v << " n " << n);
    uint32_t h;
    uint16_t v;
    const bool flag = closed_form(t, n, &h, &v);
    TimerState r = t;
    const bool want = reference_ticks(r, n);
    ASSERT_EQ(flag, want);
    ASSERT_EQ(h, r.h);
    ASSERT_EQ(v, r.v);
  }
}

TEST(Sa1, TimerEdgeCases) {
  // Worked by hand: 10,000 clocks are 7 lines of 1,364 plus 452, so the first row ends at V 7, H
  // 452, having passed its point (V 5, H 400) at clock 7,220. The 3,000,000-clock rows cover more
  // than eight frames of 357,368 clocks, so a compare point that could match would have done so.
  struct Case {
    const char* name;
    TimerState t;
    uint64_t n;
  } cases[] = {
      {"10,000 clocks in one call", {false, true, true, 100, 5, 0, 0}, 10000},
      {"V compare at the frame height never fires", {false, false, true, 0, 262, 0, 0}, 3000000},
      {"V compare above the frame height, H+V", {false, true, true, 10, 300, 0, 0}, 3000000},
      {"H beyond the line after a mode switch", {false, true, false, 0, 0, 2000, 7}, 1},
      {"H compare beyond the line never fires", {false, true, false, 400, 0, 0, 0}, 3000000},
      {"V-only at line start", {true, false, true, 0, 3, 2047, 2}, 1},
      {"H-only exact distance", {false, true, false, 10, 0, 0, 0}, 40},
      {"H-only one short", {false, true, false, 10, 0, 0, 0}, 39},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    uint32_t h;
    uint16_t v;
    const bool flag = closed_form(k.t, k.n, &h, &v);
    TimerState r = k.t;
    EXPECT_EQ(flag, reference_ticks(r, k.n));
    EXPECT_EQ(h, r.h);
    EXPECT_EQ(v, r.v);
  }
}

// ---- stepping ----

TEST(Sa1, HeldInResetOnlyLetsTimePass) {
  // Time passes in steps of 2 clocks from the start value, so parity matters: from 0 a target of
  // 1,001 ends at 1,002, and from 1 a target of 1,002 ends at 1,003. A target at or before the
  // start leaves the clock alone.
  for (uint64_t start : {0ull, 1ull, 7ull}) {
    for (uint64_t target : {0ull, 1ull, 2ull, 1001ull, 1002ull, 1000000ull, 10000000001ull}) {
      SCOPED_TRACE(testing::Message() << start << " -> " << target);
      Chip c;
      c.sa1_w(0x2210, 0x01);  // H compare at 0: fires at every line start
      sa1_rebase_clock(c.s, start);
      const uint16_t pc = c.s->cpu->pc;
      sa1_run(c.s, target);
      // Where 2-clock passes end: the first pass at or past the target.
      const uint64_t clock = sa1_clock(c.s);
      if (target <= start) {
        EXPECT_EQ(clock, start);
      } else {
        EXPECT_GE(clock, target);
        EXPECT_LT(clock - target, 2u);
        EXPECT_EQ((clock - start) % 2, 0u);
      }
      const uint64_t want = clock;
      EXPECT_EQ(sa1_step_count(c.s), 0u);
      TimerState r{false, true, false, 0, 0, 0, 0};
      // The slow reference cannot follow ten billion clocks, so it is capped at 3,000. That is
      // enough for the flag, which stays set once raised: H returns to 0 after 1,364 clocks. The
      // counters are compared just for runs below the cap.
      EXPECT_EQ(c.s->reg[SA1_R_TIMER_IRQ_FLAG] != 0, reference_ticks(r, std::min<uint64_t>(want - start, 3000)));
      if (want - start < 3000) {
        EXPECT_EQ(c.s->h, r.h);
        EXPECT_EQ(c.s->v, r.v);
      }
      EXPECT_EQ(c.s->cpu->pc, pc);  // never ran
    }
  }
}

TEST(Sa1, WaitBitHoldsTheCpu) {
  Chip c;
  c.start_in_rom({0xEA, 0x80, 0xFD});  // NOP; BRA -3
  c.cpu_w(0x2200, 0x40);
  c.run_for(1000);
  EXPECT_EQ(sa1_step_count(c.s), 0u);
  c.cpu_w(0x2200, 0x00);
  c.run_for(1000);
  EXPECT_GT(sa1_step_count(c.s), 0u);
}

TEST(Sa1, ReleaseStartsAtTheVectorAndIramWritesNeedTheirEnable) {
  Chip c;
  c.start_in_rom({
      0xA9, 0x42, 0x8D, 0x00, 0x30,  // LDA #$42; STA $3000 (dropped)
      0xA9, 0xFF, 0x8D, 0x2A, 0x22,  // LDA #$FF; STA $222A
      0xA9, 0x43, 0x8D, 0x01, 0x30,  // LDA #$43; STA $3001
      0xDB,                          // STP
  });
  // The write to $2200 that releases the chip loads the PC from the vector at once, before any
  // time runs. The vector registers therefore have to be written before it, as start does.
  EXPECT_EQ(c.s->cpu->pc, 0x8000);
  c.run_for(400);
  EXPECT_EQ(c.s->iram[0], 0x00);
  EXPECT_EQ(c.s->iram[1], 0x43);
  EXPECT_TRUE(c.s->cpu->stopped);
  // The release cleared the SA-1's I-RAM enables.
  c.cpu_w(0x2200, 0x20);
  // The new start needs the reset bit to go from 1 to 0, hence the pair of writes. The program had
  // set the I-RAM mask to 0xFF and ended on STP, so the zero mask and the cleared stop below are
  // the work of this release.
  c.cpu_w(0x2200, 0x00);
  EXPECT_EQ(c.s->reg[SA1_R_SA1_IRAM_WE], 0);
  EXPECT_FALSE(c.s->cpu->stopped);
  EXPECT_EQ(c.s->last, 0x00);  // the value written, not the vector read by the release
}

TEST(Sa1, BwramLoadCostsTwoClocksMoreThanIram) {
  Chip c;
  c.start_in_iram({0xAD, 0x00, 0x31, 0xAD, 0x00, 0x60, 0xAF, 0x00, 0x00, 0x40, 0xDB});
  // Each step runs one LDA, and the three are initialised from left to right, in program order.
  // The code sits in I-RAM, so its fetches add no ROM waits and the difference is down to the data
  // address and the length of the instruction.
  const uint64_t iram = c.step(), window = c.step(), bank40 = c.step();
  EXPECT_EQ(window, iram + 2);
  EXPECT_EQ(bank40, iram + 2 + 2);  // LDA long: one more operand byte, one wait cycle
}

TEST(Sa1, RomReadWaitsOnlyWhileTheCpuIsOnRom) {
  struct Case {
    uint32_t cpu_address;
    uint64_t extra;
  } cases[] = {{0x000000, 0}, {0x7E1234, 0}, {0x008000, 2}, {0x80FFFF, 2}, {0xC00000, 2}, {0x406000, 0}, {0x007FFF, 0}};
  uint64_t base = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.cpu_address);
    Chip c;
    c.start_in_iram({0xAD, 0x00, 0x81, 0xDB});  // LDA $8100 from I-RAM
    sa1_set_cpu_address(c.s, k.cpu_address);
    const uint64_t clocks = c.step();
    // The first row sets the base for the rest, so it must stay a row without a wait. The code
    // runs from I-RAM, which leaves one ROM access per step, the LDA's data byte, and it costs 2
    // clocks more while the S-CPU's address is in ROM.
    if (!base) base = clocks;
    EXPECT_EQ(clocks, base + k.extra);
  }
}

// ---- interrupts ----

// The SA-1 side of the interrupt tests: enables its I-RAM and the listed
// interrupts, then loops; the handlers count in I-RAM $3100 (IRQ) and
// $3101 (NMI).
std::vector<uint8_t> handler_program(uint8_t enables, uint8_t nmi_clear, bool cli) {
  // Builds the I-RAM image with its parts at fixed offsets: the main loop at 0x00, the IRQ handler
  // at 0x20, the NMI handler at 0x40. The main part is 13 bytes long and the NOP padding fills the
  // gaps; a part that outgrew its slot would be cut by resize and move what follows. The callers'
  // vectors, $3040 and $3020, rely on this.
  std::vector<uint8_t> p = {
      0xA9, 0xFF, 0x8D, 0x2A, 0x22,     // $3000: LDA #$FF; STA $222A
      0xA9, enables, 0x8D, 0x0A, 0x22,  // LDA #enables; STA $220A
      cli ? (uint8_t)0x58 : (uint8_t)0x78,  // CLI or SEI
      0x80, 0xFE,                       // $300B: BRA $300B
  };
  p.resize(0x20, 0xEA);
  // $3020: IRQ handler.
  for (uint8_t b : {0xEE, 0x00, 0x31, 0xA9, 0x80, 0x8D, 0x0B, 0x22, 0x40}) p.push_back(b);
  p.resize(0x40, 0xEA);
  // $3040: NMI handler.
  for (uint8_t b : std::vector<uint8_t>{0xEE, 0x01, 0x31, 0xA9, nmi_clear, 0x8D, 0x0B, 0x22, 0x40}) p.push_back(b);
  return p;
}

TEST(Sa1, CpuRaisesTheSa1Irq) {
  Chip c;
  c.vectors(0x3040, 0x3020);
  c.start_in_iram(handler_program(0x80, 0x10, true));
  c.run_for(2000);
  EXPECT_EQ(c.s->iram[0x100], 0);
  c.cpu_w(0x2200, 0x80);
  c.run_for(2000);
  EXPECT_EQ(c.s->iram[0x100], 1);
  EXPECT_EQ(c.s->reg[SA1_R_SA1_IRQ_FLAG], 0);
  // The handler cleared the flag through $220B before its RTI, so a long further run must not
  // enter it again. With the flag left set the request would still stand.
  c.run_for(20000);
  EXPECT_EQ(c.s->iram[0x100], 1);
  c.cpu_w(0x2200, 0x80);
  c.run_for(2000);
  EXPECT_EQ(c.s->iram[0x100], 2);
}

TEST(Sa1, IrqWithoutItsEnableIsNotTaken) {
  Chip c;
  c.vectors(0x3040, 0x3020);
  c.start_in_iram(handler_program(0x00, 0x10, true));
  c.run_for(2000);
  c.cpu_w(0x2200, 0x80);
  c.run_for(5000);
  EXPECT_EQ(c.s->iram[0x100], 0);
  // A request withdrawn is not taken later.
  c.sa1_w(0x220B, 0x80);
  // The flag was cleared just before this enable. If the chip remembered the earlier raise
  // anywhere but in the flag, the IRQ would be taken now.
  c.sa1_w(0x220A, 0x80);
  c.run_for(5000);
  EXPECT_EQ(c.s->iram[0x100], 0);
}

TEST(Sa1, NmiEntersOncePerRaise) {
  Chip c;
  c.vectors(0x3040, 0x3020);
  c.start_in_iram(handler_program(0x90, 0x10, true));
  c.run_for(2000);
  c.cpu_w(0x2200, 0x10);
  c.run_for(5000);
  EXPECT_EQ(c.s->iram[0x101], 1);
  c.cpu_w(0x2200, 0x10);
  c.run_for(5000);
  EXPECT_EQ(c.s->iram[0x101], 2);
  EXPECT_EQ(c.s->iram[0x100], 0);
}

TEST(Sa1, NoIrqWhileNmiEnableAndFlagAreSet) {
  Chip c;
  c.vectors(0x3040, 0x3020);
  // Passing 0 as nmi_clear makes the handler write 0 to $220B, which clears nothing. The NMI is
  // still entered once, because it answers to a new raise and not to a set flag, but the flag and
  // its enable together hold back the IRQ that was raised with it.
  c.start_in_iram(handler_program(0x90, 0x00, true));  // the NMI handler leaves its flag set
  c.run_for(2000);
  c.cpu_w(0x2200, 0x90);  // NMI and IRQ together
  c.run_for(20000);
  EXPECT_EQ(c.s->iram[0x101], 1);
  EXPECT_EQ(c.s->iram[0x100], 0);
  c.sa1_w(0x220B, 0x10);  // the NMI flag cleared: the IRQ follows
  c.run_for(2000);
  EXPECT_EQ(c.s->iram[0x101], 1);
  EXPECT_EQ(c.s->iram[0x100], 1);
}

TEST(Sa1, WaiWithISetResumesWithoutTheIrq) {
  Chip c;
  c.vectors(0x3040, 0x3020);
  c.start_in_iram({0xA9, 0xFF, 0x8D, 0x2A, 0x22, 0xA9, 0x80, 0x8D, 0x0A, 0x22, 0x78,  // enables; SEI
                   0xCB,                                                                // WAI
                   0xA9, 0x01, 0x8D, 0x02, 0x31,                                        // LDA #1; STA $3102
                   0x80, 0xFE});
  c.run_for(2000);
  EXPECT_TRUE(c.s->cpu->waiting);
  EXPECT_EQ(c.s->iram[0x102], 0);
  c.cpu_w(0x2200, 0x80);
  c.run_for(2000);
  EXPECT_EQ(c.s->iram[0x102], 1);
  EXPECT_EQ(c.s->iram[0x100], 0);
}

TEST(Sa1, CpuIrqLine) {
  // $2201 has one enable per source: bit 7 for the IRQ the SA-1 raises through $2209, bit 5 for
  // character conversion. The last row enables the wrong one and must stay quiet. The same bits
  // written to $2202 withdraw the request.
  struct Case {
    uint8_t enable;  // $2201
    uint8_t raise;   // $2209
    bool pending;
  } cases[] = {{0x80, 0x80, true}, {0x00, 0x80, false}, {0x80, 0x00, false}, {0x20, 0x80, false}};
  for (const Case& k : cases) {
    Chip c;
    c.cpu_w(0x2201, k.enable);
    c.sa1_w(0x2209, k.raise);
    EXPECT_EQ(sa1_cpu_irq_pending(c.s) != 0, k.pending);
    c.cpu_w(0x2202, 0x80);
    EXPECT_EQ(sa1_cpu_irq_pending(c.s), 0);
  }
  Chip cc;  // the character-conversion IRQ
  cc.cpu_w(0x2201, 0x20);
  cc.s->reg[SA1_R_CC_IRQ_FLAG] = 1;
  EXPECT_EQ(sa1_cpu_irq_pending(cc.s), 1);
  cc.cpu_w(0x2202, 0x20);
  EXPECT_EQ(sa1_cpu_irq_pending(cc.s), 0);
}

// ---- PC hooks ----

struct HookLog {
  int calls = 0;
  Sa1HookContext last{};
};

void hook(void* user, const Sa1HookContext* context) {
  HookLog* log = static_cast<HookLog*>(user);
  log->calls++;
  // The structure is copied, so the log does not depend on how long the caller's one lives. Its
  // iram and bwram members are still pointers into the chip's memory and are good only while the
  // chip exists.
  log->last = *context;
}

TEST(Sa1, PcHookFiresOnceAtItsAddress) {
  Chip c;
  HookLog log;
  const uint32_t at[2] = {0x009000, 0x008007};
  ASSERT_TRUE(sa1_set_pc_hooks(c.s, at, 2, hook, &log));
  // CLC; XCE; REP #$10; LDX #$1234; NOP ($8007); STP
  c.start_in_rom({0x18, 0xFB, 0xC2, 0x10, 0xA2, 0x34, 0x12, 0xEA, 0xDB});
  c.run_for(400);
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.last.pc, 0x008007u);
  // The hook sees the registers as the earlier instructions left them. The full 0x1234 needs a
  // 16-bit X, which is why the program leaves emulation mode with CLC and XCE before its REP #$10.
  EXPECT_EQ(log.last.x, 0x1234);
  EXPECT_EQ(log.last.iram, c.s->iram);
  EXPECT_EQ(log.last.bwram, c.bwram.data());
  EXPECT_EQ(log.last.iramSize, 2048u);
  EXPECT_EQ(log.last.bwramSize, kBwram);
  EXPECT_GT(log.last.clock, 0u);
  EXPECT_LT(log.last.clock, sa1_clock(c.s));
}

TEST(Sa1, PcHookRefusals) {
  const uint32_t good[5] = {0x8000, 0x8001, 0x8002, 0x8003, 0x8004};
  const uint32_t high[1] = {0x1000000};
  HookLog log;
  struct Case {
    const char* name;
    const uint32_t* list;
    uint32_t count;
    Sa1HookFn fn;
    bool ok;
  } cases[] = {
      {"count 5", good, 5, hook, false},      {"null list", nullptr, 1, hook, false},
      {"count 0", good, 0, hook, false},      {"address above $FFFFFF", high, 1, hook, false},
      {"count 4", good, 4, hook, true},       {"null callback clears", nullptr, 0, nullptr, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Chip c;
    ASSERT_TRUE(sa1_set_pc_hooks(c.s, good, 1, hook, &log));
    EXPECT_EQ(sa1_set_pc_hooks(c.s, k.list, k.count, k.fn, &log), k.ok);
    // A refused call must leave the earlier hook in place, so the count stays 1. An accepted one
    // replaces it, giving 4, or 0 when a null callback clears the list.
    EXPECT_EQ(c.s->hookCount, k.ok ? k.count : 1u);
  }
  EXPECT_FALSE(sa1_set_pc_hooks(nullptr, good, 1, hook, &log));
}

// ---- costs and the interpreter's PC ----

struct CostLog {
  int samples = 0;
  uint8_t processor = 0xFF;
  uint32_t first_pc = 0;
};
// The sampler callback has no user pointer, so its log has to be a global, and the test empties it
// before use.
CostLog g_costs;
void cost(uint8_t processor, uint32_t pc24, uint8_t, uint8_t, uint32_t) {
  if (!g_costs.samples++) g_costs.first_pc = pc24;
  g_costs.processor = processor;
}

TEST(Sa1, CostSamplesAreProcessorOne) {
  Chip c;
  c.start_in_rom({0xEA, 0x80, 0xFD});
  g_costs = {};
  sa1_set_cost_sampler(cost);
  c.run_for(100);
  // The sampler is set for the library and not for one chip, so it has to be taken out again, or
  // later tests would go on calling it. The second run checks that no sample arrives after this.
  sa1_set_cost_sampler(nullptr);
  EXPECT_GT(g_costs.samples, 0);
  EXPECT_EQ(g_costs.processor, 1);
  EXPECT_EQ(g_costs.first_pc, 0x008000u);
  const int seen = g_costs.samples;
  c.run_for(100);
  EXPECT_EQ(g_costs.samples, seen);
}

TEST(Sa1, RunKeepsTheInterpreterPc) {
  Chip c;
  c.start_in_rom({0xEA, 0x80, 0xFD});
  interp_insn_pc = 0x12ABCD;
  c.run_for(1000);
  EXPECT_GT(sa1_step_count(c.s), 0u);
  EXPECT_EQ(interp_insn_pc, 0x12ABCDu);
}

// ---- the save state ----

struct Recorder {
  StateStream s{};
  std::vector<uint64_t> lengths;
  static void transfer(StateStream* s, void*, uint64_t length) {
    // The cast holds because the stream is the first member of Recorder, so both have the same
    // address. Putting a member before it would break this. Just the length is noted and no data
    // moves, which is harmless as the stream is marked as writing.
    reinterpret_cast<Recorder*>(s)->lengths.push_back(length);
  }
  Recorder() {
    s.transfer = transfer;
    s.writing = 1;
  }
};

TEST(Sa1, StateTransfersInOrder) {
  Chip c;
  Recorder r;
  sa1_serialize(c.s, &r.s);
  // The order and sizes are the layout of a saved state. Moving or resizing a transfer makes
  // existing states load into the wrong fields, even if the total of 2,238 bytes stays the same.
  const std::vector<uint64_t> want = {28, 128, 2048, 8, 8, 4, 2, 1, 1, 1, 1, 4, 4};
  EXPECT_EQ(r.lengths, want);
  uint64_t total = 0;
  for (uint64_t n : r.lengths) total += n;
  EXPECT_EQ(total, 2238u);
}

std::vector<uint8_t> save(Sa1* s) {
  std::vector<uint8_t> b(2238);
  StateStream st;
  state_stream_memory(&st, b.data(), b.size(), true);
  sa1_serialize(s, &st);
  return b;
}

TEST(Sa1, StateLoadedMidLoopContinuesTheSame) {
  // A loop summing into I-RAM and storing to BW-RAM, with the timer IRQ on.
  const std::vector<uint8_t> program = {
      0xA9, 0xFF, 0x8D, 0x2A, 0x22,        // I-RAM writable
      0xA9, 0x80, 0x8D, 0x27, 0x22,        // BW-RAM writable
      0xA9, 0x01, 0x8D, 0x10, 0x22,        // timer: H compare at every line start
      0xA9, 0x40, 0x8D, 0x0A, 0x22, 0x58,  // timer IRQ on; CLI
      0xEE, 0x00, 0x31,                    // $3015: INC $3100
      0xAD, 0x00, 0x31, 0x8D, 0x00, 0x60,  // LDA $3100; STA $6000
      0x80, 0xF5,                          // BRA $3015
  };
  std::vector<uint8_t> full = program;
  full.resize(0x40, 0xEA);
  for (uint8_t b : {0xEE, 0x01, 0x31, 0xA9, 0x40, 0x8D, 0x0B, 0x22, 0x40}) full.push_back(b);  // $3040: IRQ
  Chip a, b;
  for (Chip* c : {&a, &b}) {
    c->vectors(0x3040, 0x3040);
    c->start_in_iram(full);
    c->run_for(12345);
  }
  const std::vector<uint8_t> state = save(a.s);
  const std::vector<uint8_t> bwram = a.bwram;  // the cartridge saves BW-RAM itself
  a.run_for(200000);
  // Load into b after it ran elsewhere, and continue as far.
  b.run_for(777);
  StateStream in;
  state_stream_memory(&in, const_cast<uint8_t*>(state.data()), state.size(), false);
  sa1_serialize(b.s, &in);
  // The chip's state block leaves out BW-RAM, so it is copied by hand. The vector's contents are
  // overwritten in place, because the chip was given a pointer to them when it was created.
  std::memcpy(b.bwram.data(), bwram.data(), bwram.size());
  b.run_for(200000);
  EXPECT_EQ(sa1_clock(a.s), sa1_clock(b.s));
  EXPECT_EQ(std::memcmp(a.s->iram, b.s->iram, SA1_IRAM_SIZE), 0);
  EXPECT_EQ(a.bwram, b.bwram);
  EXPECT_EQ(std::memcmp(a.s->reg, b.s->reg, SA1_REG_SIZE), 0);
  // This makes sure that the timer interrupt took part at all. The count is one byte: 212,345
  // clocks hold at most 155 line starts, so it cannot wrap to 0, but a run past 256 lines could.
  EXPECT_GT(a.s->iram[0x101], 0);
}

}  // namespace
