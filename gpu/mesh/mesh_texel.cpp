// Texel fetches with the texture's wrap modes and masks.
#include <math.h>

#include "gpu/mesh/mesh_render_internal.h"

// Turns texture coordinates into colours. A coordinate, counted in texels, is floored and bounded,
// wrapped per axis by that axis's mode and mask, used as an index into the row-major texels, and
// the packed texel becomes four floats in 0..1. Bilinear sampling takes this path for four
// neighbours and mixes the results.
static int64_t non_negative_mod(int64_t c, int64_t p) {
  const int64_t r = c % p;
  return r < 0 ? r + p : r;
}

extern "C" int32_t host_mesh_wrap_coord(int32_t c, int32_t n, uint8_t mode, uint8_t mask) {
  if (n < 1) return 0;
  // The repeat period is 2^mask texels, or the side itself when mask is 0; 64 bits leave room for
  // the doubled mirror period.
  const int64_t p = mask ? (int64_t)1 << (mask > 30 ? 30 : mask) : n;
  int64_t r;
  if (mode == HOST_MESH_WRAP_CLAMP) {
    r = c < 0 ? 0 : c;
  } else if (mode == HOST_MESH_WRAP_MIRROR) {
    r = non_negative_mod(c, 2 * p);
    // With p = 4, c = 5 folds to 2 and c = -1 (r = 7) folds to 0, so the edge texel appears twice
    // in a row.
    if (r >= p) r = 2 * p - 1 - r;
  } else {
    r = non_negative_mod(c, p);
  }
  // Clamp mode gets its upper bound here, and a period longer than the side sticks to the last
  // texel.
  return (int32_t)(r >= n ? n - 1 : r);
}

extern "C" uint32_t host_mesh_texel(const HostMeshTexture* t, int32_t s, int32_t tc) {
  const int32_t x = host_mesh_wrap_coord(s, t->width, t->wrap_s, t->mask_s);
  const int32_t y = host_mesh_wrap_coord(tc, t->height, t->wrap_t, t->mask_t);
  return t->texels[(size_t)y * t->width + (size_t)x];
}

// Texture coordinates are bounded by the parser, but interpolation can
// reach far; keep them inside int32 before wrapping.
static int32_t floor_coord(float v) {
  const float f = floorf(v);
  // The negated test also catches NaN, whose cast to int is undefined. The bound leaves room for
  // the s0 + 1 of bilinear sampling.
  if (!(f > -1073741824.0f)) return -1073741824;
  if (f > 1073741824.0f) return 1073741824;
  return (int32_t)f;
}

static void unpack(uint32_t texel, float out[4]) {
  out[0] = ((texel >> 16) & 0xFF) / 255.0f;
  out[1] = ((texel >> 8) & 0xFF) / 255.0f;
  out[2] = (texel & 0xFF) / 255.0f;
  out[3] = (texel >> 24) / 255.0f;
}

void host_mesh_sample_texture(const HostMeshTexture* t, float s, float tc, int bilinear, float out[4]) {
  if (!bilinear) {
    unpack(host_mesh_texel(t, floor_coord(s), floor_coord(tc)), out);
    return;
  }
  // Texel centres lie at halves: s = 2.25 gives fs = 1.75, so texels 1 and 2 mix with weight 0.75
  // on texel 2.
  const float fs = s - 0.5f, ft = tc - 0.5f;
  const int32_t s0 = floor_coord(fs), t0 = floor_coord(ft);
  const float ws = fs - floorf(fs), wt = ft - floorf(ft);
  float c00[4], c10[4], c01[4], c11[4];
  unpack(host_mesh_texel(t, s0, t0), c00);
  unpack(host_mesh_texel(t, s0 + 1, t0), c10);
  unpack(host_mesh_texel(t, s0, t0 + 1), c01);
  unpack(host_mesh_texel(t, s0 + 1, t0 + 1), c11);
  for (int k = 0; k < 4; k++) {
    const float top = c00[k] + (c10[k] - c00[k]) * ws;
    const float bottom = c01[k] + (c11[k] - c01[k]) * ws;
    out[k] = top + (bottom - top) * wt;
  }
}
