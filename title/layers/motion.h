/* Layer motion: each BG's scroll step with its residual (glide and rhythm
 * glide), the eased camera, battle-screen jitter held back, and the 128
 * sprites sorted into at most twelve groups of equal motion. Every rule is a
 * function over the track states and the motion state; the build keeps one
 * motion state for the whole run. All arithmetic is f32. */
#ifndef QUILLON_TITLE_LAYERS_MOTION_H
#define QUILLON_TITLE_LAYERS_MOTION_H

#include <stdint.h>

#include "title/capture.h"
#include "title/layers/layer_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The glide settings a build works with: a plain value taken by copy, so
 * that a change on another thread never reaches a build under way. */
typedef struct LayerMotionSettings {
  int32_t glide;
  int32_t steady_camera; /* never on without glide */
  int32_t ease_level;    /* 0 minimal, 1 gentle, 2 soft */
  int32_t rhythm_glide;  /* never on without glide */
  int32_t calm_shake;
  int32_t sprite_delay;
} LayerMotionSettings;

/* Glide, steady camera, level 2, rhythm glide and calm shake on; sprite
 * delay off. */
LayerMotionSettings layer_motion_settings_default(void);

typedef struct LayerBgMotion {
  float residual[2];
  float prev_residual[2];
  float speed[2];
  int32_t last_step_field[2];
  int32_t last_interval[2];
  int32_t rhythm[2];
  int32_t follow;
  int32_t still_count;
  int32_t shake_hold;
  int32_t follows_camera;
  int32_t step[2]; /* this field's wrapped step, (0, 0) when not tracked */
} LayerBgMotion;

typedef struct LayerSpriteMotion {
  float residual[2];
  float speed[2];
  int32_t last_step_field;
  int32_t last_interval;
  int32_t rhythm;
  int32_t map_known;
  float map_pos[2];
} LayerSpriteMotion;

typedef struct LayerCameraMotion {
  int32_t step[2];
  float offset[2];
  float prev_offset[2];
  float velocity[2];
  int32_t hold[2];
  int32_t tracking_active;
  int32_t continuity;
  float motion;
} LayerCameraMotion;

typedef struct LayerSpriteGroup {
  int32_t step_x, step_y;
  int32_t is_static;
  float prev_residual[2];
  float residual[2];
} LayerSpriteGroup;

typedef struct LayerMotionState {
  LayerBgMotion bg[3];
  LayerSpriteMotion sprite[128];
  uint8_t sprite_group[128];
  LayerCameraMotion camera;
  LayerSpriteGroup groups[LAYER_GROUPS];
  int32_t group_count;
  int32_t battle_screen;
  /* The glide log's still-sprite figures of the last grouping. */
  int32_t still_sprites;
  float still_shift_max;
  int32_t still_shift_sprite;
  /* Exit report figures. */
  uint32_t shake_moves;
  uint64_t off_camera_fields;
  uint64_t rhythm_steps;
} LayerMotionState;

/* Everything at rest: follow 1, last step fields -1000, group 0 alone. */
void layer_motion_init(LayerMotionState* m);

/* The change of a scroll value taken into -size/2 .. size/2 - 1 (size a
 * power of two). */
int32_t motion_wrap_step(int32_t change, int32_t size);
/* v shrunk toward 0 by s; with the eight-pixel rule a result outside -8..8
 * becomes 0. */
float motion_shrink(float v, float s, int eight_rule);
/* One BG axis stepped by delta at field counter n: sets and answers the
 * speed by which its residual shrinks. */
float motion_bg_rhythm_step(LayerBgMotion* bg, int axis, uint32_t n, int32_t delta);
/* One sprite stepped by map step (sx, sy) at field counter n: sets the
 * speeds; answers the divisor N (above 1 when the step is spread). */
int32_t motion_sprite_rhythm_step(LayerSpriteMotion* s, uint32_t n, int32_t sx, int32_t sy);
/* One axis of the eased camera (level 1 or 2); answers whether the axis is
 * off the camera. */
int motion_camera_eased(LayerCameraMotion* cam, int axis, int level);
/* One axis of the minimal camera (level 0); answers whether it is off. */
int motion_camera_minimal(LayerCameraMotion* cam, int axis);
/* The larger per-axis change of the shown camera this field, at least 0. */
float motion_camera_motion(const LayerCameraMotion* cam);

/* BG steps, battle screen, camera continuity, follow, calm shake,
 * residuals, follows camera and the steady camera of one field. */
void motion_track_bgs(LayerMotionState* m, const LayerMotionSettings* settings, const LayerTrackState* cur,
                      const LayerTrackState* prev, const FieldCapture* capture, uint32_t n);
/* The number (1-11) of the group with exactly these values, appended when
 * new; 0 (the static group) when twelve groups exist. Never matches group 0. */
int sprite_group_find_or_add(LayerMotionState* m, int32_t step_x, int32_t step_y, int32_t is_static,
                             const float prev_residual[2], const float residual[2]);
/* Tracks the capture's 128 sprites into the current track state and
 * assigns their groups (the pictures are not touched). */
void motion_group_sprites(LayerMotionState* m, const LayerMotionSettings* settings, LayerTrackState* cur,
                          const LayerTrackState* prev, const FieldCapture* capture, uint32_t n);
/* The motion fields of a result that passed. */
void motion_result_fill(LayerFieldResult* result, const LayerMotionState* m, const LayerMotionSettings* settings);

#ifdef __cplusplus
}
#endif

#endif
