// The native mixer against the plain scalar model it was optimised from:
// random BRR data, directories, register writes (key-on/off, envelopes,
// pitch modulation, noise, echo) and ARAM pokes into playing blocks, fed
// to both; every sample's output and every byte of state must agree. A
// state round trip in the middle of a run checks that nothing the fast
// path derives from the saved fields goes stale.
//
// Built twice: with the default switches and with per-voice rate counters
// and no key-on delay (DSP_DIFF_KNOBS), since the switches are read once
// per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/audio/dsp.h"
#include "tests/runtime/audio/dsp_reference_mixer.h"

namespace {

const bool g_env = [] {
#ifdef DSP_DIFF_KNOBS
  setenv("QUILLON_DSP_KON_DELAY", "0", 1);
  setenv("QUILLON_DSP_GLOBAL_COUNTER", "0", 1);
  setenv("QUILLON_DSP_ENDX_AT", "-1", 1);
#endif
  return true;
}();

struct Side {
  std::vector<uint8_t> aram = std::vector<uint8_t>(65536, 0);
  Dsp* d = nullptr;
  Side() { d = dsp_create(aram.data()); }
  ~Side() { dsp_free(d); }
  Side(const Side&) = delete;
  Side& operator=(const Side&) = delete;
};

// Everything a sample may change, the output ring's frames aside (those
// are compared as they are produced).
void expect_same_state(const Side& a, const Side& b, int sample, int seed) {
  const Dsp* x = a.d;
  const Dsp* y = b.d;
  auto same = [&](const void* p, const void* q, size_t n, const char* what) {
    if (std::memcmp(p, q, n) == 0) return true;
    const uint8_t* u = (const uint8_t*)p;
    const uint8_t* v = (const uint8_t*)q;
    size_t i = 0;
    while (u[i] == v[i]) ++i;
    ADD_FAILURE() << what << " differs at byte " << i << " (" << (int)u[i] << " vs " << (int)v[i]
                  << ") after sample " << sample << ", seed " << seed;
    return false;
  };
  bool ok = same(x->registers, y->registers, sizeof x->registers, "register file") &&
            same(x->voices, y->voices, sizeof x->voices, "voices") && same(&x->g, &y->g, sizeof x->g, "globals") &&
            same(x->kon_delay, y->kon_delay, sizeof x->kon_delay, "key-on delays") &&
            same(&x->global_counter, &y->global_counter, sizeof x->global_counter, "global counter") &&
            same(x->endx_pending, y->endx_pending, sizeof x->endx_pending, "ENDX pending") &&
            same(&x->miss, &y->miss, sizeof x->miss, "miss block") &&
            same(&x->ring_write, &y->ring_write, sizeof x->ring_write, "ring count") &&
            same(a.aram.data(), b.aram.data(), a.aram.size(), "ARAM");
  if (!ok) FAIL();
}

// Random BRR blocks: every range and filter, end and loop flags now and
// then, a few chains placed across the top of ARAM so that blocks wrap.
void fill_aram(std::mt19937& rng, std::vector<uint8_t>& aram, uint16_t dir) {
  for (auto& b : aram) b = (uint8_t)rng();
  auto block_at = [&](uint16_t at, bool last) {
    uint8_t header = (uint8_t)(rng() & 0xFC);
    if (last) header |= (uint8_t)(1 | (rng() % 4 ? 2 : 0));
    aram[at] = header;
  };
  // 24 chains of 1-4 blocks in $2000-$7FFF, 2 wrapping at the top.
  std::vector<uint16_t> starts;
  for (int c = 0; c < 26; ++c) {
    uint16_t at = c < 24 ? (uint16_t)(0x2000 + c * 0x3C0 + (rng() % 16)) : (uint16_t)(c == 24 ? 0xFFF0 : 0xFFE7);
    starts.push_back(at);
    int n = 1 + (int)(rng() % 4);
    for (int k = 0; k < n; ++k) block_at((uint16_t)(at + 9 * k), k == n - 1);
  }
  for (int s = 0; s < 256; ++s) {
    uint16_t start = starts[rng() % starts.size()];
    uint16_t loop = rng() % 3 ? start : starts[rng() % starts.size()];
    uint16_t e = (uint16_t)(dir + 4 * s);
    aram[e] = start & 0xFF;
    aram[(uint16_t)(e + 1)] = start >> 8;
    aram[(uint16_t)(e + 2)] = loop & 0xFF;
    aram[(uint16_t)(e + 3)] = loop >> 8;
  }
}

// How a case draws its writes. Without pitch modulation the mixer takes
// its voices side by side instead of one after another. Loaded oddities
// are fields a loaded state may hold and a run never produces: levels past
// 11 bits, a noise value past 15 bits, an echo buffer address off the
// 256-byte grid whose frames wrap past $FFFF.
struct CaseKind {
  bool pitch_modulation = true;
  bool loaded_oddities = false;
};

// A register write drawn with weights that keep the voices mostly audible.
void random_write(std::mt19937& rng, const CaseKind& kind, uint8_t* reg, uint8_t* value) {
  const int pick = (int)(rng() % 100);
  const uint8_t v = (uint8_t)(rng() % 8);
  uint8_t r, x = (uint8_t)rng();
  if (pick < 40) {
    r = (uint8_t)(v << 4 | (rng() % 8)); // voice registers 0-7
    if ((r & 15) == 3) x &= 0x3F;
  } else if (pick < 50) {
    r = 0x4C;                             // KON
  } else if (pick < 55) {
    r = 0x5C;                             // KOFF
    if (rng() % 3) x = 0;
  } else if (pick < 60) {
    r = 0x6C;                             // FLG: reset, mute rarely
    x &= (uint8_t)(rng() % 8 ? 0x3F : 0xFF);
    if (rng() % 4) x &= 0xBF;
  } else if (pick < 65) {
    r = 0x2D;                             // PMON
    if (!kind.pitch_modulation) x &= 1;   // voice 0's bit: no voice before it
  } else if (pick < 68) {
    r = 0x3D;                             // NON
  } else if (pick < 72) {
    r = 0x4D;                             // EON
  } else if (pick < 76) {
    r = (uint8_t)(v << 4 | 0xF);          // FIR taps
  } else if (pick < 80) {
    r = (uint8_t)(0x0C + 16 * (rng() % 4)); // main and echo volumes
  } else if (pick < 83) {
    r = 0x0D;                             // EFB
  } else if (pick < 86) {
    r = 0x7D;                             // EDL: short delays
    x &= 3;
  } else if (pick < 89) {
    r = 0x6D;                             // ESA: over the samples now and then
    x = (uint8_t)(rng() % 4 ? 0x80 + (x & 0x3F) : 0x20 + (x & 0x3F));
  } else if (pick < 91) {
    r = 0x7C;                             // ENDX
  } else if (pick < 93) {
    r = 0x5D;                             // DIR
    x = (uint8_t)(0x10 + (x & 7));
  } else {
    r = (uint8_t)(rng() & 0x7F);          // anything, unused registers included
  }
  *reg = r;
  *value = x;
}

void run_case(int seed, int samples, const CaseKind& kind = CaseKind()) {
  std::mt19937 rng((uint32_t)seed);
  Side a, b;
  const uint16_t dir = 0x1000;
  fill_aram(rng, a.aram, dir);
  b.aram = a.aram;
  auto write = [&](uint8_t r, uint8_t x) {
    dsp_write(a.d, r, x);
    dsp_write(b.d, r, x);
  };
  write(0x6C, 0x00);
  write(0x5D, dir >> 8);
  write(0x0C, 0x60);
  write(0x1C, 0xA0);
  write(0x2C, 0x30);
  write(0x3C, 0xD0);
  write(0x6D, 0x90);
  write(0x7D, 1);
  for (int v = 0; v < 8; ++v) {
    const uint8_t base = (uint8_t)(v << 4);
    for (int k = 0; k < 8; ++k) write((uint8_t)(base | k), (uint8_t)rng());
    write((uint8_t)(base | 3), (uint8_t)(rng() % 0x40));
  }
  write(0x4C, 0xFF);
  const int round_trip_at = samples / 2;
  int audible = 0, echoed = 0;
  for (int i = 0; i < samples; ++i) {
    if (rng() % 16 == 0) {
      uint8_t r, x;
      random_write(rng, kind, &r, &x);
      write(r, x);
    }
    if (kind.loaded_oddities && rng() % 512 == 0) {
      const int v = (int)(rng() % 8);
      const uint16_t level = (uint16_t)(2048 + rng() % 63488);
      a.d->voices[v].envelope_level = level;
      b.d->voices[v].envelope_level = level;
    }
    if (kind.loaded_oddities && rng() % 256 == 0) {
      const int16_t noise = (int16_t)(rng() % 2 ? 16384 + rng() % 16384 : -32768 + rng() % 16384);
      a.d->g.noise = noise;
      b.d->g.noise = noise;
    }
    if (kind.loaded_oddities && rng() % 1024 == 0) {
      const uint16_t base = (uint16_t)(0xFFFD + rng() % 3 - 4 * a.d->g.echo_position);
      a.d->g.echo_base = base;
      b.d->g.echo_base = base;
    }
    if (rng() % 64 == 0) {
      // A poke into the block a voice is playing, or next to it.
      const int v = (int)(rng() % 8);
      const uint16_t at = (uint16_t)(a.d->voices[v].brr_address - 9 + (int)(rng() % 12));
      const uint8_t x = (uint8_t)rng();
      a.aram[at] = x;
      b.aram[at] = x;
    }
    if (i == round_trip_at) {
      StateStream count;
      state_stream_memory(&count, nullptr, 0, true);
      dsp_state(a.d, &count);
      std::vector<uint8_t> buf((size_t)count.position);
      StateStream save;
      state_stream_memory(&save, buf.data(), buf.size(), true);
      dsp_state(a.d, &save);
      dsp_reset(a.d);
      StateStream load;
      state_stream_memory(&load, buf.data(), buf.size(), false);
      dsp_state(a.d, &load);
      ASSERT_FALSE(load.failed);
    }
    const uint32_t at = a.d->ring_write;
    dsp_run(a.d);
    dsp_reference_run(b.d);
    ASSERT_EQ(a.d->ring_write, b.d->ring_write) << "sample " << i << ", seed " << seed;
    if (a.d->ring_write != at) {
      const DspFrame fa = a.d->ring[at & (DSP_RING_FRAMES - 1)];
      const DspFrame fb = b.d->ring[at & (DSP_RING_FRAMES - 1)];
      ASSERT_EQ(fa.left, fb.left) << "sample " << i << ", seed " << seed;
      ASSERT_EQ(fa.right, fb.right) << "sample " << i << ", seed " << seed;
      audible += fa.left != 0 || fa.right != 0;
    }
    echoed += a.d->g.fir_left[0] != 0;
    a.d->ring_read = a.d->ring_write;
    b.d->ring_read = b.d->ring_write;
    if (i % 97 == 0 || i == samples - 1) {
      expect_same_state(a, b, i, seed);
      if (::testing::Test::HasFailure()) return;
    }
  }
  // The comparison means something only if the voices and the echo sound.
  EXPECT_GT(audible, samples / 2) << "seed " << seed;
  EXPECT_GT(echoed, samples / 4) << "seed " << seed;
}

TEST(DspDifferential, FastPathMatchesScalarModel) {
  ASSERT_TRUE(g_env);
  for (int seed = 1; seed <= 12; ++seed) {
    run_case(seed, 12000);
    if (HasFailure()) return;
  }
}

TEST(DspDifferential, FastPathMatchesScalarModelWithoutPitchModulation) {
  ASSERT_TRUE(g_env);
  CaseKind kind;
  kind.pitch_modulation = false;
  for (int seed = 101; seed <= 112; ++seed) {
    kind.loaded_oddities = seed % 2 == 0;
    run_case(seed, 12000, kind);
    if (HasFailure()) return;
  }
}

}  // namespace
