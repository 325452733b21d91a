/* The desktop host's process-wide state: what start-up sets up once and the
 * main loop, presentation and shutdown read. One instance, g_host. The
 * descriptor itself and what is derived from it (window title, field rate,
 * picture size, wide margin) stay behind host_descriptor()/host_identity()
 * (host/base/game_descriptor.h); the settings are g_host_settings (host/config/host_config.h)
 * and the command line g_host.options. */
#ifndef QUILLON_HOST_HOST_STATE_H
#define QUILLON_HOST_HOST_STATE_H

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

#include "host/base/game_descriptor.h"
#include "host/capture/capture_loop.h"
#include "host/loop/host_input.h"
#include "host/config/host_options.h"

#ifdef __cplusplus
extern "C" {
#endif

struct SDL_Window;
struct SDL_AudioStream;

/* Output method selector (the OutputMethod setting). */
enum {
  HOST_OUTPUT_SDL = 0,
  HOST_OUTPUT_SDL_SOFTWARE = 1,
  HOST_OUTPUT_OPENGL = 2,
};

/* Audio mode byte: 2 while output runs (a device, or headless capture). */
#define HOST_AUDIO_RUNNING 2

/* SDL window flag values start-up combines (SDL3's numbers). */
#define HOST_WINDOW_FULLSCREEN 0x1u
#define HOST_WINDOW_OPENGL 0x2u
#define HOST_WINDOW_HIDDEN 0x8u
#define HOST_WINDOW_BORDERLESS 0x10u
#define HOST_WINDOW_RESIZABLE 0x20u

typedef struct HostState {
  /* argv[0] as given (null when argc was 0). */
  const char* argv0;
  /* The parsed command line (valid from the command-line step on). */
  HostOptions options;
  /* The settings file in use: the --config path or "config.ini". */
  const char* config_path;

  /* Known images: the descriptor's plus the title's own expected dump. */
  KnownRomEntry* known_images;
  int32_t known_image_count;
  /* Expected digests; valid only when expected_parsed. */
  uint8_t expected_sha256[32];
  uint32_t expected_crc32;
  bool expected_parsed;

  /* Mods (the mod runtime is not part of this build: never available). */
  bool mods_available;
  /* Why not, in a user's words (empty while they are). */
  char mods_unavailable[512];
  char mod_state_path[1100];

  /* The resolved game image. */
  char rom_path[HOST_PATH_MAX];
  uint8_t* rom_bytes;
  uint64_t rom_size;

  /* Headless capture is on (the capture flag of start-up). */
  bool capture_mode;

  /* Output method selector and the window. */
  int32_t output_method;
  uint32_t window_flags;
  int32_t window_width, window_height;
  struct SDL_Window* window;

  /* Audio: the stream (null in capture mode and without audio), the mode
   * byte, frames per block and the block buffer (frames x channels). The
   * audio module owns the stream: pause and clear it through
   * audio_device_pause/audio_stream_clear, not through SDL directly. */
  struct SDL_AudioStream* audio_stream;
  uint32_t audio_device;
  uint8_t audio_mode;
  int32_t audio_rate;
  int32_t audio_channels;
  int32_t frames_per_block;
  int16_t* audio_block;

  /* The machine as the loops reach it (run_frame, audio pull, rendering the
   * field's picture, the machine epoch). Set by start-up before the main
   * loop runs. */
  const HostLoopMachine* machine;

  /* Loop set-up of start-up's last steps. */
  uint32_t stop_frame;       /* 0: none */
  FILE* state_trace;         /* QUILLON_STATE_TRACE, or null */
  uint32_t state_trace_start_frame;
  bool profiling;
  uint32_t profile_start_frame;
  double start_time;         /* monotonic seconds */
  double start_cpu_time;     /* thread CPU seconds */
  bool paused;               /* --paused */

  /* What the main loop leaves for shutdown. */
  const char* exit_reason;   /* "loop ended" until the loop says otherwise */
  uint32_t frame_counter;    /* fields simulated */
  double end_time;
  double end_cpu_time;

  /* Shutdown's first step: wait for the guest worker's job, stop and join it
   * and print its statistics. Set by the worker when it exists. */
  void (*worker_shutdown)(void);

  /* Restart request of the in-game launcher. */
  bool restart;
  bool restart_into_launcher;
  char restart_rom[HOST_PATH_MAX];
  bool restart_resume;
  char restart_resume_path[HOST_PATH_MAX];

  /* The RewindGesture ([Controller] RewindGesture, loaded at start-up) and
   * whether it is being held; the rewind request tests it every pass. */
  PadGestureState rewind_gesture;

  /* Exit-status flags read at the end (the capture error is capture_failed()). */
  bool script_failed;
  bool selftest_failed;
} HostState;

extern HostState g_host;

/* Monotonic seconds and the calling thread's CPU seconds (-1 unknown). */
double host_now_seconds(void);
double host_thread_cpu_seconds(void);

#ifdef __cplusplus
}
#endif

#endif
