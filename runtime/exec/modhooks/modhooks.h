/* What mods reach of guest code without touching recompiled code: hooks
 * that run host code before the instruction at a declared address (and may
 * redirect to a declared target), replacement 16-bit immediate operands at
 * declared cartridge offsets, and the composition of two mod providers
 * into one table. A hook that disturbs M, X, E, S or PB, or returns to an
 * undeclared place, is corrected and reported once. */
#ifndef QUILLON_EXEC_MODHOOKS_H
#define QUILLON_EXEC_MODHOOKS_H

#include <stdbool.h>
#include <stdint.h>

#include "mods/contract/mod_provider.h"
#include "runtime/exec/contract/cpu_state.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The hook: returns the 24-bit PC to continue at, 0 for the hooked
 * instruction. The two trailing values are the mod interface's and are
 * passed through unread. */
typedef uint32_t (*ModHookFn)(CpuState* cpu, uint32_t pc24, uintptr_t value0, uintptr_t value1);

#define MOD_HOOK_SITES 4

typedef struct ModHook {
  ModHookFn function;
  const char* name;
  uint32_t sites[MOD_HOOK_SITES]; /* 24-bit */
  uint32_t site_count;            /* at most 4 are read */
  const uint16_t* targets;        /* declared return targets (16-bit) */
  uint32_t target_count;
  uint32_t enable_index; /* this hook's byte in its program's enable array */
} ModHook;

/* ---- hooks ---- */
/* 1 when registered (or already); 0 for a null array or enable bytes, or
 * with 16 programs registered. */
int mod_hook_program_register(const ModHook* hooks, uint32_t count, uint8_t* enable);
/* Arms or disarms every hook listing pc24; 1 when some hook matched. */
int mod_hook_set_enabled(uint32_t pc24, int enabled);
void mod_hook_disarm_all(void);
int mod_hook_armed_at(uint32_t pc24);
uint32_t mod_hook_count(void);
const ModHook* mod_hook_at(uint32_t index);
/* The pre-opcode hook at every armed site. */
void mod_hook_dispatch(CpuState* cpu, uint32_t pc24);
/* Calls one hook and enforces its contract; the PC to continue at or 0. */
uint32_t mod_hook_invoke(CpuState* cpu, const ModHook* hook, uint32_t pc24, uintptr_t value0,
                         uintptr_t value1);

/* ---- operands ---- */
int mod_operand_declare(const uint32_t* rom_offsets, uint32_t count);
int mod_operand(uint32_t address24, uint16_t value);
void mod_operand_clear(uint32_t address24);
void mod_operand_clear_all(void);
int mod_operand_lookup(uint32_t address24, uint16_t* value);
/* The interpreter's operand override (the bank is not used). */
bool mod_operand_override(uint32_t address24, uint16_t* value, uint32_t bank);
uint32_t mod_operand_active_count(void);
uint32_t mod_operand_value(uint32_t address24, uint32_t stock);

/* ---- providers ---- */
/* B when A is null, A when B is null, else a table presenting both. */
const RecompLauncherCModProvider* mods_provider_compose(const RecompLauncherCModProvider* a,
                                                         const RecompLauncherCModProvider* b);

#ifdef __cplusplus
}
#endif

#endif
