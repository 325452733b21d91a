/*
 * Drives the DMA unit through register writes and direct calls, then compares bus writes, memory,
 * channel registers and clock counts with hand-worked figures. Most cases load a channel with
 * set_channel, start it through $420B or dma_enable_channels, and read the result from the PPU
 * watch log, where source 1 marks general DMA and source 2 HDMA. HDMA cases need the table in work
 * RAM and the channel enabled before hdma_init, which has to come before the first hdma_run_line.
 * Helper callbacks keep their findings in file-level globals, so a test clears those before it
 * starts the transfer.
 */
#include <string>
#include <vector>

#include "runtime/console/dma/hdma_walker.h"
#include "tests/runtime/console/console_fixture.h"

namespace {

// Splits a DMAP byte into the channel's bit fields and a 24-bit source into bank and address: 0x43
// gives mode 3 with indirect set, and 0x7E0100 gives bank $7E, address $0100. Fields outside the
// argument list, such as indBank, unitIndex and the active flags, keep their old values, so
// indirect HDMA cases set indBank themselves.
void set_channel(DmaChannel* c, uint8_t dmap, uint8_t badr, uint32_t src, uint16_t size) {
  c->mode = dmap & 7;
  c->fixed = dmap >> 3 & 1;
  c->dec = dmap >> 4 & 1;
  c->spareBit = dmap >> 5 & 1;
  c->indirect = dmap >> 6 & 1;
  c->fromB = dmap >> 7 & 1;
  c->bAdr = badr;
  c->aBank = (uint8_t)(src >> 16);
  c->aAdr = (uint16_t)src;
  c->size = size;
}

// PPU writes recorded by the register sink since the last clear.
std::vector<PpuWatchWrite> ppu_writes() {
  PpuWatchLog* log = ppu_watch_log();
  // Returns a copy, so the result stays valid after ppu_watch_clear empties the log for the next
  // step.
  return std::vector<PpuWatchWrite>(log->writes, log->writes + log->count);
}

// Clock amounts in call order. The list grows across runs, so a test empties it before handing
// record_clock to dma_run_all.
std::vector<uint32_t> g_clock_calls;
void record_clock(Snes*, uint32_t clocks) { g_clock_calls.push_back(clocks); }

}  // namespace

// Eight bytes run the B-address pattern of each mode through whole rounds, which is why unitIndex
// must be back at 0 afterwards. A transfer that ended mid-pattern would leave the next one
// starting at the wrong register.
TEST_F(ConsoleTest, UnitPatternsOfEveryMode) {
  // Indexed by mode, then by byte. With base $10, mode 3 goes $10, $10, $11, $11 and starts over;
  // modes 5, 6 and 7 give the same sequences as 1, 2 and 3.
  const uint8_t expect[8][8] = {
      {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}, {0x10, 0x11, 0x10, 0x11, 0x10, 0x11, 0x10, 0x11},
      {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}, {0x10, 0x10, 0x11, 0x11, 0x10, 0x10, 0x11, 0x11},
      {0x10, 0x11, 0x12, 0x13, 0x10, 0x11, 0x12, 0x13}, {0x10, 0x11, 0x10, 0x11, 0x10, 0x11, 0x10, 0x11},
      {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}, {0x10, 0x10, 0x11, 0x11, 0x10, 0x10, 0x11, 0x11},
  };
  for (int i = 0; i < 8; ++i) wram[0x100 + i] = (uint8_t)(0xA0 + i);
  for (int mode = 0; mode < 8; ++mode) {
    SCOPED_TRACE(mode);
    ppu_watch_clear();
    set_channel(&snes->dma->channel[1], (uint8_t)mode, 0x10, 0x7E0100, 8);
    // Bit n of the mask starts channel n, so 0x02 is channel 1. The transfer is complete when the
    // register write returns, and the log can be read at once.
    snes_write_reg(snes, 0x420B, 0x02);
    std::vector<PpuWatchWrite> w = ppu_writes();
    ASSERT_EQ(w.size(), 8u);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(w[i].reg, expect[mode][i]);
      EXPECT_EQ(w[i].value, 0xA0 + i);
      EXPECT_EQ(w[i].source, 1);
    }
    EXPECT_EQ(snes->dma->channel[1].unitIndex, 0);
  }
  // The source mark has to drop back to 0, or later CPU writes would be logged as DMA.
  EXPECT_EQ(ppu_write_source, 0);
}

TEST_F(ConsoleTest, AddressStepsAndWraps) {
  // Four different bytes on both sides of the bank edge, so a wrong step shows in the value.
  // Decrementing from $0000 must read 0x01, then 0x02 at $FFFF and 0x03 at $FFFE, leaving the
  // address at $FFFD.
  wram[0x0000] = 0x01;
  wram[0xFFFF] = 0x02;
  wram[0xFFFE] = 0x03;
  wram[0x0001] = 0x04;
  struct Case {
    const char* name;
    uint8_t dmap, badr;
    uint32_t src;
    std::vector<uint8_t> regs, values;
    uint16_t end_adr;
  } cases[] = {
      {"increment", 0x00, 0x22, 0x7E0000, {0x22, 0x22}, {0x01, 0x04}, 0x0002},
      {"fixed", 0x08, 0x22, 0x7E0000, {0x22, 0x22}, {0x01, 0x01}, 0x0000},
      {"decrement wraps in the bank", 0x10, 0x22, 0x7E0000, {0x22, 0x22, 0x22}, {0x01, 0x02, 0x03},
       0xFFFD},
      {"B address wraps", 0x04, 0xFE, 0x7E0000, {0x00, 0x01}, {0x01, 0x02}, 0x0000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ppu_watch_clear();
    // The B-address case moves four bytes but expects two log entries, because $21FE and $21FF lie
    // outside the PPU's registers. In the other cases each byte gives one entry, so the register
    // list is also the size.
    set_channel(&snes->dma->channel[0], k.dmap, k.badr, k.src, (uint16_t)(k.badr == 0xFE ? 4 : k.regs.size()));
    if (k.badr == 0xFE) {
      // Mode 4 from $7E:FFFE: $21FE, $21FF (not PPU), $2100, $2101.
      snes->dma->channel[0].aAdr = 0xFFFE;
    }
    snes_write_reg(snes, 0x420B, 0x01);
    std::vector<PpuWatchWrite> w = ppu_writes();
    ASSERT_EQ(w.size(), k.regs.size());
    for (size_t i = 0; i < w.size(); ++i) {
      EXPECT_EQ(w[i].reg, k.regs[i]);
      if (k.badr != 0xFE) {
        EXPECT_EQ(w[i].value, k.values[i]);
      }
    }
    if (k.badr != 0xFE) {
      EXPECT_EQ(snes->dma->channel[0].aAdr, k.end_adr);
    }
    // Only the 16-bit address wraps; a carry or borrow into the bank would leave $7F or $7D here.
    EXPECT_EQ(snes->dma->channel[0].aBank, 0x7E);
  }
}

TEST_F(ConsoleTest, BusToMemoryDirection) {
  // VRAM words $5C01, $5C02, ... read back through the low port, which
  // advances on the low byte ($2115 = 0); the prefetched first word comes
  // twice.
  snes_write_bbus(snes, 0x15, 0x80);
  // With $2115 at $80 the address advances after the high byte, so each low and high pair below
  // fills one word, from word 0 to word 4.
  snes_write_bbus(snes, 0x16, 0x00);
  snes_write_bbus(snes, 0x17, 0x00);
  for (int i = 1; i <= 5; i++) {
    snes_write_bbus(snes, 0x18, (uint8_t)i);
    snes_write_bbus(snes, 0x19, 0x5C);
  }
  // The address is set again after the data is stored, because writing it loads the read buffer.
  // The first read returns that buffered word 0 and refills the buffer before the address
  // advances, hence the bytes 01, 01, 02, 03.
  snes_write_bbus(snes, 0x15, 0x00);
  snes_write_bbus(snes, 0x16, 0x00);
  snes_write_bbus(snes, 0x17, 0x00);
  set_channel(&snes->dma->channel[3], 0x80, 0x39, 0x7E0200, 4);
  snes_write_reg(snes, 0x420B, 0x08);
  EXPECT_EQ(wram[0x200], 0x01);
  EXPECT_EQ(wram[0x201], 0x01);
  EXPECT_EQ(wram[0x202], 0x02);
  EXPECT_EQ(wram[0x203], 0x03);
  // The byte after the destination stays 0, so the transfer stopped at its count of four.
  EXPECT_EQ(wram[0x204], 0x00);
  EXPECT_EQ(snes->ppu->vram[4], 0x5C05);
}

// A size of 0 stands for 65,536 bytes. The fixed source feeds one byte to the work RAM port, whose
// 17-bit address runs from $10000 through $1FFFF and back to 0.
TEST_F(ConsoleTest, SizeZeroMovesWholeBankAndChargesMaster) {
  // Fixes the setting under which the exact sum below holds. No restore is needed, since SetUp
  // unsets this switch before the next test.
  set_env("QUILLON_DMA_ALIGN", "0");
  set_channel(&snes->dma->channel[0], 0x08, 0x80, 0x7E0000, 0);  // fixed source to WMDATA
  wram[0] = 0x99;
  snes->wramAddress = 0x10000;
  // Brings the CPU clock level with the beam, so the difference measured below belongs to the
  // transfer alone.
  g_cpu.master = snes->beamClock;
  uint64_t before = g_cpu.master;
  snes_write_reg(snes, 0x420B, 0x01);
  EXPECT_EQ(snes->wramAddress, 0x00000u);  // 65,536 bytes from $10000 wrap to 0
  EXPECT_EQ(wram[0x1FFFF], 0x99);
  // The data costs 8 clocks a byte, 524,288 in all; with the 20 clocks of overhead the sum is
  // 524,308.
  EXPECT_EQ(g_cpu.master - before, 12u + 8 + 65536u * 8);
}

TEST_F(ConsoleTest, TickBudgetAndPoll) {
  Dma* d = snes->dma;
  set_channel(&d->channel[0], 0x00, 0x22, 0x7E0000, 1);
  // The last argument picks the register: false arms general DMA, true sets the HDMA enables. This
  // call only arms the channel; the polling below moves the byte.
  dma_enable_channels(d, 0x01, false);
  EXPECT_EQ(d->tickBudget, 16u);
  int ticks = 0;
  while (dma_poll(d)) ++ticks;
  // 16 before the unit, the unit, 14 after it in 2-clock ticks, and the step
  // that finds nothing left.
  EXPECT_EQ(ticks, 8 + 1 + 7 + 1);
  EXPECT_EQ(d->channel[0].dmaActive, 0);
}

// Channel 5 is set up first, yet channel 2 must run first, since the order follows the channel
// number.
TEST_F(ConsoleTest, TwoChannelsLowerFirstSecondCostsEightMore) {
  set_channel(&snes->dma->channel[5], 0x00, 0x22, 0x7E0000, 2);
  set_channel(&snes->dma->channel[2], 0x00, 0x21, 0x7E0000, 3);
  dma_enable_channels(snes->dma, 0x24, false);
  g_clock_calls.clear();
  ppu_watch_clear();
  dma_run_all(snes->dma, record_clock);
  // Two channel starts and 3 + 2 units make seven calls of 8 clocks, 56 in all. Each unit gets its
  // own call, which lets the clock callback act between units.
  EXPECT_EQ(g_clock_calls, (std::vector<uint32_t>{8, 8, 8, 8, 8, 8, 8}));
  std::vector<PpuWatchWrite> w = ppu_writes();
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[0].reg, 0x21);
  EXPECT_EQ(w[2].reg, 0x21);
  EXPECT_EQ(w[3].reg, 0x22);
  EXPECT_EQ(snes->dma->busy, 0);
}

// An H-IRQ at position 100 fires on line after line while a long transfer runs. The flag must be
// raised without cutting the count short, and the beam must not be left behind the CPU clock.
TEST_F(ConsoleTest, IrqDuringDmaDoesNotStopTheTransfer) {
  snes_write_reg(snes, 0x4207, 100);
  snes_write_reg(snes, 0x4208, 0);
  snes_write_reg(snes, 0x4200, 0x10);
  set_channel(&snes->dma->channel[0], 0x08, 0x80, 0x7E0000, 1000);
  g_cpu.master = snes->beamClock;
  snes_write_reg(snes, 0x420B, 0x01);
  EXPECT_EQ(snes->irqFlag, 1);
  EXPECT_EQ(snes->wramAddress, 1000u);
  // The beam kept pace with every unit although it passed IRQ points.
  EXPECT_EQ(snes->beamClock, g_cpu.master);
  // The 1000 bytes alone take 8000 clocks. Five lines of 1364 clocks are 6820, so at least five
  // IRQ points are passed wherever in a line the transfer begins.
  EXPECT_GE(snes->irqPointsReached, 5u);
}

namespace {
// HDMA lines of one channel: how many B-bus writes each line makes.
std::vector<int> hdma_lines(Snes* snes, int lines) {
  std::vector<int> per_line;
  // Reads the first table entries once for the whole run. The caller must have enabled the channel
  // already, or there is nothing to initialise and the lines count no writes.
  hdma_init(snes->dma);
  for (int l = 0; l < lines; ++l) {
    // Cleared for each line, so that the count is that line's own and not a running total.
    ppu_watch_clear();
    hdma_run_line(snes->dma);
    per_line.push_back((int)ppu_watch_log()->count);
  }
  return per_line;
}
}  // namespace

// The low seven bits of an entry's first byte give its length in lines; the top bit asks for a
// transfer on each of them. So $02 writes on its first line only, while $82 writes on both and
// takes fresh data for the second. A first byte of 0 ends the table.
TEST_F(ConsoleTest, HdmaLineCounts) {
  struct Case {
    const char* name;
    uint8_t dmap;
    std::vector<uint8_t> table;
    int lines;
    std::vector<int> writes;
  } cases[] = {
      {"0 ends", 0x00, {0x00}, 3, {0, 0, 0}},
      {"$01", 0x00, {0x01, 0xAA, 0x00}, 3, {1, 0, 0}},
      {"$81", 0x00, {0x81, 0xAA, 0x00}, 3, {1, 0, 0}},
      {"$02", 0x00, {0x02, 0xAA, 0x00}, 3, {1, 0, 0}},
      {"$82", 0x00, {0x82, 0xAA, 0xBB, 0x00}, 3, {1, 1, 0}},
      {"$02 then $01", 0x01, {0x02, 1, 2, 0x01, 3, 4, 0x00}, 4, {2, 0, 2, 0}},
      {"indirect $82", 0x40, {0x82, 0x00, 0x05, 0x00}, 3, {1, 1, 0}},
      {"indirect 0 ends without an address", 0x40, {0x00, 0x34, 0x12}, 2, {0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::memcpy(&wram[0x400], k.table.data(), k.table.size());
    wram[0x500] = 0x11;
    wram[0x501] = 0x22;
    DmaChannel* c = &snes->dma->channel[0];
    set_channel(c, k.dmap, 0x0D, 0x7E0400, 0);
    c->indBank = 0x7E;
    dma_enable_channels(snes->dma, 0x01, true);
    EXPECT_EQ(hdma_lines(snes, k.lines), k.writes);
    if (k.dmap & 0x40) {
      // An indirect entry takes three bytes, the count and a two-byte address, and the ending 0
      // takes one more: $82 leaves the pointer at $0404. A table that opens with 0 stops at $0401,
      // because the address bytes after it are not read.
      EXPECT_EQ(c->hdmaTableAdr, 0x400 + (k.table[0] ? 3 : 1) + (k.table[0] ? 1 : 0));
    }
    // Switches the channel off, so that the next row starts from a newly enabled channel.
    dma_enable_channels(snes->dma, 0x00, true);
  }
  // Indirect data comes from indBank:size, the table only gives the address.
  std::memcpy(&wram[0x400], (const uint8_t[]){0x81, 0x00, 0x05, 0x00}, 4);
  // The data bytes at $7E:0500 are still those written in the loop. The table's address bytes 00
  // 05 form $0500, so the line must send 0x11 and not a byte of the table.
  DmaChannel* c = &snes->dma->channel[0];
  set_channel(c, 0x40, 0x0D, 0x7E0400, 0);
  c->indBank = 0x7E;
  dma_enable_channels(snes->dma, 0x01, true);
  hdma_init(snes->dma);
  ppu_watch_clear();
  hdma_run_line(snes->dma);
  ASSERT_EQ(ppu_watch_log()->count, 1u);
  EXPECT_EQ(ppu_watch_log()->writes[0].value, 0x11);
  EXPECT_EQ(ppu_watch_log()->writes[0].source, 2);
}

TEST_F(ConsoleTest, Hdma80CoversOneHundredTwentyEightLines) {
  wram[0x400] = 0x80;
  wram[0x401] = 0xAA;
  wram[0x402] = 0x01;
  wram[0x403] = 0xBB;
  wram[0x404] = 0x00;
  set_channel(&snes->dma->channel[0], 0x00, 0x0D, 0x7E0400, 0);
  dma_enable_channels(snes->dma, 0x01, true);
  std::vector<int> w = hdma_lines(snes, 130);
  EXPECT_EQ(w[0], 1);
  for (int l = 1; l < 128; ++l) ASSERT_EQ(w[l], 0) << l;
  EXPECT_EQ(w[128], 1);
  EXPECT_EQ(w[129], 0);
}

TEST_F(ConsoleTest, HdmaCostsAndTheFromBFlag) {
  std::memcpy(&wram[0x400], (const uint8_t[]){0x01, 1, 2, 3, 4, 0x00}, 6);
  DmaChannel* c = &snes->dma->channel[0];
  set_channel(c, 0x84, 0x10, 0x7E0400, 0);  // mode 4, fromB set
  dma_enable_channels(snes->dma, 0x01, true);
  // One direct channel pays 8 for its first entry and 18 on top, 26 clocks in all.
  EXPECT_EQ(hdma_init(snes->dma), 8u + 18);
  ppu_watch_clear();
  // 8 + 4 units x 8, then the next entry (8) minus 8, plus 18.
  EXPECT_EQ(hdma_run_line(snes->dma), 8u + 32 + 0 + 18);
  EXPECT_EQ(ppu_watch_log()->count, 4u);  // written to the B-bus whatever fromB says
  EXPECT_EQ(hdma_run_line(snes->dma), 0u);  // terminated
  dma_enable_channels(snes->dma, 0x00, true);
  // With no channel enabled the fixed 18 clocks must not be charged either.
  EXPECT_EQ(hdma_init(snes->dma), 0u);
}

// HDMA on a channel ends a general DMA pending or running on it, at the
// field's initialisation and on each line it serves the channel; the count
// and address keep what the general DMA left. A general DMA of another
// channel, or of a channel whose table has ended, goes on.
TEST_F(ConsoleTest, HdmaTakesItsChannelFromAGeneralDma) {
  struct Case {
    const char* name;
    std::vector<uint8_t> table;
    // At -1 the DMA is armed first and hdma_init is the step checked. From 0 up, hdma_init and
    // that many lines run first, and the line after them is checked.
    int lines_before;  // lines run after the initialisation, before the DMA is armed
    bool mid_frame;    // HDMAEN written after the initialisation
    // False for a table that starts with 0: it has ended at the initialisation, so the line leaves
    // the general DMA running.
    bool serves;       // HDMA serves the channel at the moment checked
  } cases[] = {
      {"initialisation", {0x01, 0xAA, 0x00}, -1, false, true},
      {"transfer line", {0x03, 0xAA, 0x00}, 0, false, true},
      {"line without transfer", {0x03, 0xAA, 0x00}, 1, false, true},
      {"first entry of a mid-frame enable", {0x03, 0xAA, 0x00}, 0, true, true},
      {"ended table", {0x00}, 0, false, false},
  };
  for (const Case& k : cases) {
    for (int gdma : {1, 2}) {
      SCOPED_TRACE(std::string(k.name) + (gdma == 1 ? ", same channel" : ", other channel"));
      dma_reset(snes->dma);
      std::memcpy(&wram[0x400], k.table.data(), k.table.size());
      DmaChannel* h = &snes->dma->channel[1];
      // For gdma 1 this is the same channel as h, so the size and address written below also
      // replace those that HDMA was given.
      DmaChannel* g = &snes->dma->channel[gdma];
      set_channel(h, 0x00, 0x0D, 0x7E0400, 0);
      if (gdma != 1) set_channel(g, 0x00, 0x0D, 0x7E0400, 0);
      if (!k.mid_frame) dma_enable_channels(snes->dma, 0x02, true);
      if (k.lines_before >= 0) {
        hdma_init(snes->dma);
        for (int l = 0; l < k.lines_before; ++l) hdma_run_line(snes->dma);
      }
      // hdma_init has already run with nothing enabled, so this leaves the channel's
      // initialisation pending and the next hdma_run_line reads its first entry. Even that line
      // without a transfer must stop the general DMA.
      if (k.mid_frame) dma_enable_channels(snes->dma, 0x02, true);
      // A general DMA under way: some of its bytes moved already.
      g->dmaActive = 1;
      g->size = 0x1234;
      g->aAdr = 0x0456;
      g->unitIndex = 1;
      snes->dma->busy = 1;
      if (k.lines_before < 0) hdma_init(snes->dma);
      else hdma_run_line(snes->dma);
      const bool stops = k.serves && gdma == 1;
      EXPECT_EQ(g->dmaActive, stops ? 0 : 1);
      // Stopping a transfer must not clear or advance its registers. Only the active flag and the
      // position in the unit pattern are reset.
      EXPECT_EQ(g->size, 0x1234);
      EXPECT_EQ(g->aAdr, 0x0456);
      if (stops) {
        EXPECT_EQ(g->unitIndex, 0);
      }
      g->dmaActive = 0;
    }
  }
}

namespace {
// A clock that runs the field's HDMA initialisation at its call `g_init_at`.
int g_clock_count;
int g_init_at;
// dma_run_all calls this once for each channel start and each unit. The count is raised before the
// comparison, so calls are numbered from 1; both globals must be set before each run.
void clock_with_hdma(Snes* s, uint32_t) {
  if (++g_clock_count == g_init_at) hdma_init(s->dma);
}
}  // namespace

// General DMA on channels 0 (8 bytes) and 1 or 2 (65,536 bytes) with HDMA on
// channel 1, the initialisation coming in the time of one unit: channel 1
// ends before that unit, or never starts when it comes while channel 0
// runs; channel 0 and channel 2 run their whole counts.
TEST_F(ConsoleTest, HdmaInitialisationInsideAGeneralDma) {
  // Channel 0: its start and 8 units (clocks 1-9); the second channel's
  // start is clock 10, its 30th unit clock 40.
  struct Case {
    // In the first case clock 10 is the second channel's start and clocks 11 to 39 are 29 units.
    // The initialisation at clock 40 stops the 30th before it moves, leaving 65,507 bytes to go
    // and the address at $101D.
    int second, init_at, clocks;
    // A size of 0 fits both a channel that never started and one that moved its full 65,536 bytes,
    // whose address also wraps back to $1000. The clock count tells them apart: 9 against 65,546.
    uint16_t size, aAdr;
  } cases[] = {
      {1, 40, 40, (uint16_t)(0x10000 - 29), 0x1000 + 29},
      {1, 5, 9, 0x0000, 0x1000},
      {2, 40, 10 + 65536, 0x0000, 0x1000},
      {2, 5, 10 + 65536, 0x0000, 0x1000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << k.second << ", initialisation at clock " << k.init_at);
    dma_reset(snes->dma);
    wram[0x400] = 0x00;
    set_channel(&snes->dma->channel[1], 0x00, 0x0D, 0x7E0400, 0);
    // Enables HDMA without initialising it; that is left to the clock callback in the middle of
    // the transfer.
    dma_enable_channels(snes->dma, 0x02, true);
    set_channel(&snes->dma->channel[0], 0x01, 0x0D, 0x7E1000, 8);
    // When second is 1 this is the HDMA channel itself, and the set_channel below replaces its
    // table address with the DMA's source.
    DmaChannel* c = &snes->dma->channel[k.second];
    set_channel(c, 0x00, 0x0D, 0x7E1000, 0);
    dma_enable_channels(snes->dma, (uint8_t)(1 | 1 << k.second), false);
    g_clock_count = 0;
    g_init_at = k.init_at;
    dma_run_all(snes->dma, clock_with_hdma);
    EXPECT_EQ(snes->dma->busy, 0);
    EXPECT_EQ(snes->dma->channel[0].size, 0);
    EXPECT_EQ(snes->dma->channel[0].aAdr, 0x1008);
    EXPECT_EQ(c->dmaActive, 0);
    EXPECT_EQ(g_clock_count, k.clocks);
    EXPECT_EQ(c->size, k.size);
    EXPECT_EQ(c->aAdr, k.aAdr);
  }
}

TEST_F(ConsoleTest, HdmaenMidFrame) {
  std::memcpy(&wram[0x400], (const uint8_t[]){0x05, 0xAA, 0x00}, 3);
  std::memcpy(&wram[0x600], (const uint8_t[]){0x82, 0xCC, 0xDD, 0x00}, 4);
  set_channel(&snes->dma->channel[0], 0x00, 0x0D, 0x7E0400, 0);
  set_channel(&snes->dma->channel[1], 0x00, 0x0E, 0x7E0600, 0);
  snes_write_reg(snes, 0x420C, 0x01);
  snes_catch_up_raw(snes, 10 * 1364);  // frame runs, channel 0 initialised at line 0
  // Channel 0 was switched on before line 0's HDMA point: initialised there,
  // transferred on line 1 and ended by its 0 entry at line 5.
  EXPECT_EQ(snes->dma->channel[0].hdmaTableAdr, 0x403);
  EXPECT_EQ(snes->dma->channel[0].hdmaTerminated, 1);
  ppu_watch_clear();
  snes_write_reg(snes, 0x420C, 0x03);  // channel 0 already on: no re-initialisation
  // Only bit 1 is new in the mask, so channel 1 alone waits for initialisation. Starting channel 0
  // again would replay a table that has already ended.
  EXPECT_EQ(snes->dma->hdmaInitPending, 0x02);
  snes_catch_up_raw(snes, 11 * 1364);  // line 10: channel 1 reads its first entry
  // A channel enabled in mid-frame spends its first line point reading the entry and sends nothing
  // until the next line.
  EXPECT_EQ(ppu_watch_log()->count, 0u);
  EXPECT_EQ(snes->dma->channel[1].hdmaTableAdr, 0x601);
  snes_catch_up_raw(snes, 13 * 1364);  // lines 11 and 12 transfer
  std::vector<PpuWatchWrite> w = ppu_writes();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].reg, 0x0E);
  EXPECT_EQ(w[0].value, 0xCC);
  EXPECT_EQ(w[0].line, 11);
  EXPECT_EQ(w[0].hpos, SNES_HDMA_POINT);
  EXPECT_EQ(w[1].value, 0xDD);
  // Switching a pending channel off clears its pending initialisation.
  snes_write_reg(snes, 0x420C, 0x04);
  // The write of 0x04 leaves channel 2 waiting; removing it before the next line point must drop
  // the request, or a disabled channel would still be initialised.
  snes_write_reg(snes, 0x420C, 0x00);
  EXPECT_EQ(snes->dma->hdmaInitPending, 0x00);
}

TEST_F(ConsoleTest, HdmaStallsAreChargedToTheCpu) {
  std::memcpy(&wram[0x400], (const uint8_t[]){0x7F, 0xAA, 0x7F, 0xAA, 0x00}, 5);
  set_channel(&snes->dma->channel[0], 0x08, 0x0D, 0x7E0400, 0);
  snes_write_reg(snes, 0x420C, 0x01);
  // Puts the CPU five lines ahead; the catch-up then walks the beam there and adds the stalls it
  // meets to this same clock.
  g_cpu.master = 5 * 1364;
  snes_catch_up(snes, g_cpu.master);
  // Line 0 initialises (8 + 18); lines 1-4 each cost 8 + 18 and the first
  // of them transfers (8 more).
  const uint64_t stall = 26 + 4 * 26 + 8;
  EXPECT_EQ(g_cpu.master, 5u * 1364 + stall);
  EXPECT_EQ(snes->beamClock, g_cpu.master);
}

TEST_F(ConsoleTest, StateBlockRoundTripAndOlderForm) {
  Dma* d = snes->dma;
  set_channel(&d->channel[6], 0x43, 0x18, 0x123456, 0x789A);
  d->channel[6].hdmaLineCounter = 0x33;
  // Four different bytes, so the checks at 210 and 213 prove that the lowest byte is stored first.
  d->tickBudget = 0x01020304;
  d->busy = 1;
  uint8_t buf[DMA_STATE_SIZE];
  StateStream s;
  state_stream_memory(&s, buf, sizeof buf, true);
  dma_serialize(d, &s);
  ASSERT_FALSE(s.failed);
  // Eight channels of 26 bytes fill the first 208; the tick budget sits at 210 to 213 and the busy
  // flag at 214. Channel 6 starts at 156. These offsets are the saved format, so moving a field
  // breaks existing states.
  EXPECT_EQ(s.position, 222u);
  EXPECT_EQ(buf[6 * 26 + 0], 0x18);
  EXPECT_EQ(buf[6 * 26 + 4], 0x12);
  EXPECT_EQ(buf[210], 0x04);
  EXPECT_EQ(buf[213], 0x01);
  EXPECT_EQ(buf[214], 1);
  // Resetting first means that matching values afterwards can only have come from the buffer.
  dma_reset(d);
  state_stream_memory(&s, buf, sizeof buf, false);
  dma_serialize(d, &s);
  EXPECT_EQ(s.position, 222u);
  EXPECT_EQ(d->channel[6].aAdr, 0x3456);
  EXPECT_EQ(d->channel[6].hdmaLineCounter, 0x33);
  EXPECT_EQ(d->tickBudget, 0x01020304u);
  EXPECT_EQ(d->busy, 1);

  // The older 216-byte block, followed by the PPU chunk's header.
  uint8_t old[216 + 8];
  std::memset(old, 0, sizeof old);
  std::memcpy(old, buf, 208);
  // In the older block the budget and busy flag sit two bytes earlier, at 208 and 212, straight
  // after the same 208 bytes of channels.
  old[208] = 0x44;
  old[212] = 1;
  std::memcpy(old + 216, "PPU0", 4);
  const uint32_t ppu_size = 66656;
  std::memcpy(old + 220, &ppu_size, 4);
  dma_reset(d);
  state_stream_memory(&s, old, sizeof old, false);
  dma_serialize(d, &s);
  // Reading must stop at 216 although more bytes are available. Taking 222 would swallow six bytes
  // of the next chunk's header.
  EXPECT_EQ(s.position, 216u);
  EXPECT_EQ(d->channel[6].size, 0x789A);
  EXPECT_EQ(d->tickBudget, 0x44u);
  EXPECT_EQ(d->busy, 1);

  // A validating pass checks bounds and leaves the unit alone.
  dma_reset(d);
  state_stream_validate(&s, buf, sizeof buf, nullptr);
  dma_serialize(d, &s);
  EXPECT_FALSE(s.failed);
  // 0xFFFF is the value dma_reset leaves; 0x3456 here would mean that the validating pass had
  // loaded the channel.
  EXPECT_EQ(d->channel[6].aAdr, 0xFFFF);

  // A transfer mode past 7 is refused, by the validating pass too, and the
  // unit is left alone.
  buf[6 * 26 + 16] = 8;
  state_stream_validate(&s, buf, sizeof buf, nullptr);
  dma_serialize(d, &s);
  EXPECT_TRUE(s.failed);
  state_stream_memory(&s, buf, sizeof buf, false);
  dma_serialize(d, &s);
  EXPECT_TRUE(s.failed);
  // Channels 0 to 5 in the buffer are valid, but the bad mode in channel 6 must reject the block
  // without loading its other fields.
  EXPECT_EQ(d->channel[6].aAdr, 0xFFFF);
}

// Each expected figure is the cost of the instruction's last bus cycle. NOP ends on an internal
// cycle of 6 clocks, though its opcode comes from 8-clock work RAM, and an untaken branch ends on
// its operand fetch, 8, where a taken one adds an internal cycle, 6.
TEST_F(ConsoleTest, AccessProbe) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;  // at $7E:0100 unless pc says otherwise
    // The address that runs next, which decides whether a branch was taken: $7E0100 + 2 + $10 is
    // $7E0112. The rows that are not branches pass 0.
    uint32_t pc, next;
    // The flag speeds up only the upper banks: with it set, an operand in bank $80 costs 6 clocks
    // while the same one in bank $00 still costs 8.
    uint8_t fastrom;
    uint32_t clocks;
  } cases[] = {
      {"BRK vector", {0x00}, 0x7E0100, 0, 0, 8},
      {"immediate from ROM, fast", {0xA9, 0x01}, 0x808000, 0, 1, 6},
      {"immediate from slow ROM", {0xA9, 0x01}, 0x008000, 0, 1, 8},
      {"branch taken", {0xD0, 0x10}, 0x7E0100, 0x7E0112, 0, 6},
      {"branch not taken", {0xD0, 0x10}, 0x7E0100, 0x7E0102, 0, 8},
      {"push to the stack", {0x48}, 0x7E0100, 0, 0, 8},
      {"TCD", {0x5B}, 0x7E0100, 0, 0, 6},
      {"LDA dp", {0xA5, 0x10}, 0x7E0100, 0, 0, 8},
      {"LDA abs register", {0xAD, 0x16, 0x40}, 0x7E0100, 0, 0, 12},
      {"STA abs,X into $42xx", {0x9D, 0x00, 0x42}, 0x7E0100, 0, 0, 6},
      {"LDA long fast ROM", {0xAF, 0x00, 0x80, 0xC0}, 0x7E0100, 0, 1, 6},
      {"LDA long,X", {0xBF, 0x00, 0x80, 0xC0}, 0x7E0100, 0, 0, 8},
      {"NOP", {0xEA}, 0x7E0100, 0, 0, 6},
      {"LDA (dp),Y via pointer", {0xB1, 0x20}, 0x7E0100, 0, 0, 12},
      {"code in the register window reads as 0", {}, 0x004210, 0, 0, 8},
  };
  g_cpu.d = 0;
  g_cpu.db = 0x00;
  g_cpu.s = 0x01FF;
  g_cpu.x = 0x10;
  g_cpu.y = 0x02;
  // The pointer plus Y gives $4016, a joypad port at 12 clocks, so the probe has to follow the
  // pointer to get the right cost.
  wram[0x20] = 0x14;  // pointer $4014, plus Y = $4016
  wram[0x21] = 0x40;
  ppu_watch_clear();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    uint32_t pc = k.pc;
    if ((pc >> 16) == 0x7E) {
      std::memcpy(&wram[pc & 0xFFFF], k.code.data(), k.code.size());
    } else if (!k.code.empty()) {
      std::memcpy(cart_map(snes->cart, (uint8_t)(pc >> 16), (uint16_t)pc), k.code.data(),
                  k.code.size());
    }
    g_fastrom = k.fastrom;
    EXPECT_EQ(insn_access_cycles(pc, k.next), k.clocks);
  }
  g_fastrom = 0;
  // The probe only predicts a cost. It must not carry out the access, so no PPU write may appear
  // in the log.
  EXPECT_EQ(ppu_watch_log()->count, 0u);
  EXPECT_EQ(snes->irqFlag, 0);
}

// Steps a local channel that does not belong to the machine's DMA unit, so hdmaActive and indBank
// are set by hand instead of through the enable register.
TEST_F(ConsoleTest, HdmaWalker) {
  struct Case {
    const char* name;
    uint8_t dmap;
    std::vector<uint8_t> table;
    int lines;
    std::vector<int> writes;
  } cases[] = {
      {"first byte 0", 0x00, {0x00, 0x11}, 2, {0, 0}},
      {"$03 waits two lines", 0x00, {0x03, 0x11, 0x01, 0x22, 0x00}, 5, {1, 0, 0, 1, 0}},
      {"$83 repeats", 0x00, {0x83, 0x11, 0x22, 0x33, 0x00}, 4, {1, 1, 1, 0}},
      {"mode 1 indirect", 0x41, {0x02, 0x00, 0x05, 0x00}, 3, {2, 0, 0}},
  };
  wram[0x500] = 0x55;
  wram[0x501] = 0x66;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::memcpy(&wram[0x400], k.table.data(), k.table.size());
    DmaChannel c;
    std::memset(&c, 0, sizeof c);
    set_channel(&c, k.dmap, 0x0D, 0x7E0400, 0);
    c.indBank = 0x7E;
    c.hdmaActive = 1;
    HdmaWalker w;
    hdma_walker_init(&w, &c);
    // Starting a walker turns the beam's own HDMA off. The last line of the test turns it on
    // again.
    EXPECT_EQ(snes->hdmaOff, 1);
    std::vector<int> per_line;
    for (int l = 0; l < k.lines; ++l) {
      ppu_watch_clear();
      hdma_walker_step(&w);
      per_line.push_back((int)ppu_watch_log()->count);
    }
    EXPECT_EQ(per_line, k.writes);
  }
  snes_set_beam_hdma(true);
}

namespace {
struct VramSeen {
  uint8_t bank;
  uint16_t adr, vram, bytes;
};
std::vector<VramSeen> g_vram_seen;
void note_vram(uint8_t bank, uint16_t adr, uint16_t vram, uint16_t bytes) {
  g_vram_seen.push_back({bank, adr, vram, bytes});
}
struct OamSeen {
  uint8_t bank;
  uint16_t adr;
  uint8_t sprite;
  uint16_t word;  // the OAM word as it stands when the observer runs
};
std::vector<OamSeen> g_oam_seen;
// The observer receives no machine pointer, so it finds the OAM through this global, which must be
// set before the transfer starts.
Snes* g_oam_snes;
void note_oam(uint8_t bank, uint16_t adr, uint8_t sprite) {
  // Each sprite has two words in the low table, so 2 * sprite is its first.
  g_oam_seen.push_back({bank, adr, sprite, g_oam_snes->ppu->oam[2 * sprite]});
}
}  // namespace

// Channels aimed at $2118 or $2119 are reported once each with their source, VRAM address and
// size; channel 1, aimed at $2122, is not.
TEST_F(ConsoleTest, VramObserverSeesChannelsAimedAtTheDataPort) {
  g_vram_seen.clear();
  dma_set_vram_observer(note_vram);
  ppu_write(snes->ppu, 0x16, 0x34);
  ppu_write(snes->ppu, 0x17, 0x12);
  set_channel(&snes->dma->channel[0], 0x01, 0x18, 0x7E0200, 4);
  set_channel(&snes->dma->channel[1], 0x00, 0x22, 0x7E0300, 2);
  set_channel(&snes->dma->channel[2], 0x00, 0x19, 0x7F0400, 2);
  snes_write_reg(snes, 0x420B, 0x07);
  // An empty mask calls nothing.
  snes_write_reg(snes, 0x420B, 0x00);
  // Removed before the assertions, because a failing ASSERT leaves the test at once and the
  // observer would stay installed for later tests.
  dma_set_vram_observer(nullptr);
  ASSERT_EQ(g_vram_seen.size(), 2u);
  EXPECT_EQ(g_vram_seen[0].bank, 0x7E);
  EXPECT_EQ(g_vram_seen[0].adr, 0x0200);
  EXPECT_EQ(g_vram_seen[0].vram, 0x1234);
  EXPECT_EQ(g_vram_seen[0].bytes, 4);
  // Both are reported before any byte moves.
  EXPECT_EQ(g_vram_seen[1].bank, 0x7F);
  EXPECT_EQ(g_vram_seen[1].adr, 0x0400);
  EXPECT_EQ(g_vram_seen[1].vram, 0x1234);
  EXPECT_EQ(g_vram_seen[1].bytes, 2);
}

TEST_F(ConsoleTest, OamObserverAfterTheFirstWordOfEachLowTableSprite) {
  g_oam_seen.clear();
  g_oam_snes = snes;
  for (int i = 0; i < 8; ++i) wram[0x500 + i] = (uint8_t)(0x10 + i);
  dma_set_oam_observer(note_oam);
  // Word address 2 = sprite 1; eight bytes cover words 2-5 (sprites 1 and 2).
  ppu_write(snes->ppu, 0x02, 0x02);
  ppu_write(snes->ppu, 0x03, 0x00);
  set_channel(&snes->dma->channel[3], 0x00, 0x04, 0x7E0500, 8);
  snes_write_reg(snes, 0x420B, 0x08);
  dma_set_oam_observer(nullptr);
  ASSERT_EQ(g_oam_seen.size(), 2u);
  EXPECT_EQ(g_oam_seen[0].sprite, 1);
  EXPECT_EQ(g_oam_seen[0].bank, 0x7E);
  // The address is that of the word's second byte: the report comes when $10 and $11 have been
  // joined into 0x1110. Words 3 and 5, the second words of the two sprites, cause no report.
  EXPECT_EQ(g_oam_seen[0].adr, 0x0501);
  EXPECT_EQ(g_oam_seen[0].word, 0x1110);
  EXPECT_EQ(g_oam_seen[1].sprite, 2);
  EXPECT_EQ(g_oam_seen[1].adr, 0x0505);
  EXPECT_EQ(g_oam_seen[1].word, 0x1514);
}

TEST_F(ConsoleTest, ChannelDebugLineUpToItsLimit) {
  set_env("QUILLON_DMA_DEBUG", "");
  ppu_write(snes->ppu, 0x16, 0x00);
  ppu_write(snes->ppu, 0x17, 0x30);
  testing::internal::CaptureStderr();
  // 0x19 is mode 1 with the fixed and decrement bits set, which the expected line spells out field
  // by field.
  set_channel(&snes->dma->channel[2], 0x19, 0x18, 0x7E1234, 0x0010);
  set_channel(&snes->dma->channel[3], 0x00, 0x04, 0x7E0000, 1);  // not a traced target
  snes_write_reg(snes, 0x420B, 0x0C);
  for (int i = 0; i < 60; ++i) {
    set_channel(&snes->dma->channel[0], 0x00, 0x22, 0x7E0000, 1);
    snes_write_reg(snes, 0x420B, 0x01);
  }
  std::string err = testing::internal::GetCapturedStderr();
  // SetUp does not unset this switch, so leaving it set would carry the tracing into later tests.
  set_env("QUILLON_DMA_DEBUG", nullptr);
  EXPECT_EQ(err.find("[DMA_CH2] mode=1 bAdr=$18 src=7E:1234 size=$0010 vmadd=$3000 fixed=1 dec=1 "
                     "fromB=0\n"),
            0u);
  EXPECT_EQ(err.find("[DMA_CH3]"), std::string::npos);
  size_t lines = 0;
  for (size_t p = err.find("[DMA_CH"); p != std::string::npos; p = err.find("[DMA_CH", p + 1)) lines++;
  // One line for channel 2 and 60 transfers to $2122 make 61 candidates, of which 50 may be
  // printed.
  EXPECT_EQ(lines, 50u);
}

TEST_F(ConsoleTest, HdmaTransferOnlyLeavesTheChannelsAsTheyWere) {
  std::memcpy(&wram[0x400], (const uint8_t[]){0x82, 0x11, 0x22, 0x00}, 4);
  std::memcpy(&wram[0x600], (const uint8_t[]){0x00}, 1);
  set_channel(&snes->dma->channel[0], 0x01, 0x0D, 0x7E0400, 0);
  set_channel(&snes->dma->channel[1], 0x00, 0x0E, 0x7E0600, 0);  // ends at once: silent
  dma_enable_channels(snes->dma, 0x03, true);
  hdma_init(snes->dma);
  DmaChannel before[8];
  std::memcpy(before, snes->dma->channel, sizeof before);
  ppu_watch_clear();
  hdma_transfer_only(snes->dma);
  std::vector<PpuWatchWrite> w = ppu_writes();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].reg, 0x0D);
  EXPECT_EQ(w[0].value, 0x11);
  EXPECT_EQ(w[1].reg, 0x0E);
  EXPECT_EQ(w[1].value, 0x22);
  EXPECT_EQ(w[0].source, 2);
  EXPECT_EQ(ppu_write_source, 0);
  EXPECT_EQ(std::memcmp(before, snes->dma->channel, sizeof before), 0);
  // Mode 1 direct (8 + 16) and mode 0 direct (8 + 8) over 224 lines.
  EXPECT_EQ(hdma_frame_estimate(snes->dma), (24u + 16u) * 224 + 4160);
  snes->dma->channel[1].indirect = 1;
  EXPECT_EQ(hdma_frame_estimate(snes->dma), (24u + 32u) * 224 + 4160);
  dma_enable_channels(snes->dma, 0x00, true);
  // With nothing enabled the constant 4160 drops out as well.
  EXPECT_EQ(hdma_frame_estimate(snes->dma), 0u);
}

TEST_F(ConsoleTest, OamObserverSeesHdmaUnitsToo) {
  g_oam_seen.clear();
  g_oam_snes = snes;
  std::memcpy(&wram[0x400], (const uint8_t[]){0x01, 0x31, 0x32, 0x00}, 4);
  ppu_write(snes->ppu, 0x02, 0x06);  // sprite 3
  ppu_write(snes->ppu, 0x03, 0x00);
  // Mode 2 sends both bytes to the same register, as the OAM port needs to complete a word. The
  // count byte is at $0400, so the second data byte, and the reported address, is $0402.
  set_channel(&snes->dma->channel[4], 0x02, 0x04, 0x7E0400, 0);
  dma_enable_channels(snes->dma, 0x10, true);
  dma_set_oam_observer(note_oam);
  hdma_init(snes->dma);
  hdma_run_line(snes->dma);
  dma_set_oam_observer(nullptr);
  dma_enable_channels(snes->dma, 0x00, true);
  ASSERT_EQ(g_oam_seen.size(), 1u);
  EXPECT_EQ(g_oam_seen[0].sprite, 3);
  EXPECT_EQ(g_oam_seen[0].adr, 0x0402);
  EXPECT_EQ(g_oam_seen[0].word, 0x3231);
}
