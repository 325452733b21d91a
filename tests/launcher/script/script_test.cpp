// The automation script without a window: parsing, stepping, the pushed
// SDL events and the "[dbg]" lines.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/model/cards_paks.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/job.h"
#include "launcher/model/peripherals.h"
#include "launcher/model/save_import.h"
#include "launcher/script/script.h"
#include "tests/launcher/fakes/fake_content.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/fakes/fake_mod_provider.h"

namespace {

// Drives the automation script by parsing a text and stepping it by hand, then checks the SDL
// events, the stderr lines and the model. Parsing replaces the one global script; a step runs at
// most one command and returns true once the run is over. Steps with a model run all commands,
// launcher_script_tick_window only those that need none. The play gate and the netplay handler are
// global as well, so SetUp clears them, and TearDown drops the script before SDL quits.
class Script : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS));
    // Events already queued by SDL's start must not be counted as pushed by a command.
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
    // Parsing prints its own count line, so it is done before the capture starts and err holds
    // only what the command said. One step is made: with several commands in the text, the rest
    // stay in line.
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
  // Splitting at ";" gives two blank pieces, the wait and the shot with a leading blank; the blank
  // pieces are not counted.
  parse_launcher_script("  ;;wait:3; shot:a.png");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[dbg] script: 2 commands\n");
  EXPECT_EQ(launcher_script_command_count(), 2);
  testing::internal::CaptureStderr();
  // The first step reads the wait, the next three count it down. The shot runs on the fifth step,
  // and only the sixth reports the end.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(step_launcher_script(nullptr, &model_)) << i;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the wait and three idle frames";
  // The shot runs next; without a window its size is 0 and it says nothing.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(step_launcher_script(nullptr, &model_));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(step_launcher_script(nullptr, &model_)) << "every command ran";
}

TEST_F(Script, AShotOfAnEmptyDrawableFailsWithoutALine) {
  for (int h : {0, -1}) {
    testing::internal::CaptureStderr();
    // The value is tried as height and then as width; either one at zero or below fails quietly.
    EXPECT_FALSE(launcher_script_screenshot("never.png", 640, h));
    EXPECT_FALSE(launcher_script_screenshot("never.png", h, 480));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST_F(Script, SeventyCommandsKeepSixtyFour) {
  std::string text;
  // Six commands more than the script holds; the surplus is dropped and the count line gives what
  // was kept.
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
  // An inactive script is not a finished one, so a step returns false and a caller does not take
  // it for the end of a run.
  EXPECT_FALSE(step_launcher_script(nullptr, &model_));
}

TEST_F(Script, AWaitOfTenClosesOnTheTwelfthStep) {
  parse_launcher_script("wait:10");
  // Step 1 reads the wait and steps 2 to 11 are its ten idle frames, so step 12 is the first to
  // find nothing left.
  for (int i = 1; i <= 11; ++i) EXPECT_FALSE(step_launcher_script(nullptr, &model_)) << i;
  EXPECT_TRUE(step_launcher_script(nullptr, &model_));
}

TEST_F(Script, ClicksNeedTwoCoordinatesAndAButtonOneToFive) {
  std::vector<SDL_Event> e = run("click:100,200");
  // A click is a motion to the point, then a press and a release. Without a third number the left
  // button, 1, is used.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].type, (Uint32)SDL_EVENT_MOUSE_MOTION);
  EXPECT_EQ(e[1].type, (Uint32)SDL_EVENT_MOUSE_BUTTON_DOWN);
  EXPECT_EQ(e[1].button.button, 1);
  EXPECT_FLOAT_EQ(e[1].button.x, 100);
  EXPECT_FLOAT_EQ(e[1].button.y, 200);
  EXPECT_EQ(e[2].type, (Uint32)SDL_EVENT_MOUSE_BUTTON_UP);
  EXPECT_EQ(run("click:100,200,3")[1].button.button, 3);
  // A button out of range or a missing coordinate drops the whole command, so not even the motion
  // is pushed.
  EXPECT_TRUE(run("click:100,200,6").empty());
  EXPECT_TRUE(run("click:100").empty());
}

TEST_F(Script, KeysByNameAndEscapeWithoutTheTable) {
  std::vector<SDL_Event> e = run("key:escape");
  // One key command pushes the press and the release.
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
  // Axis 5 is the last one accepted. A value must fit the event's signed 16 bits, so 40000 is
  // refused rather than wrapped.
  EXPECT_TRUE(run("padaxis:6,100").empty());
  EXPECT_TRUE(run("padaxis:1,40000").empty());
  // A pad button pushes press and release, and 31 is the highest number taken.
  EXPECT_EQ(run("padbutton:31").size(), 2u);
  EXPECT_TRUE(run("padbutton:32").empty());
}

TEST_F(Script, WithoutAModelOnlyWindowCommandsRun) {
  parse_launcher_script("view:mods;click:1,2");
  // The view command needs the model, so it stays at the head of the line, and the click behind it
  // may not overtake it. Order is kept even if a command that could run has to wait.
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
  // SetUp left no play gate, so the play is refused. The tick then sets the model's action to 2
  // and the wait is not reached.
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
  // The refusal ends the run in the same step. A last command that succeeds would return false
  // here and true on the next step.
  EXPECT_TRUE(step_launcher_script(nullptr, &model_));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[dbg] netplay command refused: leave\n");
}

int32_t refuse_attach(void*, int32_t, const RecompLauncherCPeripheralConfig* config, char* message, size_t size) {
  // The reason written here is what the script prints after "[dbg] peripheral: ".
  snprintf(message, size, "no card in %s", config->image_path);
  return 0;
}

// A save-import service that describes no source.
const LauncherSaveImportProvider kRefusingSaves = {
    nullptr, [](void*, int32_t, SaveImportInfo*) -> int32_t { return 0; },
    [](void*, int32_t, const char*) -> int32_t { return 0; }, [](void*, int32_t, int32_t) -> int32_t { return 0; },
    [](void*) -> const char* { return ""; }};

// The model's commands that report a refusal, and those whose operations
// come with later pages, each with its one line.
TEST_F(Script, ModelCommandsReportWhatTheyRefuse) {
  // One row offering one device. Of the four peripheral commands in the table, only the first gets
  // as far as the refusing hook; the others are dropped without a line.
  static const LauncherPeripheralDevice devices[] = {{"Card", 1, {}}};
  static LauncherPeripheralRow rows[1] = {};
  rows[0].devices = devices;
  rows[0].device_count = 1;
  struct Case {
    const char* command;
    bool save_service;
    const char* line;
  } cases[] = {
      {"peripheral:0,0,1,/cards/a.img", false, "[dbg] peripheral: no card in /cards/a.img\n"},
      {"peripheral:1,0,1,/cards/a.img", false, ""},
      {"peripheral:0,0,2,/cards/a.img", false, ""},
      {"peripheral:0,0", false, ""},
      {"import-save:/saves/a.srm", true, "[dbg] Save preview refused\n"},
      {"import-save-source:0", false, "[dbg] Save source selection refused\n"},
      {"import-save-file:1", false, "[dbg] Save file selection refused\n"},
      {"import-save-review", false, "[dbg] Save import review refused\n"},
      {"import-save-confirm", false, "[dbg] Save import confirmation refused\n"},
      {"tab:1", false, ""},
      {"resource-import:a", false, "[dbg] resource import refused: a\n"},
      {"content-submit", false, ""},
      {"content-import:pack|/p/a.zip", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // A fresh model each time keeps the outcome of one command from changing the next.
    model_ = LauncherModel{};
    model_.peripherals = rows;
    model_.peripheral_count = 1;
    model_.peripheral_attach_hook = reinterpret_cast<LauncherHostHook>(refuse_attach);
    // Most cases run without a save service, and their refusals come from the missing service
    // rather than from its answer.
    model_.save_import_provider = c.save_service ? &kRefusingSaves : nullptr;
    std::string err;
    run(c.command, &err);
    EXPECT_EQ(err, c.line);
  }
}

// The review's commands over a source with two saves, and the disc choice.
TEST_F(Script, TheSaveReviewAndTheDiscFollowTheirCommands) {
  FakeGameImages images;
  images.add("Disc", "/d/disc.cue", true, true);
  // The test plays the save job itself: the commands only set save_import_state to ask for work, 1
  // for the preview and 2 for the import, and setting it back to 0 stands for the job having
  // finished.
  FakeSaveImports saves;
  saves.list("/saves/memcard.mcr", {{1, true}, {2, true}});
  model_.system = launcher_system_profile("psx");
  model_.cfg_writes_forbidden = 1;
  model_.game_image_provider = &images.provider;
  model_.save_import_provider = &saves.table;
  std::string err;
  run("import-save:/saves/memcard.mcr", &err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(model_.save_import_state, 1) << "the preview is asked of the save job";
  EXPECT_STREQ(model_.save_import_path, "/saves/memcard.mcr");
  model_.save_import_state = 0;  // the job previewed it
  run("import-save-review", &err);
  EXPECT_EQ(model_.save_import_awaiting_choice, 1);
  // Confirming needs a chosen file, so the same command is refused here and accepted after
  // import-save-file.
  run("import-save-confirm", &err);
  EXPECT_EQ(err, "[dbg] Save import confirmation refused\n") << "no file chosen yet";
  run("import-save-file:2", &err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(model_.save_import_file_id, 2);
  run("import-save-confirm", &err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(model_.save_import_state, 2);
  model_.save_import_state = 0;
  // run() makes one step, which opens the review again; the extra step below runs the cancel.
  run("import-save-review;import-save-cancel", &err);
  step_launcher_script(nullptr, &model_);
  EXPECT_EQ(model_.save_import_awaiting_choice, 0);

  LauncherDiscRow rows[2] = {{1, "Disc 1", "d1.cue"}, {2, "Disc 2", "d2.cue"}};
  model_.disc_slots = rows;
  model_.disc_slot_count = 2;
  run("disc:1", &err);
  EXPECT_EQ(launcher_selected_disc(&model_), 1);
  EXPECT_EQ(err, "");
}

// The player tab, start option and card slot commands select through the
// model's own operations, which bound them.
TEST_F(Script, TheTabStartAndCardCommandsSelect) {
  std::string err;
  run("tab:3", &err);
  EXPECT_EQ(model_.selected_player_tab, 3);
  // A tab past the end is held at the last one, while an unknown start option further down clears
  // the selection to -1.
  run("tab:99", &err);
  EXPECT_EQ(model_.selected_player_tab, LAUNCHER_MAX_PLAYERS - 1);
  run("cardtab:1", &err);
  EXPECT_EQ(launcher_selected_card_slot(&model_), 1);
  run("cardtab:0", &err);
  EXPECT_EQ(launcher_selected_card_slot(&model_), 0);
  // Set to 0 first, so that the -1 below is known to come from the command.
  model_.selected_start_option = 0;
  run("start:5", &err);
  EXPECT_EQ(model_.selected_start_option, -1) << "no such start option";
  EXPECT_EQ(err, "");
}

// The mod commands work on the selected feature: an option is set on it,
// and a resource import goes to the prepare job's import for it.
TEST_F(Script, ModCommandsActOnTheSelectedFeature) {
  FakeModProvider mods;
  static int import_slot;  // present: the provider imports resources
  // A non-null entry is enough to mark the provider as able to import resources.
  mods.table.further[LAUNCHER_PROVIDER_RESOURCE_IMPORT] = &import_slot;
  model_.mod_provider = &mods.table;
  std::string err;
  run("mod-select:1", &err);
  EXPECT_EQ(model_.mods_selected_feature, 1);
  // Names of 96 characters must appear whole in the refusal lines, for options and for imports
  // alike.
  run(("mod-option:" + std::string(96, 'n') + ":1").c_str(), &err);
  EXPECT_EQ(err, "Launcher script: mod option rejected: " + std::string(96, 'n') + "\n");
  run(("resource-import:" + std::string(96, 'r') + ":/x").c_str(), &err);
  EXPECT_EQ(err, "[dbg] resource import refused: " + std::string(96, 'r') + "\n");
  // This import passes the script's own checks and reaches the prepare job. The refusal made there
  // goes to the model's status line, so stderr stays empty.
  run("resource-import:pack:/games/other.sfc", &err);
  EXPECT_EQ(err, "");
  EXPECT_STREQ(model_.status_line, "Select your game image before importing content.")
      << "the selected feature's import was asked for, and refused without a game image";
}

// The custom content commands: an import needs both separators and opens
// the custom content view; submit and cancel answer the provider's review.
TEST_F(Script, ContentCommandsImportAndAnswerTheReview) {
  FakeContent content;
  content.types = {FakeContent::type("pack")};
  content.review = {FakeContent::field("name")};
  model_.content_provider = &content.table;
  // The text needs type, path and name. With the name missing, neither the provider nor the
  // current view is touched.
  run("content-import:pack|/p/a.zip");
  EXPECT_TRUE(content.calls.empty()) << "one separator: nothing";
  EXPECT_EQ(model_.current_view, LAUNCHER_VIEW_DASHBOARD);
  // Only the first two bars split the text: type "pack", path "/p/a.zip" and name "My|Pack".
  run("content-import:pack|/p/a.zip|My|Pack");
  ASSERT_EQ(content.calls, std::vector<std::string>{"start pack|/p/a.zip||My|Pack"}) << "the name keeps later bars";
  EXPECT_EQ(model_.current_view, LAUNCHER_VIEW_CUSTOM_CONTENT);
  // The fake reports state 4, and the poll brings the review into the model, where submit can
  // answer it with the field's default.
  content.status.state = 4;
  launcher_poll_content_import(&model_);
  run("content-submit");
  EXPECT_EQ(content.submitted, std::vector<std::string>{"name=name-default"});
  EXPECT_EQ(model_.content_status.state, 1);
  // Submitting left the model in state 1. The fake goes to 0 and back to 4, with a poll after
  // each, so that there is a review to cancel.
  content.status.state = 0;
  launcher_poll_content_import(&model_);
  content.status.state = 4;
  launcher_poll_content_import(&model_);
  content.cancel_answer = 0;
  run("content-cancel");
  EXPECT_EQ(model_.content_status.state, 4) << "a refused cancel keeps the review";
  content.cancel_answer = 1;
  run("content-cancel");
  EXPECT_EQ(model_.content_status.state, 0);
  // Releases what the polls set up for the review while the fake provider still exists.
  launcher_release_content_review(&model_);
}

int accept_and_launch(LauncherModel* m) {
  // An action of 1 together with a true answer tells the script that the play went through and
  // launched.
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
  // A decoy: if the next run read the variable, the wait would replace the remaining commands and
  // quit would not run.
  setenv("KVT_SCRIPT", "wait:100", 1);
  launcher_script_begin();  // the next run continues instead of reading the variable
  unsetenv("KVT_SCRIPT");
  LauncherModel next{};
  // A single tick is enough for quit, since the skipped wait-start does not use up a step. The
  // model is new, so its action can only come from this run.
  launcher_script_tick(nullptr, &next);
  EXPECT_EQ(next.action, 2) << "quit ran next";
}

}  // namespace
