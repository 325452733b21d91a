/* The S-DSP step core: the cycle-level model, one step per SPC cycle and 32
 * steps per output sample. Each voice's work is split into the sub-steps
 * V1..V9 that the chip spreads over the sample period, so register writes
 * and ARAM changes land at the cycle they would on the hardware. It is the
 * native mixer's fallback and runs only after a hand-over.
 *
 * Sample domains: the ring holds decoded 15-bit BRR values, the voice
 * output is a 16-bit value (interpolation result with bit 0 clear times
 * the envelope), volumes scale by >> 7 as on the chip. */
#include <string.h>

#include "runtime/audio/dsp.h"
#include "runtime/audio/dsp_internal.h"
#include "runtime/audio/dsp_tables.h"

static inline int clamp16(int v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// Both byte addresses wrap at 16 bits, so a word at 0xFFFF takes its high byte from 0x0000.
static inline uint16_t word_at(const uint8_t* aram, uint16_t a) {
  return (uint16_t)(aram[a] | aram[(uint16_t)(a + 1)] << 8);
}

enum { STEP_RELEASE = 0, STEP_ATTACK = 1, STEP_DECAY = 2, STEP_SUSTAIN = 3 };

void dsp_step_core_reset(Dsp* d) {
  DspStepCore* c = &d->step_core;
  memset(c, 0, sizeof *c);
  // Bit 7 holds the voices in release at level 0 (v3c), bit 6 mutes the output (dsp_step) and bit
  // 5 turns echo writes off.
  c->regs[0x6C] = 0xE0;
  c->parity = 1;
  // The noise register must start nonzero: the shift in misc_step turns 0 into 0 again.
  c->noise = 0x4000;
}

void dsp_step_core_write(Dsp* d, uint8_t reg, uint8_t value) {
  DspStepCore* c = &d->step_core;
  if (reg >= 0x80) return;
  c->regs[reg] = value;
  // A write that lands between V7 and V9 replaces the buffered level, so V9 stores the written
  // value and not the voice's. The OUTX buffer works the same way between V6 and V8.
  if ((reg & 15) == 8) c->envx_buffer = value;
  if ((reg & 15) == 9) c->outx_buffer = value;
  // Kept apart from regs so that misc_step can drop the bits already taken while the register
  // still reads as written.
  if (reg == 0x4C) c->new_kon = value;
  // Whatever the value, a write clears ENDX. The buffer is cleared too, or the next V7 would copy
  // the old bits back.
  if (reg == 0x7C) {
    c->regs[0x7C] = 0;
    d->registers[0x7C] = 0;
    c->endx_buffer = 0;
  }
}

/* ---- Helpers -------------------------------------------------------------- */

static inline bool rate_fires(const DspStepCore* c, int index) {
  uint16_t period = dsp_rate_period[index & 31];
  if (period == 0) return false;
  // The counter runs over 30720 values, a multiple of each nonzero period, so the spacing stays
  // even across its wrap. Index 2 (period 1536, offset 1040) fires at counter 496, 2032 and so on.
  return (c->counter + dsp_rate_offset[index & 31]) % period == 0;
}

/* Decodes the next group of 4 samples of the voice's block into the ring. */
static void decode_group(const uint8_t* aram, DspStepVoice* sv, uint8_t header) {
  int shift = header >> 4;
  int filter = (header >> 2) & 3;
  // ring_position must be a multiple of 4: the loop below writes pos to pos + 3 without wrapping.
  // It names the oldest group, so the two entries just before it are the newest samples, the
  // filter's history.
  int pos = sv->ring_position % 12;
  int old = sv->ring[(pos + 11) % 12];
  int older = sv->ring[(pos + 10) % 12];
  for (int i = 0; i < 4; ++i) {
    uint8_t byte = aram[(uint16_t)(sv->brr_address + sv->brr_offset + (i >> 1))];
    int nibble = (i & 1) ? (byte & 15) : (byte >> 4);
    // Sign-extends 4 bits: 15 becomes 7 - 8 = -1, and 7 becomes 15 - 8 = 7.
    nibble = (nibble ^ 8) - 8;
    // Shifts 13 to 15 keep only the sign of the nibble, giving 0 or -2048.
    int s = shift <= 12 ? (nibble << shift) >> 1 : (nibble < 0 ? -2048 : 0);
    switch (filter) {
      case 0: break;
      case 1: s += old + ((-old) >> 4); break;
      case 2: s += 2 * old + ((-3 * old) >> 5) - older + (older >> 4); break;
      case 3: s += 2 * old + ((-13 * old) >> 6) - older + ((3 * older) >> 4); break;
    }
    s = clamp16(s);
    // Wraps to 15 bits after the clamp: 16384 doubles to 32768, which becomes -32768 and then
    // -16384. The wrapped value is also what the filter sees as history for the next sample.
    s = (int16_t)(s * 2) >> 1;
    sv->ring[pos + i] = (int16_t)s;
    older = old;
    old = s;
  }
  sv->ring_position = (uint8_t)((pos + 4) % 12);
}

static int interpolate(const DspStepVoice* sv) {
  const int16_t* G = dsp_gauss_table();
  const int position = sv->interp_position & 0x7FFF; /* loaded states may hold any value */
  // ring_position is the slot decoded over next, so counting from it starts at the oldest sample.
  // The top three position bits pick the first of the four taps, and the modulo wraps the window
  // round the ring.
  int base = sv->ring_position + (position >> 12);
  int i = (position >> 4) & 255;
  int s0 = sv->ring[base % 12], s1 = sv->ring[(base + 1) % 12];
  int s2 = sv->ring[(base + 2) % 12], s3 = sv->ring[(base + 3) % 12];
  // At i = 0 the output lies on s1, which gets the largest entry, G[511]. As i grows the weight
  // moves towards s2.
  int out = (G[255 - i] * s0) >> 10;
  out += (G[511 - i] * s1) >> 10;
  out += (G[256 + i] * s2) >> 10;
  // The sum of the first three taps wraps at 16 bits; only the addition of the fourth is clamped.
  // Clamping earlier would change loud passages.
  out = (int16_t)out;
  out += (G[i] * s3) >> 10;
  return clamp16(out) & ~1;
}

/* ---- Voice sub-steps ------------------------------------------------------ */

static void v1(Dsp* d, int v) {
  DspStepCore* c = &d->step_core;
  // The address is built from the SRCN latched by the previous V1, which ran for the voice before.
  // V1 of voice 3 in step 2 thus prepares the address that V2 of voice 2 reads in step 3. Swapping
  // these two lines would give each voice its neighbour's sample.
  c->dir_address = (uint16_t)(c->dir * 256 + c->srcn * 4);
  c->srcn = c->regs[v * 16 + 4];
}

static void v2(Dsp* d, int v) {
  DspStepCore* c = &d->step_core;
  uint16_t entry = c->dir_address;
  // A directory entry is two words, start address then loop address. During the key-on delay the
  // start is fetched for v3c; afterwards the loop address is fetched for v4.
  if (!c->voices[v].kon_delay) entry = (uint16_t)(entry + 2);
  c->next_brr_address = word_at(d->aram, entry);
  c->adsr1 = c->regs[v * 16 + 5];
  c->pitch = c->regs[v * 16 + 2];
}

static void v3a(Dsp* d, int v) {
  DspStepCore* c = &d->step_core;
  // Relies on V2 having just set pitch to the low byte alone; together they make a 14-bit pitch.
  c->pitch |= (c->regs[v * 16 + 3] & 0x3F) << 8;
}

static void v3b(Dsp* d, int v) {
  DspStepCore* c = &d->step_core;
  DspStepVoice* sv = &c->voices[v];
  c->brr_byte = d->aram[(uint16_t)(sv->brr_address + sv->brr_offset)];
  // v4 takes shift, filter and the end and loop flags from this latch, so a header changed in ARAM
  // after this step has no effect on the group decoded next.
  c->brr_header = d->aram[sv->brr_address];
}

// Advances the envelope by one sample. The new level is worked out first and stored only if the
// chosen rate fires, except in release and direct gain, which return early. ADSR1 is the value
// latched in V2, while ADSR2 and GAIN are read from the registers here.
static void envelope(DspStepCore* c, DspStepVoice* sv, int v) {
  int env = sv->envelope;
  // Release falls by 8 on each sample whatever the rate registers say, so it takes at most 256
  // samples from 2047 to 0.
  if (sv->envelope_mode == STEP_RELEASE) {
    env -= 8;
    sv->envelope = env < 0 ? 0 : env;
    return;
  }
  uint8_t adsr2 = c->regs[v * 16 + 6];
  uint8_t gain = c->regs[v * 16 + 7];
  int rate;
  if (c->adsr1 & 0x80) {
    if (sv->envelope_mode == STEP_ATTACK) {
      rate = 2 * (c->adsr1 & 15) + 1;
      // An attack setting of 15 gives rate 31, whose period is one sample, and climbs by 1024 each
      // time. Other settings climb by 32.
      env += rate == 31 ? 1024 : 32;
    } else if (sv->envelope_mode == STEP_DECAY) {
      rate = 2 * ((c->adsr1 >> 4) & 7) + 16;
      // An exponential fall: the step is 8 at level 2047 and 1 at level 256. At level 0 it is (-1
      // >> 8) + 1 = 0, so the level rests there.
      env -= ((env - 1) >> 8) + 1;
    } else {
      rate = adsr2 & 31;
      env -= ((env - 1) >> 8) + 1;
    }
  } else if (!(gain & 0x80)) {
    // Direct gain sets the level at once, without waiting for a rate: 127 gives 2032. It leaves
    // envelope_mode alone.
    sv->envelope = sv->hidden_envelope = (gain & 127) * 16;
    return;
  } else {
    rate = gain & 31;
    switch ((gain >> 5) & 3) {
      case 0: env -= 32; break;
      case 1: env -= ((env - 1) >> 8) + 1; break;
      case 2: env += 32; break;
      // The bent line: steps of 32 below 1536 and of 8 from there on, judged by hidden_envelope.
      case 3: env += sv->hidden_envelope < 1536 ? 32 : 8; break;
    }
  }
  if (!rate_fires(c, rate)) return;
  env = env < 0 ? 0 : env > 2047 ? 2047 : env;
  sv->envelope = sv->hidden_envelope = env;
  // Modes change only on a sample where the rate fired. Attack ends at 2016. Decay ends below the
  // sustain level: a 3 in the top bits of ADSR2 means below (3 + 1) * 256 = 1024.
  if (c->adsr1 & 0x80) {
    if (sv->envelope_mode == STEP_ATTACK && env >= 2016)
      sv->envelope_mode = STEP_DECAY;
    else if (sv->envelope_mode == STEP_DECAY && env < ((adsr2 >> 5) + 1) * 256)
      sv->envelope_mode = STEP_SUSTAIN;
  }
}

static void v3c(Dsp* d, int v) {
  DspStepCore* c = &d->step_core;
  DspStepVoice* sv = &c->voices[v];
  uint8_t bit = (uint8_t)(1 << v);
  // Taken before the countdown below, so the sample that brings kon_delay from 1 to 0 still skips
  // the envelope. The first envelope step comes one sample later.
  bool in_delay = sv->kon_delay != 0;

  if (in_delay) {
    int delay = sv->kon_delay;
    // First sample of the delay: V2 saw kon_delay set and fetched the start address, which is
    // taken over here. Offset 1 skips the block's header byte.
    if (delay == 5) {
      sv->brr_address = c->next_brr_address;
      sv->brr_offset = 1;
      sv->ring_position = 0;
      c->brr_header = 0;
    }
    sv->envelope = sv->hidden_envelope = 0;
    /* Delays 4, 3 and 2 each decode one group so the ring is full when the
     * voice starts at position 0. */
    sv->interp_position = (delay >= 2 && delay <= 4) ? 0x4000 : 0;
    // With zero pitch, V4 turns the 0x4000 above into position 0 after decoding its group, so the
    // voice starts exactly on its first sample.
    c->pitch = 0;
    sv->kon_delay = (uint8_t)(delay - 1);
  }

  if (c->pmon & bit) {
    // voice_output still holds the previous voice's sample, because this voice replaces it only
    // further down. An output of 16384 gives 512, so a pitch of 4096 rises by 2048 to 6144.
    int p = c->pitch + (((c->voice_output >> 5) * c->pitch) >> 10);
    c->pitch = p < 0 ? 0 : p > 0x3FFF ? 0x3FFF : p;
  }

  int sample;
  if (c->non & bit)
    sample = (int16_t)(c->noise << 1);
  else
    sample = interpolate(sv);
  // Uses the envelope from before this sample's update. A sample of 16000 at level 1024 gives
  // 8000. V4, V5 and V6 read the result in the following steps, before the next voice's V3c
  // overwrites it.
  c->voice_output = (sample * sv->envelope) >> 11 & ~1;
  sv->envx_output = (uint8_t)(sv->envelope >> 4);

  if (c->regs[0x6C] & 0x80) {
    sv->envelope_mode = STEP_RELEASE;
    sv->envelope = 0;
  }
  // Key-off is acted on only in samples with parity 1, the same ones in which misc_step latches
  // KOFF.
  if ((c->koff & bit) && c->parity) sv->envelope_mode = STEP_RELEASE;
  if (!in_delay) envelope(c, sv, v);
}

static void v3(Dsp* d, int v) {
  v3a(d, v);
  v3b(d, v);
  v3c(d, v);
}

// The channel number is also the volume register's offset, 0 for left and 1 for right. Volumes are
// signed, so a negative one inverts the voice. Sums are clamped after each voice, which makes the
// order of the voices part of the result.
static void voice_out(Dsp* d, int v, int channel) {
  DspStepCore* c = &d->step_core;
  int vol = (int8_t)c->regs[v * 16 + channel];
  int amp = (c->voice_output * vol) >> 7;
  if (channel == 0) {
    c->main_left = clamp16(c->main_left + amp);
    if (c->eon & (1 << v)) c->echo_in_left = clamp16(c->echo_in_left + amp);
  } else {
    c->main_right = clamp16(c->main_right + amp);
    if (c->eon & (1 << v)) c->echo_in_right = clamp16(c->echo_in_right + amp);
  }
}

static void v4(Dsp* d, int v) {
  DspStepCore* c = &d->step_core;
  DspStepVoice* sv = &c->voices[v];
  uint8_t bit = (uint8_t)(1 << v);
  // Only this voice's bit is renewed here; V5 then merges it into ENDX.
  c->looped &= (uint8_t)~bit;
  // The position has passed four samples, so the oldest group is used up and is replaced. At most
  // one group is decoded per output sample.
  if (sv->interp_position >= 0x4000) {
    decode_group(d->aram, sv, c->brr_header);
    sv->brr_offset = (uint8_t)(sv->brr_offset + 2);
    // The offset runs 1, 3, 5, 7, and 9 means that the block's four groups are done. An end block
    // goes on at the address V2 fetched, other blocks at the next 9 bytes.
    if (sv->brr_offset >= 9) {
      if (c->brr_header & 1) {
        sv->brr_address = c->next_brr_address;
        c->looped |= bit;
        /* End without loop: the voice falls silent once its last block is
         * decoded. */
        if (!(c->brr_header & 2)) {
          sv->envelope_mode = STEP_RELEASE;
          sv->envelope = sv->hidden_envelope = 0;
        }
      } else {
        sv->brr_address = (uint16_t)(sv->brr_address + 9);
      }
      sv->brr_offset = 1;
    }
  }
  // The mask takes off the four samples just replaced. With a 14-bit pitch the sum reaches 0x7FFE
  // at most, so the limit below matters only for a larger pitch from a loaded state.
  int p = (sv->interp_position & 0x3FFF) + c->pitch;
  sv->interp_position = p > 0x7FFF ? 0x7FFF : p;
  voice_out(d, v, 0);
}

static void v5(Dsp* d, int v) {
  DspStepCore* c = &d->step_core;
  DspStepVoice* sv = &c->voices[v];
  uint8_t bit = (uint8_t)(1 << v);
  voice_out(d, v, 1);
  // Key-on restarts the voice even if it is playing. The delay of 5 counts down in V3c from the
  // next sample on.
  if ((c->kon & bit) && c->parity) {
    sv->kon_delay = 5;
    sv->envelope_mode = STEP_ATTACK;
    c->looped &= (uint8_t)~bit;
  }
  // ENDX bits are sticky: new ones are added to the register's, and only a key-on or a write to
  // the register removes them. V7 makes the result visible two steps later.
  c->endx_buffer = c->regs[0x7C] | c->looped;
  if (sv->kon_delay == 5) c->endx_buffer &= (uint8_t)~bit;
}

static void v6(Dsp* d, int) { d->step_core.outx_buffer = (uint8_t)(d->step_core.voice_output >> 8); }

static void v7(Dsp* d, int v) {
  DspStepCore* c = &d->step_core;
  c->regs[0x7C] = c->endx_buffer;
  c->envx_buffer = c->voices[v].envx_output;
}

static void v8(Dsp* d, int v) { d->step_core.regs[v * 16 + 9] = d->step_core.outx_buffer; }
static void v9(Dsp* d, int v) { d->step_core.regs[v * 16 + 8] = d->step_core.envx_buffer; }

/* ---- Echo sub-steps ------------------------------------------------------- */

static int fir_tap(const DspStepCore* c, int ch, int k) {
  // echo_history_index names the newest entry, so tap 0 reads the oldest of the eight and tap 7,
  // at index + 8, the newest.
  return ((int8_t)c->regs[k * 16 + 0xF] * c->echo_history[(c->echo_history_index + k + 1) & 7][ch]) >> 6;
}

static void echo_read(Dsp* d, int ch) {
  DspStepCore* c = &d->step_core;
  c->echo_history_index &= 7;
  uint16_t a = (uint16_t)(c->echo_pointer + 2 * ch);
  // Each echo sample takes four bytes, left word then right word. Halving gives the 15-bit range
  // the filter works in.
  c->echo_history[c->echo_history_index][ch] = (int16_t)((int16_t)word_at(d->aram, a) >> 1);
}

static void echo_write(Dsp* d, int ch) {
  DspStepCore* c = &d->step_core;
  if (c->echo_write_enable) {
    int v = ch ? c->echo_in_right : c->echo_in_left;
    uint16_t a = (uint16_t)(c->echo_pointer + 2 * ch);
    d->aram[a] = (uint8_t)v;
    d->aram[(uint16_t)(a + 1)] = (uint8_t)(v >> 8);
  }
  // The sum is cleared even when writing is off; otherwise it would run on into the next sample.
  if (ch) c->echo_in_right = 0;
  else c->echo_in_left = 0;
}

static void echo_step(Dsp* d, int step) {
  DspStepCore* c = &d->step_core;
  switch (step) {
    case 22:
      c->echo_history_index = (c->echo_history_index + 1) & 7;
      // The address stays fixed until the next step 22, so steps 29 and 30 write to the words that
      // steps 22 and 23 read, although step 29 has moved echo_offset on by then.
      c->echo_pointer = (uint16_t)(c->esa * 256 + c->echo_offset);
      echo_read(d, 0);
      c->echo_out_left = fir_tap(c, 0, 0) + fir_tap(c, 0, 1);
      break;
    case 23:
      echo_read(d, 1);
      c->echo_out_right = fir_tap(c, 1, 0) + fir_tap(c, 1, 1);
      for (int k = 2; k < 7; ++k) c->echo_out_left += fir_tap(c, 0, k);
      break;
    case 24:
      for (int k = 2; k < 7; ++k) c->echo_out_right += fir_tap(c, 1, k);
      break;
    case 25:
      // As in interpolate, the earlier taps wrap at 16 bits and only the last addition is clamped.
      c->echo_out_left = (int16_t)c->echo_out_left + fir_tap(c, 0, 7);
      c->echo_out_right = (int16_t)c->echo_out_right + fir_tap(c, 1, 7);
      c->echo_out_left = clamp16(c->echo_out_left) & ~1;
      c->echo_out_right = clamp16(c->echo_out_right) & ~1;
      break;
    case 26: {
      c->main_left = clamp16((c->main_left * (int8_t)c->regs[0x0C]) >> 7);
      c->main_left = clamp16(c->main_left + ((c->echo_out_left * (int8_t)c->regs[0x2C]) >> 7));
      int efb = (int8_t)c->regs[0x0D];
      // Feedback for both channels is added in this step, before step 29 writes the left word.
      c->echo_in_left = clamp16(c->echo_in_left + ((c->echo_out_left * efb) >> 7)) & ~1;
      c->echo_in_right = clamp16(c->echo_in_right + ((c->echo_out_right * efb) >> 7)) & ~1;
      break;
    }
    case 27:
      c->main_right = clamp16((c->main_right * (int8_t)c->regs[0x1C]) >> 7);
      c->main_right = clamp16(c->main_right + ((c->echo_out_right * (int8_t)c->regs[0x3C]) >> 7));
      break;
    case 28: c->echo_write_enable = !(c->regs[0x6C] & 0x20); break;
    case 29:
      // The length is taken over only at the start of the buffer, so a new EDL waits for the
      // current pass to end. EDL 1 gives 2048 bytes, or 512 samples. With EDL 0 the offset returns
      // to 0 each time and one four-byte slot is reused.
      if (c->echo_offset == 0) c->echo_length = (uint16_t)((c->regs[0x7D] & 15) * 2048);
      c->echo_offset = (uint16_t)(c->echo_offset + 4);
      if (c->echo_offset >= c->echo_length) c->echo_offset = 0;
      echo_write(d, 0);
      c->esa = c->regs[0x6D];
      // Latched again after the left write: step 28's value governs the left word, this one the
      // right.
      c->echo_write_enable = !(c->regs[0x6C] & 0x20);
      break;
    case 30: echo_write(d, 1); break;
  }
}

/* ---- The step ------------------------------------------------------------- */

static void misc_step(Dsp* d, int step) {
  DspStepCore* c = &d->step_core;
  switch (step) {
    // Voice 0 has no voice before it to be modulated by, so its bit is dropped.
    case 27: c->pmon = c->regs[0x2D] & 0xFE; break;
    case 28:
      c->non = c->regs[0x3D];
      c->eon = c->regs[0x4D];
      c->dir = c->regs[0x5D];
      break;
    case 29:
      c->parity ^= 1;
      // Removes the key-ons taken in the previous sample, so one write starts a voice once. Parity
      // alternates, so new ones are picked up every second sample.
      if (!c->parity) c->new_kon &= (uint8_t)~c->kon;
      break;
    case 30: {
      if (c->parity) {
        c->kon = c->new_kon;
        c->koff = c->regs[0x5C];
      }
      // Counts down from 30719 to 0 and round again.
      c->counter = c->counter == 0 ? 30719 : (uint16_t)(c->counter - 1);
      if (c->skip_noise_once) {
        c->skip_noise_once = 0;
      } else if (rate_fires(c, c->regs[0x6C] & 31)) {
        int n = c->noise & 0x7FFF;
        // A 15-bit shift register whose new top bit is bit 0 XOR bit 1: 0x4000 becomes 0x2000, and
        // 0x0001 becomes 0x4000.
        c->noise = (n >> 1) | (((n ^ (n >> 1)) & 1) << 14);
      }
      break;
    }
  }
}

// From voice 1 on, each voice runs three steps behind the one before. The order within a step
// matters as well: V6 of one voice must read voice_output before V3 of the next replaces it. Voice
// 0 has its V3 spread over steps 22, 25 and 30.
static void voice_steps(Dsp* d, int step) {
  switch (step) {
    case 0: v5(d, 0); v2(d, 1); break;
    case 1: v6(d, 0); v3(d, 1); break;
    case 2: v7(d, 0); v4(d, 1); v1(d, 3); break;
    case 3: v8(d, 0); v5(d, 1); v2(d, 2); break;
    case 4: v9(d, 0); v6(d, 1); v3(d, 2); break;
    case 5: v7(d, 1); v4(d, 2); v1(d, 4); break;
    case 6: v8(d, 1); v5(d, 2); v2(d, 3); break;
    case 7: v9(d, 1); v6(d, 2); v3(d, 3); break;
    case 8: v7(d, 2); v4(d, 3); v1(d, 5); break;
    case 9: v8(d, 2); v5(d, 3); v2(d, 4); break;
    case 10: v9(d, 2); v6(d, 3); v3(d, 4); break;
    case 11: v7(d, 3); v4(d, 4); v1(d, 6); break;
    case 12: v8(d, 3); v5(d, 4); v2(d, 5); break;
    case 13: v9(d, 3); v6(d, 4); v3(d, 5); break;
    case 14: v7(d, 4); v4(d, 5); v1(d, 7); break;
    case 15: v8(d, 4); v5(d, 5); v2(d, 6); break;
    case 16: v9(d, 4); v6(d, 5); v3(d, 6); break;
    case 17: v1(d, 0); v7(d, 5); v4(d, 6); break;
    case 18: v8(d, 5); v5(d, 6); v2(d, 7); break;
    case 19: v9(d, 5); v6(d, 6); v3(d, 7); break;
    case 20: v1(d, 1); v7(d, 6); v4(d, 7); break;
    case 21: v8(d, 6); v5(d, 7); v2(d, 0); break;
    case 22: v3a(d, 0); v9(d, 6); v6(d, 7); break;
    case 23: v7(d, 7); break;
    case 24: v8(d, 7); break;
    case 25: v3b(d, 0); v9(d, 7); break;
    case 30: v3c(d, 0); break;
    case 31: v4(d, 0); v1(d, 2); break;
    default: break;
  }
}

void dsp_step(Dsp* d) {
  DspStepCore* c = &d->step_core;
  dsp_note_fallback(d);
  dsp_counters.reference_clocks++;
  int step = c->step & 31;
  c->step = (uint8_t)((step + 1) & 31);
  // Must come before the voices: step 30 latches KOFF and moves the counter, and V3c of voice 0
  // uses both in that same step.
  misc_step(d, step);
  voice_steps(d, step);
  if (c->skip_echo_until_30) {
    if (step == 30) c->skip_echo_until_30 = 0;
  } else if (step >= 22 && step <= 30) {
    echo_step(d, step);
  }
  // By now the echo step has applied the right master volume, the left having been done in step
  // 26. Clearing the sums here leaves them ready for voice 0, which adds first in step 31.
  if (step == 27) {
    int left = c->main_left, right = c->main_right;
    if (c->regs[0x6C] & 0x40) left = right = 0;
    // A speculative run stores no frame but still counts the sample.
    if (!d->speculative) dsp_ring_push(d, left, right);
    d->miss.samples++;
    c->main_left = c->main_right = 0;
  }
}

/* ---- Hand-over ------------------------------------------------------------ */

static uint8_t mode_from_native(uint8_t mode) {
  switch (mode) {
    case DSP_ENV_ATTACK: return STEP_ATTACK;
    case DSP_ENV_DECAY: return STEP_DECAY;
    case DSP_ENV_SUSTAIN: return STEP_SUSTAIN;
    default: return STEP_RELEASE;
  }
}

/* Decodes the next group of a voice in its key-on delay into the ring. */
static void handover_decode(Dsp* d, DspStepVoice* sv) {
  decode_group(d->aram, sv, d->aram[sv->brr_address]);
  sv->brr_offset = (uint8_t)(sv->brr_offset + 2);
}

static void handover_voice(Dsp* d, int v) {
  DspStepCore* c = &d->step_core;
  DspStepVoice* sv = &c->voices[v];
  DspVoice* nv = &d->voices[v];
  uint8_t bit = (uint8_t)(1 << v);
  sv->envelope = sv->hidden_envelope = nv->envelope_level;
  sv->envx_output = (uint8_t)(nv->envelope_level >> 4);
  sv->envelope_mode = mode_from_native(nv->envelope_mode);
  if (nv->kon_pending) c->new_kon |= bit;
  sv->kon_delay = d->kon_delay[v];

  if (sv->kon_delay) {
    sv->brr_address = nv->brr_address;
    sv->brr_offset = 1;
    sv->ring_position = 0;
    // Catches up on the groups that delays 4, 3 and 2 decode: with 3 left one is done, with 1 left
    // all three.
    if (sv->kon_delay <= 3)
      for (int g = 0; g < 4 - sv->kon_delay; ++g) handover_decode(d, sv);
    return;
  }
  if (!(d->miss.block_loaded & bit)) {
    sv->brr_address = nv->brr_address;
    sv->brr_offset = 1;
    // No block is decoded yet, so the position is set to make the next V4 decode a group.
    sv->interp_position = 0x4000;
    return;
  }

  /* A playing voice: the ring takes 12 buffered samples around the
   * position so that its 4-tap window reads what the native one would next
   * (the native mixer steps the position before it interpolates, the step
   * core after). Samples past the current block come from decoding the
   * next block's first groups; the decoder then continues after the ring. */
  uint16_t block = (uint16_t)(nv->brr_address - 9);
  uint16_t next = nv->brr_address;
  // At an end block the following data comes from the directory's loop word, not from the next 9
  // bytes.
  if (nv->header_flags & 1) next = word_at(d->aram, (uint16_t)(d->g.table_base + 4 * nv->srcn + 2));
  int16_t ext[3 + 32];  /* samples[0..18], then the next block's 16 */
  memcpy(ext, nv->samples, sizeof nv->samples);
  {
    int16_t following[19] = {0};
    following[1] = nv->samples[17];
    following[2] = nv->samples[18];
    uint8_t bytes[9];
    for (int i = 0; i < 9; ++i) bytes[i] = d->aram[(uint16_t)(next + i)];
    dsp_brr_decode(following, bytes, 0);
    memcpy(ext + 19, following + 3, 16 * sizeof(int16_t));
  }
  uint32_t position = (uint32_t)nv->pitch_counter + nv->pitch;
  int idx = (int)(position >> 12);  /* 0..19 */
  // Index 5 gives 3, so the window starts at ring slot 2. Index 19 would give 19 but is held at
  // 15, which leaves a distance of 4, position 0x4000, and so a group due at once.
  int first = ((idx + 1) & ~3) - 1; /* the ring's oldest entry: -1, 3, 7, 11 or 15 */
  if (first > 15) first = 15;
  // Entry -1 does not exist and is filled with ext[0]. It occurs only for idx 0 to 2, where the
  // window starts at slot 1 or later and never reads it.
  for (int i = 0; i < 12; ++i) sv->ring[i] = ext[first + i < 0 ? 0 : first + i];
  sv->ring_position = 0;
  int after = first + 12; /* index in ext of the sample the decoder gives next */
  if (after <= 18) {
    sv->brr_address = block;
    // With first = 3 the decoder resumes at sample 15, group 3 of the block, at offset 7. With
    // first = 7 it resumes at 19, the next block's offset 1.
    sv->brr_offset = (uint8_t)(1 + 2 * ((after - 3) / 4));
  } else {
    sv->brr_address = next;
    sv->brr_offset = (uint8_t)(1 + 2 * ((after - 19) / 4));
  }
  sv->interp_position = ((idx - first) << 12) | (int)(position & 0xFFF);
  if (nv->header_flags == 1 && next != nv->brr_address) {
    sv->envelope_mode = STEP_RELEASE;
    sv->envelope = sv->hidden_envelope = 0;
  }
}

void dsp_step_core_handover(Dsp* d) {
  DspStepCore* c = &d->step_core;
  const DspNativeGlobals* g = &d->g;
  memset(c, 0, sizeof *c);
  memcpy(c->regs, d->registers, sizeof c->regs);
  // Step 27 has just put out a frame and cleared the sums, so the zeroed accumulators are right
  // for a start here.
  c->step = 28;
  c->counter = (uint16_t)d->global_counter;
  c->noise = g->noise & 0x7FFF;
  c->parity = g->poll_parity;
  c->dir = d->registers[0x5D];
  c->non = d->registers[0x3D];
  c->pmon = d->registers[0x2D] & 0xFE;
  c->eon = d->registers[0x4D];
  c->koff = d->registers[0x5C];
  /* Echo: the native index names the slot written next, the step core's
   * the one written last. */
  for (int i = 0; i < 8; ++i) {
    c->echo_history[i][0] = g->fir_left[i];
    c->echo_history[i][1] = g->fir_right[i];
  }
  c->echo_history_index = (uint8_t)((g->fir_index - 1) & 7);
  c->echo_offset = (uint16_t)(g->echo_position * 4);
  // The native length counts samples and this one bytes. Length 0 keeps the offset at 0, as in
  // echo step 29.
  c->echo_length = g->echo_length <= 1 ? 0 : (uint16_t)(g->echo_length * 4);
  if (c->echo_offset >= c->echo_length) c->echo_offset = 0;
  c->esa = (uint8_t)(g->echo_base >> 8);
  c->echo_write_enable = g->echo_write_enable;
  for (int v = 0; v < 8; ++v) handover_voice(d, v);
  /* Step 28 lies between voice 0's first sub-steps (V1, V2, V3a, V3b) and
   * its V3c: give it the latches those would have left, and V1 of voice 1
   * its SRCN. */
  const DspStepVoice* v0 = &c->voices[0];
  c->pitch = d->registers[0x02] | (d->registers[0x03] & 0x3F) << 8;
  c->adsr1 = d->registers[0x05];
  // Needs voice 0's kon_delay, so it must follow the handover_voice loop. It chooses start or loop
  // word as V2 does.
  uint16_t entry = (uint16_t)(c->dir * 256 + d->registers[0x04] * 4 + (v0->kon_delay ? 0 : 2));
  c->next_brr_address = word_at(d->aram, entry);
  c->brr_header = d->aram[v0->brr_address];
  c->brr_byte = d->aram[(uint16_t)(v0->brr_address + v0->brr_offset)];
  c->srcn = d->registers[0x14];
  c->skip_noise_once = 1;
  // echo_pointer is still 0 here and is set only in step 22, so the remaining echo steps of this
  // sample are left out.
  c->skip_echo_until_30 = 1;
}

/* ---- Loaded states ------------------------------------------------------- */

static int32_t clamp_range(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

/* A state read from a file may hold any bytes; the step core's wide fields
 * are brought into the ranges its arithmetic assumes (the validating stream
 * checks only the indexes). Values a real run produces are left as they are. */
void dsp_step_core_after_load(Dsp* d) {
  DspStepCore* c = &d->step_core;
  c->step &= 31;
  c->echo_history_index &= 7;
  c->noise &= 0x7FFF;
  c->pitch &= 0x7FFF;
  c->counter = (uint16_t)(c->counter % 30720);
  c->voice_output = clamp_range(c->voice_output, -32768, 32767);
  c->main_left = clamp_range(c->main_left, -32768, 32767);
  c->main_right = clamp_range(c->main_right, -32768, 32767);
  c->echo_out_left = clamp_range(c->echo_out_left, -32768, 32767);
  c->echo_out_right = clamp_range(c->echo_out_right, -32768, 32767);
  c->echo_in_left = clamp_range(c->echo_in_left, -32768, 32767);
  c->echo_in_right = clamp_range(c->echo_in_right, -32768, 32767);
  for (int v = 0; v < 8; ++v) {
    DspStepVoice* sv = &c->voices[v];
    sv->envelope = clamp_range(sv->envelope, 0, 2047);
    sv->hidden_envelope = clamp_range(sv->hidden_envelope, 0, 2047);
    sv->interp_position &= 0x7FFF;
    // Rounds down to a group start, as decode_group needs: 7 becomes 4, and 14 becomes 2 and then
    // 0.
    sv->ring_position = (uint8_t)(sv->ring_position % 12 / 4 * 4);
  }
}

/* ---- Fallback report ------------------------------------------------------ */

static bool same_record(const DspMissRecord* a, const DspMissRecord* b) {
  DspMissRecord x = *a, y = *b;
  // Records that differ only in their frame count as equal; the originals are untouched.
  x.frame = y.frame = 0;
  return memcmp(&x, &y, sizeof x) == 0;
}

void dsp_note_fallback(Dsp* d) {
  // Called on each step, but reports once as long as fallback_reported stays set. A coverage_miss
  // outside 1 to 127 leaves the flag clear, so a later step can still report.
  if (d->speculative || d->fallback_reported) return;
  if (d->miss.coverage_miss < 1 || d->miss.coverage_miss > 127) return;
  d->fallback_reported = 1;
  dsp_counters.transitions++;
  if (dsp_services.note_fallback) dsp_services.note_fallback("dsp.native_coverage_miss");
  DspMissRecord r = d->miss.current;
  // A miss that matches the last hand-over takes its frame number; others get -1.
  r.frame = same_record(&d->miss.current, &d->last_handover) ? d->last_handover.frame : -1;
  dsp_note_record(DSP_RECORD_MISS, &r);
}
