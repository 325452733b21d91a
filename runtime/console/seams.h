/* What the machine calls of modules that are not part of it: the register
 * journal, run-ahead, the console services (port
 * observers, overclock), the mod runtime, the title layer's WRAM hook and the cartridge
 * coprocessors (the audio unit, the global lock, the audio statistics and
 * MSU-1 are the real ones of runtime/audio, included here). Each is
 * the function of its own module; seams_*.c (library quillon_console_seams)
 * hold small stand-ins until those modules land. */
#ifndef QUILLON_CONSOLE_SEAMS_H
#define QUILLON_CONSOLE_SEAMS_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/audio/apu.h"
#include "runtime/audio/audio_stats.h"
#include "runtime/audio/global_lock.h"
#include "runtime/audio/msu.h"
#include "runtime/console/apu_sync.h"
#include "runtime/console/console_cpu.h" /* the interpreter's calls */
#include "runtime/console/journal.h" /* the register-write journal */
#include "runtime/console/services.h"
#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Ppu Ppu;


/* Audio unit: the APU object (runtime/audio/apu.h) and the port paths
 * (runtime/console/apu_sync.h) are real. */

/* Run-ahead (replay and time travel): speculative frames are being run
 * ahead of the shown one. */
bool runahead_active(void);

/* MSU-1 at $2000-$2007: runtime/audio/msu.h. */

/* Port observers and the overclock: runtime/console/services.h. */

/* Mod runtime. */
uint32_t snes_mod_requested_cart_ram(void);
int snes_mod_runtime_filter_apu_write_c(uint16_t address, uint8_t value);

/* Title layer: every byte and word stored into work RAM (offset, old, new). */
void game_hook_wram_write8(uint32_t offset, uint8_t old_value, uint8_t new_value);
void game_hook_wram_write16(uint32_t offset, uint16_t old_value, uint16_t new_value);

/* Frames completed since the last reset, the frame-thread mark and the
 * speculative run (runtime/console/run_frame.h, speculative_run.h). */
int32_t runtime_frame_number(void);
bool runtime_on_frame_thread(void);
bool speculative_run_active(void);

/* Cartridge coprocessors that have not landed (every create gives null and
 * callers test the pointer); the DSP-1 is runtime/coproc/dsp1/dsp1.h. */
typedef struct SuperFx SuperFx;
typedef struct Cx4 Cx4;
typedef struct Sa1 Sa1;
typedef struct Sdd1 Sdd1;
SuperFx* gsu_create(uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size);
Cx4* cx4_create(uint8_t* rom, uint32_t rom_size, uint8_t* sram, uint32_t sram_size);
void cx4_load_firmware(Cx4* cx4, const char* path);
Sdd1* sdd1_create(uint8_t* rom, uint32_t rom_size, uint8_t* sram, uint32_t sram_size);
Sa1* sa1_create(uint8_t* rom, uint32_t rom_size, uint8_t* bwram, uint32_t bwram_size);
void gsu_destroy(SuperFx* p);
void cx4_destroy(Cx4* p);
void sa1_destroy(Sa1* p);
void sdd1_destroy(Sdd1* p);
void gsu_reset(SuperFx* p);
void cx4_reset(Cx4* p);
void sa1_reset(Sa1* p);
void sdd1_reset(Sdd1* p);
void gsu_run(SuperFx* p, uint64_t master);
void cx4_run(Cx4* p, uint64_t master);
void sdd1_run(Sdd1* p, uint64_t master);
void sa1_set_cpu_address(Sa1* p, uint32_t address);
void sa1_run(Sa1* p, uint64_t master);
void gsu_serialize(SuperFx* p, StateStream* s);
void cx4_serialize(Cx4* p, StateStream* s);
void sdd1_serialize(Sdd1* p, StateStream* s);
void sa1_serialize(Sa1* p, StateStream* s);
void cx4_serialize_clock(Cx4* p, StateStream* s);
/* The IRQ requests the S-CPU sees (0 for null); the SuperFX's is its IRQ
 * flag byte. */
int cx4_irq_pending(const Cx4* p);
int sa1_cpu_irq_pending(const Sa1* p);
int gsu_irq_flag(const SuperFx* p);
/* Each chip's clock starts afresh at `master`. */
void gsu_rebase_clock(SuperFx* p, uint64_t master);
void cx4_rebase_clock(Cx4* p, uint64_t master);
void sa1_rebase_clock(Sa1* p, uint64_t master);

/* Recording stand-ins only (seams_*.c): what tests inspect. */
typedef struct ConsoleSeamLog {
  uint32_t wram_hook_calls;
  uint32_t interp_offset; /* what interp_access_offset answers when set */
  int interp_offset_set;
  int bridge_running;
  uint32_t mod_cart_ram;
  int32_t frame_number;   /* what runtime_frame_number answers */
  int runahead;           /* what runahead_active answers */
  int frame_thread;       /* what runtime_on_frame_thread answers */
  int speculative;        /* what speculative_run_active answers */
} ConsoleSeamLog;

ConsoleSeamLog* console_seam_log(void);
void console_seam_log_clear(void);

#ifdef __cplusplus
}
#endif

#endif
