// What a user sees of the last screens through the launcher driver under
// Xvfb: the first-run wizard over the dimmed frame and its way to the
// launcher, the netplay mode view of this title (no service), and a
// PlayStation host's cover gallery with its enlarged view.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/launcher/content/covers/cover_fixtures.h"
#include "tests/launcher/driver/driver_runs.h"

namespace {

class ScreensDriver : public HostTempDir {
 protected:
  Seen run(const std::string& profile, const std::string& script, const std::string& args = "",
           const std::string& env = "") {
    Seen s;
    const std::string err = dir_ + "/err.txt";
    s.out = driver_run("(cd " + dir_ + " && APPIMAGE=" + dir_ + "/launcher.AppImage " + env + " KVT_SCRIPT='" +
                       script + "' " LAUNCHER_DRIVER " " + profile + " --items --base " + dir_ + " " + args +
                       " 2>" + err + ")");
    s.err = text_of(err);
    std::istringstream lines(s.out);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream f(line);
      std::string kind, label;
      f >> kind;
      if (kind == "window") f >> s.logical_w >> s.logical_h >> s.pixel_w >> s.pixel_h;
      if (kind == "item") {  // the label may hold blanks: the four numbers end the line
        const size_t end = line.size();
        size_t at = end;
        for (int n = 0; n < 4 && at != std::string::npos; ++n) at = line.rfind(' ', at - 1);
        if (at == std::string::npos || at <= 5) continue;
        Rect r;
        std::istringstream numbers(line.substr(at));
        numbers >> r.x0 >> r.y0 >> r.x1 >> r.y1;
        s.items[line.substr(5, at - 5)] = r;
      }
    }
    return s;
  }
  static std::string click(const Rect& r) {
    char b[64];
    std::snprintf(b, sizeof b, "click:%.0f,%.0f", r.cx(), r.cy());
    return b;
  }
  std::string shot(const char* name) const { return dir_ + "/" + name; }
};

int differing(const Shot& a, const Shot& b) {
  int n = 0;
  for (int y = 0; y < std::min(a.h, b.h); ++y)
    for (int x = 0; x < std::min(a.w, b.w); ++x) n += !near(a.at(x, y), b.at(x, y)[0], b.at(x, y)[1], b.at(x, y)[2], 0);
  return n;
}

// The share of grid points left of the dialog's band where the shot is the
// plain frame under one uniform dimming layer: changed from the plain
// frame, and changed alike everywhere.
float dimmed_share(const Shot& shot, const Shot& plain, float ratio, float h, float band_left) {
  int dimmed = 0, total = 0;
  int first[3] = {-1, -1, -1};
  for (int y = 40; y < (int)(h - 40); y += 37)
    for (int x = 10; x < (int)(band_left - 10); x += 23) {
      const uint8_t* p = plain.at((int)(x * ratio), (int)(y * ratio));
      const uint8_t* q = shot.at((int)(x * ratio), (int)(y * ratio));
      ++total;
      if (first[0] < 0)
        for (int c = 0; c < 3; ++c) first[c] = q[c];
      const int change = std::abs(q[0] - p[0]) + std::abs(q[1] - p[1]) + std::abs(q[2] - p[2]);
      dimmed += change > 15 && near(q, first[0], first[1], first[2], 2);
    }
  return total ? (float)dimmed / (float)total : 0.0f;
}

TEST_F(ScreensDriver, TheWizardSitsOverTheDimmedFrameAndLeadsToTheLauncher) {
  const std::string panel = "--panel wizard";
  const Seen a = run("snes-generation", "wait:2;shot:" + shot("a.png") + ";quit", panel);
  ASSERT_NE(a.out.find("code="), std::string::npos) << a.out << a.err;
  EXPECT_EQ(a.err.find("ImGui assert"), std::string::npos) << a.err;
  ASSERT_TRUE(a.items.count("Continue to launcher") && a.items.count("Browse ROM##setup")) << a.out;
  // The run loop's hook (the window sizes) is not called while the wizard
  // shows: the shot gives them.
  Shot sa(shot("a.png"));
  ASSERT_TRUE(sa.px);
  const float w = (float)sa.w / a.ratio(), h = (float)sa.h / a.ratio();
  // The dialog is 640 wide and centred: its items lie inside that band,
  // above and below the middle.
  const float left = (w - 640) / 2, right = (w + 640) / 2;
  for (const char* label : {"Continue to launcher", "Browse ROM##setup", "Quit"}) {
    const Rect& r = a.items.at(label);
    EXPECT_GE(r.x0, left) << label;
    EXPECT_LE(r.x1, right) << label;
  }
  const Rect cont = a.items.at("Continue to launcher");
  const Rect browse = a.items.at("Browse ROM##setup");
  ASSERT_TRUE(a.items.count("First-run setup"));
  const Rect dialog = a.items.at("First-run setup");
  EXPECT_FLOAT_EQ(dialog.x1 - dialog.x0, 640);
  EXPECT_NEAR(dialog.cx(), w / 2, 1);
  EXPECT_NEAR(dialog.cy(), h / 2, 1);
  // Outside it the frame is dimmed: the same frame without the wizard.
  run("snes", "wait:2;shot:" + shot("p.png") + ";quit", panel);
  Shot sp(shot("p.png"));
  ASSERT_TRUE(sp.px);
  EXPECT_GT(dimmed_share(sa, sp, a.ratio(), h, left), 0.9f);

  // The continue button is disabled: a click leaves the dialog open.
  run("snes-generation", "wait:2;click:" + std::to_string((int)cont.cx()) + "," + std::to_string((int)cont.cy()) +
                             ";wait:3;shot:" + shot("b.png") + ";quit",
      panel);
  Shot sb(shot("b.png"));
  ASSERT_TRUE(sb.px);
  EXPECT_GT(dimmed_share(sb, sp, a.ratio(), h, left), 0.9f);

  // Browse ROM opens the built-in browser inside the dialog; the typed
  // path and "Use selected file" choose the image; continue closes it.
  const std::string rom = dir_ + "/game.sfc";
  std::ofstream(rom, std::ios::binary) << std::string(64 * 1024, 'x');
  const std::string forced = "QUORVEX_BUILTIN_FILE_PICKER=1";
  const Seen open = run("snes-generation", "wait:2;" + click(browse) + ";wait:3;quit", panel, forced);
  ASSERT_TRUE(open.items.count("Use selected file")) << open.out;
  run("snes-generation",
      "wait:2;" + click(browse) + ";wait:3;text:" + rom + ";wait:2;" + click(open.items.at("Use selected file")) +
          ";wait:3;" + click(cont) + ";wait:3;shot:" + shot("c.png") + ";quit",
      panel, forced);
  Shot sc(shot("c.png"));
  ASSERT_TRUE(sc.px);
  EXPECT_LT(dimmed_share(sc, sp, a.ratio(), h, left), 0.1f) << "the dialog is gone";
  EXPECT_EQ(differing(sc, sp), 0) << "the plain frame again";
  EXPECT_NE(text_of(dir_ + "/rom.cfg").find(rom), std::string::npos) << text_of(dir_ + "/rom.cfg");
}

TEST_F(ScreensDriver, WithoutAServiceTheOnlineCardIsDisabledAndTheLanCardLeadsOn) {
  const Seen b = run("snes", "view:netplay_mode;wait:1;shot:" + shot("b.png") + ";quit");
  ASSERT_TRUE(b.items.count("##card")) << b.out;
  const Rect online = b.items.at("##card");  // the second card drawn
  const float card = online.x1 - online.x0;
  const Rect lan{online.x0 - card - 24, online.y0, online.x0 - 24, online.y1};
  const LauncherTheme theme = default_palette();
  Shot sb(shot("b.png"));
  ASSERT_TRUE(sb.px);
  auto muted = [&](const uint8_t* p) { return near(p, theme.text_muted); };
  EXPECT_GT(count_in(sb, lan, b.ratio(), muted), 10) << "the LAN card's text in text_muted";
  EXPECT_EQ(count_in(sb, online, b.ratio(), muted), 0) << "the online card's text faded";
  run("snes", "view:netplay_mode;wait:1;" + click(lan) + ";wait:3;shot:" + shot("c.png") + ";quit");
  Shot sc(shot("c.png"));
  ASSERT_TRUE(sc.px);
  EXPECT_GT(differing(sb, sc), 1000);
  EXPECT_EQ(count_in(sc, lan, b.ratio(), muted), 0) << "view 3: the cards are gone";
}

TEST_F(ScreensDriver, TheCoverGalleryShowsEachPictureAndAnEnlargedView) {
  std::filesystem::create_directories(dir_ + "/covers/SLUS-00001");
  const struct {
    const char* name;
    uint8_t r, g, b;
  } pictures[] = {{"front.png", 0xE0, 0x20, 0x20}, {"back.png", 0x20, 0xE0, 0x20}, {"disc.png", 0x20, 0x20, 0xE0}};
  for (const auto& p : pictures)
    ASSERT_TRUE(cover_fixtures::write_png(dir_ + "/covers/SLUS-00001/" + p.name, 200, 280, p.r, p.g, p.b));
  std::ofstream(dir_ + "/disc1.cue") << "disc";
  const std::string image = "--panel game_panel --image " + dir_ + "/disc1.cue";
  auto coloured = [](const Shot& s, const Rect& r, float ratio, int cr, int cg, int cb) {
    const Rect inner{r.x0 + 4, r.y0 + 4, r.x1 - 4, r.y1 - 4};
    const int n = count_in(s, inner, ratio, [&](const uint8_t* p) { return near(p, cr, cg, cb, 4); });
    const int all = (int)((inner.x1 - inner.x0) * ratio) * (int)((inner.y1 - inner.y0) * ratio);
    return all > 0 && n > all * 9 / 10;
  };
  const Seen g1 = run("psx-covers", "wait:3;shot:" + shot("g1.png") + ";quit", image);
  EXPECT_EQ(g1.err.find("ImGui assert"), std::string::npos) << g1.err;
  ASSERT_TRUE(g1.items.count("##enlarge_cover") && g1.items.count("##cover_next")) << g1.out;
  const Rect cover = g1.items.at("##enlarge_cover");
  Shot s1(shot("g1.png"));
  ASSERT_TRUE(s1.px);
  EXPECT_TRUE(coloured(s1, cover, g1.ratio(), 0xE0, 0x20, 0x20)) << "the front picture";
  const Seen g2 = run("psx-covers", "wait:3;" + click(g1.items.at("##cover_next")) + ";wait:3;shot:" + shot("g2.png") +
                                        ";quit",
                      image);
  Shot s2(shot("g2.png"));
  ASSERT_TRUE(s2.px);
  EXPECT_TRUE(coloured(s2, cover, g2.ratio(), 0x20, 0xE0, 0x20)) << "the back picture";
  const Seen g3 = run("psx-covers", "wait:3;" + click(cover) + ";wait:4;shot:" + shot("g3.png") + ";quit", image);
  ASSERT_TRUE(g3.items.count("##large_cover") && g3.items.count("Close")) << g3.out;
  const float w = (float)g3.logical_w, h = (float)g3.logical_h;
  const Rect& large = g3.items.at("##large_cover");
  EXPECT_GE(large.x0, 0.1f * w);
  EXPECT_LE(large.x1, 0.9f * w);
  EXPECT_GE(large.y0, 0.075f * h);
  EXPECT_LE(g3.items.at("Close").y1, 0.925f * h);
  Shot s3(shot("g3.png"));
  ASSERT_TRUE(s3.px);
  EXPECT_TRUE(coloured(s3, large, g3.ratio(), 0xE0, 0x20, 0x20));
  // The modal's edges: inside and outside them the pixels differ.
  const float r = g3.ratio();
  const int mid = (int)(0.5f * h * r);
  auto same = [&](int x0, int x1) { return near(s3.at(x0, mid), s3.at(x1, mid)[0], s3.at(x1, mid)[1], s3.at(x1, mid)[2], 2); };
  EXPECT_FALSE(same((int)(0.1f * w * r) - 3, (int)(0.1f * w * r) + 3)) << "left edge at 0.1 of the width";
  EXPECT_FALSE(same((int)(0.9f * w * r) - 3, (int)(0.9f * w * r) + 3)) << "right edge at 0.9 of the width";
}

}  // namespace
