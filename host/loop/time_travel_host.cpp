#include "host/loop/time_travel_host.h"

#include <stdio.h>

#include "host/base/host_log.h"
#include "host/base/terminal.h"
#include "host/config/host_config.h"
#include "host/loop/host_state.h"
#include "host/ui/hud.h"
#include "host/ui/modal.h"
#include "host/video/present.h"
#include "replay/rewind.h"
#include "replay/runahead.h"
#include "replay/time_travel_console.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/exec/contract/game_ops.h"

namespace {

void (*g_field)(uint32_t) = nullptr;
void (*g_capture_before)(void) = nullptr;
const uint32_t* g_thumbnail_picture = nullptr;
int32_t g_width = 0, g_height = 0;

int field(uint32_t input) {
  g_field(input);
  return 0;
}

// Run-ahead's frame hook: the shown field is rendered as the loop would;
// a hidden one only keeps the title's presentation state in step.
void run_ahead_capture(void*, int shown) {
  const HostLoopMachine* m = g_host.machine;
  if (shown) {
    if (m && m->render_field_picture) m->render_field_picture(g_host.frame_counter + 1);
    return;
  }
  const int drawing = ppu_set_draw_enabled(0);
  if (g_game_ops && g_game_ops->render_frame) g_game_ops->render_frame();
  ppu_set_draw_enabled(drawing);
}

bool run_ahead_active() { return runahead_active(); }
bool run_ahead_frame(uint32_t input) {
  // Turbo never runs ahead, so every field of run-ahead is drawn.
  ppu_set_draw_enabled(1);
  return runahead_frame(input);
}

void after_field_capture() {
  if (g_capture_before) g_capture_before();
  // The thumbnail is only kept with a snapshot: sampled on those fields alone.
  if (snes_rewind_capture_due()) snes_rewind_set_thumbnail(g_thumbnail_picture, g_width, g_height);
  rewind_capture();
}

// The Rewind command: the film strip, or a notice of why there is none
// (the keys meant for the strip then reach the game, so the player must
// know).
bool rewind_enter() {
  if (snes_rewind_begin()) return true;
  RewindInfo info;
  snes_rewind_info(&info);
  const char* why = info.armed ? "Nothing to rewind yet" : "Rewind is off";
  toast_show(why, 2000);
  host_log("rewind: %s", why);
  return false;
}

bool filmstrip_picture(ModalOverlay* out) {
  const uint32_t* px = nullptr;
  int32_t w = 0, h = 0;
  if (!snes_rewind_draw_overlay(&px, &w, &h)) return false;
  *out = ModalOverlay{px, w, h, MODAL_OVERLAY_FILMSTRIP};
  return true;
}

// A title without rewind settings runs the ring from the environment: a
// [Rewind] key the user changed would otherwise be ignored without a word.
void rewind_settings_unused_notice() {
  HostSettings defaults;
  config_defaults(&defaults);
  const HostSettings& now = g_host_settings;
  if (now.rewind_enabled == defaults.rewind_enabled && now.rewind_depth == defaults.rewind_depth &&
      now.rewind_interval == defaults.rewind_interval)
    return;
  terminal_warn(stderr,
                "%s: the [Rewind] settings have no effect in this game; QUILLON_REWIND=0 switches rewind off, "
                "QUILLON_REWIND_DEPTH and QUILLON_REWIND_INTERVAL size it\n",
                g_host.config_path ? g_host.config_path : "config.ini");
}

}  // namespace

extern "C" void time_travel_host_install(HostLoopOps* loop, void (*host_field)(uint32_t), const uint32_t* picture,
                                         int32_t width, int32_t height) {
  g_field = host_field;
  g_thumbnail_picture = picture;
  g_width = width;
  g_height = height;
  TimeTravelMachine machine = *time_travel_console_machine();
  if (host_field) machine.run_frame = field;
  time_travel_machine_set(&machine);

  loop->run_ahead_active = run_ahead_active;
  loop->run_ahead_frame = run_ahead_frame;
  if (loop->after_field_capture != after_field_capture) g_capture_before = loop->after_field_capture;
  loop->after_field_capture = after_field_capture;

  RewindOps rw = *rewind_ops();
  rw.active = snes_rewind_active;
  rw.enter = rewind_enter;
  rw.step = snes_rewind_step;
  rw.commit = snes_rewind_commit;
  rw.cancel = snes_rewind_cancel;
  rewind_ops_set(&rw);

  ModalOverlaySources sources = *modal_overlay_sources();
  sources.filmstrip = filmstrip_picture;
  modal_overlay_sources_set(&sources);
}

extern "C" void time_travel_host_start(const GameDescriptor* d) {
  runahead_set_available(!(d && d->no_run_ahead));
  runahead_set_frame_capture(run_ahead_capture, nullptr);
  runahead_set_frames(g_host_settings.run_ahead);
  runahead_apply_env();
  if (d && d->has_rewind)
    snes_rewind_configure(g_host_settings.rewind_enabled, g_host_settings.rewind_depth, g_host_settings.rewind_interval);
  else
    rewind_settings_unused_notice();
  snes_rewind_init();
}

extern "C" void time_travel_host_epoch_changed(void) {
  snes_rewind_shutdown();
  snes_rewind_init();
}

extern "C" void time_travel_host_stop(void) {
  snes_rewind_shutdown();
  runahead_free_snapshot();
}

extern "C" void time_travel_host_run_ahead_set(int frames) {
  runahead_set_frames(frames);
  // The press's message on the picture; the log has run-ahead's own line.
  char text[32];
  const int now = runahead_frames();
  if (now == 0) snprintf(text, sizeof text, "Run-ahead off");
  else snprintf(text, sizeof text, "Run-ahead %d frame%s", now, now == 1 ? "" : "s");
  toast_show(text, 2000);
}
