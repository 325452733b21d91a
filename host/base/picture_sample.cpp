/*
 * Shrinks or enlarges a picture by picking one source pixel per output pixel, without averaging.
 * An exact halving takes an SSE2 path; other sizes go through a table of source columns, or a
 * division per pixel when the output is too wide for it.
 */
#include "host/base/picture_sample.h"

#include <emmintrin.h>

namespace {

// Half size (a thumbnail of the native picture, taken every field): the
// even pixels of the even rows, four at a time.
void halve_row(uint32_t* out, int32_t out_width, const uint32_t* row) {
  const __m128i opaque = _mm_set1_epi32((int)0xFF000000u);
  int32_t x = 0;
  for (; x + 4 <= out_width; x += 4) {
    // Eight source pixels are loaded and lanes 0 and 2 of both halves kept: pixels 0, 2, 4 and 6.
    // The float casts only relabel the bits for the shuffle; no value is converted.
    const __m128 a = _mm_castsi128_ps(_mm_loadu_si128((const __m128i*)(row + 2 * x)));
    const __m128 b = _mm_castsi128_ps(_mm_loadu_si128((const __m128i*)(row + 2 * x + 4)));
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_si128((__m128i*)(out + x), _mm_or_si128(even, opaque));
  }
  // The last one to three pixels of a width that is no multiple of four.
  for (; x < out_width; x++) out[x] = row[2 * x] | 0xFF000000u;
}

}  // namespace

extern "C" void picture_sample_opaque(uint32_t* out, int32_t out_width, int32_t out_height, const uint32_t* picture,
                                      int32_t width, int32_t height) {
  // The general formula gives 2 * x and 2 * y here too, so both paths pick the same pixels.
  if (width == 2 * out_width && height == 2 * out_height) {
    for (int32_t y = 0; y < out_height; y++)
      halve_row(out + (size_t)y * (size_t)out_width, out_width, picture + (size_t)(2 * y) * (size_t)width);
    return;
  }
  // The source columns once, not a division per pixel.
  constexpr int32_t kColumns = 1024;
  int32_t column[kColumns];
  const bool table = out_width <= kColumns;
  // The test of table keeps a wider output from writing past the array.
  for (int32_t x = 0; table && x < out_width; x++) column[x] = (int32_t)((int64_t)x * width / out_width);
  for (int32_t y = 0; y < out_height; y++) {
    const uint32_t* row = picture + (size_t)((int64_t)y * height / out_height) * (size_t)width;
    uint32_t* o = out + (size_t)y * (size_t)out_width;
    if (table) {
      for (int32_t x = 0; x < out_width; x++) o[x] = row[column[x]] | 0xFF000000u;
    } else {
      for (int32_t x = 0; x < out_width; x++) o[x] = row[(int64_t)x * width / out_width] | 0xFF000000u;
    }
  }
}
