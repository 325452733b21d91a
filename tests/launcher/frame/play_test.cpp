// PLAY, the launch preparation and the job's modal over the fake hosts and
// a commit job of the test's own: the refusals in their order, the
// two-frame request, the commit's answers, the ROM patch's refusal and what
// the modal shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "launcher/model/gate.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/play/mod_commit_job.h"
#include "launcher/ui/helpers.h"
#include "tests/launcher/frame/frame_fixture.h"
#include "tests/launcher/ui/kit_fixture.h"

namespace {

// Drives the PLAY press and the launch preparation against a fake host whose mod commit records
// its path in g_commits and returns g_commit_answer. launcher_try_play records a request or
// refuses, launcher_advance_launch_request carries it over the frames, then launcher_start_play
// prepares and launcher_set_launch_ready takes the result. That code finds the commit job through
// launcher_publish_jobs. The JobModal tests draw the progress modal straight from a job's fields
// and start no work.
std::vector<std::string> g_commits;
int32_t g_commit_answer = 1;

class Play : public ::testing::Test {
 protected:
  // The baseline leaves nothing in the way of PLAY, so a refusal comes from what the test arms.
  // The refusal test calls this again between its cases; it publishes job_ but does not reset its
  // fields.
  void SetUp() override {
    fake_host_snes(host_);
    m_ = f_.init(host_.get());
    m_->has_expected_crc32 = 1;
    m_->game_image_chosen = 1;
    m_->game_image_verdict = LAUNCHER_IMAGE_VERIFIED;
    launcher_copy_text(m_->game_image_path, sizeof m_->game_image_path, "/roms/game.sfc");
    launcher_copy_text(m_->game_image_size_text, sizeof m_->game_image_size_text, "1.0 MiB");
    g_commits.clear();
    g_commit_answer = 1;
    // The unary plus turns the lambda into a plain function pointer for the host's table. It can
    // therefore capture nothing, which is why the record and the answer are globals.
    host_.mods.table.commit = +[](void*, const char* path) -> int32_t {
      g_commits.push_back(path);
      return g_commit_answer;
    };
    host_.mods.error = "The pack is damaged.";
    launcher_publish_jobs(&job_, nullptr);
  }
  // job_ dies with the fixture, so the published pointer must go first.
  void TearDown() override { launcher_publish_jobs(nullptr, nullptr); }
  // A title whose chosen BIOS must be built first: PLAY raises the prompt.
  void bios_blocks() {
    m_->bios_required = 1;
    m_->bios_policy = 1;
    m_->bios_needs_build = 1;
    launcher_copy_text(m_->settings.bios_path, sizeof m_->settings.bios_path, "/bios/retail.bin");
  }
  FrameFixture f_;
  FakeHost host_;
  LauncherModel* m_ = nullptr;
  LauncherModCommitJob job_;
};

TEST_F(Play, PlayTwiceRecordsOneRequest) {
  EXPECT_EQ(launcher_try_play(m_), 1);
  EXPECT_EQ(m_->launch_state, 1);
  EXPECT_EQ(launcher_try_play(m_), 0);
  EXPECT_EQ(m_->launch_state, 1);
  EXPECT_TRUE(g_commits.empty()) << "the preparation waits for the run loop";
}

// Each refusal with a later one armed as a trap: the BIOS prompt is raised
// only when the checks before it passed.
TEST_F(Play, TheRefusalsComeInTheirOrderAndOnlyTheBiosOneSaysSo) {
  EXPECT_EQ(launcher_try_play(nullptr), 0);
  const struct {
    const char* name;
    std::function<void(LauncherModel*, LauncherModCommitJob*, FakeHost*)> arm;
    bool prompt;
  } cases[] = {
      {"requested", [](LauncherModel* m, LauncherModCommitJob*, FakeHost*) { m->launch_state = 2; }, false},
      {"a job runs", [](LauncherModel*, LauncherModCommitJob* j, FakeHost*) { j->running = true; }, false},
      {"save preview", [](LauncherModel* m, LauncherModCommitJob*, FakeHost*) { m->save_import_state = 1; }, false},
      {"save choice", [](LauncherModel* m, LauncherModCommitJob*, FakeHost*) { m->save_import_awaiting_choice = 1; },
       false},
      {"images", [](LauncherModel* m, LauncherModCommitJob*, FakeHost* h) { m->game_image_provider = &h->images.provider; },
       false},
      {"bios", [](LauncherModel*, LauncherModCommitJob*, FakeHost*) {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The BIOS block is armed in each case, before the case's own obstacle. A prompt flag still at
    // 0 then proves that an earlier check refused; in the last case nothing else is armed and the
    // prompt is raised.
    bios_blocks();
    c.arm(m_, &job_, &host_);
    // Read after arming, because the first case sets the state to 2 itself and the refusal must
    // leave that 2 in place.
    const int state = m_->launch_state;
    EXPECT_EQ(launcher_try_play(m_), 0);
    EXPECT_EQ(m_->bios_prompt_requested, c.prompt ? 1 : 0);
    EXPECT_EQ(m_->launch_state, state);
    // SetUp does not touch this flag. Left set, it would make the following cases refuse for the
    // running job instead of their own reason.
    job_.running = false;
  }
  SetUp();
  m_->rom_patch_offered = 1;
  m_->settings.rom_patch_enabled = 1;  // without a patch file: the gate refuses
  EXPECT_EQ(launcher_try_play(m_), 0);
  EXPECT_EQ(m_->bios_prompt_requested, 0);
  EXPECT_EQ(m_->launch_state, 0);
}

TEST_F(Play, InGameTheCommitRunsAtOnce) {
  m_->ingame_mode = 1;
  m_->mod_provider = &host_.mods.table;
  EXPECT_EQ(launcher_try_play(m_), 1);
  EXPECT_EQ(m_->action, 1);
  EXPECT_EQ(m_->launch_state, 0) << "no request in-game";
  ASSERT_EQ(g_commits.size(), 1u);
  EXPECT_EQ(g_commits[0], "/roms/game.sfc");
}

TEST_F(Play, TheCommitsAnswersDecideTheLaunch) {
  m_->mod_provider = &host_.mods.table;
  m_->ingame_mode = 1;  // the job commits on the calling thread
  launcher_copy_text(m_->status_line, sizeof m_->status_line, "old");
  EXPECT_TRUE(launcher_start_play(m_)) << "1: done";
  EXPECT_EQ(m_->action, 1);
  EXPECT_EQ(m_->status_line[0], 0);

  m_->action = 0;
  g_commit_answer = 0;
  EXPECT_FALSE(launcher_start_play(m_)) << "3: failed";
  EXPECT_EQ(m_->action, 0);
  EXPECT_STREQ(m_->status_line, "The pack is damaged.");
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_MODS);

  // A busy job counts as started: the call returns true without a second commit. The record is
  // emptied first, so that finding it empty proves this.
  job_.running = true;
  g_commits.clear();
  EXPECT_TRUE(launcher_start_play(m_)) << "2: the job is busy and runs";
  EXPECT_TRUE(g_commits.empty());
  job_.running = false;

  launcher_publish_jobs(nullptr, nullptr);
  g_commit_answer = 1;
  // The old error has the same text as the one expected at the end, so it is wiped to prove that
  // the last failure writes it anew.
  m_->status_line[0] = 0;
  EXPECT_TRUE(launcher_start_play(m_)) << "no job: the commit on this thread";
  EXPECT_EQ(m_->action, 1);
  EXPECT_EQ(g_commits.size(), 1u);
  m_->action = 0;
  g_commit_answer = 0;
  EXPECT_FALSE(launcher_start_play(m_));
  EXPECT_STREQ(m_->status_line, "The pack is damaged.");
}

TEST_F(Play, AnEnabledPatchOverAnUnverifiedRomShowsTheModsViewAndEndsTheRequest) {
  m_->rom_patch_offered = 1;
  m_->settings.rom_patch_enabled = 1;
  launcher_copy_text(m_->settings.rom_patch_path, sizeof m_->settings.rom_patch_path, "/patches/fix.ips");
  m_->game_image_verdict = LAUNCHER_IMAGE_NOT_VERIFIED;
  // The request is put by hand in the state a launch is prepared in. launcher_start_play returns
  // false for the unverified ROM, and handing that false to launcher_set_launch_ready takes the
  // state back to 0.
  m_->launch_state = 3;
  launcher_set_launch_ready(m_, launcher_start_play(m_));
  EXPECT_EQ(m_->launch_state, 0);
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_MODS);
  EXPECT_STREQ(m_->rom_patch_message, "The source ROM must verify before applying a patch.");
  EXPECT_EQ(m_->action, 0);
}

// The run loop's order: advance before the frame, then the press.
TEST_F(Play, WithoutModsTheLaunchIsSetAtTheStartOfTheSecondFrameAfterThePress) {
  m_->mod_provider = nullptr;
  int frame = 0, launched_at = -1;
  for (; frame < 5 && launched_at < 0; ++frame) {
    // At frame 0 there is no request yet; the press then sets state 1. The advance at frame 1 does
    // not launch and the one at frame 2 does, so launched_at is 2. Pressing before the advance
    // would shift that count.
    if (launcher_advance_launch_request(m_)) launcher_set_launch_ready(m_, launcher_start_play(m_));
    if (m_->action == 1) launched_at = frame;
    if (frame == 0) {
      ASSERT_EQ(launcher_try_play(m_), 1);
    }
  }
  EXPECT_EQ(launched_at, 2);
  EXPECT_EQ(m_->launch_state, 3);
}

class JobModal : public ::testing::Test {
 protected:
  std::function<void()> modal(bool closing) {
    return [this, closing] {
      list_ = nullptr;
      draw_job_progress_modal(&f_.theme(), "Preparing game##launch_commit", "Preparing your game...", &job_, closing);
      list_ = ImGui::FindWindowByName("Preparing game##launch_commit")->DrawList;
    };
  }
  bool accent_drawn() const { return has_vertex_of(list_, qvx_color_u32(f_.theme().accent)); }
  FrameFixture f_;
  LauncherModCommitJob job_;
  ImDrawList* list_ = nullptr;
};

// Only its being set matters: it marks the job's work as able to report progress, which brings up
// the Cancel button.
int32_t progress_op(void*, const char*, RecompModProgressFn, void*) { return 1; }

TEST_F(JobModal, ANegativeOrMissingFractionDrawsTheMovingBar) {
  for (float fraction : {0.0f, -1.0f, std::nanf("")}) {
    SCOPED_TRACE(fraction);
    job_.progress = fraction;
    f_.frame(modal(false));
    f_.frame(modal(false));
    // NaN differs from 0 too, so the accent colour is expected for both -1 and NaN and must be
    // absent for 0 alone.
    EXPECT_EQ(accent_drawn(), fraction != 0.0f) << "a zero bar is empty";
  }
  job_.progress = 0.5f;
  std::snprintf(job_.message, sizeof job_.message, "Halfway");
  f_.frame(modal(false));
  EXPECT_TRUE(accent_drawn());
  EXPECT_TRUE(f_.drew("Preparing your game...")) << f_.text();
  EXPECT_TRUE(f_.drew("Halfway"));
  EXPECT_TRUE(f_.drew("Please wait for this operation to finish."));
  f_.frame(modal(true));
  EXPECT_TRUE(f_.drew("Closing when preparation finishes."));
  EXPECT_FALSE(f_.drew("Please wait"));
}

TEST_F(JobModal, CancelIsOfferedOnlyForProgressWorkAndGoesOnceAsked) {
  f_.frame(modal(false));
  f_.frame(modal(false));
  EXPECT_FALSE(f_.has("Cancel")) << "the work cannot report progress";
  job_.progress_operation = progress_op;
  for (int i = 0; i < 3; ++i) f_.frame(modal(false));  // the window grows around the button and re-centres
  ASSERT_TRUE(f_.has("Cancel"));
  ASSERT_TRUE(f_.click("Cancel", modal(false)));
  EXPECT_TRUE(job_.cancel.load());
  // Items of earlier frames are dropped, or the button just clicked could still be found.
  f_.forget_items();
  for (int i = 0; i < 3; ++i) {
    f_.frame(modal(false));
    EXPECT_FALSE(f_.has("Cancel"));
    EXPECT_TRUE(f_.drew("Canceling preparation..."));
  }
}

}  // namespace
