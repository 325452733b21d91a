// Layer motion through the builder: field sequences the PPU draws through
// the scene runner, each built and self-checked, with the motion carried
// into the result only for fields that pass.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "runtime/console/run_frame.h"
#include "tests/title/layers/layer_scene.h"
#include "title/layers.h"
#include "title/layers/layer_builder.h"

namespace {

using title_test::LayerScene;

// Drives the layer builder one field at a time: scene() prepares the picture data, build()
// numbers, captures and builds a field, and the helpers find sprites in the finished pictures. Two
// result slots alternate, so the last valid result stays readable while the next field is built.
// The capture, builder and mode are global state, hence the resets around each test.
class LayerMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VHLW_PPUDUMP");
    field_capture_reset_for_test();
    layers_reset_for_test();
    layers_set_mode_for_test(1);
    field_ = 40;
  }
  void TearDown() override {
    layers_set_mode_for_test(0);
    field_capture_reset_for_test();
  }
  // Mode 1 with BG1-BG3, every sprite hidden and sprite tiles 0, 1, 16 and
  // 17 opaque.
  static void scene(LayerScene& s) {
    s.mode1();
    s.hide_all_sprites();
    // Sixteen words make one 4-bit tile, and with all bits set each pixel has colour 15, so none
    // is transparent. Tiles 16 and 17 lie below 0 and 1 in the 16-wide tile table, which also
    // covers a 16x16 sprite.
    for (int tile : {0, 1, 16, 17})
      for (int word = 0; word < 16; word++) s.vram_word((uint16_t)(0x6000 + tile * 16 + word), 0xFFFF);
  }
  // Captures and builds the next field into the slot not holding the last
  // result; answers that result.
  const LayerFieldResult& build(LayerScene& s, int field_step = 1) {
    field_ += field_step;
    // The number is set before the capture and the build because history counts only across
    // consecutive fields; a field_step of 2 makes a gap on purpose.
    runtime_frame_number_set(field_);
    layers_build_field(slot_, s.capture());
    const LayerFieldResult& r = *layers_result(slot_);
    // After a valid build into slot 0, slot_ becomes 1 and last_slot_ is 0. After a refused one
    // slot_ stays, so the next build overwrites the refused slot, not the last good one.
    if (r.valid) slot_ ^= 1;
    last_slot_ = r.valid ? slot_ ^ 1 : slot_;
    return r;
  }
  // The smallest screen x of sprite j's pixels in a picture, or -1000.
  static int sprite_left(const LayerPicture& pic, int j) {
    // Columns are the outer loop, so the first match is the leftmost pixel. Pictures carry a
    // margin beside the screen, so the answer can be negative, and -1 could not mark a missing
    // sprite.
    for (int col = 0; col < LAYER_W; col++)
      for (int row = 0; row < LAYER_H; row++)
        if ((pic[row][col].colour & 0x8000) && (pic[row][col].prio & 0xFFF) == j) return col - LAYER_MARGIN;
    return -1000;
  }
  static int group_left(const LayerSlot& s, int groups, int j) {
    for (int g = 0; g < groups; g++) {
      const int x = sprite_left(s.groups[g], j);
      if (x != -1000) return x;
    }
    return -1000;
  }
  int field_ = 40;
  int slot_ = 0;
  int last_slot_ = 0;
};

TEST_F(LayerMotionTest, ResultCarriesTheMotionFieldsOfThreeGroupsAndAMovingBg1) {
  LayerScene s(5);
  scene(s);
  s.sprite(1, 60, 80, 0, 0x00, false);   // stands on the screen: moves with the camera
  s.sprite(2, 120, 90, 0, 0x02, false);  // one pixel right per field
  s.sprite(3, 30, 200, 0, 0x04, false);  // the status area
  int h = 5;
  for (int f = 0; f < 3; f++) {
    // BG1 scrolls to 5, 7 and 9: the first field has nothing to compare with, the other two step
    // by 2.
    s.scroll(0, (uint16_t)h, 7);
    s.sprite(2, 120 + f, 90, 0, 0x02, false);
    const LayerFieldResult& r = build(s);
    ASSERT_EQ(r.valid, 1) << f;
    h += 2;
  }
  const LayerFieldResult& r = *layers_result(last_slot_);
  const LayerMotionState& m = *layers_motion_state();
  EXPECT_EQ(r.glide_on, 1);
  EXPECT_EQ(r.steady_camera_active, 1);
  EXPECT_EQ(r.bg_step_x[0], 2);
  EXPECT_EQ(r.bg_step_y[0], 0);
  EXPECT_EQ(r.bg_step_x[1], 0);
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(r.bg_follows_camera[k], m.bg[k].follows_camera) << k;
    EXPECT_EQ(r.bg_prev_residual[k][0], m.bg[k].prev_residual[0]);
    EXPECT_EQ(r.bg_residual[k][1], m.bg[k].residual[1]);
  }
  EXPECT_EQ(r.bg_follows_camera[0], 1);
  // Eased level 2 after two 2 px camera steps.
  EXPECT_EQ(r.prev_camera_offset[0], -1.9375f);
  // The lag takes the step, then eases back a little faster each field: 0 - 2 + 0.0625 = -1.9375,
  // then -1.9375 - 2 + 0.125 = -3.8125.
  EXPECT_EQ(r.camera_offset[0], -3.8125f);
  EXPECT_EQ(r.camera_offset[1], 0.0f);
  EXPECT_EQ(r.camera_motion, m.camera.motion);
  // The field's camera step plus the change in lag: 2 - 3.8125 + 1.9375 = 0.125 px.
  EXPECT_EQ(r.camera_motion, 2.0f - 3.8125f + 1.9375f);
  ASSERT_EQ(r.group_count, 3);
  EXPECT_EQ(r.group_static[0], 1);
  EXPECT_EQ(m.sprite_group[3], 0);
  const int standing = m.sprite_group[1], moving = m.sprite_group[2];
  // Comparing sets leaves open which sprite gets which number, but requires two different groups,
  // neither of them the static group 0.
  EXPECT_EQ(std::set<int>({standing, moving}), std::set<int>({1, 2}));
  EXPECT_EQ(r.group_step_x[standing], 0);
  EXPECT_EQ(r.group_step_x[moving], 1);
  EXPECT_EQ(r.group_static[moving], 0);
  for (int g = 0; g < 3; g++) {
    EXPECT_EQ(r.group_step_y[g], m.groups[g].step_y);
    EXPECT_EQ(r.group_prev_residual[g][0], m.groups[g].prev_residual[0]);
    EXPECT_EQ(r.group_residual[g][0], m.groups[g].residual[0]);
  }
  // Entries past group_count must read as zero, not as leftovers of an earlier field.
  for (int g = 3; g < LAYER_GROUPS; g++) {
    EXPECT_EQ(r.group_step_x[g], 0) << g;
    EXPECT_EQ(r.group_static[g], 0) << g;
    EXPECT_EQ(r.group_residual[g][0], 0.0f) << g;
  }
  // Each group picture holds exactly the sprites of its group.
  const LayerSlot& slot = *r.pictures;
  for (int g = 0; g < 3; g++)
    for (int row = 0; row < LAYER_H; row++)
      for (int col = 0; col < LAYER_W; col++) {
        const LayerPixel& p = slot.groups[g][row][col];
        if (p.colour & 0x8000) {
          ASSERT_EQ(m.sprite_group[p.prio & 0x7F], g) << row << "," << col;
        }
      }
  // Splitting the sprites into groups must not shift them: each starts at the same x as in the
  // undivided sprite picture.
  for (int j = 1; j <= 3; j++) EXPECT_EQ(group_left(slot, 3, j), sprite_left(slot.sprites, j)) << j;
  EXPECT_EQ(layers_stats()->moving_fields, 2u);
  EXPECT_EQ(layers_stats()->group_sum, 6u);  // two moving fields of three groups
}

TEST_F(LayerMotionTest, RefusedOrWrongFieldLeavesTheNextFieldWithoutMotion) {
  for (bool wrong : {false, true}) {
    SCOPED_TRACE(wrong);
    layers_reset_for_test();
    LayerScene s(6);
    scene(s);
    s.sprite(4, 50, 60, 0, 0, false);
    int h = 0;
    for (int f = 0; f < 3; f++) {
      s.scroll(1, (uint16_t)(300 + 8 * (f / 2)), 600);  // BG2 steps every other field
      s.scroll(0, (uint16_t)(h += 3), 7);
      s.sprite(4, 50 + 2 * f, 60, 0, 0, false);
      ASSERT_EQ(build(s).valid, 1);
    }
    ASSERT_NE(layers_result(last_slot_)->bg_step_x[0], 0);
    ASSERT_NE(layers_result(last_slot_)->camera_offset[0], 0.0f);
    if (wrong) {
      static FieldCapture copy;
      copy = *s.capture();
      // 0x0421 has the lowest bit of each 5-bit colour component set, so red, green and blue all
      // change by one and the built picture no longer matches what the PPU drew.
      for (uint16_t& c : copy.cgram) c ^= 0x0421;  // every colour off by one step
      testing::internal::CaptureStderr();
      // Called directly, not through build(), so neither field_ nor slot_ advances. The next field
      // number therefore follows the last good one, and the missing motion below comes from the
      // wrong field, not from a gap.
      layers_build_field(slot_, &copy);
      testing::internal::GetCapturedStderr();
      ASSERT_EQ(layers_stats()->wrong, 1u);
    } else {
      s.w(0x06, 0x01);  // BG1 mosaic
      ASSERT_EQ(build(s).valid, 0);
      // Mosaic is switched off again so that the next field can be built.
      s.w(0x06, 0x00);
    }
    s.scroll(1, 316, 600);
    s.scroll(0, (uint16_t)(h += 3), 7);
    s.sprite(4, 58, 60, 0, 0, false);
    // BG1, BG2 and the sprite have all moved since the last good field (BG2 from 308 to 316), yet
    // no step may appear, because the field in between broke the history.
    const LayerFieldResult& r = build(s);
    ASSERT_EQ(r.valid, 1);
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(r.bg_step_x[k], 0);
      EXPECT_EQ(r.bg_residual[k][0], 0.0f);
      EXPECT_EQ(r.bg_prev_residual[k][0], 0.0f);
    }
    EXPECT_EQ(r.steady_camera_active, 0);
    EXPECT_EQ(r.camera_offset[0], 0.0f);
    EXPECT_EQ(r.prev_camera_offset[0], 0.0f);
    EXPECT_EQ(r.group_count, 1);
    // From the next field on it moves again.
    s.scroll(0, (uint16_t)(h += 3), 7);
    EXPECT_EQ(build(s).bg_step_x[0], 3);
  }
}

TEST_F(LayerMotionTest, GlideOffShowsEveryLayerAtItsFieldPosition) {
  LayerMotionSettings off = layer_motion_settings_default();
  // Only glide is cleared here; the checks at the end show that the builder then works with the
  // steady camera and rhythm glide off as well.
  off.glide = 0;
  layers_set_motion_settings(&off);
  LayerScene s(7);
  scene(s);
  for (int f = 0; f < 4; f++) {
    s.scroll(0, (uint16_t)(10 + 2 * f), (uint16_t)(7 + f));
    s.scroll(2, (uint16_t)(1000 - f), 33);
    s.sprite(9, 70 + f, 100, 0, 0, false);
    const LayerFieldResult& r = build(s);
    ASSERT_EQ(r.valid, 1);
    EXPECT_EQ(r.glide_on, 0);
    EXPECT_EQ(r.steady_camera_active, 0);
    EXPECT_EQ(r.group_count, 1);
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(r.bg_step_x[k], 0);
      EXPECT_EQ(r.bg_step_y[k], 0);
      EXPECT_EQ(r.bg_follows_camera[k], 0);
    }
    EXPECT_EQ(r.camera_motion, 0.0f);
  }
  EXPECT_EQ(layers_build_settings()->steady_camera, 0);
  EXPECT_EQ(layers_build_settings()->rhythm_glide, 0);
  EXPECT_EQ(layers_stats()->moving_fields, 0u);
}

TEST_F(LayerMotionTest, SpriteDelayGroupsTheHeldCaptureOnlyForTheNextField) {
  LayerMotionSettings delay = layer_motion_settings_default();
  delay.sprite_delay = 1;
  layers_set_motion_settings(&delay);
  LayerScene s(8);
  scene(s);
  s.sprite(1, 100, 80, 0, 0, false);
  ASSERT_EQ(build(s).valid, 1);
  EXPECT_EQ(group_left(*layers_slot(last_slot_), 1, 1), 100);  // nothing held yet
  // The sprite picture must follow this move at once, since it is compared with the PPU's output,
  // while the group pictures still show the held field: 104 against 100.
  s.sprite(1, 104, 80, 0, 0, false);
  const LayerFieldResult& r = build(s);
  ASSERT_EQ(r.valid, 1);  // the self-check sees this field's sprites
  EXPECT_EQ(sprite_left(r.pictures->sprites, 1), 104);
  EXPECT_EQ(group_left(*r.pictures, r.group_count, 1), 100);
  // Tracking reads the held capture too, so steps are measured between the positions that the
  // groups show.
  EXPECT_EQ(layers_track_state(1)->sprite_x[1], 100);
  // A gap in the field numbers: grouped from this capture.
  s.sprite(1, 106, 80, 0, 0, false);
  // The held capture with x 104 is now two fields old, so it is passed over and the groups show
  // 106.
  const LayerFieldResult& gap = build(s, 2);
  ASSERT_EQ(gap.valid, 1);
  EXPECT_EQ(group_left(*gap.pictures, gap.group_count, 1), 106);
}

}  // namespace
