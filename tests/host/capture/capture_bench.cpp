// Host-side cost of headless capture per field: the unpaced loop with WAV
// output through the SDL software renderer (the offscreen video driver unless
// SDL_VIDEODRIVER names another), over a machine that does no work, so what
// is measured is the host's own share.
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/capture/capture_loop.h"
#include "host/config/host_config.h"
#include "host/video/output_method.h"
#include "host/video/present.h"
#include "host/video/present_state.h"

namespace {

std::vector<uint32_t> g_field(256 * 224, 0x00406080);
const uint32_t* field_picture(int32_t* pitch) {
  *pitch = 256 * 4;
  return g_field.data();
}
void idle_frame(uint32_t) {}
size_t silent_pull(int16_t* stereo, size_t frames, int32_t) {
  for (size_t i = 0; i < frames * 2; i++) stereo[i] = (int16_t)i;
  return frames;
}

void BM_Capture600FieldsWav(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);  // another driver may be chosen from outside
  if (!SDL_Init(SDL_INIT_VIDEO)) {
    state.SkipWithError("SDL video unavailable");
    return;
  }
  config_defaults(&g_host_settings);
  g_host_settings.output_method = 1;
  g_host_settings.display_aspect = 1;
  g_host_settings.vsync = 0;
  SDL_Window* window = SDL_CreateWindow("bench", 256, 224, 0);
  sdl_output_install(&g_output_ops);
  g_picture_geometry = {256, 224, 1, 1};
  if (!window || !g_output_ops.init(window)) {
    state.SkipWithError("renderer unavailable");
    return;
  }
  PresentSource source = {};
  source.picture = field_picture;
  present_source_set(&source);
  char tmpl[] = "/tmp/quillon_capture_bench_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string wav = dir + "/a.wav";
  HostLoopMachine machine = {idle_frame, silent_pull, nullptr, nullptr, nullptr};
  for (auto _ : state) {
    CaptureOptions o = {};
    o.wav_path = wav.c_str();
    o.width = 256;
    o.height = 224;
    o.from = o.to = -1;
    o.exit_frame = 600;
    capture_start(&o);
    uint32_t frames = 0;
    capture_loop_run(&machine, 0, &frames);
    fflush(stdout);
    capture_finish();
  }
  state.counters["fields/s"] =
      benchmark::Counter(600.0 * (double)state.iterations(), benchmark::Counter::kIsRate);
  present_source_set(nullptr);
  present_shutdown();
  g_output_ops.destroy();
  SDL_DestroyWindow(window);
  SDL_Quit();
  unlink(wav.c_str());
  rmdir(dir.c_str());
}
BENCHMARK(BM_Capture600FieldsWav)->Unit(benchmark::kMillisecond);

}  // namespace
