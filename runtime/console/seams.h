/* What the machine calls of modules that are not part of it: the register
 * journal, run-ahead, the console services (port observers, overclock), the
 * mod runtime and the title layer's WRAM hook (the audio unit, the global
 * lock, the audio statistics and MSU-1 are the real ones of runtime/audio,
 * included here). Each is the function of its own module; the services of
 * the layers above the runtime are declared in console_services.h, the
 * title's hooks in runtime/exec/contract/game_hooks.h, and the tests link
 * fakes of tests/support/. */
#ifndef QUILLON_CONSOLE_SEAMS_H
#define QUILLON_CONSOLE_SEAMS_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/audio/apu.h"
#include "runtime/audio/audio_stats.h"
#include "runtime/audio/global_lock.h"
#include "runtime/audio/out/msu.h"
#include "runtime/console/apu_sync.h"
#include "runtime/console/console_cpu.h" /* the interpreter's calls */
#include "runtime/console/console_services.h"
#include "runtime/console/journal.h" /* the register-write journal */
#include "runtime/console/run_frame.h"
#include "runtime/console/services/services.h"
#include "runtime/console/speculative_run.h"
#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Ppu Ppu;


/* Audio unit: the APU object (runtime/audio/apu.h) and the port paths
 * (runtime/console/apu_sync.h) are real. */

/* Run-ahead (replay and time travel): console_services.h. */

/* MSU-1 at $2000-$2007: runtime/audio/out/msu.h. */

/* Port observers and the overclock: runtime/console/services/services.h. */

/* Mod runtime: console_services.h. */

/* Title layer: every byte and word stored into work RAM (offset, old, new):
 * runtime/exec/contract/game_hooks.h, through console_cpu.h. */

/* Frames completed since the last reset, the frame-thread mark and the
 * speculative run: run_frame.h, speculative_run.h. */

#ifdef __cplusplus
}
#endif

#endif
