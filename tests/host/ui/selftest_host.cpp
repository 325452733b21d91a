// selftest-host: host-test with a stand-in rewind ring (two snapshots are
// always there; B or A closes the strip), so the virtual-pad self-test's
// gesture script reaches both modal screens through the host's own rewind
// request (the RewindGesture, Select+R3 by default). Built with SELFTEST_PAD_BINDING the title
// binds the save-state menu to a pad input instead and the self-test takes
// its pad-binding script. Any LoROM test image boots.
#include "host/loop/host_main.h"
#include <stdlib.h>

#include "host/loop/host_main_runtime.h"
#include "host/ui/modal.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "runtime/exec/contract/game_ops.h"

namespace {

// The frame driver's own record; a machine reset also restarts the beam
// driver, and nothing needs resetting after the image loads.
const GameOps kOps = [] {
  GameOps o = frame_driver_install("host-test", "save");
  o.after_load = nullptr;
  o.after_reset = frame_driver_beam_reset;
  return o;
}();

const GameDescriptor kDescriptor = [] {
  GameDescriptor d{};
  d.display_name = "Host Test";
  d.window_title = "host-test";
  d.game_id = "host-test";
  d.version = "test";
  d.env_prefix = "";
  d.battery_save_file = "saves/save.srm";
  d.game_info = &kOps;
  d.player_count = 2;
#ifdef SELFTEST_PAD_BINDING
  d.save_menu_pad = 1;
#endif
  return d;
}();

#ifndef SELFTEST_PAD_BINDING
// The film strip: two snapshots are always there; leaving it by either way
// just closes it. With SELFTEST_HOST_STUCK_STRIP set it ignores the first
// request to leave (the pad's B), so only the self-test's forced close ends
// it.
bool g_rewinding = false;
int g_ignore_leaves = 0;
bool rewind_active() { return g_rewinding; }
bool rewind_enter() { return g_rewinding = true; }
void rewind_leave() {
  if (g_ignore_leaves > 0)
    g_ignore_leaves--;
  else
    g_rewinding = false;
}
void rewind_step(int) {}
#endif

}  // namespace

int main(int argc, char** argv) {
  host_runtime_use_machine();
#ifndef SELFTEST_PAD_BINDING
  RewindOps rw = *rewind_ops();
  if (getenv("SELFTEST_HOST_STUCK_STRIP")) g_ignore_leaves = 1;
  rw.active = rewind_active;
  rw.enter = rewind_enter;
  rw.step = rewind_step;
  rw.commit = rewind_leave;
  rw.cancel = rewind_leave;
  rewind_ops_set(&rw);
#endif
  return quillon_desktop_entry(&kDescriptor, argc, argv);
}
