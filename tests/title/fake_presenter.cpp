/*
 * Implements gpu_layers_scale and gpu_layers_submit without a GPU: each submit is counted and,
 * while recording is on, the frame and its layer array are copied into a list that tests read or
 * compose on the CPU. The scale, flag, counter and list are process-wide, so a test calls
 * fake_presenter_reset first to start from a known state. Until then the scale is 0.
 */
#include "tests/title/fake_presenter.h"

#include <cstddef>

#include "gpu/layers/layers_reference.h"

namespace title_test {
namespace {

int32_t g_scale = 0;
bool g_recording = true;
uint64_t g_submits = 0;
std::vector<SubmittedFrame>& frames() {
  static std::vector<SubmittedFrame> f;
  return f;
}

}  // namespace

void fake_presenter_reset(int32_t scale) {
  g_scale = scale;
  g_recording = true;
  g_submits = 0;
  frames().clear();
}

void fake_presenter_set_recording(bool on) { g_recording = on; }
uint64_t fake_presenter_submits() { return g_submits; }

const std::vector<SubmittedFrame>& fake_presenter_frames() { return frames(); }

std::vector<uint32_t> fake_presenter_compose_last() {
  if (frames().empty()) return {};
  SubmittedFrame copy = frames().back();
  // The stored frame still points at the submitter's layer array, which may be gone by now, so the
  // pointer is moved to the copied layers.
  copy.frame.layers = copy.layers.data();
  std::vector<uint32_t> out((std::size_t)copy.frame.width * copy.frame.scale * copy.frame.height * copy.frame.scale);
  if (!gpu_layers_reference_compose(&copy.frame, out.data())) return {};
  return out;
}

}  // namespace title_test

extern "C" int32_t gpu_layers_scale(int32_t width, int32_t height) {
  return width > 0 && height > 0 ? title_test::g_scale : 0;
}

extern "C" void gpu_layers_submit(GpuLayerFrame* frame) {
  title_test::g_submits++;
  if (!title_test::g_recording) return;
  std::vector<title_test::SubmittedFrame>& all = title_test::frames();
  // Dropping the older half at once keeps this costly erase rare: 4,096 frames shrink to 2,048,
  // and the new one makes 2,049.
  if (all.size() >= 4096) all.erase(all.begin(), all.begin() + 2048);
  title_test::SubmittedFrame s;
  s.frame = *frame;
  s.layers.assign(frame->layers, frame->layers + frame->layer_count);
  all.push_back(s);
}
