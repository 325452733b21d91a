/*
 * Averages each new picture with the one before it, in place, and keeps unblended copies so that
 * the averaging does not build up over time. FrameBlender holds two buffers: pixels is the latest
 * picture and prior the one before it. A new picture swaps them and is blended with prior; a
 * repeat of the same picture is blended with prior again and changes no state. With A then B, both
 * the new B and a repeated B come out as the average of A and B.
 */
#include "host/video/frame_blender.h"

#include <emmintrin.h>
#include <stdlib.h>
#include <string.h>

// Zeroed memory is the valid empty state: no buffers, no capacity, no kept picture.
extern "C" FrameBlender* frame_blender_create(void) {
  return (FrameBlender*)calloc(1, sizeof(FrameBlender));
}

extern "C" void frame_blender_destroy(FrameBlender* b) {
  if (!b) return;
  free(b->pixels);
  free(b->prior);
  free(b);
}

// Buffers and capacity stay for reuse; the next picture is stored without blending.
extern "C" void frame_blender_reset(FrameBlender* b) {
  if (b) b->has_frame = b->has_prior = false;
}

namespace {

enum class Blended { failed, stored, blended };

// Four pixels at a time: the same rounding-down byte average as
// frame_blend_pixel (SSE2's own average rounds up, so it is not used).
inline __m128i blend4(__m128i a, __m128i b) {
  // The 32-bit shift moves the low bit of one byte into the top of the byte below, and the mask
  // clears it. The shared bits plus half the differing ones give the average: for 5 and 8, 0 + (13
  // >> 1) = 6.
  const __m128i low7 = _mm_set1_epi8(0x7F);
  return _mm_add_epi8(_mm_and_si128(_mm_srli_epi32(_mm_xor_si128(a, b), 1), low7), _mm_and_si128(a, b));
}

// row[x] = average(before[x], row[x]).
void blend_row(uint32_t* row, const uint32_t* before, int32_t width) {
  int32_t x = 0;
  // Blocks of four while they fit; the last one to three pixels go singly, so nothing past width
  // is touched.
  for (; x + 4 <= width; x += 4) {
    const __m128i fresh = _mm_loadu_si128((const __m128i*)(row + x));
    const __m128i old = _mm_loadu_si128((const __m128i*)(before + x));
    _mm_storeu_si128((__m128i*)(row + x), blend4(old, fresh));
  }
  for (; x < width; x++) row[x] = frame_blend_pixel(before[x], row[x]);
}

// As blend_row, also keeping the unblended picture in `kept`.
void blend_row_keep(uint32_t* row, uint32_t* kept, const uint32_t* before, int32_t width) {
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i fresh = _mm_loadu_si128((const __m128i*)(row + x));
    const __m128i old = _mm_loadu_si128((const __m128i*)(before + x));
    _mm_storeu_si128((__m128i*)(kept + x), fresh);
    _mm_storeu_si128((__m128i*)(row + x), blend4(old, fresh));
  }
  for (; x < width; x++) {
    // Read before row[x] is overwritten, since kept must receive the unblended value.
    const uint32_t fresh = row[x];
    row[x] = frame_blend_pixel(before[x], fresh);
    kept[x] = fresh;
  }
}

Blended blend_new(FrameBlender* b, uint32_t* picture, int32_t width, int32_t height, int32_t pitch) {
  if (!b || !picture || width <= 0 || height <= 0) return Blended::failed;
  const size_t n = (size_t)width * (size_t)height;
  // Only a kept picture of the same size can be averaged; otherwise this one is just stored and
  // shown unchanged.
  const bool blend = b->has_frame && b->width == width && b->height == height;
  if (n > b->capacity) {
    uint32_t* grown = (uint32_t*)realloc(b->pixels, n * sizeof(uint32_t));
    // Each pointer is taken over as soon as its realloc succeeds, because the old block may be
    // gone. If the second one fails, capacity keeps its old value, which both buffers still
    // satisfy.
    if (grown) b->pixels = grown;
    uint32_t* grown_prior = grown ? (uint32_t*)realloc(b->prior, n * sizeof(uint32_t)) : nullptr;
    if (grown_prior) b->prior = grown_prior;
    if (!grown || !grown_prior) {
      b->has_frame = b->has_prior = false;
      return Blended::failed;
    }
    b->capacity = n;
  }
  // The kept frame becomes the prior one; the new picture is kept below.
  if (blend) {
    uint32_t* t = b->prior;
    b->prior = b->pixels;
    b->pixels = t;
  }
  // After a first picture or a size change there is no matching prior, so repeats are refused
  // until a second picture of that size arrives.
  b->has_prior = blend;
  for (int32_t y = 0; y < height; y++) {
    // pitch is the picture's row length in bytes; the kept copies are packed at width pixels a
    // row.
    uint32_t* row = (uint32_t*)((uint8_t*)picture + (size_t)y * (size_t)pitch);
    uint32_t* kept = b->pixels + (size_t)y * (size_t)width;
    const uint32_t* before = b->prior + (size_t)y * (size_t)width;
    if (blend) {
      blend_row_keep(row, kept, before, width);
    } else {
      memcpy(kept, row, (size_t)width * sizeof(uint32_t));
    }
  }
  b->width = width;
  b->height = height;
  b->has_frame = true;
  return blend ? Blended::blended : Blended::stored;
}

// Expects the unblended picture again, as the average is written in place. False leaves it
// untouched.
bool blend_repeat(FrameBlender* b, uint32_t* picture, int32_t width, int32_t height, int32_t pitch) {
  if (!b || !picture || !b->has_prior || b->width != width || b->height != height) return false;
  for (int32_t y = 0; y < height; y++) {
    uint32_t* row = (uint32_t*)((uint8_t*)picture + (size_t)y * (size_t)pitch);
    const uint32_t* kept = b->prior + (size_t)y * (size_t)width;
    blend_row(row, kept, width);
  }
  return true;
}

}  // namespace

// True also when the picture was only stored, unlike frame_blender_blend. The pitch is not checked
// here and must cover width * 4 bytes.
extern "C" bool frame_blender_blend_new(FrameBlender* b, uint32_t* picture, int32_t width, int32_t height,
                                        int32_t pitch) {
  return blend_new(b, picture, width, height, pitch) != Blended::failed;
}

extern "C" void frame_blender_blend_repeat(FrameBlender* b, uint32_t* picture, int32_t width, int32_t height,
                                           int32_t pitch) {
  blend_repeat(b, picture, width, height, pitch);
}

// True only when the pixels were averaged: a first picture is stored, yet gives false.
extern "C" bool frame_blender_blend(FrameBlender* b, uint32_t* picture, int32_t width, int32_t height,
                                    int32_t stride, bool repeat) {
  if (!b || !picture || width < 1 || height < 1 || (int64_t)stride < (int64_t)width * 4) return false;
  if (repeat) return blend_repeat(b, picture, width, height, stride);
  return blend_new(b, picture, width, height, stride) == Blended::blended;
}
