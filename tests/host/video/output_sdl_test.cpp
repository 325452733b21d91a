// The SDL renderer path: viewport maths, and a picture presented through the
// software renderer on the dummy video driver, read back by the capture.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/config/host_config.h"
#include "host/video/output_method.h"
#include "host/video/present.h"
#include "host/video/present_state.h"
#include "tests/host/host_test_util.h"

namespace {

TEST(OutputViewport, FitsThePictureByAspectMode) {
  struct Case {
    // hmul is the number of picture columns per source pixel, so a width of 512 with hmul 2 must
    // fit exactly as 256 with hmul 1 does.
    int32_t width, height, hmul, out_w, out_h, aspect;
    bool ignore;
    OutputRect expect;
  };
  // At 700 lines high, mode 0 gives 700 * 4 / 3 = 933 columns, and half of the 67 left over puts x
  // at 33; mode 1 gives 256 * 700 / 224 = 800, so x is 100. A source pixel is then 800 / 256 =
  // 3.125 columns wide: the one spare column of 801 is filled, while the five of 805 stay as a
  // border and x is 2.
  const Case cases[] = {
      {256, 224, 1, 1000, 700, 0, false, {33, 0, 933, 700}},
      {256, 224, 1, 1000, 700, 1, false, {100, 0, 800, 700}},
      {256, 224, 1, 1000, 700, 2, false, {150, 0, 700, 700}},
      {256, 224, 1, 1000, 700, 7, false, {33, 0, 933, 700}},   // unknown mode counts as 4:3
      {256, 224, 1, 1000, 700, 0, true, {0, 0, 1000, 700}},    // aspect ignored
      {256, 224, 1, 256, 224, 0, false, {0, 16, 256, 192}},    // letterboxed at native size
      {256, 224, 1, 801, 700, 1, false, {0, 0, 801, 700}},     // one pixel wider: filled
      {256, 224, 1, 805, 700, 1, false, {2, 0, 800, 700}},     // wider than a source pixel
      {256, 224, 1, 512, 449, 1, false, {0, 0, 512, 449}},     // one line taller: filled
      {512, 224, 2, 1000, 700, 0, false, {33, 0, 933, 700}},   // hi-res pair counts single width
      {256, 224, 1, 0, 0, 0, false, {0, 0, 1, 1}},             // empty output
      {0, 224, 1, 640, 480, 0, false, {0, 0, 640, 480}},       // no picture
  };
  for (const Case& c : cases) {
    const OutputRect r = output_viewport(c.width, c.height, c.hmul, c.out_w, c.out_h, c.aspect, c.ignore);
    EXPECT_EQ(r.x, c.expect.x) << c.out_w << "x" << c.out_h << " mode " << c.aspect;
    EXPECT_EQ(r.y, c.expect.y) << c.out_w << "x" << c.out_h << " mode " << c.aspect;
    EXPECT_EQ(r.w, c.expect.w) << c.out_w << "x" << c.out_h << " mode " << c.aspect;
    EXPECT_EQ(r.h, c.expect.h) << c.out_w << "x" << c.out_h << " mode " << c.aspect;
  }
}

class SdlOutputTest : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    // SDL picks its video driver inside SDL_Init, so the variable has to be set before it.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    // Defaults go in first, or they would overwrite the settings chosen below.
    config_defaults(&g_host_settings);
    g_host_settings.output_method = 1;
    g_host_settings.vsync = 0;
    window_ = SDL_CreateWindow("output test", 256, 224, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    sdl_output_install(&g_output_ops);
    g_picture_geometry = {256, 224, 1, 1};
    ASSERT_TRUE(g_output_ops.init(window_));
  }
  void TearDown() override {
    // Teardown runs backwards: the capture finishes while the output still exists, the output goes
    // before its window and the window before SDL. GoogleTest also comes here after a failed
    // SetUp, so window_ can still be null.
    capture_finish();
    g_output_ops.destroy();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    HostTempDir::TearDown();
  }

  // Presents a picture whose left half is one colour and right half another,
  // captured as the given field; returns the PNG's raw RGB of row y, column x.
  void present_halves(uint32_t left, uint32_t right, uint32_t field) {
    uint32_t* px = nullptr;
    int32_t pitch = 0;
    g_output_ops.acquire_buffer(256, 224, &px, &pitch);
    ASSERT_NE(px, nullptr);
    ASSERT_GE(pitch, 256 * 4);
    // The pitch is in bytes and may exceed 256 * 4, so rows are stepped by pitch / 4 pixels.
    for (int y = 0; y < 224; y++)
      for (int x = 0; x < 256; x++) px[y * (pitch / 4) + x] = x < 128 ? left : right;
    // Set before present, because the capture chooses and numbers its files by this counter.
    g_host_field_counter = field;
    g_output_ops.present();
  }

  SDL_Window* window_ = nullptr;
};

// Needs four bytes from at onwards. Each char goes through uint8_t first, as a signed char of 0x80
// or more would otherwise spread its sign over the higher bytes.
uint32_t be32(const std::string& s, size_t at) {
  return (uint32_t)(uint8_t)s[at] << 24 | (uint32_t)(uint8_t)s[at + 1] << 16 |
         (uint32_t)(uint8_t)s[at + 2] << 8 | (uint32_t)(uint8_t)s[at + 3];
}

// Pixel (x, y) of a PNG written with stored deflate blocks.
uint32_t png_pixel(const std::string& png, uint32_t x, uint32_t y) {
  // The width is the first IHDR field: 8 signature bytes, 4 of length and 4 of type come before
  // it.
  const uint32_t w = be32(png, 16);
  std::string z;
  // A chunk is length, type, data and CRC, so the next one starts 12 + len further on. The zlib
  // stream may be split over several IDAT chunks and is joined before it is read.
  for (size_t at = 8; at + 8 <= png.size();) {
    const uint32_t len = be32(png, at);
    if (png.compare(at + 4, 4, "IDAT") == 0) z += png.substr(at + 8, len);
    at += 12 + len;
  }
  std::string raw;
  // Starts after the two-byte zlib header. A stored block has a flag byte, a little-endian length
  // and its complement, five bytes in all, then n plain bytes. One block holds at most 65535
  // bytes, so the 224 * 769 = 172256 bytes of a 256 x 224 picture need at least three.
  for (size_t p = 2;;) {
    const uint8_t last = (uint8_t)z[p];
    const uint32_t n = (uint8_t)z[p + 1] | (uint32_t)(uint8_t)z[p + 2] << 8;
    raw += z.substr(p + 5, n);
    p += 5 + n;
    if (last & 1) break;
  }
  // Each row starts with a filter byte, which is skipped and not undone, so this reads only
  // unfiltered rows. With w = 256, pixel (10, 1) is at 769 + 1 + 30 = 800.
  const size_t at = (size_t)y * (1 + w * 3) + 1 + (size_t)x * 3;
  return (uint32_t)(uint8_t)raw[at] << 16 | (uint32_t)(uint8_t)raw[at + 1] << 8 | (uint8_t)raw[at + 2];
}

TEST_F(SdlOutputTest, PresentedPictureIsReadBackForTheCapture) {
  int32_t w = 0, h = 0;
  ASSERT_TRUE(g_output_ops.drawable_size(&w, &h));
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 224);

  CaptureOptions o = {};
  const std::string dir = path("frames");
  o.png_dir = dir.c_str();
  o.width = 256;
  o.height = 224;
  // With -1 there is no first or last field; every = 2 then takes fields 1, 3 and 5 and passes
  // over 2.
  o.from = o.to = o.exit_frame = -1;
  o.every = 2;
  ASSERT_TRUE(capture_start(&o));

  struct Case {
    int32_t aspect;
    bool ignore;
    uint32_t field;
    OutputRect rect;
  };
  const Case cases[] = {
      {1, false, 1, {0, 0, 256, 224}},
      {0, false, 3, {0, 16, 256, 192}},  // 4:3 letterboxes the native-size window
      {0, true, 5, {0, 0, 256, 224}},
  };
  for (const Case& c : cases) {
    // Changed between pictures without apply_settings, so present has to read both settings each
    // time.
    g_host_settings.display_aspect = c.aspect;
    g_host_settings.ignore_aspect_ratio = c.ignore;
    present_halves(0xFF2040C0, 0xFFE0A010, c.field);
    const OutputRect vp = sdl_output_viewport();
    EXPECT_EQ(vp.y, c.rect.y);
    EXPECT_EQ(vp.h, c.rect.h);
    char name[64];
    snprintf(name, sizeof name, "/frame_%06u.png", c.field);
    const std::string png = read(dir + name);
    ASSERT_FALSE(png.empty()) << name;
    // Columns 10 and 250 lie on either side of the split at 128. For the letterboxed case the rows
    // are 17 and 207 inside the picture, and 15 and 208 in the black bars.
    EXPECT_EQ(png_pixel(png, 10, c.rect.y + 1), 0x2040C0u) << name;
    EXPECT_EQ(png_pixel(png, 250, c.rect.y + c.rect.h - 1), 0xE0A010u) << name;
    if (c.rect.y > 0) {
      EXPECT_EQ(png_pixel(png, 10, c.rect.y - 1), 0u) << name;
      EXPECT_EQ(png_pixel(png, 10, c.rect.y + c.rect.h), 0u) << name;
    }
  }
  // An unwanted field is not written.
  present_halves(0xFF000000, 0xFF000000, 2);
  EXPECT_FALSE(exists(dir + "/frame_000002.png"));
  EXPECT_EQ(capture_frames_written(), 3u);
  EXPECT_FALSE(capture_failed());
}

TEST_F(SdlOutputTest, TextureFollowsThePictureSize) {
  g_picture_geometry.hmul = 2;
  uint32_t* px = nullptr;
  int32_t pitch = 0;
  g_output_ops.acquire_buffer(512, 224, &px, &pitch);
  ASSERT_NE(px, nullptr);
  EXPECT_GE(pitch, 512 * 4);
  px[511] = 0xFFFFFFFF;  // the whole doubled row is writable
  g_output_ops.present();
  const OutputRect vp = sdl_output_viewport();
  // The viewport is in window pixels, so the doubled texture still covers 256 columns.
  EXPECT_EQ(vp.w, 256);
  g_picture_geometry.hmul = 1;
  g_output_ops.acquire_buffer(256, 224, &px, &pitch);
  ASSERT_NE(px, nullptr);
  g_output_ops.present();
  g_output_ops.apply_settings();
}

std::vector<uint32_t> g_field(256 * 224);
const uint32_t* field_picture(int32_t* pitch) {
  *pitch = 256 * 4;
  return g_field.data();
}

TEST_F(SdlOutputTest, PresentedFieldsReachThePngFiles) {
  // Mode 1 fills the 256 x 224 window exactly, so even the corner pixels checked below belong to
  // the picture.
  g_host_settings.display_aspect = 1;
  CaptureOptions o = {};
  const std::string dir = path("frames");
  o.png_dir = dir.c_str();
  o.width = 256;
  o.height = 224;
  o.from = o.to = o.exit_frame = -1;
  ASSERT_TRUE(capture_start(&o));
  PresentSource source = {};
  source.picture = field_picture;
  present_source_set(&source);
  // Fields 1 and 2 have the same colour on purpose: an unchanged picture must still get a file of
  // its own.
  const uint32_t colours[3] = {0x00336699, 0x00336699, 0x00FF8000};
  for (uint32_t field = 1; field <= 3; field++) {
    std::fill(g_field.begin(), g_field.end(), colours[field - 1]);
    g_host_field_counter = field;
    present_picture();
  }
  // Detached while the local source it points to still exists.
  present_source_set(nullptr);
  present_shutdown();
  for (uint32_t field = 1; field <= 3; field++) {
    char name[64];
    snprintf(name, sizeof name, "/frame_%06u.png", field);
    const std::string png = read(dir + name);
    ASSERT_FALSE(png.empty()) << name;
    for (uint32_t xy : {0u, 100u, 223u}) EXPECT_EQ(png_pixel(png, xy, xy), colours[field - 1]) << name << " " << xy;
  }
}

}  // namespace
