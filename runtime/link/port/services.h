/* The console services' calls that the execution core makes: the CPU
 * overclock, the runtime's frame number and timing epoch, and the console
 * settings. Declared here once, below both cores: runtime/console's
 * services.h, run_frame.h and console_settings.h include it for the
 * functions they define, runtime/exec/console_link.h for exec. */
#ifndef QUILLON_LINK_PORT_SERVICES_H
#define QUILLON_LINK_PORT_SERVICES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The CPU overclock: its percent and the per-field accounting (at any
 * percent). */
void overclock_set_percent(uint32_t percent); /* clamped to 100-400 */
uint32_t overclock_percent(void);
void overclock_frame_end(void);
void overclock_stats(uint64_t* frames, uint64_t* frames_removed, uint64_t* clocks_removed);

/* Frames completed since the last reset. */
int32_t runtime_frame_number(void);
/* Frame counter, anchors, access counters, PCM voices and DRAM refresh back
 * to the start of a run. */
void runtime_timing_reset(void);

/* The console's environment switches, read on first use and kept. */
typedef struct ConsoleSettings ConsoleSettings;
const ConsoleSettings* console_settings(void);

#ifdef __cplusplus
}
#endif

#endif
