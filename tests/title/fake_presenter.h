// The presenter's layer seam for tests: answers a chosen scale and keeps a
// copy of every submitted frame, which the CPU reference composer of the
// GPU layer compositor can compose.
#pragma once

#include <cstdint>
#include <vector>

#include "gpu/layers/gpu_layers.h"

namespace title_test {

struct SubmittedFrame {
  GpuLayerFrame frame;
  std::vector<GpuLayer> layers;
};

void fake_presenter_reset(int32_t scale);
// Off: submitted frames are only counted (for benchmarks); the newest 4,096
// frames are kept otherwise.
void fake_presenter_set_recording(bool on);
uint64_t fake_presenter_submits();
const std::vector<SubmittedFrame>& fake_presenter_frames();
// The last frame composed at its scale: (256 x scale) x (224 x scale) words.
std::vector<uint32_t> fake_presenter_compose_last();

}  // namespace title_test
