// BG tracking of one field: steps, the battle screen, camera continuity,
// follow and still count, calm shake, residuals and the steady camera.
#include "title/layers/motion.h"

namespace {

// Works out for one field how far each BG scrolled and how much of that scroll is still held back
// from view. The BG steps come first, because BG1's step serves as the camera step that the other
// BGs are compared with. Each BG then gets a residual, which later fields shrink toward 0, and the
// steady camera is eased last. Residuals, follow flags and camera offsets live in the motion state
// from field to field, so the function must run once per field, in order.
bool within8(int32_t v) { return v >= -8 && v <= 8; }

// BG k can be tracked from the previous field: both fields have a dominant
// scroll (the identity word is checked apart).
bool trackable(const LayerMotionSettings& s, const LayerTrackState& cur, const LayerTrackState& prev, int k) {
  return s.glide && prev.valid && cur.single_scroll[k] && prev.single_scroll[k];
}

// The far-off last step field makes the next interval too long for any rhythm, so the first step
// after a reset is not spread.
void reset_bg(LayerBgMotion& bg) {
  bg.follow = 1;
  for (int a = 0; a < 2; a++) {
    bg.residual[a] = bg.prev_residual[a] = 0.0f;
    bg.last_step_field[a] = -1000;
    bg.last_interval[a] = 0;
    bg.rhythm[a] = 0;
  }
  bg.still_count = 0;
  bg.follows_camera = 0;
  bg.shake_hold = 0;
}

// Bit 7 of INIDISP is forced blank; a field blanked on every line gives -1 and so never counts as
// a battle screen.
int first_non_blank(const FieldCapture* c) {
  for (int i = 0; i < CAPTURE_LINES; i++)
    if (!(c->lines[i].inidisp & 0x80)) return i;
  return -1;
}

}  // namespace

extern "C" void motion_track_bgs(LayerMotionState* m, const LayerMotionSettings* settings, const LayerTrackState* cur,
                                 const LayerTrackState* prev, const FieldCapture* capture, uint32_t n) {
  const LayerMotionSettings& s = *settings;
  LayerCameraMotion& cam = m->camera;

  // 1. Steps; BG1's wrapped step decides camera continuity even at (0, 0).
  int32_t wrapped[3][2] = {};
  bool tracked[3] = {};
  for (int k = 0; k < 3; k++) {
    LayerBgMotion& bg = m->bg[k];
    bg.step[0] = bg.step[1] = 0;
    if (!trackable(s, *cur, *prev, k) || cur->identity[k] != prev->identity[k]) continue;
    // The scroll wraps at the map size: from 1022 to 2 on a map 1024 wide is a step of 4, not
    // -1020.
    wrapped[k][0] = motion_wrap_step(cur->hofs[k] - prev->hofs[k], cur->map_width[k]);
    wrapped[k][1] = motion_wrap_step(cur->vofs[k] - prev->vofs[k], cur->map_height[k]);
    // A jump on one axis drops the step on both, so a cut to another place is not glided.
    tracked[k] = within8(wrapped[k][0]) && within8(wrapped[k][1]);
    if (tracked[k]) {
      bg.step[0] = wrapped[k][0];
      bg.step[1] = wrapped[k][1];
    }
  }

  // 2. The battle screen shows BG4 on the main screen, which mode 1 never draws.
  const int first = first_non_blank(capture);
  m->battle_screen = first >= 0 && (capture->lines[first].tm & 0x08) ? 1 : 0;

  // 3.-4. Camera continuity.
  cam.prev_offset[0] = cam.offset[0];
  // Saved before the camera functions run, since they start from prev_offset and overwrite offset.
  cam.prev_offset[1] = cam.offset[1];
  cam.step[0] = cam.step[1] = 0;
  cam.continuity = !m->battle_screen && tracked[0];
  const int32_t c[2] = {cam.continuity ? m->bg[0].step[0] : 0, cam.continuity ? m->bg[0].step[1] : 0};
  const bool camera_moved = c[0] != 0 || c[1] != 0;

  // 5. Each BG.
  for (int k = 0; k < 3; k++) {
    LayerBgMotion& bg = m->bg[k];
    if (!trackable(s, *cur, *prev, k)) {
      reset_bg(bg);
      continue;
    }
    bg.prev_residual[0] = bg.residual[0];
    bg.prev_residual[1] = bg.residual[1];
    if (cur->identity[k] != prev->identity[k]) {
      reset_bg(bg);
      continue;
    }
    const int32_t* d = bg.step;
    // Stillness says something only while the camera moves. The third such field without a step of
    // its own ends following; a differing step restarts the count but leaves follow as it was.
    if (camera_moved) {
      if (d[0] == c[0] && d[1] == c[1]) {
        bg.follow = 1;
        bg.still_count = 0;
      } else if (d[0] != 0 || d[1] != 0) {
        bg.still_count = 0;
      } else if (++bg.still_count > 2) {
        bg.follow = 0;
      }
    }
    const bool jitter = d[0] > 1 || d[0] < -1 || d[1] > 1 || d[1] < -1;
    if (s.calm_shake && m->battle_screen && jitter) {
      // The jitter field and the eleven quiet fields after it are held; on the twelfth the
      // residual starts to shrink.
      bg.shake_hold = 12;
      m->shake_moves++;
    } else if (bg.shake_hold > 0) {
      bg.shake_hold--;
    }
    for (int a = 0; a < 2; a++) {
      // A following BG keeps only its motion relative to the camera: step 2 under camera step 2
      // leaves 0, as the camera offset already covers it.
      const int32_t delta = d[a] - (bg.follow == 1 ? c[a] : 0);
      float r;
      if (bg.shake_hold > 0) {
        // Nothing is shrunk here, so the picture stands still: a shake of 3 gives -3, and the
        // shake back returns it to 0.
        r = bg.prev_residual[a] - (float)delta;
        if (r < -8.0f || r > 8.0f) r = 0.0f;
      } else if (delta != 0 && s.rhythm_glide && !(k == 0 && cam.continuity)) {
        const float speed = motion_bg_rhythm_step(&bg, a, n, delta);
        r = motion_shrink(bg.prev_residual[a] - (float)delta, speed, 1);
      } else {
        r = motion_shrink(bg.prev_residual[a], bg.speed[a] > 0.0f ? bg.speed[a] : 1.0f, 1);
      }
      bg.residual[a] = r;
    }
    bg.follows_camera = cam.continuity && s.steady_camera && bg.follow == 1;
  }

  // 6. The steady camera.
  if (cam.continuity) {
    cam.step[0] = c[0];
    cam.step[1] = c[1];
    if (!cam.tracking_active) cam.prev_offset[0] = cam.prev_offset[1] = 0.0f;
    cam.tracking_active = 1;
    if (s.steady_camera) {
      int off = 0;
      // Both axes must run, as each call stores its own offset; the bitwise or does not skip the
      // second.
      for (int a = 0; a < 2; a++)
        off |= s.ease_level == 0 ? motion_camera_minimal(&cam, a) : motion_camera_eased(&cam, a, s.ease_level);
      if (off) m->off_camera_fields++;
    } else {
      cam.offset[0] = cam.offset[1] = 0.0f;
    }
  } else {
    // Without continuity, speed and lag are dropped at once, so an old offset cannot drift into
    // the next scene.
    cam.tracking_active = 0;
    for (int a = 0; a < 2; a++) {
      cam.velocity[a] = 0.0f;
      cam.hold[a] = 0;
      cam.offset[a] = cam.prev_offset[a] = 0.0f;
    }
  }
  cam.motion = motion_camera_motion(&cam);
}
