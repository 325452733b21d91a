// libFuzzer target: the input is a config.ini. Reading it must leave every
// number setting inside its range, and writing the settings back over it
// must succeed and read again. Inputs with an include line are skipped (they
// could name any file on the machine).
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seed files there.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_config.h"

namespace {

std::string g_path;

void spit(const std::string& path, const uint8_t* data, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (n) std::fwrite(data, 1, n, f);
  std::fclose(f);
}

void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  const char* seeds[] = {
      "[Graphics]\nWindowScale = 99\nWindowSize = 640 x 480\nFullscreen = 5\nMode7Scale = 65\nVSync = Adaptive\n"
      "DisplayAspect = 8:7\n[Sound]\nVolume = -5\nAudioFreq = 96000\nAudioSamples = 1000\n",
      "[General]\nRunAhead = 99999999999999999999\nAutosave = yes\n[Rewind]\nDepth = 0\nInterval = 1000\n"
      "[GamepadMap]\nGamepadDeadzone = 10000\nControls = DpadUp, DpadDown, L3+A\n",
      "[Controller]\nSourceP2 = 3\nDeadzoneP1 = 25\nAction1Pad = 1384 ; both sticks\nSaveStateMenuPad = -1\n"
      "GuidP1 = 0123456789ABCDEF0123456789abcdef\n[KeyMap]\nLoad = F5\nSave = Shift+F1, Ctrl+Alt+q\n",
      "no section\n[Comfort]\nPicturesPerSecond = 240\n[Bogus]\nx\n",
  };
  int i = 0;
  for (const char* s : seeds)
    spit(std::string(dir) + "/seed" + std::to_string(i++), reinterpret_cast<const uint8_t*>(s), std::strlen(s));
}

bool in(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

void check_ranges() {
  const HostSettings& s = g_settings;
  if (!in(s.window_scale, 0, 10) || !in(s.fullscreen, 0, 2) || !in(s.window_width, 0, 16384) ||
      !in(s.window_height, 0, 16384) || !in(s.mode7_scale, 1, 64) || !in(s.mode7_supersample, 1, 4) ||
      !in(s.display_aspect, 0, 2) || !in(s.vsync, 0, 2) || !in(s.volume, 0, 100) ||
      !in(s.audio_freq, 11025, 48000) || !in(s.audio_channels, 1, 2) || s.audio_samples <= 0 ||
      (s.audio_samples & (s.audio_samples - 1)) || s.run_ahead < 0 || !in(s.gamepad_deadzone, 0, 32767) ||
      !in(s.rewind_depth, 4, 240) || !in(s.rewind_interval, 1, 60))
    std::abort();
  for (int p = 0; p < 8; p++)
    if (!in(s.source[p], 0, 2) || !in(s.deadzone[p], -1, 32767)) std::abort();
}

// Reading prints a line for every refused value: kept away from the
// fuzzer's own output while it runs.
void load_quietly(const char* path) {
  std::fflush(stderr);
  const int saved = dup(2), null = open("/dev/null", O_WRONLY);
  if (saved < 0 || null < 0) std::abort();
  dup2(null, 2);
  config_load(path);
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  close(null);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_path.empty()) {
    char tmpl[] = "/tmp/config_fuzz_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_path = std::string(tmpl) + "/config.ini";
    write_seeds();
  }
  if (memmem(data, size, "include", 7)) return 0;
  spit(g_path, data, size);
  load_quietly(g_path.c_str());
  check_ranges();
  host_config_save(g_path.c_str());
  load_quietly(g_path.c_str());
  check_ranges();
  return 0;
}
