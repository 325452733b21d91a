/* The frame analyser: watches the average colour of successive 32-bit
 * pictures and softens sudden large changes in place, blending a picture
 * toward the one shown before so that the shown average moves by about the
 * threshold per picture; a large change that reverses while it is large (a
 * flash) holds softening on for 45 pictures. Bytes 0-2 are averaged and
 * blended, byte 3 is the input's. One caller thread per analyser. */
#ifndef QUILLON_GPU_FRAME_ANALYSER_H
#define QUILLON_GPU_FRAME_ANALYSER_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { FRAME_ANALYSER_HOLD = 45, FRAME_ANALYSER_DEFAULT_THRESHOLD = 12 };

typedef struct FrameAnalyser {
  uint32_t* pixels; /* the kept (shown) frame, packed */
  size_t capacity;  /* in pixels */
  int32_t width, height;
  int32_t has_frame;
  int32_t threshold; /* 0 .. 255 */
  int32_t kept_average[3];
  int32_t reference_average[3]; /* of the last input picture */
  int32_t run;                  /* softened pictures in a row */
  int32_t direction;            /* sign of the last large change */
  int32_t hold;                 /* pictures of forced softening left */
  uint64_t analysed, softened, flashes;
  int32_t largest_change;
} FrameAnalyser;

typedef struct FrameAnalyserStats {
  uint64_t analysed, softened, flashes;
  uint32_t largest_change;
  uint32_t hold_active; /* 1 while a flash hold lasts */
} FrameAnalyserStats;

FrameAnalyser* frame_analyser_create(void);
void frame_analyser_destroy(FrameAnalyser* a);
void frame_analyser_set_threshold(FrameAnalyser* a, int32_t threshold);
int32_t frame_analyser_threshold(const FrameAnalyser* a);
/* Forgets the kept frame, the run, the direction and the hold; the counters
 * stay. */
void frame_analyser_reset(FrameAnalyser* a);
/* True when the picture was softened. Refused (false, untouched): null
 * analyser or pixels, a size <= 0, a stride below width x 4, threshold 0. */
bool frame_analyser_process(FrameAnalyser* a, uint32_t* pixels, int32_t width, int32_t height, int32_t stride);
void frame_analyser_stats(const FrameAnalyser* a, FrameAnalyserStats* out);
/* Averages of bytes 0, 1, 2 over x = 0, 4, 8, ... of rows y = 0, 2, 4, ... */
void frame_average(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t out[3]);

#ifdef __cplusplus
}
#endif

#endif
