// One frame of the built-in browser over a folder of 2,000 files (half of
// them pass the filter): listing, filtering, sorting and drawing the modal
// in a headless GUI context. The browser keeps nothing between frames, so
// every frame pays all of it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "imgui.h"
#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/content/pickers/builtin_browser_draw.h"
#include "tests/launcher/text/imgui_headless.h"

static void BM_BrowserFrameOver2000Files(benchmark::State& state) {
  char tmpl[] = "/tmp/quillon_browser_bench_XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string dir = tmpl;
  for (int i = 0; i < 2000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/Game %04d.%s", (i * 7919) % 2000, i % 2 ? "sfc" : "txt");
    if (FILE* f = std::fopen((dir + name).c_str(), "wb")) std::fclose(f);
  }
  ImguiHeadless gui;
  const LauncherTheme theme = default_palette();
  FilePickerRequest r;
  r.patterns = {"*.sfc", "*.smc"};
  r.start_path = dir;
  open_builtin_file_browser(nullptr, r);
  for (auto _ : state) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    draw_builtin_file_browser_modal(nullptr, theme);
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData());
  }
  builtin_browser_state() = BuiltinBrowserState{};
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_BrowserFrameOver2000Files)->Unit(benchmark::kMillisecond);
