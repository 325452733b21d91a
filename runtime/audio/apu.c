#include "runtime/audio/apu.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/audio/audio_stats.h"
#include "runtime/audio/dsp.h"
#include "runtime/audio/ipl.h"

#define QUEUE_MASK (APU_QUEUE_CAPACITY - 1)

_Static_assert(sizeof(ApuPortEvent) == 16, "queue events are 16-byte records");
_Static_assert(sizeof(ApuPortQueueSnapshot) == 16440, "the queue snapshot is a 16,440-byte image");

static const uint8_t k_timer_period[3] = {128, 128, 16};
static const uint8_t k_timer_shift[3] = {7, 7, 4};

/* ---- switches ---- */

static int env_on(const char* name, int dflt) {
  const char* v = getenv(name);
  if (!v) return dflt;
  return v[0] != '0';
}

static int env_flag(const char* name) {
  const char* v = getenv(name);
  return v && v[0] && v[0] != '0';
}

static int env_int(const char* name, int dflt) {
  const char* v = getenv(name);
  if (!v || !*v) return dflt;
  return (int)strtol(v, NULL, 10);
}

static ApuKnobs g_knobs;

ApuKnobs* apu_knobs(void) {
  static int loaded;
  if (!loaded) {
    loaded = 1;
    g_knobs.access_cycles = (uint8_t)env_on("QUILLON_SPC_ACCESS_CYCLES", 1);
    g_knobs.read_bias = env_int("QUILLON_SPC_READ_BIAS", 0);
    g_knobs.write_bias = env_int("QUILLON_SPC_WRITE_BIAS", 0);
    g_knobs.timer_phase = env_int("QUILLON_SPC_TIMER_PHASE", g_knobs.access_cycles ? 1 : 0);
    g_knobs.port_log = (uint8_t)env_flag("QUILLON_PORT_LOG");
    g_knobs.dsp_log = (uint8_t)env_flag("QUILLON_DSP_LOG");
    const char* r = getenv("QUILLON_SPC_EXEC_LOG");
    if (r && *r && sscanf(r, "%lld-%lld", &g_knobs.exec_from, &g_knobs.exec_to) == 2) g_knobs.exec_log = 1;
  }
  return &g_knobs;
}

/* ---- lifecycle ---- */

Apu* apu_create(void) {
  apu_knobs(); /* the hot paths below read the switches directly */
  Apu* apu = (Apu*)calloc(1, sizeof *apu);
  if (!apu) return NULL;
  apu->spc = spc_create(apu);
  apu->dsp = dsp_create(apu->aram);
  if (!apu->spc || !apu->dsp) {
    apu_free(apu);
    return NULL;
  }
  /* The S-DSP reports to the statistics kept beside the APU. */
  if (!dsp_services.stats_produce) dsp_services.stats_produce = audio_stats_produce;
  if (!dsp_services.stats_dsp_write) dsp_services.stats_dsp_write = audio_stats_dsp_write;
  if (!dsp_services.stats_consume) dsp_services.stats_consume = audio_stats_consume;
  return apu;
}

void apu_free(Apu* apu) {
  if (!apu) return;
  spc_free(apu->spc);
  if (apu->dsp) dsp_free(apu->dsp);
  free(apu);
}

static void queue_clear(Apu* apu) {
  memset(apu->queue, 0, sizeof apu->queue);
  apu->read_index = apu->write_index = 0;
  apu->cpu_anchor = apu->spc_anchor = 0;
  apu->last_cpu_time = apu->last_spc_time = 0;
  apu->mapping_valid = 0;
}

void apu_reset(Apu* apu) {
  const ApuKnobs* k = apu_knobs();
  memset(apu->aram, 0, sizeof apu->aram);
  apu->rom_enabled = 1;
  apu->dsp_address = 0;
  apu->cycle_phase = 0;
  memset(apu->cpu_to_spc, 0, sizeof apu->cpu_to_spc);
  memset(apu->aux, 0, sizeof apu->aux);
  memset(apu->spc_to_cpu, 0, sizeof apu->spc_to_cpu);
  for (int i = 0; i < 3; ++i) {
    ApuTimer* t = &apu->timer[i];
    memset(t, 0, sizeof *t);
    /* A phase at or past the period is taken modulo the period. */
    int phase = k->timer_phase > 0 ? k->timer_phase % k_timer_period[i] : 0;
    t->countdown = phase ? (uint8_t)(k_timer_period[i] - phase) : 0;
  }
  apu->cycles_left = k->access_cycles ? 3 : 7;
  apu->counter = 0;
  apu->live = apu->stop = 0;
  apu->target = 0;
  apu->timer_common = 0;
  memset(apu->timer_own, 0, sizeof apu->timer_own);
  apu->dsp_lag = 0;
  queue_clear(apu);
  spc_reset(apu->spc);
  dsp_reset(apu->dsp);
}

/* ---- timers ---- */

static inline __attribute__((always_inline)) void timer_advance(ApuTimer* t, int i, uint64_t n) {
  /* Ticks fall on the cycles where the countdown is 0 before it moves. */
  uint64_t c = t->countdown;
  if (n <= c) {
    t->countdown = (uint8_t)(c - n);
    return;
  }
  uint64_t period = k_timer_period[i];
  uint64_t ticks = 1 + ((n - 1 - c) >> k_timer_shift[i]);
  uint64_t last = c + (ticks - 1) * period;
  t->countdown = (uint8_t)(period - 1 - (n - 1 - last));
  if (!t->enabled) return;
  for (uint64_t j = 0; j < ticks; ++j) {
    t->stage++;
    if (t->stage == t->target) {
      t->stage = 0;
      t->output = (t->output + 1) & 15;
    }
  }
}

/* Brings timer i up to the counter unless it is already there or ahead. */
static inline __attribute__((always_inline)) void timer_flush(Apu* apu, int i) {
  int64_t behind = (int64_t)apu->timer_common + apu->timer_own[i];
  if (behind > 0) {
    timer_advance(&apu->timer[i], i, (uint64_t)behind);
    apu->timer_own[i] = -(int64_t)apu->timer_common;
  }
}

/* All three timers to the counter; what stays is how far each is ahead. */
static void timers_flush(Apu* apu) {
  for (int i = 0; i < 3; ++i) {
    int64_t behind = (int64_t)apu->timer_common + apu->timer_own[i];
    if (behind > 0) {
      timer_advance(&apu->timer[i], i, (uint64_t)behind);
      behind = 0;
    }
    apu->timer_own[i] = behind;
  }
  apu->timer_common = 0;
}

/* Brings a timer to the current access cycle of the running instruction
 * ahead of the run loop, which later skips what was done early. */
static inline __attribute__((always_inline)) void timer_catch_up(Apu* apu, int i) {
  if (!g_knobs.access_cycles) {
    timer_flush(apu, i);
    return;
  }
  uint8_t a = apu->spc->access_cycle;
  int64_t behind = (int64_t)apu->timer_common + apu->timer_own[i] + a;
  if (behind > 0) {
    timer_advance(&apu->timer[i], i, (uint64_t)behind);
    apu->timer_own[i] = -(int64_t)(apu->timer_common + a);
  }
}

static void timers_catch_up(Apu* apu) {
  for (int i = 0; i < 3; ++i) timer_catch_up(apu, i);
}

static void dsp_catch_up(Apu* apu) {
  if (!g_knobs.access_cycles || !dsp_step_core_active(apu->dsp)) return;
  uint8_t a = apu->spc->access_cycle;
  while (apu->dsp_lag < a) {
    dsp_step(apu->dsp);
    apu->dsp_lag++;
  }
}

/* ---- ports and the queue ---- */

void apu_set_input_port(Apu* apu, uint8_t port, uint8_t value) {
  apu->cpu_to_spc[port & 3] = value;
  audio_stats_port_latched(port & 3, value);
}

uint32_t apu_port_queue_depth(const Apu* apu) { return apu->write_index - apu->read_index; }

static void apply_due(Apu* apu, uint64_t time) {
  while (apu->read_index != apu->write_index) {
    const ApuPortEvent* e = &apu->queue[apu->read_index & QUEUE_MASK];
    if (e->time > time) break;
    apu_set_input_port(apu, e->port, e->value);
    apu->read_index++;
  }
}

int apu_port_queue_push(Apu* apu, uint8_t port, uint8_t value, uint64_t cpu_time) {
  if (apu->write_index - apu->read_index >= APU_QUEUE_CAPACITY) return 0;
  uint64_t spc_time;
  if (apu->mapping_valid && cpu_time >= apu->last_cpu_time) {
    spc_time = cpu_time + apu->spc_anchor - apu->cpu_anchor;
    if (spc_time < apu->counter) {
      if (!apu_knobs()->access_cycles || apu->counter - spc_time > 64) {
        apu->cpu_anchor = cpu_time;
        apu->spc_anchor = apu->counter;
      }
      spc_time = apu->counter;
    }
  } else {
    apu->cpu_anchor = cpu_time;
    apu->spc_anchor = apu->counter;
    spc_time = apu->counter;
    apu->mapping_valid = 1;
  }
  if (spc_time < apu->last_spc_time) spc_time = apu->last_spc_time;
  ApuPortEvent* e = &apu->queue[apu->write_index & QUEUE_MASK];
  memset(e, 0, sizeof *e);
  e->time = spc_time;
  e->port = port & 3;
  e->value = value;
  apu->write_index++;
  apu->last_cpu_time = cpu_time;
  apu->last_spc_time = spc_time;
  return 1;
}

int apu_port_queue_insert(Apu* apu, uint8_t port, uint8_t value, uint64_t spc_time) {
  if (apu->write_index - apu->read_index >= APU_QUEUE_CAPACITY) return 0;
  uint64_t time = spc_time > apu->counter ? spc_time : apu->counter;
  uint32_t i = apu->write_index;
  while (i != apu->read_index && apu->queue[(i - 1) & QUEUE_MASK].time > time) {
    apu->queue[i & QUEUE_MASK] = apu->queue[(i - 1) & QUEUE_MASK];
    i--;
  }
  ApuPortEvent* e = &apu->queue[i & QUEUE_MASK];
  memset(e, 0, sizeof *e);
  e->time = time;
  e->port = port & 3;
  e->value = value;
  apu->write_index++;
  if (time > apu->last_spc_time) apu->last_spc_time = time;
  return 1;
}

/* ---- the SPC700's bus ---- */

static void port_log(const Apu* apu, char kind, uint16_t address, uint8_t value) {
  const Spc* s = apu->spc;
  fprintf(stderr, "[pl] S%c %02X %llu %04X %02X %u %u\n", kind, value,
          (unsigned long long)(apu->counter + s->access_cycle), s->instr_address, s->opcode,
          s->access_cycle, (unsigned)(address - 0xF4));
}

uint8_t apu_io_read(Apu* apu, uint16_t address) {
  if (address >= 0x00F0 && address <= 0x00FF) {
    const ApuKnobs* k = &g_knobs; /* loaded by apu_create */
    int dry = apu->spc->dry_run;
    switch (address) {
      case 0xF2:
        return apu->dsp_address;
      case 0xF3: {
        if (!dry) dsp_catch_up(apu);
        uint8_t v = dsp_read(apu->dsp, apu->dsp_address & 0x7F);
        if (!dry && k->dsp_log)
          fprintf(stderr, "[pl] SD %02X %llu %02X\n", v,
                  (unsigned long long)(apu->counter + apu->spc->access_cycle), apu->dsp_address);
        return v;
      }
      case 0xF4: case 0xF5: case 0xF6: case 0xF7: {
        uint8_t port = (uint8_t)(address - 0xF4);
        if (dry) return apu->cpu_to_spc[port];
        return apu_port_read(apu, port);
      }
      case 0xF8: case 0xF9:
        return apu->aux[address - 0xF8];
      case 0xFD: case 0xFE: case 0xFF: {
        ApuTimer* t = &apu->timer[address - 0xFD];
        if (dry) return 0;
        timer_catch_up(apu, address - 0xFD);
        uint8_t v = t->output;
        t->output = 0;
        return v;
      }
      default: /* $F0, $F1, $FA-$FC read as 0 */
        return 0;
    }
  }
  if (apu->rom_enabled && address >= IPL_ROM_BASE) return ipl_rom[address - IPL_ROM_BASE];
  return apu->aram[address];
}

uint8_t apu_port_read(Apu* apu, int port) {
  /* Writes the CPU queued for this access cycle or before are seen. */
  uint8_t a = apu->spc->access_cycle;
  if (g_knobs.access_cycles && a > 0 && apu->read_index != apu->write_index)
    apply_due(apu, apu->counter + a + (uint64_t)(int64_t)g_knobs.read_bias);
  uint8_t v = apu->cpu_to_spc[port];
  if (g_knobs.port_log) port_log(apu, 'R', (uint16_t)(0xF4 + port), v);
  audio_stats_spc_port_read((uint8_t)port, v);
  return v;
}

uint32_t apu_timer_zero_rounds(const Apu* apu, int i, uint32_t round, uint32_t read_at, uint32_t max_rounds) {
  const ApuTimer* t = &apu->timer[i];
  if (t->output) return 0;
  if (!t->enabled || max_rounds == 0) return max_rounds;
  if (!g_knobs.access_cycles) read_at = 0; /* reads then catch up to the instruction's start */
  /* The first counter step comes after countdown + 1 cycles, then one per
   * period; the counter steps until it meets the target. */
  const int64_t steps = (int64_t)(uint8_t)(t->target - t->stage - 1) + 1;
  const int64_t first_nonzero = (int64_t)t->countdown + 1 + (steps - 1) * k_timer_period[i];
  const int64_t behind = (int64_t)apu->timer_common + apu->timer_own[i] + read_at;
  const int64_t room = first_nonzero - behind; /* reads this many cycles from now on still give 0 */
  if (room <= 0) return 0;
  const uint64_t rounds = ((uint64_t)room + round - 1) / round;
  return rounds < max_rounds ? (uint32_t)rounds : max_rounds;
}

uint8_t apu_timer_read(Apu* apu, int i) {
  ApuTimer* t = &apu->timer[i];
  timer_catch_up(apu, i);
  uint8_t v = t->output;
  t->output = 0;
  return v;
}

void apu_io_write(Apu* apu, uint16_t address, uint8_t value) {
  apu->aram[address] = value;
  if (address < 0x00F0 || address > 0x00FF) return;
  const ApuKnobs* k = apu_knobs();
  switch (address) {
    case 0xF1:
      timers_catch_up(apu);
      for (int i = 0; i < 3; ++i) {
        ApuTimer* t = &apu->timer[i];
        uint8_t on = (value >> i) & 1;
        if (!t->enabled && on) {
          t->stage = 0;
          t->output = 0;
        }
        t->enabled = on;
      }
      if (value & 0x10) apu->cpu_to_spc[0] = apu->cpu_to_spc[1] = 0;
      if (value & 0x20) apu->cpu_to_spc[2] = apu->cpu_to_spc[3] = 0;
      apu->rom_enabled = value >> 7;
      break;
    case 0xF2:
      apu->dsp_address = value;
      break;
    case 0xF3:
      dsp_catch_up(apu);
      if (apu->dsp_address < 0x80) dsp_write(apu->dsp, apu->dsp_address, value);
      if (k->dsp_log)
        fprintf(stderr, "[pl] SE %02X %llu %02X\n", value,
                (unsigned long long)(apu->counter + apu->spc->access_cycle), apu->dsp_address);
      break;
    case 0xF4: case 0xF5: case 0xF6: case 0xF7: {
      uint8_t port = (uint8_t)(address - 0xF4);
      if (k->port_log) port_log(apu, 'W', address, value);
      audio_stats_spc_port_write(port, value);
      apu->spc_to_cpu[port] = value;
      break;
    }
    case 0xF8: case 0xF9:
      apu->aux[address - 0xF8] = value;
      break;
    case 0xFA: case 0xFB: case 0xFC:
      timer_catch_up(apu, address - 0xFA);
      apu->timer[address - 0xFA].target = value;
      break;
    default: /* $F0 and $FD-$FF: audio RAM only */
      break;
  }
}

/* ---- running ---- */

/* Stop before an instruction whose port access would fall after the run's
 * target (live runs only, within 16 cycles of the target). */
static int port_check_stops(Apu* apu) {
  if (apu->target >= apu->counter + 16) return 0;
  int offset = spc_peek_access(apu->spc);
  const ApuKnobs* k = apu_knobs();
  int bias = k->read_bias > k->write_bias ? k->read_bias : k->write_bias;
  return (int64_t)apu->counter + bias + offset > (int64_t)apu->target;
}

static void exec_log(const Apu* apu) {
  const ApuKnobs* k = apu_knobs();
  long long c = (long long)apu->counter;
  if (c < k->exec_from || c > k->exec_to) return;
  const Spc* s = apu->spc;
  fprintf(stderr, "[sx] %04X %llu %02X %02X %02X a=%02X y=%02X\n", s->pc,
          (unsigned long long)apu->counter, apu->aram[s->pc], apu->aram[(uint16_t)(s->pc + 1)],
          apu->aram[(uint16_t)(s->pc + 2)], s->a, s->y);
}

static void native_sample(Apu* apu) {
  if (apu_knobs()->dsp_log) {
    uint8_t before = dsp_read(apu->dsp, 0x7C);
    dsp_run(apu->dsp);
    uint8_t fresh = (uint8_t)(dsp_read(apu->dsp, 0x7C) & ~before);
    if (fresh)
      fprintf(stderr, "[pl] SX %02X %llu 7C\n", fresh, (unsigned long long)apu->counter);
  } else {
    dsp_run(apu->dsp);
  }
}

/* The common case of the loop below without its per-chunk bookkeeping:
 * whole instructions that end before the next sample, the next queued
 * event and the end of the run (native mixer, no logs; a live run stops
 * this 16 cycles short of its target, where its stop check begins).
 * An instruction that does not fit is left to the loop with its cycles. */
static void run_whole_instructions(Apu* apu, uint64_t* cycles) {
  if (g_knobs.exec_log) return;
  uint64_t limit = 32 - (apu->cycle_phase & 31);
  if (*cycles < limit) limit = *cycles;
  if (apu->live) {
    /* The stop check of a live run looks at instructions that start
     * within 16 cycles of the target; everything before is plain. */
    if (apu->target < apu->counter + 16) return;
    uint64_t room = apu->target - 16 - apu->counter;
    if (room < limit) limit = room;
  }
  if (apu->read_index != apu->write_index) {
    uint64_t t = apu->queue[apu->read_index & QUEUE_MASK].time;
    if (t <= apu->counter) return;
    if (t - apu->counter < limit) limit = t - apu->counter;
  }
  uint64_t start = apu->counter;
  if (apu->spc->halted) {
    /* A halted core counts one cycle per step: take them all at once. */
    Spc* spc = apu->spc;
    spc->cycles = spc->access_index = spc->access_cycle = 0;
    apu->timer_common += limit;
    apu->counter += limit;
  } else {
    uint8_t over = spc_run(apu->spc, (uint32_t)limit);
    if (over) apu->cycles_left = over;
  }
  uint64_t ran = apu->counter - start;
  apu->cycle_phase += (uint32_t)ran;
  *cycles -= ran;
}

/* The SPC700 waiting on a timer across many samples: the rounds of its
 * wait loop that are known to read 0 are counted rather than run, with the
 * samples that fall among them. The loop touches neither audio RAM nor the
 * S-DSP, and the S-DSP never looks at the timers or the core, so only the
 * counts matter. The last such round is left to the plain run: its read
 * brings the timer up to date. A core spinning on "bra $" is counted the
 * same way (its last round, run plainly, leaves the core as every round
 * does). Stops short of the next queued event and,
 * in a live run, of the stop check's window; a sample on the last cycle is
 * left to the loop too. */
static void run_idle_rounds(Apu* apu, uint64_t* cycles) {
  if (g_knobs.exec_log || (apu->dsp->miss.coverage_miss & 0x80)) return;
  uint32_t round;
  int timer = spc_idle_poll_timer(apu->spc, &round);
  /* Or "bra $", whose rounds all alike touch nothing: all of them count. */
  const uint32_t spin = timer < 0 ? spc_spin_round(apu->spc) : 0;
  if (spin) round = spin;
  else if (timer < 0) return;
  uint64_t limit = *cycles;
  if (apu->read_index != apu->write_index) {
    uint64_t t = apu->queue[apu->read_index & QUEUE_MASK].time;
    if (t <= apu->counter) return;
    if (t - apu->counter < limit) limit = t - apu->counter;
  }
  if (apu->live) {
    if (apu->target < apu->counter + 16) return;
    uint64_t room = apu->target - 16 - apu->counter;
    if (room < limit) limit = room;
  }
  uint64_t max = limit / round;
  if (max > 0x100000) max = 0x100000;
  uint32_t zero = spin ? (uint32_t)max : apu_timer_zero_rounds(apu, timer, round, 2, (uint32_t)max);
  if (zero < 2) return;
  uint64_t n = (uint64_t)(zero - 1) * round;
  if (!spin) spc_idle_poll_skip(apu->spc);
  *cycles -= n;
  for (;;) {
    uint64_t to_sample = 32 - (apu->cycle_phase & 31);
    uint64_t d = to_sample < n ? to_sample : n;
    apu->timer_common += d;
    apu->cycle_phase += (uint32_t)d;
    apu->counter += d;
    n -= d;
    if (n == 0) break;
    native_sample(apu);
  }
}

void apu_run_cycles(Apu* apu, uint64_t cycles) {
  /* The step core only takes over inside dsp_run, so the mode is looked up
   * once per run and again after each native sample. */
  int step_core = dsp_step_core_active(apu->dsp);
  while (cycles > 0) {
    if (apu->read_index != apu->write_index) apply_due(apu, apu->counter);
    if (apu->cycles_left == 0) {
      if (apu->live && port_check_stops(apu)) {
        apu->stop = 1;
        break;
      }
      if (g_knobs.exec_log) exec_log(apu);
      apu->cycles_left = (uint8_t)spc_step(apu->spc);
    }
    uint64_t d = cycles < apu->cycles_left ? cycles : apu->cycles_left;
    int chunk_step_core = step_core;
    if (!step_core) {
      if ((apu->cycle_phase & 31) == 0) {
        native_sample(apu);
        step_core = dsp_step_core_active(apu->dsp);
      }
      uint64_t to_sample = 32 - (apu->cycle_phase & 31);
      if (to_sample < d) d = to_sample;
      if (step_core) d = 1; /* switched during that sample */
    }
    if (apu->read_index != apu->write_index) {
      uint64_t t = apu->queue[apu->read_index & QUEUE_MASK].time;
      if (t > apu->counter && t - apu->counter < d) d = t - apu->counter;
    }
    if (d == 0) d = 1;
    if (chunk_step_core) {
      uint64_t n = d;
      if (apu->dsp_lag >= n) {
        apu->dsp_lag = (uint8_t)(apu->dsp_lag - n);
        n = 0;
      } else {
        n -= apu->dsp_lag;
        apu->dsp_lag = 0;
      }
      while (n--) dsp_step(apu->dsp);
    }
    apu->timer_common += d;
    apu->cycles_left = (uint8_t)(apu->cycles_left - d);
    apu->cycle_phase += (uint32_t)d;
    apu->counter += d;
    cycles -= d;
    if (apu->cycles_left == 0 && !step_core && (apu->cycle_phase & 31) != 0) {
      run_idle_rounds(apu, &cycles);
      if ((apu->cycle_phase & 31) != 0) run_whole_instructions(apu, &cycles);
    }
  }
  timers_flush(apu);
}

void apu_step(Apu* apu) { apu_run_cycles(apu, 1); }

int apu_run_to_cpu_time(Apu* apu, uint64_t cpu_time, uint64_t budget) {
  if (!apu->mapping_valid || cpu_time < apu->cpu_anchor) return 1;
  uint64_t target = cpu_time + apu->spc_anchor - apu->cpu_anchor;
  if (target < apu->last_spc_time) target = apu->last_spc_time;
  apu->target = target;
  apu->live = apu_knobs()->access_cycles;
  apu->stop = 0;
  int result;
  for (;;) {
    apply_due(apu, apu->counter);
    if (apu->counter >= target || apu->stop) {
      result = 1;
      break;
    }
    if (budget == 0) {
      result = 0;
      break;
    }
    uint64_t n = target - apu->counter;
    if (budget < n) n = budget;
    uint64_t before = apu->counter;
    apu_run_cycles(apu, n);
    uint64_t ran = apu->counter - before;
    budget = ran < budget ? budget - ran : 0;
  }
  apu->live = 0;
  apu->stop = 0;
  return result;
}

int apu_run_until(Apu* apu, uint64_t spc_time, uint64_t budget) {
  apu->live = 1;
  apu->target = spc_time;
  apu->stop = 0;
  int result;
  for (;;) {
    if (apu->counter > spc_time) {
      result = 1;
      break;
    }
    if (apu->stop || budget == 0) {
      result = apu->stop;
      break;
    }
    uint64_t n = spc_time - apu->counter + 1;
    if (budget < n) n = budget;
    uint64_t before = apu->counter;
    apu_run_cycles(apu, n);
    uint64_t ran = apu->counter - before;
    budget = ran < budget ? budget - ran : 0;
  }
  apu->live = 0;
  apu->stop = 0;
  return result;
}

int apu_port_queue_drain(Apu* apu, uint64_t budget) {
  while (apu->read_index != apu->write_index) {
    if (budget == 0) return 0;
    uint64_t t = apu->queue[apu->read_index & QUEUE_MASK].time;
    uint64_t n = t <= apu->counter ? 1 : t - apu->counter + 1;
    if (budget < n) n = budget;
    apu_run_cycles(apu, n);
    budget -= n;
  }
  return 1;
}

/* ---- boot-ROM protocol shortcuts ---- */

int apu_ipl_wait_ready(Apu* apu, uint8_t port, uint8_t value, uint64_t budget) {
  for (;;) {
    if (apu->cpu_to_spc[port & 3] != value) apu_set_input_port(apu, port & 3, value);
    if (apu->spc_to_cpu[0] == 0xAA && apu->spc_to_cpu[1] == 0xBB) return 1;
    if (budget == 0) return 0;
    apu_step(apu);
    budget--;
  }
}

int apu_ipl_begin(Apu* apu, uint16_t aram_address, uint64_t budget) {
  apu_set_input_port(apu, 2, (uint8_t)aram_address);
  apu_set_input_port(apu, 3, (uint8_t)(aram_address >> 8));
  apu_set_input_port(apu, 1, 0);
  apu_set_input_port(apu, 0, 0xCC);
  while (apu->spc_to_cpu[0] != 0xCC) {
    if (budget == 0) return 0;
    apu_step(apu);
    budget--;
  }
  memset(apu->cpu_to_spc, 0, sizeof apu->cpu_to_spc);
  return 1;
}

/* ---- state ---- */

void apu_port_queue_save(const Apu* apu, ApuPortQueueSnapshot* out) {
  if (!apu || !out) return;
  memset(out, 0, sizeof *out);
  memcpy(out->events, apu->queue, sizeof out->events);
  out->read_index = apu->read_index;
  out->write_index = apu->write_index;
  out->counter = apu->counter;
  out->cpu_anchor = apu->cpu_anchor;
  out->spc_anchor = apu->spc_anchor;
  out->last_cpu_time = apu->last_cpu_time;
  out->last_spc_time = apu->last_spc_time;
  out->mapping_valid = apu->mapping_valid;
}

void apu_port_queue_load(Apu* apu, const ApuPortQueueSnapshot* in) {
  if (!apu || !in) return;
  memcpy(apu->queue, in->events, sizeof apu->queue);
  apu->read_index = in->read_index;
  apu->write_index = in->write_index;
  apu->counter = in->counter;
  apu->cpu_anchor = in->cpu_anchor;
  apu->spc_anchor = in->spc_anchor;
  apu->last_cpu_time = in->last_cpu_time;
  apu->last_spc_time = in->last_spc_time;
  apu->mapping_valid = in->mapping_valid;
}

static void io_pack(const Apu* apu, uint8_t* b) {
  memset(b, 0, APU_IO_BLOCK_SIZE);
  b[0] = apu->rom_enabled;
  b[1] = apu->dsp_address;
  for (int i = 0; i < 4; ++i) b[4 + i] = (uint8_t)(apu->cycle_phase >> (8 * i));
  memcpy(b + 8, apu->cpu_to_spc, 4);
  memcpy(b + 12, apu->aux, 2);
  memcpy(b + 14, apu->spc_to_cpu, 4);
  for (int i = 0; i < 3; ++i) {
    const ApuTimer* t = &apu->timer[i];
    uint8_t* o = b + 18 + 5 * i;
    o[0] = t->countdown;
    o[1] = t->stage;
    o[2] = t->target;
    o[3] = t->output;
    o[4] = t->enabled;
  }
  b[33] = apu->cycles_left;
}

static void io_unpack(Apu* apu, const uint8_t* b) {
  apu->rom_enabled = b[0] ? 1 : 0;
  apu->dsp_address = b[1];
  apu->cycle_phase = (uint32_t)b[4] | (uint32_t)b[5] << 8 | (uint32_t)b[6] << 16 |
                     (uint32_t)b[7] << 24;
  memcpy(apu->cpu_to_spc, b + 8, 4);
  memcpy(apu->aux, b + 12, 2);
  memcpy(apu->spc_to_cpu, b + 14, 4);
  for (int i = 0; i < 3; ++i) {
    ApuTimer* t = &apu->timer[i];
    const uint8_t* o = b + 18 + 5 * i;
    t->countdown = o[0];
    t->stage = o[1];
    t->target = o[2];
    t->output = o[3] & 15;
    t->enabled = o[4] ? 1 : 0;
  }
  apu->cycles_left = b[33];
}

void apu_state(Apu* apu, StateStream* s) {
  /* The packed blocks start from the current values, so a validating
   * stream (which moves no bytes) leaves the unit as it was. */
  uint8_t io[APU_IO_BLOCK_SIZE];
  timers_flush(apu);
  io_pack(apu, io);
  /* After the flush a timer is at most one instruction ahead. */
  uint8_t lags[4] = {(uint8_t)-apu->timer_own[0], (uint8_t)-apu->timer_own[1],
                     (uint8_t)-apu->timer_own[2], apu->dsp_lag};
  state_transfer(s, apu->aram, sizeof apu->aram);
  state_transfer(s, io, sizeof io);
  state_transfer(s, lags, sizeof lags);
  if (!s->writing && !s->failed) {
    io_unpack(apu, io);
    apu->timer_common = 0;
    for (int i = 0; i < 3; ++i) apu->timer_own[i] = -(int64_t)lags[i];
    apu->dsp_lag = lags[3];
  }
  dsp_state(apu->dsp, s);
  spc_state(apu->spc, s);
}
