// Around the SDL renderer path: the hit test, the window-scale arithmetic,
// the renderer list and choice, and a picture presented through the
// renderer SDL picks by default (OpenGL on X when a display exists), read
// back by the capture.
#include "host/video/output_sdl_renderer.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/config/host_config.h"
#include "host/video/output_method.h"
#include "host/video/present.h"
#include "host/video/present_state.h"
#include "tests/host/host_test_util.h"

namespace {

TEST(WindowHitTest, BordersCornersCtrlAndFullscreen) {
  struct Case {
    int32_t x, y;
    bool full, ctrl;
    int want;
  };
  const int32_t w = 640, h = 480;
  const Case cases[] = {
      {5, 5, false, false, SDL_HITTEST_RESIZE_TOPLEFT},
      {300, 5, false, false, SDL_HITTEST_RESIZE_TOP},
      {630, 5, false, false, SDL_HITTEST_RESIZE_TOPRIGHT},
      {5, 200, false, false, SDL_HITTEST_RESIZE_LEFT},
      {300, 200, false, false, SDL_HITTEST_NORMAL},
      {620, 200, false, false, SDL_HITTEST_RESIZE_RIGHT},  // w - 20 is already the border
      {19, 470, false, false, SDL_HITTEST_RESIZE_BOTTOMLEFT},
      {20, 470, false, false, SDL_HITTEST_RESIZE_BOTTOM},
      {639, 479, false, false, SDL_HITTEST_RESIZE_BOTTOMRIGHT},
      {5, 5, false, true, SDL_HITTEST_DRAGGABLE},
      {300, 200, false, true, SDL_HITTEST_DRAGGABLE},
      {5, 5, true, true, SDL_HITTEST_NORMAL},
  };
  for (const Case& c : cases)
    EXPECT_EQ(window_hit_test_at(c.x, c.y, w, h, c.full, c.ctrl), c.want) << c.x << "," << c.y;
}

TEST(WindowScale, LimitsAndPlacement) {
  WindowScaleInput base = {};
  base.unit_w = 320;
  base.unit_h = 240;
  base.usable_known = true;
  base.usable_w = 1920;
  base.usable_h = 1050;
  base.border_top = 31;
  base.border_left = base.border_right = base.border_bottom = 1;
  base.mouse_x = 960;
  base.mouse_y = 500;
  struct Case {
    int32_t current, delta;
    bool known;
    int32_t want_scale, want_x, want_y;
    bool centred;
  };
  // Largest: min((1920 - 2) / 320, (1050 - 32) / 240) = min(5, 4) = 4.
  const Case cases[] = {
      {2, 1, true, 3, 960 - 480, 500 - 360, false},
      {4, 1, true, 4, 960 - 640, 31, false},  // clamped to the usable top
      {1, -1, true, 1, 800, 380, false},      // never below 1
      {2, 0, true, 2, 640, 260, false},
      {9, 5, false, 10, 0, 0, true},          // unknown bounds: 10 and centred
  };
  for (const Case& c : cases) {
    WindowScaleInput in = base;
    in.current = c.current;
    in.delta = c.delta;
    in.usable_known = c.known;
    const WindowScaleResult r = window_scale_compute(&in);
    EXPECT_EQ(r.scale, c.want_scale) << c.current << "+" << c.delta;
    EXPECT_EQ(r.w, 320 * c.want_scale);
    EXPECT_EQ(r.h, 240 * c.want_scale);
    EXPECT_EQ(r.centred, c.centred);
    if (!c.centred) {
      EXPECT_EQ(r.x, c.want_x) << c.current << "+" << c.delta;
      EXPECT_EQ(r.y, c.want_y) << c.current << "+" << c.delta;
    }
  }
  // A 640x480 display holds the scale-2 window (640x480) only without a
  // frame: with one, as with one a window manager has not told yet, scale 1
  // is the largest, as at the opening.
  for (const int32_t top : {27, 0}) {  // a title bar and 1-pixel sides, or a frame not told yet
    WindowScaleInput small = base;
    small.usable_w = 640;
    small.usable_h = 480;
    small.border_top = top;
    small.border_left = small.border_right = small.border_bottom = top ? 1 : 0;
    small.current = 1;
    small.delta = 1;
    const WindowScaleResult grown = window_scale_compute(&small);
    EXPECT_EQ(grown.scale, 1) << top;
    EXPECT_EQ(grown.largest, 1) << top;
    EXPECT_EQ(grown.scale, window_scale_fit(10, 320, 240, 640 - 2, 480 - 32));
  }

  // No window manager: nothing frames the window, so a window exactly the
  // size of the area fits (1280x960 in 1280x1024, 2880x2160 in 3840x2160).
  const struct {
    int32_t w, h, want;
  } frameless[] = {{640, 480, 2}, {1280, 1024, 4}, {3840, 2160, 9}, {1279, 1024, 3}};
  for (const auto& c : frameless) {
    WindowScaleInput bare = base;
    bare.frameless = true;
    bare.usable_x = bare.usable_y = 0;
    bare.usable_w = c.w;
    bare.usable_h = c.h;
    bare.border_top = bare.border_left = bare.border_right = bare.border_bottom = 0;
    bare.current = 1;
    bare.delta = 20;
    const WindowScaleResult r = window_scale_compute(&bare);
    EXPECT_EQ(r.largest, c.want) << c.w << "x" << c.h;
    EXPECT_EQ(r.scale, c.want) << c.w << "x" << c.h;
    EXPECT_LE(r.x + r.w, c.w);
    EXPECT_LE(r.y + r.h, c.h);
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
  }

  // The mouse at the right edge: the window stays inside with its borders.
  WindowScaleInput in = base;
  in.current = 2;
  in.mouse_x = 1900;
  const WindowScaleResult r = window_scale_compute(&in);
  EXPECT_EQ(r.x, 1920 - 2 - 640);
}

TEST(RendererList, FixedEntriesRequestedIndexAndSelection) {
  config_defaults(&g_host_settings);
  int count = 0;
  const RendererEntry* list = renderer_list(&count);
  ASSERT_GE(count, 2);
  EXPECT_STREQ(list[0].id, "auto");
  EXPECT_STREQ(list[0].label, "Auto");
  EXPECT_STREQ(list[1].id, "opengl");
  bool software = false;
  for (int i = 2; i < count; i++) {
    EXPECT_STRNE(list[i].id, "opengl");
    EXPECT_STRNE(list[i].id, "opengles2");
    if (!strcmp(list[i].id, "software")) {
      software = true;
      EXPECT_STREQ(list[i].label, "Software");
    }
  }
  EXPECT_TRUE(software);
  EXPECT_STREQ(renderer_labels()[1], "OpenGL");
  EXPECT_EQ(renderer_labels()[count], nullptr);

  struct Case {
    const char* renderer;
    int method;
    const char* want_id;
    bool message;
  };
  const Case cases[] = {{"", 0, "auto", false},   {"", 1, "software", false}, {"", 2, "opengl", false},
                        {"metal", 0, "auto", true}, {"auto", 2, "auto", false}};
  for (const Case& c : cases) {
    snprintf(g_host_settings.renderer, sizeof g_host_settings.renderer, "%s", c.renderer);
    g_host_settings.output_method = c.method;
    testing::internal::CaptureStderr();
    const int index = renderer_requested_index();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(list[index].id, c.want_id) << c.renderer;
    EXPECT_EQ(err.find("[video] Renderer 'metal' is not available in this build; using Auto") != std::string::npos,
              c.message)
        << err;
  }

  // Selection: "auto" asks for OpenGL while Mode 7 is on.
  g_host_settings.mode7_enabled = true;
  renderer_select(0);
  EXPECT_EQ(g_host_settings.output_method, 2);
  g_host_settings.mode7_enabled = false;
  renderer_select(0);
  EXPECT_EQ(g_host_settings.output_method, 0);
  for (int i = 0; i < count; i++)
    if (!strcmp(list[i].id, "software")) renderer_select(i);
  EXPECT_EQ(g_host_settings.output_method, 1);
  EXPECT_STREQ(g_host_settings.renderer, "software");
  renderer_select(99);  // outside the list counts as 0
  EXPECT_STREQ(g_host_settings.renderer, "auto");
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

// The output method start-up picks is the run's: over a file a first start
// wrote (no OutputMethod line; Mode 7 on, so "auto" means OpenGL), two
// fullscreen toggles, as Alt+Return twice, leave every line as it was; a
// renderer the user picks is written.
class StartupRenderer : public HostTempDir {};

TEST_F(StartupRenderer, TheRunsChoiceWritesNoLine) {
  const std::string file = path("config.ini");
  const std::string text = default_config_text_get();
  write(file, text);
  testing::internal::CaptureStderr();
  config_load(file.c_str());
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(g_host_settings.mode7_enabled);
  renderer_start(renderer_requested_index());
  EXPECT_EQ(g_host_settings.output_method, 2);
  fullscreen_set(true);
  fullscreen_set(false);
  host_config_save(file.c_str());
  EXPECT_EQ(read(file), text);

  int count = 0;
  const RendererEntry* list = renderer_list(&count);
  for (int i = 0; i < count; i++)
    if (!strcmp(list[i].id, "software")) renderer_select(i);
  host_config_save(file.c_str());
  const std::string saved = read(file);
  EXPECT_NE(saved.find("OutputMethod = SDL-Software\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Renderer = software\n"), std::string::npos) << saved;
  config_session_output_clear();
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

uint32_t be32(const std::string& s, size_t at) {
  return (uint32_t)(uint8_t)s[at] << 24 | (uint32_t)(uint8_t)s[at + 1] << 16 | (uint32_t)(uint8_t)s[at + 2] << 8 |
         (uint32_t)(uint8_t)s[at + 3];
}

// Pixel (x, y) of one of the capture's PNG files (stored deflate blocks).
uint32_t png_pixel(const std::string& png, uint32_t x, uint32_t y) {
  const uint32_t w = be32(png, 16);
  std::string z;
  for (size_t at = 8; at + 8 <= png.size();) {
    const uint32_t len = be32(png, at);
    if (png.compare(at + 4, 4, "IDAT") == 0) z += png.substr(at + 8, len);
    at += 12 + len;
  }
  std::string raw;
  for (size_t p = 2;;) {
    const uint8_t last = (uint8_t)z[p];
    const uint32_t n = (uint8_t)z[p + 1] | (uint32_t)(uint8_t)z[p + 2] << 8;
    raw += z.substr(p + 5, n);
    p += 5 + n;
    if (last & 1) break;
  }
  const size_t at = (size_t)y * (1 + w * 3) + 1 + (size_t)x * 3;
  return (uint32_t)(uint8_t)raw[at] << 16 | (uint32_t)(uint8_t)raw[at + 1] << 8 | (uint8_t)raw[at + 2];
}

std::vector<uint32_t> g_field(256 * 224);
const uint32_t* field_picture(int32_t* pitch) {
  *pitch = 256 * 4;
  return g_field.data();
}

class DefaultRenderer : public HostTempDir {};

TEST_F(DefaultRenderer, PresentsAKnownPictureThatReadsBack) {
  const char* display = getenv("DISPLAY");
  // SDL keeps its own copy of the environment once used: a hint reaches it.
  SDL_SetHint(SDL_HINT_VIDEO_DRIVER, display && *display ? "x11" : "dummy");
  if (!SDL_Init(SDL_INIT_VIDEO)) {
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
  }
  config_defaults(&g_host_settings);
  g_host_settings.output_method = 0;
  g_host_settings.vsync = 0;
  g_host_settings.display_aspect = 1;
  SDL_Window* window = SDL_CreateWindow("renderer test", 512, 448, 0);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  sdl_output_install(&g_output_ops);
  g_picture_geometry = {256, 224, 1, 1};
  ASSERT_TRUE(g_output_ops.init(window));
  const char* name = SDL_GetRendererName(sdl_output_renderer());
  RecordProperty("renderer", name ? name : "?");
  int32_t w = 0, h = 0;
  ASSERT_TRUE(g_output_ops.drawable_size(&w, &h));
  ASSERT_EQ(w, 512);
  ASSERT_EQ(h, 448);

  CaptureOptions o = {};
  const std::string dir = path("frames");
  o.png_dir = dir.c_str();
  o.width = 512;
  o.height = 448;
  o.from = o.to = o.exit_frame = -1;
  ASSERT_TRUE(capture_start(&o));
  // Four quadrants and a one-pixel marker at (10, 20).
  for (int y = 0; y < 224; y++)
    for (int x = 0; x < 256; x++)
      g_field[(size_t)y * 256 + x] = y < 112 ? (x < 128 ? 0x00FF0000 : 0x0000FF00) : (x < 128 ? 0x000000FF : 0x00FFFFFF);
  g_field[20 * 256 + 10] = 0x00123456;
  PresentSource source = {};
  source.picture = field_picture;
  present_source_set(&source);
  g_host_field_counter = 1;
  present_picture();
  present_source_set(nullptr);
  present_shutdown();
  capture_finish();
  g_output_ops.destroy();
  SDL_DestroyWindow(window);
  SDL_Quit();

  const std::string png = read(dir + "/frame_000001.png");
  ASSERT_FALSE(png.empty());
  struct Probe {
    uint32_t x, y, want;
  };
  const Probe probes[] = {{0, 0, 0xFF0000},     {255, 223, 0xFF0000}, {256, 0, 0x00FF00},  {511, 223, 0x00FF00},
                          {0, 224, 0x0000FF},   {255, 447, 0x0000FF}, {256, 224, 0xFFFFFF}, {511, 447, 0xFFFFFF},
                          {20, 40, 0x123456},   {21, 41, 0x123456},   {22, 42, 0xFF0000}};
  for (const Probe& p : probes) EXPECT_EQ(png_pixel(png, p.x, p.y), p.want) << p.x << "," << p.y << " on " << name;
}

}  // namespace
