/*
 * Measures where the host's time goes and reports it in four ways: stage totals, per-frame timing
 * rows, telemetry events and a log of shown pictures. Code being timed brackets itself with
 * stage_begin and stage_end, which feed both the totals and the telemetry sink; frame_timing_row
 * then turns the growing totals into per-frame amounts. Times come from wall_seconds, and waits go
 * through delay_ms, so one pair of replacement functions controls both. The profile frame number
 * must be kept current, because it decides when counting starts and labels the longest stage.
 */
#include "host/loop/present_timing.h"

#include <SDL3/SDL.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "host/base/game_descriptor.h"
#include "host/base/host_log.h"
#include "host/base/host_paths.h"
#include "host/config/host_config.h"
#include "host/loop/host_input.h"
#include "host/loop/host_state.h"
#include "host/video/output_method.h"

// Indexed by stage number. The millisecond columns in frame_timing_write_csv follow the same
// order, so adding or moving a stage means changing both.
const char* const kStageNames[STAGE_COUNT] = {
    "guest", "raster-capture", "surface-acquire", "compose",    "upload-present",
    "state-trace", "game-hook", "event-pump", "deadline-wait"};

TelemetryContext g_telemetry_ctx = {};

namespace {

double (*g_now_fn)(void) = nullptr;
void (*g_delay_fn)(uint32_t) = nullptr;

bool g_profile_on = false;
uint32_t g_profile_start = 1;
uint32_t g_profile_frame = 0;
StageStats g_stages[STAGE_COUNT];

// The stage values are seconds spent since the previous row, not running totals.
struct FrameTimingRow {
  uint32_t counter;
  double time;
  double periods;
  double stages[STAGE_COUNT];
};
bool g_timing_on = false;
std::vector<FrameTimingRow> g_timing_rows;
double g_timing_last[STAGE_COUNT];
double g_timing_periods = 1.0;
double g_timing_start = -1;

struct PictureRow {
  double time;
  uint32_t field;
  float alpha;
};
static_assert(sizeof(PictureRow) == 16, "picture log rows are 16 bytes");
PictureRow* g_pictures = nullptr;
size_t g_picture_rows = 0;
bool g_picture_log_failed = false;
float g_picture_alpha = 1.0f;

uint64_t g_pacer_total = 0;
uint64_t g_pacer_last = 0;
// The size stays -1 until first measured; events sent before that report 0 by 0.
int32_t g_last_dw = -1, g_last_dh = -1;
uint64_t g_last_flags = 0;

// The two clocks may count from different origins, so the result is good for differences, not as a
// time of day.
double real_wall() {
  struct timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC, &ts) == 0) return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
  return (double)SDL_GetPerformanceCounter() / (double)SDL_GetPerformanceFrequency();
}

// -1 stands for no reading, and stage_end passes it on as such.
double cpu_clock(clockid_t id) {
  struct timespec ts;
  if (clock_gettime(id, &ts) != 0) return -1;
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

void delay_ms(uint32_t ms) {
  if (g_delay_fn)
    g_delay_fn(ms);
  else
    SDL_Delay(ms);
}

bool profile_counting() { return g_profile_on && g_profile_frame >= g_profile_start; }

}  // namespace

extern "C" double wall_seconds(void) { return g_now_fn ? g_now_fn() : real_wall(); }
extern "C" double thread_cpu_seconds(void) { return cpu_clock(CLOCK_THREAD_CPUTIME_ID); }
extern "C" double process_cpu_seconds(void) { return cpu_clock(CLOCK_PROCESS_CPUTIME_ID); }

// A null pointer brings back the real clock or SDL_Delay for that half.
extern "C" void present_timing_clock_set(double (*now)(void), void (*delay)(uint32_t)) {
  g_now_fn = now;
  g_delay_fn = delay;
}

// Clears the totals but not the baselines of the timing rows, so call it before
// frame_timing_enable; otherwise the next row's stage times could come out negative.
extern "C" void profile_configure(bool on, uint32_t start_frame) {
  g_profile_on = on;
  g_profile_start = start_frame ? start_frame : 1;
  memset(g_stages, 0, sizeof g_stages);
}
extern "C" bool profile_active(void) { return profile_counting(); }
extern "C" void profile_frame_set(uint32_t frame) { g_profile_frame = frame; }
extern "C" const StageStats* stage_stats(int index) {
  return index >= 0 && index < STAGE_COUNT ? &g_stages[index] : nullptr;
}

extern "C" bool telemetry_active(void) { return host_telemetry_active() != 0; }

extern "C" StageMark stage_begin(void) {
  const bool tele = telemetry_active();
  // With nobody measuring, the clocks are not read at all, which keeps the brackets cheap in
  // normal play.
  if (!profile_counting() && !tele) return {0, -1};
  return {wall_seconds(), tele ? thread_cpu_seconds() : -1};
}

extern "C" void stage_end(int index, StageMark begin) {
  const bool tele = telemetry_active();
  const bool prof = profile_counting();
  if (!prof && !tele) return;
  const double now = wall_seconds();
  const double duration = now - begin.wall;
  if (tele) {
    const double cpu_now = thread_cpu_seconds();
    // If either reading is absent the cost is -1, so the marker is not subtracted as if it were a
    // time.
    const double cpu = begin.cpu < 0 || cpu_now < 0 ? -1 : cpu_now - begin.cpu;
    telemetry_emit(TELEMETRY_STAGE, (uint32_t)index, nullptr, now, duration, cpu, -1);
  }
  if (prof && index >= 0 && index < STAGE_COUNT) {
    StageStats& s = g_stages[index];
    s.total += duration;
    s.count++;
    // The strict comparison keeps the earliest frame when two are equally long.
    if (duration > s.longest) {
      s.longest = duration;
      s.longest_frame = g_profile_frame;
    }
  }
}

namespace {
TelemetryGlQuery g_gl_query = nullptr;
bool (*g_gl_shader_loaded)(void) = nullptr;
TelemetryGlFrameQuery g_gl_frame = nullptr;
// Kept outside the event because the event carries a pointer to it; the next successful query may
// overwrite it, so a sink that needs the numbers later must copy them.
HdGpuStats g_gl_frame_block = {};
}  // namespace

extern "C" void telemetry_gl_frame_source_set(TelemetryGlFrameQuery query) { g_gl_frame = query; }

extern "C" void telemetry_gl_source_set(TelemetryGlQuery query, bool (*shader_loaded)(void)) {
  g_gl_query = query;
  g_gl_shader_loaded = shader_loaded;
}

extern "C" void telemetry_emit(uint32_t kind, uint32_t index, const char* note, double time,
                               double duration, double cpu, double extra) {
  const GameDescriptor* d = host_descriptor();
  if (!d || !d->telemetry_sink) return;
  // Loop start and end go out even while telemetry is inactive, as long as the title has a sink.
  if (kind != TELEMETRY_LOOP_START && kind != TELEMETRY_LOOP_END && !telemetry_active()) return;
  // The running count never goes backwards: a decrease is a pacer restart.
  const uint64_t c = g_telemetry_ctx.pacer_count;
  // Counts of 5, 8 and then 2 add 5, 3 and 2, for a total of 10: after a restart the new count is
  // added whole.
  g_pacer_total += c >= g_pacer_last ? c - g_pacer_last : c;
  g_pacer_last = c;

  HostTelemetryEvent e;
  memset(&e, 0, sizeof e);
  e.kind = kind;
  e.stage = index;
  // Stage events carry the profiler's frame number, except upload-present, which like the other
  // kinds of event carries the host's field counter.
  const bool stage_event = kind == TELEMETRY_STAGE && index != STAGE_UPLOAD_PRESENT;
  e.frame = stage_event ? g_profile_frame : g_telemetry_ctx.host_field_counter;
  e.pictures = g_telemetry_ctx.pictures;
  e.pacer_count = g_pacer_total;
  e.time = time;
  e.duration = duration;
  e.cpu = cpu;
  e.wait = kind == TELEMETRY_PACING ? extra : -1;
  e.display_hz = display_refresh_hz();
  e.window = g_host.window;
  e.renderer = g_host.output_method == HOST_OUTPUT_OPENGL ? nullptr : sdl_output_renderer();
  e.note = note;
  // The window is measured for these events alone; the others repeat the last values. Loop start
  // sets the baseline without a note, and a later change of size or flags replaces the caller's
  // note.
  if (kind == TELEMETRY_LOOP_START || kind == TELEMETRY_PASS ||
      (kind == TELEMETRY_STAGE && index == STAGE_UPLOAD_PRESENT)) {
    int32_t w = 0, h = 0;
    if (g_output_ops.drawable_size) g_output_ops.drawable_size(&w, &h);
    const uint64_t flags = g_host.window ? (uint64_t)SDL_GetWindowFlags(g_host.window) : 0;
    if (kind != TELEMETRY_LOOP_START && (w != g_last_dw || h != g_last_dh || flags != g_last_flags))
      e.note = "window changed";
    g_last_dw = w;
    g_last_dh = h;
    g_last_flags = flags;
  }
  e.drawable_width = g_last_dw < 0 ? 0 : g_last_dw;
  e.drawable_height = g_last_dh < 0 ? 0 : g_last_dh;
  e.vsync = g_host_settings.vsync;
  e.paused = g_telemetry_ctx.paused ? 1 : 0;
  PadInfo pad;
  host_input_player_pad(0, &pad);
  e.pad_id = pad.instance_id;
  e.stick_x = pad.stick_x;
  e.stick_y = pad.stick_y;
  e.has_pad = pad.present ? 1 : 0;
  e.pad_buttons = pad.raw_buttons;
  e.output_name = g_host.output_method == HOST_OUTPUT_OPENGL       ? "OpenGL"
                  : g_host.output_method == HOST_OUTPUT_SDL_SOFTWARE ? "SDL software"
                                                                     : "SDL";
  if (g_host.output_method == HOST_OUTPUT_OPENGL) {
    e.shader_loaded = g_gl_shader_loaded && g_gl_shader_loaded() ? 1 : 0;
    TelemetryGlStart& b = e.gl_start;
    if (kind == TELEMETRY_LOOP_START && g_gl_query &&
        g_gl_query(&b.renderer, &b.vendor, &b.version, &b.swap_interval))
      b.valid = 1;
    else
      b = TelemetryGlStart{};
    if (kind == TELEMETRY_STAGE && index == STAGE_UPLOAD_PRESENT && g_gl_frame && g_gl_frame(&g_gl_frame_block))
      e.gl_frame = &g_gl_frame_block;
  }
  // The event lives on this stack frame, so the sink must not keep the pointer after it returns.
  d->telemetry_sink(&e);
}

// Sleeps in whole milliseconds while more than 1.5 ms remain, then repeats zero delays to land
// close to the deadline. With 16.7 ms left it asks for 16 ms and spends about 0.7 ms on zero
// delays. A deadline already past causes no delay but is still recorded as a stage. A replacement
// clock has to reach the deadline, or the loop does not end.
extern "C" void pacing_sleep_until(double deadline) {
  const StageMark m = stage_begin();
  double now = wall_seconds();
  if (telemetry_active()) telemetry_emit(TELEMETRY_PACING, STAGE_DEADLINE_WAIT, "pacing request", now, 0, -1, deadline - now);
  while (now < deadline) {
    const double remaining = (deadline - now) * 1000.0;
    if (remaining > 1.5)
      delay_ms((uint32_t)(remaining - 0.5));
    else
      delay_ms(0);
    now = wall_seconds();
  }
  stage_end(STAGE_DEADLINE_WAIT, m);
}

extern "C" void frame_timing_enable(bool on) {
  g_timing_on = on;
  g_timing_rows.clear();
  // Reserving the full limit up front means no row has to grow the vector in the middle of a
  // measured frame.
  if (on) g_timing_rows.reserve(FRAME_TIMING_MAX_ROWS);
  memset(g_timing_last, 0, sizeof g_timing_last);
  g_timing_start = -1;
}
extern "C" void frame_timing_periods_set(double periods) { g_timing_periods = periods; }

extern "C" void frame_timing_row(uint32_t counter) {
  if (!g_timing_on || !profile_counting() || g_timing_rows.size() >= FRAME_TIMING_MAX_ROWS) return;
  FrameTimingRow r;
  r.counter = counter;
  r.time = wall_seconds();
  // The first row sets time zero for the present_seconds column.
  if (g_timing_start < 0) g_timing_start = r.time;
  r.periods = g_timing_periods;
  for (int i = 0; i < STAGE_COUNT; i++) {
    // A stage total going from 0.010 s to 0.014 s stores 0.004 s here, written to the CSV as 4 ms.
    // The first row holds everything counted since the totals were cleared.
    r.stages[i] = g_stages[i].total - g_timing_last[i];
    g_timing_last[i] = g_stages[i].total;
  }
  g_timing_rows.push_back(r);
}
extern "C" size_t frame_timing_rows(void) { return g_timing_rows.size(); }

extern "C" bool frame_timing_write_csv(const char* path) {
  FILE* f = fopen(path, "w");
  if (!f) return false;
  fputs("frame,present_seconds,guest_periods,guest_ms,raster_ms,acquire_ms,compose_ms,present_ms,"
        "trace_ms,hook_ms,events_ms,wait_ms\n",
        f);
  for (const FrameTimingRow& r : g_timing_rows) {
    fprintf(f, "%u,%.9f,%.6f", r.counter, r.time - g_timing_start, r.periods);
    for (int i = 0; i < STAGE_COUNT; i++) fprintf(f, ",%.6f", r.stages[i] * 1000.0);
    fputc('\n', f);
  }
  // Buffered data may be written only at the close, so a full disk can show up here and make the
  // result false.
  return fclose(f) == 0;
}

extern "C" void profile_report(void) {
  if (!g_profile_on) return;
  for (int i = 0; i < STAGE_COUNT; i++) {
    const StageStats& s = g_stages[i];
    // A stage that never ran has count 0, and its mean is printed as 0 instead of dividing by it.
    host_log("video profile: stage=%s count=%u total_ms=%.3f mean_ms=%.3f max_ms=%.3f max_frame=%u",
             kStageNames[i], s.count, s.total * 1000.0, s.count ? s.total * 1000.0 / s.count : 0.0,
             s.longest * 1000.0, s.longest_frame);
  }
}

// The value stays in force for later picture_log_row calls until it is set again.
extern "C" void picture_log_alpha_set(float alpha) { g_picture_alpha = alpha; }

extern "C" void picture_log_row_at(double time, uint32_t field, float alpha) {
  if (!g_pictures) {
    // After one failed allocation the log stays off until picture_log_clear, so later pictures do
    // not retry it.
    if (g_picture_log_failed) return;
    g_pictures = (PictureRow*)malloc(sizeof(PictureRow) * PICTURE_LOG_MAX_ROWS);
    if (!g_pictures) {
      g_picture_log_failed = true;
      return;
    }
  }
  // A full log keeps its earliest rows and drops new ones.
  if (g_picture_rows >= PICTURE_LOG_MAX_ROWS) return;
  g_pictures[g_picture_rows++] = {time, field, alpha};
}

extern "C" void picture_log_row(uint32_t field) { picture_log_row_at(wall_seconds(), field, g_picture_alpha); }
extern "C" size_t picture_log_rows(void) { return g_picture_rows; }
extern "C" void picture_log_clear(void) {
  free(g_pictures);
  g_pictures = nullptr;
  g_picture_rows = 0;
  g_picture_log_failed = false;
}

extern "C" bool picture_stats_compute(double target, PictureStats* out) {
  memset(out, 0, sizeof *out);
  if (g_picture_rows < 3) return false;
  // The first two seconds are left out of the figures. If no picture is later than that, the
  // result is still true, with all figures at zero.
  const double cut = g_pictures[0].time + 2.0;
  size_t first = 0;
  while (first < g_picture_rows && g_pictures[first].time < cut) first++;
  out->pictures = g_picture_rows - first;
  for (size_t i = first; i < g_picture_rows;) {
    size_t j = i;
    while (j < g_picture_rows && g_pictures[j].field == g_pictures[i].field) j++;
    const size_t n = j - i;
    out->buckets[n >= 9 ? 9 : n]++;
    i = j;
  }
  std::vector<double> iv;
  // Starting one past first leaves out the interval that crosses the two-second cut.
  for (size_t i = first + 1; i < g_picture_rows; i++)
    iv.push_back((g_pictures[i].time - g_pictures[i - 1].time) * 1000.0);
  std::sort(iv.begin(), iv.end());
  const size_t k = iv.size();
  out->intervals = k;
  if (k > 0) {
    // With 200 sorted intervals these pick indexes 100, 2 and 197. Below 100 intervals, p1 is the
    // smallest and p99 equals the maximum.
    out->median = iv[k / 2];
    out->p1 = iv[k / 100];
    out->p99 = iv[k - k / 100 - 1];
    out->max = iv[k - 1];
    if (target > 0) {
      const double period = 1000.0 / target;
      for (double v : iv) {
        // At a target of 60 per second, over counts intervals above 25 ms and under those below
        // about 8.33 ms.
        if (v > 1.5 * period) out->over++;
        if (v < 0.5 * period) out->under++;
      }
    }
  }
  return true;
}

extern "C" void picture_stats_report(double target) {
  PictureStats s;
  // Fewer than three logged pictures means no report and no CSV either.
  if (!picture_stats_compute(target, &s)) return;
  if (s.intervals > 0 && target > 0)
    fprintf(stderr,
            "[pictures] %zu pictures after the first 2 s, target %.3f/s (%.3f ms): interval median "
            "%.3f ms, p1 %.3f, p99 %.3f, max %.3f; over 1.5 periods: %llu, under 0.5: %llu\n",
            s.pictures, target, 1000.0 / target, s.median, s.p1, s.p99, s.max,
            (unsigned long long)s.over, (unsigned long long)s.under);
  fprintf(stderr,
          "[pictures] fields by pictures shown: 0:%llu 1:%llu 2:%llu 3:%llu 4:%llu 5:%llu 6:%llu "
          "7:%llu 8:%llu 9+:%llu\n",
          (unsigned long long)s.buckets[0], (unsigned long long)s.buckets[1],
          (unsigned long long)s.buckets[2], (unsigned long long)s.buckets[3],
          (unsigned long long)s.buckets[4], (unsigned long long)s.buckets[5],
          (unsigned long long)s.buckets[6], (unsigned long long)s.buckets[7],
          (unsigned long long)s.buckets[8], (unsigned long long)s.buckets[9]);
  const char* path = host_env("PICTURE_LOG");
  if (!path || !*path) return;
  FILE* f = fopen(path, "w");
  if (!f) return;
  fputs("picture,frame,seconds,interval_ms,alpha\n", f);
  // The CSV holds all logged rows, including the first two seconds that the figures leave out; the
  // first row's interval is 0.
  for (size_t i = 0; i < g_picture_rows; i++) {
    const double t = g_pictures[i].time - g_pictures[0].time;
    const double dt = i ? (g_pictures[i].time - g_pictures[i - 1].time) * 1000.0 : 0.0;
    fprintf(f, "%zu,%u,%.6f,%.3f,%.3f\n", i, g_pictures[i].field, t, dt, (double)g_pictures[i].alpha);
  }
  fclose(f);
  fprintf(stderr, "[pictures] wrote %zu rows to %s\n", g_picture_rows, path);
}

// Gives other code the same replaceable delay that the pacer uses.
extern "C" void timing_delay_ms(uint32_t ms) { delay_ms(ms); }
