/* The host mesh evaluator: a HostMesh and a HostMeshView (pose, root
 * transform, optional per-limb hook) give one world matrix per limb. The
 * view also carries what the software renderer (mesh_render.h) reads. */
#ifndef QUILLON_GPU_MESH_EVAL_H
#define QUILLON_GPU_MESH_EVAL_H

#include "gpu/mesh/mesh.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Degrees to radians, as the blob's rotations have always been converted. */
#define HOST_MESH_DEG_TO_RAD 0.017453292f

/* 3 x 4, row-major (rows x, y, z; column 3 is the translation): a 4 x 4
 * affine matrix whose last row is 0, 0, 0, 1. A point p maps to M x (p, 1). */
typedef struct HostMeshMatrix {
  float m[3][4];
} HostMeshMatrix;

typedef struct HostMeshLimbMatrix {
  HostMeshMatrix world;
  int32_t display_list;
  int32_t visible;
} HostMeshLimbMatrix;

/* Maps a world point to destination pixel coordinates. */
typedef void (*HostMeshProjectFn)(void* user, float* out_x, float* out_y, float x, float y, float z);
/* Non-zero when the limb shall be drawn; may change the limb's display list,
 * translation and rotation (degrees) for this evaluation. */
typedef int (*HostMeshLimbHook)(void* user, int32_t limb, int32_t* display_list, float translation[3],
                                float rotation[3]);

typedef struct HostMeshAttachment {
  int32_t display_list;
  HostMeshMatrix matrix;
  float alpha;
} HostMeshAttachment;

/* Cleared by every render call. */
typedef struct HostMeshStats {
  int32_t limbs_drawn;
  int32_t triangles_submitted;
  int32_t triangles_rasterised;
  int32_t pixels_written;
  int32_t min_x, min_y, max_x, max_y; /* of the written pixels */
} HostMeshStats;

typedef struct HostMeshView {
  const HostMesh* model;
  int32_t pose; /* outside 0 .. pose count - 1: the rest pose */
  HostMeshMatrix root;
  HostMeshProjectFn project;
  void* project_user;
  float near_distance;
  HostMeshLimbHook limb_hook;
  void* limb_user;
  uint32_t* pixels; /* destination, A 24-31, R 16-23, G 8-15, B 0-7 */
  int32_t stride;   /* bytes */
  int32_t width, height;
  int32_t scissor_x, scissor_y, scissor_width, scissor_height; /* used when both sizes >= 1 */
  int32_t supersample; /* samples per axis, clamped to 1 .. 4 */
  uint32_t winding;    /* inverts which face the culling flags keep */
  float light[3];
  float ambient, diffuse;
  float color_scale[3]; /* red, green, blue multipliers */
  float alpha_scale;
  uint32_t blank_takes_coverage; /* all-zero destination pixels take the picture by its coverage */
  const HostMeshAttachment* attachments;
  int32_t attachment_count; /* only the first 8 are drawn */
  HostMeshStats* stats;     /* optional */
} HostMeshView;

/* Defaults: no model, pose -1, identity root, near 1, supersampling 1,
 * light (0, 0, -1), ambient 1, diffuse 0, multipliers 1, everything else 0. */
void host_mesh_view_reset(HostMeshView* view);
/* One entry per limb, in limb-index order. 1, or 0 for null arguments. */
int host_mesh_evaluate(const HostMeshView* view, HostMeshLimbMatrix* out);
/* The translation column of the limb's world matrix after a full
 * evaluation; 0 for a null view or model, an index out of range or no
 * memory. */
int host_mesh_limb_position(const HostMeshView* view, int32_t limb, float* x, float* y, float* z);

void host_mesh_matrix_identity(HostMeshMatrix* out);
void host_mesh_transform_point(const HostMeshMatrix* m, float x, float y, float z, float out[3]);
/* out = a x b; out may be a or b. */
void host_mesh_matrix_multiply(HostMeshMatrix* out, const HostMeshMatrix* a, const HostMeshMatrix* b);
/* m = m x rotation about axis 0 (x), 1 (y) or 2 (z) by degrees. */
void host_mesh_rotate(HostMeshMatrix* m, int axis, float degrees);
/* out xyz = factor x in xyz; out w = w[i], or 0 without w. */
void host_mesh_scale_triangle(float out[3][4], const float in[3][3], const float* w, float factor);

#ifdef __cplusplus
}
#endif

#endif
