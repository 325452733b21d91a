// The world map through the PPU: extra columns drawn from what the screen
// showed before, VRAM port writes observed while a scene is active, and an
// idle program drawing exactly as without the title's hooks.
#include <algorithm>
#include <vector>

#include "runtime/console/ppu/ppu.h"
#include "tests/runtime/console/ppu/ppu_test_util.h"
#include "tests/title/widescreen/ws_test_util.h"
#include "title/title_hooks.h"

namespace {

using ppu_test::Scene;

// World column wc: one of 15 solid tiles in one of 8 palettes.
uint16_t world_entry(int wc) { return (uint16_t)((1 + wc % 15) | (((wc / 15) % 8) << 10)); }
uint16_t colour_of(int t, int pal) { return ppu_test::rgb(2 * (unsigned)t, 4 * (unsigned)pal, 31 - (unsigned)t); }

struct WsPpu : ::testing::Test {
  Scene s{32};
  void SetUp() override {
    ws_test::clean_slots();
    s.w(0x00, 0x0F);
    s.w(0x05, 0x01);  // mode 1, 8x8 tiles
    s.w(0x0B, 0x02);  // BG1 characters at word $2000; the 32 x 32 map at word 0
    s.w(0x2C, 0x01);
    for (int t = 1; t <= 15; t++) {
      s.solid_tile(0x2000, (unsigned)t, 4, (unsigned)t);
      for (int pal = 0; pal < 8; pal++) s.colour(16 * pal + t, colour_of(t, pal));
    }
  }
  void TearDown() override {
    ws_test::clean_slots();
    ws_world_update(s.p);
  }
  uint32_t drawn(int wc) const {
    const uint16_t e = world_entry(wc);
    return ppu_test::out_of(colour_of(e & 0x3FF, (e >> 10) & 7));
  }
  // The tilemap column that shows world column wc.
  void stream_column(int wc) {
    for (int r = 0; r < 32; r++) s.map(0, wc & 31, r, world_entry(wc));
  }
  void draw() {
    for (int l = 1; l <= 224; l++) s.line(l);
  }
};

TEST_F(WsPpu, LeftColumnsShowWhatTheScreenShowedBefore) {
  // The layer scrolls right by 8 pixels a frame; the game writes each
  // column into the wrapped 32-column tilemap as it comes into view.
  for (int c = 0; c < 32; c++) stream_column(c);
  const int frames = 10;
  for (int k = 0; k < frames; k++) {
    if (k > 0) stream_column(k + 31);
    s.p->r.hofs[0] = (uint16_t)(8 * k);
    ws_scene_begin(0, 8 * k, 0);
    ws_world_update(s.p);
    for (int l = 1; l <= 8; l++) s.line(l);
  }
  const int k = frames - 1;
  for (int i = 0; i < 4; i++) {
    const int x = -32 + 8 * i + 3;
    EXPECT_EQ(s.px(x, 4), drawn(k - 4 + i)) << x;  // seen at frames k - 4 + i and before
    EXPECT_NE(s.px(x, 4), drawn(k + 28 + i)) << x;  // what the wrapped tilemap holds there
  }
  // On the screen and right of it: the tilemap.
  EXPECT_EQ(s.px(3, 4), drawn(k));
  EXPECT_EQ(s.px(256 + 3, 4), drawn(k));  // never seen: the wrapped map (column k & 31)
  WsStats st;
  ws_stats_get(0, &st);
  EXPECT_GT(st.left_world, 0u);
  EXPECT_GT(st.right_world_miss, 0u);
}

TEST_F(WsPpu, PortWritesReachTheWorldMapOnlyWhileASceneIsActive) {
  s.w(0x15, 0x80);
  ws_scene_begin(0, 72, 0);  // world column 9 at the left edge
  ws_world_update(s.p);
  s.vmadd(5 * 32 + 11);  // tilemap column 11, row 5: world (11, 5)
  s.w(0x18, 0x34);
  s.w(0x19, 0x12);
  uint16_t e = 0;
  EXPECT_EQ(ws_world_query(0, 11, 5, &e), 1);
  EXPECT_EQ(e, 0x1234);
  ws_world_update(s.p);  // idle
  EXPECT_EQ(title_hooks()->ws_observe_vram, nullptr);
  s.vmadd(5 * 32 + 11);
  s.w(0x18, 0x78);
  s.w(0x19, 0x56);
  EXPECT_EQ(ws_world_query(0, 11, 5, &e), 1);
  EXPECT_EQ(e, 0x1234);
}

TEST_F(WsPpu, WithoutASceneThePictureIsTheOneWithoutHooks) {
  for (int c = 0; c < 32; c++) stream_column(c * 3);
  s.p->r.hofs[0] = 21;
  s.p->r.vofs[0] = 5;
  // A scene that has ended leaves the source and supply hooks installed.
  ws_scene_begin(0, 0, 0);
  ws_world_update(s.p);
  ws_world_update(s.p);
  ASSERT_EQ(title_hooks()->ws_fetch_columns, ws_fetch_columns);
  draw();
  const std::vector<uint32_t> with_hooks = s.picture;
  ppu_set_title_hooks(nullptr);
  std::fill(s.picture.begin(), s.picture.end(), 0xDEADBEEF);
  draw();
  ppu_set_title_hooks(title_hooks());
  EXPECT_EQ(with_hooks, s.picture);
}

}  // namespace
