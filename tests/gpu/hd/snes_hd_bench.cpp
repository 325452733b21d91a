// The HD renderer at Mode7Scale 4: a 256 x 224 field with a perspective
// mode-7 floor below line 40 drawn at 1,024 x 896, with the GPU upload and
// draw times of its timer queries as counters, under Xvfb with llvmpipe.
// Run from a Release build.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstring>
#include <random>
#include <vector>

#include "gpu/hd/snes_hd_internal.h"
#include "tests/gpu/gl_fixture.h"

namespace {

LineHistory* floor_history() {
  LineHistory* h = history_create(256, 224);
  std::mt19937 rng(1);
  std::vector<uint16_t> vram(32768);
  for (uint16_t& w : vram) w = (uint16_t)rng();
  const int32_t snap = history_store_vram(h, vram.data());
  for (uint32_t k = 0; k < 224; k++) {
    HistoryLine l;
    memset(&l, 0, sizeof l);
    l.kind = k < 40 ? HISTORY_DRAWN : HISTORY_MODE7_REGS;
    l.number = (uint16_t)(k + 1);
    l.snapshot = (uint16_t)snap;
    l.brightness = 15;
    l.valid_right = 256;
    for (uint16_t& c : l.cgram) c = (uint16_t)(rng() & 0x7FFF);
    for (int x = 0; x < 256; x++) l.plane[x] = HISTORY_BG1_MAIN | HISTORY_OBJ_MAIN, l.colour[x] = rng() & 0xFFFFFF;
    const double a = 16384.0 / (k + 23);
    l.regs[0] = a, l.regs[3] = a, l.regs[4] = 128, l.regs[5] = 128;
    history_store_line(h, k, &l);
  }
  // The fit works on the stored lines, so it comes after the last of them.
  history_fit_affine(h);
  return h;
}

void hd_mode7_scale_4(benchmark::State& state) {
  if (!gl_test_video_init()) {
    state.SkipWithError("no display");
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_Window* window = gl_test_window(64, 64);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  SnesHdGpu* hd = context ? snes_hd_create() : nullptr;
  if (!hd) {
    state.SkipWithError("no HD renderer");
    return;
  }
  LineHistory* h = floor_history();
  double upload_ns = 0, draw_ns = 0;
  uint64_t timed = 0, last_frame = 0;
  for (auto _ : state) {
    HdOutput out;
    if (!snes_hd_render(hd, h, 4, 1024, 896, false, 134217728, nullptr, 0, nullptr, 0, &out)) {
      state.SkipWithError("refused");
      break;
    }
    // Makes the GPU complete the frame inside the timed iteration; otherwise the loop would time
    // little more than the submission.
    glFinish();
    HdGpuStats stats;
    snes_hd_read_stats(hd, true, &stats);
    // Adds each timed frame once: a repeated frame number means no new result, and 0 is the
    // starting value, so it is not counted either.
    if (stats.gpu_frame != last_frame) {
      upload_ns += (double)stats.upload_ns, draw_ns += (double)stats.draw_ns;
      timed++, last_frame = stats.gpu_frame;
    }
  }
  if (timed) {
    // Nanoseconds summed over the timed frames become a mean in milliseconds; the test above keeps
    // the division from running with no timed frame.
    state.counters["gpu_upload_ms"] = upload_ns / timed / 1e6;
    state.counters["gpu_draw_ms"] = draw_ns / timed / 1e6;
  }
  history_free(h);
  // The renderer goes before the context, because deleting its GL objects needs the context to be
  // current.
  snes_hd_destroy(hd);
  SDL_GL_DestroyContext(context);
  SDL_DestroyWindow(window);
}
BENCHMARK(hd_mode7_scale_4)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
