// The launcher window and the run loop on the X display (Xvfb
// with Mesa), checked by what SDL reports and by read-back pixels.
#include <SDL3/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/shell/config_schema.h"
#include "launcher/shell/entry.h"
#include "launcher/shell/entry_state.h"
#include "launcher/shell/theme.h"
#include "launcher/shell/window.h"
#include "launcher/ui/entry_points.h"
#include "tests/host/host_test_util.h"

namespace fs = std::filesystem;

namespace {

// Starting SDL's X11 video again at once after SDL_Quit fails now and then
// on Xvfb ("x11 not available"); a short pause before each start avoids it.
void settle_x11() { SDL_Delay(50); }

int standalone(const char* title, LauncherSettings* settings, LauncherHostConfig* host, const char* base,
               const char* image, char* out, size_t size) {
  settle_x11();
  return run_launcher_standalone(title, settings, host, base, image, out, size);
}

// Each test in a fresh working folder: the bindings' files land there.
class LauncherWindowGl : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    settle_x11();
    setenv("SDL_VIDEO_DRIVER", "x11", 1);
    setenv("KVT_FORCE_USABLE_BOUNDS", "1280x1024", 1);
    unsetenv("KVT_SCRIPT");
    unsetenv("KVT_TEST_HIDDEN");
    // The loop runs until a close; one frame unless a test asks for more.
    setenv("KVT_SMOKE_FRAMES", "1", 1);
    unsetenv("KVT_FORCE_SCALE");
    launcher_set_ingame_mode(false);
    launcher_set_hidden(false);
    theme_overrides_reset_for_test();
  }
  void TearDown() override {
    launcher_set_frame_hook(nullptr, nullptr);
    launcher_set_ingame_mode(false);
    theme_overrides_reset_for_test();
    HostTempDir::TearDown();
  }
};

TEST_F(LauncherWindowGl, AVisibleWindowGetsACoreContextAndItsLogicalSize) {
  LauncherWindow w{};
  ASSERT_TRUE(launcher_window_open(&w, nullptr, 1100, 880)) << SDL_GetError();
  EXPECT_STREQ(SDL_GetWindowTitle(w.window), "Launcher");
  EXPECT_EQ(SDL_GL_GetCurrentContext(), w.context);
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
  EXPECT_EQ(w.logical_width, 1100);
  EXPECT_EQ(w.logical_height, 880);
  EXPECT_FALSE(SDL_GetWindowFlags(w.window) & SDL_WINDOW_HIDDEN);
  // A working swap, and a drawable that reads back what was cleared.
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  uint8_t px[4] = {};
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[1], 255);
  EXPECT_EQ(px[0], 0);
  launcher_window_swap(&w);
  EXPECT_TRUE(SDL_GL_SwapWindow(w.window)) << SDL_GetError();
  launcher_window_close(&w);
  EXPECT_EQ(w.window, nullptr);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "its own window quits SDL";
}

TEST_F(LauncherWindowGl, AScriptedTestWindowIsHiddenAndNeverFitted) {
  setenv("KVT_SCRIPT", "script.txt", 1);
  setenv("KVT_TEST_HIDDEN", "", 1);
  setenv("KVT_FORCE_USABLE_BOUNDS", "1024x700", 1);
  LauncherWindow w{};
  ASSERT_TRUE(launcher_window_open(&w, "t", 1100, 880));
  EXPECT_TRUE(SDL_GetWindowFlags(w.window) & SDL_WINDOW_HIDDEN);
  EXPECT_FALSE(SDL_GetWindowFlags(w.window) & SDL_WINDOW_MAXIMIZED);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w.window, &ww, &wh);
  EXPECT_EQ(ww, 820);  // the first fit only
  EXPECT_EQ(wh, 636);
  launcher_window_close(&w);
}

TEST_F(LauncherWindowGl, AttachingHandsTheHostsContextBack) {
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO));
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* host = SDL_CreateWindow("host", 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(host) << SDL_GetError();
  SDL_GLContext host_ctx = SDL_GL_CreateContext(host);
  ASSERT_TRUE(host_ctx);
  SDL_GL_MakeCurrent(host, host_ctx);
  LauncherWindow w{};
  ASSERT_TRUE(launcher_window_attach(&w, host));
  EXPECT_TRUE(w.attached);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), w.context);
  EXPECT_NE(w.context, host_ctx);
  EXPECT_EQ(w.logical_width, 640);
  launcher_window_close(&w);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), host_ctx);
  EXPECT_EQ(SDL_GL_GetCurrentWindow(), host);
  EXPECT_TRUE(SDL_WasInit(SDL_INIT_VIDEO)) << "the host's SDL stays";

  SDL_Window* plain = SDL_CreateWindow("plain", 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(plain);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(launcher_window_attach(&w, plain));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(SDL_GL_GetCurrentContext(), host_ctx);
  SDL_DestroyWindow(plain);
  SDL_GL_DestroyContext(host_ctx);
  SDL_DestroyWindow(host);
  SDL_Quit();
}

TEST_F(LauncherWindowGl, InGameModeLeavesSdlInitialised) {
  ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS));  // the running game's SDL
  launcher_set_ingame_mode(true);
  LauncherWindow w{};
  ASSERT_TRUE(launcher_window_open(&w, "in-game", 1100, 880));
  launcher_window_close(&w);
  EXPECT_TRUE(SDL_WasInit(SDL_INIT_EVENTS));
  EXPECT_FALSE(SDL_WasInit(SDL_INIT_GAMEPAD));
  SDL_Quit();
}

TEST_F(LauncherWindowGl, AnIconIsSetFromAPng) {
  const std::string png = dir_ + "/icon.png";
  std::vector<uint8_t> rgba(16 * 16 * 4, 0xC0);
  ASSERT_TRUE(stbi_write_png(png.c_str(), 16, 16, 4, rgba.data(), 16 * 4));
  LauncherWindow w{};
  ASSERT_TRUE(launcher_window_open(&w, "icon", 400, 300));
  SDL_ClearError();
  launcher_window_set_icon(&w, png.c_str());
  EXPECT_STREQ(SDL_GetError(), "");
  launcher_window_set_icon(&w, (dir_ + "/missing.png").c_str());  // leaves the icon alone
  launcher_window_set_icon(&w, nullptr);
  launcher_window_close(&w);
}

// ---- The entry over the run loop. ----

struct ReadBack {
  int frames = 0;
  int push_quit_at = 0;
  bool set_match = false;  // as the netplay front end does when a lobby's match starts
  uint8_t first[3] = {};
  int width = 0, height = 0;
};

void read_back(void* user, LauncherModel* model, LauncherWindow* w, int stage) {
  ReadBack* r = static_cast<ReadBack*>(user);
  if (stage != 1) return;
  if (r->set_match) model->settings.netplay_match.active = 1;
  ++r->frames;
  std::vector<uint8_t> px((size_t)w->pixel_width * w->pixel_height * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w->pixel_width, w->pixel_height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  r->width = w->pixel_width;
  r->height = w->pixel_height;
  std::memcpy(r->first, px.data(), 3);
  if (r->push_quit_at && r->frames == r->push_quit_at) {
    SDL_Event e{};
    e.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&e);
  }
}

void expect_near(const uint8_t* px, int r, int g, int b) {
  EXPECT_NEAR(px[0], r, 1);
  EXPECT_NEAR(px[1], g, 1);
  EXPECT_NEAR(px[2], b, 1);
}

TEST_F(LauncherWindowGl, TheFramesCornerIsTheThemesBackground) {
  ReadBack r;
  launcher_set_frame_hook(read_back, &r);
  LauncherSettings settings{};
  char out[64] = "";
  EXPECT_EQ(standalone("Launcher", &settings, nullptr, dir_.c_str(), nullptr, out, sizeof out), 1);
  EXPECT_EQ(r.frames, 1);
  EXPECT_EQ(r.width, 1100);
  expect_near(r.first, 0x0A, 0x0D, 0x16);

  // A game's theme_game.ini in the base path's assets folder.
  theme_overrides_reset_for_test();
  fs::create_directory(dir_ + "/assets");
  write(path("assets/theme_game.ini"), "[colors]\nbackground = #102030\n");
  r = ReadBack{};
  const std::string base = dir_ + "/";  // the assets folder of a new base (the last one is cached)
  EXPECT_EQ(standalone("Launcher", &settings, nullptr, base.c_str(), nullptr, out, sizeof out), 1);
  expect_near(r.first, 16, 32, 48);
}

TEST_F(LauncherWindowGl, AQuitEventClosesTheLauncher) {
  setenv("KVT_SMOKE_FRAMES", "100000", 1);
  ReadBack r;
  r.push_quit_at = 3;
  r.set_match = true;
  launcher_set_frame_hook(read_back, &r);
  LauncherSettings settings{};
  settings.netplay_match.active = 1;
  char out[64] = "x";
  EXPECT_EQ(standalone("Launcher", &settings, nullptr, nullptr, nullptr, out, sizeof out), 1);
  EXPECT_LE(r.frames, 4);
  EXPECT_EQ(settings.netplay_match.active, 0u) << "a quit clears the match record";
  EXPECT_STREQ(out, "x");
}

TEST_F(LauncherWindowGl, SmokeFramesCountFrames) {
  setenv("KVT_SMOKE_FRAMES", "3", 1);
  ReadBack r;
  launcher_set_frame_hook(read_back, &r);
  LauncherSettings settings{};
  EXPECT_EQ(standalone(nullptr, &settings, nullptr, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(r.frames, 3);
}

// Over config.ini: nothing edited writes nothing, and launcher-window.ini
// beside it remembers the logical size. In-game, a close resumes (launch)
// and keeps the match record and the image.
TEST_F(LauncherWindowGl, ConfigStaysAndTheWindowSizeIsRemembered) {
  const std::string config = dir_ + "/t.ini";
  const std::string text = "[General]\nSkipLauncher = 0\n[Sound]\nVolume = 70\n[Graphics]\nWindowScale = 2\n";
  write(config, text);
  LauncherHostConfig host{};
  host.platform_name = "SUPER NINTENDO";
  host.config_path = config.c_str();
  LauncherSettings settings{};
  setenv("KVT_BOOT_TIMING", "1", 1);
  launcher_boot_timing_reset_for_test();
  testing::internal::CaptureStderr();
  EXPECT_EQ(standalone("Launcher", &settings, &host, dir_.c_str(), nullptr, nullptr, 0), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("KVT_BOOT_TIMING");
  launcher_boot_timing_reset_for_test();
  EXPECT_EQ(settings.volume, 70);
  EXPECT_EQ(read(config), text);
  EXPECT_EQ(read(dir_ + "/launcher-window.ini"),
            "# Launcher dimensions in logical UI units.\nlogical_width=1100\nlogical_height=880\n");
  size_t at = 0;
  for (const char* mark : {"qvx:run_window:enter", "qvx:platform_open:begin", "qvx:platform_open:window+gl_ready",
                           "qvx:model+binds_ready", "qvx:platform_closed"}) {
    const std::string line = std::string("  ") + mark + "\n";
    const size_t found = err.find(line, at);
    ASSERT_NE(found, std::string::npos) << mark << "\n" << err;
    EXPECT_EQ(err.find(line, found + 1), std::string::npos) << mark << " once";
    at = found;
  }

  host.ingame_mode = 1;
  ReadBack r;
  r.set_match = true;
  launcher_set_frame_hook(read_back, &r);
  char out[256] = "";
  EXPECT_EQ(standalone("Launcher", &settings, &host, dir_.c_str(), "/games/v.sfc", out, sizeof out),
            0);
  EXPECT_EQ(settings.netplay_match.active, 1u) << "a launch keeps the match record";
  EXPECT_STREQ(out, "/games/v.sfc");
  EXPECT_EQ(read(config), text);
}

TEST_F(LauncherWindowGl, AnEmptyNetplayVariableOpensTheLauncher) {
  setenv("RECOMP_NETPLAY_LAUNCH", "", 1);
  ReadBack r;
  launcher_set_frame_hook(read_back, &r);
  LauncherSettings settings{};
  EXPECT_EQ(standalone("Launcher", &settings, nullptr, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(r.frames, 1);
  unsetenv("RECOMP_NETPLAY_LAUNCH");
}

}  // namespace
