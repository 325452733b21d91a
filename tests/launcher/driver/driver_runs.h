// Runs of the launcher driver for the tests of what a user sees: the driver's
// printed layout (window sizes, item rectangles), its stderr, and the shots'
// pixels.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "gpu/image/image_decode.h"
#include "launcher/record/theme_palette.h"
#include "tests/host/host_test_util.h"

inline std::string driver_run(const std::string& env_and_args) {
  const std::string cmd = env_and_args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

inline std::string text_of(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  std::string s;
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float cx() const { return (x0 + x1) / 2; }
  float cy() const { return (y0 + y1) / 2; }
};

// One driver run with --items: its printed lines, and its stderr.
struct Seen {
  std::string out, err;
  int logical_w = 0, logical_h = 0, pixel_w = 0, pixel_h = 0;
  std::map<std::string, Rect> items;
  float ratio() const { return logical_w > 0 ? (float)pixel_w / (float)logical_w : 1.0f; }
};

// The driver's own line is its last; the bindings' files land in the test's
// folder.
class LauncherDriver : public HostTempDir {
 protected:
  std::string code_line(const std::string& env_and_args) {
    const std::string out = driver_run("cd " + dir_ + " && " + env_and_args);
    const size_t at = out.rfind("code=");
    return at == std::string::npos ? out : out.substr(at);
  }
};

class LauncherDriverSees : public LauncherDriver {
 protected:
  void SetUp() override {
    LauncherDriver::SetUp();
    // The build tree's faces, as the game's assets folder holds them.
    mkdir((dir_ + "/assets").c_str(), 0755);
    ASSERT_EQ(symlink(LAUNCHER_FONTS_DIR, (dir_ + "/assets/fonts").c_str()), 0);
  }
  // The small test frame unless the arguments name another panel.
  Seen see(const std::string& env, const std::string& script, const std::string& args = "--panel small") {
    Seen s;
    const std::string err = dir_ + "/err.txt";
    s.out = driver_run("(cd " + dir_ + " && " + env + " KVT_SCRIPT='" + script + "' " LAUNCHER_DRIVER
                       " snes --items --base " + dir_ + " " + args + " 2>" + err + ")");
    s.err = text_of(err);
    std::istringstream lines(s.out);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream f(line);
      std::string kind, label;
      f >> kind;
      if (kind == "window") f >> s.logical_w >> s.logical_h >> s.pixel_w >> s.pixel_h;
      if (kind == "item") {
        Rect r;
        f >> label >> r.x0 >> r.y0 >> r.x1 >> r.y1;
        s.items[label] = r;
      }
    }
    return s;
  }
  std::string code(const Seen& s) const { return s.out.substr(std::min(s.out.rfind("code="), s.out.size())); }
};

struct Shot {
  int w = 0, h = 0;
  uint8_t* px = nullptr;
  explicit Shot(const std::string& path) { px = decode_image_rgba(path.c_str(), &w, &h); }
  ~Shot() { free_image_rgba(px); }
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;
  const uint8_t* at(int x, int y) const { return px + ((size_t)y * w + x) * 4; }
};

inline uint8_t byte_of(float c) { return (uint8_t)std::lround(c * 255.0f); }

inline bool near(const uint8_t* p, int r, int g, int b, int tolerance = 1) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}
inline bool near(const uint8_t* p, const ThemeRgba& c) { return near(p, byte_of(c.r), byte_of(c.g), byte_of(c.b)); }

// Pixels of a rectangle (logical units, scaled to the shot) that pass.
template <typename Pass>
int count_in(const Shot& shot, const Rect& r, float ratio, Pass pass) {
  int n = 0;
  for (int y = std::max(0, (int)(r.y0 * ratio)); y < (int)(r.y1 * ratio) && y < shot.h; ++y)
    for (int x = std::max(0, (int)(r.x0 * ratio)); x < (int)(r.x1 * ratio) && x < shot.w; ++x)
      n += pass(shot.at(x, y)) ? 1 : 0;
  return n;
}
