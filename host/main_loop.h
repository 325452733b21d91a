/* The window host's main loop: events, pacing, guest fields, presentation,
 * until the user quits, a script or the stop frame ends the run, or a modal
 * screen asks for an exit. */
#ifndef QUILLON_HOST_MAIN_LOOP_H
#define QUILLON_HOST_MAIN_LOOP_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Runs the loop on the main thread after start-up. Leaves the exit reason in
 * g_host.exit_reason, the fields simulated in g_host.frame_counter and the
 * end times in g_host.end_time/end_cpu_time. Returns 0 (the exit status is
 * shutdown's to decide). */
int host_main_loop(void);

/* Makes the next active pass restart the pacer's deadlines (after a reset,
 * a state load, closing a modal screen). */
void host_resync_request(void);

/* The blend factor of the present step: 1 the newest field as it is, -1 the
 * field the guest worker just produced, in between how far an in-between
 * picture lies between the last two fields. */
extern double g_blend_factor;

#ifdef __cplusplus
}
#endif

#endif
