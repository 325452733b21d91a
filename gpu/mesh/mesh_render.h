/* The host mesh software renderer: draws a posed HostMesh (and up to eight
 * attachments) into the view's 32-bit ARGB destination on the CPU, with near
 * clipping, perspective-correct interpolation into a supersampled scratch
 * buffer with depth, and a resolve that blends by coverage. Nothing is kept
 * between calls; calls on different views and destinations share nothing. */
#ifndef QUILLON_GPU_MESH_RENDER_H
#define QUILLON_GPU_MESH_RENDER_H

#include "gpu/mesh/mesh_eval.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Material flags. */
enum {
  HOST_MESH_MAT_TEXTURED = 0x1,
  HOST_MESH_MAT_VERTEX_COLOR = 0x2,  /* multiply by the interpolated vertex colour and alpha */
  HOST_MESH_MAT_LIT = 0x4,           /* the vertex colour comes from the light */
  HOST_MESH_MAT_PRIMARY_RGB = 0x8,
  HOST_MESH_MAT_PRIMARY_ALPHA = 0x10,
  HOST_MESH_MAT_SECONDARY_RGB = 0x20,
  HOST_MESH_MAT_SECONDARY_ALPHA = 0x40,
  HOST_MESH_MAT_BLEND = 0x80,        /* over a covered sample: blend by alpha */
  HOST_MESH_MAT_ALPHA_TEST = 0x100,  /* discard below 0.5 */
  HOST_MESH_MAT_CULL_TO_FACING_1 = 0x200,
  HOST_MESH_MAT_CULL_TO_FACING_0 = 0x400,
  HOST_MESH_MAT_BILINEAR = 0x800,
  HOST_MESH_MAT_NO_DEPTH_WRITE = 0x1000,
  HOST_MESH_MAT_NO_DEPTH_TEST = 0x2000,
  HOST_MESH_MAT_ADDITIVE = 0x4000,   /* over a covered sample: add, saturating */
  HOST_MESH_MAT_LERP_COLORS = 0x8000, /* secondary + (primary - secondary) x colour */
};

enum { HOST_MESH_MAX_ATTACHMENTS = 8 };

/* Destination pixels written; 0 when nothing was drawn or a precondition
 * failed (null view or model, no pixels, no projection hook, a size <= 0,
 * a stride below 4 x width). */
int32_t host_mesh_render(const HostMeshView* view);

/* A texture coordinate wrapped for a side of size n, mode (HOST_MESH_WRAP_*)
 * and mask. */
int32_t host_mesh_wrap_coord(int32_t c, int32_t n, uint8_t mode, uint8_t mask);
/* The texel at (s, t) after wrapping. */
uint32_t host_mesh_texel(const HostMeshTexture* t, int32_t s, int32_t t_coord);

#ifdef __cplusplus
}
#endif

#endif
