// Layer frames for the presenter: the phase t, the placed layers, the
// hooks, and whole fields composed by the CPU composer of the GPU layer
// compositor against the PPU's own picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/video/present.h"
#include "runtime/console/run_frame.h"
#include "tests/title/fake_presenter.h"
#include "tests/title/layers/layer_scene.h"
#include "title/layers.h"
#include "title/layers/layer_builder.h"
#include "title/layers/layer_settings.h"
#include "title/layers/present.h"
#include "title/layers/schedule.h"
#include "title/screen.h"

namespace {

using title_test::LayerScene;
using title_test::fake_presenter_frames;

// Drives seeded mode 1 scenes through capture, layer build and composition, and checks the frames
// that a fake presenter records. The fixture resolves the mode from the environment, builds one
// field at a time and asks which t and content version a phase of that field is shown with. Tests
// of pure placement skip the builder and compose a result filled in by hand. Mode, settings, slots
// and recorded frames are process-wide, so they are reset around the tests, and a variable has to
// be set before the step that resolves it.
constexpr const char* kVars[] = {"VHLW_LAYERS", "VHLW_LAYERS_THREAD", "VHLW_GLIDE", "VHLW_STEADY_CAMERA",
                                 "VHLW_STILL_SOFT", "VHLW_PPS", "VHLW_SCREEN", "VHLW_PPUDUMP"};

class PresentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVars) unsetenv(v);
    field_capture_reset_for_test();
    layers_schedule_reset_for_test();
    layers_reset_for_test();
    screen_reset_for_test();
    // The argument is the output scale, so one PPU pixel is two output pixels in tests that don't
    // reset it again; 0 stands for a presenter without layer support.
    title_test::fake_presenter_reset(2);
  }
  void TearDown() override {
    layers_schedule_reset_for_test();
    field_capture_reset_for_test();
    for (const char* v : kVars) unsetenv(v);
  }
  // The variables go first because layers_mode() stores its answer: a change made after this call
  // doesn't reach the mode until the schedule is reset.
  void start(const char* pps, bool thread) {
    setenv("VHLW_PPS", pps, 1);
    setenv("VHLW_LAYERS_THREAD", thread ? "1" : "0", 1);
    testing::internal::CaptureStderr();
    screen_setup();
    layers_mode();
    testing::internal::GetCapturedStderr();
  }
  // Finishing the previous build comes first, so that a helper-thread result is adopted before the
  // next build starts in the other slot. On return the new build is complete on the main thread,
  // but still pending with the helper thread.
  void field(int number) {
    testing::internal::CaptureStderr();
    layers_finish_pending();
    runtime_frame_number_set(number);
    layers_start_field(field_capture_run(layers_mode()));
    testing::internal::GetCapturedStderr();
  }
  // The t and the content version a picture at this phase is shown with
  // (-1 when none is shown).
  static float picture_t(double phase, uint64_t* version = nullptr) {
    // A closed gate and a missing result both give -1, which lies outside the range of t and so
    // can't be mistaken for a shown picture.
    float t = -1.0f;
    if (!layers_gate(256, 224)) return -1.0f;
    const LayerFieldResult* r = layers_pick_result(phase, &t);
    if (!r) return -1.0f;
    if (version) *version = r->content_version;
    return t;
  }
};

TEST_F(PresentTest, PhaseToTWithBuildsOnTheMainThread) {
  start("240", false);
  LayerScene s(1);
  s.mode1();
  field(10);
  // A main-thread build is complete before the field's first picture, so t runs one quarter ahead
  // of the phase: with four pictures per field, phase 0 gives 0.25 and phase 0.75 gives 1, the
  // field's own position.
  const double phases[] = {0, 0.25, 0.5, 0.75};
  const float ts[] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (int i = 0; i < 4; i++) EXPECT_EQ(picture_t(phases[i]), ts[i]) << phases[i];
}

TEST_F(PresentTest, PhaseToTWithTheBuilderThread) {
  start("240", true);
  LayerScene s(2);
  s.mode1();
  field(10);
  layers_finish_pending();
  const uint64_t first = layers_result(layers_latest())->content_version;
  s.scroll(0, 9, 7);
  field(11);
  // Pending means started and not yet adopted by the main thread, so this holds however quickly
  // the helper finishes.
  ASSERT_EQ(layers_build_pending(), 1);
  uint64_t version = 0;
  EXPECT_EQ(picture_t(0, &version), 1.0f);  // the previous field, no wait
  EXPECT_EQ(version, first);
  EXPECT_EQ(layers_build_pending(), 1);
  // From the second picture on, t equals the phase. The call at 0.25 has to take up the new build,
  // waiting if needed, which raises the version by one and ends the pending state.
  const double phases[] = {0.25, 0.5, 0.75};
  for (double p : phases) {
    EXPECT_EQ(picture_t(p, &version), (float)p);
    EXPECT_EQ(version, first + 1);
  }
  EXPECT_EQ(layers_build_pending(), 0);
}

TEST_F(PresentTest, OnePicturePerFieldShowsTheFieldItself) {
  // TV mode, and a display too slow for the 240 pictures asked.
  for (int c = 0; c < 3; c++)
    for (bool thread : {false, true}) {
      SCOPED_TRACE(testing::Message() << c << " " << thread);
      layers_schedule_reset_for_test();
      layers_reset_for_test();
      screen_reset_for_test();
      unsetenv("VHLW_SCREEN");
      if (c == 0) setenv("VHLW_SCREEN", "tv", 1);
      start("240", thread);
      // The rate arrives after start() has turned the layers on, so they stay on and show one
      // picture per field. Reported before layers_mode(), the same 60 Hz would keep them off.
      if (c == 1) screen_presentation_rate(60.0);
      if (c == 2) screen_presentation_rate(240.0);
      LayerScene s(3);
      s.mode1();
      field(10);
      if (c == 2) layers_finish_pending();  // a shown field to go back to
      const double phases[] = {0, 0.3, 1};
      for (double p : phases) {
        const float t = picture_t(p);
        if (c < 2) {
          EXPECT_EQ(t, 1.0f) << p;
        } else {
          EXPECT_NE(t, -1.0f) << p;
        }
      }
      if (c == 2) {  // a fast display: the quarter table again
        EXPECT_EQ(picture_t(0.25), thread ? 0.25f : 0.5f);
        EXPECT_EQ(picture_t(0.75), thread ? 0.75f : 1.0f);
      }
      // TV mode shows the field itself, so even a request for 100% softening must come out as 0.
      // Null source and destination are enough here because the frame is composed from the built
      // layers.
      if (c == 0) {
        setenv("VHLW_STILL_SOFT", "100", 1);
        layers_reload_comfort();
        testing::internal::CaptureStderr();
        layers_present_submit(nullptr, 0, nullptr, 256, 224, 0.5);
        testing::internal::GetCapturedStderr();
        ASSERT_FALSE(fake_presenter_frames().empty());
        EXPECT_EQ(fake_presenter_frames().back().frame.soften_amount, 0.0f);
        unsetenv("VHLW_STILL_SOFT");
      }
    }
}

TEST_F(PresentTest, GlideOffShowsTEqualOne) {
  // Set once for both rounds: glide is resolved when the first field after a schedule reset
  // starts, and each round begins with such a reset.
  setenv("VHLW_GLIDE", "0", 1);
  for (bool thread : {false, true}) {
    SCOPED_TRACE(thread);
    layers_schedule_reset_for_test();
    start("240", thread);
    LayerScene s(4);
    s.mode1();
    field(10);
    field(11);
    for (double p : {0.25, 0.5, 0.75}) EXPECT_EQ(picture_t(p), 1.0f) << p;
  }
}

// A result by hand over slot 0's pictures.
LayerFieldResult hand_result() {
  LayerFieldResult r;
  // Zero means no steps, residuals or camera offsets, no BG content and no mask, so a test sets
  // just the terms it wants to see in the origins.
  std::memset(&r, 0, sizeof r);
  r.valid = 1;
  r.pictures = layers_slot(0);
  r.content_version = 77;
  r.lut_version = 5;
  r.group_count = 1;
  r.group_static[0] = 1;
  r.glide_on = 1;
  return r;
}

TEST_F(PresentTest, BgOriginOfAnInBetweenPicture) {
  layers_set_mode_for_test(1);
  title_test::fake_presenter_reset(3);
  ASSERT_TRUE(layers_gate(256, 224));
  LayerFieldResult r = hand_result();
  r.bg_content_mask = 1;
  r.bg_step_x[0] = 4;
  r.bg_residual[0][0] = 2;
  testing::internal::CaptureStderr();
  const GpuLayerFrame* f = layers_compose_frame(&r, 0.5f);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(f->layer_count, 3u);
  // BG pictures are 288 x 256 with a margin of 16 pixels on each side, which puts an unmoved one
  // at -16 x 3 = -48. Step and residual together leave one pixel to the right at t = 0.5, so x is
  // -48 + 3 = -45 while y keeps the bare margin.
  EXPECT_EQ(f->layers[1].origin_x, -45);
  EXPECT_EQ(f->layers[1].origin_y, -48);
  EXPECT_EQ(layers_stats()->inbetween_pictures, 1u);
  EXPECT_EQ(layers_stats()->frames_submitted, 1u);
  EXPECT_EQ(round_half_away(2.5), 3);
  EXPECT_EQ(round_half_away(-2.5), -3);
  EXPECT_EQ(round_half_away(-0.49), 0);
  EXPECT_EQ(layer_scale_round(-0.5f), -2);  // 3 x -0.5 = -1.5
}

TEST_F(PresentTest, LayerOrderSlotsKindsAndVersions) {
  layers_set_mode_for_test(1);
  ASSERT_TRUE(layers_gate(256, 224));
  LayerFieldResult r = hand_result();
  r.bg_content_mask = 7;
  r.forced_blank = 1;
  r.group_count = 12;
  for (int g = 1; g < 12; g++) {
    r.group_step_x[g] = g;
    r.group_residual[g][1] = -1.0f;
  }
  r.steady_camera_active = 1;
  r.camera_offset[0] = -2.0f;
  // At t = 1 neither the group steps nor this previous offset may show: group 1 is expected at 2 x
  // 2 - 32 = -28, from the current offset of -2 alone.
  r.prev_camera_offset[0] = -1.0f;
  testing::internal::CaptureStderr();
  const GpuLayerFrame* f = layers_compose_frame(&r, 1.0f);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(f->layer_count, 17u);
  // Slots go by role and not by place in the frame: backdrop 0, BGs 1 to 3, mask 5, and group g at
  // 8 + g, so group 11 is in slot 19 although it is layer 15.
  const uint32_t slots[17] = {0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 5};
  const LayerSlot& s = *layers_slot(0);
  for (uint32_t i = 0; i < 17; i++) {
    SCOPED_TRACE(i);
    const GpuLayer& l = f->layers[i];
    EXPECT_EQ(l.slot, slots[i]);
    EXPECT_EQ(l.kind, i == 0 || (i >= 1 && i <= 3) ? 0u : (i == 16 ? 2u : 1u));
    EXPECT_EQ(l.content_version, 77u);
    EXPECT_EQ(l.clip_x0 | l.clip_y0 | l.clip_x1 | l.clip_y1, 0);
    const bool big = i >= 1 && i <= 15;
    EXPECT_EQ(l.width, big ? 288 : 256);
    EXPECT_EQ(l.height, big ? 256 : 224);
    EXPECT_EQ(l.row_length, big ? 288u : 256u);
  }
  // The frame points into the builder's slot and copies no pixels, hence the comparison of
  // addresses. Group g is layer 4 + g when the three BGs are present.
  EXPECT_EQ(f->layers[0].pixels, (const void*)s.backdrop);
  EXPECT_EQ(f->layers[2].pixels, (const void*)s.bg[1]);
  EXPECT_EQ(f->layers[6].pixels, (const void*)s.groups[2]);
  EXPECT_EQ(f->layers[16].pixels, (const void*)s.mask);
  EXPECT_EQ(f->palette, s.lut);
  EXPECT_EQ(f->palette_version, 5u);
  EXPECT_EQ(f->width, 256);
  EXPECT_EQ(f->height, 224);
  EXPECT_EQ(f->scale, 2);
  // Group 0 stays at its field position; a moving group at t = 1: its
  // residual minus the camera term, x = -(-2) and y = -1 in pixels.
  EXPECT_EQ(f->layers[4].origin_x, -32);
  EXPECT_EQ(f->layers[5].origin_x, 2 * 2 - 32);
  EXPECT_EQ(f->layers[5].origin_y, -2 - 32);
  // Without a mask pixel the mask layer is left out.
  r.forced_blank = 0;
  r.group_count = 1;
  // Bit 1 leaves BG2 as the one background, so three layers remain: backdrop, BG2 and group 0.
  r.bg_content_mask = 2;
  testing::internal::CaptureStderr();
  f = layers_compose_frame(&r, 1.0f);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(f->layer_count, 3u);
  r.mask_opaque = 1;  // clip to black
  f = layers_compose_frame(&r, 1.0f);
  EXPECT_EQ(f->layer_count, 4u);
}

TEST_F(PresentTest, StillSofteningFollowsTheCameraMotion) {
  setenv("VHLW_STILL_SOFT", "80", 1);
  layers_set_mode_for_test(1);
  ASSERT_TRUE(layers_gate(256, 224));
  LayerFieldResult r = hand_result();
  // The asked amount shrinks with camera motion while the steady camera is active: 0.8 x (1 -
  // 0.25) = 0.6, and a motion of 3 stops at 0 instead of going negative. Without the steady camera
  // the motion is ignored.
  const struct {
    int steady;
    float motion, amount;
  } cases[] = {{1, 0.0f, 0.8f}, {1, 0.25f, 0.6f}, {1, 3.0f, 0.0f}, {0, 3.0f, 0.8f}};
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    r.steady_camera_active = c.steady;
    r.camera_motion = c.motion;
    EXPECT_FLOAT_EQ(layers_compose_frame(&r, 1.0f)->soften_amount, c.amount) << c.motion;
  }
  testing::internal::GetCapturedStderr();
}

TEST_F(PresentTest, HooksDeclineOtherSizesAndTheCopyHookCopies) {
  start("240", false);
  LayerScene s(5);
  s.mode1();
  field(10);
  std::vector<uint32_t> src(512 * 224), dst(600 * 224, 0);
  // Multiplying by an odd number modulo 2^32 gives each index its own value, so a row copied from
  // the wrong place can't compare equal.
  for (size_t i = 0; i < src.size(); i++) src[i] = (uint32_t)i * 2654435761u;
  EXPECT_EQ(layers_present_copy(dst.data(), 600 * 4, src.data(), 512, 224, 0.5), 0);
  EXPECT_EQ(layers_present_submit(dst.data(), 600 * 4, src.data(), 512, 224, 0.5), 0);
  EXPECT_TRUE(fake_presenter_frames().empty());
  EXPECT_EQ(dst[0], 0u);
  // 256 x 224: height rows of width x 4 bytes into the destination's pitch.
  InBetweenRequest q = {dst.data(), 600 * 4, 256, 224, 0.5f, src.data()};
  testing::internal::CaptureStderr();
  EXPECT_EQ(layers_in_between_hook(&q), 1);
  testing::internal::GetCapturedStderr();
  for (int y = 0; y < 224; y++) {
    EXPECT_EQ(std::memcmp(&dst[(size_t)y * 600], &src[(size_t)y * 256], 256 * 4), 0) << y;
    // The first pixel after the 256 copied ones must keep its zero, which shows that the copy
    // respects the wider pitch of 600 pixels.
    EXPECT_EQ(dst[(size_t)y * 600 + 256], 0u);
  }
  EXPECT_EQ(fake_presenter_frames().size(), 1u);
  // The submit hook never takes the picture over; a negative phase submits nothing.
  ComposeRequest c = {dst.data(), 600 * 4, src.data(), 256, 224, -1.0f};
  EXPECT_EQ(layers_compose_picture_hook(&c), 0);
  EXPECT_EQ(fake_presenter_frames().size(), 1u);
  c.alpha = 1.0f;
  EXPECT_EQ(layers_compose_picture_hook(&c), 0);
  EXPECT_EQ(fake_presenter_frames().size(), 2u);
  // No presenter support: scale 0.
  title_test::fake_presenter_reset(0);
  EXPECT_EQ(layers_in_between_hook(&q), 0);
  EXPECT_TRUE(fake_presenter_frames().empty());
}

TEST_F(PresentTest, StillSceneComposedAtScale2EqualsThePpuPicture) {
  start("240", false);
  LayerScene s(6);
  s.mode1();
  s.fill_oam(48);
  field(10);
  field(11);
  ASSERT_GE(layers_latest(), 0);
  // More than group 0 has to be present, or the comparison would pass without testing the
  // placement of separate sprite groups.
  ASSERT_GT(layers_result(layers_latest())->group_count, 1);
  ComposeRequest c = {nullptr, 0, s.picture.data(), 256, 224, 0.75f};  // t = 1
  testing::internal::CaptureStderr();
  layers_compose_picture_hook(&c);
  testing::internal::GetCapturedStderr();
  const std::vector<uint32_t> out = title_test::fake_presenter_compose_last();
  ASSERT_EQ(out.size(), 512u * 448u);
  long differing = 0;
  // One pixel of each 2 x 2 output block is compared, the upper left one, and the mask drops the
  // top byte so that just the colour counts.
  for (int y = 0; y < 224; y++)
    for (int x = 0; x < 256; x++)
      differing += ((out[(size_t)(2 * y) * 512 + 2 * x] ^ s.picture[(size_t)y * 256 + x]) & 0xFFFFFF) != 0;
  EXPECT_EQ(differing, 0);
}

TEST_F(PresentTest, ScrollingBg1MovesOneScaleStepPerPicture) {
  setenv("VHLW_STEADY_CAMERA", "0", 1);
  start("240", false);
  LayerScene s(7);
  s.mode1();
  for (int f = 0; f < 3; f++) {
    s.scroll(0, (uint16_t)(20 + 4 * f), 7);
    field(10 + f);
  }
  std::vector<int> offsets;
  testing::internal::CaptureStderr();
  for (double p : {0.0, 0.25, 0.5, 0.75}) {
    ComposeRequest c = {nullptr, 0, s.picture.data(), 256, 224, (float)p};
    layers_compose_picture_hook(&c);
    const title_test::SubmittedFrame& f = fake_presenter_frames().back();
    ASSERT_EQ(f.layers[1].slot, 1u);
    // Adding 32 removes the margin of 16 pixels at scale 2, and the division returns to PPU
    // pixels. The last scroll step is 4, so the offset is 4 x (1 - t): 3, 2, 1 and 0 for t = 0.25
    // to 1.
    offsets.push_back((f.layers[1].origin_x + 32) / 2);
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(offsets, std::vector<int>({3, 2, 1, 0}));
}

}  // namespace
