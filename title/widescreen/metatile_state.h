/* The margin builder's one module state, shared by its lookups, its
 * provider and its per-frame entry. */
#ifndef QUILLON_TITLE_WIDESCREEN_METATILE_STATE_H
#define QUILLON_TITLE_WIDESCREEN_METATILE_STATE_H

#include <cstdint>

#include "title/widescreen/metatile.h"

namespace metatile {

struct State {
  const MetatileLayout* layout = nullptr;
  Snes* machine = nullptr;
  Ppu* ppu = nullptr;
  uint8_t* wram = nullptr;
  uint8_t direct_second = 0;
  uint16_t wrap_boundary = 0; /* pixels, 0 for none */
  int8_t margins_enabled = -1; /* -1 until the environment is read */
  uint8_t margins_debug = 0;
  uint8_t was_active = 0;
  uint32_t debug_calls = 0;
  /* Direct-mapped caches; a key holds the looked-up key plus 1. */
  uint32_t tile_keys[MT_CACHE_ENTRIES] = {};
  uint16_t tile_entries[MT_CACHE_ENTRIES] = {};
  uint32_t pattern_keys[MT_CACHE_ENTRIES] = {};
  uint8_t pattern_results[MT_CACHE_ENTRIES] = {};
};

State& state();

/* The cache slot of a key: the top 12 bits of the golden-ratio product. */
inline uint32_t cache_slot(uint32_t key) { return (uint32_t)(key * 0x9E3779B1u) >> 20; }

/* Empties both caches. */
void clear_caches();

}  // namespace metatile

#endif
