/* The interpreter's 65816. Follows the W65C816S data sheet except where this
 * runtime's conventions differ (the native interrupt sequence in both modes,
 * direct-page and stack-relative sums that wrap at 16 bits, stack pushes
 * kept in page $01 in emulation mode, no page-cross addition for branches). */
#define _POSIX_C_SOURCE 200809L
#include "runtime/exec/cpu/interp.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "runtime/exec/cpu/interp_shared.h"

/* The instruction bodies over the InterpCpu's callbacks. */
#define INTERP_READ8(c, a) ((c)->read8((c)->handle, (a)))
#define INTERP_WRITE8(c, a, v) ((c)->write8((c)->handle, (a), (v)))
/* The null test comes first, so a core without word accessors counts as "not handled" and the
   instruction bodies fall back to two byte accesses. */
#define INTERP_READ16(c, lo, hi, out) ((c)->read16 && (c)->read16((c)->handle, (lo), (hi), (out)))
#define INTERP_WRITE16(c, lo, hi, v, hf) ((c)->write16 && (c)->write16((c)->handle, (lo), (hi), (v), (hf)))
#define INTERP_EXEC_NAME exec_fetched
#include "runtime/exec/cpu/interp_exec.h"

uint32_t interp_insn_pc;

/* The operand override, the statistics and the diagnostics' switches are
 * shared with every instance of the instruction bodies (interp_shared.h). */
InterpOverride g_interp_override;
uint64_t g_interp_executed;
uint64_t g_interp_executed_cycles;
/* Indexed by the opcode's 24-bit address shifted right by 8: an instruction at $01:8034 counts in
   entry 0x0180. */
uint64_t g_interp_page_count[65536];
uint64_t g_interp_page_cycles[65536];
static int32_t g_brk_reports;

/* Diagnostics switched on by the environment, read once. */
static int g_env_ready;
/* Starting at 1 sends the first step into interp_step_diag, which calls read_env and settles the
   value. Starting at 0, the environment would not be read. */
int g_interp_diag_on = 1; /* phase sampler or histogram, or the environment unread */
static int g_phase_on;
int g_interp_hist_on;
/* One slot per hash value with no probing. Addresses that collide share a count, and pc names the
   one sampled last. */
static struct {
  uint32_t pc;
  uint32_t count;
} g_phase_slots[4096];
static uint32_t g_phase_samples;
static uint32_t g_phase_step;
uint32_t g_interp_hist_count[256];
uint32_t g_interp_hist_ns[256];
uint32_t g_interp_hist_calls;

/* The phase sampler is on when its variable exists, whatever the value. The histogram also needs a
   value that does not begin with the digit 0. */
static void read_env(void) {
  g_phase_on = getenv("QUILLON_PHASE_MS") != NULL;
  const char* h = getenv("QUILLON_INTERP_OPCODE_HIST");
  g_interp_hist_on = h != NULL && h[0] != '0';
  g_env_ready = 1;
  g_interp_diag_on = g_phase_on || g_interp_hist_on;
}

uint64_t monotonic_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}

/* ---- life cycle ------------------------------------------------------ */

InterpCpu* interp_create(void* handle, InterpRead8Fn read8, InterpWrite8Fn write8) {
  /* The zero fill leaves read16 and write16 null, which the bus macros accept, and pc at 0. The
     core has its start address only after interp_reset or a restored state. */
  InterpCpu* cpu = (InterpCpu*)calloc(1, sizeof *cpu);
  if (!cpu) return NULL;
  cpu->handle = handle;
  cpu->read8 = read8;
  cpu->write8 = write8;
  cpu->brk_report = 1;
  return cpu;
}

void interp_free(InterpCpu* cpu) { free(cpu); }

void interp_reset(InterpCpu* cpu) {
  /* The vector reads below go through ird8, which would answer from an override this core still
     owns. An override owned by another core stays. */
  if (g_interp_override.owner == cpu) g_interp_override.owner = NULL;
  cpu->a = cpu->x = cpu->y = 0;
  cpu->s = 0x0100;
  uint8_t lo = interp_read8(cpu, 0xFFFC);
  uint8_t hi = interp_read8(cpu, 0xFFFD);
  cpu->pc = (uint16_t)(lo | hi << 8);
  cpu->d = 0;
  cpu->pb = cpu->db = 0;
  cpu->c = cpu->z = cpu->v = cpu->n = 0;
  cpu->i = 1;
  cpu->dflag = 0;
  cpu->xflag = cpu->mflag = cpu->e = 1;
  cpu->irq_pending = cpu->nmi_pending = cpu->waiting = cpu->stopped = 0;
  cpu->cycles = 0;
}

void interp_set_brk_report(InterpCpu* cpu, bool on) {
  if (cpu) cpu->brk_report = on ? 1 : 0;
}

/* Clearing the owner drops a value supplied by the previous function. A null fn turns overriding
   off, since ea_imm tests it before calling. */
void interp_set_operand_override(InterpOperandOverrideFn fn) {
  g_interp_override.fn = fn;
  g_interp_override.owner = NULL;
}

/* One routine serves both directions. The core is packed into b first, state_transfer works on b,
   and registers are stored back only for a stream that is not writing, failed or validating. The
   28 bytes are six little-endian words, then 16 single bytes; cycles and the callbacks are not
   part of the block. */
void interp_state(InterpCpu* cpu, StateStream* s) {
  uint8_t b[INTERP_STATE_SIZE];
  const uint16_t words[6] = {cpu->a, cpu->x, cpu->y, cpu->s, cpu->pc, cpu->d};
  for (int k = 0; k < 6; ++k) {
    b[2 * k] = (uint8_t)words[k];
    b[2 * k + 1] = (uint8_t)(words[k] >> 8);
  }
  const uint8_t bytes[16] = {cpu->pb, cpu->db, cpu->c, cpu->z, cpu->v, cpu->n,
                             cpu->i, cpu->dflag, cpu->xflag, cpu->mflag, cpu->e,
                             cpu->irq_pending, cpu->nmi_pending, cpu->waiting,
                             cpu->stopped, cpu->brk_report};
  memcpy(b + 12, bytes, sizeof bytes);
  state_transfer(s, b, sizeof b);
  if (s->writing || s->failed || s->kind == STATE_STREAM_VALIDATE) return;
  uint16_t w[6];
  for (int k = 0; k < 6; ++k) w[k] = (uint16_t)(b[2 * k] | b[2 * k + 1] << 8);
  cpu->a = w[0];
  cpu->x = w[1];
  cpu->y = w[2];
  cpu->s = w[3];
  cpu->pc = w[4];
  cpu->d = w[5];
  cpu->pb = b[12];
  cpu->db = b[13];
  /* Flags are 0 or 1 everywhere the instructions use them. */
  uint8_t* flags[14] = {&cpu->c, &cpu->z, &cpu->v, &cpu->n, &cpu->i,
                        &cpu->dflag, &cpu->xflag, &cpu->mflag, &cpu->e, &cpu->irq_pending,
                        &cpu->nmi_pending, &cpu->waiting, &cpu->stopped, &cpu->brk_report};
  /* Any nonzero byte becomes 1, because interp_pack_p shifts the fields without masking: a carry
     of 2 would show up as the zero flag. */
  for (int k = 0; k < 14; ++k) *flags[k] = b[14 + k] != 0;
}

/* ---- flags ---------------------------------------------------------- */

uint8_t interp_pack_p(const InterpCpu* c) {
  /* With n, mflag, xflag and c set and the rest clear, this gives 0x80 + 0x20 + 0x10 + 0x01 =
     0xB1. */
  return (uint8_t)(c->n << 7 | c->v << 6 | c->mflag << 5 | c->xflag << 4 | c->dflag << 3 |
                   c->i << 2 | c->z << 1 | c->c);
}

/* Every change of P or e has to come through here, because it also restores the register rules.
   Emulation mode forces mflag and xflag to 1 whatever p holds, and S into page 1. Narrow index
   registers lose their high bytes for good: x = 0x1234 becomes 0x0034 and stays so when xflag
   returns to 0. */
void interp_unpack_p(InterpCpu* c, uint8_t p) {
  c->n = (p >> 7) & 1;
  c->v = (p >> 6) & 1;
  c->mflag = (p >> 5) & 1;
  c->xflag = (p >> 4) & 1;
  c->dflag = (p >> 3) & 1;
  c->i = (p >> 2) & 1;
  c->z = (p >> 1) & 1;
  c->c = p & 1;
  if (c->e) {
    c->mflag = c->xflag = 1;
    c->s = (uint16_t)(0x0100 | (c->s & 0xFF));
  }
  if (c->e || c->xflag) {
    c->x &= 0xFF;
    c->y &= 0xFF;
  }
}

/* ---- bus routines ---------------------------------------------------- */

uint8_t interp_read8(InterpCpu* cpu, uint32_t a) { return ird8(cpu, a); }
void interp_write8(InterpCpu* cpu, uint32_t a, uint8_t v) { wr8(cpu, a, v); }
uint16_t interp_read16(InterpCpu* cpu, uint32_t lo, uint32_t hi) { return ird16(cpu, lo, hi); }
void interp_write16(InterpCpu* cpu, uint32_t lo, uint32_t hi, uint16_t v, bool high_first) {
  iwr16(cpu, lo, hi, v, high_first);
}

/* Must be called while pc is one past the opcode, as the address printed is pc - 1. The limit of 8
   lines is shared by all cores. */
void interp_report_brk(InterpCpu* c) {
  if (g_brk_reports >= 8) return;
  ++g_brk_reports;
  fprintf(stderr,
          "[brk] architectural BRK at $%02X:%04X (m=%d x=%d e=%d sp=$%04X) -- vectoring; a guest "
          "that reaches BRK is off the rails\n",
          c->pb, (uint16_t)(c->pc - 1), c->mflag, c->xflag, c->e, c->s);
}

void interp_step_diag(InterpCpu* c) {
  if (!g_env_ready) read_env();
  if (g_interp_diag_on && g_phase_on) {
    /* One step in eight is sampled, counted over all cores together. */
    if (++g_phase_step >= 8) {
      g_phase_step = 0;
      uint32_t pc = (uint32_t)c->pb << 16 | c->pc;
      /* The top 12 bits of the 32-bit product give a slot from 0 to 4095. Address 1, for example,
         lands in slot 0x9E3. */
      uint32_t slot = (uint32_t)(pc * 0x9E3779B1u) >> 20;
      g_phase_slots[slot].count++;
      g_phase_slots[slot].pc = pc;
      g_phase_samples++;
    }
  }
}

/* ---- the step -------------------------------------------------------- */

static void take_interrupt(InterpCpu* c, uint16_t vec) {
  c->cycles = 7;
  /* P is packed before push_frame sets i and clears dflag, so the handler's RTI brings the old
     values back. push_frame also leaves pb at 0, the bank the vector's address belongs to. */
  push_frame(c, interp_pack_p(c));
  c->cycles += 1;
  c->pc = vector(c, vec);
}

int interp_step(InterpCpu* c) {
  interp_step_begin(c);
  if (UNLIKELY(c->stopped | c->nmi_pending | c->waiting | c->irq_pending)) {
    /* The order sets the priority: a stopped core ignores requests, and an NMI goes ahead of an
       IRQ and ends a wait. */
    if (c->stopped) return 1;
    if (c->nmi_pending) {
      c->waiting = 0;
      c->nmi_pending = 0;
      take_interrupt(c, 0xFFEA);
      return c->cycles;
    }
    if (c->waiting) {
      if (!c->irq_pending) return 1;
      /* A pending IRQ ends the wait even while i is 1. It is then not taken, and execution goes on
         with the instruction after WAI. */
      c->waiting = 0;
    }
    if (c->irq_pending && !c->i) {
      c->irq_pending = 0;
      take_interrupt(c, 0xFFEE);
      return c->cycles;
    }
  }

  /* pc is not advanced here; exec_fetched takes the instruction's address from it and then moves
     past the opcode. */
  return exec_fetched(c, rd8(c, (uint32_t)c->pb << 16 | c->pc));
}

int interp_step_op(InterpCpu* c, uint8_t op) {
  interp_step_begin(c);
  return exec_fetched(c, op);
}

/* ---- statistics and reports ------------------------------------------ */

uint64_t interp_executed_count(void) { return g_interp_executed; }
uint64_t interp_executed_cycles(void) { return g_interp_executed_cycles; }
uint64_t interp_page_cycles(uint32_t page) { return page > 0xFFFF ? 0 : g_interp_page_cycles[page]; }
uint64_t interp_page_count(uint32_t page) { return page > 0xFFFF ? 0 : g_interp_page_count[page]; }
uint32_t interp_page_total(void) { return 65536; }

void interp_phase_report(void) {
  static uint16_t order[4096];
  int n = 0;
  for (int k = 0; k < 4096; ++k) order[n++] = (uint16_t)k;
  /* Stable insertion by count, highest first; only the top 16 matter. */
  for (int k = 1; k < n; ++k) {
    uint16_t v = order[k];
    int j = k;
    while (j > 0 && g_phase_slots[order[j - 1]].count < g_phase_slots[v].count) {
      order[j] = order[j - 1];
      --j;
    }
    order[j] = v;
  }
  fprintf(stderr, "[phase] top interp PCs (sampled %u):\n", g_phase_samples);
  for (int k = 0; k < 16; ++k) {
    uint32_t cnt = g_phase_slots[order[k]].count;
    /* The slots are sorted by count, so the first empty one ends the list. */
    if (cnt == 0) break;
    double pct = g_phase_samples ? 100.0 * cnt / g_phase_samples : 0.0;
    fprintf(stderr, "  $%06X  %u (%.1f%%)\n", g_phase_slots[order[k]].pc, cnt, pct);
  }
  memset(g_phase_slots, 0, sizeof g_phase_slots);
  g_phase_samples = 0;
}

void interp_opcode_report(void) {
  int order[256];
  unsigned long long total_ns = 0;
  int samples = 0;
  for (int k = 0; k < 256; ++k) {
    order[k] = k;
    total_ns += g_interp_hist_ns[k];
    samples += (int)g_interp_hist_count[k];
  }
  for (int k = 1; k < 256; ++k) {
    int v = order[k];
    int j = k;
    while (j > 0 && g_interp_hist_ns[order[j - 1]] < g_interp_hist_ns[v]) {
      order[j] = order[j - 1];
      --j;
    }
    order[j] = v;
  }
  fprintf(stderr, "[opcode_hist] samples=%d totalhost_ns=%llu\n", samples, total_ns);
  double denom = total_ns ? (double)total_ns : 1.0;
  int shown = 0;
  for (int k = 0; k < 256 && shown < 24; ++k) {
    int o = order[k];
    /* Skipped rather than ending the loop: the order is by time, so a sampled opcode that measured
       0 ns can follow unsampled ones. The test also keeps the average below from dividing by zero. */
    if (g_interp_hist_count[o] == 0) continue;
    ++shown;
    fprintf(stderr, "  op=%02X cnt=%u tot_ns=%u avg=%llu (%.1f%%)\n", o, g_interp_hist_count[o],
            g_interp_hist_ns[o], (unsigned long long)g_interp_hist_ns[o] / g_interp_hist_count[o],
            100.0 * g_interp_hist_ns[o] / denom);
  }
  /* Clearing the tables makes each report cover the time since the one before. */
  memset(g_interp_hist_count, 0, sizeof g_interp_hist_count);
  memset(g_interp_hist_ns, 0, sizeof g_interp_hist_ns);
}
