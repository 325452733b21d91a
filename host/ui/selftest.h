/* The virtual-pad self-test: an SDL virtual gamepad pressed at fixed frames
 * checks that the pad gestures and the pad binding open and close the
 * save-state menu and the rewind film strip. Switched on by
 * OVERLAY_SELFTEST_PAD (the start frame); reports on stderr; a failure sets
 * g_host.selftest_failed (exit status 4). Main thread only. */
#ifndef QUILLON_HOST_SELFTEST_H
#define QUILLON_HOST_SELFTEST_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the variable; when enabled attaches and opens the virtual pad and
 * reserves pad assignment for it. True when the pad is attached. */
bool selftest_pad_attach(void);
/* Closes and detaches the pad and forgets every bit of state (exit, tests). */
void selftest_pad_detach(void);
bool selftest_pad_present(void);
bool selftest_pad_failed(void);

void selftest_pad_button(int button, bool down);
void selftest_pad_release_all(void);

/* Per frame (host field counter) from the main loop, and per pump (from 0)
 * inside a modal screen. */
void selftest_pad_frame(uint32_t frame);
void selftest_pad_pump(uint32_t pump);

/* Port 1's latched buttons as the guest read them (the machine supplies
 * it; without it the Select+R check sees no buttons). */
void selftest_pad_latched_source_set(uint16_t (*port1)(void));

/* The hooks for the loops' tables: the main loop's step (the first call
 * attaches the pad and enumerates the pads again so only it is taken, then
 * the frame script), the save-state browser's pump step (pumps counted from
 * the last main-loop step) and the film strip's (its pump count, from 1). */
void selftest_pad_loop_step(uint32_t frame);
void selftest_pad_browser_step(void);
void selftest_pad_rewind_step(uint32_t pumps);

#ifdef __cplusplus
}
#endif

#endif
