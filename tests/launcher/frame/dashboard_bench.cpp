// One frame of the launcher's main screen on the dashboard (header, game
// panel, controller page, footer) over this title's fake host, in a
// headless GUI context: what every launcher frame costs before rendering.
#include <benchmark/benchmark.h>

#include "imgui.h"
#include "launcher/frame/main_frame.h"
#include "launcher/model/model_init.h"
#include "launcher/shell/theme.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/text/imgui_headless.h"

void kit_test_set_theme(const LauncherTheme* theme);

static void BM_DashboardFrame(benchmark::State& state) {
  ImguiHeadless gui(1100, 880);
  const LauncherTheme theme = default_palette();
  kit_test_set_theme(&theme);
  static FakeHost host;
  fake_host_snes(host);
  host.config.mod_provider = &host.mods.table;
  LauncherModel* m = launcher_model_new();
  launcher_model_init(m, nullptr, &host.config, nullptr);
  for (auto _ : state) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    draw_launcher_frame(m, &theme, 1100, 880);
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData());
  }
  launcher_model_free(m);
  kit_test_set_theme(nullptr);
}
BENCHMARK(BM_DashboardFrame)->Unit(benchmark::kMicrosecond);
