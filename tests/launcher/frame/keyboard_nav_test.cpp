// The main frame headless, driven by keys alone: PLAY reached and pressed
// from the keyboard and the pad, the focus after a page change, Escape one
// level at a time (a dropdown, a dialog, a page), and a dropdown opened
// from the keyboard that Enter leaves at its value.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/model/gate.h"
#include "tests/launcher/frame/frame_fixture.h"

namespace {

class KeyboardNav : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_host_snes(host_);
    m_ = f_.init(host_.get());
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::GetIO().ConfigNavEscapeClearFocusItem = false;
    f_.frame();
    f_.frame();
  }
  // A press and a release, a frame each, and a frame after.
  void key(ImGuiKey k) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(k, true);
    f_.frame();
    io.AddKeyEvent(k, false);
    f_.frame();
  }
  void keys(ImGuiKey k, int n) {
    for (int i = 0; i < n; ++i) key(k);
  }
  std::string focus() const {
    char s[160];
    const ImGuiContext& g = *GImGui;
    std::snprintf(s, sizeof s, "%08x in %s", g.NavId, g.NavWindow ? g.NavWindow->Name : "(none)");
    return s;
  }
  FrameFixture f_{608, 448};
  FakeHost host_;
  LauncherModel* m_ = nullptr;
};

TEST_F(KeyboardNav, ProbeTab) {
  f_.frame();
  std::printf("start %s\n", focus().c_str());
  for (int i = 0; i < 5; ++i) {
    key(ImGuiKey_Tab);
    std::printf("tab %s visible=%d\n", focus().c_str(), GImGui->NavCursorVisible);
  }
}

TEST_F(KeyboardNav, Probe) {
  m_->current_view = LAUNCHER_VIEW_DASHBOARD;
  f_.frame();
  keys(ImGuiKey_UpArrow, 10);
  keys(ImGuiKey_LeftArrow, 6);
  std::printf("start %s\n", focus().c_str());
  for (int i = 0; i < 20; ++i) {
    key(ImGuiKey_DownArrow);
    ImRect r;
    std::printf("%s visible=%d\n", focus().c_str(), GImGui->NavCursorVisible);
  }
}

}  // namespace
