/* The live 65816 register record shared by recompiled code, the interpreter
 * bridge and the machine, the signature and result codes of a recompiled
 * function, and every runtime entry point that recompiled code calls. */
#ifndef QUILLON_EXEC_CPU_STATE_H
#define QUILLON_EXEC_CPU_STATE_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Work RAM: 128 KiB. Offsets 0-$FFFF are bank $7E, $10000-$1FFFF bank $7F. */
#define WRAM_SIZE 0x20000u
extern uint8_t g_ram[WRAM_SIZE];

/* Field order and sizes form the 56-byte save image (natural alignment). */
typedef struct CpuState {
  uint16_t a; /* with flag_m = 1 the high byte is the hidden B accumulator */
  uint16_t x; /* high byte kept 0 while flag_x is 1 */
  uint16_t y;
  uint16_t s;
  uint16_t d;
  uint8_t db;
  uint8_t pb;
  uint8_t entry_kind; /* ENTRY_DISPATCH, ENTRY_JSR or ENTRY_JSL */
  uint8_t p;          /* N<<7 V<<6 M<<5 X<<4 D<<3 I<<2 Z<<1 C */
  uint8_t flag_m, flag_x, flag_e, flag_n, flag_v, flag_z, flag_c, flag_i, flag_d;
  uint8_t open_bus; /* last byte seen on the data bus */
  uint8_t* wram;    /* g_ram */
  uint64_t cycles;  /* CPU cycles executed */
  uint64_t master;  /* master clock (21,477,270 Hz), the machine's time base */
  uint64_t insn_master; /* master at the start of the current instruction */
} CpuState;

#define CPU_STATE_IMAGE_SIZE 56

#ifdef __cplusplus
#define QUILLON_STATIC_ASSERT static_assert
#else
#define QUILLON_STATIC_ASSERT _Static_assert
#endif
QUILLON_STATIC_ASSERT(sizeof(CpuState) == CPU_STATE_IMAGE_SIZE, "CpuState save image is 56 bytes");
QUILLON_STATIC_ASSERT(offsetof(CpuState, d) == 8, "CpuState.d");
QUILLON_STATIC_ASSERT(offsetof(CpuState, db) == 10, "CpuState.db");
QUILLON_STATIC_ASSERT(offsetof(CpuState, entry_kind) == 12, "CpuState.entry_kind");
QUILLON_STATIC_ASSERT(offsetof(CpuState, p) == 13, "CpuState.p");
QUILLON_STATIC_ASSERT(offsetof(CpuState, flag_m) == 14, "CpuState.flag_m");
QUILLON_STATIC_ASSERT(offsetof(CpuState, flag_d) == 22, "CpuState.flag_d");
QUILLON_STATIC_ASSERT(offsetof(CpuState, open_bus) == 23, "CpuState.open_bus");
QUILLON_STATIC_ASSERT(offsetof(CpuState, wram) == 24, "CpuState.wram");
QUILLON_STATIC_ASSERT(offsetof(CpuState, cycles) == 32, "CpuState.cycles");
QUILLON_STATIC_ASSERT(offsetof(CpuState, master) == 40, "CpuState.master");
QUILLON_STATIC_ASSERT(offsetof(CpuState, insn_master) == 48, "CpuState.insn_master");

/* The one live CPU. */
extern CpuState g_cpu;

/* Fills the record with its power-on values and the WRAM pointer. */
void cpu_state_init(CpuState* cpu, uint8_t* wram);

/* Result codes of a recompiled function: 0 normal return, 0 < n < RECOMP_YIELD
 * a non-local return (n more native frames unwind), RECOMP_YIELD and the values
 * just below it a yield (yield_pending tells the two apart). */
#define RECOMP_YIELD 0x40000000

/* Entry kinds; the value is also the return-address size of the frame. */
enum {
  ENTRY_DISPATCH = 0,
  ENTRY_JSR = 2,
  ENTRY_JSL = 3,
};

/* A recompiled function bank_<BB>_<AAAA>_M<m>X<x>. */
typedef int32_t (*RecompFn)(CpuState* cpu);
/* A void alias stub bank_<BB>_<AAAA>: always returns 0 (a non-zero result
 * of the routine aborts the program instead). */
typedef int32_t (*RecompAliasFn)(CpuState* cpu);

/* Hook slots, all initially empty. */
typedef void (*CpuInsnCallback)(CpuState* cpu);
typedef void (*CpuMasterCallback)(CpuState* cpu, uint32_t clocks);
typedef void (*PostMortemHook)(uint32_t flags, FILE* out);
extern CpuInsnCallback cpu_insn_callback;     /* every instruction boundary */
extern CpuMasterCallback cpu_master_callback; /* after every master advance */
extern PostMortemHook post_mortem_hook;       /* before the watched-write halt */

/* The routine most recently entered or returned to; "(none)" initially. */
extern const char* recomp_current_func;

/* ---- Runtime entry points called by recompiled code (plain functions).
 * pc24 = bank << 16 | address; callees mask addresses to 24 bits. ---- */

/* Shadow stack (recomp_stack.h has the rest). */
int32_t recomp_stack_push(const char* name);
void recomp_enter_hook(const char* name);
int host_return_take(uint16_t* entry_s, uint8_t* entry_kind);
void host_return_set(uint16_t entry_s, uint8_t entry_kind);
void recomp_stack_pop_return(void);
void recomp_stack_pop_yield(void);
int32_t recomp_stack_find_ancestor(uint16_t s0);

/* DRAM-refresh catch-up, watchdog, speculative budget; may jump out. */
void WatchdogCheck(void);
/* Calls cpu_insn_callback when set. */
void insn_boundary_hook(CpuState* cpu);
/* Reports the instruction about to run. */
void insn_hook(CpuState* cpu, uint16_t pc16);
/* Non-zero when the routine must stop before the next instruction. */
int deadline_reached(CpuState* cpu);
/* The master clock below which an instruction boundary of recompiled code
 * needs no calls: the boundary callback, insn_hook and master_advance's
 * callback do nothing and deadline_reached returns 0 without side effects.
 * 0 when that cannot be promised; UINT64_MAX when no deadline is near. */
uint64_t exec_quiet_horizon(void);
/* Records the resume point, clears any pending host return, arms
 * yield_pending; returns RECOMP_YIELD. */
int32_t recomp_yield(CpuState* cpu, uint32_t resume_pc24);
/* Non-zero while a yield is unwinding. */
int yield_pending(void);

/* Timing and bus (bus.h has the rest). */
uint32_t access_cycles(uint32_t address24);
void master_advance(CpuState* cpu, uint32_t clocks);
uint8_t bus_read8(CpuState* cpu, uint8_t bank, uint16_t address);
uint8_t bus_read8_timed(CpuState* cpu, uint8_t bank, uint16_t address);
uint16_t bus_read16_timed(CpuState* cpu, uint8_t bank, uint16_t address);
void bus_write8_timed(CpuState* cpu, uint8_t bank, uint16_t address, uint8_t value);
void bus_write16_timed(CpuState* cpu, uint8_t bank, uint16_t address, uint16_t value);

/* Interpreter floor. */
int32_t tier_down(CpuState* cpu, uint32_t pc24, uint16_t pc16, uint16_t entry_s, uint8_t entry_kind);
/* Runs a JSR/JSL target that has no native variant for the current M/X;
 * ret_size 2 or 3; extra is 0. */
int32_t interp_call(CpuState* cpu, uint32_t target24, uint32_t site, uint8_t ret_size, int32_t extra);
int32_t interp_indirect_dispatch(CpuState* cpu, uint32_t target24, uint32_t site);
int32_t interp_indirect_goto(CpuState* cpu, uint32_t target24, uint32_t site, uint16_t fallback_s);
int32_t interp_alias_fallback(CpuState* cpu, uint32_t entry24);

/* Computed targets (dispatch.h has the rest). */
int32_t dispatch_call(CpuState* cpu, uint32_t target24, uint16_t fallback_s, uint32_t site);
int dispatch_has_native(CpuState* cpu, uint32_t target24);

/* Bounce bookkeeping of the bridge. */
int bounce_owner_level(void);
int bounce_yield_due(uint16_t s_before, uint16_t s_after);

#ifdef __cplusplus
}
#endif

#endif
