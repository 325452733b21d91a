/*
 * Drives run_frame and the services around it inside the test process and checks the state they
 * leave: pads, frame and APU counters, battery RAM, registers, watchdog and speculative runs. The
 * fixture starts a new machine for each of its tests, and the game's part of a field is the small
 * test GameOps, whose g_ops_log sets how far the clock moves and counts the calls. g_game_ops
 * points at ops_, so a hook set there works from the next call. The CPU, RAM, watchdog and frame
 * number are globals shared by all tests, so several tests put back what they changed before they
 * end.
 */
#include "tests/runtime/console/run_frame_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "runtime/checksum/checksum.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/speculative_run.h"
#include "runtime/exec/contract/recomp_helpers.h"
#include "runtime/exec/coverage/coverage.h"
#include "runtime/exec/cpu/interp.h"
#include "replay/contract/replay.h"

TEST_F(RunFrameTest, OppositeDirectionsCancelOnBothPorts) {
  // The input word holds pad 0 in bits 0-11 and pad 1 in bits 12-23, with the directions in bits
  // 4-7 of each. 0xFFF000 gives pad 1 0xFFF; both opposite pairs cancel, which clears 0x0F0 and
  // leaves 0xF0F.
  struct Case {
    uint32_t input;
    uint16_t pad0, pad1;
  } cases[] = {
      {0x00030, 0x000, 0x000},  // Up + Down
      {0x00010, 0x010, 0x000},  // Up alone passes
      {0x00020, 0x020, 0x000},
      {0x000C0, 0x000, 0x000},  // Left + Right
      {0x00040, 0x040, 0x000},
      {0x000F1, 0x001, 0x000},  // all four: only B is left
      {0x30000, 0x000, 0x000},  // port 2 Up + Down
      {0xC0000, 0x000, 0x000},  // port 2 Left + Right
      {0x411010, 0x010, 0x411}, // port 2 Up + L + B, port 1 Up
      {0xFFF000, 0x000, 0xF0F}, // port 2 everything but the directions
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(run_frame(c.input), 0);
    EXPECT_EQ(g_snes->padButtons[0], c.pad0);
    EXPECT_EQ(g_snes->padButtons[1], c.pad1);
    EXPECT_EQ(input_get_pad(0), c.pad0);
    EXPECT_EQ(input_get_pad(1), c.pad1);
  }
}

// The filter takes no context argument, so what it saw and what it should answer pass through
// these globals.
uint32_t g_filter_seen;
bool g_filter_pass;
bool test_filter(uint32_t* input) {
  // Copied before the rewrite below, so the test can tell the incoming word from the changed one.
  g_filter_seen = *input;
  *input |= 0x00800000u;  // rewrites pad 2's R
  return g_filter_pass;
}

TEST_F(RunFrameTest, InputFilterSeesTheWholeWordAndMaySkipTheFrame) {
  ops_.input_filter = test_filter;
  g_filter_pass = true;
  run_frame(0x00123456u & 0xFFFFFFu);
  EXPECT_EQ(g_filter_seen, 0x00123456u);
  // 0x123456 carries 0x123 for pad 1, and the filter's bit 23 becomes 0x800 there, so the pad must
  // read 0x923.
  EXPECT_EQ(g_snes->padButtons[1], (0x123u | 0x800u) & 0xFFFu);
  EXPECT_EQ(runtime_frame_number(), 1);
  EXPECT_EQ(g_ops_log.end_of_frame, 1);

  // A filter that returns false drops the whole field: no game code, end-of-frame call, counter
  // step or clock advance.
  g_filter_pass = false;
  const uint64_t master = g_cpu.master;
  EXPECT_EQ(run_frame(0x1), 0);
  EXPECT_EQ(runtime_frame_number(), 1);  // no frame ran
  EXPECT_EQ(g_ops_log.frames_run, 1);
  EXPECT_EQ(g_ops_log.end_of_frame, 1);
  EXPECT_EQ(g_cpu.master, master);
  EXPECT_TRUE(runtime_on_frame_thread());
}

TEST_F(RunFrameTest, FrameCounterCountsAndResetStartsAgain) {
  // Compared relative to this reading, because other tests in the same process reset the machine
  // too.
  const uint64_t epoch = machine_epoch();
  for (int i = 1; i <= 3; i++) {
    run_frame(0);
    EXPECT_EQ(runtime_frame_number(), i);
  }
  EXPECT_EQ(g_ops_log.frames_run, 3);
  machine_reset(0);
  EXPECT_EQ(runtime_frame_number(), 0);
  EXPECT_EQ(machine_epoch(), epoch + 1);
  // SetUp clears the log before SnesInit, so a count of 1 also shows that SnesInit did not call
  // the hook itself.
  EXPECT_EQ(g_ops_log.after_reset, 1);
  run_frame(0);
  EXPECT_EQ(runtime_frame_number(), 1);
}

TEST_F(RunFrameTest, FirstApuTargetAfterResetIsOneFieldOfSpcCycles) {
  machine_reset(0);
  Apu* apu = g_snes->apu;
  ASSERT_NE(apu, nullptr);
  EXPECT_EQ(apu->counter, 0u);
  // Well short of the 357368 clocks of a full field, yet the APU must still advance by 17088
  // cycles.
  g_ops_log.master_step = 100000;  // the field's length does not matter here
  run_frame(0);
  EXPECT_EQ(runtime_frame_number(), 1);
  EXPECT_EQ(apu->counter, 17088u);
  run_frame(0);
  EXPECT_EQ(apu->counter, 2u * 17088u);
}

TEST_F(RunFrameTest, FramePacedCreditIsAtLeastOneFieldAndGrowsWithTheField) {
  apu_frame_paced_enable(true);
  machine_reset(0);
  Apu* apu = g_snes->apu;
  struct Case {
    uint32_t clocks;
    uint64_t credit;
  } cases[] = {
      {100000, 17088},          // short field: still one field's worth
      {357368, 17088},          // exactly one field
      {2 * 357368, 2 * 17088},  // twice as long: twice the credit
      {357368 * 3 / 2, 17088 * 3 / 2},
  };
  // The APU counter runs on across fields, so the credits add up: 17088, 34176, 68352, then 93984.
  uint64_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clocks);
    g_ops_log.master_step = c.clocks;
    run_frame(0);
    expected += c.credit;
    EXPECT_EQ(apu->counter, expected);
    // The stretch describes the last field alone: 1, 1, 2 and 1.5 for the four cases.
    EXPECT_DOUBLE_EQ(apu_frame_stretch(), (double)c.credit / 17088.0);
  }
  apu_frame_paced_enable(false);
}

TEST_F(RunFrameTest, MachineResetKeepsOrClearsBatteryRam) {
  // The fixture's machine is released first, since SnesInit is about to start another in its
  // place.
  snes_free(g_snes);
  ASSERT_NE(SnesInit(nullptr, 0), nullptr);  // image-less: 2 KiB of battery RAM
  Cart* cart = g_snes->cart;
  ASSERT_EQ(cart->sramSize, 2048u);
  for (uint32_t i = 0; i < cart->sramSize; i++) EXPECT_EQ(cart->sram[i], 0) << i;
  // A nonzero fill tells kept RAM from cleared RAM. The cart pointer is used across both resets,
  // so they must keep the same cart.
  std::memset(cart->sram, 0xA5, cart->sramSize);
  machine_reset(MACHINE_RESET_KEEP_SRAM);
  EXPECT_EQ(cart->sram[0], 0xA5);
  EXPECT_EQ(cart->sram[2047], 0xA5);
  machine_reset(0);
  for (uint32_t i = 0; i < cart->sramSize; i++) ASSERT_EQ(cart->sram[i], 0) << i;
}

TEST_F(RunFrameTest, ResetPutsTheRegisterRecordInNativeMode) {
  SnesCpuRegs* r = g_snes->cpuRegs;
  *r = SnesCpuRegs{};
  // Each field starts with a value other than the expected one, so a check passes only if the
  // reset really wrote it.
  r->e = r->m = r->xflag = r->dflag = 1;
  r->i = 0;
  r->s = 0x0123;
  r->d = 0x4400;
  machine_reset(MACHINE_RESET_KEEP_SRAM);
  EXPECT_EQ(r->e, 0);
  EXPECT_EQ(r->m, 0);
  EXPECT_EQ(r->xflag, 0);
  EXPECT_EQ(r->dflag, 0);
  EXPECT_EQ(r->i, 1);
  EXPECT_EQ(r->s, 0x01FF);
  EXPECT_EQ(r->d, 0);
  EXPECT_EQ(g_snes->beamClock, g_cpu.master);
}

TEST_F(RunFrameTest, SnesInitLoadsTheImageAndNamesItsIdentity) {
  uint8_t digest[32];
  sha256_buffer(image_.data(), image_.size(), digest);
  char hex[65];
  // Each call writes two digits and a terminator that the next call overwrites; the last one lands
  // in hex[64], hence the 65 bytes.
  for (int i = 0; i < 32; i++) snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  CoverageIdentity id;
  coverage_identity_get(&id);
  EXPECT_STREQ(id.image_sha256, hex);
  EXPECT_STREQ(id.mapper, "lorom");
  EXPECT_STREQ(id.module_id, "main");
  CoverageInputs in;
  coverage_inputs(&in);
  EXPECT_TRUE(in.has_disable_function);
  EXPECT_TRUE(in.has_reason_function);
  size_t size = 0;
  // The very same pointer is expected, not a copy, so the image buffer has to outlive the machine;
  // the fixture holds it in image_.
  EXPECT_EQ(replay_rom(&size), image_.data());
  EXPECT_EQ(size, image_.size());
  EXPECT_EQ(g_snes->cart->kind, CART_LOROM);
  EXPECT_EQ(g_snes->cpuRegs->s, 0x01FF);
  EXPECT_EQ(g_snes->cpuRegs->e, 0);
  EXPECT_EQ(runtime_frame_number(), 0);

  std::vector<uint8_t> tiny(1024, 0);
  snes_free(g_snes);
  EXPECT_EQ(SnesInit(tiny.data(), (uint32_t)tiny.size()), nullptr);
  // A refused image leaves no machine behind, and TearDown relies on the null pointer to skip its
  // free.
  EXPECT_EQ(g_snes, nullptr);
}

TEST(RuntimeGameId, UnknownWithoutATableOrAnId) {
  // ops below is a local, so the old table must be put back before it goes out of scope.
  const GameOps* saved = g_game_ops;
  g_game_ops = nullptr;
  EXPECT_STREQ(runtime_game_id(), "unknown");
  GameOps ops{};
  g_game_ops = &ops;
  EXPECT_STREQ(runtime_game_id(), "unknown");
  ops.id = "vornhollow";
  EXPECT_STREQ(runtime_game_id(), "vornhollow");
  g_game_ops = saved;
}

TEST_F(RunFrameTest, MinimumStateVersionAboveTheCurrentOneRefusesEveryState) {
  // The call without a buffer only returns the size needed; the second call fills the buffer.
  std::vector<uint8_t> buf(savestate_serialize(nullptr, 0));
  ASSERT_GT(buf.size(), 0u);
  ASSERT_EQ(savestate_serialize(buf.data(), buf.size()), buf.size());
  EXPECT_TRUE(savestate_restore(buf.data(), buf.size()));
  ops_.min_state_version = 16;
  EXPECT_FALSE(savestate_restore(buf.data(), buf.size()));
  // The same bytes pass with a minimum of 15 and fail with 16, so a state equal to the minimum is
  // accepted.
  ops_.min_state_version = 15;
  EXPECT_TRUE(savestate_restore(buf.data(), buf.size()));
}

TEST_F(RunFrameTest, WatchdogNeverTripsOnFrameZeroAndDisarmsWithoutAJumpPoint) {
  recomp_frame_begin();
  g_watchdog.start = clock() - 60 * CLOCKS_PER_SEC;  // long past the limit
  runtime_frame_number_set(0);
  // One stride of calls is enough to trip the watchdog further down, so three strides here give
  // frame 0 ample chance to trip wrongly.
  for (int i = 0; i < 3 * WATCHDOG_CHECK_STRIDE; i++) WatchdogCheck();
  EXPECT_EQ(g_watchdog.fired, 0);
  EXPECT_EQ(g_watchdog.armed, 1);

  // Outside run_frame there is nowhere to jump to: the watchdog reports and
  // disarms, and the caller carries on.
  runtime_frame_number_set(1);
  testing::internal::CaptureStderr();
  for (int i = 0; i < WATCHDOG_CHECK_STRIDE; i++) WatchdogCheck();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_watchdog.fired, 1);
  EXPECT_EQ(g_watchdog.armed, 0);
  EXPECT_NE(err.find("=== WATCHDOG: Frame 1 exceeded"), std::string::npos) << err;
  EXPECT_NE(err.find("  (empty \xE2\x80\x94 last was "), std::string::npos) << err;
  runtime_frame_number_set(0);
}

TEST_F(RunFrameTest, SpeculativeBudgetJumpsBackAtZeroAndSkipsTheWatchdog) {
  // Static, so the jump buffer does not depend on this function's stack frame.
  static jmp_buf jump;
  recomp_frame_begin();
  runtime_frame_number_set(5);
  // Long overdue on a nonzero frame, so the watchdog would fire if the speculative path let it
  // run.
  g_watchdog.start = clock() - 60 * CLOCKS_PER_SEC;
  // Changed between setjmp and the jump back; without volatile its value after the jump would be
  // indeterminate.
  volatile int calls = 0;
  if (setjmp(jump) == 0) {
    watchdog_speculative_arm(&jump, 3 * WATCHDOG_CHECK_STRIDE);
    for (;;) {
      calls = calls + 1;
      WatchdogCheck();
    }
  }
  watchdog_speculative_disarm();
  // The count goes up before each check, so the call that uses the last unit of budget is included
  // and never returns to the loop.
  EXPECT_EQ(calls, 3 * WATCHDOG_CHECK_STRIDE);
  EXPECT_EQ(g_watchdog.fired, 0);  // the watchdog part never ran
  runtime_frame_number_set(0);
}

TEST_F(RunFrameTest, ExecutionShareLineMatchesItsPrintfForm) {
  // Without this, the interpreted cycles could be zero and every share would be 0 percent.
  run_nmi_handler();  // some interpreted cycles
  const uint64_t interp = interp_executed_cycles();
  ASSERT_GT(interp, 0u);
  runtime_frame_number_set(-3);
  g_cpu.master = 123456789;
  // Covers the edges: 0 must avoid the division, interp / 2 gives 200 percent and is cut to 100,
  // and interp * 3 gives 33.3333 against 66.6667.
  const uint64_t cycles_cases[] = {0, interp / 2, interp, interp * 3, interp * 7 + 1, 1ull << 40};
  for (uint64_t cycles : cycles_cases) {
    SCOPED_TRACE(cycles);
    g_cpu.cycles = cycles;
    double pct = cycles ? (double)interp * 100.0 / (double)cycles : 0.0;
    if (pct > 100.0) pct = 100.0;
    const double aot = cycles ? 100.0 - pct : 0.0;
    char want[512];
    snprintf(want, sizeof want,
             "  \"execution_share\": {\"frame\": %d, \"interp_insns\": %llu, \"interp_cycles\": %llu, "
             "\"cpu_cycles\": %llu, \"master_cycles\": %llu, \"interp_cycle_pct\": %.4f, "
             "\"aot_cycle_pct\": %.4f},\n",
             -3, (unsigned long long)interp_executed_count(), (unsigned long long)interp,
             (unsigned long long)cycles, 123456789ull, pct, aot);
    char got[512];
    EXPECT_EQ(exec_execution_share_format(got, sizeof got), (int)strlen(want));
    EXPECT_STREQ(got, want);
  }
  char small[16];
  // As with snprintf, the return value is the length of the full line even when the buffer holds
  // only 15 characters and the terminator.
  const int need = exec_execution_share_format(small, sizeof small);
  EXPECT_GT(need, 15);
  EXPECT_EQ(strlen(small), 15u);  // cut, still terminated
  runtime_frame_number_set(0);
}

// ---- speculative runs ----

struct SpecLog {
  int calls = 0;
  // Starts at -1 so that a 0 afterwards proves the nested call was made and refused.
  int nested = -1;
};

int spec_body(void* arg) {
  auto* log = static_cast<SpecLog*>(arg);
  log->calls++;
  // If this were not refused, the body would call itself without end. The writes that follow touch
  // each kind of state the run must restore, including RAM in the upper 64 KiB.
  log->nested = speculative_run(spec_body, arg, 10);  // refused: already running
  g_ram[0x40] = 0x99;
  g_ram[0x1F000] = 0x5A;
  g_cpu.a = 0x1234;
  g_cpu.master += 5000;
  runtime_frame_number_set(77);
  ppu_write(g_snes->ppu, 0x00, 0x0F);  // INIDISP
  g_snes->padButtons[0] = 0x0ABC;
  return 42;
}

int spec_endless(void* arg) {
  static_cast<SpecLog*>(arg)->calls++;
  g_ram[0x41] = 0x11;
  // Never returns by itself; the only way out is the jump WatchdogCheck makes when the budget is
  // spent.
  for (;;) WatchdogCheck();
}

TEST_F(RunFrameTest, SpeculativeRunPutsTheMachineBack) {
  // speculative_run refuses any other thread, so a field has to run here first.
  run_frame(0);  // this thread is now the frame thread
  g_ram[0x40] = 0x01;
  const std::vector<uint8_t> wram(g_ram, g_ram + WRAM_SIZE);
  const CpuState cpu = g_cpu;
  std::vector<uint8_t> ppu(sizeof(Ppu));
  // The raw bytes of the whole structure are kept, so the later memcmp also catches a change in a
  // field no other check names.
  std::memcpy(ppu.data(), g_snes->ppu, sizeof(Ppu));
  const int32_t frame = runtime_frame_number();

  SpecLog log;
  EXPECT_EQ(speculative_run(spec_body, &log, 1000), 42);
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.nested, 0);
  EXPECT_FALSE(speculative_run_active());
  EXPECT_EQ(std::memcmp(g_ram, wram.data(), WRAM_SIZE), 0);
  EXPECT_EQ(g_cpu.a, cpu.a);
  EXPECT_EQ(g_cpu.master, cpu.master);
  EXPECT_EQ(runtime_frame_number(), frame);
  EXPECT_EQ(std::memcmp(g_snes->ppu, ppu.data(), sizeof(Ppu)), 0);
  EXPECT_EQ(g_snes->padButtons[0], 0);

  // Out of budget: abandoned, 0, and the machine put back just the same.
  SpecLog endless;
  // An abandoned run returns 0 just as a refusal does; the call count on the next line tells them
  // apart.
  EXPECT_EQ(speculative_run(spec_endless, &endless, 500), 0);
  EXPECT_EQ(endless.calls, 1);
  EXPECT_EQ(g_ram[0x41], wram[0x41]);
  EXPECT_EQ(g_cpu.master, cpu.master);
  EXPECT_EQ(g_speculative_budget.active, 0);
  // The slow check must be on again exactly when the watchdog is armed and the frame is not 0, as
  // it would be without the run.
  EXPECT_EQ(g_exec_hot.watchdog_slow, g_watchdog.armed && runtime_frame_number() != 0 ? 1 : 0);
  EXPECT_TRUE(interp_bridge_idle());

  // Refusals never call the function.
  SpecLog refused;
  EXPECT_EQ(speculative_run(nullptr, &refused, 10), 0);
  EXPECT_EQ(speculative_run(spec_body, &refused, 0), 0);
  // This thread has run no field, so it is refused. It is joined before refused.calls is read.
  std::thread other([&] { EXPECT_EQ(speculative_run(spec_body, &refused, 10), 0); });
  other.join();
  EXPECT_EQ(refused.calls, 0);
}

TEST_F(RunFrameTest, MasterClockModeRunsTheApuToTheCpuInstantAtTheFieldEnd) {
  // Switched on before the reset, so the APU and CPU clocks start together in this mode.
  apu_master_clock_set(true, 0);
  ASSERT_TRUE(apu_master_clock_mode());
  machine_reset(0);
  g_ops_log.master_step = 357368;
  for (int i = 0; i < 2; i++) {
    run_frame(0);
    const int64_t target = apu_spc_time(0);
    // Within an SPC instruction of the CPU's instant (not the guest clock's
    // field count, which is 17,088 per field).
    EXPECT_NEAR((double)g_snes->apu->counter, (double)target, 4.0);
  }
  // SetUp unsets QUILLON_APU_MASTER_CLOCK before this same call, so the mode does not stay on for
  // later tests.
  apu_sync_reload();
}

uint64_t big_size_hook() { return 5000; }

TEST_F(RunFrameTest, AttachClearsTheSnapshotSizeHookAndSetsTheCoverageDefault) {
  // Measured before the hook is set, so the bound can be checked as base + 5000 with it and as
  // base again after the attach.
  const uint64_t base = savestate_size_bound();
  savestate_set_size_hook(big_size_hook);
  ASSERT_EQ(savestate_size_bound(), base + 5000);
  // The default turns capture on and off again, which writes a manifest:
  // into a folder of this test's own.
  char cov_dir[] = "/tmp/run_frame_cov_XXXXXX";
  ASSERT_NE(mkdtemp(cov_dir), nullptr);
  setenv("QUILLON_COVERAGE_DIR", cov_dir, 1);
  ops_.coverage_default = 1;
  // Captured only to keep the attach messages out of the test output; the text is dropped.
  testing::internal::CaptureStderr();
  runtime_attach_ops(&ops_);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_game_ops, &ops_);
  EXPECT_EQ(savestate_size_bound(), base);
  CoverageInputs in;
  coverage_inputs(&in);
  EXPECT_TRUE(in.default_request);
  ops_.coverage_default = 0;
  runtime_attach_ops(&ops_);
  coverage_inputs(&in);
  EXPECT_FALSE(in.default_request);
  // Attaching no table is allowed: it clears the coverage request and leaves g_game_ops null.
  runtime_attach_ops(nullptr);
  coverage_inputs(&in);
  EXPECT_FALSE(in.default_request);
  unsetenv("QUILLON_COVERAGE_DIR");
  EXPECT_EQ(std::system((std::string("rm -rf ") + cov_dir).c_str()), 0);
  EXPECT_EQ(g_game_ops, nullptr);
}

TEST_F(RunFrameTest, FarPointerInWorkRamResolvesToWorkRamOrRom) {
  g_cpu.d = 0x0100;
  // $7E0000 maps to the start of g_ram and $7F0000 to g_ram + 0x10000. So $7F0010 with index 2
  // gives 0x10012, and $7EFFFF with index 1 gives 0x10000.
  struct Case {
    uint32_t pointer;
    uint16_t index;
    const uint8_t* want;
  } cases[] = {
      {0x7E1234, 0, g_ram + 0x1234},
      {0x7F0010, 2, g_ram + 0x10012},
      {0x000100, 0x20, g_ram + 0x120},  // low RAM mirror in bank $00
      {0x808000, 4, g_snes->cart->rom + 4},
      {0x7EFFFF, 1, g_ram + 0x10000},  // the index carries into the next bank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    // The pointer is stored low byte first at D + $10 = $0110, which is where the resolver must
    // read its three bytes.
    g_ram[0x0110] = (uint8_t)c.pointer;  // direct-page offset $10 with D = $0100
    g_ram[0x0111] = (uint8_t)(c.pointer >> 8);
    g_ram[0x0112] = (uint8_t)(c.pointer >> 16);
    EXPECT_EQ(runtime_resolve_far_ptr(0x10, c.index), c.want);
  }
  // In this LoROM image bank $00 shows the ROM from $8000 up, so $008010 is ROM offset 0x10.
  EXPECT_EQ(runtime_rom_ptr(0x008010), g_snes->cart->rom + 0x10);
  g_cpu.d = 0;
}
