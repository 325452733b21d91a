// The launcher window over SDL3 and OpenGL 3.3 core. Its own window leaves
// SDL as it found it (quit on close); an attached context hands the host's
// context back.
#include "launcher/shell/window.h"

#include <SDL3/SDL.h>
#define SDL_MAIN_HANDLED
#include <SDL3/SDL_main.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <langinfo.h>

#include "gpu/image/image_decode.h"
#include "host/base/start_stop.h"
#include "host/base/window_show_watch.h"
#include "host/base/wayland_probe.h"
#include "host/base/window_system.h"
#include "launcher/shell/entry_state.h"

namespace {

// The window opened last whose first pictures are still to be shown, and
// how many of its swaps are still watched.
SDL_Window* g_unshown = nullptr;
int g_unshown_swaps = 0;

// What the display offers when it cannot give the OpenGL 3.3 the launcher
// draws with; empty otherwise.
char g_gl_refusal[320];

// After the 3.3 core context was refused: the version a context of the
// display's own choice has, or SDL's reason when it gives none either.
void note_gl_refusal(SDL_Window* window, const char* why) {
  std::snprintf(g_gl_refusal, sizeof g_gl_refusal, "no OpenGL context (%s)", why);
  SDL_GL_ResetAttributes();
  SDL_GLContext any = SDL_GL_CreateContext(window);
  if (!any) return;
  using GetString = const unsigned char* (*)(unsigned int);
  const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* version = get ? get(0x1F02 /* GL_VERSION */) : nullptr;
  if (version && version[0])
    std::snprintf(g_gl_refusal, sizeof g_gl_refusal, "OpenGL %s", reinterpret_cast<const char*>(version));
  SDL_GL_MakeCurrent(window, nullptr);
  SDL_GL_DestroyContext(any);
}

// A compositor answers its registry request within moments.
constexpr int kWaylandAnswerMs = 1000;

// The driver SDL will try: its hint, else the environment's.
const char* driver_asked() {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEO_DRIVER);
  return hint && hint[0] ? hint : window_system_driver_env();
}

// SDL's Wayland start crashes on a compositor that closes at once and waits
// for ever on one that never answers: as the host's start does, SDL tries
// Wayland only when it answered. False, with the line said, when nothing
// is left to try.
bool wayland_answers_or_is_left_out() {
  const char* driver = driver_asked();
  if (!window_system_wayland_may_be_tried(driver) || wayland_probe(kWaylandAnswerMs) == WAYLAND_ANSWERS) return true;
  char line[512];
  const char* rest = window_system_without_wayland(driver, line, sizeof line);
  if (!rest) {
    std::fprintf(stderr, "[launcher] %s\n", line);
    return false;
  }
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, rest, SDL_HINT_OVERRIDE);
  return true;
}

// The check and SDL's video start, which wait on the display server: a
// stop signal meanwhile ends the program at once. SDL's stop handlers are
// in place first (it puts them only where none is), to come back after.
bool start_video() {
  const bool events = SDL_InitSubSystem(SDL_INIT_EVENTS);
  window_start_stop_begin();
  bool started = wayland_answers_or_is_left_out();
  // A compositor that answered the check may still stop during SDL's own
  // start.
  if (started)
    window_show_watch_begin(window_system_wayland_may_be_tried(driver_asked()) ? "wayland" : nullptr, "[launcher] ");
  if (started && !SDL_Init(SDL_INIT_VIDEO)) {
    std::fprintf(stderr, "[launcher] SDL_Init failed: %s\n", SDL_GetError());
    started = false;
  }
  window_show_watch_end();
  window_start_stop_end();
  if (events) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  return started;
}

// SDL is left as it was found: quit whole when the launcher started it,
// else only the launcher's share of it (the parts it started), so that the
// host's video (and its display connection) and pads live on into the game.
void quit_sdl(bool video_was_running, SDL_InitFlags started) {
  if (launcher_ingame_mode()) {
    SDL_QuitSubSystem(started);
  } else if (video_was_running) {
    SDL_GL_ResetAttributes();
    SDL_QuitSubSystem(started);
    // What reached the queue was the launcher's: its window is gone.
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
  } else {
    SDL_Quit();
  }
}

// SDL's X11 driver converts a window title from the C library's character
// set, which stays plain ASCII ("C") unless the program sets one; the title
// is UTF-8, so the window is made under a UTF-8 character set and the
// program's own is put back afterwards.
class Utf8TitleCharset {
 public:
  Utf8TitleCharset() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (!current || is_utf8()) return;
    saved_ = current;
    if (!std::setlocale(LC_CTYPE, "") || !is_utf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  ~Utf8TitleCharset() {
    if (!saved_.empty()) std::setlocale(LC_CTYPE, saved_.c_str());
  }
  Utf8TitleCharset(const Utf8TitleCharset&) = delete;
  Utf8TitleCharset& operator=(const Utf8TitleCharset&) = delete;

 private:
  static bool is_utf8() {
    const char* set = nl_langinfo(CODESET);
    return set && std::strcmp(set, "UTF-8") == 0;
  }
  std::string saved_;
};

// Pads on their own, after the video: a gamepad part that cannot start
// leaves the launcher without pads, not without its window. Under a host
// that started SDL (its video, or its window to attach to) and has no pads,
// the host's start already said why in its one line, so nothing is tried.
SDL_InitFlags start_pads(bool under_host) {
  if (under_host && !SDL_WasInit(SDL_INIT_GAMEPAD)) return 0;
  SDL_InitFlags started = 0;
  if (SDL_InitSubSystem(SDL_INIT_GAMEPAD))
    started |= SDL_INIT_GAMEPAD;
  else
    std::fprintf(stderr, "[launcher] Gamepads unavailable (%s); the launcher runs without them\n", SDL_GetError());
  // The gyroscope only adds to a pad.
  if (started && SDL_InitSubSystem(SDL_INIT_SENSOR)) started |= SDL_INIT_SENSOR;
  return started;
}

SDL_Window* create_window(const char* title, int w, int h, SDL_WindowFlags flags) {
  Utf8TitleCharset charset;
  return SDL_CreateWindow(title, w, h, flags);
}

bool usable_area(SDL_DisplayID display, LauncherRect* out) {
  if (forced_usable_bounds(std::getenv("KVT_FORCE_USABLE_BOUNDS"), out)) return true;
  SDL_Rect r;
  if (!display || !SDL_GetDisplayUsableBounds(display, &r)) return false;
  *out = {r.x, r.y, r.w, r.h};
  return true;
}

void place(SDL_Window* window, const LauncherRect& area, const LauncherBorders& b, int w, int h) {
  SDL_SetWindowSize(window, w, h);
  int x = 0, y = 0;
  launcher_centre_in_area(&area, &b, w, h, &x, &y);
  SDL_SetWindowPosition(window, x, y);
}

// Step 11: the visible window fitted once more, now in window units.
void fit_visible(LauncherWindow* w, int width, int height) {
  const float ratio = w->pixel_ratio > 0 ? w->pixel_ratio : 1.0f;
  LauncherRect area;
  if (!usable_area(SDL_GetDisplayForWindow(w->window), &area)) {
    if (ratio != 1.0f) {
      SDL_SetWindowSize(w->window, (int)(width * ratio), (int)(height * ratio));
      SDL_SetWindowPosition(w->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      launcher_window_update_metrics(w);
      w->fitted_width = w->fitted_height = 0;
    }
    return;
  }
  LauncherBorders b{};
  if (!SDL_GetWindowBordersSize(w->window, &b.top, &b.left, &b.bottom, &b.right)) b = LauncherBorders{};
  int fw = 0, fh = 0;
  bool maximise = false;
  launcher_fit_visible(width, height, ratio, &area, &b, &fw, &fh, &maximise);
  place(w->window, area, b, fw, fh);
  if (maximise) SDL_MaximizeWindow(w->window);
  launcher_window_update_metrics(w);
  const bool kept = fw == (int)(width * ratio) && fh == (int)(height * ratio);
  w->fitted_width = kept ? 0 : (int)(fw / ratio);
  w->fitted_height = kept ? 0 : (int)(fh / ratio);
  w->maximised_to_fit = maximise ? 1 : 0;
}

// The smallest size the user can drag the window to (SDL raises a smaller
// window to it), in window units.
void set_minimum(LauncherWindow* w, int* min_w, int* min_h) {
  LauncherRect area;
  const bool has_area = usable_area(SDL_GetDisplayForWindow(w->window), &area);
  LauncherBorders b{};
  if (!SDL_GetWindowBordersSize(w->window, &b.top, &b.left, &b.bottom, &b.right)) b = LauncherBorders{};
  launcher_minimum_size(w->pixel_ratio, has_area ? &area : nullptr, &b, min_w, min_h);
  SDL_SetWindowMinimumSize(w->window, *min_w, *min_h);
}

// The window, its context and its fitting; false after the window is gone.
bool make_window(LauncherWindow* w, const char* title, int cw, int ch, SDL_WindowFlags flags, bool video_was_running,
                 bool requested, int width, int height, bool hidden);

}  // namespace

bool launcher_window_open(LauncherWindow* w, const char* title, int width, int height) {
  if (!w) return false;
  *w = LauncherWindow{};
  g_gl_refusal[0] = 0;
  launcher_boot_mark("qvx:platform_open:begin");
  SDL_SetMainReady();
  SDL_SetHint("SDL_JOYSTICK_HIDAPI_PS5", "1");
  const bool video_was_running = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  // On the X screen DISPLAY names, as the game's window.
  if (window_system_names_other_screen(std::getenv("DISPLAY"))) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
  if (!video_was_running && !start_video()) return false;
  // Running already (the host's): the launcher takes its own share of it,
  // which its close gives back without ending the host's video.
  if (video_was_running && !SDL_Init(SDL_INIT_VIDEO)) {
    std::fprintf(stderr, "[launcher] SDL_Init failed: %s\n", SDL_GetError());
    return false;
  }
  w->video_was_running = video_was_running ? 1 : 0;
  w->started_subsystems = SDL_INIT_VIDEO | start_pads(video_was_running);
  const int v = SDL_GetVersion();
  std::fprintf(stderr, "[launcher] SDL runtime %d.%d.%d (%s)\n", v / 1000000, (v / 1000) % 1000, v % 1000,
               SDL_GetRevision());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  const bool hidden = launcher_hidden() || (std::getenv("KVT_SCRIPT") && std::getenv("KVT_TEST_HIDDEN"));
  SDL_WindowFlags flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY;
  if (hidden) flags |= SDL_WINDOW_HIDDEN;
  int cw = width, ch = height;
  const bool requested = width > 0 && height > 0;
  if (requested) {
    LauncherRect area;
    const bool has_area = usable_area(SDL_GetPrimaryDisplay(), &area);
    launcher_fit_request(width, height, has_area ? &area : nullptr, &cw, &ch);
  }
  // Up to the window's making and fitting; its first swap is watched too.
  window_show_watch_begin(SDL_GetCurrentVideoDriver(), "[launcher] ");
  const bool made = make_window(w, title, cw, ch, flags, video_was_running, requested, width, height, hidden);
  window_show_watch_end();
  g_unshown = made ? w->window : nullptr;
  g_unshown_swaps = WINDOW_SHOW_WATCHED_SWAPS;
  return made;
}

namespace {

bool make_window(LauncherWindow* w, const char* title, int cw, int ch, SDL_WindowFlags flags, bool video_was_running,
                 bool requested, int width, int height, bool hidden) {
  w->window = create_window(title ? title : "Launcher", cw, ch, flags);
  if (!w->window) {
    std::fprintf(stderr, "[launcher] SDL_CreateWindow failed: %s\n", SDL_GetError());
    quit_sdl(video_was_running, w->started_subsystems);
    *w = LauncherWindow{};
    return false;
  }
  w->context = SDL_GL_CreateContext(w->window);
  if (!w->context) {
    // The caller names the cause with what starts instead.
    char why[256];
    std::snprintf(why, sizeof why, "%s", SDL_GetError());
    note_gl_refusal(w->window, why);
    SDL_DestroyWindow(w->window);
    quit_sdl(video_was_running, w->started_subsystems);
    *w = LauncherWindow{};
    return false;
  }
  SDL_GL_MakeCurrent(w->window, w->context);
  SDL_GL_SetSwapInterval(1);
  launcher_window_update_metrics(w);
  int min_w = 0, min_h = 0;
  set_minimum(w, &min_w, &min_h);
  if (requested && (cw != width || ch != height)) {
    w->fitted_width = std::max(cw, min_w);
    w->fitted_height = std::max(ch, min_h);
  }
  if (!hidden && requested) fit_visible(w, width, height);
  launcher_boot_mark("qvx:platform_open:window+gl_ready");
  return true;
}

}  // namespace

const char* launcher_window_gl_refusal(void) { return g_gl_refusal; }

bool launcher_window_attach(LauncherWindow* w, SDL_Window* host) {
  if (!w || !host) return false;
  if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO)) return false;
  if (!(SDL_GetWindowFlags(host) & SDL_WINDOW_OPENGL)) return false;
  *w = LauncherWindow{};
  launcher_boot_mark("qvx:platform_open:begin");
  w->attached = 1;
  w->window = host;
  w->previous_window = SDL_GL_GetCurrentWindow();
  w->previous_context = SDL_GL_GetCurrentContext();
  w->started_subsystems = start_pads(true);
  w->context = SDL_GL_CreateContext(host);
  if (!w->context || !SDL_GL_MakeCurrent(host, w->context)) {
    std::fprintf(stderr, "[launcher] SDL GL attachment failed: %s\n", SDL_GetError());
    launcher_window_close(w);
    return false;
  }
  SDL_GL_SetSwapInterval(1);
  launcher_window_update_metrics(w);
  launcher_boot_mark("qvx:platform_open:window+gl_ready");
  return true;
}

void launcher_window_close(LauncherWindow* w) {
  if (!w) return;
  if (w->attached) {
    if (w->previous_context || w->context)
      SDL_GL_MakeCurrent(w->previous_context ? w->previous_window : w->window, w->previous_context);
    if (w->context) SDL_GL_DestroyContext(w->context);
    if (w->started_subsystems) SDL_QuitSubSystem(w->started_subsystems);
    *w = LauncherWindow{};
    return;
  }
  if (!w->window && !w->context) return;
  if (w->context) SDL_GL_DestroyContext(w->context);
  if (w->window) SDL_DestroyWindow(w->window);
  const bool video_was_running = w->video_was_running != 0;
  const SDL_InitFlags started = w->started_subsystems;
  *w = LauncherWindow{};
  quit_sdl(video_was_running, started);
}

void launcher_window_update_metrics(LauncherWindow* w) {
  if (!w || !w->window) return;
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(w->window, &ww, &wh);
  SDL_GetWindowSizeInPixels(w->window, &pw, &ph);
  const float s = SDL_GetDisplayContentScale(SDL_GetDisplayForWindow(w->window));
  const LauncherMetrics m = launcher_compute_metrics(ww, wh, pw, ph, s, std::getenv("KVT_FORCE_SCALE"));
  w->logical_width = m.logical_width;
  w->logical_height = m.logical_height;
  w->pixel_width = pw;
  w->pixel_height = ph;
  w->display_scale = m.display_scale;
  w->pixel_ratio = m.pixel_ratio;
}

void launcher_window_set_icon(LauncherWindow* w, const char* path) {
  if (!w || !w->window || !path || !path[0]) return;
  int32_t iw = 0, ih = 0;
  uint8_t* pixels = decode_image_rgba(path, &iw, &ih);
  if (!pixels) return;
  if (SDL_Surface* s = SDL_CreateSurfaceFrom(iw, ih, SDL_PIXELFORMAT_RGBA32, pixels, iw * 4)) {
    SDL_SetWindowIcon(w->window, s);
    SDL_DestroySurface(s);
  }
  free_image_rgba(pixels);
}

void launcher_window_swap(LauncherWindow* w) {
  if (!w || !w->window) return;
  const bool first = w->window == g_unshown;
  if (first) window_show_watch_begin(SDL_GetCurrentVideoDriver(), "[launcher] ");
  SDL_GL_SwapWindow(w->window);
  if (first) window_show_watch_end();
  if (first && --g_unshown_swaps <= 0) g_unshown = nullptr;
}

bool launcher_window_size_is_users(const LauncherWindow* w) {
  if (!w || !w->window) return false;
  if (w->maximised_to_fit && (SDL_GetWindowFlags(w->window) & SDL_WINDOW_MAXIMIZED)) return false;
  // A unit either way: the size went through the pixel ratio and back.
  const bool fitted = w->fitted_width > 0 && w->fitted_height > 0;
  return !fitted || std::abs(w->logical_width - w->fitted_width) > 1 ||
         std::abs(w->logical_height - w->fitted_height) > 1;
}
