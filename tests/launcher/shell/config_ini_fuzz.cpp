// libFuzzer target: the input is a config.ini (and, the same bytes, a
// launcher-window.ini). Every row kind is live; every text field the load
// fills stays terminated and every size read is in range or the default.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/shell/config_schema.h"

namespace {

// Feeds each fuzz input to the two readers of launcher files, first as a config.ini and then as a
// window file, and aborts when a result breaks its bounds. The input goes through a real file
// because both readers take a path. Starting inputs are written once per process, and only when
// the environment names a directory for them.
void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  if (FILE* f = std::fopen((std::string(dir) + "/config_ini").c_str(), "wb")) {
    std::fputs("[Graphics]\nVSync = adaptive\nDisplayAspect = crt\nShader = a;b\nViewMode = 1\n"
               "InternalResolution = 2 # two\n[Sound]\nAudioFreq = 44100 ; hz\n[BindingsP1]\nKey0 = 5\n"
               "[Controller]\nNameP8 = pad\n[HostShortcuts]\nPad1 = 7\nlogical_width=1280\nlogical_height=720\n",
               f);
    std::fclose(f);
  }
}

const char* const kNames[] = {"1x", "2x"};
const int32_t kValues[] = {1, 2};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The comma expression runs the seed writer during the static's initialisation, so it happens on
  // the first input only.
  static bool seeded = (write_seeds(), true);
  (void)seeded;
  // The process id keeps fuzzers running side by side from overwriting each other's input.
  static std::string path = "/tmp/launcher_config_ini_fuzz." + std::to_string(getpid());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  LauncherHostConfig host{};
  // The host's shape comes from the input's length, not its bytes: bit 0 picks the platform and
  // bit 1 the display-aspect choice, so lengths 4 to 7 cover all four pairs.
  host.platform_name = (size & 1) ? "NINTENDO WII" : "SUPER NINTENDO";
  host.config_path = path.c_str();
  host.binding_editor_offered = host.assist_count = host.vsync_offered = host.renderer_row_offered = 1;
  host.shader_offered = host.msu1_mode = host.rewind_offered = host.frame_blend_offered = host.run_ahead_offered = 1;
  host.display_aspect_saved = (size & 2) ? 1 : 0;
  host.view_scale_count = 3;
  host.resolution_controls_offered = 1;
  host.internal_resolution_names = kNames;
  host.internal_resolution_values = kValues;
  host.internal_resolution_count = 2;
  static LauncherSettings s;
  // The record is static, so it is cleared for each input; otherwise a value from an earlier input
  // could trip a check.
  std::memset(&s, 0, sizeof s);
  config_ini_load(&s, &host);
  if (std::memchr(s.shader_path, 0, sizeof s.shader_path) == nullptr ||
      std::memchr(s.renderer_id, 0, sizeof s.renderer_id) == nullptr ||
      std::memchr(s.gamepad_name[7], 0, sizeof s.gamepad_name[7]) == nullptr)
    std::abort();
  // Zero is allowed beside the offered 1 and 2 because it is the cleared value that stays when no
  // line is accepted.
  if (s.vsync_mode < 0 || s.vsync_mode > 3 || s.aspect_index < 0 || s.aspect_index > 2 ||
      (s.internal_resolution != 0 && s.internal_resolution != 1 && s.internal_resolution != 2))
    std::abort();

  int w = 0, h = 0;
  const bool taken = launcher_window_ini_read(path.c_str(), &w, &h);
  // A refused file must give exactly the default size, not one dimension from the file and one
  // default.
  if (taken ? (w < 200 || w > 16384 || h < 200 || h > 16384) : (w != 1100 || h != 880)) std::abort();
  std::remove(path.c_str());
  return 0;
}
