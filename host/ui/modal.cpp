#include "host/ui/modal.h"

#include <SDL3/SDL.h>
#include <stdio.h>
#include <stdlib.h>

#include "host/base/game_descriptor.h"
#include "host/base/host_log.h"
#include "host/base/host_paths.h"
#include "host/loop/audio_loss.h"
#include "host/loop/host_input.h"
#include "host/loop/host_state.h"
#include "host/loop/main_loop.h"
#include "host/ui/hud.h"
#include "host/video/present.h"
#include "runtime/audio/out/audio_out_host.h"
#include "runtime/checksum/checksum.h"

namespace {

SaveMenuOps g_menu = {};
RewindOps g_rewind = {};
ModalHostOps g_host_ops = {};
bool* g_running = nullptr;

bool running() { return !g_running || *g_running; }
void stop_program() {
  if (g_running) *g_running = false;
}

// The combined pad word of ports 1 and 2, with the keyboard read afresh and
// the buttons tapped since the last read (a pump lasts longer than a quick
// tap: without them such a tap would never be seen held).
uint32_t pad_word() {
  if (g_host_ops.pad_word) return g_host_ops.pad_word();
  keyboard_scan(nullptr);
  return ports_word() | input_taps_take() | ((uint32_t)player_stick_bits(1) << 12);
}

void pump_sleep() {
  if (g_host_ops.sleep_ms)
    g_host_ops.sleep_ms(8);
  else
    SDL_Delay(8);
}

uint64_t ticks() { return g_host_ops.ticks_ms ? g_host_ops.ticks_ms() : SDL_GetTicks(); }

void run_timeline_changed() {
  if (g_host_ops.timeline_changed)
    g_host_ops.timeline_changed();
  else
    timeline_changed();
}

void modal_open() {
  host_modal_set(true);
  input_taps_take();
  if (g_host.audio_stream) audio_device_pause(true);
}

void modal_close() {
  host_modal_set(false);
  if (g_host.audio_stream) {
    audio_stream_clear();
    audio_device_pause(g_host.paused);
  }
  // Buttons still held stay away from the game until they are released.
  input_suppress_add(pad_word());
}

// Key downs to the screen, key ups to the key binding lookup; a quit event
// stops the program. Other events are dropped while the screen is up.
// Returns whether any event came.
bool route_events(void (*key)(const SDL_Event*)) {
  bool any = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    any = true;
    // Said by the main loop once the screen closes.
    audio_loss_event(&e);
    pad_event(&e);
    if (e.type == SDL_EVENT_QUIT) {
      stop_program();
      host_main_loop_stop("SDL_QUIT event");
    } else if (e.type == SDL_EVENT_KEY_DOWN) {
      if (!e.key.repeat) keyboard_key_tap((int)e.key.scancode);
      if (key) key(&e);
    } else if (e.type == SDL_EVENT_KEY_UP) {
      if (g_host_ops.key_binding) g_host_ops.key_binding(&e);
    }
  }
  return any;
}

// A screen over the frozen game changes only with an event, a held button
// (its repeat, the film strip's scrub) or a message over it running out,
// drawn again at that moment: other pumps draw nothing, and a window nobody
// sees gets nothing at all. The title's game menu is its own screen: it is
// drawn again when its picture changes, held buttons or not.
struct FrozenRedraw {
  bool drawn = false;
  uint32_t prev_pad = 0;
  uint64_t last_drawn = 0;
  uint64_t due = UINT64_MAX;  // when a message shown runs out
};

void redraw_if_changed(FrozenRedraw* r, bool events, uint32_t pad) {
  const uint64_t now = ticks();
  const bool changed = !r->drawn || events || pad != 0 || pad != r->prev_pad || now >= r->due;
  r->prev_pad = pad;
  if (!changed || host_window_unseen()) return;
  modal_overlay_present();
  r->drawn = true;
  r->last_drawn = now;
  const int64_t left = hud_ms_until_change();
  r->due = left < 0 ? UINT64_MAX : now + (uint64_t)left;
}

}  // namespace

extern "C" void save_menu_ops_set(const SaveMenuOps* ops) { g_menu = ops ? *ops : SaveMenuOps{}; }
extern "C" void rewind_ops_set(const RewindOps* ops) { g_rewind = ops ? *ops : RewindOps{}; }
extern "C" void modal_host_ops_set(const ModalHostOps* ops) { g_host_ops = ops ? *ops : ModalHostOps{}; }
extern "C" const SaveMenuOps* save_menu_ops(void) { return &g_menu; }
extern "C" const RewindOps* rewind_ops(void) { return &g_rewind; }
extern "C" bool save_menu_is_open(void) { return g_menu.is_open && g_menu.is_open(); }
extern "C" bool rewind_is_active(void) { return g_rewind.active && g_rewind.active(); }
extern "C" void modal_running_set(bool* r) { g_running = r; }

extern "C" uint32_t save_state_browser_modal(void) {
  host_log("save-state browser OPEN - guest frozen until it closes (pad B, or Escape/Backspace on the keyboard)");
  modal_open();
  uint32_t pumps = 0;
  FrozenRedraw redraw;
  while (save_menu_is_open() && running()) {
    pumps++;
    const bool events = route_events(g_menu.key);
    if (!running()) {
      if (g_menu.close) g_menu.close();
      break;
    }
    if (g_host_ops.selftest_step) g_host_ops.selftest_step();
    if (g_menu.pad_shortcut && g_menu.pad_shortcut()) {
      if (g_menu.close) g_menu.close();
      break;
    }
    const uint32_t pad = pad_word();
    if (g_menu.pad) g_menu.pad(pad, ticks());
    redraw_if_changed(&redraw, events, pad);
    pump_sleep();
  }
  modal_close();
  host_log("save-state browser CLOSED after %u pumps - guest resuming", pumps);
  return pumps;
}

extern "C" int hold_repeat_step(HoldRepeat* r, int held, uint64_t now) {
  if (held != r->direction) {
    r->direction = held;
    r->since_ms = now;
    r->next_ms = now + 350;
    return held != 0 ? 1 : 0;
  }
  if (held == 0 || now < r->next_ms) return 0;
  int steps = 0;
  while (now >= r->next_ms) {
    steps++;
    r->next_ms += 90;
  }
  return steps;
}

extern "C" uint32_t filmstrip_modal(void) {
  host_log("rewind filmstrip OPEN - guest frozen until it closes (pad B, or Escape; Left/Right scrub, A or Enter commits)");
  modal_open();
  uint32_t pumps = 0;
  uint32_t prev = 0;
  HoldRepeat hold = {};
  FrozenRedraw redraw;
  while (rewind_is_active() && running()) {
    pumps++;
    const bool events = route_events(g_rewind.key);
    if (!running()) {
      if (g_rewind.cancel) g_rewind.cancel();
      break;
    }
    if (g_rewind.selftest_step) g_rewind.selftest_step(pumps);
    const uint32_t now = pad_word();
    const uint32_t pressed = now & ~prev;
    prev = now;
    if ((pressed & SNES_A) && g_rewind.commit) {
      g_rewind.commit();
    } else if ((pressed & SNES_B) && g_rewind.cancel) {
      g_rewind.cancel();
    } else {
      const bool l = now & SNES_LEFT, r = now & SNES_RIGHT;
      const int dir = l == r ? 0 : (l ? -1 : 1);
      const int steps = hold_repeat_step(&hold, dir, ticks());
      for (int i = 0; i < steps && g_rewind.step; i++) g_rewind.step(dir);
    }
    redraw_if_changed(&redraw, events, now);
    pump_sleep();
  }
  modal_close();
  if (g_host_ops.epoch_remember)
    g_host_ops.epoch_remember();
  else
    host_epoch_remember();
  host_log("rewind filmstrip CLOSED after %u pumps - guest resuming", pumps);
  run_timeline_changed();
  return pumps;
}

namespace {
const GameMenuOps* g_menu_for_keys = nullptr;
// What the game menu shows now, as a digest of its picture (0: none).
uint32_t menu_picture_digest(const GameMenuOps* m) {
  const uint32_t* pixels = nullptr;
  int32_t w = 0, h = 0;
  if (!m->get_overlay || !m->get_overlay(&pixels, &w, &h) || !pixels || w <= 0 || h <= 0) return 0;
  return crc32_buffer(pixels, (size_t)w * (size_t)h * 4);
}
void game_menu_key(const SDL_Event* e) {
  if (g_menu_for_keys && g_menu_for_keys->key) g_menu_for_keys->key((int32_t)e->key.key, e->key.repeat ? 1 : 0);
}
}  // namespace

extern "C" uint32_t game_menu_modal(void) {
  const GameDescriptor* d = host_descriptor();
  const GameMenuOps* m = d ? d->game_menu : nullptr;
  host_log("game menu OPEN - guest frozen until it closes");
  modal_open();
  g_menu_for_keys = m;
  uint32_t pumps = 0;
  FrozenRedraw redraw;
  uint32_t shown = 0, prev_pad = 0;  // the digest of the menu's picture last seen, and the buttons
  while (m && m->is_open && m->is_open() && running()) {
    pumps++;
    const bool events = route_events(game_menu_key);
    if (!running()) {
      if (m->close) m->close();
      break;
    }
    const uint32_t pad = pad_word();
    const uint8_t stick = player_stick_bits(0);
    if (m->pad) m->pad(pad, ticks(), stick);
    const uint32_t now = menu_picture_digest(m);
    const bool changed = now != shown || pad != prev_pad;
    shown = now;
    prev_pad = pad;
    redraw_if_changed(&redraw, events || changed, 0);
    pump_sleep();
  }
  g_menu_for_keys = nullptr;
  modal_close();
  host_resync_request();
  host_log("game menu CLOSED after %u pumps - guest resuming", pumps);
  return pumps;
}

namespace {

struct SelftestVars {
  bool read = false;
  long load_at = -1;
  long browser_at = -1;
  bool save_only = false;
  bool save_load = false;
} g_selftest;

long env_frame(const char* name) {
  const char* v = host_env(name);
  return v && *v ? strtol(v, nullptr, 0) : -1;
}

void selftest_read() {
  if (g_selftest.read) return;
  g_selftest.read = true;
  g_selftest.load_at = env_frame("OVERLAY_SELFTEST_LOADAT");
  g_selftest.browser_at = env_frame("OVERLAY_SELFTEST");
  g_selftest.save_only = host_env("OVERLAY_SELFTEST_SAVEONLY") != nullptr;
  g_selftest.save_load = host_env("OVERLAY_SELFTEST_SAVELOAD") != nullptr;
}

// Select + R, as the menu's gesture sees it.
constexpr uint32_t kMenuGesture = SNES_SELECT | SNES_R;

void press(uint32_t button, uint64_t at) {
  if (!g_menu.pad) return;
  g_menu.pad(button, at);
  g_menu.pad(0, at + 1);
}

void close_menu_and_resume() {
  if (g_menu.close) g_menu.close();
  run_timeline_changed();
}

}  // namespace

extern "C" void overlay_selftests_reset(void) { g_selftest = SelftestVars{}; }

extern "C" void overlay_selftest_load_step(uint32_t frame) {
  selftest_read();
  if (g_selftest.load_at < 0 || (long)frame != g_selftest.load_at) return;
  fprintf(stderr, "[overlay_selftest] loading the state saved earlier, at frame %ld\n", (long)frame);
  if (g_menu.gesture) g_menu.gesture(kMenuGesture);
  if (!save_menu_is_open()) return;
  press(SNES_A, ticks());
  close_menu_and_resume();
  fprintf(stderr, "[overlay_selftest] load issued\n");
}

extern "C" void overlay_selftest_browser_step(uint32_t frame) {
  selftest_read();
  if (g_selftest.browser_at < 0 || (long)frame != g_selftest.browser_at) return;
  fprintf(stderr, "[overlay_selftest] opening save-state browser at frame %ld\n", (long)frame);
  if (g_menu.gesture) g_menu.gesture(kMenuGesture);
  if (!save_menu_is_open()) {
    fprintf(stderr, "[overlay_selftest] FAILED: gesture did not open it\n");
    return;
  }
  for (int i = 0; i < 30; i++) modal_overlay_present();
  if (g_selftest.save_only) {
    fprintf(stderr, "[overlay_selftest] pad X (save) only\n");
    press(SNES_X, ticks());
  } else if (g_selftest.save_load) {
    fprintf(stderr, "[overlay_selftest] pad X (save)...\n");
    const uint64_t t = ticks();
    press(SNES_X, t);
    modal_overlay_present();
    fprintf(stderr, "[overlay_selftest] pad A (load)...\n");
    press(SNES_A, t + 2);
    fprintf(stderr, "[overlay_selftest] after load, menu is %s\n", save_menu_is_open() ? "open" : "closed");
  }
  if (g_menu.close) g_menu.close();
  fprintf(stderr, "[overlay_selftest] pumped 30 present passes, closed: %s\n", save_menu_is_open() ? "STILL OPEN" : "ok");
  run_timeline_changed();
}
