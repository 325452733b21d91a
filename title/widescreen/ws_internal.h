// What the widescreen module's files share.
#ifndef QUILLON_TITLE_WIDESCREEN_WS_INTERNAL_H
#define QUILLON_TITLE_WIDESCREEN_WS_INTERNAL_H

#include <cstdint>

#include "title/widescreen/ws_scene.h"

// True while a slot is armed or active.
bool ws_any_slot_busy();
// Installs the module's members of the title's PPU hooks: the source, the
// tile supply and the origin getters from the first scene on, the VRAM
// observer only while a slot is busy (it keeps the PPU off its bulk VRAM path).
void ws_hooks_refresh();
// The counters of slot 0 or 1.
WsStats& ws_stats_of(int slot);
// Low 8 bits of the field counter: a VRAM write's stamp.
uint8_t ws_frame_stamp();

inline bool ws_cell_in_range(int32_t x, int32_t y) {
  return (uint32_t)x <= WS_WORLD_COLUMNS - 1u && (uint32_t)y <= WS_WORLD_ROWS - 1u;
}
inline uint32_t ws_cell_index(int32_t x, int32_t y) { return (uint32_t)y * WS_WORLD_COLUMNS + (uint32_t)x; }
inline int ws_shift_of(const WsSceneSlot& s) { return s.tile_shift ? s.tile_shift : 3; }
// Captured rows: 16 with 16 x 16 tiles, else 29.
inline int ws_capture_rows(const WsSceneSlot& s) { return ws_shift_of(s) == 4 ? 16 : 29; }

#endif
