/* The PPU register-write journal: every PPU register write of a field (and the
 * reads that move PPU addresses), with its beam line and a snapshot of the PPU
 * at the field's start, so the picture can be drawn after the field ran. Two
 * buffers: one records the running field, the other holds the completed one.
 * One journal per process, serving the machine's main PPU; emulation thread
 * only. */
#ifndef QUILLON_CONSOLE_JOURNAL_H
#define QUILLON_CONSOLE_JOURNAL_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "runtime/console/ppu/ppu.h"
#include "runtime/link/port/picture.h" /* journal_arm_beam */
#include "runtime/link/port/state.h" /* its "PJR2" save-state chunk */
#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

#define JOURNAL_ENTRIES 65536u
#define JOURNAL_LINES 262
#define JOURNAL_CHUNK_SIZE 921720u

/* Register values besides $2100-$2133 and $420C (HDMAEN). */
#define JOURNAL_FRAME_START 0x2000u /* the PPU began line 0 */
#define JOURNAL_READ_MARK 0xA100u   /* | $38-$3B: a read of $2138-$213B */

typedef struct JournalEntry {
  uint16_t line; /* journal line 0-261: 225-261 then 0-224 of the beam */
  uint16_t reg;
  uint8_t value;
  uint8_t zero;
} JournalEntry;

/* Also the save-state image of one buffer (460,848 bytes). */
typedef struct JournalBuffer {
  PpuFrameSnapshot snapshot; /* the PPU when the field began */
  uint8_t hdmaen[4];         /* HDMAEN then, and three zero bytes */
  uint32_t count;
  uint32_t dropped;
  JournalEntry entries[JOURNAL_ENTRIES];
} JournalBuffer;

/* Journal line of a beam line. */
static inline uint16_t journal_line_of(int32_t beam_line) {
  return (uint16_t)(beam_line >= 225 ? beam_line - 225 : beam_line + 37);
}

/* Arming (mode 1 beam: snapshots carry the memories and every write is
 * journaled; 0 registers). */
void journal_arm(Ppu* ppu, int mode);
void journal_arm_registers(Ppu* ppu);
/* Whether an access to `address` is journaled in the given mode. */
bool journal_filter(uint16_t address, int beam_mode);
/* Armed in beam mode (the PPU's hook). */
int journal_beam_mode(void);
int journal_armed(void);

void journal_reset(void);
void journal_record(uint16_t reg, int32_t line, uint8_t value);
/* n writes of the VRAM data ports at one beam line, as n journal_record
 * calls: byte k is src[k * step], to $2119 when bit (phase + k) & 3 of
 * high_ports is set, else to $2118. */
void journal_record_vram_run(uint8_t high_ports, unsigned phase, const uint8_t* src,
                             ptrdiff_t step, uint32_t n, int32_t line);
void journal_swap(void);

bool journal_frame_ready(void);
void journal_replay_begin(Ppu* ppu);
void journal_replay_to_line(Ppu* ppu, int32_t beam_line);
void journal_replay_end(Ppu* ppu);
bool journal_take_hdmaen(uint8_t* out);

/* The buffers, for tests and diagnostics: the recording and the completed
 * one (the one that is not recording). */
const JournalBuffer* journal_recording_buffer(void);
const JournalBuffer* journal_completed_buffer(void);

/* One JSON member `"name":{...}` describing a buffer; the length written. */
int journal_status_json(char* out, size_t size, const char* name, const JournalBuffer* frame);
int journal_report_json(char* out, size_t size);

#ifdef __cplusplus
}
#endif

#endif
