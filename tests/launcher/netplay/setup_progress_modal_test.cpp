// The "Setup progress" window drawn headless over a job's fields: its
// texts, the status colour read from the window's vertices, the status kept
// to two lines, the bar's value and the reopening while the job runs.
#include <gtest/gtest.h>

#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/netplay/setup_progress_modal.h"
#include "launcher/ui/helpers.h"
#include "tests/launcher/frame/frame_fixture.h"

namespace {

// SetUp leaves a model with a running job and a title; each test sets the remaining job fields
// before it draws. All frames of a test go through the same fixture, so window state carries over
// from one call of frames() to the next.
class SetupProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_host_snes(host_);
    m_ = f_.init(host_.get());
    m_->job_running = 1;
    m_->title = "Vornhollow";
  }
  // The host window fills 1100 by 880 from the origin, which is where the expected centre of 550,
  // 440 comes from.
  void draw() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1100, 880));
    ImGui::Begin("##host", nullptr, ImGuiWindowFlags_NoDecoration);
    draw_setup_progress_modal(m_, &f_.theme());
    ImGui::End();
  }
  // ImGui sizes an auto-fitted window from the content of an earlier frame, so checks on size or
  // position need several frames; a changed text shows after one.
  void frames(int n = 3) {
    for (int i = 0; i < n; ++i) f_.frame([&] { draw(); });
  }
  // Null until the window has been drawn once. ImGui keeps a window's record after it closes, so
  // finding it does not prove it is on screen; that is what Active tells.
  ImGuiWindow* window() const { return ImGui::FindWindowByName("Setup progress"); }
  // Whether the window's draw list holds a vertex of the theme colour.
  bool painted(const ThemeRgba& c) const {
    ImGuiWindow* w = window();
    if (!w) return false;
    // The packed colour must match in full, alpha included. A false answer also covers a window
    // that was never created, so a test expecting false should first establish that the window
    // drew.
    const ImU32 want = qvx_color_u32(c);
    for (const ImDrawVert& v : w->DrawList->VtxBuffer)
      if (v.col == want) return true;
    return false;
  }
  FrameFixture f_;
  FakeHost host_;
  LauncherModel* m_ = nullptr;
};

TEST_F(SetupProgress, AnEmptyStatusReadsWorkingInAccentUnderTheHeading) {
  // With no job title and no host label, the heading is down to its last fallback.
  m_->job_title[0] = 0;
  m_->action_label = nullptr;
  frames();
  ASSERT_NE(window(), nullptr);
  EXPECT_TRUE(window()->Active);
  EXPECT_NEAR(window()->Size.x, 480.0f, 0.5f);
  EXPECT_TRUE(f_.drew("Setup")) << f_.text();
  EXPECT_TRUE(f_.drew("Please wait \xE2\x80\x94 Vornhollow is working. Do not close this window."));
  EXPECT_TRUE(f_.drew("Working\xE2\x80\xA6"));
  EXPECT_TRUE(painted(f_.theme().accent));
  EXPECT_FALSE(painted(f_.theme().warn));
  // The window's centre is the viewport's.
  EXPECT_NEAR(window()->Pos.x + window()->Size.x / 2, 550.0f, 1.0f);
  EXPECT_NEAR(window()->Pos.y + window()->Size.y / 2, 440.0f, 1.0f);
}

TEST_F(SetupProgress, TheHeadingTakesTheJobTitleThenTheHostLabel) {
  // A null title puts "this game" into the message in place of the name.
  m_->title = nullptr;
  m_->action_label = "Generate the game";
  frames();
  EXPECT_TRUE(f_.drew("Generate the game")) << f_.text();
  EXPECT_TRUE(f_.drew("this game is working"));
  launcher_copy_text(m_->job_title, sizeof m_->job_title, "Building tools");
  // The model's texts are read anew on each draw, so one frame is enough for the job title to
  // replace the label.
  frames(1);
  EXPECT_TRUE(f_.drew("Building tools"));
  EXPECT_FALSE(f_.drew("Generate the game"));
}

TEST_F(SetupProgress, WarningStatusesAreDrawnInWarn) {
  const struct {
    const char* status;
    bool warn;
  } rows[] = {
      {"WARNING: low disk space", true},
      {"Unpacking, DO NOT unplug the drive", true},
      {"Compiling. Do not close the launcher.", true},
      {"Compiling. do not close the launcher.", false},
      {"Compiling", false},
  };
  for (const auto& r : rows) {
    launcher_copy_text(m_->job_status, sizeof m_->job_status, r.status);
    frames(2);
    EXPECT_TRUE(f_.drew(r.status)) << r.status;
    // The fixed message also says "Do not close", so the false rows prove that only the status
    // text is tested for a warning.
    EXPECT_EQ(painted(f_.theme().warn), r.warn) << r.status;
  }
}

TEST_F(SetupProgress, ALongStatusKeepsTwoLinesAndTheWindowItsHeight) {
  launcher_copy_text(m_->job_status, sizeof m_->job_status, "Short");
  frames();
  const float short_height = window()->Size.y;
  // Each pass adds nine bytes, the accented letter taking two, so the loop stops at 243 (27 times
  // 9).
  std::string status;
  while (status.size() < 240) status += "Compil\xC3\xA9 ";  // many lines at 480
  launcher_copy_text(m_->job_status, sizeof m_->job_status, status.c_str());
  frames();
  EXPECT_FLOAT_EQ(window()->Size.y, short_height) << "the status always takes two lines";
  EXPECT_TRUE(f_.drew("\xE2\x80\xA6")) << f_.text();
  EXPECT_FALSE(f_.drew(status.c_str()));
}

TEST_F(SetupProgress, TheBarShowsTheSecondValueUnlessItIsNegative) {
  m_->job_pulse = 0.25f;
  m_->job_progress = -1.0f;
  frames();
  // The bar is the window's last item but for the message: its fill ends
  // at a quarter of its width.
  ImGuiWindow* w = window();
  ASSERT_NE(w, nullptr);
  const float inner = w->ContentRegionRect.GetWidth();
  // Finds the rightmost vertex in the bar's fill colour, measured from the content's left edge.
  // With no such vertex the result is not positive, so a missing bar fails the comparison.
  const auto filled_right = [&] {
    float right = 0;
    const ImU32 fill = ImGui::GetColorU32(ImGuiCol_PlotHistogram);
    for (const ImDrawVert& v : w->DrawList->VtxBuffer)
      if (v.col == fill && v.pos.x > right) right = v.pos.x;
    return right - w->ContentRegionRect.Min.x;
  };
  EXPECT_NEAR(filled_right(), inner * 0.25f, 2.0f);
  m_->job_progress = 0.5f;
  frames(1);
  EXPECT_NEAR(filled_right(), inner * 0.5f, 2.0f);
}

TEST_F(SetupProgress, TheMessageShowsInWarnAndTheWindowComesBackWhileTheJobRuns) {
  launcher_copy_text(m_->media_error, sizeof m_->media_error, "The toolchain download failed.");
  frames();
  EXPECT_TRUE(f_.drew("The toolchain download failed."));
  EXPECT_TRUE(painted(f_.theme().warn));
  // Emptying ImGui's popup stack drops the popup without telling the model. job_running is still
  // 1, so the next draw has to open it again.
  GImGui->OpenPopupStack.resize(0);  // closed behind its back
  frames(2);
  EXPECT_TRUE(ImGui::FindWindowByName("Setup progress")->Active) << "asked open again";
}

}  // namespace
