/* The SA-1 object: creation and reset, the run loop at half the master
 * clock with its interrupt requests, the PC hooks and the save state. */
#include "runtime/coproc/sa1/sa1.h"

#include <stdlib.h>
#include <string.h>

static Sa1CostSampleFn g_cost_sample;

void sa1_set_cost_sampler(Sa1CostSampleFn sample) { g_cost_sample = sample; }

Sa1* sa1_create(uint8_t* rom, uint32_t rom_size, uint8_t* bwram, uint32_t bwram_size) {
  Sa1* s = (Sa1*)calloc(1, sizeof *s);
  if (!s) return NULL;
  s->cpu = interp_create(s, sa1_cpu_read, sa1_cpu_write);
  if (!s->cpu) {
    free(s);
    return NULL;
  }
  interp_set_brk_report(s->cpu, false);
  /* The first interp_reset reads $00:FFFC through the SA-1 bus. */
  s->rom = rom;
  s->romSize = rom ? rom_size : 0;
  s->bwram = bwram;
  s->bwramSize = bwram ? bwram_size : 0;
  sa1_reset(s);
  return s;
}

void sa1_destroy(Sa1* s) {
  if (!s) return;
  interp_free(s->cpu);
  free(s);
}

void sa1_reset(Sa1* s) {
  if (!s) return;
  memset(s->reg, 0, sizeof s->reg);
  memset(s->iram, 0, sizeof s->iram);
  /* Its vector read goes through the bus: the fields below come after. */
  interp_reset(s->cpu);
  interp_set_brk_report(s->cpu, false);
  s->clock = s->steps = 0;
  s->h = 0;
  s->v = 0;
  s->row = s->type1Active = 0;
  s->interruptKind = SA1_INT_NONE;
  s->waitCycles = 0;
  s->cpuAddress = 0;
  s->last = 0xFF;
  s->reg[SA1_R_RESET] = 1;
  for (int i = 0; i < 4; i++) s->reg[SA1_R_BLOCK_BANK + i] = (uint8_t)i;
  s->reg[SA1_R_BW_PROTECT] = 15;
  s->reg[SA1_R_BS_LENGTH] = 16;
}

void sa1_rebase_clock(Sa1* s, uint64_t master) {
  if (s) s->clock = master;
}

void sa1_set_cpu_address(Sa1* s, uint32_t address) {
  if (s) s->cpuAddress = address & 0xFFFFFF;
}

int sa1_cpu_irq_pending(const Sa1* s) {
  if (!s) return 0;
  return (s->reg[SA1_R_CPU_IRQ_EN] && s->reg[SA1_R_CPU_IRQ_FLAG]) ||
         (s->reg[SA1_R_CC_IRQ_EN] && s->reg[SA1_R_CC_IRQ_FLAG]);
}

uint64_t sa1_step_count(const Sa1* s) { return s ? s->steps : 0; }
uint64_t sa1_clock(const Sa1* s) { return s ? s->clock : 0; }

bool sa1_set_pc_hooks(Sa1* s, const uint32_t* addresses, uint32_t count, Sa1HookFn hook, void* user) {
  if (!s || count > SA1_HOOK_MAX) return false;
  if (!hook) {
    s->hook = NULL;
    s->hookUser = NULL;
    s->hookCount = 0;
    return true;
  }
  if (!addresses || !count) return false;
  for (uint32_t i = 0; i < count; i++)
    if (addresses[i] > 0xFFFFFF) return false;
  memcpy(s->hookAddress, addresses, count * sizeof *addresses);
  s->hookCount = count;
  s->hook = hook;
  s->hookUser = user;
  return true;
}

/* The request is a level, set afresh before every step: an NMI (enable and
 * flag both set) holds off every IRQ and makes the step's vector reads the
 * NMI vector; the interpreter's NMI edge is raised where the flag or the
 * enable is written. */
static void request_interrupts(Sa1* s) {
  const uint8_t* r = s->reg;
  s->interruptKind = SA1_INT_NONE;
  s->cpu->irq_pending = 0;
  if (r[SA1_R_SA1_NMI_EN] && r[SA1_R_SA1_NMI_FLAG]) {
    s->interruptKind = SA1_INT_NMI;
  } else if ((r[SA1_R_TIMER_IRQ_EN] && r[SA1_R_TIMER_IRQ_FLAG]) || (r[SA1_R_DMA_IRQ_EN] && r[SA1_R_DMA_IRQ_FLAG]) ||
             (r[SA1_R_SA1_IRQ_EN] && r[SA1_R_SA1_IRQ_FLAG])) {
    s->interruptKind = SA1_INT_IRQ;
    s->cpu->irq_pending = 1;
  }
}

/* Whether the coming step runs the instruction at PC (not an interrupt
 * entry, not an idle wait). */
static bool runs_instruction(const InterpCpu* c) {
  if (c->stopped || c->nmi_pending) return false;
  if (!c->waiting) return c->i || !c->irq_pending;
  return c->irq_pending && c->i;
}

static void run_hooks(Sa1* s) {
  const InterpCpu* c = s->cpu;
  if (!s->hook || !runs_instruction(c)) return;
  const uint32_t pc = (uint32_t)c->pb << 16 | c->pc;
  for (uint32_t i = 0; i < s->hookCount; i++) {
    if (s->hookAddress[i] != pc) continue;
    const Sa1HookContext context = {pc,      s->clock,        s->iram, s->bwram,
                                    SA1_IRAM_SIZE, s->bwramSize, c->x};
    s->hook(s->hookUser, &context);
    return;
  }
}

static void step(Sa1* s) {
  InterpCpu* c = s->cpu;
  request_interrupts(s);
  s->waitCycles = 0;
  run_hooks(s);
  const uint32_t pc = (uint32_t)c->pb << 16 | c->pc;
  const uint8_t mx = (uint8_t)(c->mflag * 2 + c->xflag), e = c->e;
  int cycles = interp_step(c);
  if (cycles < 1) cycles = 1;
  if (g_cost_sample) g_cost_sample(1, pc, mx, e, (uint32_t)cycles);
  const uint64_t spent = ((uint64_t)cycles + s->waitCycles) * 2;
  s->clock += spent;
  sa1_timer_advance(s, spent);
  s->steps++;
  s->interruptKind = SA1_INT_NONE;
}

void sa1_run(Sa1* s, uint64_t target) {
  if (!s) return;
  /* The S-CPU's write logs and off-rails line name its own instruction. */
  const uint32_t saved_pc = interp_insn_pc;
  while (s->clock < target) {
    if (s->reg[SA1_R_RESET] || s->reg[SA1_R_WAIT]) {
      /* Time only passes: all the 2-clock passes at once. */
      const uint64_t passes = (target - s->clock + 1) / 2;
      s->clock += passes * 2;
      sa1_timer_advance(s, passes * 2);
      break;
    }
    step(s);
  }
  interp_insn_pc = saved_pc;
}

/* Loaded blocks come from a file: keep the CPU's 24-bit address and the
 * fields used as indices within their ranges. */
static void bound_loaded(Sa1* s) {
  s->cpuAddress &= 0xFFFFFF;
  if (s->row > 15) s->row = 15;
  if (s->interruptKind > SA1_INT_IRQ) s->interruptKind = SA1_INT_NONE;
}

void sa1_serialize(Sa1* s, StateStream* st) {
  if (!s || !st) return;
  interp_state(s->cpu, st);
  state_transfer(st, s->reg, sizeof s->reg);
  state_transfer(st, s->iram, sizeof s->iram);
  state_transfer(st, &s->clock, 8);
  state_transfer(st, &s->steps, 8);
  state_transfer(st, &s->h, 4);
  state_transfer(st, &s->v, 2);
  state_transfer(st, &s->row, 1);
  state_transfer(st, &s->type1Active, 1);
  state_transfer(st, &s->last, 1);
  state_transfer(st, &s->interruptKind, 1);
  state_transfer(st, &s->waitCycles, 4);
  state_transfer(st, &s->cpuAddress, 4);
  if (state_stream_loads(st)) bound_loaded(s);
}
