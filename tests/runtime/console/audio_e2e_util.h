// The machine of the end-to-end tests: the e2e_tone image started by
// SnesInit under the test GameOps, fields run by run_frame, and the host's
// 48 kHz pull after each field.
#ifndef QUILLON_TESTS_CONSOLE_AUDIO_E2E_UTIL_H
#define QUILLON_TESTS_CONSOLE_AUDIO_E2E_UTIL_H

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/audio/out/audio_out.h"
#include "runtime/console/apu_sync.h"
#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace e2e {

constexpr int kPullFrames = 800;  // one field at 48 kHz
constexpr uint32_t kUploadedFlag = 0x20;

// The switches the driver and the APU clock read; all unset between tests.
inline const char* const kSwitches[] = {"QUILLON_BEAM_EXACT",       "QUILLON_RESET_CLOCK",
                                        "QUILLON_IRQ_AS_SLICE",     "QUILLON_APU_MASTER_CLOCK",
                                        "QUILLON_SHORT_LINE",       "QUILLON_REFRESH_AT_BEAM"};

// The APU clock modes the machine runs in.
struct ClockMode {
  const char* name;
  bool paced;          // frame-paced APU (this title's mode)
  bool master_clock;   // QUILLON_APU_MASTER_CLOCK
};
inline const ClockMode kClockModes[] = {
    {"GuestClock", false, false}, {"GuestClockPaced", true, false}, {"MasterClock", false, true}};

inline std::vector<uint8_t> read_image(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
#ifdef E2E_IMAGE_PATH
inline std::vector<uint8_t> image() { return read_image(E2E_IMAGE_PATH); }
#endif

inline void clear_switches() {
  for (const char* v : kSwitches) fd::set_env(v, nullptr);
  apu_sync_reload();
  apu_frame_paced_enable(false);
}

// Starts an image in a clock mode with the host side at 48 kHz, speed 1,
// unmuted, the resampler fresh.
inline bool start_image(const ClockMode& mode, const std::vector<uint8_t>& rom) {
  clear_switches();
  if (mode.master_clock) fd::set_env("QUILLON_APU_MASTER_CLOCK", "1");
  apu_sync_reload();
  if (rom.empty() || !fd::start(rom)) return false;
  apu_frame_paced_enable(mode.paced);
  audio_set_output_rate(48000);
  audio_set_speed(1);
  audio_output_clear_mute();
  audio_output_fade_reset();
  audio_resample_reset();
  return true;
}
#ifdef E2E_IMAGE_PATH
inline bool start(const ClockMode& mode) { return start_image(mode, image()); }
#endif

inline void stop() {
  fd::stop();
  clear_switches();
}

// One field, then (when `out` is given) one 800-frame pull appended to it.
inline void field(std::vector<int16_t>* out) {
  fd::field();
  if (!out) return;
  std::vector<int16_t> block(2 * kPullFrames);
  audio_output_pull(block.data(), kPullFrames, 2);
  out->insert(out->end(), block.begin(), block.end());
}

inline bool uploaded() { return g_ram[kUploadedFlag] == 1; }

inline double goertzel_power(const std::vector<double>& x, double freq, double rate) {
  double w = 2.0 * M_PI * freq / rate, c = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (double v : x) {
    double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

}  // namespace e2e

#endif
