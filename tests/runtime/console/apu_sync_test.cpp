// The APU kept in step with the CPU: clock mapping in both modes, the port
// paths, the touch credit, the frame boundary, the unlock hook and the
// high-level upload, all on the real APU.
#include <cstring>
#include <string>

#include "runtime/audio/out/audio_out.h"
#include "runtime/audio/dsp.h"
#include "runtime/exec/contract/bus.h"
#include "tests/runtime/console/console_fixture.h"

namespace {

uint64_t g_fake_ms;
uint64_t fake_clock() { return g_fake_ms; }

class ApuSyncTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    apu_sync_reload();
    apu_frame_paced_enable(false);
    unlock_hook_set(nullptr);
    speculation_set_active(false);
    apu_touch_clock_set(fake_clock);
    g_fake_ms = 1000;
    g_cpu.master = 1000000;
    apu_timing_reset();
  }
  void TearDown() override {
    apu_touch_clock_set(nullptr);
    global_lock_set_audio_producer(0);
    ConsoleTest::TearDown();
  }
  const ApuPortEvent& newest() {
    Apu* a = snes->apu;
    return a->queue[(a->write_index - 1) & (APU_QUEUE_CAPACITY - 1)];
  }
};

TEST_F(ApuSyncTest, AnchoredWriteIsQueuedAtFrameTimeWithoutPacing) {
  console_seam_log()->frame_number = 10;
  apu_frame_start();
  g_cpu.master += 178684;
  mmio_write(0x2141, 0x5A);
  ASSERT_EQ(apu_port_queue_depth(snes->apu), 1u);
  EXPECT_EQ(newest().time, 10u * 17088 + 8544);
  EXPECT_EQ(newest().port, 1);
  EXPECT_EQ(newest().value, 0x5A);
  EXPECT_EQ(snes->apu->cpu_to_spc[1], 0);  // not yet latched
  // Past the frame's end the target stops at its last clock.
  g_cpu.master += 400000;
  EXPECT_EQ(apu_anchored_target(), 10u * 17088 + 357367ull * 17088 / 357368);
}

TEST_F(ApuSyncTest, PacedFramesTargetFromTheLastFrameEnd) {
  apu_frame_paced_enable(true);
  apu_frame_start();
  g_cpu.master += 357368 + 357368 / 2;  // a long frame credits proportionally
  apu_frame_boundary_sync(1);
  EXPECT_EQ(snes->apu->counter, 25632u);
  EXPECT_DOUBLE_EQ(apu_frame_stretch(), 25632.0 / 17088);
  apu_frame_start();
  g_cpu.master += 178684;
  mmio_write(0x2140, 0x01);
  EXPECT_EQ(newest().time, 25632u + 8544);
  // A short frame still credits a whole frame.
  apu_frame_boundary_sync(2);
  EXPECT_EQ(snes->apu->counter, 25632u + 17088);
  EXPECT_DOUBLE_EQ(apu_frame_stretch(), 1.0);
}

TEST_F(ApuSyncTest, SpeculativeWriteIsDropped) {
  apu_frame_start();
  speculation_set_active(true);
  EXPECT_TRUE(snes->apu->dsp->speculative);
  mmio_write(0x2140, 0x77);
  snes_write_bbus(snes, 0x41, 0x77);
  EXPECT_EQ(apu_port_queue_depth(snes->apu), 0u);
  speculation_set_active(false);
  EXPECT_FALSE(snes->apu->dsp->speculative);
  mmio_write(0x2140, 0x77);
  EXPECT_EQ(apu_port_queue_depth(snes->apu), 1u);
}

TEST_F(ApuSyncTest, UnanchoredWriteLatchesAtOnceAndReadTouches) {
  mmio_write(0x2142, 0x33);
  EXPECT_EQ(apu_port_queue_depth(snes->apu), 0u);
  EXPECT_EQ(snes->apu->cpu_to_spc[2], 0x33);
  // Seven timed-bus accesses credit 2/7 of 256 cycles each.
  g_apu_port_access_count += 7 * 256;
  snes->pendingApuCycles = 0;
  uint64_t before = snes->apu->counter;
  (void)mmio_read(0x2140, 0);
  EXPECT_EQ(snes->apu->counter - before, 512u);
}

TEST_F(ApuSyncTest, AnchoredReadRunsTheApuToTheCpuInstant) {
  AudioStats s0, s1;
  audio_stats_snapshot(&s0);
  apu_frame_start();
  g_cpu.master += 178684;
  (void)mmio_read(0x2140, 0);
  EXPECT_EQ(snes->apu->counter, 8544u);
  audio_stats_snapshot(&s1);
  EXPECT_EQ(s1.sync_clocks_port - s0.sync_clocks_port, 8544u);
  EXPECT_EQ(global_lock_depth(), 0);
  // Unpaced frame boundary: frame counter x 17,088.
  apu_frame_boundary_sync(1);
  EXPECT_EQ(snes->apu->counter, 17088u);
  audio_stats_snapshot(&s0);
  EXPECT_EQ(s0.sync_clocks_frame - s1.sync_clocks_frame, 17088u - 8544u);
}

TEST_F(ApuSyncTest, GuestClockSyncStopsAtItsBudget) {
  console_seam_log()->frame_number = 100;  // 1.7 M cycles ahead of the APU
  apu_frame_start();
  testing::internal::CaptureStderr();
  (void)mmio_read(0x2140, 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(snes->apu->counter, 1048576u);
  EXPECT_NE(err.find("[apu] CPU-port guest-clock sync timed out\n"), std::string::npos);
}

// The credit as a plain chain of branches: what the booking must keep to.
uint32_t book_by_branches(double* pending, bool has_apu, uint64_t master_clocks) {
  *pending += (double)master_clocks * 0.0478162566318193;
  if (*pending > 10000) *pending = 10000;
  uint32_t whole = (uint32_t)*pending;
  if (!whole || !has_apu) return 0;
  *pending -= whole;
  if (*pending < 0) *pending = 0;
  return whole;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(ApuSyncTest, BookedCreditMatchesTheChainOfBranches) {
  const double starts[] = {0.0, -0.0, 0.3, 0.999999, 1.0, 2.5, 9999.75, 10000.0, 12345.5, -0.25};
  const uint64_t clocks[] = {0, 1, 6, 20, 21, 22, 42, 209138, 1u << 30};
  Apu* const apu = snes->apu;
  for (int with_apu = 0; with_apu < 2; with_apu++) {
    snes->apu = with_apu ? apu : nullptr;
    for (double p0 : starts) {
      for (uint64_t m : clocks) {
        SCOPED_TRACE(testing::Message() << "apu " << with_apu << " from " << p0 << " clocks " << m);
        double want = p0;
        const uint32_t whole = book_by_branches(&want, with_apu, m);
        snes->pendingApuCycles = p0;
        EXPECT_EQ(snes_book_apu_clocks(snes, m), whole);
        EXPECT_TRUE(same_bits(snes->pendingApuCycles, want)) << snes->pendingApuCycles << " vs " << want;
      }
    }
  }
  snes->apu = apu;
  // A long run of instruction-sized bookings keeps every bit of the fraction.
  double want = 0;
  snes->pendingApuCycles = 0;
  uint32_t seed = 12345;
  for (int i = 0; i < 20000; i++) {
    seed = seed * 1103515245u + 12345u;
    const uint64_t m = 6 + (seed >> 16) % 56;
    ASSERT_EQ(snes_book_apu_clocks(snes, m), book_by_branches(&want, true, m)) << "booking " << i;
    ASSERT_TRUE(same_bits(snes->pendingApuCycles, want)) << "booking " << i;
  }
}

struct DeferCase {
  const char* name;
  uint32_t frame;
  uint64_t elapsed;  // master clocks into the frame
  double pending;    // credit before the booking
  uint64_t counter;  // the APU's counter once what is owed has run
  uint64_t port_sync_clocks;
};

// A booking owes the APU the larger of its credit and the CPU's instant:
// the credit ahead, the target ahead, both far enough to run at once, and a
// target beyond the budget, which syncs the ports there and then.
TEST_F(ApuSyncTest, DeferredBookingOwesTheCreditOrTheTarget) {
  const DeferCase cases[] = {
      {"target ahead, kept owed", 0, 1000, 10.0, 47, 37},
      {"credit ahead, kept owed", 0, 1000, 60.5, 60, 0},
      {"target ahead, run at the bound", 0, 178684, 100.5, 8544, 8444},
      {"credit ahead, run at the bound", 0, 178684, 9000.25, 9000, 0},
      {"target beyond the budget", 100, 0, 0.0, APU_SYNC_GUEST_BUDGET, APU_SYNC_GUEST_BUDGET},
  };
  for (const DeferCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    console_seam_log()->frame_number = c.frame;
    apu_frame_start();
    g_cpu.master += c.elapsed;
    snes->pendingApuCycles = c.pending;
    AudioStats s0, s1;
    audio_stats_snapshot(&s0);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(apu_sync_defer(0));
    apu_sync_flush();
    (void)testing::internal::GetCapturedStderr();
    audio_stats_snapshot(&s1);
    EXPECT_EQ(snes->apu->counter, c.counter);
    EXPECT_EQ(s1.sync_clocks_port - s0.sync_clocks_port, c.port_sync_clocks);
  }
}

struct TouchCase {
  const char* name;
  uint64_t frozen_ms;     // how long the ring's read count has stood still
  uint64_t since_last_ms; // since the previous touch
  bool runahead;
  bool read_count_moves;
  bool in_bridge;
  double credit;
};

TEST_F(ApuSyncTest, TouchCreditTable) {
  const TouchCase cases[] = {
      {"frozen 300 ms, 40 ms since the last touch", 300, 40, false, false, false, 32 * 1024.0},
      {"frozen 300 ms, 10 ms since the last touch", 300, 10, false, false, false, 10 * 1024.0},
      {"frozen only 200 ms", 200, 40, false, false, false, 0},
      {"run-ahead active", 300, 40, true, false, false, 0},
      {"the device consumed", 300, 40, false, true, false, 0},
      {"inside a bridge run", 300, 40, false, false, true, 0},
  };
  for (const TouchCase& c : cases) {
    SCOPED_TRACE(c.name);
    apu_timing_reset();
    apu_sync_reload();
    snes->apu->dsp->ring_read += 1;  // a fresh read count
    g_fake_ms += 10000;
    apu_touch();  // first sight of this read count
    g_fake_ms += c.frozen_ms - c.since_last_ms;
    apu_touch();
    g_fake_ms += c.since_last_ms;
    if (c.read_count_moves) snes->apu->dsp->ring_read += 5;
    console_seam_log()->runahead = c.runahead;
    console_seam_log()->bridge_running = c.in_bridge;
    snes->pendingApuCycles = 0;
    apu_touch();
    console_seam_log()->runahead = 0;
    console_seam_log()->bridge_running = 0;
    EXPECT_EQ(snes->pendingApuCycles, c.credit);
  }
}

TEST_F(ApuSyncTest, TouchCyclesScaleTheAccessCredit) {
  setenv("QUILLON_APU_TOUCH_CYCLES", "512", 1);
  apu_sync_reload();
  g_apu_port_access_count = 7 * 256;
  snes->pendingApuCycles = 0;
  apu_touch();
  unsetenv("QUILLON_APU_TOUCH_CYCLES");
  apu_sync_reload();
  EXPECT_EQ(snes->pendingApuCycles, 1024.0);
}

TEST_F(ApuSyncTest, MasterClockModeReanchorsAndQueuesWritesAhead) {
  apu_master_clock_set(true, 0);
  g_cpu.master = 21477270ull * 10;  // far from the APU's counter of 0
  EXPECT_EQ(apu_spc_time(0), 0);  // re-anchored onto the counter
  // One second later the target is one second of SPC cycles on.
  g_cpu.master += 21477270;
  EXPECT_EQ(apu_spc_time(0), 1025280);
  g_cpu.master -= 21477270;
  EXPECT_EQ(apu_spc_time(0), 0);
  // A write is timed 4 master clocks late and 3 half cycles ahead.
  g_cpu.master += 21477270 / 100;  // 10 ms
  int64_t expect = apu_spc_time(3);  // k = KR + 3, without the write's 4 clocks
  mmio_write(0x2143, 0x99);
  ASSERT_EQ(apu_port_queue_depth(snes->apu), 1u);
  EXPECT_GE((int64_t)newest().time, expect);
  EXPECT_LE((int64_t)newest().time, expect + 1);
  EXPECT_EQ(newest().port, 3);
  // A read runs the APU up to the read target, stopping short only before
  // an instruction whose port access would fall after it.
  (void)mmio_read(0x2140, 0);
  EXPECT_LE(snes->apu->counter, (uint64_t)apu_spc_time(0));
  EXPECT_GE(snes->apu->counter + 16, (uint64_t)apu_spc_time(0));
}

int g_hook_calls;
void counting_hook() {
  g_hook_calls++;
  // A hook that takes the lock itself must not run again from inside.
  global_lock();
  global_unlock();
}

TEST_F(ApuSyncTest, UnlockHookRunsOnTheLastReleaseOfAProducer) {
  g_hook_calls = 0;
  unlock_hook_set(counting_hook);
  global_lock();
  global_unlock();
  EXPECT_EQ(g_hook_calls, 0);  // not a producer
  global_lock_set_audio_producer(1);
  global_lock();
  global_lock();
  global_unlock();
  EXPECT_EQ(g_hook_calls, 0);  // still held
  global_unlock();
  EXPECT_EQ(g_hook_calls, 1);  // once, despite the hook's own lock
  // The switches take the lock themselves: flip them as a non-producer.
  global_lock_set_audio_producer(0);
  audio_output_mute(true);
  global_lock_set_audio_producer(1);
  global_lock();
  global_unlock();
  global_lock_set_audio_producer(0);
  audio_output_mute(false);
  speculation_set_active(true);
  global_lock_set_audio_producer(1);
  EXPECT_EQ(g_hook_calls, 1);  // muted
  global_lock();
  global_unlock();
  global_lock_set_audio_producer(0);
  speculation_set_active(false);
  global_lock_set_audio_producer(1);
  EXPECT_EQ(g_hook_calls, 1);  // speculating
  global_lock();
  global_unlock();
  EXPECT_EQ(g_hook_calls, 2);
  unlock_hook_set(nullptr);
}

TEST_F(ApuSyncTest, HighLevelUploadCopiesBlocksAndStartsTheProgram) {
  // Pointer at $00:0010 to a stream at $7E:0100.
  wram[0x10] = 0x00;
  wram[0x11] = 0x01;
  wram[0x12] = 0x7E;
  const uint8_t stream[] = {3, 0, 0x00, 0x02, 'A', 'B', 'C',  // 3 bytes to $0200
                            2, 0, 0xFF, 0xFF, 'Y', 'Z',       // wraps to $0000
                            0, 0, 0x00, 0x02};                // entry $0200
  std::memcpy(wram + 0x100, stream, sizeof stream);
  SnesCpuRegs regs{};
  regs.a = 0x1234;
  regs.x = regs.y = 7;
  regs.n = 1;
  SpcUploadDesc d{0x10};
  ASSERT_EQ(spc_upload_hle(&d, true, false, &regs), 1);
  Apu* a = snes->apu;
  EXPECT_EQ(std::memcmp(a->aram + 0x200, "ABC", 3), 0);
  EXPECT_EQ(a->aram[0xFFFF], 'Y');
  EXPECT_EQ(a->aram[0x0000], 'Z');
  EXPECT_EQ(a->rom_enabled, 0);
  EXPECT_EQ(a->spc->pc, 0x200);
  EXPECT_EQ(regs.a, 0x1200);
  EXPECT_EQ(regs.x, 0);
  EXPECT_EQ(regs.z, 1);
  EXPECT_EQ(regs.n, 0);
  // A stream of 513 blocks without a terminator fails.
  for (int i = 0; i < 513 * 5; i += 5) {
    wram[0x100 + i] = 1;
    wram[0x100 + i + 1] = 0;
  }
  EXPECT_EQ(spc_upload_hle(&d, false, false, nullptr), 0);
}

}  // namespace
