/* The host mesh builder: collects textures, materials, display lists of
 * triangles, limbs and poses in memory and writes them as an "N64MESHB"
 * blob that host_mesh_parse accepts. Adding operations return the new
 * record's index, or -1 on refusal (add_triangle: 1 or 0) and leave the
 * builder unchanged; running out of memory also marks the builder so that
 * every later build fails. Identical textures and materials are stored once.
 * Triangles go to the display list begun last. Nothing here prints. */
#ifndef QUILLON_GPU_MESH_BUILDER_H
#define QUILLON_GPU_MESH_BUILDER_H

#include "gpu/mesh/mesh.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HostMeshBuilder HostMeshBuilder;

HostMeshBuilder* host_mesh_builder_new(void);
void host_mesh_builder_free(HostMeshBuilder* b);

/* Width and height 1 .. 1024 and texels (width x height, ARGB) given. */
int32_t host_mesh_builder_add_texture(HostMeshBuilder* b, int32_t width, int32_t height, uint8_t wrap_s,
                                      uint8_t wrap_t, uint8_t mask_s, uint8_t mask_t, const uint32_t* texels);
/* Without flag bit 0 the texture is stored as -1; with it the texture must
 * exist. A missing colour is four 255 bytes. */
int32_t host_mesh_builder_add_material(HostMeshBuilder* b, uint32_t flags, int32_t texture, const uint8_t* primary,
                                       const uint8_t* secondary);
/* A non-empty name, cut to 31 characters, unlike every list's name. */
int32_t host_mesh_builder_begin_display_list(HostMeshBuilder* b, const char* name);
int host_mesh_builder_add_triangle(HostMeshBuilder* b, uint32_t material, const HostMeshVertex v[3]);
/* The display list is -1 .. count - 1; the parent is checked by the build. */
int32_t host_mesh_builder_add_limb(HostMeshBuilder* b, int32_t parent, int32_t display_list, float tx, float ty,
                                   float tz, float rx, float ry, float rz);
/* rotations: x, y, z degrees per limb; a unique name cut to 31 characters. */
int32_t host_mesh_builder_add_pose(HostMeshBuilder* b, const char* name, const float* rotations, int32_t limb_count,
                                   float tx, float ty, float tz);
/* Taken only when above 0. */
void host_mesh_builder_set_model_scale(HostMeshBuilder* b, float scale);

int32_t host_mesh_builder_texture_count(const HostMeshBuilder* b);
int32_t host_mesh_builder_material_count(const HostMeshBuilder* b);
int32_t host_mesh_builder_triangle_count(const HostMeshBuilder* b);
int32_t host_mesh_builder_display_list_count(const HostMeshBuilder* b);
int32_t host_mesh_builder_limb_count(const HostMeshBuilder* b);

/* 1 and a new malloc'd blob (the caller frees it); 0 otherwise, with
 * *error set to a constant message when error is given. The builder is left
 * as it was. */
int host_mesh_build(const HostMeshBuilder* b, uint8_t** out_blob, size_t* out_size, const char** error);

#ifdef __cplusplus
}
#endif

#endif
