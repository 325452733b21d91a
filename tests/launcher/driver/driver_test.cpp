// The launcher driver end to end under Xvfb: smoke frames end the run with
// the entry's quit code, and a test panel's pixels reach the shot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <SDL3/SDL.h>

#include "gpu/image/image_decode.h"
#include "host/config/host_config.h"
#include "host/config/keybinds.h"
#include "tests/host/host_test_util.h"

namespace {

std::string run(const std::string& env_and_args) {
  const std::string cmd = env_and_args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

// The driver's own line is its last; the bindings' files land in the test's
// folder.
class LauncherDriver : public HostTempDir {
 protected:
  std::string code_line(const std::string& env_and_args) {
    const std::string out = run("cd " + dir_ + " && " + env_and_args);
    const size_t at = out.rfind("code=");
    return at == std::string::npos ? out : out.substr(at);
  }
};

TEST_F(LauncherDriver, SmokeFramesQuitWithCodeOne) {
  EXPECT_EQ(code_line("KVT_SMOKE_FRAMES=3 " LAUNCHER_DRIVER " snes --base " + dir_), "code=1 path=\n");
}

TEST_F(LauncherDriver, ATestPanelIsDrawnInsideTheWindow) {
  const std::string shot = dir_ + "/p.png";
  EXPECT_EQ(code_line("KVT_SCRIPT='wait:2;shot:" + shot + ";quit' " LAUNCHER_DRIVER " snes --panel solid --base " + dir_),
            "code=1 path=\n");
  int w = 0, h = 0;
  uint8_t* px = decode_image_rgba(shot.c_str(), &w, &h);
  ASSERT_NE(px, nullptr);
  int magenta = 0;
  for (int i = 0; i < w * h; ++i)
    if (px[i * 4] == 255 && px[i * 4 + 1] == 0 && px[i * 4 + 2] == 255) ++magenta;
  free_image_rgba(px);
  EXPECT_EQ(magenta, 64 * 64);
  EXPECT_EQ(code_line(LAUNCHER_DRIVER " snes --panel nosuch"), "") << "an unknown panel runs nothing";
}

}  // namespace

namespace {

std::string text_of(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  std::string s;
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

// The script's captures go through the run loop's rebinding handler into
// the binding files of the working folder.
TEST_F(LauncherDriver, ScriptedCapturesBindSnesA) {
  EXPECT_EQ(code_line("KVT_SCRIPT='capbtn:4;key:q;quit' " LAUNCHER_DRIVER " snes --base " + dir_), "code=1 path=\n");
  const std::string keys = text_of(dir_ + "/keybinds.ini");
  const size_t player1 = keys.find("[player1]");
  ASSERT_NE(player1, std::string::npos) << keys;
  EXPECT_EQ(keys.find("a       = Q\n", player1), keys.find("\na ", player1) + 1) << keys;

  EXPECT_EQ(code_line("KVT_SCRIPT='cappad:4,0;padbutton:1;quit' " LAUNCHER_DRIVER " snes --base " + dir_),
            "code=1 path=\n");
  EXPECT_NE(text_of(dir_ + "/config.ini").find("[GamepadMap]\nControls = "), std::string::npos);

  // The host's readers bind them: the Q key gives A's bit of player 1, and
  // the pad's button 1 (east) is A (1 + its place in the Controls list).
  setenv("APPIMAGE", (dir_ + "/host").c_str(), 1);
  testing::internal::CaptureStdout();
  keybinds_load(nullptr);
  testing::internal::GetCapturedStdout();
  unsetenv("APPIMAGE");
  bool held[SDL_SCANCODE_COUNT] = {};
  held[SDL_SCANCODE_Q] = true;
  EXPECT_EQ(keybinds_player_word(held, 0, 1), 1u << 8) << "A in the serial order";
  testing::internal::CaptureStderr();
  config_load((dir_ + "/config.ini").c_str());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(padmap_lookup_player(0, SDL_GAMEPAD_BUTTON_EAST, 0), 1 + 6);
}

}  // namespace

// ---- What a user sees, through the driver and the fake emoji provider. ----

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <sstream>

#include "launcher/theme_palette.h"

namespace {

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
    s.out = run("(cd " + dir_ + " && " + env + " KVT_SCRIPT='" + script + "' " LAUNCHER_DRIVER " snes --items --base " +
                dir_ + " " + args + " 2>" + err + ")");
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
  const uint8_t* at(int x, int y) const { return px + ((size_t)y * w + x) * 4; }
};

uint8_t byte_of(float c) { return (uint8_t)std::lround(c * 255.0f); }

bool near(const uint8_t* p, int r, int g, int b, int tolerance = 1) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}
bool near(const uint8_t* p, const ThemeRgba& c) { return near(p, byte_of(c.r), byte_of(c.g), byte_of(c.b)); }

// Pixels of a rectangle (logical units, scaled to the shot) that pass.
template <typename Pass>
int count_in(const Shot& shot, const Rect& r, float ratio, Pass pass) {
  int n = 0;
  for (int y = (int)(r.y0 * ratio); y < (int)(r.y1 * ratio) && y < shot.h; ++y)
    for (int x = (int)(r.x0 * ratio); x < (int)(r.x1 * ratio) && x < shot.w; ++x) n += pass(shot.at(x, y)) ? 1 : 0;
  return n;
}

const uint8_t kFakeEmoji[3] = {32, 200, 96};  // the fake provider's colour

bool emoji_pixel(const uint8_t* p) { return near(p, kFakeEmoji[0], kFakeEmoji[1], kFakeEmoji[2]); }

}  // namespace

TEST_F(LauncherDriverSees, TheShotHoldsTheTitleTheColourEmojiAndTheFlag) {
  const LauncherTheme theme = default_palette();
  const std::string a = dir_ + "/a.png", b = dir_ + "/b.png";
  const Seen s = see("", "wait:2;shot:" + a + ";quit");
  ASSERT_EQ(code(s), "code=1 path=\n") << s.out << s.err;
  size_t line = s.err.find("[qvx] color emoji backend: fake; flags: provider\n");
  EXPECT_NE(line, std::string::npos) << s.err;
  EXPECT_EQ(s.err.find("[qvx] color emoji backend", line + 1), std::string::npos) << "the backend line once";
  EXPECT_EQ(s.err.find("ImGui assert"), std::string::npos) << s.err;
  const std::string no_sheet = "[qvx] no flag sheet at assets/img/flags.png; flags fall back to the emoji provider\n";
  line = s.err.find(no_sheet);
  EXPECT_NE(line, std::string::npos) << s.err;
  EXPECT_EQ(s.err.find(no_sheet, line + 1), std::string::npos);
  Shot shot(a);
  ASSERT_NE(shot.px, nullptr);
  EXPECT_EQ(shot.w, s.pixel_w);
  EXPECT_EQ(shot.h, s.pixel_h);
  EXPECT_TRUE(near(shot.at(0, 0), theme.background));
  EXPECT_TRUE(near(shot.at(shot.w - 1, shot.h - 1), theme.background));

  for (const char* label : {"##title", "##title_emoji", "##emoji", "##flag", "Quit"})
    ASSERT_EQ(s.items.count(label), 1u) << label << "\n" << s.out;
  const float ratio = (float)s.pixel_w / (float)s.logical_w;
  EXPECT_GT(count_in(shot, s.items.at("##title"), ratio, [&](const uint8_t* p) { return near(p, theme.text); }), 20)
      << "the title in the text colour";
  for (const char* label : {"##emoji", "##title_emoji", "##flag"}) {
    const Rect& r = s.items.at(label);
    EXPECT_TRUE(emoji_pixel(shot.at((int)(r.cx() * ratio), (int)(r.cy() * ratio)))) << label;
    const float area = (r.x1 - r.x0 - 1) * (r.y1 - r.y0) * ratio * ratio;
    EXPECT_GE(count_in(shot, r, ratio, emoji_pixel), (int)(area * 0.8f)) << label << " filled by the glyph";
  }
  const Rect& base = s.items.at("##emoji");
  const Rect& title = s.items.at("##title_emoji");
  EXPECT_NEAR((title.y1 - title.y0) / (base.y1 - base.y0), 1.55, 0.05) << "the header's emoji is 1.55x";

  see("", "wait:2;shot:" + b + ";quit");
  EXPECT_EQ(text_of(a), text_of(b)) << "two runs of the same script give the same bytes";
  EXPECT_FALSE(text_of(a).empty());
}

// The sheet is looked for against the assets root.
TEST_F(LauncherDriverSees, AFlagSheetInTheAssetsFolderIsLoaded) {
  mkdir((dir_ + "/assets/img").c_str(), 0755);
  FILE* f = fopen((dir_ + "/assets/img/flags.png").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  const Seen s = see("", "quit");
  EXPECT_EQ(code(s), "code=1 path=\n");
  EXPECT_EQ(s.err.find("[qvx] no flag sheet"), std::string::npos) << s.err;
  EXPECT_NE(s.err.find("[qvx] color emoji backend: fake; flags: bundled sheet\n"), std::string::npos) << s.err;
}

TEST_F(LauncherDriverSees, AClickOnQuitEndsTheRunAndOneBesideItDoesNot) {
  const Seen layout = see("", "wait:1;quit");
  ASSERT_EQ(layout.items.count("Quit"), 1u) << layout.out;
  const Rect q = layout.items.at("Quit");
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    const std::string env = scale == 2.0f ? "KVT_FORCE_SCALE=2" : "";
    const std::string shot = dir_ + "/after.png";
    char on[96], beside[96];
    std::snprintf(on, sizeof on, "wait:2;click:%d,%d;wait:3;shot:%s;quit", (int)(q.cx() * scale),
                  (int)(q.cy() * scale), shot.c_str());
    std::snprintf(beside, sizeof beside, "wait:2;click:%d,%d;wait:3;shot:%s;quit", (int)(q.cx() * scale),
                  (int)((q.y1 + 10) * scale), shot.c_str());
    Seen s = see(env, on);
    EXPECT_EQ(code(s), "code=1 path=\n");
    EXPECT_EQ(s.err.find("[dbg] shot"), std::string::npos) << "Quit ended the run before the shot\n" << s.err;
    ASSERT_EQ(s.items.count("Quit"), 1u);
    EXPECT_NEAR(s.items.at("Quit").cx(), q.cx(), 2.0) << "about the same layout in logical units";
    s = see(env, beside);
    EXPECT_EQ(code(s), "code=1 path=\n");
    char line[160];
    std::snprintf(line, sizeof line, "[dbg] shot -> %s (%dx%d)\n", shot.c_str(), s.pixel_w, s.pixel_h);
    EXPECT_NE(s.err.find(line), std::string::npos) << "the script went on\n" << s.err;
    EXPECT_EQ(s.pixel_w, (int)(s.logical_w * scale));
    EXPECT_EQ(s.pixel_h, (int)(s.logical_h * scale));
    Shot after(shot);
    EXPECT_EQ(after.w, s.pixel_w);
    EXPECT_EQ(after.h, s.pixel_h);
  }
}

TEST_F(LauncherDriverSees, AnAssertInAPanelReachesTheInstalledHandler) {
  const Seen s = see("", "wait:1;quit", "--panel unbalanced_end");
  EXPECT_EQ(code(s), "code=1 path=\n");
  EXPECT_NE(s.err.find("launcher-driver: ImGui assert: "), std::string::npos) << s.err;
}
