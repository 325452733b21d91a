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
