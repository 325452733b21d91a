/* Save states: the whole machine as one byte image (the core state of every
 * unit, then the title's extra data), in files, in memory for run-ahead and
 * rewind, and the runtime record "RBRS" with the clocks and anchors that live
 * outside the machine. A load is checked in full on shallow copies of the
 * machine before anything changes. Little-endian throughout. */
#ifndef QUILLON_CONSOLE_SAVESTATE_H
#define QUILLON_CONSOLE_SAVESTATE_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/link/port/state.h" /* the core size, the size hook and the record block */
#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Snes Snes;

#define SAVESTATE_VERSION 15u
#define SAVESTATE_MAX_SIZE 16777216u /* 16 MiB */
#define SAVESTATE_BEAM_BLOCK_SIZE 96u
#define SAVESTATE_TAG "beam-frame-state-v1"

/* The 8-byte body header. */
typedef struct SaveStateHeader {
  char magic[4]; /* "SLTR", or "SHP1" with a DSP-1 */
  uint32_t version;
} SaveStateHeader;

/* The runtime record, as a byte image at fixed offsets. */
#define RBRS_RECORD_SIZE 18608u
#define RBRS_RECORD_SIZE_V6 18576u
#define RBRS_VERSION 8u
#define RBRS_OFF_CPU 8u
#define RBRS_OFF_QUEUE 64u
#define RBRS_OFF_BEAM_CLOCK 16504u
#define RBRS_OFF_PORT_COUNT 16512u
#define RBRS_OFF_TOUCH_COUNT 16520u
#define RBRS_OFF_TOUCH_CLOCK 16528u
#define RBRS_OFF_FRAME_START 16536u
#define RBRS_OFF_IO_COUNT 16544u
#define RBRS_OFF_FRAME 16552u
#define RBRS_OFF_ANCHORED 16556u
#define RBRS_OFF_BRIDGE 16560u
#define RBRS_OFF_FASTROM 17584u
#define RBRS_OFF_HDMAEN 17585u
#define RBRS_OFF_BRIDGE_RUNNING 17586u
#define RBRS_OFF_REFRESH 17592u
#define RBRS_OFF_HDMA_INIT 17608u
#define RBRS_OFF_PPU_LATCH 17616u
#define RBRS_OFF_PACED 18576u
typedef struct RbrsRecord {
  uint8_t bytes[RBRS_RECORD_SIZE];
} RbrsRecord;

/* Core state items 3-14 (the registers record to oddField). */
void snes_state(Snes* snes, StateStream* s);

uint64_t savestate_serialize(uint8_t* buffer, uint64_t capacity);
bool savestate_save_file(const char* path);
bool savestate_restore(const uint8_t* buffer, uint64_t length);
bool savestate_load_file(const char* path);
/* A state file opens with the image's identity block (state_identity.h);
 * a file without one, written before the block existed, loads as before. */
/* Why the last savestate_load_file failed (the system's error, "not a
 * regular file", "a state of another game image", "cut short or damaged",
 * ...); empty after one that worked. The machine is left as it was. */
const char* savestate_load_file_error(void);
uint64_t savestate_core_layout(uint32_t* out_version, uint64_t* out_wram_offset);
uint64_t savestate_size_bound(void);

uint64_t savestate_snapshot(uint8_t* buffer, uint64_t capacity);
bool savestate_snapshot_restore(const uint8_t* buffer, uint64_t length);

/* The same, with the S-DSP output ring replaced by silence while the state
 * is written and put back afterwards. */
uint64_t savestate_snapshot_quiet(uint8_t* buffer, uint64_t capacity);
bool savestate_save_file_quiet(const char* path);
/* True while savestate_snapshot writes its body. */
bool savestate_snapshot_busy(void);
/* While savestate_snapshot has the title write its snapshot extra data: the
 * capacity left for it, after the body and the room kept for the RBRS
 * block; 0 at any other time. */
uint64_t savestate_snapshot_extra_room(void);
/* True while a snapshot restore loads the machine: the S-DSP output ring
 * being loaded is thrown away and the live one kept. */
bool savestate_keep_audio(void);

void rbrs_capture(RbrsRecord* record);
void rbrs_restore(const RbrsRecord* record);

#ifdef __cplusplus
}
#endif

#endif
