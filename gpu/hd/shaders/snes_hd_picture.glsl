// The HD renderer's picture program. A prelude before this text chooses the
// variant: the register program, or the affine program (HD_AFFINE) in
// floats or, with HD_FP64, in doubles. One output pixel re-renders mode 7 at
// its sub-pixel position; everything that cannot improve keeps the native
// colour.
uniform usampler2D native_plane;
uniform usampler2D object_plane;
uniform usampler2D palette_plane;
uniform isampler2D metadata;
uniform usampler2DArray picture;
uniform usampler2DArray tilemaps;
uniform usampler2D affine_plane;
uniform usampler2D overlay_plane;
uniform isampler2D coordinate_plane;
uniform ivec2 requested;
uniform ivec2 output_size;
uniform int scale;
uniform int sampling;

out vec4 result;

// Floor division for d > 0 on unsigned values: % and / of negative
// integers are not defined the same everywhere.
int fd(int n, int d) {
  if (n >= 0) return int(uint(n) / uint(d));
  return -1 - int(uint(-(n + 1)) / uint(d));
}

// floor((o + x step + (sx step + sy row) / R) / 256), exactly.
int coord(int o, int step, int row, int x, int sx, int sy) {
  int q = o + x * step;
  int b = fd(q, 256);
  return b + fd((q - 256 * b) * scale + sx * step + sy * row, 256 * scale);
}

bool cond(int m, bool inside) { return m == 3 || (m == 1 && !inside) || (m == 2 && inside); }

int word(int a, int layer) { return int(texelFetch(picture, ivec3(a & 255, (a >> 8) & 127, layer), 0).r); }

int fetch(ivec2 t, int control, int layer, ivec4 M, ivec4 F) {
  bool outside = t.x < 0 || t.y < 0 || t.x > 1023 || t.y > 1023;
  bool over = outside && (control & 128) != 0;
  if (over && (control & 64) == 0) return 0;
  ivec2 p = t & 1023;
  int tile = over ? 0 : word((p.y / 8) * 128 + p.x / 8, layer) & 255;
  if (M.x > 0 && !over) {
    ivec2 cell = ((t + F.xy) >> 3) & ivec2(M.y - 1, M.z - 1);
    tile = int(texelFetch(tilemaps, ivec3(cell, M.x - 1), 0).r);
  }
  return word(tile * 64 + (p.y & 7) * 8 + (p.x & 7), layer) >> 8;
}

#ifdef HD_FP64
double canonical(double v) {
  precise double n = floor(v + 0.5LF);
  precise double tolerance = max(1048576.0LF, abs(v)) * 1.7763568394002505e-15LF;
  return abs(v - n) <= tolerance ? n : v;
}
#endif

#ifdef HD_AFFINE
// One axis from the coordinate plane: the texel index at sub-pixel sx of a
// native column, uncertain when it lies within 2R of a texel edge.
int plane_axis(int lo_i, int lo_f, int hi_i, int hi_f, int sx, out bool uncertain) {
  if ((lo_f & 65536) != 0) {
    uncertain = false;
    return lo_i;
  }
  int frac = lo_f & 65535;
  int delta = (hi_i - lo_i) * 65536 + (hi_f & 65535) - frac;
  int numerator = frac * scale + sx * delta;
  int den = scale * 65536;
  int q = fd(numerator, den);
  int remainder = numerator - q * den;
  uncertain = remainder <= 2 * scale || remainder >= den - 2 * scale;
  return lo_i + q;
}
#endif

int colour_of(int w, int index_line, uvec4 o, int flags) {
  int layer = (w >> 8) & 15, i = w & 255;
  if (layer == 0 && (flags & 1) != 0) return ((i & 7) << 2) | ((i & 56) << 4) | ((i & 192) << 7);
  if (layer == 4 || layer == 6) return int(o.y);
  return int(texelFetch(palette_plane, ivec2(i, index_line), 0).r);
}

void main() {
  uvec2 P = uvec2(gl_FragCoord.xy);
  uint S = uint(sampling), R = uint(scale);
  uvec2 req = uvec2(requested), outs = uvec2(output_size);
  uvec2 p = ((P / S) * 2u + 1u) * (req / S) / ((outs / S) * 2u);
  p = p * S + P % S;
  ivec2 n = ivec2(p / R);
  int sx = int(p.x % R), sy = int(p.y % R);

  uvec4 o = texelFetch(object_plane, n, 0);
  ivec4 m0 = texelFetch(metadata, ivec2(0, n.y), 0);
  if (scale == 1 || m0.x == 1 || o.w != 0u) {
    uint c = texelFetch(native_plane, n, 0).r;
    result = vec4(float((c >> 16) & 255u), float((c >> 8) & 255u), float(c & 255u), 255.0) / 255.0;
    return;
  }
  ivec4 A = texelFetch(metadata, ivec2(1, n.y), 0);
  ivec4 B = texelFetch(metadata, ivec2(2, n.y), 0);
  ivec4 C = texelFetch(metadata, ivec2(3, n.y), 0);
  ivec4 M = texelFetch(metadata, ivec2(4, n.y), 0);
  ivec4 F = texelFetch(metadata, ivec2(5, n.y), 0);
  int x = B.z + n.x;
  if (x < B.w || x >= C.x) {
    result = vec4(0.0, 0.0, 0.0, 1.0);
    return;
  }
  int vis = int(o.z);
  int index = 0;
  if ((vis & 99) != 0) {
    ivec2 t = ivec2(coord(A.x, A.z, B.x, x, sx, sy), coord(A.y, A.w, B.y, x, sx, sy));
#ifdef HD_AFFINE
    if (m0.x == 3 || m0.x == 4) {
      bool uncertain_u = true, uncertain_v = true;
      if ((M.w & 1) != 0) {
        ivec4 lo = texelFetch(coordinate_plane, ivec2(n.x, int(P.y)), 0);
        ivec4 hi = texelFetch(coordinate_plane, ivec2(n.x + 1, int(P.y)), 0);
        t.x = plane_axis(lo.x, lo.z, hi.x, hi.z, sx, uncertain_u);
        t.y = plane_axis(lo.y, lo.w, hi.y, hi.w, sx, uncertain_v);
      }
#ifdef HD_FP64
      if (uncertain_u || uncertain_v) {
        uvec4 a0 = texelFetch(affine_plane, ivec2(0, int(P.y)), 0);
        uvec4 a1 = texelFetch(affine_plane, ivec2(1, int(P.y)), 0);
        double u0 = packDouble2x32(a0.xy), v0 = packDouble2x32(a0.zw);
        double du = packDouble2x32(a1.xy), dv = packDouble2x32(a1.zw);
        precise double px = double(x) + double(sx) / double(scale);
        precise double u = (u0 + px * du) / 256.0LF;
        precise double v = (v0 + px * dv) / 256.0LF;
        if (uncertain_u) t.x = int(floor(canonical(u)));
        if (uncertain_v) t.y = int(floor(canonical(v)));
      }
#else
      if ((M.w & 1) == 0) {
        uvec4 a0 = texelFetch(affine_plane, ivec2(0, int(P.y)), 0);
        vec4 f = uintBitsToFloat(a0);
        float px = float(x) + float(sx) / float(scale);
        t = ivec2(floor((f.xy + px * f.zw) / 256.0));
      }
#endif
    }
#endif
    index = fetch(t, m0.z, m0.y, M, F);
  }

  int bg = index != 0 ? (0x5000 | index) : 0x500;
  int main_w = (vis & 1) != 0 ? bg : 0x500;
  int sub_w = (vis & 2) != 0 ? bg : 0x500;
  if ((F.z & 2) != 0 && (index & 127) != 0) {
    int b2 = ((index & 128) != 0 ? 0x9100 : 0x1100) | (index & 127);
    if ((vis & 32) != 0 && b2 > main_w) main_w = b2;
    if ((vis & 64) != 0 && b2 > sub_w) sub_w = b2;
  }
  int ow = int(o.x);
  if ((vis & 4) != 0 && ow > main_w) main_w = ow;
  if ((vis & 8) != 0 && ow > sub_w) sub_w = ow;

  bool inside = (vis & 16) != 0;
  int w = C.z, m = C.w;
  bool clip = cond((w >> 6) & 3, inside);
  int main_layer = (main_w >> 8) & 15;
  bool math = main_layer < 6 && !cond((w >> 4) & 3, inside) && ((m >> main_layer) & 1) != 0;
  int v = colour_of(main_w, n.y, o, F.z);
  int other = C.y;
  bool halve = math && (m & 64) != 0 && !clip;
  if (math && (w & 2) != 0) {
    if ((sub_w & 255) != 0) other = colour_of(sub_w, n.y, o, F.z);
    else halve = false;
  }
  int b = m0.w;
  ivec3 c8;
  for (int k = 0; k < 3; k++) {
    int q = clip ? 0 : (v >> (5 * k)) & 31;
    if (math) {
      int s = (other >> (5 * k)) & 31;
      q = (m & 128) != 0 ? max(0, q - s) : q + s;
      if (halve) q /= 2;
      q = min(q, 31);
    }
    int l = (2 * q * b + 15) / 30;
    c8[k] = (l << 3) | (l >> 2);
  }
  uint ov = texelFetch(overlay_plane, n, 0).r;
  int a = int(ov >> 24);
  ivec3 f = ivec3(int((ov >> 16) & 255u), int((ov >> 8) & 255u), int(ov & 255u));
  ivec3 outc = min(ivec3(255), (c8 * (255 - a) + f * 255 + 127) / 255);
  result = vec4(vec3(outc) / 255.0, 1.0);
}
