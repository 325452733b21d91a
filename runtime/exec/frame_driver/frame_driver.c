/* The frame driver: one video field of guest CPU time, run through the
 * interpreter bridge in slices, with the NMI injected at the field's start,
 * H/V IRQs taken as the beam reaches them and the beam completed to the start
 * of line 225 at the end. Two paths: the default one, and the beam-exact one
 * that charges interrupt entries, places DRAM refresh and single-steps NMI
 * polls. */
#include "runtime/exec/frame_driver/frame_driver.h"

#include <stdlib.h>
#include <string.h>

#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/bridge/bridge_machine.h"
#include "runtime/exec/contract/bus.h"
#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/frame_driver/frame_driver_internal.h"

static struct {
  uint32_t resume;
  uint8_t waiting;
  uint32_t last_slice_pc;
  uint64_t stall_at_last_pc;
  BridgePcHook saved_pc_hook;
  uint64_t slice_deadline;
  uint64_t slice_field_end;
  const FrameHooks* hooks;
} F;

/* ---- switches ---- */

static struct {
  int read;
  bool beam_exact;
  bool reset_clock;
  bool irq_as_slice;
} S;

/* Set: on unless it begins with "0"; unset: the given default. */
static bool switch_on(const char* name, bool unset) {
  const char* v = getenv(name);
  if (!v) return unset;
  return v[0] != '0';
}

static void read_settings(void) {
  const bool apu_master = exec_link_settings_apu_master_clock(console_settings());
  S.beam_exact = switch_on("QUILLON_BEAM_EXACT", apu_master);
  S.reset_clock = switch_on("QUILLON_RESET_CLOCK", apu_master);
  S.irq_as_slice = switch_on("QUILLON_IRQ_AS_SLICE", true);
  S.read = 1;
}

static inline void settings(void) {
  if (!S.read) read_settings();
}

void frame_driver_settings_reload(void) { read_settings(); }

/* ---- state and helpers ---- */

void frame_driver_beam_reset(void) {
  F.resume = 0;
  F.waiting = 0;
}

void frame_driver_state_get(uint32_t* resume, uint8_t* waiting) {
  if (resume) *resume = F.resume;
  if (waiting) *waiting = F.waiting;
}

void frame_driver_state_set(uint32_t resume, uint8_t waiting) {
  F.resume = resume & 0xFFFFFFu;
  F.waiting = waiting ? 1 : 0;
}

void frame_hooks_set(const FrameHooks* hooks) { F.hooks = hooks; }

void frame_driver_slice_bounds(uint64_t* deadline, uint64_t* field_end) {
  if (deadline) *deadline = F.slice_deadline;
  if (field_end) *field_end = F.slice_field_end;
}

uint32_t frame_driver_last_slice_pc(void) { return F.last_slice_pc; }

/* The DMA clocks charged to the CPU so far: what the straddle fix compares. */
static inline uint64_t stall_total(void) { return snes_dma_charged_clocks(); }

static inline uint16_t vector_read(uint16_t address) {
  return (uint16_t)(snes_read(g_snes, address) | snes_read(g_snes, (uint16_t)(address + 1)) << 8);
}

/* The next refresh bound R(t). */
static uint64_t refresh_bound(uint64_t t) {
  if (!snes_refresh_at_beam()) return UINT64_MAX;
  return snes_next_refresh(g_snes, t) + 1;
}

static inline uint64_t min64(uint64_t a, uint64_t b) { return a < b ? a : b; }

/* Clocks from the beam to the start of line 225. */
static uint64_t field_deadline(const Snes* s) {
  uint64_t to = snes_cycles_to_line(s, 225);
  if (!to) to = snes_cycles_to_line(s, 224) + SNES_LINE_CLOCKS;
  return exec_link_beam_clock() + to;
}

/* The bridge's view of the next H/V IRQ point for scheduled runs. */
static uint64_t irq_time(void) {
  const Snes* s = g_snes;
  if (!s) return 0;
  uint32_t k = snes_cycles_to_irq(s);
  return k ? exec_link_beam_clock() + k + 1 : 0;
}

static inline bool irq_line(void) { return bridge_machine_irq_line() != 0; }
static inline bool irq_to_take(void) { return !g_cpu.flag_i && irq_line(); }

/* The rest of the machine up to CPU time t (the CPU never goes back). */
static void advance_to(uint64_t t) {
  bridge_overclock_compress();
  if (g_cpu.master < t) g_cpu.master = t;
  bridge_overclock_rebase();
  dram_refresh_mark();
  snes_catch_up_raw(g_snes, g_cpu.master);
  cart_catch_up(exec_link_cart(), g_cpu.master);
}

static inline uint8_t pack_p(const CpuState* c) {
  return (uint8_t)(c->flag_n << 7 | c->flag_v << 6 | c->flag_m << 5 | c->flag_x << 4 |
                   c->flag_d << 3 | c->flag_i << 2 | c->flag_z << 1 | c->flag_c);
}

static inline void push8(CpuState* c, uint8_t v) {
  /* The stack stays in page $01 in emulation mode, as the interpreter keeps it. */
  bus_write8(c, 0, c->flag_e ? (uint16_t)(0x0100 | (c->s & 0xFF)) : c->s, v);
  c->s = c->flag_e ? (uint16_t)(0x0100 | ((c->s - 1) & 0xFF)) : (uint16_t)(c->s - 1);
}

/* The return state of an interrupt: PB, PCH, PCL, P. PB goes on the stack in
 * emulation mode as well, since RTI always pulls four bytes here. */
void frame_driver_push_interrupt(CpuState* c, uint32_t resume) {
  c->p = pack_p(c);
  push8(c, (uint8_t)(resume >> 16));
  push8(c, (uint8_t)(resume >> 8));
  push8(c, (uint8_t)resume);
  push8(c, c->p);
  c->flag_i = 1;
  c->flag_d = 0;
  c->p = (uint8_t)((c->p & 0xF3) | 0x04);
}

static inline void take_resume(void) {
  uint32_t pc = interp_last_resume_pc();
  if (pc) F.resume = pc;
}

/* Runs the handler behind `vector` until its RTI. */
static void handler_run(uint16_t vector, uint64_t deadline) {
  frame_driver_push_interrupt(&g_cpu, F.resume);
  interp_set_deadline(deadline);
  interp_run_handler(&g_cpu, vector_read(vector));
  bridge_overclock_compress();
  interp_set_deadline(0);
  take_resume();
}

static void slice_pc_hook(uint32_t pc, uint8_t m, uint8_t x) {
  if (F.saved_pc_hook) F.saved_pc_hook(pc, m, x);
  F.last_slice_pc = pc;
  F.stall_at_last_pc = stall_total();
}

/* One scheduled run from `target` up to `deadline`; true when the frame
 * hooks ask for the slice to count. */
static bool slice(uint32_t target, uint64_t deadline, uint64_t field_end) {
  F.saved_pc_hook = g_bridge.pc_hook;
  g_bridge.pc_hook = slice_pc_hook;
  F.last_slice_pc = 0;
  F.slice_deadline = deadline;
  F.slice_field_end = field_end;
  interp_set_deadline(deadline);
  interp_set_irq_time_fn(irq_time);
  interp_run_scheduled(&g_cpu, target);
  interp_set_irq_time_fn(NULL);
  F.slice_deadline = F.slice_field_end = 0;
  interp_set_deadline(0);
  g_bridge.pc_hook = F.saved_pc_hook;
  F.saved_pc_hook = NULL;
  dram_refresh_catch_up();
  bool counted = F.hooks && F.hooks->slice_end && F.hooks->slice_end();
  take_resume();
  if (interp_take_wai_exit()) F.waiting = 1;
  snes_catch_up(g_snes, g_cpu.master);
  return counted;
}

static void beam_features_on(void) {
  snes_set_beam_hdma(true);
  snes_set_line_events(true);
  snes_set_beam_irq(true);
  journal_arm_beam(exec_link_ppu());
}

/* First field: the reset vector, the reset clock, the line-0 event. */
static void cold_start(void) {
  F.resume = vector_read(FRAME_VECTOR_RESET);
  if (S.reset_clock && g_cpu.master < FRAME_RESET_CLOCK) advance_to(FRAME_RESET_CLOCK);
  beam_features_on();
  Ppu* ppu = exec_link_ppu();
  if (ppu) ppu_scanline_state(ppu, 0);
}

/* No IRQ to take: move the CPU to the next IRQ point (or a line on), or
 * bring a lagging beam up to the CPU. */
static void skip_ahead(Snes* s, uint64_t C) {
  if (exec_link_beam_clock() >= g_cpu.master) {
    uint32_t k = snes_cycles_to_irq(s);
    uint64_t step = k == 0 ? SNES_LINE_CLOCKS : (uint64_t)(k < 1363 ? k : 1363) + 1;
    advance_to(min64(g_cpu.master + step, C));
  } else {
    snes_catch_up(s, g_cpu.master);
    cart_catch_up(exec_link_cart(), g_cpu.master);
  }
}

/* ---- default path ---- */

static void beam_default(Snes* s) {
  CpuState* cpu = &g_cpu;
  const uint32_t B = F.resume;
  const uint64_t C = field_deadline(s);
  frame_overclock_frame();

  if (B) {
    beam_features_on();
    if (exec_link_nmi_enabled()) {
      exec_link_set_nmi_latch(1);
      F.waiting = 0;
      handler_run(FRAME_VECTOR_NMI, C);
      exec_link_set_nmi_latch(0);
    }
  } else {
    cold_start();
  }

  for (int n = 1; n <= FRAME_MAX_ITERATIONS && cpu->master < C; n++) {
    bool halted = false;
    if (F.waiting) {
      if (irq_line()) F.waiting = 0;
      else halted = true;
    }
    if (!halted && !irq_to_take()) {
      interp_set_deadline(C);
      interp_set_irq_time_fn(irq_time);
      interp_run_scheduled(cpu, F.resume);
      interp_set_irq_time_fn(NULL);
      interp_set_deadline(0);
      take_resume();
      bridge_overclock_compress();
      if (interp_take_wai_exit()) F.waiting = 1;
    }
    if (cpu->master >= C) break;
    if (irq_to_take()) {
      F.waiting = 0;
      if (S.irq_as_slice) {
        frame_driver_push_interrupt(cpu, F.resume);
        if (slice(vector_read(FRAME_VECTOR_IRQ), C, C)) n++;
      } else {
        handler_run(FRAME_VECTOR_IRQ, C);
      }
    } else {
      skip_ahead(s, C);
    }
    if (cpu->master >= C) break;
    if (n >= FRAME_MAX_ITERATIONS) advance_to(C);
  }

  for (int i = 0; i < FRAME_MAX_COMPLETION_STEPS && exec_link_beam_clock() < C; i++) {
    const uint64_t before = exec_link_beam_clock();
    snes_catch_up_fixed(s, C);
    if (exec_link_beam_clock() == before) break;
  }
  cart_catch_up(exec_link_cart(), cpu->master);
}

/* ---- beam-exact path ---- */

static void exact_interrupt(uint16_t vector, uint64_t deadline, bool is_nmi) {
  CpuState* cpu = &g_cpu;
  if (F.hooks && F.hooks->before_interrupt) F.hooks->before_interrupt(is_nmi, deadline, false);
  frame_driver_push_interrupt(cpu, F.resume);
  cpu->cycles += 8;
  cpu->master += 60;
  dram_refresh_catch_up();
  if (is_nmi && F.hooks && F.hooks->nmi_taken) F.hooks->nmi_taken();
  if (is_nmi || S.irq_as_slice) {
    slice(vector_read(vector), min64(refresh_bound(cpu->master), deadline), deadline);
  } else {
    interp_set_deadline(deadline);
    interp_run_handler(cpu, vector_read(vector));
    interp_set_deadline(0);
    dram_refresh_catch_up();
    take_resume();
  }
}

static void beam_exact(Snes* s) {
  CpuState* cpu = &g_cpu;
  const uint32_t B = F.resume;
  const uint64_t C = field_deadline(s);
  const bool first = B == 0;
  frame_overclock_frame();
  if (F.hooks && F.hooks->frame_begin) F.hooks->frame_begin(C, first);

  if (!first) {
    beam_features_on();
    if (exec_link_nmi_enabled() && !(F.hooks && F.hooks->nmi_gate && F.hooks->nmi_gate(C))) {
      exec_link_set_nmi_latch(1);
      F.waiting = 0;
      exact_interrupt(FRAME_VECTOR_NMI, C, true);
      exec_link_set_nmi_latch(0);
    }
  } else {
    cold_start();
  }

  const uint64_t E = C + 12;
  uint32_t single_steps = 0;
  for (int n = 1; n <= FRAME_MAX_ITERATIONS && cpu->master < E; n++) {
    bool halted = false;
    if (F.waiting) {
      if (irq_line()) F.waiting = 0;
      else halted = true;
    }
    if (!halted && !irq_to_take()) {
      const bool single = !first && !exec_link_nmi_enabled() && single_steps < 200000 && exec_link_nmi_flag();
      const uint64_t before = cpu->master;
      const uint64_t D = single ? min64(cpu->master + 1, E) : min64(refresh_bound(cpu->master), E);
      if (slice(F.resume, D, C)) n++;

      /* An access that began before the field's end but was pushed past it by
       * DMA still belongs to this field. */
      if (!F.waiting && F.last_slice_pc && cpu->master >= E) {
        const uint64_t w = insn_access_cycles(F.last_slice_pc, F.resume);
        const uint64_t stalled = stall_total() - F.stall_at_last_pc;
        if (cpu->master - stalled - w < C + 6)
          slice(F.resume, cpu->master + 1, C);
      }

      if (single) {
        if (cpu->master > before && cpu->master < C) {
          if (exec_link_nmi_enabled() && exec_link_nmi_flag()) {
            slice(F.resume, cpu->master + 1, C);
            exec_link_set_nmi_latch(1);
            F.waiting = 0;
            exact_interrupt(FRAME_VECTOR_NMI, C, true);
            exec_link_set_nmi_latch(0);
          }
          if (cpu->master >= E) {
            if (cpu->master < C) advance_to(C);
            break;
          }
          single_steps++;
          continue;
        }
      } else if (D < E && cpu->master > before && cpu->master < E) {
        continue; /* stopped at a refresh slot */
      }
    }
    if (cpu->master >= C) break;
    if (irq_to_take()) {
      F.waiting = 0;
      exact_interrupt(FRAME_VECTOR_IRQ, C, false);
    } else {
      skip_ahead(s, C);
    }
    if (cpu->master >= E || n >= FRAME_MAX_ITERATIONS) {
      if (cpu->master < C) advance_to(C);
      break;
    }
  }

  /* Iterations spent on single steps and refresh slots count too: a field
   * that used them all is cut at its deadline like any other. */
  if (cpu->master < C) advance_to(C);

  for (int i = 0; i < FRAME_MAX_COMPLETION_STEPS && exec_link_beam_clock() < C; i++) {
    const uint64_t before = exec_link_beam_clock();
    snes_advance_cycles(s, min64(C - exec_link_beam_clock(), 0xFFFFFFFFull));
    if (exec_link_beam_clock() == before) break;
  }
  cart_catch_up(exec_link_cart(), cpu->master);
}

void frame_driver_beam(void) {
  Snes* s = g_snes;
  if (!s) return;
  settings();
  /* A field the watchdog left mid-slice leaves the slice's hook and bounds
   * behind. */
  if (g_bridge.pc_hook == slice_pc_hook) g_bridge.pc_hook = F.saved_pc_hook;
  F.saved_pc_hook = NULL;
  F.slice_deadline = F.slice_field_end = 0;
  if (S.beam_exact) beam_exact(s);
  else beam_default(s);
}

GameOps frame_driver_install(const char* id, const char* save_prefix) {
  GameOps ops;
  memset(&ops, 0, sizeof ops);
  ops.id = id;
  ops.after_load = frame_driver_beam_reset;
  ops.run_one_frame = frame_driver_beam;
  ops.render_frame = frame_driver_render;
  ops.save_prefix = save_prefix;
  ops.state_write_extra = frame_driver_state_write;
  ops.state_read_extra = frame_driver_state_read;
  ops.state_loaded = frame_driver_state_loaded;
  ops.on_attach = frame_driver_beam_reset;
  ops.state_tag = frame_driver_state_tag;
  ops.state_validate = frame_driver_state_validate;
  return ops;
}
