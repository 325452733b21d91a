#include "host/capture/capture_loop.h"

#include <string.h>
#include <time.h>

#include "host/base/game_descriptor.h"
#include "host/base/host_log.h"
#include "host/capture/capture.h"
#include "host/video/present.h"
#include "host/video/present_state.h"

namespace {

double monotonic_seconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

int fields_per_picture(const GameDescriptor* d) {
  if (!d || !d->fields_per_picture) return 1;
  const int n = d->fields_per_picture();
  if (n < 1) return 1;
  return n > 4 ? 4 : n;
}

}  // namespace

extern "C" const char* capture_loop_run(const HostLoopMachine* m, uint32_t max_passes,
                                        uint32_t* frames_out) {
  const GameDescriptor* d = host_descriptor();
  const char* reason = "loop ended";
  uint32_t frame = 0;
  uint32_t epoch = m && m->epoch ? m->epoch() : 0;
  const double loop_start = monotonic_seconds();
  const int64_t exit_frame = capture_exit_frame();
  int last_fields = 1;
  static int16_t samples[CAPTURE_LOOP_MAX_PULL * 2];
  for (uint32_t pass = 0; max_passes == 0 || pass < max_passes; pass++) {
    // 1-3: a capture error ends the run; an epoch change resets what
    // depends on the timeline; the crash drill may fire.
    if (capture_failed()) break;
    if (m && m->epoch) {
      const uint32_t now_epoch = m->epoch();
      if (now_epoch != epoch) {
        epoch = now_epoch;
        if (m->epoch_changed) m->epoch_changed();
      }
    }
    crash_drill_tick();

    // 12: the input word for the next field.
    const uint32_t input = input_script_pads((int64_t)frame + 1);
    const double frame_start = monotonic_seconds();
    if (d && d->on_field_begin) d->on_field_begin();

    // 13: the fields of this pass.
    const int n = fields_per_picture(d);
    if (n != last_fields) {
      host_log("[ff] %d guest field%s per shown field", n, n >= 2 ? "s" : "");
      last_fields = n;
    }
    for (int i = 0; i < n; i++)
      if (m && m->run_frame) m->run_frame(input);

    // 14: count the field, record its audio, render its picture.
    frame++;
    g_host_field_counter = frame;
    if (capture_active()) {
      capture_read_back_request(frame);
      size_t want = capture_samples_for_frame(frame);
      if (want > CAPTURE_LOOP_MAX_PULL) want = CAPTURE_LOOP_MAX_PULL;
      size_t got = m && m->audio_pull ? m->audio_pull(samples, want, capture_sample_rate()) : 0;
      if (got > want) got = want;
      // A short pull is padded with silence so the WAV keeps the field's
      // length.
      memset(samples + got * 2, 0, (want - got) * 2 * sizeof(int16_t));
      capture_write_audio(samples, want, frame);
    }
    if (d && d->on_frame_stats) {
      FrameStats stats = {frame, monotonic_seconds() - loop_start, monotonic_seconds() - frame_start,
                          0};
      d->on_frame_stats(&stats);
    }
    if (frame == 1) host_log("first frame simulated");
    if (frame % 3600 == 0) host_log("heartbeat: frame=%u", frame);
    if (m && m->render_field_picture) m->render_field_picture(frame);

    // 16-17: nothing paces; every field is presented.
    present_picture();

    // 18: the stop frame.
    if (exit_frame > 0 && (int64_t)frame >= exit_frame) {
      reason = "RUN_FRAMES reached";
      break;
    }
  }
  if (frames_out) *frames_out = frame;
  return reason;
}
