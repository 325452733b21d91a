// The frame pacer's deadline arithmetic.
#include "host/loop/frame_pacer.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

constexpr double kRate = 60.098811862;

TEST(FramePacer, ResetReplacesUnusableRates) {
  struct Case {
    double guest, display, want_guest, want_display;
  };
  const Case cases[] = {
      {50.0, 120.0, 50.0, 120.0},
      {0.0, 0.0, kRate, 60.0},
      {-3.0, -1.0, kRate, 60.0},
      {NAN, INFINITY, kRate, 60.0},
  };
  for (const Case& c : cases) {
    FramePacer p;
    p.guest_periods = p.presentations = p.skipped_display_periods = 9;
    frame_pacer_reset(&p, 5.0, c.guest, c.display);
    EXPECT_EQ(p.guest_deadline, 5.0);
    EXPECT_EQ(p.display_deadline, 5.0);
    EXPECT_EQ(p.guest_rate, c.want_guest);
    EXPECT_EQ(p.display_rate, c.want_display);
    EXPECT_EQ(p.guest_periods + p.presentations + p.skipped_display_periods, 0u);
  }
}

TEST(FramePacer, StallReanchorsToTheFrameStartUnlessKept) {
  FramePacer p;
  frame_pacer_reset(&p, 10.0, kRate, 60.0);
  // A field that started 2 s late: the next one is due a period after it
  // started, not 120 periods in the past.
  frame_pacer_advance_guest(&p, false, 12.0, 12.001, 1.0);
  EXPECT_DOUBLE_EQ(p.guest_deadline, 12.0 + 1.0 / kRate);
  EXPECT_EQ(p.guest_periods, 1u);
  // keep_schedule says catch up: the deadline just moves on.
  frame_pacer_reset(&p, 10.0, kRate, 60.0);
  frame_pacer_advance_guest(&p, true, 12.0, 12.001, 1.0);
  EXPECT_DOUBLE_EQ(p.guest_deadline, 10.0 + 1.0 / kRate);
  // On time: the schedule is kept exactly (no drift from the frame start).
  frame_pacer_reset(&p, 10.0, kRate, 60.0);
  frame_pacer_advance_guest(&p, false, 10.002, 10.004, 1.0);
  EXPECT_DOUBLE_EQ(p.guest_deadline, 10.0 + 1.0 / kRate);
  // A stretched field moves the deadline by its periods.
  frame_pacer_advance_guest(&p, false, 10.02, 10.021, 1.5);
  EXPECT_DOUBLE_EQ(p.guest_deadline, 10.0 + 2.5 / kRate);
}

TEST(FramePacer, DisplayDeadlineSkipsAndCountsMissedPeriods) {
  FramePacer p;
  frame_pacer_reset(&p, 0.0, kRate, 100.0);
  EXPECT_TRUE(frame_pacer_display_due(&p, 0.0));
  EXPECT_FALSE(frame_pacer_display_due(&p, -0.001));
  // On time: one period on, nothing skipped.
  EXPECT_DOUBLE_EQ(frame_pacer_advance_display(&p, 0.0), 0.01);
  EXPECT_EQ(p.skipped_display_periods, 0u);
  // 2 s late: 200 whole periods passed unpresented; the next deadline lies
  // just after now.
  const double next = frame_pacer_advance_display(&p, 2.0105);
  EXPECT_EQ(p.skipped_display_periods, 200u);
  EXPECT_NEAR(next, 2.02, 1e-9);
  EXPECT_GT(next, 2.0105);
  EXPECT_EQ(p.presentations, 2u);
}

TEST(FramePacer, BlendRampsOverTheGuestPeriod) {
  FramePacer p;
  frame_pacer_reset(&p, 1.0, 50.0, 120.0);  // period 20 ms
  p.guest_deadline = 1.02;
  const struct {
    double now, want;
  } cases[] = {{0.99, 0.0}, {1.0, 0.0}, {1.005, 0.25}, {1.01, 0.5}, {1.015, 0.75}, {1.02, 1.0}, {1.05, 1.0}};
  for (const auto& c : cases) EXPECT_NEAR(frame_pacer_blend(&p, c.now), c.want, 1e-9) << c.now;
}

TEST(FramePacer, DisplayPhaseLocksToWholePeriodsBeforeTheField) {
  FramePacer p;
  // 128 Hz keeps the periods exact in binary, so the halves are real halves.
  frame_pacer_reset(&p, 0.0, 60.0, 128.0);
  p.guest_deadline = 1.0;
  p.display_deadline = 1.0 - 2.625 / 128.0;  // phase 2.625 -> 3 periods
  frame_pacer_lock_display_phase(&p);
  EXPECT_DOUBLE_EQ(p.display_deadline, 1.0 - 3.0 / 128.0);
  p.display_deadline = 1.0 + 1.5 / 128.0;  // phase -1.5 rounds away from zero
  frame_pacer_lock_display_phase(&p);
  EXPECT_DOUBLE_EQ(p.display_deadline, 1.0 + 2.0 / 128.0);
  p.display_deadline = 1.0 - 2.5 / 128.0;  // 2.5 -> 3
  frame_pacer_lock_display_phase(&p);
  EXPECT_DOUBLE_EQ(p.display_deadline, 1.0 - 3.0 / 128.0);
  p.display_deadline = 1.0 - 64.0 / 128.0;  // too far: left alone
  frame_pacer_lock_display_phase(&p);
  EXPECT_DOUBLE_EQ(p.display_deadline, 1.0 - 64.0 / 128.0);
}

}  // namespace
