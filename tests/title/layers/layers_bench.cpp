// Build plus self-check of one mode-1 field with three scrolled BGs and 64
// sprites on screen, alternating slots as the builder does; and the layer
// motion of one field with 128 visible sprites.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "tests/title/fake_presenter.h"
#include "tests/title/layers/layer_scene.h"
#include "title/layers.h"
#include "title/layers/layer_builder.h"
#include "title/layers/present.h"

namespace {

void BM_BuildAndCheckField(benchmark::State& state) {
  unsetenv("VHLW_PPUDUMP");
  field_capture_reset_for_test();
  layers_reset_for_test();
  layers_set_mode_for_test(1);
  title_test::LayerScene s(77);
  s.mode1();
  s.fill_oam(64);
  const FieldCapture* cap = s.capture();
  int slot = 0;
  for (auto _ : state) {
    layers_build_field(slot, cap);
    if (!layers_result(slot)->valid) {
      state.SkipWithError("the field was not exact");
      break;
    }
    slot ^= 1;
  }
  layers_set_mode_for_test(0);
}

BENCHMARK(BM_BuildAndCheckField)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The motion of one field on its own: BG tracking, the grouping of 128
// visible sprites into twelve groups and the clearing of their pictures,
// over two captures whose sprites step back and forth by different amounts.
void BM_MotionOfOneField(benchmark::State& state) {
  static FieldCapture captures[2];
  static LayerSlot slot;
  std::memset(&captures[0], 0, sizeof captures[0]);
  for (int j = 0; j < 128; j++) {
    captures[0].oam[4 * j] = (uint8_t)(2 * j);
    captures[0].oam[4 * j + 1] = (uint8_t)(20 + j);
  }
  captures[1] = captures[0];
  for (int j = 0; j < 128; j++) captures[1].oam[4 * j] = (uint8_t)(2 * j + j % 13 - 6);
  captures[1].lines[0].hofs[0] = 2;
  static LayerMotionState m;
  layer_motion_init(&m);
  const LayerMotionSettings settings = layer_motion_settings_default();
  LayerTrackState track[2];
  std::memset(track, 0, sizeof track);
  for (LayerTrackState& t : track)
    for (int k = 0; k < 3; k++) {
      t.single_scroll[k] = 1;
      t.map_width[k] = t.map_height[k] = 512;
    }
  uint32_t n = 0;
  int groups = 0;
  for (auto _ : state) {
    const int i = (int)(n & 1);
    LayerTrackState& cur = track[i];
    const LayerTrackState& prev = track[i ^ 1];
    cur.hofs[0] = captures[i].lines[0].hofs[0];
    motion_track_bgs(&m, &settings, &cur, &prev, &captures[i], ++n);
    motion_group_sprites(&m, &settings, &cur, &prev, &captures[i], n);
    std::memset(slot.groups, 0, sizeof(LayerPicture) * (size_t)m.group_count);
    benchmark::DoNotOptimize(slot.groups[0][0][0]);
    cur.valid = 1;
    groups = m.group_count;
  }
  state.counters["groups"] = groups;
}

BENCHMARK(BM_MotionOfOneField)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// One 17-layer frame (backdrop, three BGs, twelve groups, the mask) placed
// for an in-between picture and submitted.
void BM_ComposeFrame17Layers(benchmark::State& state) {
  layers_set_mode_for_test(1);
  title_test::fake_presenter_reset(4);
  title_test::fake_presenter_set_recording(false);
  layers_gate(256, 224);
  LayerFieldResult r;
  std::memset(&r, 0, sizeof r);
  r.valid = 1;
  r.pictures = layers_slot(0);
  r.glide_on = r.steady_camera_active = 1;
  r.bg_content_mask = 7;
  r.forced_blank = 1;
  r.group_count = 12;
  r.group_static[0] = 1;
  for (int k = 0; k < 3; k++) {
    r.bg_step_x[k] = 2;
    r.bg_residual[k][0] = -1.5f;
    r.bg_follows_camera[k] = 1;
  }
  for (int g = 1; g < 12; g++) {
    r.group_step_x[g] = g - 6;
    r.group_residual[g][1] = -0.5f * (float)g;
  }
  r.camera_offset[0] = -3.0f;
  r.prev_camera_offset[0] = -2.5f;
  float t = 0.25f;
  for (auto _ : state) {
    const GpuLayerFrame* f = layers_compose_frame(&r, t);
    benchmark::DoNotOptimize(f->layers[5].origin_x);
    t = t >= 1.0f ? 0.25f : t + 0.25f;
  }
  layers_set_mode_for_test(0);
}

BENCHMARK(BM_ComposeFrame17Layers)->Unit(benchmark::kMicrosecond);

}  // namespace
