// The layer motion rules over hand-made track states: BG steps and
// residuals, rhythm glide, follow, calm shake, the steady camera's levels and
// sprite groups.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "title/layers/motion.h"

namespace {

// One field after another: the caller sets the scrolls, TM of line 1 and
// the OAM; step() tracks the field and makes it the previous one.
class Tracker {
 public:
  Tracker() {
    layer_motion_init(&m);
    std::memset(&cur, 0, sizeof cur);
    std::memset(&prev, 0, sizeof prev);
    std::memset(&capture(), 0, sizeof(FieldCapture));
    for (int k = 0; k < 3; k++) {
      cur.single_scroll[k] = 1;
      cur.map_width[k] = cur.map_height[k] = 512;
      cur.identity[k] = 0x11 * (k + 1);
    }
    for (int j = 0; j < 128; j++) sprite(j, 0, 0xF0);  // below the screen
    settings = layer_motion_settings_default();
  }
  static FieldCapture& capture() {
    static FieldCapture c;
    return c;
  }
  void sprite(int j, int x, int y) {
    FieldCapture& c = capture();
    c.oam[4 * j] = (uint8_t)x;
    c.oam[4 * j + 1] = (uint8_t)y;
    const int shift = (j & 3) * 2;
    c.oam_high[j >> 2] = (uint8_t)((c.oam_high[j >> 2] & ~(3 << shift)) | (((x >> 8) & 1) << shift));
  }
  void battle(bool on) { capture().lines[0].tm = on ? 0x08 : 0x00; }
  void step(bool sprites = false) {
    motion_track_bgs(&m, &settings, &cur, &prev, &capture(), ++n);
    if (sprites) motion_group_sprites(&m, &settings, &cur, &prev, &capture(), n);
    cur.valid = 1;
    prev = cur;
  }
  LayerMotionState m;
  LayerMotionSettings settings;
  LayerTrackState cur, prev;
  uint32_t n = 100;
};

TEST(MotionRules, WrappedStepsAndShrinking) {
  struct {
    int32_t change, size, step;
  } wraps[] = {{3, 256, 3}, {-3, 256, -3}, {253, 256, -3}, {128, 256, -128}, {127, 256, 127},
               {-65533, 512, 3}, {1020, 1024, -4}};
  for (const auto& w : wraps) EXPECT_EQ(motion_wrap_step(w.change, w.size), w.step) << w.change << " " << w.size;
  struct {
    float v, s;
    int eight;
    float r;
  } shrinks[] = {{3.0f, 1.0f, 1, 2.0f}, {-3.0f, 1.0f, 1, -2.0f}, {1.0f, 1.0f, 1, 0.0f}, {-0.5f, 2.0f, 1, 0.0f},
                 {10.0f, 1.0f, 1, 0.0f}, {10.0f, 1.0f, 0, 9.0f}, {-9.0f, 0.5f, 1, 0.0f}, {0.0f, 1.0f, 1, 0.0f}};
  for (const auto& s : shrinks) EXPECT_EQ(motion_shrink(s.v, s.s, s.eight), s.r) << s.v << " " << s.s;
}

// BG2 steps 8 px every 4 fields while BG1 stands: first shown at once,
// spread over the interval once two equal intervals confirm the rhythm.
TEST(MotionRules, RhythmOfABgObjectSettlesAfterTheSecondEqualInterval) {
  Tracker t;
  t.step();  // history
  std::vector<float> residuals, speeds;
  for (int f = 0; f < 16; f++) {
    if (f % 4 == 0) t.cur.hofs[1] += 8;
    t.step();
    residuals.push_back(t.m.bg[1].residual[0]);
    speeds.push_back(t.m.bg[1].speed[0]);
  }
  EXPECT_EQ(speeds[0], 8.25f);
  EXPECT_EQ(residuals[0], 0.0f);  // shown at once
  EXPECT_EQ(speeds[4], 8.25f);    // one interval of 4: no rhythm yet
  EXPECT_EQ(t.m.bg[1].rhythm[0], 4);
  const std::vector<float> spread = {-6, -4, -2, 0, -6, -4, -2, 0};
  EXPECT_EQ(std::vector<float>(residuals.begin() + 8, residuals.end()), spread);
  EXPECT_EQ(speeds[8], 2.0f);
}

TEST(MotionRules, RhythmToleranceKeepsTheSpreadWithinOneField) {
  struct {
    int interval;
    float speed;
  } cases[] = {{5, 8.0f / 5.0f}, {3, 8.0f / 3.0f}, {4, 2.0f}, {6, 8.25f}, {1, 8.25f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval);
    LayerBgMotion bg;
    std::memset(&bg, 0, sizeof bg);
    bg.last_step_field[0] = -1000;
    uint32_t n = 10;
    for (int i = 0; i < 3; i++, n += 4) motion_bg_rhythm_step(&bg, 0, n, 8);
    ASSERT_EQ(bg.rhythm[0], 4);
    EXPECT_EQ(motion_bg_rhythm_step(&bg, 0, n - 4 + c.interval, -8), c.speed);
  }
  // A rhythm of 9 is never confirmed, one of 8 is.
  for (int interval : {8, 9}) {
    LayerBgMotion bg;
    std::memset(&bg, 0, sizeof bg);
    bg.last_step_field[0] = -1000;
    for (int i = 0; i < 3; i++) motion_bg_rhythm_step(&bg, 0, 10 + i * interval, 8);
    EXPECT_EQ(bg.rhythm[0], interval == 8 ? 8 : 0) << interval;
  }
}

TEST(MotionRules, SpriteRhythmStep) {
  LayerSpriteMotion s;
  std::memset(&s, 0, sizeof s);
  s.last_step_field = -1000;
  struct {
    uint32_t n;
    int32_t divisor;
    float speed;
  } steps[] = {{10, 1, 8.25f}, {14, 1, 8.25f}, {18, 4, 2.0f}, {26, 4, 2.0f}, {27, 1, 8.25f}, {29, 1, 8.25f}};
  for (const auto& st : steps) {
    EXPECT_EQ(motion_sprite_rhythm_step(&s, st.n, 8, -8), st.divisor) << st.n;
    EXPECT_EQ(s.speed[0], st.speed) << st.n;
    EXPECT_EQ(s.speed[1], st.speed) << st.n;
  }
}

TEST(MotionRules, FollowIsLostAfterThreeStillFieldsAndRegained) {
  Tracker t;
  t.step();
  int follows[5];
  for (int f = 0; f < 5; f++) {
    t.cur.hofs[0] += 2;  // the camera moves, BG2 stands
    t.step();
    follows[f] = t.m.bg[1].follow;
  }
  EXPECT_EQ(follows[1], 1);
  EXPECT_EQ(follows[2], 0);  // still count 3
  EXPECT_EQ(t.m.bg[1].follows_camera, 0);
  EXPECT_EQ(t.m.bg[2].still_count, 5);
  // BG2 stands while BG1 stands too: nothing changes.
  t.step();
  EXPECT_EQ(t.m.bg[1].still_count, 5);
  t.cur.hofs[0] += 2;
  t.cur.hofs[1] += 2;
  t.step();
  EXPECT_EQ(t.m.bg[1].follow, 1);
  EXPECT_EQ(t.m.bg[1].still_count, 0);
  EXPECT_EQ(t.m.bg[1].follows_camera, 1);
  // Moving on its own clears the still count but keeps follow 0.
  for (int f = 0; f < 3; f++) {
    t.cur.hofs[0] += 2;
    t.step();
  }
  ASSERT_EQ(t.m.bg[1].follow, 0);
  t.cur.hofs[0] += 2;
  t.cur.hofs[1] += 1;
  t.step();
  EXPECT_EQ(t.m.bg[1].follow, 0);
  EXPECT_EQ(t.m.bg[1].still_count, 0);
}

TEST(MotionRules, IdentityChangeResetsThatBg) {
  Tracker t;
  t.settings.steady_camera = 0;
  t.step();
  for (int f = 0; f < 9; f++) {
    if (f % 4 == 0) t.cur.hofs[2] += 8;
    t.step();
  }
  ASSERT_EQ(t.m.bg[2].rhythm[0], 4);
  ASSERT_NE(t.m.bg[2].residual[0], 0.0f);
  t.cur.identity[2] ^= 0x100;
  t.step();
  EXPECT_EQ(t.m.bg[2].residual[0], 0.0f);
  EXPECT_EQ(t.m.bg[2].prev_residual[0], 0.0f);
  EXPECT_EQ(t.m.bg[2].rhythm[0], 0);
  EXPECT_EQ(t.m.bg[2].last_step_field[0], -1000);
  EXPECT_EQ(t.m.bg[2].step[0], 0);
}

TEST(MotionRules, LargeCameraStepBreaksContinuity) {
  Tracker t;
  t.step();
  t.cur.hofs[0] += 8;
  t.step();
  ASSERT_EQ(t.m.camera.tracking_active, 1);
  ASSERT_NE(t.m.camera.offset[0], 0.0f);
  ASSERT_NE(t.m.camera.velocity[0], 0.0f);
  t.cur.hofs[0] += 16;
  t.step();
  EXPECT_EQ(t.m.camera.tracking_active, 0);
  EXPECT_EQ(t.m.camera.continuity, 0);
  EXPECT_EQ(t.m.camera.step[0], 0);
  EXPECT_EQ(t.m.camera.offset[0], 0.0f);
  EXPECT_EQ(t.m.camera.prev_offset[0], 0.0f);
  EXPECT_EQ(t.m.camera.velocity[0], 0.0f);
  EXPECT_EQ(t.m.bg[0].step[0], 0);
}

TEST(MotionRules, EasedCameraLagStaysWithinItsLimitAndReturnsToExactlyZero) {
  for (int level : {1, 2})
    for (int jump = -8; jump <= 8; jump++) {
      if (!jump) continue;
      SCOPED_TRACE(testing::Message() << "level " << level << ", jump " << jump);
      Tracker t;
      t.settings.ease_level = level;
      t.step();
      t.cur.vofs[0] += jump;
      float worst = 0.0f;
      int settled = -1;
      uint64_t off = 0;
      for (int f = 0; f < 60 && settled < 0; f++) {
        t.step();
        worst = std::fmax(worst, std::fabs(t.m.camera.offset[1]));
        off += t.m.camera.offset[1] != 0.0f || t.m.camera.prev_offset[1] != 0.0f;
        if (t.m.camera.offset[1] == 0.0f && t.m.camera.velocity[1] == 0.0f) settled = f;
      }
      ASSERT_GT(settled, 0);
      EXPECT_LE(worst, level == 2 ? 12.0f : 7.0f);
      EXPECT_GE(worst, std::fmin(std::abs(jump) - 1.0f, 7.0f));
      EXPECT_EQ(t.m.off_camera_fields, off);
      EXPECT_GE(off, (uint64_t)settled);
      for (int f = 0; f < 5; f++) {
        t.step();
        EXPECT_EQ(t.m.camera.offset[1], 0.0f);
        EXPECT_EQ(t.m.camera.velocity[1], 0.0f);
      }
      EXPECT_EQ(t.m.off_camera_fields, off);
    }
}

TEST(MotionRules, EasedAxisSnapsToZeroOnlyBelowBothThresholds) {
  struct {
    float prev, velocity, offset, velocity_after;
  } cases[] = {
      {0.002f, 0.0f, 0.0f, 0.0f},  // |e'| and |v| small: exactly 0
      {0.0f, 0.0f, 0.0f, 0.0f},    // at rest
  };
  for (const auto& c : cases) {
    LayerCameraMotion cam;
    std::memset(&cam, 0, sizeof cam);
    cam.prev_offset[0] = c.prev;
    cam.velocity[0] = c.velocity;
    EXPECT_EQ(motion_camera_eased(&cam, 0, 2), c.prev != 0.0f);
    EXPECT_EQ(cam.offset[0], c.offset);
    EXPECT_EQ(cam.velocity[0], c.velocity_after);
  }
  // A lag of 0.5 with the velocity near its limit keeps going.
  LayerCameraMotion cam;
  std::memset(&cam, 0, sizeof cam);
  cam.prev_offset[0] = 0.5f;
  EXPECT_TRUE(motion_camera_eased(&cam, 0, 2));
  EXPECT_EQ(cam.velocity[0], -0.0625f);
  EXPECT_EQ(cam.offset[0], 0.4375f);
}

TEST(MotionRules, MinimalCameraLevel) {
  struct {
    float prev;
    int32_t step, hold;
    float offset;
    int32_t hold_after;
    int off;
  } cases[] = {
      {0.0f, 4, 0, -0.5f, 4, 1},  {-0.5f, 4, 4, -1.0f, 4, 1}, {0.0f, -3, 0, 0.375f, 3, 1},
      {0.0f, 8, 0, -1.0f, 8, 1},  {-1.0f, 0, 4, 0.0f, 0, 1},  {0.75f, 0, 0, 0.0f, 0, 1},
      {1.5f, 0, 0, 0.5f, 0, 1},   {0.0f, 0, 0, 0.0f, 0, 0},
  };
  for (const auto& c : cases) {
    LayerCameraMotion cam;
    std::memset(&cam, 0, sizeof cam);
    cam.prev_offset[1] = c.prev;
    cam.step[1] = c.step;
    cam.hold[1] = c.hold;
    EXPECT_EQ(motion_camera_minimal(&cam, 1), c.off) << c.prev << " " << c.step;
    EXPECT_EQ(cam.offset[1], c.offset) << c.prev << " " << c.step;
    EXPECT_EQ(cam.hold[1], c.hold_after);
  }
}

TEST(MotionRules, CalmShakeHoldsBackBattleJitter) {
  Tracker t;
  t.battle(true);
  t.step();
  // A 2 px jitter on BG2: taken into the residual, so the layer stays put.
  t.cur.hofs[1] += 2;
  t.step();
  EXPECT_EQ(t.m.bg[1].shake_hold, 12);
  EXPECT_EQ(t.m.shake_moves, 1u);
  EXPECT_EQ(t.m.bg[1].step[0], 2);
  EXPECT_EQ(t.m.bg[1].residual[0], -2.0f);
  EXPECT_EQ(t.m.camera.continuity, 0);  // no camera on a battle screen
  t.cur.hofs[1] -= 2;
  t.step();
  EXPECT_EQ(t.m.shake_moves, 2u);
  EXPECT_EQ(t.m.bg[1].residual[0], 0.0f);
  // A one-sided jitter is held without shrinking for 11 more fields.
  t.cur.hofs[1] += 3;
  t.step();
  for (int f = 0; f < 11; f++) {
    t.step();
    EXPECT_EQ(t.m.bg[1].residual[0], -3.0f) << f;
  }
  t.step();  // 12 fields without a jitter: shrinking again
  EXPECT_EQ(t.m.bg[1].shake_hold, 0);
  EXPECT_EQ(t.m.bg[1].residual[0], -2.0f);
  // A 1 px jitter is shown: no hold, the step shown within the field.
  Tracker u;
  u.battle(true);
  u.step();
  u.cur.vofs[2] += 1;
  u.step();
  EXPECT_EQ(u.m.bg[2].shake_hold, 0);
  EXPECT_EQ(u.m.shake_moves, 0u);
  EXPECT_EQ(u.m.bg[2].residual[1], 0.0f);
  // Calm shake off: the 2 px jitter is shown too.
  Tracker v;
  v.settings.calm_shake = 0;
  v.battle(true);
  v.step();
  v.cur.hofs[1] += 2;
  v.step();
  EXPECT_EQ(v.m.bg[1].shake_hold, 0);
  EXPECT_EQ(v.m.bg[1].residual[0], 0.0f);
}

TEST(MotionRules, GlideOffTracksNothing) {
  Tracker t;
  t.settings.glide = 0;
  t.settings.steady_camera = t.settings.rhythm_glide = 0;
  t.sprite(3, 50, 60);
  t.step(true);
  t.cur.hofs[0] += 2;
  t.cur.vofs[1] += 3;
  t.sprite(3, 52, 60);
  t.step(true);
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(t.m.bg[k].step[0], 0);
    EXPECT_EQ(t.m.bg[k].step[1], 0);
    EXPECT_EQ(t.m.bg[k].residual[0], 0.0f);
  }
  EXPECT_EQ(t.m.camera.tracking_active, 0);
  EXPECT_EQ(t.m.group_count, 1);
  EXPECT_EQ(t.m.sprite_group[3], 0);
}

TEST(MotionRules, FindOrAddMatchesExactValuesAndFallsBackToTheStaticGroup) {
  LayerMotionState m;
  layer_motion_init(&m);
  const float z[2] = {0, 0}, r1[2] = {-6, 0}, r2[2] = {-6.0f, 1e-7f};
  EXPECT_EQ(sprite_group_find_or_add(&m, 0, 0, 1, z, z), 1);  // group 0 is never matched
  EXPECT_EQ(sprite_group_find_or_add(&m, 2, 0, 0, z, r1), 2);
  EXPECT_EQ(sprite_group_find_or_add(&m, 2, 0, 0, z, r2), 3);
  EXPECT_EQ(sprite_group_find_or_add(&m, 2, 0, 0, z, r1), 2);
  EXPECT_EQ(sprite_group_find_or_add(&m, 2, 0, 0, r1, r1), 4);
  for (int g = 5; g < 12; g++) EXPECT_EQ(sprite_group_find_or_add(&m, g, 1, 0, z, z), g);
  EXPECT_EQ(m.group_count, 12);
  EXPECT_EQ(sprite_group_find_or_add(&m, 1, 1, 0, z, z), 0);  // a 13th kind of motion
  EXPECT_EQ(sprite_group_find_or_add(&m, 7, 1, 0, z, z), 7);
  EXPECT_EQ(m.group_count, 12);
}

TEST(MotionRules, SpriteSteppingEveryFourFieldsIsSpreadOnceItsRhythmIsKnown) {
  Tracker t;
  t.sprite(5, 40, 100);
  t.step(true);
  std::vector<float> residuals;
  std::vector<int> groups;
  int x = 40;
  for (int f = 0; f < 12; f++) {
    if (f % 4 == 0) t.sprite(5, x += 8, 100);
    t.step(true);
    residuals.push_back(t.m.sprite[5].residual[0]);
    groups.push_back(t.m.sprite_group[5]);
  }
  EXPECT_EQ(t.m.sprite[5].speed[0], 2.0f);
  const std::vector<float> expected = {0, 0, 0, 0, 0, 0, 0, 0, -6, -4, -2, 0};
  EXPECT_EQ(residuals, expected);
  EXPECT_EQ(t.m.rhythm_steps, 1u);
  for (int g : groups) EXPECT_NE(g, 0);
  // The group of the last field: standing, residual shrinking from -2 to 0.
  const LayerSpriteGroup& g = t.m.groups[groups.back()];
  EXPECT_EQ(g.step_x, 0);
  EXPECT_EQ(g.prev_residual[0], -2.0f);
  EXPECT_EQ(g.residual[0], 0.0f);
}

TEST(MotionRules, SpritesJumpingStandingInTheStatusAreaOrOverflowing) {
  Tracker t;
  t.settings.rhythm_glide = 0;
  t.sprite(0, 60, 120);
  for (int j = 1; j <= 14; j++) t.sprite(j, 10 + 16 * j, 40);
  t.sprite(30, 100, 200);  // the status area
  t.step(true);
  t.cur.hofs[0] += 2;  // the camera moves 2 px right
  t.sprite(0, 69, 120);  // 9 px: fixed to the map this field
  // Twelve more kinds of motion than the eleven free groups hold.
  for (int j = 1; j <= 14; j++) t.sprite(j, 10 + 16 * j + (j - 7) / 2, 40 + (j % 2 ? 0 : 1));
  t.step(true);
  ASSERT_NE(t.m.sprite_group[0], 0);
  const LayerSpriteGroup& jump = t.m.groups[t.m.sprite_group[0]];
  EXPECT_EQ(jump.step_x, -2);
  EXPECT_EQ(jump.step_y, 0);
  EXPECT_EQ(jump.is_static, 0);
  EXPECT_EQ(jump.prev_residual[0], 0.0f);
  EXPECT_EQ(jump.residual[0], 0.0f);
  EXPECT_EQ(t.m.sprite[0].last_step_field, -1000);
  EXPECT_EQ(t.m.sprite_group[30], 0);
  EXPECT_EQ(t.m.group_count, 12);
  EXPECT_EQ(t.m.sprite_group[13], 0);  // (3, 0): no group left
  EXPECT_EQ(t.m.sprite_group[14], 0);
  EXPECT_EQ(t.m.sprite_group[3], t.m.sprite_group[0]);  // (-2, 0) as well
  // Tracked again from the next field: one more pixel is an ordinary step.
  t.sprite(0, 70, 120);
  t.step(true);
  ASSERT_NE(t.m.sprite_group[0], 0);
  const LayerSpriteGroup& again = t.m.groups[t.m.sprite_group[0]];
  EXPECT_EQ(again.step_x, 1);
  EXPECT_EQ(t.m.sprite_group[30], 0);
}

TEST(MotionRules, StillSpriteInTheStatusAreaStaysStatic) {
  Tracker t;
  t.sprite(9, 30, 200);
  t.step(true);
  for (int f = 0; f < 4; f++) {
    t.cur.hofs[0] += 1;
    t.step(true);
    EXPECT_EQ(t.m.sprite_group[9], 0);
    EXPECT_EQ(t.m.groups[0].is_static, 1);
  }
}

TEST(MotionRules, StillSpritesOnTheMapAreCountedWithTheirDrift) {
  Tracker t;
  t.settings.rhythm_glide = 0;
  t.sprite(4, 50, 60);
  t.sprite(8, 90, 60);
  t.step(true);
  t.cur.hofs[0] += 2;  // camera step: sprites fixed to the map step by -2 on the screen
  t.sprite(4, 48, 60);
  t.sprite(8, 88, 60);
  t.step(true);
  EXPECT_EQ(t.m.still_sprites, 0);  // no shown position known yet
  EXPECT_EQ(t.m.sprite_group[4], t.m.sprite_group[8]);
  t.cur.hofs[0] += 2;
  t.sprite(4, 46, 60);
  t.sprite(8, 86, 60);
  t.step(true);
  EXPECT_EQ(t.m.still_sprites, 2);
  EXPECT_EQ(t.m.still_shift_max, 0.0f);
  EXPECT_EQ(t.m.still_shift_sprite, -1);
  t.cur.hofs[0] += 2;
  t.sprite(4, 44, 60);
  t.sprite(8, 84, 61);  // one pixel down on the map: a moved sprite, not counted
  t.step(true);
  EXPECT_EQ(t.m.still_sprites, 1);
  EXPECT_NE(t.m.sprite_group[4], t.m.sprite_group[8]);
}

}  // namespace
