// A settings page's worth of launcher_enumerate_choices calls: eight
// cycling rows, each copying the whole model once, as one frame pays.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "launcher/model/settings_ops.h"

// Measures a settings page by running eight enumerations per iteration over one zeroed model. The
// offer flags and counts are set before the loop, so rows that depend on them have choices to step
// through. The visitor just adds to a counter through its user pointer, which keeps the time on
// the enumeration and not on storing labels.
static void BM_EnumerateEightRows(benchmark::State& state) {
  LauncherModel* m = static_cast<LauncherModel*>(std::calloc(1, sizeof(LauncherModel)));
  // 6 sets bits 1 and 2, which adds 16:9 and 21:9 to the native 4:3.
  m->aspect_mask = 6;
  m->vsync_offered = 1;
  m->fmv_filter_offered = 1;
  m->presentation_target_count = 7;
  m->settings.fmv_filter = 1;
  int labels = 0;
  const LauncherChoiceVisitFn visit = [](const char*, void* user) { ++*static_cast<int*>(user); };
  for (auto _ : state) {
    launcher_enumerate_choices(m, launcher_cycle_aspect_ratio, launcher_aspect_ratio_label, visit, &labels);
    launcher_enumerate_choices(m, launcher_cycle_fullscreen_mode, launcher_fullscreen_label, visit, &labels);
    launcher_enumerate_choices(m, launcher_cycle_vsync_mode, launcher_vsync_label, visit, &labels);
    launcher_enumerate_choices(m, launcher_cycle_supersampling, launcher_supersampling_label, visit, &labels);
    launcher_enumerate_choices(m, launcher_cycle_antialiasing, launcher_antialiasing_label, visit, &labels);
    launcher_enumerate_choices(m, launcher_cycle_texture_filter, launcher_texture_filter_label, visit, &labels);
    launcher_enumerate_choices(m, launcher_cycle_fmv_filter, launcher_fmv_filter_label, visit, &labels);
    launcher_enumerate_choices(m, launcher_cycle_presentation_target, launcher_presentation_target_label, visit,
                               &labels);
    benchmark::DoNotOptimize(labels);
  }
  // Reported beside the time because the cost of each enumeration grows with the bytes it copies.
  state.counters["model_bytes"] = static_cast<double>(sizeof(LauncherModel));
  std::free(m);
}
BENCHMARK(BM_EnumerateEightRows)->Unit(benchmark::kMicrosecond);
