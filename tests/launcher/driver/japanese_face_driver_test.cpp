// A Japanese file name through the driver under Xvfb, the system's faces out
// of reach: the build's Japanese face draws it, and taking the face away
// changes the game panel's "File" row and nothing else on the screen.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/launcher/driver/driver_runs.h"
#include "tests/launcher/netplay/item_lines.h"

namespace {

const char* const kFaces[] = {"LatoLatin-Regular.ttf", "NotoSansSymbols2-Regular.ttf", "NotoSansJP-Subset.ttf"};

class JapaneseFaceDriver : public LauncherDriver {
 protected:
  // The game's assets folder with the build's faces, the Japanese one only
  // when asked; a shot of the dashboard over the Japanese-named image.
  Seen shoot(bool japanese, const std::string& png) {
    const std::string fonts = dir_ + "/assets/fonts";
    mkdir((dir_ + "/assets").c_str(), 0755);
    mkdir(fonts.c_str(), 0755);
    for (const char* face : kFaces) {
      const std::string to = fonts + "/" + face;
      unlink(to.c_str());
      if (japanese || std::string(face) != "NotoSansJP-Subset.ttf") {
        EXPECT_EQ(symlink((std::string(LAUNCHER_FONTS_DIR) + "/" + face).c_str(), to.c_str()), 0);
      }
    }
    Seen s;
    // No system faces: the letters come from the build's face or from none.
    FILE* conf = std::fopen((dir_ + "/fonts.conf").c_str(), "w");
    EXPECT_NE(conf, nullptr);
    if (conf) {
      std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", conf);
      std::fclose(conf);
    }
    s.out = driver_run("(cd " + dir_ + " && FONTCONFIG_FILE=" + dir_ + "/fonts.conf KVT_SCRIPT='wait:2;shot:" + png + ";quit' " LAUNCHER_DRIVER
                       " snes --items --base " + dir_ + " --image '" + image_ + "' 2>" + dir_ + "/err.txt)");
    s.err = text_of(dir_ + "/err.txt");
    s.items = item_lines(s.out);
    std::istringstream window(s.out.substr(std::min(s.out.find("window "), s.out.size())));
    std::string word;
    window >> word >> s.logical_w >> s.logical_h >> s.pixel_w >> s.pixel_h;
    return s;
  }
  void SetUp() override {
    LauncherDriver::SetUp();
    image_ = dir_ + "/日本語.sfc";
    FILE* f = std::fopen(image_.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 65536; ++i) std::fputc(i & 0xFF, f);
    std::fclose(f);
  }
  std::string image_;
};

TEST_F(JapaneseFaceDriver, TheFaceChangesOnlyTheFileRow) {
  struct stat st;
  if (stat((std::string(LAUNCHER_FONTS_DIR) + "/NotoSansJP-Subset.ttf").c_str(), &st) != 0)
    GTEST_SKIP() << "the build made no Japanese face";
  const std::string with = dir_ + "/with.png", without = dir_ + "/without.png";
  const Seen a = shoot(true, with);
  const Seen b = shoot(false, without);
  for (const Seen* s : {&a, &b}) {
    ASSERT_NE(s->out.find("code=1"), std::string::npos) << s->out << s->err;
    EXPECT_EQ(s->err.find("ImGui assert"), std::string::npos) << s->err;
    ASSERT_EQ(s->items.count("Browse For ROM"), 1u) << s->out;
  }
  const Rect browse = a.items.at("Browse For ROM");
  Rect game;
  for (const auto& [label, r] : a.items)
    if (label.find("/dash_l_") != std::string::npos && label.find("/game_") != std::string::npos) game = r;
  ASSERT_GT(game.x1, game.x0) << a.out;

  Shot sa(with), sb(without);
  ASSERT_TRUE(sa.px && sb.px);
  ASSERT_EQ(sa.w, sb.w);
  ASSERT_EQ(sa.h, sb.h);
  int x0 = sa.w, y0 = sa.h, x1 = -1, y1 = -1, n = 0;
  for (int y = 0; y < sa.h; ++y)
    for (int x = 0; x < sa.w; ++x)
      if (!std::equal(sa.at(x, y), sa.at(x, y) + 3, sb.at(x, y))) {
        ++n;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  ASSERT_GT(n, 40) << "the name's glyphs differ";
  // The File row is the last line of the identity table, right above the
  // Browse For ROM button: the change lies in its value column (the key
  // stays), within one text line.
  const float k = a.ratio(), line = 22.0f * k;
  SCOPED_TRACE(std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(x1) + "," + std::to_string(y1));
  EXPECT_GE(x0, (game.x0 + 24 + 76) * k) << "right of the key column";
  EXPECT_LT(x1, game.x1 * k);
  EXPECT_LT(y1, browse.y0 * k);
  EXPECT_GE(y0, browse.y0 * k - 2.5f * line);
  EXPECT_LE(y1 - y0, line) << "one line";
}

}  // namespace
