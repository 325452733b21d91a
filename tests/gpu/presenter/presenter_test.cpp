// The OpenGL presenter on a hidden window under Xvfb with llvmpipe, checked
// by reading the back buffer before each swap.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <time.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gpu/presenter/gl_objects.h"
#include "gpu/presenter/presenter.h"
#include "gpu/hd/snes_hd_internal.h"
#include "host/capture/capture.h"
#include "host/video/output_method.h"
#include "runtime/console/ppu/line_capture.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/gpu/presenter/presenter_defaults.h"
#include "tests/gpu/hd/snes_hd_model.h"
#include "tests/host/loop/entry_test_util.h"

namespace {

// The native picture size; tests that pass no size present this much, and nearest() always samples
// a picture of this size.
constexpr int kW = 256, kH = 224;

// A distinct colour per column (red) and row (green).
uint32_t pattern(int x, int y) { return 0xFF000000u | (uint32_t)(x & 0xFF) << 16 | (uint32_t)(y & 0xFF) << 8 | 0x55; }

// Overwritten by each swap, so a test must compare it before it presents again.
std::vector<uint32_t> g_swapped;  // the back buffer at the last swap
int g_swaps = 0;
// Stands in for the real swap. The read has to come first, because the back buffer's content is
// undefined once SDL has swapped it.
void reading_swap(SDL_Window* window) {
  int32_t w = 0, h = 0;
  gl_output_drawable_size(&w, &h);
  g_swapped = gl_test_read_back(w, h);
  g_swaps++;
  SDL_GL_SwapWindow(window);
}

// Seconds on the presenter's clock. It moves only when a test assigns it, and SetUp does not put
// it back, so a test that depends on the time sets its own.
double g_now = 100.0;
double fake_now() { return g_now; }

// 4 March 2026, 05:06:07. struct tm counts years from 1900 and months from 0, so tm_mon 2 is March
// and screenshot names carry 20260304_050607.
bool fixed_time(struct tm* out) {
  memset(out, 0, sizeof *out);
  out->tm_year = 2026 - 1900;
  out->tm_mon = 2;
  out->tm_mday = 4;
  out->tm_hour = 5;
  out->tm_min = 6;
  out->tm_sec = 7;
  return true;
}
// Reports that no local time is available and leaves the struct unwritten.
bool no_time(struct tm*) { return false; }

// Runs each test in a temporary folder with a fake clock, a fixed local time and a swap that keeps
// the picture. These hooks and the settings belong to the presenter as a whole rather than to an
// object, so whatever a test changes stays in force until TearDown or the test itself puts it
// back.
class Presenter : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    ASSERT_TRUE(gl_test_video_init());
    gl_test_default_settings();
    // The defaults choose 4:3. With 8:7 the 256 x 224 picture has square pixels, so windows of 256
    // x 224 or whole multiples of it are filled without bars.
    gl_set_display_aspect(1);
    gl_presenter_swap_set(reading_swap);
    gl_presenter_clock_set(fake_now);
    gl_presenter_local_time_set(fixed_time);
    g_swaps = 0;
  }
  void TearDown() override {
    // The presenter goes before its window, since its GL context was made for that window. Tests
    // that already destroyed the presenter reach this call as well, so a repeated destroy has to
    // be harmless.
    gl_output_destroy();
    if (window_) SDL_DestroyWindow(window_);
    gl_presenter_swap_set(nullptr);
    gl_presenter_clock_set(nullptr);
    gl_presenter_local_time_set(nullptr);
    gl_presenter_swap_interval_ops_set(nullptr);
    gl_presenter_preset_ops_set(nullptr);
    gl_test_default_settings();
    HostTempDir::TearDown();
  }

  // Starts the presenter on a new hidden window, first closing the one from an earlier call, so a
  // test can change window size midway. It returns void because the ASSERT macros demand it.
  void open(int w, int h) {
    if (window_) {
      gl_output_destroy();
      SDL_DestroyWindow(window_);
    }
    OutputMethodOps table = {};
    gl_output_install(&table);
    window_ = gl_test_window(w, h);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    // Initialises through the installed table, the way the host reaches the presenter, and not by
    // calling gl_output_init directly.
    ASSERT_TRUE(table.init(window_));
    ASSERT_EQ(table.present, gl_output_present);
    ASSERT_EQ(table.apply_settings, gl_output_make_current);
  }

  // Acquires, fills with the pattern and presents.
  void present_pattern(int w = kW, int h = kH) {
    uint32_t* px = nullptr;
    int32_t pitch = 0;
    gl_output_acquire_buffer(w, h, &px, &pitch);
    ASSERT_NE(px, nullptr);
    // The pitch is in bytes and the rows are tightly packed, which is why the loop can index px
    // with y * w + x.
    ASSERT_EQ(pitch, w * 4);
    // pattern() keeps 8 bits of each coordinate, so in a 512-wide buffer column 256 repeats column
    // 0. Its blue is 0x55 everywhere, so no pixel of the picture can be mistaken for a black bar.
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) px[(size_t)y * w + x] = pattern(x, y);
    gl_output_present();
  }

  // Nearest sampling of the pattern into {x, y, w, h} (top-down rows) in a
  // black window.
  static std::vector<uint32_t> nearest(int W, int H, int vx, int vy, int vw, int vh) {
    // Each window pixel takes the texel under its centre. With vw = 512, x = 3 gives 3.5 * 256 /
    // 512 = 1.75, so column 1. Pixels outside the rectangle stay opaque black.
    std::vector<uint32_t> out((size_t)W * H, 0xFF000000u);
    for (int y = 0; y < vh; y++)
      for (int x = 0; x < vw; x++)
        out[(size_t)(vy + y) * W + vx + x] = pattern((int)((x + 0.5) * kW / vw), (int)((y + 0.5) * kH / vh));
    return out;
  }

  SDL_Window* window_ = nullptr;
};

TEST_F(Presenter, NearestSamplingInEveryWindowSize) {
  // Window size, then the left edge and width of the picture in it. In the 600 x 448 window the
  // height limits the fit: 448 * 8 / 7 = 512 wide, leaving (600 - 512) / 2 = 44 black columns on
  // each side.
  struct Size {
    int W, H, vx, vw;
  };
  // DisplayAspect 8:7: whole windows, and one with black bars.
  for (const Size& s : {Size{256, 224, 0, 256}, Size{512, 448, 0, 512}, Size{1024, 896, 0, 1024},
                        Size{600, 448, 44, 512}}) {
    open(s.W, s.H);
    present_pattern();
    ASSERT_EQ(g_swapped.size(), (size_t)s.W * s.H);
    EXPECT_TRUE(gl_test_same_picture(g_swapped, nearest(s.W, s.H, s.vx, 0, s.vw, s.H), s.W, s.H,
                                     "nearest_" + std::to_string(s.W)));
  }
}

TEST_F(Presenter, HiResBufferWithTheDivisorFitsLikeSingleWidth) {
  open(1920, 1080);
  gl_set_display_aspect(0);
  // 512 / 2 = 256, so the fit works with 256 x 224 although 512 columns are uploaded. The edges
  // follow from the height: 1080 * 4 / 3 = 1440 wide, (1920 - 1440) / 2 = 240, and the last
  // picture column is 240 + 1440 - 1 = 1679.
  gl_set_width_divisor(2);
  present_pattern(512, 224);
  // 4:3 of 256 x 224: 1440 wide at x = 240.
  EXPECT_EQ(g_swapped[540 * 1920 + 239], 0xFF000000u);
  EXPECT_NE(g_swapped[540 * 1920 + 240], 0xFF000000u);
  EXPECT_NE(g_swapped[540 * 1920 + 1679], 0xFF000000u);
  EXPECT_EQ(g_swapped[540 * 1920 + 1680], 0xFF000000u);
  // gl_test_default_settings does not cover the divisors, so leaving one set would change the fit
  // in later tests.
  gl_set_width_divisor(1);
}

TEST_F(Presenter, WovenInterlacedBufferWithTheDivisorFitsLikeOneField) {
  open(1920, 1080);
  gl_set_display_aspect(0);
  gl_set_width_divisor(2);
  gl_set_height_divisor(2);
  present_pattern(512, 448);
  // Fitted like 256 x 224 (4:3): 1440 wide at x = 240, the full height.
  EXPECT_EQ(g_swapped[540 * 1920 + 239], 0xFF000000u);
  EXPECT_NE(g_swapped[540 * 1920 + 240], 0xFF000000u);
  EXPECT_NE(g_swapped[540 * 1920 + 1679], 0xFF000000u);
  EXPECT_EQ(g_swapped[540 * 1920 + 1680], 0xFF000000u);
  // Top and bottom rows at the middle column: with 448 / 2 = 224 lines the picture still reaches
  // both window edges.
  EXPECT_NE(g_swapped[0 * 1920 + 960], 0xFF000000u);
  EXPECT_NE(g_swapped[1079 * 1920 + 960], 0xFF000000u);
  gl_set_width_divisor(1);
  gl_set_height_divisor(1);
}

TEST_F(Presenter, ExactNearestForGpuPictures) {
  open(1920, 1080);
  // A GPU picture four times the native size, one colour per texel.
  const int tw = 1024, th = 896;
  std::vector<uint32_t> texels((size_t)tw * th);
  // Red and green hold the low 8 bits of x and y, blue the remaining bits, so no two texels share
  // a colour and a sample that is off by one shows. Texel (700, 300) is 0xFFBC2C12.
  auto texel = [](int x, int y) {
    return 0xFF000000u | (uint32_t)(x & 0xFF) << 16 | (uint32_t)(y & 0xFF) << 8 | (uint32_t)((x >> 8) | (y >> 8) << 4);
  };
  for (int y = 0; y < th; y++)
    for (int x = 0; x < tw; x++) texels[(size_t)y * tw + x] = texel(x, y);
  GLuint tex = gpu_gl_new(GPU_GL_TEXTURE);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
  struct Vp {
    int x, y, w, h;
  };
  // Neither width is a whole multiple of 1024, so texels cover differing numbers of pixels; the
  // second rectangle also leaves bars on all four sides.
  for (const Vp& v : {Vp{240, 0, 1440, 1080}, Vp{362, 92, 1195, 896}}) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const int32_t vp[4] = {v.x, v.y, v.w, v.h};
    gl_output_draw_picture({tex, (uint16_t)tw, (uint16_t)th}, true, vp);
    // Nothing is presented here, so the back buffer is read directly and g_swapped plays no part.
    const std::vector<uint32_t> got = gl_test_read_back(1920, 1080);
    std::vector<uint32_t> want((size_t)1920 * 1080, 0xFF000000u);
    // The viewport's y counts from the bottom as in OpenGL, while the compared pictures start at
    // the top row.
    const int top = 1080 - (v.y + v.h);
    // Integer form of sampling at pixel centres, free of floating-point rounding. For a width of
    // 1440, column 2 gives 5 * 1024 / 2880 = 1 and column 3 gives 7 * 1024 / 2880 = 2.
    for (int r = 0; r < v.h; r++)
      for (int c = 0; c < v.w; c++)
        want[(size_t)(top + r) * 1920 + v.x + c] =
            texel((2 * c + 1) * tw / (2 * v.w), (2 * r + 1) * th / (2 * v.h));
    EXPECT_TRUE(gl_test_same_picture(got, want, 1920, 1080, "exact_nearest_" + std::to_string(v.w)));
  }
  gpu_gl_delete(GPU_GL_TEXTURE, &tex);
}

TEST_F(Presenter, SteadyStateUploadsAndNoLeftoverObjects) {
  // The count is taken before the presenter starts, so the later checks compare with this number
  // and do not need it to be zero.
  const int64_t before = gpu_gl_live(GPU_GL_KIND_COUNT);
  open(512, 448);
  present_pattern();
  GlPresenterStats first;
  gl_presenter_stats(&first);
  EXPECT_EQ(first.texture_specifications, 1u);
  // With the size unchanged, each present must reuse the texture through one sub-image upload and
  // allocate nothing.
  for (int i = 0; i < 100; i++) present_pattern();
  GlPresenterStats after;
  gl_presenter_stats(&after);
  EXPECT_EQ(after.allocations, first.allocations);
  EXPECT_EQ(after.texture_specifications, 1u);
  EXPECT_EQ(after.sub_image_uploads, first.sub_image_uploads + 100);
  // A new size re-specifies once.
  present_pattern(512, 224);
  gl_presenter_stats(&after);
  EXPECT_EQ(after.texture_specifications, 2u);
  EXPECT_EQ(after.texture_width, 512);

  // Destroy, then init again on the same window.
  gl_output_destroy();
  EXPECT_EQ(gpu_gl_live(GPU_GL_KIND_COUNT), before);
  // The window outlives the presenter, so a second init has to rebuild everything from scratch and
  // show the same picture.
  ASSERT_TRUE(gl_output_init(window_));
  present_pattern();
  EXPECT_TRUE(gl_test_same_picture(g_swapped, nearest(512, 448, 0, 0, 512, 448), 512, 448, "reinit"));
  gl_output_destroy();
  EXPECT_EQ(gpu_gl_live(GPU_GL_KIND_COUNT), before);
}

TEST_F(Presenter, NoBufferMeansNoUpload) {
  open(256, 224);
  present_pattern();
  GlPresenterStats s;
  gl_presenter_stats(&s);
  uint32_t* px = nullptr;
  int32_t pitch = 0;
  // An empty size yields no buffer. The present that follows still swaps, but it uploads nothing,
  // so the sum of both upload counters stays as it was.
  gl_output_acquire_buffer(0, 0, &px, &pitch);
  EXPECT_EQ(px, nullptr);
  gl_output_present();
  GlPresenterStats t;
  gl_presenter_stats(&t);
  EXPECT_EQ(t.sub_image_uploads + t.texture_specifications, s.sub_image_uploads + s.texture_specifications);
  EXPECT_EQ(g_swaps, 2);
}

// One entry per call of the pre-present hook: the Mode7Scale setting, then the scale of the HD
// picture drawn, 0 when the frame buffer is shown. Tests clear it first because it outlives them.
std::vector<std::pair<int32_t, int32_t>> g_pre_present;
void record_pre_present(int32_t scale, int32_t effective) { g_pre_present.push_back({scale, effective}); }

// Line history and overlay for the HD renderer, whose history is not
// finished: the frame buffer is presented, and the pre-present hook hears
// Mode7Scale with no HD scale.
TEST_F(Presenter, HdInputsWithAnUnfinishedHistoryShowTheFrameBuffer) {
  open(512, 448);
  g_pre_present.clear();
  gl_set_pre_present_hook(record_pre_present);
  // Half-transparent white over the whole picture: if the overlay were drawn on this path, the
  // comparison with the plain pattern would fail.
  std::vector<uint32_t> overlay(kW * kH, 0x80FFFFFFu);
  uint32_t* px = nullptr;
  int32_t pitch = 0;
  gl_output_acquire_buffer(kW, kH, &px, &pitch);
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) px[(size_t)y * kW + x] = pattern(x, y);
  // No line is stored and history_fit_affine is not called, the step with which hd_history ends.
  LineHistory* unfinished = history_create(kW, kH);
  gl_set_hd_inputs(unfinished, overlay.data(), kW * 4);
  gl_set_mode7_scale(6);
  gl_output_present();
  gl_set_pre_present_hook(nullptr);
  EXPECT_TRUE(gl_test_same_picture(g_swapped, nearest(512, 448, 0, 0, 512, 448), 512, 448, "hd_fallback"));
  ASSERT_EQ(g_pre_present.size(), 1u);
  EXPECT_EQ(g_pre_present[0], std::make_pair(6, 0));
  HdGpuStats stats;
  // The statistics can be read although no HD frame was drawn; only their frame count is zero.
  ASSERT_TRUE(gl_read_hd_gpu_stats(&stats));
  EXPECT_EQ(stats.frames, 0u);
  // Detaches the inputs before the history and the overlay go away.
  gl_set_hd_inputs(nullptr, nullptr, 0);
  history_free(unfinished);
}

TEST_F(Presenter, InitLogsFiveLinesOnceAndSurvivesABadShader) {
  testing::internal::CaptureStderr();
  open(256, 224);
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char* line : {"video GL display: ", "video GL vendor: ", "video GL renderer: ", "video GL version: ",
                           "video GL window: swap_interval="}) {
    // Each line has to occur, and a second search from just past the first hit must find nothing.
    const size_t at = err.find(line);
    EXPECT_NE(at, std::string::npos) << line << err;
    EXPECT_EQ(err.find(line, at + 1), std::string::npos) << line << err;
  }
  EXPECT_NE(err.find("visible=0"), std::string::npos) << err;
  gl_output_destroy();

  // Init has to succeed even when this source does not compile; the shader and program messages go
  // to stdout, unlike the five lines above, which go to stderr.
  gl_presenter_quad_source_set("#version 330 core\nthis is not a shader;\n");
  testing::internal::CaptureStdout();
  const bool ok = gl_output_init(window_);
  const std::string out = testing::internal::GetCapturedStdout();
  gl_presenter_quad_source_set(nullptr);
  EXPECT_TRUE(ok);
  EXPECT_NE(out.find("presenter quad shader: "), std::string::npos) << out;
  EXPECT_NE(out.find("presenter quad program: "), std::string::npos) << out;
  EXPECT_GT(out.size(), std::string("presenter quad shader: \n").size() + 10) << out;
}

TEST_F(Presenter, CaptureReadsTheWindowBackAtTheCaptureSize) {
  open(256, 224);
  const GlCaptureSink sink = {capture_frame_wanted, capture_size_get, capture_write_png};
  gl_set_capture_sink(&sink);
  // The capture size equals the first window's size. The second window below differs from it,
  // which is what makes frame 2 fail.
  const CaptureOptions opt = {"cap", nullptr, nullptr, 256, 224, -1, -1, 1, -1};
  ASSERT_TRUE(capture_start(&opt));
  gl_request_capture_frame(1);
  present_pattern();
  uint32_t w = 0, h = 0;
  const std::string rgb = entry_png_rgb(read(path("cap/frame_000001.png")), &w, &h);
  ASSERT_EQ(w, 256u);
  ASSERT_EQ(h, 224u);
  // The PNG is decoded to RGB without alpha, so opaque alpha is added before comparing. The
  // uint8_t casts keep bytes of 128 and above from being sign-extended into the other channels.
  std::vector<uint32_t> png(256 * 224);
  for (size_t i = 0; i < png.size(); i++)
    png[i] = 0xFF000000u | (uint8_t)rgb[i * 3] << 16 | (uint8_t)rgb[i * 3 + 1] << 8 | (uint8_t)rgb[i * 3 + 2];
  EXPECT_TRUE(gl_test_same_picture(png, g_swapped, 256, 224, "capture"));
  EXPECT_FALSE(capture_failed());

  // A request lives for one present only.
  present_pattern();
  EXPECT_FALSE(exists(path("cap/frame_000002.png")));

  // Another window size: the frame is missing, the present still swaps.
  open(512, 448);
  gl_request_capture_frame(2);
  // Counted just before the failing capture, so the check below proves that a lost frame does not
  // cost the swap.
  const int swaps = g_swaps;
  testing::internal::CaptureStderr();
  present_pattern();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("capture: no presented pixels for frame 2"), std::string::npos) << err;
  EXPECT_TRUE(capture_failed());
  EXPECT_EQ(g_swaps, swaps + 1);
  testing::internal::CaptureStdout();
  capture_finish();
  testing::internal::GetCapturedStdout();
  // TearDown does not clear the sink, so it is removed here.
  gl_set_capture_sink(nullptr);
}

uint32_t le32(const std::string& s, size_t at) { return entry_le32(s, at); }
// Goes through uint8_t because char may be signed, and a byte of 128 or more would then spill into
// the high half.
uint16_t le16(const std::string& s, size_t at) { return (uint16_t)((uint8_t)s[at] | (uint8_t)s[at + 1] << 8); }

TEST_F(Presenter, ScreenshotBmpAndFlash) {
  open(256, 224);
  const std::vector<uint32_t> plain = nearest(256, 224, 0, 0, 256, 224);
  gl_request_screenshot();
  // Fixes the moment the flash starts; the times further down are measured from it.
  g_now = 100.0;
  testing::internal::CaptureStdout();
  present_pattern();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string name = "screenshots/screenshot_20260304_050607.bmp";
  EXPECT_NE(out.find("Screenshot saved: " + name + "\n"), std::string::npos) << out;
  const std::string bmp = read(path(name));
  ASSERT_EQ(bmp.size(), 256u * 224u * 4u + 54u);
  struct Field {
    size_t at, width;
    uint32_t value;
  };
  EXPECT_EQ(bmp.compare(0, 2, "BM"), 0);
  // Offset, width in bytes and expected value. Pixels start at 54, after a 14-byte file header and
  // a 40-byte info header; the picture is 32 bits per pixel, uncompressed, and its positive height
  // means that rows run from the bottom up.
  for (const Field& f : {Field{2, 4, 256 * 224 * 4 + 54}, Field{6, 4, 0}, Field{10, 4, 54}, Field{14, 4, 40},
                         Field{18, 4, 256}, Field{22, 4, 224}, Field{26, 2, 1}, Field{28, 2, 32}, Field{30, 4, 0},
                         Field{34, 4, 256 * 224 * 4}, Field{38, 4, 0}, Field{42, 4, 0}, Field{46, 4, 0},
                         Field{50, 4, 0}})
    EXPECT_EQ(f.width == 4 ? le32(bmp, f.at) : le16(bmp, f.at), f.value) << "offset " << f.at;
  // Bottom row first, B G R A; the flash is not in it.
  std::vector<uint32_t> shot(256 * 224);
  // File row 0 is the bottom of the picture, so it lands in row 223 of the top-down copy.
  for (int y = 0; y < 224; y++)
    for (int x = 0; x < 256; x++) shot[(size_t)(223 - y) * 256 + x] = le32(bmp, 54 + ((size_t)y * 256 + x) * 4);
  EXPECT_TRUE(gl_test_same_picture(shot, plain, 256, 224, "screenshot"));

  // The flash: white at alpha 0.5 at its start, fading, gone at 0.15 s.
  auto flashed = [&](double a) {
    std::vector<uint32_t> v(plain.size());
    for (size_t i = 0; i < v.size(); i++) {
      uint32_t p = 0xFF000000u;
      for (int sh = 0; sh < 24; sh += 8) {
        const double c = (plain[i] >> sh) & 0xFF;
        p |= (uint32_t)(c * (1 - a) + 255 * a + 0.5) << sh;
      }
      v[i] = p;
    }
    return v;
  };
  EXPECT_TRUE(gl_test_same_picture(g_swapped, flashed(0.5), 256, 224, "flash_start", 1));
  // Half of the 0.15 s has passed, so half of the starting opacity is left: 0.5 * 0.5 = 0.25.
  g_now = 100.075;
  present_pattern();
  EXPECT_TRUE(gl_test_same_picture(g_swapped, flashed(0.25), 256, 224, "flash_half", 1));
  g_now = 100.15;
  present_pattern();
  EXPECT_TRUE(gl_test_same_picture(g_swapped, plain, 256, 224, "flash_over"));
  // The clock goes back to the flash's first moment. A finished flash must not return, so its end
  // has to be remembered and not worked out from the time alone.
  g_now = 100.0;
  present_pattern();
  EXPECT_TRUE(gl_test_same_picture(g_swapped, plain, 256, 224, "flash_stays_over"));
}

// A window with an alpha channel keeps the alpha of what was drawn there
// (transparent pixels of the picture, the HUD's layer); the screenshot is
// opaque all the same.
TEST_F(Presenter, ScreenshotIsOpaqueInAWindowWithAlpha) {
  // SDL reads the attribute when the window and its context are created, so it has to be set
  // before open(); the reset afterwards keeps it from reaching later windows.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  open(256, 224);
  SDL_GL_ResetAttributes();
  int alpha_bits = 0;
  ASSERT_TRUE(SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alpha_bits));
  // The request is only a wish: the driver may give fewer bits, and without alpha in the window
  // the test could show nothing.
  if (alpha_bits < 8) GTEST_SKIP() << "no window with an alpha channel here";
  uint32_t* px = nullptr;
  int32_t pitch = 0;
  gl_request_screenshot();
  gl_output_acquire_buffer(256, 224, &px, &pitch);
  ASSERT_NE(px, nullptr);
  // Alpha 0 in every pixel, so the opaque alpha found in the file cannot come from the picture.
  for (int i = 0; i < 256 * 224; i++) px[i] = pattern(i % 256, i / 256) & 0x00FFFFFFu;
  testing::internal::CaptureStdout();
  gl_output_present();
  testing::internal::GetCapturedStdout();
  // The window itself holds a picture that is not opaque.
  ASSERT_NE(g_swapped[100 * 256 + 100] >> 24, 0xFFu) << "the window keeps no alpha";
  const std::string bmp = read(path("screenshots/screenshot_20260304_050607.bmp"));
  ASSERT_EQ(bmp.size(), 256u * 224u * 4u + 54u);
  size_t transparent = 0;
  // Pixels are stored B, G, R, A, so alpha is the top byte of the little-endian word.
  for (size_t i = 0; i < 256u * 224u; i++) transparent += le32(bmp, 54 + i * 4) >> 24 != 0xFF;
  EXPECT_EQ(transparent, 0u);
}

// Shots within one second get names of their own: none replaces another,
// and each line names the file it wrote.
TEST_F(Presenter, ScreenshotsOfOneSecondKeepEveryShot) {
  open(256, 224);
  const std::string base = "screenshots/screenshot_20260304_050607";
  // fixed_time gives each shot the same timestamp, so only the suffix can tell them apart; it
  // starts at _2 for the second shot.
  std::vector<std::string> names = {base + ".bmp", base + "_2.bmp", base + "_3.bmp"};
  std::string first;
  for (const std::string& name : names) {
    gl_request_screenshot();
    testing::internal::CaptureStdout();
    present_pattern();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Screenshot saved: " + name + "\n");
    ASSERT_EQ(read(path(name)).size(), 256u * 224u * 4u + 54u) << name;
    if (first.empty()) {
      first = read(path(name));
      // Replaces the first shot with a marker, since the three pictures may be alike and an
      // overwritten file would otherwise go unnoticed.
      write(path(name), "kept");  // a later shot must not write over it
    }
  }
  EXPECT_EQ(read(path(names[0])), "kept");
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(path("screenshots"))) files += e.is_regular_file();
  EXPECT_EQ(files, names.size());
}

std::vector<std::string> g_noticed;
// Folds the result into the text, "+" for written and "-" for not, so that one comparison covers
// lines, results and order.
void note_screenshot(const char* line, bool written) { g_noticed.push_back((written ? "+" : "-") + std::string(line)); }

// What the terminal says of a shot, written or not, goes to the notice too.
TEST_F(Presenter, ScreenshotWithoutLocalTimeOrFolder) {
  open(256, 224);
  g_noticed.clear();
  gl_set_screenshot_notice(note_screenshot);
  gl_presenter_local_time_set(no_time);
  gl_request_screenshot();
  testing::internal::CaptureStdout();
  present_pattern();
  // The name comes from an all-zero struct tm: year 0 is 1900, month 0 prints as 01 and day 0 as
  // 00.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Screenshot saved: screenshots/screenshot_19000100_000000.bmp\n");
  EXPECT_TRUE(exists(path("screenshots/screenshot_19000100_000000.bmp")));

  // "screenshots" as a regular file: the message and no flash.
  std::filesystem::remove_all(path("screenshots"));
  // A path below a regular file cannot be opened, and the system's reason is "Not a directory".
  write(path("screenshots"), "x");
  // Moves the clock well past the first shot's 0.15 s flash, so that the last comparison tests
  // only whether the failed shot starts one.
  g_now = 200.0;
  gl_request_screenshot();
  testing::internal::CaptureStderr();
  present_pattern();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Screenshot: couldn't open 'screenshots/screenshot_19000100_000000.bmp' for writing (Not a directory)\n"),
            std::string::npos)
      << err;
  gl_set_screenshot_notice(nullptr);
  const std::vector<std::string> noticed = {
      "+Screenshot saved: screenshots/screenshot_19000100_000000.bmp",
      "-Screenshot: couldn't open 'screenshots/screenshot_19000100_000000.bmp' for writing (Not a directory)"};
  EXPECT_EQ(g_noticed, noticed);
  EXPECT_TRUE(gl_test_same_picture(g_swapped, nearest(256, 224, 0, 0, 256, 224), 256, 224, "no_flash"));
}

std::vector<int> g_set_calls;
// Holds the last interval that was accepted. The starting value matches no case, so a query before
// any successful set would stand out.
int g_current = -5;
bool fake_set(int interval) {
  g_set_calls.push_back(interval);
  // A refused interval leaves g_current alone, as the caller is expected to try another.
  if (interval < 0) return false;  // no adaptive swap on this driver
  g_current = interval;
  return true;
}
bool fake_get(int* interval) {
  *interval = g_current;
  return true;
}

TEST_F(Presenter, SwapInterval) {
  const GlSwapIntervalOps fake = {fake_set, fake_get};
  gl_presenter_swap_interval_ops_set(&fake);
  struct Case {
    const char* what;
    bool request;
    int interval;
    bool disable_frame_delay;
    // Intervals the presenter must try, in order; the last one is accepted and is therefore what
    // the query reports.
    std::vector<int> calls;
  };
  // The order matters: the second case follows a request for -1 and still expects only 1, so
  // destroy must have dropped that request. With no request the interval is 1, or 0 when the frame
  // delay is disabled.
  const Case cases[] = {
      {"adaptive refused", true, -1, false, {-1, 1}},
      {"none requested", false, 0, false, {1}},
      {"none with DisableFrameDelay", false, 0, true, {0}},
      {"off", true, 0, false, {0}},
  };
  // Made directly and not through open(), because open() would initialise the presenter before the
  // case's settings are in place.
  window_ = gl_test_window(64, 64);
  ASSERT_NE(window_, nullptr);
  for (const Case& c : cases) {
    gl_output_destroy();
    gl_set_frame_delay_disabled(c.disable_frame_delay);
    // Has to follow gl_output_destroy, which forgets an earlier request.
    if (c.request) gl_set_swap_interval(c.interval);
    g_set_calls.clear();
    ASSERT_TRUE(gl_output_init(window_)) << c.what;
    EXPECT_EQ(g_set_calls, c.calls) << c.what;
    // Making the context current applies it again; the telemetry query
    // reports what SDL says.
    g_set_calls.clear();
    gl_output_make_current();
    EXPECT_EQ(g_set_calls, c.calls) << c.what;
    const char *renderer, *vendor, *version;
    int32_t si = -9;
    EXPECT_TRUE(gl_query_info(&renderer, &vendor, &version, &si));
    EXPECT_EQ(si, c.calls.back()) << c.what;
    EXPECT_NE(renderer, nullptr);
    // Ties the test to Mesa drivers such as llvmpipe, whose version string carries the name.
    EXPECT_NE(std::string(version).find("Mesa"), std::string::npos) << version;
  }
}

int g_loads = 0, g_frees = 0, g_runs = 0;
int32_t g_run_vp[4];
std::string g_last_load;
ShaderPreset* fake_load(const char* path) {
  g_loads++;
  g_last_load = path;
  // A path containing "good" loads. The address of g_loads merely serves as a non-null handle; the
  // other fakes ignore it, and nothing may read through it.
  return std::string(path).find("good") != std::string::npos ? (ShaderPreset*)&g_loads : nullptr;
}
bool fake_run(ShaderPreset*, ShaderFrameTexture*, const int32_t vp[4]) {
  g_runs++;
  memcpy(g_run_vp, vp, sizeof g_run_vp);
  return true;
}
void fake_free(ShaderPreset*) { g_frees++; }

TEST_F(Presenter, ShaderSettingThroughTheSeam) {
  const GlPresetOps fake = {fake_load, fake_run, fake_free, nullptr};
  // Installed before open(), because the preset is already loaded during init.
  gl_presenter_preset_ops_set(&fake);
  g_loads = g_frees = g_runs = 0;
  gl_set_shader("assets/shaders/good.glslp");
  open(512, 448);
  EXPECT_EQ(g_loads, 1);
  EXPECT_TRUE(gl_shader_preset_loaded());
  present_pattern();
  EXPECT_EQ(g_runs, 1);
  EXPECT_EQ(g_run_vp[2], 512);
  gl_output_make_current();  // the same path: no reload
  EXPECT_EQ(g_loads, 1);
  gl_set_shader("");  // empty: unloads
  gl_output_make_current();
  EXPECT_EQ(g_frees, 1);
  EXPECT_FALSE(gl_shader_preset_loaded());
  present_pattern();
  EXPECT_EQ(g_runs, 1);
  EXPECT_TRUE(gl_test_same_picture(g_swapped, nearest(512, 448, 0, 0, 512, 448), 512, 448, "unloaded"));
  gl_set_shader("bad.glslp");
  gl_output_make_current();
  gl_output_make_current();  // a failed load is not retried
  // Two applies of the bad path add one load: 1 becomes 2. The failure is remembered for that
  // path, and the next new path is tried again.
  EXPECT_EQ(g_loads, 2);
  EXPECT_FALSE(gl_shader_preset_loaded());
  gl_set_shader("good2.glslp");
  gl_output_make_current();
  EXPECT_EQ(g_loads, 3);
  EXPECT_EQ(g_last_load, "good2.glslp");
  gl_output_destroy();  // frees the loaded preset
  // One free for the unload and one for this destroy; the failed load returned null and adds none.
  EXPECT_EQ(g_frees, 2);
}

}  // namespace

namespace {

// A finished 256 x 224 history for the presenter's HD share: register lines
// rotating over a random snapshot below line 40, native lines above.
LineHistory* hd_history(uint32_t seed) {
  // The caller owns the result and releases it with history_free. A fixed seed gives the same
  // history on each run, so the model and the presenter can be compared exactly.
  LineHistory* h = history_create(kW, kH);
  std::mt19937 rng(seed);
  std::vector<uint16_t> vram(32768);
  for (uint16_t& w : vram) w = (uint16_t)rng();
  const int32_t snap = history_store_vram(h, vram.data());
  for (uint32_t k = 0; k < (uint32_t)kH; k++) {
    HistoryLine l;
    // Fields that are not set below must be zero and not stack leftovers, or the lines would
    // differ between runs.
    memset(&l, 0, sizeof l);
    l.kind = k < 40 ? HISTORY_DRAWN : HISTORY_INTEGER_AFFINE;
    l.snapshot = (uint16_t)snap;
    l.brightness = 15;
    l.valid_right = kW;
    for (uint16_t& c : l.cgram) c = (uint16_t)(rng() & 0x7FFF);
    for (int x = 0; x < kW; x++) l.plane[x] = HISTORY_BG1_MAIN, l.colour[x] = (uint32_t)rng() & 0xFFFFFF;
    l.affine[0] = 1000 * (int32_t)k, l.affine[1] = -700 * (int32_t)k;
    l.affine[2] = 200, l.affine[3] = 90, l.affine[4] = -90, l.affine[5] = 200;
    history_store_line(h, k, &l);
  }
  // Comes last because it works on the stored lines.
  history_fit_affine(h);
  return h;
}

// Fills the native buffer without presenting, leaving room to set the HD inputs in between. The
// pointer is returned because the HD test hands the same pixels to the model after the present.
uint32_t* acquire_pattern() {
  uint32_t* px = nullptr;
  int32_t pitch = 0;
  gl_output_acquire_buffer(kW, kH, &px, &pitch);
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) px[(size_t)y * kW + x] = pattern(x, y);
  return px;
}

// Counts how often the limits are asked for, which the tests take as the number of attempts to
// make a renderer.
uint32_t g_limit_reads = 0;
HdLimits too_small_limits() {
  g_limit_reads++;
  return {512, 2048, 32};
}

}  // namespace

// With a finished history the presenter shows the HD picture (visible
// samples: one texel per window pixel) with the overlay inside it; the
// renderer is made once, and its statistics come without waiting.
TEST_F(Presenter, HdPictureFromTheHistory) {
  open(512, 448);
  gl_set_mode7_scale(4);
  g_pre_present.clear();
  gl_set_pre_present_hook(record_pre_present);
  LineHistory* h = hd_history(5);
  std::vector<uint32_t> overlay(kW * kH, 0);
  // Columns 10 to 59: rows 100 to 109 are opaque black and rows 110 to 119 half transparent, so
  // both kinds of blending are covered.
  for (int y = 100; y < 120; y++)
    for (int x = 10; x < 60; x++) overlay[(size_t)y * kW + x] = y < 110 ? 0xFF000000u : 0x80402010u;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 6; i++) {
    uint32_t* px = acquire_pattern();
    gl_set_hd_inputs(h, overlay.data(), kW * 4);
    gl_output_present();
    // One comparison is enough for the picture; the other five presents are there for the counters
    // and timers.
    if (i == 0) {
      const std::vector<uint32_t> want =
          hd_model_picture({h, 4, 512, 448, px, (uint32_t)kW * 4, overlay.data(), (uint32_t)kW * 4, true});
      EXPECT_TRUE(gl_test_same_picture(g_swapped, want, 512, 448, "presenter_hd"));
    }
    // Waits until the GPU has finished this frame, so that its timer result can be ready when a
    // later present collects it.
    glFinish();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  size_t created = 0;
  for (size_t at = err.find("SNES HD GPU available"); at != std::string::npos;
       at = err.find("SNES HD GPU available", at + 1))
    created++;
  EXPECT_EQ(created, 1u) << err;
  ASSERT_EQ(g_pre_present.size(), 6u);
  EXPECT_EQ(g_pre_present[0], std::make_pair(4, 4));
  HdGpuStats stats;
  ASSERT_TRUE(gl_read_hd_gpu_stats(&stats));
  EXPECT_EQ(stats.frames, 6u);
  EXPECT_GT(stats.bytes_uploaded, 0u);
  EXPECT_EQ(stats.timers_available, 1u);
  EXPECT_GT(stats.upload_ns, 0u);
  EXPECT_GT(stats.draw_ns, 0u);
  // A frame's timing is picked up after its draw, so the newest one reported may be the fifth
  // frame or the sixth.
  EXPECT_GE(stats.gpu_frame, 5u);
  EXPECT_LE(stats.gpu_frame, 6u);
  EXPECT_EQ(std::make_pair(stats.target_width, stats.target_height), std::make_pair(512u, 448u));

  // Without visible samples the target is halved into the budget: the hook
  // hears the scale of the picture drawn.
  gl_set_linear_filtering(true);
  // At 64 the target would be 16384 x 14336. Halving twice, 64 to 32 to 16, makes it 4096 x 3584,
  // and 16 is what the hook hears.
  gl_set_mode7_scale(64);
  acquire_pattern();
  gl_set_hd_inputs(h, nullptr, 0);
  testing::internal::CaptureStderr();
  gl_output_present();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(g_pre_present.size(), 7u);
  EXPECT_EQ(g_pre_present[6], std::make_pair(64, 16));
  gl_set_pre_present_hook(nullptr);
  history_free(h);
}

// One GL error inside a draw: one line, then the frame buffer for the rest
// of the renderer's life.
TEST_F(Presenter, AnHdErrorShowsTheFrameBufferForGood) {
  open(512, 448);
  gl_set_mode7_scale(2);
  LineHistory* h = hd_history(7);
  testing::internal::CaptureStderr();
  acquire_pattern();
  gl_set_hd_inputs(h, nullptr, 0);
  // One good HD frame before the error is injected; it is the single frame counted at the end.
  gl_output_present();
  snes_hd_inject_pass_error();
  for (int i = 0; i < 3; i++) {
    acquire_pattern();
    gl_set_hd_inputs(h, nullptr, 0);
    gl_output_present();
    EXPECT_TRUE(gl_test_same_picture(g_swapped, nearest(512, 448, 0, 0, 512, 448), 512, 448, "hd_error")) << i;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  // 0x502 is GL_INVALID_OPERATION.
  const size_t at = err.find("SNES HD GPU error0x502; native fallback\n");
  EXPECT_NE(at, std::string::npos) << err;
  // The message is 40 characters long with its newline, so the search resumes right after it and
  // would find a second report from the remaining presents.
  EXPECT_EQ(err.find("native fallback", at + 40), std::string::npos) << err;
  HdGpuStats stats;
  ASSERT_TRUE(gl_read_hd_gpu_stats(&stats));
  EXPECT_EQ(stats.frames, 1u);
  history_free(h);
}

// A renderer that cannot be made is not tried again until destroy.
TEST_F(Presenter, AFailedHdCreationIsRemembered) {
  snes_hd_set_limits_reader(too_small_limits);
  g_limit_reads = 0;
  open(512, 448);
  LineHistory* h = hd_history(9);
  for (int i = 0; i < 3; i++) {
    acquire_pattern();
    gl_set_hd_inputs(h, nullptr, 0);
    gl_output_present();
  }
  // Three presents with a finished history led to one attempt; the other two used the remembered
  // failure and showed the frame buffer.
  EXPECT_EQ(g_limit_reads, 1u);
  EXPECT_TRUE(gl_test_same_picture(g_swapped, nearest(512, 448, 0, 0, 512, 448), 512, 448, "hd_none"));
  HdGpuStats stats;
  // False because no renderer exists, unlike after a draw error, where the renderer and its
  // statistics remain.
  EXPECT_FALSE(gl_read_hd_gpu_stats(&stats));
  // Reopening destroys the presenter and with it the remembered failure, so the next present tries
  // once more and the count reaches 2.
  open(512, 448);
  acquire_pattern();
  gl_set_hd_inputs(h, nullptr, 0);
  gl_output_present();
  EXPECT_EQ(g_limit_reads, 2u);
  snes_hd_set_limits_reader(nullptr);
  history_free(h);
}

namespace {

GLuint g_hook_texture = 0;
std::vector<int32_t> g_hook_args;
// Supplies a ready texture as the HD picture instead of drawing one. It records its arguments as
// integers so that a single vector comparison checks them all; returning true says that a picture
// was delivered.
bool solid_hd_hook(SnesHdGpu* hd, int32_t scale, int32_t vw, int32_t vh, bool visible, HdOutput* out) {
  g_hook_args = {hd ? 1 : 0, scale, vw, vh, visible ? 1 : 0};
  *out = {g_hook_texture, 512, 448, 1};
  return true;
}

}  // namespace

// The title's HD frame hook draws the picture; the overlay goes over it,
// premultiplied.
TEST_F(Presenter, HdFrameHookPictureWithTheOverlay) {
  open(512, 448);
  gl_set_mode7_scale(3);
  g_pre_present.clear();
  gl_set_pre_present_hook(record_pre_present);
  std::vector<uint32_t> solid((size_t)512 * 448, 0xFF204080u);
  g_hook_texture = gpu_gl_new(GPU_GL_TEXTURE);
  glBindTexture(GL_TEXTURE_2D, g_hook_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 512, 448, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, solid.data());
  gl_set_hd_frame_hook(solid_hd_hook);
  std::vector<uint32_t> overlay(kW * kH, 0);
  // Row 50 is opaque black and row 60 has alpha 0x80 with colour 0x40, already premultiplied.
  for (int x = 0; x < kW; x++) overlay[(size_t)50 * kW + x] = 0xFF000000u, overlay[(size_t)60 * kW + x] = 0x80404040u;
  acquire_pattern();
  gl_set_hd_inputs(nullptr, overlay.data(), kW * 4);
  gl_output_present();
  // Both hooks are cleared before the checks, because a failing ASSERT leaves the test at once and
  // TearDown does not clear them.
  gl_set_hd_frame_hook(nullptr);
  gl_set_pre_present_hook(nullptr);
  // The hook receives a renderer even though no history was given, along with the scale setting
  // and the viewport size.
  EXPECT_EQ(g_hook_args, (std::vector<int32_t>{1, 3, 512, 448, 1}));
  ASSERT_EQ(g_pre_present.size(), 1u);
  EXPECT_EQ(g_pre_present[0], std::make_pair(3, 3));
  std::vector<uint32_t> want((size_t)512 * 448, 0xFF204080u);
  for (int y = 0; y < 448; y++)
    for (int x = 0; x < 512; x++) {
      // The window is twice the native size, so overlay row 50 covers window rows 100 and 101.
      if (y / 2 == 50) want[(size_t)y * 512 + x] = 0xFF000000u;
      // 0x40 + c x 127 / 255 per channel.
      if (y / 2 == 60) want[(size_t)y * 512 + x] = 0xFF000000u | (0x40 + 0x20 * 127 / 255) << 16 |
                                                    (0x40 + 0x40 * 127 / 255) << 8 | (0x40 + 0x80 * 127 / 255);
    }
  EXPECT_TRUE(gl_test_same_picture(g_swapped, want, 512, 448, "hd_hook", 1));
  // Deleted while the presenter's context still exists, which ends in TearDown.
  gpu_gl_delete(GPU_GL_TEXTURE, &g_hook_texture);
}
