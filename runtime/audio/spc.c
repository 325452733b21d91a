#include "runtime/audio/spc.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/audio/apu.h"
#include "runtime/audio/ipl.h"

/* Cycles per opcode, from the published SPC700 instruction timings
 * (nocash's fullsnes, "SPC700 CPU"; anomie's SPC700 document). Taken
 * conditional branches, CBNE, DBNZ and BBS/BBC add 2 at run time. */
const uint8_t spc_cycle_table[256] = {
    /*       0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F */
    /* 0 */ 2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 5, 4, 5, 4, 6, 8,
    /* 1 */ 2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 6, 5, 2, 2, 4, 6,
    /* 2 */ 2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 5, 4, 5, 4, 5, 4,
    /* 3 */ 2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 6, 5, 2, 2, 3, 8,
    /* 4 */ 2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 4, 4, 5, 4, 6, 6,
    /* 5 */ 2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 4, 5, 2, 2, 4, 3,
    /* 6 */ 2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 4, 4, 5, 4, 5, 5,
    /* 7 */ 2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 5, 5, 2, 2, 3, 6,
    /* 8 */ 2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 5, 4, 5, 2, 4, 5,
    /* 9 */ 2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 5, 5, 2, 2, 12, 5,
    /* A */ 3, 8, 4, 5, 3, 4, 3, 6, 2, 6, 4, 4, 5, 2, 4, 4,
    /* B */ 2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 5, 5, 2, 2, 3, 4,
    /* C */ 3, 8, 4, 5, 4, 5, 4, 7, 2, 5, 6, 4, 5, 2, 4, 9,
    /* D */ 2, 8, 4, 5, 5, 6, 6, 7, 4, 5, 5, 5, 2, 2, 6, 3,
    /* E */ 2, 8, 4, 5, 3, 4, 3, 6, 2, 4, 5, 3, 4, 3, 4, 3,
    /* F */ 2, 8, 4, 5, 4, 5, 5, 6, 3, 4, 5, 4, 2, 2, 4, 3,
};

/* ---- trace ring (QUILLON_SPC_TRACE) ---- */

#define SPC_TRACE_SIZE 65536

typedef struct SpcTraceEntry {
  uint16_t address;
  uint8_t opcode;
} SpcTraceEntry;

static int g_trace_on = -1;
static SpcTraceEntry* g_trace;
static uint32_t g_trace_index;
static uint32_t g_trace_count;

static int trace_check(void) {
  const char* v = getenv("QUILLON_SPC_TRACE");
  g_trace_on = v && *v;
  if (g_trace_on) {
    g_trace = (SpcTraceEntry*)calloc(SPC_TRACE_SIZE, sizeof *g_trace);
    if (!g_trace) g_trace_on = 0;
  }
  return g_trace_on;
}

static inline int trace_enabled(void) { return g_trace_on >= 0 ? g_trace_on : trace_check(); }

static void trace_add(uint16_t address, uint8_t opcode) {
  g_trace[g_trace_index & (SPC_TRACE_SIZE - 1)] = (SpcTraceEntry){address, opcode};
  g_trace_index = (g_trace_index + 1) & (SPC_TRACE_SIZE - 1);
  if (g_trace_count < SPC_TRACE_SIZE) g_trace_count++;
}

static void trace_dump_halt(const Spc* s) {
  fprintf(stderr, "[spc] HALT at pc=%04x opcode=%02x (%s) after %u traced insns\n",
          s->instr_address, s->opcode, s->opcode == 0xEF ? "SLEEP" : "STOP", g_trace_count);
  uint32_t first = (g_trace_index - g_trace_count) & (SPC_TRACE_SIZE - 1);
  for (uint32_t k = 0; k < g_trace_count; ++k) {
    const SpcTraceEntry* e = &g_trace[(first + k) & (SPC_TRACE_SIZE - 1)];
    fprintf(stderr, "[spc] %04x: %02x\n", e->address, e->opcode);
  }
  g_trace_count = 0;
}

/* ---- lifecycle ---- */

Spc* spc_create(Apu* apu) {
  Spc* s = (Spc*)calloc(1, sizeof *s);
  if (!s) return NULL;
  s->apu = apu;
  s->last_port_read = -1;
  return s;
}

void spc_free(Spc* spc) { free(spc); }

static inline uint8_t bus_read(Spc* s, uint16_t address) {
  if (s->bus) return s->bus->read(s->bus->ctx, address);
  return apu_io_read(s->apu, address);
}

static void bus_write(Spc* s, uint16_t address, uint8_t value) {
  if (s->bus) s->bus->write(s->bus->ctx, address, value);
  else apu_io_write(s->apu, address, value);
}

/* Reads the opcode byte without side effects, before the counted fetch. */
static uint8_t bus_peek(Spc* s, uint16_t address) {
  if (s->bus) return s->bus->peek(s->bus->ctx, address);
  const Apu* apu = s->apu;
  if (apu->rom_enabled && address >= 0xFFC0) return apu_io_read((Apu*)apu, address);
  return apu->aram[address];
}

void spc_reset(Spc* s) {
  s->a = s->x = s->y = s->sp = 0;
  s->c = s->z = s->v = s->n = s->i = s->h = s->p = s->b = 0;
  s->halted = 0;
  s->cycles = 0;
  s->access_index = 0;
  s->instr_address = 0;
  s->opcode = 0;
  s->access_cycle = 0;
  s->dry_run = 0;
  s->last_port_read = -1;
  s->write_count = 0;
  s->port_write_count = 0;
  memset(s->port_write_pos, 0, sizeof s->port_write_pos);
  uint16_t lo = bus_read(s, 0xFFFE);
  uint16_t hi = bus_read(s, 0xFFFF);
  s->pc = (uint16_t)(lo | hi << 8);
}

uint8_t spc_get_psw(const Spc* s) {
  return (uint8_t)(s->n << 7 | s->v << 6 | s->p << 5 | s->b << 4 | s->h << 3 | s->i << 2 |
                   s->z << 1 | s->c);
}

void spc_set_psw(Spc* s, uint8_t psw) {
  s->n = psw >> 7 & 1;
  s->v = psw >> 6 & 1;
  s->p = psw >> 5 & 1;
  s->b = psw >> 4 & 1;
  s->h = psw >> 3 & 1;
  s->i = psw >> 2 & 1;
  s->z = psw >> 1 & 1;
  s->c = psw & 1;
}

/* ---- counted accesses ---- */

/* Read numbering adjustments by opcode: 1 = dp,dp forms, which fetch both
 * operand bytes first although the hardware reads the source between
 * them (indexes 2 and 3 swap); 2 = word reads, with an idle cycle between
 * the two bytes (index 3 becomes 4). */
static inline __attribute__((always_inline)) uint8_t read_adjust(uint8_t opcode) {
  switch (opcode) {
    case 0x09: case 0x29: case 0x49: case 0x69: case 0x89: case 0xA9: case 0xFA:
      return 1;
    case 0x5A: case 0x7A: case 0x9A: case 0xBA:
      return 2;
    default:
      return 0;
  }
}

static inline __attribute__((always_inline)) uint8_t rd(Spc* s, uint16_t address) {
  uint8_t cycle = s->access_index++;
  if (cycle >= 2 && cycle <= 3) {
    uint8_t adj = read_adjust(s->opcode);
    if (adj == 1) cycle ^= 1;
    else if (adj == 2 && cycle == 3) cycle = 4;
  }
  if (s->dry_run) {
    if (address >= 0x00F4 && address <= 0x00F7) {
      s->last_port_read = (int8_t)cycle;
    } else if (address >= 0x00FD && address <= 0x00FF) {
      return 0;
    }
    return bus_read(s, address);
  }
  s->access_cycle = cycle;
  if (!s->bus) {
    /* Plain audio RAM and the boot program need no trip through the I/O
     * decoder. */
    const Apu* apu = s->apu;
    if (address >= IPL_ROM_BASE && apu->rom_enabled) return ipl_rom[address - IPL_ROM_BASE];
    if ((address & 0xFFF0) != 0x00F0) return apu->aram[address];
  }
  return bus_read(s, address);
}

static inline __attribute__((always_inline)) void wr(Spc* s, uint16_t address, uint8_t value) {
  uint8_t cycle = s->access_index++;
  if (s->dry_run) {
    if (address >= 0x00F4 && address <= 0x00F7 && s->port_write_count < 4)
      s->port_write_pos[s->port_write_count++] = s->write_count;
    s->write_count++;
    return;
  }
  s->access_cycle = cycle;
  if (!s->bus && (address & 0xFFF0) != 0x00F0) {
    s->apu->aram[address] = value;
    return;
  }
  bus_write(s, address, value);
}

uint8_t spc_read(Spc* s, uint16_t address) { return rd(s, address); }
void spc_write(Spc* s, uint16_t address, uint8_t value) { wr(s, address, value); }

/* ---- addressing ---- */

static inline __attribute__((always_inline)) uint8_t fetch(Spc* s) { return rd(s, s->pc++); }
static inline uint16_t fetch16(Spc* s) {
  uint16_t lo = fetch(s);
  return (uint16_t)(lo | fetch(s) << 8);
}
static inline uint16_t dpa(const Spc* s, uint8_t d) { return (uint16_t)(s->p << 8 | d); }

enum { M_DP, M_DPX, M_DPY, M_ABS, M_ABSX, M_ABSY, M_IX, M_IDX, M_IDY };

static inline __attribute__((always_inline)) uint16_t ea(Spc* s, int mode) {
  switch (mode) {
    case M_DP: return dpa(s, fetch(s));
    case M_DPX: return dpa(s, (uint8_t)(fetch(s) + s->x));
    case M_DPY: return dpa(s, (uint8_t)(fetch(s) + s->y));
    case M_ABS: return fetch16(s);
    case M_ABSX: return (uint16_t)(fetch16(s) + s->x);
    case M_ABSY: return (uint16_t)(fetch16(s) + s->y);
    case M_IX: return dpa(s, s->x);
    case M_IDX: {
      uint8_t d = (uint8_t)(fetch(s) + s->x);
      uint16_t lo = rd(s, dpa(s, d));
      uint16_t hi = rd(s, dpa(s, (uint8_t)(d + 1)));
      return (uint16_t)(lo | hi << 8);
    }
    default: { /* M_IDY */
      uint8_t d = fetch(s);
      uint16_t lo = rd(s, dpa(s, d));
      uint16_t hi = rd(s, dpa(s, (uint8_t)(d + 1)));
      return (uint16_t)((lo | hi << 8) + s->y);
    }
  }
}

static inline void set_nz(Spc* s, uint8_t v) {
  s->n = v >> 7;
  s->z = v == 0;
}

static inline void push(Spc* s, uint8_t v) {
  wr(s, (uint16_t)(0x100 | s->sp), v);
  s->sp--;
}

static inline uint8_t pop(Spc* s) {
  s->sp++;
  return rd(s, (uint16_t)(0x100 | s->sp));
}

static inline __attribute__((always_inline)) void branch(Spc* s, int taken) {
  int8_t rel = (int8_t)fetch(s);
  if (taken) {
    s->pc = (uint16_t)(s->pc + rel);
    s->cycles += 2;
  }
}

/* Stores of A, X or Y read their target first, then write it. */
static inline void store(Spc* s, uint16_t address, uint8_t value) {
  (void)rd(s, address);
  wr(s, address, value);
}

/* ---- arithmetic ---- */

static uint8_t op_or(Spc* s, uint8_t a, uint8_t b) { uint8_t r = a | b; set_nz(s, r); return r; }
static uint8_t op_and(Spc* s, uint8_t a, uint8_t b) { uint8_t r = a & b; set_nz(s, r); return r; }
static uint8_t op_eor(Spc* s, uint8_t a, uint8_t b) { uint8_t r = a ^ b; set_nz(s, r); return r; }
static uint8_t op_cmp(Spc* s, uint8_t a, uint8_t b) {
  int r = a - b;
  s->c = r >= 0;
  set_nz(s, (uint8_t)r);
  return a;
}
static uint8_t op_adc(Spc* s, uint8_t a, uint8_t b) {
  int r = a + b + s->c;
  s->c = r > 0xFF;
  s->h = ((a ^ b ^ r) >> 4) & 1;
  s->v = (~(a ^ b) & (a ^ r) & 0x80) != 0;
  set_nz(s, (uint8_t)r);
  return (uint8_t)r;
}
static uint8_t op_sbc(Spc* s, uint8_t a, uint8_t b) { return op_adc(s, a, (uint8_t)~b); }

typedef uint8_t (*AluFn)(Spc*, uint8_t, uint8_t);
static const AluFn alu_ops[6] = {op_or, op_and, op_eor, op_cmp, op_adc, op_sbc};

/* ASL, ROL, LSR, ROR, DEC, INC. */
static uint8_t shift_op(Spc* s, int op, uint8_t v) {
  uint8_t c;
  switch (op) {
    case 0: s->c = v >> 7; v = (uint8_t)(v << 1); break;
    case 1: c = v >> 7; v = (uint8_t)(v << 1 | s->c); s->c = c; break;
    case 2: s->c = v & 1; v >>= 1; break;
    case 3: c = v & 1; v = (uint8_t)(v >> 1 | s->c << 7); s->c = c; break;
    case 4: v--; break;
    default: v++; break;
  }
  set_nz(s, v);
  return v;
}

static uint16_t read_word_dp(Spc* s, uint8_t d) {
  uint16_t lo = rd(s, dpa(s, d));
  uint16_t hi = rd(s, dpa(s, (uint8_t)(d + 1)));
  return (uint16_t)(lo | hi << 8);
}

static void do_call(Spc* s, uint16_t target) {
  push(s, s->pc >> 8);
  push(s, s->pc & 0xFF);
  s->pc = target;
}

static uint16_t read_vector(Spc* s, uint16_t address) {
  uint16_t lo = rd(s, address);
  uint16_t hi = rd(s, (uint16_t)(address + 1));
  return (uint16_t)(lo | hi << 8);
}

/* The hardware's divider: nine shift-subtract steps on the 17-bit YA. */
static void do_div(Spc* s) {
  uint32_t ya = (uint32_t)s->y << 8 | s->a;
  uint32_t sub = (uint32_t)s->x << 9;
  s->h = (s->y & 15) >= (s->x & 15);
  for (int k = 0; k < 9; ++k) {
    ya <<= 1;
    if (ya & 0x20000) ya = (ya & 0x1FFFF) | 1;
    if (ya >= sub) ya ^= 1;
    if (ya & 1) ya = (ya - sub) & 0x1FFFF;
  }
  s->a = (uint8_t)ya;
  s->y = (uint8_t)(ya >> 9);
  s->v = (ya >> 8) & 1;
  set_nz(s, s->a);
}

/* The generic rows 0-B, columns 4-9: OR, AND, EOR, CMP, ADC, SBC. */
static void alu_group(Spc* s, uint8_t op) {
  int row = op >> 4, col = op & 15, odd = row & 1;
  AluFn fn = alu_ops[row >> 1];
  int is_cmp = (row >> 1) == 3;
  switch (col) {
    case 4: s->a = fn(s, s->a, rd(s, ea(s, odd ? M_DPX : M_DP))); break;
    case 5: s->a = fn(s, s->a, rd(s, ea(s, odd ? M_ABSX : M_ABS))); break;
    case 6: s->a = fn(s, s->a, rd(s, ea(s, odd ? M_ABSY : M_IX))); break;
    case 7: s->a = fn(s, s->a, rd(s, ea(s, odd ? M_IDY : M_IDX))); break;
    case 8:
      if (!odd) {
        s->a = fn(s, s->a, fetch(s));
      } else { /* dp,#imm */
        uint8_t imm = fetch(s);
        uint16_t addr = ea(s, M_DP);
        uint8_t r = fn(s, rd(s, addr), imm);
        if (!is_cmp) wr(s, addr, r);
      }
      break;
    default: /* 9 */
      if (!odd) { /* dp,dp: source byte first in the encoding */
        uint8_t src = fetch(s);
        uint8_t dst = fetch(s);
        uint8_t sv = rd(s, dpa(s, src));
        uint8_t dv = rd(s, dpa(s, dst));
        uint8_t r = fn(s, dv, sv);
        if (!is_cmp) wr(s, dpa(s, dst), r);
      } else { /* (X),(Y) */
        uint8_t vy = rd(s, dpa(s, s->y));
        uint8_t vx = rd(s, dpa(s, s->x));
        uint8_t r = fn(s, vx, vy);
        if (!is_cmp) wr(s, dpa(s, s->x), r);
      }
      break;
  }
}

static void mem_bit_op(Spc* s, uint8_t op) {
  uint16_t w = fetch16(s);
  uint16_t addr = w & 0x1FFF;
  int bit = w >> 13;
  uint8_t v = rd(s, addr);
  uint8_t m = (v >> bit) & 1;
  switch (op) {
    case 0x0A: s->c |= m; break;
    case 0x2A: s->c |= !m; break;
    case 0x4A: s->c &= m; break;
    case 0x6A: s->c &= !m; break;
    case 0x8A: s->c ^= m; break;
    case 0xAA: s->c = m; break;
    case 0xCA: wr(s, addr, (uint8_t)((v & ~(1 << bit)) | s->c << bit)); break;
    default: /* 0xEA NOT1 */ wr(s, addr, (uint8_t)(v ^ (1 << bit))); break;
  }
}

void spc_execute(Spc* s, uint8_t op) {
  int row = op >> 4, col = op & 15;
  if (row <= 0xB && col >= 4 && col <= 9) {
    alu_group(s, op);
    return;
  }
  if (row <= 0xB && (col == 0xB || col == 0xC)) {
    int kind = row >> 1;
    if (col == 0xC && (row & 1)) {
      s->a = shift_op(s, kind, s->a);
    } else {
      uint16_t addr = ea(s, col == 0xC ? M_ABS : ((row & 1) ? M_DPX : M_DP));
      wr(s, addr, shift_op(s, kind, rd(s, addr)));
    }
    return;
  }
  switch (col) {
    case 0x1: /* TCALL n */
      do_call(s, 0);
      s->pc = read_vector(s, (uint16_t)(0xFFDE - 2 * row));
      return;
    case 0x2: { /* SET1 / CLR1 dp.bit */
      uint16_t addr = ea(s, M_DP);
      uint8_t v = rd(s, addr);
      uint8_t m = (uint8_t)(1 << (row >> 1));
      wr(s, addr, (row & 1) ? (uint8_t)(v & ~m) : (uint8_t)(v | m));
      return;
    }
    case 0x3: { /* BBS / BBC dp.bit,rel */
      uint8_t v = rd(s, ea(s, M_DP));
      int set = (v >> (row >> 1)) & 1;
      branch(s, (row & 1) ? !set : set);
      return;
    }
    default:
      break;
  }
  switch (op) {
    /* Column 0: flags and conditional branches. */
    case 0x00: break;
    case 0x10: branch(s, !s->n); break;
    case 0x20: s->p = 0; break;
    case 0x30: branch(s, s->n); break;
    case 0x40: s->p = 1; break;
    case 0x50: branch(s, !s->v); break;
    case 0x60: s->c = 0; break;
    case 0x70: branch(s, s->v); break;
    case 0x80: s->c = 1; break;
    case 0x90: branch(s, !s->c); break;
    case 0xA0: s->i = 1; break;
    case 0xB0: branch(s, s->c); break;
    case 0xC0: s->i = 0; break;
    case 0xD0: branch(s, !s->z); break;
    case 0xE0: s->v = 0; s->h = 0; break;
    case 0xF0: branch(s, s->z); break;

    /* Rows C-F, columns 4-9: moves. */
    case 0xC4: store(s, ea(s, M_DP), s->a); break;
    case 0xD4: store(s, ea(s, M_DPX), s->a); break;
    case 0xC5: store(s, ea(s, M_ABS), s->a); break;
    case 0xD5: store(s, ea(s, M_ABSX), s->a); break;
    case 0xC6: store(s, ea(s, M_IX), s->a); break;
    case 0xD6: store(s, ea(s, M_ABSY), s->a); break;
    case 0xC7: store(s, ea(s, M_IDX), s->a); break;
    case 0xD7: store(s, ea(s, M_IDY), s->a); break;
    case 0xE4: s->a = rd(s, ea(s, M_DP)); set_nz(s, s->a); break;
    case 0xF4: s->a = rd(s, ea(s, M_DPX)); set_nz(s, s->a); break;
    case 0xE5: s->a = rd(s, ea(s, M_ABS)); set_nz(s, s->a); break;
    case 0xF5: s->a = rd(s, ea(s, M_ABSX)); set_nz(s, s->a); break;
    case 0xE6: s->a = rd(s, ea(s, M_IX)); set_nz(s, s->a); break;
    case 0xF6: s->a = rd(s, ea(s, M_ABSY)); set_nz(s, s->a); break;
    case 0xE7: s->a = rd(s, ea(s, M_IDX)); set_nz(s, s->a); break;
    case 0xF7: s->a = rd(s, ea(s, M_IDY)); set_nz(s, s->a); break;
    case 0xC8: op_cmp(s, s->x, fetch(s)); break;
    case 0xD8: store(s, ea(s, M_DP), s->x); break;
    case 0xE8: s->a = fetch(s); set_nz(s, s->a); break;
    case 0xF8: s->x = rd(s, ea(s, M_DP)); set_nz(s, s->x); break;
    case 0xC9: store(s, ea(s, M_ABS), s->x); break;
    case 0xD9: store(s, ea(s, M_DPY), s->x); break;
    case 0xE9: s->x = rd(s, ea(s, M_ABS)); set_nz(s, s->x); break;
    case 0xF9: s->x = rd(s, ea(s, M_DPY)); set_nz(s, s->x); break;

    /* Column A. */
    case 0x0A: case 0x2A: case 0x4A: case 0x6A: case 0x8A: case 0xAA: case 0xCA: case 0xEA:
      mem_bit_op(s, op);
      break;
    case 0x1A: case 0x3A: { /* DECW / INCW dp */
      uint8_t d = fetch(s);
      uint16_t a0 = dpa(s, d), a1 = dpa(s, (uint8_t)(d + 1));
      uint8_t lo = rd(s, a0);
      uint8_t nlo = op == 0x3A ? (uint8_t)(lo + 1) : (uint8_t)(lo - 1);
      wr(s, a0, nlo);
      uint8_t hi = rd(s, a1);
      uint8_t nhi = op == 0x3A ? (uint8_t)(hi + (nlo == 0)) : (uint8_t)(hi - (lo == 0));
      wr(s, a1, nhi);
      s->n = nhi >> 7;
      s->z = (nlo | nhi) == 0;
      break;
    }
    case 0x5A: { /* CMPW YA,dp */
      uint16_t w = read_word_dp(s, fetch(s));
      int ya = s->y << 8 | s->a;
      int r = ya - w;
      s->c = r >= 0;
      s->n = (r >> 15) & 1;
      s->z = (r & 0xFFFF) == 0;
      break;
    }
    case 0x7A: case 0x9A: { /* ADDW / SUBW YA,dp */
      uint16_t w = read_word_dp(s, fetch(s));
      int ya = s->y << 8 | s->a;
      int r;
      if (op == 0x7A) {
        r = ya + w;
        s->c = r > 0xFFFF;
        s->h = ((ya ^ w ^ r) >> 12) & 1;
        s->v = (~(ya ^ w) & (ya ^ r) & 0x8000) != 0;
      } else {
        r = ya - w;
        s->c = r >= 0;
        s->h = !(((ya ^ w ^ r) >> 12) & 1);
        s->v = ((ya ^ w) & (ya ^ r) & 0x8000) != 0;
      }
      s->a = (uint8_t)r;
      s->y = (uint8_t)(r >> 8);
      s->n = (r >> 15) & 1;
      s->z = (r & 0xFFFF) == 0;
      break;
    }
    case 0xBA: { /* MOVW YA,dp */
      uint16_t w = read_word_dp(s, fetch(s));
      s->a = (uint8_t)w;
      s->y = (uint8_t)(w >> 8);
      s->n = w >> 15;
      s->z = w == 0;
      break;
    }
    case 0xDA: { /* MOVW dp,YA */
      uint8_t d = fetch(s);
      wr(s, dpa(s, d), s->a);
      wr(s, dpa(s, (uint8_t)(d + 1)), s->y);
      break;
    }
    case 0xFA: { /* MOV dp,dp: reads only its source */
      uint8_t src = fetch(s);
      uint8_t dst = fetch(s);
      wr(s, dpa(s, dst), rd(s, dpa(s, src)));
      break;
    }

    /* Rows C-F, columns B-C. */
    case 0xCB: store(s, ea(s, M_DP), s->y); break;
    case 0xDB: store(s, ea(s, M_DPX), s->y); break;
    case 0xEB: s->y = rd(s, ea(s, M_DP)); set_nz(s, s->y); break;
    case 0xFB: s->y = rd(s, ea(s, M_DPX)); set_nz(s, s->y); break;
    case 0xCC: store(s, ea(s, M_ABS), s->y); break;
    case 0xDC: s->y--; set_nz(s, s->y); break;
    case 0xEC: s->y = rd(s, ea(s, M_ABS)); set_nz(s, s->y); break;
    case 0xFC: s->y++; set_nz(s, s->y); break;

    /* Column D. */
    case 0x0D: push(s, spc_get_psw(s)); break;
    case 0x2D: push(s, s->a); break;
    case 0x4D: push(s, s->x); break;
    case 0x6D: push(s, s->y); break;
    case 0x8D: s->y = fetch(s); set_nz(s, s->y); break;
    case 0xAD: op_cmp(s, s->y, fetch(s)); break;
    case 0xCD: s->x = fetch(s); set_nz(s, s->x); break;
    case 0xED: s->c ^= 1; break;
    case 0x1D: s->x--; set_nz(s, s->x); break;
    case 0x3D: s->x++; set_nz(s, s->x); break;
    case 0x5D: s->x = s->a; set_nz(s, s->x); break;
    case 0x7D: s->a = s->x; set_nz(s, s->a); break;
    case 0x9D: s->x = s->sp; set_nz(s, s->x); break;
    case 0xBD: s->sp = s->x; break;
    case 0xDD: s->a = s->y; set_nz(s, s->a); break;
    case 0xFD: s->y = s->a; set_nz(s, s->y); break;

    /* Column E. */
    case 0x0E: case 0x4E: { /* TSET1 / TCLR1 !abs */
      uint16_t addr = ea(s, M_ABS);
      uint8_t v = rd(s, addr);
      set_nz(s, (uint8_t)(s->a - v));
      wr(s, addr, op == 0x0E ? (uint8_t)(v | s->a) : (uint8_t)(v & ~s->a));
      break;
    }
    case 0x2E: { /* CBNE dp,rel */
      uint8_t v = rd(s, ea(s, M_DP));
      branch(s, s->a != v);
      break;
    }
    case 0xDE: { /* CBNE dp+X,rel */
      uint8_t v = rd(s, ea(s, M_DPX));
      branch(s, s->a != v);
      break;
    }
    case 0x6E: { /* DBNZ dp,rel */
      uint16_t addr = ea(s, M_DP);
      uint8_t v = (uint8_t)(rd(s, addr) - 1);
      wr(s, addr, v);
      branch(s, v != 0);
      break;
    }
    case 0xFE: s->y--; branch(s, s->y != 0); break;
    case 0x8E: spc_set_psw(s, pop(s)); break;
    case 0xAE: s->a = pop(s); break;
    case 0xCE: s->x = pop(s); break;
    case 0xEE: s->y = pop(s); break;
    case 0x1E: op_cmp(s, s->x, rd(s, ea(s, M_ABS))); break;
    case 0x3E: op_cmp(s, s->x, rd(s, ea(s, M_DP))); break;
    case 0x5E: op_cmp(s, s->y, rd(s, ea(s, M_ABS))); break;
    case 0x7E: op_cmp(s, s->y, rd(s, ea(s, M_DP))); break;
    case 0x9E: do_div(s); break;
    case 0xBE: /* DAS */
      if (!s->c || s->a > 0x99) {
        s->a -= 0x60;
        s->c = 0;
      }
      if (!s->h || (s->a & 15) > 9) s->a -= 6;
      set_nz(s, s->a);
      break;

    /* Column F. */
    case 0x0F: { /* BRK */
      do_call(s, s->pc);
      push(s, spc_get_psw(s));
      s->pc = read_vector(s, 0xFFDE);
      s->b = 1;
      s->i = 0;
      break;
    }
    case 0x1F: s->pc = read_vector(s, ea(s, M_ABSX)); break;
    case 0x2F: branch(s, 1); s->cycles -= 2; break; /* BRA: 4 in the table */
    case 0x3F: { uint16_t t = fetch16(s); do_call(s, t); break; }
    case 0x4F: { uint8_t u = fetch(s); do_call(s, (uint16_t)(0xFF00 | u)); break; }
    case 0x5F: s->pc = fetch16(s); break;
    case 0x6F: { uint16_t lo = pop(s); uint16_t hi = pop(s); s->pc = (uint16_t)(lo | hi << 8); break; }
    case 0x7F: {
      spc_set_psw(s, pop(s));
      uint16_t lo = pop(s);
      uint16_t hi = pop(s);
      s->pc = (uint16_t)(lo | hi << 8);
      break;
    }
    case 0x8F: { /* MOV dp,#imm */
      uint8_t imm = fetch(s);
      wr(s, ea(s, M_DP), imm);
      break;
    }
    case 0x9F: s->a = (uint8_t)(s->a >> 4 | s->a << 4); set_nz(s, s->a); break;
    case 0xAF: wr(s, dpa(s, s->x), s->a); s->x++; break;
    case 0xBF: s->a = rd(s, dpa(s, s->x)); s->x++; set_nz(s, s->a); break;
    case 0xCF: {
      uint16_t r = (uint16_t)(s->y * s->a);
      s->a = (uint8_t)r;
      s->y = (uint8_t)(r >> 8);
      set_nz(s, s->y);
      break;
    }
    case 0xDF: /* DAA */
      if (s->c || s->a > 0x99) {
        s->a += 0x60;
        s->c = 1;
      }
      if (s->h || (s->a & 15) > 9) s->a += 6;
      set_nz(s, s->a);
      break;
    case 0xEF: case 0xFF: s->halted = 1; break;
    default: break;
  }
}

/* ---- step and dry run ---- */

int spc_step(Spc* s) {
  s->cycles = 0;
  s->access_index = 0;
  s->access_cycle = 0;
  if (s->halted) return 1;
  s->instr_address = s->pc;
  uint8_t op;
  if (!s->bus && (s->pc & 0xFFF0) != 0x00F0) {
    /* Outside the I/O page the counted fetch itself has no side effects,
     * so it can name the instruction. */
    op = fetch(s);
    s->opcode = op;
  } else {
    s->opcode = bus_peek(s, s->pc);
    op = fetch(s);
  }
  int tracing = trace_enabled();
  if (tracing) trace_add(s->instr_address, op);
  s->cycles = spc_cycle_table[op];
  spc_execute(s, op);
  if (s->halted && tracing) trace_dump_halt(s);
  return s->cycles;
}

int spc_peek_access(Spc* s) {
  if (s->halted) return -1;
  Spc saved = *s;
  s->dry_run = 1;
  s->access_index = 0;
  s->last_port_read = -1;
  s->write_count = 0;
  s->port_write_count = 0;
  s->opcode = rd(s, s->pc);
  s->access_index = 0;
  uint8_t op = fetch(s);
  s->cycles = spc_cycle_table[op];
  spc_execute(s, op);
  int cycles = s->cycles;
  int result = s->last_port_read;
  if (result > cycles - 1) result = cycles - 1;
  for (int k = 0; k < s->port_write_count; ++k) {
    int at = cycles - s->write_count + s->port_write_pos[k];
    if (at > result) result = at;
  }
  *s = saved;
  return result;
}

/* ---- state ---- */

void spc_state(Spc* s, StateStream* st) {
  uint8_t b[SPC_STATE_SIZE] = {
      s->a, s->x, s->y, s->sp, (uint8_t)s->pc, (uint8_t)(s->pc >> 8),
      s->c, s->z, s->v, s->n, s->i, s->h, s->p, s->b, s->halted,
      s->cycles, s->access_index, 0, (uint8_t)s->instr_address,
      (uint8_t)(s->instr_address >> 8), s->opcode, s->access_cycle};
  state_transfer(st, b, sizeof b);
  if (st->writing || st->failed) return;
  s->a = b[0]; s->x = b[1]; s->y = b[2]; s->sp = b[3];
  s->pc = (uint16_t)(b[4] | b[5] << 8);
  s->c = b[6] & 1; s->z = b[7] & 1; s->v = b[8] & 1; s->n = b[9] & 1;
  s->i = b[10] & 1; s->h = b[11] & 1; s->p = b[12] & 1; s->b = b[13] & 1;
  s->halted = b[14] ? 1 : 0;
  s->cycles = b[15]; s->access_index = b[16];
  s->instr_address = (uint16_t)(b[18] | b[19] << 8);
  s->opcode = b[20]; s->access_cycle = b[21];
}
