// One frame of the night city into a draw list (the list's buffers kept
// from the previous frame, as the run loop's are).
#include <benchmark/benchmark.h>

#include "imgui.h"
#include "launcher/ui/backdrop.h"
#include "tests/launcher/text/imgui_headless.h"

static void BM_CityFrame(benchmark::State& state) {
  ImguiHeadless gui(1920, 1080);
  ImGui::NewFrame();
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  float t = 0;
  for (auto _ : state) {
    list->_ResetForNewFrame();
    list->PushClipRectFullScreen();
    qvx_draw_city_backdrop(list, ImVec2(0, 0), ImVec2(1920, 1080), t);
    benchmark::DoNotOptimize(list->VtxBuffer.Data);
    t += 1.0f / 60;
  }
  state.counters["vertices"] = list->VtxBuffer.Size;
  ImGui::EndFrame();
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMicrosecond);
