// Written from the renderer's description, not from its shader: integer
// coordinates by exact 64-bit floor division, the affine ones in doubles.
// Built with -ffp-contract=off like the renderer's CPU side.
#include "tests/gpu/hd/snes_hd_model.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds towards minus infinity where C++ division rounds towards zero: -5 by 4 gives -((5 + 3) /
// 4) = -2. The divisor must be positive.
int64_t floor_div(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

// Snaps a value that is a hair off a whole number onto it, so that a later floor does not drop a
// whole texel. Up to 2^20 the margin is 2^20 x 2^-49 = 2^-29, about 1.9e-9; above that it grows
// with the value.
double canonical(double v) {
  const double n = std::floor(v + 0.5);
  return std::fabs(v - n) <= std::max(1048576.0, std::fabs(v)) * std::ldexp(1.0, -49) ? n : v;
}

// One coordinate of the plane: i is the whole texel, the low 16 bits of f are the fraction in
// 1/65536 texel, and bit 16 of f marks a step of exactly 0.
struct Entry {
  int32_t i, f;
};
// The fraction is taken from the floor, so it is not negative: -0.25 gives i = -1 and f = 49152,
// which is 0.75.
Entry split(double c, double d) {
  const double i = std::floor(c);
  return {(int32_t)i, (int32_t)std::floor((c - i) * 65536.0) | (d == 0.0 ? 65536 : 0)};
}

// Tells whether a line may use the coordinate plane. Given lines qualify only while step plus
// change stays below 65536 on both axes, which is 256 texels per column since coordinates are in
// 1/256 texel.
bool fitted_line(const HistoryLine& l) {
  if (l.kind == HISTORY_MODE7_REGS) return true;
  return l.kind == HISTORY_GIVEN_AFFINE && std::fabs(l.given[2]) + std::fabs(l.given[6]) < 65536.0 &&
         std::fabs(l.given[3]) + std::fabs(l.given[7]) < 65536.0;
}

// Output row j's row of the requested raster: the centre of its S-row
// group, then the sample within it.
uint32_t source_row(uint32_t j, uint32_t R, uint32_t lines, uint32_t H, uint32_t S) {
  // The odd factor 2j + 1 over twice the height aims at the row's centre. With R = 4, 224 lines, H
  // = 1080 and S = 1, row 0 gives 896 / 2160 = 0 and row 1079 gives 2159 x 896 / 2160 = 895, the
  // last raster row.
  const uint64_t group = (uint64_t)(R / S) * (2 * (j / S) + 1) * lines / (2 * (uint64_t)(H / S));
  return (uint32_t)(j % S + S * group);
}

// The same centre rule for columns; the 64-bit products keep large rasters from overflowing.
uint32_t source_column(uint32_t X, uint32_t R, uint32_t width, uint32_t W, uint32_t S) {
  const uint64_t group = (2ull * (X / S) + 1) * ((uint64_t)R * width / S) / (2ull * (W / S));
  return (uint32_t)(group * S + X % S);
}

Mode7LineAffine row_affine(const LineHistory* h, uint32_t R, uint32_t H, uint32_t j, uint32_t S) {
  Mode7LineAffine a = {0, 0, 0, 0};
  const uint32_t K = source_row(j, R, h->lines, H, S);
  if (!history_affine_at(h, K / R, (double)(K % R) / R, &a)) a = {0, 0, 0, 0};
  return a;
}

// Takes one 5-bit channel: k = 0 is red in the low bits, then green, then blue.
int channel(uint32_t bgr, int k) { return (int)(bgr >> (5 * k)) & 31; }

}  // namespace

std::vector<int32_t> hd_model_coordinate_row(const LineHistory* h, uint32_t R, uint32_t H, uint32_t row,
                                             uint32_t S) {
  const Mode7LineAffine a = row_affine(h, R, H, row, S);
  const uint32_t N = source_row(row, R, h->lines, H, S) / R;
  const int32_t x0 = N < h->lines ? h->line[N].first_column : 0;
  std::vector<int32_t> out;
  // Runs one entry past the last column, because the picture interpolates each column towards the
  // entry after it.
  for (uint32_t l = 0; l <= h->width; l++) {
    const double x = (double)(x0 + (int32_t)l);
    const Entry u = split(canonical((x * a.uStep + a.uStart) / 256.0), a.uStep);
    const Entry v = split(canonical((x * a.vStep + a.vStart) / 256.0), a.vStep);
    out.insert(out.end(), {u.i, v.i, u.f, v.f});
  }
  return out;
}

// Works each output pixel out on its own: find its raster sample, take a native colour or a mode-7
// texel, choose the winning main and sub layers, apply colour math and brightness, then blend the
// overlay.
std::vector<uint32_t> hd_model_picture(const HdModelInput& in) {
  const LineHistory* h = in.history;
  const int64_t R = in.scale;
  const uint32_t S = in.sampling ? in.sampling : 1;
  std::vector<uint32_t> out((size_t)in.width * in.height);
  if (in.near_edge) in.near_edge->assign(out.size(), 0);
  for (uint32_t Y = 0; Y < in.height; Y++) {
    std::vector<int32_t> plane;
    for (uint32_t X = 0; X < in.width; X++) {
      const uint32_t px = source_column(X, (uint32_t)R, h->width, in.width, S);
      const uint32_t py = source_row(Y, (uint32_t)R, h->lines, in.height, S);
      const uint32_t nx = px / R, ny = py / R;
      const int64_t sx = px % R, sy = py % R;
      const HistoryLine& l = h->line[ny];
      uint32_t& result = out[(size_t)Y * in.width + X];
      // These pixels show the native colour as it is: no brightness, colour math or overlay is
      // applied on this path.
      if (R == 1 || l.kind == HISTORY_DRAWN || l.keep[nx]) {
        const uint32_t c =
            in.native ? *(const uint32_t*)((const uint8_t*)in.native + (size_t)ny * in.native_stride + nx * 4)
                      : l.colour[nx];
        result = c & 0xFFFFFF;
        continue;
      }
      const int64_t x = l.first_column + (int64_t)nx;
      if (x < l.valid_left || x >= l.valid_right) {
        result = 0;
        continue;
      }
      const uint8_t vis = l.plane[nx];
      int index = 0;
      // 99 is 1 + 2 + 32 + 64, the four bits that let a background layer show. With none of them
      // set the texel could not matter and index stays 0.
      if (vis & 99) {
        // Multiplying by R keeps the sub-pixel offset in integers. With a step of 256, a start of
        // 0, x = 3, sx = 1 and R = 2 this is (1536 + 256) / 512 = 3.5, so texel 3.
        int64_t tu = floor_div((l.affine[0] + x * l.affine[2]) * R + sx * l.affine[2] + sy * l.affine[4], 256 * R);
        int64_t tv = floor_div((l.affine[1] + x * l.affine[3]) * R + sx * l.affine[3] + sy * l.affine[5], 256 * R);
        if (in.affine_program && (l.kind == HISTORY_GIVEN_AFFINE || l.kind == HISTORY_MODE7_REGS)) {
          bool uncertain[2] = {true, true};
          int64_t t[2] = {tu, tv};
          const bool plane_valid = R <= 64 && fitted_line(l);
          if (plane_valid) {
            // Filled once for each output row, and only if a pixel of the row needs it.
            if (plane.empty()) plane = hd_model_coordinate_row(h, (uint32_t)R, in.height, Y, S);
            for (int axis = 0; axis < 2; axis++) {
              const int32_t lo_i = plane[nx * 4 + axis], lo_f = plane[nx * 4 + 2 + axis];
              const int32_t hi_i = plane[(nx + 1) * 4 + axis], hi_f = plane[(nx + 1) * 4 + 2 + axis];
              // A zero step means that the coordinate is the same along the whole line, so the
              // entry's texel needs no interpolation.
              if (lo_f & 65536) {
                t[axis] = lo_i;
                uncertain[axis] = false;
                continue;
              }
              const int64_t frac = lo_f & 65535;
              // Distance to the next entry in 1/65536 texel. From 2.75 to 5.25 it is 3 x 65536 +
              // 16384 - 49152 = 163840; halfway at R = 2 the sum reaches 4.0 exactly, remainder 0,
              // and the axis counts as uncertain.
              const int64_t delta = (int64_t)(hi_i - lo_i) * 65536 + (hi_f & 65535) - frac;
              const int64_t num = frac * R + sx * delta, den = R * 65536;
              const int64_t q = floor_div(num, den), rem = num - q * den;
              t[axis] = lo_i + q;
              // The entries' fractions are cut to 16 bits, so a result within 2/65536 texel of an
              // edge on either side may have the wrong texel.
              uncertain[axis] = rem <= 2 * R || rem >= den - 2 * R;
            }
          }
          const Mode7LineAffine a = row_affine(h, (uint32_t)R, in.height, Y, S);
          if (in.without_fallback && plane_valid) {
            // The plane's results stand.
          } else if (!in.single_precision) {
            const double pxd = (double)x + (double)sx / (double)R;
            if (uncertain[0]) t[0] = (int64_t)std::floor(canonical((a.uStart + pxd * a.uStep) / 256.0));
            if (uncertain[1]) t[1] = (int64_t)std::floor(canonical((a.vStart + pxd * a.vStep) / 256.0));
          } else if (!plane_valid) {
            // Floats only where the coordinate plane is not valid.
            const float pxf = (float)x + (float)sx / (float)R;
            const float f[2] = {((float)a.uStart + pxf * (float)a.uStep) / 256.0f,
                                ((float)a.vStart + pxf * (float)a.vStep) / 256.0f};
            for (int axis = 0; axis < 2; axis++) {
              t[axis] = (int64_t)std::floor(f[axis]);
              // Marks pixels whose float coordinate is so close to a whole texel that another
              // float evaluation could floor it differently.
              if (in.near_edge && std::fabs(f[axis] - std::round(f[axis])) <= 1.0f / 256.0f)
                (*in.near_edge)[(size_t)Y * in.width + X] = 1;
            }
          }
          tu = t[0], tv = t[1];
        }
        const uint8_t* vram = h->snapshot[l.snapshot]->vram;
        // The address wraps at 32768 words, and the low byte comes first.
        auto word = [&](int64_t a) { return (int)(vram[2 * (a & 32767)] | vram[2 * (a & 32767) + 1] << 8); };
        const bool outside = tu < 0 || tv < 0 || tu > 1023 || tv > 1023;
        // Without bit 7 the plane repeats, so 1030 becomes 6. With bit 7 alone the outside stays
        // transparent; with bit 6 as well it shows tile 0.
        const bool over = outside && (l.m7sel & 0x80);
        if (!(over && !(l.m7sel & 0x40))) {
          const int64_t qu = tu & 1023, qv = tv & 1023;
          int tile = over ? 0 : word((qv / 8) * 128 + qu / 8) & 255;
          // store counts from 1, so 0 means no tilemap store. It uses the unwrapped coordinates
          // and wraps by its own size, which the masks require to be a power of two.
          if (l.store && !over) {
            const HistoryStore* s = h->store[l.store - 1];
            const int64_t cu = ((tu + l.store_column) >> 3) & (s->width - 1);
            const int64_t cv = ((tv + l.store_row) >> 3) & (s->height - 1);
            tile = s->tiles[cv * s->width + cu];
          }
          index = word(tile * 64 + (qv & 7) * 8 + (qu & 7)) >> 8;
        }
      }
      // A layer word holds priority in the top four bits, the layer in the next four and the
      // colour index below, so a plain integer comparison picks the winner. The backdrop is 0x500.
      const int bg = index ? 0x5000 | index : 0x500;
      int main_w = (vis & 1) ? bg : 0x500, sub_w = (vis & 2) ? bg : 0x500;
      // Bit 7 of the index chooses priority here, not colour: 0x9100 lies above the plain
      // background's 0x5000 and 0x1100 below it.
      if ((l.flags & HISTORY_EXTBG) && (index & 127)) {
        const int b2 = ((index & 128) ? 0x9100 : 0x1100) | (index & 127);
        if ((vis & 32) && b2 > main_w) main_w = b2;
        if ((vis & 64) && b2 > sub_w) sub_w = b2;
      }
      if ((vis & 4) && l.obj[nx] > main_w) main_w = l.obj[nx];
      if ((vis & 8) && l.obj[nx] > sub_w) sub_w = l.obj[nx];
      const bool inside = vis & 16;
      auto cond = [&](int m) { return m == 3 || (m == 1 && !inside) || (m == 2 && inside); };
      auto colour = [&](int w) -> uint32_t {
        const int layer = (w >> 8) & 15, i = w & 255;
        if (layer == 0 && (l.flags & HISTORY_DIRECT_COLOUR))
          return (uint32_t)(((i & 7) << 2) | ((i & 56) << 4) | ((i & 192) << 7));
        if (layer == 4 || layer == 6) return l.obj_colour[nx];
        return l.cgram[i];
      };
      const int w = l.cgwsel, m = l.cgadsub;
      const bool clip = cond((w >> 6) & 3);
      const int main_layer = (main_w >> 8) & 15;
      const bool math = main_layer < 6 && !cond((w >> 4) & 3) && ((m >> main_layer) & 1);
      const uint32_t v = colour(main_w);
      uint32_t other = l.fixed_colour;
      bool halve = math && (m & 64) && !clip;
      // An empty sub-screen pixel leaves the fixed colour in place and also switches halving off.
      if (math && (w & 2)) {
        if (sub_w & 255)
          other = colour(sub_w);
        else
          halve = false;
      }
      int c8[3];
      for (int k = 0; k < 3; k++) {
        int q = clip ? 0 : channel(v, k);
        if (math) {
          const int s = channel(other, k);
          q = (m & 128) ? std::max(0, q - s) : q + s;
          // Halving comes before the clamp: 31 + 31 = 62 gives 31, where clamping first would give
          // 15.
          if (halve) q /= 2;
          q = std::min(q, 31);
        }
        // Rounds q x brightness / 15 to the nearest, then repeats the top bits to fill 8 bits: 20
        // at full brightness stays 20 and becomes 165.
        const int lv = (2 * q * l.brightness + 15) / 30;
        c8[k] = (lv << 3) | (lv >> 2);
      }
      const uint32_t ov =
          in.overlay ? *(const uint32_t*)((const uint8_t*)in.overlay + (size_t)ny * in.overlay_stride + nx * 4)
                     : l.overlay[nx];
      const int a = (int)(ov >> 24);
      const int f[3] = {(int)(ov >> 16) & 255, (int)(ov >> 8) & 255, (int)ov & 255};
      uint32_t rgb = 0;
      // The overlay colour is added in full, as premultiplied, and only the picture is scaled by
      // 255 - a: 255 under alpha 128 with overlay 64 gives 127 + 64 = 191.
      for (int k = 0; k < 3; k++) rgb = rgb << 8 | (uint32_t)std::min(255, (c8[k] * (255 - a) + f[k] * 255 + 127) / 255);
      result = rgb;
    }
  }
  return out;
}

std::vector<uint32_t> hd_model_resolve(const std::vector<uint32_t>& picture, uint32_t w, uint32_t h, uint32_t S) {
  std::vector<uint32_t> out((size_t)w * h);
  const uint32_t n = S * S;
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++) {
      uint32_t rgb = 0;
      for (int shift = 16; shift >= 0; shift -= 8) {
        uint32_t sum = 0;
        for (uint32_t j = 0; j < S; j++)
          for (uint32_t i = 0; i < S; i++) sum += (picture[(size_t)(y * S + j) * w * S + x * S + i] >> shift) & 255;
        // Adding n / 2 rounds to nearest: samples 0, 0, 1, 1 give (2 + 2) / 4 = 1.
        rgb |= ((sum + n / 2) / n) << shift;
      }
      out[(size_t)y * w + x] = rgb;
    }
  return out;
}
