// The numeric rules of layer motion: wrapped steps, shrinking residuals,
// the two rhythm steps and the steady camera's levels. f32 throughout, so
// that equal motions give bit-equal residuals.
#include <cmath>
#include <cstring>

#include "title/layers/motion.h"

namespace {

// Holds the arithmetic that spreads whole-pixel steps over several fields. A residual is the part
// of a step not yet shown: a step is subtracted from it and motion_shrink brings it back to 0, at
// a speed the rhythm functions derive from the time between steps. The camera functions do the
// same for the camera offset, with a velocity or a fixed limit. They read prev_offset, which the
// caller must have set for this field.
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

extern "C" {

LayerMotionSettings layer_motion_settings_default(void) {
  LayerMotionSettings s;
  s.glide = 1;
  s.steady_camera = 1;
  s.ease_level = 2;
  s.rhythm_glide = 1;
  s.calm_shake = 1;
  s.sprite_delay = 0;
  return s;
}

void layer_motion_init(LayerMotionState* m) {
  std::memset(m, 0, sizeof *m);
  for (LayerBgMotion& bg : m->bg) {
    bg.follow = 1;
    bg.last_step_field[0] = bg.last_step_field[1] = -1000;
  }
  for (LayerSpriteMotion& s : m->sprite) s.last_step_field = -1000;
  m->group_count = 1;
  m->groups[0].is_static = 1;
  m->still_shift_sprite = -1;
}

// The mask needs a power of two: with size 256 a change of 250 becomes -6, and exactly half, 128,
// becomes -128.
int32_t motion_wrap_step(int32_t change, int32_t size) { return ((change + size / 2) & (size - 1)) - size / 2; }

float motion_shrink(float v, float s, int eight_rule) {
  float r = 0.0f;
  if (v > 0.0f)
    r = v > s ? v - s : 0.0f;
  else if (v < 0.0f)
    r = -v > s ? v + s : 0.0f;
  // Tested after shrinking, so 8.5 shrunk by 1 stays as 7.5.
  if (eight_rule && (r < -8.0f || r > 8.0f)) r = 0.0f;
  return r;
}

float motion_bg_rhythm_step(LayerBgMotion* bg, int axis, uint32_t n, int32_t delta) {
  const int32_t interval = (int32_t)n - bg->last_step_field[axis];
  const float size = (float)(delta < 0 ? -delta : delta);
  float speed;
  // Two equal intervals in a row set a rhythm: a step of 4 every 4 fields gets speed 1 and shows
  // as residuals -3, -2, -1, 0.
  if (interval >= 2 && interval <= 8 && interval == bg->last_interval[axis]) {
    bg->rhythm[axis] = interval;
    speed = size / (float)interval;
  } else if (bg->rhythm[axis] && interval >= 2 && interval <= 9 && interval - bg->rhythm[axis] <= 1 &&
             bg->rhythm[axis] - interval <= 1) {
    speed = size / (float)interval;
  } else {
    // The extra quarter pixel clears the whole step in this field and wears down any older
    // remainder.
    speed = size + 0.25f;
  }
  bg->last_interval[axis] = interval;
  bg->last_step_field[axis] = (int32_t)n;
  bg->speed[axis] = speed;
  return speed;
}

int32_t motion_sprite_rhythm_step(LayerSpriteMotion* s, uint32_t n, int32_t sx, int32_t sy) {
  const int32_t interval = (int32_t)n - s->last_step_field;
  int32_t divisor;
  if (interval >= 2 && interval <= 4) {
    if (interval == s->last_interval) {
      s->rhythm = interval;
      divisor = interval;
    } else {
      s->rhythm = 0;
      divisor = 1;
    }
  } else if (interval == 1) {
    s->rhythm = 0;
    divisor = 1;
  } else {
    // After a longer pause the last rhythm is used again, so a sprite that resumes walking is
    // spread from its first step.
    divisor = s->rhythm ? s->rhythm : 1;
  }
  s->last_interval = interval;
  s->last_step_field = (int32_t)n;
  const int32_t step[2] = {sx, sy};
  for (int a = 0; a < 2; a++) {
    const float size = (float)(step[a] < 0 ? -step[a] : step[a]);
    s->speed[a] = divisor > 1 ? size / (float)divisor : size + 0.25f;
  }
  return divisor;
}

// The lag e is the old offset less the new step, which keeps the shown camera in place; velocity
// then closes it. The target speed is one that can still brake to 0 over that distance: at level 2
// a lag of 8 gives 1 pixel per field. Acceleration is limited to a, or four times that when the
// direction must reverse.
int motion_camera_eased(LayerCameraMotion* cam, int axis, int level) {
  const float a = level == 1 ? 0.125f : 0.0625f;
  const float limit = level == 1 ? 7.0f : 12.0f;
  const float p = cam->prev_offset[axis];
  const float e = p - (float)cam->step[axis];
  float& v = cam->velocity[axis];
  float w = 0.0f, s = a;
  if (std::fabs(e) > 0.000001f) {
    // Never faster than the lag that is left: a target speed above it
    // overshoots, and near the target the axis would swing by a / 2 either
    // side for ever instead of settling.
    w = std::fmin(std::sqrt(2.0f * a * std::fabs(e)), std::fabs(e));
    if (e > 0.0f) w = -w;
    s = w * v < 0.0f ? 4.0f * a : a;
  }
  v = v + clampf(w - v, -s, s);
  const float e2 = clampf(e + v, -limit, limit);
  if (std::fabs(e2) < 0.015625f && std::fabs(v) < a) {
    v = 0.0f;
    cam->offset[axis] = 0.0f;
    return p != 0.0f;
  }
  cam->offset[axis] = e2;
  return e2 != 0.0f || p != 0.0f;
}

int motion_camera_minimal(LayerCameraMotion* cam, int axis) {
  const float p = cam->prev_offset[axis];
  const int32_t d = cam->step[axis];
  if (d != 0) {
    cam->offset[axis] = clampf(p - (float)d / 8.0f, -1.0f, 1.0f);
    // The offset never exceeds 1 and hold is at least 1 here, so the first still field brings the
    // offset straight to 0.
    cam->hold[axis] = d < 0 ? -d : d;
  } else {
    cam->offset[axis] = motion_shrink(p, cam->hold[axis] ? (float)cam->hold[axis] : 1.0f, 0);
    cam->hold[axis] = 0;
  }
  return cam->offset[axis] != 0.0f || p != 0.0f;
}

float motion_camera_motion(const LayerCameraMotion* cam) {
  float best = 0.0f;
  for (int a = 0; a < 2; a++) {
    // A step of 4 with the offset going from 0 to -3.5 moves the shown camera by only 0.5.
    const float v = std::fabs((float)cam->step[a] + cam->offset[a] - cam->prev_offset[a]);
    if (v > best) best = v;
  }
  return best;
}

}  // extern "C"
