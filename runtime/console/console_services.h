/* The services of the layers above the runtime that the console core and the
 * execution core call by name: the host's log, the mod runtime's cartridge
 * RAM request, APU-write filter and per-field tick, run-ahead's flag and the
 * replay recorder's state-load note. The program's libraries define them
 * (host/base/host_log.cpp, mods/plugins.cpp, replay/runahead.cpp,
 * replay/replay_record.cpp), and their headers include this one for them,
 * but for the host's log: host/base includes nothing above it, so the log
 * line is declared below both, in runtime/log/log.h. The tests link the
 * fakes of tests/support/. */
#ifndef QUILLON_CONSOLE_CONSOLE_SERVICES_H
#define QUILLON_CONSOLE_CONSOLE_SERVICES_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/log/log.h" /* host_log: one formatted line of the host's log */

#ifdef __cplusplus
extern "C" {
#endif

/* Mod runtime: the cartridge RAM size the active mods ask for (0: none), the
 * filter of a CPU write to an APU port (non-zero: the write is swallowed) and
 * the tick after each guest field. */
uint32_t snes_mod_requested_cart_ram(void);
int snes_mod_runtime_filter_apu_write_c(uint16_t address, uint8_t value);
void snes_mod_runtime_frame_tick_c(void);

/* Run-ahead (replay and time travel): speculative frames are being run
 * ahead of the shown one. */
bool runahead_active(void);

/* Replay recorder: a save state was just loaded. */
void replay_note_state_load(void);

#ifdef __cplusplus
}
#endif

#endif
