/*
 * Read-only queries on a mesh. The two searches turn a name into an index by linear scan,
 * returning the first match, or -1 for a null argument or no match. The bounds query takes such an
 * index and refuses -1 by returning 0, so a failed search can be passed straight on.
 */
#include <math.h>
#include <string.h>

#include "gpu/mesh/mesh.h"

extern "C" int32_t host_mesh_find_display_list(const HostMesh* m, const char* name) {
  if (!m || !name) return -1;
  for (int32_t i = 0; i < m->display_list_count; i++)
    if (strncmp(m->display_lists[i].name, name, HOST_MESH_NAME_SIZE) == 0) return i;
  return -1;
}

extern "C" int32_t host_mesh_find_pose(const HostMesh* m, const char* name) {
  if (!m || !name) return -1;
  for (int32_t i = 0; i < m->pose_count; i++)
    if (strncmp(m->poses[i].name, name, HOST_MESH_NAME_SIZE) == 0) return i;
  return -1;
}

extern "C" int host_mesh_display_list_bounds(const HostMesh* m, int32_t index, float out_min[3], float out_max[3]) {
  if (!m || index < 0 || index >= m->display_list_count) return 0;
  const HostMeshDisplayList* d = &m->display_lists[index];
  // An empty list would leave lo at +infinity and hi at -infinity, so it has no box.
  if (d->triangle_count == 0) return 0;
  float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (uint32_t t = 0; t < d->triangle_count; t++) {
    const HostMeshTriangle* tri = &m->triangles[d->first_triangle + t];
    for (int k = 0; k < 3; k++) {
      const float p[3] = {tri->v[k].x, tri->v[k].y, tri->v[k].z};
      for (int a = 0; a < 3; a++) lo[a] = fminf(lo[a], p[a]), hi[a] = fmaxf(hi[a], p[a]);
    }
  }
  if (out_min) memcpy(out_min, lo, sizeof lo);
  if (out_max) memcpy(out_max, hi, sizeof hi);
  return 1;
}
