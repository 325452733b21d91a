// The night city: 90 tower blocks on a 12 x 10 grid seen almost from above,
// four pairs of tumbling glass cubes, seven drifting lights and a vignette.
// Everything follows from constants, hashes and the clock.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "launcher/ui/backdrop.h"

namespace {

// Each step can be undone (a shift with exclusive or, or a product with an odd number), so
// different inputs give different results. Zero stays zero.
uint32_t lowbias32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// Keeps 16 bits of the hash, giving a value from 0 to 1 with both ends possible.
float rnd(uint32_t v) { return (float)(lowbias32(v) & 0xFFFFu) / 65535.0f; }

float shuffle_key(uint32_t s) {
  uint32_t h = s ^ (s >> 15);
  h *= 0x846CA68Bu;
  return (float)((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

// A tower standing on y = 0: its centre on the ground, its extents, and the seed from which its
// height, shade and roof specks follow.
struct Block {
  float cx, cz, w, d, h;
  uint32_t seed;
  int cell;
};

constexpr int kBlocks = 90, kCells = 120, kMaxFaces = 320;
// Written once under the flag below and only read afterwards; take it through layout(), which
// makes sure it is filled.
Block g_blocks[kBlocks];
std::once_flag g_layout_once;

// Gives all 120 cells a hashed key, sorts by it and builds on the first 90, so no cell is used
// twice and 30 stay empty. Nothing here depends on the clock.
void build_layout() {
  struct Pair {
    int index;
    float key;
  } pairs[kCells];
  uint32_t s = 0x767F4D91u;
  for (int i = 0; i < kCells; ++i, s += 0x7D7B7073u) pairs[i] = {i, shuffle_key(s)};
  // Keys have only 16 bits and may be equal; the index then decides, so the layout does not depend
  // on how std::sort treats ties.
  std::sort(pairs, pairs + kCells,
            [](const Pair& a, const Pair& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; });
  for (int b = 0; b < kBlocks; ++b) {
    const int c = pairs[b].index;
    Block& k = g_blocks[b];
    k.cell = c;
    // The grid is centred on the origin: cell 0 lies at (-12.375, -7.74) and cell 119, column 11
    // of row 9, at (12.375, 7.74). The spacing exceeds the block's width and depth, leaving
    // streets of 0.67 and 0.36.
    k.cx = ((float)(c % 12) - 5.5f) * 2.25f;
    k.cz = ((float)(c / 12) - 4.5f) * 1.72f;
    k.w = 1.58f;
    k.d = 1.36f;
    k.seed = 47u * (uint32_t)c + 809u;
    // Heights run from 3.3 to 11.9.
    k.h = 3.3f + 8.6f * rnd(k.seed);
  }
}

const Block* layout() {
  std::call_once(g_layout_once, build_layout);
  return g_blocks;
}

struct V3 {
  float x, y, z;
};

// A quad in world space, with its mean depth for sorting. A wall has its two foot corners in p[0]
// and p[1] and its two top corners in p[2] and p[3]; fade_wall relies on that order.
struct Face {
  V3 p[4];
  ImU32 colour;
  float depth;
  int block;  // -1: not a roof
  bool wall;
};

struct Camera {
  float E, D, sp, cp, sphi, cphi, f, cx, cy;
  V3 eye;
};

// Sinks smoothly from 31 to 30 over the first six seconds and then stays; at 3 seconds it is 30.5.
// A negative time counts as 0.
float camera_height(float t) {
  const float e = std::clamp(t / 6.0f, 0.0f, 1.0f);
  return 31.0f - e * e * (3.0f - 2.0f * e);
}

// Looks at the point (0, 2.6, 0) from E above it and 1.65 to the side, so D is the distance to
// that point. The angle phi sways between -0.01 and 0.06 radians. The focal length follows the
// height alone, so a wider area shows more of the city at the same scale.
Camera camera(float t, ImVec2 pos, ImVec2 size) {
  Camera c{};
  c.E = camera_height(t);
  c.D = std::sqrt(c.E * c.E + 1.65f * 1.65f);
  c.sp = 1.65f / c.D;
  c.cp = c.E / c.D;
  const float phi = 0.025f + 0.035f * std::sin(0.045f * t);
  c.sphi = std::sin(phi);
  c.cphi = std::cos(phi);
  c.eye = {1.65f * c.sphi, 2.6f + c.E, 1.65f * c.cphi};
  c.f = 0.92f * size.y;
  c.cx = pos.x + size.x / 2.0f;
  c.cy = pos.y + size.y / 2.0f;
  return c;
}

// Distance from the eye along the view direction: 0 at the eye, D at the target.
float depth_of(const Camera& c, V3 p) {
  const float a = c.sphi * p.x + c.cphi * p.z, b = p.y - 2.6f;
  return c.D - a * c.sp - b * c.cp;
}

ImVec2 project(const Camera& c, V3 p) {
  const float a = c.sphi * p.x + c.cphi * p.z, b = p.y - 2.6f;
  // The floor of 2 keeps the divisor positive, so a point close to or behind the eye neither
  // divides by zero nor flips over.
  const float k = c.f / std::max(c.D - a * c.sp - b * c.cp, 2.0f);
  return ImVec2(c.cx + (p.x * c.cphi - p.z * c.sphi) * k, c.cy - (b * c.sp - a * c.cp) * k);
}

// Cuts fractions off and does not clamp. IM_COL32 only shifts and combines the channels, so
// callers must keep each within 0 to 255.
ImU32 rgb(float r, float g, float b, int a = 255) { return IM_COL32((int)r, (int)g, (int)b, a); }

struct FaceList {
  Face faces[kMaxFaces];
  int count = 0;
  void add(const Camera& c, V3 a, V3 b, V3 cc, V3 d, ImU32 colour, int block, bool wall) {
    // The city needs at most 90 * 3 block faces and 4 * 2 * 6 cube faces, 318 in all. Raise
    // kMaxFaces before adding more, as any face past the limit is dropped without notice.
    if (count >= kMaxFaces) return;
    Face& f = faces[count++];
    f.p[0] = a;
    f.p[1] = b;
    f.p[2] = cc;
    f.p[3] = d;
    f.colour = colour;
    f.depth = (depth_of(c, a) + depth_of(c, b) + depth_of(c, cc) + depth_of(c, d)) / 4.0f;
    f.block = block;
    f.wall = wall;
  }
};

// Adds the roof of each block and only those walls that face the eye, so at most one of each
// opposite pair.
void add_blocks(const Camera& c, FaceList& faces) {
  const Block* blocks = layout();
  const float ex = c.eye.x, ez = c.eye.z;
  for (int i = 0; i < kBlocks; ++i) {
    const Block& k = blocks[i];
    const float x0 = k.cx - k.w / 2, x1 = k.cx + k.w / 2, z0 = k.cz - k.d / 2, z1 = k.cz + k.d / 2, H = k.h;
    const float dist = std::hypot(k.cx, k.cz);
    // A random shade from 0.66 to 1.05, dimmed with distance from the centre: full up to 7, then
    // falling to 62% at 16. At 10 the factor is about 0.87.
    const float s = (0.66f + 0.39f * rnd(k.seed + 5)) * (1.0f - 0.38f * std::clamp((dist - 7.0f) / 9.0f, 0.0f, 1.0f));
    const float near = std::max(0.0f, 1.0f - dist / 14.0f);
    const ImU32 dark = rgb(48 * s, 53 * s, 65 * s + 14 * near), light = rgb(69 * s, 74 * s, 87 * s + 15 * near);
    const ImU32 roof = rgb(174 * s, 180 * s, 195 * s);
    if (ex > x1) faces.add(c, {x1, 0, z0}, {x1, 0, z1}, {x1, H, z1}, {x1, H, z0}, dark, -1, true);
    else if (x0 > ex) faces.add(c, {x0, 0, z1}, {x0, 0, z0}, {x0, H, z0}, {x0, H, z1}, light, -1, true);
    if (ez > z1) faces.add(c, {x1, 0, z1}, {x0, 0, z1}, {x0, H, z1}, {x1, H, z1}, light, -1, true);
    else if (z0 > ez) faces.add(c, {x0, 0, z0}, {x1, 0, z0}, {x1, H, z0}, {x0, H, z0}, dark, -1, true);
    faces.add(c, {x0, H, z0}, {x1, H, z0}, {x1, H, z1}, {x0, H, z1}, roof, i, false);
  }
}

// Turns about the x axis by a1, then y by a2, then z by a3. Lengths are kept, so a turned normal
// still has length 1.
V3 turn(V3 v, float a1, float a2, float a3) {
  const float u = v.y * std::sin(a1) + v.z * std::cos(a1), w = v.y * std::cos(a1) - v.z * std::sin(a1);
  const float q = v.x * std::cos(a2) + u * std::sin(a2), Z = u * std::cos(a2) - v.x * std::sin(a2);
  return {q * std::cos(a3) - w * std::sin(a3), q * std::sin(a3) + w * std::cos(a3), Z};
}

void add_cubes(const Camera& c, float t, FaceList& faces) {
  static const V3 centres[4] = {{-8.5f, 11.0f, -4.7f}, {7.6f, 11.3f, -4.0f}, {-7.8f, 11.4f, 6.3f}, {-1.0f, 12.1f, -0.3f}};
  // Bits 0, 1 and 2 of a corner number choose the positive side in x, y and z: corner 5 is (+, -,
  // +). The quads and normals are in the same face order and must be changed together.
  static const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  static const V3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int j = 0; j < 4; ++j) {
    V3 centre = centres[j];
    centre.y += 0.25f * std::sin(1.6f * (float)j + 0.5f * t);
    const float p = 1.4f * (float)j;
    // Each pair is a cube inside a larger one about the same centre; they turn at different
    // speeds, and about the first axis in opposite directions.
    for (int layer = 0; layer < 2; ++layer) {
      const bool outer = layer == 0;
      const float half = outer ? 1.37f : 0.86f;
      const float a1 = p + t * (outer ? 0.2f : -0.17f), a2 = p + t * (outer ? 0.29f : 0.21f), a3 = 0.11f * t + 0.3f * p;
      V3 corner[8];
      for (int n = 0; n < 8; ++n) {
        const V3 r = turn({n & 1 ? half : -half, n & 2 ? half : -half, n & 4 ? half : -half}, a1, a2, a3);
        corner[n] = {r.x + centre.x, r.y + centre.y, r.z + centre.z};
      }
      const V3 to_eye{c.eye.x - centre.x, c.eye.y - centre.y, c.eye.z - centre.z};
      for (int fi = 0; fi < 6; ++fi) {
        const V3 n = turn(normals[fi], a1, a2, a3);
        // Faces turned away are kept, only fainter, since they show through the glass.
        const bool front = n.x * to_eye.x + n.y * to_eye.y + n.z * to_eye.z > 0;
        const int alpha = outer ? (front ? 63 : 31) : (front ? 104 : 56);
        const float L = std::max(0.0f, 0.93f * n.y - 0.31f * n.x + 0.17f * n.z);
        const ImU32 col = rgb(std::min(255.0f, 61 + 62 * L), std::min(255.0f, 71 + 62 * L),
                              std::min(255.0f, 97 + 71 * L), alpha);
        const int* q = quads[fi];
        faces.add(c, corner[q[0]], corner[q[1]], corner[q[2]], corner[q[3]], col, -1, false);
      }
    }
  }
}

// A quad with one winding whatever the projection; the first vertex index
// of what it added.
int quad(ImDrawList* dl, ImVec2 s[4], ImU32 col) {
  const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[1].y - s[0].y) * (s[2].x - s[0].x);
  ImVec2 q[4] = {s[0], s[1], s[2], s[3]};
  if (area >= 0) std::swap(q[1], q[3]);
  // Noted before drawing, so that the caller can recolour exactly the vertices this quad adds,
  // however many ImGui makes of it.
  const int first = dl->VtxBuffer.Size;
  dl->AddQuadFilled(q[0], q[1], q[2], q[3], col);
  return first;
}

void flat_quad(ImDrawList* dl, const Camera& c, float x0, float z0, float x1, float z1, float H, ImU32 col) {
  ImVec2 s[4] = {project(c, {x0, H, z0}), project(c, {x1, H, z0}), project(c, {x1, H, z1}), project(c, {x0, H, z1})};
  quad(dl, s, col);
}

// Walls darken to the ground colour towards their foot.
void fade_wall(ImDrawList* dl, int first, const ImVec2 s[4]) {
  // Measures each vertex along the line from the middle of the foot to the middle of the top. This
  // needs the corners in the Face order, which still holds because quad reorders only its own
  // copy.
  const ImVec2 foot((s[0].x + s[1].x) / 2, (s[0].y + s[1].y) / 2), top((s[2].x + s[3].x) / 2, (s[2].y + s[3].y) / 2);
  const ImVec2 axis(top.x - foot.x, top.y - foot.y);
  const float len2 = axis.x * axis.x + axis.y * axis.y;
  for (int i = first; i < dl->VtxBuffer.Size; ++i) {
    ImDrawVert& v = dl->VtxBuffer[i];
    // A wall seen with almost no height on screen has no usable axis, and keeps its colour.
    float t = 1.0f;
    if (len2 > 0.001f) t = std::clamp(((v.pos.x - foot.x) * axis.x + (v.pos.y - foot.y) * axis.y) / len2, 0.0f, 1.0f);
    const float g = t * t * (3 - 2 * t);
    auto mix = [g](int ground, int ch) { return (int)std::clamp((float)ground + ((float)ch - (float)ground) * g, 0.0f, 255.0f); };
    const int r = (int)((v.col >> IM_COL32_R_SHIFT) & 0xFF), gr = (int)((v.col >> IM_COL32_G_SHIFT) & 0xFF),
              b = (int)((v.col >> IM_COL32_B_SHIFT) & 0xFF), a = (int)((v.col >> IM_COL32_A_SHIFT) & 0xFF);
    // The ground values match the fill in qvx_draw_city_backdrop. Half way up, a channel of 70
    // becomes 46. Alpha is kept, so softened edges stay soft.
    v.col = IM_COL32(mix(22, r), mix(22, gr), mix(24, b), a);
  }
}

void roof_details(ImDrawList* dl, const Camera& c, const Block& k, int self) {
  const float x0 = k.cx - k.w / 2, z0 = k.cz - k.d / 2, x1 = k.cx + k.w / 2, z1 = k.cz + k.d / 2, H = k.h;
  for (uint32_t l = 0; l < 24; ++l) {
    const uint32_t I = k.seed + 173u * l;
    // A speck starts between 4% and 92% of the way across and is at most 5% wide, so it ends by
    // 97% and never hangs over the roof's edge.
    const float x = x0 + (0.04f + 0.88f * rnd(I + 1)) * k.w, z = z0 + (0.04f + 0.88f * rnd(I + 2)) * k.d;
    const float ex = (0.018f + 0.032f * rnd(I + 3)) * k.w, ez = (0.018f + 0.032f * rnd(I + 4)) * k.d;
    flat_quad(dl, c, x, z, x + ex, z + ez, H, l % 2 == 0 ? IM_COL32(235, 237, 244, 18) : IM_COL32(9, 12, 20, 22));
  }
  const Block* blocks = layout();
  int shadows = 0;
  for (int i = 0; i < kBlocks && shadows < 4; ++i) {
    const Block& q = blocks[i];
    if (i == self || q.seed == k.seed || q.h <= H) continue;
    // Only taller blocks cast a shadow here. Their outline moves by 0.31 in x and -0.17 in z per
    // unit of extra height, then is cut to this roof: 4 units taller moves it by 1.24 and -0.68.
    // The first four hits in layout order are drawn.
    const float dh = q.h - H;
    const float sx0 = std::max(x0, q.cx - q.w / 2 + 0.31f * dh), sx1 = std::min(x1, q.cx + q.w / 2 + 0.31f * dh);
    const float sz0 = std::max(z0, q.cz - q.d / 2 - 0.17f * dh), sz1 = std::min(z1, q.cz + q.d / 2 - 0.17f * dh);
    if (sx0 >= sx1 || sz0 >= sz1) continue;
    flat_quad(dl, c, sx0, sz0, sx1, sz1, H, IM_COL32(8, 12, 25, 92));
    ++shadows;
  }
}

}  // namespace

float city_camera_height(float t) { return camera_height(std::isfinite(t) ? t : 0.0f); }

void city_block_cells(int out[90]) {
  const Block* b = layout();
  for (int i = 0; i < kBlocks; ++i) out[i] = b[i].cell;
}

int city_face_count(float t) {
  if (!std::isfinite(t)) t = 0.0f;
  const Camera c = camera(t, ImVec2(0, 0), ImVec2(1280, 720));
  static FaceList faces;
  // The list is static and keeps its count from the last call, so it is emptied first. The screen
  // size passed above has no effect on the number of faces.
  faces.count = 0;
  add_blocks(c, faces);
  add_cubes(c, t, faces);
  return faces.count;
}

void qvx_draw_city_backdrop(ImDrawList* dl, ImVec2 pos, ImVec2 size, float t) {
  // Written as a negated comparison so that a size that is not a number is refused too. Returning
  // here, before the clip rectangle is pushed, keeps push and pop paired.
  if (!dl || !(size.x > 0) || !(size.y > 0)) return;
  if (!std::isfinite(t)) t = 0.0f;
  const Camera c = camera(t, pos, size);
  const float x = pos.x, y = pos.y, w = size.x, h = size.y;
  dl->PushClipRect(pos, ImVec2(x + w, y + h), true);
  dl->AddRectFilled(pos, ImVec2(x + w, y + h), IM_COL32(22, 22, 24, 255));
  const ImVec2 g = project(c, {0, 4.0f, 0});
  // Eight faint discs, from 0.376 down to 0.152 of the height in radius, overlap so that the glow
  // grows stronger towards its middle.
  for (int n = 8; n >= 1; --n) dl->AddCircleFilled(g, (0.12f + 0.032f * (float)n) * h, IM_COL32(29, 45, 102, 5), 32);

  FaceList faces;
  add_blocks(c, faces);
  add_cubes(c, t, faces);
  // The draw list has no depth test, so the farthest faces go first and nearer ones cover them.
  // Roof details follow straight after their roof for the same reason: a nearer tower must still
  // hide them.
  std::sort(faces.faces, faces.faces + faces.count, [](const Face& a, const Face& b) { return a.depth > b.depth; });
  const Block* blocks = layout();
  for (int i = 0; i < faces.count; ++i) {
    const Face& f = faces.faces[i];
    ImVec2 s[4];
    for (int k = 0; k < 4; ++k) s[k] = project(c, f.p[k]);
    const int first = quad(dl, s, f.colour);
    if (f.wall) fade_wall(dl, first, s);
    else if (f.block >= 0) roof_details(dl, c, blocks[f.block], f.block);
  }

  for (int k = 0; k < 7; ++k) {
    // The start angles are 0.897 apart, about a seventh of a full turn, which spreads the lights
    // round the circle; outer ones also move faster. They come after the faces, so no tower hides
    // them.
    const float q = (0.033f * (float)k + 0.4f) * t + 0.897f * (float)k, r = 4.0f + 0.38f * (float)k;
    const ImVec2 p = project(c, {r * std::cos(q), 10.3f + 1.5f * std::sin(1.3f * q), r * std::sin(q)});
    const bool warm = k == 1 || k == 5;
    dl->AddCircleFilled(p, 7.0f, warm ? IM_COL32(188, 80, 66, 10) : IM_COL32(123, 157, 230, 12), 12);
    dl->AddCircleFilled(p, 3.2f, warm ? IM_COL32(220, 108, 87, 35) : IM_COL32(161, 190, 244, 45), 10);
    dl->AddCircleFilled(p, 1.3f, IM_COL32(225, 228, 242, 130), 8);
  }

  const ImU32 dark = IM_COL32(0, 0, 0, 155), clear = IM_COL32(0, 0, 0, 0);
  // Colours go clockwise from the upper left corner, so each strip is dark at the outer edge and
  // clear inside. Strips overlap in the corners, which come out darkest.
  dl->AddRectFilledMultiColor(ImVec2(x, y), ImVec2(x + 0.18f * w, y + h), dark, clear, clear, dark);
  dl->AddRectFilledMultiColor(ImVec2(x + w - 0.18f * w, y), ImVec2(x + w, y + h), clear, dark, dark, clear);
  dl->AddRectFilledMultiColor(ImVec2(x, y), ImVec2(x + w, y + 0.16f * h), dark, dark, clear, clear);
  dl->AddRectFilledMultiColor(ImVec2(x, y + h - 0.16f * h), ImVec2(x + w, y + h), clear, clear, dark, dark);
  dl->PopClipRect();
}
