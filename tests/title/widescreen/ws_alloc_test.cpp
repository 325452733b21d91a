// A failed plane allocation: a process of its own, since planes once
// allocated are kept for the rest of the run.
#include <cstdlib>

#include "title/title_hooks.h"
#include "tests/title/widescreen/ws_test_util.h"

namespace {

int g_calls, g_fail_at;
void* failing_alloc(size_t count, size_t size) {
  return ++g_calls == g_fail_at ? nullptr : calloc(count, size);
}

TEST(WsPlanes, AFailedAllocationZeroesTheRecordAndReleasesThePlanes) {
  for (int fail_at = 1; fail_at <= 4; fail_at++) {
    SCOPED_TRACE(fail_at);
    g_calls = 0;
    g_fail_at = fail_at;
    ws_set_plane_alloc(failing_alloc);
    ws_set_hold_frames(0, 100);
    ws_set_row_locked(0, 1);
    ws_scene_begin(0, 256, 64);
    EXPECT_EQ(g_calls, 4);  // the others were made and released again
    const WsSceneSlot* s = ws_scene_slot(0);
    EXPECT_EQ(s->armed, 0);
    EXPECT_EQ(s->hold_frames, 0);
    EXPECT_EQ(s->row_locked, 0);
    EXPECT_EQ(s->world_tiles, nullptr);
    EXPECT_EQ(s->seen_stamp, nullptr);
    EXPECT_EQ(title_hooks()->ws_observe_vram, nullptr);
  }
  // Allocated with the next begin; zero-filled, kept.
  ws_set_plane_alloc(nullptr);
  ws_scene_begin(0, 256, 64);
  const WsSceneSlot* s = ws_scene_slot(0);
  ASSERT_NE(s->world_tiles, nullptr);
  EXPECT_EQ(s->armed, 1);
  EXPECT_EQ(ws_world_query(0, 4095, 1023, nullptr), 0);
  EXPECT_EQ(s->seen_stamp[4096 * 1024 - 1], 0);
  uint16_t* tiles = s->world_tiles;
  ws_scene_begin(0, 0, 0);
  EXPECT_EQ(s->world_tiles, tiles);
  // A periodic begin allocates nothing.
  g_calls = 0;
  ws_set_plane_alloc(failing_alloc);
  ws_scene_begin_periodic(1);
  EXPECT_EQ(g_calls, 0);
  EXPECT_EQ(ws_scene_slot(1)->world_tiles, nullptr);
  ws_set_plane_alloc(nullptr);
  ws_reset_all();
}

}  // namespace
