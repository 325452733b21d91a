// End to end: host-test with the OpenGL presenter on a private Xvfb screen.
// Capture through OpenGL gives the same PNGs as the SDL software path; a
// 3.3 context works; a driver below 3.3 falls back (windowed) or stops the
// capture; screenshots of both kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/console/ppu/line_capture.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/gpu/hd/snes_hd_model.h"
#include "tests/host/loop/entry_test_util.h"

namespace {

// The capture tests' settings with the defaults' output choice: Mode7Enabled
// on selects OpenGL, off the SDL software path.
std::string config(bool mode7, bool ignore_aspect = false) {
  return std::string("[Graphics]\nMode7Enabled = ") + (mode7 ? "1" : "0") + "\nMode7Scale = 1" +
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

// Six Screenshot commands about half a second apart, so that shots share a
// second: every shot said saved is a file of its own, and a request the
// half-second limit drops says so (the pace decides how many; the count
// adds up either way).
TEST_F(PresenterE2E, EveryScreenshotSaidSavedIsAFileOfItsOwn) {
  write(path("t.ini"), config(true));
  std::string script = "wait 8\n";
  for (int i = 0; i < 6; ++i) script += "screenshot\nwait 31\n";
  write(path("s.txt"), script + "quit\n");
  const ChildResult r = host({"--script", "s.txt"}, {{"QUILLON_WINDOW_HIDDEN", "1"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> saved;
  size_t skipped = 0;
  for (size_t at = 0; (at = r.out.find("Screenshot ", at)) != std::string::npos; ++at) {
    const size_t end = r.out.find('\n', at);
    const std::string line = r.out.substr(at, end - at);
    if (line.rfind("Screenshot saved: ", 0) == 0) saved.push_back(line.substr(18));
    if (line.rfind("Screenshot skipped: ", 0) == 0) ++skipped;
  }
  EXPECT_EQ(saved.size() + skipped, 6u) << r.out;
  EXPECT_GE(saved.size(), 1u) << r.out;
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(path("screenshots"))) files += e.is_regular_file();
  EXPECT_EQ(files, saved.size()) << r.out;
  for (const std::string& name : saved) EXPECT_EQ(read(path(name)).size(), 640u * 480u * 4u + 54u) << name;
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

namespace {

// The HD end-to-end settings: OpenGL, Mode7Enabled, 8:7, the scale and the
// supersampling given.
std::string hd_config(const char* output, int scale, int supersample) {
  return std::string("[Graphics]\nOutputMethod = ") + output + "\nMode7Enabled = 1\nMode7Scale = " +
         std::to_string(scale) + "\nMode7Supersample = " + std::to_string(supersample) +
         "\nDisplayAspect = 8:7\nNoSpriteLimits = 1\nNewRenderer = 1\nWindowScale = 4\n"
         "[Sound]\nEnableAudio = 0\nAudioFreq = 48000\n";
}

// A history host-test wrote (HOST_TEST_HD_HISTORY_DIR), completed again.
LineHistory* read_history(const std::string& bytes) {
  uint32_t head[5];
  if (bytes.size() < sizeof head) return nullptr;
  memcpy(head, bytes.data(), sizeof head);
  LineHistory* h = history_create(head[0], head[1]);
  if (!h || !history_set_scale(h, head[4])) return h;
  size_t at = sizeof head;
  auto take = [&](void* out, size_t n) {
    if (at + n > bytes.size()) return false;
    memcpy(out, bytes.data() + at, n);
    at += n;
    return true;
  };
  bool ok = take(h->line, sizeof(HistoryLine) * h->lines);
  for (uint32_t i = 0; ok && i < head[2]; i++) {
    h->snapshot[i] = (HistorySnapshot*)malloc(sizeof(HistorySnapshot));
    h->snapshot_count = i + 1;
    ok = take(h->snapshot[i], sizeof(HistorySnapshot));
  }
  for (uint32_t i = 0; ok && i < head[3]; i++) {
    uint8_t present = 0;
    ok = take(&present, 1);
    h->store_count = i + 1;
    if (ok && present) {
      h->store[i] = (HistoryStore*)malloc(sizeof(HistoryStore));
      ok = take(h->store[i], sizeof(HistoryStore));
    }
  }
  h->complete = ok ? 1 : 0;
  return h;
}

std::vector<uint32_t> rgb_words(const std::string& rgb) {
  std::vector<uint32_t> out(rgb.size() / 3);
  for (size_t i = 0; i < out.size(); i++)
    out[i] = (uint32_t)(uint8_t)rgb[3 * i] << 16 | (uint32_t)(uint8_t)rgb[3 * i + 1] << 8 | (uint8_t)rgb[3 * i + 2];
  return out;
}

}  // namespace

class PresenterHdE2E : public PresenterE2E {
 protected:
  // host-test on the HD floor, 1,024 x 896 captures of fields 6 and 12;
  // the histories beside them.
  ChildResult run(const std::string& out, const std::string& ini) {
    write(path("t.ini"), ini);
    std::filesystem::create_directories(path(out + "_hist"));
    return run_child(HOST_TEST_EXE,
                     {"--config", "t.ini", "--capture-out", out, "--capture-size", "1024x896", "--capture-from", "6",
                      "--capture-every", "6", "--exit-at-frame", "12", HD_FLOOR_IMAGE},
                     dir_, {{"SDL_VIDEODRIVER", nullptr}, {"HOST_TEST_HD_HISTORY_DIR", path(out + "_hist").c_str()}});
  }
  std::vector<uint32_t> picture(const std::string& out, int field) {
    char name[32];
    snprintf(name, sizeof name, "/frame_%06d.png", field);
    uint32_t w = 0, h = 0;
    const std::string rgb = entry_png_rgb(read(path(out + name)), &w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(1024u, 896u)) << out << name;
    return rgb_words(rgb);
  }
  LineHistory* history(const std::string& out, int field) {
    char name[40];
    snprintf(name, sizeof name, "_hist/history_%06d.bin", field);
    return read_history(read(path(out + name)));
  }
};

// Mode7Scale 4: the mode-1 rows are the native picture scaled 4 times by
// nearest, the mode-7 rows the model's picture of that field's history with
// an empty overlay (no HUD in a capture).
TEST_F(PresenterHdE2E, Mode7Scale4EqualsTheModel) {
  const ChildResult r = run("hd", hd_config("OpenGL", 4, 1));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("SNES HD GPU available: "), std::string::npos) << r.err;
  for (int field : {6, 12}) {
    LineHistory* h = history("hd", field);
    ASSERT_NE(h, nullptr) << field;
    LineHistoryView view;
    ASSERT_TRUE(history_describe(h, &view)) << field;
    ASSERT_EQ(std::make_pair(view.width, view.lines), std::make_pair(256u, 224u));
    // Mode 1 above line 40, mode 7 below, the sprite on the floor.
    uint32_t native_lines = 0, sprite_pixels = 0;
    for (uint32_t k = 0; k < view.lines; k++) {
      native_lines += view.line[k].kind == HISTORY_DRAWN;
      for (uint32_t x = 0; x < 256; x++) sprite_pixels += (view.line[k].obj[x] & 0xFF) != 0;
    }
    EXPECT_GE(native_lines, 40u);
    EXPECT_LE(native_lines, 42u);
    EXPECT_EQ(sprite_pixels, 64u);
    const std::vector<uint32_t> zero(256 * 224, 0);
    const std::vector<uint32_t> want =
        hd_model_picture({h, 4, 1024, 896, nullptr, 0, zero.data(), 256 * 4, true});
    EXPECT_TRUE(gl_test_same_picture(picture("hd", field), want, 1024, 896, "hd_e2e_" + std::to_string(field)));
    // The mode-1 rows are the native picture; the floor is drawn anew.
    size_t redrawn = 0;
    for (uint32_t y = 0; y < 896; y++)
      for (uint32_t x = 0; x < 1024; x++) {
        const uint32_t native = view.line[y / 4].colour[x / 4] & 0xFFFFFF;
        if (view.line[y / 4].kind == HISTORY_DRAWN)
          ASSERT_EQ(want[y * 1024 + x], native) << x << "," << y;
        else
          redrawn += want[y * 1024 + x] != native;
      }
    EXPECT_GT(redrawn, 1024u * 4) << field;
    history_free(h);
  }
}

// Mode7Scale 1 gives the SDL software path's pictures; Mode7Supersample 2
// the resolved picture of the history sampled twice.
TEST_F(PresenterHdE2E, ScaleOneIsTheSoftwarePathAndSupersamplingResolves) {
  ChildResult r = run("one", hd_config("OpenGL", 1, 1));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = run("sw", hd_config("SDL-Software", 4, 1));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("renderer initialized: sdl-software"), std::string::npos) << r.err;
  for (int field : {6, 12}) {
    char name[32];
    snprintf(name, sizeof name, "/frame_%06d.png", field);
    const std::string a = read(path("one" + std::string(name))), b = read(path("sw" + std::string(name)));
    ASSERT_FALSE(a.empty()) << name;
    EXPECT_TRUE(a == b) << name;
  }

  r = run("ss", hd_config("OpenGL", 4, 2));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (int field : {6, 12}) {
    LineHistory* h = history("ss", field);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->scale, 2u);
    const std::vector<uint32_t> zero(256 * 224, 0);
    HdModelInput in = {h, 8, 2048, 1792, nullptr, 0, zero.data(), 256 * 4, true};
    in.sampling = 2;
    const std::vector<uint32_t> want = hd_model_resolve(hd_model_picture(in), 1024, 896, 2);
    EXPECT_TRUE(gl_test_same_picture(picture("ss", field), want, 1024, 896, "hd_e2e_ss_" + std::to_string(field)));
    history_free(h);
  }
}
