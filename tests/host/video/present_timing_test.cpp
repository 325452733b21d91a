// Presentation timing: the pacing sleep's split, the picture statistics, the
// profile stages and telemetry.
#include "host/loop/present_timing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/base/game_descriptor.h"
#include "host/loop/host_state.h"

namespace {

// Seconds. It moves only when fake_delay runs or a test adds to it, so elapsed times are exact
// apart from rounding.
double g_clock = 0;
std::vector<uint32_t> g_delays;
double fake_now() { return g_clock; }
// Keeps the request for the checks and moves g_clock by it. The step for a zero delay matters: a
// loop that yields until its deadline would never end on a clock that stood still.
void fake_delay(uint32_t ms) {
  g_delays.push_back(ms);
  // A zero-length delay yields; the scheduler gives back 0.1 ms later.
  g_clock += ms ? ms / 1000.0 : 0.0001;
}

class PresentTiming : public ::testing::Test {
 protected:
  void SetUp() override {
    g_clock = 100.0;
    g_delays.clear();
    present_timing_clock_set(fake_now, fake_delay);
    picture_log_clear();
  }
  // The clock functions, picture log, profile settings and installed descriptor belong to the
  // whole process, so each is put back here, or the next test would start with them.
  void TearDown() override {
    present_timing_clock_set(nullptr, nullptr);
    picture_log_clear();
    profile_configure(false, 1);
    host_descriptor_install(nullptr);
  }
};

// At 0.1 ms a yield, the 1.2 ms wait takes about twelve zero delays.
TEST_F(PresentTiming, ShortWaitsOnlyYield) {
  pacing_sleep_until(g_clock + 0.0012);
  ASSERT_FALSE(g_delays.empty());
  for (uint32_t d : g_delays) EXPECT_EQ(d, 0u);
  EXPECT_GE(g_clock, 100.0012);
}

TEST_F(PresentTiming, LongWaitsSleepHalfAMillisecondShortThenYield) {
  pacing_sleep_until(g_clock + 0.010);
  ASSERT_GE(g_delays.size(), 2u);
  EXPECT_EQ(g_delays[0], 9u);  // 10 - 0.5 truncated
  // 1 ms left: too little for another sleep.
  for (size_t i = 1; i < g_delays.size(); i++) EXPECT_EQ(g_delays[i], 0u) << i;
  EXPECT_GE(g_clock, 100.010);
  // Allows 0.2 ms of overshoot, two yields of the fake clock.
  EXPECT_LT(g_clock, 100.0102);
}

TEST_F(PresentTiming, PastDeadlineDoesNotSleep) {
  pacing_sleep_until(g_clock - 1.0);
  EXPECT_TRUE(g_delays.empty());
}

TEST_F(PresentTiming, PercentilesOfHundredIntervals) {
  // 2.5 s of warm-up rows, then 101 rows: 100 intervals of 10 + i ms for
  // i = 0..99, shuffled in time order by a stride.
  double t = 0;
  picture_log_row_at(t, 0, 1.0f);
  // The statistics leave out the first 2 s, so the row at 0 is dropped and this one at 2.5 s is
  // the first of the 101. The 2.5 s gap itself is therefore not an interval.
  picture_log_row_at(t += 2.5, 1, 1.0f);
  uint32_t field = 2;
  for (int k = 0; k < 100; k++) {
    // 37 and 100 share no factor, so k * 37 mod 100 takes each value from 0 to 99 once: 0, 37, 74,
    // 11 and so on. The statistics have to sort the intervals to pass.
    const int i = (k * 37) % 100;
    t += (10.0 + i) / 1000.0;
    picture_log_row_at(t, field++, 1.0f);
  }
  PictureStats s;
  ASSERT_TRUE(picture_stats_compute(100.0, &s));  // period 10 ms
  EXPECT_EQ(s.pictures, 101u);
  ASSERT_EQ(s.intervals, 100u);
  EXPECT_NEAR(s.p1, 11.0, 1e-6);   // element 1
  EXPECT_NEAR(s.p99, 108.0, 1e-6);  // element 98
  // In sorted order element n is 10 + n ms. With an even count the median is element 50, the upper
  // of the two middle ones, not their mean of 59.5.
  EXPECT_NEAR(s.median, 60.0, 1e-6);
  EXPECT_NEAR(s.max, 109.0, 1e-6);
  // The limit is one and a half periods, and the six intervals from 10 to 15 ms don't exceed it.
  EXPECT_EQ(s.over, 100u - 6u);  // above 15 ms: 16..109
  // The shortest interval equals the 10 ms period, so none is short.
  EXPECT_EQ(s.under, 0u);
}

// Halving i gives two neighbouring rows the same field number. The 2 s cut falls at row 240, the
// first row of field 120, so no pair is split and fields 120 to 239 each count two showings.
TEST_F(PresentTiming, EachFieldShownTwiceFillsBucketTwo) {
  // 60 fields/s, 120 pictures/s for 4 s.
  for (int i = 0; i < 480; i++) picture_log_row_at(i / 120.0, (uint32_t)(i / 2), 0.5f);
  PictureStats s;
  ASSERT_TRUE(picture_stats_compute(120.0, &s));
  EXPECT_EQ(s.buckets[2], 120u);  // the 240 rows after the first 2 s
  for (int b = 0; b < 10; b++)
    if (b != 2) {
      EXPECT_EQ(s.buckets[b], 0u) << b;
    }
  // Rows are 1/120 s apart, exactly the period passed in, so no interval is long or short.
  EXPECT_EQ(s.over + s.under, 0u);
}

TEST_F(PresentTiming, TooFewRowsGiveNoStatistics) {
  picture_log_row_at(0, 0, 1);
  picture_log_row_at(1, 1, 1);
  PictureStats s;
  EXPECT_FALSE(picture_stats_compute(60, &s));
}

std::vector<HostTelemetryEvent> g_events;
// Copies the record only. Its pointers (output_name, note, the gl_start strings, gl_frame) still
// lead to the emitter's memory, which has to outlive the call for the later checks.
void sink(const HostTelemetryEvent* e) { g_events.push_back(*e); }

TEST_F(PresentTiming, StagesCountOnlyFromTheProfileStartFrame) {
  profile_configure(true, 5);
  // One frame before the start frame 5: if its 2 ms were counted, the total below would be 6 ms
  // instead of 4.
  profile_frame_set(4);
  StageMark m = stage_begin();
  g_clock += 0.002;
  stage_end(STAGE_COMPOSE, m);
  EXPECT_EQ(stage_stats(STAGE_COMPOSE)->count, 0u);
  profile_frame_set(5);
  m = stage_begin();
  g_clock += 0.003;
  stage_end(STAGE_COMPOSE, m);
  profile_frame_set(6);
  m = stage_begin();
  g_clock += 0.001;
  stage_end(STAGE_COMPOSE, m);
  const StageStats* s = stage_stats(STAGE_COMPOSE);
  EXPECT_EQ(s->count, 2u);
  EXPECT_NEAR(s->total, 0.004, 1e-9);
  EXPECT_NEAR(s->longest, 0.003, 1e-9);
  // Frame 5 took 3 ms and frame 6 only 1 ms, so the later stage must not replace the recorded
  // frame.
  EXPECT_EQ(s->longest_frame, 5u);
}

TEST_F(PresentTiming, TelemetryNeedsTheSinkAndItsSwitch) {
  // Static, because the descriptor stays installed until TearDown, which runs after this body's
  // locals are gone.
  static GameDescriptor desc = {};
  desc.display_name = "t";
  host_descriptor_install(&desc);
  profile_configure(true, 1);
  profile_frame_set(1);
  g_events.clear();
  // No sink: nothing, even with the profile on.
  stage_end(STAGE_COMPOSE, stage_begin());
  EXPECT_TRUE(g_events.empty());
  // Set after the install, so the event below arrives only if the sink is looked up through the
  // installed pointer at the time of the event.
  desc.telemetry_sink = sink;
  g_clock += 0.0;
  const StageMark m = stage_begin();
  g_clock += 0.004;
  stage_end(STAGE_EVENT_PUMP, m);
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].kind, (uint32_t)TELEMETRY_STAGE);
  EXPECT_EQ(g_events[0].stage, (uint32_t)STAGE_EVENT_PUMP);
  EXPECT_NEAR(g_events[0].duration, 0.004, 1e-9);
  // -1 marks an event that has no wait to report.
  EXPECT_EQ(g_events[0].wait, -1.0);
  EXPECT_STREQ(g_events[0].output_name, "SDL");
  // A pacing request carries the wait asked for.
  g_events.clear();
  pacing_sleep_until(g_clock + 0.005);
  ASSERT_GE(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].kind, (uint32_t)TELEMETRY_PACING);
  EXPECT_STREQ(g_events[0].note, "pacing request");
  // The wait is the deadline less the time of the call, taken before any delay has moved the
  // clock.
  EXPECT_NEAR(g_events[0].wait, 0.005, 1e-9);
  desc.telemetry_sink = nullptr;
}

// Hands out string literals, which last as long as the program, so the recorded events can still
// be compared after the source has been removed.
bool fake_gl_query(const char** renderer, const char** vendor, const char** version, int32_t* swap) {
  *renderer = "fake renderer";
  *vendor = "fake vendor";
  *version = "3.3 fake";
  *swap = 1;
  return true;
}
bool fake_preset_loaded() { return true; }

// With OpenGL the loop-start event carries the presenter's start block and
// every event the shader-preset flag; other kinds leave the block empty.
TEST_F(PresentTiming, OpenGlBlocksFromThePresenter) {
  static GameDescriptor desc = {};
  desc.display_name = "t";
  desc.telemetry_sink = sink;
  host_descriptor_install(&desc);
  telemetry_gl_source_set(fake_gl_query, fake_preset_loaded);
  const int32_t method = g_host.output_method;
  g_events.clear();
  telemetry_emit(TELEMETRY_LOOP_START, 0, nullptr, 1.0, 0, -1, -1);
  g_host.output_method = HOST_OUTPUT_OPENGL;
  telemetry_emit(TELEMETRY_LOOP_START, 0, nullptr, 1.0, 0, -1, -1);
  telemetry_emit(TELEMETRY_LOOP_END, 0, nullptr, 2.0, 0, -1, -1);
  // The output method, the source and the sink are put back before the first ASSERT, since a
  // failed ASSERT returns at once and would skip any clean-up placed after it.
  g_host.output_method = method;
  telemetry_gl_source_set(nullptr, nullptr);
  desc.telemetry_sink = nullptr;
  ASSERT_EQ(g_events.size(), 3u);
  EXPECT_EQ(g_events[0].gl_start.valid, 0);
  EXPECT_EQ(g_events[0].gl_start.renderer, nullptr);
  EXPECT_EQ(g_events[0].shader_loaded, 0);
  EXPECT_EQ(g_events[1].gl_start.valid, 1);
  EXPECT_STREQ(g_events[1].gl_start.renderer, "fake renderer");
  EXPECT_STREQ(g_events[1].gl_start.vendor, "fake vendor");
  EXPECT_STREQ(g_events[1].gl_start.version, "3.3 fake");
  EXPECT_EQ(g_events[1].gl_start.swap_interval, 1);
  EXPECT_EQ(g_events[1].shader_loaded, 1);
  EXPECT_STREQ(g_events[1].output_name, "OpenGL");
  EXPECT_EQ(g_events[2].gl_start.valid, 0);
  EXPECT_EQ(g_events[2].shader_loaded, 1);
}

bool g_have_frame = true;
// False plays a presenter that has no statistics yet, and leaves *out untouched.
bool fake_gl_frame(HdGpuStats* out) {
  if (!g_have_frame) return false;
  *out = HdGpuStats{};
  out->frames = 7;
  out->draw_ns = 1234;
  return true;
}

// Stage-4 events with OpenGL point to the presenter's HD statistics when
// it has them; other events and the other outputs carry none.
TEST_F(PresentTiming, OpenGlFrameBlockOnStageFourEvents) {
  static GameDescriptor desc = {};
  desc.display_name = "t";
  desc.telemetry_sink = sink;
  host_descriptor_install(&desc);
  telemetry_gl_frame_source_set(fake_gl_frame);
  const int32_t method = g_host.output_method;
  g_events.clear();
  g_host.output_method = HOST_OUTPUT_OPENGL;
  g_have_frame = true;
  telemetry_emit(TELEMETRY_STAGE, STAGE_UPLOAD_PRESENT, nullptr, 1.0, 0.001, -1, -1);
  telemetry_emit(TELEMETRY_STAGE, STAGE_COMPOSE, nullptr, 1.0, 0.001, -1, -1);
  g_have_frame = false;
  telemetry_emit(TELEMETRY_STAGE, STAGE_UPLOAD_PRESENT, nullptr, 1.0, 0.001, -1, -1);
  // Statistics are on offer again, so the null pointer in the fourth event can come only from the
  // SDL output.
  g_have_frame = true;
  g_host.output_method = HOST_OUTPUT_SDL;
  telemetry_emit(TELEMETRY_STAGE, STAGE_UPLOAD_PRESENT, nullptr, 1.0, 0.001, -1, -1);
  g_host.output_method = method;
  telemetry_gl_frame_source_set(nullptr);
  desc.telemetry_sink = nullptr;
  ASSERT_EQ(g_events.size(), 4u);
  ASSERT_NE(g_events[0].gl_frame, nullptr);
  // Read after three more events and the removal of the source, so the block behind the pointer
  // has to keep its values that long.
  EXPECT_EQ(((const HdGpuStats*)g_events[0].gl_frame)->frames, 7u);
  EXPECT_EQ(((const HdGpuStats*)g_events[0].gl_frame)->draw_ns, 1234u);
  EXPECT_EQ(g_events[1].gl_frame, nullptr);
  EXPECT_EQ(g_events[2].gl_frame, nullptr);
  EXPECT_EQ(g_events[3].gl_frame, nullptr);
}

static_assert(sizeof(TelemetryGlStart) == 32, "the start block is 32 bytes");
// The last parts add up: gl_start at 144 plus 32 bytes gives gl_frame at 176, and an 8-byte
// pointer ends the record at 184. The numbers hold for 64-bit pointers, and a field added, resized
// or moved stops the build here.
static_assert(sizeof(HostTelemetryEvent) == 184, "the sink's record is 184 bytes");
static_assert(offsetof(HostTelemetryEvent, pictures) == 16);
static_assert(offsetof(HostTelemetryEvent, display_hz) == 64);
static_assert(offsetof(HostTelemetryEvent, drawable_width) == 88);
static_assert(offsetof(HostTelemetryEvent, pad_buttons) == 124);
static_assert(offsetof(HostTelemetryEvent, gl_start) == 144);
static_assert(offsetof(HostTelemetryEvent, gl_frame) == 176);

}  // namespace
