// Shots of the dashboard over an image of a given name, through the driver
// under Xvfb with the build tree's faces, and how many pixels two of them
// differ by: only the name differs between the shots.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/launcher/driver/driver_runs.h"

class NameShotsDriver : public LauncherDriverSees {
 protected:
  // The shot's path, or "" when the driver did not end well.
  std::string shoot(const std::string& name, const std::string& png) {
    const std::string image = dir_ + "/" + name;
    FILE* f = std::fopen(image.c_str(), "wb");
    EXPECT_NE(f, nullptr) << name;
    if (!f) return "";
    for (int i = 0; i < 65536; ++i) std::fputc(i & 0xFF, f);
    std::fclose(f);
    const std::string out = driver_run("(cd " + dir_ + " && KVT_SCRIPT='wait:2;shot:" + png + ";quit' " LAUNCHER_DRIVER
                                       " snes --base " + dir_ + " --image \"$QUILLON_TEST_IMAGE\" 2>" + dir_ +
                                       "/err.txt)",
                                       image);
    unlink(image.c_str());
    const std::string err = text_of(dir_ + "/err.txt");
    EXPECT_EQ(err.find("ImGui assert"), std::string::npos) << err;
    return out;
  }
  // Pixels that differ between two shots of the same size.
  static int differing(const std::string& a, const std::string& b) {
    Shot sa(a), sb(b);
    EXPECT_TRUE(sa.px && sb.px);
    if (!sa.px || !sb.px || sa.w != sb.w || sa.h != sb.h) return -1;
    int n = 0;
    for (int y = 0; y < sa.h; ++y)
      for (int x = 0; x < sa.w; ++x) n += !std::equal(sa.at(x, y), sa.at(x, y) + 3, sb.at(x, y));
    return n;
  }
  static std::string driver_run(const std::string& command, const std::string& image) {
    // The name goes through the environment: a byte that is no UTF-8 or a
    // "?" stays out of the shell's quoting.
    setenv("QUILLON_TEST_IMAGE", image.c_str(), 1);
    const std::string out = ::driver_run(command);
    unsetenv("QUILLON_TEST_IMAGE");
    return out;
  }
};
