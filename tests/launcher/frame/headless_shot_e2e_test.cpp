// A launcher picture taken headless (SDL's offscreen driver, no display):
// host-test's launcher, fitted at its start and resized by its script, is
// shot whole at the window's size, with the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gpu/image/image_decode.h"
#include "tests/host/loop/entry_test_util.h"

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // RGBA
  const uint8_t* at(int x, int y) const { return &px[((size_t)y * w + x) * 4]; }
};

Picture load(const std::string& path) {
  Picture p;
  uint8_t* bytes = decode_image_rgba(path.c_str(), &p.w, &p.h);
  if (bytes) p.px.assign(bytes, bytes + (size_t)p.w * p.h * 4);
  free_image_rgba(bytes);
  return p;
}

// The colours a picture holds inside a rectangle.
size_t colours_in(const Picture& p, int x0, int y0, int x1, int y1) {
  std::vector<uint32_t> seen;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* c = p.at(x, y);
      const uint32_t v = (uint32_t)c[0] << 16 | (uint32_t)c[1] << 8 | c[2];
      if (std::find(seen.begin(), seen.end(), v) == seen.end()) seen.push_back(v);
    }
  return seen.size();
}

class HeadlessShot : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    write(path("image.sfc"), read(ENTRY_CAPTURE_IMAGE));
    write(path("t.ini"), "[Sound]\nEnableAudio = 0\n");
    std::filesystem::create_directories(path("bin"));
  }
  ChildResult shoot(const std::string& script) {
    const std::string bin = path("bin");
    return run_child(HOST_TEST_EXE, {"--config", "t.ini", "--launcher", path("image.sfc")}, dir_,
                     {{"SDL_VIDEODRIVER", nullptr},
                      {"SDL_VIDEO_DRIVER", "offscreen"},
                      {"QUILLON_NO_LAUNCHER", nullptr},
                      {"KVT_FORCE_USABLE_BOUNDS", nullptr},
                      {"PATH", bin.c_str()},
                      {"ASAN_OPTIONS", "detect_leaks=0"},
                      {"KVT_SCRIPT", script.c_str()},
                      {"KVT_SMOKE_FRAMES", "0"}});
  }
};

TEST_F(HeadlessShot, TheShotIsTheWholeWindowOnEveryRun) {
  struct Case {
    const char* name;
    const char* resize;  // script commands before the shot
    int w, h;            // the window's size, 0: as the start fitted it
  } cases[] = {
      {"as fitted", "", 0, 0},
      {"resized by the script", "size:1000x760;wait:3;", 1000, 760},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> shots;
    for (const char* name : {"a.png", "b.png"}) {
      const ChildResult r = shoot(std::string("wait:3;") + c.resize + "shot:" + path(name) + ";quit");
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      const size_t at = r.err.find("[dbg] shot -> " + path(name) + " (");
      ASSERT_NE(at, std::string::npos) << r.err;
      shots.push_back(read(path(name)));
    }
    const Picture p = load(path("a.png"));
    ASSERT_GT(p.w, 0);
    if (c.w) {
      EXPECT_EQ(p.w, c.w);
      EXPECT_EQ(p.h, c.h);
    }
    EXPECT_TRUE(shots[0] == shots[1]) << "two runs gave two pictures";
    // The title bar along the top and the buttons at the right are drawn:
    // the top-right corner holds more than one colour, and so does the top
    // edge and the right edge.
    EXPECT_GT(colours_in(p, p.w - 112, 0, p.w, 32), 1u);
    EXPECT_GT(colours_in(p, 0, 0, p.w, 32), 1u);
    EXPECT_GT(colours_in(p, p.w - 112, 0, p.w, p.h), 1u);
  }
}

}  // namespace
