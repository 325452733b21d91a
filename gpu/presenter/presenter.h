/* The OpenGL presenter: one of the host's output methods. It owns a GL
 * context on the game window, lends the host a picture buffer, draws the
 * picture fitted into the window (or a picture of the layer compositor or
 * the HD renderer), serves the headless capture's read-back, writes BMP
 * screenshots with a short flash, and swaps. Main thread only. */
#ifndef QUILLON_GPU_PRESENTER_H
#define QUILLON_GPU_PRESENTER_H

#include <stdbool.h>
#include <stdint.h>

#include "gpu/presenter/gpu_types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct SDL_Window;
struct OutputMethodOps;
struct tm;

/* Output-method operations (through the host's table). */
void gl_output_install(struct OutputMethodOps* table);
bool gl_output_init(struct SDL_Window* window);
void gl_output_destroy(void);
bool gl_output_drawable_size(int32_t* width, int32_t* height);
/* *pixels is null (and the next present uploads nothing) when the buffer
 * cannot be allocated. */
void gl_output_acquire_buffer(int32_t width, int32_t height, uint32_t** pixels, int32_t* pitch);
void gl_output_present(void);
void gl_output_make_current(void);

/* Setters and queries the host and the title call directly. */
void gl_set_width_divisor(int32_t n);
/* 2 while interlaced fields are woven into one buffer of twice the lines. */
void gl_set_height_divisor(int32_t n);
void gl_set_swap_interval(int32_t interval); /* 1 on, 0 off, -1 adaptive */
void gl_request_screenshot(void);
/* A screenshot asked for that the next presentation writes. */
bool gl_screenshot_pending(void);
void gl_request_capture_frame(uint32_t frame); /* 0 = none */
void gl_set_whole_pixel_scaling(bool on);
void gl_set_tv_fill(bool on);

/* The Graphics settings the presenter follows, set by the host whenever it
 * applies its settings (they outlive gl_output_destroy). The shader preset
 * path ("" or null: none) is loaded at the next init or make_current. */
void gl_set_mode7_enabled(bool on);
void gl_set_mode7_scale(int32_t scale);
void gl_set_shader(const char* path);
void gl_set_linear_filtering(bool on);
void gl_set_display_aspect(int32_t mode); /* 0 4:3, 1 8:7, 2 1:1 */
void gl_set_ignore_aspect_ratio(bool on);
/* Swap interval 0 rather than 1 while no interval was requested. */
void gl_set_frame_delay_disabled(bool on);

/* Where a requested capture frame goes: whether the frame is wanted, the
 * capture canvas, and the PNG writer (null pixels: the read-back failed).
 * Null (the start): requested frames are not read back. */
typedef struct GlCaptureSink {
  bool (*frame_wanted)(uint32_t frame);
  void (*size)(int32_t* width, int32_t* height);
  void (*write_png)(const uint32_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t dst_x,
                    int32_t dst_y, int32_t dst_w, int32_t dst_h, uint32_t frame);
} GlCaptureSink;
void gl_set_capture_sink(const GlCaptureSink* sink);
/* Where a screenshot's line ("Screenshot saved: ...", or why none was
 * written) goes besides the terminal, and whether the file was written
 * (null: nowhere). */
void gl_set_screenshot_notice(void (*notice)(const char* line, bool written));

typedef void (*GlViewportHook)(int32_t native_width, int32_t native_height, int32_t drawable_width,
                               int32_t drawable_height, int32_t rect[4]);
typedef void (*GlPrePresentHook)(int32_t mode7_scale, int32_t effective_scale);
typedef bool (*HdFrameHook)(SnesHdGpu* renderer, int32_t mode7_scale, int32_t viewport_width,
                            int32_t viewport_height, bool visible_samples_allowed, HdOutput* out);
void gl_set_viewport_hook(GlViewportHook hook);
void gl_set_pre_present_hook(GlPrePresentHook hook);
void gl_set_hd_frame_hook(HdFrameHook hook);
/* Per-frame HD inputs; cleared by every gl_output_acquire_buffer. */
void gl_set_hd_inputs(LineHistory* history, uint32_t* overlay_pixels, uint64_t overlay_stride);
bool gl_shader_preset_loaded(void);
/* False (and nulls) without a context. */
bool gl_query_info(const char** renderer, const char** vendor, const char** version, int32_t* swap_interval);
bool gl_read_hd_gpu_stats(HdGpuStats* out);

/* Viewport rule: rect = {x, y, w, h} in window pixels. Pure (no GL); reads
 * the aspect settings, the scaling flags and the viewport hook. */
void gl_output_compute_viewport(int32_t native_width, int32_t native_height, int32_t drawable_width,
                                int32_t drawable_height, int32_t rect[4]);

/* The picture drawn with the quad program into the viewport: texture, its
 * size, and whether it is a GPU picture (exact nearest sampling then, unless
 * LinearFiltering is on). */
void gl_output_draw_picture(ShaderFrameTexture picture, bool gpu_picture, const int32_t viewport[4]);

double gl_now_seconds(void);

/* Test seams: SDL's swap-interval calls, the clock, and the local time of
 * screenshot names (false: unavailable). Null restores the real one. */
typedef struct GlSwapIntervalOps {
  bool (*set)(int interval);
  bool (*get)(int* interval);
} GlSwapIntervalOps;
void gl_presenter_swap_interval_ops_set(const GlSwapIntervalOps* ops);
void gl_presenter_clock_set(double (*now)(void));
void gl_presenter_local_time_set(bool (*local_time)(struct tm* out));
/* The swap at the end of a present (a test reads the back buffer there). */
void gl_presenter_swap_set(void (*swap)(struct SDL_Window* window));
/* The shader preset chain's entry points (history_depth may be null: no
 * history). */
typedef struct GlPresetOps {
  ShaderPreset* (*load)(const char* path);
  bool (*run)(ShaderPreset* preset, ShaderFrameTexture* picture, const int32_t viewport[4]);
  void (*free)(ShaderPreset* preset);
  int32_t (*history_depth)(const ShaderPreset* preset);
} GlPresetOps;
void gl_presenter_preset_ops_set(const GlPresetOps* ops);
/* The fragment source of the quad program at the next init (null: the
 * built-in one). */
void gl_presenter_quad_source_set(const char* source);
/* The frame texture's size as last specified, and the uploads since init
 * (whole re-specifications and sub-image uploads). */
typedef struct GlPresenterStats {
  uint32_t texture_specifications;
  uint32_t sub_image_uploads;
  uint32_t allocations; /* heap blocks the presenter's own steps took */
  uint16_t texture_width, texture_height;
} GlPresenterStats;
void gl_presenter_stats(GlPresenterStats* out);

#ifdef __cplusplus
}
#endif

#endif
