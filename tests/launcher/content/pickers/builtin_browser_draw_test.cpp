// The browser's draw functions in a headless GUI context: each kind in the
// modal and inline, with every message shown, and a press on Cancel whose
// continuation opens the next request, shown in the next frame.
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/content/pickers/builtin_browser_draw.h"
#include "tests/launcher/content/pickers/fake_pickers.h"
#include "tests/launcher/text/imgui_headless.h"

namespace {

class BrowserDraw : public FakePickers {
 protected:
  void SetUp() override {
    FakePickers::SetUp();
    std::filesystem::create_directories(dir_ + "/sub");
    write(dir_ + "/game.sfc", "x");
    setenv("HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    builtin_browser_state() = BuiltinBrowserState{};
    FakePickers::TearDown();
  }
  void frame(bool inline_form = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    if (inline_form) {
      ImGui::Begin("wizard");
      draw_builtin_file_browser(nullptr, theme_, false);
      ImGui::End();
    } else {
      draw_builtin_file_browser_modal(nullptr, theme_);
    }
    modal_active_ = false;
    if (ImGuiWindow* w = ImGui::FindWindowByName("###builtin_picker_modal")) {
      modal_active_ = w->Active;
      modal_pos_ = w->Pos;
      modal_size_ = w->Size;
      modal_title_ = (w->Flags & ImGuiWindowFlags_NoTitleBar) ? "" : std::string(w->Name);
      modal_title_ = modal_title_.substr(0, modal_title_.find("###"));
    }
    ImGui::Render();
  }
  LauncherTheme theme_ = default_palette();
  bool modal_active_ = false;
  ImVec2 modal_pos_, modal_size_;
  std::string modal_title_;  // what the title bar shows
};

TEST_F(BrowserDraw, EveryKindDrawsInTheModalAndInline) {
  ImguiHeadless gui;
  for (uint32_t kind : {FILE_PICKER_OPEN, FILE_PICKER_SAVE, FILE_PICKER_FOLDER}) {
    for (bool inline_form : {false, true}) {
      FilePickerRequest r;
      r.kind = kind;
      r.patterns = {"*.sfc"};
      r.inline_in_wizard = inline_form;
      open_builtin_file_browser(nullptr, r);
      BuiltinBrowserState& s = builtin_browser_state();
      frame(inline_form);
      EXPECT_EQ(modal_active_, !inline_form);
      std::snprintf(s.hint, sizeof s.hint, "That folder does not exist.");
      std::snprintf(s.folder, sizeof s.folder, "%s/none", dir_.c_str());
      frame(inline_form);
      // The file-name field takes the focus; a folder request has none.
      EXPECT_EQ(s.focus_request, kind == FILE_PICKER_FOLDER ? 1 : 0);
      EXPECT_TRUE(s.open);
    }
  }
  builtin_browser_state() = BuiltinBrowserState{};
  frame();
  EXPECT_FALSE(modal_active_) << "closed: nothing drawn";
}

TEST_F(BrowserDraw, ACancelWhoseContinuationReopensShowsTheNewRequestNextFrame) {
  ImguiHeadless gui;
  std::vector<std::string> answers;
  FilePickerRequest r;
  r.title = "First";
  r.on_result = [&](const char* p) {
    answers.push_back(p ? p : "(null)");
    FilePickerRequest next;
    next.kind = FILE_PICKER_FOLDER;
    next.title = "Second";
    next.on_result = [&](const char* q) { answers.push_back(std::string("second:") + (q ? q : "(null)")); };
    open_builtin_file_browser(nullptr, next);
  };
  open_builtin_file_browser(nullptr, r);
  frame();
  frame();
  ASSERT_TRUE(modal_active_);
  EXPECT_EQ(modal_title_, "First") << "the request's title in the title bar";
  // Cancel sits right of the 180-wide confirm button on the last row.
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 cancel(modal_pos_.x + style.WindowPadding.x + 180 + style.ItemSpacing.x + 55,
                      modal_pos_.y + modal_size_.y - style.WindowPadding.y - 17);
  ImGuiIO& io = ImGui::GetIO();
  io.AddMousePosEvent(cancel.x, cancel.y);
  frame();
  io.AddMouseButtonEvent(0, true);
  frame();
  io.AddMouseButtonEvent(0, false);
  frame();
  EXPECT_EQ(answers, std::vector<std::string>{"(null)"});
  EXPECT_STREQ(builtin_browser_state().title, "Second");
  frame();
  EXPECT_TRUE(modal_active_) << "the new request is shown";
  EXPECT_TRUE(builtin_browser_state().open);
}

// The Folder and File fields show a byte that is no UTF-8 as one U+FFFD,
// the letters after it kept, as the list does; a path nobody edited keeps
// its own bytes.
TEST_F(BrowserDraw, AByteThatIsNoUtf8IsOneReplacementInTheFields) {
  ImguiHeadless gui;
  const std::string folder = dir_ + "/caf\xE9 dir", shown = dir_ + "/caf\xEF\xBF\xBD dir";
  std::filesystem::create_directories(folder);
  FilePickerRequest r;
  open_builtin_file_browser(nullptr, r);
  BuiltinBrowserState& s = builtin_browser_state();
  std::snprintf(s.folder, sizeof s.folder, "%s", folder.c_str());
  std::snprintf(s.file_name, sizeof s.file_name, "%s/a\xE9.sfc", folder.c_str());
  frame();
  ImGuiWindow* w = ImGui::FindWindowByName("###builtin_picker_modal");
  ASSERT_NE(w, nullptr);
  struct Field {
    const char* id;
    std::string shown;
  };
  for (const Field& f : {Field{"##builtin_picker_selected", shown + "/a\xEF\xBF\xBD.sfc"}, Field{"##builtin_picker_directory", shown}}) {
    SCOPED_TRACE(f.id);
    const ImGuiID id = w->GetID(f.id);
    ImGui::ActivateItemByID(id);
    GImGui->NavNextActivateFlags = ImGuiActivateFlags_PreferInput;  // as a keyboard's activation: edit the text
    frame();
    frame();
    const ImGuiInputTextState* state = ImGui::GetInputTextState(id);
    ASSERT_NE(state, nullptr) << "the field is active";
    EXPECT_EQ(std::string(state->TextA.Data, (size_t)state->TextLen), f.shown);
  }
  EXPECT_EQ(std::string(s.folder), folder) << "unedited, the path keeps its bytes";
  EXPECT_EQ(std::string(s.file_name), folder + "/a\xE9.sfc");
}

}  // namespace
