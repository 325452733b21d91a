/* The interpreter's instruction bodies with the bridge's bus in place of the
 * InterpCpu's callbacks: the same code as interp_step_op over
 * bridge_cb_read8, bridge_cb_write8, bridge_cb_read16 and bridge_cb_write16,
 * without an indirect call per access. */
#include "runtime/exec/bridge/bridge_bus_inline.h"
#include "runtime/exec/bridge/bridge_internal.h"

static __attribute__((noinline)) uint8_t exec_read8(void* handle, uint32_t address) {
  return bridge_read_byte((CpuState*)handle, address, 1);
}
static __attribute__((noinline)) void exec_write8(void* handle, uint32_t address, uint8_t value) {
  bridge_write_byte((CpuState*)handle, address, value);
}
/* Instruction bytes from a direct ROM chunk inside an instruction, as
 * bridge_read_byte takes them, in place; the rest through exec_read8. */
static inline __attribute__((always_inline)) uint8_t exec_fetch8(void* handle, uint32_t address) {
  const uint16_t a = (uint16_t)address;
  const uint8_t bank = (uint8_t)(address >> 16);
  if (__builtin_expect(g_access_observer == NULL && a >= 0x8000, 1)) {
    const RomChunk* ch = &g_rom_chunks[(uint32_t)bank << 2 | ((a >> 13) & 3)];
    if (__builtin_expect(ch->direct && g_bridge_insn.mark, 1)) {
      charge_clocks(address, ch->clocks[g_fastrom & 1]);
      note_access(bank, a);
      const uint8_t v = ch->base[a & 0x1FFF];
      ((CpuState*)handle)->open_bus = v;
      return v;
    }
  }
  return exec_read8(handle, address);
}
#define INTERP_READ8(c, a) exec_read8((c)->handle, (a))
#define INTERP_FETCH8(c, a) exec_fetch8((c)->handle, (a))
#define INTERP_WRITE8(c, a, v) exec_write8((c)->handle, (a), (v))
#define INTERP_READ16(c, lo, hi, out) \
  (bridge_io_word((lo), (hi)) && interp_bus_read16((CpuState*)(c)->handle, (lo), (hi), (out)))
#define INTERP_WRITE16(c, lo, hi, v, hf) \
  (!(hf) && bridge_io_word((lo), (hi)) && interp_bus_write16((CpuState*)(c)->handle, (lo), (hi), (v), (hf)))
#define INTERP_EXEC_NAME bridge_exec_fetched
#include "runtime/exec/cpu/interp_exec.h"

int bridge_step_op(InterpCpu* ic, uint8_t op) {
  interp_step_begin(ic);
  return bridge_exec_fetched(ic, op);
}
