/*
 * Turns the CPU's master clock into an SPC cycle target, then runs the APU to that target or
 * queues a port write at it. The target comes from apu_spc_time in master-clock mode and from the
 * frame start once apu_frame_start has anchored the clock; with neither, apu_touch credits cycles
 * from port activity and the pending credit is run. Catch-ups booked by apu_sync_defer stay owed
 * until apu_sync_flush runs them, so code that looks at or changes the APU flushes first. The
 * anchor, the paced values and the debt are file statics shared by these paths, and
 * apu_timing_reset starts the timing afresh.
 */
#include "runtime/console/apu_sync.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "runtime/audio/apu.h"
#include "runtime/audio/out/audio_out.h"
#include "runtime/audio/audio_stats.h"
#include "runtime/audio/dsp.h"
#include "runtime/audio/global_lock.h"
#include "runtime/audio/out/pcm_voice.h"
#include "runtime/console/console_cpu.h"
#include "runtime/console/console_settings.h"
#include "runtime/console/mmio.h"
#include "runtime/console/seams.h"
#include "runtime/console/snes.h"
#include "runtime/console/snes_inline.h"

/* Clock units: master 21,477,270 Hz; the mapping goes through 2,050,560 Hz,
 * two per SPC cycle. */
#define MASTER_HZ 21477270ull
#define HALF_SPC_HZ 2050560ull

/* ---- switches ---- */

typedef struct SyncKnobs {
  int loaded;
  int master_override; /* -1: follow the settings */
  /* lead is in master clocks. kr and kw are in half SPC cycles: kr is added to the instant of a
     write, kw is taken off the instant of a read. */
  int32_t lead, kr, kw;
  /* Nonzero keeps knobs() from replacing lead with the environment's value. */
  int lead_override;
  double touch_scale;
  long long sync_watch;
  int sync_watch_set;
} SyncKnobs;

static SyncKnobs g_k = {0, -1, 0, 0, 0, 0, 1.0, 0, 0};

/* An unset or empty variable gives dflt, while text that does not start with a number gives 0, as
   strtol does. */
static int32_t env_dec(const char* name, int32_t dflt) {
  const char* v = getenv(name);
  if (!v || !*v) return dflt;
  return (int32_t)strtol(v, NULL, 10);
}

static SyncKnobs* knobs(void) {
  if (!g_k.loaded) {
    g_k.loaded = 1;
    if (!g_k.lead_override) g_k.lead = env_dec("QUILLON_APU_LEAD", 0);
    g_k.kr = env_dec("QUILLON_APU_KR", 0);
    g_k.kw = env_dec("QUILLON_APU_KW", 0);
    const char* t = getenv("QUILLON_APU_TOUCH_CYCLES");
    double cycles = t && *t ? strtod(t, NULL) : 0.0;
    /* 512 gives a scale of 2.0; an unset, zero, negative or unreadable value gives 1.0. */
    g_k.touch_scale = cycles > 0.0 ? cycles / 256.0 : 1.0;
    const char* w = getenv("QUILLON_SYNC_WATCH");
    g_k.sync_watch_set = w && *w;
    g_k.sync_watch = g_k.sync_watch_set ? strtoll(w, NULL, 10) : 0;
  }
  return &g_k;
}

/* Clearing loaded makes the next knobs() call read the environment; both overrides are dropped, so
   the settings and the environment's lead count again. */
void apu_sync_reload(void) {
  g_k.loaded = 0;
  g_k.master_override = -1;
  g_k.lead_override = 0;
}

bool apu_master_clock_mode(void) {
  knobs();
  if (g_k.master_override >= 0) return g_k.master_override != 0;
  return console_settings()->apu_master_clock;
}

void apu_master_clock_set(bool on, int32_t lead) {
  knobs();
  /* Storing 0 forces the mode off rather than handing the choice back to the settings; only a
     negative value does that. */
  g_k.master_override = on ? 1 : 0;
  g_k.lead = lead;
  g_k.lead_override = 1;
}

/* ---- globals ---- */

static uint16_t g_access_address; /* 0: none */
/* True only while apu_port_write computes its target; it moves the instant 4 master clocks later. */
static bool g_write_in_progress;
static int64_t g_offset;           /* rebasing offset of the master-clock mapping */
static uint64_t g_touch_last_count; /* access counter at the last touch */
static uint64_t g_touch_last_clock;
/* The audio ring's read position at the last change seen, with the wall time of that change beside
   it; together they show whether playback is moving. */
static uint32_t g_seen_read_count;
static uint64_t g_seen_since_ms;
static uint64_t g_last_touch_ms;
static bool g_seen_valid;
static UnlockHookFn g_unlock_hook;
static _Thread_local bool t_hook_running;
static ApuClockMapFn g_clock_map;
static ApuWallClockFn g_wall_clock;
/* Kept for the port log and apu_last_recorded_target; no run is steered by it. */
static uint64_t g_recorded_target;

/* Frame anchoring. */
static uint64_t g_frame_start_clock;
static bool g_anchored;
static bool g_frame_paced;
/* The paced values chain from frame to frame: the end target worked out at a boundary becomes the
   start target of the next frame. */
static uint64_t g_paced_start_clock;
static uint64_t g_paced_start_target;
static uint64_t g_paced_end_target;
static uint64_t g_paced_credited;

static uint64_t monotonic_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

static uint64_t wall_ms(void) { return g_wall_clock ? g_wall_clock() : monotonic_ms(); }

void apu_touch_clock_set(ApuWallClockFn fn) { g_wall_clock = fn; }
uint64_t apu_last_recorded_target(void) { return g_recorded_target; }

static Apu* machine_apu(void) { return g_snes ? g_snes->apu : NULL; }

/* ---- clock mapping ---- */

int64_t apu_spc_time(int64_t k) {
  SyncKnobs* kn = knobs();
  const uint64_t master = console_cpu()->master;
  /* With a port address set, the interpreter's offset for that access replaces the plain lead. */
  uint32_t lead = g_access_address ? interp_access_offset(g_access_address, (uint32_t)kn->lead)
                                   : (uint32_t)kn->lead;
  uint64_t t = master + lead + (g_write_in_progress ? 4u : 0u);
  /* The map's result replaces the sum, so the map has to account for the lead and the write flag
     itself. */
  if (g_clock_map) t = g_clock_map(master, lead, g_write_in_progress);
  /* An access instant at or past the next refresh slot comes 40 clocks later. The comparison uses
     the unmapped instant, and master > 0 keeps master - 1 from wrapping. */
  if (g_snes && snes_refresh_at_beam() && master > 0) {
    uint64_t slot = snes_next_refresh(g_snes, master - 1);
    if (master + lead + (g_write_in_progress ? 4u : 0u) >= slot) t += 40;
  }
  /* Converts whole seconds and the remainder separately. Multiplying t directly would overflow 64
     bits after under five days of emulated time. One second, 21,477,270 clocks, gives 2,050,560
     half cycles. */
  uint64_t u = (t / MASTER_HZ) * HALF_SPC_HZ + ((t % MASTER_HZ) * HALF_SPC_HZ) / MASTER_HZ;
  /* k is added before halving, so an odd half cycle can still tip the result. */
  int64_t target = ((int64_t)u + k) / 2 - g_offset;
  Apu* apu = machine_apu();
  if (apu) {
    int64_t c = (int64_t)apu->counter;
    /* A target over 4096 cycles behind the counter, or further ahead than the budget, is taken as
       a jump in time. The offset is then chosen so that this instant equals the counter: at a raw
       time of 5,000,000 and a counter of 100 it becomes 4,999,900 and the target 100. Later
       targets go on from there. */
    if (target < c - 4096 || target > c + (int64_t)APU_SYNC_MASTER_BUDGET) {
      g_offset = ((int64_t)u + k) / 2 - c;
      target = c;
    }
  }
  return target;
}

/* The anchored target at a (mapped) CPU clock. */
static inline uint64_t anchored_target_at(uint64_t clock) {
  if (g_frame_paced) {
    /* A clock before the frame start counts as no time passed. There is no upper limit, so a long
       frame goes on earning cycles. */
    uint64_t e = clock > g_paced_start_clock ? clock - g_paced_start_clock : 0;
    return e * APU_FRAME_CYCLES / SNES_FRAME_CLOCKS + g_paced_start_target;
  }
  uint64_t e = clock - g_frame_start_clock; /* unsigned difference */
  /* Keeps the target below the next frame's first cycle. A clock before the frame start wraps to a
     huge difference and so lands here too. Halfway through frame 10 the target is 8544 + 170,880 =
     179,424. */
  if (e > SNES_FRAME_CLOCKS - 1) e = SNES_FRAME_CLOCKS - 1;
  return e * APU_FRAME_CYCLES / SNES_FRAME_CLOCKS +
         (uint64_t)(uint32_t)runtime_frame_number() * APU_FRAME_CYCLES;
}

uint64_t apu_anchored_target(void) { return anchored_target_at(overclock_map(console_cpu()->master)); }

/* ---- touch ---- */

void apu_touch(void) {
  Snes* s = g_snes;
  /* Leaves before the access count is taken over, so accesses made during a bridge run are
     credited by a later touch. */
  if (!s || interp_in_bridge_run()) return;
  SyncKnobs* kn = knobs();
  uint64_t growth = g_apu_port_access_count - g_touch_last_count;
  g_touch_last_count = g_apu_port_access_count;
  uint64_t scaled = (uint64_t)((double)growth * kn->touch_scale);
  /* Seven scaled accesses earn two cycles. The scaled growth is cut to a whole number first, but
     the credit keeps its fraction. */
  s->pendingApuCycles += (double)scaled * 2.0 / 7.0;
  g_touch_last_clock = console_cpu()->master;
  uint64_t bonus = 0;
  int live = 1;
  if (!runahead_active() && s->apu && s->apu->dsp) {
    uint64_t now = wall_ms();
    uint32_t rc = s->apu->dsp->ring_read;
    /* A moved read position means the device is consuming samples, so the stall timer starts
       again. */
    if (!g_seen_valid || rc != g_seen_read_count) {
      g_seen_valid = true;
      g_seen_read_count = rc;
      g_seen_since_ms = now;
    } else if (now - g_seen_since_ms >= 250) {
      /* After 250 ms without movement, wall time stands in for the device at 1024 cycles per
         millisecond. A gap of 10 ms adds 10,240; the cap of 32 ms limits one touch to 32,768. */
      uint64_t since = now - g_last_touch_ms;
      if (since > 32) since = 32;
      bonus = 1024 * since;
      s->pendingApuCycles += (double)bonus;
      live = 0;
    }
    /* Updated on live touches too, so the first bonus covers only the gap since the previous touch
       and not the whole stall. */
    g_last_touch_ms = now;
  }
  audio_stats_port_touch(live, bonus);
}

/* ---- port paths ---- */

void apu_port_log(char kind, uint16_t address, uint8_t value) {
  if (address < 0x2140 || address > 0x2143 || !apu_knobs()->port_log) return;
  apu_sync_flush();
  Apu* apu = machine_apu();
  uint64_t t;
  /* With a timed clock the log shows the recorded target, not the counter, so callers must record
     the target before logging. */
  if (apu_master_clock_mode() || g_anchored) t = g_recorded_target;
  else t = apu ? apu->counter : 0;
  fprintf(stderr, "[pl] C%c %02X %llu %llu %u\n", kind, value,
          (unsigned long long)console_cpu()->master, (unsigned long long)t,
          (unsigned)(address & 3));
}

static uint64_t read_target(void) {
  int64_t t = apu_spc_time(-(int64_t)knobs()->kw);
  /* A negative target would turn into a huge unsigned one, so it becomes 0. */
  return t < 0 ? 0 : (uint64_t)t;
}

/* Runs the APU to an SPC time in master-clock mode; 0 when the budget ran
 * out. */
static int run_to_spc_time(Apu* apu, uint64_t target, uint64_t budget) {
  if (apu->counter >= target) return 1;
  /* target cannot be 0 here, since the counter would already have reached it, so target - 1 does
     not wrap. */
  return apu_run_until(apu, target - 1, budget);
}

/* Guest-clock run to a target in bounded steps, letting the audio thread in
 * between. Returns the cycles run. */
static uint64_t run_guest_chunks(Apu* apu, uint64_t target, uint64_t budget) {
  uint64_t ran = 0;
  /* The caller must hold the global lock, which is released and retaken after each step. The
     counter is therefore read afresh every time. A lag of 40,000 cycles runs as 17,088, 17,088 and
     5,824. */
  while (apu->counter < target && ran < budget) {
    uint64_t n = target - apu->counter;
    if (n > APU_FRAME_CYCLES) n = APU_FRAME_CYCLES;
    if (n > budget - ran) n = budget - ran;
    uint64_t before = apu->counter;
    apu_run_cycles(apu, n);
    ran += apu->counter - before;
    global_unlock();
    global_lock();
  }
  return ran;
}

void apu_port_sync(void) {
  Snes* s = g_snes;
  Apu* apu = machine_apu();
  if (!s || !apu) return;
  /* Owed cycles belong before this access, so they run before a target is computed or compared.
     The flush takes the global lock again although the caller holds it, so the lock has to nest. */
  apu_sync_flush();
  if (apu_master_clock_mode()) {
    SyncKnobs* kn = knobs();
    uint64_t master = console_cpu()->master;
    uint64_t target = read_target();
    if (kn->sync_watch_set) {
      long long d = (long long)master - kn->sync_watch;
      if (d >= -200 && d <= 200)
        printf("[sync] master=%llu portClock=%llu last=%llu out0=%02X pc=%04X\n",
               (unsigned long long)master, (unsigned long long)apu->counter,
               (unsigned long long)target, apu->spc_to_cpu[0], apu->spc->pc);
    }
    g_recorded_target = target;
    /* A timeout is only reported; the CPU then reads the port as the APU left it. */
    if (!run_to_spc_time(apu, target, APU_SYNC_MASTER_BUDGET))
      fprintf(stderr, "[apu] CPU-port master-clock sync timed out\n");
    g_recorded_target = target;
  } else if (g_anchored) {
    audio_stats_set_producer(1);
    uint64_t target = apu_anchored_target();
    g_recorded_target = target;
    uint64_t ran = run_guest_chunks(apu, target, APU_SYNC_GUEST_BUDGET);
    audio_stats_sync_clocks(0, ran);
    audio_stats_set_producer(0);
    if (apu->counter < target) fprintf(stderr, "[apu] CPU-port guest-clock sync timed out\n");
  } else {
    apu_touch();
    snes_run_apu_pending(s);
  }
}

void apu_port_sync_at(uint16_t address) {
  /* Restored afterwards, so a nested call does not lose the outer access address. */
  uint16_t saved = g_access_address;
  g_access_address = address;
  apu_port_sync();
  g_access_address = saved;
}

static void queue_at(Apu* apu, uint8_t port, uint8_t value, uint64_t t) {
  while (!apu_port_queue_insert(apu, port, value, t)) apu_step(apu);
}

void apu_port_write(uint16_t address, uint8_t value) {
  /* A true result from port_write_observe ends the write here, before the APU is touched.
     Speculative writes do not reach the observer. */
  if (speculation_active() || port_write_observe(address, value)) return;
  Snes* s = g_snes;
  Apu* apu = machine_apu();
  if (!s || !apu) return;
  /* The four ports repeat through the whole address range: $2146 is port 2. */
  uint8_t port = (uint8_t)(address & 3);
  apu_sync_flush();
  global_lock();
  if (apu_master_clock_mode()) {
    audio_stats_cpu_port_write(port, value);
    /* The address and the flag shape the target from apu_spc_time. Both are cleared at once, so
       later reads do not inherit the write's timing. */
    g_access_address = address;
    g_write_in_progress = true;
    int64_t t = apu_spc_time((int64_t)knobs()->kr + 3);
    g_write_in_progress = false;
    g_access_address = 0;
    uint64_t when = t < 0 ? 0 : (uint64_t)t;
    g_recorded_target = when;
    queue_at(apu, port, value, when);
  } else {
    /* Without a timed clock the write cannot be queued for an instant, so the APU is brought up to
       date first and the port is then set directly. */
    if (!g_anchored) {
      apu_touch();
      snes_run_apu_pending(s);
    }
    audio_stats_cpu_port_write(port, value);
    if (g_anchored) {
      uint64_t when = apu_anchored_target();
      g_recorded_target = when;
      queue_at(apu, port, value, when);
    } else {
      apu_set_input_port(apu, port, value);
    }
  }
  apu_port_log('W', address, value);
  global_unlock();
}

/* ---- deferred catch-up ---- */

static Apu* g_owed_apu; /* null: nothing owed */
/* Counter value the owed APU has to reach; meaningful only while g_owed_apu is set. */
static uint64_t g_owed_to;
static bool g_deferral_off;

void apu_sync_set_deferral(bool on) {
  /* Settles what was booked under the old setting before changing it. */
  apu_sync_flush();
  g_deferral_off = !on;
}

void apu_sync_flush(void) {
  Apu* owed = g_owed_apu;
  if (!owed) return;
  /* Cleared before the run, which releases the lock between steps, so a nested flush finds nothing
     owed and returns. */
  g_owed_apu = NULL;
  Apu* apu = machine_apu();
  /* A debt of another APU, or one the counter has already passed, is dropped. */
  if (apu != owed || apu->counter >= g_owed_to) return;
  global_lock();
  audio_stats_set_producer(1);
  run_guest_chunks(apu, g_owed_to, UINT64_MAX);
  audio_stats_set_producer(0);
  global_unlock();
}

/* Called for every interpreted store: the helpers it needs are done in
 * place. */
bool apu_sync_defer(uint64_t master_clocks) {
  Snes* s = g_snes;
  Apu* apu = s ? s->apu : NULL;
  /* These refusals come before snes_book_apu, so on false no credit has been booked and the caller
     can do the whole catch-up itself. */
  if (g_deferral_off || !apu || !g_anchored) return false;
  /* The settings' master-clock switch or an override that sets it, as
   * apu_master_clock_mode decides, read once (the settings stay where
   * they were loaded). */
  static const ConsoleSettings* settings;
  if (__builtin_expect(!g_k.loaded || !settings, 0)) {
    knobs();
    settings = console_settings();
  }
  if (settings->apu_master_clock || g_k.master_override > 0) return false;
  if (g_owed_apu != apu) g_owed_apu = NULL;
  /* Builds on an earlier debt, so credits add up: owed to 1500 with a credit of 20 gives 1520,
     wherever the counter stands. */
  uint64_t to = g_owed_apu ? g_owed_to : apu->counter;
  /* The credit and its run, as snes_run_apu_pending makes them. */
  to += snes_book_apu(s, master_clocks);
  /* The anchored port sync: up to the CPU's instant, within its budget.
   * Without the clock-map hook the overclock is off and maps nothing. */
  const uint64_t now = console_cpu()->master;
  uint64_t target = anchored_target_at(__builtin_expect(snes_g_clock_map != NULL, 0) ? overclock_map(now) : now);
  /* The credit and the target run neck and neck: no branch on which leads. */
  const uint64_t lead = (target - to) & (0 - (uint64_t)(target > to));
  /* Too far to book. The credit alone is recorded as owed, and apu_port_sync first flushes it,
     then runs towards the target within its budget and reports a timeout. */
  if (__builtin_expect(lead > APU_SYNC_GUEST_BUDGET, 0)) {
    g_owed_apu = apu;
    g_owed_to = to;
    global_lock();
    apu_port_sync();
    global_unlock();
    return true;
  }
  g_recorded_target = target;
  to += lead;
  if (lead) audio_stats_sync_clocks(0, lead);
  if (to > apu->counter) {
    g_owed_apu = apu;
    g_owed_to = to;
    /* Limits how far the APU lags: with the counter at 1000, a debt up to 3200 is 2200 cycles and
       runs now. */
    if (to - apu->counter >= APU_OWED_BOUND) apu_sync_flush();
  }
  return true;
}

/* ---- frames ---- */

void apu_frame_paced_enable(bool on) { g_frame_paced = on; }
bool apu_frame_paced(void) { return g_frame_paced; }
bool apu_clock_anchored(void) { return g_anchored; }

double apu_frame_stretch(void) {
  /* No paced frame has been credited yet, so the stretch is neutral. Afterwards 21,360 credited
     cycles give 1.25. */
  if (!g_frame_paced || g_paced_credited == 0) return 1.0;
  return (double)g_paced_credited / (double)APU_FRAME_CYCLES;
}

void apu_frame_start(void) {
  uint64_t m = console_cpu()->master;
  g_frame_start_clock = m;
  g_paced_start_clock = m;
  g_anchored = true;
  /* Continues from the target the last boundary computed, so the boundary sync has to come before
     this call. */
  g_paced_start_target = g_paced_end_target;
}

static void paced_end_target(void) {
  uint64_t m = console_cpu()->master;
  uint64_t e = m > g_paced_start_clock ? m - g_paced_start_clock : 0;
  uint64_t end = g_paced_start_target + e * APU_FRAME_CYCLES / SNES_FRAME_CLOCKS;
  /* A frame is credited at least 17,088 cycles: half a frame's clocks still earn that much, one
     and a half earn 25,632. */
  if (end < g_paced_start_target + APU_FRAME_CYCLES) end = g_paced_start_target + APU_FRAME_CYCLES;
  g_paced_end_target = end;
  g_paced_credited = end - g_paced_start_target;
}

void apu_frame_boundary_sync(int32_t frame_counter) {
  Apu* apu = machine_apu();
  if (!apu || speculation_active()) return;
  apu_sync_flush();
  global_lock();
  if (apu_master_clock_mode()) {
    /* Only keeps the paced values current; in this mode the run below follows read_target. */
    if (g_frame_paced) paced_end_target();
    if (!run_to_spc_time(apu, read_target(), APU_FRAME_SYNC_MASTER_BUDGET))
      fprintf(stderr, "[apu] frame-boundary master-clock sync timed out\n");
  } else {
    audio_stats_set_producer(1);
    /* Without pacing the target depends on the frame number alone: frame 60 ends at 1,025,280. */
    uint64_t target = (uint64_t)(uint32_t)frame_counter * APU_FRAME_CYCLES;
    if (g_frame_paced) {
      paced_end_target();
      target = g_paced_end_target;
    }
    uint64_t ran = run_guest_chunks(apu, target, APU_SYNC_GUEST_BUDGET);
    audio_stats_sync_clocks(1, ran);
    audio_stats_set_producer(0);
    if (apu->counter < target)
      fprintf(stderr, "[apu] frame-boundary guest-clock sync timed out\n");
  }
  global_unlock();
}

void apu_timing_reset(void) {
  /* The debt was measured under the old timing, so it is run before the anchor and clocks change. */
  apu_sync_flush();
  uint64_t m = console_cpu()->master;
  g_anchored = false;
  g_paced_start_clock = g_paced_start_target = g_paced_end_target = g_paced_credited = 0;
  g_frame_start_clock = m;
  /* Reset together with g_touch_last_count. Their unsigned difference is the growth in apu_touch,
     and clearing only this one would make it wrap to a huge credit. */
  g_apu_port_access_count = 0;
  g_touch_last_count = 0;
  g_touch_last_clock = m;
  g_offset = 0;
  pcm_voice_reset_all();
}

void frame_start_get(uint64_t* clock, bool* anchored) {
  if (clock) *clock = g_frame_start_clock;
  if (anchored) *anchored = g_anchored;
}

void frame_start_set(uint64_t clock, bool anchored) {
  g_frame_start_clock = clock;
  g_anchored = anchored;
}

void apu_touch_state_get(uint64_t* count, uint64_t* clock) {
  if (count) *count = g_touch_last_count;
  if (clock) *clock = g_touch_last_clock;
}

void apu_touch_state_set(uint64_t count, uint64_t clock) {
  /* Has to fit the restored access counter; a larger count would make the growth in apu_touch
     wrap. */
  g_touch_last_count = count;
  g_touch_last_clock = clock;
}

void apu_paced_state_get(uint64_t values[4]) {
  values[0] = g_paced_start_clock;
  values[1] = g_paced_start_target;
  values[2] = g_paced_end_target;
  values[3] = g_paced_credited;
}

void apu_paced_state_set(const uint64_t values[4]) {
  g_paced_start_clock = values[0];
  g_paced_start_target = values[1];
  g_paced_end_target = values[2];
  g_paced_credited = values[3];
}

void apu_clock_map_set(ApuClockMapFn fn) { g_clock_map = fn; }

/* ---- unlock hook ---- */

void unlock_hook_set(UnlockHookFn fn) { g_unlock_hook = fn; }

void unlock_hook_run(void) {
  /* The per-thread flag stops recursion when the hook itself takes and releases the global lock. */
  if (!g_unlock_hook || audio_output_muted() || speculation_active() || t_hook_running) return;
  t_hook_running = true;
  g_unlock_hook();
  t_hook_running = false;
}

/* ---- high-level SPC upload ---- */

static uint8_t guest_byte(uint32_t address) {
  uint8_t* p = guest_ptr(address & 0xFFFFFF);
  /* An address without memory behind it reads as 0. */
  return p ? *p : 0;
}

int spc_upload_hle(const SpcUploadDesc* desc, bool reset_registers, bool handshake,
                   SnesCpuRegs* regs) {
  Snes* s = g_snes;
  Apu* apu = machine_apu();
  if (!desc || !s || !apu) return 0;
  /* Masks to the 128 KB of WRAM; the pointer's second and third bytes wrap the same way. */
  uint32_t pa = desc->pointer_address & 0x1FFFF;
  uint32_t stream = (uint32_t)s->wram[pa] | (uint32_t)s->wram[(pa + 1) & 0x1FFFF] << 8 |
                    (uint32_t)s->wram[(pa + 2) & 0x1FFFF] << 16;
  int ok = 1;
  apu_sync_flush();
  global_lock();
  /* Writes the CPU made earlier must reach the APU before its memory and ports are overwritten. */
  if (!apu_port_queue_drain(apu, APU_SYNC_MASTER_BUDGET))
    fprintf(stderr, "[apu] queued port events did not reach upload boundary\n");
  if (!apu->rom_enabled && handshake) {
    if (!apu_ipl_wait_ready(apu, 1, apu->cpu_to_spc[1], APU_SYNC_GUEST_BUDGET))
      fprintf(stderr,
              "[apu] SPC transfer-ready timeout pc=%04x stopped=%d in=%02x%02x out=%02x%02x "
              "edge=%02x%02x buf=%02x%02x\n",
              apu->spc->pc, apu->spc->halted, apu->cpu_to_spc[0], apu->cpu_to_spc[1],
              apu->spc_to_cpu[0], apu->spc_to_cpu[1], apu->aram[0], apu->aram[1], apu->aram[4],
              apu->aram[5]);
  }
  /* Discards the port events still queued, so they cannot arrive in the newly loaded program. */
  apu->read_index = apu->write_index;
  uint32_t at = stream;
  int terminated = 0;
  /* Bounds a stream that has no terminator; running out of blocks leaves terminated at 0 and the
     call returns 0. */
  for (int block = 0; block < 513; ++block) {
    uint16_t len = (uint16_t)(guest_byte(at) | guest_byte(at + 1) << 8);
    uint16_t dest = (uint16_t)(guest_byte(at + 2) | guest_byte(at + 3) << 8);
    at += 4;
    if (len == 0) {
      /* With the boot ROM still mapped, its last step is done directly: ROM off, ports and pending
         credit cleared, and a jump to dest with the registers zeroed. A dest of 0 leaves the
         program counter alone. */
      if (apu->rom_enabled) {
        apu->rom_enabled = 0;
        memset(apu->cpu_to_spc, 0, 4);
        memset(apu->spc_to_cpu, 0, 4);
        s->pendingApuCycles = 0;
        if (dest != 0) {
          apu->spc->a = apu->spc->x = apu->spc->y = 0;
          if (apu->spc->sp == 0) apu->spc->sp = 0xEF;
          apu->spc->pc = dest;
        }
      } else if (handshake) {
        if (!apu_ipl_begin(apu, dest, APU_SYNC_GUEST_BUDGET))
          fprintf(stderr, "[apu] SPC transfer terminator timed out\n");
      } else {
        memset(apu->cpu_to_spc, 0, 4);
        memset(apu->spc_to_cpu, 0, 4);
      }
      terminated = 1;
      break;
    }
    /* The cast wraps the destination within 64 KB, so the byte after 0xFFFF goes to 0x0000. */
    for (uint32_t i = 0; i < len; ++i) apu->aram[(uint16_t)(dest + i)] = guest_byte(at + i);
    at += len;
  }
  /* Port accesses up to this point earn no credit at the next touch. */
  g_touch_last_count = g_apu_port_access_count;
  global_unlock();
  if (!terminated) {
    fprintf(stderr, "[apu] bad SPC upload stream at %02X:%04X\n", (stream >> 16) & 0xFF,
            stream & 0xFFFF);
    ok = 0;
  }
  if (ok && reset_registers && regs) {
    /* Only the low byte of A is cleared; the high byte stays as the caller had it. */
    regs->a &= 0xFF00;
    regs->x = regs->y = 0;
    regs->z = 1;
    regs->n = 0;
  }
  return ok;
}
