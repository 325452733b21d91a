// The supersample resolve: each output pixel is the rounded mean of the
// S x S samples it covers, per channel in 8-bit steps.
uniform sampler2D plane;
uniform int samples;

out vec4 result;

void main() {
  ivec2 P = ivec2(gl_FragCoord.xy);
  ivec3 sum = ivec3(0);
  for (int y = 0; y < samples; y++)
    for (int x = 0; x < samples; x++)
      sum += ivec3(round(texelFetch(plane, P * samples + ivec2(x, y), 0).rgb * 255.0));
  int n = samples * samples;
  result = vec4(vec3((sum + n / 2) / n) / 255.0, 1.0);
}
