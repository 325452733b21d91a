/* The frame driver: runs the guest CPU for one video field through the
 * interpreter bridge in slices up to the start of line 225, injecting the
 * vertical-blank NMI at the start of the field and H/V IRQs as the beam meets
 * them, and carries its resume address in save states ("BFS1").
 *
 * The per-line PPU pass that draws a field afterwards (frame_driver_render,
 * frame_driver_render_lines) lives in runtime/console/journal_render.h.
 * Emulation thread only. */
#ifndef QUILLON_EXEC_FRAME_DRIVER_H
#define QUILLON_EXEC_FRAME_DRIVER_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/exec/contract/game_ops.h"
#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Vectors the driver reads from bank $00 (the native ones in both modes). */
#define FRAME_VECTOR_NMI 0xFFEAu
#define FRAME_VECTOR_IRQ 0xFFEEu
#define FRAME_VECTOR_RESET 0xFFFCu

/* The CPU clock a cold boot starts at when the reset-clock rule is on. */
#define FRAME_RESET_CLOCK 186u

/* A field gives up after this many slice iterations and jumps to its end. */
#define FRAME_MAX_ITERATIONS 1024
/* Beam completion gives up after this many catch-up steps. */
#define FRAME_MAX_COMPLETION_STEPS 1200

/* The save-state record of the driver (16 bytes, little-endian). */
#define BEAM_FRAME_STATE_MAGIC 0x31534642u /* "BFS1" */
#define BEAM_FRAME_STATE_SIZE 16u
typedef struct BeamFrameState {
  uint32_t magic;
  uint32_t size;
  uint32_t resume; /* 24-bit; 0 = none (boot from the reset vector) */
  uint32_t waiting; /* 0 or 1 */
} BeamFrameState;

/* Optional hook points of the driver; nothing installs them in this program. */
typedef struct FrameHooks {
  void (*frame_begin)(uint64_t deadline, bool first_frame);
  void (*before_interrupt)(bool is_nmi, uint64_t deadline, bool flag);
  void (*nmi_taken)(void);
  bool (*nmi_gate)(uint64_t deadline); /* true: skip this field's NMI */
  bool (*slice_end)(void);             /* true: count the slice as an iteration */
} FrameHooks;

/* One field (the title's run-one-frame). */
void frame_driver_beam(void);
/* Resume address 0 and waiting 0: the next field boots from the reset vector. */
void frame_driver_beam_reset(void);

void frame_driver_state_get(uint32_t* resume, uint8_t* waiting);
void frame_driver_state_set(uint32_t resume, uint8_t waiting);

/* A BeamFrameState that may be loaded. */
bool frame_driver_record_valid(const BeamFrameState* record);

/* The five save-state slots of GameOps. */
const char* frame_driver_state_tag(void);
bool frame_driver_state_validate(const uint8_t* data, uint64_t size, uint32_t version);
void frame_driver_state_write(StateStream* stream);
void frame_driver_state_read(StateStream* stream, uint32_t version);
void frame_driver_state_loaded(uint32_t version);

/* A GameOps record over this driver (id and save prefix as given). */
GameOps frame_driver_install(const char* id, const char* save_prefix);

void frame_hooks_set(const FrameHooks* hooks);
/* Deadline and field end of the running slice (both 0 outside a slice). */
void frame_driver_slice_bounds(uint64_t* deadline, uint64_t* field_end);
/* The last PC reported during the current slice (0 at slice start). */
uint32_t frame_driver_last_slice_pc(void);

/* The CPU overclock, forwarded. */
void frame_driver_overclock_set(uint32_t percent);
uint32_t frame_driver_overclock_get(void);
void frame_driver_overclock_stats(uint64_t* frames, uint64_t* frames_removed,
                                  uint64_t* clocks_removed);

/* QUILLON_BEAM_EXACT, QUILLON_RESET_CLOCK and QUILLON_IRQ_AS_SLICE are read
 * once; tests that change them read them again. */
void frame_driver_settings_reload(void);

#ifdef __cplusplus
}
#endif

#endif
