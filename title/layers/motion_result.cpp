// The motion fields a passed field hands to the presentation side.
#include "title/layers/motion.h"

// Copies the motion state of a finished field into the result, so it has to run after the BGs are
// tracked and the sprites grouped.
extern "C" void motion_result_fill(LayerFieldResult* r, const LayerMotionState* m, const LayerMotionSettings* s) {
  for (int k = 0; k < 3; k++) {
    const LayerBgMotion& bg = m->bg[k];
    r->bg_step_x[k] = bg.step[0];
    r->bg_step_y[k] = bg.step[1];
    r->bg_follows_camera[k] = bg.follows_camera;
    for (int a = 0; a < 2; a++) {
      r->bg_prev_residual[k][a] = bg.prev_residual[a];
      r->bg_residual[k][a] = bg.residual[a];
    }
  }
  for (int a = 0; a < 2; a++) {
    r->prev_camera_offset[a] = m->camera.prev_offset[a];
    r->camera_offset[a] = m->camera.offset[a];
  }
  r->camera_motion = m->camera.motion;
  // Needs both the setting and a tracked camera, so it drops to 0 on a battle screen or a scroll
  // jump.
  r->steady_camera_active = m->camera.tracking_active && s->steady_camera ? 1 : 0;
  r->glide_on = s->glide ? 1 : 0;
  r->group_count = m->group_count;
  // Entries from group_count up keep whatever the result held before.
  for (int g = 0; g < m->group_count; g++) {
    const LayerSpriteGroup& e = m->groups[g];
    r->group_step_x[g] = e.step_x;
    r->group_step_y[g] = e.step_y;
    r->group_static[g] = e.is_static;
    for (int a = 0; a < 2; a++) {
      r->group_prev_residual[g][a] = e.prev_residual[a];
      r->group_residual[g][a] = e.residual[a];
    }
  }
}
