#include "tests/title/fake_presenter.h"

#include <cstddef>

#include "gpu/layers_reference.h"

namespace title_test {
namespace {

int32_t g_scale = 0;
std::vector<SubmittedFrame>& frames() {
  static std::vector<SubmittedFrame> f;
  return f;
}

}  // namespace

void fake_presenter_reset(int32_t scale) {
  g_scale = scale;
  frames().clear();
}

const std::vector<SubmittedFrame>& fake_presenter_frames() { return frames(); }

std::vector<uint32_t> fake_presenter_compose_last() {
  if (frames().empty()) return {};
  SubmittedFrame copy = frames().back();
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
  title_test::SubmittedFrame s;
  s.frame = *frame;
  s.layers.assign(frame->layers, frame->layers + frame->layer_count);
  title_test::frames().push_back(s);
}
