// The launcher driver end to end under Xvfb: smoke frames end the run with
// the entry's quit code, and a test panel's pixels reach the shot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gpu/image/image_decode.h"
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
}

}  // namespace
