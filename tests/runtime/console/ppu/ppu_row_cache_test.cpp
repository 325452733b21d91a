// Kept layer rows and composed spans: a Ppu that keeps them draws every
// field as one that decodes and composes afresh, through VRAM and CGRAM
// writes (between fields and between the lines of a field, by the port, by
// DMA runs, by the journal's writes, by state loads, field snapshots and a
// whole copy put back) and every register they depend on; and it does reuse
// them, also across VRAM changes in regions they do not read. Kept lines
// and the sprite decisions of lines kept in step only follow the same
// changes, and OAM's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "runtime/console/ppu/ppu.h"
#include "tests/runtime/console/ppu/ppu_test_util.h"
#include "runtime/state/state_stream.h"

namespace {

using ppu_test::Scene;

// Mode 1 over BG1-BG3 with every tile, palette, priority and flip in the
// maps (each VRAM word from its address), at scrolls off the tile grid; BG3
// on the sub screen, added at half.
void build(Scene& s) {
  for (unsigned i = 0; i < 32768; i++) s.p->vram[i] = (uint16_t)(i ^ 0x1234);
  for (int i = 0; i < 256; i++) s.colour(i, (uint16_t)(i * 0x0421 + 7));
  s.hide_all_sprites();
  s.w(0x05, 0x01);
  s.w(0x07, 0x40);
  s.w(0x08, 0x44);
  s.w(0x09, 0x48);
  s.w(0x0B, 0x00);
  s.w(0x0C, 0x02);
  s.w16(0x0D, 0x17);
  s.w16(0x0E, 0x05);
  s.w16(0x0F, 0x1FE);
  s.w(0x2C, 0x03);
  s.w(0x2D, 0x04);
  s.w(0x30, 0x02);
  s.w(0x31, 0x73);
  s.w(0x00, 0x0F);
}

void cgram_word(Scene& s, uint8_t index, uint16_t value) {
  s.w(0x21, index);
  s.w(0x22, (uint8_t)value);
  s.w(0x22, (uint8_t)(value >> 8));
}

uint32_t field(Scene& s) {
  s.frame();
  return ppu_test::picture_crc(s);
}

struct Change {
  const char* name;
  std::function<void(Scene&)> apply;
  bool same_picture = false;  // the change leaves the picture as it is
};

void port_word(Scene& s, uint16_t address, uint16_t value) {
  s.w(0x15, 0x80);
  s.vmadd(address);
  s.w(0x18, (uint8_t)value);
  s.w(0x19, (uint8_t)(value >> 8));
}

const std::vector<Change>& changes() {
  static const std::vector<Change> list = {
      {"tile row through the port", [](Scene& s) { port_word(s, 0x0010, 0xFFFF); }},
      {"map entry through the port", [](Scene& s) { port_word(s, 0x4021, 0x6C05); }},
      {"bytes in bulk",
       [](Scene& s) {
         const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
         s.w(0x15, 0x80);
         s.vmadd(0x4400);
         ppu_vram_port_run(s.p, 0xA, 0, bytes, 1, 6);
       }},
      {"horizontal scroll", [](Scene& s) { s.w16(0x0D, 0x23); }},
      {"vertical scroll", [](Scene& s) { s.w16(0x10, 0x31); }},
      {"map base and size", [](Scene& s) { s.w(0x07, 0x4B); }},
      {"tile base", [](Scene& s) { s.w(0x0B, 0x31); }},
      {"mode 0", [](Scene& s) { s.w(0x05, 0x00); }},
      {"BG3 on the main screen, in front", [](Scene& s) {
         s.w(0x05, 0x09);
         s.w(0x2C, 0x07);
       }},
      {"big tiles", [](Scene& s) { s.w(0x05, 0x11); }},
      {"window on BG1", [](Scene& s) {
         s.w(0x23, 0x02);
         s.w(0x26, 0x30);
         s.w(0x27, 0x90);
         s.w(0x2E, 0x01);
       }},
      {"palette entries through the port",
       [](Scene& s) {
         for (int i = 0; i < 256; i += 3) cgram_word(s, (uint8_t)i, 0x7C1F);
       }},
      {"the same palette entry again", [](Scene& s) { cgram_word(s, 0x25, s.p->cgram[0x25]); }, true},
      {"fixed colour", [](Scene& s) { s.w(0x32, 0x3F); }},
      {"maths layers", [](Scene& s) { s.w(0x31, 0x21); }},
      {"subtraction", [](Scene& s) { s.w(0x31, 0xF3); }},
      {"fixed colour instead of the sub screen", [](Scene& s) { s.w(0x30, 0x00); }},
      {"brightness", [](Scene& s) { s.w(0x00, 0x09); }},
      {"sub screen layers", [](Scene& s) { s.w(0x2D, 0x06); }},
      {"colour window", [](Scene& s) {
         s.w(0x25, 0x20);
         s.w(0x26, 0x40);
         s.w(0x27, 0xA0);
         s.w(0x30, 0x12);
       }},
      {"direct store with notice", [](Scene& s) {
         for (int i = 0; i < 64; i++) s.p->vram[i] ^= 0x0F0F;
         ppu_vram_replaced(s.p);
       }},
  };
  return list;
}

TEST(PpuRowCache, FieldsMatchRowsDecodedAfresh) {
  for (const Change& c : changes()) {
    Scene kept, fresh;
    build(kept);
    build(fresh);
    ASSERT_TRUE(ppu_enable_row_cache(kept.p));
    ASSERT_EQ(field(kept), field(fresh)) << c.name;
    ASSERT_EQ(field(kept), field(fresh)) << c.name << ": the second field, from kept rows";
    const uint32_t before = field(fresh);
    c.apply(kept);
    c.apply(fresh);
    const uint32_t after = field(fresh);
    EXPECT_EQ(after == before, c.same_picture) << c.name << ": the change shows";
    EXPECT_EQ(field(kept), after) << c.name;
    EXPECT_EQ(field(kept), field(fresh)) << c.name << ": the field after";
  }
}

TEST(PpuRowCache, StateLoadWithOtherVramDecodesAgain) {
  Scene kept, other;
  build(kept);
  build(other);
  for (int i = 0; i < 0x4000; i++) other.p->vram[i] = (uint16_t)~other.p->vram[i];
  ASSERT_TRUE(ppu_enable_row_cache(kept.p));
  const uint32_t own = field(kept);
  const uint32_t others = field(other);
  ASSERT_NE(own, others);

  std::vector<uint8_t> image(1 << 20);
  StateStream out;
  state_stream_memory(&out, image.data(), image.size(), true);
  ppu_state(other.p, &out);
  StateStream in;
  state_stream_memory(&in, image.data(), image.size(), false);
  ppu_state(kept.p, &in);
  EXPECT_EQ(field(kept), others);
}

TEST(PpuRowCache, WholeCopyPutBackDrawsAsBefore) {
  // A speculative run's way back: VRAM and CGRAM changed and drawn, then the
  // copy of the Ppu taken before put back.
  Scene kept, fresh;
  build(kept);
  build(fresh);
  ASSERT_TRUE(ppu_enable_row_cache(kept.p));
  const uint32_t before = field(kept);
  Ppu* copy = (Ppu*)malloc(sizeof(Ppu));
  ASSERT_NE(copy, nullptr);
  memcpy(copy, kept.p, sizeof(Ppu));
  port_word(kept, 0x0010, 0xFFFF);
  port_word(kept, 0x4021, 0x6C05);
  cgram_word(kept, 0x25, 0x7C1F);
  EXPECT_NE(field(kept), before);
  ppu_copy_back(kept.p, copy);
  free(copy);
  EXPECT_EQ(field(kept), field(fresh));
  EXPECT_EQ(field(kept), before);
}

TEST(PpuRowCache, KeptRowsAreReused) {
  // VRAM stored into without notice: the kept rows still show the old
  // tiles, which proves they are drawn from; the notice brings the new ones.
  Scene kept, fresh;
  build(kept);
  build(fresh);
  ASSERT_TRUE(ppu_enable_row_cache(kept.p));
  const uint32_t before = field(kept);
  for (int i = 0; i < 0x4000; i++) {
    kept.p->vram[i] = 0;
    fresh.p->vram[i] = 0;
  }
  EXPECT_EQ(field(kept), before);
  ppu_vram_replaced(kept.p);
  EXPECT_EQ(field(kept), field(fresh));
  EXPECT_NE(field(fresh), before);
}

// One changed word of VRAM, by each way VRAM changes, taking the other
// Scene's Ppu as it is. Word $4281 is a BG1 map entry of lines 155-162,
// word $0010 a row of the tiles of BG1 and BG2.
struct VramPath {
  const char* name;
  std::function<void(Scene&, uint16_t address, uint16_t value)> apply;
};

std::vector<uint8_t> state_image(Ppu* p) {
  std::vector<uint8_t> image(1 << 18);
  StateStream out;
  state_stream_memory(&out, image.data(), image.size(), true);
  ppu_state(p, &out);
  return image;
}

void load_state_image(Ppu* p, std::vector<uint8_t>& image) {
  StateStream in;
  state_stream_memory(&in, image.data(), image.size(), false);
  ppu_state(p, &in);
}

int journal_beam_mode_on() { return 1; }

const std::vector<VramPath>& vram_paths() {
  static const std::vector<VramPath> list = {
      {"data port", [](Scene& s, uint16_t a, uint16_t v) { port_word(s, a, v); }},
      {"DMA run",
       [](Scene& s, uint16_t a, uint16_t v) {
         const uint8_t bytes[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
         s.w(0x15, 0x80);
         s.vmadd(a);
         ppu_vram_port_run(s.p, 0xA, 0, bytes, 1, 2);
       }},
      {"journal writes",
       [](Scene& s, uint16_t a, uint16_t v) {
         const uint8_t regs[2] = {0x18, 0x19}, values[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
         s.w(0x15, 0x80);
         s.vmadd(a);
         ppu_vram_port_writes(s.p, regs, values, 1, 2);
       }},
      {"state load",
       [](Scene& s, uint16_t a, uint16_t v) {
         std::vector<uint8_t> image = state_image(s.p);
         uint16_t* vram = (uint16_t*)(image.data() + sizeof(PpuStateHeader) + 1120);
         vram[a] = v;
         load_state_image(s.p, image);
       }},
      {"field snapshot",
       [](Scene& s, uint16_t a, uint16_t v) {
         PpuMachineHooks hooks{};
         hooks.journal_beam_mode = journal_beam_mode_on;
         ppu_set_machine_hooks(&hooks);
         std::vector<PpuFrameSnapshot> snap(1);
         ppu_snapshot_frame(&snap[0], s.p);
         memcpy(snap[0].bytes + 1120 + 2 * a, &v, 2);
         ppu_restore_snapshot(s.p, &snap[0]);
         hooks = PpuMachineHooks{};
         ppu_set_machine_hooks(&hooks);
       }},
      {"whole copy put back",
       [](Scene& s, uint16_t a, uint16_t v) {
         Ppu* copy = (Ppu*)malloc(sizeof(Ppu));
         memcpy(copy, s.p, sizeof(Ppu));
         copy->vram[a] = v;
         ppu_copy_back(s.p, copy);
         free(copy);
       }},
  };
  return list;
}

TEST(PpuRowCache, VramChangedBetweenLinesReachesTheRowsThatReadIt) {
  for (const VramPath& path : vram_paths()) {
    for (const uint16_t address : {(uint16_t)0x4281, (uint16_t)0x0010}) {
      Scene kept, fresh;
      build(kept);
      build(fresh);
      ASSERT_TRUE(ppu_enable_row_cache(kept.p));
      const uint32_t before = field(fresh);
      ASSERT_EQ(field(kept), before);
      ASSERT_EQ(field(kept), before) << "from kept rows";
      for (Scene* s : {&kept, &fresh}) {
        ppu_scanline_draw(s->p, 0);
        for (int l = 1; l <= 112; l++) ppu_scanline_draw(s->p, l);
        path.apply(*s, address, 0x6C05);
        for (int l = 113; l <= 224; l++) ppu_scanline_draw(s->p, l);
      }
      const std::string what = std::string(path.name) + " at " + std::to_string(address);
      EXPECT_NE(ppu_test::picture_crc(fresh), before) << what << ": the change shows";
      EXPECT_EQ(ppu_test::picture_crc(kept), ppu_test::picture_crc(fresh)) << what;
      EXPECT_EQ(field(kept), field(fresh)) << what << ": the field after";
    }
  }
}

TEST(PpuRowCache, KeptRowsOutliveVramChangesElsewhere) {
  // BG1's and BG2's tiles stored into without notice: the kept rows still
  // show the old ones after every way of changing a word no layer reads
  // ($7F00), and the new ones once their own region changes.
  for (const VramPath& path : vram_paths()) {
    Scene kept, fresh;
    build(kept);
    build(fresh);
    ASSERT_TRUE(ppu_enable_row_cache(kept.p));
    const uint32_t before = field(kept);
    for (int i = 0; i < 0x200; i++) {
      kept.p->vram[i] = 0;
      fresh.p->vram[i] = 0;
    }
    path.apply(kept, 0x7F00, 0x1111);
    path.apply(fresh, 0x7F00, 0x1111);
    EXPECT_EQ(field(kept), before) << path.name;
    path.apply(kept, 0x0000, 0x0101);
    path.apply(fresh, 0x0000, 0x0101);
    EXPECT_EQ(field(kept), field(fresh)) << path.name;
    EXPECT_NE(field(fresh), before) << path.name;
  }
}

// Sprites crowding lines just past the limits: 33 of 16 x 16 on lines
// 50-65 (range over) and nine of 32 x 32 on lines 120-151 (36 slices: time
// over), between the layers.
void crowd(Scene& s) {
  s.w(0x01, 0x60);  // 16x16 and 32x32 sprites, tiles at $0000
  s.w(0x2C, 0x13);
  for (int n = 0; n < 33; n++) s.sprite(n, 7 * n, 49, n, 0x30 | ((n & 7) << 1));
  for (int n = 40; n < 49; n++) s.sprite(n, 24 * (n - 40), 119, 2 * n, 0x20, true);
}

// One OAM word by each way OAM changes.
struct OamPath {
  const char* name;
  std::function<void(Scene&, int word, uint16_t value)> apply;
};

const std::vector<OamPath>& oam_paths() {
  static const std::vector<OamPath> list = {
      {"data port",
       [](Scene& s, int word, uint16_t v) {
         s.w(0x02, (uint8_t)word);
         s.w(0x03, 0);
         s.w(0x04, (uint8_t)v);
         s.w(0x04, (uint8_t)(v >> 8));
         s.w(0x02, 0);  // the address registers as they were
       }},
      {"state load",
       [](Scene& s, int word, uint16_t v) {
         std::vector<uint8_t> image = state_image(s.p);
         memcpy(image.data() + sizeof(PpuStateHeader) + 576 + 2 * word, &v, 2);
         load_state_image(s.p, image);
       }},
      {"field snapshot",
       [](Scene& s, int word, uint16_t v) {
         PpuMachineHooks hooks{};
         hooks.journal_beam_mode = journal_beam_mode_on;
         ppu_set_machine_hooks(&hooks);
         std::vector<PpuFrameSnapshot> snap(1);
         ppu_snapshot_frame(&snap[0], s.p);
         memcpy(snap[0].bytes + 576 + 2 * word, &v, 2);
         ppu_restore_snapshot(s.p, &snap[0]);
         hooks = PpuMachineHooks{};
         ppu_set_machine_hooks(&hooks);
       }},
      {"whole copy put back",
       [](Scene& s, int word, uint16_t v) {
         Ppu* copy = (Ppu*)malloc(sizeof(Ppu));
         memcpy(copy, s.p, sizeof(Ppu));
         copy->oam[word] = v;
         ppu_copy_back(s.p, copy);
         free(copy);
       }},
  };
  return list;
}

// The limit flags after each line of a field kept in step only, as bits.
std::vector<int> state_field_flags(Scene& s) {
  std::vector<int> flags;
  ppu_scanline_state(s.p, 0);
  for (int l = 1; l <= 224; l++) {
    s.p->range_over = 0;
    s.p->time_over = 0;
    ppu_scanline_state(s.p, l);
    flags.push_back(s.p->range_over | s.p->time_over << 1);
  }
  return flags;
}

TEST(PpuRowCache, LinesAndSpriteDecisionsFollowOam) {
  // Moving a sprite of each crowd: sprite 0 off its line (no range over),
  // sprite 45 down by 40 lines, and OBSEL's sizes.
  for (const OamPath& path : oam_paths()) {
    Scene kept, fresh;
    for (Scene* s : {&kept, &fresh}) {
      build(*s);
      crowd(*s);
    }
    ASSERT_TRUE(ppu_enable_row_cache(kept.p));
    const std::vector<int> before = state_field_flags(fresh);
    ASSERT_EQ(state_field_flags(kept), before);
    ASSERT_EQ(state_field_flags(kept), before) << "from kept decisions";
    const uint32_t picture = field(fresh);
    ASSERT_EQ(field(kept), picture);
    ASSERT_EQ(field(kept), picture) << "from kept lines";
    for (Scene* s : {&kept, &fresh}) {
      path.apply(*s, 0, (uint16_t)(200 << 8));
      path.apply(*s, 90, (uint16_t)((159 << 8) | 120));
    }
    EXPECT_NE(state_field_flags(fresh), before) << path.name << ": the change shows";
    EXPECT_EQ(state_field_flags(kept), state_field_flags(fresh)) << path.name;
    EXPECT_NE(field(fresh), picture) << path.name << ": the change shows";
    EXPECT_EQ(field(kept), field(fresh)) << path.name;
    for (Scene* s : {&kept, &fresh}) s->w(0x01, 0x20);
    EXPECT_EQ(state_field_flags(kept), state_field_flags(fresh)) << path.name << ": OBSEL";
    EXPECT_EQ(field(kept), field(fresh)) << path.name << ": OBSEL";
    for (Scene* s : {&kept, &fresh}) s->w(0x33, 0x02);
    for (int f = 0; f < 3; f++) EXPECT_EQ(field(kept), field(fresh)) << path.name << ": sprite interlace, field " << f;
  }
}

TEST(PpuRowCache, KeptSpriteLinesFollowTheirTiles) {
  // A row of the tiles of sprite 45 (tile 90 at word $05A0) and one of
  // sprite 3, by each way VRAM changes, between fields and between lines.
  for (const VramPath& path : vram_paths()) {
    Scene kept, fresh;
    for (Scene* s : {&kept, &fresh}) {
      build(*s);
      crowd(*s);
    }
    ASSERT_TRUE(ppu_enable_row_cache(kept.p));
    const uint32_t before = field(fresh);
    ASSERT_EQ(field(kept), before);
    ASSERT_EQ(field(kept), before) << "from kept sprite lines";
    for (Scene* s : {&kept, &fresh}) path.apply(*s, 0x05A3, 0xF00F);
    EXPECT_NE(field(fresh), before) << path.name << ": the change shows";
    EXPECT_EQ(field(kept), field(fresh)) << path.name;
    for (Scene* s : {&kept, &fresh}) {
      ppu_scanline_draw(s->p, 0);
      for (int l = 1; l <= 55; l++) ppu_scanline_draw(s->p, l);
      path.apply(*s, 0x0031, 0x0FF0);
      for (int l = 56; l <= 224; l++) ppu_scanline_draw(s->p, l);
    }
    EXPECT_EQ(ppu_test::picture_crc(kept), ppu_test::picture_crc(fresh)) << path.name << ": between lines";
    EXPECT_EQ(field(kept), field(fresh)) << path.name << ": the field after";
  }
}

// Sprites of every size, palette and flip over tiles of every word: drawn
// from the decoded tile rows kept with the rows as from VRAM, also after
// their tiles change through the port.
TEST(PpuRowCache, SpritesFromKeptTileRowsMatchSpritesDecodedAfresh) {
  Scene kept, fresh;
  ASSERT_TRUE(ppu_enable_row_cache(kept.p));
  for (Scene* s : {&kept, &fresh}) {
    build(*s);
    s->w(0x01, 0x62);  // 16x16 and 32x32, names at $4000 and $5000
    s->w(0x2C, 0x13);
    for (int n = 0; n < 48; n++)
      s->sprite(n, (n * 37) % 256, (n * 23) % 200, (n * 11) & 0xFF, 0x30 | ((n & 3) << 6) | ((n & 7) << 1) | (n & 1), n & 2);
  }
  for (int f = 0; f < 3; f++) {
    if (f == 2)
      for (Scene* s : {&kept, &fresh}) {
        s->vmadd(0x4100);
        for (int i = 0; i < 256; i++) {
          s->w(0x18, (uint8_t)(i * 5));
          s->w(0x19, (uint8_t)(i * 3));
        }
      }
    EXPECT_EQ(field(kept), field(fresh)) << "field " << f;
  }
}

TEST(PpuRowCache, ReferenceSeamDecodesEveryRow) {
  Scene kept;
  build(kept);
  ASSERT_TRUE(ppu_enable_row_cache(kept.p));
  const uint32_t before = field(kept);
  for (int i = 0; i < 0x4000; i++) kept.p->vram[i] = 0;
  ppu_set_row_cache_reference(1);
  const uint32_t reference = field(kept);
  ppu_set_row_cache_reference(0);
  EXPECT_NE(reference, before);
}

}  // namespace
