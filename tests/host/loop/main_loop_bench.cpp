// CPU share of the windowed main loop at 60 Hz: a real window and the SDL
// renderer SDL picks (OpenGL under Xvfb), the real clock and pacing, and a
// machine that draws a fixed picture without emulating anything, so the
// figure is the host's own cost per second of play; in monitor and TV mode
// (fields on the guest worker, the display as the clock where it blocks),
// and paused (pictures a second). Run under xvfb-run.
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "host/base/game_descriptor.h"
#include "host/config/host_config.h"
#include "host/loop/guest_worker.h"
#include "host/loop/host_state.h"
#include "host/loop/main_loop.h"
#include "host/video/output_method.h"
#include "host/video/present.h"
#include "host/video/present_state.h"
#include "host/loop/present_timing.h"

namespace {

std::vector<uint32_t> g_picture_px(256 * 224);
const uint32_t* picture(int32_t* pitch) {
  *pitch = 256 * 4;
  return g_picture_px.data();
}
void run_frame(uint32_t) {}
void render(uint32_t frame) {
  for (size_t i = 0; i < g_picture_px.size(); i++) g_picture_px[i] = (uint32_t)(i * 2654435761u + frame * 40503u);
}
const HostLoopMachine kMachine = {run_frame, nullptr, render, nullptr, nullptr};
int use_worker() { return 1; }

PresentSource g_source = {};

// A real window at the scale with the output method, the host around it;
// null (the benchmark skipped) when SDL or the window cannot start.
SDL_Window* bench_window(benchmark::State& state, int scale, int output_method) {
  if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) {
    state.SkipWithError(SDL_GetError());
    return nullptr;
  }
  config_defaults(&g_host_settings);
  g_host_settings.output_method = output_method;
  g_host_settings.vsync = 1;
  g_host_settings.display_aspect = 1;
  static GameDescriptor desc = {};
  desc.display_name = "bench";
  desc.use_guest_worker = use_worker;
  host_descriptor_install(&desc);
  SDL_Window* window = SDL_CreateWindow("bench", 256 * scale, 224 * scale, 0);
  sdl_output_install(&g_output_ops);
  g_picture_geometry = {256, 224, 1, 1};
  if (!window || !g_output_ops.init(window)) {
    state.SkipWithError("no window");
    return nullptr;
  }
  const char* name = SDL_GetRendererName(sdl_output_renderer());
  state.SetLabel(name ? name : "?");
  g_source.picture = picture;
  present_source_set(&g_source);
  g_host = HostState{};
  g_host.window = window;
  g_host.machine = &kMachine;
  return window;
}

void bench_window_close(SDL_Window* window) {
  guest_worker_stop();
  tv_mode_set(false);
  present_source_set(nullptr);
  present_shutdown();
  g_output_ops.destroy();
  SDL_DestroyWindow(window);
  SDL_Quit();
}

void BM_WindowedLoop60Hz(benchmark::State& state) {
  SDL_Window* window = bench_window(state, (int)state.range(0), (int)state.range(1));
  if (!window) return;
  tv_mode_set(state.range(2) != 0);
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    g_host.stop_frame = 180;
    const double w0 = wall_seconds(), c0 = process_cpu_seconds();
    host_main_loop();
    wall += wall_seconds() - w0;
    cpu += process_cpu_seconds() - c0;
  }
  state.counters["cpu_percent_of_one_core"] = wall > 0 ? 100.0 * cpu / wall : 0;
  state.counters["fps"] = wall > 0 ? 180.0 * state.iterations() / wall : 0;
  bench_window_close(window);
}
// {window scale, output method, TV mode}
BENCHMARK(BM_WindowedLoop60Hz)
    ->Args({1, 0, 0})
    ->Args({3, 0, 0})
    ->Args({1, 1, 0})
    ->Args({3, 1, 0})
    ->Args({3, 0, 1})
    ->Args({3, 1, 1})
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A paused game for 150 passes (about 2.4 s of 16 ms sleeps): what it draws
// and what it costs while nothing on screen changes.
void BM_PausedLoop(benchmark::State& state) {
  SDL_Window* window = bench_window(state, 3, (int)state.range(0));
  if (!window) return;
  g_host.paused = true;
  host_main_loop_max_passes_set(150);
  double cpu = 0, wall = 0;
  uint64_t pictures = 0;
  for (auto _ : state) {
    const double w0 = wall_seconds(), c0 = process_cpu_seconds();
    host_main_loop();
    wall += wall_seconds() - w0;
    cpu += process_cpu_seconds() - c0;
    pictures += host_presentations();
  }
  host_main_loop_max_passes_set(0);
  state.counters["cpu_percent_of_one_core"] = wall > 0 ? 100.0 * cpu / wall : 0;
  state.counters["pictures_per_second"] = wall > 0 ? (double)pictures / wall : 0;
  bench_window_close(window);
}
BENCHMARK(BM_PausedLoop)->Arg(0)->Arg(1)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
