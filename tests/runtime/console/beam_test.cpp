#include "tests/runtime/console/console_fixture.h"

namespace {

// Walks the beam forward with many small catch-ups, the way register
// accesses drive it.
void catch_up_in_steps(Snes* s, uint64_t clocks, uint32_t step) {
  uint64_t target = s->beamClock + clocks;
  while (s->beamClock < target) {
    uint64_t next = s->beamClock + step < target ? s->beamClock + step : target;
    g_cpu.master = next;
    snes_catch_up(s, next);
  }
}

uint64_t line_start(int line) { return (uint64_t)line * SNES_LINE_CLOCKS; }

}  // namespace

TEST_F(ConsoleTest, LineTwoTwentyFourEndsTheFrameOnce) {
  snes_set_line_events(true);
  journal_arm_registers(snes->ppu);
  snes_write_reg(snes, 0x420C, 0x00);  // one journal entry in this field
  snes_write_bbus(snes, 0x02, 0x05);  // OAMADD, then two data pairs move on
  for (int i = 0; i < 4; i++) snes_write_bbus(snes, 0x04, 0x00);
  ASSERT_EQ(snes->ppu->oam_addr, 0x07);
  catch_up_in_steps(snes, line_start(224) + 1300, 97);
  EXPECT_EQ(snes->nmiFlag, 0);
  EXPECT_EQ(journal_recording_buffer()->count, 1u);  // not swapped yet
  catch_up_in_steps(snes, line_start(6), 97);
  EXPECT_EQ(snes->vpos, 230);
  EXPECT_EQ(snes->nmiFlag, 1);
  EXPECT_TRUE(snes->inVblank);
  // Swapped once at line 225: the entry is in the completed field.
  EXPECT_EQ(journal_completed_buffer()->count, 1u);
  EXPECT_EQ(journal_recording_buffer()->count, 0u);
  // The vblank reload put the OAM address back to OAMADD.
  EXPECT_EQ(snes->ppu->oam_addr, 0x05);
  // Scanline events for lines 1-224 (line 0 was the start).
  EXPECT_EQ(ppu_watch_log()->scanlines, 224u);
  EXPECT_EQ(ppu_watch_log()->last_scanline, 224);
  snes_set_line_events(false);
}

TEST_F(ConsoleTest, WrapToLineZeroInitialisesHdmaAndTogglesTheField) {
  DmaChannel* c = &snes->dma->channel[2];
  c->aBank = 0x7E;
  c->aAdr = 0x1000;
  c->indirect = 0;
  c->mode = 0;
  c->bAdr = 0x21;
  wram[0x1000] = 0x05;
  dma_enable_channels(snes->dma, 0x04, true);
  EXPECT_TRUE(snes->dma->hdmaInitPending & 0x04);
  snes->nmiFlag = 1;
  // Without charging, so the HDMA stalls do not stretch the walk.
  snes_catch_up_raw(snes, line_start(262));
  EXPECT_EQ(snes->vpos, 0);
  EXPECT_EQ(snes->hpos, 0);
  EXPECT_EQ(snes->oddField, 1);
  EXPECT_EQ(snes->nmiFlag, 0);
  EXPECT_EQ(c->hdmaTableAdr, 0x1001);
  EXPECT_EQ(c->hdmaLineCounter, 0x05);
  EXPECT_FALSE(snes->dma->hdmaInitPending & 0x04);
}

TEST_F(ConsoleTest, HIrqStopsTheCatchUpOneClockPastItsPoint) {
  snes_write_reg(snes, 0x4207, 100);
  snes_write_reg(snes, 0x4208, 0);
  snes_write_reg(snes, 0x4200, 0x10);
  snes_catch_up(snes, SNES_FRAME_CLOCKS);
  EXPECT_EQ(snes->irqFlag, 1);
  EXPECT_EQ(snes->vpos, 0);
  EXPECT_EQ(snes->hpos, 401);
  EXPECT_EQ(snes->beamClock, 401u);
  EXPECT_EQ(snes_read_reg(snes, 0x4211), 0x80);
  EXPECT_EQ(snes_read_reg(snes, 0x4211), 0x00);
  // The next catch-up goes on from there and stops on the next line.
  snes_catch_up(snes, SNES_FRAME_CLOCKS);
  EXPECT_EQ(snes->vpos, 1);
  EXPECT_EQ(snes->hpos, 401);
  EXPECT_EQ(snes->beamClock, line_start(1) + 401);
  EXPECT_EQ(snes->irqPointsReached, 2u);
}

TEST_F(ConsoleTest, AMissedIrqPointIsRecordedOnce) {
  snes_catch_up(snes, 500);
  snes_write_reg(snes, 0x4207, 100);
  snes_write_reg(snes, 0x4208, 0);
  snes_write_reg(snes, 0x4200, 0x10);
  snes_catch_up(snes, 600);
  snes_catch_up(snes, 700);
  EXPECT_EQ(snes->irqFlag, 0);
  EXPECT_EQ(snes->missedIrqCount, 1u);
  EXPECT_EQ(snes->missedIrqPoint, 400u);
  EXPECT_EQ(snes->missedIrqLateness, 100u);
}

TEST_F(ConsoleTest, FrameLengthsWithAndWithoutTheShortLine) {
  struct Case {
    const char* short_line;
    uint8_t odd, interlace;
    uint64_t frame;
  } cases[] = {
      {nullptr, 1, 0, 357368}, {"1", 1, 0, 357364}, {"1", 0, 0, 357368},
      {"1", 1, 1, 357368},     {"0", 1, 0, 357368},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (k.short_line ? k.short_line : "unset") << " odd "
                                    << int(k.odd) << " interlace " << int(k.interlace));
    set_env("QUILLON_SHORT_LINE", k.short_line);
    snes_reset(snes, false);
    snes->beamClock = 0;
    snes->oddField = k.odd;
    snes_write_bbus(snes, 0x33, k.interlace);
    EXPECT_EQ(snes_cycles_for_lines(snes, 262), k.frame);
    EXPECT_EQ(snes_cycles_to_line(snes, 0), 0u);
    // Walking that long comes back to line 0, H 0.
    snes_catch_up(snes, k.frame);
    EXPECT_EQ(snes->vpos, 0);
    EXPECT_EQ(snes->hpos, 0);
  }
  // The other parity's 240 is met on the second frame.
  set_env("QUILLON_SHORT_LINE", "1");
  snes_reset(snes, false);
  snes->oddField = 0;
  EXPECT_EQ(snes_cycles_for_lines(snes, 524), 2ull * 357368 - 4);
}

TEST_F(ConsoleTest, NextRefreshSlot) {
  // Line 0 starts at 0: its slot is 538; line 1's is 1364 & ~7 = 1360 -> 1898.
  EXPECT_EQ(snes_next_refresh(snes, 0), 538u);
  EXPECT_EQ(snes_next_refresh(snes, 537), 538u);
  EXPECT_EQ(snes_next_refresh(snes, 538), 1898u);
  EXPECT_EQ(snes_next_refresh(snes, 1363), 1898u);
  EXPECT_EQ(snes_next_refresh(snes, 1898), 2 * 1364 + 538u);
}

TEST_F(ConsoleTest, CatchUpBehindTheBeamOnlyRebasesTheClock) {
  snes_catch_up(snes, 5000);
  ASSERT_EQ(snes->vpos, 3);
  uint16_t h = snes->hpos;
  snes_catch_up(snes, 4000);
  EXPECT_EQ(snes->beamClock, 4000u);
  EXPECT_EQ(snes->vpos, 3);
  EXPECT_EQ(snes->hpos, h);
  int32_t bh, bl;
  snes_beam_position(snes, 3000, &bh, &bl, nullptr);
  // Relative to the rebased clock: 1000 clocks before H 908 of line 3.
  EXPECT_EQ(bl, 2);
  EXPECT_EQ(bh, 908 - 1000 + 1364);
}

TEST_F(ConsoleTest, CyclesToLineAndToIrq) {
  snes_catch_up(snes, 1364 * 10 + 100);
  EXPECT_EQ(snes_cycles_to_line(snes, 12), 2u * 1364 - 100);
  EXPECT_EQ(snes_cycles_to_line(snes, 10), 262u * 1364 - 100);
  EXPECT_EQ(snes_cycles_to_line(snes, 262), 0u);
  struct Case {
    uint8_t nmitimen;
    uint16_t htime, vtime;
    uint32_t clocks;
  } cases[] = {
      {0x00, 100, 20, 0},
      {0x10, 341, 20, 0},
      {0x10, 100, 20, 300},               // this line
      {0x10, 20, 20, 1364 - 100 + 80},    // next line
      {0x20, 0, 20, 10 * 1364 - 100},     // V only
      {0x30, 50, 20, 10 * 1364 - 100 + 200},
      {0x30, 20, 10, 262 * 1364 - 100 + 80},  // this line's point passed
      {0x30, 30, 10, 20},                      // this line, still ahead
      {0x20, 0, 262, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(k.nmitimen) << std::dec << " " << k.htime
                                    << " " << k.vtime);
    snes->htime = k.htime;
    snes->vtime = k.vtime;
    snes->hIrqEnable = k.nmitimen >> 4 & 1;
    snes->vIrqEnable = k.nmitimen >> 5 & 1;
    EXPECT_EQ(snes_cycles_to_irq(snes), k.clocks);
  }
}

TEST_F(ConsoleTest, AutoJoypadReadStartsAtLine225) {
  input_set_pad(0, 0x001);
  snes_write_reg(snes, 0x4200, 0x01);
  snes_catch_up(snes, line_start(225) + 100);
  EXPECT_EQ(snes->autoJoypadBusy, SNES_AUTO_JOYPAD_CLOCKS - 100);
  EXPECT_EQ(snes->serialCount[0], 16);
  snes_catch_up(snes, line_start(225) + 5000);
  EXPECT_EQ(snes->autoJoypadBusy, 0);
}

TEST_F(ConsoleTest, ResetValues) {
  snes_write_reg(snes, 0x4203, 3);
  journal_arm_beam(snes->ppu);
  snes_reset(snes, false);
  EXPECT_EQ(snes_read_reg(snes, 0x4216) | snes_read_reg(snes, 0x4217) << 8, 65025);
  EXPECT_EQ(snes_read_reg(snes, 0x4214) | snes_read_reg(snes, 0x4215) << 8, 257);
  EXPECT_EQ(snes->htime, 511);
  EXPECT_EQ(snes->wrioBit7, 1);
  EXPECT_EQ(snes->cpuRegs->s, 0x0100);
  EXPECT_EQ(snes_cpu_regs_pack(snes->cpuRegs), 0x34);
  EXPECT_FALSE(journal_armed());  // the reset disarms the journal
}

TEST_F(ConsoleTest, OwedApuCyclesRunCappedAt10000) {
  snes->pendingApuCycles = 25000;
  snes_run_apu_pending(snes);
  EXPECT_EQ(snes->apu->counter, 10000u);
  EXPECT_EQ(snes->pendingApuCycles, 0.0);
  snes->pendingApuCycles = 12.5;
  snes_run_apu_pending(snes);
  EXPECT_EQ(snes->apu->counter, 10012u);
  EXPECT_EQ(snes->pendingApuCycles, 0.5);
  // In master-clock mode the owed cycles are only dropped.
  set_env("QUILLON_APU_MASTER_CLOCK", "1");
  snes->pendingApuCycles = 500;
  snes_run_apu_pending(snes);
  EXPECT_EQ(snes->pendingApuCycles, 0.0);
  EXPECT_EQ(snes->apu->counter, 10012u);
}
