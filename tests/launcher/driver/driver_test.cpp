// The launcher driver end to end under Xvfb: smoke frames end the run with
// the entry's quit code, and a test panel's pixels reach the shot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <SDL3/SDL.h>

#include "host/config/host_config.h"
#include "host/config/keybinds.h"
#include "tests/launcher/driver/driver_runs.h"

namespace {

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

  // The host's readers bind them: the Q key gives A's bit of player 1, and
  // the pad's button 1 (east) is A (1 + its place in the Controls list).
  setenv("APPIMAGE", (dir_ + "/host").c_str(), 1);
  testing::internal::CaptureStdout();
  keybinds_load(nullptr);
  testing::internal::GetCapturedStdout();
  unsetenv("APPIMAGE");
  bool held[SDL_SCANCODE_COUNT] = {};
  held[SDL_SCANCODE_Q] = true;
  EXPECT_EQ(keybinds_player_word(held, 0, 1), 1u << 8) << "A in the serial order";
  testing::internal::CaptureStderr();
  config_load((dir_ + "/config.ini").c_str());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(padmap_lookup_player(0, SDL_GAMEPAD_BUTTON_EAST, 0), 1 + 6);
}

}  // namespace

// ---- What a user sees, through the driver and the fake emoji provider. ----

namespace {

const uint8_t kFakeEmoji[3] = {32, 200, 96};  // the fake provider's colour

bool emoji_pixel(const uint8_t* p) { return near(p, kFakeEmoji[0], kFakeEmoji[1], kFakeEmoji[2]); }

}  // namespace

TEST_F(LauncherDriverSees, TheShotHoldsTheTitleTheColourEmojiAndTheFlag) {
  const LauncherTheme theme = default_palette();
  const std::string a = dir_ + "/a.png", b = dir_ + "/b.png";
  const Seen s = see("", "wait:2;shot:" + a + ";quit");
  ASSERT_EQ(code(s), "code=1 path=\n") << s.out << s.err;
  size_t line = s.err.find("[qvx] color emoji backend: fake; flags: provider\n");
  EXPECT_NE(line, std::string::npos) << s.err;
  EXPECT_EQ(s.err.find("[qvx] color emoji backend", line + 1), std::string::npos) << "the backend line once";
  EXPECT_EQ(s.err.find("ImGui assert"), std::string::npos) << s.err;
  const std::string no_sheet = "[qvx] no flag sheet at assets/img/flags.png; flags fall back to the emoji provider\n";
  line = s.err.find(no_sheet);
  EXPECT_NE(line, std::string::npos) << s.err;
  EXPECT_EQ(s.err.find(no_sheet, line + 1), std::string::npos);
  Shot shot(a);
  ASSERT_NE(shot.px, nullptr);
  EXPECT_EQ(shot.w, s.pixel_w);
  EXPECT_EQ(shot.h, s.pixel_h);
  EXPECT_TRUE(near(shot.at(0, 0), theme.background));
  EXPECT_TRUE(near(shot.at(shot.w - 1, shot.h - 1), theme.background));

  for (const char* label : {"##title", "##title_emoji", "##emoji", "##flag", "Quit"})
    ASSERT_EQ(s.items.count(label), 1u) << label << "\n" << s.out;
  const float ratio = (float)s.pixel_w / (float)s.logical_w;
  EXPECT_GT(count_in(shot, s.items.at("##title"), ratio, [&](const uint8_t* p) { return near(p, theme.text); }), 20)
      << "the title in the text colour";
  for (const char* label : {"##emoji", "##title_emoji", "##flag"}) {
    const Rect& r = s.items.at(label);
    EXPECT_TRUE(emoji_pixel(shot.at((int)(r.cx() * ratio), (int)(r.cy() * ratio)))) << label;
    const float area = (r.x1 - r.x0 - 1) * (r.y1 - r.y0) * ratio * ratio;
    EXPECT_GE(count_in(shot, r, ratio, emoji_pixel), (int)(area * 0.8f)) << label << " filled by the glyph";
  }
  const Rect& base = s.items.at("##emoji");
  const Rect& title = s.items.at("##title_emoji");
  EXPECT_NEAR((title.y1 - title.y0) / (base.y1 - base.y0), 1.55, 0.05) << "the header's emoji is 1.55x";

  see("", "wait:2;shot:" + b + ";quit");
  EXPECT_EQ(text_of(a), text_of(b)) << "two runs of the same script give the same bytes";
  EXPECT_FALSE(text_of(a).empty());
}

// The sheet is looked for against the assets root.
TEST_F(LauncherDriverSees, AFlagSheetInTheAssetsFolderIsLoaded) {
  mkdir((dir_ + "/assets/img").c_str(), 0755);
  FILE* f = fopen((dir_ + "/assets/img/flags.png").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  const Seen s = see("", "quit");
  EXPECT_EQ(code(s), "code=1 path=\n");
  EXPECT_EQ(s.err.find("[qvx] no flag sheet"), std::string::npos) << s.err;
  EXPECT_NE(s.err.find("[qvx] color emoji backend: fake; flags: bundled sheet\n"), std::string::npos) << s.err;
}

TEST_F(LauncherDriverSees, AClickOnQuitEndsTheRunAndOneBesideItDoesNot) {
  const Seen layout = see("", "wait:1;quit");
  ASSERT_EQ(layout.items.count("Quit"), 1u) << layout.out;
  const Rect q = layout.items.at("Quit");
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    const std::string env = scale == 2.0f ? "KVT_FORCE_SCALE=2" : "";
    const std::string shot = dir_ + "/after.png";
    char on[96], beside[96];
    std::snprintf(on, sizeof on, "wait:2;click:%d,%d;wait:3;shot:%s;quit", (int)(q.cx() * scale),
                  (int)(q.cy() * scale), shot.c_str());
    std::snprintf(beside, sizeof beside, "wait:2;click:%d,%d;wait:3;shot:%s;quit", (int)(q.cx() * scale),
                  (int)((q.y1 + 10) * scale), shot.c_str());
    Seen s = see(env, on);
    EXPECT_EQ(code(s), "code=1 path=\n");
    EXPECT_EQ(s.err.find("[dbg] shot"), std::string::npos) << "Quit ended the run before the shot\n" << s.err;
    ASSERT_EQ(s.items.count("Quit"), 1u);
    EXPECT_NEAR(s.items.at("Quit").cx(), q.cx(), 2.0) << "about the same layout in logical units";
    s = see(env, beside);
    EXPECT_EQ(code(s), "code=1 path=\n");
    char line[160];
    std::snprintf(line, sizeof line, "[dbg] shot -> %s (%dx%d)\n", shot.c_str(), s.pixel_w, s.pixel_h);
    EXPECT_NE(s.err.find(line), std::string::npos) << "the script went on\n" << s.err;
    EXPECT_EQ(s.pixel_w, (int)(s.logical_w * scale));
    EXPECT_EQ(s.pixel_h, (int)(s.logical_h * scale));
    Shot after(shot);
    EXPECT_EQ(after.w, s.pixel_w);
    EXPECT_EQ(after.h, s.pixel_h);
  }
}

TEST_F(LauncherDriverSees, AnAssertInAPanelReachesTheInstalledHandler) {
  const Seen s = see("", "wait:1;quit", "--panel unbalanced_end");
  EXPECT_EQ(code(s), "code=1 path=\n");
  EXPECT_NE(s.err.find("launcher-driver: ImGui assert: "), std::string::npos) << s.err;
}

// The run loop answers a pending card file selection after the frame: the
// desktop has no card file service, so the manager's status says so and the
// continuation never runs.
TEST_F(LauncherDriverSees, APendingCardSelectionIsAnsweredWithTheMissingServiceText) {
  const Seen s = see("", "wait:3;quit", "--panel card_selection");
  EXPECT_EQ(code(s), "code=1 path=\n");
  const std::string line = "card status: No writable card service is available on this platform.\n";
  const size_t at = s.err.find(line);
  EXPECT_NE(at, std::string::npos) << s.err;
  EXPECT_EQ(s.err.find("card status:", at + 1), std::string::npos) << s.err;
  EXPECT_EQ(s.err.find("card chosen"), std::string::npos) << s.err;
}
