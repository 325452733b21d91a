/* The builder's state, shared by its adding operations and the blob writer;
 * not part of the library's interface. */
#ifndef QUILLON_GPU_MESH_BUILDER_RECORDS_H
#define QUILLON_GPU_MESH_BUILDER_RECORDS_H

#include "gpu/mesh/mesh.h"

// A texture points into the growing texel pool by index.
struct BuilderTexture {
  uint16_t width, height;
  uint8_t wrap_s, wrap_t, mask_s, mask_t;
  size_t first_texel;
};

// A pose remembers how many limbs its rotations were given for.
struct BuilderPose {
  HostMeshPose pose; /* rotations unused; the values start at first_value */
  size_t first_value;
  int32_t limb_count;
};

struct HostMeshBuilder {
  BuilderTexture* textures;
  size_t texture_count, texture_capacity;
  HostMeshMaterial* materials;
  size_t material_count, material_capacity;
  HostMeshTriangle* triangles;
  size_t triangle_count, triangle_capacity;
  HostMeshDisplayList* display_lists;
  size_t display_list_count, display_list_capacity;
  HostMeshLimb* limbs;
  size_t limb_count, limb_capacity;
  BuilderPose* poses;
  size_t pose_count, pose_capacity;
  uint32_t* texels;
  size_t texel_count, texel_capacity;
  float* rotations;
  size_t rotation_count, rotation_capacity;
  int32_t current_list; /* receives triangles; -1 = none */
  float model_scale;
  int out_of_memory;
};

#endif
