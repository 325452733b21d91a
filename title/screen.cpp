#include "title/screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "title/presenter_switches.h"

namespace {

ScreenHost g_host;
bool g_tv = false;
bool g_fill = false;
int g_second_core = 1;
int g_pps = -1;
bool g_warned = false;
// The display was last found too slow for the pictures asked: one picture
// per field is shown, so each picture is a whole field.
bool g_display_slow = false;
bool g_report_registered = false;
// The host kept its SDL software renderer over the GPU layers' switch.
bool g_layers_declined = false;

const char* screen_word() { return g_tv ? (g_fill ? "tvfill" : "tv") : "monitor"; }

bool env_starts(const char* name, char c) {
  const char* v = std::getenv(name);
  return v && v[0] == c;
}

}  // namespace

extern "C" {

void screen_host_set(const ScreenHost* host) { g_host = host ? *host : ScreenHost{}; }

int screen_pictures_per_second(void) {
  if (g_pps < 0) {
    const char* v = std::getenv("VHLW_PPS");
    g_pps = v && std::strcmp(v, "240") == 0 ? 240 : v && std::strcmp(v, "120") == 0 ? 120 : 60;
  }
  return g_tv ? 60 : g_pps;
}

int screen_pictures_shown(void) {
  if (g_tv || g_display_slow) return 60;
  return screen_pictures_per_second();
}

bool screen_tv_mode(void) { return g_tv; }
bool screen_layers_declined(void) { return g_layers_declined; }
bool screen_tv_fill(void) { return g_tv && g_fill; }
bool screen_tv_layers_wanted(void) { return g_tv && !env_starts("VHLW_TV_LAYERS", '0'); }

double screen_picture_fraction(void) {
  if (g_display_slow) return 1.0;
  int p = screen_pictures_per_second();
  return p > 60 ? 60.0 / p : 1.0;
}

double screen_field_rate(void) { return screen_pictures_per_second() == 240 ? SCREEN_FIELD_RATE_240 : 0.0; }

double screen_presentation_rate(double display_hz) {
  int p = screen_pictures_per_second();
  if (p <= 60) return 0.0;
  // Asked without a display rate (does the title decouple at all?): not
  // while the display in use cannot show the pictures asked.
  if (display_hz <= 0 && g_display_slow) return 0.0;
  if (display_hz > 0) g_display_slow = display_hz < 0.95 * p;
  if (display_hz > 0 && display_hz < 0.95 * p) {
    if (!g_warned) {
      g_warned = true;
      std::fprintf(stderr,
                   "[vhlw] %d pictures/s asked, but the display runs at %.2f Hz: showing the "
                   "game's own 60\n",
                   p, display_hz);
    }
    return 0.0;
  }
  return (p / 60) * (p == 240 ? SCREEN_FIELD_RATE_240 : SCREEN_HOST_FIELD_RATE);
}

// From the pictures shown, not those asked: on a display too slow for them
// one picture per field is shown from the main thread.
int screen_use_second_core(void) {
  if (g_tv || screen_pictures_shown() > 60) return g_second_core ? 1 : 0;
  return 0;
}

void screen_setup(void) {
  const char* screen = std::getenv("VHLW_SCREEN");
  g_tv = screen && (std::strcmp(screen, "tv") == 0 || std::strcmp(screen, "tvfill") == 0);
  g_fill = screen && std::strcmp(screen, "tvfill") == 0;
  const char* core = std::getenv("VHLW_SECOND_CORE");
  if (core && *core) g_second_core = core[0] == '0' ? 0 : 1;
  if (g_host.tv_mode_set) g_host.tv_mode_set(g_tv);
  if (!g_tv && env_starts("VHLW_WHOLE_PIXELS", '1')) {
    gl_set_whole_pixel_scaling(true);
    std::fprintf(stderr, "[vhlw] whole-number scaling on the monitor (VHLW_WHOLE_PIXELS=1)\n");
  }
  int p = screen_pictures_per_second();
  if ((p > 60 || screen_tv_layers_wanted()) && !env_starts("VHLW_LAYERS", '0') && g_host.renderer &&
      g_host.use_opengl_for_session) {
    const char* r = g_host.renderer();
    if (!r || !*r || std::strcmp(r, "auto") == 0) {
      const int answer = g_host.use_opengl_for_session();
      g_layers_declined = answer == SCREEN_GL_KEPT_SOFTWARE;
      if (answer == SCREEN_GL_KEPT_SOFTWARE)
        std::fprintf(stderr,
                     "[vhlw] OutputMethod = SDL-Software in config.ini keeps the SDL software renderer: no GPU "
                     "layers this session (OutputMethod = OpenGL gives them)\n");
      else if (answer == SCREEN_GL_OVER_SDL)
        std::fprintf(stderr,
                     "[vhlw] OpenGL presenter for this session (GPU layers), over OutputMethod = SDL with "
                     "Mode7Enabled = 0; [Comfort] PicturesPerSecond = 60 or OutputMethod = SDL-Software keeps "
                     "the SDL renderer\n");
      else
        std::fprintf(stderr, "[vhlw] OpenGL presenter for this session (GPU layers)\n");
    }
  }
  gl_set_tv_fill(g_tv && g_fill);
  std::fprintf(stderr, "[vhlw] screen: %s, %d pictures/s (fields %.4f/s), second core %s\n",
               g_tv ? (g_fill ? "TV 60 Hz, fill" : "TV 60 Hz") : "monitor", p,
               p == 240 ? SCREEN_FIELD_RATE_240 : SCREEN_HOST_FIELD_RATE,
               // Allowed, not running: the guest moves to the second core
               // only while its fields run apart from the display, and the
               // host logs when its worker starts.
               screen_use_second_core() ? "allowed (used while fields run apart from the display)"
                                        : "off (used in TV mode / high refresh only)");
  if (!g_report_registered) {
    g_report_registered = true;
    std::atexit(screen_exit_report);
  }
}

void screen_exit_report(void) {
  unsigned long long underruns = g_host.audio_underruns ? g_host.audio_underruns() : 0;
  uint64_t c[4] = {0, 0, 0, 0};
  if (g_host.idle_replay_counters) g_host.idle_replay_counters(c);
  std::fprintf(stderr,
               "[vhlw] exit report: screen=%s pps=%d second_core=%d audio gaps (skips) while "
               "playing: %llu\n",
               screen_word(), screen_pictures_per_second(), g_second_core, underruns);
  std::fprintf(stderr,
               "[vhlw] idle replays: %llu (%llu stopped at an IRQ latch), %llu replayed of %llu "
               "steps (interpreted + replayed)\n",
               (unsigned long long)c[0], (unsigned long long)c[1], (unsigned long long)c[2],
               (unsigned long long)c[3]);
}

void screen_reset_for_test(void) {
  g_tv = g_fill = false;
  g_second_core = 1;
  g_pps = -1;
  g_warned = false;
  g_display_slow = false;
  g_layers_declined = false;
}

}  // extern "C"
