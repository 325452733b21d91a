// The native mixer as it stood before its fast path: a plain scalar model
// of one S-DSP sample, kept for the differential test, which runs it beside
// dsp_run on the same input and compares every byte of state and output.
#include "tests/runtime/audio/dsp_reference_mixer.h"

#include <cstring>

#include "runtime/audio/dsp_internal.h"
#include "runtime/audio/dsp_tables.h"
#include "runtime/audio/shadow_mixer.h"

namespace {

inline int clamp16(int v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// Little-endian, with the second address wrapped to 16 bits: a word at $FFFF takes its high byte
// from $0000.
inline uint16_t aram_word(const uint8_t* aram, uint16_t a) {
  return (uint16_t)(aram[a] | aram[(uint16_t)(a + 1)] << 8);
}

// The interpolation table rearranged so that the four weights of one phase lie together, oldest
// sample first. Phase 0 gets G[255], G[511], G[256] and G[0].
struct GaussByPhase {
  int16_t w[256][4];
  GaussByPhase() {
    const int16_t* G = dsp_gauss_table();
    for (int i = 0; i < 256; ++i) {
      w[i][0] = G[255 - i];
      w[i][1] = G[511 - i];
      w[i][2] = G[256 + i];
      w[i][3] = G[i];
    }
  }
};
// Filled during static initialisation; a mixer call from another file's static initialiser could
// still find it all zero.
const GaussByPhase gauss_table;
#define gauss_by_phase gauss_table.w

/* ---- BRR ------------------------------------------------------------------ */

/* Decodes the 4-sample groups from `first_group` to 3 of the block whose
 * 9 bytes are `block` into samples[3 + 4 g ...]. The two previous samples of
 * each sample are its filter history; the first group's are the last two of
 * the previous block (samples[1], samples[2]). Shifts and filters as in the
 * public BRR description (nocash fullsnes, "SNES APU DSP BRR Samples"). */
template <int Filter>
inline int brr_filter(int s, int old, int older) {
  // Negating before the shift decides the rounding: for old = 100, -100 >> 4 is -7 and the result
  // 93, where 100 - (100 >> 4) would give 94.
  if (Filter == 1) s += old + ((-old) >> 4);
  if (Filter == 2) s += 2 * old + ((-3 * old) >> 5) - older + (older >> 4);
  if (Filter == 3) s += 2 * old + ((-13 * old) >> 6) - older + ((3 * older) >> 4);
  // The clamp to 16 bits comes before the wrap to 15, so large values change sign: 20000 doubles
  // to 40000, wraps to -25536 and halves to -12768.
  s = clamp16(s);
  return (int16_t)(s * 2) >> 1; /* 15-bit wrap */
}

/* Nibble n (sign-extended) scaled by the range: shifts 13-15 give 0 or
 * -2048, so they are decoded by a loop of their own. */
template <bool Large>
inline int brr_scaled(int n, int shift) {
  // Multiplying avoids a left shift of a negative nibble. Nibble 7 at shift 12 gives 28672 >> 1 =
  // 14336; shift 0 halves the nibble.
  return Large ? (n < 0 ? -2048 : 0) : (n * (1 << shift)) >> 1;
}

template <int Filter, bool Large>
void brr_decode_range(int16_t* samples, const uint8_t* block, int shift, int first) {
  // The history is read from the buffer itself, so when decoding starts at a later group the
  // samples before it must still be in place: first = 8 reads samples[10] and samples[9].
  int old = samples[3 + first - 1];
  int older = samples[3 + first - 2];
  for (int i = first; i < 16; i += 2) {
    const int byte = block[1 + (i >> 1)];
    // The high nibble is the earlier sample, and its result is the history of the low one. Byte
    // 0x7F yields 7, then -1.
    int hi = brr_filter<Filter>(brr_scaled<Large>((int8_t)byte >> 4, shift), old, older);
    int lo = brr_filter<Filter>(brr_scaled<Large>((int8_t)(byte << 4) >> 4, shift), hi, old);
    samples[3 + i] = (int16_t)hi;
    samples[4 + i] = (int16_t)lo;
    older = hi;
    old = lo;
  }
}

template <int Filter>
void brr_decode_filtered(int16_t* samples, const uint8_t* block, int shift, int first) {
  if (shift <= 12) brr_decode_range<Filter, false>(samples, block, shift, first);
  else brr_decode_range<Filter, true>(samples, block, shift, first);
}

void ref_brr_decode(int16_t* samples, const uint8_t* block, int first_group) {
  const int shift = block[0] >> 4;
  // The header's top four bits are the shift, bits 2-3 the filter. Group 2 starts at sample 8,
  // which is in byte 5 of the block.
  const int first = first_group * 4;
  switch ((block[0] >> 2) & 3) {
    case 0: brr_decode_filtered<0>(samples, block, shift, first); break;
    case 1: brr_decode_filtered<1>(samples, block, shift, first); break;
    case 2: brr_decode_filtered<2>(samples, block, shift, first); break;
    case 3: brr_decode_filtered<3>(samples, block, shift, first); break;
  }
}

void copy_block(const uint8_t* aram, uint16_t address, uint8_t* out) {
  // $FFF7 is the last start whose nine bytes end at $FFFF; from $FFF8 on, the copy continues at
  // $0000.
  if (address <= 0xFFF7) {
    memcpy(out, aram + address, 9);
    return;
  }
  for (int i = 0; i < 9; ++i) out[i] = aram[(uint16_t)(address + i)];
}

/* Step f of a sample: moves to the voice's next block and decodes it. */
void load_block(Dsp* d, int v) {
  DspVoice* voice = &d->voices[v];
  const DspKnobs* k = dsp_knobs();
  // The last three samples move to the front before decoding overwrites them: the BRR filter needs
  // two of them, and interpolation at the new block's start needs all three.
  voice->samples[0] = voice->samples[16];
  voice->samples[1] = voice->samples[17];
  voice->samples[2] = voice->samples[18];
  // These flags belong to the block just finished. key_on clears them, so the first load after it
  // keeps the start address instead of jumping to the loop address.
  if (voice->header_flags & 1) {
    voice->brr_address = aram_word(d->aram, (uint16_t)(d->g.table_base + 4 * voice->srcn + 2));
    // End without loop silences the voice at once, without the gradual release.
    if (voice->header_flags == 1) {
      voice->envelope_mode = DSP_ENV_RELEASE;
      voice->envelope_level = 0;
    }
    if (k->endx_at < 0) d->registers[0x7C] |= (uint8_t)(1 << v);
  }
  uint8_t* snap = d->miss.block_snapshot[v];
  copy_block(d->aram, voice->brr_address, snap);
  d->miss.block_loaded |= (uint8_t)(1 << v);
  voice->header_flags = snap[0] & 3;
  // With endx_at at 0 or above, the end flag is only noted here; dsp_reference_run raises ENDX
  // when the position within this block reaches endx_at.
  if ((snap[0] & 1) && k->endx_at >= 0) d->endx_pending[v] = 1;
  ref_brr_decode(voice->samples, snap, 0);
  voice->filter_history[0] = voice->samples[18];
  voice->filter_history[1] = voice->samples[17];
  // From here on brr_address points past the playing block, which is why the other functions
  // subtract 9 to find it.
  voice->brr_address = (uint16_t)(voice->brr_address + 9);
}

void fill_record(Dsp* d, int v, DspMissRecord* r) {
  DspVoice* voice = &d->voices[v];
  // Clears any padding too, since the differential test compares the miss block, with its current
  // record, byte by byte.
  memset(r, 0, sizeof *r);
  r->sample_index = d->miss.samples;
  r->block_address = (uint16_t)(voice->brr_address - 9);
  r->envelope_level = voice->envelope_level;
  r->voice = (uint8_t)v;
  r->envelope_mode = voice->envelope_mode;
  r->flags_before = voice->header_flags;
  r->flags_after = voice->header_flags;
  // The snapshot still holds the bytes as decoded, so a record must be filled before live_refresh
  // updates it.
  memcpy(r->old_bytes, d->miss.block_snapshot[v], 9);
  copy_block(d->aram, r->block_address, r->new_bytes);
  r->frame = dsp_services.frame_number ? dsp_services.frame_number() : 0;
}

/* The common case of the check below, kept inline in the mixer: the block
 * does not wrap and is unchanged. */
inline bool block_unchanged(const Dsp* d, int v) {
  uint16_t base = (uint16_t)(d->voices[v].brr_address - 9);
  // False here does not mean changed: it sends a wrapping block to live_refresh, which compares it
  // byte by byte.
  if (base > 0xFFF7) return false;
  const uint8_t* snap = d->miss.block_snapshot[v];
  uint64_t a, b;
  memcpy(&a, d->aram + base, 8);
  memcpy(&b, snap, 8);
  return a == b && d->aram[base + 8] == snap[8];
}

/* Step c: the game rewrote bytes of the block the voice is playing. */
void live_refresh(Dsp* d, int v) {
  DspVoice* voice = &d->voices[v];
  uint8_t* snap = d->miss.block_snapshot[v];
  uint16_t base = (uint16_t)(voice->brr_address - 9);
  const uint8_t* aram = d->aram;
  if (base <= 0xFFF7) {
    /* The common case, a block that does not wrap: two loads compare. */
    uint64_t a, b;
    memcpy(&a, aram + base, 8);
    memcpy(&b, snap, 8);
    if (a == b && aram[base + 8] == snap[8]) return;
  } else {
    int i = 0;
    for (; i < 9; ++i)
      if (aram[(uint16_t)(base + i)] != snap[i]) break;
    if (i == 9) return;
  }
  DspMissRecord r;
  fill_record(d, v, &r);
  int diff = (int16_t)(uint16_t)(voice->pitch_counter - voice->last_step);
  int groups = diff < -32768 ? 0 : diff < -16384 ? 1 : diff < 0 ? 2 : diff < 16384 ? 3 : 4;
  r.groups_read = (uint8_t)groups;
  bool silent = voice->envelope_mode == DSP_ENV_RELEASE && voice->envelope_level == 0;
  if (!silent) {
    // Groups already read keep their old samples: with groups at 3 only samples 12 to 15 are
    // decoded again, and with 4 neither samples nor flags change.
    if (groups < 4) {
      ref_brr_decode(voice->samples, r.new_bytes, groups);
      uint8_t old_flags = voice->header_flags;
      voice->header_flags = r.new_bytes[0] & 3;
      r.flags_after = voice->header_flags;
      // The pending mark follows the end flag only when that flag changed, so a poke elsewhere in
      // the block cannot raise an ENDX a second time.
      if (dsp_knobs()->endx_at >= 0 && ((old_flags ^ voice->header_flags) & 1))
        d->endx_pending[v] = voice->header_flags & 1;
    }
    if (!d->speculative) {
      dsp_counters.live_refreshes++;
      dsp_note_record(DSP_RECORD_LIVE, &r);
    }
  } else if (!d->speculative) {
    dsp_counters.silent_refreshes++;
  }
  // Done in every case, silent voices included; otherwise the same change would be found again on
  // the next sample.
  memcpy(snap, r.new_bytes, 9);
}

/* ---- Rate timing ---------------------------------------------------------- */

/* Every period is 2^k, 3 x 2^k or 5 x 2^k: the test splits into a mask and
 * a division by a constant. */
inline bool period_fires(const Dsp* d, uint16_t period) {
  // Period 0 means no firing, and it must leave here because __builtin_ctz is undefined for 0.
  if (period == 0) return false;
  int k = __builtin_ctz(period);
  uint32_t m = period >> k;
  uint32_t x = d->global_counter + dsp_period_offset(period);
  // For period 20 = 5 x 4, x = 40 passes the mask and 10 divides by 5, so it fires; x = 44 passes
  // the mask but leaves 11, which does not.
  if (x & ((1u << k) - 1)) return false;
  x >>= k;
  return m == 1 || (m == 3 ? x % 3 == 0 : x % 5 == 0);
}

/* ---- Echo ----------------------------------------------------------------- */

/* The 8-tap filter over both channels' histories: taps 0-6 summed with
 * 16-bit wrap-around, then the newest sample's tap, clamped, bit 0 clear. */
void fir_output(const DspNativeGlobals* g, int* out_left, int* out_right) {
  const int idx = g->fir_index & 7;
  const int8_t* c = g->fir;
  const int16_t* hl = g->fir_left;
  const int16_t* hr = g->fir_right;
  int sl = 0, sr = 0;
// Taps run from oldest to newest: with idx 2, tap 0 reads slot 3 and tap 6 slot 1. Each product is
// shifted before it is added, so the truncation is per tap.
#define QUILLON_FIR_TAP(k)                        \
  do {                                            \
    const int h = (idx + (k) + 1) & 7;            \
    sl += (c[k] * hl[h]) >> 6;                    \
    sr += (c[k] * hr[h]) >> 6;                    \
  } while (0)
  QUILLON_FIR_TAP(0);
  QUILLON_FIR_TAP(1);
  QUILLON_FIR_TAP(2);
  QUILLON_FIR_TAP(3);
  QUILLON_FIR_TAP(4);
  QUILLON_FIR_TAP(5);
  QUILLON_FIR_TAP(6);
#undef QUILLON_FIR_TAP
  // The cast does the wrap before the last tap is added: two taps of 32510 sum to 65020, which
  // becomes -516. Clamping earlier would give another result.
  sl = (int16_t)sl + ((c[7] * hl[idx]) >> 6);
  sr = (int16_t)sr + ((c[7] * hr[idx]) >> 6);
  *out_left = clamp16(sl) & ~1;
  *out_right = clamp16(sr) & ~1;
}

void native_echo(Dsp* d, int* left, int* right, int echo_left, int echo_right) {
  DspNativeGlobals* g = &d->g;
  uint8_t* aram = d->aram;
  uint16_t a = (uint16_t)(g->echo_base + 4 * g->echo_position);
  g->fir_index &= 7; /* a loaded state may hold any byte */
  // The newest echo sample must be in its slot before fir_output runs, which takes fir_index as
  // the newest. The halving keeps 15 bits with the sign.
  g->fir_left[g->fir_index] = (int16_t)((int16_t)aram_word(aram, a) >> 1);
  g->fir_right[g->fir_index] = (int16_t)((int16_t)aram_word(aram, (uint16_t)(a + 2)) >> 1);
  int fl, fr;
  fir_output(g, &fl, &fr);
  *left = clamp16(*left + ((fl * g->evoll) >> 7));
  *right = clamp16(*right + ((fr * g->evolr) >> 7));
  // With writes disabled the buffer is still read and filtered and the position still advances;
  // only ARAM stays untouched.
  if (g->echo_write_enable) {
    int wl = clamp16(echo_left + ((fl * g->efb) >> 7)) & ~1;
    int wr = clamp16(echo_right + ((fr * g->efb) >> 7)) & ~1;
    aram[a] = (uint8_t)wl;
    aram[(uint16_t)(a + 1)] = (uint8_t)(wl >> 8);
    aram[(uint16_t)(a + 2)] = (uint8_t)wr;
    aram[(uint16_t)(a + 3)] = (uint8_t)(wr >> 8);
  }
  g->fir_index = (g->fir_index + 1) & 7;
  g->echo_position++;
  // This function takes up a new echo_length only at the end of a pass. A length of 512 uses
  // positions 0 to 511; 0 or 1 keeps the position at 0.
  if (g->echo_countdown <= 1) {
    g->echo_countdown = g->echo_length;
    g->echo_position = 0;
  } else {
    g->echo_countdown--;
  }
}

/* ---- The native sample ---------------------------------------------------- */

void key_on(Dsp* d, int v) {
  DspVoice* voice = &d->voices[v];
  voice->kon_pending = 0;
  voice->header_flags = 0;
  // Turns the live check off until a block is loaded, since the snapshot still belongs to the old
  // sound. The pitch counter is left alone: without a key-on delay, the first block loads when it
  // next overflows.
  d->miss.block_loaded &= (uint8_t)~(1 << v);
  voice->brr_address = aram_word(d->aram, (uint16_t)(d->g.table_base + 4 * voice->srcn));
  memset(voice->samples, 0, sizeof voice->samples);
  voice->filter_history[0] = voice->filter_history[1] = 0;
  voice->envelope_level = 0;
  voice->envelope_mode = DSP_ENV_ATTACK;
}

/* The last period tested in this sample and its answer: voices often
 * share their rates. */
struct PeriodMemo {
  uint32_t period; /* > 0xFFFF: none yet */
  bool fires;
};

inline bool period_fires_memo(const Dsp* d, PeriodMemo* m, uint16_t period) {
  if (m->period != period) {
    m->period = period;
    m->fires = period_fires(d, period);
  }
  return m->fires;
}

inline void envelope_step(Dsp* d, DspVoice* voice, bool global, PeriodMemo* memo) {
  int level = voice->envelope_level;
  if (d->g.soft_reset) {
    voice->envelope_mode = DSP_ENV_RELEASE;
    voice->envelope_level = 0;
    return;
  }
  // Release ignores the rates and falls by 8 each sample, so a full level of 2047 takes 256
  // samples.
  if (voice->envelope_mode == DSP_ENV_RELEASE) {
    level -= 8;
    voice->envelope_level = (uint16_t)(level < 0 ? 0 : level);
    return;
  }
  if (voice->use_gain && voice->direct_gain) {
    voice->envelope_level = voice->direct_gain_level;
    return;
  }
  uint16_t period;
  if (voice->use_gain)
    period = voice->gain_period;
  else if (voice->envelope_mode == DSP_ENV_ATTACK)
    period = voice->attack_period;
  else if (voice->envelope_mode == DSP_ENV_DECAY)
    period = voice->decay_period;
  else
    period = voice->sustain_period;
  bool fire;
  if (global) {
    fire = period_fires_memo(d, memo, period);
  } else {
    fire = false;
    if (period) {
      // The voice's own count restarts when it fires, so period 20 fires on every 20th call,
      // independent of the global counter.
      if (++voice->envelope_counter >= period) {
        voice->envelope_counter = 0;
        fire = true;
      }
    }
  }
  if (!fire) return;
  if (voice->use_gain) {
    switch (voice->gain_shape) {
      case 0: level -= 32; break;
      // The exponential fall slows with the level: 2047 loses 8, 1 loses 1, and 0 loses nothing
      // because -1 >> 8 is -1.
      case 1: level -= ((level - 1) >> 8) + 1; break;
      case 2: level += 32; break;
      case 3: level += level < 1536 ? 32 : 8; break;
    }
  } else if (voice->envelope_mode == DSP_ENV_ATTACK) {
    level += voice->attack_period == 1 ? 1024 : 32;
  } else {
    level -= ((level - 1) >> 8) + 1;
  }
  level = level < 0 ? 0 : level > 2047 ? 2047 : level;
  voice->envelope_level = (uint16_t)level;
  if (!voice->use_gain) {
    // Steps of 32 reach 2016 after 63 firings from 0. Under gain the level moves but the ADSR
    // phase stays.
    if (voice->envelope_mode == DSP_ENV_ATTACK && level >= 2016)
      voice->envelope_mode = DSP_ENV_DECAY;
    else if (voice->envelope_mode == DSP_ENV_DECAY && level < voice->sustain_level)
      voice->envelope_mode = DSP_ENV_SUSTAIN;
  }
}

void fill_miss_record(Dsp* d) {
  int v = d->miss.miss_voice & 7;
  fill_record(d, v, &d->miss.current);
}

}  // namespace

void dsp_reference_run(Dsp* d) {
  // Bit 7 asks for the hand-over to the step core; any other non-zero value means it is already
  // running. Either way 32 steps make up this sample and the native path is skipped.
  if (d->miss.coverage_miss & 0x80) {
    fill_miss_record(d);
    d->last_handover = d->miss.current;
    dsp_step_core_handover(d);
    /* A hand-over always leaves the step core running: a bare request
     * ($80) would otherwise build its state and throw it away. */
    d->miss.coverage_miss &= 0x7F;
    if (!d->miss.coverage_miss) d->miss.coverage_miss = 1;
    dsp_note_fallback(d);
    for (int i = 0; i < 32; ++i) dsp_step(d);
    return;
  } else if (d->miss.coverage_miss) {
    for (int i = 0; i < 32; ++i) dsp_step(d);
    return;
  }

  const DspKnobs* k = dsp_knobs();
  const bool global = k->global_counter;
  DspNativeGlobals* g = &d->g;
  dsp_counters.sample_calls++;
  d->miss.samples++;
  // The counter runs through 30720 = 2048 x 3 x 5 values, so periods such as 20 or 2048 keep their
  // spacing across the wrap.
  d->global_counter = d->global_counter == 0 ? 30719 : d->global_counter - 1;

  int left = 0, right = 0, echo_left = 0, echo_right = 0;
  int prev_output = 0;
  /* ENDX changes are gathered and stored after the loop, ENVX/OUTX at the
   * end of each voice, so byte stores into the register file do not force
   * the voice fields to be reloaded. */
  uint8_t endx_set = 0, endx_clear = 0;
  // 0x10000 matches no 16-bit period, so the first test is computed. The memo must not outlive the
  // call, because the global counter moves every sample.
  PeriodMemo memo = {0x10000u, false};
  const int endx_at = k->endx_at;
  const uint8_t kon_delay = k->kon_delay;
  for (int v = 0; v < 8; ++v) {
    DspVoice* voice = &d->voices[v];
    const uint8_t bit = (uint8_t)(1 << v);
    uint8_t envx = 0, outx = 0;
    // Runs once; break skips to the mixing below, which still stores ENVX and OUTX, as 0 then.
    do {
      if (d->kon_delay[v]) {
        voice->output = 0;
        voice->envelope_level = 0;
        voice->last_step = 0;
        // The last sample of the delay rewinds the position and loads the first block, but stays
        // silent. Key-on and key-off are not polled while the delay counts.
        if (d->kon_delay[v]-- == 1) {
          voice->pitch_counter = 0;
          load_block(d, v);
        }
        break;
      }
      const int pitch = voice->pitch;
      int step = pitch;
      if (v > 0 && voice->pmon) {
        // The previous voice's output scales the pitch from 0 to almost 2: output 0 leaves it as
        // it is, and 8192 gives (512 + 1024) / 1024, turning $1000 into $1800.
        step = (((prev_output >> 4) + 1024) * pitch) >> 10;
        if (step > 16383) step = 16383;
        if (step < 0) step = 0;
      }
      // Must precede the step: load_block carries the last three samples into the next block, and
      // they have to reflect the rewritten bytes.
      if ((d->miss.block_loaded & bit) && !block_unchanged(d, v)) live_refresh(d, v);
      // 32 bits keep the carry that marks the end of a block, 16 samples of $1000 each.
      uint32_t sum = (uint32_t)voice->pitch_counter + (uint32_t)step;
      voice->last_step = (uint16_t)step;
      voice->pitch_counter = (uint16_t)sum;
      if (sum > 0xFFFF) load_block(d, v);
      const uint16_t counter = voice->pitch_counter;
      if (d->endx_pending[v] && (counter >> 12) >= endx_at) {
        endx_set |= bit;
        d->endx_pending[v] = 0;
      }
      int sample;
      if (voice->non) {
        sample = g->noise;
      } else {
        // Bits 12-15 of the counter pick the sample and bits 4-11 the phase: $2345 is sample 2,
        // phase $34.
        const int16_t* w = gauss_by_phase[(counter >> 4) & 255];
        const int16_t* s = &voice->samples[counter >> 12];
        int out = (w[0] * s[0]) >> 10;
        out += (w[1] * s[1]) >> 10;
        out += (w[2] * s[2]) >> 10;
        // The first three taps wrap at 16 bits; only the sum with the fourth is clamped.
        out = (int16_t)out;
        out += (w[3] * s[3]) >> 10;
        sample = clamp16(out) >> 1;
      }
      // The parity flips every sample, so keys are polled on every second one. Key-off wins, and a
      // key-on it blocks stays pending.
      if (g->poll_parity) {
        if (voice->koff) {
          voice->envelope_mode = DSP_ENV_RELEASE;
        } else if (voice->kon_pending) {
          key_on(d, v);
          if (kon_delay) {
            d->kon_delay[v] = kon_delay;
            endx_clear |= bit;
            // Drops an ENDX gathered earlier in this sample, which belongs to the sound being
            // replaced.
            endx_set &= (uint8_t)~bit;
            d->endx_pending[v] = 0;
            voice->output = 0;
            break;
          }
        }
      }
      envelope_step(d, voice, global, &memo);
      const int level = voice->envelope_level;
      envx = (uint8_t)(level >> 4);
      outx = (uint8_t)((level * sample) >> 18);
      // Full level 2047 with sample 16383 gives 16375; OUTX is the same product seven bits lower,
      // 127.
      voice->output = (int16_t)((level * sample) >> 11);
    } while (0);
    const int out = voice->output;
    prev_output = out;
    const int l = (out * voice->voll) >> 6;
    const int r = (out * voice->volr) >> 6;
    // Clamping after each voice makes their order matter: 30000, 30000 and -30000 end at 2767, not
    // 30000.
    left = clamp16(left + l);
    right = clamp16(right + r);
    if (voice->eon) {
      echo_left = clamp16(echo_left + l);
      echo_right = clamp16(echo_right + r);
    }
    d->registers[v * 16 + 8] = envx;
    d->registers[v * 16 + 9] = outx;
  }
  d->registers[0x7C] = (uint8_t)((d->registers[0x7C] | endx_set) & ~endx_clear);

  left = clamp16((left * g->mvoll) >> 7);
  right = clamp16((right * g->mvolr) >> 7);
  if (d->shadow) shadow_mix(d, &left, &right);
  native_echo(d, &left, &right, echo_left, echo_right);
  // Muting comes after the echo, so the echo buffer and filter keep running behind the silence.
  if (g->mute) left = right = 0;

  bool noise_fires;
  if (global) {
    noise_fires = period_fires(d, g->noise_period);
  } else {
    noise_fires = false;
    if (g->noise_period && ++g->noise_counter > g->noise_period - 1) {
      g->noise_counter = 0;
      noise_fires = true;
    }
  }
  if (noise_fires) {
    int n = g->noise & 0x7FFF;
    // Bits 0 and 1 are combined into the new bit 14: noise 1 becomes $4000, which the sign
    // extension below stores as -16384.
    int fb = (n ^ (n >> 1)) & 1;
    n = (n >> 1) | (fb << 14);
    g->noise = (int16_t)((int16_t)(n << 1) >> 1);
  }

  // A speculative run changes the state but adds no frame to the output ring.
  if (!d->speculative) dsp_ring_push(d, left, right);
  g->poll_parity ^= 1;
  dsp_note_fallback(d);
}
