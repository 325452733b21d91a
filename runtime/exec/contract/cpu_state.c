#include "runtime/exec/contract/cpu_state.h"

#include <string.h>

#include "runtime/exec/contract/recomp_helpers.h"

uint8_t g_ram[WRAM_SIZE];
/* Cache-line aligned (the hot state of every instruction), so that no
 * build's layout splits its paired stores across lines. */
_Alignas(64) CpuState g_cpu;

CpuInsnCallback cpu_insn_callback;
CpuMasterCallback cpu_master_callback;
PostMortemHook post_mortem_hook;
_Alignas(64) ExecHot g_exec_hot = {.deadline_from = 0, .insn_hook_on = 1, .watchdog_slow = 0, .quiet_off = 0};

void cpu_state_init(CpuState* cpu, uint8_t* wram) {
  memset(cpu, 0, sizeof *cpu);
  cpu->s = 0x01FF;
  cpu->p = 0x34;
  cpu->flag_m = 1;
  cpu->flag_x = 1;
  cpu->flag_e = 1;
  cpu->flag_i = 1;
  cpu->wram = wram;
}

/* A trace point called once in every prologue; deliberately empty. */
void recomp_enter_hook(const char* name) { (void)name; }

void insn_boundary_hook(CpuState* cpu) {
  if (cpu_insn_callback) cpu_insn_callback(cpu);
}
