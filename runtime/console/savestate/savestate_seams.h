/* What the save-state code and the save folders use of other modules: the
 * host log and the replay recorder (console_services.h), the output
 * resampler and the host PCM voices, the runtime bridge's frame counter and
 * machine epoch (run_frame.h), the APU clock synchronisation's touch
 * counters, frame anchors and frame-paced values, and the interpreter
 * bridge's save block. Each is the function of its own module; tests that
 * link the save states without some of them link the fakes of
 * tests/support/savestate_fakes.c. */
#ifndef QUILLON_CONSOLE_SAVESTATE_SEAMS_H
#define QUILLON_CONSOLE_SAVESTATE_SEAMS_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/audio/out/audio_out.h"  /* the output resampler */
#include "runtime/audio/out/pcm_voice.h"  /* the host PCM voices */
#include "runtime/console/apu_sync.h"
#include "runtime/console/console_cpu.h" /* the interpreter bridge's save block */
#include "runtime/console/console_services.h"
#include "runtime/console/run_frame.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The interpreter bridge's 584-byte save block (its calls and its running
 * flag come through console_cpu.h). */
#define SAVESTATE_BRIDGE_BLOCK_SIZE 584u

#ifdef __cplusplus
}
#endif

#endif
