// A PPU object and two clean scene slots for the widescreen tests.
#pragma once

#include <gtest/gtest.h>

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/run_frame.h"
#include "title/widescreen/ws_scene.h"

namespace ws_test {

// Every setting back to its start value; the planes stay (they are never
// freed) but hold nothing.
inline void clean_slots() {
  ws_reset_all();
  for (int slot = 0; slot < 2; slot++) {
    ws_scene_end(slot);
    ws_set_fallback_tile(slot, 0x10000);
    ws_set_row_locked(slot, 0);
    ws_set_strict(slot, 0);
    ws_set_capture_columns(slot, 0);
    ws_set_reveal_window(slot, 0);
    ws_set_right_keep(slot, 0);
    ws_set_hold_frames(slot, 0);
    WsSceneSlot* s = ws_scene_slot(slot);
    s->origin_x = s->origin_y = s->frame_hscroll = s->frame_vscroll = 0;
    s->map_base = 0;
    s->tile_shift = 0;
    s->wide_map = 0;
    s->last_map_base = 0;
    s->last_origin_y_tiles = 0;
  }
}

struct WsFixture : ::testing::Test {
  Ppu* ppu = nullptr;
  void SetUp() override {
    ppu = ppu_create();
    ppu_reset(ppu);
    clean_slots();
    runtime_frame_number_set(1);
  }
  void TearDown() override {
    clean_slots();
    ws_world_update(ppu);  // both idle again
    ppu_destroy(ppu);
  }
  // A scene begun and made active for the coming frame.
  void serve(int slot, int32_t x, int32_t y) {
    ws_scene_begin(slot, x, y);
    ws_world_update(ppu);
  }
  WsStats stats(int slot = 0) {
    WsStats st;
    ws_stats_get(slot, &st);
    return st;
  }
  uint16_t query(int slot, int32_t x, int32_t y, int* kind = nullptr) {
    uint16_t e = 0xFFFF;
    int k = ws_world_query(slot, x, y, &e);
    if (kind) *kind = k;
    return k ? e : 0xFFFF;
  }
};

}  // namespace ws_test
