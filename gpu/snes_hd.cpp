/*
 * Keeps no state: creation gives null, and drawing and reading statistics return false with their
 * out arguments left unwritten.
 */
#include "gpu/snes_hd.h"

extern "C" SnesHdGpu* snes_hd_create(void) { return nullptr; }
extern "C" void snes_hd_destroy(SnesHdGpu*) {}
extern "C" bool snes_hd_render(SnesHdGpu*, LineHistory*, int32_t, int32_t, int32_t, bool, uint64_t,
                               const uint32_t*, int32_t, const uint32_t*, uint64_t, HdOutput*) {
  return false;
}
extern "C" bool snes_hd_read_stats(SnesHdGpu*, bool, HdGpuStats*) { return false; }
