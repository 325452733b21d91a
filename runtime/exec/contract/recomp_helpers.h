/* The fixed sequences of every recompiled function, as inline helpers and
 * macros. Generated game code is written against these and nothing else:
 * it never re-implements them.
 *
 * Shape of a recompiled function (bank_BB_AAAA_MmXx):
 *
 *   int32_t bank_00_8230_M1X0(CpuState* c) {
 *     RhFrame f;
 *     RH_PROLOGUE(c, &f, "bank_00_8230_M1X0", 0x8230);
 *     // per instruction at address PC (length LEN, last byte LAST):
 *     RH_BOUNDARY(c, PC);               // watchdog, boundary hook, deadline
 *     c->insn_master = c->master;       // (rh_insn_start)
 *     if (<guard fails>) RH_TIER_DOWN(c, &f, PC);
 *     rh_insn(c, PC, LEN, LAST, CYCLES, INTERNAL);
 *     <effect, through rh_read8/rh_write8/... and the RH_ call macros>
 *   }
 *
 * Cycle charging follows the interpreter's rules (the shared opcode table),
 * so that native and interpreted runs charge the same cycles and master
 * clocks for the same instruction:
 *  - CYCLES is the static count of the variant, rh_cycles(opcode, m, x):
 *    the base count with every addition known before the instruction runs
 *    (16-bit data, 16-bit read-modify-write, 16-bit X on an indexed read,
 *    native BRK, COP, RTI).
 *  - INTERNAL is CYCLES minus the bus transfers of the instruction (every
 *    byte fetched, read, written, pushed or pulled counts as one); each
 *    internal cycle costs 6 master clocks, each transfer its access_cycles,
 *    as the interpreter charges them.
 *  - Run-time additions, each one cycle and 6 master clocks (an internal
 *    cycle): rh_dp_penalty (OPC_PEN_DP opcodes: d low byte non-zero),
 *    rh_index_penalty (OPC_PEN_INDEX opcodes: the indexed address leaves the
 *    base page; the 16-bit X part is static), rh_branch_taken (OPC_PEN_BRANCH
 *    opcodes: a taken conditional branch, no page-crossing addition; BRA and
 *    BRL have no addition).
 *  - MVN/MVP move one byte per execution of the instruction: the generated
 *    code runs the boundary and rh_insn(c, PC, 3, srcbank, 7, 2) again for
 *    every byte and loops while rh_block_move returns 1.
 *
 * 16-bit data accesses: rh_read16/rh_write16 take a 24-bit address and carry
 * the second byte into the next bank (absolute and long operands, pointers);
 * rh_read16_d/rh_write16_d wrap within bank 0 (direct page, stack relative).
 *
 * Rules of the generated code beyond the fixed sequences:
 *  - p moves in step with the flag bytes at every instruction that changes a
 *    flag, the ALU operations included (not only REP/SEP/PLP), so a push of
 *    P never packs and a test expecting p sees every flag change.
 *  - (dp) and [dp] pointers: the pointer bytes must lie in $00:0000-$1FFF
 *    (else the instruction tiers down); the guard reads them from work RAM
 *    untimed, then the instruction reads them again through the timed bus.
 *    The direct-page penalty is charged after those pointer reads.
 *  - A taken conditional branch costs one more cycle and 6 clocks (no
 *    page-crossing addition); so does an 8-bit-index page crossing.
 *  - Register-only instructions (transfers, INX/DEX and the like) use the
 *    widths assumed by the generator in a function decoded at its own
 *    widths (the width guards after calls and PLPs hold them); in one
 *    decoded at another variant's widths, and in the reference form, they
 *    test the widths at run time. Memory operands use the assumed widths.
 *  - The fast form (the default; `recomp.py --exact` writes the reference
 *    form above) starts quiet runs after the prologue and after every call
 *    (rh_quiet_begin), runs a boundary only when rh_quiet_due says so,
 *    starts the instruction with rh_quiet_start, charges encodings inside
 *    $8000-$FFFF with rh_charge and syncs before a call (rh_quiet_sync; the
 *    other ways out sync by themselves); see RhQuiet. A straight-line run
 *    of four or more instructions is emitted a second time, on a copy of the
 *    register record (see "fast runs" below). g_exec_hot.quiet_off sends it
 *    through every boundary in full.
 *  - A JSR/JSL picks the callee's variant by the widths at run time
 *    (rh_variant); a tail jump goes to the variant of the widths assumed at
 *    the jump, or hands over when that variant does not exist.
 *  - The game's generator hands MVN/MVP and jumps through tables to the
 *    interpreter; it does not use the block-move form described above.
 *  - A jump or branch to an entry that has no variant for the widths of its
 *    path hands over at the jump's own PC (RH_TIER_DOWN, nothing charged),
 *    or, where a unit's metadata asks for it, is charged and hands over at
 *    the target with the jump's PC as the site (RH_TIER_DOWN_AT).
 *
 * Sites: the site given to tier_down, interp_call, interp_indirect_dispatch,
 * interp_indirect_goto and dispatch_call is always the 16-bit PC of the
 * instruction (the bank is PB, known to the receiver), even where the
 * descriptions of single routines write it bank-qualified; the 24-bit form
 * is used only for targets and resume points.
 */
#ifndef QUILLON_EXEC_RECOMP_HELPERS_H
#define QUILLON_EXEC_RECOMP_HELPERS_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "runtime/exec/contract/access_time.h"
#include "runtime/exec/contract/bus.h"
#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/contract/dispatch.h"
#include "runtime/exec/cpu/opcode_table.h"
#include "runtime/exec/contract/recomp_check.h"
#include "runtime/exec/contract/recomp_stack.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Cached state the per-instruction fast paths test. */
typedef struct ExecHot {
  /* deadline_reached is asked once master reaches this; 0 (the default)
   * asks at every boundary. The bridge may raise it to its next deadline. */
  uint64_t deadline_from;
  /* insn_hook is called while non-zero (the default). */
  uint8_t insn_hook_on;
  /* WatchdogCheck must run in full while non-zero (watchdog armed,
   * speculative run); otherwise only the refresh catch-up is inlined. */
  uint8_t watchdog_slow;
  /* Reference switch: recompiled code takes the per-instruction path at
   * every boundary even where a quiet run would be exact. */
  uint8_t quiet_off;
} ExecHot;
extern ExecHot g_exec_hot;

/* Quiet runs (fast form): between two calls out of a function nothing can
 * install a hook, and a boundary whose master clock lies below the horizon
 * of exec_quiet_horizon and before the next refresh slot does nothing but
 * add the elapsed time to the refresh accumulator. Such boundaries are
 * skipped (one compare each); the accumulator is brought up to date at the
 * next boundary that runs in full or before the function calls out
 * (rh_quiet_sync, inside every way out), and instructions are charged
 * without the hook and callback tests (rh_charge). */
typedef struct RhQuiet {
  uint64_t until;   /* boundaries below this master clock are quiet; 0: none */
  uint64_t horizon; /* exec_quiet_horizon at the last call out; 0: none */
  uint64_t due;     /* the next refresh slot while until is set */
  uint32_t spd;     /* master clocks of one code byte at $8000-$FFFF of pb */
} RhQuiet;

/* Locals of a running recompiled function. */
typedef struct RhFrame {
  uint16_t entry_s;
  uint8_t entry_kind;
  uint32_t expected; /* expected return address, RH_NO_RETURN when none */
  RhQuiet q;         /* all 0 (no quiet boundary) until rh_quiet_begin */
} RhFrame;
#define RH_NO_RETURN 0xFFFFFFFFu

#if defined(__GNUC__)
#define RH_LIKELY(x) __builtin_expect(!!(x), 1)
#define RH_UNLIKELY(x) __builtin_expect(!!(x), 0)
/* Helpers of the fast runs: inlined even into the largest functions, so a
 * run calls out only on its rare ways. */
#define RH_INLINE static inline __attribute__((always_inline))
#define RH_COLD __attribute__((noinline, cold, unused))
#else
#define RH_COLD
#define RH_LIKELY(x) (x)
#define RH_UNLIKELY(x) (x)
#define RH_INLINE static inline
#endif

/* ---- P pack and unpack; flag updates keep p in step ---- */

/* A flag byte counts as set when it is not 0. E is not part of P. */
static inline uint8_t rh_pack_p(const CpuState* c) {
  return (uint8_t)((c->flag_n != 0) << 7 | (c->flag_v != 0) << 6 | (c->flag_m != 0) << 5 |
                   (c->flag_x != 0) << 4 | (c->flag_d != 0) << 3 | (c->flag_i != 0) << 2 |
                   (c->flag_z != 0) << 1 | (c->flag_c != 0));
}

/* Sets p and every flag byte but E; X = 1 clears the high bytes of x and y.
 * A keeps its high byte. */
static inline void rh_unpack_p(CpuState* c, uint8_t p) {
  c->p = p;
  c->flag_n = (p >> 7) & 1;
  c->flag_v = (p >> 6) & 1;
  c->flag_m = (p >> 5) & 1;
  c->flag_x = (p >> 4) & 1;
  c->flag_d = (p >> 3) & 1;
  c->flag_i = (p >> 2) & 1;
  c->flag_z = (p >> 1) & 1;
  c->flag_c = p & 1;
  if (c->flag_x) {
    c->x &= 0xFF;
    c->y &= 0xFF;
  }
}

static inline void rh_set_nz8(CpuState* c, uint8_t v) {
  c->flag_n = v >> 7;
  c->flag_z = v == 0;
  c->p = (uint8_t)((c->p & 0x7D) | (v & 0x80) | (v == 0) << 1);
}

static inline void rh_set_nz16(CpuState* c, uint16_t v) {
  c->flag_n = (uint8_t)(v >> 15);
  c->flag_z = v == 0;
  c->p = (uint8_t)((c->p & 0x7D) | (v >> 8 & 0x80) | (v == 0) << 1);
}

static inline void rh_set_c(CpuState* c, uint8_t on) {
  c->flag_c = on ? 1 : 0;
  c->p = (uint8_t)((c->p & 0xFE) | c->flag_c);
}

static inline void rh_set_v(CpuState* c, uint8_t on) {
  c->flag_v = on ? 1 : 0;
  c->p = (uint8_t)((c->p & 0xBF) | c->flag_v << 6);
}

/* ---- timing ---- */

static inline uint32_t rh_access_cycles(uint32_t a24) { return memory_access_clocks(a24, g_fastrom); }

static inline void rh_master_advance(CpuState* c, uint32_t clocks) {
  c->master += clocks;
  if (RH_UNLIKELY(cpu_master_callback != NULL)) cpu_master_callback(c, clocks);
}

/* WatchdogCheck with the common refresh case inline (no refresh due). */
static inline void rh_watchdog(void) {
  if (RH_LIKELY(!g_exec_hot.watchdog_slow && g_bus_hot.refresh_fast)) {
    uint64_t m = g_cpu.master, last = g_bus_hot.refresh_last_seen;
    if (RH_LIKELY(last != 0 && m >= last)) {
      uint64_t acc = m + g_bus_hot.refresh_accumulated - last;
      if (RH_LIKELY(acc <= 1363)) {
        g_bus_hot.refresh_accumulated = acc;
        g_bus_hot.refresh_last_seen = m;
        return;
      }
    }
  }
  WatchdogCheck();
}

static inline int rh_deadline(CpuState* c) {
  return c->master >= g_exec_hot.deadline_from && deadline_reached(c);
}

/* The refresh slot bounds the quiet boundaries: rh_watchdog's inline case
 * holds while master + accumulated - last seen stays below 1,364. */
static inline void rh_quiet_limit(const CpuState* c, RhQuiet* q) {
  uint64_t last = g_bus_hot.refresh_last_seen, acc = g_bus_hot.refresh_accumulated;
  q->until = 0;
  if (!q->horizon || !g_bus_hot.refresh_fast || g_exec_hot.watchdog_slow || last == 0 || c->master < last ||
      acc > 1363)
    return;
  uint64_t due = last + 1364 - acc;
  q->due = due;
  q->until = due < q->horizon ? due : q->horizon;
}

/* After the prologue and after every call: the hooks may have changed. */
static inline void rh_quiet_begin(CpuState* c, RhQuiet* q) {
  q->horizon = g_exec_hot.quiet_off ? 0 : exec_quiet_horizon();
  q->spd = rh_access_cycles((uint32_t)c->pb << 16 | 0x8000);
  rh_quiet_limit(c, q);
}

/* What the skipped boundaries up to the current instruction's would have
 * left in the refresh accumulator. */
static inline void rh_quiet_sync(const CpuState* c, const RhQuiet* q) {
  if (q->until) {
    g_bus_hot.refresh_accumulated += c->insn_master - g_bus_hot.refresh_last_seen;
    g_bus_hot.refresh_last_seen = c->insn_master;
  }
}

/* 1 when the boundary before the next instruction must run in full. */
static inline int rh_quiet_due(const CpuState* c, const RhQuiet* q) { return RH_UNLIKELY(c->master >= q->until); }

/* rh_insn_start after a boundary that may have been skipped; one that ran
 * in full may have charged a refresh, which moves the next slot. */
static inline void rh_quiet_start(CpuState* c, RhQuiet* q) {
  if (RH_UNLIKELY(c->master >= q->until) && q->horizon) rh_quiet_limit(c, q);
  c->insn_master = c->master;
}

/* The cartridge the accesses tell their address (cached per machine). */
static inline Cart* rh_cart(void) {
  if (RH_UNLIKELY(g_bus_hot.snes != g_snes || (g_snes && !g_bus_hot.cart))) {
    g_bus_hot.snes = g_snes;
    g_bus_hot.cart = g_snes ? exec_link_cart() : NULL;
  }
  return g_bus_hot.cart;
}

/* ---- guest frame ---- */

/* The function's flag from the check against the loaded image: the first
 * call resolves it by name (every function starts on the unresolved flag,
 * which reads 0), later calls cost one load and one predictable test. */
static inline int rh_native_allowed(uint8_t** flag, const char* name) {
  uint8_t* p = __atomic_load_n(flag, __ATOMIC_RELAXED);
  if (RH_LIKELY(*p)) return 1;
  if (p == &g_recomp_flag_unresolved) {
    p = recomp_fn_flag(name);
    __atomic_store_n(flag, p, __ATOMIC_RELAXED);
  }
  return *p;
}

/* Prologue; returns 1 with the function's result in *result when the
 * routine must not run natively. */
static inline int rh_prologue(CpuState* c, RhFrame* f, const char* name, uint16_t entry,
                              int32_t* result, uint8_t** flag) {
  f->q.until = f->q.horizon = 0;
  recomp_current_func = name;
  recomp_stack_push(name);
  recomp_enter_hook(name);
  if (rh_deadline(c)) {
    recomp_stack_pop_yield();
    *result = recomp_yield(c, (uint32_t)c->pb << 16 | entry);
    return 1;
  }
  f->entry_s = c->s;
  f->entry_kind = c->entry_kind;
  if (host_return_take(&f->entry_s, &f->entry_kind)) c->entry_kind = f->entry_kind;
  /* The stack test is on the entry S (after a tail jump, the jumping
   * routine's), not on the current S: the routine's own pushes are guarded
   * instruction by instruction. A function whose bytes differ from the
   * loaded image hands over here as well. */
  if (c->flag_e || (f->entry_s >= 0x1FFB && f->entry_s <= 0x6004) || RH_UNLIKELY(!rh_native_allowed(flag, name))) {
    recomp_stack_pop_return();
    *result = tier_down(c, (uint32_t)c->pb << 16 | entry, entry, f->entry_s, f->entry_kind);
    return 1;
  }
  f->expected = RH_NO_RETURN;
  if (f->entry_kind == ENTRY_JSR || f->entry_kind == ENTRY_JSL) {
    uint16_t last = (uint16_t)(f->entry_s + f->entry_kind);
    uint8_t lo, hi, bank;
    if (RH_LIKELY(f->entry_s < last && last < 0x2000)) {
      /* Low work RAM: what the untimed peeks leave is the cartridge told
       * the last address. */
      lo = g_ram[(uint16_t)(f->entry_s + 1)];
      hi = g_ram[(uint16_t)(f->entry_s + 2)];
      bank = f->entry_kind == ENTRY_JSL ? g_ram[last] : c->pb;
      Cart* k = rh_cart();
      if (k) cart_note_access(k, 0, last);
    } else {
      uint8_t saved = c->open_bus;
      lo = bus_read8(c, 0, (uint16_t)(f->entry_s + 1));
      hi = bus_read8(c, 0, (uint16_t)(f->entry_s + 2));
      bank = f->entry_kind == ENTRY_JSL ? bus_read8(c, 0, (uint16_t)(f->entry_s + 3)) : c->pb;
      c->open_bus = saved;
    }
    f->expected = (uint32_t)bank << 16 | (uint16_t)((hi << 8 | lo) + 1);
  }
  if (g_recomp_stack.depth > 0) g_recomp_stack.entry_s[g_recomp_stack.depth - 1] = f->entry_s;
  return 0;
}

#define RH_PROLOGUE(c, f, name, entry)                                        \
  do {                                                                        \
    static uint8_t* rh_flag_ = &g_recomp_flag_unresolved;                     \
    int32_t rh_r_;                                                            \
    if (rh_prologue((c), (f), (name), (entry), &rh_r_, &rh_flag_)) return rh_r_; \
  } while (0)

/* Tail of the previous instruction boundary; returns 1 with the yield
 * result when the routine must stop before the instruction at pc. */
static inline int rh_boundary(CpuState* c, uint16_t pc, int32_t* result) {
  rh_watchdog();
  if (RH_UNLIKELY(cpu_insn_callback != NULL)) cpu_insn_callback(c);
  if (rh_deadline(c)) {
    recomp_stack_pop_yield();
    *result = recomp_yield(c, (uint32_t)c->pb << 16 | pc);
    return 1;
  }
  return 0;
}

#define RH_BOUNDARY(c, pc)                                    \
  do {                                                        \
    int32_t rh_r_;                                            \
    if (rh_boundary((c), (pc), &rh_r_)) return rh_r_;         \
  } while (0)

static inline void rh_insn_start(CpuState* c) { c->insn_master = c->master; }

/* Hands the rest of the routine to the interpreter at pc. */
#define RH_TIER_DOWN(c, f, pc)                                                          \
  do {                                                                                  \
    rh_quiet_sync((c), &(f)->q);                                                        \
    recomp_stack_pop_return();                                                          \
    return tier_down((c), (uint32_t)(c)->pb << 16 | (uint16_t)(pc), (uint16_t)(pc),    \
                     (f)->entry_s, (f)->entry_kind);                                   \
  } while (0)

/* A jump to an entry without a variant, already charged: the interpreter
 * continues the routine at the target as part of the same call, under this
 * function's entry S and kind; the frame is popped only afterwards. */
#define RH_TIER_DOWN_AT(c, f, target, site)                                             \
  do {                                                                                  \
    rh_quiet_sync((c), &(f)->q);                                                        \
    (c)->entry_kind = (f)->entry_kind;                                                  \
    int32_t rh_r_ = tier_down((c), (uint32_t)(c)->pb << 16 | (uint16_t)(target),       \
                              (uint16_t)(site), (f)->entry_s, (f)->entry_kind);         \
    recomp_stack_pop_return();                                                          \
    return rh_r_;                                                                       \
  } while (0)

/* Open bus, instruction hook, cycles and the fetch and internal time of the
 * instruction at pc. */
static inline void rh_insn(CpuState* c, uint16_t pc, unsigned len, uint8_t last_byte,
                           unsigned cycles, unsigned internal) {
  c->open_bus = last_byte;
  if (g_exec_hot.insn_hook_on) insn_hook(c, pc);
  c->cycles += cycles;
  uint32_t bank = (uint32_t)c->pb << 16, clocks = 6 * internal;
  if (RH_LIKELY(pc >= 0x8000 && pc <= 0x10000 - len)) {
    /* Every byte in the same ROM half of the bank: one speed. */
    clocks += len * rh_access_cycles(bank | pc);
  } else {
    for (unsigned i = 0; i < len; i++) clocks += rh_access_cycles(bank | (uint16_t)(pc + i));
  }
  rh_master_advance(c, clocks);
}

static RH_COLD void rh_insn_full(CpuState* c, uint16_t pc, unsigned len, uint8_t last_byte, unsigned cycles,
                                 unsigned internal) {
  rh_insn(c, pc, len, last_byte, cycles, internal);
}

/* rh_insn for an encoding inside $8000-$FFFF: without the hook and the
 * callback while the horizon promises they do nothing. */
static inline void rh_charge(CpuState* c, const RhQuiet* q, uint16_t pc, unsigned len, uint8_t last_byte,
                             unsigned cycles, unsigned internal) {
  if (RH_LIKELY(q->horizon)) {
    c->open_bus = last_byte;
    c->cycles += cycles;
    c->master += len * q->spd + 6 * internal;
  } else {
    rh_insn_full(c, pc, len, last_byte, cycles, internal);
  }
}

/* Static cycles of an opcode for the variant's M and X (native mode). */
static inline unsigned rh_cycles(uint8_t opcode, int m, int x) {
  return opcode_cycles(opcode, m, x, 0, 0, 0, 0);
}

static inline void rh_penalty(CpuState* c) {
  c->cycles += 1;
  rh_master_advance(c, 6);
}
static inline void rh_dp_penalty(CpuState* c) {
  if (c->d & 0xFF) rh_penalty(c);
}
static inline void rh_index_penalty(CpuState* c, uint32_t base24, uint32_t indexed24) {
  if (c->flag_x && ((base24 ^ indexed24) & 0xFFFF00u)) rh_penalty(c);
}
static inline void rh_branch_taken(CpuState* c) { rh_penalty(c); }

/* ---- guards ---- */

/* The widths the decode assumed after a call's return or a PLP: emulation
 * mode, or another M or X, and the rest of the routine must not run
 * natively. A width given as 2 is one the next instruction sets itself. */
static inline int rh_widths_differ(const CpuState* c, uint8_t m, uint8_t x) {
  return c->flag_e != 0 || (m < 2 && (c->flag_m != 0) != m) || (x < 2 && (c->flag_x != 0) != x);
}

static inline int rh_stack_unsafe(const CpuState* c) { return c->s >= 0x1FFB && c->s <= 0x6004; }

/* A byte in the hardware-register window ($2000-$5FFF of a bank without bit 6). */
static inline int rh_io24(uint32_t a24) {
  uint16_t a = (uint16_t)a24;
  return !(a24 & 0x400000u) && a >= 0x2000 && a <= 0x5FFF;
}
/* Absolute/long/pointer operand of width 1 or 2 (second byte carried). */
static inline int rh_unsafe24(uint32_t a24, unsigned width) {
  return rh_io24(a24) || (width == 2 && rh_io24((a24 + 1) & 0xFFFFFFu));
}
/* Direct-page operand at effective address ea (bank 0) of width 1 or 2. */
static inline int rh_dp_unsafe(uint16_t ea, unsigned width) {
  if (rh_io24(ea)) return 1;
  if (width == 2) return ea == 0xFFFF || rh_io24((uint16_t)(ea + 1));
  return 0;
}

/* ---- data accesses ---- */

/* The title's work-RAM store hooks. A program whose title observes no store
 * (it links the no-op hooks) builds its generated code with
 * QUILLON_WRAM_HOOKS_NONE: an opaque call after every store makes the
 * compiler write back and reload every register a fast run keeps. */
#ifdef QUILLON_WRAM_HOOKS_NONE
#define RH_WRAM_HOOK8(off, old, v) ((void)(off), (void)(old), (void)(v))
#define RH_WRAM_HOOK16(off, old, v) ((void)(off), (void)(old), (void)(v))
#else
#define RH_WRAM_HOOK8(off, old, v) game_hook_wram_write8((off), (old), (v))
#define RH_WRAM_HOOK16(off, old, v) game_hook_wram_write16((off), (old), (v))
#endif

/* Work-RAM offset of a plain WRAM address, or -1. */
static inline int32_t rh_wram_offset(uint8_t bank, uint16_t addr) {
  if (bank == 0x7E) return addr;
  if (bank == 0x7F) return 0x10000 | addr;
  if (!(bank & 0x40) && addr < 0x2000) return addr;
  return -1;
}

static inline uint8_t rh_read8(CpuState* c, uint32_t a24) {
  uint8_t bank = (uint8_t)(a24 >> 16);
  uint16_t addr = (uint16_t)a24;
  int32_t off = rh_wram_offset(bank, addr);
  if (RH_UNLIKELY(off < 0 || g_bus_hot.pacelog)) return bus_read8_timed(c, bank, addr);
  rh_master_advance(c, 8);
  Cart* k = rh_cart();
  if (k) cart_note_access(k, bank, addr);
  uint8_t v = g_ram[off];
  c->open_bus = v;
  return v;
}

static inline void rh_write8(CpuState* c, uint32_t a24, uint8_t v) {
  uint8_t bank = (uint8_t)(a24 >> 16);
  uint16_t addr = (uint16_t)a24;
  int32_t off = rh_wram_offset(bank, addr);
  if (RH_UNLIKELY(off < 0 || g_bus_hot.pacelog || g_bus_hot.write_slow)) {
    bus_write8_timed(c, bank, addr, v);
    return;
  }
  rh_master_advance(c, 8);
  Cart* k = rh_cart();
  if (k) cart_note_access(k, bank, addr);
  uint8_t old = g_ram[off];
  g_ram[off] = v;
  c->open_bus = v;
  RH_WRAM_HOOK8((uint32_t)off, old, v);
}

/* 16-bit read of an absolute, long or pointer operand: at offset $FFFF the
 * second byte comes from the next bank, as the interpreter reads it. */
static inline uint16_t rh_read16(CpuState* c, uint32_t a24) {
  uint8_t bank = (uint8_t)(a24 >> 16);
  uint16_t addr = (uint16_t)a24;
  if (RH_UNLIKELY(addr == 0xFFFF)) {
    uint8_t lo = rh_read8(c, a24);
    uint8_t hi = rh_read8(c, (a24 + 1) & 0xFFFFFFu);
    return (uint16_t)(lo | hi << 8);
  }
  int32_t off = rh_wram_offset(bank, addr);
  if (RH_UNLIKELY(off < 0 || addr == 0x1FFF || g_bus_hot.pacelog))
    return bus_read16_timed(c, bank, addr);
  rh_master_advance(c, 16);
  Cart* k = rh_cart();
  if (k) cart_note_access(k, bank, addr);
  uint16_t v = (uint16_t)(g_ram[off] | g_ram[off + 1] << 8);
  c->open_bus = (uint8_t)(v >> 8);
  return v;
}

static inline void rh_write16(CpuState* c, uint32_t a24, uint16_t v) {
  uint8_t bank = (uint8_t)(a24 >> 16);
  uint16_t addr = (uint16_t)a24;
  if (RH_UNLIKELY(addr == 0xFFFF)) {
    rh_write8(c, a24, (uint8_t)v);
    rh_write8(c, (a24 + 1) & 0xFFFFFFu, (uint8_t)(v >> 8));
    return;
  }
  int32_t off = rh_wram_offset(bank, addr);
  if (RH_UNLIKELY(off < 0 || addr == 0x1FFF || g_bus_hot.pacelog || g_bus_hot.write_slow)) {
    bus_write16_timed(c, bank, addr, v);
    return;
  }
  rh_master_advance(c, 16);
  Cart* k = rh_cart();
  if (k) cart_note_access(k, bank, addr);
  uint16_t old = (uint16_t)(g_ram[off] | g_ram[off + 1] << 8);
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
  c->open_bus = (uint8_t)(v >> 8);
  RH_WRAM_HOOK16((uint32_t)off, old, v);
}

/* 16-bit direct-page or stack-relative access: wraps within bank 0. */
static inline uint16_t rh_read16_d(CpuState* c, uint16_t ea) {
  if (ea == 0xFFFF) return bus_read16_timed(c, 0, ea);
  return rh_read16(c, ea);
}
static inline void rh_write16_d(CpuState* c, uint16_t ea, uint16_t v) {
  if (ea == 0xFFFF) {
    bus_write16_timed(c, 0, ea, v);
    return;
  }
  rh_write16(c, ea, v);
}

/* Pushes and pulls: data accesses in bank 0 at S. */
static inline void rh_push8(CpuState* c, uint8_t v) {
  rh_write8(c, c->s, v);
  c->s--;
}
static inline void rh_push16(CpuState* c, uint16_t v) {
  rh_push8(c, (uint8_t)(v >> 8));
  rh_push8(c, (uint8_t)v);
}
static inline uint8_t rh_pull8(CpuState* c) {
  c->s++;
  return rh_read8(c, c->s);
}
static inline uint16_t rh_pull16(CpuState* c) {
  uint8_t lo = rh_pull8(c);
  uint8_t hi = rh_pull8(c);
  return (uint16_t)(lo | hi << 8);
}

/* MVN (step +1) / MVP (step -1): moves one byte src:X -> dst:Y; returns 1
 * while the instruction must run again. */
static inline int rh_block_move(CpuState* c, uint8_t dst_bank, uint8_t src_bank, int step) {
  c->db = dst_bank;
  uint8_t v = rh_read8(c, (uint32_t)src_bank << 16 | c->x);
  rh_write8(c, (uint32_t)dst_bank << 16 | c->y, v);
  c->a--;
  c->x = (uint16_t)(c->x + step);
  c->y = (uint16_t)(c->y + step);
  if (c->flag_x) {
    c->x &= 0xFF;
    c->y &= 0xFF;
  }
  return c->a != 0xFFFF;
}
/* A block move whose next byte would touch the register window. */
static inline int rh_block_move_unsafe(const CpuState* c, uint8_t dst_bank, uint8_t src_bank) {
  return rh_io24((uint32_t)src_bank << 16 | c->x) || rh_io24((uint32_t)dst_bank << 16 | c->y);
}

/* ---- fast runs ----
 *
 * A fast run (fast form) is a straight-line run of instructions of a bank
 * below $80 (whose code bytes cost 8 clocks each whatever MEMSEL says)
 * between two labels, without a call, return or tail jump. The generator
 * emits it twice: as the per-instruction code above, and on a copy of the
 * register record held in a local (rh_run_begin decides which one runs).
 * The copy is written back (rh_run_wb) before anything that can observe it:
 * at the run's end or a taken branch out of it, before a tier-down and
 * before a bus access outside work RAM (the timed accessors then run on the
 * live record). Inside the run no boundary calls out: the run starts only
 * while its largest cost ends below the quiet horizon (no hook, callback,
 * access observer, log or watchdog to call and no deadline to fire), and the
 * one thing a boundary can still do there, the refresh catch-up of the
 * default mode, is done in place (RH_RUN_BOUNDARY).
 *
 * The run's static cycles and clocks (fetches and internal cycles) are
 * charged once, when it starts (rh_run_open); the dynamic ones (work-RAM
 * data, direct-page low byte, index page crossing, taken branch) where they
 * arise. The copy is thus ahead by what the rest of the run will charge:
 * RhRun keeps, for the point the run has reached, the cycles (dc) and clocks
 * (dm) still to come and those from the current instruction's start (di),
 * which the write-back takes off. The cartridge's last-access address is
 * kept there too and told once at the write-back. The title's work-RAM
 * store hooks see only their arguments and are called in place. */

#define RH_NO_NOTE 0xFFFFFFFFu

typedef struct RhRun {
  uint64_t dm;   /* clocks charged ahead of the point reached */
  uint64_t di;   /* the same from the start of the current instruction */
  uint64_t due;  /* the next refresh slot */
  uint32_t dc;   /* cycles charged ahead */
  uint32_t note; /* the last work-RAM access (bank << 16 | address) or RH_NO_NOTE */
} RhRun;

/* 1 when the run whose largest cost (clocks, refreshes included) is most
 * may run on the copy; the run's first boundary has been passed. */
RH_INLINE int rh_run_begin(const CpuState* c, RhQuiet* q, uint32_t most) {
  if (RH_UNLIKELY(c->master >= q->until) && q->horizon) rh_quiet_limit(c, q);
  return q->until != 0 && c->master + most < q->horizon && !g_bus_hot.pacelog && !g_bus_hot.write_slow;
}

/* The run's copy of the live record, field by field at the widths they are
 * stored at: a wide load over fields just stored one by one (the flags,
 * the registers) waits for those stores to reach the cache instead of
 * taking their values. The reads are volatile so that they are not merged
 * back into wide ones; the WRAM pointer is never stored in a field. */
RH_INLINE void rh_run_copy(CpuState* r, const CpuState* c) {
  const volatile CpuState* v = c;
  r->a = v->a;
  r->x = v->x;
  r->y = v->y;
  r->s = v->s;
  r->d = v->d;
  r->db = v->db;
  r->pb = v->pb;
  r->entry_kind = v->entry_kind;
  r->p = v->p;
  r->flag_m = v->flag_m;
  r->flag_x = v->flag_x;
  r->flag_e = v->flag_e;
  r->flag_n = v->flag_n;
  r->flag_v = v->flag_v;
  r->flag_z = v->flag_z;
  r->flag_c = v->flag_c;
  r->flag_i = v->flag_i;
  r->flag_d = v->flag_d;
  r->open_bus = v->open_bus;
  r->wram = c->wram;
  r->cycles = v->cycles;
  r->master = v->master;
  r->insn_master = v->insn_master;
}

/* The run's static charge, once. */
RH_INLINE RhRun rh_run_open(CpuState* r, const RhQuiet* q, uint32_t cycles, uint64_t clocks) {
  r->cycles += cycles;
  r->master += clocks;
  RhRun k = {clocks, clocks, q->due, cycles, RH_NO_NOTE};
  return k;
}

/* Instruction start, with cycles and clocks charged ahead from here on. */
RH_INLINE void rh_run_start(CpuState* r, RhRun* k, uint32_t cycles, uint64_t clocks) {
  r->insn_master = r->master;
  k->dc = cycles;
  k->dm = k->di = clocks;
}

/* The instruction's own charge (made at the run's start): the open bus
 * byte, and what is still ahead after it. */
RH_INLINE void rh_run_charge(CpuState* r, RhRun* k, uint8_t last_byte, uint32_t cycles, uint64_t clocks) {
  r->open_bus = last_byte;
  k->dc = cycles;
  k->dm = clocks;
}

/* The refresh catch-up of a boundary at master clock m, at or past the
 * slot due (the default mode of dram_refresh_catch_up, which rh_run_begin
 * made sure of); returns the clock after it. */
static RH_COLD uint64_t rh_run_refresh(uint64_t m) {
  uint64_t n = m + g_bus_hot.refresh_accumulated - g_bus_hot.refresh_last_seen;
  if (n > 5588307u) {
    g_bus_hot.refresh_accumulated = 0;
  } else {
    g_bus_hot.refresh_accumulated = n % 1364;
    m += (n / 1364) * 40;
  }
  g_bus_hot.refresh_last_seen = m;
  return m;
}

/* The boundary inside a run before an instruction with ahead clocks still
 * to be charged from its start. */
#define RH_RUN_BOUNDARY(r, k, ahead)                                             \
  do {                                                                           \
    if (RH_UNLIKELY((r)->master >= (k).due + (ahead))) {                         \
      (r)->master = rh_run_refresh((r)->master - (ahead)) + (ahead);             \
      (k).due = g_bus_hot.refresh_last_seen + 1364 - g_bus_hot.refresh_accumulated; \
    }                                                                            \
  } while (0)

/* Writes the copy back into the live record as it stands at the point
 * reached, and tells the cartridge the run's last work-RAM access. pb,
 * entry_kind, E and the WRAM pointer never change in a run. */
RH_INLINE void rh_run_put(CpuState* cpu, const CpuState* r, RhRun* k) {
  cpu->a = r->a;
  cpu->x = r->x;
  cpu->y = r->y;
  cpu->s = r->s;
  cpu->d = r->d;
  cpu->db = r->db;
  cpu->p = r->p;
  cpu->flag_m = r->flag_m;
  cpu->flag_x = r->flag_x;
  cpu->flag_n = r->flag_n;
  cpu->flag_v = r->flag_v;
  cpu->flag_z = r->flag_z;
  cpu->flag_c = r->flag_c;
  cpu->flag_i = r->flag_i;
  cpu->flag_d = r->flag_d;
  cpu->open_bus = r->open_bus;
  cpu->cycles = r->cycles - k->dc;
  cpu->master = r->master - k->dm;
  cpu->insn_master = r->insn_master - k->di;
  if (k->note != RH_NO_NOTE) {
    Cart* cart = rh_cart();
    if (cart) cart_note_access(cart, (uint8_t)(k->note >> 16), (uint16_t)k->note);
    k->note = RH_NO_NOTE;
  }
}
/* The same out of line, for the ways out that are rare. */
static RH_COLD void rh_run_wb(CpuState* cpu, const CpuState* r, RhRun* k) { rh_run_put(cpu, r, k); }

/* The end of a run (and a taken branch out of it): the copy is written back
 * and the quiet run goes on from the refresh slot the run reached. */
#define RH_RUN_END(cpu, r, f, k)                                                \
  do {                                                                          \
    rh_run_put((cpu), (r), &(k));                                               \
    (f)->q.due = (k).due;                                                       \
    (f)->q.until = (k).due < (f)->q.horizon ? (k).due : (f)->q.horizon;         \
  } while (0)

/* A way out of a run to the first instruction of another (or the same)
 * run: where the live path would write the copy back, skip the boundary
 * there (neither the refresh slot nor the horizon reached) and start that
 * run (most, its largest cost, ending below the horizon), the copy goes on
 * as that path leaves it: what the first run charged ahead taken off, the
 * next run's static charge made, the quiet run's slot moved as RH_RUN_END
 * moves it. The cartridge's note waits for the write-back that ends the
 * last run (only the last address counts). 0: the caller writes back. */
RH_INLINE int rh_run_chain(CpuState* r, RhQuiet* q, RhRun* k, uint32_t most, uint32_t cycles, uint64_t clocks) {
  const uint64_t m = r->master - k->dm;
  const uint64_t until = k->due < q->horizon ? k->due : q->horizon;
  if (m >= until || m + most >= q->horizon || g_bus_hot.pacelog || g_bus_hot.write_slow) return 0;
  q->due = k->due;
  q->until = until;
  r->cycles = r->cycles - k->dc + cycles;
  r->insn_master -= k->di;
  r->master = m + clocks;
  k->dc = cycles;
  k->dm = k->di = clocks;
  return 1;
}

/* A guard's tier-down inside a run. */
#define RH_RUN_TIER_DOWN(cpu, r, f, k, pc) \
  do {                                     \
    rh_run_wb((cpu), (r), &(k));           \
    RH_TIER_DOWN((cpu), (f), (pc));        \
  } while (0)

RH_INLINE void rh_run_penalty(CpuState* r) {
  r->cycles += 1;
  r->master += 6;
}
RH_INLINE void rh_run_dp_penalty(CpuState* r) {
  if (r->d & 0xFF) rh_run_penalty(r);
}
/* fixed: the function's widths are fixed (X is 8-bit, no run-time test). */
RH_INLINE void rh_run_index_penalty(CpuState* r, uint32_t base24, uint32_t indexed24, int fixed) {
  if ((fixed || r->flag_x) && ((base24 ^ indexed24) & 0xFFFF00u)) rh_run_penalty(r);
}

/* After a timed access on the written-back record: what the copy takes
 * back (the clock, still ahead by what the run charged at its start, and
 * the open bus). */
RH_INLINE void rh_run_back(CpuState* r, const CpuState* cpu, const RhRun* k) {
  r->master = cpu->master + k->dm;
  r->open_bus = cpu->open_bus;
}

/* Everything but a plain work-RAM access and a read that maps straight to
 * ROM runs through the timed accessors on the written-back record; only the
 * clock and the open bus come back. A ROM read is what the timed read would
 * be there: its access time, the byte, the open bus and the cartridge told
 * the address (kept in the note as for work RAM). */
static RH_COLD uint8_t rh_run_cold_read8(CpuState* cpu, CpuState* r, RhRun* k, uint8_t bank, uint16_t addr) {
  uint8_t v;
  if (bus_rom_read_fast(cpu, bank, addr, &v)) {
    r->master += rh_access_cycles((uint32_t)bank << 16 | addr);
    k->note = (uint32_t)bank << 16 | addr;
    r->open_bus = v;
    return v;
  }
  rh_run_wb(cpu, r, k);
  v = bus_read8_timed(cpu, bank, addr);
  rh_run_back(r, cpu, k);
  return v;
}
static RH_COLD uint16_t rh_run_cold_read16(CpuState* cpu, CpuState* r, RhRun* k, uint8_t bank, uint16_t addr) {
  uint8_t lo, hi;
  /* Two bytes of one ROM half of a bank (the timed read takes them at
   * consecutive ROM offsets). */
  if (addr >= 0x8000 && addr != 0xFFFF && bus_rom_read_fast(cpu, bank, addr, &lo) &&
      bus_rom_read_fast(cpu, bank, (uint16_t)(addr + 1), &hi)) {
    uint32_t a24 = (uint32_t)bank << 16 | addr;
    r->master += rh_access_cycles(a24) + rh_access_cycles(a24 + 1);
    k->note = a24;
    r->open_bus = hi;
    return (uint16_t)(lo | hi << 8);
  }
  rh_run_wb(cpu, r, k);
  uint16_t v = bus_read16_timed(cpu, bank, addr);
  rh_run_back(r, cpu, k);
  return v;
}
static RH_COLD void rh_run_cold_write8(CpuState* cpu, CpuState* r, RhRun* k, uint8_t bank, uint16_t addr,
                                       uint8_t v) {
  rh_run_wb(cpu, r, k);
  bus_write8_timed(cpu, bank, addr, v);
  rh_run_back(r, cpu, k);
}
static RH_COLD void rh_run_cold_write16(CpuState* cpu, CpuState* r, RhRun* k, uint8_t bank, uint16_t addr,
                                        uint16_t v) {
  rh_run_wb(cpu, r, k);
  bus_write16_timed(cpu, bank, addr, v);
  rh_run_back(r, cpu, k);
}

RH_INLINE uint8_t rh_run_read8(CpuState* cpu, CpuState* r, RhRun* k, uint32_t a24) {
  uint8_t bank = (uint8_t)(a24 >> 16);
  uint16_t addr = (uint16_t)a24;
  int32_t off = rh_wram_offset(bank, addr);
  if (RH_UNLIKELY(off < 0)) return rh_run_cold_read8(cpu, r, k, bank, addr);
  r->master += 8;
  k->note = a24 & 0xFFFFFFu;
  uint8_t v = g_ram[off];
  r->open_bus = v;
  return v;
}

RH_INLINE void rh_run_write8(CpuState* cpu, CpuState* r, RhRun* k, uint32_t a24, uint8_t v) {
  uint8_t bank = (uint8_t)(a24 >> 16);
  uint16_t addr = (uint16_t)a24;
  int32_t off = rh_wram_offset(bank, addr);
  if (RH_UNLIKELY(off < 0)) {
    rh_run_cold_write8(cpu, r, k, bank, addr, v);
    return;
  }
  r->master += 8;
  k->note = a24 & 0xFFFFFFu;
  uint8_t old = g_ram[off];
  g_ram[off] = v;
  r->open_bus = v;
  RH_WRAM_HOOK8((uint32_t)off, old, v);
}

RH_INLINE uint16_t rh_run_read16(CpuState* cpu, CpuState* r, RhRun* k, uint32_t a24) {
  uint8_t bank = (uint8_t)(a24 >> 16);
  uint16_t addr = (uint16_t)a24;
  if (RH_UNLIKELY(addr == 0xFFFF)) {
    uint8_t lo = rh_run_read8(cpu, r, k, a24);
    uint8_t hi = rh_run_read8(cpu, r, k, (a24 + 1) & 0xFFFFFFu);
    return (uint16_t)(lo | hi << 8);
  }
  int32_t off = rh_wram_offset(bank, addr);
  if (RH_UNLIKELY(off < 0 || addr == 0x1FFF)) return rh_run_cold_read16(cpu, r, k, bank, addr);
  r->master += 16;
  k->note = a24 & 0xFFFFFFu;
  uint16_t v = (uint16_t)(g_ram[off] | g_ram[off + 1] << 8);
  r->open_bus = (uint8_t)(v >> 8);
  return v;
}

RH_INLINE void rh_run_write16(CpuState* cpu, CpuState* r, RhRun* k, uint32_t a24, uint16_t v) {
  uint8_t bank = (uint8_t)(a24 >> 16);
  uint16_t addr = (uint16_t)a24;
  if (RH_UNLIKELY(addr == 0xFFFF)) {
    rh_run_write8(cpu, r, k, a24, (uint8_t)v);
    rh_run_write8(cpu, r, k, (a24 + 1) & 0xFFFFFFu, (uint8_t)(v >> 8));
    return;
  }
  int32_t off = rh_wram_offset(bank, addr);
  if (RH_UNLIKELY(off < 0 || addr == 0x1FFF)) {
    rh_run_cold_write16(cpu, r, k, bank, addr, v);
    return;
  }
  r->master += 16;
  k->note = a24 & 0xFFFFFFu;
  uint16_t old = (uint16_t)(g_ram[off] | g_ram[off + 1] << 8);
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
  r->open_bus = (uint8_t)(v >> 8);
  RH_WRAM_HOOK16((uint32_t)off, old, v);
}

/* Direct page and stack relative: wraps within bank 0. */
RH_INLINE uint16_t rh_run_read16_d(CpuState* cpu, CpuState* r, RhRun* k, uint16_t ea) {
  if (RH_UNLIKELY(ea == 0xFFFF)) return rh_run_cold_read16(cpu, r, k, 0, ea);
  return rh_run_read16(cpu, r, k, ea);
}
RH_INLINE void rh_run_write16_d(CpuState* cpu, CpuState* r, RhRun* k, uint16_t ea, uint16_t v) {
  if (RH_UNLIKELY(ea == 0xFFFF)) {
    rh_run_cold_write16(cpu, r, k, 0, ea, v);
    return;
  }
  rh_run_write16(cpu, r, k, ea, v);
}

RH_INLINE void rh_run_push8(CpuState* cpu, CpuState* r, RhRun* k, uint8_t v) {
  rh_run_write8(cpu, r, k, r->s, v);
  r->s--;
}
RH_INLINE void rh_run_push16(CpuState* cpu, CpuState* r, RhRun* k, uint16_t v) {
  rh_run_push8(cpu, r, k, (uint8_t)(v >> 8));
  rh_run_push8(cpu, r, k, (uint8_t)v);
}
RH_INLINE uint8_t rh_run_pull8(CpuState* cpu, CpuState* r, RhRun* k) {
  r->s++;
  return rh_run_read8(cpu, r, k, r->s);
}
RH_INLINE uint16_t rh_run_pull16(CpuState* cpu, CpuState* r, RhRun* k) {
  uint8_t lo = rh_run_pull8(cpu, r, k);
  uint8_t hi = rh_run_pull8(cpu, r, k);
  return (uint16_t)(lo | hi << 8);
}

/* ---- calls ---- */

static inline RecompFn rh_variant(const CpuState* c, RecompFn const variants[4]) {
  return variants[(c->flag_m & 1) * 2 + (c->flag_x & 1)];
}

/* JSR abs at site: pushes site + 2, enters fn (or the interpreter). */
static inline int32_t rh_jsr(CpuState* c, uint16_t site, uint16_t target, RecompFn fn) {
  uint16_t ret = (uint16_t)(site + 2);
  rh_push8(c, (uint8_t)(ret >> 8));
  rh_push8(c, (uint8_t)ret);
  c->entry_kind = ENTRY_JSR;
  if (fn) return fn(c);
  return interp_call(c, (uint32_t)c->pb << 16 | target, site, 2, 0);
}

/* JSR; a non-zero result unwinds this frame too. */
#define RH_JSR(c, site, target, fn)                               \
  do {                                                            \
    int32_t rh_r_ = rh_jsr((c), (site), (target), (fn));          \
    if (rh_r_) {                                                  \
      recomp_stack_pop_return();                                  \
      return rh_r_ - 1;                                           \
    }                                                             \
  } while (0)

/* JSL long at site: pushes pb and site + 3, enters fn in the target bank;
 * pb comes back on a normal return, and on a non-local one unless a yield
 * is unwinding (the resume point keeps the callee's bank). */
static inline int32_t rh_jsl(CpuState* c, uint16_t site, uint32_t target24, RecompFn fn) {
  uint16_t ret = (uint16_t)(site + 3);
  uint8_t saved = c->pb;
  rh_push8(c, c->pb);
  rh_push8(c, (uint8_t)(ret >> 8));
  rh_push8(c, (uint8_t)ret);
  c->entry_kind = ENTRY_JSL;
  c->pb = (uint8_t)(target24 >> 16);
  int32_t r = fn ? fn(c) : interp_call(c, target24 & 0xFFFFFFu, site, 3, 0);
  if (r == 0 || !yield_pending()) c->pb = saved;
  return r;
}

#define RH_JSL(c, site, target24, fn)                             \
  do {                                                            \
    int32_t rh_r_ = rh_jsl((c), (site), (target24), (fn));        \
    if (rh_r_) {                                                  \
      recomp_stack_pop_return();                                  \
      return rh_r_ - 1;                                           \
    }                                                             \
  } while (0)

/* Tail jump (JMP to another entry): hands this routine's entry S and kind
 * to fn and returns its result unchanged. */
static inline int32_t rh_tail(CpuState* c, RhFrame* f, RecompFn fn) {
  rh_quiet_sync(c, &f->q);
  c->entry_kind = f->entry_kind;
  host_return_set(f->entry_s, f->entry_kind);
  int32_t r = fn(c);
  recomp_stack_pop_return();
  return r;
}
#define RH_TAIL(c, f, fn) return rh_tail((c), (f), (fn))

/* RTS (size 2) / RTL (size 3) at site: pulls the return address and
 * decides where control goes; the result is the function's result. */
static inline int32_t rh_return(CpuState* c, RhFrame* f, uint16_t site, uint8_t size) {
  rh_quiet_sync(c, &f->q);
  uint16_t s0 = c->s;
  uint8_t lo = rh_pull8(c);
  uint8_t hi = rh_pull8(c);
  uint8_t bank = size == 3 ? rh_pull8(c) : c->pb;
  uint32_t target = (uint32_t)bank << 16 | (uint16_t)((hi << 8 | lo) + 1);
  uint16_t fallback_s = (uint16_t)(f->entry_s + size);
  int16_t above = (int16_t)(uint16_t)(s0 - f->entry_s);
  if (f->entry_kind == size && s0 == f->entry_s) {
    if (target == f->expected) {
      recomp_stack_pop_return();
      return 0;
    }
    if (!dispatch_has_native(c, target)) {
      recomp_stack_pop_return();
      return interp_indirect_dispatch(c, target, site);
    }
  }
  if (s0 == f->entry_s) {
    recomp_stack_pop_return();
    return dispatch_call(c, target, fallback_s, site);
  }
  int32_t n = recomp_stack_find_ancestor(s0);
  if (n >= 0) {
    recomp_stack_pop_return();
    return n;
  }
  if (f->entry_kind == size && target == f->expected && above > 0) {
    recomp_stack_pop_return();
    return 0;
  }
  if (bounce_yield_due(s0, c->s)) {
    recomp_stack_pop_yield();
    return recomp_yield(c, target);
  }
  if (above > 0) {
    if (bounce_owner_level()) {
      recomp_stack_pop_return();
      return interp_indirect_dispatch(c, target, site);
    }
    recomp_stack_pop_return();
    return dispatch_call(c, target, fallback_s, site);
  }
  if (bounce_owner_level() || (int16_t)(uint16_t)(c->s - f->entry_s) > 0) {
    recomp_stack_pop_return();
    return interp_indirect_dispatch(c, target, site);
  }
  if (dispatch_has_native(c, target)) {
    recomp_stack_pop_return();
    return dispatch_call(c, target, fallback_s, site);
  }
  recomp_stack_pop_return();
  return interp_indirect_goto(c, target, site, fallback_s);
}
#define RH_RTS(c, f, site) return rh_return((c), (f), (site), 2)
#define RH_RTL(c, f, site) return rh_return((c), (f), (site), 3)

/* ---- void alias stub bank_BB_AAAA ---- */

/* The alias runs the entry's variant for flag_m * 2 + flag_x, or the
 * interpreter when that variant is missing, and returns 0 like a recompiled
 * function's normal return (RecompAliasFn); any other result cannot be
 * passed on and ends the program. Nothing in the program calls the
 * aliases. */
static inline int32_t rh_alias(CpuState* c, const char* base_name, uint32_t entry24,
                               RecompFn const variants[4]) {
  RecompFn fn = rh_variant(c, variants);
  int32_t r = fn ? fn(c) : interp_alias_fallback(c, entry24);
  if (r != 0) {
    fprintf(stderr, "[recomp] non-local-return SKIP_%d leaked past void alias %s\n", r, base_name);
    fflush(stderr);
    abort();
  }
  return 0;
}

#ifdef __cplusplus
}
#endif

#endif
