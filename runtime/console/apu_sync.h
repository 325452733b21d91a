/* Keeping the sound unit in step with the CPU: the CPU's instant mapped to
 * SPC700 cycles in the two clock modes, the port read and write paths, the
 * APU touch with its wall-clock credit, the frame-boundary catch-up, the
 * unlock hook and the high-level SPC upload. Every APU run and port access
 * here happens under the global lock. */
#ifndef QUILLON_CONSOLE_APU_SYNC_H
#define QUILLON_CONSOLE_APU_SYNC_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/audio/global_lock.h"

#ifdef __cplusplus
extern "C" {
#endif

#define APU_FRAME_CYCLES 17088u
#define APU_SYNC_MASTER_BUDGET 4194304u
#define APU_SYNC_GUEST_BUDGET 1048576u
#define APU_FRAME_SYNC_MASTER_BUDGET 16777216u

/* Master-clock mode: QUILLON_APU_MASTER_CLOCK begins with "1" (or set by
 * apu_master_clock_set). The same first use reads QUILLON_APU_LEAD,
 * QUILLON_APU_KR and QUILLON_APU_KW. */
bool apu_master_clock_mode(void);
void apu_master_clock_set(bool on, int32_t lead);
/* Reads the switches again (tests that change the environment). */
void apu_sync_reload(void);

/* SPC cycle target for the CPU's instant in master-clock mode, with an
 * adjustment k in half SPC cycles. */
int64_t apu_spc_time(int64_t k);
/* SPC cycle target for the CPU's instant in guest-clock mode. */
uint64_t apu_anchored_target(void);

/* Before a CPU read of an APU port (caller holds the global lock). */
void apu_port_sync(void);
/* The same with the port access address set (the interpreter's access
 * offset is looked up for it). */
void apu_port_sync_at(uint16_t address);
/* A CPU write to $2140-$217F. */
void apu_port_write(uint16_t address, uint8_t value);
/* Guest-clock mode outside a frame: credits pendingApuCycles from the port
 * access count and, while the audio device stands still, the wall clock. */
void apu_touch(void);
/* "[pl]" line of a CPU port access (QUILLON_PORT_LOG; $2140-$2143 only). */
void apu_port_log(char kind, uint16_t address, uint8_t value);

/* Deferred catch-up of the bridge. Between two port accesses the SPC700
 * sees nothing of the CPU, so a catch-up there only has to be booked: the
 * cycles it would run (its pending credit and its anchored port sync, with
 * the same arithmetic and statistics) move the APU's owed counter, and the
 * APU runs to it when anything can observe it: a port access, the frame
 * boundary, a state, a reset, or a lag of APU_OWED_BOUND cycles.
 * apu_sync_defer returns false where the catch-up cannot be booked (master
 * clock mode, clock not anchored, deferral off); the caller then catches up
 * at once. */
#define APU_OWED_BOUND 2048u
bool apu_sync_defer(uint64_t master_clocks);
void apu_sync_flush(void);
/* Test seam: false books nothing (every catch-up runs at once). */
void apu_sync_set_deferral(bool on);

/* Frame-paced APU mode (on for this title). */
void apu_frame_paced_enable(bool on);
bool apu_frame_paced(void);
double apu_frame_stretch(void);
bool apu_clock_anchored(void);

/* The frame driver's side: the frame start, the catch-up to the frame
 * boundary after the frame counter moved (frame_counter is its new value),
 * and the runtime timing reset's APU and audio part (anchoring, the paced
 * values, the touch counters, the host PCM voices). */
void apu_frame_start(void);
void apu_frame_boundary_sync(int32_t frame_counter);
void apu_timing_reset(void);

void frame_start_get(uint64_t* clock, bool* anchored);
void frame_start_set(uint64_t clock, bool anchored);

/* What a save state carries of the touch: the APU-port access counter at
 * the last touch and the CPU master clock then. */
void apu_touch_state_get(uint64_t* count_at_touch, uint64_t* clock_at_touch);
void apu_touch_state_set(uint64_t count_at_touch, uint64_t clock_at_touch);
/* The four frame-paced values, in this order: the paced frame-start clock,
 * the APU target at frame start, the APU target at frame end, the APU cycles
 * credited to the last frame. */
void apu_paced_state_get(uint64_t values[4]);
void apu_paced_state_set(const uint64_t values[4]);

/* The optional APU clock map (master clock + lead -> master clock). */
typedef uint64_t (*ApuClockMapFn)(uint64_t master, uint32_t lead, bool write);
void apu_clock_map_set(ApuClockMapFn fn);

/* The unlock hook (unlock_hook_set, unlock_hook_run) the global lock and the
 * audio output call: runtime/audio/global_lock.h. */

/* The APU touch's three counters and the wall clock (ms) it reads; a null
 * clock restores the monotonic clock. */
typedef uint64_t (*ApuWallClockFn)(void);
void apu_touch_clock_set(ApuWallClockFn fn);
/* Last recorded write or sync target (master-clock and anchored modes). */
uint64_t apu_last_recorded_target(void);

/* High-level upload of an SPC program: the WRAM address of a 24-bit
 * pointer to a stream of {u16 length, u16 ARAM address, data} blocks ended
 * by a length of 0 whose address is the entry point. */
typedef struct SpcUploadDesc {
  uint32_t pointer_address;
} SpcUploadDesc;
/* Returns 1 on success, 0 on a bad stream or a timeout. With
 * reset_registers the caller's record gets A low 0, X = Y = 0, Z set and N
 * clear (regs may be null). */
typedef struct SnesCpuRegs SnesCpuRegs;
int spc_upload_hle(const SpcUploadDesc* desc, bool reset_registers, bool handshake,
                   SnesCpuRegs* regs);

#ifdef __cplusplus
}
#endif

#endif
