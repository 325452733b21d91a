/* The cartridge coprocessors that have not landed: every create gives null
 * and the cartridge tests the pointer before any other call (none.c; their
 * IRQ requests in none_irq.c). Each chip's own code replaces its lines as it
 * lands; the DSP-1, the SA-1, the S-DD1 and the Cx4 are runtime/coproc/dsp1/,
 * sa1/, sdd1/ and cx4/. */
#ifndef QUILLON_COPROC_NONE_H
#define QUILLON_COPROC_NONE_H

#include <stdint.h>

#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SuperFx SuperFx;
SuperFx* gsu_create(uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size);
void gsu_destroy(SuperFx* p);
void gsu_reset(SuperFx* p);
void gsu_run(SuperFx* p, uint64_t master);
void gsu_serialize(SuperFx* p, StateStream* s);
/* The IRQ requests the S-CPU sees (0 for null); the SuperFX's is its IRQ
 * flag byte. */
int gsu_irq_flag(const SuperFx* p);
/* Each chip's clock starts afresh at `master`. */
void gsu_rebase_clock(SuperFx* p, uint64_t master);

#ifdef __cplusplus
}
#endif

#endif
