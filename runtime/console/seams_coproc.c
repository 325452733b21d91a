/* No coprocessor is modelled: every create gives null, and the cartridge
 * tests the pointer before any other call. */
#include <stddef.h>

#include "runtime/console/seams.h"

/* Nothing is allocated and neither buffer is touched or kept, so both stay wholly the caller's.
   The void casts only quiet warnings about unused parameters. */
SuperFx* gsu_create(uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size) {
  (void)rom; (void)rom_size; (void)ram; (void)ram_size;
  return NULL;
}
Cx4* cx4_create(uint8_t* rom, uint32_t rom_size, uint8_t* sram, uint32_t sram_size) {
  (void)rom; (void)rom_size; (void)sram; (void)sram_size;
  return NULL;
}
/* The path is ignored: no file is opened, and a missing one goes unreported. */
void cx4_load_firmware(Cx4* cx4, const char* path) { (void)cx4; (void)path; }
Dsp1* dsp1_create(void) { return NULL; }
void dsp1_init(Dsp1* dsp1, int mode) { (void)dsp1; (void)mode; }
Sdd1* sdd1_create(uint8_t* rom, uint32_t rom_size, uint8_t* sram, uint32_t sram_size) {
  (void)rom; (void)rom_size; (void)sram; (void)sram_size;
  return NULL;
}
Sa1* sa1_create(uint8_t* rom, uint32_t rom_size, uint8_t* bwram, uint32_t bwram_size) {
  (void)rom; (void)rom_size; (void)bwram; (void)bwram_size;
  return NULL;
}
/* The destroy and reset calls never dereference their argument, so the null that the creates
   return is accepted, and calling one twice does no harm. */
void gsu_destroy(SuperFx* p) { (void)p; }
void cx4_destroy(Cx4* p) { (void)p; }
void dsp1_destroy(Dsp1* p) { (void)p; }
void sa1_destroy(Sa1* p) { (void)p; }
void sdd1_destroy(Sdd1* p) { (void)p; }
void gsu_reset(SuperFx* p) { (void)p; }
void cx4_reset(Cx4* p) { (void)p; }
void dsp1_reset(Dsp1* p) { (void)p; }
void sa1_reset(Sa1* p) { (void)p; }
void sdd1_reset(Sdd1* p) { (void)p; }
