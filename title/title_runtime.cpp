#include "title/title_runtime.h"

#include "host/loop/guest_worker.h"
#include "host/loop/host_main.h"
#include "runtime/audio/out/audio_out.h"
#include "runtime/exec/bridge/bridge.h"
#include "title/presenter_switches.h"
#include "title/screen.h"
#include "title/title_machine_runtime.h"

namespace {

// TV mode also asks the presenter for whole-number scaling.
void tv_mode(bool on) {
  tv_mode_set(on);
  gl_set_whole_pixel_scaling(on);
}

uint64_t underruns() { return audio_underrun_count(); }

void replay_counters(uint64_t out[4]) {
  // The bridge does not count replays stopped at an IRQ latch separately.
  out[0] = g_bridge_counters.replays;
  out[1] = 0;
  out[2] = g_bridge_counters.replayed_steps;
  out[3] = g_bridge_counters.steps + g_bridge_counters.replayed_steps;
}

}  // namespace

extern "C" void title_runtime_install(void) {
  title_machine_use_runtime();

  ScreenHost h{};
  h.tv_mode_set = tv_mode;
  h.renderer = host_renderer_setting;
  h.use_opengl_for_session = host_use_opengl_for_session;
  h.audio_underruns = underruns;
  h.idle_replay_counters = replay_counters;
  screen_host_set(&h);
}
