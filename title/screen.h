/* Screen, picture rate and second-core set-up: decided once at start-up from
 * the environment the comfort settings exported. */
#ifndef QUILLON_TITLE_SCREEN_H
#define QUILLON_TITLE_SCREEN_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SCREEN_HOST_FIELD_RATE 60.098811862
#define SCREEN_FIELD_RATE_240 59.94

/* The host's answer to the OpenGL switch: switched; switched over the
 * user's OutputMethod = SDL with Mode7Enabled off; or refused, the user's
 * OutputMethod = SDL-Software kept. */
enum { SCREEN_GL_SWITCHED = 0, SCREEN_GL_OVER_SDL = 1, SCREEN_GL_KEPT_SOFTWARE = -1 };

/* What the set-up asks of the host; a null slot is skipped. */
typedef struct ScreenHost {
  void (*tv_mode_set)(bool on);
  /* The renderer setting ("" or "auto" unless the user chose one). */
  const char* (*renderer)(void);
  /* Renderer "opengl" and the OpenGL presenter for this session only: the
   * switch must never reach config.ini. Answers SCREEN_GL_*. */
  int (*use_opengl_for_session)(void);
  uint64_t (*audio_underruns)(void);
  /* Replays, replays stopped at an IRQ latch, steps replayed, all steps. */
  void (*idle_replay_counters)(uint64_t out[4]);
} ScreenHost;

void screen_host_set(const ScreenHost* host);

void screen_setup(void);
int screen_pictures_per_second(void);
/* The pictures a second actually shown: 60 in TV mode and once the display
 * was found too slow for the pictures asked (screen_presentation_rate),
 * else the pictures asked. What the GPU layers and the second core follow. */
int screen_pictures_shown(void);
bool screen_tv_mode(void);
/* The host's OutputMethod = SDL-Software was kept over the GPU layers'
 * switch to the OpenGL presenter: no layers are built this session. */
bool screen_layers_declined(void);
bool screen_tv_fill(void);
bool screen_tv_layers_wanted(void);
double screen_picture_fraction(void);
double screen_field_rate(void);
double screen_presentation_rate(double display_hz);
int screen_use_second_core(void);
void screen_exit_report(void);

/* Back to the state before set-up (the exit report stays registered). */
void screen_reset_for_test(void);

#ifdef __cplusplus
}
#endif

#endif
