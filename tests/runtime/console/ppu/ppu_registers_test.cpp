// Register writes, data ports, reads and the state images.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/console/ppu/ppu.h"
#include "tests/runtime/console/ppu/ppu_test_util.h"

using ppu_test::Scene;

namespace {

TEST(PpuRegisters, ScrollLatchesShareTheWrittenBytes) {
  Scene s;
  s.w(0x0D, 0x12);
  s.w(0x0D, 0x34);
  EXPECT_EQ(s.p->r.hofs[0], 0x012);
  EXPECT_EQ(s.p->r.m7hofs, 0x1412);
  // VOFS takes the scroll latch whole; the mode-7 latch follows its own.
  s.w(0x0E, 0xFF);
  s.w(0x0E, 0x01);
  EXPECT_EQ(s.p->r.vofs[0], 0x1FF);
  EXPECT_EQ(s.p->r.m7vofs, 0x01FF);
  // The horizontal latch keeps the low three bits of the last byte.
  s.w(0x0F, 0x07);
  s.w(0x0F, 0x02);
  EXPECT_EQ(s.p->r.hofs[1], 0x200 | (0x07 & 0xF8) | (0x07 & 7));
}

TEST(PpuRegisters, Mode7MatrixTakesAllSixteenBitsAndCentreThirteen) {
  Scene s;
  s.w16(0x1B, 0xFFFF);
  s.w16(0x1F, 0xFFFF);
  EXPECT_EQ(s.p->r.m7a, 0xFFFF);
  EXPECT_EQ(s.p->r.m7x, 0x1FFF);
}

TEST(PpuRegisters, VmainRemapModes) {
  struct Case {
    uint8_t mode;
    uint16_t in, out;
  } cases[] = {
      {0, 0x1234, 0x1234},
      {1, 0x00FF, 0x00FF},
      {1, 0x0021, 0x0009},  // aaaaaaaa bbbccccc -> aaaaaaaa cccccbbb
      {2, 0x0041, 0x0009},  // 9-bit rotation
      {3, 0x0081, 0x0009},  // 10-bit rotation
      {3, 0xFC81, 0xFC09},
  };
  for (const Case& c : cases) EXPECT_EQ(vram_remap_address(c.in, c.mode), c.out) << int(c.mode);
  // Through the port: VMAIN remap 1, address $0021 writes word $0009.
  Scene s;
  s.w(0x15, 0x84);
  s.vmadd(0x0021);
  s.w(0x19, 0xAB);
  EXPECT_EQ(s.p->vram[0x0009], 0xAB00);
  EXPECT_EQ(s.p->vram_addr, 0x0022);
}

TEST(PpuRegisters, VramAddressWrapsPastTheTopWord) {
  Scene s;
  s.w(0x15, 0x80);
  s.vmadd(0x7FFF);
  s.w(0x18, 0x11);
  s.w(0x19, 0x22);
  EXPECT_EQ(s.p->vram[0x7FFF], 0x2211);
  EXPECT_EQ(s.p->vram_addr, 0x8000);
  s.w(0x18, 0x33);
  s.w(0x19, 0x44);
  EXPECT_EQ(s.p->vram[0x0000], 0x4433);
  EXPECT_EQ(s.p->vram_addr, 0x8001);
  EXPECT_EQ(s.p->vram_write_count, 4u);
}

TEST(PpuRegisters, VramIncrementSteps) {
  const struct {
    uint8_t vmain;
    uint16_t after;
  } cases[] = {{0x00, 0x101}, {0x01, 0x120}, {0x02, 0x180}, {0x03, 0x180}, {0x80, 0x100}};
  for (auto c : cases) {
    Scene s;
    SCOPED_TRACE(int(c.vmain));
    s.w(0x15, c.vmain);
    s.vmadd(0x100);
    s.w(0x18, 1);  // low byte: steps only when increment-on-high is clear
    EXPECT_EQ(s.p->vram_addr, c.after) << int(c.vmain);
  }
}

TEST(PpuRegisters, OamHighTableRepeatsEvery16Words) {
  Scene s;
  s.w(0x03, 0x01);
  s.w(0x02, 0x00);
  for (int i = 0; i < 34; i++) s.w(0x04, (uint8_t)(0x80 + i));
  for (int i = 2; i < 32; i++) EXPECT_EQ(s.p->oam_hi[i], 0x80 + i) << i;
  EXPECT_EQ(s.p->oam_hi[0], 0x80 + 32);
  EXPECT_EQ(s.p->oam_hi[1], 0x80 + 33);
}

TEST(PpuRegisters, Oam544BytesFillBothTables) {
  Scene s;
  s.w(0x03, 0x00);
  s.w(0x02, 0x00);
  for (int i = 0; i < 544; i++) {
    s.w(0x04, (uint8_t)i);
    if (i == 511) {
      EXPECT_EQ(s.p->oam_high, 1);
    } else if (i == 510) {
      EXPECT_EQ(s.p->oam_high, 0);
    }
  }
  EXPECT_EQ(s.p->oam[0], 0x0100);
  EXPECT_EQ(s.p->oam[255], (uint16_t)((511 & 0xFF) << 8 | (510 & 0xFF)));
  for (int i = 0; i < 32; i++) EXPECT_EQ(s.p->oam_hi[i], (uint8_t)(512 + i)) << i;
  EXPECT_EQ(s.p->oam_change_count, 256u + 32u);
}

TEST(PpuRegisters, CgramPairStoresAllSixteenBits) {
  Scene s;
  s.w(0x21, 5);
  s.w(0x22, 0xFF);
  s.w(0x22, 0xFF);
  EXPECT_EQ(s.p->cgram[5], 0xFFFF);
  EXPECT_EQ(s.p->cg_addr, 6);
  // The read side drops bit 15.
  s.w(0x21, 5);
  EXPECT_EQ(ppu_read(s.p, 0x3B), 0xFF);
  EXPECT_EQ(ppu_read(s.p, 0x3B), 0x7F);
  // On screen the colour is white: bits 0-14 only.
  s.w(0x00, 0x0F);
  s.w(0x21, 0);
  s.w(0x22, 0xFF);
  s.w(0x22, 0xFF);
  s.line(1);
  EXPECT_EQ(s.px(0, 1), 0xFFFFFFu);
}

TEST(PpuRegisters, FixedColourFieldsByBits) {
  Scene s;
  s.w(0x32, 0xE0 | 3);  // all three := 3
  EXPECT_EQ(s.p->r.fixed_colour, ppu_test::rgb(3, 3, 3));
  s.w(0x32, 0x40 | 31);
  EXPECT_EQ(s.p->r.fixed_colour, ppu_test::rgb(3, 31, 3));
}

TEST(PpuReads, MultiplyProduct) {
  struct Case {
    uint16_t a;
    uint8_t b;
    uint32_t product;
  } cases[] = {{0xFFFF, 0x01, 0xFFFFFF}, {0x7FFF, 0x7F, 0x3F7F81}, {0x8000, 0x80, 0x400000},
               {0x0002, 0xFF, 0xFFFFFE}};
  for (const Case& c : cases) {
    Scene s;
    s.w16(0x1B, c.a);
    s.w(0x1C, 0x00);
    s.w(0x1C, c.b);
    uint32_t got = ppu_read(s.p, 0x34) | (ppu_read(s.p, 0x35) << 8) | (ppu_read(s.p, 0x36) << 16);
    EXPECT_EQ(got, c.product) << std::hex << c.a << " " << int(c.b);
  }
}

TEST(PpuReads, VramReadPrefetch) {
  Scene s;
  s.p->vram[0x100] = 0x1122;
  s.p->vram[0x101] = 0x3344;
  s.w(0x15, 0x80);
  s.vmadd(0x100);  // loads the latch with word $100
  EXPECT_EQ(ppu_read(s.p, 0x39), 0x22);
  EXPECT_EQ(s.p->vram_addr, 0x100);  // low read does not step with increment-on-high
  EXPECT_EQ(ppu_read(s.p, 0x3A), 0x11);  // returns the old latch, then refills and steps
  EXPECT_EQ(s.p->vram_addr, 0x101);
  EXPECT_EQ(ppu_read(s.p, 0x39), 0x22);  // latch now holds word $100 again
  EXPECT_EQ(ppu_read(s.p, 0x3A), 0x11);  // refills with word $101, steps to $102
  EXPECT_EQ(ppu_read(s.p, 0x3A), 0x33);  // word $101, fetched by the read before it
  EXPECT_EQ(s.p->vram_addr, 0x103);
}

TEST(PpuReads, OamReadPairsAndHighTable) {
  Scene s;
  s.p->oam[0] = 0xBBAA;
  s.p->oam_hi[0] = 0xCC;
  s.p->oam_hi[1] = 0xDD;
  s.w(0x02, 0);
  s.w(0x03, 0);
  EXPECT_EQ(ppu_read(s.p, 0x38), 0xAA);
  EXPECT_EQ(ppu_read(s.p, 0x38), 0xBB);
  s.w(0x03, 1);
  s.w(0x02, 0);
  EXPECT_EQ(ppu_read(s.p, 0x38), 0xCC);
  EXPECT_EQ(ppu_read(s.p, 0x38), 0xDD);
}

int latch_enabled = 1;
int hv_calls = 0;
void test_hv_latch(uint16_t* dot, uint16_t* line) {
  hv_calls++;
  *dot = 0x155;
  *line = 0x10A;
}
int test_latch_enabled() { return latch_enabled; }

TEST(PpuReads, CounterLatchThroughTheMachineCallback) {
  Scene s;
  PpuMachineHooks hooks = {};
  hooks.main = s.p;
  hooks.hv_latch = test_hv_latch;
  hooks.counter_latch_enabled = test_latch_enabled;
  ppu_set_machine_hooks(&hooks);
  latch_enabled = 0;
  EXPECT_EQ(ppu_read(s.p, 0x37), 0);
  EXPECT_EQ(hv_calls, 0);
  EXPECT_EQ(ppu_read(s.p, 0x3F) & 0x40, 0);
  latch_enabled = 1;
  ppu_read(s.p, 0x37);
  EXPECT_EQ(hv_calls, 1);
  EXPECT_EQ(ppu_read(s.p, 0x3C), 0x55);
  EXPECT_EQ(ppu_read(s.p, 0x3C), 0x01);
  EXPECT_EQ(ppu_read(s.p, 0x3D), 0x0A);
  // $213F reports the latch, then clears it and both flip-flops.
  EXPECT_EQ(ppu_read(s.p, 0x3F) & 0x40, 0x40);
  EXPECT_EQ(ppu_read(s.p, 0x3F) & 0x40, 0);
  EXPECT_EQ(ppu_read(s.p, 0x3D), 0x0A);  // low byte again: the V flip-flop was cleared
  EXPECT_EQ(ppu_read(s.p, 0x3C), 0x55);
  ppu_set_machine_hooks(nullptr);
}

TEST(PpuReads, Stat78ReportsTheFieldAndStat77TheFlags) {
  Scene s;
  EXPECT_EQ(ppu_read(s.p, 0x3F), 0x03);
  ppu_scanline_state(s.p, 0);
  EXPECT_EQ(ppu_read(s.p, 0x3F), 0x83);
  EXPECT_EQ(ppu_read(s.p, 0x3E), 0x01);
  s.p->time_over = 1;
  s.p->range_over = 1;
  EXPECT_EQ(ppu_read(s.p, 0x3E), 0xC1);
  ppu_scanline_state(s.p, 0);  // a frame start clears both
  EXPECT_EQ(ppu_read(s.p, 0x3E), 0x01);
}

TEST(PpuRegisters, VblankReloadRestoresTheOamAddress) {
  Scene s;
  s.w(0x03, 0x01);
  s.w(0x02, 0x10);
  for (int i = 0; i < 5; i++) s.w(0x04, 0);
  ppu_vblank_reload(s.p);
  EXPECT_EQ(s.p->oam_addr, 0x10);
  EXPECT_EQ(s.p->oam_high, 1);
  EXPECT_EQ(s.p->oam_toggle, 0);
  s.w(0x33, 0x05);
  ppu_vblank_latch_overscan(s.p);
  ppu_vblank_reload(s.p);
  EXPECT_EQ(s.p->overscan, 1);
  EXPECT_EQ(s.p->screen_interlace, 1);
}

void fill_scene(Ppu* p) {
  for (int i = 0; i < 64; i++) reinterpret_cast<uint8_t*>(&p->r)[i] = (uint8_t)(i * 7 + 1);
  for (int i = 0; i < 256; i++) p->cgram[i] = (uint16_t)(i * 257);
  for (int i = 0; i < 256; i++) p->oam[i] = (uint16_t)(i * 31);
  for (int i = 0; i < 32; i++) p->oam_hi[i] = (uint8_t)(i + 100);
  for (int i = 0; i < 32768; i++) p->vram[i] = (uint16_t)(i * 3 + 5);
}

TEST(PpuState, ChunkRoundTripIsByteExact) {
  Scene a;
  fill_scene(a.p);
  std::vector<uint8_t> buf(8 + PPU_STATE_PAYLOAD + 16, 0xEE);
  StateStream w;
  state_stream_memory(&w, buf.data(), buf.size(), true);
  ppu_state(a.p, &w);
  ASSERT_FALSE(w.failed);
  ASSERT_EQ(w.position, 8 + PPU_STATE_PAYLOAD);
  EXPECT_EQ(0, memcmp(buf.data(), "PPU0", 4));
  uint32_t size;
  memcpy(&size, buf.data() + 4, 4);
  EXPECT_EQ(size, 66656u);
  EXPECT_EQ(0, memcmp(buf.data() + 8, &a.p->r, 64));
  EXPECT_EQ(0, memcmp(buf.data() + 8 + 64, a.p->cgram, 512));
  EXPECT_EQ(0, memcmp(buf.data() + 8 + 1120, a.p->vram, 65536));
  EXPECT_EQ(a.p->vram_write_count, 0u);

  Scene b;
  StateStream r;
  state_stream_memory(&r, buf.data(), buf.size(), false);
  ppu_state(b.p, &r);
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(0, memcmp(&a.p->r, &b.p->r, 64));
  EXPECT_EQ(0, memcmp(a.p->cgram, b.p->cgram, sizeof a.p->cgram));
  EXPECT_EQ(0, memcmp(a.p->oam, b.p->oam, sizeof a.p->oam));
  EXPECT_EQ(0, memcmp(a.p->oam_hi, b.p->oam_hi, sizeof a.p->oam_hi));
  EXPECT_EQ(0, memcmp(a.p->vram, b.p->vram, sizeof a.p->vram));
  EXPECT_EQ(b.p->vram_write_count, 1u);
  EXPECT_EQ(b.p->oam_change_count, 1u);

  // Saving b again gives the same bytes.
  std::vector<uint8_t> again(buf.size(), 0xEE);
  StateStream w2;
  state_stream_memory(&w2, again.data(), again.size(), true);
  ppu_state(b.p, &w2);
  EXPECT_EQ(buf, again);

  // Loading the same VRAM and OAM again changes neither count.
  StateStream r2;
  state_stream_memory(&r2, buf.data(), buf.size(), false);
  ppu_state(b.p, &r2);
  EXPECT_EQ(b.p->vram_write_count, 1u);
  EXPECT_EQ(b.p->oam_change_count, 1u);
}

TEST(PpuState, LatchesRoundTripAndSnapshotKeepsFortyBytes) {
  Scene a;
  a.w(0x15, 0x81);
  a.vmadd(0x1234);
  a.w(0x21, 9);
  a.w(0x22, 0x55);
  a.w(0x03, 1);
  a.w(0x02, 0x22);
  a.w(0x04, 0x77);
  a.p->h_latch = 0x123;
  a.p->m7_start_x = -5;
  ppu_scanline_state(a.p, 0);
  PpuLatchState l;
  ppu_save_latches(a.p, &l);
  Scene b;
  ppu_load_latches(b.p, &l);
  PpuLatchState l2;
  ppu_save_latches(b.p, &l2);
  EXPECT_EQ(0, memcmp(l.bytes, l2.bytes, sizeof l.bytes));
  EXPECT_EQ(b.p->vram_addr, 0x1234);
  EXPECT_EQ(b.p->vram_step, 32);
  EXPECT_EQ(b.p->cg_toggle, 1);
  EXPECT_EQ(b.p->oam_toggle, 1);
  EXPECT_EQ(b.p->m7_start_x, -5);

  auto snap = std::make_unique<PpuFrameSnapshot>();
  ppu_snapshot_frame(snap.get(), a.p);
  EXPECT_EQ(0, memcmp(snap->bytes, &a.p->r, 64));
  EXPECT_EQ(0, memcmp(snap->bytes + 66656, l.bytes, 40));
  for (int i = 66656 + 40; i < PPU_FRAME_SNAPSHOT_SIZE; i++) ASSERT_EQ(snap->bytes[i], 0) << i;
}

TEST(PpuObject, ResetKeepsTheOutputAndClearsTheRest) {
  Scene s(64);
  s.w(0x00, 0x0F);
  s.p->vram[5] = 1;
  ppu_reset(s.p);
  EXPECT_EQ(s.p->picture, s.picture.data());
  EXPECT_EQ(s.p->pitch, s.stride * 4);
  EXPECT_EQ(s.p->vram[5], 0);
  EXPECT_EQ(s.p->r.inidisp, 0);
  EXPECT_EQ(s.p->vram_step, 1);
  EXPECT_EQ(s.p->last_tracked_line, -1);
  EXPECT_EQ(s.p->bg_left, 0);  // the host sets the columns again
  ppu_set_wide_columns(s.p, 300);
  EXPECT_EQ(s.p->bg_left, 272);
  EXPECT_EQ(s.p->pic_right, 272);
  EXPECT_EQ(s.p->configured, 272);
}

TEST(PpuScanline, StateEventsDrawNothingAndCountStateOnlyLines) {
  Scene s;
  s.w(0x00, 0x0F);
  s.colour(0, ppu_test::rgb(31, 31, 31));
  uint64_t state = ppu_frame_services.state_only_lines, span = ppu_frame_services.span_lines;
  ppu_scanline_state(s.p, 0);
  for (int l = 1; l <= 224; l++) ppu_scanline_state(s.p, l);
  EXPECT_EQ(ppu_frame_services.state_only_lines - state, 224u);
  EXPECT_EQ(ppu_frame_services.span_lines, span);
  EXPECT_EQ(s.picture[0], 0xDEADBEEFu);
  // With the thread's draw flag off, drawing events count as state-only too.
  EXPECT_EQ(ppu_set_draw_enabled(0), 1);
  ppu_scanline_draw(s.p, 1);
  EXPECT_EQ(ppu_frame_services.state_only_lines - state, 225u);
  EXPECT_EQ(ppu_set_draw_enabled(1), 0);
  ppu_scanline_draw(s.p, 1);
  EXPECT_EQ(ppu_frame_services.span_lines - span, 1u);
  EXPECT_EQ(s.picture[0], 0xFFFFFFu);
}

TEST(PpuColumns, SplitRules) {
  Scene s;
  ppu_set_wide_columns(s.p, 64);
  ppu_set_column_split(s.p, 80, -5, 20);
  EXPECT_EQ(s.p->bg_left, 64);
  EXPECT_EQ(s.p->bg_right, 0);
  EXPECT_EQ(s.p->pic_left, 64);
  EXPECT_EQ(s.p->bias, 16);
  ppu_set_column_asymmetric(s.p, 1);  // T = 128: BG 64 / 0, picture 96 / 32
  EXPECT_EQ(s.p->bg_left, 64);
  EXPECT_EQ(s.p->bg_right, 0);
  EXPECT_EQ(s.p->pic_left, 96);
  EXPECT_EQ(s.p->pic_right, 32);
  const PpuRemapSegment good[2] = {{0, 32, -64, -32}, {32, 64, -32, 0}};
  const PpuRemapSegment overlapping[2] = {{0, 32, -64, -16}, {32, 64, -32, 0}};
  const PpuRemapSegment outside[1] = {{200, 300, 256, 300}};
  column_remap_set(s.p, 0, 1, 10, 20, good, 2);
  EXPECT_EQ(s.p->remap[1][0].count, 2);
  column_remap_set(s.p, 0, 1, 10, 20, overlapping, 2);
  EXPECT_EQ(s.p->remap[1][0].count, 0);
  column_remap_set(s.p, 1, 1, 10, 20, outside, 1);
  EXPECT_EQ(s.p->remap[1][1].count, 0);
  ppu_set_capture_columns(s.p, 40);
  EXPECT_EQ(s.p->bg_left, 0);
  EXPECT_EQ(s.p->pic_right, 40);
}

TEST(PpuScanline, MotionTrackingOncePerFrame) {
  Scene s;
  s.hide_all_sprites();
  s.sprite(3, 10, 50, 1, 0);
  ppu_scanline_state(s.p, 0);
  ppu_scanline_state(s.p, 5);
  EXPECT_EQ(s.p->motion[3], 0);
  struct Step {
    int x;
    int tile;
    int motion;
  } steps[] = {{41, 1, 4}, {73, 1, 3}, {73, 1, 2}, {80, 2, 0}, {81, 2, 4}};
  for (const Step& st : steps) {
    s.sprite(3, st.x, 50, st.tile, 0);
    ppu_scanline_state(s.p, 0);
    // Later lines of the same frame do not track again.
    s.sprite(3, st.x + 5, 50, st.tile, 0);
    ppu_scanline_state(s.p, 5);
    ppu_scanline_state(s.p, 5);
    s.sprite(3, st.x, 50, st.tile, 0);
    EXPECT_EQ(s.p->motion[3], st.motion) << st.x;
  }
}

TEST(PpuLogs, FrameServicesLineAndRegisterRing) {
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  ppu_frame_services_report(f);
  fclose(f);
  std::string line(text);
  free(text);
  EXPECT_EQ(line.rfind("{\"quillon_frame_services\":{\"provider\":\"span-ppu\",\"span_lines\":", 0), 0u);
  EXPECT_NE(line.find("\"reference_lines\":"), std::string::npos);
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find(' '), std::string::npos);
}

int32_t beam_h = 0, beam_v = 0;
int test_beam_at_access(uint16_t, int32_t* h, int32_t* v) {
  *h = beam_h;
  *v = beam_v;
  return 1;
}

TEST(PpuReads, RenderTimeOverridesFollowTheBeam) {
  Scene s;
  for (int i = 0; i < 256; i++) s.p->oam[i] = (uint16_t)(0x0100 * (i & 0xFF) + i);
  s.p->cgram[0] = 0x1234;
  s.p->cgram[7] = 0x5678;
  PpuMachineHooks hooks = {};
  hooks.main = s.p;
  hooks.beam_at_access = test_beam_at_access;
  ppu_set_machine_hooks(&hooks);
  struct Case {
    uint8_t inidisp, ts;
    int32_t h, v;
    uint8_t cg_low, oam;
  } cases[] = {
      {0x0F, 0x00, 400, 10, 0x34, 100},   // sprite evaluation, dot 100: byte 4 x 50
      {0x0F, 0x00, 80, 10, 0x78, 20},     // dot 20: byte 40; H below 88: CGRAM by address
      {0x0F, 0x01, 400, 10, 0x78, 100},   // a sub-screen layer keeps the address
      {0x0F, 0x00, 400, 0, 0x78, 100},    // line 0: CGRAM follows the address
      {0x0F, 0x00, 400, 230, 0x78, 5},    // vertical blank: both follow the registers
      {0x8F, 0x00, 400, 10, 0x78, 5},     // forced blank: likewise
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << " " << c.v << " " << int(c.inidisp));
    s.w(0x00, c.inidisp);
    s.w(0x2D, c.ts);
    s.w(0x21, 7);
    s.w(0x02, 5);  // OAM word 5: bytes 10, 11
    s.w(0x03, 0);
    beam_h = c.h;
    beam_v = c.v;
    EXPECT_EQ(ppu_read(s.p, 0x3B), c.cg_low);
    EXPECT_EQ(ppu_read(s.p, 0x38), c.oam);  // OAM word n holds n in its low byte
    EXPECT_EQ(s.p->oam_toggle, 1);          // the address moves as for a plain read
  }
  ppu_set_machine_hooks(nullptr);
}

TEST(PpuReads, OamReadDuringTheSpriteFetchPhase) {
  Scene s;
  s.hide_all_sprites();
  s.sprite(3, 10, 5, 0, 0);
  s.sprite(9, 20, 5, 0, 0);
  for (int i = 2; i < 256; i += 2) s.p->oam[i] = (uint16_t)((s.p->oam[i] & 0xFF00) | (i / 2));
  PpuMachineHooks hooks = {};
  hooks.main = s.p;
  hooks.beam_at_access = test_beam_at_access;
  ppu_set_machine_hooks(&hooks);
  s.w(0x00, 0x0F);
  // Line 10 fetches sprite 9 (the last in range) first, then sprite 3.
  const struct {
    int32_t h;
    uint8_t value;
  } cases[] = {{1050, 0}, {1090, 3}, {1082, 9}};
  for (auto c : cases) {
    s.w(0x02, 0);
    s.w(0x03, 0);
    beam_h = c.h;
    beam_v = 10;
    EXPECT_EQ(ppu_read(s.p, 0x38), c.value) << c.h;  // low byte of the sprite's first word
  }
  EXPECT_EQ(sprite_fetch_at_dot(s.p, 10, 0, 77), 9);
  EXPECT_EQ(sprite_fetch_at_dot(s.p, 10, 2, 77), 3);
  EXPECT_EQ(sprite_fetch_at_dot(s.p, 10, 4, 77), 77);
  EXPECT_EQ(sprite_fetch_at_dot(s.p, 30, 0, 77), 77);
  ppu_set_machine_hooks(nullptr);
}

int xlate_calls, observe_calls, line_hook_calls, fetch_calls;
uint16_t observed_word, observed_value;
void t_xlate(uint16_t) { xlate_calls++; }
void t_observe(uint16_t w, uint16_t v) {
  observe_calls++;
  observed_word = w;
  observed_value = v;
}
void t_line_hook(Ppu*, int, int, int) { line_hook_calls++; }
int t_has_source(int slot) { return slot == 0; }
uint16_t t_fetch(int, int column, int, int, uint16_t, uint16_t entry) {
  fetch_calls++;
  return column < 0 ? (uint16_t)1 : entry;  // tile 1 in the left columns
}

TEST(PpuTitleHooks, VramWritesLineEventsAndWideTiles) {
  Scene s(16);
  PpuTitleHooks hooks = {t_has_source, t_fetch, t_observe, t_xlate, t_line_hook, nullptr, nullptr, nullptr};
  ppu_set_title_hooks(&hooks);
  s.w(0x15, 0x80);
  s.vmadd(0x8123);
  s.w(0x18, 0x34);
  s.w(0x19, 0x12);
  EXPECT_EQ(xlate_calls, 2);
  EXPECT_EQ(observe_calls, 2);
  EXPECT_EQ(observed_word, 0x0123);
  EXPECT_EQ(observed_value, 0x1234);
  ppu_write_source = 3;  // journal replay: the title layer is not told
  s.w(0x18, 0);
  ppu_write_source = 0;
  EXPECT_EQ(xlate_calls, 2);
  ppu_scanline_quiet(s.p, 0, 0);
  EXPECT_EQ(line_hook_calls, 0);
  ppu_scanline_state(s.p, 0);
  EXPECT_EQ(line_hook_calls, 1);
  // BG1 (4 bits, 8x8) asks for every tile; the title layer puts tile 1 left
  // of column 0.
  s.w(0x00, 0x0F);
  s.w(0x05, 0x01);
  s.w(0x0B, 0x02);
  s.w(0x2C, 0x01);
  s.solid_tile(0x2000, 1, 4, 3);
  s.colour(3, ppu_test::rgb(31, 0, 0));
  s.line(1);
  EXPECT_EQ(fetch_calls, (256 + 32) / 8);
  EXPECT_EQ(s.px(-1, 1), ppu_test::out_of(ppu_test::rgb(31, 0, 0)));
  EXPECT_EQ(s.px(0, 1), 0u);
  ppu_set_title_hooks(nullptr);
}

std::vector<int> fetched_ys;
uint16_t t_fetch_y(int, int, int y, int, uint16_t, uint16_t entry) {
  fetched_ys.push_back(y);
  return entry;
}

// The title layer gets the line plus the vertical scroll before the map's
// height wraps it: that is how it tells world rows 256 pixels apart.
TEST(PpuTitleHooks, EightPixelTilesAskWithTheUnwrappedRow) {
  const struct {
    int vofs, want;
  } cases[] = {{0, 1}, {100, 101}, {300, 301}, {1023, 1024}};
  for (auto c : cases) {
    SCOPED_TRACE(c.vofs);
    Scene s(16);
    PpuTitleHooks hooks = {t_has_source, t_fetch_y, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    ppu_set_title_hooks(&hooks);
    s.w(0x00, 0x0F);
    s.w(0x05, 0x01);
    s.w(0x0B, 0x02);
    s.w(0x2C, 0x01);
    s.w(0x0E, (uint8_t)c.vofs);
    s.w(0x0E, (uint8_t)(c.vofs >> 8));
    fetched_ys.clear();
    s.line(1);
    ASSERT_FALSE(fetched_ys.empty());
    for (int y : fetched_ys) EXPECT_EQ(y, c.want);
    ppu_set_title_hooks(nullptr);
  }
}

int fetch16_calls, fetch16_column_at_minus1;
uint16_t t_fetch16(int, int column, int, int, uint16_t, uint16_t entry) {
  fetch16_calls++;
  if (fetch16_calls == 16) fetch16_column_at_minus1 = column;  // the 16th left pixel is column -1
  return column < 0 ? (uint16_t)1 : entry;
}
int32_t t_origin_x(int) { return 4; }
int32_t t_origin_y(int) { return 8; }
int32_t t_base_y(int) { return 0; }

TEST(PpuTitleHooks, SixteenPixelTilesTakeTheirPlaceFromTheWorldOrigin) {
  Scene s(16);
  PpuTitleHooks hooks = {t_has_source, t_fetch16, nullptr, nullptr, nullptr,
                         t_origin_x, t_origin_y, t_base_y};
  ppu_set_title_hooks(&hooks);
  s.w(0x00, 0x0F);
  s.w(0x05, 0x11);  // mode 1, BG1 16x16 tiles
  s.w(0x0B, 0x02);
  s.w(0x2C, 0x01);
  // Tile 1 as a 16x16 tile: quarters 1, 2 (top) and 17, 18 (bottom).
  const unsigned quarter[4] = {1, 2, 17, 18};
  for (int q = 0; q < 4; q++) {
    s.solid_tile(0x2000, quarter[q], 4, (unsigned)q + 1);
    s.colour(q + 1, ppu_test::rgb(8 * q + 1, 0, 31 - 8 * q));
  }
  s.line(1);
  // Only the pixels off the screen are asked for, one call each.
  EXPECT_EQ(fetch16_calls, 32);
  // x = -1: world (3, 9), the bottom-left quarter; the tile starts at -4.
  EXPECT_EQ(s.px(-1, 1), ppu_test::out_of(s.p->cgram[3]));
  EXPECT_EQ(fetch16_column_at_minus1, -4);
  // x = -4: world x 0, still the left half.
  EXPECT_EQ(s.px(-4, 1), ppu_test::out_of(s.p->cgram[3]));
  // x = -5: world x is negative, so the pixel keeps its own column (511 & 15)
  // in the right half; its row still comes from the world.
  EXPECT_EQ(s.px(-5, 1), ppu_test::out_of(s.p->cgram[4]));
  // On the screen the PPU's own entry (tile 0, empty) is drawn.
  EXPECT_EQ(s.px(0, 1), 0u);
  ppu_set_title_hooks(nullptr);
}

uint32_t ring_frame = 9;
uint32_t test_frame() { return ring_frame; }

TEST(PpuLogs, CollectingAFrameTakesTheTailOfThePreviousOne) {
  Scene s;
  PpuMachineHooks hooks = {};
  hooks.frame_number = test_frame;
  ppu_set_machine_hooks(&hooks);
  ring_frame = 9;
  ppu_scanline_state(s.p, 100);
  s.w(0x2C, 0x01);  // frame 9, line 101: not part of frame 10
  ppu_scanline_state(s.p, 229);
  s.w(0x2C, 0x02);  // frame 9, line 230: belongs to frame 10
  ring_frame = 10;
  s.w(0x2C, 0x03);  // frame 10 before its first event: line 0
  ppu_scanline_state(s.p, 50);
  s.w(0x18, 0x00);  // data port: not logged
  s.w(0x2C, 0x04);
  ppu_scanline_state(s.p, 229);
  s.w(0x2C, 0x05);  // frame 10 at line 230: belongs to frame 11
  ppu_set_speculative(1);
  s.w(0x2C, 0x06);  // a speculative run leaves no entry
  ppu_set_speculative(0);
  PpuRegLogEntry out[8];
  int overflow = -1;
  uint32_t n = ppu_reglog_collect_frame(10, out, 8, &overflow);
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(overflow, 0);
  EXPECT_EQ(out[0].value, 0x02);
  EXPECT_EQ(out[0].line, -1);
  EXPECT_EQ(out[0].frame, 10u);
  EXPECT_EQ(out[1].value, 0x03);
  EXPECT_EQ(out[1].line, 0);
  EXPECT_EQ(out[2].value, 0x04);
  EXPECT_EQ(out[2].line, 51);
  EXPECT_EQ(out[2].address, 0x212C);
  ppu_set_machine_hooks(nullptr);
}

}  // namespace
