// File names in European scripts and with bytes that are no UTF-8, through
// the driver under Xvfb: the game panel's File row draws "ş" as a letter of
// its own, not as "?" or the replacement, and a byte that is no UTF-8 as
// exactly one U+FFFD, the rest of the name kept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/launcher/driver/driver_runs.h"

namespace {

// The build tree's faces as the game's assets folder holds them.
class EuropeanNamesDriver : public LauncherDriverSees {
 protected:
  // A shot of the dashboard over an image of that name (the same bytes
  // every time, so only the name differs).
  std::string shoot(const std::string& name, const std::string& png) {
    const std::string image = dir_ + "/" + name;
    FILE* f = std::fopen(image.c_str(), "wb");
    EXPECT_NE(f, nullptr);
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

TEST_F(EuropeanNamesDriver, LettersAndBytesThatAreNoUtf8AreShownAsThemselves) {
  struct stat st;
  if (stat((std::string(LAUNCHER_FONTS_DIR) + "/NotoSans-Regular.ttf").c_str(), &st) != 0)
    GTEST_SKIP() << "the build copied no Noto Sans face";
  const std::string names[] = {
      "ka\xC5\x9F.sfc",      // 0: ş
      "ka?.sfc",             // 1
      "ka\xEF\xBF\xBD.sfc",  // 2: a real U+FFFD
      "ka\xC4\xB1.sfc",      // 3: ı
      "caf\xE9.sfc",         // 4: a Latin-1 byte
      "caf\xEF\xBF\xBD.sfc", // 5
      "caf?.sfc",            // 6
  };
  std::string shots[7];
  for (int i = 0; i < 7; ++i) {
    shots[i] = dir_ + "/shot" + std::to_string(i) + ".png";
    ASSERT_NE(shoot(names[i], shots[i]).find("code=1"), std::string::npos) << names[i];
  }
  // ş is its own glyph: neither "?" nor the replacement, nor another letter.
  EXPECT_GT(differing(shots[0], shots[1]), 20) << "ş and ?";
  EXPECT_GT(differing(shots[0], shots[2]), 20) << "ş and U+FFFD";
  EXPECT_GT(differing(shots[0], shots[3]), 20) << "ş and ı";
  EXPECT_GT(differing(shots[3], shots[1]), 20) << "ı and ?";
  // The byte is one replacement, and ".sfc" after it is kept.
  EXPECT_EQ(differing(shots[4], shots[5]), 0) << "caf\\xE9 as caf U+FFFD";
  EXPECT_GT(differing(shots[4], shots[6]), 20) << "the replacement is no ?";
}

}  // namespace
