#include "host/loop/main_loop.h"

#include <SDL3/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/base/game_descriptor.h"
#include "host/base/host_log.h"
#include "host/base/host_paths.h"
#include "host/base/window_show_watch.h"
#include "host/loop/audio_loss.h"
#include "host/capture/capture.h"
#include "host/loop/frame_pacer.h"
#include "host/loop/guest_worker.h"
#include "host/config/host_config.h"
#include "host/loop/host_input.h"
#include "host/loop/host_state.h"
#include "host/loop/host_switches.h"
#include "host/video/interlace_weave.h"
#include "host/loop/mod_input.h"
#include "host/loop/pace_watch.h"
#include "host/ui/modal.h"
#include "host/video/output_method.h"
#include "host/video/output_sdl_renderer.h"
#include "host/video/present.h"
#include "host/video/present_state.h"
#include "host/video/screen_cover.h"
#include "host/loop/present_timing.h"
#include "runtime/audio/out/audio_out.h"
#include "runtime/audio/out/audio_out_host.h"
#include "runtime/audio/global_lock.h"
#include "runtime/checksum/checksum.h"

double g_blend_factor = 1.0;

namespace {

constexpr size_t kMaxPull = 4096;
constexpr double kStallSeconds = 0.05;
constexpr double kRateCheckSeconds = 0.25;

FramePacer g_pacer;
bool g_running = false;
const char* g_reason = "loop ended";
bool g_resync = false;
bool g_paused = false;
bool g_turbo = false;
bool g_render_skip = false;
uint64_t g_presentations = 0;
uint32_t g_frame = 0;
uint32_t g_epoch = 0;
HostLoopOps g_ops = {};
HostLoopReplay g_replay = {};
void (*g_pass_hook)(uint32_t) = nullptr;
uint32_t g_max_passes = 0;
StageMark g_present_mark = {0, -1};
// What presenting cost since the last field, for the pace watch.
double g_picture_seconds = 0;
// A paused game draws only when this was set: an event came, the pause
// began or ended, or the window was shown again.
bool g_pause_redraw = true;

void present_mark(int mark) {
  if (mark == PRESENT_MARK_BEGIN) {
    g_present_mark = stage_begin();
    return;
  }
  stage_end(mark, g_present_mark);
  if (mark == STAGE_UPLOAD_PRESENT) frame_timing_row(g_host_field_counter);
  g_present_mark = stage_begin();
}

double guest_rate() {
  const HostIdentity* id = host_identity();
  return id && id->field_rate > 0 ? id->field_rate : HOST_DEFAULT_FIELD_RATE;
}

bool audio_open() { return g_host.audio_stream != nullptr; }

int fields_per_picture() { return g_turbo ? 1 : host_fields_per_picture(); }

// Pictures something other than the eye reads (a headless capture, a
// screenshot of a hidden test window, the frame BMP dumps) are made
// whatever the window shows.
bool g_pictures_read_back = false;

// Nothing of a minimised or hidden window is seen: nothing to draw.
bool window_unseen() {
  if (!g_host.window || g_pictures_read_back) return false;
  return (SDL_GetWindowFlags(g_host.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

// One presentation with the blend factor; the loop counts it and logs it.
// A window nobody sees gets none: the fields go on, paced by the clock or
// the sound as without a window.
bool present(double blend, bool between) {
  if (window_unseen()) return false;
  const double start = wall_seconds();
  // The presentation alpha is the blend factor itself; -1 tells the title's
  // compose hook that this is the worker's finished field.
  g_blend_factor = blend;
  present_alpha_set((float)blend);
  picture_log_alpha_set((float)blend);
  // The first pictures still wait on a compositor that may have stopped.
  const bool first = g_presentations < WINDOW_SHOW_WATCHED_SWAPS;
  if (first) window_show_watch_begin(SDL_GetCurrentVideoDriver(), "");
  if (between)
    present_between();
  else
    present_picture();
  if (first) window_show_watch_end();
  g_presentations++;
  g_telemetry_ctx.pictures = g_presentations;
  picture_log_row(g_frame);
  g_picture_seconds += wall_seconds() - start;
  return true;
}

// The finished field of the worker is composed now and shown later as
// in-between pictures.
void compose_finished_field() {
  if (window_unseen()) return;
  const double start = wall_seconds();
  g_blend_factor = -1;
  present_alpha_set(-1.0f);
  present_compose_only_set(true);
  present_picture();
  present_compose_only_set(false);
  g_picture_seconds += wall_seconds() - start;
}

void idle_pass() {
  const GameDescriptor* d = host_descriptor();
  if (d && d->on_idle_pass && d->on_idle_pass(g_paused ? 1 : 0, wall_seconds(), thread_cpu_seconds()) != 0 &&
      g_ops.command)
    g_ops.command(67);
}

// Whether a queued event may stay queued while the worker runs a field.
bool event_can_wait(const SDL_Event& e) {
  switch (e.type) {
    case SDL_EVENT_MOUSE_MOTION:
    case SDL_EVENT_JOYSTICK_BALL_MOTION:
    case SDL_EVENT_JOYSTICK_HAT_MOTION:
    case SDL_EVENT_JOYSTICK_BATTERY_UPDATED:
    case SDL_EVENT_JOYSTICK_UPDATE_COMPLETE:
    case SDL_EVENT_GAMEPAD_TOUCHPAD_MOTION:
    case SDL_EVENT_GAMEPAD_SENSOR_UPDATE:
    case SDL_EVENT_GAMEPAD_UPDATE_COMPLETE:
    case SDL_EVENT_FINGER_MOTION:
    case SDL_EVENT_CLIPBOARD_UPDATE:
    case SDL_EVENT_SENSOR_UPDATE:
    case SDL_EVENT_PEN_MOTION:
    case SDL_EVENT_PEN_AXIS:
      return true;
    // A held key's repeat: the commands take only its first press, and
    // what it changes over the picture (a message, the volume bar) is seen
    // by the overlays' own check.
    case SDL_EVENT_KEY_DOWN:
      return e.key.repeat;
    case SDL_EVENT_JOYSTICK_AXIS_MOTION:
    case SDL_EVENT_GAMEPAD_AXIS_MOTION: {
      const bool joy = e.type == SDL_EVENT_JOYSTICK_AXIS_MOTION;
      const int slot = pad_slot_find(joy ? e.jaxis.which : e.gaxis.which);
      // A gamepad's own joystick events reach nobody: they can wait too.
      if (slot < 0 || (joy && !g_pad_slots[slot].raw)) return true;
      const int axis = joy ? e.jaxis.axis : e.gaxis.axis;
      const int value = joy ? e.jaxis.value : e.gaxis.value;
      if (axis != PAD_AXIS_LT && axis != PAD_AXIS_RT) return true;
      if (value >= PAD_TRIGGER_RELEASE && value < PAD_TRIGGER_PRESS) return true;
      const uint32_t bit = 1u << (axis == PAD_AXIS_LT ? PAD_TRIGGER_LEFT : PAD_TRIGGER_RIGHT);
      const bool held = (g_pad_slots[slot].raw_buttons & bit) != 0;
      return (value > 11999) == held;
    }
    default:
      return false;
  }
}

void handle_events() {
  const GameDescriptor* d = host_descriptor();
  idle_pass();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (!event_can_wait(e)) g_pause_redraw = true;
    audio_loss_event(&e);
    if (pad_event(&e)) continue;
    if (g_ops.route_event && g_ops.route_event(&e)) continue;
    if (d && d->on_event && d->on_event(&e)) continue;
    switch (e.type) {
      case SDL_EVENT_QUIT:
        g_running = false;
        g_reason = "SDL_QUIT event";
        break;
      case SDL_EVENT_KEY_DOWN:
      case SDL_EVENT_KEY_UP:
        if (quick_state_key((int32_t)e.key.scancode)) break;
        if (g_ops.key_binding) g_ops.key_binding(&e);
        break;
      case SDL_EVENT_MOUSE_BUTTON_DOWN:
        if (e.button.clicks == 2 && e.button.button == 1 && (SDL_GetModState() & SDL_KMOD_SHIFT) && g_host.window) {
          const SDL_WindowFlags f = SDL_GetWindowFlags(g_host.window);
          if (!(f & SDL_WINDOW_FULLSCREEN)) SDL_SetWindowBordered(g_host.window, (f & SDL_WINDOW_BORDERLESS) != 0);
        }
        break;
      case SDL_EVENT_MOUSE_WHEEL:
        if ((SDL_GetModState() & SDL_KMOD_CTRL) && e.wheel.y != 0) window_rescale(e.wheel.y > 0 ? 1 : -1);
        break;
      default:
        break;
    }
  }
  // Also a loss a modal screen took the event of.
  if (const char* line = audio_loss_take()) {
    host_log("%s", line);
    if (g_ops.notice) g_ops.notice(line);
  }
}

// Events while the worker runs a field: they stay queued unless one cannot
// wait. Returns true when this pass deferred them.
bool events_while_worker_runs() {
  SDL_PumpEvents();
  SDL_Event peek[32];
  const int n = SDL_PeepEvents(peek, 32, SDL_PEEKEVENT, SDL_EVENT_FIRST, SDL_EVENT_LAST);
  if (n <= 0) {
    handle_events();
    return false;
  }
  bool urgent = false;
  if (n > 31) {
    early_join_note_other();
    urgent = true;
  } else {
    for (int i = 0; i < n; i++) {
      if (!event_can_wait(peek[i])) {
        early_join_note(peek[i].type);
        urgent = true;
        break;
      }
    }
  }
  if (!urgent) {
    handle_events();
    return false;
  }
  if (guest_job_try_join()) {
    handle_events();
    return false;
  }
  guest_deferred_pass_note();
  idle_pass();
  return true;
}

void state_trace_line() {
  if (!g_host.state_trace || g_frame < g_host.state_trace_start_frame) return;
  HostCpuRegs r = {};
  if (g_ops.cpu_regs) g_ops.cpu_regs(&r);
  const uint8_t* wram = g_ops.wram ? g_ops.wram() : nullptr;
  const uint32_t crc = wram ? crc32_buffer(wram, 128 * 1024) : 0;
  fprintf(g_host.state_trace, "%u,%08x,%04x,%04x,%04x,%04x,%04x,%02x,%02x,%02x\n", g_frame, crc, r.a, r.x, r.y, r.s,
          r.d, r.db, r.pb, r.p);
}

void capture_audio() {
  static int16_t samples[kMaxPull * 2];
  const HostLoopMachine* m = g_host.machine;
  size_t want = capture_samples_for_frame(g_frame);
  if (want > kMaxPull) want = kMaxPull;
  size_t got = m && m->audio_pull ? m->audio_pull(samples, want, capture_sample_rate()) : 0;
  if (got > want) got = want;
  memset(samples + got * 2, 0, (want - got) * 2 * sizeof(int16_t));
  capture_write_audio(samples, want, g_frame);
}

void run_fields_inline(uint32_t input, int n, bool* ran_ahead) {
  *ran_ahead = false;
  if (!g_turbo && g_ops.run_ahead_frame && g_ops.run_ahead_frame(input)) {
    *ran_ahead = true;
    return;
  }
  const HostLoopMachine* m = g_host.machine;
  for (int i = 0; i < n; i++)
    if (m && m->run_frame) m->run_frame(input);
}

}  // namespace

extern "C" void host_resync_request(void) { g_resync = true; }
extern "C" void host_epoch_remember(void) {
  const HostLoopMachine* m = g_host.machine;
  g_epoch = m && m->epoch ? m->epoch() : 0;
}
extern "C" void host_main_loop_stop(const char* reason) {
  g_running = false;
  if (reason) g_reason = reason;
}
extern "C" bool host_main_loop_running(void) { return g_running; }
extern "C" void host_pause_set(bool paused) { g_paused = paused; }
extern "C" bool host_paused(void) { return g_paused; }
extern "C" bool host_window_unseen(void) { return window_unseen(); }
extern "C" void host_turbo_set(bool on) { g_turbo = on; }
extern "C" bool host_turbo(void) { return g_turbo; }
extern "C" bool host_render_skip(void) { return g_render_skip; }
extern "C" void host_loop_ops_set(const HostLoopOps* ops) { g_ops = ops ? *ops : HostLoopOps{}; }
extern "C" void host_loop_replay_set(const HostLoopReplay* replay) { g_replay = replay ? *replay : HostLoopReplay{}; }
extern "C" void host_main_loop_pass_hook_set(void (*hook)(uint32_t)) { g_pass_hook = hook; }
extern "C" void host_main_loop_max_passes_set(uint32_t passes) { g_max_passes = passes; }
extern "C" bool host_event_can_wait(const SDL_Event* e) { return event_can_wait(*e); }
extern "C" const FramePacer* host_frame_pacer(void) { return &g_pacer; }
extern "C" uint64_t host_presentations(void) { return g_presentations; }

extern "C" void timeline_changed(void) {
  const GameDescriptor* d = host_descriptor();
  if (d && d->on_timeline_change) d->on_timeline_change();
  frame_blend_apply();
  interlace_weave_reset();  // the kept field belongs to the old timeline
  g_resync = true;
}

namespace {

// What the loop keeps from pass to pass.
struct LoopLocals {
  const GameDescriptor* d;
  uint64_t sound_waited_ms;  // the producer's waits for the sound device, as last seen
  const HostLoopMachine* m;
  double grate;
  bool headless;
  double display_rate, next_rate_check;
  bool prev_paused;
  double loop_start;
  int last_n;
  long volume_demo;
  bool volume_demo_done;
  uint32_t prev_menu_combo;
  bool menu_pending, rewind_pending, game_menu_pending;
  double last_sample, last_sample_cpu;
  PaceWatch watch;
};

// What one pass's steps hand on to the next.
struct PassLocals {
  bool deferred;
  const SaveMenuOps* menu;
  const RewindOps* rw;
  bool want_menu, want_rewind, want_game_menu;
  const GameMenuOps* gm;
  double now;
  bool pace, decoupled;
  uint32_t pad, input;
  double frame_start;
  bool producer;
  int n;
  bool worker_path, ran_ahead, stop_reached;
  StageMark guest_mark;
  double field_seconds;
};

// A step goes on to the next, ends the pass, or ends the loop.
enum PassStep { PASS_ON, PASS_NEXT, PASS_END };

void loop_begin(LoopLocals* l) {
  l->d = host_descriptor();
  l->m = g_host.machine;
  l->grate = guest_rate();
  l->headless = g_host.capture_mode || capture_active();
  // A window made hidden on purpose (a capture, the hidden-window switch)
  // is one whose pictures are read back, not one nobody looks at.
  g_pictures_read_back = l->headless || host_switches()->window_hidden || getenv("QUILLON_FRAME_BMP") ||
                         getenv("QUILLON_FRAME_BMP_DIR");
  g_running = true;
  g_reason = "loop ended";
  g_paused = g_host.paused;
  g_frame = 0;
  g_presentations = 0;
  g_render_skip = false;
  g_resync = false;
  g_host_field_counter = 0;
  present_headless_set(l->headless);
  present_timing_hook_set(present_mark);
  modal_running_set(&g_running);
  profile_configure(g_host.profiling, g_host.profile_start_frame);
  frame_timing_enable(host_env("FRAME_TIMING") != nullptr);

  l->display_rate = l->grate;
  l->next_rate_check = 0;
  l->prev_paused = true;
  l->loop_start = wall_seconds();
  frame_pacer_reset(&g_pacer, l->loop_start, l->grate, l->display_rate);
  pace_watch_reset(&l->watch, l->loop_start, l->grate);
  g_picture_seconds = 0;
  g_pause_redraw = true;
  g_epoch = l->m && l->m->epoch ? l->m->epoch() : 0;
  l->last_n = 1;
  const char* demo = host_env("VOLUME_DEMO");
  l->volume_demo = demo && *demo ? strtol(demo, nullptr, 10) : -1;
  l->volume_demo_done = false;
  l->prev_menu_combo = 0;
  l->menu_pending = l->rewind_pending = false;
  l->game_menu_pending = false;
  l->last_sample = l->loop_start;
  l->last_sample_cpu = thread_cpu_seconds();
  if (telemetry_active()) telemetry_emit(TELEMETRY_LOOP_START, 0, nullptr, l->loop_start, 0, -1, -1);
}

PassStep pass_sample(LoopLocals* l, PassLocals*) {
  // A capture error ends the run; telemetry's pass sample; the frame
  // number the profile counts by.
  if (capture_failed()) return PASS_END;
  g_telemetry_ctx.host_field_counter = g_frame + 1;
  g_telemetry_ctx.paused = g_paused;
  g_telemetry_ctx.pacer_count = g_pacer.guest_periods;
  if (telemetry_active()) {
    const double t = wall_seconds(), c = thread_cpu_seconds();
    telemetry_emit(TELEMETRY_PASS, 0, nullptr, t, t - l->last_sample, c >= 0 && l->last_sample_cpu >= 0 ? c - l->last_sample_cpu : -1, -1);
    l->last_sample = t;
    l->last_sample_cpu = c;
  }
  profile_frame_set(g_frame + 1);

  // A reset or state load.
  if (l->m && l->m->epoch) {
    const uint32_t e = l->m->epoch();
    if (e != g_epoch) {
      if (audio_open()) audio_stream_clear();
      if (l->m->epoch_changed) l->m->epoch_changed();
      g_epoch = e;
    }
  }

  crash_drill_tick();
  return PASS_ON;
}

// Events, the self-test and the volume demo, the pause, and the requests
// for the save-state menu, rewind and the game menu.
PassStep pass_events(LoopLocals* l, PassLocals* p) {
  // Events.
  const StageMark events_mark = stage_begin();
  p->deferred = false;
  if (guest_worker_state() == GUEST_RUNNING)
    p->deferred = events_while_worker_runs();
  else
    handle_events();

  if (!g_running) return PASS_END;
  if (g_ops.selftest_step) g_ops.selftest_step(g_frame);
  // Several passes can see the same frame counter: step once.
  if (l->volume_demo >= 0 && (long)g_frame == l->volume_demo && !l->volume_demo_done) {
    l->volume_demo_done = true;
    volume_step(-1);
    // The settings record is what shutdown writes back to config.ini.
    g_host_settings.volume = volume_setting();
  }
  stage_end(STAGE_EVENT_PUMP, events_mark);
  if (g_paused != l->prev_paused) {
    if (audio_open()) audio_device_pause(g_paused);
    l->prev_paused = g_paused;
    g_pause_redraw = true;
  }
  p->menu = save_menu_ops();
  p->rw = rewind_ops();
  // A request stays pending over passes that only wait for the deadline,
  // until the pass that runs the field takes it: asking consumes it.
  if (p->menu->requested && p->menu->requested()) l->menu_pending = true;
  if (p->menu->pad_shortcut && p->menu->pad_shortcut()) l->menu_pending = true;
  p->want_menu = l->menu_pending;
  if (p->rw->requested && p->rw->requested()) l->rewind_pending = true;
  p->want_rewind = l->rewind_pending;
  p->gm = l->d ? l->d->game_menu : nullptr;
  if (g_ops.game_menu_command && g_ops.game_menu_command()) l->game_menu_pending = true;
  p->want_game_menu = l->game_menu_pending;
  return PASS_ON;
}

PassStep pass_paused(LoopLocals* l, PassLocals* p) {
  // Paused: keep the window fresh, keep the pacer at now.
  // The picture stands still: it is drawn again only when something over
  // it may have changed, and never while the window is unseen.
  if (g_paused && !p->want_menu && !p->want_rewind && !p->want_game_menu && !save_menu_is_open()) {
    const bool overlays = g_ops.overlays_changed && g_ops.overlays_changed();
    if (g_pause_redraw || overlays) present(1.0, false);
    g_pause_redraw = false;
    frame_pacer_reset(&g_pacer, wall_seconds(), l->grate, l->display_rate);
    pace_watch_restart(&l->watch, wall_seconds(), l->grate);
    g_picture_seconds = 0;
    timing_delay_ms(16);
    return PASS_NEXT;
  }
  // A menu drawn over the paused picture: the picture comes back once it
  // closes.
  if (g_paused) g_pause_redraw = true;
  return PASS_ON;
}

PassStep pass_rates(LoopLocals* l, PassLocals* p) {
  // Active pass.
  if (keyboard_word() & 0xF0u) player_stick_bits_clear(0);
  if (keyboard_word() & 0xF0000u) player_stick_bits_clear(1);
  const double t1 = wall_seconds();
  p->now = wall_seconds();
  if (p->now - t1 > kStallSeconds) g_resync = true;
  p->pace = !g_turbo && !l->headless && !g_host_settings.disable_frame_delay;
  // The display's rate first: whether pictures are decoupled from fields
  // may follow what the display can show.
  if (p->now >= l->next_rate_check) {
    double rate = host_presentation_rate(display_refresh_hz());
    if (!(rate > 0)) rate = l->grate;
    if (rate != l->display_rate) {
      l->display_rate = rate;
      g_pacer.display_rate = rate;
      g_pacer.display_deadline = p->now;
    }
    l->next_rate_check = p->now + kRateCheckSeconds;
  }
  p->decoupled = p->pace && host_presentation_rate(0) > 0;
  if (g_resync) {
    frame_pacer_reset(&g_pacer, p->now, l->grate, l->display_rate);
    pace_watch_restart(&l->watch, p->now, l->grate);
    g_resync = false;
  }
  return PASS_ON;
}

PassStep pass_wait(LoopLocals* l, PassLocals* p) {
  // Waiting for the guest deadline.
  const bool worker_busy = guest_worker_state() == GUEST_RUNNING;
  if (p->decoupled) {
    const double lead = l->display_rate > 1.5 * l->grate ? 0.9 / l->display_rate : 0.0;
    const double due_at = g_pacer.guest_deadline - lead;
    if (due_at > p->now) {
      if (frame_pacer_display_due(&g_pacer, p->now)) {
        present(l->display_rate == l->grate ? 1.0 : frame_pacer_blend(&g_pacer, p->now), worker_busy);
        frame_pacer_advance_display(&g_pacer, p->now);
      }
      pacing_sleep_until(g_pacer.display_deadline < due_at ? g_pacer.display_deadline : due_at);
      return PASS_NEXT;
    }
  } else if (p->pace && g_pacer.guest_deadline > p->now) {
    pacing_sleep_until(g_pacer.guest_deadline);
    return PASS_NEXT;
  }
  return PASS_ON;
}

PassStep pass_field_due(LoopLocals* l, PassLocals* p) {
  // The field is due.
  guest_job_join(false);
  if (p->deferred) return PASS_NEXT;
  p->now = wall_seconds();
  if (p->decoupled && !g_render_skip && l->display_rate != l->grate && !save_menu_is_open() &&
      guest_worker_state() != GUEST_RUNNING && p->now + 0.5 / l->display_rate >= g_pacer.display_deadline) {
    present(1.0, false);
    frame_pacer_advance_display(&g_pacer, p->now);
  }
  return PASS_ON;
}

PassStep pass_modals(LoopLocals* l, PassLocals* p) {
  // Input and modal screens.
  keyboard_scan(nullptr);
  if (g_ops.selftest_load)
    g_ops.selftest_load(g_frame);
  else
    overlay_selftest_load_step(g_frame);
  p->pad = input_unsuppressed(ports_word() | ((uint32_t)player_stick_bits(1) << 12));
  if (g_ops.selftest_browser)
    g_ops.selftest_browser(g_frame);
  else
    overlay_selftest_browser_step(g_frame);
  // Without a ring, or with fewer than two snapshots, the request does
  // nothing and the field runs.
  l->menu_pending = l->rewind_pending = false;
  l->game_menu_pending = false;
  if (p->want_rewind && !rewind_is_active() && !save_menu_is_open() && p->rw->enter && p->rw->enter()) {
    filmstrip_modal();
    return PASS_NEXT;
  }
  if (p->menu->pad) p->menu->pad(p->pad, SDL_GetTicks());
  if (p->want_menu && !save_menu_is_open() && p->menu->open) p->menu->open();
  if (save_menu_is_open()) {
    save_state_browser_modal();
    timeline_changed();
    return PASS_NEXT;
  }
  if (p->gm) {
    const uint32_t mask = p->gm->open_combo_mask;
    const bool combo = mask && (p->pad & mask) == mask && (l->prev_menu_combo & mask) != mask;
    l->prev_menu_combo = p->pad;
    if ((combo || p->want_game_menu) && !rewind_is_active() && !save_menu_is_open()) {
      if (p->gm->open) p->gm->open();
      game_menu_modal();
      if (!g_running) return PASS_END;
      return PASS_NEXT;
    }
  }
  if (g_ops.ingame_launcher && !rewind_is_active() && !save_menu_is_open() && g_ops.ingame_launcher()) {
    if (!g_running) return PASS_END;
    return PASS_NEXT;
  }
  if (g_paused) return PASS_NEXT;
  return PASS_ON;
}

PassStep pass_input_word(LoopLocals*, PassLocals* p) {
  // The input word.
  const uint32_t actions = game_actions_poll();
  const uint32_t script = g_ops.script_word ? g_ops.script_word(g_frame + 1) : 0;
  const uint32_t cap = input_script_pads((int64_t)g_frame + 1);
  if (g_ops.script_state) {
    const int st = g_ops.script_state();
    if (st != 0) {
      g_reason = st == 2 ? "script until timed out" : "script quit";
      g_running = false;
      return PASS_END;
    }
  }
  p->input = p->pad | script | cap | (actions & 0xFFFu) | (((actions >> 12) & 7u) << 24);
  if (port1_connected()) p->input |= 1u << 30;
  if (port2_connected()) p->input |= 1u << 31;
  if (g_host.mods_available && g_ops.mods_transform_input) {
    const ModPadAxes axes[2] = {player_mod_axes(0), player_mod_axes(1)};
    p->input = mod_transform_input_word(p->input, g_ops.wram ? g_ops.wram() : nullptr, axes, g_ops.mods_transform_input);
  }
  // A replay decides the frame's input in playback and ends the loop when
  // it has passed or failed.
  if (g_replay.begin && !g_replay.begin(&p->input)) {
    g_reason = "replay ended";
    g_running = false;
    return PASS_END;
  }
  p->frame_start = wall_seconds();
  players_3_to_8_apply(g_frame + 1);
  p->producer = p->pace && audio_open();
  if (p->producer) global_lock_set_audio_producer(1);
  return PASS_ON;
}

PassStep pass_fields(LoopLocals* l, PassLocals* p) {
  // The fields.
  p->guest_mark = stage_begin();
  p->n = fields_per_picture();
  if (p->n != l->last_n) {
    // The sound of n fields plays in one shown field's time.
    audio_set_speed(p->n);
    fprintf(stderr, "[ff] %d guest field%s per shown field\n", p->n, p->n >= 2 ? "s" : "");
    fflush(stderr);
    l->last_n = p->n;
  }
  const bool run_ahead = g_ops.run_ahead_active && g_ops.run_ahead_active();
  p->worker_path = (p->decoupled || (tv_mode() && !g_host_settings.disable_frame_delay)) && l->d &&
                           l->d->use_guest_worker && l->d->use_guest_worker() && !g_turbo && !run_ahead &&
                           !guest_worker_unavailable();
  p->ran_ahead = false;
  // The field-begin hook touches guest memory: it runs right before the
  // fields it begins, here or at job preparation, never while a job runs.
  if (p->worker_path) {
    const bool had_job = guest_worker_state() != GUEST_IDLE;
    guest_job_join(false);
    guest_worker_mark_idle();
    if (!had_job) {
      if (l->d && l->d->on_field_begin) l->d->on_field_begin();
      const double start = wall_seconds();
      run_fields_inline(p->input, p->n, &p->ran_ahead);
      p->field_seconds = wall_seconds() - start;
    } else {
      p->field_seconds = guest_worker_stats()->last_duration;
    }
  } else {
    guest_job_join(false);
    guest_worker_mark_idle();
    if (l->d && l->d->on_field_begin) l->d->on_field_begin();
    const double start = wall_seconds();
    run_fields_inline(p->input, p->n, &p->ran_ahead);
    p->field_seconds = wall_seconds() - start;
  }
  return PASS_ON;
}

PassStep pass_after_fields(LoopLocals* l, PassLocals* p) {
  // After the fields.
  if (g_replay.end) g_replay.end();
  if (g_ops.script_pokes) g_ops.script_pokes();
  if (g_ops.frame_rate_tick) g_ops.frame_rate_tick();
  stage_end(STAGE_GUEST, p->guest_mark);
  g_frame++;
  g_host.frame_counter = g_frame;
  g_host_field_counter = g_frame;
  const StageMark raster_mark = stage_begin();
  if (l->headless && capture_active()) {
    capture_read_back_request(g_frame);
    capture_audio();
  }
  if (l->d && l->d->on_frame_stats) {
    const double t = wall_seconds();
    const FrameStats stats = {g_frame, t - l->loop_start, t - p->frame_start, g_host.audio_rate};
    l->d->on_frame_stats(&stats);
  }
  if (g_frame == 1) host_log("first frame simulated");
  if (g_frame % 3600 == 0) host_log("heartbeat: frame=%u", g_frame);
  g_render_skip = g_turbo && g_frame % 16 != 0;
  if (g_ops.render_skip_set) g_ops.render_skip_set(g_render_skip);
  if (g_ops.hud_turbo) g_ops.hud_turbo(g_turbo);
  if (!p->ran_ahead && l->m && l->m->render_field_picture && !g_render_skip) {
    const double start = wall_seconds();
    l->m->render_field_picture(g_frame);
    p->field_seconds += wall_seconds() - start;
  }
  if (g_replay.render) g_replay.render();
  if (g_ops.after_field_capture) g_ops.after_field_capture();
  if (p->producer) global_lock_set_audio_producer(0);
  stage_end(STAGE_RASTER_CAPTURE, raster_mark);

  // The state trace.
  const StageMark trace_mark = stage_begin();
  state_trace_line();
  stage_end(STAGE_STATE_TRACE, trace_mark);
  return PASS_ON;
}

PassStep pass_pacer(LoopLocals* l, PassLocals* p) {
  // The pacer.
  p->now = wall_seconds();
  if (p->pace) {
    const bool keep = l->d && l->d->keep_schedule && l->d->keep_schedule() != 0;
    const double periods = g_ops.frame_stretch ? g_ops.frame_stretch() : 1.0;
    frame_timing_periods_set(periods);
    frame_pacer_advance_guest(&g_pacer, keep, p->frame_start, p->now, periods);
    if (p->decoupled && l->display_rate > 1.5 * l->grate) frame_pacer_lock_display_phase(&g_pacer);
  } else {
    frame_pacer_reset(&g_pacer, p->now, l->grate, l->display_rate);
  }
  return PASS_ON;
}

PassStep pass_present(LoopLocals* l, PassLocals* p) {
  // Present.
  p->stop_reached = g_host.stop_frame && g_frame >= g_host.stop_frame;
  if (p->worker_path) {
    if (!g_render_skip) {
      compose_finished_field();
      if (!p->stop_reached) {
        players_3_to_8_apply(g_frame + 1);
        if (l->d && l->d->on_field_begin) l->d->on_field_begin();
        guest_job_start(p->input, p->n, p->pace && audio_open());
      }
      p->now = wall_seconds();
      const bool tv_plain = tv_mode() && !p->decoupled;
      if (frame_pacer_display_due(&g_pacer, p->now) || tv_plain) {
        const bool shown = present(tv_plain ? 1.0 : frame_pacer_blend(&g_pacer, p->now), true);
        frame_pacer_advance_display(&g_pacer, p->now);
        if (tv_plain) vsync_lock_pace(&g_pacer, shown, false);
      }
    }
  } else if (!g_render_skip) {
    p->now = wall_seconds();
    if (!p->decoupled) {
      const bool shown = present(1.0, false);
      frame_pacer_advance_display(&g_pacer, p->now);
      vsync_lock_pace(&g_pacer, shown, p->decoupled);
    } else if (frame_pacer_display_due(&g_pacer, p->now) || p->stop_reached) {
      const bool shown = present(l->display_rate == l->grate ? 1.0 : frame_pacer_blend(&g_pacer, p->now), false);
      frame_pacer_advance_display(&g_pacer, p->now);
      vsync_lock_pace(&g_pacer, shown, p->decoupled);
    }
  }
  return PASS_ON;
}

// The pace watch after each paced field: the line, once, where the user
// looks (the log and the message box).
PassStep pass_watch(LoopLocals* l, PassLocals* p) {
  const double now = wall_seconds();
  const double pictures = g_picture_seconds;
  g_picture_seconds = 0;
  const uint64_t waited = audio_backpressure_waited_ms();
  pace_watch_sound_wait(&l->watch, (double)(waited - l->sound_waited_ms) / 1000.0);
  l->sound_waited_ms = waited;
  if (!p->pace) {
    pace_watch_restart(&l->watch, now, l->grate);
    return PASS_ON;
  }
  const double vsync_hz = effective_vsync_mode() != 0 ? display_refresh_hz() : 0;
  l->watch.fullscreen =
      g_host.window && ((SDL_GetWindowFlags(g_host.window) & SDL_WINDOW_FULLSCREEN) != 0 || window_covering());
  if (const char* line = pace_watch_field(&l->watch, now, p->field_seconds, pictures, vsync_hz)) {
    host_log("pace: %s", line);
    if (g_ops.notice) g_ops.notice(line);
  }
  return PASS_ON;
}

void loop_end(const LoopLocals* l) {
  guest_job_join(false);
  guest_worker_mark_idle();
  g_running = false;
  modal_running_set(nullptr);
  present_timing_hook_set(nullptr);
  g_host.exit_reason = g_reason;
  g_host.frame_counter = g_frame;
  g_host.end_time = wall_seconds();
  g_host.end_cpu_time = thread_cpu_seconds();
  if (telemetry_active() || (l->d && l->d->telemetry_sink))
    telemetry_emit(TELEMETRY_LOOP_END, 0, nullptr, g_host.end_time, g_host.end_time - l->loop_start, -1, -1);
  picture_stats_report(host_presentation_rate(0) > 0 ? l->display_rate : l->grate);
  profile_report();
  if (const char* path = host_env("FRAME_TIMING"))
    if (*path && frame_timing_rows() > 0) frame_timing_write_csv(path);
}

// One pass: its steps in order until one ends the pass or the loop.
PassStep run_pass(LoopLocals* l) {
  static PassStep (*const kSteps[])(LoopLocals*, PassLocals*) = {
      pass_sample, pass_events, pass_paused,     pass_rates,        pass_wait,  pass_field_due,
      pass_modals, pass_input_word, pass_fields, pass_after_fields, pass_pacer, pass_present, pass_watch};
  PassLocals p{};
  for (PassStep (*step)(LoopLocals*, PassLocals*) : kSteps) {
    const PassStep r = step(l, &p);
    if (r != PASS_ON) return r;
  }
  if (p.stop_reached) {
    // What was asked for in the field the run stops at is carried out
    // before the exit, as at a script's quit: a key still queued (the
    // screenshot key), the script's commands due now that need no field.
    handle_events();
    if (g_ops.script_at_stop) g_ops.script_at_stop();
    g_reason = "RUN_FRAMES reached";
    g_running = false;
  }
  return PASS_ON;
}

}  // namespace

extern "C" int host_main_loop(void) {
  LoopLocals l{};
  loop_begin(&l);
  for (uint32_t pass = 0; g_max_passes == 0 || pass < g_max_passes; pass++) {
    if (g_pass_hook) g_pass_hook(pass);
    const PassStep step = run_pass(&l);
    if (step == PASS_END) break;
    if (step == PASS_NEXT) continue;
    if (!g_running) break;
  }
  loop_end(&l);
  return 0;
}
