// What a user sees of the play footer, through host-test's launcher on a
// private Xvfb screen: a click on PLAY where the footer puts it boots the
// verified image; without an image PLAY is drawn disabled, hovering it
// shows why and a click leaves the launcher open; "Skip launcher on boot"
// asks first and, confirmed, lands in config.ini for the host's reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "host/config/host_config.h"
#include "launcher/netplay/play_footer_state.h"
#include "launcher/record/theme_palette.h"
#include "runtime/checksum/checksum.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/launcher/driver/driver_runs.h"
#include "tests/launcher/netplay/item_lines.h"

namespace {

// The launcher is never asked for these: SetUp turns them into click targets and pixel areas, so
// they have to match the window the launcher opens and its footer height. Only the width is
// checked against a screenshot.
constexpr float kWidth = 1100, kHeight = 880, kBand = 92;

// Every test starts from an image, its hash and a config in its own directory, and run() then
// drives the host executable with a click script. play_ and skip_ are computed with
// footer_geometry rather than read from the launcher, and they serve both as click coordinates and
// as screenshot areas, so one screenshot pixel must equal one window unit.
class PlayFooterE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    const std::string image = read(ENTRY_CAPTURE_IMAGE);
    ASSERT_FALSE(image.empty());
    write(path("image.sfc"), image);
    uint8_t digest[32];
    sha256_digest(image.data(), image.size(), digest);
    char hex[65];
    // Each call writes two digits and a terminator, which the next call overwrites. The last one,
    // for i = 31, fills hex[62] to hex[64], hence the 65 bytes.
    for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    sha256_ = hex;
    write(path("t.ini"), "[Sound]\nEnableAudio = 0\n");
    // Nothing is put in this directory: run() gives it to the child as its whole PATH, so a
    // program looked up by name is not found there.
    mkdir(path("bin").c_str(), 0755);
    // Where the main frame's band starts: the body ends 92 above the
    // window's padding, and the item spacing follows it.
    const float pad = theme_.window_padding;
    // The band is as wide as the window less the padding on both sides. With a padding of 8 that
    // is 1084, and PLAY starts at 8 + 1084 - 210 = 882.
    const FooterGeometry g = footer_geometry(pad, kHeight - pad - kBand + theme_.gap_small, kWidth - 2 * pad, kBand);
    play_ = Rect{g.play_x, g.row_top, g.play_x + kFooterPlayWidth, g.row_top + kFooterButtonHeight};
    // A strip of 40 pixels from the left edge of the row, where the checkbox stands. The last test
    // counts the tick's colour in it and clicks 30 pixels in.
    skip_ = Rect{pad, g.row_top, pad + 40, g.row_top + kFooterButtonHeight};
  }
  ChildResult run(const std::vector<std::string>& args, const std::string& script,
                  std::vector<std::pair<std::string, const char*>> more = {}) {
    // env holds raw pointers, so bin needs a name of its own. It, script, sha256_ and whatever the
    // caller's pairs point to have to stay alive until run_child returns.
    const std::string bin = path("bin");
    std::vector<std::pair<std::string, const char*>> env = {{"SDL_VIDEODRIVER", nullptr},
                                                            {"QUILLON_NO_LAUNCHER", nullptr},
                                                            {"SDL_VIDEO_DRIVER", "x11"},
                                                            {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
                                                            {"PATH", bin.c_str()},
                                                            {"ASAN_OPTIONS", "detect_leaks=0"},
                                                            {"PLAY_E2E_SHA256", sha256_.c_str()},
                                                            {"KVT_SCRIPT", script.c_str()},
                                                            {"KVT_SMOKE_FRAMES", "0"},
                                                            {"QUILLON_RUN_FRAMES", "30"},
                                                            {"QUILLON_WINDOW_HIDDEN", "1"}};
    // Appended, not merged: a name that already stands above would be in the list twice, so
    // callers pass only new ones.
    env.insert(env.end(), more.begin(), more.end());
    std::vector<std::string> all = {"--config", "t.ini", "--launcher"};
    // With no args the host gets no image path, which is how a test starts the launcher without an
    // image.
    all.insert(all.end(), args.begin(), args.end());
    return run_child(FOOTER_E2E_HOST, all, dir_, env);
  }
  // Script positions are whole pixels and the cast drops the fraction: 812.75 becomes 812, still
  // well inside a button of this size.
  static std::string at(float x, float y) { return std::to_string((int)x) + "," + std::to_string((int)y); }
  const LauncherTheme theme_ = default_palette();
  std::string sha256_;
  Rect play_, skip_;
};

TEST_F(PlayFooterE2E, AClickOnPlayBootsTheVerifiedImage) {
  const std::string image = path("image.sfc"), shot = path("game.ppm");
  // The launcher's picture is taken before the click, while the button can still be seen. The
  // game's picture is asked for at frame 10, below the 30 that run() sets as QUILLON_RUN_FRAMES.
  const ChildResult r = run({image}, "wait:3;shot:" + path("dash.png") + ";click:" + at(play_.cx(), play_.cy()) + ";wait:30;quit",
                            {{"QUILLON_SCREENSHOT", shot.c_str()}, {"QUILLON_SCREENSHOT_FRAME", "10"}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Both streams are joined for the search, so it does not matter which of them carries the
  // launcher's line.
  EXPECT_NE((r.out + r.err).find("launcher: action=0 rom=" + image), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.err.find("screenshot: wrote " + shot), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("at frame 10"), std::string::npos) << r.err;
  EXPECT_EQ(read(shot).compare(0, 3, "P6\n"), 0) << "the game's own picture";
  // The button the click found is PLAY in its enabled colours.
  const Shot dash(path("dash.png"));
  ASSERT_NE(dash.px, nullptr);
  EXPECT_GT(count_in(dash, play_, 1.0f, [&](const uint8_t* p) { return near(p, theme_.accent_text); }), 20);
}

TEST_F(PlayFooterE2E, WithoutAnImagePlayIsDisabledTellsWhyAndStaysOpenWhenClicked) {
  // The host parses this as x, y and a frame counted from 1. a.png is taken after wait:2, ahead of
  // the move, and b.png after a further wait:60, so the two show the footer without and with the
  // tooltip.
  const std::string hover = at(play_.cx(), play_.cy()) + ",8";
  const ChildResult r = run({}, "wait:2;shot:" + path("a.png") + ";wait:60;shot:" + path("b.png") + ";click:" +
                                    at(play_.cx(), play_.cy()) + ";wait:3;shot:" + path("c.png") + ";quit",
                            {{"FOOTER_HOVER", hover.c_str()}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ((r.out + r.err).find("launcher: action=0"), std::string::npos) << "no launch";
  const Shot a(path("a.png")), b(path("b.png")), c(path("c.png"));
  ASSERT_TRUE(a.px && b.px && c.px) << "the launcher stayed open for every shot";
  ASSERT_EQ(a.w, (int)kWidth);
  // The label and the play icon in text_muted, nothing in the enabled
  // label's colour.
  EXPECT_GT(count_in(a, play_, 1.0f, [&](const uint8_t* p) { return near(p, theme_.text_muted); }), 20);
  EXPECT_EQ(count_in(a, play_, 1.0f, [&](const uint8_t* p) { return near(p, theme_.accent_text); }), 0);
  // The tooltip: a box of the popup colour beside the pointer, with text,
  // that was not there before the pointer came.
  const Rect around{play_.cx() - 420, play_.y0 - 120, kWidth, kHeight};
  const auto popup = [&](const uint8_t* p) { return near(p, theme_.panel); };
  // The panel colour can also occur outside the tooltip, so the growth between the two shots is
  // what counts, not the number in either.
  const int before = count_in(a, around, 1.0f, popup), after = count_in(b, around, 1.0f, popup);
  EXPECT_GT(after - before, 2000) << "the tooltip's box";
  int changed_text = 0;
  // A pixel counts when it differs between the shots and is now near the text colour, which leaves
  // out text that stood there all along. Both pictures are indexed by b's size, so they have to be
  // equally large.
  for (int y = (int)around.y0; y < b.h; ++y)
    for (int x = (int)around.x0; x < b.w; ++x)
      if (!near(a.at(x, y), b.at(x, y)[0], b.at(x, y)[1], b.at(x, y)[2], 8) && near(b.at(x, y), theme_.text)) ++changed_text;
  EXPECT_GT(changed_text, 30) << "its text \"Select a valid ROM first\"";
  EXPECT_NE(r.err.find("exit: player quit from the launcher"), std::string::npos) << r.out << r.err;
}

TEST_F(PlayFooterE2E, SkipLauncherAsksFirstAndTheConfirmedSettingReachesTheHostsReader) {
  const std::string image = path("image.sfc"), items = path("items.txt");
  const std::string box = at(skip_.x0 + 30, skip_.cy());
  // First the question, and where its buttons are.
  const ChildResult ask = run({image}, "wait:2;shot:" + path("a.png") + ";click:" + box + ";wait:3;shot:" +
                                           path("ask.png") + ";quit",
                              {{"FOOTER_ITEMS", items.c_str()}});
  EXPECT_EQ(ask.status, 0) << ask.err;
  // The host rewrites this file from scratch on every frame, so it describes the last frame drawn.
  // The question therefore has to be still open when the script quits.
  const auto seen = item_lines(read(items));
  ASSERT_TRUE(seen.count("Skip on Boot")) << read(items);
  EXPECT_EQ(read(path("t.ini")).find("SkipLauncher = 1"), std::string::npos) << "not before it is confirmed";
  const Shot a(path("a.png"));
  ASSERT_NE(a.px, nullptr);
  EXPECT_EQ(count_in(a, skip_, 1.0f, [&](const uint8_t* p) { return near(p, theme_.accent); }), 0) << "unticked";
  // Then confirmed: the box is ticked, and config.ini holds the choice.
  const Rect button = seen.at("Skip on Boot");
  // The first run left the setting unconfirmed, so the box starts unticked again and one click
  // brings up the question. The button is expected where the first run reported it.
  const ChildResult r = run({image}, "wait:2;click:" + box + ";wait:3;click:" + at(button.cx(), button.cy()) +
                                         ";wait:3;shot:" + path("b.png") + ";quit");
  EXPECT_EQ(r.status, 0) << r.err;
  const Shot b(path("b.png"));
  ASSERT_NE(b.px, nullptr);
  EXPECT_GT(count_in(b, skip_, 1.0f, [&](const uint8_t* p) { return near(p, theme_.accent); }), 10) << "ticked";
  const std::string ini = read(path("t.ini"));
  const size_t general = ini.find("[General]");
  ASSERT_NE(general, std::string::npos) << ini;
  // Cuts out the section: it ends at the next line that begins with a bracket, or at the end of
  // the text if there is none. The same key under another heading would thus not satisfy the test.
  const size_t next = ini.find("\n[", general + 1);
  EXPECT_NE(ini.substr(general, next == std::string::npos ? std::string::npos : next - general).find("SkipLauncher = 1"),
            std::string::npos)
      << ini;
  // The launcher ran in a child process, so its settings are not visible here. This loads the file
  // into the test process's own global, which keeps the values afterwards.
  config_load(path("t.ini").c_str());
  EXPECT_TRUE(g_host_settings.skip_launcher);
}

}  // namespace
