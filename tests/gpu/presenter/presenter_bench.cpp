// Time per present: a 256x224 picture into the 1440x1080 viewport of a
// 1920x1080 window (DisplayAspect 4:3), upload, draw and swap, under Xvfb
// with llvmpipe. Run from a Release build.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <string>

#include "gpu/presenter/presenter.h"
#include "host/video/output_method.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/gpu/presenter/presenter_defaults.h"

namespace {

void present_256x224_into_1440x1080(benchmark::State& state) {
  if (!gl_test_video_init()) {
    state.SkipWithError("no display");
    return;
  }
  gl_test_default_settings();
  gl_set_display_aspect(0);
  OutputMethodOps table = {};
  gl_output_install(&table);
  gl_set_swap_interval(0);
  SDL_Window* window = gl_test_window(1920, 1080);
  if (!window || !gl_output_init(window)) {
    state.SkipWithError("no GL context");
    return;
  }
  uint32_t n = 0;
  for (auto _ : state) {
    uint32_t* px = nullptr;
    int32_t pitch = 0;
    gl_output_acquire_buffer(256, 224, &px, &pitch);
    for (int i = 0; i < 256 * 224; i++) px[i] = 0xFF000000u | (n + (uint32_t)i) * 2654435761u >> 8;
    gl_output_present();
    glFinish();
    n++;
  }
  gl_output_destroy();
  SDL_DestroyWindow(window);
}
BENCHMARK(present_256x224_into_1440x1080)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
