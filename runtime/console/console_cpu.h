/* The machine's view of the live CPU: its master clock, open-bus byte and
 * registers (for the access probe), and the FastROM flag that the bus timing
 * reads. */
#ifndef QUILLON_CONSOLE_CPU_H
#define QUILLON_CONSOLE_CPU_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CpuState {
  uint16_t a, x, y, s, d;
  uint8_t db, pb, entry_kind, p;
  uint8_t flag_m, flag_x, flag_e, flag_n, flag_v, flag_z, flag_c, flag_i, flag_d;
  uint8_t open_bus;
  uint8_t* wram;
  uint64_t cycles;
  uint64_t master;
  uint64_t insn_master;
} CpuState;

extern CpuState g_cpu;
extern uint8_t g_fastrom;

static inline CpuState* console_cpu(void) { return &g_cpu; }
static inline void console_set_fastrom(uint8_t on) { g_fastrom = on; }
static inline uint8_t console_fastrom(void) { return g_fastrom; }

#ifdef __cplusplus
}
#endif

#endif
