/*
 * Turns a picked render driver into an output method, plus an SDL hint where SDL has to start the
 * driver, and sizes the window in whole steps. The driver list is built on first use and stays in
 * place, since ids and labels are handed out as pointers into it. The running window scale is kept
 * apart from the setting: window_rescale gathers display, frame and mouse figures and leaves the
 * arithmetic to window_scale_compute, while window_scale_set writes both.
 */
#include "host/video/output_sdl_renderer.h"

#include <SDL3/SDL.h>
#include <stdio.h>
#include <string.h>

#include "host/base/game_descriptor.h"
#include "host/base/host_log.h"
#include "host/base/terminal.h"
#include "host/config/host_config.h"
#include "host/loop/host_state.h"
#include "host/video/screen_cover.h"
#include "host/video/output_method.h"
#include "host/video/present.h"
#include "host/video/present_state.h"

namespace {

RendererEntry g_list[RENDERER_LIST_MAX];
const char* g_labels[RENDERER_LIST_MAX + 1];
int g_count = 0;
bool g_built = false;
// Zero means not settled yet: window_scale_current then takes it from the settings.
int32_t g_scale = 0;

// Entries hold at most 31 characters; longer driver names are cut there.
void copy_text(char* dst, size_t size, const char* src) {
  // The search stops at size - 1, which leaves the last byte for the terminator whatever the
  // length of src.
  const size_t n = strnlen(src, size - 1);
  memcpy(dst, src, n);
  dst[n] = 0;
}

void add_entry(const char* id, const char* label) {
  if (g_count >= RENDERER_LIST_MAX) return;
  copy_text(g_list[g_count].id, sizeof g_list[g_count].id, id);
  copy_text(g_list[g_count].label, sizeof g_list[g_count].label, label);
  g_labels[g_count] = g_list[g_count].label;
  g_count++;
  // Rewritten after each entry, so the labels end in null however many were added; a twelfth entry
  // puts it in the spare slot of g_labels.
  g_labels[g_count] = nullptr;
}

const char* driver_label(const char* name) {
  static const struct {
    const char* id;
    const char* label;
  } kLabels[] = {{"direct3d", "Direct3D 9"}, {"direct3d11", "Direct3D 11"}, {"direct3d12", "Direct3D 12"},
                 {"vulkan", "Vulkan"},       {"metal", "Metal"},             {"gpu", "SDL3_GPU"},
                 {"software", "Software"}};
  for (const auto& l : kLabels)
    if (strcmp(l.id, name) == 0) return l.label;
  return name;
}

}  // namespace

extern "C" int renderer_list_build(void) {
  if (g_built) return g_count;
  g_built = true;
  // Has to stay first: renderer_requested_index and renderer_choose both fall back to index 0 and
  // mean Auto by it.
  add_entry("auto", "Auto");
  add_entry("opengl", "OpenGL");
  const int n = SDL_GetNumRenderDrivers();
  for (int i = 0; i < n && g_count < RENDERER_LIST_MAX; i++) {
    const char* name = SDL_GetRenderDriver(i);
    // SDL's GL drivers are skipped, as the entry above already offers OpenGL through output method
    // 2 and a second "opengl" id could not be told from it.
    if (!name || !name[0] || !strcmp(name, "opengl") || !strcmp(name, "opengles2") || !strcmp(name, "opengles"))
      continue;
    add_entry(name, driver_label(name));
  }
  return g_count;
}

extern "C" const RendererEntry* renderer_list(int* count) {
  renderer_list_build();
  if (count) *count = g_count;
  return g_list;
}

extern "C" const char* const* renderer_labels(void) {
  renderer_list_build();
  return g_labels;
}

extern "C" int renderer_requested_index(void) {
  renderer_list_build();
  const HostSettings& s = g_host_settings;
  const char* want = s.renderer[0] ? s.renderer : s.output_method == 2 ? "opengl" : s.output_method == 1 ? "software" : "auto";
  for (int i = 0; i < g_count; i++)
    if (strcmp(g_list[i].id, want) == 0) return i;
  if (strcmp(want, "auto") != 0) terminal_warn(stderr, "[video] Renderer '%s' is not available in this build; using Auto\n", want);
  return 0;
}

namespace {

// The output method of a list entry ("auto" is OpenGL while Mode7Enabled is
// on); a named SDL driver goes to SDL as its hint.
const char* renderer_choose(int index, int32_t* method) {
  renderer_list_build();
  if (index < 0 || index >= g_count) index = 0;
  const char* id = g_list[index].id;
  if (!strcmp(id, "opengl")) {
    *method = 2;
  } else if (!strcmp(id, "software")) {
    *method = 1;
  } else {
    *method = 0;
    if (!strcmp(id, "auto")) {
      if (g_host_settings.mode7_enabled) *method = 2;
    } else {
      // SDL reads the hint when it creates a renderer, so the choice has to come before that. If
      // the driver cannot start, renderer_named_or_default in output_sdl.cpp clears the hint
      // again.
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, id);
      host_log("renderer request: %s ([Graphics] Renderer)", id);
    }
  }
  return id;
}

}  // namespace

extern "C" void renderer_select(int index) {
  int32_t method = 0;
  const char* id = renderer_choose(index, &method);
  // The user's choice: config.ini gets it.
  config_session_output_clear();
  copy_text(g_host_settings.renderer, sizeof g_host_settings.renderer, id);
  g_host_settings.output_method = method;
}

extern "C" void renderer_start(int index) {
  int32_t method = 0;
  const char* id = renderer_choose(index, &method);
  config_session_output_set(method, id);
}

// The order of the tests matters: Ctrl comes before the edges, so with it held the window is
// dragged even from its border. Otherwise a band of 20 along each edge resizes: in a window of 800
// x 600, the point (790, 5) lies in the top band and past 780, hence the top right corner.
extern "C" int window_hit_test_at(int32_t x, int32_t y, int32_t w, int32_t h, bool fullscreen, bool ctrl) {
  if (fullscreen) return SDL_HITTEST_NORMAL;
  if (ctrl) return SDL_HITTEST_DRAGGABLE;
  constexpr int32_t b = 20;
  if (y < b) return x < b ? SDL_HITTEST_RESIZE_TOPLEFT : x < w - b ? SDL_HITTEST_RESIZE_TOP : SDL_HITTEST_RESIZE_TOPRIGHT;
  if (y < h - b) return x < b ? SDL_HITTEST_RESIZE_LEFT : x < w - b ? SDL_HITTEST_NORMAL : SDL_HITTEST_RESIZE_RIGHT;
  return x < b ? SDL_HITTEST_RESIZE_BOTTOMLEFT : x < w - b ? SDL_HITTEST_RESIZE_BOTTOM : SDL_HITTEST_RESIZE_BOTTOMRIGHT;
}

extern "C" int window_hit_test(SDL_Window* window, const SDL_Point* p, void*) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0 || window_covering();
  const bool ctrl = (SDL_GetModState() & SDL_KMOD_CTRL) != 0;
  return window_hit_test_at(p->x, p->y, w, h, full, ctrl);
}

extern "C" WindowScaleResult window_scale_compute(const WindowScaleInput* in) {
  int32_t largest = 10;  // the settings' range
  if (in->usable_known && in->frameless) {
    // Nobody frames the window: a window the size of the area fits.
    largest = window_scale_fit(largest, in->unit_w, in->unit_h, in->usable_w, in->usable_h);
  } else if (in->usable_known) {
    // The opening's rule: the window and its frame inside the usable area,
    // the frame never taken as less than the room left for it before the
    // window existed (a window manager may not have told it yet).
    const int32_t across = in->border_left + in->border_right, down = in->border_top + in->border_bottom;
    // With a unit of 256 x 224, a usable area of 1920 x 1040 and borders of 31 above and 1
    // elsewhere, the room is 1918 x 1008. That holds 7 steps across and 4 down, so the largest
    // scale is 4.
    largest = window_scale_fit(largest, in->unit_w, in->unit_h, in->usable_w - (across > 2 ? across : 2),
                               in->usable_h - (down > 32 ? down : 32));
  }
  int32_t scale = in->current + in->delta;
  if (scale > largest) scale = largest;
  if (scale < 1) scale = 1;
  WindowScaleResult r = {};
  r.scale = scale;
  r.largest = largest;
  r.w = in->unit_w * scale;
  r.h = in->unit_h * scale;
  // Without a known area there is nothing to clamp against: x and y stay 0 and the caller centres
  // the window instead.
  if (!in->usable_known) {
    r.centred = true;
    return r;
  }
  // Centres the window on the mouse, then pulls it back inside the area. The left limit is applied
  // last, so a window too wide for the area keeps its left edge in view; the top limit below does
  // the same for the title bar. With an area from 0 to 1920, side borders of 1, a width of 1024
  // and the mouse at 1800, x goes from 1288 to 894.
  int32_t x = in->mouse_x - r.w / 2;
  const int32_t x_hi = in->usable_x + in->usable_w - in->border_left - in->border_right - r.w;
  if (x > x_hi) x = x_hi;
  if (x < in->usable_x + in->border_left) x = in->usable_x + in->border_left;
  int32_t y = in->mouse_y - r.h / 2;
  const int32_t y_hi = in->usable_y + in->usable_h - in->border_top - in->border_bottom - r.h;
  if (y > y_hi) y = y_hi;
  if (y < in->usable_y + in->border_top) y = in->usable_y + in->border_top;
  r.x = x;
  r.y = y;
  return r;
}

extern "C" int32_t window_scale_fit(int32_t scale, int32_t unit_w, int32_t unit_h, int32_t room_w, int32_t room_h) {
  // A unit of zero would divide by zero, so such units set no limit. Room too small for one step,
  // even negative room, gives 0 or less and ends as scale 1.
  if (unit_w > 0 && unit_h > 0) {
    const int32_t a = room_w / unit_w, b = room_h / unit_h;
    if (a < scale) scale = a;
    if (b < scale) scale = b;
  }
  return scale < 1 ? 1 : scale;
}

extern "C" int32_t window_scale_opening(int32_t scale, int32_t unit_w, int32_t unit_h) {
  SDL_Rect usable;
  const SDL_DisplayID display = SDL_GetPrimaryDisplay();
  if (!display || !SDL_GetDisplayUsableBounds(display, &usable)) return scale;
  // Before the window exists its frame is unknown: room for a title bar and
  // thin borders.
  const int32_t fitted = window_scale_fit(scale, unit_w, unit_h, usable.w - 2, usable.h - 32);
  if (fitted < scale) {
    host_log("window: scale %d (%dx%d) and room for a window frame do not fit the display's usable area %dx%d; opening "
             "at scale %d (%dx%d)",
             scale, scale * unit_w, scale * unit_h, usable.w, usable.h, fitted, fitted * unit_w, fitted * unit_h);
    // Remembered so that later steps count from the size really opened and not from the larger
    // setting.
    g_scale = fitted;
  }
  return fitted;
}

extern "C" int32_t window_scale_current(void) {
  if (g_scale <= 0) g_scale = settings_window_scale(&g_host_settings);
  return g_scale;
}

extern "C" void window_rescale(int32_t delta) {
  SDL_Window* win = g_host.window;
  if (!win) return;
  const SDL_WindowFlags f = SDL_GetWindowFlags(win);
  if ((f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) || window_covering()) return;
  WindowScaleInput in = {};
  in.current = window_scale_current();
  in.delta = delta;
  in.unit_w = host_window_unit_width(g_picture_geometry.width > 0 ? g_picture_geometry.width : 256);
  in.unit_h = host_window_unit_height();
  const SDL_DisplayID display = SDL_GetDisplayForWindow(win);
  SDL_Rect usable;
  if (display && SDL_GetDisplayUsableBounds(display, &usable)) {
    in.usable_known = true;
    in.usable_x = usable.x;
    in.usable_y = usable.y;
    in.usable_w = usable.w;
    in.usable_h = usable.h;
    int t = 0, l = 0, b = 0, r = 0;
    in.frameless = !window_has_manager(win);
    // When the borders cannot be read, the assumed ones add up to 32 down and 2 across, the same
    // allowance window_scale_opening makes. A frameless window keeps its zeros.
    if (!in.frameless && !SDL_GetWindowBordersSize(win, &t, &l, &b, &r)) {
      t = 31;
      l = r = b = 1;
    }
    in.border_top = t;
    in.border_left = l;
    in.border_bottom = b;
    in.border_right = r;
    float mx = 0, my = 0;
    SDL_GetGlobalMouseState(&mx, &my);
    in.mouse_x = (int32_t)mx;
    in.mouse_y = (int32_t)my;
  }
  const WindowScaleResult res = window_scale_compute(&in);
  // Said once when a larger window is refused, again only after the window
  // was made smaller.
  static bool limit_said = false;
  // A limit of 10 is the settings' own range, so stopping there is not reported as a lack of room.
  if (delta > 0 && in.current + delta > res.largest && res.largest < 10) {
    if (!limit_said)
      host_log("window: scale %d (%dx%d)%s does not fit the display's usable area %dx%d; scale %d is the largest",
               res.largest + 1, (res.largest + 1) * in.unit_w, (res.largest + 1) * in.unit_h,
               in.frameless ? "" : " with its window frame", in.usable_w, in.usable_h, res.largest);
    limit_said = true;
  } else if (res.scale < in.current) {
    limit_said = false;
  }
  g_scale = res.scale;
  // A press that changes nothing (the largest or smallest scale already)
  // leaves the window where it is.
  int now_w = 0, now_h = 0;
  // The real size is compared too: after the user dragged an edge, a press at the limit still
  // brings the window back to the exact step.
  if (res.scale == in.current && SDL_GetWindowSize(win, &now_w, &now_h) && now_w == res.w && now_h == res.h) return;
  SDL_SetWindowSize(win, res.w, res.h);
  if (res.centred)
    SDL_SetWindowPosition(win, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  else
    SDL_SetWindowPosition(win, res.x, res.y);
}

extern "C" void window_scale_set(int32_t scale) {
  if (scale < 1) scale = 1;
  if (scale > 10) scale = 10;
  g_scale = scale;
  if (g_host.window) {
    const int32_t uw = host_window_unit_width(g_picture_geometry.width > 0 ? g_picture_geometry.width : 256);
    SDL_SetWindowSize(g_host.window, uw * scale, host_window_unit_height() * scale);
  }
  g_host_settings.window_scale = scale;
  g_settings_changed = true;
}

extern "C" void vsync_mode_set(int32_t mode) {
  g_host_settings.vsync = mode < 0 ? 0 : mode > 2 ? 2 : mode;
  g_settings_changed = true;
  // With no apply_settings in the table there is nothing to call, and the mode just stays in the
  // settings.
  if (g_output_ops.apply_settings) g_output_ops.apply_settings();
}

extern "C" void fullscreen_set(bool on) {
  g_host_settings.fullscreen = on ? 1 : 0;
  g_settings_changed = true;
  window_cover_set(g_host.window, on);
}

extern "C" void frame_blend_set(bool on) {
  const GameDescriptor* d = host_descriptor();
  // Leaves before anything is stored, so a refused switch neither changes the setting nor marks
  // the settings as changed.
  if (d && d->no_frame_blend) return;
  g_host_settings.frame_blend = on;
  g_settings_changed = true;
  frame_blend_apply();
}
