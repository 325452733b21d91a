// The game's pace with sound on against the sound device's buffer: host-test
// plays the busy field benchmark image (eight voices with echo) with SDL's
// dummy sound driver and offscreen video, SDL_AUDIO_DEVICE_SAMPLE_FRAMES
// 512, 4096, 8192 and 16384, timed from outside: a run of 600 fields less
// a run of 300 is 300 fields without the start-up and the exit. The figure
// is those fields per second, against the console's 60.10.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/loop/entry_test_util.h"

namespace {

double run_seconds(const std::string& dir, int fields, const std::string& frames, bool* ok) {
  HostTempDir::write(dir + "/s.txt", "wait " + std::to_string(fields) + "\nquit\n");
  const auto start = std::chrono::steady_clock::now();
  const ChildResult r = run_child(HOST_TEST_EXE, {"--config", "t.ini", "--script", "s.txt", BENCH_BUSY_LAYERS_IMAGE}, dir,
                                  {{"SDL_VIDEODRIVER", "offscreen"},
                                   {"SDL_AUDIO_DRIVER", "dummy"},
                                   {"SDL_AUDIO_DEVICE_SAMPLE_FRAMES", frames.c_str()},
                                   {"QUILLON_NO_LAUNCHER", "1"},
                                   {"ASAN_OPTIONS", "detect_leaks=0"}});
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  *ok = *ok && r.status == 0;
  return took.count();
}

void BM_PaceWithSoundBuffer(benchmark::State& state) {
  const std::string frames = std::to_string(state.range(0));
  state.SetLabel("SDL_AUDIO_DEVICE_SAMPLE_FRAMES=" + frames);
  char tmpl[] = "/tmp/quillon_sound_bench_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  std::string ini = entry_test_config();
  ini.replace(ini.find("EnableAudio = 0"), 15, "EnableAudio = 1");
  HostTempDir::write(dir + "/t.ini", ini);
  double seconds = 0;
  for (auto _ : state) {
    bool ok = true;
    const double fields_300 = run_seconds(dir, 300, frames, &ok), fields_600 = run_seconds(dir, 600, frames, &ok);
    if (!ok) {
      state.SkipWithError("host-test failed");
      break;
    }
    seconds += fields_600 - fields_300;
    state.SetIterationTime(fields_600 - fields_300);
  }
  state.counters["fields_per_second"] =
      benchmark::Counter(seconds > 0 ? 300.0 * (double)state.iterations() / seconds : 0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_PaceWithSoundBuffer)
    ->Arg(512)
    ->Arg(4096)
    ->Arg(8192)
    ->Arg(16384)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

}  // namespace
