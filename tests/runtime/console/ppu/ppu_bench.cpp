// Frame rendering cost: a mode-1 frame with three layers and 64 sprites
// (at the widest vector width, at SSE2 width and in the plain forms, and with
// colour maths pixel by pixel for comparison), the same
// with 64 wide columns per side, and a light frame; the busy frame again with
// kept layer rows, as the machine's PPU draws it, still and with 1 KiB of
// sprite tiles uploaded through the data port before every frame, and
// scrolling.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "runtime/console/ppu/ppu.h"

namespace {

struct Bench {
  Ppu* p;
  std::vector<uint32_t> picture;
  Bench(int wide, bool heavy) {
    p = ppu_create();
    ppu_set_draw_enabled(1);
    int width = 256 + 2 * wide;
    picture.assign((size_t)width * 240, 0);
    ppu_set_output(p, picture.data(), (uint32_t)width * 4, 0);
    ppu_set_wide_columns(p, wide);
    std::mt19937 rng(7);
    for (auto& w : p->vram) w = (uint16_t)rng();
    for (auto& c : p->cgram) c = (uint16_t)(rng() & 0x7FFF);
    auto w = [&](uint8_t r, uint8_t v) { ppu_write(p, r, v); };
    w(0x00, 0x0F);
    w(0x05, 0x01);
    w(0x07, 0x00);
    w(0x08, 0x04);
    w(0x09, 0x08);
    w(0x0B, 0x32);
    w(0x0C, 0x04);
    w(0x01, 0x02);
    for (int n = 0; n < 128; n++) {
      bool on = heavy && n < 64;
      p->oam[2 * n] = (uint16_t)((rng() % 256) | ((on ? rng() % 224 : 240) << 8));
      p->oam[2 * n + 1] = (uint16_t)rng();
    }
    // Heavy: some large, all X < 256. Light: all small at Y 240, so that
    // no sprite reaches a visible line.
    for (auto& b : p->oam_hi) b = heavy ? (uint8_t)(rng() & 0xAA) : 0;
    w(0x2C, heavy ? 0x17 : 0x01);
    if (heavy) {
      w(0x2D, 0x02);
      w(0x30, 0x02);
      w(0x31, 0x41);
    }
  }
  ~Bench() { ppu_destroy(p); }
  void frame() {
    ppu_scanline_draw(p, 0);
    for (int l = 1; l <= 224; l++) ppu_scanline_draw(p, l);
  }
};

void BM_Mode1Frame3Layers64Sprites(benchmark::State& state) {
  Bench b(0, true);
  for (auto _ : state) b.frame();
}
BENCHMARK(BM_Mode1Frame3Layers64Sprites)->Unit(benchmark::kMicrosecond);

void BM_Mode1Frame3Layers64SpritesScalarMaths(benchmark::State& state) {
  Bench b(0, true);
  ppu_set_compose_reference(1);
  for (auto _ : state) b.frame();
  ppu_set_compose_reference(0);
}
BENCHMARK(BM_Mode1Frame3Layers64SpritesScalarMaths)->Unit(benchmark::kMicrosecond);

// The same at SSE2 width and in the plain forms, for processors without
// AVX2 and for comparison.
void BM_Mode1Frame3Layers64SpritesAtWidth(benchmark::State& state) {
  Bench b(0, true);
  ppu_set_simd_level((int)state.range(0));
  for (auto _ : state) b.frame();
  ppu_set_simd_level(-1);
}
BENCHMARK(BM_Mode1Frame3Layers64SpritesAtWidth)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Mode1FrameWide64(benchmark::State& state) {
  Bench b(64, true);
  for (auto _ : state) b.frame();
}
BENCHMARK(BM_Mode1FrameWide64)->Unit(benchmark::kMicrosecond);

void BM_LightFrameOneLayer(benchmark::State& state) {
  Bench b(0, false);
  for (auto _ : state) b.frame();
}
BENCHMARK(BM_LightFrameOneLayer)->Unit(benchmark::kMicrosecond);

void BM_Mode1Frame3Layers64SpritesKept(benchmark::State& state) {
  Bench b(0, true);
  ppu_enable_row_cache(b.p);
  for (auto _ : state) b.frame();
}
BENCHMARK(BM_Mode1Frame3Layers64SpritesKept)->Unit(benchmark::kMicrosecond);

void BM_Mode1Frame3Layers64SpritesKeptUpload(benchmark::State& state) {
  Bench b(0, true);
  ppu_enable_row_cache(b.p);
  std::vector<uint8_t> tiles(1024);
  for (size_t i = 0; i < tiles.size(); i++) tiles[i] = (uint8_t)(i * 7);
  for (auto _ : state) {
    // Sprite tiles at word $7800, which no layer of the frame reads.
    ppu_write(b.p, 0x15, 0x80);
    ppu_write(b.p, 0x16, 0x00);
    ppu_write(b.p, 0x17, 0x78);
    ppu_vram_port_run(b.p, 0xA, 0, tiles.data(), 1, (uint32_t)tiles.size());
    b.frame();
  }
}
BENCHMARK(BM_Mode1Frame3Layers64SpritesKeptUpload)->Unit(benchmark::kMicrosecond);

// Kept rows with the three layers scrolling by a column every frame: no
// row holds, the decoded tile rows do; and the same decoding every tile
// row afresh.
void scrolling(benchmark::State& state, int reference) {
  Bench b(0, true);
  ppu_enable_row_cache(b.p);
  ppu_set_decode_reference(reference);
  int f = 0;
  for (auto _ : state) {
    f++;
    for (int layer = 0; layer < 3; layer++) {
      ppu_write(b.p, (uint8_t)(0x0D + 2 * layer), (uint8_t)f);
      ppu_write(b.p, (uint8_t)(0x0D + 2 * layer), (uint8_t)(f >> 8));
    }
    b.frame();
  }
  ppu_set_decode_reference(0);
}
void BM_Mode1Frame3Layers64SpritesKeptScrolling(benchmark::State& state) { scrolling(state, 0); }
BENCHMARK(BM_Mode1Frame3Layers64SpritesKeptScrolling)->Unit(benchmark::kMicrosecond);
void BM_Mode1Frame3Layers64SpritesKeptScrollingDecodedAfresh(benchmark::State& state) { scrolling(state, 1); }
BENCHMARK(BM_Mode1Frame3Layers64SpritesKeptScrollingDecodedAfresh)->Unit(benchmark::kMicrosecond);

}  // namespace
