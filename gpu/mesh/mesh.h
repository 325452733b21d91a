/* Host meshes: small models of rigid limbs that host code can draw itself,
 * outside the emulated picture. A model travels as one self-contained
 * little-endian "N64MESHB" blob; host_mesh_parse checks it strictly and
 * decodes it into a HostMesh of aligned arrays. The evaluator, the builder
 * and the software renderer live in mesh_eval.h, mesh_builder.h and
 * mesh_render.h. Nothing here prints. */
#ifndef QUILLON_GPU_MESH_H
#define QUILLON_GPU_MESH_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  HOST_MESH_HEADER_SIZE = 84,
  HOST_MESH_MAX_BLOB = 64 * 1024 * 1024,
  HOST_MESH_MAX_COUNT = 1048576,
  HOST_MESH_MAX_TEXTURE_SIDE = 1024,
  HOST_MESH_NAME_SIZE = 32, /* NUL-padded; at most 31 characters are used */
  /* Record sizes in the blob. */
  HOST_MESH_TEXTURE_RECORD = 12,
  HOST_MESH_MATERIAL_RECORD = 16,
  HOST_MESH_TRIANGLE_RECORD = 88,
  HOST_MESH_VERTEX_RECORD = 28,
  HOST_MESH_DISPLAY_LIST_RECORD = 40,
  HOST_MESH_LIMB_RECORD = 32,
  HOST_MESH_POSE_RECORD = 48,
};

/* Wrap modes of a texture axis. */
enum { HOST_MESH_WRAP_REPEAT = 0, HOST_MESH_WRAP_MIRROR = 1, HOST_MESH_WRAP_CLAMP = 2 };

typedef struct HostMeshTexture {
  uint16_t width, height; /* 1 .. 1024 */
  uint8_t wrap_s, wrap_t; /* HOST_MESH_WRAP_* */
  uint8_t mask_s, mask_t; /* 0: the side is the period, else 2^mask */
  const uint32_t* texels; /* width x height, rows of width; A 24-31, R 16-23, G 8-15, B 0-7 */
} HostMeshTexture;

typedef struct HostMeshMaterial {
  uint32_t flags;       /* HOST_MESH_MAT_* (mesh_render.h); bit 0 = textured */
  int32_t texture;      /* -1 = none */
  uint8_t primary[4];   /* R, G, B, A */
  uint8_t secondary[4]; /* R, G, B, A */
} HostMeshMaterial;

typedef struct HostMeshVertex {
  float x, y, z;
  float s, t;        /* in texels */
  int8_t normal[3];  /* unit length is 127 */
  uint8_t color[4];  /* R, G, B, A */
} HostMeshVertex;

typedef struct HostMeshTriangle {
  uint32_t material;
  HostMeshVertex v[3];
} HostMeshTriangle;

typedef struct HostMeshDisplayList {
  char name[HOST_MESH_NAME_SIZE];
  uint32_t first_triangle;
  uint32_t triangle_count;
} HostMeshDisplayList;

typedef struct HostMeshLimb {
  int32_t parent;       /* -1 = root */
  int32_t display_list; /* -1 = none */
  float translation[3]; /* relative to the parent */
  float rest_rotation[3]; /* degrees */
} HostMeshLimb;

typedef struct HostMeshPose {
  char name[HOST_MESH_NAME_SIZE];
  float translation[3];   /* kept, but the evaluator does not use it */
  uint32_t first_rotation; /* index of the first value in the rotation section */
  const float* rotations;  /* x, y, z degrees per limb in limb-index order */
} HostMeshPose;

typedef struct HostMesh {
  int32_t texture_count, material_count, triangle_count;
  int32_t display_list_count, limb_count, pose_count;
  HostMeshTexture* textures;
  HostMeshMaterial* materials;
  HostMeshTriangle* triangles;
  HostMeshDisplayList* display_lists;
  HostMeshLimb* limbs;
  HostMeshPose* poses;
  int32_t* limb_order; /* limb indices, every limb after its parent */
  float model_scale;
  float bounds_min[3], bounds_max[3]; /* of the rest pose; all 0 when nothing is visible */
  /* Owned storage. */
  uint8_t* blob;
  size_t blob_size;
  uint32_t* texels;
  size_t texel_count;
  float* rotation_values;
  size_t rotation_value_count; /* whole triples only */
} HostMesh;

/* Parses a copy of the blob. On failure returns null with nothing left
 * allocated and, when error is given, *error pointing at a constant message;
 * on success *error is set to null. */
HostMesh* host_mesh_parse(const void* blob, size_t size, const char** error);
void host_mesh_free(HostMesh* mesh);

/* Index of the first list or pose whose name equals the query over 32
 * bytes (so a query of 32 or more characters never matches), else -1. */
int32_t host_mesh_find_display_list(const HostMesh* mesh, const char* name);
int32_t host_mesh_find_pose(const HostMesh* mesh, const char* name);

/* 1 and the model-space box of the list's vertices; 0 with the outputs
 * untouched for a null model, an index out of range or an empty list. */
int host_mesh_display_list_bounds(const HostMesh* mesh, int32_t display_list, float out_min[3], float out_max[3]);

#ifdef __cplusplus
}
#endif

#endif
