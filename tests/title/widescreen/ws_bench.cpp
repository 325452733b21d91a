// The widescreen world map's costs: a field with a 64 KiB VRAM DMA while no
// scene is begun (the title's hooks installed) against the same field with
// no hooks at all, and the tile supply of a frame with both slots active
// and 32 extra columns on each side.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "runtime/console/ppu/ppu.h"
#include "title/title_hooks.h"
#include "title/widescreen/ws_scene.h"

namespace {

struct Field {
  Ppu* p;
  std::vector<uint32_t> picture;
  std::vector<uint8_t> dma;
  explicit Field(int wide) {
    p = ppu_create();
    ppu_reset(p);
    ppu_set_draw_enabled(1);
    const int width = 256 + 2 * wide;
    picture.assign((size_t)width * 240, 0);
    ppu_set_output(p, picture.data(), (uint32_t)width * 4, 0);
    ppu_set_wide_columns(p, wide);
    std::mt19937 rng(11);
    dma.resize(65536);
    for (auto& b : dma) b = (uint8_t)rng();
    for (auto& c : p->cgram) c = (uint16_t)(rng() & 0x7FFF);
    auto w = [&](uint8_t r, uint8_t v) { ppu_write(p, r, v); };
    w(0x00, 0x0F);
    w(0x05, 0x01);
    w(0x07, 0x01);  // BG1 map at word 0, 64 wide
    w(0x08, 0x09);  // BG2 map at word $0800, 64 wide
    w(0x0B, 0x32);
    w(0x15, 0x80);
    w(0x2C, 0x03);
  }
  ~Field() { ppu_destroy(p); }
  // The whole of VRAM uploaded as one mode-1 DMA, then the picture.
  void run() {
    ppu_write(p, 0x16, 0);
    ppu_write(p, 0x17, 0);
    ppu_vram_port_run(p, 0xA, 0, dma.data(), 1, (uint32_t)dma.size());
    for (int l = 1; l <= 224; l++) ppu_render_line(p, l, 1, 0);
  }
  void idle_hooks() {
    ws_scene_begin(0, 0, 0);  // the first begin installs the hooks
    ws_world_update(p);
    ws_world_update(p);  // both slots idle: the observer is gone
  }
};

void BM_FieldVramDmaWithoutHooks(benchmark::State& state) {
  Field f(32);
  ppu_set_title_hooks(nullptr);
  for (auto _ : state) f.run();
}
BENCHMARK(BM_FieldVramDmaWithoutHooks)->Unit(benchmark::kMicrosecond);

void BM_FieldVramDmaNoSceneBegun(benchmark::State& state) {
  Field f(32);
  f.idle_hooks();
  for (auto _ : state) f.run();
  ppu_set_title_hooks(nullptr);
}
BENCHMARK(BM_FieldVramDmaNoSceneBegun)->Unit(benchmark::kMicrosecond);

// For comparison: while a scene is active every write is observed.
void BM_FieldVramDmaSceneActive(benchmark::State& state) {
  Field f(32);
  for (auto _ : state) {
    ws_scene_begin(0, 0, 0);
    ws_scene_begin(1, 0, 0);
    ws_world_update(f.p);
    f.run();
  }
  ws_world_update(f.p);
  ppu_set_title_hooks(nullptr);
}
BENCHMARK(BM_FieldVramDmaSceneActive)->Unit(benchmark::kMicrosecond);

// The calls the PPU makes in a frame with both slots active: 224 lines,
// BG1 and BG2, every 8-pixel tile step of 256 + 2 x 32 columns.
void BM_FrameTileSupplyBothSlots(benchmark::State& state) {
  Field f(32);
  for (int slot = 0; slot < 2; slot++) {
    ws_scene_begin(slot, 4096 + 3, 512);
    ws_world_update(f.p);
    for (int y = 0; y < 100; y++)
      for (int x = 0; x < 700; x++)
        if ((x * 7 + y) % 3) ws_world_store(ws_scene_slot(slot), x, y, (uint16_t)(x + y));
  }
  ws_set_fallback_tile(1, 0x0011);
  uint32_t sum = 0;
  for (auto _ : state) {
    for (int slot = 0; slot < 2; slot++) {
      ws_scene_begin(slot, 4096 + 3 + 8, 512);
    }
    ws_world_update(f.p);
    for (int line = 1; line <= 224; line++)
      for (int slot = 0; slot < 2; slot++) {
        if (!ws_scene_has_source(slot)) continue;
        for (int x = -32 - 3; x < 256 + 32; x += 8)
          sum += ws_fetch_columns(slot, x, 512 + line, 4096 + 3 + 8, (uint16_t)(line * 32), 7);
      }
  }
  benchmark::DoNotOptimize(sum);
  ws_world_update(f.p);
  ws_world_update(f.p);
  ppu_set_title_hooks(nullptr);
}
BENCHMARK(BM_FrameTileSupplyBothSlots)->Unit(benchmark::kMicrosecond);

// The same frame drawn by the PPU, with both slots serving and without
// hooks: the difference is the supply's share of the picture.
void BM_FrameDrawnBothSlotsActive(benchmark::State& state) {
  Field f(32);
  f.run();
  for (auto _ : state) {
    ws_scene_begin(0, 0, 0);
    ws_scene_begin(1, 0, 0);
    ws_world_update(f.p);
    for (int l = 1; l <= 224; l++) ppu_render_line(f.p, l, 1, 0);
  }
  ws_world_update(f.p);
  ppu_set_title_hooks(nullptr);
}
BENCHMARK(BM_FrameDrawnBothSlotsActive)->Unit(benchmark::kMicrosecond);

void BM_FrameDrawnWithoutHooks(benchmark::State& state) {
  Field f(32);
  f.run();
  ppu_set_title_hooks(nullptr);
  for (auto _ : state)
    for (int l = 1; l <= 224; l++) ppu_render_line(f.p, l, 1, 0);
}
BENCHMARK(BM_FrameDrawnWithoutHooks)->Unit(benchmark::kMicrosecond);

}  // namespace

