/* Presentation timing: the clocks, the nine profile stages, telemetry
 * events for the title, the pacing sleep, frame-timing rows and the picture
 * log with its exit statistics. Main thread only. */
#ifndef QUILLON_HOST_PRESENT_TIMING_H
#define QUILLON_HOST_PRESENT_TIMING_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "gpu/presenter/gpu_types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  STAGE_GUEST = 0,
  STAGE_RASTER_CAPTURE = 1,
  STAGE_SURFACE_ACQUIRE = 2,
  STAGE_COMPOSE = 3,
  STAGE_UPLOAD_PRESENT = 4,
  STAGE_STATE_TRACE = 5,
  STAGE_GAME_HOOK = 6,
  STAGE_EVENT_PUMP = 7,
  STAGE_DEADLINE_WAIT = 8,
  STAGE_COUNT = 9,
  /* Sub-steps that reach telemetry only. */
  STAGE_TEXTURE_LOCK = 10,
  STAGE_TEXTURE_UNLOCK = 11,
  STAGE_CLEAR = 12,
  STAGE_TEXTURE_DRAW = 13,
  STAGE_RENDERER_PRESENT = 14,
  STAGE_LOOP_STEP = 15,
};

enum {
  TELEMETRY_LOOP_START = 0,
  TELEMETRY_STAGE = 1,
  TELEMETRY_PASS = 2,
  TELEMETRY_PACING = 3,
  TELEMETRY_LOOP_END = 4,
};

/* The OpenGL presenter's start information in the loop-start event; empty
 * (all zero) without the presenter. */
typedef struct TelemetryGlStart {
  const char* renderer;
  const char* vendor;
  const char* version;
  int32_t swap_interval;
  int32_t valid;
} TelemetryGlStart;

/* What the title's telemetry sink receives (184 bytes, zero-filled). */
typedef struct HostTelemetryEvent {
  uint32_t kind;
  uint32_t stage;
  uint32_t frame;
  uint32_t reserved0;
  uint64_t pictures;
  uint64_t pacer_count;
  double time;
  double duration;
  double cpu;
  double wait;
  double display_hz;
  void* window;
  void* renderer;
  int32_t drawable_width, drawable_height;
  int32_t vsync;
  int32_t paused;
  int32_t shader_loaded;
  int32_t pad_id;
  int32_t stick_x, stick_y;
  int32_t has_pad;
  uint32_t pad_buttons;
  const char* output_name;
  const char* note;
  TelemetryGlStart gl_start;
  const void* gl_frame; /* stage-4 events: the presenter's HdGpuStats, or null */
} HostTelemetryEvent;
typedef HostTelemetryEvent PresentationEvent;

typedef struct StageMark {
  double wall, cpu;
} StageMark;

typedef struct StageStats {
  double total, longest;
  uint32_t count;
  uint32_t longest_frame;
} StageStats;

extern const char* const kStageNames[STAGE_COUNT];

double wall_seconds(void);
double thread_cpu_seconds(void);
double process_cpu_seconds(void);

/* Test seams: a clock and a millisecond delay (null restores the real ones). */
void present_timing_clock_set(double (*now)(void), void (*delay_ms)(uint32_t ms));
/* A plain millisecond sleep through the same seam. */
void timing_delay_ms(uint32_t ms);

/* The profile: on from the given profile frame number on. */
void profile_configure(bool on, uint32_t start_frame);
bool profile_active(void);
/* The main loop's count of frames since it began. */
void profile_frame_set(uint32_t frame);
const StageStats* stage_stats(int index);

StageMark stage_begin(void);
void stage_end(int index, StageMark begin);

/* What telemetry events carry besides the measurement; the main loop keeps
 * it current. */
typedef struct TelemetryContext {
  uint32_t host_field_counter;
  uint64_t pictures;
  uint64_t pacer_count; /* the pacer's guest periods (restarts from 0) */
  bool paused;
} TelemetryContext;
extern TelemetryContext g_telemetry_ctx;

bool telemetry_active(void);
/* The OpenGL presenter's queries for its blocks of the event (null: none). */
typedef bool (*TelemetryGlQuery)(const char** renderer, const char** vendor, const char** version,
                                 int32_t* swap_interval);
void telemetry_gl_source_set(TelemetryGlQuery query, bool (*shader_loaded)(void));
/* The presenter's per-frame block for stage-4 events (never waits). */
typedef bool (*TelemetryGlFrameQuery)(HdGpuStats* out);
void telemetry_gl_frame_source_set(TelemetryGlFrameQuery query);
void telemetry_emit(uint32_t kind, uint32_t index, const char* note, double time, double duration,
                    double cpu, double extra);

/* Sleeps until deadline: millisecond delays stopping 0.5 ms short while more
 * than 1.5 ms remain, zero-length delays after that. */
void pacing_sleep_until(double deadline);

/* Frame-timing rows (FRAME_TIMING): at most 36,000. */
#define FRAME_TIMING_MAX_ROWS 36000u
void frame_timing_enable(bool on);
void frame_timing_periods_set(double guest_periods);
void frame_timing_row(uint32_t host_field_counter);
size_t frame_timing_rows(void);
bool frame_timing_write_csv(const char* path);
/* The profile summary lines in the host log. */
void profile_report(void);

/* The picture log: one row per presented picture. */
#define PICTURE_LOG_MAX_ROWS 1048576u
void picture_log_alpha_set(float alpha);
void picture_log_row(uint32_t guest_field);
/* For tests: a row at a given time. */
void picture_log_row_at(double time, uint32_t guest_field, float alpha);
size_t picture_log_rows(void);
void picture_log_clear(void);

typedef struct PictureStats {
  size_t pictures; /* after the first 2 s */
  size_t intervals;
  double median, p1, p99, max; /* ms */
  uint64_t over, under;
  uint64_t buckets[10]; /* runs of n rows per field, 9 = 9 or more */
} PictureStats;
/* False when fewer than 3 rows exist. */
bool picture_stats_compute(double target, PictureStats* out);
void picture_stats_report(double target);

#ifdef __cplusplus
}
#endif

#endif
