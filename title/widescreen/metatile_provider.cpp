#include "title/widescreen/metatile_state.h"

using metatile::state;

namespace {

/* The column a repeat-pattern tile takes its entry from: tx itself when the
 * tile is unshifted, tx moved by one sub-block towards the screen's centre
 * when the tile lies at the edge of a pattern that the camera passed. */
int pattern_column(const MetatileLayer* layer, int tx, int ty, int sub_log2, bool* shifted) {
  *shifted = false;
  if (!mt_pattern_at(8 * tx, 8 * ty)) return tx;
  const int hp = 8 << sub_log2;
  const int left = mt_pattern_at(8 * tx - hp, 8 * ty);
  const int right = mt_pattern_at(8 * tx + hp, 8 * ty);
  const int centre = mt_ram16(layer->camera_x) + 128;
  const int s = (8 * tx) & ~(hp - 1);
  if (right) {
    if (centre >= s + hp) {
      *shifted = true;
      return tx - hp / 8;
    }
    if (left) {
      *shifted = true;
      return tx + hp / 8;
    }
    return tx;
  }
  if (left && s > centre) {
    *shifted = true;
    return tx + hp / 8;
  }
  return tx;
}

}  // namespace

extern "C" int mt_tile_provider(void* ctx, int tx, int ty, uint16_t* out) {
  const metatile::State& s = state();
  const MetatileLayout* l = s.layout;
  const MetatileLayer* layer = static_cast<const MetatileLayer*>(ctx);
  if (!l || !layer || !out) return 0;
  const int map_w = 1 << (l->block_log2 + l->width_log2);
  const int map_h = 1 << (l->block_log2 + l->height_log2);
  if (tx < 0 || ty < 0 || tx >= map_w || ty >= map_h) return 0;
  const bool second = layer == &l->layers[1];
  if (second && s.direct_second) {
    *out = mt_tile_cached(layer, tx, ty);
    return 3;
  }
  if (!second) {
    if (s.wrap_boundary) {
      const int wb = s.wrap_boundary >> 3;
      if (tx >= wb) {
        *out = mt_tile_cached(layer, wb + ((tx - wb) & 31) - 32, ty);
        return 3;
      }
    }
    bool shifted = false;
    const int from = pattern_column(layer, tx, ty, l->sub_log2, &shifted);
    if (shifted) {
      /* A shift off either side of the map has no tile: a negative column
       * would alias another key in the cache and wrap to the far side. */
      if (from < 0 || from >= map_w) return 0;
      *out = mt_tile_cached(layer, from, ty);
      return 2;
    }
  }
  *out = mt_tile_cached(layer, tx, ty);
  return 1;
}
