/* What the bridge needs of the machine: presence, catching the beam and the
 * coprocessors up to the CPU, the IRQ line and enables, HDMA into the WRAM
 * port, and the audio unit's clock and ports. bridge_console.c implements
 * it over the console core; tests link a small machine of their own. */
#ifndef QUILLON_EXEC_BRIDGE_MACHINE_H
#define QUILLON_EXEC_BRIDGE_MACHINE_H

#include <stdint.h>

#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/cpu_state.h"

#ifdef __cplusplus
extern "C" {
#endif

int bridge_machine_present(void);
/* The cartridge's last-access word, which cart_note_access sets: the bridge
 * stores into it directly on its fast paths. Null: it calls nothing. */
uint32_t* bridge_machine_access_slot(Cart* cart);
/* Beam and the cartridge's coprocessors up to cpu->master. */
void bridge_machine_catch_up(CpuState* cpu);
/* Right after bridge_machine_catch_up: the master time before which one
 * catch-up of the beam is the same as any number of smaller ones (no line
 * end, IRQ point, HDMA point or auto-joypad read on the way, no chip to
 * run); 0 when there is no such time. */
uint64_t bridge_machine_quiet_until(void);
/* The S-CPU IRQ line, or a coprocessor's IRQ request to the S-CPU. */
int bridge_machine_irq_line(void);
int bridge_machine_hv_irq_enabled(void);
/* Some HDMA channel is active and aims at B-bus $7D-$83. */
int bridge_machine_hdma_wram_risk(void);
int bridge_machine_has_apu(void);
/* The APU's time is only noted (frame-paced mapping valid, or SA-1), not run. */
int bridge_machine_apu_note_only(void);
/* CPU time does not feed the APU (frame pacing off, SA-1, clock anchored). */
int bridge_machine_apu_unfed(void);
/* Run path: credit that many master clocks of APU time and run it. */
void bridge_machine_apu_run(uint64_t master_clocks, uint64_t cpu_master);
/* Note-only path: record the CPU time of the sync. */
void bridge_machine_apu_note(uint64_t cpu_master);
/* Books a catch-up of that many master clocks to run when the APU can be
 * observed, with the same effects as the run path and the port sync; 0
 * when it cannot be booked (the caller runs it at once). */
int bridge_machine_apu_defer(uint64_t master_clocks);
/* One call for the common catch-up: an audio unit present, its time run
 * (not only noted) and the catch-up booked by bridge_machine_apu_defer. */
int bridge_machine_apu_book(uint64_t master_clocks);
/* Runs what is booked. */
void bridge_machine_apu_flush(void);
/* CPU-side port synchronisation (under the global lock). */
void bridge_machine_apu_port_sync(void);

/* Beam: line and dot at the machine's present time, and its clock. */
int bridge_machine_line(void);
int bridge_machine_dot(void);
uint64_t bridge_machine_beam_clock(void);
int bridge_machine_hirq_enabled(void);
/* VTIME when the V-IRQ is enabled, else -1. */
int bridge_machine_virq_line(void);
/* Beam to that time without the clock-map hook and without HDMA stalls. */
void bridge_machine_run_to_plain(uint64_t master);
/* S-DD1 register $4804-$4807 as the chip would read back, or -1 without one
 * (the diagnostic line of QUILLON_C2WATCH). */
int bridge_machine_sdd1_register(uint16_t address);
/* The overclock clock: compressed before a fast-forward, rebased after. */
void bridge_overclock_compress(void);
void bridge_overclock_rebase(void);

#ifdef __cplusplus
}
#endif

#endif
