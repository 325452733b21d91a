/*
 * Interprets SPC700 machine code, either against the APU's own memory or through a bus attached to
 * the Spc. spc_step runs one instruction: it fetches the opcode, loads the base cost from the
 * cycle table and dispatches to exec_op, whose handlers reach memory through rd and wr, which
 * number the accesses. spc_run repeats that up to a cycle limit, moves the APU's counters forward
 * after an instruction rather than during it, and shortcuts loops that wait on a timer.
 * spc_peek_access executes the next instruction as a dry run and then restores the Spc. spc_reset
 * loads pc from memory, so the APU or bus must be ready before it is called.
 */
#include "runtime/audio/spc.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/audio/apu.h"
#include "runtime/audio/ipl.h"

/* The opcode switch is flattened into one body per opcode for speed. Under
 * the sanitizers that costs minutes and gigabytes to compile and buys
 * nothing, so sanitized builds leave inlining to the compiler. */
#if defined(__SANITIZE_ADDRESS__)
#define SPC_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPC_SANITIZED 1
#endif
#endif
#ifdef SPC_SANITIZED
#define SPC_INLINE
#else
#define SPC_INLINE __attribute__((always_inline))
#endif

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

/* One executed instruction, without its operand bytes. */
typedef struct SpcTraceEntry {
  uint16_t address;
  uint8_t opcode;
} SpcTraceEntry;

/* -1 means the environment has not been read yet. After the first query the answer is kept, so
   changing the variable later has no effect. The trace state is shared by all Spc instances. */
static int g_trace_on = -1;
static SpcTraceEntry* g_trace;
/* The next slot to write, kept within the ring; g_trace_count is the number of valid entries and
   stops growing at SPC_TRACE_SIZE. */
static uint32_t g_trace_index;
static uint32_t g_trace_count;

/* Any non-empty value switches tracing on, "0" included. If the ring cannot be allocated, tracing
   is turned off, so a non-zero result also guarantees that g_trace is usable. */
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

/* Call only after trace_enabled has returned non-zero, since g_trace is null otherwise. Masking
   replaces a modulo, which requires SPC_TRACE_SIZE to stay a power of two. */
static void trace_add(uint16_t address, uint8_t opcode) {
  g_trace[g_trace_index & (SPC_TRACE_SIZE - 1)] = (SpcTraceEntry){address, opcode};
  g_trace_index = (g_trace_index + 1) & (SPC_TRACE_SIZE - 1);
  if (g_trace_count < SPC_TRACE_SIZE) g_trace_count++;
}

static void trace_dump_halt(const Spc* s) {
  fprintf(stderr, "[spc] HALT at pc=%04x opcode=%02x (%s) after %u traced insns\n",
          s->instr_address, s->opcode, s->opcode == 0xEF ? "SLEEP" : "STOP", g_trace_count);
  /* Oldest entry first. With 5 entries and the index at 5 this gives slot 0; with a full ring,
     subtracting 65536 and masking gives the index itself, which is the slot due to be overwritten
     next. */
  uint32_t first = (g_trace_index - g_trace_count) & (SPC_TRACE_SIZE - 1);
  for (uint32_t k = 0; k < g_trace_count; ++k) {
    const SpcTraceEntry* e = &g_trace[(first + k) & (SPC_TRACE_SIZE - 1)];
    fprintf(stderr, "[spc] %04x: %02x\n", e->address, e->opcode);
  }
  /* The index is left where it is: the start is computed back from it, so clearing the count alone
     is enough to empty the ring. */
  g_trace_count = 0;
}

/* ---- lifecycle ---- */

Spc* spc_create(Apu* apu) {
  /* Zeroed memory leaves the bus null, so accesses go to the APU until a bus is attached.
     last_port_read needs -1 because 0 is a valid cycle number. */
  Spc* s = (Spc*)calloc(1, sizeof *s);
  if (!s) return NULL;
  s->apu = apu;
  s->last_port_read = -1;
  return s;
}

void spc_free(Spc* spc) { free(spc); }

/* Uncounted access: it leaves access_index alone, which lets spc_reset read its vector outside any
   instruction. */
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
  /* The boot program overlays RAM from 0xFFC0 up while it is enabled. Elsewhere the RAM byte is
     returned directly, even in the I/O page, so that peeking at a timer counter does not disturb
     it. */
  if (apu->rom_enabled && address >= 0xFFC0) return apu_io_read((Apu*)apu, address);
  return apu->aram[address];
}

/* Leaves the apu and bus pointers in place. dry_run is cleared before the vector at 0xFFFE is
   read, low byte first, into pc. */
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

/* The flags are shifted without masking, so each flag field must hold exactly 0 or 1 or it would
   spill into its neighbours. The code that sets flags has to keep to that. */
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
static uint8_t read_adjust(uint8_t opcode) {
  /* For 0x09 the reads run opcode 0, source operand 1, destination operand 2, source byte 3; the
     swap reports the source byte at 2. */
  switch (opcode) {
    case 0x09: case 0x29: case 0x49: case 0x69: case 0x89: case 0xA9: case 0xFA:
      return 1;
    case 0x5A: case 0x7A: case 0x9A: case 0xBA:
      return 2;
    default:
      /* INCW and DECW belong here although they read a word: their write of the low byte takes
         index 3, so the high byte already gets index 4. */
      return 0;
  }
}

/* F (a constant after inlining) selects the fast form for the APU's own
 * bus outside a dry run; the other form checks both at each access. */
static inline SPC_INLINE uint8_t rd(Spc* s, const int F, uint16_t address) {
  uint8_t cycle = s->access_index++;
  /* The subtraction wraps for indexes 0 and 1 (to 254 and 255), so the test holds just for 2 and
     3. An adjust value left over from the previous instruction therefore cannot affect the opcode
     fetch, which happens before exec_op sets the new one. */
  if (__builtin_expect(s->adjust != 0, 0) && (uint8_t)(cycle - 2) <= 1) {
    if (s->adjust == 1) cycle ^= 1;
    else if (cycle == 3) cycle = 4;
  }
  /* A dry run still reads real memory so that addresses and branches come out right, but timer
     counters give 0 because reading one clears it. For the ports the cycle is noted, a later read
     replacing an earlier one. */
  if (!F && s->dry_run) {
    if (address >= 0x00F4 && address <= 0x00F7) {
      s->last_port_read = (int8_t)cycle;
    } else if (address >= 0x00FD && address <= 0x00FF) {
      return 0;
    }
    return bus_read(s, address);
  }
  /* Set before the access, so that code reached through it can tell how far into the instruction
     it happens. */
  s->access_cycle = cycle;
  if (F || !s->bus) {
    /* Plain audio RAM and the boot program need no trip through the I/O
     * decoder. */
    Apu* apu = s->apu;
    /* Sixteen addresses, 0x00F0 to 0x00FF, need decoding; this test comes first so that ordinary
       memory pays for a single comparison. */
    if (__builtin_expect((address & 0xFFF0) == 0x00F0, 0)) {
      /* Timer counters are the registers drivers poll most. */
      if (F && address >= 0x00FD) return apu_timer_read(apu, address - 0x00FD);
      if (F && address >= 0x00F4 && address <= 0x00F7) return apu_port_read(apu, address - 0x00F4);
      return apu_io_read(apu, address);
    }
    if (address >= IPL_ROM_BASE && apu->rom_enabled) return ipl_rom[address - IPL_ROM_BASE];
    return apu->aram[address];
  }
  return bus_read(s, address);
}

/* In a dry run nothing is stored. Writes are counted, and a write to ports 0xF4-0xF7 records its
   rank among the instruction's writes, at most four of them, which spc_peek_access later turns
   into a cycle. */
static inline SPC_INLINE void wr(Spc* s, const int F, uint16_t address, uint8_t value) {
  uint8_t cycle = s->access_index++;
  if (!F && s->dry_run) {
    if (address >= 0x00F4 && address <= 0x00F7 && s->port_write_count < 4)
      s->port_write_pos[s->port_write_count++] = s->write_count;
    s->write_count++;
    return;
  }
  s->access_cycle = cycle;
  if (F || !s->bus) {
    /* Without a bus, writes from 0xFFC0 up land in the RAM under the boot program, even while
       reads there return the program. */
    if (__builtin_expect((address & 0xFFF0) != 0x00F0, 1)) {
      s->apu->aram[address] = value;
      return;
    }
    apu_io_write(s->apu, address, value);
    return;
  }
  bus_write(s, address, value);
}

/* These use the checked form, so they respect an attached bus and a dry run, and they advance
   access_index like an instruction's own accesses. */
uint8_t spc_read(Spc* s, uint16_t address) { return rd(s, 0, address); }
void spc_write(Spc* s, uint16_t address, uint8_t value) { wr(s, 0, address, value); }

/* ---- addressing ---- */

static inline SPC_INLINE uint8_t fetch(Spc* s, const int F) { return rd(s, F, s->pc++); }
/* The low byte is fetched in its own statement because C does not fix the order in which the two
   operands of | are evaluated. */
static inline SPC_INLINE uint16_t fetch16(Spc* s, const int F) {
  uint16_t lo = fetch(s, F);
  return (uint16_t)(lo | fetch(s, F) << 8);
}
/* The P flag selects the page: offset 0x20 means 0x0020 when P is 0 and 0x0120 when it is 1. */
static inline uint16_t dpa(const Spc* s, uint8_t d) { return (uint16_t)(s->p << 8 | d); }

enum { M_DP, M_DPX, M_DPY, M_ABS, M_ABSX, M_ABSY, M_IX, M_IDX, M_IDY };

/* Works out an operand's address, fetching operand bytes and pointer bytes as counted accesses but
   not touching the target itself. It advances pc, so it must be called once per operand and in
   encoding order. */
static inline SPC_INLINE uint16_t ea(Spc* s, const int F, int mode) {
  switch (mode) {
    case M_DP: return dpa(s, fetch(s, F));
    /* The cast keeps the sum inside the direct page: operand 0xF0 with X at 0x20 gives offset
       0x10, not the next page. */
    case M_DPX: return dpa(s, (uint8_t)(fetch(s, F) + s->x));
    case M_DPY: return dpa(s, (uint8_t)(fetch(s, F) + s->y));
    case M_ABS: return fetch16(s, F);
    /* Absolute indexing carries across pages and wraps at 16 bits: 0xFFFF plus 2 is 0x0001. */
    case M_ABSX: return (uint16_t)(fetch16(s, F) + s->x);
    case M_ABSY: return (uint16_t)(fetch16(s, F) + s->y);
    case M_IX: return dpa(s, s->x);
    case M_IDX: {
      uint8_t d = (uint8_t)(fetch(s, F) + s->x);
      uint16_t lo = rd(s, F, dpa(s, d));
      /* The pointer's high byte also stays in the direct page, so a pointer at offset 0xFF takes
         its high byte from offset 0x00. */
      uint16_t hi = rd(s, F, dpa(s, (uint8_t)(d + 1)));
      return (uint16_t)(lo | hi << 8);
    }
    default: { /* M_IDY */
      uint8_t d = fetch(s, F);
      uint16_t lo = rd(s, F, dpa(s, d));
      uint16_t hi = rd(s, F, dpa(s, (uint8_t)(d + 1)));
      /* Y is added to the finished pointer, unlike X above, which moves the place the pointer is
         read from. */
      return (uint16_t)((lo | hi << 8) + s->y);
    }
  }
}

static inline void set_nz(Spc* s, uint8_t v) {
  s->n = v >> 7;
  s->z = v == 0;
}

/* The stack lives in page 1 and sp names the next free byte. With sp at 0xEF a push writes 0x01EF
   and leaves 0xEE; pop steps back to 0xEF before reading. */
static inline SPC_INLINE void push(Spc* s, const int F, uint8_t v) {
  wr(s, F, (uint16_t)(0x100 | s->sp), v);
  s->sp--;
}

static inline SPC_INLINE uint8_t pop(Spc* s, const int F) {
  s->sp++;
  return rd(s, F, (uint16_t)(0x100 | s->sp));
}

/* The offset is fetched whether or not the branch is taken, which moves pc past the instruction.
   The offset counts from there: a branch at 0x0200 with offset 0xFC goes from 0x0202 to 0x01FE. */
static inline SPC_INLINE void branch(Spc* s, const int F, int taken) {
  int8_t rel = (int8_t)fetch(s, F);
  if (taken) {
    s->pc = (uint16_t)(s->pc + rel);
    s->cycles += 2;
  }
}

/* Stores of A, X or Y read their target first, then write it. */
static inline SPC_INLINE void store(Spc* s, const int F, uint16_t address, uint8_t value) {
  (void)rd(s, F, address);
  /* The discarded read is a real access: it takes an index, so the write gets the following one,
     and on an I/O address it has the register's read effects. */
  wr(s, F, address, value);
}

/* ---- arithmetic ---- */

static inline SPC_INLINE uint8_t op_or(Spc* s, uint8_t a, uint8_t b) { uint8_t r = a | b; set_nz(s, r); return r; }
static inline SPC_INLINE uint8_t op_and(Spc* s, uint8_t a, uint8_t b) { uint8_t r = a & b; set_nz(s, r); return r; }
static inline SPC_INLINE uint8_t op_eor(Spc* s, uint8_t a, uint8_t b) { uint8_t r = a ^ b; set_nz(s, r); return r; }
/* Carry means no borrow, that is a >= b: comparing 5 with 7 gives C 0 and N 1 from 0xFE. Returning
   a unchanged lets alu_group assign the result to A for CMP as for the other operations. */
static inline SPC_INLINE uint8_t op_cmp(Spc* s, uint8_t a, uint8_t b) {
  int r = a - b;
  s->c = r >= 0;
  set_nz(s, (uint8_t)r);
  return a;
}
static inline SPC_INLINE uint8_t op_adc(Spc* s, uint8_t a, uint8_t b) {
  int r = a + b + s->c;
  s->c = r > 0xFF;
  /* XOR of both operands and the sum isolates the carry into bit 4. V is set when the operands
     share a sign that the result lacks: 0x7F + 0x01 with carry clear gives 0x80 with H and V set
     and C clear. */
  s->h = ((a ^ b ^ r) >> 4) & 1;
  s->v = (~(a ^ b) & (a ^ r) & 0x80) != 0;
  set_nz(s, (uint8_t)r);
  return (uint8_t)r;
}
/* a - b - borrow equals a + ~b + C, so C and H read as "no borrow". With C set, 0x10 - 0x01 gives
   0x0F, C 1 and H 0, the low digit having borrowed. */
static inline SPC_INLINE uint8_t op_sbc(Spc* s, uint8_t a, uint8_t b) { return op_adc(s, a, (uint8_t)~b); }

/* The kinds follow the opcode rows in pairs, so callers pass row >> 1; reordering the cases would
   change the instruction decoding. */
static inline SPC_INLINE uint8_t alu(Spc* s, int kind, uint8_t a, uint8_t b) {
  switch (kind) {
    case 0: return op_or(s, a, b);
    case 1: return op_and(s, a, b);
    case 2: return op_eor(s, a, b);
    case 3: return op_cmp(s, a, b);
    case 4: return op_adc(s, a, b);
    default: return op_sbc(s, a, b);
  }
}

/* ASL, ROL, LSR, ROR, DEC, INC. */
static inline SPC_INLINE uint8_t shift_op(Spc* s, int op, uint8_t v) {
  uint8_t c;
  switch (op) {
    case 0: s->c = v >> 7; v = (uint8_t)(v << 1); break;
    /* The outgoing bit waits in c because the old carry has to enter at the other end before s->c
       is replaced. The decrement and increment cases leave the carry alone. */
    case 1: c = v >> 7; v = (uint8_t)(v << 1 | s->c); s->c = c; break;
    case 2: s->c = v & 1; v >>= 1; break;
    case 3: c = v & 1; v = (uint8_t)(v >> 1 | s->c << 7); s->c = c; break;
    case 4: v--; break;
    default: v++; break;
  }
  set_nz(s, v);
  return v;
}

/* The second byte wraps within the direct page: a word at offset 0xFF has its high byte at offset
   0x00. */
static inline SPC_INLINE uint16_t read_word_dp(Spc* s, const int F, uint8_t d) {
  uint16_t lo = rd(s, F, dpa(s, d));
  uint16_t hi = rd(s, F, dpa(s, (uint8_t)(d + 1)));
  return (uint16_t)(lo | hi << 8);
}

/* pc must already be past the instruction's operands, as it is pushed as the return address. The
   high byte goes first, so the returns pop the low byte first. */
static inline SPC_INLINE void do_call(Spc* s, const int F, uint16_t target) {
  push(s, F, s->pc >> 8);
  push(s, F, s->pc & 0xFF);
  s->pc = target;
}

static inline SPC_INLINE uint16_t read_vector(Spc* s, const int F, uint16_t address) {
  uint16_t lo = rd(s, F, address);
  uint16_t hi = rd(s, F, (uint16_t)(address + 1));
  return (uint16_t)(lo | hi << 8);
}

/* The hardware's divider: nine shift-subtract steps on the 17-bit YA. */
static inline SPC_INLINE void do_div(Spc* s) {
  /* Leaves the quotient in bits 0-8 and the remainder in bits 9-16. For YA 100 and X 7 the three
     conditional subtractions fall in steps 6 to 8 and ya ends as 1038, or 0x40E: A is 14, Y is 2
     and V is 0. Nothing divides, so X at 0 needs no special case. */
  uint32_t ya = (uint32_t)s->y << 8 | s->a;
  uint32_t sub = (uint32_t)s->x << 9;
  /* Taken from the original Y, so it must come before Y receives the remainder. */
  s->h = (s->y & 15) >= (s->x & 15);
  for (int k = 0; k < 9; ++k) {
    ya <<= 1;
    /* Rotates the bit leaving the 17-bit value into bit 0. The XOR in the comparison below then
       toggles that bit, and the bit decides whether to subtract. */
    if (ya & 0x20000) ya = (ya & 0x1FFFF) | 1;
    if (ya >= sub) ya ^= 1;
    if (ya & 1) ya = (ya - sub) & 0x1FFFF;
  }
  s->a = (uint8_t)ya;
  s->y = (uint8_t)(ya >> 9);
  /* V is the ninth quotient bit, set for quotients from 256 to 511: YA 0x0200 divided by X 2 gives
     A 0 with V 1. */
  s->v = (ya >> 8) & 1;
  set_nz(s, s->a);
}

/* The generic rows 0-B, columns 4-9: OR, AND, EOR, CMP, ADC, SBC. */
static inline SPC_INLINE void alu_group(Spc* s, const int F, const uint8_t op) {
  /* The row pair selects the operation and its parity the addressing form: 0x94 is row 9, so kind
     4 (ADC) in the odd form, direct page plus X. */
  int row = op >> 4, col = op & 15, odd = row & 1;
#define fn(s_, a_, b_) alu(s_, row >> 1, a_, b_)
  /* CMP sets flags only, so the forms with a memory destination must skip the write for it.
     Writing the unchanged byte back would add an access and could trigger an I/O register. */
  int is_cmp = (row >> 1) == 3;
  switch (col) {
    case 4: s->a = fn(s, s->a, rd(s, F, ea(s, F, odd ? M_DPX : M_DP))); break;
    case 5: s->a = fn(s, s->a, rd(s, F, ea(s, F, odd ? M_ABSX : M_ABS))); break;
    case 6: s->a = fn(s, s->a, rd(s, F, ea(s, F, odd ? M_ABSY : M_IX))); break;
    case 7: s->a = fn(s, s->a, rd(s, F, ea(s, F, odd ? M_IDY : M_IDX))); break;
    case 8:
      if (!odd) {
        s->a = fn(s, s->a, fetch(s, F));
      } else { /* dp,#imm */
        /* The immediate comes before the direct-page offset in the encoding. */
        uint8_t imm = fetch(s, F);
        uint16_t addr = ea(s, F, M_DP);
        uint8_t r = fn(s, rd(s, F, addr), imm);
        if (!is_cmp) wr(s, F, addr, r);
      }
      break;
    default: /* 9 */
      if (!odd) { /* dp,dp: source byte first in the encoding */
        uint8_t src = fetch(s, F);
        uint8_t dst = fetch(s, F);
        uint8_t sv = rd(s, F, dpa(s, src));
        uint8_t dv = rd(s, F, dpa(s, dst));
        uint8_t r = fn(s, dv, sv);
        if (!is_cmp) wr(s, F, dpa(s, dst), r);
      } else { /* (X),(Y) */
        /* The operand at Y is read before the destination at X; the order shows in the access
           numbers. */
        uint8_t vy = rd(s, F, dpa(s, s->y));
        uint8_t vx = rd(s, F, dpa(s, s->x));
        uint8_t r = fn(s, vx, vy);
        if (!is_cmp) wr(s, F, dpa(s, s->x), r);
      }
      break;
  }
#undef fn
}

static inline SPC_INLINE void mem_bit_op(Spc* s, const int F, const uint8_t op) {
  /* The operand word packs a 13-bit address under a 3-bit bit number: 0xA123 means bit 5 of
     0x0123. */
  uint16_t w = fetch16(s, F);
  uint16_t addr = w & 0x1FFF;
  int bit = w >> 13;
  uint8_t v = rd(s, F, addr);
  /* Reduced to 0 or 1 so that both m and !m can be combined with the carry without breaking its
     0-or-1 rule. */
  uint8_t m = (v >> bit) & 1;
  switch (op) {
    case 0x0A: s->c |= m; break;
    case 0x2A: s->c |= !m; break;
    case 0x4A: s->c &= m; break;
    case 0x6A: s->c &= !m; break;
    case 0x8A: s->c ^= m; break;
    case 0xAA: s->c = m; break;
    case 0xCA: wr(s, F, addr, (uint8_t)((v & ~(1 << bit)) | s->c << bit)); break;
    default: /* 0xEA NOT1 */ wr(s, F, addr, (uint8_t)(v ^ (1 << bit))); break;
  }
}

/* One opcode; op is a constant wherever this is inlined, so only its own
 * case remains. */
static inline SPC_INLINE void exec_op(Spc* s, const int F, const uint8_t op) {
  /* Decodes regular blocks by row and column first, then the remaining opcodes one by one. The
     caller must have fetched the opcode and loaded s->cycles, since branches add to it. */
  int row = op >> 4, col = op & 15;
  s->adjust = read_adjust(op);
  /* Rows C to F use the same columns for moves, so they must not enter this block. */
  if (row <= 0xB && col >= 4 && col <= 9) {
    alu_group(s, F, op);
    return;
  }
  if (row <= 0xB && (col == 0xB || col == 0xC)) {
    /* The row pair is again the operation. In column C the odd row works on A, so 0x1C is ASL A
       and 0xBC is INC A; the other forms read, modify and write memory. */
    int kind = row >> 1;
    if (col == 0xC && (row & 1)) {
      s->a = shift_op(s, kind, s->a);
    } else {
      uint16_t addr = ea(s, F, col == 0xC ? M_ABS : ((row & 1) ? M_DPX : M_DP));
      wr(s, F, addr, shift_op(s, kind, rd(s, F, addr)));
    }
    return;
  }
  switch (col) {
    case 0x1: /* TCALL n */
      /* The target 0 is a placeholder: the return address has to be pushed before the vector is
         read into pc. The vectors run downwards, from 0xFFDE for 0x01 to 0xFFC0 for 0xF1. */
      do_call(s, F, 0);
      s->pc = read_vector(s, F, (uint16_t)(0xFFDE - 2 * row));
      return;
    case 0x2: { /* SET1 / CLR1 dp.bit */
      uint16_t addr = ea(s, F, M_DP);
      uint8_t v = rd(s, F, addr);
      /* The row pair is the bit number and an odd row clears: 0x52 is row 5, so it clears bit 2. */
      uint8_t m = (uint8_t)(1 << (row >> 1));
      wr(s, F, addr, (row & 1) ? (uint8_t)(v & ~m) : (uint8_t)(v | m));
      return;
    }
    case 0x3: { /* BBS / BBC dp.bit,rel */
      /* The tested byte is read before the branch offset is fetched, as operand order and access
         numbering require. */
      uint8_t v = rd(s, F, ea(s, F, M_DP));
      int set = (v >> (row >> 1)) & 1;
      branch(s, F, (row & 1) ? !set : set);
      return;
    }
    default:
      break;
  }
  switch (op) {
    /* Column 0: flags and conditional branches. */
    case 0x00: break;
    case 0x10: branch(s, F, !s->n); break;
    case 0x20: s->p = 0; break;
    case 0x30: branch(s, F, s->n); break;
    case 0x40: s->p = 1; break;
    case 0x50: branch(s, F, !s->v); break;
    case 0x60: s->c = 0; break;
    case 0x70: branch(s, F, s->v); break;
    case 0x80: s->c = 1; break;
    case 0x90: branch(s, F, !s->c); break;
    case 0xA0: s->i = 1; break;
    case 0xB0: branch(s, F, s->c); break;
    case 0xC0: s->i = 0; break;
    case 0xD0: branch(s, F, !s->z); break;
    /* Clears the half carry together with the overflow flag. */
    case 0xE0: s->v = 0; s->h = 0; break;
    case 0xF0: branch(s, F, s->z); break;

    /* Rows C-F, columns 4-9: moves. */
    case 0xC4: store(s, F, ea(s, F, M_DP), s->a); break;
    case 0xD4: store(s, F, ea(s, F, M_DPX), s->a); break;
    case 0xC5: store(s, F, ea(s, F, M_ABS), s->a); break;
    case 0xD5: store(s, F, ea(s, F, M_ABSX), s->a); break;
    case 0xC6: store(s, F, ea(s, F, M_IX), s->a); break;
    case 0xD6: store(s, F, ea(s, F, M_ABSY), s->a); break;
    case 0xC7: store(s, F, ea(s, F, M_IDX), s->a); break;
    case 0xD7: store(s, F, ea(s, F, M_IDY), s->a); break;
    /* Loads set N and Z from the byte read, while the stores above leave the flags alone. */
    case 0xE4: s->a = rd(s, F, ea(s, F, M_DP)); set_nz(s, s->a); break;
    case 0xF4: s->a = rd(s, F, ea(s, F, M_DPX)); set_nz(s, s->a); break;
    case 0xE5: s->a = rd(s, F, ea(s, F, M_ABS)); set_nz(s, s->a); break;
    case 0xF5: s->a = rd(s, F, ea(s, F, M_ABSX)); set_nz(s, s->a); break;
    case 0xE6: s->a = rd(s, F, ea(s, F, M_IX)); set_nz(s, s->a); break;
    case 0xF6: s->a = rd(s, F, ea(s, F, M_ABSY)); set_nz(s, s->a); break;
    case 0xE7: s->a = rd(s, F, ea(s, F, M_IDX)); set_nz(s, s->a); break;
    case 0xF7: s->a = rd(s, F, ea(s, F, M_IDY)); set_nz(s, s->a); break;
    case 0xC8: op_cmp(s, s->x, fetch(s, F)); break;
    case 0xD8: store(s, F, ea(s, F, M_DP), s->x); break;
    case 0xE8: s->a = fetch(s, F); set_nz(s, s->a); break;
    case 0xF8: s->x = rd(s, F, ea(s, F, M_DP)); set_nz(s, s->x); break;
    case 0xC9: store(s, F, ea(s, F, M_ABS), s->x); break;
    case 0xD9: store(s, F, ea(s, F, M_DPY), s->x); break;
    case 0xE9: s->x = rd(s, F, ea(s, F, M_ABS)); set_nz(s, s->x); break;
    case 0xF9: s->x = rd(s, F, ea(s, F, M_DPY)); set_nz(s, s->x); break;

    /* Column A. */
    case 0x0A: case 0x2A: case 0x4A: case 0x6A: case 0x8A: case 0xAA: case 0xCA: case 0xEA:
      mem_bit_op(s, F, op);
      break;
    case 0x1A: case 0x3A: { /* DECW / INCW dp */
      /* Low byte read and written, then the high byte, in that order. The carry shows as a new low
         byte of 0 and the borrow as an old one of 0: 0x00FF becomes 0x0100 and back again. N and Z
         describe the whole word; C is untouched. */
      uint8_t d = fetch(s, F);
      uint16_t a0 = dpa(s, d), a1 = dpa(s, (uint8_t)(d + 1));
      uint8_t lo = rd(s, F, a0);
      uint8_t nlo = op == 0x3A ? (uint8_t)(lo + 1) : (uint8_t)(lo - 1);
      wr(s, F, a0, nlo);
      uint8_t hi = rd(s, F, a1);
      uint8_t nhi = op == 0x3A ? (uint8_t)(hi + (nlo == 0)) : (uint8_t)(hi - (lo == 0));
      wr(s, F, a1, nhi);
      s->n = nhi >> 7;
      s->z = (nlo | nhi) == 0;
      break;
    }
    case 0x5A: { /* CMPW YA,dp */
      /* Compares as 16-bit unsigned for C, with N from bit 15 of the difference. H and V keep
         their values, unlike in SUBW. */
      uint16_t w = read_word_dp(s, F, fetch(s, F));
      int ya = s->y << 8 | s->a;
      int r = ya - w;
      s->c = r >= 0;
      s->n = (r >> 15) & 1;
      s->z = (r & 0xFFFF) == 0;
      break;
    }
    case 0x7A: case 0x9A: { /* ADDW / SUBW YA,dp */
      /* The incoming carry is ignored. H is the carry out of bit 11, inverted for the subtraction
         so that it again means no borrow: 0x7FFF + 1 sets H and V, while 0x1000 - 1 clears H and
         sets C. */
      uint16_t w = read_word_dp(s, F, fetch(s, F));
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
      uint16_t w = read_word_dp(s, F, fetch(s, F));
      s->a = (uint8_t)w;
      s->y = (uint8_t)(w >> 8);
      s->n = w >> 15;
      s->z = w == 0;
      break;
    }
    case 0xDA: { /* MOVW dp,YA */
      uint8_t d = fetch(s, F);
      wr(s, F, dpa(s, d), s->a);
      wr(s, F, dpa(s, (uint8_t)(d + 1)), s->y);
      break;
    }
    case 0xFA: { /* MOV dp,dp: reads only its source */
      uint8_t src = fetch(s, F);
      uint8_t dst = fetch(s, F);
      wr(s, F, dpa(s, dst), rd(s, F, dpa(s, src)));
      break;
    }

    /* Rows C-F, columns B-C. */
    case 0xCB: store(s, F, ea(s, F, M_DP), s->y); break;
    case 0xDB: store(s, F, ea(s, F, M_DPX), s->y); break;
    case 0xEB: s->y = rd(s, F, ea(s, F, M_DP)); set_nz(s, s->y); break;
    case 0xFB: s->y = rd(s, F, ea(s, F, M_DPX)); set_nz(s, s->y); break;
    case 0xCC: store(s, F, ea(s, F, M_ABS), s->y); break;
    case 0xDC: s->y--; set_nz(s, s->y); break;
    case 0xEC: s->y = rd(s, F, ea(s, F, M_ABS)); set_nz(s, s->y); break;
    case 0xFC: s->y++; set_nz(s, s->y); break;

    /* Column D. */
    case 0x0D: push(s, F, spc_get_psw(s)); break;
    case 0x2D: push(s, F, s->a); break;
    case 0x4D: push(s, F, s->x); break;
    case 0x6D: push(s, F, s->y); break;
    case 0x8D: s->y = fetch(s, F); set_nz(s, s->y); break;
    case 0xAD: op_cmp(s, s->y, fetch(s, F)); break;
    case 0xCD: s->x = fetch(s, F); set_nz(s, s->x); break;
    case 0xED: s->c ^= 1; break;
    case 0x1D: s->x--; set_nz(s, s->x); break;
    case 0x3D: s->x++; set_nz(s, s->x); break;
    case 0x5D: s->x = s->a; set_nz(s, s->x); break;
    case 0x7D: s->a = s->x; set_nz(s, s->a); break;
    case 0x9D: s->x = s->sp; set_nz(s, s->x); break;
    /* Unlike the move from SP to X, this one leaves N and Z alone. */
    case 0xBD: s->sp = s->x; break;
    case 0xDD: s->a = s->y; set_nz(s, s->a); break;
    case 0xFD: s->y = s->a; set_nz(s, s->y); break;

    /* Column E. */
    case 0x0E: case 0x4E: { /* TSET1 / TCLR1 !abs */
      /* N and Z come from A minus the old memory byte, as in a compare, but C is not changed. */
      uint16_t addr = ea(s, F, M_ABS);
      uint8_t v = rd(s, F, addr);
      set_nz(s, (uint8_t)(s->a - v));
      wr(s, F, addr, op == 0x0E ? (uint8_t)(v | s->a) : (uint8_t)(v & ~s->a));
      break;
    }
    case 0x2E: { /* CBNE dp,rel */
      uint8_t v = rd(s, F, ea(s, F, M_DP));
      branch(s, F, s->a != v);
      break;
    }
    case 0xDE: { /* CBNE dp+X,rel */
      uint8_t v = rd(s, F, ea(s, F, M_DPX));
      branch(s, F, s->a != v);
      break;
    }
    case 0x6E: { /* DBNZ dp,rel */
      uint16_t addr = ea(s, F, M_DP);
      /* The count wraps before the test, so a starting value of 0 becomes 0xFF and the loop runs
         256 times. Flags are not affected. */
      uint8_t v = (uint8_t)(rd(s, F, addr) - 1);
      wr(s, F, addr, v);
      branch(s, F, v != 0);
      break;
    }
    case 0xFE: s->y--; branch(s, F, s->y != 0); break;
    case 0x8E: spc_set_psw(s, pop(s, F)); break;
    case 0xAE: s->a = pop(s, F); break;
    case 0xCE: s->x = pop(s, F); break;
    case 0xEE: s->y = pop(s, F); break;
    case 0x1E: op_cmp(s, s->x, rd(s, F, ea(s, F, M_ABS))); break;
    case 0x3E: op_cmp(s, s->x, rd(s, F, ea(s, F, M_DP))); break;
    case 0x5E: op_cmp(s, s->y, rd(s, F, ea(s, F, M_ABS))); break;
    case 0x7E: op_cmp(s, s->y, rd(s, F, ea(s, F, M_DP))); break;
    case 0x9E: do_div(s); break;
    case 0xBE: /* DAS */
      /* C and H clear mean a borrow, so those digits need correcting. 0x42 - 0x15 leaves 0x2D with
         H clear, and subtracting 6 gives 0x27. Taking off 0x60 does not alter the low digit tested
         next. */
      if (!s->c || s->a > 0x99) {
        s->a -= 0x60;
        s->c = 0;
      }
      if (!s->h || (s->a & 15) > 9) s->a -= 6;
      set_nz(s, s->a);
      break;

    /* Column F. */
    case 0x0F: { /* BRK */
      do_call(s, F, s->pc);
      push(s, F, spc_get_psw(s));
      s->pc = read_vector(s, F, 0xFFDE);
      s->b = 1;
      s->i = 0;
      break;
    }
    case 0x1F: s->pc = read_vector(s, F, ea(s, F, M_ABSX)); break;
    case 0x2F: branch(s, F, 1); s->cycles -= 2; break; /* BRA: 4 in the table */
    /* The target is fetched in full first, so the pushed return address lies past both operand
       bytes. */
    case 0x3F: { uint16_t t = fetch16(s, F); do_call(s, F, t); break; }
    case 0x4F: { uint8_t u = fetch(s, F); do_call(s, F, (uint16_t)(0xFF00 | u)); break; }
    case 0x5F: s->pc = fetch16(s, F); break;
    case 0x6F: { uint16_t lo = pop(s, F); uint16_t hi = pop(s, F); s->pc = (uint16_t)(lo | hi << 8); break; }
    case 0x7F: {
      /* Undoes BRK in reverse: the status was pushed last, so it comes off first, followed by the
         low and high bytes of pc. */
      spc_set_psw(s, pop(s, F));
      uint16_t lo = pop(s, F);
      uint16_t hi = pop(s, F);
      s->pc = (uint16_t)(lo | hi << 8);
      break;
    }
    case 0x8F: { /* MOV dp,#imm */
      /* The immediate precedes the offset in the encoding. The target is written without the
         preliminary read that store does. */
      uint8_t imm = fetch(s, F);
      wr(s, F, ea(s, F, M_DP), imm);
      break;
    }
    case 0x9F: s->a = (uint8_t)(s->a >> 4 | s->a << 4); set_nz(s, s->a); break;
    case 0xAF: wr(s, F, dpa(s, s->x), s->a); s->x++; break;
    case 0xBF: s->a = rd(s, F, dpa(s, s->x)); s->x++; set_nz(s, s->a); break;
    case 0xCF: {
      /* N and Z come from the high byte alone: 15 times 15 gives 0x00E1, which sets Z although the
         product is not zero. */
      uint16_t r = (uint16_t)(s->y * s->a);
      s->a = (uint8_t)r;
      s->y = (uint8_t)(r >> 8);
      set_nz(s, s->y);
      break;
    }
    case 0xDF: /* DAA */
      /* The high digit is judged before the low one is corrected. 0x9A first becomes 0xFA with C
         set, then 0x00; 0x15 + 0x27 leaves 0x3C, which becomes 0x42. */
      if (s->c || s->a > 0x99) {
        s->a += 0x60;
        s->c = 1;
      }
      if (s->h || (s->a & 15) > 9) s->a += 6;
      set_nz(s, s->a);
      break;
    /* Both opcodes stop the processor alike. pc stays past the opcode, and spc_step does no more
       work until halted is cleared, for instance by spc_reset. */
    case 0xEF: case 0xFF: s->halted = 1; break;
    default: break;
  }
}

/* Passes the opcode as a literal, so that the inlined exec_op can discard the branches for other
   opcodes. */
#define C(o) case o: exec_op(s, F, o); return;
static inline SPC_INLINE void execute(Spc* s, const int F, uint8_t op) {
  switch (op) {
    C(0x00) C(0x01) C(0x02) C(0x03) C(0x04) C(0x05) C(0x06) C(0x07)
    C(0x08) C(0x09) C(0x0A) C(0x0B) C(0x0C) C(0x0D) C(0x0E) C(0x0F)
    C(0x10) C(0x11) C(0x12) C(0x13) C(0x14) C(0x15) C(0x16) C(0x17)
    C(0x18) C(0x19) C(0x1A) C(0x1B) C(0x1C) C(0x1D) C(0x1E) C(0x1F)
    C(0x20) C(0x21) C(0x22) C(0x23) C(0x24) C(0x25) C(0x26) C(0x27)
    C(0x28) C(0x29) C(0x2A) C(0x2B) C(0x2C) C(0x2D) C(0x2E) C(0x2F)
    C(0x30) C(0x31) C(0x32) C(0x33) C(0x34) C(0x35) C(0x36) C(0x37)
    C(0x38) C(0x39) C(0x3A) C(0x3B) C(0x3C) C(0x3D) C(0x3E) C(0x3F)
    C(0x40) C(0x41) C(0x42) C(0x43) C(0x44) C(0x45) C(0x46) C(0x47)
    C(0x48) C(0x49) C(0x4A) C(0x4B) C(0x4C) C(0x4D) C(0x4E) C(0x4F)
    C(0x50) C(0x51) C(0x52) C(0x53) C(0x54) C(0x55) C(0x56) C(0x57)
    C(0x58) C(0x59) C(0x5A) C(0x5B) C(0x5C) C(0x5D) C(0x5E) C(0x5F)
    C(0x60) C(0x61) C(0x62) C(0x63) C(0x64) C(0x65) C(0x66) C(0x67)
    C(0x68) C(0x69) C(0x6A) C(0x6B) C(0x6C) C(0x6D) C(0x6E) C(0x6F)
    C(0x70) C(0x71) C(0x72) C(0x73) C(0x74) C(0x75) C(0x76) C(0x77)
    C(0x78) C(0x79) C(0x7A) C(0x7B) C(0x7C) C(0x7D) C(0x7E) C(0x7F)
    C(0x80) C(0x81) C(0x82) C(0x83) C(0x84) C(0x85) C(0x86) C(0x87)
    C(0x88) C(0x89) C(0x8A) C(0x8B) C(0x8C) C(0x8D) C(0x8E) C(0x8F)
    C(0x90) C(0x91) C(0x92) C(0x93) C(0x94) C(0x95) C(0x96) C(0x97)
    C(0x98) C(0x99) C(0x9A) C(0x9B) C(0x9C) C(0x9D) C(0x9E) C(0x9F)
    C(0xA0) C(0xA1) C(0xA2) C(0xA3) C(0xA4) C(0xA5) C(0xA6) C(0xA7)
    C(0xA8) C(0xA9) C(0xAA) C(0xAB) C(0xAC) C(0xAD) C(0xAE) C(0xAF)
    C(0xB0) C(0xB1) C(0xB2) C(0xB3) C(0xB4) C(0xB5) C(0xB6) C(0xB7)
    C(0xB8) C(0xB9) C(0xBA) C(0xBB) C(0xBC) C(0xBD) C(0xBE) C(0xBF)
    C(0xC0) C(0xC1) C(0xC2) C(0xC3) C(0xC4) C(0xC5) C(0xC6) C(0xC7)
    C(0xC8) C(0xC9) C(0xCA) C(0xCB) C(0xCC) C(0xCD) C(0xCE) C(0xCF)
    C(0xD0) C(0xD1) C(0xD2) C(0xD3) C(0xD4) C(0xD5) C(0xD6) C(0xD7)
    C(0xD8) C(0xD9) C(0xDA) C(0xDB) C(0xDC) C(0xDD) C(0xDE) C(0xDF)
    C(0xE0) C(0xE1) C(0xE2) C(0xE3) C(0xE4) C(0xE5) C(0xE6) C(0xE7)
    C(0xE8) C(0xE9) C(0xEA) C(0xEB) C(0xEC) C(0xED) C(0xEE) C(0xEF)
    C(0xF0) C(0xF1) C(0xF2) C(0xF3) C(0xF4) C(0xF5) C(0xF6) C(0xF7)
    C(0xF8) C(0xF9) C(0xFA) C(0xFB) C(0xFC) C(0xFD) C(0xFE) C(0xFF)
  }
}
#undef C

/* Runs an opcode that has already been fetched; pc must point at its operands. It adds to
   s->cycles without initialising it. */
void spc_execute(Spc* s, uint8_t op) { execute(s, 0, op); }

/* The APU's own bus outside a dry run: no bus or dry-run checks. */
static void execute_fast(Spc* s, uint8_t op) { execute(s, 1, op); }

/* ---- step and dry run ---- */

int spc_step(Spc* s) {
  s->cycles = 0;
  s->access_index = 0;
  s->access_cycle = 0;
  /* A halted processor still uses up one cycle per call, so callers that count cycles keep
     advancing. s->cycles itself stays 0 here. */
  if (s->halted) return 1;
  s->instr_address = s->pc;
  uint8_t op;
  int fast = !s->bus && !s->dry_run;
  if (fast && (s->pc & 0xFFF0) != 0x00F0) {
    /* Outside the I/O page the counted fetch itself has no side effects,
     * so it can name the instruction. */
    op = fetch(s, 1);
    s->opcode = op;
  } else {
    /* Fetching from the I/O page can have side effects, and a bus may watch the access, so
       s->opcode is set from a peek before the counted fetch takes place. */
    s->opcode = bus_peek(s, s->pc);
    op = fetch(s, 0);
  }
  /* Recorded before execution, which may change pc; a halting instruction is thus the last entry
     in the dump. */
  int tracing = trace_enabled();
  if (__builtin_expect(tracing, 0)) trace_add(s->instr_address, op);
  s->cycles = spc_cycle_table[op];
  if (fast) execute_fast(s, op);
  else execute(s, 0, op);
  if (__builtin_expect(tracing, 0) && s->halted) trace_dump_halt(s);
  return s->cycles;
}

/* "mov a|x|y,$FD-$FF ; beq back", the timer wait of most sound drivers:
 * the register of the mov (0 a, 1 x, 2 y), or -1. Only outside the I/O
 * page and the boot ROM, with the direct page at 0, where both
 * instructions are plain audio RAM. */
static inline int idle_poll_register(const Spc* s) {
  const uint16_t pc = s->pc;
  /* Both instructions take four bytes, so with pc at most 0xFFBC the last one is at 0xFFBF, just
     below the boot program. */
  if (pc < 0x0100 || pc > 0xFFBC || s->p) return -1;
  const uint8_t* m = s->apu->aram + pc;
  /* 0xFC is -4, which leads from behind the BEQ back to the mov; any other offset is a different
     loop. The offset test covers the three counters 0xFD to 0xFF. */
  if (m[2] != 0xF0 || m[3] != 0xFC || m[1] < 0xFD) return -1;
  return m[0] == 0xE4 ? 0 : m[0] == 0xF8 ? 1 : m[0] == 0xEB ? 2 : -1;
}

/* Runs whole rounds of that loop while the timer reads 0 and a round fits
 * in limit; every round does what the two instructions do (the timer read
 * at the mov's access 2 included). A non-zero read completes the mov and
 * leaves the branch to the caller. Returns the cycles run. */
static uint32_t run_idle_poll(Spc* s, int reg, uint32_t limit) {
  Apu* apu = s->apu;
  const uint16_t pc = s->pc;
  const uint8_t op = apu->aram[pc];
  const int timer = apu->aram[pc + 1] - 0xFD;
  /* With the table's 3 cycles for each of the three movs and 2 + 2 for a taken BEQ, a round is 7
     cycles. */
  const uint32_t c_mov = spc_cycle_table[op];
  const uint32_t c_branch = spc_cycle_table[0xF0] + 2u;
  uint8_t* r = reg == 0 ? &s->a : reg == 1 ? &s->x : &s->y;
  const uint32_t round = c_mov + c_branch;
  uint32_t ran = 0;
  /* exec_op is bypassed here, so the value it would have set for these opcodes is stored by hand. */
  s->adjust = 0;
  /* Rounds whose reads are known to give 0 are only counted; the last of
   * them runs below, and its read brings the timer up to date as the
   * skipped reads would have. */
  const uint32_t zero = apu_timer_zero_rounds(apu, timer, round, 2, limit / round);
  if (zero > 1) {
    /* With 10 known rounds, 9 are skipped and 63 cycles are added at once. */
    ran = (zero - 1) * round;
    apu->counter += ran;
    apu->timer_common += ran;
  }
  /* A round starts only if it fits whole, so the result stays within limit. With less than a round
     left and nothing run it returns 0, and spc_run executes the mov normally. */
  while (limit - ran >= round) {
    s->instr_address = pc;
    s->opcode = op;
    /* The mov makes three accesses: opcode, offset and timer read, the last at index 2. This is
       set before the read so that it sees the same position as in normal execution. */
    s->access_index = 3;
    s->access_cycle = 2;
    const uint8_t v = apu_timer_read(apu, timer);
    *r = v;
    set_nz(s, v);
    if (v) {
      /* The BEQ will not be taken now; it is left as the next ordinary instruction. */
      s->pc = (uint16_t)(pc + 2);
      s->cycles = (uint8_t)c_mov;
      apu->counter += c_mov;
      apu->timer_common += c_mov;
      return ran + c_mov;
    }
    /* The state a taken BEQ leaves behind: two accesses, the last at index 1. pc needs no update
       because the branch returns to the mov. */
    s->instr_address = (uint16_t)(pc + 2);
    s->opcode = 0xF0;
    s->access_index = 2;
    s->access_cycle = 1;
    s->cycles = (uint8_t)c_branch;
    apu->counter += round;
    apu->timer_common += round;
    ran += round;
  }
  return ran;
}

/* Returns the timer number, 0 to 2, and sets *round to the cycles of a round; on -1, *round is not
   written. Tracing rules the shortcut out because skipped instructions would be absent from the
   ring. */
int spc_idle_poll_timer(Spc* s, uint32_t* round) {
  if (s->halted || s->bus || s->dry_run || trace_enabled()) return -1;
  if (idle_poll_register(s) < 0) return -1;
  *round = spc_cycle_table[s->apu->aram[s->pc]] + spc_cycle_table[0xF0] + 2u;
  return s->apu->aram[s->pc + 1] - 0xFD;
}

void spc_idle_poll_skip(Spc* s) {
  /* Leaves the registers as they stand after a round whose read gave 0. Neither the timer nor the
     APU's counters are touched, so accounting for the skipped time is up to the caller. */
  const int reg = idle_poll_register(s);
  if (reg < 0) return;
  uint8_t* r = reg == 0 ? &s->a : reg == 1 ? &s->x : &s->y;
  *r = 0;
  set_nz(s, 0);
  s->adjust = 0;
  s->instr_address = (uint16_t)(s->pc + 2);
  s->opcode = 0xF0;
  s->access_index = 2;
  s->access_cycle = 1;
  s->cycles = (uint8_t)(spc_cycle_table[0xF0] + 2);
}

/* Applies to every Spc: while set, spc_spin_round reports no loop, so its callers get the same
   answer as for ordinary code. */
static bool g_spin_reference;
void spc_set_spin_reference(bool on) { g_spin_reference = on; }

uint32_t spc_spin_round(const Spc* s) {
  if (g_spin_reference || s->halted || s->bus || s->dry_run || trace_enabled()) return 0;
  const uint16_t pc = s->pc;
  if (pc < 0x0100 || pc > 0xFFBC) return 0;
  const uint8_t* m = s->apu->aram + pc;
  /* BRA with offset -2 jumps to itself and changes no register or memory, so rounds differ only in
     time; one takes 4 cycles. Zero means no such loop. */
  return m[0] == 0x2F && m[1] == 0xFE ? (uint32_t)spc_cycle_table[0x2F] : 0;
}

/* Returns 0 when the limit is used up exactly. Otherwise it returns the full cost of the last
   instruction, which has already executed but is not yet in the APU's counters: with 3 cycles left
   and a 5-cycle instruction it returns 5, and the caller must add them. */
uint8_t spc_run(Spc* s, uint32_t limit) {
  Apu* apu = s->apu;
  if (s->bus || s->dry_run || trace_enabled()) {
    while (limit) {
      uint32_t c = (uint32_t)spc_step(s);
      if (c > limit) return (uint8_t)c;
      /* Added after the instruction, so during it the counter still marks its start and
         access_cycle gives the offset. */
      apu->counter += c;
      apu->timer_common += c;
      limit -= c;
    }
    return 0;
  }
  while (limit) {
    uint32_t c;
    /* These cases need spc_step's halt handling or its peek before the fetch. */
    if (__builtin_expect(s->halted || (s->pc & 0xFFF0) == 0x00F0, 0)) {
      c = (uint32_t)spc_step(s);
    } else {
      const int reg = idle_poll_register(s);
      if (reg >= 0) {
        const uint32_t ran = run_idle_poll(s, reg, limit);
        if (ran) {
          limit -= ran;
          continue;
        }
      }
      /* The same sequence as spc_step's fast path, without the tracing that was ruled out above. */
      s->access_index = 0;
      s->access_cycle = 0;
      s->instr_address = s->pc;
      uint8_t op = fetch(s, 1);
      s->opcode = op;
      s->cycles = spc_cycle_table[op];
      execute(s, 1, op);
      c = s->cycles;
    }
    if (c > limit) return (uint8_t)c;
    apu->counter += c;
    apu->timer_common += c;
    limit -= c;
  }
  return 0;
}

/* Returns the last cycle at which the next instruction touches ports 0xF4-0xF7, or -1 if it does
   not or the processor is halted. The whole Spc is copied and restored, so the trial leaves no
   mark on its registers. */
int spc_peek_access(Spc* s) {
  if (s->halted) return -1;
  Spc saved = *s;
  s->dry_run = 1;
  s->access_index = 0;
  s->last_port_read = -1;
  s->write_count = 0;
  s->port_write_count = 0;
  /* This read just names the opcode; the index goes back to 0 because the fetch below repeats it
     as the real first access. */
  s->opcode = rd(s, 0, s->pc);
  s->access_index = 0;
  uint8_t op = fetch(s, 0);
  s->cycles = spc_cycle_table[op];
  spc_execute(s, op);
  int cycles = s->cycles;
  int result = s->last_port_read;
  if (result > cycles - 1) result = cycles - 1;
  for (int k = 0; k < s->port_write_count; ++k) {
    /* Writes are taken to fill the instruction's final cycles. For the 4-cycle store of A to the
       direct page, one write with rank 0 falls on cycle 4 - 1 + 0 = 3, which is later than the
       read at 2. */
    int at = cycles - s->write_count + s->port_write_pos[k];
    if (at > result) result = at;
  }
  *s = saved;
  return result;
}

/* ---- state ---- */

void spc_state(Spc* s, StateStream* st) {
  /* The order of these bytes is the saved format and must match the indexes used below. Byte 17 is
     a constant 0 and is skipped on loading; pointers and dry-run bookkeeping are not stored. */
  uint8_t b[SPC_STATE_SIZE] = {
      s->a, s->x, s->y, s->sp, (uint8_t)s->pc, (uint8_t)(s->pc >> 8),
      s->c, s->z, s->v, s->n, s->i, s->h, s->p, s->b, s->halted,
      s->cycles, s->access_index, 0, (uint8_t)s->instr_address,
      (uint8_t)(s->instr_address >> 8), s->opcode, s->access_cycle};
  state_transfer(st, b, sizeof b);
  /* When saving, or when loading has failed, the Spc stays as it was. */
  if (st->writing || st->failed) return;
  s->a = b[0]; s->x = b[1]; s->y = b[2]; s->sp = b[3];
  s->pc = (uint16_t)(b[4] | b[5] << 8);
  /* Masking restores the 0-or-1 rule that spc_get_psw and the shifts of P and C depend on,
     whatever the loaded bytes hold. */
  s->c = b[6] & 1; s->z = b[7] & 1; s->v = b[8] & 1; s->n = b[9] & 1;
  s->i = b[10] & 1; s->h = b[11] & 1; s->p = b[12] & 1; s->b = b[13] & 1;
  s->halted = b[14] ? 1 : 0;
  s->cycles = b[15]; s->access_index = b[16];
  s->instr_address = (uint16_t)(b[18] | b[19] << 8);
  s->opcode = b[20]; s->access_cycle = b[21];
}
