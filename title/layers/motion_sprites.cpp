// Sprite grouping: each sprite's screen step and residual, its group of
// equal motion (at most twelve, group 0 static), and the still-sprite
// figures of the glide log.
#include <cmath>
#include <cstring>

#include "title/layers/layer_raster.h"
#include "title/layers/motion.h"

namespace {

void reset_sprite(LayerSpriteMotion& s) {
  s.residual[0] = s.residual[1] = 0.0f;
  s.last_step_field = -1000;
  s.map_known = 0;
}

// The residual shrunk by the stored speed, or by 1 when that is not positive.
float settle(const LayerSpriteMotion& s, int a) {
  return motion_shrink(s.residual[a], s.speed[a] > 0.0f ? s.speed[a] : 1.0f, 1);
}

int first_non_blank(const FieldCapture* c) {
  for (int i = 0; i < CAPTURE_LINES; i++)
    if (!(c->lines[i].inidisp & 0x80)) return i;
  return CAPTURE_LINES - 1;
}

}  // namespace

extern "C" {

int sprite_group_find_or_add(LayerMotionState* m, int32_t step_x, int32_t step_y, int32_t is_static,
                             const float prev_residual[2], const float residual[2]) {
  for (int g = 1; g < m->group_count; g++) {
    const LayerSpriteGroup& e = m->groups[g];
    if (e.step_x == step_x && e.step_y == step_y && e.is_static == is_static &&
        e.prev_residual[0] == prev_residual[0] && e.prev_residual[1] == prev_residual[1] &&
        e.residual[0] == residual[0] && e.residual[1] == residual[1])
      return g;
  }
  if (m->group_count >= LAYER_GROUPS) return 0;
  LayerSpriteGroup& e = m->groups[m->group_count];
  e.step_x = step_x;
  e.step_y = step_y;
  e.is_static = is_static;
  e.prev_residual[0] = prev_residual[0];
  e.prev_residual[1] = prev_residual[1];
  e.residual[0] = residual[0];
  e.residual[1] = residual[1];
  return m->group_count++;
}

void motion_group_sprites(LayerMotionState* m, const LayerMotionSettings* settings, LayerTrackState* cur,
                          const LayerTrackState* prev, const FieldCapture* c, uint32_t n) {
  const LayerMotionSettings& st = *settings;
  const int32_t* cam = m->camera.step;
  static const float kZero[2] = {0.0f, 0.0f};

  // 1. Diagnostics and groups back to group 0 alone.
  m->still_sprites = 0;
  m->still_shift_max = 0.0f;
  m->still_shift_sprite = -1;
  std::memset(m->groups, 0, sizeof m->groups);
  m->groups[0].is_static = 1;
  m->group_count = 1;

  // 2. The size pair of the first non-blank line.
  const uint8_t obsel = c->lines[first_non_blank(c)].obsel;

  for (int j = 0; j < 128; j++) {
    LayerSpriteMotion& sp = m->sprite[j];
    m->sprite_group[j] = 0;

    // 3. Position and visibility.
    const int high = (c->oam_high[j >> 2] >> ((j & 3) * 2)) & 3;
    int32_t x = c->oam[4 * j] | ((high & 1) << 8);
    if (x >= 256) x -= 512;
    const int32_t y = c->oam[4 * j + 1];
    const int32_t size = layer_sprite_width(obsel, high >> 1);
    const int visible = x + size > 0 && (y <= 223 || y + size > 256);
    cur->sprite_x[j] = x;
    cur->sprite_y[j] = y;
    cur->sprite_visible[j] = visible;
    const bool hud = y >= 176 && y <= 223;

    // 4. Nothing to track.
    if (!visible || !st.glide || !prev->valid) {
      reset_sprite(sp);
      continue;
    }

    // 5. Coming into view or jumping: fixed to the map this field.
    int32_t dx = (x - prev->sprite_x[j]) & 511;
    if (dx >= 256) dx -= 512;
    int32_t dy = (y - prev->sprite_y[j]) & 255;
    if (dy >= 128) dy -= 256;
    if (!prev->sprite_visible[j] || dx < -8 || dx > 8 || dy < -8 || dy > 8) {
      reset_sprite(sp);
      if (!hud) m->sprite_group[j] = (uint8_t)sprite_group_find_or_add(m, -cam[0], -cam[1], 0, kZero, kZero);
      continue;
    }

    const int32_t sx = dx + cam[0], sy = dy + cam[1];
    const float old[2] = {sp.residual[0], sp.residual[1]};
    int32_t key_x = dx, key_y = dy;
    const float* key_prev = kZero;
    if (dx == 0 && dy == 0) {
      // 6. Standing on the screen.
      if (hud || (!st.rhythm_glide && !st.steady_camera)) {
        sp.residual[0] = sp.residual[1] = 0.0f;
        continue;
      }
      if (!st.rhythm_glide) {
        sp.residual[0] = sp.residual[1] = 0.0f;
      } else {
        sp.residual[0] = settle(sp, 0);
        sp.residual[1] = settle(sp, 1);
        key_prev = old;
      }
    } else if (!st.rhythm_glide) {
      // 7. Moved, shown at once.
      sp.residual[0] = sp.residual[1] = 0.0f;
    } else {
      if (sx == 0 && sy == 0) {
        sp.residual[0] = settle(sp, 0);
        sp.residual[1] = settle(sp, 1);
      } else {
        if (motion_sprite_rhythm_step(&sp, n, sx, sy) > 1) m->rhythm_steps++;
        sp.residual[0] = motion_shrink(old[0] - (float)sx, sp.speed[0], 1);
        sp.residual[1] = motion_shrink(old[1] - (float)sy, sp.speed[1], 1);
      }
      key_prev = old;
    }

    // 8. The group of equal motion.
    const float now[2] = {sp.residual[0], sp.residual[1]};
    const int g = sprite_group_find_or_add(m, key_x, key_y, 0, key_prev, key_prev == kZero ? kZero : now);
    m->sprite_group[j] = (uint8_t)g;

    // 9. Where it is shown on the map, and how far a still one drifted.
    if (g == 0) continue;
    const float p[2] = {(float)(x + cur->hofs[0]) + sp.residual[0], (float)(y + cur->vofs[0]) + sp.residual[1]};
    if (sx == 0 && sy == 0 && sp.map_known && m->camera.tracking_active) {
      float shift = std::fmax(std::fabs(p[0] - sp.map_pos[0]), std::fabs(p[1] - sp.map_pos[1]));
      if (shift > 128.0f) shift = 0.0f;
      m->still_sprites++;
      if (shift > m->still_shift_max) {
        m->still_shift_max = shift;
        m->still_shift_sprite = j;
      }
    }
    sp.map_pos[0] = p[0];
    sp.map_pos[1] = p[1];
    sp.map_known = 1;
  }
}

}  // extern "C"
