// What a user sees of the play footer's netplay row, through the driver
// built over the product's colour emoji back end, on the "psx-like"
// profile whose fake netplay service (inside the driver; no socket) offers
// automatch: at 1100 wide the wide row, and "⚡ Automatch" with its bolt
// drawn from the colour font.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/launcher/driver/driver_runs.h"
#include "tests/launcher/netplay/item_lines.h"

namespace {

const char kColourFont[] = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// A saturated pixel whose hue lies between red and yellow-green (the bolt),
// far from the button's violet.
bool bolt_pixel(const uint8_t* p) {
  const int mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
  return mx - mn > 60 && p[0] == mx && p[2] == mn && p[1] > p[2] + 40;
}

class PlayFooterDriver : public LauncherDriverSees {};

TEST_F(PlayFooterDriver, TheNetplayViewShowsTheWideRowAndTheColourBolt) {
  if (!exists(kColourFont)) GTEST_SKIP() << "no colour emoji font";
  const std::string png = dir_ + "/b.png", err = dir_ + "/err.txt";
  Seen s;
  s.out = driver_run("(cd " + dir_ + " && QUORVEX_EMOJI_FONT='" + kColourFont + "' KVT_SCRIPT='view:netplay;wait:1;shot:" +
                     png + ";quit' " LAUNCHER_DRIVER " psx-like --items --base " + dir_ + " 2>" + err + ")");
  s.err = text_of(err);
  std::istringstream window(s.out.substr(std::min(s.out.find("window "), s.out.size())));
  std::string word;
  window >> word >> s.logical_w >> s.logical_h >> s.pixel_w >> s.pixel_h;
  s.items = item_lines(s.out);
  EXPECT_EQ(s.err.find("ImGui assert"), std::string::npos) << s.err;
  ASSERT_EQ(s.logical_w, 1100) << s.out << s.err;
  for (const char* item : {"##np_host", "Network Settings", "Refresh", "##np_automatch"})
    ASSERT_EQ(s.items.count(item), 1u) << item << "\n" << s.out;
  EXPECT_EQ(s.items.count("Actions##np_footer"), 0u) << "the wide layout";
  const Rect host = s.items.at("##np_host"), automatch = s.items.at("##np_automatch");
  EXPECT_NEAR(s.items.at("Network Settings").x0 - host.x0, 200.0f, 0.5f);
  EXPECT_NEAR(s.items.at("Refresh").x0 - host.x0, 380.0f, 0.5f);
  EXPECT_NEAR(automatch.x1 - automatch.x0, 190.0f, 0.5f);
  EXPECT_NEAR(automatch.y0, host.y0, 0.5f) << "one row";
  Shot shot(png);
  ASSERT_NE(shot.px, nullptr);
  // The bolt stands left of the word, in the button's left half; the Host
  // Lobby button, same colours but without an emoji, has none.
  const Rect left{automatch.x0, automatch.y0, (automatch.x0 + automatch.x1) / 2, automatch.y1};
  EXPECT_GT(count_in(shot, left, s.ratio(), bolt_pixel), 12) << "the colour glyph";
  EXPECT_EQ(count_in(shot, host, s.ratio(), bolt_pixel), 0);
  EXPECT_NE(s.out.find("code=1"), std::string::npos) << s.out;
}

}  // namespace
