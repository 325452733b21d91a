// File names in European scripts and with bytes that are no UTF-8, through
// the driver under Xvfb: the game panel's File row draws "ş" as a letter of
// its own, not as "?" or the replacement, and a byte that is no UTF-8 as
// exactly one U+FFFD, the rest of the name kept.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/launcher/driver/name_shots.h"

namespace {

using EuropeanNamesDriver = NameShotsDriver;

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
