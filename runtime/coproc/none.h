/* The cartridge coprocessors that have not landed: every create gives null
 * and the cartridge tests the pointer before any other call (none.c; their
 * IRQ requests in none_irq.c). Each chip's own code replaces its lines as it
 * lands; the DSP-1, the SA-1 and the S-DD1 are runtime/coproc/dsp1/, sa1/ and sdd1/. */
#ifndef QUILLON_COPROC_NONE_H
#define QUILLON_COPROC_NONE_H

#include <stdint.h>

#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SuperFx SuperFx;
typedef struct Cx4 Cx4;
SuperFx* gsu_create(uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size);
Cx4* cx4_create(uint8_t* rom, uint32_t rom_size, uint8_t* sram, uint32_t sram_size);
void cx4_load_firmware(Cx4* cx4, const char* path);
void gsu_destroy(SuperFx* p);
void cx4_destroy(Cx4* p);
void gsu_reset(SuperFx* p);
void cx4_reset(Cx4* p);
void gsu_run(SuperFx* p, uint64_t master);
void cx4_run(Cx4* p, uint64_t master);
void gsu_serialize(SuperFx* p, StateStream* s);
void cx4_serialize(Cx4* p, StateStream* s);
void cx4_serialize_clock(Cx4* p, StateStream* s);
/* The IRQ requests the S-CPU sees (0 for null); the SuperFX's is its IRQ
 * flag byte. */
int cx4_irq_pending(const Cx4* p);
int gsu_irq_flag(const SuperFx* p);
/* Each chip's clock starts afresh at `master`. */
void gsu_rebase_clock(SuperFx* p, uint64_t master);
void cx4_rebase_clock(Cx4* p, uint64_t master);

#ifdef __cplusplus
}
#endif

#endif
