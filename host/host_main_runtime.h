/* The host's start-up table filled with the real console, execution core and
 * audio path. */
#ifndef QUILLON_HOST_HOST_MAIN_RUNTIME_H
#define QUILLON_HOST_HOST_MAIN_RUNTIME_H

#ifdef __cplusplus
extern "C" {
#endif

/* Fills host_runtime() with SnesInit, run_frame, the save folders, battery
 * and state files, the audio pull and the PPU picture. */
void host_runtime_use_machine(void);

#ifdef __cplusplus
}
#endif

#endif
