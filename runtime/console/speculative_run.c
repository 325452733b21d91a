/*
 * Takes a snapshot of the machine, lets the callback run until it returns or the watchdog jumps
 * out of it, and restores the machine on both paths. The savestate goes back first, and raw copies
 * of the Snes, Dma and PPU state and the captured record are then laid over it.
 */
#include "runtime/console/speculative_run.h"

#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/console/console_cpu.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/snes.h"

static jmp_buf g_speculative_jump;

int speculative_run(SpeculativeFn fn, void* argument, uint64_t budget) {
  Snes* s = g_snes;
  if (!fn || budget == 0 || !s || !s->ppu || !s->dma) return 0;
  if (!runtime_on_frame_thread() || speculative_run_active()) return 0;
  if (recomp_stack_depth() != 0 || interp_floor_active() || !interp_bridge_idle()) return 0;

  const uint64_t bound = savestate_size_bound();
  if (bound == UINT64_MAX) return 0;
  /* Zeroed: the snapshot reads its journal chunk's bytes before writing
   * them. */
  uint8_t* snapshot = (uint8_t*)calloc(1, bound);
  Ppu* ppu_copy = (Ppu*)malloc(sizeof(Ppu));
  RbrsRecord* record = (RbrsRecord*)malloc(sizeof(RbrsRecord));
  int result = 0;
  uint64_t size = 0;
  if (snapshot && ppu_copy && record) size = savestate_snapshot(snapshot, bound);
  if (size != 0) {
    memcpy(ppu_copy, s->ppu, sizeof(Ppu));
    rbrs_capture(record);
    const Snes snes_copy = *s;
    const Dma dma_copy = *s->dma;

    speculative_run_mark(true);
    /* An abandoned fn never reaches the assignment below, so value stays 0 on that path; volatile
       keeps it well defined across the jump. */
    volatile int value = 0;
    if (setjmp(g_speculative_jump) == 0) {
      watchdog_speculative_arm(&g_speculative_jump, budget);
      value = fn(argument);
    } else {
      /* Out of budget: the native frames it left are gone. */
      interp_bridge_recover();
    }
    watchdog_speculative_disarm();

    /* The savestate must come first: a later restore would overwrite the exact copies put back
       below. */
    const bool restored = savestate_snapshot_restore(snapshot, size);
    *s = snes_copy;
    *s->dma = dma_copy;
    ppu_copy_back(s->ppu, ppu_copy);
    rbrs_restore(record);
    speculative_run_mark(false);
    result = restored ? value : 0;
  }
  free(record);
  free(ppu_copy);
  free(snapshot);
  return result;
}
