/* The cartridge coprocessors that have not landed: every create gives null
 * and the cartridge tests the pointer before any other call (none.c; their
 * IRQ requests in none_irq.c). Each chip's own code replaces its lines as it
 * lands; the DSP-1, the SA-1 and the SuperFX are runtime/coproc/dsp1/,
 * runtime/coproc/sa1/ and runtime/coproc/gsu/. */
#ifndef QUILLON_COPROC_NONE_H
#define QUILLON_COPROC_NONE_H

#include <stdint.h>

#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Cx4 Cx4;
typedef struct Sdd1 Sdd1;
Cx4* cx4_create(uint8_t* rom, uint32_t rom_size, uint8_t* sram, uint32_t sram_size);
void cx4_load_firmware(Cx4* cx4, const char* path);
Sdd1* sdd1_create(uint8_t* rom, uint32_t rom_size, uint8_t* sram, uint32_t sram_size);
void cx4_destroy(Cx4* p);
void sdd1_destroy(Sdd1* p);
void cx4_reset(Cx4* p);
void sdd1_reset(Sdd1* p);
void cx4_run(Cx4* p, uint64_t master);
void sdd1_run(Sdd1* p, uint64_t master);
void cx4_serialize(Cx4* p, StateStream* s);
void sdd1_serialize(Sdd1* p, StateStream* s);
void cx4_serialize_clock(Cx4* p, StateStream* s);
/* The IRQ request the S-CPU sees (0 for null). */
int cx4_irq_pending(const Cx4* p);
/* The chip's clock starts afresh at `master`. */
void cx4_rebase_clock(Cx4* p, uint64_t master);

#ifdef __cplusplus
}
#endif

#endif
