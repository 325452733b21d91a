// The HD renderer's record and the pieces its files share. Tests include it
// for the seams and the pure functions (sizing, coordinates).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

#include "gpu/hd/snes_hd.h"
#include "runtime/console/ppu/line_capture.h"

constexpr int kHdPlanes = 9;
constexpr uint32_t kHdSnapshotSlots = 256;
constexpr uint32_t kHdStoreSlots = 16;
constexpr uint32_t kHdMetadataColumns = 6;

enum HdPlane {
  HD_NATIVE, HD_OBJECT, HD_PALETTE, HD_METADATA, HD_PICTURE, HD_TILEMAPS, HD_AFFINE, HD_OVERLAY, HD_COORDINATE
};

struct HdLineMetadata {
  int32_t column[kHdMetadataColumns][4];
};

struct HdSnapshotSlot {
  uint64_t key;
  uint8_t* copy;  // 65,536 bytes once used
  uint64_t stamp;
};

struct HdStoreSlot {
  uint64_t key;
  uint32_t width, height;
  uint8_t* copy;  // up to 1,024 x 512 bytes once used
  uint64_t stamp;
};

// The GL state a draw changes, so that the presenter's is left as it was.
struct GlStateSnapshot {
  GLint program, vertex_array, active_texture;
  GLint texture_2d[kHdPlanes], texture_array[kHdPlanes];
  GLint viewport[4], scissor[4];
  GLboolean blend, depth_test, cull_face, scissor_test, srgb;
  GLboolean colour_mask[4];
  GLint unpack_alignment, unpack_row_length, unpack_buffer, draw_framebuffer;
};
void gl_state_save(GlStateSnapshot* s);
void gl_state_restore(const GlStateSnapshot* s);

// The three limits creation reads.
struct HdLimits {
  uint32_t max_texture, array_layers, image_units;
};

struct SnesHdGpu {
  GLuint register_program, affine_program, coordinate_program, vertex_array;
  GLuint plane[kHdPlanes];
  GLuint target_texture, target_framebuffer;
  GLuint resolve_program, resolve_texture, resolve_framebuffer;
  GLuint coordinate_framebuffer;
  GLuint queries[12];

  uint32_t max_texture, source_layers;
  bool error, fp64;

  uint32_t alloc_width, alloc_lines, alloc_rows;
  uint32_t plane_width[kHdPlanes], plane_height[kHdPlanes];
  uint32_t resolve_width, resolve_height;

  uint32_t* native_rows;
  uint32_t* overlay_rows;
  uint16_t* object_rows;
  uint16_t* palette_rows;
  HdLineMetadata* metadata_rows;
  double* affine_rows;     // 4 per output row
  float* affine_float_rows; // 8 per output row (4 floats, 16 zero bytes)
  int32_t* cpu_coordinates; // (width + 1) x 4 per output row
  uint64_t affine_float_capacity, cpu_coordinate_capacity;

  HdSnapshotSlot snapshots[kHdSnapshotSlots];
  HdStoreSlot stores[kHdStoreSlots];

  uint64_t draw_stamp, frames_rendered;
  uint32_t pending_slot;
  uint64_t slot_frame[4];
  bool timers;
  HdGpuStats stats;

  uint32_t last_width, last_height, last_scale;
  bool last_visible, have_last;
};

// Seams for tests: the limits creation reads, and the fragment source a
// prelude gets (3: the coordinate program; a null result or a null seam
// keeps the built-in source).
void snes_hd_set_limits_reader(HdLimits (*reader)());
void snes_hd_set_source_seam(const char* (*source)(int prelude));
const char* snes_hd_picture_source();
const char* snes_hd_coordinate_source();
const char* snes_hd_resolve_source();
// Arms one GL error (a bind of a name never generated) inside the passes of
// the next draw, for the permanent fallback.
void snes_hd_inject_pass_error();
bool hd_take_injected_error();

// An RGBA8 colour texture of w x h without data, nearest, clamped; bound to
// GL_TEXTURE_2D of the active unit.
void hd_colour_texture(GLuint texture, uint32_t w, uint32_t h);

// Sizing, a pure function of the limits: the full target of width x lines at
// R halved until it fits the texture limit and the budget.
bool hd_full_target(uint32_t max_texture, uint32_t width, uint32_t lines, uint32_t scale, uint64_t budget,
                    uint32_t* w, uint32_t* h);
// The size snes_hd_render draws at: the full target or the viewport, then
// halved until the supersampled picture fits. False: the frame is refused.
bool hd_choose_size(uint32_t max_texture, uint32_t width, uint32_t lines, uint32_t scale, uint32_t sampling,
                    bool visible_samples, uint32_t viewport_w, uint32_t viewport_h, uint64_t budget, uint32_t* w,
                    uint32_t* h);

// The source row of output row j in the requested raster (R x lines rows).
uint32_t hd_source_row(uint32_t j, uint32_t scale, uint32_t sampling, uint32_t lines, uint32_t height);

// Coordinates of the double-precision evaluation.
double hd_canonical(double v);
void hd_split_coordinate(double c, double d, int32_t* integer, int32_t* fraction);
// One row of the CPU coordinate plane: (width + 1) entries of 4 values.
void hd_coordinate_row(double u0, double v0, double du, double dv, int32_t x0, uint32_t width, int32_t* out);

// A draw's upload byte count of the per-line planes.
inline uint64_t hd_plane_bytes(uint32_t width, uint32_t lines, uint32_t height) {
  return (uint64_t)lines * width * 16 + (uint64_t)lines * 608 + (uint64_t)height * 32;
}
