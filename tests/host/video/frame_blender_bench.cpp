// Blending a 512x448 picture with the kept one (new pictures, so each run
// also keeps the frame). Run from a Release build.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/video/frame_blender.h"

namespace {

void blend_512x448(benchmark::State& state) {
  FrameBlender* b = frame_blender_create();
  std::vector<uint32_t> picture(512 * 448);
  for (size_t i = 0; i < picture.size(); i++) picture[i] = (uint32_t)(i * 2654435761u);
  frame_blender_blend(b, picture.data(), 512, 448, 512 * 4, false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(frame_blender_blend(b, picture.data(), 512, 448, 512 * 4, false));
    benchmark::ClobberMemory();
  }
  frame_blender_destroy(b);
}
BENCHMARK(blend_512x448)->Unit(benchmark::kMicrosecond);

}  // namespace
