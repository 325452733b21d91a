/* The GPU layer pictures of one captured mode 1 field: the two picture
 * stores, the result the presenter reads, the track state kept between
 * fields and the counters of the exit report. */
#ifndef QUILLON_TITLE_LAYERS_LAYER_TYPES_H
#define QUILLON_TITLE_LAYERS_LAYER_TYPES_H

#include <stdint.h>

#include "title/capture.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LAYER_W 288
#define LAYER_H 256
#define LAYER_MARGIN 16
#define LAYER_SCREEN_W 256
#define LAYER_SCREEN_H 224
#define LAYER_GROUPS 12
#define LAYER_LUT_SIZE 32768
#define LAYER_REASONS 11

/* colour: BGR555, bit 15 set when opaque (0 = transparent); prio: the
 * priority code in bits 12-15, below it 0xFFF (BG), the OAM index (sprite)
 * or 0 (backdrop). A larger priority word is nearer the viewer. */
typedef struct LayerPixel {
  uint16_t colour;
  uint16_t prio;
} LayerPixel;

typedef LayerPixel LayerPicture[LAYER_H][LAYER_W]; /* screen (x, y) at [y + 16][x + 16] */

typedef struct LayerSlot {
  LayerPicture bg[3];
  LayerPicture sprites;
  LayerPicture groups[LAYER_GROUPS];
  LayerPixel backdrop[LAYER_SCREEN_H][LAYER_SCREEN_W];
  uint32_t mask[LAYER_SCREEN_H][LAYER_SCREEN_W]; /* 0xFF000000 or 0 */
  uint32_t lut[LAYER_LUT_SIZE];                 /* 0xFFRRGGBB by BGR555 */
  int32_t lut_brightness;                       /* -1: none */
  uint64_t lut_version;                         /* 0: never built */
} LayerSlot;

typedef struct LayerFieldResult {
  int32_t valid;
  const LayerSlot* pictures;
  uint64_t content_version;
  uint64_t lut_version;
  uint32_t bg_content_mask;
  int32_t forced_blank;
  int32_t steady_camera_active;
  int32_t glide_on;
  int32_t bg_step_x[3], bg_step_y[3];
  int32_t bg_follows_camera[3];
  float bg_prev_residual[3][2];
  float bg_residual[3][2];
  float prev_camera_offset[2];
  float camera_offset[2];
  float camera_motion;
  int32_t group_count;
  int32_t group_step_x[LAYER_GROUPS], group_step_y[LAYER_GROUPS];
  int32_t group_static[LAYER_GROUPS];
  float group_prev_residual[LAYER_GROUPS][2];
  float group_residual[LAYER_GROUPS][2];
  int32_t mask_opaque; /* some mask pixel is black: forced blank or clip to black */
} LayerFieldResult;

typedef struct LayerTrackState {
  int32_t valid;
  int32_t single_scroll[3];
  int32_t hofs[3], vofs[3];
  int32_t map_width[3], map_height[3];
  int32_t identity[3];
  int32_t sprite_x[128];
  int32_t sprite_y[128];
  int32_t sprite_visible[128];
} LayerTrackState;

typedef struct LayerStats {
  uint64_t refused[LAYER_REASONS];
  uint64_t fields;
  uint64_t built;
  uint64_t exact;
  uint64_t wrong;
  uint64_t frames_submitted;
  uint64_t inbetween_pictures;
  uint64_t edge_copies;
  uint64_t moving_fields;
  uint64_t group_sum;
  double build_seconds;
  double check_seconds;
  double longest_seconds;
} LayerStats;

#ifdef __cplusplus
static_assert(sizeof(LayerTrackState) == 403 * 4, "the track state is 403 words");
static_assert(sizeof(LayerPixel) == 4, "a layer pixel is two words");
#else
_Static_assert(sizeof(LayerTrackState) == 403 * 4, "the track state is 403 words");
#endif

#ifdef __cplusplus
}
#endif

#endif
