// One scan of a presets folder of 300 presets in 30 folders (the row walks
// the folder every frame it is drawn).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "launcher/pages/settings/shader_presets.h"
#include "launcher/ui/entry_points.h"

// Times scan_shader_presets over a temporary assets tree that is built before the loop and deleted
// after it. Each scan starts its list afresh, so every iteration pays for the whole walk.
static void BM_ScanShaderPresets300In30Folders(benchmark::State& state) {
  char tmpl[] = "/tmp/quillon_shader_bench_XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string dir = tmpl;
  for (int f = 0; f < 30; ++f) {
    const std::string folder = dir + "/assets/shaders/family_" + std::to_string(f);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 10; ++i) {
      // Odd numbers get ".glslp" and even ones ".glsl", five of each per folder, so both accepted
      // extensions are scanned.
      const std::string name = folder + "/preset-" + std::to_string(i) + (i % 2 ? ".glslp" : ".glsl");
      if (FILE* file = std::fopen(name.c_str(), "wb")) std::fclose(file);
    }
  }
  launcher_set_assets_root(dir.c_str());
  shader_presets_reset_for_test();
  for (auto _ : state) {
    scan_shader_presets();
    benchmark::DoNotOptimize(shader_presets().data());
  }
  state.counters["presets"] = (double)shader_presets().size();
  // The assets root is unset before the tree it points to is deleted.
  launcher_set_assets_root(nullptr);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ScanShaderPresets300In30Folders)->Unit(benchmark::kMicrosecond);
