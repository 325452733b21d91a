/* The host's start-up table filled with the real console, execution core and
 * audio path. */
#ifndef QUILLON_HOST_HOST_MAIN_RUNTIME_H
#define QUILLON_HOST_HOST_MAIN_RUNTIME_H

#include "host/loop/guest_worker.h"
#include "host/loop/host_input.h"
#include "host/loop/main_loop.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fills host_runtime() with SnesInit, run_frame, the save folders, battery
 * and state files, the audio pull and the PPU picture; gives the main loop
 * the registers and work RAM of the state trace, the APU frame stretch and
 * the render-skip byte, players 3-8 the console's seats, and the guest
 * worker the bridge's counters. */
void host_runtime_use_machine(void);

/* The tables host_runtime_use_machine installs. A module that installs its
 * own loop table (command routing, scripts) starts from this one so the
 * machine's members stay. */
const HostLoopOps* host_runtime_loop_ops(void);
const PadSeatSink* host_runtime_seat_sink(void);
const GuestWorkerOps* host_runtime_worker_ops(void);

/* The HD line capture while it exists (attached or not), else null. */
struct LineCapture* host_runtime_line_capture(void);

#ifdef __cplusplus
}
#endif

#endif
