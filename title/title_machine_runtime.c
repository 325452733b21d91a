/*
 * Adapts the console's globals to the title's machine record: small static functions read them
 * afresh on each call, and title_machine_use_runtime gathers these into one record, then gives the
 * bridge the title's wait loops.
 */
#include "title/title_machine_runtime.h"

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/bus.h"
#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/recomp_stack.h"
#include "title/title_machine.h"
#include "title/title_wait_loops.h"

static uint8_t* runtime_wram(void) { return g_snes ? g_snes->wram : 0; }

static uint16_t runtime_port1(void) { return g_snes ? g_snes->padButtons[0] : 0; }

static uint32_t runtime_last_pc(void) { return interp_insn_pc; }

static const char* runtime_function(void) {
  int32_t depth = g_recomp_stack.depth;
  /* Index depth - 1 must stay inside the name array, so an empty or overfull stack gives null. */
  if (depth <= 0 || depth > RECOMP_STACK_CAP) return 0;
  return g_recomp_stack.name[depth - 1];
}

static void runtime_filter_set(int32_t offset, TitleWramFilter filter) {
  wram_write_filter_set(offset, filter);
}

static int runtime_ppu(uint8_t* bgmode, uint8_t* tm) {
  /* The outputs stay untouched when the answer is 0. */
  if (!g_snes || !g_snes->ppu) return 0;
  *bgmode = g_snes->ppu->r.bgmode;
  *tm = g_snes->ppu->r.tm;
  return 1;
}

void title_machine_use_runtime(void) {
  TitleMachine m = {0};
  m.rom_ptr = guest_rom_ptr;
  m.idle_poll_add = interp_idle_poll_add;
  m.wram = runtime_wram;
  m.port1_buttons = runtime_port1;
  m.interp_last_pc = runtime_last_pc;
  m.current_function = runtime_function;
  m.wram_write_filter_set = runtime_filter_set;
  m.ppu_mode_regs = runtime_ppu;
  /* A local record is enough here because title_machine_set copies it. */
  title_machine_set(&m);
  interp_bridge_set_wait_loops(title_wait_loops());
}
