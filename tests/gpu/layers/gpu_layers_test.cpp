// The GPU layer compositor under Xvfb with llvmpipe: composed pictures read
// back and compared pixel by pixel with the CPU reference.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <random>
// g++ 12 reports a false maybe-uninitialized inside <regex>'s automaton.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>
#include <vector>

#include "gpu/presenter/gl_objects.h"
#include "gpu/layers/gpu_layers.h"
#include "gpu/layers/layers_reference.h"
#include "gpu/presenter/presenter.h"
#include "host/video/output_method.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/gpu/presenter/presenter_defaults.h"

// Frames of layers are composed on the GPU, read back, and compared with
// gpu_layers_reference_compose or with a single predicted pixel. The fixture opens a window with a
// presenter on it and builds frames that only point at the pixels, layers and palette the test
// owns, so those have to stay alive and in place until the compose. Further tests watch the
// upload, allocation and compose counters, the choice of scale, and the path through submit and
// present. The on/off switch is read once per process, so its values are tried by starting this
// same binary again with a changed environment, copied from the variable declared here.
extern char** environ;

namespace {

// The colour goes in the low 16 bits and z in the high 16: indexed(kOpaque | 5, 0x2000) is
// 0x20008005.
uint32_t indexed(uint32_t c, uint32_t z) { return (c & 0xFFFF) | (z & 0xFFFF) << 16; }
// Bit 15 marks the pixel as drawn; the 15 bits below it are the palette index.
constexpr uint32_t kOpaque = 0x8000;

// Attaches the texture to a temporary framebuffer to read it. BGRA with the reversed 8-8-8-8 type
// yields 0xAARRGGBB words, the form of the palette and of the expected pictures. Framebuffer 0 is
// bound on return.
std::vector<uint32_t> read_texture(const ShaderFrameTexture& t) {
  GLuint fb = 0;
  glGenFramebuffers(1, &fb);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
  // Texture row 0 is output row 0: read as stored, not flipped.
  std::vector<uint32_t> px((size_t)t.width * t.height);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, t.width, t.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fb);
  return px;
}

// One layer's pixels kept with its record.
struct Picture {
  // The storage that layer.pixels is pointed at. picture() leaves that pointer null and each test
  // sets it on the object it keeps, because a copied Picture would have a buffer of its own.
  std::vector<uint32_t> pixels;
  GpuLayer layer = {};
};

// Makes a layer of one repeated value with origin 0, no clip (all four clip fields 0) and
// row_length 0, which stands for rows as long as the width. Content version 1 suits a slot filled
// once; a test that puts other pixels in the same slot has to change it.
Picture picture(uint32_t kind, int w, int h, uint32_t slot, uint32_t value) {
  Picture p;
  p.pixels.assign((size_t)w * h, value);
  p.layer.width = w;
  p.layer.height = h;
  p.layer.slot = slot;
  p.layer.kind = kind;
  p.layer.content_version = 1;
  return p;
}

// SetUp opens no window, so each test calls open() with the size it needs before it composes.
class Layers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_test_video_init());
    gl_test_default_settings();
    gl_set_display_aspect(1);
    palette_.resize(GPU_LAYER_PALETTE_WIDTH * GPU_LAYER_PALETTE_HEIGHT);
    // A fixed seed gives the same palette on each run; alpha is forced to 255 so that a looked-up
    // colour can be compared directly with a pixel read back.
    std::mt19937 rng(7);
    for (uint32_t& c : palette_) c = rng() | 0xFF000000u;
  }
  void TearDown() override {
    // The output is destroyed while the window it was initialised with still exists.
    gl_output_destroy();
    if (window_) SDL_DestroyWindow(window_);
    // Cleared here as well, so that a test stopped early by an ASSERT does not leave framebuffers
    // failing for the next one.
    gpu_layers_break_framebuffer_set(false);
    gl_test_default_settings();
  }
  // A second call replaces the window: the old output goes first, then its window. Install fills
  // the table of functions, and the presenter is then started through init.
  void open(int w, int h) {
    if (window_) {
      gl_output_destroy();
      SDL_DestroyWindow(window_);
    }
    OutputMethodOps table = {};
    gl_output_install(&table);
    window_ = gl_test_window(w, h);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    ASSERT_TRUE(table.init(window_));
  }
  // The frame borrows layers.data() and the palette, so the vector must outlive the frame and must
  // not reallocate while it is used; replacing an element in place is fine.
  GpuLayerFrame frame(int w, int h, int scale, std::vector<GpuLayer>& layers) {
    GpuLayerFrame f = {};
    f.width = w;
    f.height = h;
    f.scale = scale;
    f.palette = palette_.data();
    f.palette_version = 1;
    f.layer_count = (uint32_t)layers.size();
    f.layers = layers.data();
    return f;
  }
  // Composes on the GPU and with the reference; compares exactly.
  ::testing::AssertionResult same_as_reference(GpuLayerFrame f, const std::string& name) {
    ShaderFrameTexture out = {};
    if (!gpu_layers_compose(&f, &out)) return ::testing::AssertionFailure() << "compose failed";
    const int W = f.width * f.scale, H = f.height * f.scale;
    // The size is checked before the comparison because the expected picture is allocated for
    // exactly W x H pixels.
    if (out.width != W || out.height != H) return ::testing::AssertionFailure() << "size " << out.width;
    std::vector<uint32_t> expected((size_t)W * H);
    gpu_layers_reference_compose(&f, expected.data());
    return gl_test_same_picture(read_texture(out), expected, W, H, name);
  }
  // x and y are output pixels, after scaling: (3, 3) at scale 2 shows source pixel (1, 1).
  uint32_t composed_pixel(GpuLayerFrame f, int x, int y) {
    ShaderFrameTexture out = {};
    EXPECT_TRUE(gpu_layers_compose(&f, &out));
    return read_texture(out)[(size_t)y * out.width + x];
  }
  // Tests compare this with absolute numbers, which relies on the count starting at 0 for a newly
  // opened output.
  uint64_t composes() {
    uint64_t n = 0;
    gpu_layers_report(&n, nullptr, nullptr);
    return n;
  }

  std::vector<uint32_t> palette_;
  SDL_Window* window_ = nullptr;
};

TEST_F(Layers, SeededRandomFramesEqualTheReference) {
  open(64, 64);
  std::mt19937 rng(20261219);
  // Both ends are included: pick(0, 2) gives 0, 1 or 2.
  auto pick = [&](int lo, int hi) { return (int)(rng() % (uint32_t)(hi - lo + 1)) + lo; };
  // 0x1005 is listed twice to make equal z values, and so the tie rule, come up more often.
  const uint32_t zs[] = {0x0000, 0x0FFF, 0x1005, 0x1005, 0x2FFE, 0x2FFF, 0x3000, 0x3FFD, 0x3FFF, 0xF123};
  for (int round = 0; round < 24; round++) {
    // The scale runs from 2 to 8 with the round, so 24 rounds use each scale at least three times.
    const int w = pick(8, 40), h = pick(8, 30), scale = 2 + round % 7;
    std::vector<Picture> pics;
    const int count = pick(1, 7);
    for (int i = 0; i < count; i++) {
      const uint32_t kind = (uint32_t)pick(0, 2);
      // About half the layers have rows 1 to 9 pixels longer than their width, which exercises
      // row_length.
      const int lw = pick(1, w), lh = pick(1, h), row = lw + (pick(0, 1) ? pick(1, 9) : 0);
      Picture p = picture(kind, lw, lh, (uint32_t)i, 0);
      p.pixels.assign((size_t)row * lh, 0);
      for (uint32_t& px : p.pixels) {
        // A quarter of the pixels get alpha 127, just transparent; the rest are split between 128,
        // just opaque, and 255.
        if (kind == GPU_LAYER_DIRECT) px = (rng() & 0x00FFFFFFu) | (uint32_t)(pick(0, 3) == 0 ? 127 : pick(0, 1) ? 128 : 255) << 24;
        else px = indexed((rng() & 0x7FFF) | (pick(0, 3) ? kOpaque : 0), zs[pick(0, 9)]);
      }
      p.layer.row_length = row == lw ? 0 : (uint32_t)row;
      // Slots are reused from round to round, so the version has to differ each time; otherwise an
      // upload could be skipped and old pixels drawn.
      p.layer.content_version = (uint64_t)round * 100 + i;
      // Origins are in output pixels and may be negative, which cuts the layer at the edge. The |
      // 1 makes x odd, so at an even scale the layer starts inside a source pixel's block: -8
      // becomes -7.
      p.layer.origin_x = pick(-2 * scale, w * scale / 2) | 1;
      p.layer.origin_y = pick(-2 * scale, h * scale / 2);
      // A third of the layers are clipped. The rectangle is at least one pixel in each direction
      // and may reach past the output.
      if (pick(0, 2) == 0) {
        p.layer.clip_x0 = pick(0, w * scale / 2);
        p.layer.clip_y0 = pick(0, h * scale / 2);
        p.layer.clip_x1 = p.layer.clip_x0 + pick(1, w * scale);
        p.layer.clip_y1 = p.layer.clip_y0 + pick(1, h * scale);
      }
      pics.push_back(std::move(p));
    }
    std::vector<GpuLayer> layers;
    for (Picture& p : pics) {
      // Pointers are taken once pics has stopped growing; the records are then copied with the
      // pointers in them.
      p.layer.pixels = p.pixels.data();
      layers.push_back(p.layer);
    }
    GpuLayerFrame f = frame(w, h, scale, layers);
    ASSERT_TRUE(same_as_reference(f, "random_" + std::to_string(round))) << "round " << round;
  }
}

// Each case fills its layers with one colour, so any pixel of the output tells which layer won.
TEST_F(Layers, PrecedenceCases) {
  open(64, 64);
  // Two kind-0 layers with equal z: the earlier shows.
  Picture a = picture(GPU_LAYER_INDEXED, 4, 4, 0, indexed(kOpaque | 5, 0x2000));
  Picture b = picture(GPU_LAYER_INDEXED, 4, 4, 1, indexed(kOpaque | 6, 0x2000));
  a.layer.pixels = a.pixels.data();
  b.layer.pixels = b.pixels.data();
  std::vector<GpuLayer> layers = {a.layer, b.layer};
  EXPECT_EQ(composed_pixel(frame(4, 4, 2, layers), 3, 3), palette_[5]);

  // A class-3 resolved pixel against kind 0 with z 0x3FFF, then 0x3FFD.
  Picture r = picture(GPU_LAYER_RESOLVED, 4, 4, 2, indexed(kOpaque | 7, 0x3123));
  r.layer.pixels = r.pixels.data();
  for (uint32_t z : {0x3FFFu, 0x3FFDu}) {
    Picture k = picture(GPU_LAYER_INDEXED, 4, 4, 3, indexed(kOpaque | 8, z));
    k.layer.pixels = k.pixels.data();
    // Slot 3 gets new pixels on the second pass, so the version has to change with them.
    k.layer.content_version = z;
    layers = {r.layer, k.layer};
    // The resolved pixel 0x3123 loses to z 0x3FFF but beats 0x3FFD, although its own low bits are
    // smaller than both.
    EXPECT_EQ(composed_pixel(frame(4, 4, 2, layers), 1, 1), z == 0x3FFF ? palette_[8] : palette_[7]) << z;
  }

  // Alpha 127 is transparent, 128 covers every indexed layer; the first
  // direct-colour layer stays.
  Picture top = picture(GPU_LAYER_INDEXED, 4, 4, 4, indexed(kOpaque | 9, 0xFFFF));
  top.layer.pixels = top.pixels.data();
  for (uint32_t alpha : {127u, 128u}) {
    Picture d1 = picture(GPU_LAYER_DIRECT, 4, 4, 5, alpha << 24 | 0x123456);
    Picture d2 = picture(GPU_LAYER_DIRECT, 4, 4, 6, 0xFF654321);
    d1.layer.content_version = alpha;
    d1.layer.pixels = d1.pixels.data();
    d2.layer.pixels = d2.pixels.data();
    layers = {top.layer, r.layer, d1.layer};
    // With alpha 127 the indexed layer with the highest z, 0xFFFF, shows. With 128 the direct
    // colour replaces it unblended and comes out with alpha 255.
    EXPECT_EQ(composed_pixel(frame(4, 4, 2, layers), 2, 2), alpha == 127 ? palette_[9] : 0xFF123456u);
    layers = {top.layer, d1.layer, d2.layer};
    EXPECT_EQ(composed_pixel(frame(4, 4, 2, layers), 2, 2), alpha == 127 ? 0xFF654321u : 0xFF123456u);
  }
}

TEST_F(Layers, RefusedFramesCountNoCompose) {
  open(64, 64);
  Picture a = picture(GPU_LAYER_INDEXED, 4, 4, 0, indexed(kOpaque | 5, 1));
  a.layer.pixels = a.pixels.data();
  std::vector<GpuLayer> layers = {a.layer};
  // Scale 9 is one above the largest allowed. The calls below put one field right and break
  // another, so each refusal has a single cause: scale, missing palette, zero width.
  GpuLayerFrame f = frame(4, 4, 9, layers);
  ShaderFrameTexture out = {};
  EXPECT_FALSE(gpu_layers_compose(&f, &out));
  f.scale = 2;
  f.palette = nullptr;
  EXPECT_FALSE(gpu_layers_compose(&f, &out));
  f.palette = palette_.data();
  f.width = 0;
  EXPECT_FALSE(gpu_layers_compose(&f, &out));
  EXPECT_EQ(composes(), 0u);
  f.width = 4;
  EXPECT_TRUE(gpu_layers_compose(&f, &out));
  EXPECT_EQ(composes(), 1u);
}

TEST_F(Layers, PresentFallsBackToTheFrameBufferOnARefusedFrame) {
  open(256, 224);
  uint32_t* px = nullptr;
  int32_t pitch = 0;
  gl_output_acquire_buffer(256, 224, &px, &pitch);
  ASSERT_NE(px, nullptr);
  for (int i = 0; i < 256 * 224; i++) px[i] = 0xFF00FF00u;
  std::vector<GpuLayer> layers;
  GpuLayerFrame f = frame(128, 112, 9, layers);
  gpu_layers_submit(&f);
  gl_output_present();
  // Present has taken the refused frame, so it is not tried again at the next present.
  EXPECT_EQ(gpu_layers_take_pending(), nullptr);
  EXPECT_EQ(composes(), 0u);
}

TEST_F(Layers, SlotsKeepAllocationsAndSkipUnchangedUploads) {
  open(64, 64);
  Picture a = picture(GPU_LAYER_INDEXED, 50, 40, 3, indexed(kOpaque | 5, 1));
  a.layer.pixels = a.pixels.data();
  std::vector<GpuLayer> layers = {a.layer};
  GpuLayerFrame f = frame(64, 64, 2, layers);
  ShaderFrameTexture out = {};
  ASSERT_TRUE(gpu_layers_compose(&f, &out));
  int32_t aw = 0, ah = 0;
  ASSERT_TRUE(gpu_layers_slot_allocation(3, &aw, &ah));
  // Allocations are rounded up to multiples of 64 in each direction, so 50 x 40 takes 64 x 64.
  EXPECT_EQ(aw, 64);
  EXPECT_EQ(ah, 64);
  const uint64_t allocations = gpu_layers_allocations();
  uint64_t uploads = 0, bytes = 0;
  gpu_layers_report(nullptr, &uploads, &bytes);
  EXPECT_EQ(uploads, 2u);  // the palette and the layer
  // The palette is 32768 entries of 4 bytes, 131072 in all. The layer counts its own 50 x 40
  // pixels, 8000 bytes, not its larger allocation.
  EXPECT_EQ(bytes, 131072u + 50u * 40u * 4u);

  // The same version, size and kind: nothing uploaded.
  ASSERT_TRUE(gpu_layers_compose(&f, &out));
  uint64_t again = 0, again_bytes = 0;
  gpu_layers_report(nullptr, &again, &again_bytes);
  EXPECT_EQ(again, uploads);
  EXPECT_EQ(again_bytes, bytes);

  // Smaller: the allocation is kept.
  layers[0].width = 30;
  // The buffer still has rows of 50 pixels, so the narrower layer has to state its row length.
  layers[0].row_length = 50;
  ASSERT_TRUE(gpu_layers_compose(&f, &out));
  EXPECT_EQ(gpu_layers_allocations(), allocations);
  // One pixel past the allocation in one direction: the larger of both
  // sizes in each direction, rounded up to 64.
  Picture wide = picture(GPU_LAYER_INDEXED, 65, 10, 3, indexed(kOpaque | 6, 1));
  wide.layer.pixels = wide.pixels.data();
  // Assigned in place, so the pointer and the count held in f stay valid.
  layers[0] = wide.layer;
  ASSERT_TRUE(same_as_reference(f, "slot_grown"));
  EXPECT_EQ(gpu_layers_allocations(), allocations + 1);
  ASSERT_TRUE(gpu_layers_slot_allocation(3, &aw, &ah));
  // Width 65 rounds up to 128; the height keeps the old 64 because the new 10 is smaller.
  EXPECT_EQ(aw, 128);
  EXPECT_EQ(ah, 64);

  // A new palette version uploads the table once.
  gpu_layers_report(nullptr, &uploads, &bytes);
  f.palette_version = 2;
  ASSERT_TRUE(gpu_layers_compose(&f, &out));
  ASSERT_TRUE(gpu_layers_compose(&f, &out));
  gpu_layers_report(nullptr, &again, &again_bytes);
  EXPECT_EQ(again, uploads + 1);
  EXPECT_EQ(again_bytes, bytes + 131072u);
}

TEST_F(Layers, ABadLayerIsSkippedAndTheOthersDraw) {
  open(64, 64);
  Picture good = picture(GPU_LAYER_INDEXED, 8, 8, 0, indexed(kOpaque | 5, 1));
  Picture bad = picture(GPU_LAYER_INDEXED, 8, 8, 1, indexed(kOpaque | 6, 9));
  good.layer.pixels = good.pixels.data();
  bad.layer.pixels = bad.pixels.data();
  // c breaks one field at a time: a slot number past the last (63), zero width, zero height, null
  // pixels. The bad layer has z 9 against 1, so if it were drawn its colour, palette_[6], would
  // show.
  for (int c = 0; c < 4; c++) {
    GpuLayer l = bad.layer;
    if (c == 0) l.slot = 64;
    if (c == 1) l.width = 0;
    if (c == 2) l.height = 0;
    if (c == 3) l.pixels = nullptr;
    std::vector<GpuLayer> layers = {l, good.layer};
    EXPECT_EQ(composed_pixel(frame(8, 8, 2, layers), 4, 4), palette_[5]) << c;
  }
}

TEST_F(Layers, ReportLinePrintedOnce) {
  open(64, 64);
  uint64_t n = 0;
  ::testing::internal::CaptureStderr();
  gpu_layers_report(&n, nullptr, nullptr);  // nothing composed yet: no line
  std::vector<GpuLayer> layers;
  GpuLayerFrame f = frame(8, 8, 2, layers);
  ShaderFrameTexture out = {};
  ASSERT_TRUE(gpu_layers_compose(&f, &out));
  gpu_layers_report(&n, nullptr, nullptr);
  gpu_layers_report(&n, nullptr, nullptr);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Equal first and last positions mean at most one such line; the search below shows that there
  // is one.
  EXPECT_EQ(err.find("[gpu-layers] compose avg "), err.rfind("[gpu-layers] compose avg ")) << err;
  // How many composes took over 2 ms depends on the machine's load; the
  // line's form and the allocation count do not.
  EXPECT_TRUE(std::regex_search(err, std::regex("composes over 2 ms [0-9]+, texture allocations 0\n"))) << err;
}

TEST_F(Layers, ScaleFollowsTheViewport) {
  open(300, 300);
  int32_t w = 0, h = 0;
  // 256 x 224 fits at 1x in 300 x 300: off, native size cleared.
  EXPECT_EQ(gpu_layers_scale(256, 224), 0);
  EXPECT_FALSE(gpu_layers_native_size(&w, &h));
  // The scale is the largest whole factor that fits in both directions: 300 / 128 and 300 / 112
  // both give 2. A factor of 1 counts as off and returns 0, as in the case above.
  EXPECT_EQ(gpu_layers_scale(128, 112), 2);
  EXPECT_TRUE(gpu_layers_native_size(&w, &h));
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 112);
  EXPECT_EQ(gpu_layers_scale(0, 112), 0);
  EXPECT_FALSE(gpu_layers_native_size(&w, &h));
  EXPECT_EQ(gpu_layers_scale(16, 16), 8);  // 18x fits, 8 at most
  gpu_layers_reset_scale();
  EXPECT_FALSE(gpu_layers_native_size(&w, &h));
}

// Overrides only the width and height of the viewport rectangle, leaving its position as it was.
void widen(int32_t, int32_t, int32_t, int32_t, int32_t rect[4]) { rect[2] = rect[3] = 40; }

TEST_F(Layers, ScaleUsesTheViewportHook) {
  open(300, 300);
  gl_set_viewport_hook(widen);
  // 40 / 10 = 4 comes from the hook's rectangle; the 300 x 300 window would have given the
  // maximum, 8.
  EXPECT_EQ(gpu_layers_scale(10, 10), 4);
  // TearDown does not remove the hook, so it is taken off here; the EXPECT above lets the test get
  // this far even when it fails.
  gl_set_viewport_hook(nullptr);
}

TEST_F(Layers, ReadyOnceAndAnIncompleteFramebufferTurnsLayersOff) {
  open(300, 300);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(gpu_layers_scale(64, 64), 4);
  EXPECT_EQ(gpu_layers_scale(32, 32), 8);
  gpu_layers_break_framebuffer_set(true);
  // 64 x 32 fits at 4x, which needs a 256 x 128 target. The two calls before both came to 256 x
  // 256, so this size is new.
  EXPECT_EQ(gpu_layers_scale(64, 32), 0);
  gpu_layers_break_framebuffer_set(false);
  EXPECT_EQ(gpu_layers_scale(64, 64), 0);  // off until destroy
  std::string err = ::testing::internal::GetCapturedStderr();
  // The whole text is compared, so the ready line must appear once although two scales succeeded,
  // and the failure must be reported once although layers were asked for again.
  EXPECT_EQ(err, "[gpu-layers] ready\n[gpu-layers] framebuffer 256x128 incomplete; layers off\n");
  std::vector<GpuLayer> layers;
  GpuLayerFrame f = frame(8, 8, 2, layers);
  ShaderFrameTexture out = {};
  EXPECT_FALSE(gpu_layers_compose(&f, &out));

  // A new presenter starts over, and destroy leaves no object behind.
  gl_output_destroy();
  EXPECT_EQ(gpu_gl_live(GPU_GL_KIND_COUNT), 0);
  // window_ is still set, so open() destroys the output a second time before it makes the new one;
  // that has to be harmless.
  open(300, 300);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(gpu_layers_scale(64, 64), 4);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[gpu-layers] ready\n");
}

TEST_F(Layers, Soften) {
  open(64, 64);
  std::mt19937 rng(3);
  Picture d = picture(GPU_LAYER_DIRECT, 24, 20, 0, 0);
  for (uint32_t& p : d.pixels) p = rng() | 0xFF000000u;
  d.layer.pixels = d.pixels.data();
  std::vector<GpuLayer> layers = {d.layer};
  GpuLayerFrame f = frame(24, 20, 2, layers);
  const int W = 48, H = 40;
  std::vector<uint32_t> plain((size_t)W * H), soft((size_t)W * H);
  // Composed before the soften fields are set; this picture is the input of each reference soften
  // below.
  gpu_layers_reference_compose(&f, plain.data());

  f.soften_amount = 0.004f;
  f.soften_radius = 2;
  ASSERT_TRUE(same_as_reference(f, "soften_none"));

  struct Case {
    float amount;
    int radius, expected_radius;
  };
  // The radius is held between 1 and 4, so 9 is expected to act as 4 and 0 as 1; the amount goes
  // to the reference unchanged.
  for (const Case& c : {Case{0.5f, 2, 2}, Case{1.0f, 9, 4}, Case{3.0f, 0, 1}}) {
    f.soften_amount = c.amount;
    f.soften_radius = c.radius;
    gpu_layers_reference_soften(plain.data(), W, H, c.amount, c.expected_radius, soft.data());
    ShaderFrameTexture out = {};
    ASSERT_TRUE(gpu_layers_compose(&f, &out));
    EXPECT_TRUE(gl_test_same_picture(read_texture(out), soft, W, H, "soften_" + std::to_string(c.radius), 1))
        << c.amount << " " << c.radius;
  }
}

// Filled by reading_swap, a plain function with no access to the fixture, and compared after the
// present.
std::vector<uint32_t> g_swapped;
// Reads the picture before swapping, because the back buffer's contents are undefined afterwards.
void reading_swap(SDL_Window* window) {
  g_swapped = gl_test_read_back(1024, 896);
  SDL_GL_SwapWindow(window);
}

TEST_F(Layers, PresenterShowsTheComposedPictureExactly) {
  // The window is exactly 4 x (256 x 224), so the composed picture fills it one pixel to one and
  // can be compared without any resampling.
  open(1024, 896);
  gl_presenter_swap_set(reading_swap);
  ASSERT_EQ(gpu_layers_scale(256, 224), 4);
  std::mt19937 rng(11);
  Picture bg = picture(GPU_LAYER_INDEXED, 256, 224, 0, 0);
  for (uint32_t& p : bg.pixels) p = indexed(kOpaque | (rng() & 0x7FFF), rng() & 0xFFFF);
  Picture spr = picture(GPU_LAYER_DIRECT, 40, 30, 1, 0);
  for (uint32_t& p : spr.pixels) p = rng();
  bg.layer.pixels = bg.pixels.data();
  spr.layer.pixels = spr.pixels.data();
  // Neither origin is a multiple of 4 (301 = 75 * 4 + 1, 77 = 19 * 4 + 1), so the sprite's pixels
  // do not line up with the background's.
  spr.layer.origin_x = 301;
  spr.layer.origin_y = 77;
  std::vector<GpuLayer> layers = {bg.layer, spr.layer};
  GpuLayerFrame f = frame(256, 224, 4, layers);
  std::vector<uint32_t> expected((size_t)1024 * 896);
  gpu_layers_reference_compose(&f, expected.data());

  uint32_t* px = nullptr;
  int32_t pitch = 0;
  // The buffer is acquired but left unfilled: the picture compared has to come from the submitted
  // layers.
  gl_output_acquire_buffer(256, 224, &px, &pitch);
  gpu_layers_submit(&f);
  gl_output_present();
  gl_presenter_swap_set(nullptr);
  EXPECT_EQ(composes(), 1u);
  EXPECT_TRUE(gl_test_same_picture(g_swapped, expected, 1024, 896, "presented_layers"));
}

// The switch is read once per process: each value in its own child.
int run_child(const char* value, const char* expect) {
  // Returns the child's exit status, which is 0 when its test passed, or -1 when it could not be
  // started or was ended by a signal.
  std::vector<std::string> env;
  // Copies the environment without the switch, so the parent's own setting cannot reach the child,
  // and without DISPLAY.
  for (char** e = environ; *e; e++)
    if (strncmp(*e, "QUILLON_GPU_LAYERS=", 19) != 0 && strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
  // A null value leaves the variable unset, a different case from setting it to an empty string.
  if (value) env.push_back(std::string("QUILLON_GPU_LAYERS=") + value);
  env.push_back(std::string("GPU_LAYERS_EXPECT=") + expect);
  // Pointers are taken only after env is complete, since a growing vector would move its strings
  // and leave the earlier pointers stale.
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  // The child test carries the DISABLED_ prefix, so a normal run skips it; it needs both this
  // filter and the flag below to run.
  std::string filter = "--gtest_filter=Layers.DISABLED_SwitchChild";
  char also[] = "--gtest_also_run_disabled_tests";
  char self[] = "/proc/self/exe";
  char* argv[] = {self, filter.data(), also, nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs inside the process started by run_child, which passes the expected scale: 4 with layers on
// (300 / 64), 0 with them off.
TEST_F(Layers, DISABLED_SwitchChild) {
  const char* expect = getenv("GPU_LAYERS_EXPECT");
  ASSERT_NE(expect, nullptr);
  open(300, 300);
  EXPECT_EQ(gpu_layers_scale(64, 64), atoi(expect));
  // Read once: changing it later changes nothing.
  setenv("QUILLON_GPU_LAYERS", expect[0] == '0' ? "1" : "0", 1);
  EXPECT_EQ(gpu_layers_scale(64, 64), atoi(expect));
}

// config.ini's switch words; another value is named and leaves them on.
TEST(LayersSwitch, TheOffWordsTurnLayersOffAnyOtherValueLeavesThemOn) {
  // A plain TEST, because the parent needs no window of its own. The value "00" leaves layers on,
  // so the off words are matched as text and not as a number.
  EXPECT_EQ(run_child("0", "0"), 0);
  EXPECT_EQ(run_child("off", "0"), 0);
  EXPECT_EQ(run_child("false", "0"), 0);
  EXPECT_EQ(run_child("00", "4"), 0);
  EXPECT_EQ(run_child("1", "4"), 0);
  EXPECT_EQ(run_child("", "4"), 0);
  EXPECT_EQ(run_child(nullptr, "4"), 0);
}

}  // namespace
