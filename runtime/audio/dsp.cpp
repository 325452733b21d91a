/* The S-DSP: register file, native mixer, output ring, state, records and
 * the exit report. The step core lives in dsp_step.cpp. */
#include "runtime/audio/dsp.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <emmintrin.h>

#include "runtime/audio/dsp_internal.h"
#include "runtime/audio/dsp_tables.h"
#include "runtime/audio/shadow_mixer.h"

static_assert(sizeof(DspStepCore) == DSP_STEP_CORE_STATE_SIZE, "step-core block size");
static_assert(offsetof(DspStepCore, step) == 128 && offsetof(DspStepCore, counter) == 130 &&
                  offsetof(DspStepCore, noise) == 132 && offsetof(DspStepCore, outx_buffer) == 136 &&
                  offsetof(DspStepCore, voice_output) == 140 && offsetof(DspStepCore, pitch) == 152 &&
                  offsetof(DspStepCore, dir_address) == 156 && offsetof(DspStepCore, dir) == 160 &&
                  offsetof(DspStepCore, kon) == 164 && offsetof(DspStepCore, srcn) == 168 &&
                  offsetof(DspStepCore, adsr1) == 172 && offsetof(DspStepCore, echo_out_left) == 176 &&
                  offsetof(DspStepCore, echo_history) == 192 && offsetof(DspStepCore, echo_pointer) == 224 &&
                  offsetof(DspStepCore, echo_history_index) == 230 &&
                  offsetof(DspStepCore, skip_echo_until_30) == 234 && offsetof(DspStepCore, voices) == 236 &&
                  offsetof(DspStepCore, voices[0].ring_position) == 255,
              "step-core block offsets");
static_assert(sizeof(DspMissBlock) == DSP_MISS_BLOCK_SIZE, "miss block size");
static_assert(sizeof(Dsp) - offsetof(Dsp, registers) == DSP_MAIN_BLOCK_SIZE, "main block size");

DspServices dsp_services = {nullptr, nullptr, nullptr, nullptr, nullptr};

/* ---- Knobs ---------------------------------------------------------------- */

static int knob_int(const char* name, int fallback) {
  const char* v = getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  long x = strtol(v, &end, 10);
  if (end == v) return fallback;
  if (x < -1000000) x = -1000000;
  if (x > 1000000) x = 1000000;
  return (int)x;
}

const DspKnobs* dsp_knobs(void) {
  static const DspKnobs k = [] {
    DspKnobs r;
    int delay = knob_int("QUILLON_DSP_KON_DELAY", 5);
    r.kon_delay = (uint8_t)(delay < 0 ? 0 : delay > 255 ? 255 : delay);
    r.endx_at = knob_int("QUILLON_DSP_ENDX_AT", 4);
    const char* g = getenv("QUILLON_DSP_GLOBAL_COUNTER");
    r.global_counter = !(g && g[0] == '0');
    return r;
  }();
  return &k;
}

/* ---- Process-wide counters and records ------------------------------------ */

DspCounters dsp_counters;

static void hex9(char* out, const uint8_t* b) {
  static const char digits[] = "0123456789abcdef";
  for (int i = 0; i < 9; ++i) {
    out[2 * i] = digits[b[i] >> 4];
    out[2 * i + 1] = digits[b[i] & 15];
  }
  out[18] = 0;
}

static void record_json(FILE* f, const DspMissRecord* r) {
  char oldb[19], newb[19];
  hex9(oldb, r->old_bytes);
  hex9(newb, r->new_bytes);
  fprintf(f,
          "{\"sample_index\":%llu,\"frame\":%d,\"voice\":%u,\"block\":%u,\"groups_read\":%u,\"mode\":%u,"
          "\"envelope\":%u,\"flags_before\":%u,\"flags_after\":%u,\"old_bytes\":\"%s\",\"new_bytes\":\"%s\"}",
          (unsigned long long)r->sample_index, r->frame, r->voice, r->block_address, r->groups_read,
          r->envelope_mode, r->envelope_level, r->flags_before, r->flags_after, oldb, newb);
}

void dsp_note_record(int kind, const DspMissRecord* r) {
  DspRecordList* list = kind == DSP_RECORD_LIVE ? &dsp_counters.live : &dsp_counters.misses;
  if (list->count < 16) {
    list->records[list->count] = *r;
    fprintf(stderr, "[dsp] %s ", kind == DSP_RECORD_LIVE ? "live BRR refresh" : "coverage miss");
    record_json(stderr, r);
    fputc('\n', stderr);
  }
  list->count++;
}

uint64_t dsp_reference_clocks(void) { return dsp_counters.reference_clocks; }

void audio_services_report(FILE* f) {
  const DspCounters* c = &dsp_counters;
  fprintf(f,
          "{\"quillon_audio_services\":{\"provider\":\"%s\",\"sample_calls\":%llu,\"reference_clocks\":%llu,"
          "\"transitions\":%llu,\"fallbacks\":{\"native_coverage_miss\":%llu},\"silent_brr_refreshes\":%llu,"
          "\"live_brr_refreshes\":%llu,\"live_brr_records\":[",
          DSP_PROVIDER_NAME, (unsigned long long)c->sample_calls, (unsigned long long)c->reference_clocks,
          (unsigned long long)c->transitions, (unsigned long long)c->transitions,
          (unsigned long long)c->silent_refreshes, (unsigned long long)c->live_refreshes);
  uint32_t n = c->live.count < 16 ? c->live.count : 16;
  for (uint32_t i = 0; i < n; ++i) {
    if (i) fputc(',', f);
    record_json(f, &c->live.records[i]);
  }
  fputs("],\"miss_records\":[", f);
  n = c->misses.count < 16 ? c->misses.count : 16;
  for (uint32_t i = 0; i < n; ++i) {
    if (i) fputc(',', f);
    record_json(f, &c->misses.records[i]);
  }
  fputs("]}}\n", f);
}

static bool provider_checked = false;

void dsp_provider_check(void) {
  if (provider_checked) return;
  provider_checked = true;
  const char* v = getenv("QUILLON_DSP_PER_CLOCK");
  if (v && *v) {
    fputs("[dsp] QUILLON_DSP_PER_CLOCK is retired; select the named hle or lle build\n", stderr);
    exit(2);
  }
  fprintf(stderr, "[dsp] provider=%s\n", DSP_PROVIDER_NAME);
}

/* ---- Helpers -------------------------------------------------------------- */

static inline int clamp16(int v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

static inline uint16_t aram_word(const uint8_t* aram, uint16_t a) {
  return (uint16_t)(aram[a] | aram[(uint16_t)(a + 1)] << 8);
}

static void mix_cache_voice(Dsp* d, int v);
static void mix_cache_rebuild(Dsp* d);
static void echo_cache_rebuild(Dsp* d);

/* The voices with pitch modulation (1-7: voice 0 has none to take) and
 * those on noise. */
static void voice_mask_rebuild(Dsp* d) {
  uint8_t pmon = 0, non = 0;
  for (int v = 0; v < 8; ++v) {
    if (v > 0 && d->voices[v].pmon) pmon |= (uint8_t)(1 << v);
    if (d->voices[v].non) non |= (uint8_t)(1 << v);
  }
  d->pmon_voices = pmon;
  d->non_voices = non;
}

static inline uint16_t rate(uint8_t index) { return dsp_rate_period[index & 31]; }

/* The switches, copied when the first Dsp is made: the mixer reads them on
 * every sample. */
static DspKnobs g_knobs;

/* ADSR1, ADSR2 or GAIN (r = 5, 6, 7) into the voice's envelope fields. */
static void decode_envelope_register(DspVoice* voice, unsigned r, uint8_t value) {
  switch (r) {
    case 0x5:
      voice->attack_period = rate((uint8_t)(2 * (value & 15) + 1));
      voice->decay_period = rate((uint8_t)(2 * ((value >> 4) & 7) + 16));
      voice->use_gain = !(value & 0x80);
      break;
    case 0x6:
      voice->sustain_period = rate(value & 31);
      voice->sustain_level = (uint16_t)(((value >> 5) + 1) * 256);
      break;
    case 0x7:
      voice->direct_gain = !(value & 0x80);
      if (value & 0x80) {
        voice->gain_shape = (value >> 5) & 3;
        voice->gain_period = rate(value & 31);
      } else {
        voice->direct_gain_level = (uint16_t)((value & 127) * 16);
      }
      break;
    default: break;
  }
}

/* The interpolation table regrouped by phase: the four weights of phase i
 * (G[255 - i], G[511 - i], G[256 + i], G[i]) side by side. */
static int16_t gauss_by_phase[256][4];
static bool gauss_ready = false;

static void build_gauss_by_phase() {
  const int16_t* G = dsp_gauss_table();
  for (int i = 0; i < 256; ++i) {
    gauss_by_phase[i][0] = G[255 - i];
    gauss_by_phase[i][1] = G[511 - i];
    gauss_by_phase[i][2] = G[256 + i];
    gauss_by_phase[i][3] = G[i];
  }
  gauss_ready = true;
}

/* ---- Lifecycle ------------------------------------------------------------ */

Dsp* dsp_create(uint8_t* aram) {
  Dsp* d = (Dsp*)calloc(1, sizeof(Dsp));
  if (!d) return nullptr;
  if (!gauss_ready) build_gauss_by_phase();
  g_knobs = *dsp_knobs();
  d->aram = aram;
  d->shadow = shadow_create(); /* null unless switched on */
  dsp_reset(d);
  return d;
}

void dsp_free(Dsp* d) {
  if (!d) return;
  shadow_free(d->shadow);
  free(d);
}

void dsp_reset(Dsp* d) {
  d->speculative = 0;
  d->fallback_reported = 0;
  memset(d->registers, 0, sizeof d->registers);
  d->registers[0x7C] = 0xFF;
  memset(d->voices, 0, sizeof d->voices);
  /* The voices' envelope fields say what the zeroed registers mean: GAIN
   * mode with a direct level of 0, ADSR rates and sustain level of 0. */
  for (int v = 0; v < 8; ++v)
    for (unsigned r = 0x5; r <= 0x7; ++r) decode_envelope_register(&d->voices[v], r, d->registers[v * 16 + r]);
  DspNativeGlobals* g = &d->g;
  memset(g, 0, sizeof *g);
  g->mute = 1;
  g->soft_reset = 1;
  g->noise = 0x4000;
  g->echo_write_enable = 0;
  g->echo_length = 1;
  g->echo_countdown = 1;
  d->ring_write = d->ring_read = 0;
  memset(d->kon_delay, 0, sizeof d->kon_delay);
  d->global_counter = 0;
  memset(d->endx_pending, 0, sizeof d->endx_pending);
  memset(&d->miss, 0, sizeof d->miss);
  mix_cache_rebuild(d);
  echo_cache_rebuild(d);
  voice_mask_rebuild(d);
  dsp_step_core_reset(d);
}

bool dsp_step_core_active(Dsp* d) {
  if (__builtin_expect(!provider_checked, 0)) dsp_provider_check();
  return (uint8_t)(d->miss.coverage_miss - 1) < 127; /* 1..127 */
}

/* ---- Registers ------------------------------------------------------------ */

void dsp_write(Dsp* d, uint8_t reg, uint8_t value) {
  if (dsp_services.stats_dsp_write) dsp_services.stats_dsp_write(reg, value);
  if (reg >= 0x80) return;
  DspNativeGlobals* g = &d->g;
  int v = reg >> 4;
  DspVoice* voice = &d->voices[v];
  switch (reg & 15) {
    case 0x0:
      voice->voll = (int8_t)value;
      mix_cache_voice(d, v);
      break;
    case 0x1:
      voice->volr = (int8_t)value;
      mix_cache_voice(d, v);
      break;
    case 0x2: voice->pitch = (uint16_t)((voice->pitch & 0x3F00) | value); break;
    case 0x3: voice->pitch = (uint16_t)(((value & 0x3F) << 8) | (voice->pitch & 0xFF)); break;
    case 0x4: voice->srcn = value; break;
    case 0x5:
    case 0x6:
    case 0x7: decode_envelope_register(voice, reg & 15, value); break;
    case 0xF:
      g->fir[v] = (int8_t)value;
      echo_cache_rebuild(d);
      break;
    case 0xC:
      switch (v) {
        case 0:
          g->mvoll = (int8_t)value;
          echo_cache_rebuild(d);
          break;
        case 1:
          g->mvolr = (int8_t)value;
          echo_cache_rebuild(d);
          break;
        case 2:
          g->evoll = (int8_t)value;
          echo_cache_rebuild(d);
          break;
        case 3:
          g->evolr = (int8_t)value;
          echo_cache_rebuild(d);
          break;
        case 4:
          for (int i = 0; i < 8; ++i) d->voices[i].kon_pending = (value >> i) & 1;
          break;
        case 5:
          for (int i = 0; i < 8; ++i) d->voices[i].koff = (value >> i) & 1;
          break;
        case 6:
          g->soft_reset = (value >> 7) & 1;
          g->mute = (value >> 6) & 1;
          g->echo_write_enable = !(value & 0x20);
          g->noise_period = rate(value & 31);
          break;
        case 7: value = 0; break; /* ENDX: any write clears it */
      }
      break;
    case 0xD:
      switch (v) {
        case 0:
          g->efb = (int8_t)value;
          echo_cache_rebuild(d);
          break;
        case 2:
          for (int i = 0; i < 8; ++i) d->voices[i].pmon = (value >> i) & 1;
          voice_mask_rebuild(d);
          break;
        case 3:
          for (int i = 0; i < 8; ++i) d->voices[i].non = (value >> i) & 1;
          voice_mask_rebuild(d);
          break;
        case 4:
          for (int i = 0; i < 8; ++i) d->voices[i].eon = (value >> i) & 1;
          mix_cache_rebuild(d);
          break;
        case 5: g->table_base = (uint16_t)(value << 8); break;
        case 6: g->echo_base = (uint16_t)(value << 8); break;
        case 7: g->echo_length = (value & 15) ? (uint16_t)((value & 15) * 512) : 1; break;
      }
      break;
    default: break;
  }
  d->registers[reg] = value;
  if (dsp_step_core_active(d)) dsp_step_core_write(d, reg, value);
}

uint8_t dsp_read(Dsp* d, uint8_t reg) {
  reg &= 0x7F;
  /* While the step core runs, its copy is the one that tracks ENVX, OUTX
   * and ENDX. */
  if (dsp_step_core_active(d)) return d->step_core.regs[reg];
  return d->registers[reg];
}

/* ---- BRR ------------------------------------------------------------------ */

/* Decodes the 4-sample groups from `first_group` to 3 of the block whose
 * 9 bytes are `block` into samples[3 + 4 g ...]. The two previous samples of
 * each sample are its filter history; the first group's are the last two of
 * the previous block (samples[1], samples[2]). Shifts and filters as in the
 * public BRR description (nocash fullsnes, "SNES APU DSP BRR Samples"). */
template <int Filter>
static inline int brr_filter(int s, int old, int older) {
  if (Filter == 1) s += old + ((-old) >> 4);
  if (Filter == 2) s += 2 * old + ((-3 * old) >> 5) - older + (older >> 4);
  if (Filter == 3) s += 2 * old + ((-13 * old) >> 6) - older + ((3 * older) >> 4);
  s = clamp16(s);
  return (int16_t)(s * 2) >> 1; /* 15-bit wrap */
}

/* The 16 nibbles of a block's data bytes, sign-extended and scaled by the
 * range: (n << shift) >> 1 for shifts 0-12; shifts 13-15 give -2048 for a
 * negative nibble and 0 otherwise. */
static inline void brr_scaled(const uint8_t* block, int shift, int16_t out[16]) {
  const __m128i bytes = _mm_loadl_epi64((const __m128i*)(block + 1));
  const __m128i x = _mm_unpacklo_epi8(_mm_setzero_si128(), bytes); /* byte << 8 */
  const __m128i hi = _mm_srai_epi16(x, 12);
  const __m128i lo = _mm_srai_epi16(_mm_slli_epi16(x, 4), 12);
  __m128i n0 = _mm_unpacklo_epi16(hi, lo); /* the high nibble comes first */
  __m128i n1 = _mm_unpackhi_epi16(hi, lo);
  if (shift <= 12) {
    const __m128i c = _mm_cvtsi32_si128(shift);
    n0 = _mm_srai_epi16(_mm_sll_epi16(n0, c), 1);
    n1 = _mm_srai_epi16(_mm_sll_epi16(n1, c), 1);
  } else {
    const __m128i m = _mm_set1_epi16(-2048);
    n0 = _mm_and_si128(_mm_srai_epi16(n0, 15), m);
    n1 = _mm_and_si128(_mm_srai_epi16(n1, 15), m);
  }
  _mm_storeu_si128((__m128i*)out, n0);
  _mm_storeu_si128((__m128i*)(out + 8), n1);
}

template <int Filter>
static void brr_decode_filtered(int16_t* samples, const int16_t* scaled, int first) {
  if (Filter == 0) {
    /* Scaled nibbles are within 15 bits: nothing to clamp or wrap. */
    memcpy(samples + 3 + first, scaled + first, (size_t)(16 - first) * sizeof *samples);
    return;
  }
  int old = samples[3 + first - 1];
  int older = samples[3 + first - 2];
  for (int i = first; i < 16; ++i) {
    const int x = brr_filter<Filter>(scaled[i], old, older);
    samples[3 + i] = (int16_t)x;
    older = old;
    old = x;
  }
}

void dsp_brr_decode(int16_t* samples, const uint8_t* block, int first_group) {
  alignas(16) int16_t scaled[16];
  brr_scaled(block, block[0] >> 4, scaled);
  const int first = first_group * 4;
  switch ((block[0] >> 2) & 3) {
    case 0: brr_decode_filtered<0>(samples, scaled, first); break;
    case 1: brr_decode_filtered<1>(samples, scaled, first); break;
    case 2: brr_decode_filtered<2>(samples, scaled, first); break;
    case 3: brr_decode_filtered<3>(samples, scaled, first); break;
  }
}

static void copy_block(const uint8_t* aram, uint16_t address, uint8_t* out) {
  if (address <= 0xFFF7) {
    memcpy(out, aram + address, 9);
    return;
  }
  for (int i = 0; i < 9; ++i) out[i] = aram[(uint16_t)(address + i)];
}

/* Step f of a sample: moves to the voice's next block and decodes it. */
static void load_block(Dsp* d, int v) {
  DspVoice* voice = &d->voices[v];
  const DspKnobs* k = &g_knobs;
  voice->samples[0] = voice->samples[16];
  voice->samples[1] = voice->samples[17];
  voice->samples[2] = voice->samples[18];
  if (voice->header_flags & 1) {
    voice->brr_address = aram_word(d->aram, (uint16_t)(d->g.table_base + 4 * voice->srcn + 2));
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
  if ((snap[0] & 1) && k->endx_at >= 0) d->endx_pending[v] = 1;
  dsp_brr_decode(voice->samples, snap, 0);
  voice->filter_history[0] = voice->samples[18];
  voice->filter_history[1] = voice->samples[17];
  voice->brr_address = (uint16_t)(voice->brr_address + 9);
}

static void fill_record(Dsp* d, int v, DspMissRecord* r) {
  DspVoice* voice = &d->voices[v];
  memset(r, 0, sizeof *r);
  r->sample_index = d->miss.samples;
  r->block_address = (uint16_t)(voice->brr_address - 9);
  r->envelope_level = voice->envelope_level;
  r->voice = (uint8_t)v;
  r->envelope_mode = voice->envelope_mode;
  r->flags_before = voice->header_flags;
  r->flags_after = voice->header_flags;
  memcpy(r->old_bytes, d->miss.block_snapshot[v], 9);
  copy_block(d->aram, r->block_address, r->new_bytes);
  r->frame = dsp_services.frame_number ? dsp_services.frame_number() : 0;
}

/* Step c: the game rewrote bytes of the block the voice is playing. */
static void __attribute__((noinline)) live_refresh(Dsp* d, int v) {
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
    if (groups < 4) {
      dsp_brr_decode(voice->samples, r.new_bytes, groups);
      uint8_t old_flags = voice->header_flags;
      voice->header_flags = r.new_bytes[0] & 3;
      r.flags_after = voice->header_flags;
      if (g_knobs.endx_at >= 0 && ((old_flags ^ voice->header_flags) & 1))
        d->endx_pending[v] = voice->header_flags & 1;
    }
    if (!d->speculative) {
      dsp_counters.live_refreshes++;
      dsp_note_record(DSP_RECORD_LIVE, &r);
    }
  } else if (!d->speculative) {
    dsp_counters.silent_refreshes++;
  }
  memcpy(snap, r.new_bytes, 9);
}

/* ---- Rate timing ---------------------------------------------------------- */

/* Every period is 2^k, 3 x 2^k or 5 x 2^k: the test splits into a mask and
 * a division by a constant. */
static inline bool period_fires(const Dsp* d, uint16_t period) {
  if (period == 0) return false;
  int k = __builtin_ctz(period);
  uint32_t m = period >> k;
  uint32_t x = d->global_counter + dsp_period_offset(period);
  if (x & ((1u << k) - 1)) return false;
  x >>= k;
  return m == 1 || (m == 3 ? x % 3 == 0 : x % 5 == 0);
}

/* ---- Echo ----------------------------------------------------------------- */

/* Lane masks: lane i all ones. */
alignas(16) static const uint16_t k_lane_mask[8][8] = {
    {0xFFFF, 0, 0, 0, 0, 0, 0, 0}, {0, 0xFFFF, 0, 0, 0, 0, 0, 0}, {0, 0, 0xFFFF, 0, 0, 0, 0, 0},
    {0, 0, 0, 0xFFFF, 0, 0, 0, 0}, {0, 0, 0, 0, 0xFFFF, 0, 0, 0}, {0, 0, 0, 0, 0, 0xFFFF, 0, 0},
    {0, 0, 0, 0, 0, 0, 0xFFFF, 0}, {0, 0, 0, 0, 0, 0, 0, 0xFFFF},
};

static void echo_cache_rebuild(Dsp* d) {
  for (int start = 0; start < 8; ++start)
    for (int j = 0; j < 8; ++j) d->fir_rotated[start][j] = d->g.fir[(j - start) & 7];
  int16_t* v = d->output_volume;
  v[0] = d->g.evoll;
  v[1] = d->g.evolr;
  v[2] = d->g.efb;
  v[3] = d->g.efb;
  v[4] = d->g.mvoll;
  v[5] = d->g.mvolr;
  v[6] = v[7] = 128;
}

/* The 8-tap filter of both channels over histories hl and hr (slot idx
 * holding the newest samples), taps rotated to the slots: each product is
 * shifted down by 6, taps 0-6 are summed with 16-bit wrap-around, then the
 * newest sample's tap (`last_l`, `last_r`) is added; the results, clamped
 * with bit 0 clear, are 16-bit lanes 0 (left) and 1 (right), repeated in
 * lanes 2 and 3. */
static inline __m128i fir_both(__m128i taps, __m128i hl, __m128i hr, int last_l, int last_r) {
  const __m128i ll = _mm_mullo_epi16(taps, hl), lh = _mm_mulhi_epi16(taps, hl);
  const __m128i rl = _mm_mullo_epi16(taps, hr), rh = _mm_mulhi_epi16(taps, hr);
  const __m128i sl = _mm_add_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(ll, lh), 6),
                                   _mm_srai_epi32(_mm_unpackhi_epi16(ll, lh), 6));
  const __m128i sr = _mm_add_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(rl, rh), 6),
                                   _mm_srai_epi32(_mm_unpackhi_epi16(rl, rh), 6));
  /* [l0 + l2, l1 + l3, r0 + r2, r1 + r3], then the pairs: totals in lanes 0 and 2. */
  const __m128i x = _mm_add_epi32(_mm_unpacklo_epi64(sl, sr), _mm_unpackhi_epi64(sl, sr));
  const __m128i total = _mm_add_epi32(x, _mm_srli_epi64(x, 32));
  const __m128i last = _mm_unpacklo_epi64(_mm_cvtsi32_si128(last_l), _mm_cvtsi32_si128(last_r));
  const __m128i first7 = _mm_sub_epi32(total, last);
  const __m128i sum = _mm_add_epi32(_mm_srai_epi32(_mm_slli_epi32(first7, 16), 16), last);
  const __m128i clamped = _mm_and_si128(_mm_packs_epi32(sum, sum), _mm_set1_epi16((short)0xFFFE));
  return _mm_shufflelo_epi16(clamped, _MM_SHUFFLE(2, 0, 2, 0));
}

/* The voices' mix [left, right, echo left, echo right] with the main
 * volumes applied to the first two (shifted down by 7 and clamped); the
 * echo lanes pass unchanged (x 128 >> 7). */
static inline __m128i main_volume(const Dsp* d, __m128i mix) {
  const __m128i m = _mm_packs_epi32(mix, mix); /* exact: the mix is clamped to 16 bits */
  const __m128i vol = _mm_loadl_epi64((const __m128i*)&d->output_volume[4]);
  const __m128i p = _mm_srai_epi32(_mm_unpacklo_epi16(_mm_mullo_epi16(m, vol), _mm_mulhi_epi16(m, vol)), 7);
  const __m128i c = _mm_packs_epi32(p, p);
  return _mm_srai_epi32(_mm_unpacklo_epi16(c, c), 16);
}

/* The echo unit for one sample on `in` = [left, right, echo left, echo
 * right]; returns the output frame (left in the low 16 bits). */
static uint32_t native_echo(Dsp* d, __m128i in) {
  DspNativeGlobals* g = &d->g;
  uint8_t* aram = d->aram;
  uint16_t a = (uint16_t)(g->echo_base + 4 * g->echo_position);
  g->fir_index &= 7; /* a loaded state may hold any byte */
  const int idx = g->fir_index;
  /* The frame's two words, read whole unless they wrap past $FFFF. */
  uint32_t frame;
  if (a <= 0xFFFC) memcpy(&frame, aram + a, 4);
  else frame = (uint32_t)aram_word(aram, a) | (uint32_t)aram_word(aram, (uint16_t)(a + 2)) << 16;
  const int16_t new_l = (int16_t)((int16_t)(uint16_t)frame >> 1);
  const int16_t new_r = (int16_t)((int16_t)(uint16_t)(frame >> 16) >> 1);
  /* The histories are read whole before the new samples go in and merged
   * in registers: a wide load right after a narrow store stalls. */
  const __m128i mask = _mm_load_si128((const __m128i*)k_lane_mask[idx]);
  __m128i hl = _mm_loadu_si128((const __m128i*)g->fir_left);
  __m128i hr = _mm_loadu_si128((const __m128i*)g->fir_right);
  hl = _mm_or_si128(_mm_andnot_si128(mask, hl), _mm_and_si128(mask, _mm_set1_epi16(new_l)));
  hr = _mm_or_si128(_mm_andnot_si128(mask, hr), _mm_and_si128(mask, _mm_set1_epi16(new_r)));
  g->fir_left[idx] = new_l;
  g->fir_right[idx] = new_r;
  const __m128i taps = _mm_loadu_si128((const __m128i*)d->fir_rotated[(idx + 1) & 7]);
  const __m128i f = fir_both(taps, hl, hr, (g->fir[7] * new_l) >> 6, (g->fir[7] * new_r) >> 6);
  /* [left, right, echo left, echo right] plus the filter times the echo
   * volumes and the feedback (each shifted down by 7), clamped together. */
  const __m128i vol = _mm_loadl_epi64((const __m128i*)d->output_volume);
  const __m128i added = _mm_srai_epi32(_mm_unpacklo_epi16(_mm_mullo_epi16(f, vol), _mm_mulhi_epi16(f, vol)), 7);
  const __m128i out = _mm_packs_epi32(_mm_add_epi32(in, added), _mm_setzero_si128());
  if (g->echo_write_enable) {
    const uint32_t w = (uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(out, 4)) & 0xFFFEFFFEu;
    if (a <= 0xFFFC) {
      memcpy(aram + a, &w, 4);
    } else {
      for (int i = 0; i < 4; ++i) aram[(uint16_t)(a + i)] = (uint8_t)(w >> (8 * i));
    }
  }
  g->fir_index = (g->fir_index + 1) & 7;
  g->echo_position++;
  if (g->echo_countdown <= 1) {
    g->echo_countdown = g->echo_length;
    g->echo_position = 0;
  } else {
    g->echo_countdown--;
  }
  return (uint32_t)_mm_cvtsi128_si32(out);
}

/* ---- Ring ----------------------------------------------------------------- */

void dsp_ring_push(Dsp* d, int left, int right) {
  uint32_t fill = d->ring_write - d->ring_read;
  bool dropped = fill >= DSP_RING_FRAMES;
  if (!dropped) {
    DspFrame* f = &d->ring[d->ring_write & (DSP_RING_FRAMES - 1)];
    f->left = (int16_t)left;
    f->right = (int16_t)right;
    d->ring_write++;
    fill++;
  }
  if (dsp_services.stats_produce) dsp_services.stats_produce((int16_t)left, (int16_t)right, dropped, fill);
}

uint32_t dsp_ring_fill(const Dsp* d) { return d->ring_write - d->ring_read; }

DspFrame dsp_ring_peek(const Dsp* d, uint32_t offset) {
  return d->ring[(d->ring_read + offset) & (DSP_RING_FRAMES - 1)];
}

uint32_t dsp_ring_advance(Dsp* d, uint32_t n) {
  uint32_t fill = dsp_ring_fill(d);
  if (n > fill) n = fill;
  uint32_t before = d->ring_read;
  d->ring_read += n;
  if (dsp_services.stats_consume) dsp_services.stats_consume(before, n, fill - n);
  return n;
}

uint32_t dsp_ring_read(Dsp* d, DspFrame* out, uint32_t n) {
  uint32_t fill = dsp_ring_fill(d);
  if (n > fill) n = fill;
  for (uint32_t i = 0; i < n; ++i) out[i] = dsp_ring_peek(d, i);
  return dsp_ring_advance(d, n);
}

uint32_t dsp_ring_drop_to(Dsp* d, uint32_t n) {
  uint32_t fill = dsp_ring_fill(d);
  if (fill <= n) return 0;
  d->ring_read += fill - n;
  return fill - n;
}

uint32_t dsp_ring_write_count(const Dsp* d) { return d->ring_write; }

void dsp_ring_set_write(Dsp* d, uint32_t count) {
  /* Free-running counts: "below" is judged on the distance, so a count just
   * past a wrap is still ahead of the read count. */
  d->ring_write = (int32_t)(count - d->ring_read) < 0 ? d->ring_read : count;
}

void dsp_ring_save(const Dsp* d, DspRingSnapshot* out) {
  if (!d || !out) return;
  memcpy(out->frames, d->ring, sizeof out->frames);
  out->write_count = d->ring_write;
  out->read_count = d->ring_read;
}

void dsp_ring_load(Dsp* d, const DspRingSnapshot* in) {
  if (!d || !in) return;
  memcpy(d->ring, in->frames, sizeof d->ring);
  d->ring_write = in->write_count;
  d->ring_read = in->read_count;
}

void dsp_set_speculative(Dsp* d, bool on) {
  d->speculative = on;
  if (!on) dsp_note_fallback(d);
}

/* ---- The native sample ---------------------------------------------------- */

static void key_on(Dsp* d, int v) {
  DspVoice* voice = &d->voices[v];
  voice->kon_pending = 0;
  voice->header_flags = 0;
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

static inline bool period_fires_memo(const Dsp* d, PeriodMemo* m, uint16_t period) {
  if (m->period != period) {
    m->period = period;
    m->fires = period_fires(d, period);
  }
  return m->fires;
}

/* The four envelope bytes of a voice in one load: mode, use_gain,
 * gain_shape, direct_gain (lowest first). */
static_assert(offsetof(DspVoice, use_gain) == offsetof(DspVoice, envelope_mode) + 1 &&
                  offsetof(DspVoice, gain_shape) == offsetof(DspVoice, envelope_mode) + 2 &&
                  offsetof(DspVoice, direct_gain) == offsetof(DspVoice, envelope_mode) + 3,
              "envelope bytes side by side");
static inline uint32_t envelope_bytes(const DspVoice* voice) {
  uint32_t x;
  memcpy(&x, (const uint8_t*)voice + offsetof(DspVoice, envelope_mode), 4);
  return x;
}

template <bool Global>
static inline __attribute__((always_inline)) void envelope_step(Dsp* d, DspVoice* voice, PeriodMemo* memo,
                                                                bool soft_reset) {
  /* The common case in one test: direct GAIN (use_gain and direct_gain 1)
   * outside release and soft reset. */
  const uint32_t bytes = envelope_bytes(voice);
  if ((bytes & 0xFF00FF00u) == 0x01000100u && (uint8_t)bytes != DSP_ENV_RELEASE && !soft_reset) {
    voice->envelope_level = voice->direct_gain_level;
    return;
  }
  int level = voice->envelope_level;
  if (soft_reset) {
    voice->envelope_mode = DSP_ENV_RELEASE;
    voice->envelope_level = 0;
    return;
  }
  const uint8_t mode = voice->envelope_mode;
  if (mode == DSP_ENV_RELEASE) {
    level -= 8;
    voice->envelope_level = (uint16_t)(level < 0 ? 0 : level);
    return;
  }
  uint16_t period;
  if (voice->use_gain) {
    if (voice->direct_gain) {
      voice->envelope_level = voice->direct_gain_level;
      return;
    }
    period = voice->gain_period;
  } else {
    period = mode == DSP_ENV_ATTACK ? voice->attack_period
             : mode == DSP_ENV_DECAY ? voice->decay_period
                                     : voice->sustain_period;
  }
  bool fire;
  if (Global) {
    fire = period_fires_memo(d, memo, period);
  } else {
    fire = false;
    if (period) {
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
      case 1: level -= ((level - 1) >> 8) + 1; break;
      case 2: level += 32; break;
      case 3: level += level < 1536 ? 32 : 8; break;
    }
  } else if (mode == DSP_ENV_ATTACK) {
    level += voice->attack_period == 1 ? 1024 : 32;
  } else {
    level -= ((level - 1) >> 8) + 1;
  }
  level = level < 0 ? 0 : level > 2047 ? 2047 : level;
  voice->envelope_level = (uint16_t)level;
  if (!voice->use_gain) {
    if (mode == DSP_ENV_ATTACK && level >= 2016)
      voice->envelope_mode = DSP_ENV_DECAY;
    else if (mode == DSP_ENV_DECAY && level < voice->sustain_level)
      voice->envelope_mode = DSP_ENV_SUSTAIN;
  }
}

static void fill_miss_record(Dsp* d) {
  int v = d->miss.miss_voice & 7;
  fill_record(d, v, &d->miss.current);
}

/* The four interpolation taps of one voice: products of 16-bit weights and
 * samples taken whole in 32 bits, each shifted down by 10, the first three
 * summed with 16-bit wrap-around, then the last added and clamped. */
static inline int gauss_sample(const int16_t* w, const int16_t* s) {
  const __m128i wv = _mm_loadl_epi64((const __m128i*)w);
  const __m128i sv = _mm_loadl_epi64((const __m128i*)s);
  __m128i p = _mm_unpacklo_epi16(_mm_mullo_epi16(wv, sv), _mm_mulhi_epi16(wv, sv));
  p = _mm_srai_epi32(p, 10);
  const __m128i q = _mm_add_epi32(_mm_add_epi32(p, _mm_srli_si128(p, 4)), _mm_srli_si128(p, 8));
  const int first3 = _mm_cvtsi128_si32(q);
  const int last = _mm_cvtsi128_si32(_mm_srli_si128(p, 12));
  return clamp16((int16_t)first3 + last) >> 1;
}

/* The voice's input sample: the noise generator, or the interpolation of
 * its decoded samples at the pitch counter. */
static inline int voice_sample(const DspNativeGlobals* g, const DspVoice* voice, uint16_t counter) {
  if (voice->non) return g->noise;
  return gauss_sample(gauss_by_phase[(counter >> 4) & 255], &voice->samples[counter >> 12]);
}

static void mix_cache_voice(Dsp* d, int v) {
  const DspVoice* voice = &d->voices[v];
  int16_t* m = d->mix_volume[v];
  m[0] = voice->voll;
  m[1] = voice->volr;
  m[2] = voice->eon ? voice->voll : 0;
  m[3] = voice->eon ? voice->volr : 0;
}

static void mix_cache_rebuild(Dsp* d) {
  for (int v = 0; v < 8; ++v) mix_cache_voice(d, v);
}

/* acc + x in each 32-bit lane, clamped to 16 bits (a saturating pack and
 * a sign-extending unpack). */
static inline __m128i add_clamp16(__m128i acc, __m128i x) {
  const __m128i s = _mm_add_epi32(acc, x);
  const __m128i p = _mm_packs_epi32(s, s);
  return _mm_srai_epi32(_mm_unpacklo_epi16(p, p), 16);
}

/* Adds one voice's output times its left, right, echo-left and echo-right
 * volumes (the echo ones 0 unless EON), each shifted down by 6, to the four
 * accumulators, clamping after each voice as the chip's accumulators do. */
static inline __m128i mix_voice(__m128i acc, int output, const int16_t* volume) {
  const __m128i o = _mm_set1_epi16((int16_t)output);
  const __m128i v = _mm_loadl_epi64((const __m128i*)volume);
  const __m128i p = _mm_unpacklo_epi16(_mm_mullo_epi16(o, v), _mm_mulhi_epi16(o, v));
  return add_clamp16(acc, _mm_srai_epi32(p, 6));
}

/* What the voices of one sample share: the rate memo, the ENDX changes
 * gathered for after the loop, the samples read before a key-on (bit v of
 * forced_mask: forced_value[v]) and the switches. */
struct VoiceLoopState {
  PeriodMemo memo;
  uint8_t endx_set, endx_clear;
  uint8_t forced_mask;
  uint8_t kon_delay;
  bool soft_reset; /* FLG bit 7, which no voice changes */
  int endx_at;
  int16_t forced_value[8];
};

/* Whether the block voice v plays is still the one decoded (false also for
 * a block that wraps, which live_refresh compares byte by byte). */
static inline bool block_unchanged(const uint8_t* aram, const Dsp* d, int v) {
  const uint16_t base = (uint16_t)(d->voices[v].brr_address - 9);
  if (base > 0xFFF7) return false;
  const uint8_t* snap = d->miss.block_snapshot[v];
  uint64_t a, b;
  memcpy(&a, aram + base, 8);
  memcpy(&b, snap, 8);
  return ((a ^ b) | (uint8_t)(aram[base + 8] ^ snap[8])) == 0;
}

/* What one sample does to a voice before its input sample is read: key-on
 * delay, block refresh and advance, ENDX, KON/KOFF poll and envelope. The
 * voice's output is then envelope_level times its input sample: the
 * interpolation at the pitch counter, the noise, or the one read before a
 * key-on cleared the block. `step` is the pitch after modulation, `bit`
 * is 1 << v. The level is 0 on every path that leaves the voice silent
 * for this sample. */
template <bool Global, bool Poll>
static inline __attribute__((always_inline)) void voice_control(Dsp* d, const uint8_t* aram, int v, uint8_t bit,
                                                                int step, VoiceLoopState* st) {
  DspVoice* voice = &d->voices[v];
  const uint8_t delay = d->kon_delay[v];
  if (__builtin_expect(delay != 0, 0)) {
    voice->envelope_level = 0;
    voice->last_step = 0;
    d->kon_delay[v] = (uint8_t)(delay - 1);
    if (delay == 1) {
      voice->pitch_counter = 0;
      load_block(d, v);
    }
    return;
  }
  if ((d->miss.block_loaded & bit) && !block_unchanged(aram, d, v)) live_refresh(d, v);
  const uint32_t sum = (uint32_t)voice->pitch_counter + (uint32_t)step;
  voice->last_step = (uint16_t)step;
  voice->pitch_counter = (uint16_t)sum;
  if (sum > 0xFFFF) load_block(d, v);
  const uint16_t counter = voice->pitch_counter;
  if (__builtin_expect(d->endx_pending[v] != 0, 0) && (counter >> 12) >= st->endx_at) {
    st->endx_set |= bit;
    d->endx_pending[v] = 0;
  }
  uint16_t kon_koff;
  static_assert(offsetof(DspVoice, koff) == offsetof(DspVoice, kon_pending) + 1, "KON and KOFF side by side");
  memcpy(&kon_koff, &voice->kon_pending, 2);
  if (Poll && __builtin_expect(kon_koff != 0, 0)) {
    if (voice->koff) {
      voice->envelope_mode = DSP_ENV_RELEASE;
    } else if (voice->kon_pending) {
      if (!st->kon_delay) {
        st->forced_value[v] = (int16_t)voice_sample(&d->g, voice, counter);
        st->forced_mask |= bit;
      }
      key_on(d, v);
      if (st->kon_delay) {
        d->kon_delay[v] = st->kon_delay;
        st->endx_clear |= bit;
        st->endx_set &= (uint8_t)~bit;
        d->endx_pending[v] = 0;
        return;
      }
    }
  }
  envelope_step<Global>(d, voice, &st->memo, st->soft_reset);
}

/* Voice v's output once its control has run, one voice at a time: what
 * the next voice's pitch modulation takes. */
static inline int voice_output(const Dsp* d, const VoiceLoopState* st, int v) {
  const DspVoice* voice = &d->voices[v];
  const int level = voice->envelope_level;
  if (level == 0) return 0;
  const int sample = (st->forced_mask >> v) & 1 ? st->forced_value[v] : voice_sample(&d->g, voice, voice->pitch_counter);
  return (int16_t)((level * sample) >> 11);
}

/* The pitch of a modulated voice: scaled by the previous voice's output. */
static inline int modulated_pitch(int pitch, int prev_output) {
  const int step = (((prev_output >> 4) + 1024) * pitch) >> 10;
  return step > 16383 ? 16383 : step < 0 ? 0 : step;
}

/* Four 32-bit lanes of each of a, b, c, e (one voice each) regrouped by
 * lane: out[j] holds lane j of a, b, c and e. */
static inline void transpose4(__m128i a, __m128i b, __m128i c, __m128i e, __m128i out[4]) {
  const __m128i ab_lo = _mm_unpacklo_epi32(a, b), ce_lo = _mm_unpacklo_epi32(c, e);
  const __m128i ab_hi = _mm_unpackhi_epi32(a, b), ce_hi = _mm_unpackhi_epi32(c, e);
  out[0] = _mm_unpacklo_epi64(ab_lo, ce_lo);
  out[1] = _mm_unpackhi_epi64(ab_lo, ce_lo);
  out[2] = _mm_unpacklo_epi64(ab_hi, ce_hi);
  out[3] = _mm_unpackhi_epi64(ab_hi, ce_hi);
}

/* gauss_sample's sums for four voices, one 32-bit lane each, from their
 * tap products shifted down by 10 (t[j]: voice j's four taps). */
static inline __m128i gauss_sum4(const __m128i* t) {
  __m128i taps[4];
  transpose4(t[0], t[1], t[2], t[3], taps);
  const __m128i first3 = _mm_add_epi32(_mm_add_epi32(taps[0], taps[1]), taps[2]);
  const __m128i wrapped = _mm_srai_epi32(_mm_slli_epi32(first3, 16), 16);
  return _mm_add_epi32(wrapped, taps[3]);
}

/* The product of 16-bit lanes a and b, shifted down by n, in two vectors of
 * four 32-bit lanes (lanes 0-3, lanes 4-7). */
static inline void mul_shift32(__m128i a, __m128i b, int n, __m128i* lo4, __m128i* hi4) {
  const __m128i lo = _mm_mullo_epi16(a, b), hi = _mm_mulhi_epi16(a, b);
  *lo4 = _mm_sra_epi32(_mm_unpacklo_epi16(lo, hi), _mm_cvtsi32_si128(n));
  *hi4 = _mm_sra_epi32(_mm_unpackhi_epi16(lo, hi), _mm_cvtsi32_si128(n));
}

/* The voices of one sample: each voice's control runs first (a
 * pitch-modulated voice takes the output of the one before it, computed
 * alone for it), then the eight interpolations, outputs, ENVX/OUTX and mix
 * contributions are computed side by side, and the mix is accumulated in
 * voice order with the same clamps as one at a time. */
/* The interpolation window and weights of voices v and v + 1 (low and
 * high half), at their pitch counters. */
static inline void gauss_window2(const DspVoice* voices, int v, __m128i* w, __m128i* s) {
  const uint16_t c0 = voices[v].pitch_counter, c1 = voices[v + 1].pitch_counter;
  *w = _mm_unpacklo_epi64(_mm_loadl_epi64((const __m128i*)gauss_by_phase[(c0 >> 4) & 255]),
                          _mm_loadl_epi64((const __m128i*)gauss_by_phase[(c1 >> 4) & 255]));
  *s = _mm_unpacklo_epi64(_mm_loadl_epi64((const __m128i*)&voices[v].samples[c0 >> 12]),
                          _mm_loadl_epi64((const __m128i*)&voices[v + 1].samples[c1 >> 12]));
}

template <bool Global, bool Poll>
static inline __m128i run_voices_batched(Dsp* d, VoiceLoopState* st) {
  DspVoice* voices = d->voices;
  const uint8_t* aram = d->aram;
  const uint8_t pmon = d->pmon_voices;
  uint8_t bit = 1;
  for (int v = 0; v < 8; ++v, bit = (uint8_t)(bit << 1)) {
    int step = voices[v].pitch;
    if (__builtin_expect(pmon & bit, 0)) step = modulated_pitch(step, voice_output(d, st, v - 1));
    voice_control<Global, Poll>(d, aram, v, bit, step, st);
  }
  /* The interpolations (a silent voice's too: its level of 0 makes it 0),
   * clamped to 16 bits by the pack, then halved. */
  __m128i t[8];
  for (int p = 0; p < 4; ++p) {
    __m128i w, s;
    gauss_window2(voices, 2 * p, &w, &s);
    const __m128i lo = _mm_mullo_epi16(w, s), hi = _mm_mulhi_epi16(w, s);
    t[2 * p] = _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 10);
    t[2 * p + 1] = _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 10);
  }
  __m128i in = _mm_srai_epi16(_mm_packs_epi32(gauss_sum4(t), gauss_sum4(t + 4)), 1);
  __m128i lv = _mm_setzero_si128();
  lv = _mm_insert_epi16(lv, voices[0].envelope_level, 0);
  lv = _mm_insert_epi16(lv, voices[1].envelope_level, 1);
  lv = _mm_insert_epi16(lv, voices[2].envelope_level, 2);
  lv = _mm_insert_epi16(lv, voices[3].envelope_level, 3);
  lv = _mm_insert_epi16(lv, voices[4].envelope_level, 4);
  lv = _mm_insert_epi16(lv, voices[5].envelope_level, 5);
  lv = _mm_insert_epi16(lv, voices[6].envelope_level, 6);
  lv = _mm_insert_epi16(lv, voices[7].envelope_level, 7);
  /* Noise voices and samples read before a key-on replace the
   * interpolation. */
  bool wide = false;
  if (__builtin_expect((st->forced_mask | d->non_voices) != 0, 0)) {
    alignas(16) int16_t lanes[8];
    _mm_store_si128((__m128i*)lanes, in);
    for (int v = 0; v < 8; ++v) {
      if ((st->forced_mask >> v) & 1) lanes[v] = st->forced_value[v];
      else if (voices[v].non) lanes[v] = d->g.noise;
    }
    in = _mm_load_si128((const __m128i*)lanes);
    /* Either value is an interpolation (15 bits) or the noise. */
    wide = d->g.noise < -16384 || d->g.noise > 16383;
  }
  wide |= _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(lv, _mm_set1_epi16((short)0xF800)), _mm_setzero_si128())) !=
          0xFFFF;
  if (__builtin_expect(wide, 0)) {
    /* A loaded state's level beyond 11 bits or noise beyond 15: the
     * products need the voice-at-a-time forms. */
    alignas(16) int16_t lanes[8];
    _mm_store_si128((__m128i*)lanes, in);
    __m128i mix = _mm_setzero_si128();
    for (int v = 0; v < 8; ++v) {
      const int level = voices[v].envelope_level;
      const int output = level ? (int16_t)((level * lanes[v]) >> 11) : 0;
      const uint8_t outx = level ? (uint8_t)((level * lanes[v]) >> 18) : 0;
      voices[v].output = (int16_t)output;
      if (output) mix = mix_voice(mix, output, d->mix_volume[v]);
      d->registers[v * 16 + 8] = (uint8_t)(level >> 4);
      d->registers[v * 16 + 9] = outx;
    }
    return mix;
  }
  /* Levels of at most 11 bits times samples of at most 15 give outputs
   * within 15 bits: the pack is exact, and OUTX is the output >> 7. */
  __m128i o_lo, o_hi;
  mul_shift32(lv, in, 11, &o_lo, &o_hi);
  const __m128i out = _mm_packs_epi32(o_lo, o_hi);
  const __m128i envx_outx = _mm_or_si128(_mm_srli_epi16(lv, 4), _mm_slli_epi16(_mm_srai_epi16(out, 7), 8));
  alignas(16) int16_t outputs[8];
  alignas(16) uint16_t registers89[8];
  _mm_store_si128((__m128i*)outputs, out);
  _mm_store_si128((__m128i*)registers89, envx_outx);
  /* Each voice's output times its four volumes (left, right, echo left,
   * echo right), two voices per vector; a 0 output adds 0, as skipped.
   * Outputs within 15 bits times volumes within 8, shifted down by 6, fit
   * in 16 bits, so the accumulators are 16-bit lanes and each clamped add
   * is a saturating one. */
  const __m128i o2 = _mm_unpacklo_epi16(out, out), o2_hi = _mm_unpackhi_epi16(out, out);
  const __m128i o4[4] = {_mm_unpacklo_epi32(o2, o2), _mm_unpackhi_epi32(o2, o2), _mm_unpacklo_epi32(o2_hi, o2_hi),
                         _mm_unpackhi_epi32(o2_hi, o2_hi)};
  __m128i acc = _mm_setzero_si128();
  for (int p = 0; p < 4; ++p) {
    const __m128i vol = _mm_loadu_si128((const __m128i*)d->mix_volume[2 * p]);
    __m128i c0, c1;
    mul_shift32(o4[p], vol, 6, &c0, &c1);
    const __m128i c = _mm_packs_epi32(c0, c1); /* exact */
    acc = _mm_adds_epi16(_mm_adds_epi16(acc, c), _mm_srli_si128(c, 8));
  }
  for (int v = 0; v < 8; ++v) {
    voices[v].output = outputs[v];
    memcpy(&d->registers[v * 16 + 8], &registers89[v], 2);
  }
  return _mm_srai_epi32(_mm_unpacklo_epi16(acc, acc), 16);
}

/* The voices of one native sample. Poll: this sample polls KON/KOFF;
 * Global: rate periods fire from the global counter. */
template <bool Global, bool Poll>
static __m128i run_voices(Dsp* d, uint8_t* endx_set_out, uint8_t* endx_clear_out) {
  const DspKnobs* k = &g_knobs;
  /* ENDX changes are gathered and stored after the loop. */
  VoiceLoopState st = {{0x10000u, false}, 0, 0, 0, k->kon_delay, d->g.soft_reset != 0, k->endx_at, {}};
  const __m128i mix = run_voices_batched<Global, Poll>(d, &st);
  *endx_set_out = st.endx_set;
  *endx_clear_out = st.endx_clear;
  return mix;
}

void dsp_run(Dsp* d) {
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

  const bool global = g_knobs.global_counter;
  DspNativeGlobals* g = &d->g;
  dsp_counters.sample_calls++;
  d->miss.samples++;
  d->global_counter = d->global_counter == 0 ? 30719 : d->global_counter - 1;

  uint8_t endx_set, endx_clear;
  __m128i mix;
  if (global) {
    if (g->poll_parity) mix = run_voices<true, true>(d, &endx_set, &endx_clear);
    else mix = run_voices<true, false>(d, &endx_set, &endx_clear);
  } else {
    if (g->poll_parity) mix = run_voices<false, true>(d, &endx_set, &endx_clear);
    else mix = run_voices<false, false>(d, &endx_set, &endx_clear);
  }
  d->registers[0x7C] = (uint8_t)((d->registers[0x7C] | endx_set) & ~endx_clear);

  __m128i lr = main_volume(d, mix);
  if (d->shadow) {
    int l = _mm_cvtsi128_si32(lr), r = _mm_cvtsi128_si32(_mm_srli_si128(lr, 4));
    shadow_mix(d, &l, &r);
    lr = _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(l), _mm_cvtsi32_si128(r)), _mm_srli_si128(lr, 8));
  }
  const uint32_t frame = native_echo(d, lr);
  int left = (int16_t)frame, right = (int16_t)(frame >> 16);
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
    int fb = (n ^ (n >> 1)) & 1;
    n = (n >> 1) | (fb << 14);
    g->noise = (int16_t)((int16_t)(n << 1) >> 1);
  }

  if (!d->speculative) dsp_ring_push(d, left, right);
  g->poll_parity ^= 1;
}
/* ---- State ---------------------------------------------------------------- */

void dsp_state(Dsp* d, StateStream* s) {
  state_transfer(s, d->registers, DSP_MAIN_BLOCK_SIZE);
  state_transfer(s, d->kon_delay, sizeof d->kon_delay);
  state_transfer(s, &d->global_counter, sizeof d->global_counter);
  state_transfer(s, d->endx_pending, sizeof d->endx_pending);
  state_transfer(s, &d->step_core, DSP_STEP_CORE_STATE_SIZE);
  state_transfer(s, &d->miss, DSP_MISS_BLOCK_SIZE);
  if (s->writing || s->kind == STATE_STREAM_VALIDATE) return;
  /* Also after a failed load: the fields may be partly loaded. */
  mix_cache_rebuild(d);
  echo_cache_rebuild(d);
  voice_mask_rebuild(d);
  if (!s->failed) dsp_step_core_after_load(d);
}
