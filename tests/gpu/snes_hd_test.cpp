// The HD renderer under Xvfb with Mesa's llvmpipe (a 4.5 core context with
// doubles): creation, the picture program against a CPU model pixel for
// pixel, the coordinate plane, the caches, refusals, sizing and GL state.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gpu/gl_objects.h"
#include "gpu/snes_hd_internal.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/gpu/snes_hd_model.h"

namespace {

// Both are made once in SetUpTestSuite and made current again before each test, so the tests share
// one context and GL state left by one is visible to the next.
SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;

class SnesHd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gl_test_video_init());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    g_window = gl_test_window(64, 64);
    ASSERT_NE(g_window, nullptr) << SDL_GetError();
    g_context = SDL_GL_CreateContext(g_window);
    ASSERT_NE(g_context, nullptr) << SDL_GetError();
  }
  // Puts back what a test may have changed in the shared state. The check for a null context stops
  // each test early when the suite's set-up failed.
  void SetUp() override {
    ASSERT_NE(g_context, nullptr);
    SDL_GL_MakeCurrent(g_window, g_context);
    snes_hd_set_limits_reader(nullptr);
    snes_hd_set_source_seam(nullptr);
    // glGetError gives back one recorded error per call, so it is called until none is left;
    // otherwise an earlier test's error could be blamed on this one.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  // The renderer goes before the histories it has drawn from. A test that destroys hd_ itself must
  // set it to null, or it would be destroyed twice here.
  void TearDown() override {
    snes_hd_destroy(hd_);
    for (LineHistory* h : histories_) history_free(h);
    snes_hd_set_limits_reader(nullptr);
    snes_hd_set_source_seam(nullptr);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
  }

  // Creates the renderer on first use and keeps it for the rest of the test. Creation's report is
  // captured and dropped; googletest allows one stderr capture at a time, so don't make the first
  // call inside another capture.
  SnesHdGpu* renderer() {
    if (!hd_) {
      testing::internal::CaptureStderr();
      hd_ = snes_hd_create();
      testing::internal::GetCapturedStderr();
    }
    return hd_;
  }

  // The fixture owns the history and frees it in TearDown; callers must not free it.
  LineHistory* history(uint32_t width, uint32_t lines) {
    LineHistory* h = history_create(width, lines);
    histories_.push_back(h);
    return h;
  }

  // A draw framebuffer of w x h, bound for drawing and reading.
  void target(uint32_t w, uint32_t h) {
    // The names are generated once per test, while the storage below is specified again on each
    // call, so one test can draw at several sizes.
    if (!texture_) glGenTextures(1, &texture_), glGenFramebuffers(1, &fbo_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, (GLsizei)w, (GLsizei)h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    // Magenta marks pixels that the draw leaves untouched: they read back as 0xFF00FF instead of
    // as undefined texture contents.
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Rows from line 0 on, 0x00RRGGBB.
  std::vector<uint32_t> read(uint32_t w, uint32_t h) {
    std::vector<uint8_t> rgba((size_t)w * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, (GLsizei)w, (GLsizei)h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint32_t> out((size_t)w * h);
    // Alpha is dropped: the bytes 12 34 56 FF (hex) become 0x00123456.
    for (size_t i = 0; i < out.size(); i++)
      out[i] = (uint32_t)rgba[i * 4] << 16 | (uint32_t)rgba[i * 4 + 1] << 8 | rgba[i * 4 + 2];
    return out;
  }

  ::testing::AssertionResult draws_like_model(LineHistory* h, uint32_t R, uint32_t W, uint32_t H,
                                              const std::string& name, const uint32_t* native = nullptr,
                                              const uint32_t* overlay = nullptr) {
    target(W, H);
    // In bytes, for both optional pictures: a history 64 pixels wide gives 256.
    const uint32_t stride = h->width * 4;
    if (!snes_hd_draw_raster(renderer(), h, R, W, H, native, stride, overlay, stride, 1))
      return ::testing::AssertionFailure() << name << ": refused";
    std::vector<uint32_t> actual = read(W, H);
    // The model is told whether the renderer has its affine program, so both sides take the same
    // path and can be compared exactly.
    std::vector<uint32_t> expected =
        hd_model_picture({h, R, W, H, native, stride, overlay, stride, snes_hd_has_affine(renderer())});
    return gl_test_same_picture(actual, expected, (int)W, (int)H, name);
  }

  SnesHdGpu* hd_ = nullptr;
  std::vector<LineHistory*> histories_;
  GLuint fbo_ = 0, texture_ = 0;
};

std::vector<uint16_t> random_vram(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint16_t> vram(32768);
  for (uint16_t& w : vram) w = (uint16_t)rng();
  return vram;
}

// A line with every per-pixel input random and the given mode-7 state.
HistoryLine random_line(std::mt19937& rng, uint32_t width, uint8_t kind) {
  HistoryLine l;
  // Entries past width, and fields not set below such as affine and snapshot, stay zero; the
  // caller fills those two in.
  memset(&l, 0, sizeof l);
  l.kind = kind;
  for (uint32_t x = 0; x < width; x++) {
    l.colour[x] = rng() & 0xFFFFFF;
    l.overlay[x] = (rng() % 4 == 0) ? 0x80402010u : 0;
    static const uint16_t classes[] = {0x0000, 0x3400, 0x6400, 0xA400, 0x3600};
    // The classes have a zero low byte, so the random byte leaves the class intact: 0x3400 with
    // 0x5A gives 0x345A.
    l.obj[x] = (uint16_t)(classes[rng() % 5] | (rng() & 0xFF));
    l.obj_colour[x] = (uint16_t)(rng() & 0x7FFF);
    l.plane[x] = (uint8_t)(rng() & 0x7F);
    l.keep[x] = rng() % 16 == 0;
  }
  for (uint16_t& c : l.cgram) c = (uint16_t)(rng() & 0x7FFF);
  l.m7sel = (uint8_t)(rng() & 0xC0);
  l.brightness = (uint8_t)(rng() % 16);
  l.fixed_colour = (uint16_t)(rng() & 0x7FFF);
  l.cgwsel = (uint8_t)(rng() & 0xF2);
  l.cgadsub = (uint8_t)rng();
  l.flags = (uint8_t)(rng() & 3);
  l.first_column = (int16_t)(rng() % 3) - 1;
  // About a quarter of the lines start their valid range at 8, inside the picture, and the others
  // at -16, left of it. The right end varies likewise: 56 or 64 for a width of 64.
  l.valid_left = (int16_t)(rng() % 4 == 0 ? 8 : -16);
  l.valid_right = (int16_t)(width - (rng() % 4 == 0 ? 8 : 0));
  return l;
}

// Register-driven lines rotated and scaled, through two snapshots; every
// fourth line native.
LineHistory* register_history(SnesHd* t, std::function<LineHistory*(uint32_t, uint32_t)> make, uint32_t width,
                              uint32_t lines, uint32_t seed) {
  LineHistory* h = make(width, lines);
  const int32_t s0 = history_store_vram(h, random_vram(seed).data());
  const int32_t s1 = history_store_vram(h, random_vram(seed + 1).data());
  std::mt19937 rng(seed);
  for (uint32_t k = 0; k < lines; k++) {
    HistoryLine l = random_line(rng, width, k % 4 == 3 ? HISTORY_DRAWN : HISTORY_INTEGER_AFFINE);
    l.snapshot = (uint16_t)(k % 2 ? s1 : s0);
    const double angle = 0.3 + 0.01 * k, zoom = 0.6 + 0.002 * k;
    l.affine[0] = (int32_t)(rng() % 300000) - 100000;
    l.affine[1] = (int32_t)(rng() % 300000) - 100000;
    l.affine[2] = (int32_t)(256 * zoom * std::cos(angle));
    l.affine[3] = (int32_t)(256 * zoom * std::sin(angle));
    l.affine[4] = (int32_t)(-256 * zoom * std::sin(angle));
    l.affine[5] = (int32_t)(256 * zoom * std::cos(angle));
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(history_store_line(h, k, &l)) << k;
  }
  (void)t;
  return h;
}

TEST_F(SnesHd, CreationReportsTheLimitsAndDoublePrecision) {
  testing::internal::CaptureStderr();
  // Created directly, because renderer() would discard the text checked here.
  hd_ = snes_hd_create();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(hd_, nullptr) << err;
  EXPECT_NE(err.find("SNES HD GPU available: "), std::string::npos) << err;
  EXPECT_NE(err.find(", max texture16384, source layers256, affine double\n"), std::string::npos) << err;
  EXPECT_TRUE(snes_hd_has_affine(hd_));
  EXPECT_TRUE(snes_hd_uses_fp64(hd_));
}

HdLimits g_injected;
HdLimits injected() { return g_injected; }

TEST_F(SnesHd, LimitsBelowTheMinimumGiveNoRenderer) {
  snes_hd_set_limits_reader(injected);
  // Each triple breaks one limit and leaves the other two ample. The accepted set further down,
  // 1024, 16 and 9, sits just above all three refused values.
  for (HdLimits l : {HdLimits{1023, 2048, 32}, HdLimits{16384, 15, 32}, HdLimits{16384, 2048, 8}}) {
    g_injected = l;
    EXPECT_EQ(snes_hd_create(), nullptr) << l.max_texture << " " << l.array_layers << " " << l.image_units;
  }
  g_injected = {1024, 16, 9};
  SnesHdGpu* hd = snes_hd_create();
  EXPECT_NE(hd, nullptr);
  snes_hd_destroy(hd);
}

const char* broken_register(int prelude) { return prelude == 0 ? "this is not GLSL" : nullptr; }
const char* broken_affine(int prelude) { return prelude == 1 || prelude == 2 ? "this is not GLSL" : nullptr; }

TEST_F(SnesHd, ARegisterProgramThatFailsGivesNoRenderer) {
  // The seam must be in place before creation; TearDown removes it.
  snes_hd_set_source_seam(broken_register);
  testing::internal::CaptureStderr();
  EXPECT_EQ(snes_hd_create(), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("SNES HD GPU shader: ", 0), 0u) << err;
}

TEST_F(SnesHd, DestroyLeavesNoGlObjectAndIgnoresNull) {
  // Counted before the renderer exists, so whatever creation and the render below add must be gone
  // again after the destroy.
  const int64_t before = gpu_gl_live(GPU_GL_KIND_COUNT);
  LineHistory* h = register_history(this, [&](uint32_t w, uint32_t l) { return history(w, l); }, 32, 8, 7);
  ASSERT_TRUE(history_fit_affine(h));
  SnesHdGpu* hd = renderer();
  ASSERT_NE(hd, nullptr);
  HdOutput out;
  EXPECT_TRUE(snes_hd_render(hd, h, 2, 64, 16, false, 134217728, nullptr, 0, nullptr, 0, &out));
  snes_hd_destroy(hd);
  hd_ = nullptr;
  EXPECT_EQ(gpu_gl_live(GPU_GL_KIND_COUNT), before);
  snes_hd_destroy(nullptr);
}

TEST_F(SnesHd, RegisterLinesEqualTheModelAtEveryScale) {
  LineHistory* h = register_history(this, [&](uint32_t w, uint32_t l) { return history(w, l); }, 64, 24, 11);
  // The fit comes after all lines are stored and before the first draw.
  ASSERT_TRUE(history_fit_affine(h));
  for (uint32_t R : {1u, 2u, 4u, 8u})
    EXPECT_TRUE(draws_like_model(h, R, 64 * R, 24 * R, "hd_register_" + std::to_string(R)));
}

TEST_F(SnesHd, VisibleSamplesSizeEqualsTheModel) {
  LineHistory* h = register_history(this, [&](uint32_t w, uint32_t l) { return history(w, l); }, 256, 224, 5);
  ASSERT_TRUE(history_fit_affine(h));
  // The output size stays fixed while R changes. For R up to 4 the scaled picture (1024 x 896 at
  // 4) is smaller than the output; at 8 it is 2048 x 1792, larger, so both directions of
  // resampling are compared.
  for (uint32_t R : {1u, 2u, 4u, 8u})
    EXPECT_TRUE(draws_like_model(h, R, 1440, 1080, "hd_visible_" + std::to_string(R)));
}

}  // namespace
