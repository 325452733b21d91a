// The margin builder's per-frame entry: the layout check, the probes, the
// nearly uniform second layer, the scenes it begins, the settings and the
// debug line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/title/widescreen/metatile_field.h"

namespace {

using mt_test::Field;
using mt_test::kForeign;

// Each test sets up a synthetic two-layer field, spoils or varies one part of it, runs the margin
// builder and checks which layers end up with a scene source. The changes must come between
// f.screen and f.frame, because the builder judges the tables, registers and VRAM it finds when
// called. Settings, caches and scene slots outlive a single test, so they are reset before and
// after each one.
class MetatileFrame : public ::testing::Test {
 protected:
  Field f{2, 1, 5, 4};  // 128 x 64 tiles, blocks of 4 x 4, sub-blocks of 2 x 2

  // The variables are cleared before the reset because settings are read once and then kept; a
  // value inherited from the environment would otherwise decide the outcome.
  void SetUp() override {
    unsetenv("QUILLON_WS_BG_MARGINS");
    unsetenv("QUILLON_WS_BG_MARGINS_DEBUG");
    mt_reset_for_test();
    ws_reset_all();
  }
  void TearDown() override {
    ws_reset_all();
    mt_reset_for_test();
    unsetenv("QUILLON_WS_BG_MARGINS");
    unsetenv("QUILLON_WS_BG_MARGINS_DEBUG");
  }
  static bool served(int i) { return ws_scene_has_source(i) != 0; }
  // The VRAM word of probe point j of a screen at (x0, y0).
  uint16_t& probe(int i, int x0, int y0, int j) {
    // Twelve points, j = 0 to 11: x offsets run from 10 to 230, y offsets cycle through six rows
    // from 12 to 192. Point 7, for example, lies at (x0 + 150, y0 + 48).
    return f.ppu->vram[Field::vram_word(f.layout.layers[i].vram_map, x0 + 10 + 20 * j,
                                        y0 + 12 + 36 * (j % 6))];
  }
};

TEST_F(MetatileFrame, MatchingLayersAreServedWithTheMapAsProvider) {
  f.screen(400, 136, 300, 64);
  f.frame();
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(served(i));
    const WsSceneSlot* s = ws_scene_slot(i);
    EXPECT_EQ(s->world_provider, &mt_tile_provider);
    EXPECT_EQ(s->world_provider_ctx, &f.layout.layers[i]);
    EXPECT_EQ(s->provider_on_screen, i == 0 ? 1 : 0);
    EXPECT_EQ(s->fallback_tile, 0);
    EXPECT_EQ(s->hold_frames, 60);
    EXPECT_EQ(s->frame_hscroll, f.ppu->r.hofs[i]);
    EXPECT_EQ(s->frame_vscroll, f.ppu->r.vofs[i]);
  }
  EXPECT_EQ(ws_scene_origin_x(0), 400);
  EXPECT_EQ(ws_scene_start_y(0), 136);
  EXPECT_EQ(ws_scene_origin_x(1), 300);
  EXPECT_EQ(ws_scene_start_y(1), 64);
  // The update took the visible tilemap into the world map.
  uint16_t entry = 0;
  EXPECT_EQ(ws_world_query(0, 400 / 8 + 3, 136 / 8 + 2, &entry), 1);
  EXPECT_EQ(entry, f.truth(0, 400 / 8 + 3, 136 / 8 + 2));
}

TEST_F(MetatileFrame, TwoProbesThatDisagreeSkipTheLayer) {
  for (int wrong : {0, 1, 2, 12}) {
    SCOPED_TRACE(wrong);
    f.screen(400, 136, 300, 64);
    // 5 and 7 share no factor with 12, so the indices do not repeat and the number of differing
    // probes is exactly wrong: with 2, points 0 and 5 on the first layer, 3 and 10 on the second.
    for (int j = 0; j < wrong; j++) probe(0, 400, 136, (5 * j) % 12) = kForeign;
    for (int j = 0; j < wrong; j++) probe(1, 300, 64, (7 * j + 3) % 12) = kForeign;
    f.frame();
    EXPECT_EQ(served(0), wrong <= 1);
    EXPECT_EQ(served(1), wrong <= 1);
  }
  // One layer skipped, the other still examined.
  f.screen(400, 136, 300, 64);
  probe(0, 400, 136, 4) = kForeign;
  probe(0, 400, 136, 9) = kForeign;
  f.frame();
  EXPECT_FALSE(served(0));
  EXPECT_TRUE(served(1));
}

TEST_F(MetatileFrame, ScreenPositionFromScrollAndCamera) {
  // The position is the camera plus the signed difference between scroll and camera, taken in nine
  // bits across and eight down. Camera 512 with scroll 0 differs by -512, whose low nine bits are
  // zero, giving 512. Camera 10 with scroll $1F0 differs by 486, read as -26, giving -16; a
  // negative position skips the layer.
  struct Case {
    uint16_t camera_x, hofs, camera_y, vofs;
    int x0, y0;  // -1: the layer is skipped
  } cases[] = {
      {512, 0x300, 300, 300 & 0xFF, 256, 300},  // dx = $100 counts as -256
      {512, 0x2FF, 300, 300 & 0xFF, 767, 300},  // dx = $FF
      {512, 0x000, 300, (300 + 128) & 0xFF, 512, 172},  // dy = $80 counts as -128
      {512, 0x000, 300, (300 + 127) & 0xFF, 512, 427},
      {10, 0x1F0, 64, 64, -1, -1},  // x0 = -16
      {64, 64, 10, 0xF0, -1, -1},   // y0 = -16
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hofs << " " << c.vofs);
    f.screen(400, 136, 300, 64);
    f.camera(0, c.camera_x, c.camera_y);
    f.ppu->r.hofs[0] = c.hofs;
    f.ppu->r.vofs[0] = c.vofs;
    // The picture must be drawn at the derived position, or the probes would refuse the layer and
    // hide the result under test.
    if (c.x0 >= 0) f.show(0, c.x0, c.y0);
    f.frame();
    EXPECT_EQ(served(0), c.x0 >= 0);
    if (c.x0 >= 0) {
      EXPECT_EQ(ws_scene_origin_x(0), c.x0);
      EXPECT_EQ(ws_scene_start_y(0), c.y0);
    }
    EXPECT_TRUE(served(1));
  }
}

TEST_F(MetatileFrame, LayoutMustMatchThePicture) {
  struct Case {
    const char* what;
    void (*change)(Field&, unsigned&);
    // Unlike a probe mismatch, a layout mismatch drops both layers, even when only one layer's
    // register differs.
    bool first, second;
  } cases[] = {
      {"as laid out", [](Field&, unsigned&) {}, true, true},
      {"BG1SC differs", [](Field& f, unsigned&) { f.ppu->r.bgsc[0] ^= 2; }, false, false},
      {"BG2SC differs", [](Field& f, unsigned&) { f.ppu->r.bgsc[1] ^= 2; }, false, false},
      {"mode not allowed", [](Field& f, unsigned&) { f.ppu->r.bgmode = 0x00; }, false, false},
      {"BG1 of 16 x 16 tiles", [](Field& f, unsigned&) { f.ppu->r.bgmode = 0x11; }, false, false},
      {"BG2 of 16 x 16 tiles", [](Field& f, unsigned&) { f.ppu->r.bgmode = 0x21; }, false, false},
      {"BG3 priority bit", [](Field& f, unsigned&) { f.ppu->r.bgmode = 0x09; }, true, true},
      {"flags bit 0 clear", [](Field&, unsigned& flags) { flags = 2; }, false, false},
      {"no cartridge", [](Field& f, unsigned&) { f.machine.cart = nullptr; }, false, false},
      {"tile table below $8000", [](Field& f, unsigned&) { f.poke16(mt_test::kTilesPtr, 0x7FFF); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.screen(400, 136, 300, 64);
    // Cases leave their changes behind; without this line the null cartridge would carry over into
    // the tile table case.
    f.machine.cart = f.cart;
    f.poke16(mt_test::kTilesPtr, 0x8000);
    unsigned flags = 1;
    c.change(f, flags);
    f.frame(flags);
    EXPECT_EQ(served(0), c.first);
    EXPECT_EQ(served(1), c.second);
  }
  // Without a machine or work RAM nothing is served either.
  f.screen(400, 136, 300, 64);
  f.machine.cart = f.cart;
  f.poke16(mt_test::kTilesPtr, 0x8000);
  mt_margins_frame(nullptr, f.ppu, f.wram.data(), &f.layout, 1, 0, 0);
  EXPECT_FALSE(served(0));
  mt_margins_frame(&f.machine, f.ppu, nullptr, &f.layout, 1, 0, 0);
  EXPECT_FALSE(served(0));
  f.frame();
  EXPECT_TRUE(served(0));
}

TEST_F(MetatileFrame, InvalidLayoutOrNoPpuRunsNoUpdate) {
  f.screen(400, 136, 300, 64);
  MetatileLayout bad = f.layout;
  bad.block_log2 = 6;  // 5 + 6 = 11
  // A scene begun by hand gains a source only through an update, so it reveals which of the calls
  // below ran one. f.frame(0) begins no scene itself but still updates.
  ws_scene_begin(0, 400, 136);
  mt_margins_frame(&f.machine, f.ppu, f.wram.data(), &bad, 1, 0, 0);
  mt_margins_frame(&f.machine, nullptr, f.wram.data(), &f.layout, 1, 0, 0);
  mt_margins_frame(&f.machine, f.ppu, f.wram.data(), nullptr, 1, 0, 0);
  EXPECT_FALSE(served(0));  // still armed, never updated
  f.frame(0);
  EXPECT_TRUE(served(0));  // the update made it active
}

// A second layer that shows one entry nearly everywhere: block type 14 is
// four sub-blocks of that entry; type 15 has one other tile, its top-left.
class MetatileUniform : public MetatileFrame {
 protected:
  static constexpr uint16_t kUniform = 0x0001, kOther = 0x0C02;
  // The highest probes lie at y = 64 + 12 = 76, tile row 9, while type 15 differs from type 14
  // only in row 8. The probes thus pass for every string of tiles, leaving the decision to the
  // check for nearly uniform layers.
  static constexpr int kY0 = 64;  // block row 2: tile row 8, which no probe reads

  void SetUp() override {
    MetatileFrame::SetUp();
    for (int k = 0; k < 4; k++) {
      // A sub-block takes four words, eight bytes: number 60 starts at $8000 + 480 = $81E0, number
      // 61 at $81E8.
      f.rom_poke16(0x02, (uint16_t)(0x8000 + 2 * (60 * 4 + k)), kUniform);
      f.rom_poke16(0x02, (uint16_t)(0x8000 + 2 * (61 * 4 + k)), k == 0 ? kOther : kUniform);
      f.poke16(mt_test::kSubTable[1] + 2 * (14 * 4 + k), 60);
      f.poke16(mt_test::kSubTable[1] + 2 * (15 * 4 + k), k == 0 ? 61 : 60);
    }
    f.load();
    for (int b = 0; b < 32 * 16; b++) f.wram[mt_test::kBlockMap[1] + b] = 14;
  }
  // Other tiles in blocks 0..n-1 of block row 2; the picture shows 'M' ones
  // as the map has them and 'D' ones as something else.
  void second_layer(const std::string& tiles, uint8_t direct_second = 0) {
    for (int b = 0; b < 32 * 16; b++) f.wram[mt_test::kBlockMap[1] + b] = 14;
    for (size_t c = 0; c < tiles.size(); c++) f.wram[mt_test::kBlockMap[1] + 2 * 32 + c] = 15;
    f.screen(400, 136, 0, kY0);
    // Begins no scene, but makes the edited tables current so that mt_tile_at can supply the
    // picture written below.
    f.frame(0);
    for (int Y = kY0 / 8; Y <= kY0 / 8 + 28; Y++)
      for (int X = 0; X <= 32; X++)
        f.ppu->vram[Field::vram_word(mt_test::kVramMap[1], 8 * X, 8 * Y)] = mt_tile_at(f.layer(1), 8 * X, 8 * Y);
    for (size_t c = 0; c < tiles.size(); c++)
      if (tiles[c] == 'D') f.ppu->vram[Field::vram_word(mt_test::kVramMap[1], 32 * (int)c, kY0)] = kForeign;
    f.frame(1, 0, direct_second);
  }
};

// The outcome hangs on which count fills first, from left to right. DMMDMMMM holds six matches but
// meets its second difference after only two; MMMMMMDD is accepted before either difference is
// reached.
TEST_F(MetatileUniform, AcceptedAfterSixMatchesBeforeTwoDifferences) {
  struct Case {
    const char* tiles;
    bool served;
  } cases[] = {
      {"MMMMMM", true},    {"MMMMM", false},   {"", false},        {"DMMMMMM", true},
      {"MMDMMMM", true},   {"DMMDMMMM", false}, {"MMMMMMDD", true}, {"MDMMMDMM", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tiles);
    second_layer(c.tiles);
    EXPECT_EQ(served(1), c.served);
    EXPECT_TRUE(served(0));
  }
}

TEST_F(MetatileUniform, DirectSecondNeedsOnlyTheProbes) {
  second_layer("", 1);
  EXPECT_TRUE(served(1));
}

TEST_F(MetatileFrame, DisabledBuilderBeginsNothingButKeepsItsDuties) {
  f.screen(400, 136, 300, 64);
  f.frame();
  ASSERT_TRUE(served(0));
  uint16_t entry;
  ASSERT_EQ(ws_world_query(0, 400 / 8, 136 / 8, &entry), 1);

  setenv("QUILLON_WS_BG_MARGINS", "0", 1);
  mt_forget_settings_for_test();
  // Primes the cache, so that the later lookup shows whether the disabled call emptied it: a kept
  // entry would cost no cartridge read. With the counter cleared before f.frame, the total of 2
  // also shows that the disabled call read nothing itself.
  mt_tile_cached(f.layer(0), 7, 7);
  g_cart_reads = 0;
  f.frame();
  // Nothing begun, and the slots of the served frame were reset.
  EXPECT_FALSE(served(0));
  EXPECT_FALSE(served(1));
  EXPECT_EQ(ws_world_query(0, 400 / 8, 136 / 8, &entry), 0);
  // The caches were emptied all the same.
  mt_tile_cached(f.layer(0), 7, 7);
  EXPECT_EQ(g_cart_reads, 2u);

  // The reset came once: a scene begun by someone else is updated and kept.
  ws_scene_begin(0, 400, 136);
  f.frame();
  EXPECT_TRUE(served(0));
  EXPECT_EQ(ws_world_query(0, 400 / 8, 136 / 8, &entry), 1);
}

TEST_F(MetatileFrame, SettingsAreReadOnce) {
  setenv("QUILLON_WS_BG_MARGINS", "0", 1);
  f.screen(400, 136, 300, 64);
  f.frame();
  EXPECT_FALSE(served(0));
  // Has no effect on the next frame: the stored setting holds until mt_forget_settings_for_test.
  unsetenv("QUILLON_WS_BG_MARGINS");
  f.frame();
  EXPECT_FALSE(served(0));
  for (const char* value : {"1", "", "yes"}) {
    setenv("QUILLON_WS_BG_MARGINS", value, 1);
    mt_forget_settings_for_test();
    f.frame();
    EXPECT_TRUE(served(0)) << value;
  }
}

int debug_lines(const std::string& text) {
  int n = 0;
  for (size_t at = text.find("[metatile-bg] "); at != std::string::npos; at = text.find("[metatile-bg] ", at + 1)) n++;
  return n;
}

TEST_F(MetatileFrame, DebugLineEveryHundredAndTwentyCalls) {
  setenv("QUILLON_WS_BG_MARGINS_DEBUG", "1", 1);
  f.screen(400, 136, 300, 64);
  probe(1, 300, 64, 0) = kForeign;
  probe(1, 300, 64, 1) = kForeign;
  MetatileLayout bad = f.layout;
  bad.sub_log2 = 3;
  testing::internal::CaptureStderr();
  f.frame();
  std::string first = testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, "[metatile-bg] scene=1 layers=1/0\n");
  testing::internal::CaptureStderr();
  // Lines come on counted calls 1, 121 and 241; call 121 runs with flags 0 and so reports zeros.
  // If the calls with the bad layout counted too, this loop would make 480 calls and print four
  // lines.
  for (int n = 2; n <= 241; n++) {
    f.frame(n == 121 ? 0 : 1);
    mt_margins_frame(&f.machine, f.ppu, f.wram.data(), &bad, 1, 0, 0);  // not counted
  }
  std::string rest = testing::internal::GetCapturedStderr();
  EXPECT_EQ(rest, "[metatile-bg] scene=0 layers=0/0\n[metatile-bg] scene=1 layers=1/0\n");

  for (const char* value : {"0", ""}) {
    setenv("QUILLON_WS_BG_MARGINS_DEBUG", value, 1);
    // Restarts the call count as well as the settings, so the next frame would print if the
    // setting were on; in the middle of a period its silence would prove nothing.
    mt_reset_for_test();
    testing::internal::CaptureStderr();
    f.frame();
    EXPECT_EQ(debug_lines(testing::internal::GetCapturedStderr()), 0) << value;
  }
}

}  // namespace
