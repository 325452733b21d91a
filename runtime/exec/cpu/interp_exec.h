/* The interpreter's instruction bodies over four bus macros. A file defines
 * INTERP_READ8(c, a), INTERP_WRITE8(c, a, v), INTERP_READ16(c, lo, hi, out)
 * and INTERP_WRITE16(c, lo, hi, v, high_first) (the word forms true when
 * they handled the access), optionally INTERP_FETCH8(c, a) for instruction
 * bytes, and INTERP_EXEC_NAME, then includes this once:
 * interp.c binds them to the InterpCpu's callbacks, the interpreter bridge
 * to its own bus in place, so that the bodies are the same code. */
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

#include "runtime/exec/cpu/interp.h"
#include "runtime/exec/cpu/interp_shared.h"
#include "runtime/exec/cpu/opcode_table.h"

#ifndef INLINE
#define INLINE static inline __attribute__((always_inline))
#endif
#ifndef LIKELY
#define LIKELY(x) __builtin_expect(!!(x), 1)
#endif
#ifndef UNLIKELY
#define UNLIKELY(x) __builtin_expect(!!(x), 0)
#endif

INLINE uint8_t rd8(InterpCpu* c, uint32_t a) { return INTERP_READ8(c, a); }
INLINE void wr8(InterpCpu* c, uint32_t a, uint8_t v) { INTERP_WRITE8(c, a, v); }

/* An overridden byte is answered without a bus access. With value 0x1234, the low address gives
   0x34 and the high one 0x12. For a one-byte operand high is -1, which no 24-bit address equals. */
INLINE uint8_t ird8(InterpCpu* c, uint32_t a) {
  if (UNLIKELY(g_interp_override.owner == c)) {
    if (a == g_interp_override.low) return (uint8_t)g_interp_override.value;
    if ((int32_t)a == g_interp_override.high) return (uint8_t)(g_interp_override.value >> 8);
  }
  return INTERP_READ8(c, a);
}

/* Three sources are tried in turn: the override when both addresses match, the word accessor, then
   two byte reads, low address first. */
INLINE uint16_t ird16(InterpCpu* c, uint32_t lo, uint32_t hi) {
  if (UNLIKELY(g_interp_override.owner == c) && lo == g_interp_override.low && (int32_t)hi == g_interp_override.high)
    return g_interp_override.value;
  uint16_t v;
  if (INTERP_READ16(c, lo, hi, &v)) return v;
  uint8_t l = ird8(c, lo);
  return (uint16_t)(l | ird8(c, hi) << 8);
}

/* The order of the two writes matters where a write has side effects. Plain stores pass false, and
   rmw_mem passes true to write the high byte first. */
INLINE void iwr16(InterpCpu* c, uint32_t lo, uint32_t hi, uint16_t v, bool high_first) {
  if (INTERP_WRITE16(c, lo, hi, v, high_first)) return;
  if (high_first) {
    wr8(c, hi, (uint8_t)(v >> 8));
    wr8(c, lo, (uint8_t)v);
  } else {
    wr8(c, lo, (uint8_t)v);
    wr8(c, hi, (uint8_t)(v >> 8));
  }
}


/* Pointer words in bank 0 (direct page, stack) wrap within the bank. */
INLINE uint16_t rd16_bank0(InterpCpu* c, uint16_t a) {
  return ird16(c, a, (uint16_t)(a + 1));
}

/* An instance may read instruction bytes its own way (INTERP_FETCH8, with
 * the effects of INTERP_READ8). */
#ifndef INTERP_FETCH8
#define INTERP_FETCH8(c, a) INTERP_READ8(c, a)
#endif
INLINE uint8_t fetch8(InterpCpu* c) {
  uint8_t v = INTERP_FETCH8(c, (uint32_t)c->pb << 16 | c->pc);
  /* pc is 16 bits wide, so the byte after $FFFF comes from $0000 of the same bank; pb does not
     change. */
  c->pc++;
  return v;
}

INLINE uint16_t fetch16(InterpCpu* c) {
  /* The low byte is fetched in its own statement, because C does not fix the order of two calls
     within one expression. */
  uint8_t l = fetch8(c);
  return (uint16_t)(l | fetch8(c) << 8);
}

/* In emulation mode a push writes where the matching pull reads: page 1,
 * also when the 16-bit TXS/TCS left S outside it. */
INLINE void push8(InterpCpu* c, uint8_t v) {
  wr8(c, c->e ? (uint16_t)(0x0100 | (c->s & 0xFF)) : c->s, v);
  /* S points at the next free byte, so it moves after the write. In emulation mode a push at S =
     $0100 leaves $01FF; in native mode S runs through all 16 bits. */
  c->s = c->e ? (uint16_t)(0x0100 | ((c->s - 1) & 0xFF)) : (uint16_t)(c->s - 1);
}

INLINE uint8_t pull8(InterpCpu* c) {
  c->s = c->e ? (uint16_t)(0x0100 | ((c->s + 1) & 0xFF)) : (uint16_t)(c->s + 1);
  return rd8(c, c->s);
}

INLINE void push16(InterpCpu* c, uint16_t v) {
  /* The high byte goes first, so the word lies low byte first in memory and pull16 gets its low
     byte first. */
  push8(c, (uint8_t)(v >> 8));
  push8(c, (uint8_t)v);
}

INLINE uint16_t pull16(InterpCpu* c) {
  uint8_t l = pull8(c);
  return (uint16_t)(l | pull8(c) << 8);
}

INLINE void zn8(InterpCpu* c, uint32_t v) {
  /* Bits above the low byte are ignored, so callers may pass a full accumulator or a negative
     difference. */
  c->z = (v & 0xFF) == 0;
  c->n = (v >> 7) & 1;
}

INLINE void zn16(InterpCpu* c, uint32_t v) {
  c->z = (v & 0xFFFF) == 0;
  c->n = (v >> 15) & 1;
}

/* ---- operand addresses ----------------------------------------------- */

typedef struct Ea {
  /* Both addresses are kept because the second byte does not follow by one rule: bank 0 operands
     wrap within the bank, while long ones run on into the next. */
  uint32_t lo, hi; /* the operand's address and its second byte's */
} Ea;

INLINE Ea ea_bank0(uint16_t a) { return (Ea){a, (uint16_t)(a + 1)}; }
/* Wraps at 24 bits and not at the bank: the byte after $7E:FFFF is $7F:0000, and the one after
   $FF:FFFF is $00:0000. */
INLINE Ea ea_long(uint32_t a) {
  a &= 0xFFFFFF;
  return (Ea){a, (a + 1) & 0xFFFFFF};
}

INLINE void dp_pen(InterpCpu* c, unsigned* cyc) {
  /* An unaligned direct page costs one cycle: none for d = $2100, one for d = $2101. */
  if (c->d & 0xFF) ++*cyc;
}

/* Reads only: +1 when the index moves to another page or X is 16-bit. */
INLINE void index_pen(InterpCpu* c, unsigned* cyc, uint32_t base, uint32_t ea) {
  /* From base $7E:20F0 an index of $20 reaches $7E:2110, another page, and costs a cycle. With a
     16-bit index the cycle is charged either way, but not twice. */
  if (((base ^ ea) & 0xFFFF00) || !c->xflag) ++*cyc;
}

/* Nothing is read here. The operand's address is returned and pc moves past it, and the later load
   through ird8 or ird16 picks up an override registered below. wide must agree with the width of
   that load. */
INLINE Ea ea_imm(InterpCpu* c, int wide) {
  uint32_t lo = (uint32_t)c->pb << 16 | c->pc;
  uint32_t hi = (uint32_t)c->pb << 16 | (uint16_t)(c->pc + 1);
  c->pc = (uint16_t)(c->pc + (wide ? 2 : 1));
  if (UNLIKELY(g_interp_override.fn != NULL)) {
    uint16_t value = 0;
    uint32_t bank = lo & 0xFF0000;
    /* The operand follows its opcode, so lo - 1 is the instruction's address. The mask keeps it in
       the bank: an operand at offset $0000 belongs to an opcode at $FFFF. */
    if (g_interp_override.fn(bank | ((lo - 1) & 0xFFFF), &value, bank)) {
      g_interp_override.owner = c;
      g_interp_override.low = lo;
      g_interp_override.high = wide ? (int32_t)hi : -1;
      g_interp_override.value = value;
    }
  }
  return (Ea){lo, hi};
}

INLINE Ea ea_dp(InterpCpu* c, unsigned* cyc) {
  uint8_t o = fetch8(c);
  dp_pen(c, cyc);
  /* The sum wraps at 16 bits: d = $FFF0 with offset $20 addresses $0010 in bank 0. */
  return ea_bank0((uint16_t)(c->d + o));
}

INLINE Ea ea_dpx(InterpCpu* c, unsigned* cyc) {
  uint8_t o = fetch8(c);
  dp_pen(c, cyc);
  return ea_bank0((uint16_t)(c->d + o + c->x));
}

INLINE Ea ea_dpy(InterpCpu* c, unsigned* cyc) {
  uint8_t o = fetch8(c);
  dp_pen(c, cyc);
  return ea_bank0((uint16_t)(c->d + o + c->y));
}

INLINE Ea ea_dpi(InterpCpu* c, unsigned* cyc) {
  uint8_t o = fetch8(c);
  dp_pen(c, cyc);
  uint16_t p = rd16_bank0(c, (uint16_t)(c->d + o));
  /* The pointer itself comes from bank 0; db supplies the bank of the data it points to. */
  return ea_long((uint32_t)c->db << 16 | p);
}

INLINE Ea ea_dpix(InterpCpu* c, unsigned* cyc) {
  uint8_t o = fetch8(c);
  dp_pen(c, cyc);
  uint16_t p = rd16_bank0(c, (uint16_t)(c->d + o + c->x));
  return ea_long((uint32_t)c->db << 16 | p);
}

/* y is added to the 24-bit base, so the index can carry into the next bank. STA passes read as 0
   and is not charged the index cycle. */
INLINE Ea ea_dpiy(InterpCpu* c, unsigned* cyc, int read) {
  uint8_t o = fetch8(c);
  dp_pen(c, cyc);
  uint32_t base = (uint32_t)c->db << 16 | rd16_bank0(c, (uint16_t)(c->d + o));
  Ea e = ea_long(base + c->y);
  if (read) index_pen(c, cyc, base, e.lo);
  return e;
}

INLINE uint32_t ptr24_bank0(InterpCpu* c, uint16_t a) {
  uint16_t w = rd16_bank0(c, a);
  /* The bank byte is the third of the pointer and wraps like the others: a pointer at $FFFE takes
     it from $0000. */
  return (uint32_t)ird8(c, (uint16_t)(a + 2)) << 16 | w;
}

INLINE Ea ea_dpil(InterpCpu* c, unsigned* cyc) {
  uint8_t o = fetch8(c);
  dp_pen(c, cyc);
  return ea_long(ptr24_bank0(c, (uint16_t)(c->d + o)));
}

INLINE Ea ea_dpily(InterpCpu* c, unsigned* cyc) {
  uint8_t o = fetch8(c);
  dp_pen(c, cyc);
  return ea_long(ptr24_bank0(c, (uint16_t)(c->d + o)) + c->y);
}

INLINE Ea ea_sr(InterpCpu* c) {
  uint8_t o = fetch8(c);
  return ea_bank0((uint16_t)(c->s + o));
}

INLINE Ea ea_sriy(InterpCpu* c) {
  uint8_t o = fetch8(c);
  uint16_t p = rd16_bank0(c, (uint16_t)(c->s + o));
  /* With db = $7E, pointer $FFF0 and y = $20, the operand is at $7F:0010. */
  return ea_long(((uint32_t)c->db << 16 | p) + c->y);
}

INLINE Ea ea_abs(InterpCpu* c) {
  uint16_t o = fetch16(c);
  return ea_long((uint32_t)c->db << 16 | o);
}

/* Stores and read-modify-writes pass read as 0, so they leave out the page and index-width cycle. */
INLINE Ea ea_absi(InterpCpu* c, unsigned* cyc, uint16_t index, int read) {
  uint16_t o = fetch16(c);
  uint32_t base = (uint32_t)c->db << 16 | o;
  Ea e = ea_long(base + index);
  if (read) index_pen(c, cyc, base, e.lo);
  return e;
}

INLINE Ea ea_lng(InterpCpu* c) {
  uint16_t o = fetch16(c);
  uint8_t b = fetch8(c);
  return ea_long((uint32_t)b << 16 | o);
}

INLINE Ea ea_lngx(InterpCpu* c) {
  uint16_t o = fetch16(c);
  uint8_t b = fetch8(c);
  return ea_long(((uint32_t)b << 16 | o) + c->x);
}

/* ---- operations ------------------------------------------------------ */

/* Operand of an accumulator/memory instruction (width by mflag). */
INLINE uint16_t load_m(InterpCpu* c, Ea e, unsigned* cyc) {
  /* A narrow operand is returned with its high byte 0. The add, compare and modify code relies on
     that, as it does not mask v itself. */
  if (c->mflag) return ird8(c, e.lo);
  ++*cyc;
  return ird16(c, e.lo, e.hi);
}

/* Operand of an index-register instruction (width by xflag). */
INLINE uint16_t load_x(InterpCpu* c, Ea e, unsigned* cyc) {
  if (c->xflag) return ird8(c, e.lo);
  ++*cyc;
  return ird16(c, e.lo, e.hi);
}

INLINE void store_m(InterpCpu* c, Ea e, unsigned* cyc, uint16_t v) {
  if (c->mflag) {
    wr8(c, e.lo, (uint8_t)v);
  } else {
    ++*cyc;
    /* STZ also comes through here, with v = 0. The low byte is written first. */
    iwr16(c, e.lo, e.hi, v, false);
  }
}

INLINE void store_x(InterpCpu* c, Ea e, unsigned* cyc, uint16_t v) {
  if (c->xflag) {
    wr8(c, e.lo, (uint8_t)v);
  } else {
    ++*cyc;
    iwr16(c, e.lo, e.hi, v, false);
  }
}

/* Narrow results leave the high byte alone: a = 0x1234 with v = 0x56 gives 0x1256. The mask is
   needed because ORA, AND and EOR pass values built from the whole accumulator. */
INLINE void set_a(InterpCpu* c, uint16_t v) {
  if (c->mflag) {
    c->a = (uint16_t)((c->a & 0xFF00) | (v & 0xFF));
    zn8(c, v);
  } else {
    c->a = v;
    zn16(c, v);
  }
}

/* Returns the value for the caller to store in x or y. Clearing the high byte while xflag is 1
   upholds the rule that narrow index registers stay below 0x100. */
INLINE uint16_t set_index(InterpCpu* c, uint16_t v) {
  if (c->xflag) {
    v &= 0xFF;
    zn8(c, v);
  } else {
    zn16(c, v);
  }
  return v;
}

INLINE void op_ora(InterpCpu* c, uint16_t v) { set_a(c, c->a | v); }
INLINE void op_and(InterpCpu* c, uint16_t v) { set_a(c, c->a & v); }
INLINE void op_eor(InterpCpu* c, uint16_t v) { set_a(c, c->a ^ v); }
INLINE void op_lda(InterpCpu* c, uint16_t v) { set_a(c, v); }

/* Adds digit by digit, correcting each by 6 and carrying into the next. For 0x19 + 0x28 with carry
   0, the low digits make 17, corrected to 0x17, and the high ones then give 0x47. For subtraction
   v comes in already complemented: 0x42 - 0x13 with carry 1 adds 0xEC, the low digits make 0x0F,
   corrected to 9, and the sum 0x129 leaves 0x29 with carry 1. */
static void adc_decimal(InterpCpu* c, uint32_t a, uint32_t v, int wide, int subtract) {
  int r = (int)(a & 0x0F) + (int)(v & 0x0F) + c->c;
  int carry;
  if (subtract) {
    if (r <= 0x0F) r -= 0x06;
  } else if (r > 0x09) {
    r += 0x06;
  }
  carry = r > 0x0F;
  int digits = wide ? 4 : 2;
  for (int k = 1; k < digits; ++k) {
    int shift = 4 * k;
    int dmask = 0x0F << shift;
    int low = (1 << shift) - 1;
    r = (int)(a & dmask) + (int)(v & dmask) + (carry << shift) + (r & low);
    /* The top digit leaves the loop uncorrected, because the overflow flag below is taken from the
       sum before that last correction. */
    if (k == digits - 1) break;
    if (subtract) {
      if (r <= (0x10 << shift) - 1) r -= 0x06 << shift;
    } else if (r > (0x0A << shift) - 1) {
      r += 0x06 << shift;
    }
    carry = r > (0x10 << shift) - 1;
  }
  uint32_t sign = wide ? 0x8000 : 0x80;
  uint32_t top = wide ? 0xFFFF : 0xFF;
  c->v = ((~(a ^ v) & (a ^ (uint32_t)r)) & sign) != 0;
  if (subtract) {
    if (r <= (int)top) r -= wide ? 0x6000 : 0x60;
  } else if (r > (int)(wide ? 0x9FFF : 0x9F)) {
    r += wide ? 0x6000 : 0x60;
  }
  c->c = r > (int)top;
  if (wide)
    set_a(c, (uint16_t)r);
  else
    set_a(c, (uint16_t)(r & 0xFF));
}

INLINE void op_adc(InterpCpu* c, uint16_t v) {
  if (UNLIKELY(c->dflag)) {
    adc_decimal(c, c->mflag ? (c->a & 0xFF) : c->a, v, !c->mflag, 0);
  } else if (c->mflag) {
    uint32_t a = c->a & 0xFF;
    uint32_t r = a + v + c->c;
    /* Overflow means both inputs have the same sign and the result has the other: 0x50 + 0x50 =
       0xA0 sets v and leaves c at 0. */
    c->v = ((~(a ^ v) & (a ^ r)) & 0x80) != 0;
    c->c = r > 0xFF;
    set_a(c, (uint16_t)r);
  } else {
    uint32_t a = c->a;
    uint32_t r = a + v + c->c;
    c->v = ((~(a ^ v) & (a ^ r)) & 0x8000) != 0;
    c->c = r > 0xFFFF;
    set_a(c, (uint16_t)r);
  }
}

/* Subtraction adds the complement, with carry 1 meaning no borrow. 0x05 - 0x03 with carry 1 is
   0x05 + 0xFC + 1 = 0x102, so the result is 2 and carry stays 1. 0x03 - 0x05 gives 0xFE with carry
   0. */
INLINE void op_sbc(InterpCpu* c, uint16_t v) {
  if (c->mflag) {
    uint32_t nv = ~v & 0xFF;
    if (UNLIKELY(c->dflag)) {
      adc_decimal(c, c->a & 0xFF, nv, 0, 1);
      return;
    }
    uint32_t a = c->a & 0xFF;
    uint32_t r = a + nv + c->c;
    c->v = ((~(a ^ nv) & (a ^ r)) & 0x80) != 0;
    c->c = r > 0xFF;
    set_a(c, (uint16_t)r);
  } else {
    uint32_t nv = ~v & 0xFFFF;
    if (UNLIKELY(c->dflag)) {
      adc_decimal(c, c->a, nv, 1, 1);
      return;
    }
    uint32_t a = c->a;
    uint32_t r = a + nv + c->c;
    c->v = ((~(a ^ nv) & (a ^ r)) & 0x8000) != 0;
    c->c = r > 0xFFFF;
    set_a(c, (uint16_t)r);
  }
}

/* v must already fit the width, as only reg is masked. Comparing 0x10 with 0x20 leaves 0xF0 in the
   low byte: n is 1, c and z are 0. The incoming carry plays no part and v in the flags is
   untouched. */
INLINE void compare(InterpCpu* c, uint16_t reg, uint16_t v, int narrow) {
  if (narrow) {
    reg &= 0xFF;
    c->c = reg >= v;
    zn8(c, (uint32_t)(reg - v));
  } else {
    c->c = reg >= v;
    zn16(c, (uint32_t)(reg - v));
  }
}

INLINE void op_bit(InterpCpu* c, uint16_t v) {
  if (c->mflag) {
    /* n and v copy the operand's two top bits, independent of the accumulator; z alone comes from
       the AND. */
    c->n = (v >> 7) & 1;
    c->v = (v >> 6) & 1;
    c->z = (c->a & v & 0xFF) == 0;
  } else {
    c->n = (v >> 15) & 1;
    c->v = (v >> 14) & 1;
    c->z = (c->a & v) == 0;
  }
}

enum { RMW_ASL, RMW_ROL, RMW_LSR, RMW_ROR, RMW_INC, RMW_DEC, RMW_TSB, RMW_TRB };

/* One read-modify-write on a value of the accumulator's width. */
INLINE uint16_t modify(InterpCpu* c, int kind, uint16_t v) {
  /* v must have no bits above this width, since the right shifts do not mask. That is why rmw_acc
     passes a & 0xFF. */
  const int narrow = c->mflag;
  const uint32_t top = narrow ? 0x80 : 0x8000;
  const uint32_t mask = narrow ? 0xFF : 0xFFFF;
  uint32_t r;
  switch (kind) {
    case RMW_ASL:
      c->c = (v & top) != 0;
      r = (uint32_t)(v << 1) & mask;
      break;
    case RMW_ROL:
      /* The old carry has to enter the result before it is replaced: narrow 0x80 with carry 1
         becomes 0x01, and carry is 1 again. */
      r = ((uint32_t)(v << 1) | c->c) & mask;
      c->c = (v & top) != 0;
      break;
    case RMW_LSR:
      c->c = v & 1;
      r = v >> 1;
      break;
    case RMW_ROR:
      r = (v >> 1) | (c->c ? top : 0);
      c->c = v & 1;
      break;
    case RMW_INC:
      r = (v + 1u) & mask;
      break;
    case RMW_DEC:
      r = (v - 1u) & mask;
      break;
    case RMW_TSB:
      /* z reports the bits shared with the accumulator before the change, not the result. The
         early return skips the common flag code and so preserves n. */
      c->z = (c->a & v & mask) == 0;
      return (uint16_t)((v | c->a) & mask);
    default: /* RMW_TRB */
      c->z = (c->a & v & mask) == 0;
      return (uint16_t)(v & ~c->a & mask);
  }
  c->z = r == 0;
  c->n = (r & top) != 0;
  return (uint16_t)r;
}

INLINE void rmw_mem(InterpCpu* c, Ea e, unsigned* cyc, int kind) {
  if (c->mflag) {
    uint8_t v = ird8(c, e.lo);
    wr8(c, e.lo, (uint8_t)modify(c, kind, v));
  } else {
    *cyc += 2;
    /* A wide operand is read completely before either byte is written back, and the write goes
       high byte first. The two added cycles are for the second byte of the read and of the write. */
    uint16_t v = ird16(c, e.lo, e.hi);
    iwr16(c, e.lo, e.hi, modify(c, kind, v), true);
  }
}

INLINE void rmw_acc(InterpCpu* c, int kind) {
  if (c->mflag) {
    uint16_t r = modify(c, kind, c->a & 0xFF);
    /* Narrow operations do not carry into the high byte: incrementing a = 0x12FF gives 0x1200 with
       z set. */
    c->a = (uint16_t)((c->a & 0xFF00) | r);
  } else {
    c->a = modify(c, kind, c->a);
  }
}

INLINE uint16_t step_index(InterpCpu* c, uint16_t v, int delta) {
  /* set_index trims the sum to the register's width, so stepping a narrow 0xFF up gives 0 and
     stepping 0 down gives 0xFF. */
  return set_index(c, (uint16_t)(v + delta));
}

INLINE void branch(InterpCpu* c, unsigned* cyc, int taken) {
  /* The offset is fetched even when the branch is not taken, to move pc past it. It counts from
     the next instruction: with pc at $8002 after the fetch, 0xFE goes back to $8000. */
  int8_t off = (int8_t)fetch8(c);
  if (taken) {
    ++*cyc;
    c->pc = (uint16_t)(c->pc + off);
  }
}

INLINE uint16_t vector(InterpCpu* c, uint16_t at) { return ird16(c, at, (uint16_t)(at + 1)); }

/* Interrupt entry pushes: pb, pc, P. */
INLINE void push_frame(InterpCpu* c, uint8_t p) {
  push8(c, c->pb);
  push16(c, c->pc);
  push8(c, p);
  /* p was packed by the caller before these changes, and pb was pushed above, so RTI can restore
     all three. */
  c->i = 1;
  c->dflag = 0;
  c->pb = 0;
}


/* Moves one byte per step, so interrupts can be taken between bytes. a holds the count less one: a
   = 2 moves three bytes and ends at 0xFFFF. It is decremented as 16 bits whatever mflag says. */
static void block_move(InterpCpu* c, int delta) {
  uint8_t dst = fetch8(c);
  uint8_t src = fetch8(c);
  c->db = dst;
  uint8_t v = ird8(c, (uint32_t)src << 16 | c->x);
  wr8(c, (uint32_t)dst << 16 | c->y, v);
  c->a--;
  c->x = (uint16_t)(c->x + delta);
  c->y = (uint16_t)(c->y + delta);
  if (c->xflag) {
    c->x &= 0xFF;
    c->y &= 0xFF;
  }
  /* Stepping back over the opcode and its two bank bytes makes the next step run the same
     instruction again until a wraps. */
  if (c->a != 0xFFFF) c->pc = (uint16_t)(c->pc - 3);
}

/* ---- the step -------------------------------------------------------- */

/* Accumulator-group instruction bodies, one per addressing mode. */
#define RD_M(OP, EA)                 \
  do {                               \
    Ea e_ = (EA);                    \
    OP(c, load_m(c, e_, &cyc));      \
  } while (0)

/* The seven accumulator operations share these opcode offsets, so BASE selects the operation and
   the offset the addressing mode. The expansion needs locals named c and cyc. STA has no immediate
   form and is spelled out below. */
#define ALU_GROUP(BASE, OP)                                 \
  case BASE + 0x01: RD_M(OP, ea_dpix(c, &cyc)); break;      \
  case BASE + 0x03: RD_M(OP, ea_sr(c)); break;              \
  case BASE + 0x05: RD_M(OP, ea_dp(c, &cyc)); break;        \
  case BASE + 0x07: RD_M(OP, ea_dpil(c, &cyc)); break;      \
  case BASE + 0x09: RD_M(OP, ea_imm(c, !c->mflag)); break;  \
  case BASE + 0x0D: RD_M(OP, ea_abs(c)); break;             \
  case BASE + 0x0F: RD_M(OP, ea_lng(c)); break;             \
  case BASE + 0x11: RD_M(OP, ea_dpiy(c, &cyc, 1)); break;   \
  case BASE + 0x12: RD_M(OP, ea_dpi(c, &cyc)); break;       \
  case BASE + 0x13: RD_M(OP, ea_sriy(c)); break;            \
  case BASE + 0x15: RD_M(OP, ea_dpx(c, &cyc)); break;       \
  case BASE + 0x17: RD_M(OP, ea_dpily(c, &cyc)); break;     \
  case BASE + 0x19: RD_M(OP, ea_absi(c, &cyc, c->y, 1)); break; \
  case BASE + 0x1D: RD_M(OP, ea_absi(c, &cyc, c->x, 1)); break; \
  case BASE + 0x1F: RD_M(OP, ea_lngx(c)); break;

#define RMW_GROUP(OPDP, OPABS, OPDPX, OPABSX, KIND)                      \
  case OPDP: rmw_mem(c, ea_dp(c, &cyc), &cyc, KIND); break;              \
  case OPABS: rmw_mem(c, ea_abs(c), &cyc, KIND); break;                  \
  case OPDPX: rmw_mem(c, ea_dpx(c, &cyc), &cyc, KIND); break;            \
  case OPABSX: rmw_mem(c, ea_absi(c, &cyc, c->x, 0), &cyc, KIND); break;

#define ST_M(EA, V) store_m(c, (EA), &cyc, (V))
#define ST_X(EA, V) store_x(c, (EA), &cyc, (V))

INLINE void op_cmp(InterpCpu* c, uint16_t v) { compare(c, c->a, v, c->mflag); }
INLINE void op_cpx(InterpCpu* c, uint16_t v) { compare(c, c->x, v, c->xflag); }
INLINE void op_cpy(InterpCpu* c, uint16_t v) { compare(c, c->y, v, c->xflag); }
INLINE void op_ldx(InterpCpu* c, uint16_t v) { c->x = set_index(c, v); }
INLINE void op_ldy(InterpCpu* c, uint16_t v) { c->y = set_index(c, v); }

#define RD_X(OP, EA)                 \
  do {                               \
    Ea e_ = (EA);                    \
    OP(c, load_x(c, e_, &cyc));      \
  } while (0)


/* The instruction at PB:PC, its opcode read. */
static int INTERP_EXEC_NAME(InterpCpu* c, uint8_t op) {
  /* Captured before pc moves; the page statistics at the end still need it after a jump has
     changed pb and pc. */
  const uint32_t insn = (uint32_t)c->pb << 16 | c->pc;
  c->pc++;
  interp_insn_pc = insn;
  /* The table gives the base count. Address helpers, wide accesses and taken branches add to it
     through cyc. */
  unsigned cyc = opcode_table[op].cycles;

  uint64_t t0 = 0;
  int timed = 0;
  /* One instruction in 64 is timed while the histogram is on, which keeps the clock reads rare. */
  if (UNLIKELY(g_interp_diag_on) && g_interp_hist_on && (++g_interp_hist_calls & 63) == 0) {
    timed = 1;
    t0 = monotonic_ns();
  }

  switch (op) {
    ALU_GROUP(0x00, op_ora)
    ALU_GROUP(0x20, op_and)
    ALU_GROUP(0x40, op_eor)
    ALU_GROUP(0x60, op_adc)
    ALU_GROUP(0xA0, op_lda)
    ALU_GROUP(0xC0, op_cmp)
    ALU_GROUP(0xE0, op_sbc)

    /* STA */
    case 0x81: ST_M(ea_dpix(c, &cyc), c->a); break;
    case 0x83: ST_M(ea_sr(c), c->a); break;
    case 0x85: ST_M(ea_dp(c, &cyc), c->a); break;
    case 0x87: ST_M(ea_dpil(c, &cyc), c->a); break;
    case 0x8D: ST_M(ea_abs(c), c->a); break;
    case 0x8F: ST_M(ea_lng(c), c->a); break;
    case 0x91: ST_M(ea_dpiy(c, &cyc, 0), c->a); break;
    case 0x92: ST_M(ea_dpi(c, &cyc), c->a); break;
    case 0x93: ST_M(ea_sriy(c), c->a); break;
    case 0x95: ST_M(ea_dpx(c, &cyc), c->a); break;
    case 0x97: ST_M(ea_dpily(c, &cyc), c->a); break;
    case 0x99: ST_M(ea_absi(c, &cyc, c->y, 0), c->a); break;
    case 0x9D: ST_M(ea_absi(c, &cyc, c->x, 0), c->a); break;
    case 0x9F: ST_M(ea_lngx(c), c->a); break;
    /* STZ */
    case 0x64: ST_M(ea_dp(c, &cyc), 0); break;
    case 0x74: ST_M(ea_dpx(c, &cyc), 0); break;
    case 0x9C: ST_M(ea_abs(c), 0); break;
    case 0x9E: ST_M(ea_absi(c, &cyc, c->x, 0), 0); break;
    /* STX, STY */
    case 0x86: ST_X(ea_dp(c, &cyc), c->x); break;
    case 0x8E: ST_X(ea_abs(c), c->x); break;
    case 0x96: ST_X(ea_dpy(c, &cyc), c->x); break;
    case 0x84: ST_X(ea_dp(c, &cyc), c->y); break;
    case 0x8C: ST_X(ea_abs(c), c->y); break;
    case 0x94: ST_X(ea_dpx(c, &cyc), c->y); break;
    /* LDX, LDY, CPX, CPY */
    case 0xA2: RD_X(op_ldx, ea_imm(c, !c->xflag)); break;
    case 0xA6: RD_X(op_ldx, ea_dp(c, &cyc)); break;
    case 0xAE: RD_X(op_ldx, ea_abs(c)); break;
    case 0xB6: RD_X(op_ldx, ea_dpy(c, &cyc)); break;
    case 0xBE: RD_X(op_ldx, ea_absi(c, &cyc, c->y, 1)); break;
    case 0xA0: RD_X(op_ldy, ea_imm(c, !c->xflag)); break;
    case 0xA4: RD_X(op_ldy, ea_dp(c, &cyc)); break;
    case 0xAC: RD_X(op_ldy, ea_abs(c)); break;
    case 0xB4: RD_X(op_ldy, ea_dpx(c, &cyc)); break;
    case 0xBC: RD_X(op_ldy, ea_absi(c, &cyc, c->x, 1)); break;
    case 0xE0: RD_X(op_cpx, ea_imm(c, !c->xflag)); break;
    case 0xE4: RD_X(op_cpx, ea_dp(c, &cyc)); break;
    case 0xEC: RD_X(op_cpx, ea_abs(c)); break;
    case 0xC0: RD_X(op_cpy, ea_imm(c, !c->xflag)); break;
    case 0xC4: RD_X(op_cpy, ea_dp(c, &cyc)); break;
    case 0xCC: RD_X(op_cpy, ea_abs(c)); break;
    /* BIT */
    case 0x24: RD_M(op_bit, ea_dp(c, &cyc)); break;
    case 0x2C: RD_M(op_bit, ea_abs(c)); break;
    case 0x34: RD_M(op_bit, ea_dpx(c, &cyc)); break;
    case 0x3C: RD_M(op_bit, ea_absi(c, &cyc, c->x, 1)); break;
    /* The immediate form changes z alone, so it cannot use op_bit, which also sets n and v. */
    case 0x89: {
      uint16_t v = load_m(c, ea_imm(c, !c->mflag), &cyc);
      c->z = (c->a & v & (c->mflag ? 0xFF : 0xFFFF)) == 0;
      break;
    }
    /* Read-modify-write */
    RMW_GROUP(0x06, 0x0E, 0x16, 0x1E, RMW_ASL)
    RMW_GROUP(0x26, 0x2E, 0x36, 0x3E, RMW_ROL)
    RMW_GROUP(0x46, 0x4E, 0x56, 0x5E, RMW_LSR)
    RMW_GROUP(0x66, 0x6E, 0x76, 0x7E, RMW_ROR)
    RMW_GROUP(0xC6, 0xCE, 0xD6, 0xDE, RMW_DEC)
    RMW_GROUP(0xE6, 0xEE, 0xF6, 0xFE, RMW_INC)
    case 0x04: rmw_mem(c, ea_dp(c, &cyc), &cyc, RMW_TSB); break;
    case 0x0C: rmw_mem(c, ea_abs(c), &cyc, RMW_TSB); break;
    case 0x14: rmw_mem(c, ea_dp(c, &cyc), &cyc, RMW_TRB); break;
    case 0x1C: rmw_mem(c, ea_abs(c), &cyc, RMW_TRB); break;
    case 0x0A: rmw_acc(c, RMW_ASL); break;
    case 0x2A: rmw_acc(c, RMW_ROL); break;
    case 0x4A: rmw_acc(c, RMW_LSR); break;
    case 0x6A: rmw_acc(c, RMW_ROR); break;
    case 0x1A: rmw_acc(c, RMW_INC); break;
    case 0x3A: rmw_acc(c, RMW_DEC); break;
    /* Index steps */
    case 0xE8: c->x = step_index(c, c->x, 1); break;
    case 0xC8: c->y = step_index(c, c->y, 1); break;
    case 0xCA: c->x = step_index(c, c->x, -1); break;
    case 0x88: c->y = step_index(c, c->y, -1); break;
    /* Branches */
    case 0x10: branch(c, &cyc, !c->n); break;
    case 0x30: branch(c, &cyc, c->n); break;
    case 0x50: branch(c, &cyc, !c->v); break;
    case 0x70: branch(c, &cyc, c->v); break;
    case 0x90: branch(c, &cyc, !c->c); break;
    case 0xB0: branch(c, &cyc, c->c); break;
    case 0xD0: branch(c, &cyc, !c->z); break;
    case 0xF0: branch(c, &cyc, c->z); break;
    case 0x80: {
      int8_t off = (int8_t)fetch8(c);
      c->pc = (uint16_t)(c->pc + off);
      break;
    }
    case 0x82: {
      /* Adding the unsigned offset modulo 65536 works for negative ones too: 0xFFFD moves back by
         3. */
      uint16_t off = fetch16(c);
      c->pc = (uint16_t)(c->pc + off);
      break;
    }
    /* Jumps, calls and returns */
    case 0x4C: c->pc = fetch16(c); break;
    case 0x5C: {
      uint16_t t = fetch16(c);
      /* pc must be set last, because this fetch still needs the old address. */
      c->pb = fetch8(c);
      c->pc = t;
      break;
    }
    case 0x6C: {
      uint16_t p = fetch16(c);
      c->pc = rd16_bank0(c, p);
      break;
    }
    case 0x7C: {
      uint16_t p = (uint16_t)(fetch16(c) + c->x);
      /* The pointer table is read from the program bank, unlike the plain indirect jump above,
         which takes its pointer from bank 0. */
      c->pc = ird16(c, (uint32_t)c->pb << 16 | p, (uint32_t)c->pb << 16 | (uint16_t)(p + 1));
      break;
    }
    case 0xDC: {
      uint16_t p = fetch16(c);
      uint32_t t = ptr24_bank0(c, p);
      c->pc = (uint16_t)t;
      c->pb = (uint8_t)(t >> 16);
      break;
    }
    case 0x20: {
      uint16_t t = fetch16(c);
      /* The address pushed is that of the call's last byte, and RTS adds 1. A call at $8000 pushes
         $8002 and returns to $8003. */
      push16(c, (uint16_t)(c->pc - 1));
      c->pc = t;
      break;
    }
    case 0xFC: {
      uint16_t o = fetch16(c);
      push16(c, (uint16_t)(c->pc - 1));
      uint16_t p = (uint16_t)(o + c->x);
      c->pc = ird16(c, (uint32_t)c->pb << 16 | p, (uint32_t)c->pb << 16 | (uint16_t)(p + 1));
      break;
    }
    case 0x22: {
      uint16_t t = fetch16(c);
      /* The old bank goes on the stack first and is pulled last by RTL, which takes pc, adds 1,
         and then takes pb. */
      push8(c, c->pb);
      uint8_t b = fetch8(c);
      push16(c, (uint16_t)(c->pc - 1));
      c->pb = b;
      c->pc = t;
      break;
    }
    case 0x60: c->pc = (uint16_t)(pull16(c) + 1); break;
    case 0x6B: {
      c->pc = (uint16_t)(pull16(c) + 1);
      c->pb = pull8(c);
      break;
    }
    case 0x40: {
      /* P is pulled first, the reverse of push_frame. pc gets no added 1 here, since push_frame
         stored the exact address to resume at. The bank is pulled in both modes, as it was pushed
         in both. */
      interp_unpack_p(c, pull8(c));
      cyc += 1;
      c->pc = pull16(c);
      c->pb = pull8(c);
      break;
    }
    /* Software interrupts */
    case 0x00: {
      /* The report has to come before pc skips the byte after the opcode, because it derives the
         opcode's address from pc. The return address pushed is the opcode's plus 2. */
      if (c->brk_report) interp_report_brk(c);
      c->pc++;
      if (c->e) {
        push_frame(c, interp_pack_p(c) | 0x10);
        c->pc = vector(c, 0xFFFE);
      } else {
        push_frame(c, interp_pack_p(c));
        cyc += 1;
        c->pc = vector(c, 0xFFE6);
      }
      break;
    }
    case 0x02: {
      c->pc++;
      push_frame(c, interp_pack_p(c));
      cyc += 1;
      c->pc = vector(c, 0xFFE4);
      break;
    }
    /* The operand byte is skipped without being read. */
    case 0x42: c->pc++; break;
    /* Stack */
    case 0x08: push8(c, interp_pack_p(c)); break;
    case 0x28: interp_unpack_p(c, pull8(c)); break;
    case 0x48:
      if (c->mflag) {
        push8(c, (uint8_t)c->a);
      } else {
        cyc++;
        push16(c, c->a);
      }
      break;
    case 0x68:
      if (c->mflag) {
        set_a(c, pull8(c));
      } else {
        cyc++;
        set_a(c, pull16(c));
      }
      break;
    case 0xDA:
    case 0x5A: {
      uint16_t r = op == 0xDA ? c->x : c->y;
      if (c->xflag) {
        push8(c, (uint8_t)r);
      } else {
        cyc++;
        push16(c, r);
      }
      break;
    }
    case 0xFA:
    case 0x7A: {
      uint16_t r;
      if (c->xflag) {
        r = pull8(c);
      } else {
        cyc++;
        r = pull16(c);
      }
      r = set_index(c, r);
      if (op == 0xFA)
        c->x = r;
      else
        c->y = r;
      break;
    }
    case 0x0B: push16(c, c->d); break;
    case 0x2B:
      c->d = pull16(c);
      zn16(c, c->d);
      break;
    case 0x8B: push8(c, c->db); break;
    case 0xAB:
      c->db = pull8(c);
      zn8(c, c->db);
      break;
    case 0x4B: push8(c, c->pb); break;
    case 0xF4: push16(c, fetch16(c)); break;
    case 0xD4: {
      Ea e = ea_dp(c, &cyc);
      /* Pushes a 16-bit word whatever mflag says. */
      push16(c, ird16(c, e.lo, e.hi));
      break;
    }
    case 0x62: {
      uint16_t off = fetch16(c);
      push16(c, (uint16_t)(c->pc + off));
      break;
    }
    /* Flags */
    case 0x18: c->c = 0; break;
    case 0x38: c->c = 1; break;
    case 0x58: c->i = 0; break;
    case 0x78: c->i = 1; break;
    case 0xB8: c->v = 0; break;
    case 0xD8: c->dflag = 0; break;
    case 0xF8: c->dflag = 1; break;
    case 0xC2: {
      uint8_t m = fetch8(c);
      /* Bits set in m are cleared: P = 0x30 with m = 0x20 leaves 0x10, a wide accumulator with
         narrow indexes. In emulation mode interp_unpack_p sets both width flags again. */
      interp_unpack_p(c, interp_pack_p(c) & (uint8_t)~m);
      break;
    }
    case 0xE2: {
      uint8_t m = fetch8(c);
      interp_unpack_p(c, interp_pack_p(c) | m);
      break;
    }
    case 0xFB: {
      uint8_t t = c->c;
      c->c = c->e;
      c->e = t;
      /* Repacking the same P applies the rules of the new mode: entering emulation narrows the
         registers and moves S into page 1. Leaving it keeps both widths narrow until REP changes
         them. */
      interp_unpack_p(c, interp_pack_p(c));
      break;
    }
    /* Transfers */
    case 0xAA: c->x = set_index(c, c->a); break;
    /* The width follows xflag alone: with wide indexes and a narrow accumulator, the high byte of
       a is copied too. */
    case 0xA8: c->y = set_index(c, c->a); break;
    case 0xBA: c->x = set_index(c, c->s); break;
    case 0x9B: c->y = set_index(c, c->x); break;
    case 0xBB: c->x = set_index(c, c->y); break;
    case 0x8A: set_a(c, c->x); break;
    case 0x98: set_a(c, c->y); break;
    case 0x9A: c->s = c->x; break;
    case 0x1B: c->s = c->a; break;
    case 0x3B:
      c->a = c->s;
      zn16(c, c->a);
      break;
    case 0x5B:
      c->d = c->a;
      zn16(c, c->d);
      break;
    case 0x7B:
      c->a = c->d;
      zn16(c, c->a);
      break;
    case 0xEB:
      /* The flags describe the new low byte whatever mflag says: 0x1234 becomes 0x3412, and 0x12
         sets them. */
      c->a = (uint16_t)(c->a >> 8 | c->a << 8);
      zn8(c, c->a);
      break;
    /* Block moves */
    case 0x54: block_move(c, 1); break;
    case 0x44: block_move(c, -1); break;
    /* Halts */
    case 0xCB: c->waiting = 1; break;
    /* Takes effect at the next interp_step, which tests the halt fields before it reads an opcode. */
    case 0xDB: c->stopped = 1; break;
    case 0xEA: break;
    default: break;
  }

  if (UNLIKELY(timed)) {
    uint64_t dt = monotonic_ns() - t0;
    uint64_t sum = (uint64_t)g_interp_hist_ns[op] + dt;
    /* Held at the maximum instead of wrapping, so a long run cannot make a costly opcode look
       cheap. */
    g_interp_hist_ns[op] = sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)sum;
    g_interp_hist_count[op]++;
  }

  c->cycles = (uint8_t)cyc;
  g_interp_executed++;
  g_interp_executed_cycles += cyc;
  /* The whole cost goes to the page of the opcode, even when operands cross into the next.
     Interrupt entries return from interp_step earlier and are not counted. */
  g_interp_page_count[insn >> 8]++;
  g_interp_page_cycles[insn >> 8] += cyc;
  return (int)cyc;
}

/* What every step does before the opcode is read. */
INLINE void interp_step_begin(InterpCpu* c) {
  /* An override lasts for one instruction; left in place, it would answer a later data read of the
     same address. */
  g_interp_override.owner = NULL;
  c->cycles = 0;
  if (UNLIKELY(g_interp_diag_on)) interp_step_diag(c);
}
