// The APU's fast paths (whole instructions between samples, the timer wait
// loop and "bra $" counted instead of run, in plain and live runs) against
// running the same machine one cycle per call, which takes none of them: a
// driver that waits on all three timers with the three forms of the wait
// loop, echoes counts to the ports, retargets timer 0 from a port (0
// included, which counts 256) and keys voices on, and drivers that key the
// voices on and spin, under port events queued at random times. The whole
// state image must agree after every stretch.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "runtime/audio/apu.h"
#include "runtime/audio/dsp.h"

namespace {

const uint8_t kDriver[] = {
    0x8F, 0x20, 0xFA,  // mov $FA,#$20
    0x8F, 0x05, 0xFB,  // mov $FB,#$05
    0x8F, 0x03, 0xFC,  // mov $FC,#$03
    0x8F, 0x07, 0xF1,  // mov $F1,#$07   timers on, boot program off
    0xE4, 0xFD,        // $020C: mov a,$FD
    0xF0, 0xFC,        // beq $020C
    0xC4, 0xF4,        // mov $F4,a
    0xE4, 0xFF,        // mov a,$FF       timer 2 (16 cycles a step) dates the exit
    0x60,              // clrc
    0x84, 0x30,        // adc a,$30
    0xC4, 0x30,        // mov $30,a
    0xE4, 0xF6,        // mov a,$F6
    0xC4, 0xFA,        // mov $FA,a       timer 0's target from port 2
    0x8F, 0x4C, 0xF2,  // mov $F2,#$4C
    0xE4, 0xF5,        // mov a,$F5
    0xC4, 0xF3,        // mov $F3,a       KON from port 1
    0xF8, 0xFE,        // $0224: mov x,$FE
    0xF0, 0xFC,        // beq $0224
    0xD8, 0xF5,        // mov $F5,x
    0xE4, 0xFF,        // mov a,$FF
    0x60,              // clrc
    0x84, 0x31,        // adc a,$31
    0xC4, 0x31,        // mov $31,a
    0xEB, 0xFF,        // $0231: mov y,$FF
    0xF0, 0xFC,        // beq $0231
    0xCB, 0xF6,        // mov $F6,y
    0x5F, 0x0C, 0x02,  // jmp $020C
};

// Keys every voice on and jumps to a "bra $" at `at`.
const uint8_t kSpinDriver[] = {
    0x8F, 0x20, 0xFA,  // mov $FA,#$20
    0x8F, 0x07, 0xF1,  // mov $F1,#$07   timers on, boot program off
    0x8F, 0x4C, 0xF2,  // mov $F2,#$4C
    0x8F, 0xFF, 0xF3,  // mov $F3,#$FF   KON
    0x5F, 0x00, 0x00,  // jmp at
};

// spin_at 0: the timer driver; else the spin driver with its "bra $" there.
void setup(Apu* apu, uint16_t spin_at) {
  apu_reset(apu);
  if (spin_at) {
    std::memcpy(apu->aram + 0x0200, kSpinDriver, sizeof kSpinDriver);
    apu->aram[0x0200 + sizeof kSpinDriver - 2] = (uint8_t)spin_at;
    apu->aram[0x0200 + sizeof kSpinDriver - 1] = (uint8_t)(spin_at >> 8);
    apu->aram[spin_at] = 0x2F;
    apu->aram[(uint16_t)(spin_at + 1)] = 0xFE;
  } else {
    std::memcpy(apu->aram + 0x0200, kDriver, sizeof kDriver);
  }
  Dsp* d = apu->dsp;
  for (int v = 0; v < 8; ++v) {
    const uint16_t start = (uint16_t)(0x1000 + 0x20 * v);
    apu->aram[start] = 0xB3;  // one looping block
    for (int i = 1; i < 9; ++i) apu->aram[start + i] = (uint8_t)(i * 29 + v * 7);
    apu->aram[0x0300 + 4 * v] = start & 0xFF;
    apu->aram[0x0301 + 4 * v] = start >> 8;
    apu->aram[0x0302 + 4 * v] = start & 0xFF;
    apu->aram[0x0303 + 4 * v] = start >> 8;
    const uint8_t b = (uint8_t)(v << 4);
    dsp_write(d, b | 0, 90);
    dsp_write(d, b | 1, 70);
    dsp_write(d, b | 2, (uint8_t)(0x40 * v));
    dsp_write(d, b | 3, 0x08);
    dsp_write(d, b | 4, (uint8_t)v);
    dsp_write(d, b | 5, 0xCF);
    dsp_write(d, b | 6, 0x7A);
  }
  dsp_write(d, 0x5D, 0x03);
  dsp_write(d, 0x0C, 100);
  dsp_write(d, 0x1C, 100);
  dsp_write(d, 0x6C, 0x20);
  apu->spc->pc = 0x0200;
}

std::vector<uint8_t> image(Apu* apu) {
  StateStream count;
  state_stream_memory(&count, nullptr, 0, true);
  apu_state(apu, &count);
  std::vector<uint8_t> b((size_t)count.position);
  StateStream s;
  state_stream_memory(&s, b.data(), b.size(), true);
  apu_state(apu, &s);
  EXPECT_FALSE(s.failed);
  return b;
}

// live = false: apu_run_cycles in random stretches against apu_step.
// live = true: apu_run_until to random targets against the same with a
// budget of one cycle per call.
void run_case(uint32_t seed, bool live, uint16_t spin_at = 0) {
  std::mt19937 rng(seed);
  Apu* fast = apu_create();
  Apu* slow = apu_create();
  setup(fast, spin_at);
  setup(slow, spin_at);
  for (int stretch = 0; stretch < 160; ++stretch) {
    if (rng() % 3 == 0) {
      // A few port events ahead of the clock (both clocks agree here).
      const int n = 1 + (int)(rng() % 3);
      for (int k = 0; k < n; ++k) {
        const uint8_t port = (uint8_t)(rng() % 4);
        const uint8_t value = (uint8_t)(port == 2 ? rng() % 3 : rng());
        const uint64_t at = fast->counter + rng() % 6000;
        ASSERT_TRUE(apu_port_queue_insert(fast, port, value, at));
        ASSERT_TRUE(apu_port_queue_insert(slow, port, value, at));
      }
    }
    const uint64_t n = 1 + rng() % (rng() % 4 ? 3000 : 40000);
    if (!live) {
      apu_run_cycles(fast, n);
      for (uint64_t i = 0; i < n; ++i) apu_step(slow);
    } else {
      const uint64_t target = fast->counter + n;
      const int rf = apu_run_until(fast, target, 1u << 30);
      int rs = 0;
      while (!(rs = apu_run_until(slow, target, 1))) {
      }
      ASSERT_EQ(rf, rs);
    }
    ASSERT_EQ(fast->counter, slow->counter) << "stretch " << stretch << ", seed " << seed;
    ASSERT_TRUE(image(fast) == image(slow)) << "stretch " << stretch << ", seed " << seed;
  }
  // The driver really waits (or spins) and really plays.
  if (spin_at) { EXPECT_EQ(fast->spc->pc, spin_at); }
  EXPECT_GT(dsp_ring_fill(fast->dsp), 0u);
  EXPECT_GT(fast->timer[0].target + fast->timer[1].stage + fast->timer[2].stage, 0);
  apu_free(fast);
  apu_free(slow);
}

TEST(ApuFastPaths, MatchCycleByCycleRuns) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    run_case(seed, false);
    if (HasFatalFailure()) return;
  }
}

TEST(ApuFastPaths, MatchCycleByCycleLiveRuns) {
  for (uint32_t seed = 11; seed <= 16; ++seed) {
    run_case(seed, true);
    if (HasFatalFailure()) return;
  }
}

// Spins in plain audio RAM, on the last address counted ($FFBC) and just
// past it, and in the direct page, which is never counted.
TEST(ApuFastPaths, SpinningMatchesCycleByCycleRuns) {
  const uint16_t spins[] = {0x0400, 0xFFBC, 0xFFBE, 0x00E0};
  for (uint16_t at : spins) {
    SCOPED_TRACE(testing::Message() << "bra $ at $" << std::hex << at);
    run_case(21, false, at);
    if (HasFatalFailure()) return;
    run_case(22, true, at);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
