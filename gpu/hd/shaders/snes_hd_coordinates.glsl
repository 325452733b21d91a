// The HD renderer's coordinate program (doubles only): per output row and
// native column boundary, the mode-7 texel and its 16-bit fraction, equal to
// the coordinate plane the CPU computes.
uniform isampler2D metadata;
uniform usampler2D affine_plane;
uniform int requested_height;
uniform int output_height;
uniform int scale;
uniform int sampling;

out ivec4 coordinates;

double canonical(double v) {
  precise double n = floor(v + 0.5LF);
  precise double tolerance = max(1048576.0LF, abs(v)) * 1.7763568394002505e-15LF;
  return abs(v - n) <= tolerance ? n : v;
}

ivec2 split(double c, double d) {
  precise double i = floor(c);
  precise double f = floor((c - i) * 65536.0LF);
  return ivec2(int(i), int(f) | (d == 0.0LF ? 65536 : 0));
}

void main() {
  uint c = uint(gl_FragCoord.x), r = uint(gl_FragCoord.y);
  uint S = uint(sampling), R = uint(scale);
  uint py = ((r / S) * 2u + 1u) * (uint(requested_height) / S) / ((uint(output_height) / S) * 2u) * S + r % S;
  int y = int(py / R);
  int x0 = y < textureSize(metadata, 0).y ? texelFetch(metadata, ivec2(2, y), 0).z : 0;
  uvec4 a0 = texelFetch(affine_plane, ivec2(0, int(r)), 0);
  uvec4 a1 = texelFetch(affine_plane, ivec2(1, int(r)), 0);
  double u0 = packDouble2x32(a0.xy), v0 = packDouble2x32(a0.zw);
  double du = packDouble2x32(a1.xy), dv = packDouble2x32(a1.zw);
  precise double x = double(x0 + int(c));
  precise double u = canonical((x * du + u0) / 256.0LF);
  precise double v = canonical((x * dv + v0) / 256.0LF);
  ivec2 su = split(u, du), sv = split(v, dv);
  coordinates = ivec4(su.x, sv.x, su.y, sv.y);
}
