/* The time-travel machine table over the real console: run_frame, the save
 * states and snapshots, the S-DSP output ring, the speculation and PPU
 * drawing switches, the runtime's frame counter, g_snes's hidden-frame flag
 * and the attached GameOps. */
#ifndef QUILLON_REPLAY_TIME_TRAVEL_CONSOLE_H
#define QUILLON_REPLAY_TIME_TRAVEL_CONSOLE_H

#include "replay/time_travel_machine.h"

#ifdef __cplusplus
extern "C" {
#endif

const TimeTravelMachine* time_travel_console_machine(void);

#ifdef __cplusplus
}
#endif

#endif
