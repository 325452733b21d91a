// Which poses hold a non-finite rotation, without reading the values of
// every pose: all windows have the same length, so with the poses taken by
// ascending first value one forward scan finds, for each, the first
// non-finite value at or after its start.
#include <math.h>
#include <stdlib.h>

#include <algorithm>

#include "gpu/mesh/mesh.h"
#include "gpu/mesh/mesh_internal.h"

int host_mesh_mark_non_finite_poses(const HostMeshPose* poses, int32_t pose_count, const float* values,
                                    size_t value_count, uint64_t window, uint8_t* verdict) {
  if (pose_count <= 0) return 1;
  int32_t* by_first = (int32_t*)malloc((size_t)pose_count * sizeof(int32_t));
  if (!by_first) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < pose_count; i++)
    if (verdict[i] == kPoseValid) by_first[n++] = i;
  std::sort(by_first, by_first + n,
            [&](int32_t a, int32_t b) { return poses[a].first_rotation < poses[b].first_rotation; });
  // next_bad: the first non-finite index at or after the last scan's start
  // (value_count when there is none); every index before it from that start
  // is finite.
  size_t next_bad = 0;
  bool known = false;
  for (int32_t k = 0; k < n; k++) {
    const int32_t i = by_first[k];
    const size_t first = poses[i].first_rotation;
    if (!known || next_bad < first) {
      size_t j = first;
      while (j < value_count && isfinite(values[j])) j++;
      next_bad = j;
      known = true;
    }
    if (next_bad < first + window) verdict[i] = kPoseNonFinite;
  }
  free(by_first);
  return 1;
}
