/*
 * Turns a world position into a tilemap entry by going from block type to sub-block number to a
 * word in the cartridge, and tests the layout's pattern on such entries. mt_pattern_at reads its
 * tiles through mt_tile_cached, which calls mt_tile_at on a miss. Results depend on the shared
 * state's layout, work RAM and machine, so after a change to these clear_caches must run before
 * the next cached lookup.
 */
#include <cstring>

#include "runtime/console/cart.h"
#include "title/widescreen/metatile_state.h"

namespace metatile {

State& state() {
  static State s;
  return s;
}

void clear_caches() {
  State& s = state();
  // Stored keys are one higher than the real ones, so 0 marks an empty slot and the value arrays
  // need no clearing.
  std::memset(s.tile_keys, 0, sizeof s.tile_keys);
  std::memset(s.pattern_keys, 0, sizeof s.pattern_keys);
}

}  // namespace metatile

using metatile::cache_slot;
using metatile::state;

namespace {

uint8_t ram8(uint32_t address) {
  const uint8_t* wram = state().wram;
  return wram ? wram[address & (SNES_WRAM_SIZE - 1)] : 0;
}

uint8_t rom8(uint8_t bank, uint16_t address) {
  Snes* machine = state().machine;
  return cart_read(machine ? machine->cart : nullptr, bank, address);
}

/* The tile of layer 0 at tile (tx, ty), for the pattern windows. */
uint16_t pattern_entry(int tx, int ty) { return mt_tile_cached(&state().layout->layers[0], tx, ty); }

bool cells_hold(const MetatileCellTest* tests, int count, const uint16_t* window, int cells,
                bool pairs) {
  for (int i = 0; i < count; i++) {
    const MetatileCellTest& t = tests[i];
    if (t.a >= cells || t.b >= cells) return false;
    uint16_t a = window[t.a], b = window[t.b];
    // A pair with value 0x4000 holds when the two entries differ in the horizontal flip bit and
    // nothing else; a rule needs a difference in at least one bit of its mask.
    if (pairs ? a != (uint16_t)(b ^ t.value) : ((a ^ b) & t.value) == 0) return false;
  }
  return true;
}

int pattern_compute(const MetatileLayout& l, const MetatilePattern& p, int bx, int by) {
  const int step = 1 << l.sub_log2;
  const int map_rows = 1 << (l.block_log2 + l.height_log2);
  const int x = bx * step;
  // A cheap rejection before any window is filled: a first pair within the pattern's top row must
  // hold on this sub-block's top row, whichever start row is tried below.
  if (p.pair_count > 0 && p.pairs[0].a < p.width && p.pairs[0].b < p.width) {
    const MetatileCellTest& first = p.pairs[0];
    const int y = by * step;
    if (pattern_entry(x + first.a, y) != (uint16_t)(pattern_entry(x + first.b, y) ^ first.value))
      return 0;
  }
  if (p.width == 0 || p.height == 0) return 0;
  const int cells = p.width * p.height;
  uint16_t window[64];
  // Tries each sub-block row at which a window still covering this one can start, going upwards:
  // height 5 with step 2 gives 3 candidates.
  const int candidates = (p.height + step - 1) / step;
  for (int i = 0; i < candidates; i++) {
    if (by - i < 0) continue;
    const int r = (by - i) * step;
    if (r + p.height > map_rows) continue;
    for (int j = 0; j < p.height; j++)
      for (int k = 0; k < p.width; k++) window[j * p.width + k] = pattern_entry(x + k, r + j);
    if (cells_hold(p.pairs, p.pair_count, window, cells, true) &&
        cells_hold(p.rules, p.rule_count, window, cells, false))
      return 1;
  }
  return 0;
}

}  // namespace

extern "C" {

uint16_t mt_ram16(uint16_t address) {
  return (uint16_t)(ram8(address) | ram8((uint16_t)(address + 1)) << 8);
}

uint16_t mt_tile_at(const MetatileLayer* layer, int px, int py) {
  const MetatileLayout* l = state().layout;
  if (!layer || !l) return 0;
  // With 4-tile blocks, 2-tile sub-blocks and a map 32 blocks wide, pixel (120, 40) gives block
  // 35, sub-block 1 and tile 3. Type 5 then finds its number 42 bytes into sub_table, and number
  // 10 its entry 86 bytes into the tile table.
  const unsigned b = l->block_log2, sb = l->sub_log2, q = b - sb;
  const unsigned W = l->width_log2, H = l->height_log2;
  const unsigned block = ((((unsigned)(py >> (b + 3))) & ((1u << H) - 1)) << W) |
                         (((unsigned)(px >> (b + 3))) & ((1u << W) - 1));
  const unsigned type = ram8((uint32_t)layer->block_map + block);
  const unsigned sub = ((((unsigned)(py >> (sb + 3))) & ((1u << q) - 1)) << q) |
                       (((unsigned)(px >> (sb + 3))) & ((1u << q) - 1));
  const uint32_t e = (uint32_t)layer->sub_table + 2 * sub + (type << (2 * q + 1));
  const unsigned number = (unsigned)ram8((e + 1) & 0xFFFF) << 8 | ram8(e & 0xFFFF);
  const unsigned tile = ((((unsigned)(py >> 3)) & ((1u << sb) - 1)) << sb) |
                        (((unsigned)(px >> 3)) & ((1u << sb) - 1));
  // The cut to 16 bits makes the address wrap within the table's bank.
  const uint16_t t = (uint16_t)((number << (2 * sb + 1)) + 2 * tile + mt_ram16(layer->tiles_ptr));
  const uint8_t bank = ram8((uint32_t)layer->tiles_ptr + 2);
  return (uint16_t)(rom8(bank, t) | rom8(bank, (uint16_t)(t + 1)) << 8);
}

uint16_t mt_tile_cached(const MetatileLayer* layer, int tx, int ty) {
  metatile::State& s = state();
  /* A key holds 10 bits of each coordinate; anything else would alias
   * another tile's entry, so it is looked up without the cache. */
  if (tx < 0 || tx > 1023 || ty < 0 || ty > 1023) return mt_tile_at(layer, 8 * tx, 8 * ty);
  // Bit 20 of the key keeps the two layers apart; a pointer other than the second layer's shares
  // the first layer's keys.
  const bool second = s.layout && layer == &s.layout->layers[1];
  const uint32_t key = (uint32_t)tx | (uint32_t)ty << 10 | (second ? 1u << 20 : 0);
  const uint32_t slot = cache_slot(key);
  if (s.tile_keys[slot] == key + 1) return s.tile_entries[slot];
  const uint16_t entry = mt_tile_at(layer, 8 * tx, 8 * ty);
  s.tile_keys[slot] = key + 1;
  s.tile_entries[slot] = entry;
  return entry;
}

int mt_pattern_at(int px, int py) {
  metatile::State& s = state();
  const MetatileLayout* l = s.layout;
  if (!l || !l->pattern) return 0;
  const MetatilePattern& p = *l->pattern;
  // The window buffer holds 64 cells. Negative pixels do arrive, when the provider looks left of
  // column 0.
  if (p.width * p.height > 64 || px < 0 || py < 0) return 0;
  if (px >= 8 << (l->block_log2 + l->width_log2) || py >= 8 << (l->block_log2 + l->height_log2))
    return 0;
  const int side = 8 << l->sub_log2;
  const int bx = px / side, by = py / side;
  const uint32_t key = (uint32_t)bx | (uint32_t)by << 16;
  const uint32_t slot = cache_slot(key);
  if (s.pattern_keys[slot] == key + 1) return s.pattern_results[slot];
  const int result = pattern_compute(*l, p, bx, by);
  s.pattern_keys[slot] = key + 1;
  s.pattern_results[slot] = (uint8_t)result;
  return result;
}

}  // extern "C"
