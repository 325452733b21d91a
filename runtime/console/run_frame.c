/*
 * Runs the machine one field at a time and resets it. run_frame passes the input word through the
 * title's filter, hands it to the pads, runs the title's field under a watchdog jump, and then
 * does the end-of-field work: dump hook, traces, APU catch-up, output capture and the title's last
 * callback. machine_reset restarts timing first, then the machine, then the audio output under the
 * global lock. Both work on g_frame and reach the title through g_game_ops, whose callbacks are
 * each checked for null. The diagnostics read their environment variable on first use and remember
 * the answer, so changing it later has no effect.
 */
#include "runtime/console/run_frame.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

#include "runtime/audio/apu.h"
#include "runtime/audio/out/audio_out.h"
#include "runtime/audio/dsp.h"
#include "runtime/audio/global_lock.h"
#include "runtime/console/apu_sync.h"
#include "runtime/console/cart.h"
#include "runtime/console/console_cpu.h"
#include "runtime/console/input.h"
#include "runtime/console/mmio.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"

const GameOps* g_game_ops;

static int32_t g_frame;
static uint64_t g_epoch;
/* Set by run_frame and not cleared afterwards, so it marks the thread and not the time spent
   inside a field. */
static _Thread_local uint8_t t_frame_thread;
static RunFrameDumpFn g_dump_hook;
static RunFrameResetListenerFn g_reset_listener;
static jmp_buf g_frame_jump;
static int g_multitap_read;

int32_t runtime_frame_number(void) { return g_frame; }
void runtime_frame_number_set(int32_t frame) { g_frame = frame; }
uint64_t machine_epoch(void) { return g_epoch; }
void machine_epoch_set(uint64_t epoch) { g_epoch = epoch; }
bool runtime_on_frame_thread(void) { return t_frame_thread != 0; }
void run_frame_set_dump_hook(RunFrameDumpFn fn) { g_dump_hook = fn; }
void run_frame_set_reset_listener(RunFrameResetListenerFn fn) { g_reset_listener = fn; }

/* ---- environment switches, each read once ---- */

static int env_on(const char* name) {
  const char* v = getenv(name);
  /* A variable set to an empty string counts as off, but any other text, even "0", counts as on. */
  return v && *v;
}

/* ---- field traces ---- */

typedef struct FieldTrace {
  const char* variable;
  uint32_t bytes;
  int state; /* 0 not read yet, 1 on, -1 off */
  FILE* file;
  uint32_t frames;
  uint8_t* shadow;
} FieldTrace;

static FieldTrace g_traces[3] = {
    {"QUILLON_WRAM_TRACE_FILE", 8192, 0, NULL, 0, NULL},
    {"QUILLON_APURAM_TRACE_FILE", 65536, 0, NULL, 0, NULL},
    {"QUILLON_DSPREG_TRACE_FILE", 128, 0, NULL, 0, NULL},
};

static const uint8_t* trace_memory(int which) {
  Apu* apu = g_snes ? g_snes->apu : NULL;
  switch (which) {
    case 0: return g_ram;
    case 1: return apu ? apu->aram : NULL;
    default: return apu && apu->dsp ? apu->dsp->registers : NULL;
  }
}

/* Also the way out when only one of the file and the shadow could be obtained; state -1 keeps
   later fields from trying again. */
static void trace_off(FieldTrace* t) {
  if (t->file) fclose(t->file);
  t->file = NULL;
  free(t->shadow);
  t->shadow = NULL;
  t->state = -1;
}

static void trace_field(int which) {
  FieldTrace* t = &g_traces[which];
  if (t->state == 0) {
    const char* path = getenv(t->variable);
    t->state = path && *path ? 1 : -1;
    if (t->state > 0) {
      t->file = fopen(path, "a");
      t->shadow = (uint8_t*)malloc(t->bytes);
      if (!t->file || !t->shadow) trace_off(t);
    }
  }
  if (t->state < 0) return;
  const uint8_t* mem = trace_memory(which);
  /* With no memory to look at yet, the field is not counted, so the trace's own frame numbers
     start at the first field that had some. */
  if (!mem) return;
  t->frames++;
  /* The shadow comes from malloc with undefined contents, so the first traced field must not
     compare against it. It writes out every byte with an old value of 0 and fills the shadow;
     later fields write only the bytes that changed. */
  const int first = t->frames == 1;
  for (uint32_t i = 0; i < t->bytes; i++) {
    if (!first && mem[i] == t->shadow[i]) continue;
    fprintf(t->file, "{\"f\":%u,\"adr\":\"0x%05x\",\"old\":\"0x%02x\",\"val\":\"0x%02x\"}\n",
            (unsigned)t->frames, (unsigned)i, first ? 0u : (unsigned)t->shadow[i], (unsigned)mem[i]);
    t->shadow[i] = mem[i];
  }
  if (t->frames % 30 == 0) fflush(t->file);
}

/* ---- frame-boundary catch-up timing ---- */

static int g_phase_state; /* 0 not read, 1 on, -1 off */
static uint64_t g_phase_ns, g_phase_count;

static uint64_t now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

void run_frame_phase_stats(uint64_t* total_ns, uint64_t* count) {
  if (total_ns) *total_ns = g_phase_ns;
  if (count) *count = g_phase_count;
}

static void frame_boundary_catch_up(void) {
  if (g_phase_state == 0) g_phase_state = env_on("QUILLON_PHASE_MS") ? 1 : -1;
  /* Time is taken only outside the APU's master clock mode, so the totals cover guest-clock
     catch-ups alone. */
  const int timed = g_phase_state > 0 && !apu_master_clock_mode();
  uint64_t t0 = timed ? now_ns() : 0;
  apu_frame_boundary_sync(g_frame);
  if (timed) {
    g_phase_ns += now_ns() - t0;
    g_phase_count++;
  }
}

/* ---- frames per second ---- */

static int g_fps_state;
static int g_fps_frames;
static long g_fps_second = -1;

static void fps_count(void) {
  if (g_fps_state == 0) g_fps_state = env_on("QUILLON_FPS") ? 1 : -1;
  if (g_fps_state < 0) return;
  g_fps_frames++;
  struct timeval tv;
  gettimeofday(&tv, NULL);
  if ((long)tv.tv_sec != g_fps_second) {
    /* The first call only sets the starting second, as g_fps_second is still -1. After that the
       figure is the number of fields since the second last changed, including the one that crossed
       into the new second. */
    if (g_fps_second >= 0) fprintf(stderr, "[fps] %d fps (frame=%d)\n", g_fps_frames, (int)g_frame);
    g_fps_second = (long)tv.tv_sec;
    g_fps_frames = 0;
  }
}

/* ---- run one frame ---- */

static uint32_t cancel_opposites(uint32_t w) {
  /* Up with Down and Left with Right, for pad 1 and then the same bits shifted by 12 for pad 2. A
     pair held together is dropped whole: 0x70 (Up, Down, Left) becomes 0x40 (Left). */
  static const uint32_t pairs[4] = {0x30u, 0xC0u, 0x30000u, 0xC0000u};
  for (int i = 0; i < 4; i++)
    if ((w & pairs[i]) == pairs[i]) w &= ~pairs[i];
  return w;
}

int run_frame(uint32_t input) {
  t_frame_thread = 1;
  const GameOps* ops = g_game_ops;
  /* A filter that returns 0 skips the whole field: nothing runs, the frame counter stays put and
     end_of_frame is not called. It may also rewrite the input, which is why opposites are
     cancelled after it. */
  if (ops && ops->input_filter && !ops->input_filter(&input)) return 0;
  dsp_capture_arm();
  input = cancel_opposites(input);
  if (!g_multitap_read) {
    g_multitap_read = 1;
    input_apply_multitap_setting();
  }
  /* Twelve bits for each pad: 0x010001 gives pad0 0x001 and pad1 0x010. */
  const uint16_t pad0 = (uint16_t)(input & 0xFFFu), pad1 = (uint16_t)((input >> 12) & 0xFFFu);
  if (g_snes) {
    g_snes->padButtons[0] = pad0;
    g_snes->padButtons[1] = pad1;
  }
  input_set_pad(0, pad0);
  input_set_pad(1, pad1);

  apu_frame_start();
  recomp_frame_begin();
  /* The jump target is valid only while this call of run_frame is active, so the watchdog gets it
     just before the field and loses it right after, on both paths. ops does not change after
     setjmp, so it still has its value when the jump lands here. */
  if (setjmp(g_frame_jump) == 0) {
    watchdog_set_jump(&g_frame_jump);
    if (ops && ops->run_one_frame) ops->run_one_frame();
  } else {
    /* The watchdog left the field mid-run: whatever the bridge was doing
     * is abandoned with it. */
    interp_bridge_recover();
  }
  watchdog_set_jump(NULL);

  /* The dump hook sees the number of the field just run; the counter goes up after the traces, so
     the APU catch-up and end_of_frame already see the next number. */
  if (g_dump_hook) g_dump_hook((uint32_t)g_frame, g_ram);
  for (int i = 0; i < 3; i++) trace_field(i);
  g_frame++;
  coverage_tick();
  if (!speculation_active()) frame_boundary_catch_up();
  dsp_capture();
  if (!speculation_active()) snes_mod_runtime_frame_tick_c();
  fps_count();
  if (ops && ops->end_of_frame) ops->end_of_frame();
  return 0;
}

/* ---- reset ---- */

void runtime_timing_reset(void) {
  /* The master clock is not reset here; DRAM refresh restarts from its present value, while the
     frame number goes back to 0. */
  const uint64_t m = g_cpu.master;
  g_frame = 0;
  apu_timing_reset(); /* anchoring, paced values, APU-port counters, PCM voices */
  g_io_access_count = 0;
  dram_refresh_state_set(0, m);
}

void machine_reset(uint32_t flags) {
  g_epoch++;
  runtime_timing_reset();
  Snes* s = g_snes;
  if (s) {
    snes_reset(s, true);
    /* The beam clock takes the CPU's running master clock, and must do so before the cart is
       rebased onto it. */
    s->beamClock = g_cpu.master;
    cart_rebase_clock(s->cart, s->beamClock);
    snes_cpu_regs_set_native();
    if (s->ppu) ppu_reset(s->ppu);
    /* Battery RAM is cleared unless the caller passes MACHINE_RESET_KEEP_SRAM. */
    if (!(flags & MACHINE_RESET_KEEP_SRAM) && s->cart && s->cart->sram)
      memset(s->cart->sram, 0, s->cart->sramSize);
  }
  global_lock();
  audio_output_clear_mute();
  audio_resample_reset();
  audio_output_fade_reset();
  if (g_reset_listener) g_reset_listener();
  global_unlock();
  const GameOps* ops = g_game_ops;
  /* The title's callback comes last, after the lock is released, so it finds machine and audio
     already reset. */
  if (ops && ops->after_reset) ops->after_reset();
}
