// Shader presets on GL under Xvfb with llvmpipe: the chain's pictures read
// back and compared pixel by pixel with the same shaders computed on the
// CPU; the history ring, LUTs, messages and object counts; and the
// presenter presenting through it.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gpu/presenter/gl_objects.h"
#include "gpu/presenter/presenter.h"
#include "gpu/shader/shader_preset.h"
#include "gpu/shader/shader_preset_records.h"
#include "host/video/output_method.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/gpu/presenter/presenter_defaults.h"
#include "tests/host/host_test_util.h"

namespace {

// The vertex half every test shader shares; the fragment half follows.
const char* const kVertex = R"(
#if defined(VERTEX)
in vec4 VertexCoord;
in vec2 TexCoord;
out vec2 vTex;
uniform mat4 MVPMatrix;
void main() {
  gl_Position = MVPMatrix * VertexCoord;
  vTex = TexCoord;
}
#elif defined(FRAGMENT)
in vec2 vTex;
out vec4 FragColor;
)";

std::string shader(const std::string& fragment) { return kVertex + fragment + "\n#endif\n"; }

std::vector<uint32_t> g_swapped;
void reading_swap(SDL_Window* window) {
  int32_t w = 0, h = 0;
  gl_output_drawable_size(&w, &h);
  g_swapped = gl_test_read_back(w, h);
  SDL_GL_SwapWindow(window);
}

class ShaderChain : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    ASSERT_TRUE(gl_test_video_init());
    gl_test_default_settings();
    textures_before_ = gpu_gl_live(GPU_GL_TEXTURE);
    objects_before_ = gpu_gl_live(GPU_GL_KIND_COUNT);
    stray_before_ = gpu_gl_stray_deletes();
    gl_presenter_swap_set(reading_swap);
  }
  void TearDown() override {
    gl_output_destroy();
    if (window_) SDL_DestroyWindow(window_);
    EXPECT_EQ(gpu_gl_live(GPU_GL_KIND_COUNT), objects_before_);
    EXPECT_EQ(gpu_gl_stray_deletes(), stray_before_);
    gl_presenter_swap_set(nullptr);
    gl_test_default_settings();
    HostTempDir::TearDown();
  }

  void open(int w, int h) {
    OutputMethodOps table = {};
    gl_output_install(&table);
    window_ = gl_test_window(w, h);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    ASSERT_TRUE(gl_output_init(window_));
  }

  // A texture of 0xAARRGGBB words, top row first.
  static GLuint texture(const std::vector<uint32_t>& px, int w, int h) {
    GLuint t = gpu_gl_new(GPU_GL_TEXTURE);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
    return t;
  }

  // Loads with the messages captured.
  static ShaderPreset* load(const std::string& file, std::string* messages) {
    testing::internal::CaptureStderr();
    ShaderPreset* p = shader_preset_load(file.c_str());
    *messages = testing::internal::GetCapturedStderr();
    return p;
  }

  void present(const std::vector<uint32_t>& px, int w, int h) {
    uint32_t* buf = nullptr;
    int32_t pitch = 0;
    gl_output_acquire_buffer(w, h, &buf, &pitch);
    ASSERT_NE(buf, nullptr);
    memcpy(buf, px.data(), px.size() * 4);
    gl_output_present();
  }

  static void clear_window() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 1920, 1080);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  SDL_Window* window_ = nullptr;
  int64_t textures_before_ = 0, objects_before_ = 0, stray_before_ = 0;
};

uint8_t channel(uint32_t px, int shift) { return (uint8_t)(px >> shift); }

// Equal in 2-column and 2-row blocks that pair texel 2m-1 with 2m, so a
// sample that lands exactly on such a texel edge reads the same either side.
uint32_t block_pattern(int x, int y) {
  const int bx = (x + 1) >> 1, by = (y + 1) >> 1;
  return 0xFF000000u | (uint32_t)((bx * 37) & 0xFF) << 16 | (uint32_t)((by * 59) & 0xFF) << 8 |
         (uint32_t)(((bx + by) * 13) & 0xFF);
}

TEST_F(ShaderChain, TwoPassesAtHalfTheViewportInFloat) {
  open(1920, 1080);
  // Pass 1 stores values outside [0, 1], which only a float framebuffer
  // keeps; pass 2 brings them back and turns the channels.
  write(path("p1.glsl"), shader(R"(uniform sampler2D Texture;
void main() { vec4 c = texture(Texture, vTex); FragColor = vec4(c.rgb * 4.0 - 1.0, 1.0); })"));
  write(path("p2.glsl"), shader(R"(uniform sampler2D Texture;
void main() { vec3 c = (texture(Texture, vTex).rgb + 1.0) / 4.0; FragColor = vec4(c.b, c.r, c.g, 1.0); })"));
  write(path("two.glslp"),
        "shaders = 2\nshader0 = p1.glsl\nscale_type0 = viewport\nscale0 = 0.5\nfloat_framebuffer0 = true\n"
        "shader1 = p2.glsl\n");
  std::string messages;
  ShaderPreset* p = load(path("two.glslp"), &messages);
  ASSERT_NE(p, nullptr) << messages;
  EXPECT_EQ(messages, "");

  const int W = 256, H = 224;
  std::vector<uint32_t> src((size_t)W * H);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) src[(size_t)y * W + x] = block_pattern(x, y);
  GLuint tex = texture(src, W, H);
  clear_window();
  ShaderFrameTexture picture = {tex, W, H};
  const int32_t vp[4] = {240, 0, 1440, 1080};
  ASSERT_TRUE(shader_preset_run(p, &picture, vp));
  EXPECT_EQ(picture.texture, tex);  // no history: the record is unchanged
  const std::vector<uint32_t> window = gl_test_read_back(1920, 1080);

  // Pass 1: 720 x 540 in RGBA32F, nearest samples of the picture.
  const ShaderFrameTexture out1 = p->passes[1].output;
  ASSERT_EQ(out1.width, 720);
  ASSERT_EQ(out1.height, 540);
  glBindTexture(GL_TEXTURE_2D, out1.texture);
  GLint format = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  EXPECT_EQ(format, GL_RGBA32F);
  std::vector<float> got((size_t)720 * 540 * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, got.data());
  size_t wrong = 0;
  std::vector<float> cpu1(got.size());
  for (int y = 0; y < 540; y++) {
    for (int x = 0; x < 720; x++) {
      const uint32_t s = src[(size_t)((y * 2 + 1) * H / 1080) * W + (x * 2 + 1) * W / 1440];
      float* c = &cpu1[((size_t)y * 720 + x) * 4];
      c[0] = channel(s, 16) / 255.0f * 4.0f - 1.0f;
      c[1] = channel(s, 8) / 255.0f * 4.0f - 1.0f;
      c[2] = channel(s, 0) / 255.0f * 4.0f - 1.0f;
      c[3] = 1.0f;
      for (int k = 0; k < 4; k++)
        if (std::fabs(c[k] - got[((size_t)y * 720 + x) * 4 + k]) > 1e-5f) wrong++;
    }
  }
  EXPECT_EQ(wrong, 0u) << "pass-1 texels differ";

  // The window: pass 2 over the 1440 x 1080 viewport at x = 240.
  std::vector<uint32_t> want((size_t)1920 * 1080, 0xFF000000u);
  for (int r = 0; r < 1080; r++) {
    for (int c = 0; c < 1440; c++) {
      const float* t = &cpu1[((size_t)(r / 2) * 720 + c / 2) * 4];
      auto byte = [](float v) { return (uint32_t)std::lround((v + 1.0f) / 4.0f * 255.0f); };
      want[(size_t)r * 1920 + 240 + c] = 0xFF000000u | byte(t[2]) << 16 | byte(t[0]) << 8 | byte(t[1]);
    }
  }
  EXPECT_TRUE(gl_test_same_picture(window, want, 1920, 1080, "two_pass"));
  shader_preset_free(p);
  gpu_gl_delete(GPU_GL_TEXTURE, &tex);
}

TEST_F(ShaderChain, FrameCountRunsModuloItsModulus) {
  open(64, 64);
  write(path("count.glsl"), shader(R"(uniform int FrameCount;
uniform int FrameDirection;
void main() { FragColor = vec4(float(FrameCount) / 255.0, float(FrameDirection) / 255.0, 0.0, 1.0); })"));
  write(path("count.glslp"), "shaders = 1\nshader0 = count.glsl\nframe_count_mod0 = 100\n");
  std::string messages;
  ShaderPreset* p = load(path("count.glslp"), &messages);
  ASSERT_NE(p, nullptr) << messages;
  std::vector<uint32_t> one(4, 0xFFFFFFFFu);
  GLuint tex = texture(one, 2, 2);
  const int32_t vp[4] = {0, 0, 4, 4};
  for (int i = 0; i < 205; i++) {
    ShaderFrameTexture picture = {tex, 2, 2};
    ASSERT_TRUE(shader_preset_run(p, &picture, vp));
    const std::vector<uint32_t> px = gl_test_read_back(1, 1);
    ASSERT_EQ(channel(px[0], 16), i % 100) << "run " << i;
    ASSERT_EQ(channel(px[0], 8), 1) << "run " << i;
  }
  shader_preset_free(p);
  gpu_gl_delete(GPU_GL_TEXTURE, &tex);
}

// Through the presenter: a preset sampling Prev2 keeps three earlier
// pictures; early runs leave the missing ones unbound (size 0). The
// presenter's copies and the chain's ring lose no texture and delete none
// twice, and a run looks nothing up and allocates nothing.
TEST_F(ShaderChain, HistoryThroughThePresenter) {
  write(path("hist.glsl"), shader(R"(uniform sampler2D PrevTexture;
uniform sampler2D Prev1Texture;
uniform sampler2D Prev2Texture;
uniform vec2 PrevTextureSize;
uniform vec2 Prev1TextureSize;
uniform vec2 Prev2TextureSize;
void main() {
  float a = PrevTextureSize.x > 0.0 ? texture(PrevTexture, vTex).r : 0.0;
  float b = Prev1TextureSize.x > 0.0 ? texture(Prev1Texture, vTex).r : 0.0;
  float c = Prev2TextureSize.x > 0.0 ? texture(Prev2Texture, vTex).r : 0.0;
  FragColor = vec4(a, b, c, 1.0);
})"));
  write(path("hist.glslp"), "shaders = 1\nshader0 = hist.glsl\n");
  gl_set_shader(path("hist.glslp").c_str());
  gl_set_ignore_aspect_ratio(true);
  open(64, 64);
  ASSERT_TRUE(gl_shader_preset_loaded());
  const int64_t presenter_textures = 1;  // the frame texture
  // The ring's three names and the pass's output, made at load.
  EXPECT_EQ(gpu_gl_live(GPU_GL_TEXTURE) - textures_before_, presenter_textures + 4);

  auto red = [](int n) { return (uint32_t)(10 * (n + 1)); };
  std::vector<uint32_t> shown;  // what frame n showed
  ShaderPresetStats first = {};
  GlPresenterStats presenter_first = {};
  for (int n = 0; n < 20; n++) {
    if (n == 10) {
      // No buffer this time: the frame texture's old picture is copied on
      // the GPU.
      uint32_t* buf = nullptr;
      int32_t pitch = 0;
      gl_output_acquire_buffer(0, 0, &buf, &pitch);
      gl_output_present();
      shown.push_back(shown.back());
    } else {
      present(std::vector<uint32_t>(16 * 16, 0xFF000000u | red(n) << 16), 16, 16);
      shown.push_back(red(n));
    }
    if (n == 0) {
      shader_preset_stats(&first);
      gl_presenter_stats(&presenter_first);
    }
    const uint32_t px = g_swapped[32 * 64 + 32];
    const uint32_t want_r = n >= 1 ? shown[n - 1] : 0, want_g = n >= 2 ? shown[n - 2] : 0,
                   want_b = n >= 3 ? shown[n - 3] : 0;
    EXPECT_EQ(channel(px, 16), want_r) << "frame " << n;
    EXPECT_EQ(channel(px, 8), want_g) << "frame " << n;
    EXPECT_EQ(channel(px, 0), want_b) << "frame " << n;
    // Three in the ring, the pass's output, the presenter's copy.
    EXPECT_EQ(gpu_gl_live(GPU_GL_TEXTURE) - textures_before_, presenter_textures + 5) << "frame " << n;
  }
  ShaderPresetStats after = {};
  shader_preset_stats(&after);
  EXPECT_EQ(after.location_lookups, first.location_lookups);
  EXPECT_EQ(after.allocations, first.allocations);
  GlPresenterStats presenter_after = {};
  gl_presenter_stats(&presenter_after);
  EXPECT_EQ(presenter_after.allocations, presenter_first.allocations);

  // Unloading frees the ring and the presenter's copy, nothing twice.
  gl_set_shader("");
  gl_output_make_current();
  EXPECT_FALSE(gl_shader_preset_loaded());
  EXPECT_EQ(gpu_gl_live(GPU_GL_TEXTURE) - textures_before_, presenter_textures);
  EXPECT_EQ(gpu_gl_stray_deletes(), stray_before_);
}

// Each LUT kind sampled into the left half (colour) and the right half
// (alpha) of an 8 x 2 viewport.
TEST_F(ShaderChain, LookUpTexturesOfEveryChannelCount) {
  open(64, 64);
  const int w = 4, h = 2;
  auto value = [](int x, int y, int k) { return (uint8_t)(20 + 50 * x + 17 * y + 9 * k); };
  for (int comp = 1; comp <= 4; comp++) {
    std::vector<uint8_t> px((size_t)w * h * comp);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        for (int k = 0; k < comp; k++) px[((size_t)y * w + x) * comp + k] = value(x, y, k);
    ASSERT_TRUE(stbi_write_png(path("lut" + std::to_string(comp) + ".png").c_str(), w, h, comp, px.data(), w * comp));
  }
  write(path("broken.png"), std::string("\x89PNG\r\n\x1a\n", 8) + "truncated");
  write(path("lut.glsl"), shader(R"(uniform sampler2D rgba;
uniform sampler2D rgb;
uniform sampler2D grey;
uniform sampler2D greya;
uniform sampler2D clamped;
uniform float WHICH;
void main() {
  vec2 uv = vec2(fract(vTex.x * 2.0), vTex.y);
  vec4 t = WHICH < 0.5 ? texture(rgba, uv) : WHICH < 1.5 ? texture(rgb, uv) : WHICH < 2.5 ? texture(grey, uv)
         : WHICH < 3.5 ? texture(greya, uv) : texture(clamped, uv * 3.0 - 1.0);
  FragColor = vTex.x < 0.5 ? vec4(t.rgb, 1.0) : vec4(t.aaa, 1.0);
}
#pragma parameter WHICH "Which LUT" 0.0 0.0 4.0 1.0)"));
  struct Case {
    int which, comp;
  };
  for (const Case& c : {Case{0, 4}, Case{1, 3}, Case{2, 1}, Case{3, 2}}) {
    write(path("lut.glslp"),
          "shaders = 1\nshader0 = lut.glsl\nparameters = WHICH\nWHICH = " + std::to_string(c.which) +
              "\ntextures = \"rgba;rgb;grey;greya;broken;clamped\"\nrgba = lut4.png\nrgb = lut3.png\n"
              "grey = lut1.png\ngreya = lut2.png\nbroken = broken.png\nclamped = lut4.png\n"
              "clamped_wrap_mode = clamp\nclamped_mipmap = true\nclamped_linear = true\n");
    std::string messages;
    ShaderPreset* p = load(path("lut.glslp"), &messages);
    ASSERT_NE(p, nullptr) << messages;
    // The damaged image is named and the load goes on.
    EXPECT_EQ(messages, "Unable to read PNG '" + path("broken.png") + "'\n");
    std::vector<uint32_t> one(4, 0xFFFFFFFFu);
    GLuint tex = texture(one, 2, 2);
    ShaderFrameTexture picture = {tex, 2, 2};
    clear_window();
    const int32_t vp[4] = {0, 0, 2 * w, h};
    ASSERT_TRUE(shader_preset_run(p, &picture, vp));
    const std::vector<uint32_t> got = gl_test_read_back(2 * w, h);
    std::vector<uint32_t> want((size_t)2 * w * h);
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        uint32_t r, g, b, a;
        if (c.comp >= 3) {
          r = value(x, y, 0), g = value(x, y, 1), b = value(x, y, 2);
        } else {
          r = g = b = value(x, y, 0);
        }
        a = c.comp == 4 ? value(x, y, 3) : c.comp == 2 ? value(x, y, 1) : 255;
        want[(size_t)y * 2 * w + x] = 0xFF000000u | r << 16 | g << 8 | b;
        want[(size_t)y * 2 * w + w + x] = 0xFF000000u | a << 16 | a << 8 | a;
      }
    }
    EXPECT_TRUE(gl_test_same_picture(got, want, 2 * w, h, "lut" + std::to_string(c.comp)));
    shader_preset_free(p);
    gpu_gl_delete(GPU_GL_TEXTURE, &tex);
  }
  // "clamp" and a mipmapped linear LUT, sampled beyond its edge.
  write(path("lut.glslp"),
        "shaders = 1\nshader0 = lut.glsl\nparameters = WHICH\nWHICH = 4\ntextures = clamped\nclamped = lut4.png\n"
        "clamped_wrap_mode = clamp\nclamped_mipmap = true\nclamped_linear = true\n");
  while (glGetError() != GL_NO_ERROR) {
  }
  std::string messages;
  ShaderPreset* p = load(path("lut.glslp"), &messages);
  ASSERT_NE(p, nullptr) << messages;
  std::vector<uint32_t> one(4, 0xFFFFFFFFu);
  GLuint tex = texture(one, 2, 2);
  ShaderFrameTexture picture = {tex, 2, 2};
  const int32_t vp[4] = {0, 0, 16, 16};
  ASSERT_TRUE(shader_preset_run(p, &picture, vp));
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  shader_preset_free(p);
  gpu_gl_delete(GPU_GL_TEXTURE, &tex);
}

TEST_F(ShaderChain, CompileErrorsAndWarnings) {
  open(64, 64);
  write(path("bad.glsl"), shader("void main() { this is not glsl; }"));
  write(path("bad.glslp"), "shaders = 2\nshader0 = ok.glsl\nshader1 = bad.glsl\n");
  write(path("ok.glsl"), shader("uniform sampler2D Texture;\nvoid main() { FragColor = texture(Texture, vTex); }"));
  const int64_t before = gpu_gl_live(GPU_GL_KIND_COUNT);
  std::string messages;
  ShaderPreset* p = load(path("bad.glslp"), &messages);
  EXPECT_EQ(p, nullptr);
  const std::string head = "Error compiling fragment shader in file 'bad.glsl':\n";
  ASSERT_EQ(messages.compare(0, head.size(), head), 0) << messages;
  EXPECT_GT(messages.size(), head.size() + 5) << "the compiler's log follows";
  EXPECT_EQ(messages.find("vertex"), std::string::npos) << messages;
  EXPECT_EQ(gpu_gl_live(GPU_GL_KIND_COUNT), before) << "the failed load left GL objects";

  // A log with success is a warning: printed, and the load goes on. The
  // source differs on every run: Mesa's shader cache skips a compile it has
  // seen, and with it the log.
  const std::string unique = "// " + std::to_string(getpid()) + " " + std::to_string(SDL_GetTicksNS()) + "\n";
  write(path("warn.glsl"), "#if defined(FRAGMENT)\n#extension GL_QUILLON_no_such_thing : warn\n#endif\n" + unique +
                               shader("void main() { FragColor = vec4(1.0); }"));
  p = load(path("warn.glsl"), &messages);
  ASSERT_NE(p, nullptr) << messages;
  const std::string warn = "While compiling fragment shader in file '" + path("warn.glsl") + "':\n";
  EXPECT_NE(messages.find(warn), std::string::npos) << messages;
  EXPECT_NE(messages.find("GL_QUILLON_no_such_thing"), std::string::npos) << messages;
  shader_preset_free(p);
}

// GLSL lets comments and blank lines come before "#version": a source that
// opens with a licence block compiles and draws; a "#version" after code is
// still the compiler's error.
TEST_F(ShaderChain, CommentsBeforeTheVersionLine) {
  open(64, 64);
  const std::string licence =
      "/*\n   Copyright (C) someone\n\n   This program is free software; see the licence.\n*/\n\n"
      "// Two passes of nothing.\n  \r\n";
  write(path("licensed.glsl"), licence + "#version 330\n" + shader("void main() { FragColor = vec4(0.0, 1.0, 0.0, 1.0); }"));
  std::string messages;
  ShaderPreset* p = load(path("licensed.glsl"), &messages);
  ASSERT_NE(p, nullptr) << messages;
  EXPECT_EQ(messages, "");
  const std::vector<uint32_t> one = {0xFFFF0000u};
  GLuint tex = texture(one, 1, 1);
  clear_window();
  ShaderFrameTexture picture = {tex, 1, 1};
  const int32_t vp[4] = {0, 0, 4, 1};
  ASSERT_TRUE(shader_preset_run(p, &picture, vp));
  const std::vector<uint32_t> row = gl_test_read_back(4, 1);
  for (int x = 0; x < 4; x++) EXPECT_EQ(row[x] & 0xFFFFFFu, 0x00FF00u) << x;
  shader_preset_free(p);
  gpu_gl_delete(GPU_GL_TEXTURE, &tex);

  write(path("late.glsl"), "const float k = 1.0;\n#version 330\n" + shader("void main() { FragColor = vec4(k); }"));
  p = load(path("late.glsl"), &messages);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(messages.rfind("Error compiling vertex shader in file '" + path("late.glsl") + "':\n", 0), 0u) << messages;
}

// A lone ".glsl" is one pass with defaults: it fills the viewport and its
// filter follows LinearFiltering.
TEST_F(ShaderChain, LoneGlslFileFillsTheViewport) {
  open(64, 64);
  write(path("plain.glsl"), shader("uniform sampler2D Texture;\nvoid main() { FragColor = texture(Texture, vTex); }"));
  const std::vector<uint32_t> two = {0xFFFF0000u, 0xFFFFFFFFu};
  GLuint tex = texture(two, 2, 1);
  for (bool linear : {false, true}) {
    gl_set_linear_filtering(linear);
    std::string messages;
    ShaderPreset* p = load(path("plain.glsl"), &messages);
    ASSERT_NE(p, nullptr) << messages;
    clear_window();
    ShaderFrameTexture picture = {tex, 2, 1};
    const int32_t vp[4] = {4, 0, 8, 1};
    ASSERT_TRUE(shader_preset_run(p, &picture, vp));
    const std::vector<uint32_t> row = gl_test_read_back(16, 1);
    for (int x : {0, 1, 2, 3, 12, 13, 14, 15}) EXPECT_EQ(row[x], 0xFF000000u) << x;
    if (!linear) {
      for (int x = 4; x < 8; x++) EXPECT_EQ(row[x] & 0xFFFFFFu, 0xFF0000u) << x;
      for (int x = 8; x < 12; x++) EXPECT_EQ(row[x] & 0xFFFFFFu, 0xFFFFFFu) << x;
    } else {
      // Between the red and the white texel the green rises: 0.375 of the
      // way at the fourth pixel, 0.625 at the fifth.
      EXPECT_NEAR(channel(row[7], 8), 96, 2);
      EXPECT_NEAR(channel(row[8], 8), 159, 2);
    }
    shader_preset_free(p);
  }
  gpu_gl_delete(GPU_GL_TEXTURE, &tex);
}

// The Shader setting naming a folder: the message, and the picture without
// a chain.
TEST_F(ShaderChain, PresenterWithAFolderAsShader) {
  std::filesystem::create_directories(path("folder.glslp"));
  gl_set_shader(path("folder.glslp").c_str());
  gl_set_ignore_aspect_ratio(true);
  testing::internal::CaptureStderr();
  open(32, 32);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Unable to read file '" + path("folder.glslp") + "' (a directory)\n"), std::string::npos) << err;
  EXPECT_FALSE(gl_shader_preset_loaded());
  std::vector<uint32_t> px(16 * 16);
  for (size_t i = 0; i < px.size(); i++) px[i] = 0xFF000000u | (uint32_t)(i * 7) << 8 | (uint32_t)i;
  present(px, 16, 16);
  std::vector<uint32_t> want(32 * 32);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) want[(size_t)y * 32 + x] = px[(size_t)(y / 2) * 16 + x / 2];
  EXPECT_TRUE(gl_test_same_picture(g_swapped, want, 32, 32, "folder_shader"));
}

}  // namespace
