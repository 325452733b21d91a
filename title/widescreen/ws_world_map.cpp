// The world map of a slot: stores, lookups, soft offers and margin stores.
#include <cstring>

#include "title/widescreen/ws_internal.h"

namespace {

// seen_stamp is not tested here; code that reads it checks it separately.
bool has_planes(const WsSceneSlot* s) { return s && s->world_tiles && s->known_bits && s->soft_bits; }

// Eight cells share a byte, lowest bit first: cell 13 is bit 5 of byte 1.
inline bool bit(const uint8_t* plane, uint32_t i) { return (plane[i >> 3] >> (i & 7)) & 1; }
inline void set_bit(uint8_t* plane, uint32_t i) { plane[i >> 3] = (uint8_t)(plane[i >> 3] | (1u << (i & 7))); }
inline void clear_bit(uint8_t* plane, uint32_t i) { plane[i >> 3] = (uint8_t)(plane[i >> 3] & ~(1u << (i & 7))); }

// Offers and provider stores serve normal mode, margin stores the
// row-locked mode; both only for a slot with planes that is in a scene.
bool serves(const WsSceneSlot* s, bool row_locked) {
  return has_planes(s) && (s->row_locked != 0) == row_locked && (s->armed || s->active);
}

// Sets no lower bounds; negative cells are rejected by the store itself.
bool in_margin(const WsSceneSlot& s, int32_t x, int32_t y) {
  return x < (s.origin_x >> ws_shift_of(s)) && y < ws_capture_rows(s);
}

}  // namespace

// A hard store: clearing the soft bit keeps later offers from replacing the entry.
void ws_world_store(WsSceneSlot* s, int32_t x, int32_t y, uint16_t entry) {
  if (!has_planes(s) || !ws_cell_in_range(x, y)) return;
  uint32_t i = ws_cell_index(x, y);
  s->world_tiles[i] = entry;
  set_bit(s->known_bits, i);
  clear_bit(s->soft_bits, i);
}

// Overwrites hard cells too, so ws_world_offer checks the cell before it calls this.
void ws_world_store_soft(WsSceneSlot* s, int32_t x, int32_t y, uint16_t entry) {
  if (!has_planes(s) || !ws_cell_in_range(x, y)) return;
  uint32_t i = ws_cell_index(x, y);
  s->world_tiles[i] = entry;
  set_bit(s->known_bits, i);
  set_bit(s->soft_bits, i);
}

// On 0, out is left untouched; it may be null when only the presence of a cell matters.
int ws_world_lookup(const WsSceneSlot* s, int32_t x, int32_t y, uint16_t* out) {
  if (!has_planes(s) || !ws_cell_in_range(x, y)) return 0;
  uint32_t i = ws_cell_index(x, y);
  if (!bit(s->known_bits, i)) return 0;
  if (out) *out = s->world_tiles[i];
  return 1;
}

int ws_world_is_soft(const WsSceneSlot* s, int32_t x, int32_t y) {
  if (!has_planes(s) || !ws_cell_in_range(x, y)) return 0;
  return bit(s->soft_bits, ws_cell_index(x, y));
}

// Only the known bit goes; the tile and the soft bit remain. ws_world_is_soft can therefore still
// answer 1 for a forgotten cell, so look the cell up first. The next store sets the soft bit anew.
void ws_world_forget(WsSceneSlot* s, int32_t x, int32_t y) {
  if (!has_planes(s) || !ws_cell_in_range(x, y)) return;
  clear_bit(s->known_bits, ws_cell_index(x, y));
}

void ws_world_clear(WsSceneSlot* s) {
  if (!s) return;
  if (s->known_bits) std::memset(s->known_bits, 0, WS_WORLD_CELLS / 8);
  if (s->soft_bits) std::memset(s->soft_bits, 0, WS_WORLD_CELLS / 8);
  if (s->seen_stamp) std::memset(s->seen_stamp, 0, WS_WORLD_CELLS);
}

int ws_scene_lookup(int slot, int32_t x, int32_t y, uint16_t* out) {
  if (!out) return 0;
  return ws_world_lookup(ws_scene_slot(slot), x, y, out);
}

int ws_world_query(int slot, int32_t x, int32_t y, uint16_t* out) {
  const WsSceneSlot* s = ws_scene_slot(slot);
  uint16_t entry;
  if (!ws_world_lookup(s, x, y, &entry)) return 0;
  if (out) *out = entry;
  return ws_world_is_soft(s, x, y) ? 2 : 1;
}

// An unknown cell takes the entry as soft, a soft one takes a differing entry, and a hard one
// refuses it.
void ws_world_offer(int slot, int32_t x, int32_t y, uint16_t entry) {
  WsSceneSlot* s = ws_scene_slot(slot);
  if (!serves(s, false)) return;
  uint16_t old;
  if (!ws_world_lookup(s, x, y, &old)) {
    // The lookup also answers 0 outside the map; without this test soft_new would count a store
    // that never happened.
    if (!ws_cell_in_range(x, y)) return;
    ws_world_store_soft(s, x, y, entry);
    ws_stats_of(slot).soft_new++;
  } else if (old != entry && ws_world_is_soft(s, x, y)) {
    ws_world_store_soft(s, x, y, entry);
    ws_stats_of(slot).soft_replaced++;
  }
}

void ws_provider_store(int slot, int32_t x, int32_t y, uint16_t entry) {
  WsSceneSlot* s = ws_scene_slot(slot);
  if (!serves(s, false)) return;
  if (s->hold_frames != 0 && s->seen_stamp && ws_cell_in_range(x, y)) {
    uint8_t stamp = s->seen_stamp[ws_cell_index(x, y)];
    // Stamp 0 means no stamp. The age is taken modulo 256: stamp 250 seen at frame stamp 3 is 9
    // frames old, so a hold of 10 still keeps the provider from overwriting the cell.
    if (stamp != 0 && s->hold_frames >= (uint8_t)(ws_frame_stamp() - stamp)) return;
  }
  ws_world_store(s, x, y, entry);
}

void ws_margin_store(int slot, int32_t x, int32_t y, uint16_t entry) {
  WsSceneSlot* s = ws_scene_slot(slot);
  if (!serves(s, true) || !in_margin(*s, x, y)) return;
  ws_world_store(s, x, y, entry);
}

void ws_margin_offer(int slot, int32_t x, int32_t y, uint16_t entry) {
  WsSceneSlot* s = ws_scene_slot(slot);
  if (!serves(s, true) || !in_margin(*s, x, y)) return;
  // Fills unknown cells only, but with a hard store, so a later offer cannot change the cell while
  // ws_margin_store can.
  if (!ws_world_lookup(s, x, y, nullptr)) ws_world_store(s, x, y, entry);
}

void ws_scene_forget(int slot, int32_t x, int32_t y) { ws_world_forget(ws_scene_slot(slot), x, y); }
