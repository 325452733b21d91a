// The guest worker: the job hand-over between the main thread and the
// "guest" thread (also run under ThreadSanitizer), the job accounting, the
// early-join table, and the TV mode VSync lock with a fake clock.
#include "host/loop/guest_worker.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <vector>

#include "host/base/game_descriptor.h"
#include "host/config/host_config.h"
#include "host/loop/present_timing.h"

namespace {

// Tests the guest worker and the VSync lock against one shared fake clock in microseconds, so
// durations come out exact and no test sleeps for real. Worker tests start a job, join it, mark
// the worker idle, and only then read what the fields left in g_guest. Lock tests step the clock
// picture by picture and look at the pacer's guest deadline and the captured stderr. The clock is
// atomic because a field advances it on the guest thread while the main thread may be reading it.
std::atomic<int64_t> g_clock_us{0};
double fake_now() { return (double)g_clock_us.load() / 1e6; }
// A delay of 0 still moves the clock 100 us, so a loop that polls the clock between zero delays
// comes to an end.
void fake_delay(uint32_t ms) { g_clock_us += ms ? (int64_t)ms * 1000 : 100; }

// The guest state the worker owns while a job runs. Plain memory on purpose:
// only the semaphores order the two threads' accesses.
struct Guest {
  uint64_t sum = 0;
  uint32_t fields = 0;
  uint32_t last_input = 0;
  int64_t field_cost_us = 0;
  char thread_name[16] = "";
  uint64_t interpreted = 0, replayed = 0;
} g_guest;

// The sum depends on order as well as values, so a lost, repeated or swapped field changes it. A
// nonzero field_cost_us moves the clock from inside the field, which makes the job appear to take
// that long.
void run_field(uint32_t input) {
  g_guest.sum = g_guest.sum * 31 + input;
  g_guest.fields++;
  g_guest.last_input = input;
  g_guest.interpreted += 5;
  g_guest.replayed += 2;
  if (g_guest.field_cost_us) g_clock_us += g_guest.field_cost_us;
  pthread_getname_np(pthread_self(), g_guest.thread_name, sizeof g_guest.thread_name);
}

// These are running totals, while the worker's stats hold the share of the last job: a job of two
// fields gives 10 and 4 however many ran before.
void counters(uint64_t* interpreted, uint64_t* replayed) {
  *interpreted = g_guest.interpreted;
  *replayed = g_guest.replayed;
}

std::atomic<int> g_pins[2];
// The mask keeps the index within the two counters. SetUp does not clear them, so they count over
// the whole process.
void pin(int role) { g_pins[role & 1]++; }

class GuestWorker : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    desc_.display_name = "worker test";
    desc_.pin_thread = pin;
    host_descriptor_install(&desc_);
    const GuestWorkerOps ops = {run_field, counters};
    guest_worker_ops_set(&ops);
  }
  // The worker stops first, so no job can still call into the ops or the descriptor when they are
  // taken away.
  static void TearDownTestSuite() {
    guest_worker_stop();
    guest_worker_ops_set(nullptr);
    host_descriptor_install(nullptr);
  }
  void SetUp() override {
    present_timing_clock_set(fake_now, fake_delay);
    guest_worker_reset_stats();
    // A plain write to the worker's state, so each test must have joined its last job before it
    // ends.
    g_guest = Guest{};
  }
  void TearDown() override { present_timing_clock_set(nullptr, nullptr); }
  static GameDescriptor desc_;
};
GameDescriptor GuestWorker::desc_ = {};

TEST_F(GuestWorker, JobsRunOnTheGuestThreadAndHandOverTheirState) {
  uint64_t expect = 0;
  for (uint32_t job = 1; job <= 300; job++) {
    ASSERT_TRUE(guest_job_start(job * 7, 2, false));
    // The worker may already have finished by now, so the check rules out idle rather than asking
    // for a running state.
    EXPECT_NE(guest_worker_state(), GUEST_IDLE);
    guest_job_join(false);
    EXPECT_EQ(guest_worker_state(), GUEST_FINISHED);
    guest_worker_mark_idle();
    // The main thread reads what the worker wrote only after the join.
    expect = expect * 31 + job * 7;
    // Folded in twice because the job runs two fields on the same input: job 1 gives 7, then 7 *
    // 31 + 7 = 224.
    expect = expect * 31 + job * 7;
    ASSERT_EQ(g_guest.sum, expect);
    ASSERT_EQ(g_guest.fields, job * 2);
    // The main thread may touch guest state again between jobs.
    g_guest.last_input = 0;
  }
  EXPECT_STREQ(g_guest.thread_name, "guest");
  EXPECT_EQ(guest_worker_stats()->jobs, 300u);
  EXPECT_EQ(guest_worker_stats()->last_interpreted, 10u);
  EXPECT_EQ(guest_worker_stats()->last_replayed, 4u);
  EXPECT_EQ(g_pins[0].load(), 1);  // the main thread, once, at creation
  EXPECT_EQ(g_pins[1].load(), 1);  // the worker, once
}

TEST_F(GuestWorker, TryJoinTakesAFinishedJobWithoutBlocking) {
  EXPECT_TRUE(guest_job_try_join());  // nothing running
  ASSERT_TRUE(guest_job_start(1, 1, false));
  while (!guest_job_try_join()) {
  }
  EXPECT_EQ(guest_worker_state(), GUEST_FINISHED);
  EXPECT_EQ(guest_worker_stats()->jobs, 1u);
  guest_worker_mark_idle();
}

TEST_F(GuestWorker, SlowJobsFillTheirBucketsAndTheMessagesStopAtEighty) {
  // 13 ms lies between the 12 and 16 ms limits. The buckets overlap, so each job counts in both
  // the 8 and the 12 ms one.
  g_guest.field_cost_us = 13000;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 81; i++) {
    ASSERT_TRUE(guest_job_start(0, 1, false));
    guest_job_join(false);
    guest_worker_mark_idle();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  const GuestWorkerStats* s = guest_worker_stats();
  EXPECT_EQ(s->jobs, 81u);
  EXPECT_EQ(s->over_8ms, 81u);
  EXPECT_EQ(s->over_12ms, 81u);
  EXPECT_EQ(s->over_16ms, 0u);
  EXPECT_EQ(s->over_25ms, 0u);
  EXPECT_NEAR(s->longest, 0.013, 1e-9);
  size_t lines = 0;
  for (size_t p = err.find("[second-core] slow job"); p != std::string::npos; p = err.find("[second-core] slow job", p + 1))
    lines++;
  EXPECT_EQ(lines, 80u);
  EXPECT_NE(err.find("[second-core] slow job 1: 13.00 ms, interpreted 5, replayed 2\n"), std::string::npos) << err;
  EXPECT_NE(err.find("[second-core] slow job 80: "), std::string::npos);
  EXPECT_EQ(err.find("[second-core] slow job 81: "), std::string::npos);
}

TEST_F(GuestWorker, EarlyJoinTableKeepsEightTypes) {
  // Nine types for eight entries: 0x308 finds the table full and goes to early_other, as does its
  // repeat below, while the repeat of 0x300 raises that entry's count to 2.
  for (uint32_t t = 0; t < 9; t++) early_join_note(0x300 + t);
  early_join_note(0x300);
  early_join_note(0x308);
  const GuestWorkerStats* s = guest_worker_stats();
  EXPECT_EQ(s->early[0].type, 0x300u);
  EXPECT_EQ(s->early[0].count, 2u);
  EXPECT_EQ(s->early[7].type, 0x307u);
  EXPECT_EQ(s->early_other, 2u);
}

// The VSync lock.
double g_display_hz = 60.0;
double display_hz() { return g_display_hz; }

class VsyncLock : public ::testing::Test {
 protected:
  void SetUp() override {
    config_defaults(&g_host_settings);
    g_host_settings.vsync = 0;
    present_timing_clock_set(fake_now, fake_delay);
    vsync_lock_sources_set(display_hz, nullptr);
    vsync_lock_reset();
    unsetenv("QUILLON_VSYNC_LOCK");
    g_clock_us = 1000000;
    frame_pacer_reset(&pacer_, 0, 60.098811862, 60);
    testing::internal::CaptureStderr();
    tv_mode_set(true);
  }
  // Ends the capture SetUp began, so a test that reads stderr itself must start a new capture
  // afterwards.
  void TearDown() override {
    tv_mode_set(false);
    testing::internal::GetCapturedStderr();
    present_timing_clock_set(nullptr, nullptr);
    vsync_lock_sources_set(nullptr, nullptr);
    unsetenv("QUILLON_VSYNC_LOCK");
  }
  // The interval runs from the return of the previous pace call, and pacing may wait on the fake
  // clock and move it further.
  void pictures(int count, int64_t interval_us) {
    for (int i = 0; i < count; i++) {
      g_clock_us += interval_us;
      vsync_lock_pace(&pacer_, true, false);
    }
  }
  FramePacer pacer_;
};

TEST_F(VsyncLock, A75HzDisplayLeavesItInactive) {
  g_display_hz = 75.0;
  pictures(200, 13333);
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  EXPECT_EQ(err.find("VSync lock ON"), std::string::npos);
  EXPECT_EQ(pacer_.guest_deadline, 0.0);  // never touched
  g_display_hz = 60.0;
}

TEST_F(VsyncLock, SlowPicturesTurnItOffAfter120) {
  g_display_hz = 60.0;
  // The first picture has no predecessor to measure from, so the 120th interval, which turns the
  // lock off, comes with picture 121.
  pictures(120, 18000);  // 119 intervals counted
  EXPECT_TRUE(vsync_lock_enabled());
  EXPECT_DOUBLE_EQ(pacer_.guest_deadline, fake_now());  // the display is the clock
  pictures(1, 18000);
  EXPECT_FALSE(vsync_lock_enabled());
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  EXPECT_NE(err.find("[tv] VSync lock ON: fields follow the display (60.000 Hz)"), std::string::npos) << err;
  // The expected time is the guest's period, 1000 / 60.0988 = 16.64 ms, not the display's 16.67,
  // which would print as 16.7.
  EXPECT_NE(err.find("[tv] VSync lock OFF: the display took 18.0 ms a picture (16.6 expected)"), std::string::npos)
      << err;
}

TEST_F(VsyncLock, PicturesOnTimeKeepItOnAndEarlyOnesWait) {
  pictures(300, 16639);
  EXPECT_TRUE(vsync_lock_enabled());
  // A picture back after 5 ms waits until 0.9 periods have passed.
  const double before = fake_now();
  // 0.9 periods are about 14.98 ms, so the pace call has to wait out roughly 10 ms more through
  // fake_delay.
  pictures(1, 5000);
  EXPECT_GE(fake_now() - before, 0.9 / 60.098811862);
  EXPECT_DOUBLE_EQ(pacer_.guest_deadline, fake_now());
}

// A display that hands pictures back at once never moves the next field
// before the pacer's own deadline; one slower than the console does.
TEST_F(VsyncLock, TheDisplayOnlyEverDelaysTheNextField) {
  pictures(10, 16639);
  const double ahead = fake_now() + 0.020;  // past the next picture
  pacer_.guest_deadline = ahead;
  // The picture comes 16 ms on, 4 ms short of the deadline, which therefore stays.
  pictures(1, 16000);
  EXPECT_DOUBLE_EQ(pacer_.guest_deadline, ahead);
  pacer_.guest_deadline = fake_now() - 0.001;
  // The deadline is now 17.8 ms in the past, so it moves up to the picture's time.
  pictures(1, 16800);
  EXPECT_DOUBLE_EQ(pacer_.guest_deadline, fake_now());
}

TEST_F(VsyncLock, OffByEnvironmentWithoutAMessage) {
  setenv("QUILLON_VSYNC_LOCK", "0", 1);
  vsync_lock_reset();
  pictures(200, 18000);
  EXPECT_FALSE(vsync_lock_enabled());
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  // The shorter text matches both the ON and the OFF message, so neither may appear, though the
  // pictures are as slow as those that turn the lock off.
  EXPECT_EQ(err.find("VSync lock"), std::string::npos) << err;
}

}  // namespace
