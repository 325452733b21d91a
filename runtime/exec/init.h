/* Start-up of the machine and the per-field side of the execution core:
 * attaching the title's GameOps, SnesInit, the field start, the watchdog
 * with its speculative-run budget, and the exit and crash reports of native
 * versus interpreted execution. */
#ifndef QUILLON_EXEC_INIT_H
#define QUILLON_EXEC_INIT_H

#include <setjmp.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <time.h>

#include "runtime/exec/contract/game_ops.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Snes Snes;

/* ---- watchdog (watchdog.c, part of quillon_exec) ---- */

/* A field may use this much processor time before the watchdog abandons it. */
#define WATCHDOG_LIMIT_SECONDS 5.0
/* clock() is read only on every this-many-th check. */
#define WATCHDOG_CHECK_STRIDE 10000

typedef struct WatchdogState {
  int armed;
  int fired;
  int32_t calls;
  clock_t start;
} WatchdogState;
extern WatchdogState g_watchdog;

/* The jump point the watchdog leaves a field through (longjmp value 1);
 * run_frame sets it around the title's run-one-frame and clears it after.
 * Without one a firing watchdog only disarms. */
void watchdog_set_jump(jmp_buf* jump);

/* Speculative-run budget: while active every check decrements it and, at
 * zero, jumps to `jump` with the value 1; nothing else in the check runs. */
typedef struct SpeculativeBudget {
  int active;
  uint64_t left;
  jmp_buf* jump;
} SpeculativeBudget;
extern SpeculativeBudget g_speculative_budget;
void watchdog_speculative_arm(jmp_buf* jump, uint64_t budget);
void watchdog_speculative_disarm(void);

/* Start of every field: watchdog clock and counters restarted and armed,
 * shadow stack, pending host return and floor nesting cleared. */
void recomp_frame_begin(void);
/* WatchdogCheck itself is declared in cpu_state.h. */

/* ---- GameOps and start-up (init.c, quillon_init) ---- */

/* Remembers ops, prints the execution-mode line, registers the exit report
 * once, clears the snapshot size hook, sets the coverage default and reads
 * the MSU-1 settings. */
void runtime_attach_ops(const GameOps* ops);
/* The attached id, or "unknown". */
const char* runtime_game_id(void);
/* Creates, loads and resets the machine; null when the image does not load.
 * A size of 0 sets up a machine without an image. */
Snes* SnesInit(const uint8_t* image, uint32_t size);
/* Puts the machine's SnesCpuRegs record in native mode. */
void snes_cpu_regs_set_native(void);
/* The beam's line and dot (0 without a machine). */
void beam_position_get(int32_t* line, int32_t* dot);
/* The atexit handler: frame-services line, audio-services line, then the
 * "quillon_execution" line, all on stderr. */
void exec_exit_report(void);
/* The crash report's "execution_share" member (one line with its leading
 * indentation and trailing ",\n"), cut to size; returns the length it
 * needed. Safe in a signal handler (no stdio). */
int exec_execution_share_format(char* out, size_t size);
/* Host pointer of a ROM address (forwards to the ROM-pointer lookup). */
uint8_t* runtime_rom_ptr(uint32_t address24);
/* Host pointer of the 24-bit pointer stored in work RAM at direct-page
 * offset dp_offset, plus index: work RAM for banks $7E/$7F and low-RAM
 * addresses, else the ROM pointer. */
uint8_t* runtime_resolve_far_ptr(uint16_t dp_offset, uint16_t index);

#ifdef __cplusplus
}
#endif

#endif
