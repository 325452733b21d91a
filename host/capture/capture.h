/* Headless capture: presented frames as PNG files, the mixed sound as one WAV
 * file, and the frame-indexed input script that presses the pads. */
#ifndef QUILLON_HOST_CAPTURE_H
#define QUILLON_HOST_CAPTURE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct HostOptions;

typedef struct CaptureOptions {
  const char* png_dir;       /* null: none */
  const char* wav_path;      /* null: none */
  const char* script_path;   /* null: none */
  int32_t width, height;     /* 0: the default canvas */
  int64_t from;              /* -1: none */
  int64_t to;                /* -1: none */
  int32_t every;             /* 0 or less: 1 */
  int64_t exit_frame;        /* -1: none */
} CaptureOptions;

typedef struct CaptureScriptEntry {
  int64_t frame;
  int32_t player; /* 0-3 */
  uint32_t buttons;
} CaptureScriptEntry;

#define CAPTURE_DEFAULT_WIDTH 1920
#define CAPTURE_DEFAULT_HEIGHT 1080
#define CAPTURE_SAMPLE_RATE 48000

/* The capture options of the command line. */
void capture_options_from_host(const struct HostOptions* host, CaptureOptions* out);

bool capture_start(const CaptureOptions* options);
bool capture_active(void);
bool capture_failed(void);
/* Sets SDL_VIDEODRIVER for a hidden run ("offscreen" with the flag, unless a
 * driver or a display is named already; "dummy" without it) and returns the
 * name it set, or null when it left the choice alone. SDL reads its own copy
 * of the environment, so the caller hands the name to SDL as a hint too. */
const char* capture_video_driver(bool flag);
void capture_size_get(int32_t* width, int32_t* height);
int32_t capture_sample_rate(void);
bool capture_frame_wanted(uint32_t frame);
/* Source pixels are 0x00RRGGBB words, pitch bytes per row; the destination
 * rectangle is in canvas pixels (the whole canvas when dst_w < 1 or
 * dst_h < 1). */
void capture_write_png(const uint32_t* pixels, int32_t pitch, int32_t width, int32_t height,
                       int32_t dst_x, int32_t dst_y, int32_t dst_w, int32_t dst_h,
                       uint32_t frame);
/* The output method that reads the window back itself (the OpenGL
 * presenter) is asked before each present of a captured field; null: the
 * output method reads back on its own. */
void capture_read_back_hook_set(void (*request)(uint32_t frame));
void capture_read_back_request(uint32_t frame);
uint32_t capture_samples_for_frame(uint32_t frame);
void capture_write_audio(const int16_t* stereo, size_t count, uint32_t frame);
int64_t capture_exit_frame(void);
void capture_finish(void);
/* Frames and stereo sample frames written so far. */
uint64_t capture_frames_written(void);
uint64_t capture_samples_written(void);

/* Input script (--input-script): it presses the pads in a window as in a
 * capture. The loader replaces any earlier script and checks it whole:
 * false, with no script, on a read error (named on stderr) or when any line
 * is not "<frame> [P:]BUTTONS", a comment or blank (each named as
 * NAME:LINE with its reason). */
bool input_script_load(const char* path);
bool input_script_load_text(const char* name, const char* text, size_t length);
void input_script_free(void);
bool input_script_has_entries(void);
size_t input_script_entries(const CaptureScriptEntry** out);
uint32_t input_script_buttons(int32_t player, int64_t frame);
uint32_t input_script_pads(int64_t frame);

#ifdef __cplusplus
}
#endif

#endif
