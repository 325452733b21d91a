// The reference renderer and the span renderer draw the same pictures on the
// line kinds both cover: modes 0-3 and plain mode 7, native width, no mosaic,
// no offset-per-tile entries, no mode-3 direct colour.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "runtime/console/ppu/ppu.h"
#include "runtime/state/state_stream.h"
#include "tests/runtime/console/ppu/ppu_test_util.h"

using ppu_test::Scene;

namespace {

void random_scene(Scene& s, std::mt19937& rng, int mode) {
  Ppu* p = s.p;
  auto r8 = [&] { return (uint8_t)rng(); };
  for (auto& w : p->vram) w = (uint16_t)rng();
  for (auto& c : p->cgram) c = (uint16_t)rng();
  for (auto& w : p->oam) w = (uint16_t)rng();
  for (auto& b : p->oam_hi) b = r8();
  // Keep sprites near the screen so that many cross each line.
  for (int n = 0; n < 128; n++) p->oam[2 * n] = (uint16_t)((p->oam[2 * n] & 0x00FF) | ((rng() % 240) << 8));
  PpuRegs& g = p->r;
  g.inidisp = (uint8_t)(1 + rng() % 15);
  g.obsel = r8();
  g.bgmode = (uint8_t)(mode | (r8() & 0xF0) | (mode == 1 ? (r8() & 8) : 0));
  g.mosaic = (uint8_t)(r8() & 0xF0);  // a size, but no layer uses it
  for (auto& sc : g.bgsc) sc = r8();
  g.bg12nba = r8();
  g.bg34nba = r8();
  g.m7sel = (uint8_t)(r8() & 0xC3);
  g.setini = (uint8_t)(r8() & 0x02);
  for (auto& h : g.hofs) h = (uint16_t)(rng() & 0x3FF);
  for (auto& v : g.vofs) v = (uint16_t)(rng() & 0x3FF);
  // Matrices that keep the picture readable, and wild ones.
  if (rng() & 1) {
    g.m7a = (uint16_t)(rng() & 0x3FF);
    g.m7b = (uint16_t)((rng() & 0x1FF) - 0x100);
    g.m7c = (uint16_t)((rng() & 0x1FF) - 0x100);
    g.m7d = (uint16_t)(rng() & 0x3FF);
  } else {
    g.m7a = (uint16_t)rng();
    g.m7b = (uint16_t)rng();
    g.m7c = (uint16_t)rng();
    g.m7d = (uint16_t)rng();
  }
  g.m7x = (uint16_t)(rng() & 0x1FFF);
  g.m7y = (uint16_t)(rng() & 0x1FFF);
  g.m7hofs = (uint16_t)(rng() & 0x1FFF);
  g.m7vofs = (uint16_t)(rng() & 0x1FFF);
  g.fixed_colour = (uint16_t)(rng() & 0x7FFF);
  g.w12sel = r8();
  g.w34sel = r8();
  g.wobjsel = r8();
  for (auto& e : g.wh) e = r8();
  g.wbglog = r8();
  g.wobjlog = r8();
  g.tm = (uint8_t)(r8() & 0x1F);
  g.ts = (uint8_t)(r8() & 0x1F);
  g.tmw = (uint8_t)(r8() & 0x1F);
  g.tsw = (uint8_t)(r8() & 0x1F);
  g.cgadsub = r8();
  g.cgwsel = (uint8_t)(r8() & 0xFE);
  if (mode == 2) {
    // BG3 entries enable no layer, so neither renderer applies offsets.
    unsigned base = (unsigned)(g.bgsc[2] & 0xFC) << 8;
    for (unsigned i = 0; i < 0x1000; i++) p->vram[(base + i) & 0x7FFF] &= 0x9FFF;
  }
}

TEST(PpuDifferential, ReferenceMatchesSpanRenderer) {
  std::mt19937 rng(12345);
  const int modes[] = {0, 1, 2, 3, 7};
  int mismatched_scenes = 0;
  for (int seed = 0; seed < 100; seed++) {
    int mode = modes[seed % 5];
    Scene s;
    random_scene(s, rng, mode);
    ppu_scanline_quiet(s.p, 0, 1);
    std::vector<uint32_t> span_row(256);
    int bad = 0;
    for (int line = 1 + seed % 5; line <= 224 && bad == 0; line += 9) {
      ppu_render_line(s.p, line, 1, 0);
      memcpy(span_row.data(), &s.picture[(size_t)(line - 1) * s.stride], 256 * 4);
      ppu_reference_line(s.p, line);
      for (int x = 0; x < 256; x++) {
        if (span_row[x] != s.px(x, line)) {
          ADD_FAILURE() << "seed " << seed << " mode " << mode << " line " << line << " x " << x
                        << std::hex << " span " << span_row[x] << " reference " << s.px(x, line)
                        << " main word " << s.p->main_line[x + PPU_LINE_ORIGIN] << " sub word "
                        << s.p->sub_line[x + PPU_LINE_ORIGIN] << " obj "
                        << s.p->obj_line[x + PPU_LINE_ORIGIN] << " bgmode " << int(s.p->r.bgmode)
                        << " cgwsel " << int(s.p->r.cgwsel) << " cgadsub " << int(s.p->r.cgadsub);
          bad = 1;
          break;
        }
      }
    }
    mismatched_scenes += bad;
    if (mismatched_scenes > 5) break;
  }
  EXPECT_EQ(mismatched_scenes, 0);
}

// With kept rows: every line drawn once to fill the decoded tile rows, then
// again at other scrolls (so no kept row holds and the tile rows serve),
// and after VRAM writes through the port over every tile of the layers (so
// no tile row holds either).
TEST(PpuDifferential, ReferenceMatchesKeptTileRows) {
  std::mt19937 rng(4242);
  const int modes[] = {0, 1, 3};
  int mismatched_scenes = 0;
  for (int seed = 0; seed < 30; seed++) {
    int mode = modes[seed % 3];
    Scene s;
    ASSERT_TRUE(ppu_enable_row_cache(s.p));
    random_scene(s, rng, mode);
    // 8x8 tiles: the path the tile rows serve.
    s.p->r.bgmode &= 0x0F;
    ppu_scanline_quiet(s.p, 0, 1);
    for (int line = 1; line <= 224; line++) ppu_render_line(s.p, line, 1, 0);
    for (int pass = 0; pass < 2; pass++) {
      if (pass == 0) {
        for (int l = 0; l < 4; l++) {
          s.p->r.hofs[l] = (uint16_t)((s.p->r.hofs[l] + 3) & 0x3FF);
          s.p->r.vofs[l] = (uint16_t)((s.p->r.vofs[l] + 1) & 0x3FF);
        }
      } else {
        s.w(0x15, 0x80);
        s.w(0x16, 0x00);
        s.w(0x17, 0x00);
        for (unsigned i = 0; i < 0x8000; i++) {
          uint16_t v = (uint16_t)(s.p->vram[i] * 0x9E37u + 0x1234u);
          s.w(0x18, (uint8_t)v);
          s.w(0x19, (uint8_t)(v >> 8));
        }
      }
      std::vector<uint32_t> span_row(256);
      int bad = 0;
      for (int line = 1 + seed % 3; line <= 224 && bad == 0; line += 5) {
        ppu_render_line(s.p, line, 1, 0);
        memcpy(span_row.data(), &s.picture[(size_t)(line - 1) * s.stride], 256 * 4);
        ppu_reference_line(s.p, line);
        for (int x = 0; x < 256; x++) {
          if (span_row[x] != s.px(x, line)) {
            ADD_FAILURE() << "seed " << seed << " mode " << mode << " pass " << pass << " line " << line
                          << " x " << x << std::hex << " span " << span_row[x] << " reference "
                          << s.px(x, line);
            bad = 1;
            break;
          }
        }
      }
      mismatched_scenes += bad;
    }
    if (mismatched_scenes > 5) break;
  }
  EXPECT_EQ(mismatched_scenes, 0);
}

// Kept rows and decoded tile rows draw what a Ppu without them draws in the
// reference form, over the extra columns, windows, every mode's layers and
// sprites, field after field with the scroll moving.
TEST(PpuDifferential, KeptTileRowsMatchTheReferenceForm) {
  std::mt19937 rng(99);
  for (int seed = 0; seed < 40; seed++) {
    int wide = (int)(rng() % 3) * 40;
    int mode = (int)(rng() % 4);
    const std::mt19937 scene_rng = rng;
    rng.discard(100000);
    int width = 256 + 2 * wide;
    std::vector<uint32_t> fast((size_t)width * 240), reference((size_t)width * 240);
    for (int form = 0; form < 2; form++) {
      std::mt19937 r = scene_rng;
      Scene s;
      random_scene(s, r, mode);
      std::vector<uint32_t>& picture = form ? reference : fast;
      ppu_set_output(s.p, picture.data(), (uint32_t)width * 4, 0);
      ppu_set_wide_columns(s.p, wide);
      if (form == 0) {
        ASSERT_TRUE(ppu_enable_row_cache(s.p));
      }
      ppu_set_decode_reference(form);
      for (int f = 0; f < 3; f++) {
        for (int l = 0; l < 4; l++) s.p->r.hofs[l] = (uint16_t)((s.p->r.hofs[l] + 5 * f) & 0x3FF);
        ppu_scanline_draw(s.p, 0);
        for (int line = 1; line <= 224; line++) ppu_scanline_draw(s.p, line);
      }
    }
    ppu_set_decode_reference(0);
    ASSERT_TRUE(fast == reference) << "seed " << seed << " wide " << wide;
  }
}

// Each vector width draws what the plain forms draw: every mode's layers at
// every scroll, sprites, windows and colour maths in every form, with and
// without the extra columns and the kept rows.
TEST(PpuDifferential, EveryVectorWidthMatchesThePlainForms) {
  std::mt19937 rng(2024);
  for (int seed = 0; seed < 48; seed++) {
    const int wide = (int)(rng() % 3) * 40;
    const int mode = seed % 4;
    const std::mt19937 scene_rng = rng;
    rng.discard(100000);
    const int width = 256 + 2 * wide;
    std::vector<uint32_t> plain;
    for (int level = 0; level <= 2; level++) {
      const int used = ppu_set_simd_level(level);
      if (used != level) continue;  // a width this processor lacks
      std::mt19937 r = scene_rng;
      Scene s;
      random_scene(s, r, mode);
      // 8x8 tiles on half the scenes: the layers' vector path; kept rows
      // on a third, decoded by it too.
      if (seed & 1) s.p->r.bgmode &= 0x0F;
      if (seed % 3 == 0) {
        ASSERT_TRUE(ppu_enable_row_cache(s.p));
      }
      std::vector<uint32_t> picture((size_t)width * 240);
      ppu_set_output(s.p, picture.data(), (uint32_t)width * 4, 0);
      ppu_set_wide_columns(s.p, wide);
      for (int f = 0; f < 2; f++) {
        for (int l = 0; l < 4; l++) s.p->r.hofs[l] = (uint16_t)((s.p->r.hofs[l] + 3 * f) & 0x3FF);
        ppu_scanline_draw(s.p, 0);
        for (int line = 1; line <= 224; line++) ppu_scanline_draw(s.p, line);
      }
      if (level == 0)
        plain = picture;
      else
        EXPECT_TRUE(picture == plain) << "seed " << seed << " mode " << mode << " wide " << wide << " level " << level;
    }
    ppu_set_simd_level(-1);
  }
}

// OAM changed during a field through the data port (the way DMA writes it)
// and by a state load, with and without kept rows: each vector width draws
// what the plain forms draw, the sprites following OAM from the next line.
TEST(PpuDifferential, SpritesFollowOamPortWritesAndStateLoadsAtEveryWidth) {
  for (int seed = 0; seed < 8; seed++) {
    std::vector<uint32_t> plain;
    for (int level = 0; level <= 2; level++) {
      if (ppu_set_simd_level(level) != level) continue;  // a width this processor lacks
      std::mt19937 r(7000 + (unsigned)seed);
      Scene s;
      random_scene(s, r, seed % 2);
      if (seed & 2) {
        ASSERT_TRUE(ppu_enable_row_cache(s.p));
      }
      std::vector<uint8_t> image(1 << 18);
      StateStream out;
      state_stream_memory(&out, image.data(), image.size(), true);
      ppu_state(s.p, &out);
      ASSERT_FALSE(out.failed);
      // Sprites through the port: Y on the lines still to come, or below
      // the picture (lowest 0: hidden). Every change brings sprites to
      // lines that had none, or takes them away.
      auto port_oam = [&](int sprites, int lowest) {
        s.w(0x02, 0);
        s.w(0x03, 0);
        for (int n = 0; n < sprites; n++) {
          s.w(0x04, (uint8_t)r());
          s.w(0x04, (uint8_t)(lowest ? lowest + r() % (224 - lowest) : 240));
          s.w(0x04, (uint8_t)r());
          s.w(0x04, (uint8_t)r());
        }
      };
      port_oam(128, 0);
      for (int f = 0; f < 2; f++) {
        ppu_scanline_draw(s.p, 0);
        for (int line = 1; line <= 224; line++) {
          if (line == 60) port_oam(16, 60);
          if (line == 110) port_oam(128, 0);
          if (line == 130) port_oam(8, 130);
          if (line == 150) port_oam(128, 0);
          if (line == 170) {
            StateStream in;
            state_stream_memory(&in, image.data(), image.size(), false);
            ppu_state(s.p, &in);
            ASSERT_FALSE(in.failed);
          }
          ppu_scanline_draw(s.p, line);
        }
      }
      if (plain.empty())
        plain = s.picture;
      else
        EXPECT_TRUE(s.picture == plain) << "seed " << seed << " level " << level;
    }
    ppu_set_simd_level(-1);
  }
}

}  // namespace

namespace {

// Any register setting, any column count: every line stays inside its row
// of the picture (the tail of each row is a canary) and of the hi-res row.
TEST(PpuRobustness, RandomScenesStayInsideTheirRows) {
  std::mt19937 rng(777);
  for (int seed = 0; seed < 40; seed++) {
    int wide = (int)(rng() % 300);
    Scene s;
    random_scene(s, rng, (int)(rng() % 8));
    PpuRegs& g = s.p->r;
    g.bgmode = (uint8_t)rng();
    g.mosaic = (uint8_t)rng();
    g.setini = (uint8_t)rng();
    g.cgwsel = (uint8_t)rng();
    if (rng() & 1) g.inidisp |= 0x80;
    int m = wide > 272 ? 272 : wide;
    int width = 256 + 2 * m;
    int stride = width + 16;
    std::vector<uint32_t> picture((size_t)stride * 240, 0xC0FFEE);
    std::vector<uint32_t> hires((size_t)stride * 240, 0xC0FFEE);
    ppu_set_output(s.p, picture.data(), (uint32_t)stride * 4, rng() & 8);
    ppu_set_wide_columns(s.p, wide);
    if (rng() & 1) ppu_set_hires_output(s.p, hires.data(), (uint32_t)stride * 4);
    ppu_scanline_draw(s.p, 0);
    for (int line = 1; line <= 240; line++) ppu_scanline_draw(s.p, line);
    for (int y = 0; y < 240; y++)
      for (int x = width; x < stride; x++) {
        ASSERT_EQ(picture[(size_t)y * stride + x], 0xC0FFEEu) << seed << " " << y << " " << x;
        ASSERT_EQ(hires[(size_t)y * stride + x], 0xC0FFEEu) << seed << " " << y << " " << x;
      }
  }
}

}  // namespace
