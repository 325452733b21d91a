/* The slice frame driver for game variants. */
#include "runtime/exec/frame_driver/variant_driver.h"

#include <stdio.h>
#include <string.h>

#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/bridge/bridge_machine.h"
#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/frame_driver/frame_driver_internal.h"

/* Runs one field of guest CPU time through the interpreter bridge, then draws the picture in a
   separate pass. g_resume ties the steps together: slices and interrupt returns start from it,
   take_resume moves it on after a run, and zero makes the next field boot. A field takes its NMI
   first, then runs slices until the master clock reaches the field's end. The drawing pass also
   runs guest code, because it enters the IRQ handler on matching lines, so it can move g_resume
   too. */
enum { FIELD_CLOCKS = 357368, MAX_SLICES = 64, LAST_DRAWN_LINE = 224 };
enum { VECTOR_NMI = 0xFFEA, VECTOR_RESET = 0xFFFC, VECTOR_IRQ = 0xFFEE };

static uint32_t g_resume; /* 0: the next field boots */
static BootPolicy g_policy;
static GameOps g_ops;
static char g_id[64] = "variant";

static uint32_t vector(uint16_t address) {
  return (uint32_t)snes_read(g_snes, address) | (uint32_t)snes_read(g_snes, (uint16_t)(address + 1)) << 8;
}

/* A zero from the bridge leaves the old address standing, since storing it would make the next
   field boot again. */
static void take_resume(void) {
  const uint32_t pc = interp_last_resume_pc();
  if (pc) g_resume = pc;
}

/* Pushes the return state (PB too, as RTI pulls it here in emulation mode
 * as well) and runs the handler to its RTI, or to the deadline. */
static void interrupt_entry(uint16_t v, uint64_t deadline) {
  frame_driver_push_interrupt(&g_cpu, g_resume);
  interp_set_deadline(deadline);
  interp_run_handler(&g_cpu, vector(v));
  interp_set_deadline(0);
  take_resume();
}

static void boot(void) {
  g_resume = vector(VECTOR_RESET);
  /* The reset vector is read before the pokes, so a poke cannot change it; only a nonzero boot
     entry replaces it. */
  for (uint32_t i = 0; i < g_policy.poke_count; i++)
    snes_write(g_snes, g_policy.pokes[i].address & 0xFFFFFFu, g_policy.pokes[i].value);
  const uint32_t entry = g_policy.boot_entry & 0xFFFFFFu;
  if (entry) g_resume = entry;
  if (entry || g_policy.poke_count)
    fprintf(stderr, "[frame-driver] boot policy: %u poke(s), entry $%06X\n", (unsigned)g_policy.poke_count,
            (unsigned)g_resume);
}

void frame_driver_run(void) {
  if (!g_snes) return;
  CpuState* cpu = &g_cpu;
  const uint64_t end = cpu->master + FIELD_CLOCKS;
  /* A field that is about to boot takes no NMI, as there is no address yet for the handler to
     return to. */
  if (g_resume && exec_link_nmi_enabled()) {
    exec_link_set_nmi_latch(1);
    interrupt_entry(VECTOR_NMI, end);
    exec_link_set_nmi_latch(0);
  }
  if (!g_resume) boot();
  /* The slice count bounds the loop even when a slice leaves the master clock where it was. */
  for (int n = 0; n < MAX_SLICES && cpu->master < end; n++) {
    interp_set_deadline(end);
    interp_run_scheduled(cpu, g_resume);
    interp_set_deadline(0);
    take_resume();
    if (!bridge_machine_irq_line() || cpu->flag_i) {
      if (interp_take_wai_exit()) break;
    } else {
      interrupt_entry(VECTOR_IRQ, end);
    }
  }
}

static int irq_line(void) { return bridge_machine_virq_line(); }

void frame_driver_slice_render(void) {
  Dma* dma = exec_link_dma();
  if (!dma) return;
  dma_enable_channels(dma, snes_last_hdmaen, true);
  for (int i = 0; i < 8; i++) hdma_walker_init(exec_link_hdma_walker(i), exec_link_dma_channel(dma, i));
  int irq = irq_line();
  for (int line = 0; line <= LAST_DRAWN_LINE; line++) {
    for (int i = 0; i < 8; i++) hdma_walker_step(exec_link_hdma_walker(i));
    if (line == irq) {
      exec_link_set_irq_flag(1);
      interrupt_entry(VECTOR_IRQ, 0);
      exec_link_set_irq_flag(0);
      /* The handler may have moved the compare line, so it is read again. Moved from 40 to 100, it
         fires a second time in this picture; moved to 30, it does not. */
      irq = irq_line();
    }
    Ppu* ppu = exec_link_ppu();
    if (ppu) ppu_scanline_draw(ppu, line);
  }
}

void frame_driver_run_reset(void) { g_resume = 0; }

void frame_driver_set_boot_policy(const BootPolicy* policy) {
  if (policy) g_policy = *policy;
  else memset(&g_policy, 0, sizeof g_policy);
  /* boot() indexes the pokes up to this count, so it must not exceed the array. */
  if (g_policy.poke_count > BOOT_POLICY_MAX_POKES) g_policy.poke_count = BOOT_POLICY_MAX_POKES;
}

BootPolicy frame_driver_boot_policy(void) { return g_policy; }

const GameOps* variant_ops_build(const char* name) {
  memset(&g_ops, 0, sizeof g_ops);
  /* The name is copied and cut to 63 characters; without one the previous id stays. */
  if (name && *name) snprintf(g_id, sizeof g_id, "%s", name);
  g_ops.id = g_id;
  g_ops.run_one_frame = frame_driver_run;
  g_ops.render_frame = frame_driver_slice_render;
  g_ops.save_prefix = "save";
  g_ops.on_attach = frame_driver_run_reset;
  return &g_ops;
}
