// End to end: host-test with the OpenGL presenter on a private Xvfb screen.
// Capture through OpenGL gives the same PNGs as the SDL software path; a
// 3.3 context works; a driver below 3.3 falls back (windowed) or stops the
// capture; screenshots of both kinds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/gpu/gl_fixture.h"
#include "tests/host/entry_test_util.h"

namespace {

// The capture tests' settings with the defaults' output choice: Mode7Enabled
// on selects OpenGL, off the SDL software path.
std::string config(bool mode7, bool ignore_aspect = false) {
  return std::string("[Graphics]\nMode7Enabled = ") + (mode7 ? "1" : "0") +
         "\nIgnoreAspectRatio = " + (ignore_aspect ? "1" : "0") +
         "\nDisplayAspect = 8:7\nNoSpriteLimits = 1\nNewRenderer = 1\nWindowScale = 2\n"
         "[Sound]\nEnableAudio = 0\nAudioFreq = 48000\n";
}

class PresenterE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
  }
  // host-test on the private display (SDL's own choice of video driver).
  ChildResult host(const std::vector<std::string>& args, std::vector<std::pair<std::string, const char*>> env = {}) {
    env.push_back({"SDL_VIDEODRIVER", nullptr});
    std::vector<std::string> all = {"--config", "t.ini"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back(ENTRY_CAPTURE_IMAGE);
    return run_child(HOST_TEST_EXE, all, dir_, env);
  }
  ChildResult capture(const std::string& out, std::vector<std::pair<std::string, const char*>> env = {}) {
    return host({"--capture-out", out, "--capture-size", "256x224", "--exit-at-frame", "12"}, env);
  }
};

TEST_F(PresenterE2E, CaptureThroughOpenGlEqualsTheSoftwarePath) {
  write(path("t.ini"), config(true));
  const ChildResult gl = capture("gl");
  ASSERT_EQ(gl.status, 0) << gl.out << gl.err;
  EXPECT_NE(gl.err.find("renderer initialized: opengl"), std::string::npos) << gl.err;
  write(path("t.ini"), config(false));
  const ChildResult sw = capture("sw");
  ASSERT_EQ(sw.status, 0) << sw.out << sw.err;
  EXPECT_NE(sw.err.find("renderer initialized: sdl-software"), std::string::npos) << sw.err;
  for (int f = 1; f <= 12; f++) {
    char name[32];
    snprintf(name, sizeof name, "frame_%06d.png", f);
    const std::string a = read(path(std::string("gl/") + name)), b = read(path(std::string("sw/") + name));
    ASSERT_FALSE(a.empty()) << name;
    EXPECT_TRUE(a == b) << name;
  }
}

// The mode-7 floor (tests/roms/mode7_floor.s), where the host feeds its HD
// line capture every field while OpenGL presents, shows the pictures of
// the software path.
TEST_F(PresenterE2E, Mode7FloorWithTheLineCaptureEqualsTheSoftwarePath) {
  for (const bool mode7 : {true, false}) {
    write(path("t.ini"), config(mode7, true));
    const ChildResult r = run_child(HOST_TEST_EXE,
                                    {"--config", "t.ini", "--capture-out", mode7 ? "gl" : "sw", "--capture-size",
                                     "256x224", "--exit-at-frame", "12", MODE7_FLOOR_IMAGE},
                                    dir_, {{"SDL_VIDEODRIVER", nullptr}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  for (int f : {4, 12}) {
    char name[32];
    snprintf(name, sizeof name, "frame_%06d.png", f);
    const std::string a = read(path(std::string("gl/") + name)), b = read(path(std::string("sw/") + name));
    ASSERT_FALSE(a.empty()) << name;
    EXPECT_TRUE(a == b) << name;
    uint32_t w = 0, h = 0;
    const std::string rgb = entry_png_rgb(a, &w, &h);
    ASSERT_EQ(w * h, 256u * 224u);
    const std::string floor_row = rgb.substr(3 * 180 * 256, 3 * 256);
    EXPECT_NE(floor_row.find_first_not_of(floor_row[0]), std::string::npos) << name << ": the floor's checkerboard";
  }
}

TEST_F(PresenterE2E, ContextCappedAtThreeThree) {
  write(path("t.ini"), config(true));
  const ChildResult r = capture("d", {{"MESA_GL_VERSION_OVERRIDE", "3.3"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("video GL version: 3.3"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("renderer initialized: opengl"), std::string::npos) << r.err;
  EXPECT_TRUE(exists(path("d/frame_000012.png")));
}

TEST_F(PresenterE2E, ADriverBelowThreeThreeFallsBackOrStopsTheCapture) {
  write(path("t.ini"), config(true));
  const ChildResult windowed =
      host({}, {{"MESA_GL_VERSION_OVERRIDE", "3.1"}, {"QUILLON_WINDOW_HIDDEN", "1"}, {"QUILLON_RUN_FRAMES", "5"}});
  ASSERT_EQ(windowed.status, 0) << windowed.out << windowed.err;
  EXPECT_NE(windowed.err.find("desktop GL unavailable; native SDL presentation"), std::string::npos) << windowed.err;
  EXPECT_NE(windowed.err.find("renderer initialized: sdl"), std::string::npos) << windowed.err;
  EXPECT_NE(windowed.err.find("exit: RUN_FRAMES reached after 5 frames"), std::string::npos) << windowed.err;

  const ChildResult cap = capture("d", {{"MESA_GL_VERSION_OVERRIDE", "3.1"}});
  EXPECT_EQ(cap.status, 1) << cap.out << cap.err;
  EXPECT_NE(cap.err.find("renderer init FAILED (output_method=2)"), std::string::npos) << cap.err;
}

// QUILLON_SCREENSHOT at field 10 of a windowed run equals capture PNG 10, on
// both output paths.
TEST_F(PresenterE2E, ScreenshotAtAFieldEqualsTheCapturedFrame) {
  for (bool mode7 : {true, false}) {
    write(path("t.ini"), config(mode7));
    const ChildResult cap = capture(mode7 ? "gl" : "sw");
    ASSERT_EQ(cap.status, 0) << cap.err;
    const std::string shot = mode7 ? "gl.ppm" : "sw.ppm";
    const ChildResult win = host({}, {{"QUILLON_WINDOW_HIDDEN", "1"}, {"QUILLON_RUN_FRAMES", "12"},
                                      {"QUILLON_SCREENSHOT", shot.c_str()}, {"QUILLON_SCREENSHOT_FRAME", "10"}});
    ASSERT_EQ(win.status, 0) << win.err;
    EXPECT_NE(win.err.find(mode7 ? "renderer initialized: opengl" : "renderer initialized: sdl"), std::string::npos)
        << win.err;
    uint32_t w = 0, h = 0;
    const std::string rgb = entry_png_rgb(read(path(std::string(mode7 ? "gl" : "sw") + "/frame_000010.png")), &w, &h);
    const std::string ppm = read(path(shot));
    const std::string header = "P6\n256 224\n255\n";
    ASSERT_EQ(ppm.compare(0, header.size(), header), 0) << shot;
    EXPECT_TRUE(ppm.substr(header.size()) == rgb) << shot;
  }
}

// The Screenshot command (from the input script) writes a BMP of the window.
TEST_F(PresenterE2E, ScreenshotCommandWritesTheWindow) {
  write(path("t.ini"), config(true));
  write(path("s.txt"), "wait 8\nscreenshot\nwait 4\nquit\n");
  const ChildResult r = host({"--script", "s.txt"}, {{"QUILLON_WINDOW_HIDDEN", "1"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const size_t at = r.out.find("Screenshot saved: screenshots/screenshot_");
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string name = r.out.substr(at + 18, r.out.find('\n', at) - at - 18);
  const std::string bmp = read(path(name));
  // The default window: twice 320 x 240.
  ASSERT_EQ(bmp.size(), 640u * 480u * 4u + 54u) << name;
  EXPECT_EQ(entry_le32(bmp, 18), 640u);
  EXPECT_EQ(entry_le32(bmp, 22), 480u);
  // The middle of the window shows the test image's blue backdrop.
  const size_t mid = 54 + ((size_t)240 * 640 + 320) * 4;
  EXPECT_EQ((uint8_t)bmp[mid], 255);
  EXPECT_EQ((uint8_t)bmp[mid + 1], 0);
  EXPECT_EQ((uint8_t)bmp[mid + 2], 0);
}

// The Shader setting: a lone pass-through ".glsl" draws the same frames as
// the plain path; a folder is named as unreadable and the program goes on
// without a chain.
TEST_F(PresenterE2E, CaptureThroughAShaderAndWithAFolderAsShader) {
  write(path("t.ini"), config(true));
  const ChildResult plain = capture("plain");
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  write(path("pass.glsl"),
        "#if defined(VERTEX)\nin vec4 VertexCoord;\nin vec2 TexCoord;\nout vec2 vTex;\nuniform mat4 MVPMatrix;\n"
        "void main() { gl_Position = MVPMatrix * VertexCoord; vTex = TexCoord; }\n"
        "#elif defined(FRAGMENT)\nin vec2 vTex;\nout vec4 FragColor;\nuniform sampler2D Texture;\n"
        "void main() { FragColor = texture(Texture, vTex); }\n#endif\n");
  std::filesystem::create_directories(path("folder.glslp"));
  for (const char* shader : {"pass.glsl", "folder.glslp"}) {
    write(path("t.ini"), config(true) + "[Graphics]\nShader = " + shader + "\n");
    const ChildResult r = capture(std::string("with_") + shader);
    ASSERT_EQ(r.status, 0) << shader << r.out << r.err;
    const bool folder = std::string(shader) == "folder.glslp";
    EXPECT_EQ(r.err.find("Unable to read file 'folder.glslp'") != std::string::npos, folder) << r.err;
    for (int f = 1; f <= 12; f++) {
      char name[32];
      snprintf(name, sizeof name, "frame_%06d.png", f);
      const std::string a = read(path(std::string("with_") + shader + "/" + name)), b = read(path(std::string("plain/") + name));
      ASSERT_FALSE(a.empty()) << shader << name;
      EXPECT_TRUE(a == b) << shader << name;
    }
  }
}

}  // namespace
