// File names in the scripts the bundled faces lack, through the driver under
// Xvfb with the system's faces: two different names are drawn differently,
// no "?" stands for a letter a system face has, a decomposed name is drawn
// as its composed form, and a long name keeps the end that tells it apart.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/launcher/driver/name_shots.h"

namespace {

using ScriptNamesDriver = NameShotsDriver;

std::string repeated(const std::string& letter, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += letter;
  return s;
}

TEST_F(ScriptNamesDriver, DifferentNamesInEveryScriptAreDrawnDifferently) {
  const std::map<std::string, std::string> names = {
      {"korean", "\xEA\xB2\x8C\xEC\x9E\x84\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4.sfc"},  // 게임한국어
      {"korean2", "\xEC\xA0\x80\xEC\x9E\xA5\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4.sfc"},  // 저장한국어
      {"korean?", "?????.sfc"},
      {"arabic", "\xD9\x84\xD8\xB9\xD8\xA8\xD8\xA9 \xD8\xAC\xD8\xAF\xD9\x8A\xD8\xAF\xD8\xA9.sfc"},  // لعبة جديدة
      {"hebrew", "\xD7\x9E\xD7\xA9\xD7\x97\xD7\xA7 \xD7\x97\xD7\x93\xD7\xA9.sfc"},                  // משחק חדש
      {"rtl?", "???? ?????.sfc"},
      {"thai", "\xE0\xB9\x80\xE0\xB8\x81\xE0\xB8\xA1.sfc"},  // เกม
      {"hindi", "\xE0\xA4\x96\xE0\xA5\x87\xE0\xA4\xB2.sfc"},  // खेल
      {"thai?", "???.sfc"},
      {"chinese", "\xE6\xB8\xB8\xE6\x88\x8F\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87.sfc"},  // 游戏简体中文
      {"chinese?", "???\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87.sfc"},
      {"emoji", "game\xF0\x9F\x8E\xAE\xF0\x9F\x98\x80.sfc"},  // 🎮😀
      {"emoji?", "game??.sfc"},
      {"nfd", "Cafe\xCC\x81.sfc"},  // e + U+0301
      {"nfc", "Caf\xC3\xA9.sfc"},
      {"nfd?", "Cafe?.sfc"},
      // Letters no face has: told apart by their code points.
      {"unknown1", "x\xEE\x80\x80.sfc"},  // U+E000
      {"unknown2", "x\xEE\x80\x81.sfc"},  // U+E001
      // A control character is named, not dropped.
      {"tab", "a\tb.sfc"},
      {"space", "a b.sfc"},
      // Longer than the File line: the end is what differs.
      {"long1", repeated("\xE3\x81\x82", 45) + "1.sfc"},
      {"long2", repeated("\xE3\x81\x82", 45) + "2.sfc"},
  };
  std::map<std::string, std::string> shots;
  for (const auto& [key, name] : names) {
    shots[key] = dir_ + "/" + key + ".png";
    ASSERT_NE(shoot(name, shots[key]).find("code=1"), std::string::npos) << key;
  }
  const std::vector<std::pair<std::string, std::string>> differ = {
      {"korean", "korean2"}, {"korean", "korean?"}, {"arabic", "hebrew"}, {"arabic", "rtl?"},
      {"hebrew", "rtl?"},    {"thai", "hindi"},     {"thai", "thai?"},    {"hindi", "thai?"},
      {"chinese", "chinese?"}, {"emoji", "emoji?"}, {"nfd", "nfd?"},      {"unknown1", "unknown2"},
      {"tab", "space"},     {"long1", "long2"},
  };
  for (const auto& [a, b] : differ) EXPECT_GT(differing(shots[a], shots[b]), 20) << a << " and " << b;
  EXPECT_EQ(differing(shots["nfd"], shots["nfc"]), 0) << "a decomposed name is drawn composed";
}

}  // namespace
