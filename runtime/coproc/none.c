/* The coprocessors that have not landed: every create gives null, and the
 * cartridge tests the pointer before any other call. */
#include <stddef.h>

#include "runtime/coproc/none.h"

SuperFx* gsu_create(uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size) {
  (void)rom; (void)rom_size; (void)ram; (void)ram_size;
  return NULL;
}
void gsu_destroy(SuperFx* p) { (void)p; }
void gsu_reset(SuperFx* p) { (void)p; }
void gsu_run(SuperFx* p, uint64_t master) { (void)p; (void)master; }
void gsu_serialize(SuperFx* p, StateStream* s) { (void)p; (void)s; }
void gsu_rebase_clock(SuperFx* p, uint64_t master) { (void)p; (void)master; }
