// A headless page for the saves page's tests: the test's own temporary
// working folder with fake desktop pickers on PATH, a zeroed model (or one
// from a fake host), the theme, the last frame's items by label with their
// disabled state, the texts it rendered, and clicks at item centres.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/record/launcher_model.h"
#include "launcher/model/model_init.h"
#include "launcher/pages/saves/saves_page.h"
#include "tests/launcher/content/pickers/fake_pickers.h"
#include "tests/launcher/ui/kit_fixture.h"

class SavesPageTest : public FakePickers {
 protected:
  struct Seen {
    ImRect rect;
    bool disabled = false;
  };
  void SetUp() override {
    FakePickers::SetUp();
    theme = default_palette();
    kit_test_set_theme(&theme);
    reset_password_editor();
    use(launcher_model_new());
    m->cfg_writes_forbidden = 1;
    QuillonImguiTestHooks h{};
    h.user = this;
    h.item_add = [](void* user, ImGuiContext*, unsigned int id, const ImRect& bb, const ImGuiLastItemData* d) {
      static_cast<SavesPageTest*>(user)->rects_[id] = {bb, d && (d->ItemFlags & ImGuiItemFlags_Disabled) != 0};
    };
    h.item_info = [](void* user, ImGuiContext*, unsigned int id, const char* label, int) {
      if (label) static_cast<SavesPageTest*>(user)->labels_[label].push_back(id);
    };
    quillon_imgui_set_test_hooks(&h);
    ImGui::GetCurrentContext()->TestEngineHookItems = true;
  }
  void TearDown() override {
    quillon_imgui_set_test_hooks(nullptr);
    kit_test_set_theme(nullptr);
    EXPECT_TRUE(frame_.no_recovered_errors());
    EXPECT_TRUE(frame_.id_stack_balanced());
    FakePickers::TearDown();
  }
  void use(LauncherModel* model) {
    model_.reset(model);
    m = model;
  }
  // A model initialised from a host configuration (null: no host).
  void init_from(const LauncherHostConfig* host) {
    use(launcher_model_new());
    launcher_model_init(m, nullptr, host, nullptr);
    m->cfg_writes_forbidden = 1;
  }

  void draw(const std::function<void()>& body) {
    body_ = body;
    rects_.clear();
    labels_.clear();
    frame_.frame([&] {
      ImGui::LogToBuffer();
      body_();
      text_ = GImGui->LogBuffer.c_str();
      ImGui::LogFinish();
    });
  }
  void frames(const std::function<void()>& body, int n = 2) {
    for (int i = 0; i < n; ++i) draw(body);
  }
  bool seen(const std::string& label) const { return id_of(label) != 0 && rects_.count(id_of(label)) != 0; }
  bool disabled(const std::string& label) const {
    EXPECT_TRUE(seen(label)) << label << " in: " << text_;
    return seen(label) && rects_.at(id_of(label)).disabled;
  }
  ImRect rect(const std::string& label) const { return seen(label) ? rects_.at(id_of(label)).rect : ImRect(); }
  bool shows(const std::string& text) const { return text_.find(text) != std::string::npos; }
  const std::string& text() const { return text_; }
  // Press and release on the item's centre (the last of that label), one
  // frame each, then a frame for what the click opened.
  void click(const std::string& label, int button = 0) {
    draw(body_);
    ASSERT_TRUE(seen(label)) << label << " in: " << text_;
    const ImVec2 at = rect(label).GetCenter();
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(at.x, at.y);
    draw(body_);
    io.AddMouseButtonEvent(button, true);
    draw(body_);
    io.AddMouseButtonEvent(button, false);
    draw(body_);
    draw(body_);
  }
  unsigned int id(const std::string& label) const { return id_of(label); }
  // How many items of that label the last frame drew.
  size_t rows(const std::string& label) const { return labels_.count(label) ? labels_.at(label).size() : 0; }
  // The item of that id in the last frame (empty when none).
  ImRect rect_of(unsigned int id) const { return rects_.count(id) ? rects_.at(id).rect : ImRect(); }
  bool window_open(const char* name) const {
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w && w->Active;
  }

  LauncherModel* m = nullptr;
  LauncherTheme theme{};
  KitFrame frame_;

 private:
  // The last item of that label; "label#n" picks the n-th of the frame.
  unsigned int id_of(const std::string& wanted) const {
    std::string label = wanted;
    int nth = -1;
    const size_t hash = wanted.rfind('#');
    if (hash != std::string::npos && hash > 0 && hash + 1 < wanted.size() && wanted[hash - 1] != '#') {
      label = wanted.substr(0, hash);
      nth = std::atoi(wanted.c_str() + hash + 1);
    }
    auto l = labels_.find(label);
    if (l == labels_.end() || l->second.empty()) return 0;
    if (nth < 0) return l->second.back();
    return nth < (int)l->second.size() ? l->second[(size_t)nth] : 0;
  }
  struct FreeModel {
    void operator()(LauncherModel* p) const { launcher_model_free(p); }
  };
  std::unique_ptr<LauncherModel, FreeModel> model_;
  std::function<void()> body_;
  std::map<unsigned int, Seen> rects_;
  std::map<std::string, std::vector<unsigned int>> labels_;
  std::string text_;
};
