/* The CPU overclock: compresses the CPU clock after a rebase point so that
 * the guest runs more instructions per field. */
#include <stddef.h>

#include "runtime/console/apu_sync.h"
#include "runtime/console/console_cpu.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/services/services.h"
#include "runtime/console/snes.h"

/* Time past g_rebase is divided by the percentage before the beam sees it, while charged clocks
   are multiplied by it, so the CPU gains room and the hardware keeps its pace. Mapping, scaling
   and compressing act only above 100 percent and on the frame thread. Compressing makes the mapped
   time the real CPU clock and moves the rebase point there. */
static uint32_t g_percent = 100;
static uint64_t g_rebase;
static uint64_t g_removed_this_frame;
static uint64_t g_frames;
static uint64_t g_frames_removed;
static uint64_t g_total_removed;

static bool acting(void) { return g_percent > 100 && runtime_on_frame_thread(); }

static uint64_t clock_map_hook(uint64_t time) { return overclock_map(time); }

void overclock_set_percent(uint32_t percent) {
  if (percent < 100) percent = 100;
  if (percent > 400) percent = 400;
  g_percent = percent;
  snes_set_clock_map_hook(percent > 100 ? clock_map_hook : NULL);
}

uint32_t overclock_percent(void) { return g_percent; }

uint64_t overclock_map(uint64_t time) {
  if (!acting() || g_rebase >= time) return time;
  /* At 200 percent with a rebase at 1000, time 1400 maps to 1200. */
  return g_rebase + (time - g_rebase) * 100u / g_percent;
}

uint64_t overclock_scale_cycles(uint64_t cycles) {
  if (!acting()) return cycles;
  /* Rounds up: 3 clocks at 150 percent become 5, which map back to 3. */
  return (cycles * g_percent + 99u) / 100u;
}

void overclock_compress_clock(void) {
  if (!acting()) return;
  CpuState* cpu = console_cpu();
  const uint64_t a = cpu->master;
  const uint64_t b = overclock_map(a);
  if (b < a) {
    cpu->master = b;
    /* Stamps taken before the move must not lie ahead of the lowered clock. */
    if (cpu->insn_master > b) cpu->insn_master = b;
    uint64_t count = 0, touched = 0;
    apu_touch_state_get(&count, &touched);
    if (touched > b) apu_touch_state_set(count, b);
    g_removed_this_frame += a - b;
  }
  g_rebase = b;
}

void overclock_rebase(void) {
  if (acting()) g_rebase = console_cpu()->master;
}

void overclock_frame_end(void) {
  if (g_removed_this_frame) {
    g_total_removed += g_removed_this_frame;
    g_frames_removed++;
  }
  g_removed_this_frame = 0;
  g_frames++;
  /* Set at any percentage, so an overclock switched on later counts from this frame end. */
  g_rebase = console_cpu()->master;
}

void overclock_stats(uint64_t* frames, uint64_t* frames_removed, uint64_t* clocks_removed) {
  if (frames) *frames = g_frames;
  if (frames_removed) *frames_removed = g_frames_removed;
  if (clocks_removed) *clocks_removed = g_total_removed;
}
