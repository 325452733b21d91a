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

#include "gpu/presenter/gl_objects.h"
#include "gpu/hd/snes_hd_internal.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/gpu/hd/snes_hd_model.h"

namespace {

// The window and its context are made once for the suite and shared by the tests of the fixture,
// so a test that changes GL state has to put it back.
SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;

// Owns what a test creates: the renderer, its histories and one framebuffer with its texture. A
// test calls target() before drawing and read() after it, or draws_like_model(), which does both
// and compares.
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
  // Brings the shared context back to a known start. The limits reader and source seam are
  // process-wide hooks that an earlier test may have set, and a GL error left pending would be
  // taken for one of this test's own.
  void SetUp() override {
    ASSERT_NE(g_context, nullptr);
    SDL_GL_MakeCurrent(g_window, g_context);
    snes_hd_set_limits_reader(nullptr);
    snes_hd_set_source_seam(nullptr);
    // glGetError returns one error at a time, so it is called until none is left.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  // Runs after a failed assertion too, which is why the tests need not free their histories or the
  // renderer held in hd_.
  void TearDown() override {
    snes_hd_destroy(hd_);
    for (LineHistory* h : histories_) history_free(h);
    snes_hd_set_limits_reader(nullptr);
    snes_hd_set_source_seam(nullptr);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
  }

  // Creates the renderer on first use, so a test can set the limits, the shader seam or the
  // environment variable before creation reads them. The creation message is captured to keep it
  // out of the test log.
  SnesHdGpu* renderer() {
    if (!hd_) {
      testing::internal::CaptureStderr();
      hd_ = snes_hd_create();
      testing::internal::GetCapturedStderr();
    }
    return hd_;
  }

  // The fixture keeps the pointer and frees the history at the end, so a test must not free it.
  LineHistory* history(uint32_t width, uint32_t lines) {
    LineHistory* h = history_create(width, lines);
    histories_.push_back(h);
    return h;
  }

  // A draw framebuffer of w x h, bound for drawing and reading.
  void target(uint32_t w, uint32_t h) {
    // The names are generated once; later calls only give the same texture a new size.
    if (!texture_) glGenTextures(1, &texture_), glGenFramebuffers(1, &fbo_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, (GLsizei)w, (GLsizei)h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    // Magenta shows up any pixel a draw leaves out, and the refusal test reads it back to prove
    // that nothing was drawn.
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Rows from line 0 on, 0x00RRGGBB.
  std::vector<uint32_t> read(uint32_t w, uint32_t h) {
    std::vector<uint8_t> rgba((size_t)w * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, (GLsizei)w, (GLsizei)h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint32_t> out((size_t)w * h);
    for (size_t i = 0; i < out.size(); i++)
      out[i] = (uint32_t)rgba[i * 4] << 16 | (uint32_t)rgba[i * 4 + 1] << 8 | rgba[i * 4 + 2];
    return out;
  }

  ::testing::AssertionResult draws_like_model(LineHistory* h, uint32_t R, uint32_t W, uint32_t H,
                                              const std::string& name, const uint32_t* native = nullptr,
                                              const uint32_t* overlay = nullptr) {
    // Draws and models the same inputs, then compares them with no tolerance. The stride is in
    // bytes and is passed along even when there is no native or overlay picture.
    target(W, H);
    const uint32_t stride = h->width * 4;
    if (!snes_hd_draw_raster(renderer(), h, R, W, H, native, stride, overlay, stride, 1))
      return ::testing::AssertionFailure() << name << ": refused";
    std::vector<uint32_t> actual = read(W, H);
    // The model takes its affine path only if the renderer has one, so both sides treat given and
    // register lines alike.
    std::vector<uint32_t> expected =
        hd_model_picture({h, R, W, H, native, stride, overlay, stride, snes_hd_has_affine(renderer())});
    return gl_test_same_picture(actual, expected, (int)W, (int)H, name);
  }

  SnesHdGpu* hd_ = nullptr;
  std::vector<LineHistory*> histories_;
  GLuint fbo_ = 0, texture_ = 0;
};

// The same seed gives the same 32768 words, which lets a test store a snapshot again in another
// history and expect the renderer to recognise it.
std::vector<uint16_t> random_vram(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint16_t> vram(32768);
  for (uint16_t& w : vram) w = (uint16_t)rng();
  return vram;
}

// A line with every per-pixel input random and the given mode-7 state.
HistoryLine random_line(std::mt19937& rng, uint32_t width, uint8_t kind) {
  HistoryLine l;
  memset(&l, 0, sizeof l);
  l.kind = kind;
  for (uint32_t x = 0; x < width; x++) {
    l.colour[x] = rng() & 0xFFFFFF;
    // About a quarter of the pixels get a half-transparent overlay, so blending and plain pixels
    // appear on the same line.
    l.overlay[x] = (rng() % 4 == 0) ? 0x80402010u : 0;
    // Sprite words by rank: none, below the background's 0x5000, above it, above the 0x9100 layer
    // as well, and one of layer 6, which colour math leaves out.
    static const uint16_t classes[] = {0x0000, 0x3400, 0x6400, 0xA400, 0x3600};
    l.obj[x] = (uint16_t)(classes[rng() % 5] | (rng() & 0xFF));
    l.obj_colour[x] = (uint16_t)(rng() & 0x7FFF);
    l.plane[x] = (uint8_t)(rng() & 0x7F);
    // About one pixel in sixteen keeps its native colour in the middle of a mode-7 line.
    l.keep[x] = rng() % 16 == 0;
  }
  for (uint16_t& c : l.cgram) c = (uint16_t)(rng() & 0x7FFF);
  l.m7sel = (uint8_t)(rng() & 0xC0);
  l.brightness = (uint8_t)(rng() % 16);
  l.fixed_colour = (uint16_t)(rng() & 0x7FFF);
  // The mask 0xF2 keeps the two region fields in bits 4 to 7 and bit 1, which selects the sub
  // screen; the model reads no other bits.
  l.cgwsel = (uint8_t)(rng() & 0xF2);
  l.cgadsub = (uint8_t)rng();
  l.flags = (uint8_t)(rng() & 3);
  // First columns of -1, 0 and 1 catch code that takes the pixel index for the screen column.
  l.first_column = (int16_t)(rng() % 3) - 1;
  // About a quarter of the lines lose 8 columns at the left, and independently a quarter lose 8 at
  // the right, so the black area outside the bounds is covered too.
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
    // Neighbouring lines use different snapshots, so a draw that held on to one source layer would
    // fail.
    l.snapshot = (uint16_t)(k % 2 ? s1 : s0);
    const double angle = 0.3 + 0.01 * k, zoom = 0.6 + 0.002 * k;
    l.affine[0] = (int32_t)(rng() % 300000) - 100000;
    l.affine[1] = (int32_t)(rng() % 300000) - 100000;
    // A rotation times a zoom in 1/256 texel, where 256 is one texel per pixel. The angle and zoom
    // change a little with each line, so a line drawn with its neighbour's matrix gives other
    // texels.
    l.affine[2] = (int32_t)(256 * zoom * std::cos(angle));
    l.affine[3] = (int32_t)(256 * zoom * std::sin(angle));
    l.affine[4] = (int32_t)(-256 * zoom * std::sin(angle));
    l.affine[5] = (int32_t)(256 * zoom * std::cos(angle));
    EXPECT_TRUE(history_store_line(h, k, &l)) << k;
  }
  (void)t;
  return h;
}

// Compares the creation line's text, so a change to its wording or to the limits reported under
// this driver fails here.
TEST_F(SnesHd, CreationReportsTheLimitsAndDoublePrecision) {
  testing::internal::CaptureStderr();
  hd_ = snes_hd_create();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(hd_, nullptr) << err;
  EXPECT_NE(err.find("SNES HD GPU available: "), std::string::npos) << err;
  EXPECT_NE(err.find(", max texture16384, source layers256, affine double\n"), std::string::npos) << err;
  EXPECT_TRUE(snes_hd_has_affine(hd_));
  EXPECT_TRUE(snes_hd_uses_fp64(hd_));
}

// The limits hook is a plain function that cannot capture anything, so the values to report are
// handed over in this global.
HdLimits g_injected;
HdLimits injected() { return g_injected; }

TEST_F(SnesHd, LimitsBelowTheMinimumGiveNoRenderer) {
  snes_hd_set_limits_reader(injected);
  // Each case puts exactly one value under its minimum: texture size 1023, 15 layers, 8 image
  // units. The values set after the loop, 1024, 16 and 9, are the smallest that pass.
  for (HdLimits l : {HdLimits{1023, 2048, 32}, HdLimits{16384, 15, 32}, HdLimits{16384, 2048, 8}}) {
    g_injected = l;
    EXPECT_EQ(snes_hd_create(), nullptr) << l.max_texture << " " << l.array_layers << " " << l.image_units;
  }
  g_injected = {1024, 16, 9};
  SnesHdGpu* hd = snes_hd_create();
  EXPECT_NE(hd, nullptr);
  snes_hd_destroy(hd);
}

// The number names the program being built: 0 is the register program, 1 the single-precision and
// 2 the double-precision affine one, and 3 the coordinate program. Null keeps the renderer's own
// source.
const char* broken_register(int prelude) { return prelude == 0 ? "this is not GLSL" : nullptr; }
const char* broken_affine(int prelude) { return prelude == 1 || prelude == 2 ? "this is not GLSL" : nullptr; }

TEST_F(SnesHd, ARegisterProgramThatFailsGivesNoRenderer) {
  snes_hd_set_source_seam(broken_register);
  testing::internal::CaptureStderr();
  EXPECT_EQ(snes_hd_create(), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  // rfind with position 0 matches only at the start, so the shader message has to be the first
  // thing printed.
  EXPECT_EQ(err.rfind("SNES HD GPU shader: ", 0), 0u) << err;
}

TEST_F(SnesHd, DestroyLeavesNoGlObjectAndIgnoresNull) {
  // Taken before the renderer exists, so that equality at the end covers everything that creation
  // and the render made.
  const int64_t before = gpu_gl_live(GPU_GL_KIND_COUNT);
  LineHistory* h = register_history(this, [&](uint32_t w, uint32_t l) { return history(w, l); }, 32, 8, 7);
  ASSERT_TRUE(history_fit_affine(h));
  SnesHdGpu* hd = renderer();
  ASSERT_NE(hd, nullptr);
  HdOutput out;
  EXPECT_TRUE(snes_hd_render(hd, h, 2, 64, 16, false, 134217728, nullptr, 0, nullptr, 0, &out));
  snes_hd_destroy(hd);
  // Cleared by hand, or TearDown would destroy the same renderer a second time.
  hd_ = nullptr;
  EXPECT_EQ(gpu_gl_live(GPU_GL_KIND_COUNT), before);
  snes_hd_destroy(nullptr);
}

TEST_F(SnesHd, RegisterLinesEqualTheModelAtEveryScale) {
  LineHistory* h = register_history(this, [&](uint32_t w, uint32_t l) { return history(w, l); }, 64, 24, 11);
  ASSERT_TRUE(history_fit_affine(h));
  // The output is exactly R times the history here, so every raster sample lands on one output
  // pixel and none is skipped or repeated.
  for (uint32_t R : {1u, 2u, 4u, 8u})
    EXPECT_TRUE(draws_like_model(h, R, 64 * R, 24 * R, "hd_register_" + std::to_string(R)));
}

TEST_F(SnesHd, VisibleSamplesSizeEqualsTheModel) {
  LineHistory* h = register_history(this, [&](uint32_t w, uint32_t l) { return history(w, l); }, 256, 224, 5);
  ASSERT_TRUE(history_fit_affine(h));
  // 1440 x 1080 is no whole multiple of 256 x 224, so this also checks which raster sample each
  // output pixel picks. At R = 8 the 2048 x 1792 raster is larger than the output and samples are
  // skipped.
  for (uint32_t R : {1u, 2u, 4u, 8u})
    EXPECT_TRUE(draws_like_model(h, R, 1440, 1080, "hd_visible_" + std::to_string(R)));
}

// Kinds 3 and 4 beside register and native lines: kind 3 with whole-texel
// steps (every sub-pixel lands on a texel edge: the uncertain-axis rule),
// with fractional steps, and with steps too large for the coordinate plane;
// kind 4 in a perspective run (fitted) and alone (unfitted); a tilemap store
// with offsets on some lines.
LineHistory* affine_history(std::function<LineHistory*(uint32_t, uint32_t)> make, uint32_t width, uint32_t lines,
                            uint32_t seed) {
  LineHistory* h = make(width, lines);
  const int32_t s0 = history_store_vram(h, random_vram(seed).data());
  // 64 x 32 tiles: both sizes are powers of two, as the wrapping by mask requires.
  std::vector<uint8_t> tiles(64 * 32);
  std::mt19937 rng(seed);
  for (uint8_t& t : tiles) t = (uint8_t)rng();
  const int32_t store = history_store_tilemap(h, tiles.data(), 64, 32);
  EXPECT_GE(store, 0);
  for (uint32_t k = 0; k < lines; k++) {
    const uint32_t variant = k % 8;
    HistoryLine l = random_line(rng, width, HISTORY_GIVEN_AFFINE);
    l.snapshot = (uint16_t)s0;
    // Every third line reads its tile numbers from the store. The + 1 is needed because 0 in
    // l.store means none, and the offsets from -32 to 31 make coordinates wrap in both directions.
    if (k % 3 == 0) {
      l.store = (uint16_t)(store + 1);
      l.store_column = (int32_t)(rng() % 64) - 32;
      l.store_row = (int32_t)(rng() % 64) - 32;
    }
    double* g = l.given;
    switch (variant) {
      case 0:  // whole texels, no change across the line
        // Start and step are whole multiples of 256, so each column begins exactly on a texel edge
        // in u. The v step is 0, which exercises the constant-axis flag on the same line.
        g[0] = 256.0 * (int)(rng() % 600), g[1] = 256.0 * (int)(rng() % 600), g[2] = 256, g[3] = 0;
        break;
      case 1:
      case 2:  // rotated and scaled, changing across the line
        g[0] = (double)(rng() % 200000), g[1] = (double)(rng() % 200000);
        // The steps stay far below 65536 even with their change across the line added, so these
        // lines are fitted and use the coordinate plane.
        g[2] = 180.5 + k, g[3] = -97.25, g[4] = 300, g[5] = -120, g[6] = 3.5, g[7] = 1.25;
        break;
      case 3:  // too steep for the coordinate plane
        g[0] = 1000, g[1] = 5000, g[2] = 70000, g[3] = 100;
        // A step of 70000 is more than 256 texels per column, past the 65536 bound, so this line
        // has to be worked out without the plane.
        break;
      case 4:
      case 5: {  // kind 4: a perspective run over lines 4 and 5 of each eight
        l.kind = HISTORY_MODE7_REGS;
        l.number = (uint16_t)(k + 1);
        const double a = 65536.0 / (20.0 + k);
        l.regs[0] = a, l.regs[1] = 0, l.regs[2] = 0, l.regs[3] = a;
        l.regs[4] = 128, l.regs[5] = 128, l.regs[6] = 40, l.regs[7] = 16;
        break;
      }
      case 6:  // kind 4 on its own
        l.kind = HISTORY_MODE7_REGS;
        l.number = (uint16_t)(k + 1);
        l.regs[0] = 200, l.regs[1] = 60, l.regs[2] = -60, l.regs[3] = 200;
        l.regs[4] = 100, l.regs[5] = 50, l.regs[6] = 0, l.regs[7] = 0;
        break;
      default:
        // Of the last lines of each eight, 7 and 23 are native while 15 and 31 are integer affine,
        // so every kind of line meets the others in one draw.
        l.kind = k % 16 == 7 ? HISTORY_DRAWN : HISTORY_INTEGER_AFFINE;
        l.affine[0] = 5000, l.affine[1] = -3000, l.affine[2] = 200, l.affine[3] = 90, l.affine[4] = -90,
        l.affine[5] = 200;
    }
    EXPECT_TRUE(history_store_line(h, k, &l)) << k;
  }
  return h;
}

TEST_F(SnesHd, AffineLinesInDoublesEqualTheModel) {
  LineHistory* h = affine_history([&](uint32_t w, uint32_t l) { return history(w, l); }, 64, 32, 21);
  ASSERT_TRUE(history_fit_affine(h));
  for (uint32_t R : {1u, 2u, 4u, 8u})
    EXPECT_TRUE(draws_like_model(h, R, 64 * R, 32 * R, "hd_affine_" + std::to_string(R)));
  LineHistory* wide = affine_history([&](uint32_t w, uint32_t l) { return history(w, l); }, 256, 224, 23);
  ASSERT_TRUE(history_fit_affine(wide));
  // A larger field drawn at a size that is not a multiple of it, once with fewer raster rows than
  // output rows (R = 2) and once with more (R = 8).
  for (uint32_t R : {2u, 8u}) EXPECT_TRUE(draws_like_model(wide, R, 1440, 1080, "hd_affine_v" + std::to_string(R)));
}

// Where the coordinate plane's remainder lies within 2R of a texel edge the
// doubles decide: on these lines that changes pixels, and the GPU follows
// the doubles.
TEST_F(SnesHd, UncertainAxesFallBackToTheDoubles) {
  LineHistory* h = affine_history([&](uint32_t w, uint32_t l) { return history(w, l); }, 256, 64, 27);
  ASSERT_TRUE(history_fit_affine(h));
  const uint32_t R = 8, W = 256 * R, H = 64 * R;
  target(W, H);
  ASSERT_TRUE(snes_hd_draw_raster(renderer(), h, R, W, H, nullptr, 0, nullptr, 0, 1));
  const std::vector<uint32_t> actual = read(W, H);
  // The last true turns on the model's affine program; the options after it keep their defaults
  // until the second model run.
  HdModelInput in = {h, R, W, H, nullptr, 0, nullptr, 0, true};
  const std::vector<uint32_t> with = hd_model_picture(in);
  in.without_fallback = true;
  const std::vector<uint32_t> without = hd_model_picture(in);
  size_t decided = 0;
  // Guards the test itself: if the two models agreed everywhere, matching the first would say
  // nothing about the fallback.
  for (size_t i = 0; i < with.size(); i++) decided += with[i] != without[i];
  EXPECT_GT(decided, 0u) << "no pixel depends on the fallback";
  EXPECT_TRUE(gl_test_same_picture(actual, with, (int)W, (int)H, "hd_uncertain"));
}

// The plane the coordinate program wrote equals the CPU's, bit for bit.
TEST_F(SnesHd, CoordinatePlaneEqualsTheCpuPlane) {
  LineHistory* h = affine_history([&](uint32_t w, uint32_t l) { return history(w, l); }, 64, 32, 31);
  ASSERT_TRUE(history_fit_affine(h));
  for (uint32_t R : {3u, 8u}) {
    // Five rows fewer than the raster, 91 at R = 3 and 251 at R = 8, so output rows and raster
    // rows do not match one to one and the row mapping is tested as well.
    const uint32_t W = 64 * R, H = 32 * R - 5;
    target(W, H);
    ASSERT_TRUE(snes_hd_draw_raster(renderer(), h, R, W, H, nullptr, 0, nullptr, 0, 1));
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    // Attaches the renderer's own integer texture to a temporary read framebuffer; its values can
    // then be fetched unconverted as GL_RGBA_INTEGER.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hd_->plane[HD_COORDINATE], 0);
    // 65 entries for 64 columns, since the plane has one more entry than the line, and four
    // integers in each.
    std::vector<int32_t> gpu((size_t)65 * H * 4);
    glReadPixels(0, 0, 65, (GLsizei)H, GL_RGBA_INTEGER, GL_INT, gpu.data());
    glDeleteFramebuffers(1, &fbo);
    LineHistoryView view;
    ASSERT_TRUE(history_describe(h, &view));
    size_t differ = 0;
    for (uint32_t j = 0; j < H; j++) {
      const uint32_t K = hd_source_row(j, R, 1, 32, H);
      Mode7LineAffine a = {0, 0, 0, 0};
      history_affine_at(h, K / R, (double)(K % R) / R, &a);
      std::vector<int32_t> cpu(65 * 4);
      hd_coordinate_row(a.uStart, a.vStart, a.uStep, a.vStep, view.line[K / R].first_column, 64, cpu.data());
      // A three-way check: the renderer's CPU row must equal the model's here, and the GPU's must
      // equal the CPU's below.
      EXPECT_EQ(cpu, hd_model_coordinate_row(h, R, H, j)) << j;
      differ += memcmp(cpu.data(), gpu.data() + (size_t)j * 65 * 4, cpu.size() * 4) != 0;
    }
    EXPECT_EQ(differ, 0u) << "rows of R = " << R;
  }
}

TEST_F(SnesHd, CanonicalAndSplitCoordinates) {
  // At these sizes the snapping margin is about 1.9e-9, so offsets of 1e-12 and 1e-10 vanish,
  // while 1e-8 must survive untouched.
  EXPECT_EQ(hd_canonical(3.0 - 1e-12), 3.0);
  EXPECT_EQ(hd_canonical(2.75), 2.75);
  EXPECT_EQ(hd_canonical(-4.0 + 1e-10), -4.0);
  EXPECT_EQ(hd_canonical(-4.0 + 1e-8), -4.0 + 1e-8);
  int32_t i = 0, f = 0;
  // The floor of -1.25 is -2, which leaves a fraction of 0.75, or 49152 / 65536.
  hd_split_coordinate(-1.25, 3.0, &i, &f);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(f, 49152);
  // A half is 32768, and the zero step adds the flag 65536 above the 16 fraction bits.
  hd_split_coordinate(7.5, 0.0, &i, &f);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(f, 32768 | 65536);
}

// A second identical frame uploads only the per-line planes; a snapshot
// whose key changed is uploaded again even with the same bytes.
TEST_F(SnesHd, CachesUploadOnlyWhatChanged) {
  LineHistory* h = affine_history([&](uint32_t w, uint32_t l) { return history(w, l); }, 64, 32, 41);
  ASSERT_TRUE(history_fit_affine(h));
  HdGpuStats stats;
  target(128, 64);
  ASSERT_TRUE(snes_hd_draw_raster(renderer(), h, 2, 128, 64, nullptr, 0, nullptr, 0, 1));
  ASSERT_TRUE(snes_hd_read_stats(hd_, false, &stats));
  // The first frame sends one snapshot of 32768 two-byte words (65536), the 64 x 32 tile store
  // (2048) and the per-line planes.
  EXPECT_EQ(stats.bytes_uploaded, 65536 + 64 * 32 + hd_plane_bytes(64, 32, 64));
  ASSERT_TRUE(snes_hd_draw_raster(hd_, h, 2, 128, 64, nullptr, 0, nullptr, 0, 1));
  ASSERT_TRUE(snes_hd_read_stats(hd_, false, &stats));
  EXPECT_EQ(stats.bytes_uploaded, hd_plane_bytes(64, 32, 64));
  EXPECT_EQ(stats.frames, 2u);
  // Changes the key but no byte of the snapshot, so it alone is sent again: the next total has the
  // 65536 back but not the 2048 of the tile store.
  h->snapshot[0]->hash ^= 1;
  ASSERT_TRUE(snes_hd_draw_raster(hd_, h, 2, 128, 64, nullptr, 0, nullptr, 0, 1));
  ASSERT_TRUE(snes_hd_read_stats(hd_, false, &stats));
  EXPECT_EQ(stats.bytes_uploaded, 65536 + hd_plane_bytes(64, 32, 64));
  // Last on purpose: this call draws again, which would change the upload figures checked above.
  EXPECT_TRUE(draws_like_model(h, 2, 128, 64, "hd_cached"));
}

// Slots: with 16 source layers, 16 snapshots draw and 17 refuse; a slot
// another snapshot of the draw holds is never taken.
TEST_F(SnesHd, SnapshotsBeyondTheLayersRefuseAndHeldSlotsStay) {
  snes_hd_set_limits_reader(injected);
  g_injected = {16384, 16, 32};
  testing::internal::CaptureStderr();
  hd_ = snes_hd_create();
  testing::internal::GetCapturedStderr();
  ASSERT_NE(hd_, nullptr);
  // Makes a history with one line for each snapshot. The seeds run upwards from first_seed, so two
  // histories whose seed ranges overlap share snapshots with equal contents.
  auto with_snapshots = [&](uint32_t count, uint32_t first_seed) {
    LineHistory* h = history(8, count);
    std::mt19937 rng(count);
    for (uint32_t k = 0; k < count; k++) {
      HistoryLine l = random_line(rng, 8, HISTORY_INTEGER_AFFINE);
      l.snapshot = (uint16_t)history_store_vram(h, random_vram(first_seed + k).data());
      l.affine[2] = 256, l.affine[5] = 256;
      EXPECT_TRUE(history_store_line(h, k, &l));
    }
    EXPECT_TRUE(history_fit_affine(h));
    return h;
  };
  // 17 lines with 17 different snapshots need one layer more than the 16 available in a single
  // draw.
  EXPECT_FALSE(snes_hd_draw_raster(hd_, with_snapshots(17, 100), 2, 16, 34, nullptr, 0, nullptr, 0, 1));
  LineHistory* a = with_snapshots(16, 100);
  target(16, 32);
  ASSERT_TRUE(snes_hd_draw_raster(hd_, a, 2, 16, 32, nullptr, 0, nullptr, 0, 1));
  // Seeds 108..123: the eight held copies stay where they are, the new
  // eight take the slots of 100..107.
  LineHistory* b = with_snapshots(16, 108);
  EXPECT_TRUE(draws_like_model(b, 2, 16, 32, "hd_slots"));
  HdGpuStats stats;
  ASSERT_TRUE(snes_hd_read_stats(hd_, false, &stats));
  // Only the eight new snapshots, 8 x 65536 bytes, may be sent. A larger total would mean that a
  // copy still held had been overwritten and loaded again.
  EXPECT_EQ(stats.bytes_uploaded, 8 * 65536 + hd_plane_bytes(8, 16, 32));
}

// A requested scale above 64 clears every coordinate flag.
TEST_F(SnesHd, ScaleAbove64ClearsTheCoordinateFlags) {
  LineHistory* h = affine_history([&](uint32_t w, uint32_t l) { return history(w, l); }, 4, 8, 51);
  ASSERT_TRUE(history_fit_affine(h));
  target(16, 16);
  // 64 is the largest scale that uses the coordinate plane and 65 the first that does not. The
  // output stays at 16 x 16, so the requested scale alone makes the difference.
  ASSERT_TRUE(snes_hd_draw_raster(renderer(), h, 64, 16, 16, nullptr, 0, nullptr, 0, 1));
  int flags = 0;
  // The sum only has to be positive, as some of the eight lines, such as the steep one, carry no
  // flag even at scale 64.
  for (uint32_t k = 0; k < 8; k++) flags += hd_->metadata_rows[k].column[4][3];
  EXPECT_GT(flags, 0);
  ASSERT_TRUE(snes_hd_draw_raster(hd_, h, 65, 16, 16, nullptr, 0, nullptr, 0, 1));
  for (uint32_t k = 0; k < 8; k++) EXPECT_EQ(hd_->metadata_rows[k].column[4][3], 0) << k;
}

TEST_F(SnesHd, RefusalsLeaveNoPicture) {
  LineHistory* reg = register_history(this, [&](uint32_t w, uint32_t l) { return history(w, l); }, 16, 8, 3);
  ASSERT_TRUE(history_fit_affine(reg));
  // Neither stored into nor fitted, so the renderer cannot describe it and has to refuse.
  LineHistory* unfinished = history(16, 8);
  LineHistory* aff = affine_history([&](uint32_t w, uint32_t l) { return history(w, l); }, 16, 8, 4);
  ASSERT_TRUE(history_fit_affine(aff));
  SnesHdGpu* hd = renderer();
  std::vector<uint32_t> px(16 * 8);
  // Each case spoils one argument of a call that otherwise works. The strides are in bytes: 16
  // pixels need 64, so 63 is one short, and the call after the loop passes with exactly 64.
  struct Case {
    const char* name;
    SnesHdGpu* hd;
    LineHistory* h;
    uint32_t R, W, H;
    const uint32_t* native;
    uint64_t native_stride;
    const uint32_t* overlay;
    uint64_t overlay_stride;
  } cases[] = {
      {"null renderer", nullptr, reg, 2, 32, 16, nullptr, 0, nullptr, 0},
      {"undescribable", hd, unfinished, 2, 32, 16, nullptr, 0, nullptr, 0},
      {"R 0", hd, reg, 0, 32, 16, nullptr, 0, nullptr, 0},
      {"R 257", hd, reg, 257, 32, 16, nullptr, 0, nullptr, 0},
      {"W 0", hd, reg, 2, 0, 16, nullptr, 0, nullptr, 0},
      {"H 0", hd, reg, 2, 32, 0, nullptr, 0, nullptr, 0},
      {"W over the limit", hd, reg, 2, 16385, 16, nullptr, 0, nullptr, 0},
      {"H over the limit", hd, reg, 2, 32, 16385, nullptr, 0, nullptr, 0},
      {"native stride", hd, reg, 2, 32, 16, px.data(), 63, nullptr, 0},
      {"overlay stride", hd, reg, 2, 32, 16, nullptr, 0, px.data(), 63},
  };
  target(32, 16);
  for (const Case& c : cases)
    EXPECT_FALSE(snes_hd_draw_raster(c.hd, c.h, c.R, c.W, c.H, c.native, c.native_stride, c.overlay,
                                     c.overlay_stride, 1))
        << c.name;
  // The target still holds the clear colour, so the refusals came before anything was drawn.
  EXPECT_EQ(read(32, 16), std::vector<uint32_t>(32 * 16, 0xFF00FF)) << "a refusal drew";
  EXPECT_TRUE(snes_hd_draw_raster(hd, reg, 2, 32, 16, px.data(), 64, px.data(), 64, 1));

  // Without a working affine program the renderer still exists, but it refuses a history with
  // affine lines as a whole. Native and register lines are drawn as before.
  snes_hd_set_source_seam(broken_affine);
  testing::internal::CaptureStderr();
  SnesHdGpu* no_affine = snes_hd_create();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(no_affine, nullptr) << err;
  EXPECT_NE(err.find("affine off"), std::string::npos) << err;
  EXPECT_FALSE(snes_hd_has_affine(no_affine));
  EXPECT_FALSE(snes_hd_draw_raster(no_affine, aff, 2, 32, 16, nullptr, 0, nullptr, 0, 1)) << "affine lines";
  LineHistory* native = history(16, 8);
  std::mt19937 rng(9);
  for (uint32_t k = 0; k < 8; k++) {
    HistoryLine l = random_line(rng, 16, HISTORY_DRAWN);
    ASSERT_TRUE(history_store_line(native, k, &l));
  }
  ASSERT_TRUE(history_fit_affine(native));
  EXPECT_TRUE(snes_hd_draw_raster(no_affine, native, 2, 32, 16, nullptr, 0, nullptr, 0, 1)) << "all native";
  EXPECT_TRUE(snes_hd_draw_raster(no_affine, reg, 2, 32, 16, nullptr, 0, nullptr, 0, 1)) << "register lines";
  snes_hd_destroy(no_affine);
}

TEST(SnesHdSizing, FullTargetAndSupersampleSearch) {
  // limit is the texture limit, R the scale, S the sampling, vw x vh the viewport and budget the
  // bytes allowed; w x h is the size expected when ok is true. In the third case R = 16 would need
  // 4096 x 3584, so the size comes down to 2048 x 1792.
  struct Case {
    const char* name;
    uint32_t limit, R, S;
    bool visible;
    uint32_t vw, vh;
    uint64_t budget;
    bool ok;
    uint32_t w, h;
  } cases[] = {
      {"scale 4, full target", 16384, 4, 1, false, 1440, 1080, 134217728, true, 1024, 896},
      {"visible samples", 16384, 4, 1, true, 1440, 1080, 134217728, true, 1440, 1080},
      {"limit 2048, R 16", 2048, 16, 1, false, 0, 0, 134217728, true, 2048, 1792},
      {"scale 8 sampled 4 times", 16384, 8, 4, false, 0, 0, 134217728, true, 1024, 896},
      {"budget below 4", 16384, 4, 1, false, 0, 0, 3, false, 0, 0},
      {"R 65", 16384, 65, 1, false, 0, 0, 134217728, false, 0, 0},
      {"zero viewport", 16384, 4, 1, true, 0, 1080, 134217728, false, 0, 0},
      {"viewport over the limit", 2048, 4, 1, true, 2049, 1080, 134217728, false, 0, 0},
      {"viewport over the budget", 16384, 4, 1, true, 4000, 4000, 33554432, false, 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t w = 0, h = 0;
    EXPECT_EQ(hd_choose_size(c.limit, 256, 224, c.R, c.S, c.visible, c.vw, c.vh, c.budget, &w, &h), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.w, c.h)) << c.name;
    }
  }
  // The figures behind "sampled 4 times": 2,048 x 1,792 needs 279,035,904
  // bytes, 1,024 x 896 77,127,680.
  uint32_t w = 0, h = 0;
  // One byte below the need must not give this size, though a smaller one may be found, hence the
  // test of w as well. The 77,127,680 for 1024 x 896 adds up from 3,670,016 for the picture,
  // sixteen times that for the samples, and 257 x 3584 x 16 for the coordinate plane.
  EXPECT_FALSE(hd_choose_size(16384, 256, 224, 8, 4, false, 0, 0, 279035903, &w, &h) && w == 2048);
  EXPECT_TRUE(hd_choose_size(16384, 256, 224, 8, 4, false, 0, 0, 279035904, &w, &h));
  EXPECT_EQ(w, 2048u);
  EXPECT_TRUE(hd_choose_size(16384, 256, 224, 8, 4, false, 0, 0, 77127680, &w, &h));
  EXPECT_EQ(w, 1024u);
  EXPECT_FALSE(hd_choose_size(16384, 256, 224, 8, 4, false, 0, 0, 77127679, &w, &h) && w == 1024);
}

TEST_F(SnesHd, RenderLogsTheSizeOnlyWhenItChanges) {
  LineHistory* h = register_history(this, [&](uint32_t w, uint32_t l) { return history(w, l); }, 256, 224, 61);
  ASSERT_TRUE(history_fit_affine(h));
  SnesHdGpu* hd = renderer();
  HdOutput out = {};
  // Returns what one render printed, so each call below can be checked for its log line or for
  // silence.
  auto render = [&](uint32_t R, bool visible) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(snes_hd_render(hd, h, (int32_t)R, 1440, 1080, visible, 134217728, nullptr, 0, nullptr, 0, &out));
    return testing::internal::GetCapturedStderr();
  };
  // The byte count is the target alone: 1024 x 896 x 4 = 3670016.
  EXPECT_EQ(render(4, false), "[snes-hd] mode=full-target requested=4x raster=1024x896 target=1024x896 bytes=3670016\n");
  EXPECT_EQ(std::make_pair(out.width, out.height), std::make_pair(1024u, 896u));
  EXPECT_EQ(out.visible_samples, 0);
  // Repeating the same request prints nothing; otherwise the log would grow with every frame.
  EXPECT_EQ(render(4, false), "");
  EXPECT_EQ(render(4, true),
            "[snes-hd] mode=visible-samples requested=4x raster=1024x896 target=1440x1080 bytes=6220800\n");
  EXPECT_EQ(out.visible_samples, 1);
  // Only the requested scale and its raster change here, not the target, and that is enough for a
  // new line.
  EXPECT_EQ(render(2, true),
            "[snes-hd] mode=visible-samples requested=2x raster=512x448 target=1440x1080 bytes=6220800\n");
  // The picture is the target texture.
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, out.texture, 0);
  std::vector<uint32_t> actual = read(1440, 1080);
  glDeleteFramebuffers(1, &fbo);
  EXPECT_TRUE(gl_test_same_picture(actual, hd_model_picture({h, 2, 1440, 1080, nullptr, 0, nullptr, 0, true}), 1440,
                                   1080, "hd_render"));
  // A budget of 3 bytes cannot hold one pixel, and a null output leaves nowhere to report the
  // texture; both are refused.
  EXPECT_FALSE(snes_hd_render(hd, h, 4, 1440, 1080, false, 3, nullptr, 0, nullptr, 0, &out));
  EXPECT_FALSE(snes_hd_render(hd, h, 4, 1440, 1080, false, 134217728, nullptr, 0, nullptr, 0, nullptr));
}

// Odd values for everything gl_state_save lists survive a draw.
TEST_F(SnesHd, ADrawLeavesTheCallersStateAlone) {
  LineHistory* h = affine_history([&](uint32_t w, uint32_t l) { return history(w, l); }, 32, 16, 71);
  ASSERT_TRUE(history_fit_affine(h));
  SnesHdGpu* hd = renderer();
  // Nine texture units with two binding points each, 2D and 2D array, take 18 textures, so a
  // binding restored to the wrong unit or target shows.
  GLuint textures[18], program = glCreateProgram(), vao = 0, buffer = 0;
  glGenTextures(18, textures);
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &buffer);
  target(64, 32);
  glUseProgram(0);
  for (int i = 0; i < 9; i++) {
    glActiveTexture(GL_TEXTURE0 + i);
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    glBindTexture(GL_TEXTURE_2D_ARRAY, textures[9 + i]);
  }
  // Neither unit 0 nor the last one bound, so a draw that leaves its own choice active is noticed.
  glActiveTexture(GL_TEXTURE5);
  glBindVertexArray(vao);
  // From here on the values are ones that would spoil a draw: a small scissor box, masked
  // channels, depth test and culling. The renderer has to override them for its passes and then
  // put them back.
  glViewport(3, 5, 7, 11);
  glScissor(2, 4, 6, 8);
  glEnable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_SCISSOR_TEST);
  glEnable(GL_FRAMEBUFFER_SRGB);
  glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 13);
  // With an unpack buffer bound, GL reads upload pointers as offsets into that buffer, so the
  // renderer must unbind it for its own uploads and bind it again afterwards.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
  glBufferData(GL_PIXEL_UNPACK_BUFFER, 64, nullptr, GL_STREAM_DRAW);
  GlStateSnapshot before, after;
  memset(&before, 0, sizeof before);  // the padding compares equal
  memset(&after, 0, sizeof after);
  gl_state_save(&before);
  // Shows that the odd values were legal and were really set; a rejected call would have left a
  // default in place.
  ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  HdOutput out;
  EXPECT_TRUE(snes_hd_draw_raster(hd, h, 2, 64, 32, nullptr, 0, nullptr, 0, 1));
  EXPECT_TRUE(snes_hd_render(hd, h, 2, 64, 32, false, 134217728, nullptr, 0, nullptr, 0, &out));
  gl_state_save(&after);
  EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
  // Makes sure the snapshot recorded the values set above, since two snapshots that missed them
  // would also compare equal.
  EXPECT_EQ(before.active_texture, GL_TEXTURE5);
  EXPECT_EQ(before.unpack_row_length, 13);
  EXPECT_EQ(before.texture_array[8], (GLint)textures[17]);
  EXPECT_EQ(before.draw_framebuffer, (GLint)fbo_);
  EXPECT_EQ(before.srgb, GL_TRUE);
  // The context outlives this test, so the state goes back to the defaults the other tests expect.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glDisable(GL_BLEND), glDisable(GL_DEPTH_TEST), glDisable(GL_CULL_FACE), glDisable(GL_SCISSOR_TEST);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vao);
  glDeleteBuffers(1, &buffer);
  glDeleteTextures(18, textures);
  glDeleteProgram(program);
  glActiveTexture(GL_TEXTURE0);
}

// Hand-worked pixels: one register line of width 8 at R = 2, every pixel
// of the mode-7 plane the same index 1 (palette 1), checked at column 0 of
// the output line, against values worked out by hand.
struct Worked {
  const char* name;
  std::function<void(HistoryLine&)> set;
  uint32_t expected;  // 0xRRGGBB
};

TEST_F(SnesHd, HandWorkedPixels) {
  // The 5-bit to 8-bit step of the renderer: 20 becomes 165, 10 becomes 82 and 5 becomes 41.
  auto c8 = [](int q) { return (uint32_t)((q << 3) | (q >> 2)); };
  auto rgb = [&](int r, int g, int b) { return c8(r) << 16 | c8(g) << 8 | c8(b); };
  // The low byte of a word is the tile number and the high byte the pixel, so 0x0100 serves as
  // both map and tile data.
  std::vector<uint16_t> vram(32768, 0x0100);  // tile 0 everywhere, every pixel index 1
  const Worked cases[] = {
      {"palette colour", [](HistoryLine&) {}, rgb(20, 10, 5)},
      {"brightness 0 is black", [](HistoryLine& l) { l.brightness = 0; }, 0},
      {"outside the bounds is black", [](HistoryLine& l) { l.valid_left = 4; }, 0},
      {"native only", [](HistoryLine& l) { l.keep[0] = 1; }, 0x123456},
      {"overlay alpha 255 colour 0", [](HistoryLine& l) { l.overlay[0] = 0xFF000000u; }, 0},
      {"overlay alpha 0 colour 0", [](HistoryLine& l) { l.overlay[0] = 0; }, rgb(20, 10, 5)},
      {"under an opaque HUD pixel", [](HistoryLine& l) { l.overlay[0] = 0xFFABCDEFu; }, 0xABCDEF},
      {"additive halved 31 + 31", [](HistoryLine& l) {
         // Bit 0 of 0x41 turns colour math on for the background and bit 6 halves: 62 / 2 = 31. In
         // the next case bit 7 subtracts, so 20 - 25 and 10 - 25 stop at 0 and 5 - 2 leaves 3.
         l.cgram[1] = 31 | 31 << 5 | 31 << 10, l.fixed_colour = 31 | 31 << 5 | 31 << 10, l.cgadsub = 0x41;
       }, rgb(31, 31, 31)},
      {"subtractive clamps", [](HistoryLine& l) { l.fixed_colour = 25 | 25 << 5 | 2 << 10, l.cgadsub = 0x81; },
       rgb(0, 0, 3)},
      {"clip to black", [](HistoryLine& l) { l.cgwsel = 0xC0; }, 0},
      {"sprite over the background", [](HistoryLine& l) {
         // 0x6407 is above the background's word 0x5001, so the sprite's own colour shows; the
         // 0x3407 of the next case is below it and the palette colour stays.
         l.plane[0] |= HISTORY_OBJ_MAIN, l.obj[0] = 0x6407, l.obj_colour[0] = 3 | 4 << 5 | 5 << 10;
       }, rgb(3, 4, 5)},
      {"sprite below the background", [](HistoryLine& l) {
         l.plane[0] |= HISTORY_OBJ_MAIN, l.obj[0] = 0x3407, l.obj_colour[0] = 3;
       }, rgb(20, 10, 5)},
      {"direct colour", [](HistoryLine& l) { l.flags = HISTORY_DIRECT_COLOUR; }, rgb(4, 0, 0)},
      {"outside with bit 7 is the backdrop", [](HistoryLine& l) { l.m7sel = 0x80, l.affine[0] = -256 * 4; },
       rgb(1, 2, 3)},
  };
  for (const Worked& c : cases) {
    LineHistory* h = history(8, 1);
    const int32_t snap = history_store_vram(h, vram.data());
    HistoryLine l;
    memset(&l, 0, sizeof l);
    l.kind = HISTORY_INTEGER_AFFINE;
    l.snapshot = (uint16_t)snap;
    l.brightness = 15;
    l.valid_left = 0, l.valid_right = 8;
    l.affine[2] = 256, l.affine[5] = 256;
    // Colour 0 is the backdrop (1, 2, 3) and colour 1 the plane's (20, 10, 5), so the result tells
    // which of them was used.
    l.cgram[0] = 1 | 2 << 5 | 3 << 10;
    l.cgram[1] = 20 | 10 << 5 | 5 << 10;
    for (int x = 0; x < 8; x++) l.plane[x] = HISTORY_BG1_MAIN, l.colour[x] = 0x123456;
    c.set(l);
    ASSERT_TRUE(history_store_line(h, 0, &l)) << c.name;
    ASSERT_TRUE(history_fit_affine(h));
    target(16, 2);
    ASSERT_TRUE(snes_hd_draw_raster(renderer(), h, 2, 16, 2, nullptr, 0, nullptr, 0, 1)) << c.name;
    EXPECT_EQ(read(16, 2)[0], c.expected) << c.name;
    // Draws the case again and compares all pixels, which ties the model to the values worked out
    // by hand.
    EXPECT_TRUE(draws_like_model(h, 2, 16, 2, "hd_worked")) << c.name;
  }
}

// Reports limits that would pass, so the pending GL error is the only reason for creation to fail.
HdLimits erring_limits() {
  glEnable(0x7FFF);  // leaves GL_INVALID_ENUM pending
  return {16384, 2048, 32};
}

TEST_F(SnesHd, AGlErrorDuringCreationGivesNoRendererSilently) {
  const int64_t before = gpu_gl_live(GPU_GL_KIND_COUNT);
  snes_hd_set_limits_reader(erring_limits);
  testing::internal::CaptureStderr();
  EXPECT_EQ(snes_hd_create(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // What had been created before the error was noticed must be gone again.
  EXPECT_EQ(gpu_gl_live(GPU_GL_KIND_COUNT), before);
}

}  // namespace

namespace {

// Supersampling: the history sampled S times is drawn at R x S into an S
// times larger picture, and each output pixel is the rounded mean of its
// S x S samples of the model's picture at that raster.
TEST_F(SnesHd, SupersampledDrawsEqualTheResolvedModel) {
  for (uint32_t S : {2u, 4u}) {
    LineHistory* h = affine_history([&](uint32_t w, uint32_t l) { return history(w, l); }, 32, 16, 80 + S);
    ASSERT_TRUE(history_set_scale(h, S));
    ASSERT_TRUE(history_fit_affine(h));
    for (uint32_t R : {1u, 3u}) {
      const uint32_t w = 32 * R, h_out = 16 * R;
      target(w, h_out);
      ASSERT_TRUE(snes_hd_draw_history(renderer(), h, R, w, h_out)) << S << " " << R;
      const std::vector<uint32_t> actual = read(w, h_out);
      // The model draws the larger picture itself: for S = 4 and R = 3 the raster scale is 12 and
      // the picture 384 x 192, which the resolve brings down to 96 x 48.
      HdModelInput in = {h, R * S, S * w, S * h_out, nullptr, 0, nullptr, 0, true};
      in.sampling = S;
      const std::string name = "hd_super_" + std::to_string(S) + "_" + std::to_string(R);
      EXPECT_TRUE(gl_test_same_picture(actual, hd_model_resolve(hd_model_picture(in), w, h_out, S), (int)w,
                                       (int)h_out, name));
      HdGpuStats stats;
      ASSERT_TRUE(snes_hd_read_stats(hd_, false, &stats));
      // The statistics give the raster and target without the sampling; only the byte count
      // includes the S x S samples.
      EXPECT_EQ(std::make_pair(stats.raster_width, stats.raster_height), std::make_pair(32 * R, 16 * R)) << name;
      EXPECT_EQ(std::make_pair(stats.target_width, stats.target_height), std::make_pair(w, h_out)) << name;
      EXPECT_EQ(stats.target_bytes, (uint64_t)S * S * w * h_out * 4 + (uint64_t)w * h_out * 4) << name;
      EXPECT_EQ(std::make_pair(hd_->resolve_width, hd_->resolve_height), std::make_pair(S * w, S * h_out));
    }
  }
  // At a size the sampled picture would exceed the texture limit with.
  LineHistory* h = register_history(this, [&](uint32_t w, uint32_t l) { return history(w, l); }, 16, 8, 90);
  ASSERT_TRUE(history_set_scale(h, 4));
  ASSERT_TRUE(history_fit_affine(h));
  // 4097 x 4 = 16388 is over the texture limit of 16384, although 4097 alone would fit.
  EXPECT_FALSE(snes_hd_draw_history(renderer(), h, 2, 4097, 16));
  EXPECT_FALSE(snes_hd_draw_history(hd_, h, 2, 0, 16));
}

// Mode7Scale 8 on 256 x 224 sampled 4 times: 1,024 x 896 through a
// 4,096 x 3,584 supersample texture.
TEST_F(SnesHd, RenderSupersampledWithinTheBudget) {
  LineHistory* h = register_history(this, [&](uint32_t w, uint32_t l) { return history(w, l); }, 256, 224, 91);
  ASSERT_TRUE(history_set_scale(h, 4));
  ASSERT_TRUE(history_fit_affine(h));
  HdOutput out = {};
  SnesHdGpu* hd = renderer();
  testing::internal::CaptureStderr();
  // The raster asked for is 2048 x 1792, but with 16 samples for each pixel that would take
  // 279,035,904 bytes, over the budget of 134,217,728, so the target drops to 1024 x 896.
  ASSERT_TRUE(snes_hd_render(hd, h, 8, 1440, 1080, false, 134217728, nullptr, 0, nullptr, 0, &out));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[snes-hd] mode=full-target requested=8x raster=2048x1792 target=1024x896 bytes=3670016\n");
  EXPECT_EQ(std::make_pair(out.width, out.height), std::make_pair(1024u, 896u));
  EXPECT_EQ(std::make_pair(hd_->resolve_width, hd_->resolve_height), std::make_pair(4096u, 3584u));
  HdGpuStats stats;
  ASSERT_TRUE(snes_hd_read_stats(hd_, false, &stats));
  EXPECT_EQ(std::make_pair(stats.raster_width, stats.raster_height), std::make_pair(2048u, 1792u));
  // 58,720,256 bytes for the samples plus 3,670,016 for the resolved picture.
  EXPECT_EQ(stats.target_bytes, 4096ull * 3584 * 4 + 1024ull * 896 * 4);
}

// Sets a variable for the current scope, or removes it when the value is null, so the outside
// environment cannot decide the result. The end of the scope unsets it. The name is kept as a
// pointer and has to outlive the object.
struct ScopedEnv {
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() { unsetenv(name_); }
  const char* name_;
};

const char* broken_coordinates(int prelude) { return prelude == 3 ? "this is not GLSL" : nullptr; }
const char* broken_single(int prelude) { return prelude == 1 ? "this is not GLSL" : nullptr; }

// The affine path chosen at creation, reported on the creation line.
TEST_F(SnesHd, TheAffinePathFollowsTheVariableAndTheBuilds) {
  // variable is the value of QUILLON_HD_NO_FP64 (null for unset), seam the program to break and
  // path the text expected. Unset, empty and 0 keep the doubles. Breaking the coordinate program
  // falls back to single precision, which takes its plane from the CPU, and breaking that too
  // leaves no affine path.
  struct Case {
    const char* name;
    const char* variable;
    const char* (*seam)(int);
    const char* path;
    bool affine, fp64;
  } cases[] = {
      {"unset", nullptr, nullptr, "double", true, true},
      {"empty", "", nullptr, "double", true, true},
      {"0", "0", nullptr, "double", true, true},
      {"1", "1", nullptr, "single + CPU plane", true, false},
      {"yes", "yes", nullptr, "single + CPU plane", true, false},
      {"failing coordinate program", nullptr, broken_coordinates, "single + CPU plane", true, false},
      {"failing single precision", "1", broken_single, "off", false, false},
  };
  for (const Case& c : cases) {
    // Comes before creation, which is when the variable is read.
    ScopedEnv env("QUILLON_HD_NO_FP64", c.variable);
    snes_hd_set_source_seam(c.seam);
    const int64_t programs = gpu_gl_live(GPU_GL_PROGRAM);
    testing::internal::CaptureStderr();
    SnesHdGpu* hd = snes_hd_create();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(hd, nullptr) << c.name << err;
    EXPECT_NE(err.find(std::string(", affine ") + c.path + "\n"), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(snes_hd_has_affine(hd), c.affine) << c.name;
    EXPECT_EQ(snes_hd_uses_fp64(hd), c.fp64) << c.name;
    // A double-precision affine program whose coordinate program failed is
    // deleted: the register and the single-precision programs remain.
    if (c.seam == broken_coordinates) {
      EXPECT_EQ(gpu_gl_live(GPU_GL_PROGRAM), programs + 2) << c.name;
    }
    if (!c.affine) {
      // Even with no affine path the renderer is usable: it refuses given and register-kind lines
      // but draws an all-native history.
      LineHistory* aff = affine_history([&](uint32_t w, uint32_t l) { return history(w, l); }, 16, 8, 4);
      ASSERT_TRUE(history_fit_affine(aff));
      target(32, 16);
      EXPECT_FALSE(snes_hd_draw_raster(hd, aff, 2, 32, 16, nullptr, 0, nullptr, 0, 1)) << c.name;
      LineHistory* native = history(16, 8);
      std::mt19937 rng(3);
      for (uint32_t k = 0; k < 8; k++) {
        HistoryLine l = random_line(rng, 16, HISTORY_DRAWN);
        ASSERT_TRUE(history_store_line(native, k, &l));
      }
      ASSERT_TRUE(history_fit_affine(native));
      EXPECT_TRUE(snes_hd_draw_raster(hd, native, 2, 32, 16, nullptr, 0, nullptr, 0, 1)) << c.name;
    }
    snes_hd_destroy(hd);
    // Clears the seam so the next case does not start with this one's broken source.
    snes_hd_set_source_seam(nullptr);
  }
}

// Single precision: lines with the coordinate flag take the CPU plane and
// are exact; the others (scale 65, steps too steep) may differ only where a
// float coordinate lies within 2^-8 texel of a texel edge.
TEST_F(SnesHd, SinglePrecisionEqualsTheModel) {
  // Has to stand before the first call of renderer(), which creates the renderer and fixes the
  // path.
  ScopedEnv env("QUILLON_HD_NO_FP64", "1");
  ASSERT_FALSE(snes_hd_uses_fp64(renderer()));
  ASSERT_TRUE(snes_hd_has_affine(hd_));
  LineHistory* h = affine_history([&](uint32_t w, uint32_t l) { return history(w, l); }, 64, 32, 101);
  ASSERT_TRUE(history_fit_affine(h));
  LineHistory* small = affine_history([&](uint32_t w, uint32_t l) { return history(w, l); }, 4, 8, 102);
  ASSERT_TRUE(history_fit_affine(small));
  struct Case {
    LineHistory* h;
    // The 200 x 77 case has sizes that are no multiple of the field. The last draws a 4 x 8 field
    // at scale 65, where no line may use the coordinate plane, so its affine lines are worked out
    // in floats.
    uint32_t R, W, H;
  } cases[] = {{h, 2, 128, 64}, {h, 4, 256, 128}, {h, 8, 512, 256}, {h, 3, 200, 77}, {small, 65, 260, 520}};
  for (const Case& c : cases) {
    const std::string name = "hd_single_" + std::to_string(c.R) + "_" + std::to_string(c.W);
    target(c.W, c.H);
    ASSERT_TRUE(snes_hd_draw_raster(hd_, c.h, c.R, c.W, c.H, nullptr, 0, nullptr, 0, 1)) << name;
    const std::vector<uint32_t> actual = read(c.W, c.H);
    std::vector<uint8_t> near_edge;
    HdModelInput in = {c.h, c.R, c.W, c.H, nullptr, 0, nullptr, 0, true};
    in.single_precision = true;
    in.near_edge = &near_edge;
    const std::vector<uint32_t> expected = hd_model_picture(in);
    size_t differ = 0, excused = 0;
    for (size_t i = 0; i < actual.size(); i++) {
      if (actual[i] == expected[i]) continue;
      // A difference counts as an error only away from texel edges; near them the GPU's float
      // rounding may choose the neighbouring texel.
      if (near_edge[i])
        excused++;
      else
        differ++;
    }
    EXPECT_EQ(differ, 0u) << name << " (" << excused << " near an edge)";
    // Called for its effect, not its result: it writes both pictures to files so the failure can
    // be looked at.
    if (differ) gl_test_same_picture(actual, expected, (int)c.W, (int)c.H, name);
  }
  // The fitted lines at R = 2: some pixels lie on the excused edges of the
  // steep lines only, so the flagged lines are compared on their own.
  target(128, 64);
  ASSERT_TRUE(snes_hd_draw_raster(hd_, h, 2, 128, 64, nullptr, 0, nullptr, 0, 1));
  const std::vector<uint32_t> actual = read(128, 64);
  HdModelInput in = {h, 2, 128, 64, nullptr, 0, nullptr, 0, true};
  in.single_precision = true;
  const std::vector<uint32_t> expected = hd_model_picture(in);
  for (uint32_t y = 0; y < 64; y++) {
    // At R = 2 two output rows belong to each line, hence y / 2. Lines without bit 0 do not use
    // the CPU plane and are passed over; the rest must match exactly, with no excuse for edges.
    if (!(hd_->metadata_rows[y / 2].column[4][3] & 1)) continue;
    for (uint32_t x = 0; x < 128; x++) {
      ASSERT_EQ(actual[y * 128 + x], expected[y * 128 + x]) << "flagged line " << y / 2 << " x " << x;
    }
  }
}

// The uploads of the single-precision path: a second identical frame
// uploads the planes and the CPU coordinate plane, nothing else.
TEST_F(SnesHd, SinglePrecisionUploadsTheCoordinatePlane) {
  ScopedEnv env("QUILLON_HD_NO_FP64", "1");
  LineHistory* h = affine_history([&](uint32_t w, uint32_t l) { return history(w, l); }, 64, 32, 111);
  ASSERT_TRUE(history_fit_affine(h));
  target(128, 64);
  ASSERT_TRUE(snes_hd_draw_raster(renderer(), h, 2, 128, 64, nullptr, 0, nullptr, 0, 1));
  HdGpuStats stats;
  ASSERT_TRUE(snes_hd_read_stats(hd_, false, &stats));
  // The CPU plane adds 65 entries for each of 64 output rows at 16 bytes, 66,560 in all, and the
  // next frame sends it again although nothing has changed.
  EXPECT_EQ(stats.bytes_uploaded, 65536 + 64 * 32 + hd_plane_bytes(64, 32, 64) + 65 * 64 * 16);
  ASSERT_TRUE(snes_hd_draw_raster(hd_, h, 2, 128, 64, nullptr, 0, nullptr, 0, 1));
  ASSERT_TRUE(snes_hd_read_stats(hd_, false, &stats));
  EXPECT_EQ(stats.bytes_uploaded, hd_plane_bytes(64, 32, 64) + 65 * 64 * 16);
}

// Timer results come one or more frames late and are never waited for.
TEST_F(SnesHd, TimersReportAnEarlierFrame) {
  LineHistory* h = affine_history([&](uint32_t w, uint32_t l) { return history(w, l); }, 256, 224, 121);
  ASSERT_TRUE(history_fit_affine(h));
  SnesHdGpu* hd = renderer();
  HdGpuStats stats;
  target(1024, 896);
  // glFinish after each draw makes its timer result ready, so the following draw can collect it
  // without waiting.
  for (int i = 0; i < 4; i++) {
    ASSERT_TRUE(snes_hd_draw_raster(hd, h, 4, 1024, 896, nullptr, 0, nullptr, 0, 1));
    glFinish();
  }
  ASSERT_TRUE(snes_hd_read_stats(hd, false, &stats));
  EXPECT_EQ(stats.timers_available, 1u);
  EXPECT_EQ(stats.frames, 4u);
  // The times may belong to the draw before the last one, so 3 is as good as 4.
  EXPECT_GE(stats.gpu_frame, 3u);
  EXPECT_GT(stats.upload_ns, 0u);
  EXPECT_GT(stats.draw_ns, 0u);
  // A draw right after another leaves the new slot pending; reading without
  // waiting keeps the earlier frame's times.
  ASSERT_TRUE(snes_hd_draw_raster(hd, h, 4, 1024, 896, nullptr, 0, nullptr, 0, 1));
  EXPECT_NE(hd->pending_slot, 0u);
  // With true the call waits for the outstanding result, so the fifth frame's times arrive and no
  // slot stays pending.
  ASSERT_TRUE(snes_hd_read_stats(hd, true, &stats));
  EXPECT_EQ(stats.gpu_frame, 5u);
  EXPECT_EQ(hd->pending_slot, 0u);
}

// One GL error inside the passes switches the renderer off for good.
TEST_F(SnesHd, AGlErrorInADrawFallsBackForGood) {
  LineHistory* h = register_history(this, [&](uint32_t w, uint32_t l) { return history(w, l); }, 16, 8, 131);
  ASSERT_TRUE(history_fit_affine(h));
  SnesHdGpu* hd = renderer();
  target(32, 16);
  // A draw that works first, so the later refusals can only come from the injected error.
  ASSERT_TRUE(snes_hd_draw_raster(hd, h, 2, 32, 16, nullptr, 0, nullptr, 0, 1));
  snes_hd_inject_pass_error();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(snes_hd_draw_raster(hd, h, 2, 32, 16, nullptr, 0, nullptr, 0, 1));
  HdOutput out;
  EXPECT_FALSE(snes_hd_render(hd, h, 2, 32, 16, false, 134217728, nullptr, 0, nullptr, 0, &out));
  EXPECT_FALSE(snes_hd_draw_raster(hd, h, 2, 32, 16, nullptr, 0, nullptr, 0, 1));
  // One message for three refused calls: the error is reported when it happens, and after that the
  // renderer refuses in silence. 0x502 is GL_INVALID_OPERATION.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SNES HD GPU error0x502; native fallback\n");
  // The renderer took the error off the GL queue, so the caller does not find it later and blame
  // its own calls.
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  HdGpuStats stats;
  ASSERT_TRUE(snes_hd_read_stats(hd, false, &stats));
  // Only the first draw counts as a frame; the failed and refused ones do not.
  EXPECT_EQ(stats.frames, 1u);
}

}  // namespace
