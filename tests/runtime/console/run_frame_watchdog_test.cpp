// The watchdog escape from a field that never ends: a native body that loops
// forever, called from the NMI handler, in a single-threaded child process
// (the limit is processor time). The fields run through the frame driver.
#include "runtime/exec/frame_driver/frame_driver.h"
#include "tests/runtime/console/run_frame_fixture.h"
#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/runtime/console/run_frame_child.h"

namespace {

int32_t spin_forever(CpuState* c) {
  recomp_stack_push("bank_00_8200_M1X1");
  for (;;) {  // the check as generated code makes it, inline fast path first
    c->master += 6;
    rh_watchdog();
  }
}

const DispatchEntry k_dispatch[] = {{kSpin, {nullptr, nullptr, nullptr, spin_forever}, 0}};
const ProgramModule k_module = {"run_frame_watchdog", "", k_dispatch, 1, nullptr, 0, 0, {}, "", "",
                                nullptr, 0};

}  // namespace

TEST_F(RunFrameTest, WatchdogEscapesAFieldThatNeverEndsAndTheNextFieldRuns) {
  ChildResult r = run_in_child([this] {
    program_module_register(&k_module);
    program_module_activate(&k_module);
    ops_.run_one_frame = frame_driver_beam;
    frame_driver_beam_reset();  // the first field boots from the reset vector
    g_ram[0x10] = 0;  // frame 0 is never watched: it must not spin
    run_frame(0);     // boots; NMI is enabled during this field
    if (g_ram[0x11] != 0 || runtime_frame_number() != 1) return 10;
    g_ram[0x10] = 1;  // frame 1: the handler calls the endless body
    const clock_t t0 = clock();
    run_frame(0);
    const double spent = (double)(clock() - t0) / CLOCKS_PER_SEC;
    if (spent < 5.0) return 11;
    if (!g_watchdog.fired || g_watchdog.armed) return 12;
    if (g_ram[0x11] != 0) return 13;  // the handler never got past the call
    if (runtime_frame_number() != 2) return 14;  // the field was closed all the same
    if (g_bridge.in_bridge_run || !interp_bridge_idle()) return 15;
    if (recomp_stack_depth() != 0) return 16;
    run_frame(0);  // the next field runs normally, watched again
    if (g_ram[0x11] != 1) return 17;
    if (!g_watchdog.armed || g_watchdog.fired) return 18;
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_of(r.err, "\n=== WATCHDOG: Frame 1 exceeded 5."), 1) << r.err;
  EXPECT_NE(r.err.find("===\nGame mode: 0 | WatchdogCheck calls: 0\nCall stack (most recent first):\n"
                       "  [0] bank_00_8200_M1X1\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("=== stack-balance auditor"), std::string::npos) << r.err;
}
