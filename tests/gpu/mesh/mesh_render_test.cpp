// The software renderer on destinations of at most 32 x 32 with a
// projection that keeps x and y, so that expected pixels follow by hand.
#include <gtest/gtest.h>

#include <string>

#include "gpu/mesh/mesh.h"
#include "gpu/mesh/mesh_render.h"
#include "tests/gpu/mesh/mesh_test_util.h"

using namespace mesh_test;

namespace {

constexpr int kW = 32, kH = 32;

void keep_xy(void*, float* out_x, float* out_y, float x, float y, float) { *out_x = x, *out_y = y; }

// A rectangle [x0, x1] x [y0, y1] at depth z as two triangles.
void add_rect(HostMeshBuilder* b, uint32_t material, float x0, float y0, float x1, float y1, float z,
              uint32_t rgba = 0xFFFFFFFFu, float s0 = 0, float s1 = 0) {
  const HostMeshVertex a[3] = {vertex(x0, y0, z, s0, 0, rgba), vertex(x1, y0, z, s1, 0, rgba),
                               vertex(x1, y1, z, s1, 1, rgba)};
  const HostMeshVertex c[3] = {vertex(x0, y0, z, s0, 0, rgba), vertex(x1, y1, z, s1, 1, rgba),
                               vertex(x0, y1, z, s0, 1, rgba)};
  host_mesh_builder_add_triangle(b, material, a);
  host_mesh_builder_add_triangle(b, material, c);
}

struct Scene {
  Mesh mesh;
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kW * kH, 0);
  HostMeshStats stats{};
  HostMeshView view;

  explicit Scene(const Blob& b) : mesh(host_mesh_parse(b.data(), b.size(), nullptr)) {
    EXPECT_NE(mesh.m, nullptr);
    host_mesh_view_reset(&view);
    view.model = mesh.m;
    view.project = keep_xy;
    view.pixels = pixels.data();
    view.stride = kW * 4;
    view.width = kW, view.height = kH;
    view.stats = &stats;
  }
  uint32_t at(int x, int y) const { return pixels[y * kW + x]; }
  int32_t render() { return host_mesh_render(&view); }
  int changed() const {
    int n = 0;
    for (uint32_t p : pixels) n += p != 0;
    return n;
  }
};

// A model whose one root limb draws "body" built by `fill`.
template <typename Fill>
Blob model(Fill fill) {
  Builder k;
  host_mesh_builder_begin_display_list(k.b, "body");
  fill(k.b);
  host_mesh_builder_add_limb(k.b, -1, 0, 0, 0, 0, 0, 0, 0);
  return build(k.b);
}

Blob rect_model(uint32_t flags, float x0, float y0, float x1, float y1, uint32_t rgba = 0xFF0000FFu) {
  return model([&](HostMeshBuilder* b) {
    host_mesh_builder_add_material(b, flags, -1, nullptr, nullptr);
    add_rect(b, 0, x0, y0, x1, y1, 5, rgba);
  });
}

TEST(HostMeshRender, OpaqueRectangleAndStatistics) {
  Scene s(rect_model(0x2, 4, 4, 12, 12));
  s.pixels[0] = 0x12345678u;
  EXPECT_EQ(s.render(), 64);
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) {
      const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
      ASSERT_EQ(s.at(x, y), inside ? 0xFFFF0000u : (x + y == 0 ? 0x12345678u : 0u)) << x << "," << y;
    }
  EXPECT_EQ(s.stats.limbs_drawn, 1);
  EXPECT_EQ(s.stats.triangles_submitted, 2);
  EXPECT_EQ(s.stats.triangles_rasterised, 2);
  EXPECT_EQ(s.stats.pixels_written, 64);
  EXPECT_EQ(s.stats.min_x, 4); EXPECT_EQ(s.stats.min_y, 4);
  EXPECT_EQ(s.stats.max_x, 11); EXPECT_EQ(s.stats.max_y, 11);
}

TEST(HostMeshRender, Preconditions) {
  Scene s(rect_model(0, 4, 4, 12, 12));
  HostMeshView v = s.view;
  v.project = nullptr;
  EXPECT_EQ(host_mesh_render(&v), 0);
  v = s.view, v.stride = kW * 4 - 1;
  EXPECT_EQ(host_mesh_render(&v), 0);
  v = s.view, v.width = 0;
  EXPECT_EQ(host_mesh_render(&v), 0);
  v = s.view, v.pixels = nullptr;
  EXPECT_EQ(host_mesh_render(&v), 0);
  v = s.view, v.model = nullptr;
  EXPECT_EQ(host_mesh_render(&v), 0);
  EXPECT_EQ(host_mesh_render(nullptr), 0);
  EXPECT_EQ(s.changed(), 0);
  EXPECT_EQ(s.stats.min_x, INT32_MAX);  // cleared all the same
  EXPECT_EQ(s.stats.max_y, INT32_MIN);
}

TEST(HostMeshRender, SupersamplingIsClampedToOneAndFour) {
  // A triangle whose long edge cuts pixels.
  const Blob b = model([](HostMeshBuilder* k) {
    host_mesh_builder_add_material(k, 0, -1, nullptr, nullptr);
    const HostMeshVertex v[3] = {vertex(2, 2, 5), vertex(13, 2, 5), vertex(2, 9, 5)};
    host_mesh_builder_add_triangle(k, 0, v);
  });
  auto draw = [&](int32_t factor) {
    Scene s(b);
    s.view.supersample = factor;
    s.render();
    return s.pixels;
  };
  EXPECT_EQ(draw(0), draw(1));
  EXPECT_EQ(draw(9), draw(4));
  EXPECT_NE(draw(1), draw(4));
  const std::vector<uint32_t> four = draw(4);
  // An edge pixel takes part of the colour.
  bool partial = false;
  for (uint32_t p : four) partial |= p != 0 && p != 0xFFFFFFFFu;
  EXPECT_TRUE(partial);
}

TEST(HostMeshRender, Scissor) {
  Scene s(rect_model(0x2, 4, 4, 12, 12));
  s.view.scissor_width = 0, s.view.scissor_height = 10;  // ignored
  EXPECT_EQ(s.render(), 64);

  Scene o(rect_model(0x2, 4, 4, 12, 12));
  o.view.scissor_x = 40, o.view.scissor_y = 0, o.view.scissor_width = 8, o.view.scissor_height = 8;
  EXPECT_EQ(o.render(), 0);
  EXPECT_EQ(o.changed(), 0);

  Scene n(rect_model(0x2, 4, 4, 12, 12));
  n.view.scissor_x = -5, n.view.scissor_y = 6, n.view.scissor_width = 13, n.view.scissor_height = 100;
  EXPECT_EQ(n.render(), 4 * 6);  // x 4..7, y 6..11
  EXPECT_EQ(n.at(7, 6), 0xFFFF0000u);
  EXPECT_EQ(n.at(8, 6), 0u);
  EXPECT_EQ(n.at(7, 5), 0u);
}

TEST(HostMeshRender, NearClippingMakesTwoTriangles) {
  // C lies behind the near distance 1; the edges to it cross it halfway.
  const Blob b = model([](HostMeshBuilder* k) {
    host_mesh_builder_add_material(k, 0, -1, nullptr, nullptr);
    const HostMeshVertex v[3] = {vertex(4, 4, 5), vertex(20, 4, 5), vertex(4, 20, -3)};
    host_mesh_builder_add_triangle(k, 0, v);
  });
  Scene s(b);
  // The clipped quadrilateral (4,4) (20,4) (12,12) (4,12): rows 4..11 hold
  // x 4 .. 23 - y.
  EXPECT_EQ(s.render(), 100);
  EXPECT_EQ(s.stats.triangles_submitted, 1);
  EXPECT_EQ(s.stats.triangles_rasterised, 2);
  EXPECT_EQ(s.at(4, 11), 0xFFFFFFFFu);
  EXPECT_EQ(s.at(12, 11), 0xFFFFFFFFu);
  EXPECT_EQ(s.at(13, 11), 0u);
  EXPECT_EQ(s.at(4, 12), 0u);
}

TEST(HostMeshRender, FaceCulling) {
  struct Case {
    uint32_t flags, winding;
    bool drawn;
  };
  // (4,4) (12,4) (12,12): a positive area in sample space, facing value 0
  // unless the winding flag turns it.
  const Case cases[] = {{0x200, 0, false}, {0x200, 1, true}, {0x400, 0, true}, {0x400, 1, false}, {0, 0, true}};
  for (const Case& c : cases) {
    const Blob b = model([&](HostMeshBuilder* k) {
      host_mesh_builder_add_material(k, c.flags, -1, nullptr, nullptr);
      const HostMeshVertex v[3] = {vertex(4, 4, 5), vertex(12, 4, 5), vertex(12, 12, 5)};
      host_mesh_builder_add_triangle(k, 0, v);
    });
    Scene s(b);
    s.view.winding = c.winding;
    EXPECT_EQ(s.render() > 0, c.drawn) << c.flags << " " << c.winding;
    EXPECT_EQ(s.stats.triangles_rasterised, c.drawn ? 1 : 0);
  }
}

TEST(HostMeshRender, DepthTestAndEqualDepth) {
  const Blob b = model([](HostMeshBuilder* k) {
    host_mesh_builder_add_material(k, 0x2, -1, nullptr, nullptr);
    add_rect(k, 0, 2, 2, 10, 10, 5, 0xFF0000FFu);   // red at 5
    add_rect(k, 0, 2, 2, 10, 10, 5, 0x00FF00FFu);   // green at the same depth: wins
    add_rect(k, 0, 6, 6, 14, 14, 3, 0x0000FFFFu);   // blue nearer
    add_rect(k, 0, 6, 6, 14, 14, 4, 0xFFFF00FFu);   // yellow farther than blue: hidden
  });
  Scene s(b);
  s.render();
  EXPECT_EQ(s.at(3, 3), 0xFF00FF00u);
  EXPECT_EQ(s.at(7, 7), 0xFF0000FFu);
  EXPECT_EQ(s.at(12, 12), 0xFF0000FFu);
}

TEST(HostMeshRender, TranslucentCoverageOverBlankDestination) {
  for (uint32_t blank_flag : {1u, 0u}) {
    Scene s(rect_model(0x80, 4, 4, 8, 8, 0xFFFFFFFFu));
    s.view.alpha_scale = 0.25f;
    s.view.blank_takes_coverage = blank_flag;
    s.pixels[7 * kW + 5] = 0xFF000000u;  // not blank: blends by coverage either way
    s.render();
    // Alpha byte 64: coverage 64/255 of white over black is 64. (Pixels on
    // the shared diagonal are drawn by both triangles.)
    EXPECT_EQ(s.at(6, 5), blank_flag ? 0u : 0xFF404040u);
    EXPECT_EQ(s.at(5, 7), 0xFF404040u);
  }
  // At full coverage a blank destination takes the colour.
  Scene f(rect_model(0x80, 4, 4, 8, 8, 0xFFFFFFFFu));
  f.view.alpha_scale = 0.5f;
  f.view.blank_takes_coverage = 1;
  f.render();
  EXPECT_EQ(f.at(6, 5), 0xFFFFFFFFu);  // coverage 128/255 >= 0.5
}

TEST(HostMeshRender, AdditiveAndBlendOverCoveredSamples) {
  struct Case {
    uint32_t flags;
    uint32_t over, only;  // where both are drawn, where only the second is
  };
  const Case cases[] = {
      {0x4000 | 0x2, 0xFF640064u, 0xFF000064u},  // (100, 0, 0) + (0, 0, 200) x 128/255
      {0x80 | 0x2, 0xFF320064u, 0xFF000064u},    // (100, 0, 0) moved 128/255 toward (0, 0, 200)
  };
  for (const Case& c : cases) {
    const Blob b = model([&](HostMeshBuilder* k) {
      host_mesh_builder_add_material(k, 0x2, -1, nullptr, nullptr);
      host_mesh_builder_add_material(k, c.flags, -1, nullptr, nullptr);
      add_rect(k, 0, 2, 2, 8, 8, 5, 0x640000FFu);
      add_rect(k, 1, 4, 4, 12, 12, 5, 0x0000C880u);
    });
    Scene s(b);
    s.render();
    EXPECT_EQ(s.at(3, 3), 0xFF640000u) << c.flags;
    // Off the second rectangle's diagonal, which both its triangles draw.
    EXPECT_EQ(s.at(6, 5), c.over) << c.flags;
    EXPECT_EQ(s.at(11, 9), c.only) << c.flags;
  }
}

TEST(HostMeshRender, AlphaTestAtOneHalf) {
  Scene low(rect_model(0x2 | 0x100, 4, 4, 8, 8, 0xFFFFFF7Fu));
  EXPECT_EQ(low.render(), 0);
  Scene high(rect_model(0x2 | 0x100, 4, 4, 8, 8, 0xFFFFFF80u));
  EXPECT_EQ(high.render(), 16);
  // Opaque mode keeps any alpha above 0 and writes it solid.
  Scene opaque(rect_model(0x2, 4, 4, 8, 8, 0xFFFFFF01u));
  EXPECT_EQ(opaque.render(), 16);
  EXPECT_EQ(opaque.at(5, 5), 0xFFFFFFFFu);
  Scene zero(rect_model(0x2, 4, 4, 8, 8, 0xFFFFFF00u));
  EXPECT_EQ(zero.render(), 0);
}

TEST(HostMeshRender, MaterialColours) {
  struct Case {
    uint32_t flags;
    uint32_t want;
  };
  // Vertex colour (200, 100, 0, 255); primary (255, 0, 128, 64); secondary
  // (0, 255, 0, 128).
  const Case cases[] = {
      {0x0, 0xFFFFFFFFu},
      {0x2, 0xFFC86400u},
      {0x2 | 0x8, 0xFFC80000u},
      {0x2 | 0x20, 0xFF006400u},
      {0x2 | 0x8000, 0xFFC89B00u},  // secondary + (primary - secondary) x colour
      {0x2 | 0x8000 | 0x8 | 0x20, 0xFFC89B00u},  // lerp replaces bits 3 and 5
  };
  for (const Case& c : cases) {
    const Blob b = model([&](HostMeshBuilder* k) {
      const uint8_t p[4] = {255, 0, 128, 64}, s[4] = {0, 255, 0, 128};
      host_mesh_builder_add_material(k, c.flags, -1, p, s);
      add_rect(k, 0, 4, 4, 8, 8, 5, 0xC86400FFu);
    });
    Scene s(b);
    s.render();
    EXPECT_EQ(s.at(5, 5), c.want) << std::hex << c.flags;
  }
  // Lit: level = 1 x diffuse 0.5 + ambient 0.25 for a normal facing the
  // light; the light's length does not matter.
  Scene lit(rect_model(0x4 | 0x2, 4, 4, 8, 8));
  lit.view.light[2] = -3;
  lit.view.diffuse = 0.5f, lit.view.ambient = 0.25f;
  lit.render();
  EXPECT_EQ(lit.at(5, 5), 0xFFBFBFBFu);
  // Colour multipliers clamp.
  Scene mul(rect_model(0x2, 4, 4, 8, 8, 0x808080FFu));
  mul.view.color_scale[0] = 4, mul.view.color_scale[1] = 0.5f, mul.view.color_scale[2] = -1;
  mul.render();
  EXPECT_EQ(mul.at(5, 5), 0xFFFF4000u);
}

// A textured rectangle 4 pixels wide with s from s0 to s1.
Blob textured_model(const uint32_t* texels, int width, uint8_t wrap, uint8_t mask, uint32_t flags, float s1) {
  return model([&](HostMeshBuilder* k) {
    host_mesh_builder_add_texture(k, width, 1, wrap, HOST_MESH_WRAP_CLAMP, mask, 0, texels);
    host_mesh_builder_add_material(k, 0x1 | flags, 0, nullptr, nullptr);
    add_rect(k, 0, 0, 0, 8, 1, 1, 0xFFFFFFFFu, 0, s1);
  });
}

TEST(HostMeshRender, TextureWrapAndFilters) {
  const uint32_t four[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  // Mask 1 repeats every 2 texels: s = x + 0.5 over 8 pixels.
  Scene r(textured_model(four, 4, HOST_MESH_WRAP_REPEAT, 1, 0, 8));
  r.render();
  for (int x = 0; x < 8; x++) EXPECT_EQ(r.at(x, 0), four[x % 2]) << x;

  // 0, 255 with s = (x + 0.5) / 2: nearest 0 0 255 255, bilinear (clamped)
  // 0, 64, 191, 255 over the first four pixels.
  const uint32_t two[2] = {0xFF000000u, 0xFFFFFFFFu};
  Scene n(textured_model(two, 2, HOST_MESH_WRAP_CLAMP, 0, 0, 4));
  n.render();
  Scene l(textured_model(two, 2, HOST_MESH_WRAP_CLAMP, 0, 0x800, 4));
  l.render();
  const uint32_t nearest[4] = {0, 0, 255, 255}, bilinear[4] = {0, 64, 191, 255};
  for (int x = 0; x < 4; x++) {
    EXPECT_EQ(n.at(x, 0), 0xFF000000u | nearest[x] * 0x010101u) << x;
    EXPECT_EQ(l.at(x, 0), 0xFF000000u | bilinear[x] * 0x010101u) << x;
  }
}

TEST(HostMeshRender, WrapCoordinates) {
  struct Case {
    int32_t c, n;
    uint8_t mode, mask;
    int32_t want;
  };
  const Case cases[] = {
      {5, 4, HOST_MESH_WRAP_MIRROR, 0, 2}, {-1, 4, HOST_MESH_WRAP_MIRROR, 0, 0}, {3, 4, HOST_MESH_WRAP_MIRROR, 0, 3},
      {4, 4, HOST_MESH_WRAP_MIRROR, 0, 3}, {2, 4, HOST_MESH_WRAP_REPEAT, 1, 0},  {3, 4, HOST_MESH_WRAP_REPEAT, 1, 1},
      {-1, 4, HOST_MESH_WRAP_REPEAT, 0, 3}, {9, 4, HOST_MESH_WRAP_REPEAT, 0, 1}, {-7, 4, HOST_MESH_WRAP_CLAMP, 0, 0},
      {9, 4, HOST_MESH_WRAP_CLAMP, 0, 3},  {6, 4, HOST_MESH_WRAP_REPEAT, 3, 3},  {5, 4, 7, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host_mesh_wrap_coord(c.c, c.n, c.mode, c.mask), c.want) << c.c << " " << c.n << " " << (int)c.mode;
  const uint32_t texels[4] = {10, 11, 12, 13};
  HostMeshTexture t = {4, 1, HOST_MESH_WRAP_MIRROR, HOST_MESH_WRAP_CLAMP, 0, 0, texels};
  EXPECT_EQ(host_mesh_texel(&t, 5, 0), 12u);
}

// One limb that draws nothing and twelve attachments of a 2 x 2 square, each
// 3 pixels to the right of the one before.
TEST(HostMeshRender, Attachments) {
  Builder k;
  host_mesh_builder_add_material(k.b, 0x2, -1, nullptr, nullptr);
  host_mesh_builder_begin_display_list(k.b, "square");
  add_rect(k.b, 0, 0, 0, 2, 2, 5);
  host_mesh_builder_add_limb(k.b, -1, -1, 0, 0, 0, 0, 0, 0);
  Scene s(build(k.b));
  HostMeshAttachment a[12];
  for (int i = 0; i < 12; i++) {
    a[i].display_list = 0;
    host_mesh_matrix_identity(&a[i].matrix);
    a[i].matrix.m[0][3] = 1.0f + 3 * i;
    a[i].matrix.m[1][3] = 1.0f;
    a[i].alpha = 1.0f;
  }
  a[1].display_list = 1;  // the list count: skipped, not counted
  a[2].alpha = 0.0f;      // drawn with alpha 0: opaque mode discards it
  s.view.attachments = a;
  s.view.attachment_count = 12;
  EXPECT_EQ(s.render(), 6 * 4);
  EXPECT_EQ(s.stats.limbs_drawn, 0);
  EXPECT_EQ(s.stats.triangles_submitted, 7 * 2);
  EXPECT_EQ(s.stats.max_x, 1 + 3 * 7 + 1);
  EXPECT_EQ(s.at(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(s.at(4, 1), 0u);
  EXPECT_EQ(s.at(7, 1), 0u);
  EXPECT_EQ(s.at(10, 2), 0xFFFFFFFFu);
  EXPECT_EQ(s.at(25, 1), 0u);  // the ninth
}

TEST(HostMeshRender, HiddenLimbsAndPosesThroughTheView) {
  // Two limbs drawing the same 4 x 4 square; the second is moved 8 along x.
  Builder k;
  host_mesh_builder_add_material(k.b, 0x2, -1, nullptr, nullptr);
  host_mesh_builder_begin_display_list(k.b, "square");
  add_rect(k.b, 0, 0, 0, 4, 4, 5);
  host_mesh_builder_add_limb(k.b, -1, 0, 2, 2, 0, 0, 0, 0);
  host_mesh_builder_add_limb(k.b, 0, 0, 8, 0, 0, 0, 0, 0);
  Scene s(build(k.b));
  s.view.limb_hook = [](void*, int32_t limb, int32_t*, float*, float*) { return (int)(limb != 0); };
  EXPECT_EQ(s.render(), 16);
  EXPECT_EQ(s.stats.limbs_drawn, 1);
  EXPECT_EQ(s.stats.triangles_submitted, 2);
  EXPECT_EQ(s.at(10, 2), 0xFFFFFFFFu);
  EXPECT_EQ(s.at(2, 2), 0u);
}

}  // namespace
