/* The presenter's module state and the steps its source files share.
 * Internal to the GPU module. */
#ifndef QUILLON_GPU_PRESENTER_STATE_H
#define QUILLON_GPU_PRESENTER_STATE_H

#include <SDL3/SDL.h>
#include <epoxy/gl.h>
#include <stddef.h>
#include <stdint.h>

#include "gpu/presenter/presenter.h"

struct GlPresenterState {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;

  uint32_t* frame = nullptr;
  size_t frame_capacity = 0; /* pixels */
  int32_t frame_width = 0, frame_height = 0;
  bool frame_valid = false; /* the last acquire handed out a buffer */
  ShaderFrameTexture frame_texture = {};

  GLuint quad_program = 0, solid_program = 0;
  GLuint quad_vao = 0, quad_vbo = 0;
  GLuint overlay_texture = 0;

  int32_t width_divisor = 1;
  int32_t height_divisor = 1;
  bool whole_pixels = false, tv_fill = false;
  int32_t swap_interval = 0;
  bool swap_requested = false;
  uint32_t capture_frame = 0;
  bool screenshot = false;
  double flash_start = -1.0;
  uint8_t* capture_buffer = nullptr;
  size_t capture_bytes = 0;

  GlViewportHook viewport_hook = nullptr;
  GlPrePresentHook pre_present_hook = nullptr;
  HdFrameHook hd_frame_hook = nullptr;
  LineHistory* history = nullptr;
  uint32_t* overlay = nullptr;
  uint64_t overlay_stride = 0;
  SnesHdGpu* hd = nullptr;
  bool hd_attempted = false;

  ShaderPreset* preset = nullptr;
  /* With a history, the chain keeps the pictures it is handed: each present
   * copies the picture into this texture (its own at first, then the one
   * the chain handed back) so that the frame texture, the compositor's
   * result and the HD target never enter the chain's ring. */
  ShaderFrameTexture history_copy = {};
  GLuint copy_framebuffers[2] = {};
  char preset_path[1024] = {};
  bool preset_path_valid = false;

  GlPresenterStats stats = {};
};

extern GlPresenterState g_gl;

/* The Graphics settings as the host last set them (gl_set_*); kept apart
 * from g_gl, which a destroy clears. */
struct GlPresenterSettings {
  bool mode7_enabled = false;
  int32_t mode7_scale = 0;
  char shader[1024] = {};
  bool linear_filtering = false;
  int32_t display_aspect = 0;
  bool ignore_aspect_ratio = false;
  bool disable_frame_delay = false;
};

extern GlPresenterSettings g_gl_settings;

/* Programs and geometry (presenter_programs.cpp). */
void gl_presenter_create_objects(void);
void gl_presenter_delete_objects(void);
/* The solid program over the whole window (the flash). */
void gl_presenter_draw_solid(float r, float g, float b, float a);
void gl_presenter_draw_quad(void);

/* Read-back steps of a present (presenter_readback.cpp). */
void gl_presenter_capture_step(int32_t width, int32_t height);
void gl_presenter_screenshot_step(int32_t width, int32_t height);
void gl_presenter_flash_step(int32_t width, int32_t height);
/* The local time of screenshot names through the seam. */
bool gl_presenter_local_time(struct tm* out);
/* Heap memory of the presenter's own steps; counted for the steady-state
 * check. */
void* gl_presenter_alloc(size_t bytes);
void* gl_presenter_realloc(void* old, size_t bytes);

#endif
