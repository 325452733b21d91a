// The automation script without a window: parsing, stepping, the pushed
// SDL events and the "[dbg]" lines.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/script/script.h"

namespace {

class Script : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS));
    drain();
    launcher_script_set_play_gate(nullptr);
    launcher_script_set_netplay_handler(nullptr);
    model_ = LauncherModel{};
  }
  void TearDown() override {
    parse_launcher_script(nullptr);
    SDL_Quit();
  }
  std::vector<SDL_Event> drain() {
    std::vector<SDL_Event> out;
    SDL_Event e;
    while (SDL_PollEvent(&e)) out.push_back(e);
    return out;
  }
  // Runs one command and hands back what it pushed and printed.
  std::vector<SDL_Event> run(const char* text, std::string* err = nullptr) {
    parse_launcher_script(text);
    testing::internal::CaptureStderr();
    step_launcher_script(nullptr, &model_);
    const std::string e = testing::internal::GetCapturedStderr();
    if (err) *err = e;
    return drain();
  }
  LauncherModel model_{};
};

TEST_F(Script, BlanksAndEmptyPiecesAreDroppedAndAWaitSkipsFrames) {
  testing::internal::CaptureStderr();
  parse_launcher_script("  ;;wait:3; shot:a.png");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[dbg] script: 2 commands\n");
  EXPECT_EQ(launcher_script_command_count(), 2);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(step_launcher_script(nullptr, &model_)) << i;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the wait and three idle frames";
  // The shot runs next; without a window its size is 0 and it says nothing.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(step_launcher_script(nullptr, &model_));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(step_launcher_script(nullptr, &model_)) << "every command ran";
}

TEST_F(Script, SeventyCommandsKeepSixtyFour) {
  std::string text;
  for (int i = 0; i < 70; ++i) text += "wait:0;";
  testing::internal::CaptureStderr();
  parse_launcher_script(text.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[dbg] script: 64 commands\n");
  EXPECT_EQ(launcher_script_command_count(), 64);
}

TEST_F(Script, AnEmptyTextLeavesTheScriptInactive) {
  parse_launcher_script("");
  EXPECT_FALSE(launcher_script_active());
  parse_launcher_script(" ; ;");
  EXPECT_FALSE(launcher_script_active());
  EXPECT_FALSE(step_launcher_script(nullptr, &model_));
}

TEST_F(Script, AWaitOfTenClosesOnTheTwelfthStep) {
  parse_launcher_script("wait:10");
  for (int i = 1; i <= 11; ++i) EXPECT_FALSE(step_launcher_script(nullptr, &model_)) << i;
  EXPECT_TRUE(step_launcher_script(nullptr, &model_));
}

TEST_F(Script, ClicksNeedTwoCoordinatesAndAButtonOneToFive) {
  std::vector<SDL_Event> e = run("click:100,200");
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].type, (Uint32)SDL_EVENT_MOUSE_MOTION);
  EXPECT_EQ(e[1].type, (Uint32)SDL_EVENT_MOUSE_BUTTON_DOWN);
  EXPECT_EQ(e[1].button.button, 1);
  EXPECT_FLOAT_EQ(e[1].button.x, 100);
  EXPECT_FLOAT_EQ(e[1].button.y, 200);
  EXPECT_EQ(e[2].type, (Uint32)SDL_EVENT_MOUSE_BUTTON_UP);
  EXPECT_EQ(run("click:100,200,3")[1].button.button, 3);
  EXPECT_TRUE(run("click:100,200,6").empty());
  EXPECT_TRUE(run("click:100").empty());
}

TEST_F(Script, KeysByNameAndEscapeWithoutTheTable) {
  std::vector<SDL_Event> e = run("key:escape");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].key.key, SDLK_ESCAPE);
  EXPECT_TRUE(e[0].key.down);
  EXPECT_FALSE(e[1].key.down);
  EXPECT_EQ(run("key:x")[0].key.scancode, SDL_SCANCODE_X);
  std::string err;
  EXPECT_TRUE(run("key:nosuchkey", &err).empty());
  EXPECT_EQ(err, "[dbg] unknown key: nosuchkey\n");
}

TEST_F(Script, PadAxesAndButtonsInRange) {
  std::vector<SDL_Event> e = run("padaxis:5,32767");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].type, (Uint32)SDL_EVENT_GAMEPAD_AXIS_MOTION);
  EXPECT_EQ(e[0].gaxis.which, 42u);
  EXPECT_EQ(e[0].gaxis.axis, 5);
  EXPECT_EQ(e[0].gaxis.value, 32767);
  EXPECT_TRUE(run("padaxis:6,100").empty());
  EXPECT_TRUE(run("padaxis:1,40000").empty());
  EXPECT_EQ(run("padbutton:31").size(), 2u);
  EXPECT_TRUE(run("padbutton:32").empty());
}

TEST_F(Script, WithoutAModelOnlyWindowCommandsRun) {
  parse_launcher_script("view:mods;click:1,2");
  EXPECT_FALSE(launcher_script_tick_window(nullptr));
  EXPECT_TRUE(drain().empty()) << "the view waits in line";
  EXPECT_FALSE(step_launcher_script(nullptr, &model_));
  EXPECT_EQ(model_.current_view, LAUNCHER_VIEW_MODS);
  EXPECT_FALSE(launcher_script_tick_window(nullptr));
  EXPECT_EQ(drain().size(), 3u) << "the click runs while a job runs";
}

TEST_F(Script, ARefusedPlayEndsTheRun) {
  std::string err;
  parse_launcher_script("play;wait:5");
  testing::internal::CaptureStderr();
  launcher_script_tick(nullptr, &model_);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[dbg] Play refused by the normal launch gate\n");
  EXPECT_EQ(model_.action, 2);
}

TEST_F(Script, UnknownCommandsAndRefusedNetplaySayTheirLine) {
  std::string err;
  run("jump:3", &err);
  EXPECT_EQ(err, "[dbg] unknown command: jump:3\n");
  launcher_script_set_netplay_handler(netplay_script_command);
  parse_launcher_script("netplay:leave");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(step_launcher_script(nullptr, &model_));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[dbg] netplay command refused: leave\n");
}

int accept_and_launch(LauncherModel* m) {
  m->action = 1;
  return 1;
}

// An accepted play that launched: the next "netplay:wait-start" is skipped
// and the rest carries over into the next launcher run of the process.
TEST_F(Script, ALaunchCarriesTheRestOverAndSkipsWaitStart) {
  launcher_script_set_play_gate(accept_and_launch);
  parse_launcher_script("play;netplay:wait-start;quit");
  testing::internal::CaptureStderr();
  launcher_script_tick(nullptr, &model_);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[dbg] Play requested through the normal button action\n");
  EXPECT_EQ(model_.action, 1);
  setenv("KVT_SCRIPT", "wait:100", 1);
  launcher_script_begin();  // the next run continues instead of reading the variable
  unsetenv("KVT_SCRIPT");
  LauncherModel next{};
  launcher_script_tick(nullptr, &next);
  EXPECT_EQ(next.action, 2) << "quit ran next";
}

}  // namespace
