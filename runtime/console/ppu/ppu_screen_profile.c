/* Screen colour profiles: primaries converted to sRGB through XYZ. */
#include "runtime/console/ppu/ppu_screen_profile.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

/* Builds a 32768-entry lookup table for one of three screen profiles and recolours pixels through
   it. screen_build_lut fills the table, and screen_apply reads it while active is set. Both
   variables are shared by the whole process without a lock, so a rebuild must not overlap a
   reader. The buffer is allocated once and reused by later builds. */
static uint32_t* table;
static bool active;

typedef struct Profile {
  double rx, ry, gx, gy, bx, by, gamma, gain, black;
} Profile;

/* Row 0 only keeps the indices aligned with the profile numbers; screen_build_lut returns before
   reading it. */
static const Profile profiles[4] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0.63, 0.34, 0.31, 0.595, 0.155, 0.07, 2.4, 0.92, 0.004},
    {0.63, 0.34, 0.31, 0.595, 0.155, 0.07, 2.5, 0.9, 0.012},
    {0.625, 0.34, 0.28, 0.595, 0.155, 0.07, 2.35, 0.95, 0.002},
};

/* Matching is exact and case-sensitive. On failure *out is left untouched. */
bool screen_profile_parse(const char* text, int* out) {
  static const char* words[4] = {"raw", "crt", "composite", "trinitron"};
  if (!text) return false;
  for (int i = 0; i < 4; i++)
    if (strcmp(text, words[i]) == 0) {
      *out = i;
      return true;
    }
  return false;
}

const char* screen_profile_name(int profile) {
  switch (profile) {
    case 1: return "CRT";
    case 2: return "Composite";
    case 3: return "Trinitron";
    default: return "Raw";
  }
}

typedef double Mat[3][3];

/* Adjugate divided by determinant, so m must not be singular. The inputs are copied to locals
   first, so out may be the same matrix as m. */
static void invert(Mat m, Mat out) {
  double a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2],
         g = m[2][0], h = m[2][1], i = m[2][2];
  double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  out[0][0] = (e * i - f * h) / det;
  out[0][1] = (c * h - b * i) / det;
  out[0][2] = (b * f - c * e) / det;
  out[1][0] = (f * g - d * i) / det;
  out[1][1] = (a * i - c * g) / det;
  out[1][2] = (c * d - a * f) / det;
  out[2][0] = (d * h - e * g) / det;
  out[2][1] = (b * g - a * h) / det;
  out[2][2] = (a * e - b * d) / det;
}

static void rgb_to_xyz(double rx, double ry, double gx, double gy, double bx, double by, Mat m) {
  const double wx = 0.3127, wy = 0.329;
  Mat pm = {{rx / ry, gx / gy, bx / by}, {1, 1, 1}, {(1 - rx - ry) / ry, (1 - gx - gy) / gy, (1 - bx - by) / by}};
  Mat inv;
  invert(pm, inv);
  double w[3] = {wx / wy, 1, (1 - wx - wy) / wy};
  double s[3];
  /* Solves for the primaries' strengths that make RGB (1, 1, 1) land on the white point with Y =
     1; the columns of pm are then scaled by them. */
  for (int r = 0; r < 3; r++) s[r] = inv[r][0] * w[0] + inv[r][1] * w[1] + inv[r][2] * w[2];
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) m[r][c] = pm[r][c] * s[c];
}

/* Lifts linear light by the black level, then applies the sRGB curve. With black 0.004, an input
   of 0 comes out as 13. */
static int encode(double l, double black) {
  double h;
  if (l < 0)
    h = black;
  else
    h = (l < 1 ? l : 1) * (1 - black) + black;
  if (h >= 1)
    h = 1;
  else
    h = h <= 0.0031308 ? 12.92 * h : 1.055 * pow(h, 1 / 2.4) - 0.055;
  if (h < 0) h = 0;
  if (h > 1) h = 1;
  return (int)(h * 255 + 0.5);
}

int screen_build_lut(int profile) {
  /* Cleared first, so raw, an unknown number or a failed allocation all leave the transform off. */
  active = false;
  if (profile == 0) return 0;
  if (profile < 1 || profile > 3) return -1;
  if (!table) {
    table = (uint32_t*)malloc(32768 * sizeof *table);
    if (!table) return -1;
  }
  const Profile* pr = &profiles[profile];
  Mat src, dst, dst_inv, conv;
  rgb_to_xyz(pr->rx, pr->ry, pr->gx, pr->gy, pr->bx, pr->by, src);
  rgb_to_xyz(0.64, 0.33, 0.30, 0.60, 0.15, 0.06, dst);
  invert(dst, dst_inv);
  /* Combined matrix from the screen's linear RGB through XYZ to linear sRGB. */
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++)
      conv[r][c] = dst_inv[r][0] * src[0][c] + dst_inv[r][1] * src[1][c] + dst_inv[r][2] * src[2][c];
  double lin[32];
  for (int v = 0; v < 32; v++) {
    double l = pow(v / 31.0, pr->gamma) * pr->gain;
    lin[v] = l < 1 ? l : 1;
  }
  for (int i = 0; i < 32768; i++) {
    /* Red sits in the low five bits of the index, while the stored entry has red in bits 16 to 23. */
    double in[3] = {lin[i & 31], lin[(i >> 5) & 31], lin[(i >> 10) & 31]};
    int o[3];
    for (int r = 0; r < 3; r++)
      o[r] = encode(conv[r][0] * in[0] + conv[r][1] * in[1] + conv[r][2] * in[2], pr->black);
    table[i] = ((uint32_t)o[0] << 16) | ((uint32_t)o[1] << 8) | (uint32_t)o[2];
  }
  active = true;
  return 1;
}

int screen_profile_from_env(void) {
  const char* e = getenv("QUILLON_SCREEN");
  int profile;
  if (!e || !e[0] || !screen_profile_parse(e, &profile) || profile == 0) return 0;
  return screen_build_lut(profile) == 1;
}

bool screen_profile_active(void) { return active; }

/* The table outlives a switch to raw, so this still answers from the last build. Bit 15 of the
   colour is ignored. */
uint32_t screen_profile_entry(uint16_t c) { return table ? table[c & 0x7FFF] : 0; }

void screen_apply(const uint32_t* src, uint32_t* dst, size_t count) {
  if (active && table) {
    for (size_t i = 0; i < count; i++) {
      uint32_t p = src[i];
      uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      /* Each channel drops to five bits and the top byte passes through. 0xFFFF8000 gives 31, 16
         and 0, which is index 543. */
      dst[i] = (p & 0xFF000000u) | table[(r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10)];
    }
  } else if (src != dst) {
    memmove(dst, src, count * sizeof *dst);
  }
}
