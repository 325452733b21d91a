// The SA-1's auxiliary units on their own: the DMA over every source and
// destination, both character conversions against a converter built from
// the console's planar tile format, the arithmetic unit and the bit-stream
// reader with its own view of memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "runtime/coproc/sa1/sa1.h"
#include "tests/runtime/coproc/planar_tiles.h"
#include "tests/runtime/coproc/sa1_chip.h"

namespace {

using namespace sa1_test;

void fill_random(std::vector<uint8_t>& v, uint32_t seed) {
  std::mt19937 rng(seed);
  for (uint8_t& b : v) b = (uint8_t)rng();
}

void fill_random(uint8_t* p, size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  for (size_t i = 0; i < n; i++) p[i] = (uint8_t)rng();
}

uint32_t reg24(const Chip& c, unsigned at) { return c.s->reg[at] | c.s->reg[at + 1] << 8 | c.s->reg[at + 2] << 16; }

// ---- normal DMA ----

// Control, source and count from the SA-1's side, and the destination's
// low byte; nothing starts yet.
void dma_setup(Chip& c, uint8_t control, uint32_t src, uint32_t dst, uint32_t count) {
  c.sa1_w(0x2230, control);
  c.sa1_w(0x2232, (uint8_t)src);
  c.sa1_w(0x2233, (uint8_t)(src >> 8));
  c.sa1_w(0x2234, (uint8_t)(src >> 16));
  c.sa1_w(0x2238, (uint8_t)count);
  c.sa1_w(0x2239, (uint8_t)(count >> 8));
  c.sa1_w(0x2235, (uint8_t)dst);
}

// The destination's other bytes from the S-CPU, the starting one last, with
// the bus's last data byte set just before it.
void dma_start(Chip& c, bool to_bwram, uint32_t dst, uint8_t last) {
  if (to_bwram) c.cpu_w(0x2236, (uint8_t)(dst >> 8));
  else c.cpu_w(0x2237, (uint8_t)(dst >> 16));
  c.s->last = last;
  if (to_bwram) c.cpu_w(0x2237, (uint8_t)(dst >> 16));
  else c.cpu_w(0x2236, (uint8_t)(dst >> 8));
}

uint8_t dest_byte(const Chip& c, bool to_bwram, uint32_t at) {
  return to_bwram ? c.bwram[at % c.bwram.size()] : c.s->iram[at & 0x7FF];
}

TEST(Sa1Dma, EverySourceToEveryDestination) {
  constexpr uint8_t kLast = 0x5C;
  struct Source {
    const char* name;
    uint8_t code;
    uint32_t src, count;
    std::function<void(Chip&)> setup;
    std::function<uint8_t(const Chip&, uint32_t i)> byte;  // the i-th source byte
  } sources[] = {
      {"ROM, LoROM area following block 0 = bank 3", 0, 0x008000, 64, [](Chip& c) { c.cpu_w(0x2220, 0x83); },
       [](const Chip& c, uint32_t i) { return c.rom[0x300000 + i]; }},
      {"ROM, HiROM area across a bank, block 0 = bank 2", 0, 0xC1FFF0, 32, [](Chip& c) { c.cpu_w(0x2220, 0x02); },
       [](const Chip& c, uint32_t i) { return c.rom[0x21FFF0 + i]; }},
      {"ROM with the vector override", 0, 0x00FFE4, 16,
       [](Chip& c) {
         c.sa1_w(0x220C, 0x12);
         c.sa1_w(0x220D, 0x34);
         c.sa1_w(0x220E, 0x56);
         c.sa1_w(0x220F, 0x78);
         c.sa1_w(0x2209, 0x50);
       },
       [](const Chip& c, uint32_t i) -> uint8_t {
         const uint32_t a = 0xFFE4 + i;
         if (a == 0xFFEA || a == 0xFFEB) return a & 1 ? 0x34 : 0x12;
         if (a == 0xFFEE || a == 0xFFEF) return a & 1 ? 0x78 : 0x56;
         return c.rom[0x7FE4 + i];
       }},
      {"ROM source outside the ROM areas", 0, 0x7E0000, 8, {}, [](const Chip&, uint32_t) { return kLast; }},
      {"BW-RAM wrapped at its size", 1, 0x03FFF0, 32, {},
       [](const Chip& c, uint32_t i) { return c.bwram[(0x3FFF0 + i) % kBwram]; }},
      {"I-RAM at & $7FF", 2, 0x0037F0, 32, {}, [](const Chip& c, uint32_t i) { return c.s->iram[(0x7F0 + i) & 0x7FF]; }},
      {"no source: the last data byte", 3, 0x008000, 16, {}, [](const Chip&, uint32_t) { return kLast; }},
  };
  for (const Source& k : sources) {
    for (bool to_bwram : {false, true}) {
      SCOPED_TRACE(testing::Message() << k.name << (to_bwram ? " -> BW-RAM" : " -> I-RAM"));
      Chip c(4 * kRom);
      fill_random(c.bwram, 1);
      fill_random(c.s->iram, SA1_IRAM_SIZE, 2);
      c.sa1_w(0x2227, 0x80);  // BW-RAM writable; the I-RAM write enables stay clear
      if (k.setup) k.setup(c);
      const uint32_t dst = to_bwram ? 0x021000 : 0x003400;
      std::vector<uint8_t> want(k.count);
      for (uint32_t i = 0; i < k.count; i++) want[i] = k.byte(c, i);
      const uint8_t after = dest_byte(c, to_bwram, dst + k.count);
      dma_setup(c, (uint8_t)(0x80 | (to_bwram ? 4 : 0) | k.code), k.src, dst, k.count);
      dma_start(c, to_bwram, dst, kLast);
      for (uint32_t i = 0; i < k.count; i++) ASSERT_EQ(dest_byte(c, to_bwram, dst + i), want[i]) << "byte " << i;
      EXPECT_EQ(dest_byte(c, to_bwram, dst + k.count), after);  // no more
      EXPECT_EQ(c.s->waitCycles, k.count * (k.code == 0 && !to_bwram ? 1u : 2u));
      EXPECT_EQ(c.s->reg[SA1_R_DMA_COUNT] | c.s->reg[SA1_R_DMA_COUNT + 1], 0);
      EXPECT_EQ(c.s->reg[SA1_R_DMA_IRQ_FLAG], 1);
      EXPECT_EQ(reg24(c, SA1_R_DMA_SRC), (k.src + k.count) & 0xFFFFFF);
      EXPECT_EQ(reg24(c, SA1_R_DMA_DST), dst + k.count);
    }
  }
}

TEST(Sa1Dma, BwramDestinationHonoursWriteProtection) {
  Chip c;
  fill_random(c.s->iram, SA1_IRAM_SIZE, 3);
  c.cpu_w(0x2228, 0x00);  // offsets below 256 protected, both write enables clear
  dma_setup(c, 0x86, 0x003000, 0x0000F0, 32);
  dma_start(c, true, 0x0000F0, 0);
  for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(c.bwram[0xF0 + i], i < 16 ? 0 : c.s->iram[i]) << i;
}

TEST(Sa1Dma, AddressesWrapAt24Bits) {
  Chip c;
  fill_random(c.bwram, 4);
  dma_setup(c, 0x81, 0xFFFFF8, 0xFFFFFC, 16);
  dma_start(c, false, 0xFFFFFC, 0);
  for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(c.s->iram[(0x7FC + i) & 0x7FF], c.bwram[(0x3FFF8 + i) & 0x3FFFF]) << i;
  EXPECT_EQ(reg24(c, SA1_R_DMA_SRC), 0x000008u);
  EXPECT_EQ(reg24(c, SA1_R_DMA_DST), 0x00000Cu);
  EXPECT_EQ(c.s->reg[SA1_R_DMA_SRC + 3], 0);
  EXPECT_EQ(c.s->reg[SA1_R_DMA_DST + 3], 0);
}

TEST(Sa1Dma, CountZeroCopies65536Bytes) {
  Chip c;
  c.sa1_w(0x2227, 0x80);
  dma_setup(c, 0x84, 0xC00000, 0x010000, 0);
  dma_start(c, true, 0x010000, 0);
  for (uint32_t i = 0; i < 0x10000; i++) ASSERT_EQ(c.bwram[0x10000 + i], c.rom[i]) << i;
  EXPECT_EQ(c.bwram[0x20000], 0);
  EXPECT_EQ(c.s->reg[SA1_R_DMA_COUNT] | c.s->reg[SA1_R_DMA_COUNT + 1], 0);
  EXPECT_EQ(c.s->reg[SA1_R_DMA_IRQ_FLAG], 1);
  EXPECT_EQ(c.s->waitCycles, 0x20000u);
}

// An overlapping copy reads what the same DMA wrote before it.
TEST(Sa1Dma, OverlappingCopyGoesByteByByte) {
  Chip c;
  c.s->iram[0x100] = 0xA7;
  dma_setup(c, 0x82, 0x003100, 0x003101, 32);
  dma_start(c, false, 0x003101, 0);
  for (uint32_t i = 0; i <= 32; i++) EXPECT_EQ(c.s->iram[0x100 + i], 0xA7) << i;
}

// One DMA of n bytes moves what n DMAs of one byte move, over sizes that
// are no power of two, the vector range, protection limits and wraps.
TEST(Sa1Dma, RunsEqualOneByteAtATime) {
  std::mt19937 rng(169);
  const uint32_t sources[] = {0x00FFD0, 0x80FFE0, 0x007FF8, 0xC0FFF0, 0x3FFFF0, 0xFFFFF0, 0x0037E0, 0x43FFF0, 0x000000};
  const uint32_t dests[] = {0x0037F0, 0x0000F0, 0x03FFF8, 0xFFFFF8, 0x002FF0, 0x01FFF0};
  for (int i = 0; i < 400; i++) {
    const uint32_t rom_size = i % 3 == 0 ? 0x18000 : 0x100000, bw_size = i % 4 == 0 ? 0x3000 : (i % 4 == 1 ? 0x2000 : kBwram);
    const unsigned source = rng() % 4;
    const bool to_bwram = rng() & 1;
    const uint32_t src = (rng() % 5 ? sources[rng() % 9] + rng() % 64 : rng()) & 0xFFFFFF;
    const uint32_t dst = (rng() % 5 ? dests[rng() % 6] + rng() % 64 : rng()) & 0xFFFFFF;
    const uint32_t count = 1 + rng() % 700;
    const uint8_t exponent = (uint8_t)(rng() % 16), enable = rng() % 4 == 0 ? 0x80 : 0;
    SCOPED_TRACE(testing::Message() << "case " << i << std::hex << " source " << source << " to_bwram " << to_bwram
                                    << " src " << src << " dst " << dst << " count " << count << " exp " << int(exponent));
    Chip one(rom_size, bw_size), each(rom_size, bw_size);
    for (Chip* c : {&one, &each}) {
      fill_random(c->bwram, 30);
      fill_random(c->s->iram, SA1_IRAM_SIZE, 31);
      c->cpu_w(0x2228, exponent);
      c->cpu_w(0x2226, enable);
      c->sa1_w(0x220C, 0x12);
      c->sa1_w(0x2209, 0x50);
      c->cpu_w(0x2221, 0x83);
    }
    dma_setup(one, (uint8_t)(0x80 | (to_bwram ? 4 : 0) | source), src, dst, count);
    dma_start(one, to_bwram, dst, 0x77);
    dma_setup(each, (uint8_t)(0x80 | (to_bwram ? 4 : 0) | source), src, dst, 1);
    for (uint32_t k = 0; k < count; k++) {
      each.sa1_w(0x2238, 1);
      const uint32_t at = k ? reg24(each, SA1_R_DMA_DST) : dst;  // the last DMA left it there
      dma_start(each, to_bwram, at, 0x77);
    }
    ASSERT_EQ(std::memcmp(one.s->iram, each.s->iram, SA1_IRAM_SIZE), 0);
    ASSERT_TRUE(one.bwram == each.bwram);
    ASSERT_EQ(std::memcmp(one.s->reg, each.s->reg, SA1_REG_SIZE), 0);
  }
}

// Which write starts a DMA: $2236 for I-RAM, $2237 for BW-RAM, and none
// while it is off or converting characters.
TEST(Sa1Dma, StartingWrite) {
  struct Case {
    const char* name;
    uint8_t control;
    uint16_t address;
    bool starts;
  } cases[] = {
      {"I-RAM on $2236", 0x82, 0x2236, true},      {"I-RAM not on $2237", 0x82, 0x2237, false},
      {"BW-RAM on $2237", 0x86, 0x2237, true},     {"BW-RAM not on $2236", 0x86, 0x2236, false},
      {"off", 0x02, 0x2236, false},                {"off, BW-RAM", 0x06, 0x2237, false},
      {"type-2 conversion", 0xA2, 0x2236, false},  {"type-2 conversion, BW-RAM", 0xA6, 0x2237, false},
      {"type-1 conversion, BW-RAM", 0xB6, 0x2237, false},
  };
  for (const Case& k : cases) {
    for (bool sa1_side : {false, true}) {
      SCOPED_TRACE(testing::Message() << k.name << (sa1_side ? " (SA-1)" : " (S-CPU)"));
      Chip c;
      c.sa1_w(0x2227, 0x80);
      std::memset(c.s->iram, 0x11, SA1_IRAM_SIZE);
      dma_setup(c, k.control, 0x003000, 0x000000, 4);
      if (sa1_side) c.sa1_w(0x2200 | (k.address & 0xFF), 0x04);
      else c.cpu_w(k.address, 0x04);
      EXPECT_EQ(c.s->reg[SA1_R_DMA_IRQ_FLAG] != 0, k.starts);
      EXPECT_EQ(c.s->reg[SA1_R_DMA_COUNT] == 0, k.starts);
    }
  }
}

// A DMA the SA-1 starts stalls it for the bytes' waits; one the S-CPU
// starts between two SA-1 steps costs the SA-1 nothing.
TEST(Sa1Dma, OnlyADmaTheSa1StartsStallsIt) {
  const std::vector<uint8_t> program = {0xA9, 0x00, 0x8D, 0x37, 0x22, 0xEA, 0xEA, 0xDB};  // LDA #0; STA $2237; NOP; NOP
  uint64_t store[2];
  for (int on = 0; on < 2; on++) {
    Chip c;
    c.sa1_w(0x2227, 0x80);
    dma_setup(c, on ? 0x86 : 0x06, 0x003100, 0x000000, 100);  // I-RAM -> BW-RAM: 2 per byte
    c.start_in_iram(program);
    c.step();
    store[on] = c.step();
    if (on) {
      const uint64_t nop = c.step();
      dma_setup(c, 0x86, 0x003100, 0x000000, 100);
      c.cpu_w(0x2237, 0x00);
      EXPECT_EQ(c.s->reg[SA1_R_DMA_IRQ_FLAG], 1);
      EXPECT_EQ(c.step(), nop);
    }
  }
  EXPECT_EQ(store[1], store[0] + 100 * 2 * 2);
}

// ---- type-1 conversion ----

struct Type1 {
  Chip c;
  uint32_t source, dest;
  // Starts a conversion of the bitmap at BW-RAM offset `source` (aligned to
  // a character), its buffer at I-RAM `dest`.
  Type1(unsigned depth, unsigned width, uint32_t source_ = 0x1200, uint32_t dest_ = 0x3180)
      : source(source_), dest(dest_) {
    fill_random(c.bwram, depth * 8 + width + 7);
    c.cpu_w(0x2231, (uint8_t)(depth | width << 2));
    c.cpu_w(0x2232, (uint8_t)source);
    c.cpu_w(0x2233, (uint8_t)(source >> 8));
    c.cpu_w(0x2234, (uint8_t)(0x40 | source >> 16));  // the S-CPU's bank $40 view of it
    c.sa1_w(0x2230, 0xB0);
    c.cpu_w(0x2235, (uint8_t)dest);
    c.cpu_w(0x2236, (uint8_t)(dest >> 8));
  }
  // The S-CPU's read of BW-RAM offset `at`: through banks $40-$4F or
  // through its $6000 window.
  uint8_t read(uint32_t at, bool window) {
    if (!window) return c.cpu_r((uint16_t)at, (uint8_t)(0x40 | at >> 16));
    c.cpu_w(0x2224, (uint8_t)(at >> 13));
    return c.cpu_r((uint16_t)(0x6000 | (at & 0x1FFF)));
  }
};

TEST(Sa1Type1, CharactersAreThePlanarTilesOfTheBitmap) {
  for (unsigned depth = 0; depth < 3; depth++) {
    const unsigned bpp = 8 >> depth, size = 8 * bpp;
    for (unsigned width = 0; width <= 5; width++) {
      const uint32_t per_line = 1u << width;
      // First, last of the first line, the second line's first and one after.
      for (uint32_t ch : {0u, per_line - 1, per_line, per_line + 1, 2 * per_line - 1}) {
        SCOPED_TRACE(testing::Message() << bpp << " bpp, width " << width << ", character " << ch);
        Type1 t(depth, width);
        const std::vector<uint8_t> want = planar_tiles::from_bitmap(t.c.bwram, t.source, bpp, per_line, ch);
        for (uint32_t k = 0; k < size; k++)
          ASSERT_EQ(t.read(t.source + ch * size + k, ch & 1), want[k]) << "byte " << k;
      }
    }
  }
}

// 4 bpp, one character per line: source + 0 .. + 31 read in order give the
// character of the rows of 4 bytes at source, source + 4, ... source + 28.
TEST(Sa1Type1, FourBppSingleColumn) {
  Type1 t(1, 0);
  std::vector<uint8_t> colours(64);
  for (unsigned r = 0; r < 8; r++)
    for (unsigned j = 0; j < 8; j++) colours[r * 8 + j] = t.c.bwram[t.source + 4 * r + j / 2] >> (4 * (j & 1)) & 15;
  const std::vector<uint8_t> want = planar_tiles::from_pixels(colours.data(), 8, 4);
  for (uint32_t k = 0; k < 32; k++) EXPECT_EQ(t.read(t.source + k, false), want[k]) << k;
}

TEST(Sa1Type1, StartRaisesTheConversionIrqAndEndMakesReadsPlain) {
  Chip c;
  fill_random(c.bwram, 5);
  c.cpu_w(0x2201, 0x20);
  c.cpu_w(0x2231, 0x01);
  c.sa1_w(0x2230, 0xB0);
  EXPECT_EQ(sa1_cpu_irq_pending(c.s), 0);
  c.cpu_w(0x2236, 0x31);
  EXPECT_EQ(c.s->type1Active, 1);
  EXPECT_EQ(c.s->reg[SA1_R_CC_IRQ_FLAG], 1);
  EXPECT_EQ(sa1_cpu_irq_pending(c.s), 1);
  EXPECT_EQ(c.cpu_r(0x2300) & 0x20, 0x20);
  const std::vector<uint8_t> want = planar_tiles::from_bitmap(c.bwram, 0, 4, 1, 0);
  EXPECT_EQ(c.cpu_r(0x0000, 0x40), want[0]);
  EXPECT_EQ(c.s->iram[0x100], want[0]);
  c.cpu_w(0x2231, 0x81);
  EXPECT_EQ(c.s->type1Active, 0);
  EXPECT_EQ(c.s->reg[SA1_R_CC_END], 1);
  EXPECT_EQ(c.cpu_r(0x0000, 0x40), c.bwram[0]);
  EXPECT_EQ(c.cpu_r(0x6001), c.bwram[1]);
  // Without DMA enabled, or for type 2, $2236 starts nothing.
  for (uint8_t control : {0x30, 0xA0}) {
    Chip d;
    d.sa1_w(0x2230, control);
    d.cpu_w(0x2236, 0x31);
    EXPECT_EQ(d.s->type1Active, 0);
    EXPECT_EQ(d.s->reg[SA1_R_CC_IRQ_FLAG], 0);
  }
}

// ---- type-2 conversion ----

// Type 2 at depth `depth` into the buffer at I-RAM `dest`: DMA and
// conversion on, row counter 0.
void type2_setup(Chip& c, unsigned depth, uint32_t dest) {
  c.sa1_w(0x2231, (uint8_t)depth);
  c.sa1_w(0x2230, 0xA0);
  c.sa1_w(0x2235, (uint8_t)dest);
  c.sa1_w(0x2236, (uint8_t)(dest >> 8));
}

// One row of eight colour indices into the register file half that
// matches the row's parity; the half's last write triggers.
void type2_row(Chip& c, unsigned row, const uint8_t* pixels) {
  for (unsigned j = 0; j < 8; j++) c.sa1_w(0x2240u + (row & 1) * 8 + j, pixels[j]);
}

TEST(Sa1Type2, SixteenRowsFillTwoCharacters) {
  for (unsigned depth = 0; depth < 3; depth++) {
    const unsigned bpp = 8 >> depth, size = 8 * bpp;
    SCOPED_TRACE(testing::Message() << bpp << " bpp");
    Chip c;
    std::vector<uint8_t> pixels(16 * 8), colours(16 * 8);
    fill_random(pixels, 10 + depth);
    for (size_t i = 0; i < pixels.size(); i++) colours[i] = (uint8_t)(pixels[i] & ((1u << bpp) - 1));
    type2_setup(c, depth, 0x3100);
    for (unsigned r = 0; r < 16; r++) type2_row(c, r, &pixels[r * 8]);
    EXPECT_EQ(c.s->row, 0);
    const std::vector<uint8_t> top = planar_tiles::from_pixels(&colours[0], 8, bpp);
    const std::vector<uint8_t> bottom = planar_tiles::from_pixels(&colours[64], 8, bpp);
    for (unsigned k = 0; k < size; k++) {
      EXPECT_EQ(c.s->iram[0x100 + k], top[k]) << k;
      EXPECT_EQ(c.s->iram[0x100 + size + k], bottom[k]) << k;
    }
  }
}

TEST(Sa1Type2, OddRowConvertsTheSecondHalfOnA2247Write) {
  Chip c;
  const uint8_t odd[8] = {1, 2, 3, 4, 5, 6, 7, 8}, even[8] = {9, 9, 9, 9, 0, 0, 0, 0}, other[8] = {15, 0, 15, 0, 15, 0, 15, 0};
  c.sa1_w(0x2231, 0x01);
  c.sa1_w(0x2230, 0x20);  // DMA off: filling $2248-$224F converts nothing
  for (unsigned j = 0; j < 8; j++) c.sa1_w(0x2248u + j, odd[j]);
  c.sa1_w(0x2230, 0xA0);
  for (unsigned j = 0; j < 8; j++) c.sa1_w(0x2240u + j, even[j]);  // row 0
  ASSERT_EQ(c.s->row, 1);
  for (unsigned j = 0; j < 8; j++) c.sa1_w(0x2240u + j, other[j]);  // row 1 from $2248-$224F
  std::vector<uint8_t> rows(64, 0);
  for (unsigned j = 0; j < 8; j++) {
    rows[j] = even[j];
    rows[8 + j] = odd[j];
  }
  const std::vector<uint8_t> want = planar_tiles::from_pixels(rows.data(), 8, 4);
  for (unsigned p : {0u, 1u, 16u, 17u}) {
    EXPECT_EQ(c.s->iram[p], want[p]) << p;
    EXPECT_EQ(c.s->iram[p + 2], want[p + 2]) << p;
  }
}

TEST(Sa1Type2, BufferBaseClearsTheLowBitsOfTheDestination) {
  struct Case {
    unsigned depth;
    uint32_t base;
  } cases[] = {{0, 0x180}, {1, 0x1C0}, {2, 0x1E0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.depth);
    Chip c;
    type2_setup(c, k.depth, 0x31FF);
    const uint8_t all[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    type2_row(c, 0, all);
    const unsigned planes = 8 >> k.depth;
    for (unsigned p = 0; p < planes; p++) EXPECT_EQ(c.s->iram[k.base + (p / 2) * 16 + p % 2], 0xFF) << p;
    EXPECT_EQ(c.s->iram[k.base + 2], 0);  // row 1 untouched
    EXPECT_EQ(c.s->iram[0x1FF], 0);       // not at the destination itself
  }
}

TEST(Sa1Type2, DmaOffRestartsTheRowCounter) {
  Chip c;
  type2_setup(c, 1, 0x3100);
  const uint8_t ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  for (unsigned r = 0; r < 3; r++) type2_row(c, r, ones);
  EXPECT_EQ(c.s->row, 3);
  c.sa1_w(0x2230, 0x20);
  EXPECT_EQ(c.s->row, 0);
  c.sa1_w(0x2230, 0xA0);
  std::memset(c.s->iram, 0, SA1_IRAM_SIZE);
  const uint8_t twos[8] = {2, 2, 2, 2, 2, 2, 2, 2};
  type2_row(c, 0, twos);
  EXPECT_EQ(c.s->iram[0x101], 0xFF);  // row 0, plane 1
  EXPECT_EQ(c.s->iram[0x107], 0x00);  // not row 3
  // The enable bit kept set keeps the count.
  c.sa1_w(0x2230, 0xA0);
  EXPECT_EQ(c.s->row, 1);
}

// ---- arithmetic ----

void operands(Chip& c, int16_t a, uint16_t b) {
  c.sa1_w(0x2251, (uint8_t)a);
  c.sa1_w(0x2252, (uint8_t)((uint16_t)a >> 8));
  c.sa1_w(0x2253, (uint8_t)b);
  c.sa1_w(0x2254, (uint8_t)(b >> 8));
}

uint64_t result(Chip& c) {
  uint64_t v = 0;
  for (int i = 4; i >= 0; i--) v = v << 8 | c.sa1_r(0x2306u + i);
  return v;
}

bool overflow(Chip& c) { return c.sa1_r(0x230B) == 0x80; }

TEST(Sa1Math, MultiplyAndDivide) {
  struct Case {
    const char* name;
    uint8_t mode;
    int16_t a;
    uint16_t b;
    uint64_t result;
    int16_t a_after;
  } cases[] = {
      {"-2 x 3", 0, -2, 3, 0xFFFFFFFA, -2},
      {"-32768 x -32768", 0, -32768, 0x8000, 0x40000000, -32768},
      {"32767 x -1", 0, 32767, 0xFFFF, 0xFFFF8001, 32767},
      {"-7 / 2", 1, -7, 2, 0x0001FFFC, 0},
      {"-32768 / 1", 1, -32768, 1, 0x00008000, 0},
      {"7 / 3", 1, 7, 3, 0x00010002, 0},
      {"-1 / $FFFF", 1, -1, 0xFFFF, 0xFFFEFFFF, 0},
      {"32767 / $8000 (unsigned divisor)", 1, 32767, 0x8000, 0x7FFF0000, 0},
      {"divisor 0", 1, 1234, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Chip c;
    c.s->reg[SA1_R_RESULT + 4] = 0x77;  // bits 32-39 end 0
    c.sa1_w(0x2250, k.mode);
    operands(c, k.a, k.b);
    EXPECT_EQ(result(c), k.result);
    EXPECT_EQ((int16_t)(c.s->reg[SA1_R_MATH_A] | c.s->reg[SA1_R_MATH_A + 1] << 8), k.a_after);
    EXPECT_EQ(c.s->reg[SA1_R_MATH_B] | c.s->reg[SA1_R_MATH_B + 1], 0);
  }
  // -2 x 3 leaves the bytes $FA $FF $FF $FF $00, and -2 for the next product.
  Chip c;
  operands(c, -2, 3);
  const uint8_t bytes[5] = {0xFA, 0xFF, 0xFF, 0xFF, 0x00};
  for (int i = 0; i < 5; i++) EXPECT_EQ(c.sa1_r(0x2306u + i), bytes[i]) << i;
  c.sa1_w(0x2253, 5);
  c.sa1_w(0x2254, 0);
  EXPECT_EQ(result(c), 0xFFFFFFF6u);
}

TEST(Sa1Math, CumulativeSum) {
  Chip c;
  c.sa1_w(0x2250, 0x02);
  operands(c, -1, 1);
  EXPECT_EQ(result(c), 0xFFFFFFFFFFull);
  EXPECT_TRUE(overflow(c));
  // A run of positive products: the 40-bit sum, no overflow.
  c.sa1_w(0x2250, 0x02);
  EXPECT_FALSE(overflow(c));
  uint64_t sum = 0;
  for (int i = 1; i <= 40; i++) {
    const uint16_t b = (uint16_t)(30000 - i * 7);
    operands(c, 30000, b);
    sum += 30000ull * b;
    ASSERT_EQ(result(c), sum) << i;
    ASSERT_FALSE(overflow(c)) << i;
  }
  EXPECT_GT(sum, 0xFFFFFFFFull);  // bits 32-39 in use
  // With the divide bit too it still sums; MB ends 0, MA stays.
  c.sa1_w(0x2250, 0x03);
  operands(c, -3, 4);
  EXPECT_EQ(result(c), 0xFFFFFFFFF4ull);
  EXPECT_EQ(c.s->reg[SA1_R_MATH_A], 0xFD);
  EXPECT_EQ(c.s->reg[SA1_R_MATH_B], 0);
}

// The overflow flag tells whether the latest addition passed 40 bits; the
// clear of $2250 bit 1 resets it with the result.
TEST(Sa1Math, OverflowIsTheLatestAdditions) {
  Chip c;
  c.sa1_w(0x2250, 0x02);
  for (int i = 0; i < 1023; i++) operands(c, -32768, 0x8000);  // 2^30 each
  EXPECT_EQ(result(c), 0xFFC0000000ull);
  EXPECT_FALSE(overflow(c));
  operands(c, -32768, 0x8000);  // 2^40: past 40 bits
  EXPECT_TRUE(overflow(c));
  EXPECT_EQ(result(c), 0u);
  operands(c, 1, 1);  // not sticky
  EXPECT_FALSE(overflow(c));
  EXPECT_EQ(result(c), 1u);
  operands(c, -1, 2);  // 1 - 2: past 40 bits as an unsigned sum
  EXPECT_TRUE(overflow(c));
  EXPECT_EQ(result(c), 0xFFFFFFFFFFull);
  operands(c, -1, 1);  // -1 - 1 wraps to $FF_FFFF_FFFE within 64 bits
  EXPECT_FALSE(overflow(c));
  EXPECT_EQ(result(c), 0xFFFFFFFFFEull);
  operands(c, -32768, 0x8000);
  ASSERT_TRUE(overflow(c));
  c.sa1_w(0x2250, 0x02);
  EXPECT_FALSE(overflow(c));
  EXPECT_EQ(result(c), 0u);
  // Writing the mode without bit 1 clears neither.
  operands(c, -1, 1);
  c.sa1_w(0x2250, 0x00);
  EXPECT_TRUE(overflow(c));
  EXPECT_EQ(result(c), 0xFFFFFFFFFFull);
}

// ---- bit-stream reader ----

void bits_address(Chip& c, uint32_t address) {
  c.sa1_w(0x2259, (uint8_t)address);
  c.sa1_w(0x225A, (uint8_t)(address >> 8));
  c.sa1_w(0x225B, (uint8_t)(address >> 16));
}

uint32_t bits_at(const Chip& c) { return reg24(c, SA1_R_BS_ADDR); }
unsigned bit_offset(const Chip& c) { return c.s->reg[SA1_R_BS_OFFSET]; }

uint16_t read_field(Chip& c) {
  const uint8_t lo = c.sa1_r(0x230C);
  return (uint16_t)(lo | c.sa1_r(0x230D) << 8);
}

TEST(Sa1Bits, AutoIncrement) {
  Chip c;
  fill_random(c.s->iram, SA1_IRAM_SIZE, 20);
  const uint8_t* m = c.s->iram;
  c.sa1_w(0x2258, 0x80);  // auto, length 0 = 16
  bits_address(c, 0x003010);
  EXPECT_EQ(read_field(c), m[0x10] | m[0x11] << 8);
  EXPECT_EQ(bits_at(c), 0x003012u);
  EXPECT_EQ(bit_offset(c), 0u);
  // Length 4 at offset 6: one byte on, offset 2.
  c.sa1_w(0x2258, 0x06);  // fixed: advances by 6 at once
  EXPECT_EQ(bits_at(c), 0x003012u);
  EXPECT_EQ(bit_offset(c), 6u);
  c.sa1_w(0x2258, 0x84);
  const uint32_t v = (m[0x12] | m[0x13] << 8 | m[0x14] << 16) >> 6;
  EXPECT_EQ(read_field(c), (uint16_t)v);
  EXPECT_EQ(bits_at(c), 0x003013u);
  EXPECT_EQ(bit_offset(c), 2u);
  // $230C alone does not advance.
  c.sa1_r(0x230C);
  EXPECT_EQ(bits_at(c), 0x003013u);
  EXPECT_EQ(bit_offset(c), 2u);
}

TEST(Sa1Bits, FixedModeAdvancesOnEachControlWrite) {
  Chip c;
  fill_random(c.s->iram, SA1_IRAM_SIZE, 21);
  bits_address(c, 0x003020);
  c.sa1_w(0x2258, 0x03);
  c.sa1_w(0x2258, 0x03);
  EXPECT_EQ(bits_at(c), 0x003020u);
  EXPECT_EQ(bit_offset(c), 6u);
  c.sa1_w(0x2258, 0x03);
  EXPECT_EQ(bits_at(c), 0x003021u);
  EXPECT_EQ(bit_offset(c), 1u);
  read_field(c);  // reads do not advance in fixed mode
  EXPECT_EQ(bits_at(c), 0x003021u);
  const uint8_t* m = c.s->iram;
  EXPECT_EQ(read_field(c), (uint16_t)((m[0x21] | m[0x22] << 8 | m[0x23] << 16) >> 1));
  c.sa1_w(0x2258, 0x00);  // length 0 is 16
  EXPECT_EQ(bits_at(c), 0x003023u);
  EXPECT_EQ(bit_offset(c), 1u);
  EXPECT_EQ(c.s->reg[SA1_R_BS_LENGTH], 16);
  c.sa1_w(0x225B, 0x00);  // the bank byte (the same) resets the offset
  EXPECT_EQ(bit_offset(c), 0u);
  EXPECT_EQ(bits_at(c), 0x003023u);
}

TEST(Sa1Bits, ReadsCrossTheAddressWrap) {
  Chip c;
  c.s->iram[0] = 0x34;
  c.s->iram[1] = 0x56;
  c.sa1_w(0x2258, 0x80);
  bits_address(c, 0xFFFFFF);
  // $FF:FFFF is ROM block 3 (bank 3, wrapped at the 1 MiB ROM), then $00:0000 and $00:0001 are I-RAM.
  EXPECT_EQ(read_field(c), c.rom[0xFFFFF] | 0x34 << 8);
  EXPECT_EQ(bits_at(c), 0x000001u);
  c.sa1_w(0x2258, 0x04);
  bits_address(c, 0xFFFFFE);
  c.sa1_w(0x2258, 0x04);  // offset 4 at $FF:FFFE
  c.sa1_w(0x2258, 0x84);
  EXPECT_EQ(read_field(c), (uint16_t)((c.rom[0xFFFFE] | c.rom[0xFFFFF] << 8 | 0x34 << 16) >> 4));
}

// What the reader sees at each address: its own view, neither processor's.
TEST(Sa1Bits, View) {
  Chip c(4 * kRom);
  fill_random(c.bwram, 22);
  fill_random(c.s->iram, SA1_IRAM_SIZE, 23);
  c.cpu_w(0x2220, 0x81);  // block 0: LoROM follows, bank 1
  c.cpu_w(0x2224, 3);     // the S-CPU's window bank
  c.sa1_w(0x2225, 5);     // the SA-1's window bank, not the reader's
  c.sa1_w(0x2209, 0x50);  // vector selects: not for the reader
  c.sa1_w(0x220C, 0x12);
  c.sa1_w(0x220D, 0x34);
  c.s->interruptKind = SA1_INT_NMI;  // nor the SA-1's own vectors
  sa1_set_cpu_address(c.s, 0x008000);
  struct Case {
    uint32_t address;
    std::function<uint8_t(const Chip&)> want;
  } cases[] = {
      {0x008000, [](const Chip& k) { return k.rom[0x100000]; }},
      {0x00FFEA, [](const Chip& k) { return k.rom[0x107FEA]; }},
      {0x208000, [](const Chip& k) { return k.rom[0x100000]; }},  // block 1 with bit 7 clear
      {0x808123, [](const Chip& k) { return k.rom[0x200123]; }},
      {0xC01234, [](const Chip& k) { return k.rom[0x101234]; }},
      {0xF00001, [](const Chip& k) { return k.rom[0x300001]; }},
      {0x000123, [](const Chip& k) { return k.s->iram[0x123]; }},
      {0x3F07FF, [](const Chip& k) { return k.s->iram[0x7FF]; }},
      {0x803456, [](const Chip& k) { return k.s->iram[0x456]; }},
      {0x006010, [](const Chip& k) { return k.bwram[3 * 8192 + 0x10]; }},
      {0x807FFF, [](const Chip& k) { return k.bwram[3 * 8192 + 0x1FFF]; }},
      {0x4A1234, [](const Chip& k) { return k.bwram[0xA1234 % kBwram]; }},
      {0x400000, [](const Chip& k) { return k.bwram[0]; }},
      {0x000800, [](const Chip&) { return 0xFF; }},
      {0x002300, [](const Chip&) { return 0xFF; }},
      {0x005FFF, [](const Chip&) { return 0xFF; }},
      {0x500000, [](const Chip&) { return 0xFF; }},
      {0x600000, [](const Chip&) { return 0xFF; }},
      {0x7E0000, [](const Chip&) { return 0xFF; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.address);
    bits_address(c, k.address);
    c.s->waitCycles = 0;
    EXPECT_EQ(c.sa1_r(0x230C), k.want(c));
    EXPECT_EQ(c.s->waitCycles, 0u);
  }
}

}  // namespace
