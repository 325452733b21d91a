// The launcher window and the run loop on the X display (Xvfb
// with Mesa), checked by what SDL reports and by read-back pixels.
#include <SDL3/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gpu/image/image_decode.h"
#include "imgui.h"
#include "launcher/pages/play/mod_commit_job.h"
#include "launcher/shell/config_schema.h"
#include "launcher/shell/entry.h"
#include "launcher/shell/entry_state.h"
#include "launcher/shell/pictures.h"
#include "launcher/shell/text_capture.h"
#include "launcher/shell/theme.h"
#include "launcher/shell/window.h"
#include "launcher/text/splash.h"
#include "launcher/ui/entry_points.h"
#include "launcher/frame/main_frame.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/driver/small_frame_panel.h"

namespace fs = std::filesystem;

namespace {

// Starting SDL's X11 video again at once after SDL_Quit fails now and then
// on Xvfb ("x11 not available"); a short pause before each start avoids it.
void settle_x11() { SDL_Delay(50); }

// Runs the whole launcher once, with the pause in front, so one test can run it several times in a
// row. The tests expect 1 when the launcher was quit and 0 when it asks for a launch.
int standalone(const char* title, LauncherSettings* settings, LauncherHostConfig* host, const char* base,
               const char* image, char* out, size_t size) {
  settle_x11();
  return run_launcher_standalone(title, settings, host, base, image, out, size);
}

// Each test in a fresh working folder: the bindings' files land there.
class LauncherWindowGl : public HostTempDir {
 protected:
  // The environment and the launcher's mode flags belong to the process and outlive a test, so
  // each one is put back to a known value here. The pause is for tests that open a window directly
  // and not through standalone().
  void SetUp() override {
    HostTempDir::SetUp();
    settle_x11();
    setenv("SDL_VIDEO_DRIVER", "x11", 1);
    // A fixed area makes sizes independent of the real screen: 1280x1024 less the margin leaves
    // 1216x960, so a 1100x880 request stays as it is.
    setenv("KVT_FORCE_USABLE_BOUNDS", "1280x1024", 1);
    unsetenv("KVT_SCRIPT");
    unsetenv("KVT_TEST_HIDDEN");
    // The loop runs until a close; one frame unless a test asks for more.
    setenv("KVT_SMOKE_FRAMES", "1", 1);
    unsetenv("KVT_FORCE_SCALE");
    launcher_set_ingame_mode(false);
    launcher_set_hidden(false);
    theme_overrides_reset_for_test();
    // The small test frame: its themed window and "Quit" are what these
    // tests read back.
    launcher_set_test_panel(draw_small_test_frame);
  }
  // The frame hook holds a pointer to an object on the test's stack, so it has to be gone before
  // another test runs the loop.
  void TearDown() override {
    launcher_set_frame_hook(nullptr, nullptr);
    launcher_set_test_panel(nullptr);
    launcher_set_ingame_mode(false);
    theme_overrides_reset_for_test();
    HostTempDir::TearDown();
  }
};

TEST_F(LauncherWindowGl, AVisibleWindowGetsACoreContextAndItsLogicalSize) {
  LauncherWindow w{};
  ASSERT_TRUE(launcher_window_open(&w, nullptr, 1100, 880)) << SDL_GetError();
  // A null title falls back to this one.
  EXPECT_STREQ(SDL_GetWindowTitle(w.window), "Launcher");
  EXPECT_EQ(SDL_GL_GetCurrentContext(), w.context);
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  // Version 3.3 becomes 33, so one comparison covers both numbers.
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
  EXPECT_EQ(w.logical_width, 1100);
  EXPECT_EQ(w.logical_height, 880);
  EXPECT_FALSE(SDL_GetWindowFlags(w.window) & SDL_WINDOW_HIDDEN);
  // A working swap, and a drawable that reads back what was cleared.
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  uint8_t px[4] = {};
  // The pixel is read before the swap, because the back buffer's content is undefined after it.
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
  // The same numbers as in the plain fit test: 1024x700 gives 820x636. The later fit for visible
  // windows also takes off the borders, so with a title bar it would cut the height of 636 and
  // maximise.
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
  // The test plays the host here: it starts SDL itself, and so it must also quit it at the end.
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO));
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* host = SDL_CreateWindow("host", 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(host) << SDL_GetError();
  SDL_GLContext host_ctx = SDL_GL_CreateContext(host);
  ASSERT_TRUE(host_ctx);
  // The host's context has to be current before the attach, since that is the one the close must
  // bring back.
  SDL_GL_MakeCurrent(host, host_ctx);
  LauncherWindow w{};
  ASSERT_TRUE(launcher_window_attach(&w, host));
  EXPECT_TRUE(w.attached);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), w.context);
  // The launcher draws with a context of its own on the host's window, which keeps its GL state
  // apart from the host's.
  EXPECT_NE(w.context, host_ctx);
  EXPECT_EQ(w.logical_width, 640);
  launcher_window_close(&w);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), host_ctx);
  EXPECT_EQ(SDL_GL_GetCurrentWindow(), host);
  EXPECT_TRUE(SDL_WasInit(SDL_INIT_VIDEO)) << "the host's SDL stays";

  // A window made without the OpenGL flag cannot be attached to. The refusal has to be silent and
  // must leave the host's context current.
  SDL_Window* plain = SDL_CreateWindow("plain", 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(plain);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(launcher_window_attach(&w, plain));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(SDL_GL_GetCurrentContext(), host_ctx);
  SDL_DestroyWindow(plain);
  // The context goes before its window, and both go before SDL_Quit.
  SDL_GL_DestroyContext(host_ctx);
  SDL_DestroyWindow(host);
  SDL_Quit();
}

TEST_F(LauncherWindowGl, InGameModeLeavesSdlInitialised) {
  // Only the event subsystem is started, so the check after the close can tell a plain subsystem
  // release from a full SDL_Quit, which would stop events too.
  ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS));  // the running game's SDL
  launcher_set_ingame_mode(true);
  LauncherWindow w{};
  ASSERT_TRUE(launcher_window_open(&w, "in-game", 1100, 880));
  launcher_window_close(&w);
  EXPECT_TRUE(SDL_WasInit(SDL_INIT_EVENTS));
  // The gamepad subsystem was not running before the window opened, so it must not be left running
  // after the close.
  EXPECT_FALSE(SDL_WasInit(SDL_INIT_GAMEPAD));
  SDL_Quit();
}

TEST_F(LauncherWindowGl, AnIconIsSetFromAPng) {
  const std::string png = dir_ + "/icon.png";
  std::vector<uint8_t> rgba(16 * 16 * 4, 0xC0);
  ASSERT_TRUE(stbi_write_png(png.c_str(), 16, 16, 4, rgba.data(), 16 * 4));
  LauncherWindow w{};
  ASSERT_TRUE(launcher_window_open(&w, "icon", 400, 300));
  // SDL keeps its last error until another replaces it. Clearing it first means that the check
  // below speaks for the icon call alone.
  SDL_ClearError();
  launcher_window_set_icon(&w, png.c_str());
  EXPECT_STREQ(SDL_GetError(), "");
  launcher_window_set_icon(&w, (dir_ + "/missing.png").c_str());  // leaves the icon alone
  launcher_window_set_icon(&w, nullptr);
  launcher_window_close(&w);
}

// ---- The entry over the run loop. ----

struct ReadBack {
  // Counts the frames that reached stage 1, not every call of the hook.
  int frames = 0;
  // The frame that pushes a quit event, counted from 1; 0 pushes none.
  int push_quit_at = 0;
  bool set_match = false;  // as the netplay front end does when a lobby's match starts
  // Red, green and blue of the bottom left pixel, because glReadPixels starts at the bottom row.
  uint8_t first[3] = {};
  int width = 0, height = 0;
};

// A frame hook that copies the drawn frame out of the back buffer. The hook is called at several
// stages of a frame; only stage 1 is used, where the GUI has been drawn and the buffers are not
// yet swapped.
void read_back(void* user, LauncherModel* model, LauncherWindow* w, int stage) {
  ReadBack* r = static_cast<ReadBack*>(user);
  if (stage != 1) return;
  // Written to the model's own settings, so the tests can see whether the run carries the record
  // back to the caller's settings or clears it.
  if (r->set_match) model->settings.netplay_match.active = 1;
  ++r->frames;
  // The cast comes first so that the whole product is worked out in size_t and not in int.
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
  // One step of slack per channel allows for rounding between float colours and 8-bit pixels.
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
  // Hex 10, 20 and 30 are the 16, 32 and 48 expected below.
  write(path("assets/theme_game.ini"), "[colors]\nbackground = #102030\n");
  // The hook still points at this object, so it is cleared in place; a second object would not be
  // filled.
  r = ReadBack{};
  const std::string base = dir_ + "/";  // the assets folder of a new base (the last one is cached)
  EXPECT_EQ(standalone("Launcher", &settings, nullptr, base.c_str(), nullptr, out, sizeof out), 1);
  expect_near(r.first, 16, 32, 48);
}

// The controller picture from the assets root: a PNG (whatever its name) or
// a 32-bit TGA as it is, a 24-bit TGA with its background keyed out.
TEST_F(LauncherWindowGl, PicturesLoadDirectlyOrKeyed) {
  fs::create_directories(dir_ + "/assets/img");
  const std::string pad = dir_ + "/assets/img/pad.tga";
  struct Case {
    const char* kind;
    int channels;
    bool png;
    int alpha;  // of the loaded texture's pixels: the file's 200, or keyed out
  } cases[] = {{"png", 4, true, 200}, {"tga32", 4, false, 200}, {"tga24", 3, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Every byte is 200, so the four-channel files carry alpha 200. The 24-bit picture has one
    // colour throughout, which makes all of it background, and each pixel comes out with alpha 0.
    std::vector<uint8_t> px(12 * 7 * c.channels, 200);
    if (c.png)
      ASSERT_TRUE(stbi_write_png(pad.c_str(), 12, 7, c.channels, px.data(), 12 * c.channels));
    else
      ASSERT_TRUE(stbi_write_tga(pad.c_str(), 12, 7, c.channels, px.data()));
    UiTexture seen{};
    // Filled with 7, which no case expects as alpha, so a hook that never copied the texture shows
    // up as a failure.
    std::vector<uint8_t> texels(12 * 7 * 4, 7);
    struct Probe {
      UiTexture* seen;
      std::vector<uint8_t>* texels;
    } probe{&seen, &texels};
    // The hook is a plain function pointer, so the lambda cannot capture; the locals travel
    // through the user pointer instead.
    launcher_set_frame_hook(
        [](void* user, LauncherModel*, LauncherWindow*, int stage) {
          Probe* p = static_cast<Probe*>(user);
          if (stage != 1) return;
          *p->seen = *launcher_picture(kPicturePad);
          // glGetTexImage writes the whole texture. The buffer holds 12 * 7 * 4 = 336 bytes, so
          // any other size must return before the copy.
          if (!p->seen->texture || p->seen->width != 12 || p->seen->height != 7) return;
          glBindTexture(GL_TEXTURE_2D, p->seen->texture);
          glPixelStorei(GL_PACK_ALIGNMENT, 1);
          glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, p->texels->data());
        },
        &probe);
    LauncherSettings settings{};
    EXPECT_EQ(standalone("Launcher", &settings, nullptr, dir_.c_str(), nullptr, nullptr, 0), 1);
    EXPECT_NE(seen.texture, 0u);
    EXPECT_EQ(seen.width, 12);
    EXPECT_EQ(seen.height, 7);
    // Index 3 is the alpha of the first texel, and the last byte is the alpha of the last one.
    EXPECT_EQ(texels[3], c.alpha);
    EXPECT_EQ(texels[texels.size() - 1], c.alpha);
  }
  EXPECT_EQ(launcher_picture(kPicturePad)->texture, 0u) << "released at the end of the run";
}

TEST_F(LauncherWindowGl, AQuitEventClosesTheLauncher) {
  // High enough that the frame limit cannot be what ends the run; the quit event has to do it.
  setenv("KVT_SMOKE_FRAMES", "100000", 1);
  ReadBack r;
  r.push_quit_at = 3;
  r.set_match = true;
  launcher_set_frame_hook(read_back, &r);
  LauncherSettings settings{};
  // The record is active both in the caller's settings and, through the hook, in the model, so a
  // zero afterwards can only come from the quit.
  settings.netplay_match.active = 1;
  char out[64] = "x";
  EXPECT_EQ(standalone("Launcher", &settings, nullptr, nullptr, nullptr, out, sizeof out), 1);
  // The event is pushed during frame 3, after that frame's input was read, so at most one more
  // frame is drawn.
  EXPECT_LE(r.frames, 4);
  EXPECT_EQ(settings.netplay_match.active, 0u) << "a quit clears the match record";
  // A quit leaves the caller's image buffer untouched.
  EXPECT_STREQ(out, "x");
}

TEST_F(LauncherWindowGl, SmokeFramesCountFrames) {
  setenv("KVT_SMOKE_FRAMES", "3", 1);
  ReadBack r;
  launcher_set_frame_hook(read_back, &r);
  LauncherSettings settings{};
  // Title, host, paths and output buffer may all be null; the loop still runs its three frames.
  EXPECT_EQ(standalone(nullptr, &settings, nullptr, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(r.frames, 3);
}

// Over config.ini: nothing edited writes nothing, and launcher-window.ini
// beside it remembers the logical size. In-game, a close resumes (launch)
// and keeps the match record and the image.
TEST_F(LauncherWindowGl, ConfigStaysAndTheWindowSizeIsRemembered) {
  // none
  const std::string config = dir_ + "/t.ini";
  const std::string text = "[General]\nSkipLauncher = 0\n[Sound]\nVolume = 70\n[Graphics]\nWindowScale = 2\n";
  write(config, text);
  LauncherHostConfig host{};
  host.platform_name = "SUPER NINTENDO";
  host.config_path = config.c_str();
  LauncherSettings settings{};
  setenv("KVT_BOOT_TIMING", "1", 1);
  // Each mark is expected once per run, so the marks are reset before this run and again after it,
  // for whichever run comes next.
  launcher_boot_timing_reset_for_test();
  testing::internal::CaptureStderr();
  EXPECT_EQ(standalone("Launcher", &settings, &host, dir_.c_str(), nullptr, nullptr, 0), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("KVT_BOOT_TIMING");
  launcher_boot_timing_reset_for_test();
  EXPECT_EQ(settings.volume, 70);
  // Byte for byte the same text: loading the settings and closing must not rewrite or reformat the
  // file.
  EXPECT_EQ(read(config), text);
  EXPECT_EQ(read(dir_ + "/launcher-window.ini"),
            "# Launcher dimensions in logical UI units.\nlogical_width=1100\nlogical_height=880\n");
  size_t at = 0;
  for (const char* mark :
       {"qvx:run_window:enter", "qvx:platform_open:begin", "qvx:platform_open:window+gl_ready",
        "qvx:model+binds_ready", "qvx:backend_run:begin", "qvx:imgui_gl_ready", "qvx:textures_loaded",
        "qvx:fonts_built", "qvx:first_swap", "qvx:action_requested", "qvx:input_closed", "qvx:backend_closed",
        "qvx:platform_closed"}) {
    // The two leading spaces and the newline make this match a whole mark at the end of its line,
    // not part of a longer name.
    const std::string line = std::string("  ") + mark + "\n";
    // The search starts at the previous mark, so the list above is also the required order. The
    // second search, over the rest of the text, proves that the mark is not repeated.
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
  // The frame limit ends this run as well, but in-game mode turns that close into a launch: the
  // result is 0 and the image path is copied out.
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
  // One counted frame shows that the GUI really ran and the call did not return early.
  EXPECT_EQ(r.frames, 1);
  // SetUp does not clear this variable, so it would stay set for later tests.
  unsetenv("RECOMP_NETPLAY_LAUNCH");
}

}  // namespace

namespace {

// A frame hook that runs a test's step at each stage of each frame.
struct Steps {
  // Goes up at stage 0, so the first frame is 1 and the later stages of a frame see the same
  // number.
  int frame = 0;
  // Must be set before a run: run_steps calls it without a check, and an empty std::function
  // throws.
  std::function<void(LauncherModel*, LauncherWindow*, int frame, int stage)> at;
};

void run_steps(void* user, LauncherModel* model, LauncherWindow* w, int stage) {
  Steps* s = static_cast<Steps*>(user);
  if (stage == 0) ++s->frame;
  s->at(model, w, s->frame, stage);
}

// Runs the launcher with steps as its hook; steps must live until this returns. A smoke value of
// "0" sets no frame limit, so something else has to end the run. Standard error is captured only
// when err is given.
int run_with(Steps* steps, const char* smoke, std::string* err = nullptr, char* out = nullptr, size_t size = 0) {
  setenv("KVT_SMOKE_FRAMES", smoke, 1);
  launcher_set_frame_hook(run_steps, steps);
  LauncherSettings settings{};
  if (err) testing::internal::CaptureStderr();
  const int code = standalone("Launcher", &settings, nullptr, nullptr, nullptr, out, size);
  if (err) *err = testing::internal::GetCapturedStderr();
  return code;
}

// The GUI's back end takes key events of its own window only.
void push_key(LauncherWindow* w, SDL_Keycode key, SDL_Scancode code, bool repeat) {
  SDL_Event e{};
  e.type = SDL_EVENT_KEY_DOWN;
  // Without this window's id the event would be passed over.
  e.key.windowID = SDL_GetWindowID(w->window);
  e.key.key = key;
  e.key.scancode = code;
  e.key.down = true;
  e.key.repeat = repeat;
  SDL_PushEvent(&e);
}

}  // namespace

// The pointer is moved into the window too: with the pointer outside, the
// GUI's back end would take the desktop's pointer position instead.
TEST_F(LauncherWindowGl, AtPixelRatioTwoTheGuiGetsLogicalMousePositions) {
  setenv("KVT_FORCE_SCALE", "2", 1);
  ImVec2 seen(-1, -1);
  float ratio = 0;
  Steps steps;
  steps.at = [&](LauncherModel*, LauncherWindow* w, int frame, int stage) {
    // Input is pushed at stage 0 of frame 3 and looked at in frame 5, which leaves time for it to
    // pass through the event queue and the GUI.
    if (frame == 3 && stage == 0) {
      SDL_WarpMouseInWindow(w->window, 400, 300);
      SDL_Event e{};
      e.type = SDL_EVENT_MOUSE_MOTION;
      e.motion.windowID = SDL_GetWindowID(w->window);
      e.motion.x = 400;
      e.motion.y = 300;
      SDL_PushEvent(&e);
    }
    if (frame == 5 && stage == 1) {
      seen = ImGui::GetIO().MousePos;
      ratio = w->pixel_ratio;
    }
  };
  EXPECT_EQ(run_with(&steps, "6"), 1);
  unsetenv("KVT_FORCE_SCALE");
  EXPECT_FLOAT_EQ(ratio, 2.0f);
  // The GUI works in logical units, so 400 / 2 = 200 and 300 / 2 = 150.
  EXPECT_FLOAT_EQ(seen.x, 200.0f);
  EXPECT_FLOAT_EQ(seen.y, 150.0f);
}

TEST_F(LauncherWindowGl, EscapeEndsATextCaptureAndNeverReachesTheGui) {
  // Both start at the opposite of what is expected, so the test fails if the step that sets them
  // never runs.
  bool escape_down = true, a_down = false;
  Steps steps;
  steps.at = [&](LauncherModel*, LauncherWindow* w, int frame, int stage) {
    if (frame == 3 && stage == 0) {
      // Armed before the keys are pushed, so both events meet an active capture: Escape cancels it
      // and is swallowed, while the repeat is not taken as a new press.
      launcher_text_capture_arm(false);
      push_key(w, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false);
      push_key(w, SDLK_A, SDL_SCANCODE_A, true);  // a held key's repeat
    }
    if (frame == 4 && stage == 1) {
      escape_down = ImGui::IsKeyDown(ImGuiKey_Escape);
      a_down = ImGui::IsKeyDown(ImGuiKey_A);
    }
  };
  EXPECT_EQ(run_with(&steps, "5"), 1);
  const LauncherTextCapture* c = launcher_text_capture();
  EXPECT_FALSE(c->armed);
  EXPECT_TRUE(c->cancelled);
  EXPECT_STREQ(c->text, "");
  EXPECT_FALSE(escape_down);
  EXPECT_TRUE(a_down) << "repeats go on to the normal handling";

  // A key press fills the capture with its scancode.
  steps = Steps{};
  steps.at = [&](LauncherModel*, LauncherWindow* w, int frame, int stage) {
    if (frame == 1 && stage == 0) {
      launcher_text_capture_arm(false);
      push_key(w, SDLK_X, SDL_SCANCODE_X, false);
    }
  };
  EXPECT_EQ(run_with(&steps, "3"), 1);
  // 27 is SDL's scancode for X, the physical key; the keycode would be 120, the letter x.
  EXPECT_STREQ(launcher_text_capture()->text, "key:27");
}

// Atomic because the commit may run on another thread than the test's.
std::atomic<bool> g_saw_cancel{false};

// A commit with progress that reports until it is told to stop, and then
// succeeds: even a job that finished does not launch after a close.
int32_t commit_until_cancelled(void*, const char*, RecompModProgressFn progress, void* user) {
  while (progress(user, "working", 0.25f)) SDL_Delay(1);
  // Reached only once progress has returned zero, so a true flag proves that the job was told to
  // stop.
  g_saw_cancel = true;
  return 1;
}

TEST_F(LauncherWindowGl, ClosingWhileTheCommitJobRunsCancelsItAndQuits) {
  g_saw_cancel = false;
  RecompLauncherCModProvider provider{};
  provider.commit = [](void*, const char*) -> int32_t { return 1; };
  // The function is registered for this provider's address, so the provider has to stay in place
  // for the whole run.
  mod_provider_set_commit_with_progress(&provider, commit_until_cancelled);
  int frames_after_close = 0;
  bool closed = false;
  Steps steps;
  steps.at = [&](LauncherModel*, LauncherWindow*, int frame, int stage) {
    if (stage != 0) return;
    if (closed) ++frames_after_close;
    if (frame == 1) {
      // The job starts and the close request follows in the same frame, so the close meets a job
      // that can end only by being cancelled.
      launcher_commit_job()->launch_async(&provider, "game.sfc", true);
      SDL_Event e{};
      e.type = SDL_EVENT_WINDOW_CLOSE_REQUESTED;
      SDL_PushEvent(&e);
      closed = true;
    }
  };
  char out[64] = "x";
  EXPECT_EQ(run_with(&steps, "100000", nullptr, out, sizeof out), 1);
  EXPECT_TRUE(g_saw_cancel);
  EXPECT_STREQ(out, "x") << "nothing launches";
  // The job can be reached through this call only while the launcher runs.
  EXPECT_EQ(launcher_commit_job(), nullptr) << "the pointers are cleared on return";
}

TEST_F(LauncherWindowGl, AFinishedSaveJobIsReportedWhileAScriptRuns) {
  // The job's callback succeeds for kind 2 and fails for kind 1, so the loop covers both the
  // success line and the line with the error text.
  for (int kind : {2, 1}) {
    setenv("KVT_SCRIPT", "wait:10;quit", 1);
    Steps steps;
    steps.at = [&](LauncherModel*, LauncherWindow*, int frame, int stage) {
      if (frame != 1 || stage != 0) return;
      LauncherSaveJob* j = launcher_save_job();
      j->kind = kind;
      // The job is passed as its own user pointer, which is how the captureless callback gets at
      // kind.
      j->arm([](void* job, const char*) -> int32_t { return static_cast<LauncherSaveJob*>(job)->kind == 2; },
             nullptr, [](void*) -> const char* { return "bad header"; }, j, "save.srm");
    };
    std::string err;
    // With no frame limit the script's quit ends the run, and its ten waited frames give the job
    // time to finish and be reported.
    EXPECT_EQ(run_with(&steps, "0", &err), 1);
    EXPECT_NE(err.find(kind == 2 ? "[dbg] Save import completed\n" : "[dbg] Save preview failed: bad header\n"),
              std::string::npos)
        << err;
    unsetenv("KVT_SCRIPT");
  }
}

namespace {

// Reads in binary, so the comparison is of exact bytes. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string file_bytes(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  std::string s;
  if (!f) return s;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

// Rounds to the nearest byte for values from 0 to 1: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t byte_of(float c) { return (uint8_t)(c * 255.0f + 0.5f); }

bool near_colour(const uint8_t* px, const ThemeRgba& c) {
  return std::abs(px[0] - byte_of(c.r)) <= 1 && std::abs(px[1] - byte_of(c.g)) <= 1 &&
         std::abs(px[2] - byte_of(c.b)) <= 1;
}

struct Box {
  // An empty box: the low corner starts huge and the high one at -1, so the first pixel found sets
  // all four, and x1 < x0 means nothing was found.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

// Runs the launcher under a script with no frame limit, so the script or a click has to end it. It
// hands back the number of frames and the captured standard error, from which the tests tell what
// happened.
int run_script(const std::string& script, int* frames, std::string* err) {
  setenv("KVT_SCRIPT", script.c_str(), 1);
  setenv("KVT_SMOKE_FRAMES", "0", 1);
  Steps steps;
  // Does nothing, but must be there, because run_steps calls it at each stage; the frames are
  // still counted.
  steps.at = [](LauncherModel*, LauncherWindow*, int, int) {};
  launcher_set_frame_hook(run_steps, &steps);
  LauncherSettings settings{};
  testing::internal::CaptureStderr();
  const int code = standalone("Launcher", &settings, nullptr, nullptr, nullptr, nullptr, 0);
  *err = testing::internal::GetCapturedStderr();
  *frames = steps.frame;
  unsetenv("KVT_SCRIPT");
  return code;
}

}  // namespace

// What a user sees: the shot has the drawable's size and the theme's
// background outside the frame's window; the "Quit" button (found in the
// shot by its control colour) ends the run when clicked at its centre and
// not 10 pixels below it; two shots of the same script are the same bytes.
TEST_F(LauncherWindowGl, AScriptShootsTheFrameAndPressesQuit) {
  const LauncherTheme theme = default_palette();
  const std::string a = dir_ + "/a.png", b = dir_ + "/b.png";
  int frames = 0;
  std::string err;
  ASSERT_EQ(run_script("wait:2;shot:" + a + ";quit", &frames, &err), 1);
  EXPECT_NE(err.find("[dbg] shot -> " + a + " (1100x880)\n"), std::string::npos) << err;
  int w = 0, h = 0;
  uint8_t* px = decode_image_rgba(a.c_str(), &w, &h);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 1100);
  EXPECT_EQ(h, 880);
  EXPECT_TRUE(near_colour(px, theme.background));
  Box quit;
  // Builds the box around every pixel in the control colour. This finds the button only while
  // nothing else in the frame uses that colour, which the size limits of 200 and 80 below guard.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (near_colour(px + ((size_t)y * w + x) * 4, theme.control)) {
        quit.x0 = std::min(quit.x0, x);
        quit.y0 = std::min(quit.y0, y);
        quit.x1 = std::max(quit.x1, x);
        quit.y1 = std::max(quit.y1, y);
      }
  free_image_rgba(px);
  ASSERT_GE(quit.x1, quit.x0) << "the button in the control colour";
  EXPECT_LT(quit.x1 - quit.x0, 200);
  EXPECT_LT(quit.y1 - quit.y0, 80);

  ASSERT_EQ(run_script("wait:2;shot:" + b + ";quit", &frames, &err), 1);
  EXPECT_EQ(file_bytes(a), file_bytes(b));

  // The shot has one pixel per logical unit here, so its coordinates can go straight into the
  // click command.
  const int cx = (quit.x0 + quit.x1) / 2, cy = (quit.y0 + quit.y1) / 2;
  char click[64];
  // The long wait at the end is the measure: a click that quits stops the run in under 20 frames,
  // and one that misses lets all 100 pass.
  snprintf(click, sizeof click, "wait:2;click:%d,%d;wait:100", cx, cy);
  EXPECT_EQ(run_script(click, &frames, &err), 1);
  EXPECT_LT(frames, 20) << "Quit was pressed";
  // A command that the script runner does not know would also leave the button alone, so that
  // cause is ruled out.
  EXPECT_EQ(err.find("[dbg] unknown"), std::string::npos) << err;
  snprintf(click, sizeof click, "wait:2;click:%d,%d;wait:100", cx, quit.y1 + 10);
  EXPECT_EQ(run_script(click, &frames, &err), 1);
  EXPECT_GT(frames, 100) << "a click beside the button changes nothing";
}

namespace {

struct SplashPolls {
  int calls = 0;
  // The call, counted from 1, from which the poll returns its answer; earlier calls return 0,
  // which means keep waiting.
  int answer_at = 3;
  int answer = 7;
  std::vector<int> cancels;
  std::vector<uint64_t> ticks;
};

// Stands in for the host's loading step. It records the cancel flag and the time of each call, so
// the tests can check how often and in which way the splash asked.
int splash_poll(void* user, int cancel, char* status, size_t size) {
  SplashPolls* p = static_cast<SplashPolls*>(user);
  ++p->calls;
  p->cancels.push_back(cancel);
  p->ticks.push_back(SDL_GetTicks());
  snprintf(status, size, "Loading %d", p->calls);
  return p->calls >= p->answer_at ? p->answer : 0;
}

}  // namespace

TEST_F(LauncherWindowGl, TheSplashRunsUntilPollAnswers) {
  // With no poll function there is nothing to wait for, so the call fails at once.
  EXPECT_EQ(run_startup_splash(nullptr, "Game", nullptr, nullptr), -1);
  SplashPolls polls;
  // The poll's first non-zero result ends the splash and is passed on as it is.
  EXPECT_EQ(run_startup_splash(nullptr, "Game", splash_poll, &polls), 7);
  EXPECT_EQ(polls.calls, 3);
  EXPECT_EQ(polls.cancels, std::vector<int>({0, 0, 0}));
}

TEST_F(LauncherWindowGl, WithoutAWindowTheSplashCancelsEvery16Ms) {
  // The dummy video driver gives the splash no window to draw in.
  setenv("SDL_VIDEO_DRIVER", "dummy", 1);
  SplashPolls polls;
  polls.answer_at = 4;
  // The poll is still called until it answers, with cancel set each time, so the host can wind
  // down its work. Its answer of 7 is dropped and the result is -1.
  EXPECT_EQ(run_startup_splash(nullptr, "Game", splash_poll, &polls), -1);
  setenv("SDL_VIDEO_DRIVER", "x11", 1);
  EXPECT_EQ(polls.cancels, std::vector<int>({1, 1, 1, 1}));
  // The times are in milliseconds; a gap below 16 would mean that the loop polls without its
  // pause.
  for (size_t i = 1; i < polls.ticks.size(); ++i) EXPECT_GE(polls.ticks[i] - polls.ticks[i - 1], 16u);
}
