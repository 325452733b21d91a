#include "host/ui/save_menu_host.h"

#include <SDL3/SDL.h>
#include <math.h>

#include "host/base/game_descriptor.h"
#include "host/loop/commands.h"
#include "host/ui/hud.h"
#include "host/ui/modal.h"
#include "host/video/present.h"
#include "host/ui/save_menu.h"
#include "host/video/output_method.h"

namespace {

bool g_requested = false;
uint32_t g_ports = 0;

// The SaveStateMenu command and the title's pad binding ask through the
// command layer; the gesture is the menu's own (pad()).
bool requested() {
  bool r = g_requested;
  g_requested = false;
  if (state_menu_request(g_ports)) r = true;
  return r;
}
bool pad_shortcut() {
  state_menu_pad_poll();
  return state_menu_request(g_ports);
}
bool is_open() { return state_menu_is_open(); }
void open() { state_menu_open(g_ports); }
void close() { state_menu_close(); }
void key(const SDL_Event* e) {
  if (e && e->type == SDL_EVENT_KEY_DOWN) state_menu_key((uint32_t)e->key.key, e->key.repeat);
}
// While closed the word only feeds the gesture; while open it drives the
// menu.
// A title with its own pad binding for the menu leaves Select+R to the game.
bool gesture_opens() {
  const GameDescriptor* d = host_descriptor();
  return !(d && d->save_menu_pad);
}
void pad(uint32_t word, uint64_t ticks) {
  g_ports = word;
  if (state_menu_is_open())
    state_menu_pump(word, ticks);
  else if (gesture_opens())
    state_menu_gesture(word);
}
void gesture(uint32_t word) {
  g_ports = word;
  if (gesture_opens()) state_menu_gesture(word);
}

// The status line's letters as large as the window needs to show them
// whole: the window fits the canvas at its own scale.
void status_scale_for_window() {
  int32_t dw = 0, dh = 0;
  if (!g_output_ops.drawable_size || !g_output_ops.drawable_size(&dw, &dh) || dw <= 0 || dh <= 0) return;
  const double shown = fmin((double)dw / STATE_MENU_WIDTH, (double)dh / STATE_MENU_HEIGHT);
  state_menu_status_scale_set(shown >= 1.0 ? 1 : (int32_t)ceil(1.0 / shown - 1e-9));
}

bool menu_picture(ModalOverlay* out) {
  status_scale_for_window();
  int32_t w = 0, h = 0;
  const uint32_t* px = state_menu_canvas(&w, &h);
  if (!px) return false;
  out->pixels = px;
  out->width = w;
  out->height = h;
  out->kind = MODAL_OVERLAY_MENU;
  return true;
}

const SaveMenuOps kOps = {requested, is_open, open, close, key, pad, pad_shortcut, gesture};

}  // namespace

extern "C" void save_menu_host_request(void) { g_requested = true; }

extern "C" void save_menu_host_install(void) {
  save_menu_ops_set(&kOps);
  ModalOverlaySources sources = {};
  sources.save_menu = menu_picture;
  modal_overlay_sources_set(&sources);
  overlays_hook_set(hud_overlays_draw);
  overlays_layer_hook_set(hud_overlays_draw_layer);
  overlays_menu_hook_set(hud_overlays_draw_menu);
}

extern "C" void hud_frame_tick(void) {
  static bool started = false;
  if (!started) {
    started = true;
    hud_startup();
    thumbnail_source_set(picture_snapshot);
  }
  fps_tick();
}
