/* The coprocessors that have not landed: every create gives null, and the
 * cartridge tests the pointer before any other call. */
#include <stddef.h>

#include "runtime/coproc/none.h"

/* Empty implementations that keep no pointer, hold no state and do no work, so the ROM and SRAM
   buffers passed in stay wholly with the caller. */
Cx4* cx4_create(uint8_t* rom, uint32_t rom_size, uint8_t* sram, uint32_t sram_size) {
  (void)rom; (void)rom_size; (void)sram; (void)sram_size;
  return NULL;
}
/* The path is not opened, so a missing file goes unreported. */
void cx4_load_firmware(Cx4* cx4, const char* path) { (void)cx4; (void)path; }
Sdd1* sdd1_create(uint8_t* rom, uint32_t rom_size, uint8_t* sram, uint32_t sram_size) {
  (void)rom; (void)rom_size; (void)sram; (void)sram_size;
  return NULL;
}
void cx4_destroy(Cx4* p) { (void)p; }
void sdd1_destroy(Sdd1* p) { (void)p; }
void cx4_reset(Cx4* p) { (void)p; }
void sdd1_reset(Sdd1* p) { (void)p; }
void cx4_run(Cx4* p, uint64_t master) { (void)p; (void)master; }
void sdd1_run(Sdd1* p, uint64_t master) { (void)p; (void)master; }
/* Neither serialize call touches the stream, so these chips add no bytes to a save state. */
void cx4_serialize(Cx4* p, StateStream* s) { (void)p; (void)s; }
void sdd1_serialize(Sdd1* p, StateStream* s) { (void)p; (void)s; }
void cx4_serialize_clock(Cx4* p, StateStream* s) { (void)p; (void)s; }
void cx4_rebase_clock(Cx4* p, uint64_t master) { (void)p; (void)master; }
