// The per-frame update of both slots.
#include "title/widescreen/ws_internal.h"

void ws_world_update(const Ppu* ppu) { (void)ppu; }
int ws_tile_filled(uint16_t entry) { return (entry & 0xFDFF) != 0 && entry != 0x0DAE; }
int ws_deck_row(const uint8_t*, int, int) { return -1; }
int ws_shift_score(const int16_t*, const uint8_t*, int, int, int, const int16_t*, const uint8_t*, int,
                   int, int, int, int* out_count) {
  if (out_count) *out_count = 0;
  return -1;
}
