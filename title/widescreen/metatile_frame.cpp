/*
 * Decides for each frame whether the block map in work RAM describes what BG1 and BG2 show, and
 * hands the matching layers to the widescreen world map. mt_margins_frame first stores the frame's
 * pointers in the shared state, because the lookups behind the layer check read them from there. A
 * layer is judged by comparing computed tilemap entries with those in VRAM. Once the arguments
 * pass, ws_world_update runs whether or not a layer matched.
 */
#include <cstdio>
#include <cstdlib>

#include "title/widescreen/metatile_state.h"
#include "title/widescreen/ws_scene.h"

using metatile::state;

namespace {

constexpr int kProbes = 12;

void read_settings(metatile::State& s) {
  const char* on = std::getenv("QUILLON_WS_BG_MARGINS");
  s.margins_enabled = (on && on[0] == '0') ? 0 : 1;
  const char* debug = std::getenv("QUILLON_WS_BG_MARGINS_DEBUG");
  s.margins_debug = (debug && debug[0] && debug[0] != '0') ? 1 : 0;
}

/* The entry VRAM holds for world pixel (px, py) in the layer's 64 x 32 map. */
uint16_t vram_entry(const Ppu* ppu, const MetatileLayer& layer, int px, int py) {
  // The map is two 32 x 32 screens, the right one 1024 words further on: pixel (300, 20) reads
  // word 1024 + 64 + 5 = 1093 of the map.
  const unsigned word = (unsigned)layer.vram_map + 1024u * ((unsigned)(px >> 8) & 1) +
                        32u * ((unsigned)(py >> 3) & 31) + ((unsigned)(px >> 3) & 31);
  return ppu->vram[word & 0x7FFF];
}

/* A nearly uniform second layer proves itself on tiles other than its
 * usual one: 6 matches before 2 differences. */
bool uniform_layer_matches(const Ppu* ppu, const MetatileLayer& layer, int x0, int y0,
                           uint16_t mode) {
  int matches = 0, differences = 0;
  for (int y = y0 + 4; y <= y0 + 220; y += 8) {
    for (int x = x0 + 4; x <= x0 + 252; x += 8) {
      const uint16_t computed = mt_tile_at(&layer, x, y);
      if (computed == mode) continue;
      if (computed == vram_entry(ppu, layer, x, y)) {
        if (++matches == 6) return true;
      } else if (++differences == 2) {
        return false;
      }
    }
  }
  return false;
}

/* Whether layer i of the layout is what the PPU shows, and where its screen
 * lies in the world. */
bool layer_matches(const metatile::State& s, int i, int* x0_out, int* y0_out) {
  const MetatileLayer& layer = s.layout->layers[i];
  const Ppu* ppu = s.ppu;
  const int cx = mt_ram16(layer.camera_x), cy = mt_ram16(layer.camera_y);
  // The scroll is compared modulo the map's 512 pixels and the difference taken as the nearest
  // signed step: camera 510 with scroll 5 gives dx 7, so x0 is 517. Vertically the map repeats
  // after 256 pixels.
  int dx = (ppu->r.hofs[i] - cx) & 0x1FF;
  if (dx > 255) dx -= 512;
  int dy = (ppu->r.vofs[i] - cy) & 0xFF;
  if (dy > 127) dy -= 256;
  const int x0 = cx + dx, y0 = cy + dy;
  if (x0 < 0 || y0 < 0) return false;
  if (mt_ram16(layer.tiles_ptr) < 0x8000) return false;
  uint16_t seen[kProbes];
  int differences = 0;
  for (int j = 0; j < kProbes; j++) {
    const int px = x0 + 10 + 20 * j, py = y0 + 12 + 36 * (j % 6);
    seen[j] = vram_entry(ppu, layer, px, py);
    if (mt_tile_at(&layer, px, py) != seen[j]) differences++;
  }
  if (differences > 1) return false;
  *x0_out = x0;
  *y0_out = y0;
  if (i == 0 || s.direct_second) return true;
  int top = 0;
  uint16_t mode = seen[0];
  for (int j = 0; j < kProbes; j++) {
    int count = 0;
    for (int k = 0; k < kProbes; k++) count += seen[k] == seen[j];
    if (count > top) {
      top = count;
      mode = seen[j];
    }
  }
  // If 10 or more of the 12 probes saw the same entry, their agreement says little about the
  // position, so the rarer tiles have to decide.
  if (top <= 9) return true;
  return uniform_layer_matches(ppu, layer, x0, y0, mode);
}

void begin_layer(const metatile::State& s, int i, int x0, int y0) {
  ws_scene_begin(i, x0, y0);
  ws_scene_set_scroll(i, s.ppu->r.hofs[i], s.ppu->r.vofs[i]);
  // The context points into the caller's layout, which must therefore stay alive while the layer
  // is served.
  ws_set_world_provider(i, mt_tile_provider, const_cast<MetatileLayer*>(&s.layout->layers[i]),
                        i == 0);
  ws_set_fallback_tile(i, 0xFFFFFFFFu);
  ws_set_hold_frames(i, 60);
}

void stop_serving(metatile::State& s) {
  // was_active limits the reset to the first frame without a match after a served one.
  if (s.was_active) ws_reset_all();
  s.was_active = 0;
}

}  // namespace

extern "C" {

int mt_layout_valid(const MetatileLayout* l) {
  if (!l) return 0;
  if (l->width_log2 > 5 || l->height_log2 > 5 || l->block_log2 > 6) return 0;
  if (l->sub_log2 > 2 || l->sub_log2 > l->block_log2) return 0;
  return l->width_log2 + l->block_log2 <= 10 && l->height_log2 + l->block_log2 <= 10;
}

void mt_margins_frame(Snes* machine, Ppu* ppu, uint8_t* wram, const MetatileLayout* layout,
                      unsigned flags, uint16_t wrap_boundary, uint8_t direct_second) {
  if (!ppu || !layout || !mt_layout_valid(layout)) return;
  metatile::State& s = state();
  s.layout = layout;
  if (s.margins_enabled < 0) read_settings(s);
  s.machine = machine;
  s.ppu = ppu;
  s.wram = wram;
  s.direct_second = direct_second;
  s.wrap_boundary = (wrap_boundary > 255 && (wrap_boundary & 7) == 0) ? wrap_boundary : 0;
  // Cached entries come from the previous frame's work RAM and layout, so they must go before the
  // world map asks for tiles.
  metatile::clear_caches();

  // The mask keeps the mode number and the 16 x 16 tile-size bits of BG1 and BG2. A set size bit
  // makes the value at least 16, so mode <= 7 also demands 8 x 8 tiles.
  const unsigned mode = ppu->r.bgmode & 0x37;
  const bool eligible = s.margins_enabled && wram && (flags & 1) && machine && mode <= 7 &&
                        ((layout->mode_mask >> mode) & 1) &&
                        ppu->r.bgsc[0] == layout->layers[0].screen_base;
  unsigned scene = 0;
  if (!eligible || ppu->r.bgsc[1] != layout->layers[1].screen_base) {
    stop_serving(s);
  } else {
    scene = 1;
    bool any = false;
    for (int i = 0; i < 2; i++) {
      int x0 = 0, y0 = 0;
      if (!layer_matches(s, i, &x0, &y0)) continue;
      begin_layer(s, i, x0, y0);
      any = true;
    }
    if (any)
      s.was_active = 1;
    else
      stop_serving(s);
  }

  ws_world_update(ppu);

  if (s.margins_debug && s.debug_calls++ % 120 == 0)
    std::fprintf(stderr, "[metatile-bg] scene=%u layers=%u/%u\n", scene,
                 (unsigned)ws_scene_has_source(0), (unsigned)ws_scene_has_source(1));
}

void mt_forget_settings_for_test(void) { state().margins_enabled = -1; }

void mt_reset_for_test(void) { state() = metatile::State(); }

}  // extern "C"
