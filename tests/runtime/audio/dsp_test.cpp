// S-DSP: native mixer, output ring, state, and the step core's hand-over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/audio/dsp.h"
#include "runtime/audio/dsp_tables.h"
#include "tests/runtime/audio/dsp_test_util.h"

using dsptest::Machine;
using dsptest::RefBrr;

namespace {

struct Produced {
  int count = 0;
  int dropped = 0;
  int fallbacks = 0;
};
Produced g_produced;

void on_produce(int16_t, int16_t, bool dropped, uint32_t) {
  g_produced.count++;
  if (dropped) g_produced.dropped++;
}
uint32_t on_fallback(const char* name) {
  EXPECT_STREQ(name, "dsp.native_coverage_miss");
  return (uint32_t)++g_produced.fallbacks;
}

class DspTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_produced = Produced{};
    dsp_services.stats_produce = on_produce;
    dsp_services.note_fallback = on_fallback;
  }
  void TearDown() override { dsp_services = DspServices{}; }
};

// Square wave: two looping blocks of +x and -x (range 12, filter 0).
void square_wave(Machine& m, uint16_t at, int8_t nibble) {
  int8_t hi[16], lo[16];
  for (int i = 0; i < 16; ++i) {
    hi[i] = nibble;
    lo[i] = (int8_t)-nibble;
  }
  m.block(at, 0xC0, hi);
  m.block((uint16_t)(at + 9), 0xC3, lo);
  m.directory(0, at, at);
}

std::vector<DspFrame> drain(Dsp* d) {
  std::vector<DspFrame> out;
  uint32_t n = dsp_ring_fill(d);
  for (uint32_t i = 0; i < n; ++i) out.push_back(dsp_ring_peek(d, i));
  dsp_ring_advance(d, n);
  return out;
}

// Period (in frames, averaged over rising zero crossings) and peak level of
// the left channel.
void measure(const std::vector<DspFrame>& f, double* period, int* peak) {
  std::vector<size_t> rises;
  *peak = 0;
  for (size_t i = 1; i < f.size(); ++i) {
    if (f[i - 1].left < 0 && f[i].left >= 0) rises.push_back(i);
    *peak = std::max(*peak, std::abs((int)f[i].left));
  }
  *period = rises.size() < 2 ? 0 : double(rises.back() - rises.front()) / double(rises.size() - 1);
}

// ---- Interpolation table ---------------------------------------------------

// The chip's table: flat zero in its first 16 entries, never decreasing, its
// peak 1305 in the last two, and every phase's four taps near unity gain.
TEST_F(DspTest, InterpolationTableHasTheChipsShape) {
  const int16_t* G = dsp_gauss_table();
  for (int k = 0; k < 16; ++k) EXPECT_EQ(G[k], 0) << "entry " << k;
  for (int k = 1; k < 512; ++k) ASSERT_LE(G[k - 1], G[k]) << "entry " << k;
  EXPECT_EQ(G[509], 1304);
  EXPECT_EQ(G[510], 1305);
  EXPECT_EQ(G[511], 1305);
  for (int i = 0; i < 256; ++i) {
    const int sum = G[255 - i] + G[511 - i] + G[256 + i] + G[i];
    EXPECT_GE(sum, 2047) << "phase " << i;
    EXPECT_LE(sum, 2049) << "phase " << i;
  }
}

// ---- Registers -------------------------------------------------------------

TEST_F(DspTest, ResetRegisterFileAndEndx) {
  Machine m;
  EXPECT_EQ(dsp_read(m.d, 0x7C), 0xFF);
  EXPECT_EQ(dsp_read(m.d, 0x6C), 0x00);
  EXPECT_EQ(dsp_read(m.d, 0xFC), 0xFF);  // reads mirror $00-$7F
  m.w(0x7C, 0x5A);
  EXPECT_EQ(dsp_read(m.d, 0x7C), 0x00);
  m.w(0x85, 0x33);  // $80-$FF are read-only
  EXPECT_EQ(dsp_read(m.d, 0x05), 0x00);
  m.w(0x03, 0xFF);
  m.w(0x02, 0xFF);
  EXPECT_EQ(m.d->voices[0].pitch, 0x3FFF);
}

// The voices' decoded envelope state after reset is what writing the reset
// register values gives: GAIN mode (ADSR1 = 0), direct level 0, sustain
// boundary at the top of SL 0's range; also after a later dsp_reset.
TEST_F(DspTest, ResetVoicesDecodeTheirZeroRegisters) {
  Machine fresh, written;
  for (int v = 0; v < 8; ++v)
    for (uint8_t r = 0x5; r <= 0x7; ++r) written.w((uint8_t)(v * 16 + r), 0x00);
  for (int v = 0; v < 8; ++v) {
    SCOPED_TRACE(v);
    const DspVoice& a = fresh.d->voices[v];
    const DspVoice& b = written.d->voices[v];
    EXPECT_EQ(a.use_gain, 1);
    EXPECT_EQ(a.direct_gain, 1);
    EXPECT_EQ(a.sustain_level, 0x100);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  }
  fresh.w(0x05, 0xFF);
  fresh.w(0x06, 0xFF);
  fresh.w(0x07, 0xFF);
  dsp_reset(fresh.d);
  EXPECT_EQ(std::memcmp(fresh.d->voices, written.d->voices, sizeof fresh.d->voices), 0);
}

TEST_F(DspTest, KonWriteWithBitClearCancelsPendingKeyOn) {
  Machine m;
  m.w(0x4C, 0x08);
  EXPECT_EQ(m.d->voices[3].kon_pending, 1);
  m.w(0x4C, 0x01);
  EXPECT_EQ(m.d->voices[3].kon_pending, 0);
  EXPECT_EQ(m.d->voices[0].kon_pending, 1);
}

// ---- BRR -------------------------------------------------------------------

struct BrrCase {
  uint8_t filter;
  uint8_t range;
};

class BrrDecode : public DspTest, public ::testing::WithParamInterface<BrrCase> {};

// A chain of blocks (a filter-0 lead-in, the case's block, then an end+loop
// block that loops back to the case's block) is played through and every
// decoded block is compared with the reference decoder.
TEST_P(BrrDecode, MatchesReferenceDecoder) {
  const BrrCase c = GetParam();
  Machine m;
  m.basic_setup();
  const uint16_t a0 = 0x1000, a1 = 0x1009, a2 = 0x1012;
  int8_t lead[16], body[16], tail[16];
  for (int i = 0; i < 16; ++i) {
    lead[i] = (int8_t)((i * 5 + 3) % 16 - 8);
    body[i] = (int8_t)((i * 7 + 1) % 16 - 8);
    tail[i] = (int8_t)(7 - (i * 3) % 16);
  }
  m.block(a0, (uint8_t)(0xB0), lead);
  m.block(a1, (uint8_t)(c.range << 4 | c.filter << 2), body);
  m.block(a2, (uint8_t)(c.range << 4 | c.filter << 2 | 3), tail);
  m.directory(0, a0, a1);
  m.voice(0, 0, 0x1000, 0x8F, 0xE0, 0);

  RefBrr ref;
  std::vector<uint16_t> order = {a0, a1, a2, a1, a2, a1};
  m.key_on(0x01);
  size_t seen = 0;
  uint16_t last_addr = 0;
  for (int s = 0; s < 200 && seen < order.size(); ++s) {
    dsp_run(m.d);
    const DspVoice& v = m.d->voices[0];
    if (!(m.d->miss.block_loaded & 1) || v.brr_address == last_addr) continue;
    last_addr = v.brr_address;
    ASSERT_EQ((uint16_t)(v.brr_address - 9), order[seen]) << "block " << seen;
    std::vector<int> want = ref.decode_block(&m.aram[order[seen]]);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(v.samples[3 + i], want[i]) << "block " << seen << " sample " << i;
    ++seen;
  }
  EXPECT_EQ(seen, order.size());
}

INSTANTIATE_TEST_SUITE_P(FiltersAndRanges, BrrDecode,
                         ::testing::Values(BrrCase{0, 0}, BrrCase{1, 12}, BrrCase{2, 12}, BrrCase{3, 12},
                                           BrrCase{2, 0}, BrrCase{3, 13}, BrrCase{1, 14}, BrrCase{0, 15},
                                           BrrCase{3, 8}, BrrCase{2, 11}));

struct LiveCase {
  int steps;       // pitch steps of $400 since the block was loaded
  int groups;      // groups already read, from the signed distance rule
  int first_new;   // first block sample that takes the new bytes (16: none)
};

class LiveRefresh : public DspTest, public ::testing::WithParamInterface<LiveCase> {};

// New bytes written into the block a voice plays re-decode it from the
// first group not yet read; the samples before keep their old values.
TEST_P(LiveRefresh, RedecodesFromTheGroupNotYetRead) {
  const LiveCase c = GetParam();
  Machine m;
  m.basic_setup();
  int8_t a[16], b[16];
  for (int i = 0; i < 16; ++i) {
    a[i] = 1;
    b[i] = 5;
  }
  m.block(0x1000, 0xC0, a);
  m.block(0x1009, 0xC3, a);
  m.directory(0, 0x1000, 0x1000);
  m.voice(0, 0, 0x0400, 0x8F, 0xE0, 0);
  m.key_on(0x01);
  m.run(5);  // the fifth loads the first block at pitch counter 0
  ASSERT_EQ(m.d->voices[0].brr_address, 0x1009);
  m.run(c.steps);
  m.block(0x1000, 0xC1, b);  // new data, and now an end flag
  dsp_run(m.d);
  const DspVoice& v = m.d->voices[0];
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(v.samples[3 + i], i < c.first_new ? 1 << 11 : 5 << 11) << "sample " << i;
  EXPECT_EQ(v.header_flags, c.first_new < 16 ? 1 : 0);
  EXPECT_EQ(m.d->miss.block_snapshot[0][1], 0x55);  // the snapshot always follows
}

// Distance d = counter - last step as a signed 16-bit value.
INSTANTIATE_TEST_SUITE_P(Positions, LiveRefresh,
                         ::testing::Values(LiveCase{9, 3, 12},    // d = $2000
                                           LiveCase{21, 4, 16},   // d = $5000: all read
                                           LiveCase{41, 1, 4},    // d = $A000
                                           LiveCase{53, 2, 8}));  // d = $D000

TEST_F(DspTest, RewriteOfASilentReleasedVoiceOnlyUpdatesTheSnapshot) {
  Machine m;
  m.basic_setup();
  int8_t a[16], b[16];
  for (int i = 0; i < 16; ++i) {
    a[i] = 1;
    b[i] = 5;
  }
  m.block(0x1000, 0xC3, a);
  m.directory(0, 0x1000, 0x1000);
  m.voice(0, 0, 0x0400, 0x8F, 0xE0, 0);
  m.key_on(0x01);
  m.run(5 + 8);
  m.w(0x5C, 0x01);
  m.run(400);  // released to level 0
  ASSERT_EQ(m.d->voices[0].envelope_level, 0);
  m.block(0x1000, 0xC3, b);
  dsp_run(m.d);
  EXPECT_EQ(m.d->voices[0].samples[3 + 15], 1 << 11);
  EXPECT_EQ(m.d->miss.block_snapshot[0][1], 0x55);
}

// ---- Envelope --------------------------------------------------------------

struct EnvCase {
  uint8_t adsr1, adsr2;
  int attack_steps, attack_period;
  int decay_steps, decay_period;
  int sustain_steps, sustain_period;  // down to level 0
};

class Envelope : public DspTest, public ::testing::WithParamInterface<EnvCase> {};

// Counts the envelope steps of each phase and the samples between them.
TEST_P(Envelope, StepCountsAndPeriods) {
  const EnvCase c = GetParam();
  Machine m;
  m.basic_setup();
  int8_t z[16] = {};
  m.block(0x1000, 0x03, z);
  m.directory(0, 0x1000, 0x1000);
  m.voice(0, 0, 0x1000, c.adsr1, c.adsr2, 0);
  m.key_on(0x01);
  m.run(5);
  struct Phase {
    int steps = 0;
    long last = -1;
    std::vector<long> gaps;
  } ph[3];
  uint16_t level = m.d->voices[0].envelope_level;
  uint8_t mode = m.d->voices[0].envelope_mode;
  for (long s = 0; s < 400000 && !(mode == DSP_ENV_SUSTAIN && level == 0); ++s) {
    dsp_run(m.d);
    const DspVoice& v = m.d->voices[0];
    if (v.envelope_level != level) {
      Phase& p = ph[mode == DSP_ENV_ATTACK ? 0 : mode == DSP_ENV_DECAY ? 1 : 2];
      p.steps++;
      if (p.last >= 0) p.gaps.push_back(s - p.last);
      p.last = s;
    }
    level = v.envelope_level;
    mode = v.envelope_mode;
  }
  EXPECT_EQ(ph[0].steps, c.attack_steps);
  EXPECT_EQ(ph[1].steps, c.decay_steps);
  EXPECT_EQ(ph[2].steps, c.sustain_steps);
  const int periods[3] = {c.attack_period, c.decay_period, c.sustain_period};
  for (int i = 0; i < 3; ++i)
    for (long g : ph[i].gaps) ASSERT_EQ(g, periods[i]) << "phase " << i;

  // Release: 8 per sample from the key-off.
  Machine r;
  r.basic_setup();
  r.block(0x1000, 0x03, z);
  r.directory(0, 0x1000, 0x1000);
  r.voice(0, 0, 0x1000, c.adsr1, c.adsr2, 0);
  r.key_on(0x01);
  r.run(5 + 3000);
  r.w(0x5C, 0x01);
  r.run(2);
  ASSERT_EQ(r.d->voices[0].envelope_mode, DSP_ENV_RELEASE);
  int l0 = r.d->voices[0].envelope_level;
  r.run(10);
  EXPECT_EQ(r.d->voices[0].envelope_level, std::max(0, l0 - 80));
}

// Expected counts worked out by hand from the envelope rules: attack +32 to
// 2016 (or +1024 at rate 31), decay and sustain step level -= ((level-1)>>8)+1.
INSTANTIATE_TEST_SUITE_P(
    Adsr, Envelope,
    ::testing::Values(
        // attack rate 21 (period 20), decay rate 26 (period 6), SL 3, SR 28 (period 4)
        EnvCase{0xDA, 0x7C, 63, 20, 159, 6, 532, 4},
        // attack rate 31 (every sample, +1024), decay rate 30 (period 2), SL 6, SR 30 (period 2)
        EnvCase{0xFF, 0xDE, 2, 1, 32, 2, 663, 2}));

TEST_F(DspTest, GainModes) {
  struct Case {
    uint8_t gain;
    uint16_t start;
    uint16_t after_one_step;
  } cases[] = {
      {0xDF, 100, 132},    // linear increase
      {0xFF, 1600, 1608},  // bent increase above 1536
      {0xFF, 100, 132},    // bent increase below 1536
      {0x9F, 100, 68},     // linear decrease
      {0xBF, 1000, 996},   // exponential decrease
  };
  for (const Case& c : cases) {
    Machine m;
    m.basic_setup();
    int8_t z[16] = {};
    m.block(0x1000, 0x03, z);
    m.directory(0, 0x1000, 0x1000);
    m.voice(0, 0, 0x1000, 0x00, 0x00, c.gain);
    m.key_on(0x01);
    m.run(6);
    m.d->voices[0].envelope_level = c.start;
    dsp_run(m.d);  // rate 31 fires every sample
    EXPECT_EQ(m.d->voices[0].envelope_level, c.after_one_step) << std::hex << int(c.gain);
  }
  Machine m;
  m.basic_setup();
  m.voice(0, 0, 0x1000, 0x00, 0x00, 0x40);  // direct GAIN 64 x 16
  m.directory(0, 0x1000, 0x1000);
  m.key_on(0x01);
  m.run(7);
  EXPECT_EQ(m.d->voices[0].envelope_level, 1024);
  EXPECT_EQ(dsp_read(m.d, 0x08), 1024 >> 4);
}

// ---- Key-on delay and ENDX -------------------------------------------------

TEST_F(DspTest, KeyOnGivesFiveSilentSamples) {
  Machine m;
  m.basic_setup();
  int8_t z[16];
  for (int i = 0; i < 16; ++i) z[i] = 3;
  m.block(0x1000, 0xC3, z);
  m.directory(0, 0x1000, 0x1000);
  m.voice(0, 0, 0x1000, 0x8F, 0xE0, 0);
  m.key_on(0x01);  // the sample that takes the key-on
  for (int s = 1; s <= 5; ++s) {
    ASSERT_EQ(m.d->miss.block_loaded & 1, 0) << s;
    dsp_run(m.d);
    EXPECT_EQ(m.d->voices[0].output, 0) << s;
    EXPECT_EQ(dsp_read(m.d, 0x08), 0) << s;
    EXPECT_EQ(m.d->kon_delay[0], 5 - s) << s;
  }
  // The fifth loaded the first block at pitch counter 0; the sixth plays.
  EXPECT_EQ(m.d->miss.block_loaded & 1, 1);
  EXPECT_EQ(m.d->voices[0].pitch_counter, 0);
  dsp_run(m.d);
  EXPECT_GT(dsp_read(m.d, 0x08), 0);
}

TEST_F(DspTest, EndxAtSampleFourOfTheEndBlockAndLoopContinues) {
  Machine m;
  m.basic_setup();
  int8_t a[16];
  for (int i = 0; i < 16; ++i) a[i] = 2;
  m.block(0x1000, 0xC0, a);
  m.block(0x1009, 0xC3, a);  // end + loop
  m.block(0x2000, 0xC0, a);
  m.directory(0, 0x1000, 0x2000);
  m.voice(0, 0, 0x1000, 0x8F, 0xE0, 0);
  m.key_on(0x01);
  EXPECT_EQ(dsp_read(m.d, 0x7C) & 1, 0);  // key-on clears ENDX
  m.run(5);
  m.run(16);  // first block played; the end block is now current
  ASSERT_EQ(m.d->voices[0].brr_address, 0x1009 + 9);
  for (int idx = m.d->voices[0].pitch_counter >> 12; idx < 4; ++idx) {
    EXPECT_EQ(dsp_read(m.d, 0x7C) & 1, 0) << idx;
    dsp_run(m.d);
  }
  EXPECT_EQ(m.d->voices[0].pitch_counter >> 12, 4);
  EXPECT_EQ(dsp_read(m.d, 0x7C) & 1, 1);
  m.run(12);
  EXPECT_EQ(m.d->voices[0].brr_address, 0x2000 + 9);  // continued at the loop address
  EXPECT_NE(m.d->voices[0].envelope_mode, DSP_ENV_RELEASE);
}

TEST_F(DspTest, EndWithoutLoopReleasesAtLevelZero) {
  Machine m;
  m.basic_setup();
  int8_t a[16];
  for (int i = 0; i < 16; ++i) a[i] = 2;
  m.block(0x1000, 0xC1, a);  // end, no loop
  m.directory(0, 0x1000, 0x1000);
  m.voice(0, 0, 0x1000, 0x8F, 0xE0, 0);
  m.key_on(0x01);
  m.run(5 + 8);
  EXPECT_GT(m.d->voices[0].envelope_level, 0);
  m.run(8);
  EXPECT_EQ(m.d->voices[0].envelope_mode, DSP_ENV_RELEASE);
  EXPECT_EQ(m.d->voices[0].envelope_level, 0);
}

// ---- Echo ------------------------------------------------------------------

// A constant voice routed to the echo with writes on; FIR 0, so the echo
// buffer receives the echo input. Returns the machine after `samples`.
void echo_machine(Machine& m, uint8_t edl, int samples) {
  m.basic_setup();
  int8_t a[16];
  for (int i = 0; i < 16; ++i) a[i] = 4;
  m.block(0x1000, 0xC3, a);
  m.directory(0, 0x1000, 0x1000);
  m.voice(0, 0, 0x1000, 0x00, 0x00, 0x7F);
  m.w(0x4D, 0x01);   // EON
  m.w(0x6D, 0x40);   // ESA $4000
  m.w(0x7D, edl);
  m.w(0x6C, 0x00);   // echo writes on
  for (int i = 0x4000; i < 0x5000; ++i) m.aram[i] = 0xEE;
  m.key_on(0x01);
  m.run(samples);
}

TEST_F(DspTest, EchoEdlZeroUsesOneFrame) {
  Machine m;
  echo_machine(m, 0, 100);
  EXPECT_NE(m.aram[0x4000] | m.aram[0x4001] << 8, 0xEEEE);
  EXPECT_EQ(m.aram[0x4004], 0xEE);  // nothing past the single frame
  EXPECT_EQ(m.d->g.echo_position, 0);
}

TEST_F(DspTest, EchoEdlOneWrapsAfter512Frames) {
  Machine m;
  echo_machine(m, 1, 0);
  // The initial countdown of 1 restarts at the first sample with EDL 1.
  m.run(300);
  EXPECT_EQ(m.aram[0x4000 + 2048], 0xEE);
  // Frames up to the current position have been written, the next has not.
  int pos = m.d->g.echo_position;
  EXPECT_NE(m.aram[0x4000 + 4 * (pos - 1)], 0xEE);
  EXPECT_EQ(m.aram[0x4000 + 4 * pos + 1], 0xEE);
  m.run(600);
  EXPECT_EQ(m.aram[0x4000 + 2048], 0xEE);  // never beyond 512 frames
  EXPECT_LT(m.d->g.echo_position, 512);
  EXPECT_EQ(m.d->g.echo_position, (pos + 600) % 512);
}

TEST_F(DspTest, EchoLengthChangeWaitsForTheRestart) {
  Machine m;
  echo_machine(m, 1, 100);
  int pos = m.d->g.echo_position;
  ASSERT_GT(pos, 50);
  m.w(0x7D, 0);  // EDL 0 from now, but the current 512-frame pass finishes
  m.run(511 - pos);
  EXPECT_EQ(m.d->g.echo_position, 511);
  m.run(1);
  EXPECT_EQ(m.d->g.echo_position, 0);
  m.run(5);
  EXPECT_EQ(m.d->g.echo_position, 0);
}

TEST_F(DspTest, EchoFeedsBackThroughTheFir) {
  Machine m;
  echo_machine(m, 0, 0);
  m.w(0x7F, 64);   // FIR[7] = 64: the newest echo sample at unity
  m.w(0x2C, 127);  // EVOLL
  m.w(0x4D, 0x00); // voice off the echo: only what is in the buffer sounds
  m.aram[0x4000] = 0x00;
  m.aram[0x4001] = 0x20;  // echo left = $2000
  m.w(0x0C, 0);           // main volume 0: output is the echo alone
  m.w(0x6C, 0x20);        // writes off
  dsp_run(m.d);
  std::vector<DspFrame> f = drain(m.d);
  ASSERT_FALSE(f.empty());
  // $2000 >> 1 = 4096; x 64 >> 6 = 4096; x 127 >> 7 = 4064.
  EXPECT_EQ(f.back().left, 4064);
}

// ---- Output ring -----------------------------------------------------------

TEST_F(DspTest, FullRingDropsNewFrames) {
  Machine m;
  m.run((int)DSP_RING_FRAMES);
  EXPECT_EQ(dsp_ring_fill(m.d), DSP_RING_FRAMES);
  EXPECT_EQ(g_produced.dropped, 0);
  m.run(3);
  EXPECT_EQ(dsp_ring_fill(m.d), DSP_RING_FRAMES);
  EXPECT_EQ(dsp_ring_write_count(m.d), DSP_RING_FRAMES);
  EXPECT_EQ(g_produced.dropped, 3);
  EXPECT_EQ(g_produced.count, (int)DSP_RING_FRAMES + 3);
}

TEST_F(DspTest, RingCountsAdvanceDropAndSetWrite) {
  Machine m;
  m.run(100);
  EXPECT_EQ(dsp_ring_advance(m.d, 30), 30u);
  EXPECT_EQ(dsp_ring_fill(m.d), 70u);
  EXPECT_EQ(dsp_ring_drop_to(m.d, 80), 0u);
  EXPECT_EQ(dsp_ring_drop_to(m.d, 20), 50u);
  EXPECT_EQ(dsp_ring_fill(m.d), 20u);
  EXPECT_EQ(dsp_ring_advance(m.d, 1000), 20u);
  dsp_ring_set_write(m.d, 10);  // below the read count (100): clamped
  EXPECT_EQ(dsp_ring_write_count(m.d), 100u);
  dsp_ring_set_write(m.d, 140);
  EXPECT_EQ(dsp_ring_fill(m.d), 40u);

  DspRingSnapshot snap;
  dsp_ring_save(m.d, &snap);
  Machine n;
  dsp_ring_load(n.d, &snap);
  EXPECT_EQ(dsp_ring_fill(n.d), 40u);
  dsp_ring_save(nullptr, &snap);
  dsp_ring_load(n.d, nullptr);
}

TEST_F(DspTest, SpeculativeSamplesWriteNothing) {
  Machine m;
  dsp_set_speculative(m.d, true);
  m.run(10);
  EXPECT_EQ(dsp_ring_fill(m.d), 0u);
  EXPECT_EQ(g_produced.count, 0);
  dsp_set_speculative(m.d, false);
  m.run(1);
  EXPECT_EQ(dsp_ring_fill(m.d), 1u);
}

// ---- One second of a square wave -------------------------------------------

TEST_F(DspTest, OneSecondSquareWavePeriodLevelAndCrc) {
  Machine m;
  m.basic_setup();
  square_wave(m, 0x1000, 4);  // +-4 << 12 >> 1 = +-8192
  m.voice(0, 0, 0x1000, 0x00, 0x00, 0x7F);  // direct GAIN 2032
  m.key_on(0x01);
  std::vector<DspFrame> all = drain(m.d);
  std::vector<DspFrame> out;
  for (int chunk = 0; chunk < 32040 / 534 + 1; ++chunk) {
    m.run(534);
    std::vector<DspFrame> f = drain(m.d);
    out.insert(out.end(), f.begin(), f.end());
  }
  out.resize(32040);
  double period;
  int peak;
  measure(out, &period, &peak);
  // 32 input samples per cycle at pitch $1000: 32040 / 32 = 1001.25 Hz.
  EXPECT_DOUBLE_EQ(period, 32.0);
  // 8192 x 2032 >> 11 = 8128; x 127 >> 6 = 16129; x 127 >> 7 = 16002.
  EXPECT_NEAR(peak, 16002, 16002 * 0.01);
  for (const DspFrame& f : out) ASSERT_EQ(f.left, f.right);
  // A regression value, taken once with the chip's interpolation table.
  EXPECT_EQ(dsptest::crc32(out.data(), out.size() * sizeof(DspFrame)), 0xDA7009B0u);
}

// ---- State -----------------------------------------------------------------

TEST_F(DspTest, StateRoundTripContinuesIdentically) {
  Machine a;
  a.basic_setup();
  square_wave(a, 0x1000, 3);
  a.voice(0, 0, 0x0C00, 0xDA, 0x7C, 0);
  a.voice(1, 0, 0x1300, 0x00, 0x00, 0x60);
  a.w(0x4D, 0x03);
  a.w(0x7D, 1);
  a.w(0x6D, 0x40);
  a.w(0x6C, 0x00);
  a.w(0x2F, 40);
  a.key_on(0x03);
  a.run(777);

  StateStream count;
  state_stream_memory(&count, nullptr, 0, true);
  dsp_state(a.d, &count);
  ASSERT_EQ(count.position, 33680u + 8 + 4 + 8 + 588 + 128);
  std::vector<uint8_t> buf(count.position);
  StateStream save;
  state_stream_memory(&save, buf.data(), buf.size(), true);
  dsp_state(a.d, &save);
  ASSERT_FALSE(save.failed);

  Machine b;
  b.aram = a.aram;
  StateStream load;
  state_stream_memory(&load, buf.data(), buf.size(), false);
  dsp_state(b.d, &load);
  ASSERT_FALSE(load.failed);
  std::vector<uint8_t> again(buf.size());
  StateStream save2;
  state_stream_memory(&save2, again.data(), again.size(), true);
  dsp_state(b.d, &save2);
  EXPECT_EQ(again, buf);

  drain(a.d);
  drain(b.d);
  a.run(500);
  b.run(500);
  std::vector<DspFrame> fa = drain(a.d), fb = drain(b.d);
  ASSERT_EQ(fa.size(), fb.size());
  EXPECT_EQ(0, memcmp(fa.data(), fb.data(), fa.size() * sizeof(DspFrame)));
  EXPECT_EQ(a.aram, b.aram);
}

TEST_F(DspTest, ValidatingStreamChecksTheStepCoreBlock) {
  Machine a;
  StateStream count;
  state_stream_memory(&count, nullptr, 0, true);
  dsp_state(a.d, &count);
  std::vector<uint8_t> buf(count.position);
  StateStream save;
  state_stream_memory(&save, buf.data(), buf.size(), true);
  dsp_state(a.d, &save);
  const size_t block = 33680 + 8 + 4 + 8;

  struct Case {
    size_t offset;
    uint8_t value;
    bool ok;
  } cases[] = {{128, 31, true}, {128, 32, false}, {230, 7, true}, {230, 8, false},
               {255, 8, true},  {255, 3, false},  {255 + 44 * 7, 4, true}, {255 + 44 * 7, 12, false}};
  for (const Case& c : cases) {
    std::vector<uint8_t> b = buf;
    b[block + c.offset] = c.value;
    StateStream v;
    state_stream_validate(&v, b.data(), b.size(), &a.d->step_core);
    dsp_state(a.d, &v);
    EXPECT_EQ(!v.failed, c.ok) << c.offset << " " << int(c.value);
  }
}

// A state file may hold any bytes in the step core's wide fields; loading it
// and running must stay within the arithmetic's ranges (the sanitizers of
// the test build catch an overflow).
TEST_F(DspTest, LoadedStepCoreWithExtremeFieldsRuns) {
  Machine m;
  StateStream count;
  state_stream_memory(&count, nullptr, 0, true);
  dsp_state(m.d, &count);
  std::vector<uint8_t> buf(count.position);
  const size_t block = 33680 + 8 + 4 + 8;
  for (uint8_t fill : {0x7F, 0x80, 0xFF}) {
    StateStream save;
    state_stream_memory(&save, buf.data(), buf.size(), true);
    dsp_state(m.d, &save);
    memset(&buf[block], fill, 588);
    buf[block + 128] = 31;
    buf[block + 230] = 7;
    for (int v = 0; v < 8; ++v) buf[block + 255 + 44 * v] = 8;
    buf[block + 588 + offsetof(DspMissBlock, coverage_miss)] = 1;
    StateStream load;
    state_stream_memory(&load, buf.data(), buf.size(), false);
    dsp_state(m.d, &load);
    ASSERT_TRUE(dsp_step_core_active(m.d));
    for (int i = 0; i < 32 * 50; ++i) dsp_step(m.d);
    EXPECT_GE(dsp_ring_fill(m.d), 49u);
    drain(m.d);
  }
}

// ---- Step core -------------------------------------------------------------

TEST_F(DspTest, StepCoreResetCopiesFlgE0WhileF3ReadsZero) {
  Machine m;
  EXPECT_EQ(m.d->step_core.regs[0x6C], 0xE0);
  EXPECT_EQ(dsp_read(m.d, 0x6C), 0x00);
  EXPECT_EQ(m.d->step_core.parity, 1);
  EXPECT_EQ(m.d->step_core.noise, 0x4000);
  EXPECT_FALSE(dsp_step_core_active(m.d));
}

// Restores a state whose coverage-miss byte asks for the hand-over.
void restore_with_miss(Machine& m, uint8_t miss_state) {
  StateStream count;
  state_stream_memory(&count, nullptr, 0, true);
  dsp_state(m.d, &count);
  std::vector<uint8_t> buf(count.position);
  StateStream save;
  state_stream_memory(&save, buf.data(), buf.size(), true);
  dsp_state(m.d, &save);
  size_t miss_block = 33680 + 8 + 4 + 8 + 588;
  buf[miss_block + offsetof(DspMissBlock, coverage_miss)] = miss_state;
  StateStream load;
  state_stream_memory(&load, buf.data(), buf.size(), false);
  dsp_state(m.d, &load);
}

struct ToneCase {
  const char* name;
  uint16_t pitch;
  int run_before;  // native samples before the hand-over (moves the block position)
  bool echo;       // the voice also feeds a 2-unit echo with feedback
};

class StepCoreTone : public DspTest, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(StepCoreTone, HandOverKeepsPeriodAndLevel) {
  const ToneCase c = GetParam();
  Machine nat, alt;
  for (Machine* m : {&nat, &alt}) {
    m->basic_setup();
    square_wave(*m, 0x1000, 4);
    m->voice(0, 0, c.pitch, 0x00, 0x00, 0x7F);
    if (c.echo) {
      m->w(0x0C, 64);
      m->w(0x1C, 64);
      m->w(0x4D, 0x01);
      m->w(0x6D, 0x40);
      m->w(0x7D, 2);
      m->w(0x0D, 0x30);
      m->w(0x0F, 0x40);  // FIR[0]
      m->w(0x2C, 0x40);
      m->w(0x3C, 0x40);
      m->w(0x6C, 0x00);
    }
    m->key_on(0x01);
    m->run(c.run_before);
    drain(m->d);
  }
  restore_with_miss(alt, 0x80);
  EXPECT_FALSE(dsp_step_core_active(alt.d));
  dsp_run(alt.d);  // the hand-over happens at this sample
  EXPECT_TRUE(dsp_step_core_active(alt.d));
  EXPECT_EQ(g_produced.fallbacks, 1);
  // From here the APU drives the step core one cycle at a time.
  for (int i = 0; i < 32 * 4000; ++i) dsp_step(alt.d);
  nat.run(4001);
  EXPECT_EQ(g_produced.fallbacks, 1);  // reported once
  std::vector<DspFrame> fn = drain(nat.d), fs = drain(alt.d);
  ASSERT_EQ(fs.size(), 4001u);
  double pn, ps;
  int ln, ls;
  measure(fn, &pn, &ln);
  measure(fs, &ps, &ls);
  // Stated tolerance: period within 0.5 %, level within 2 %.
  EXPECT_NEAR(ps, pn, pn * 0.005);
  EXPECT_NEAR(ls, ln, ln * 0.02);
  // No jump at the hand-over: the first step-core frames follow on.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(fs[i].left, fn[i].left, 16002 * 0.02) << i;
  if (c.echo) {
    double en = 0, es = 0;  // the echo's share: energy of the whole mix
    for (size_t i = 0; i < fn.size(); ++i) {
      en += double(fn[i].left) * fn[i].left;
      es += double(fs[i].left) * fs[i].left;
    }
    EXPECT_NEAR(std::sqrt(es / en), 1.0, 0.02);
  }
  EXPECT_GT(dsp_reference_clocks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Positions, StepCoreTone,
                         ::testing::Values(ToneCase{"early", 0x1000, 7, false}, ToneCase{"mid", 0x1000, 12, false},
                                           ToneCase{"late", 0x1000, 20, false},
                                           ToneCase{"fast", 0x1C00, 31, false},
                                           ToneCase{"slow", 0x0500, 40, false},
                                           ToneCase{"echo", 0x1000, 3000, true}));

// Every voice through the step core: eight voices on different pitches and
// envelopes (one on noise, one pitch-modulated, one with GAIN) play after a
// hand-over as they do in the native mixer, voice by voice.
TEST_F(DspTest, StepCoreEightVoicesFollowTheNativeMixer) {
  Machine nat, alt;
  for (Machine* m : {&nat, &alt}) {
    m->basic_setup();
    for (int k = 0; k < 8; ++k) {
      uint16_t at = (uint16_t)(0x1000 + 0x20 * k);
      square_wave(*m, at, (int8_t)(2 + (k % 5)));
      m->directory(k, at, at);
      m->voice(k, k, (uint16_t)(0x0600 + 0x1A0 * k), k == 5 ? 0x00 : 0xDA, 0x7C, k == 5 ? 0xDC : 0);
      m->w((uint8_t)(k << 4), (uint8_t)(20 + 10 * k));
      m->w((uint8_t)(k << 4 | 1), (uint8_t)(100 - 10 * k));
    }
    m->w(0x3D, 0x40);  // voice 6 on noise
    m->w(0x6C, 0x3A);  // noise rate 26
    m->w(0x2D, 0x08);  // voice 3 modulated by voice 2
    m->w(0x0C, 24);    // main volume low enough that the mix never clips
    m->w(0x1C, 24);
    m->key_on(0xFF);
    m->run(100);
    drain(m->d);
  }
  restore_with_miss(alt, 0x83);
  dsp_run(alt.d);
  ASSERT_TRUE(dsp_step_core_active(alt.d));
  nat.run(1);
  for (int s = 0; s < 2000; ++s) {
    for (int i = 0; i < 32; ++i) dsp_step(alt.d);
    dsp_run(nat.d);
    if (s % 250 != 249) continue;
    for (int v = 0; v < 8; ++v) {
      // Envelopes step on the same counter; ENVX may trail by a step.
      int en = nat.d->voices[v].envelope_level, es = alt.d->step_core.voices[v].envelope;
      EXPECT_NEAR(es, en, 40) << "voice " << v << " sample " << s;
    }
  }
  std::vector<DspFrame> fn = drain(nat.d), fs = drain(alt.d);
  ASSERT_EQ(fn.size(), fs.size());
  double en = 0, es = 0;
  int peak = 0;
  for (size_t i = 0; i < fn.size(); ++i) {
    en += double(fn[i].left) * fn[i].left + double(fn[i].right) * fn[i].right;
    es += double(fs[i].left) * fs[i].left + double(fs[i].right) * fs[i].right;
    peak = std::max({peak, std::abs((int)fn[i].left), std::abs((int)fn[i].right)});
  }
  ASSERT_LT(peak, 32767);
  EXPECT_NEAR(std::sqrt(es / en), 1.0, 0.03);
  EXPECT_EQ(g_produced.fallbacks, 1);
}

TEST_F(DspTest, StepCoreTakesRegisterWritesAndKeyOn) {
  Machine m;
  m.basic_setup();
  square_wave(m, 0x1000, 4);
  m.voice(0, 0, 0x1000, 0x8F, 0xE0, 0);
  restore_with_miss(m, 0x80);
  dsp_run(m.d);
  ASSERT_TRUE(dsp_step_core_active(m.d));
  m.w(0x4C, 0x01);
  EXPECT_EQ(m.d->step_core.new_kon, 0x01);
  m.w(0x7C, 0xFF);
  EXPECT_EQ(dsp_read(m.d, 0x7C), 0x00);
  for (int i = 0; i < 32 * 40; ++i) dsp_step(m.d);
  EXPECT_GT(dsp_read(m.d, 0x08), 0);  // ENVX of the keyed-on voice
  std::vector<DspFrame> f = drain(m.d);
  int peak = 0;
  for (const DspFrame& x : f) peak = std::max(peak, std::abs((int)x.left));
  EXPECT_GT(peak, 8000);
}

// Key-off, ENDX and end-without-loop in the step core, on a voice keyed on
// after the hand-over.
TEST_F(DspTest, StepCoreKeyOffEndxAndOneShotEnd) {
  struct Case {
    uint8_t end_header;  // header of the sample's second (last) block
    bool key_off;
    bool want_endx;
    bool want_silent;    // envelope 0 at the end
  } cases[] = {
      {0xC3, false, true, false},  // end + loop: ENDX, keeps playing
      {0xC1, false, true, true},   // end without loop: ENDX, silent
      {0xC3, true, true, true},    // key-off: released by 8 per sample to 0
  };
  for (const Case& c : cases) {
    Machine m;
    m.basic_setup();
    int8_t a[16];
    for (int i = 0; i < 16; ++i) a[i] = 3;
    m.block(0x1000, 0xC0, a);
    m.block(0x1009, c.end_header, a);
    m.directory(0, 0x1000, 0x1000);
    m.voice(0, 0, 0x1000, 0x00, 0x00, 0x7F);
    restore_with_miss(m, 0x80);
    dsp_run(m.d);
    m.w(0x7C, 0);
    m.w(0x4C, 0x01);
    for (int i = 0; i < 32 * 12; ++i) dsp_step(m.d);
    m.w(0x4C, 0x00);
    EXPECT_EQ(m.d->step_core.voices[0].envelope, 2032);
    EXPECT_EQ(dsp_read(m.d, 0x7C) & 1, 0);
    if (c.key_off) m.w(0x5C, 0x01);
    for (int i = 0; i < 32 * 300; ++i) dsp_step(m.d);
    EXPECT_EQ((dsp_read(m.d, 0x7C) & 1) != 0, c.want_endx) << std::hex << int(c.end_header);
    EXPECT_EQ(m.d->step_core.voices[0].envelope == 0, c.want_silent) << std::hex << int(c.end_header);
    if (c.key_off) {
      EXPECT_EQ(m.d->step_core.voices[0].envelope_mode, 0);  // release
    }
  }
}

// ---- Exit report -----------------------------------------------------------

TEST_F(DspTest, ExitReportShape) {
  char* text = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&text, &len);
  audio_services_report(f);
  fclose(f);
  std::string s(text, len);
  free(text);
  EXPECT_EQ(s.rfind("{\"quillon_audio_services\":{\"provider\":\"native-sample-mixer\",\"sample_calls\":", 0), 0u);
  EXPECT_NE(s.find("\"fallbacks\":{\"native_coverage_miss\":"), std::string::npos);
  EXPECT_NE(s.find("],\"miss_records\":["), std::string::npos);
  EXPECT_EQ(s.substr(s.size() - 4), "]}}\n");
}

}  // namespace
