// The limb order of repeated passes, without repeating the passes: a limb
// lands in the pass of its parent when the parent has the lower index (the
// parent was placed earlier in that same pass), one pass later otherwise;
// roots land in pass 1. Sorting by (pass, index) gives the passes' order.
// One pass per generation over all limbs would be quadratic: a reversed chain
// of a million limbs would take about 10^12 steps.
#include <stdlib.h>

#include "gpu/mesh/mesh_internal.h"

int host_mesh_limb_order(const int32_t* parents, int32_t count, int32_t* order) {
  if (count <= 0) return 1;
  const size_t n = (size_t)count;
  // pass[i]: 0 not yet known, UINT32_MAX on the walk being resolved.
  uint32_t* pass = (uint32_t*)calloc(n, sizeof(uint32_t));
  int32_t* walk = (int32_t*)malloc(n * sizeof(int32_t));
  uint32_t* bucket = (uint32_t*)calloc(n + 2, sizeof(uint32_t));
  if (!pass || !walk || !bucket) {
    free(pass), free(walk), free(bucket);
    return -1;
  }
  const uint32_t kOnWalk = UINT32_MAX;
  int result = 1;
  for (int32_t start = 0; start < count && result == 1; start++) {
    // Climb to a root or a limb whose pass is known, then settle the walk
    // from the top down.
    size_t depth = 0;
    int32_t i = start;
    while (pass[i] == 0) {
      pass[i] = kOnWalk;
      walk[depth++] = i;
      if (parents[i] < 0) break;
      i = parents[i];
    }
    if (pass[i] == kOnWalk && parents[i] >= 0) {  // climbed back into this walk
      result = 0;
      break;
    }
    while (depth > 0) {
      const int32_t c = walk[--depth];
      const int32_t p = parents[c];
      pass[c] = p < 0 ? 1 : (p < c ? pass[p] : pass[p] + 1);
    }
  }
  if (result == 1) {
    // Counting sort by pass; indices ascend within a pass.
    for (size_t i = 0; i < n; i++) bucket[pass[i]]++;
    uint32_t at = 0;
    for (size_t p = 0; p <= n + 1; p++) {
      const uint32_t c = bucket[p];
      bucket[p] = at;
      at += c;
    }
    for (size_t i = 0; i < n; i++) order[bucket[pass[i]]++] = (int32_t)i;
  }
  free(pass), free(walk), free(bucket);
  return result;
}
