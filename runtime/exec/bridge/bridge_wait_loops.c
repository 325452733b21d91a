/* The wait loops a title declares in its own code, run by the bridge
 * without stepping the interpreter through every pass: waits on the
 * vertical blank flag move the clocks to the boundary, and a direct-page
 * poll runs in place until its byte changes, an IRQ or the deadline. */
#include <stdio.h>
#include <string.h>

#include "runtime/exec/bridge/bridge_internal.h"
#include "runtime/exec/bridge/bridge_machine.h"
#include "runtime/exec/console_link.h"
#include "runtime/exec/cpu/interp.h"

BridgeWaitLoops g_wait_loops;
int g_wait_loops_declared;
static uint32_t g_vblank_waits[BRIDGE_VBLANK_WAITS_MAX];
static int g_dp_poll_checked, g_dp_poll_ok;

void interp_bridge_set_wait_loops(const BridgeWaitLoops* loops) {
  memset(&g_wait_loops, 0, sizeof g_wait_loops);
  g_dp_poll_checked = g_dp_poll_ok = 0;
  g_wait_loops_declared = loops != NULL;
  if (!loops) return;
  g_wait_loops = *loops;
  uint32_t n = loops->vblank_wait_count < BRIDGE_VBLANK_WAITS_MAX ? loops->vblank_wait_count : BRIDGE_VBLANK_WAITS_MAX;
  if (loops->vblank_waits) memcpy(g_vblank_waits, loops->vblank_waits, n * sizeof g_vblank_waits[0]);
  else n = 0;
  g_wait_loops.vblank_waits = g_vblank_waits;
  g_wait_loops.vblank_wait_count = n;
}

/* Moves the clocks over a wait on the vertical blank flag when the beam
 * says how long it will last; the instruction then runs normally. */
__attribute__((noinline)) void vblank_fast_forward(InterpCpu* ic, CpuState* cpu, uint32_t pc24) {
  int listed = 0;
  for (uint32_t i = 0; i < g_wait_loops.vblank_wait_count; i++) listed |= g_wait_loops.vblank_waits[i] == pc24;
  if (!listed) return;
  const int log = bridge_switches()->vff_log;
  uint64_t m = cpu->master;
  int v = bridge_machine_line();
  if (log)
    fprintf(stderr, "[VFF] entry f=%d pc=%06X m=%llu intra=%llu v=%u h=%u beamML=%llu apu_pend=%llu\n",
            (int)runtime_frame_number(), pc24, (unsigned long long)m, (unsigned long long)(m % 357368u), v,
            bridge_machine_dot(), (unsigned long long)bridge_machine_beam_clock(),
            (unsigned long long)g_bridge_bus.apu_pending);
  uint32_t bank = pc24 & 0xFF0000u;
  uint8_t b[5];
  for (int i = 0; i < 5; i++) b[i] = interp_bus_peek(cpu, bank | (uint16_t)(pc24 + i));
  uint64_t w;
  uint8_t branch;
  if (b[0] == 0xAD && b[1] == 0x12 && b[2] == 0x42) {
    w = 42;
    branch = b[3];
  } else if (b[0] == 0xAF && b[1] == 0x12 && b[2] == 0x42) {
    w = 48;
    branch = b[4];
  } else {
    return;
  }
  if (branch != 0x10 && branch != 0x30) return;
  bridge_overclock_compress();
  uint64_t r = m % 357368u, target = 0;
  int vt = bridge_machine_virq_line();
  if (branch == 0x10 && v >= 1 && v <= 224) {
    if (vt > v && vt < 225) {
      uint64_t line_start = (uint64_t)vt * 1364u;
      if (r < line_start) {
        uint64_t q = (line_start - r - 1) / w;
        if (q > 0) target = m + w * q;
      }
    } else if (306900u >= r + w) {
      target = m + w * ((306900u - r + w - 1) / w);
    }
  } else if (branch == 0x30 && v >= 225 && v <= 261 && !(vt >= v && vt <= 261)) {
    if (357368u - r >= w) target = m + w * ((357368u - r) / w);
  }
  (void)ic;
  if (target <= m) return;
  if (log)
    fprintf(stderr, "[VFF] fire f=%d pc=%06X m=%llu v=%u h=%u d=%llu target=%llu skip=%llu\n",
            (int)runtime_frame_number(), pc24, (unsigned long long)m, v, bridge_machine_dot(),
            (unsigned long long)g_bridge.bridge_deadline, (unsigned long long)target,
            (unsigned long long)(target - m));
  uint64_t owed = g_bridge_bus.apu_pending + (target - m);
  for (int i = 0; i < 64 && owed; i++) {
    uint64_t chunk = owed < 188220u ? owed : 188220u;
    g_bridge_bus.apu_pending = chunk;
    apu_catch_up(cpu);
    owed -= chunk;
  }
  g_bridge_bus.apu_pending = owed;
  cpu->master = target;
  bridge_machine_run_to_plain(target);
  bridge_overclock_rebase();
}

/* The direct-page poll (LDA dp / BEQ -4) run without the interpreter. */
__attribute__((noinline)) int d9_accelerate(InterpCpu* ic, CpuState* cpu) {
  const uint32_t at = g_wait_loops.dp_poll_pc;
  const uint8_t dp = g_wait_loops.dp_poll_byte;
  const uint16_t lda = (uint16_t)at, beq = (uint16_t)(at + 2), after = (uint16_t)(at + 4);
  if (!g_dp_poll_checked) {
    g_dp_poll_checked = 1;
    g_dp_poll_ok = interp_bus_peek(cpu, at) == 0xA5 && interp_bus_peek(cpu, at + 1) == dp &&
                   interp_bus_peek(cpu, at + 2) == 0xF0 && interp_bus_peek(cpu, at + 3) == 0xFC;
  }
  if (!g_dp_poll_ok) return -1;
  for (;;) {
    if (bridge_machine_irq_line()) return D9_IRQ;
    if (g_bridge.bridge_deadline && cpu->master >= g_bridge.bridge_deadline) return D9_DEADLINE;
    if (ic->pc == beq) {
      if (ic->z) {
        cpu->cycles += 3;
        cpu->master += 18;
        ic->pc = lda;
      } else {
        cpu->cycles += 2;
        cpu->master += 12;
        ic->pc = after;
      }
      bridge_machine_catch_up(cpu);
      cpu->insn_master = cpu->master;
      if (ic->pc == after) return D9_LEFT;
      continue;
    }
    cpu->cycles += 3;
    cpu->master += 18;
    uint8_t v = g_ram[dp];
    ic->a = (uint16_t)((ic->a & 0xFF00) | v);
    ic->z = v == 0;
    ic->n = v >> 7;
    bridge_machine_catch_up(cpu);
    cpu->insn_master = cpu->master;
    if (bridge_machine_irq_line() || (g_bridge.bridge_deadline && cpu->master >= g_bridge.bridge_deadline)) {
      ic->pc = beq;
      return bridge_machine_irq_line() ? D9_IRQ : D9_DEADLINE;
    }
    if (!ic->z) {
      /* The BEQ falls through to the instruction after its two bytes. */
      cpu->cycles += 2;
      cpu->master += 12;
      ic->pc = after;
      return D9_LEFT;
    }
    cpu->cycles += 3;
    cpu->master += 18;
    ic->pc = lda;
  }
}
