// A headless frame for the launcher's last screens: the model from a fake
// host, the default palette as the widgets' theme, each frame's items by
// label and by id with their rectangles and whether they were disabled,
// the texts drawn (through the GUI library's log), and clicks and hovers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/record/launcher_model.h"
#include "launcher/model/model_init.h"
#include "launcher/shell/theme.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/text/imgui_headless.h"

void kit_test_set_theme(const LauncherTheme* theme);

struct ScreenItem {
  ImRect rect;
  bool disabled = false;
};

class ScreensFixture {
 public:
  explicit ScreensFixture(float width = 1100, float height = 880) : gui_(width, height) {
    theme_ = default_palette();
    kit_test_set_theme(&theme_);
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    QuillonImguiTestHooks h{};
    h.user = this;
    h.item_add = [](void* user, ImGuiContext*, unsigned int id, const ImRect& bb, const ImGuiLastItemData* item) {
      ScreenItem& it = static_cast<ScreensFixture*>(user)->by_id_[id];
      it.rect = bb;
      it.disabled = item && (item->ItemFlags & ImGuiItemFlags_Disabled);
    };
    h.item_info = [](void* user, ImGuiContext*, unsigned int id, const char* label, int) {
      if (label) static_cast<ScreensFixture*>(user)->labels_[label] = id;
    };
    quillon_imgui_set_test_hooks(&h);
  }
  ~ScreensFixture() {
    quillon_imgui_set_test_hooks(nullptr);
    kit_test_set_theme(nullptr);
    if (model_) launcher_model_free(model_);
  }
  ScreensFixture(const ScreensFixture&) = delete;
  ScreensFixture& operator=(const ScreensFixture&) = delete;

  LauncherModel* init(const LauncherHostConfig* host) {
    if (model_) launcher_model_free(model_);
    model_ = launcher_model_new();
    launcher_model_init(model_, nullptr, host, nullptr);
    return model_;
  }
  const LauncherTheme& theme() const { return theme_; }

  void frame(const std::function<void()>& body) {
    by_id_.clear();
    labels_.clear();
    ImGui::NewFrame();
    GImGui->TestEngineHookItems = true;
    ImGui::LogToBuffer(1000);
    body();
    text_ = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
    ImGui::Render();
  }
  void frames(int n, const std::function<void()>& body) {
    for (int i = 0; i < n; ++i) frame(body);
  }
  // Press and release at the point, one frame each, after a frame there.
  void click(ImVec2 at, const std::function<void()>& body) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(at.x, at.y);
    frame(body);
    io.AddMouseButtonEvent(0, true);
    frame(body);
    io.AddMouseButtonEvent(0, false);
    frame(body);
  }
  bool click(const std::string& label, const std::function<void()>& body) {
    const ScreenItem* it = item(label);
    if (!it) return false;
    click(it->rect.GetCenter(), body);
    return true;
  }
  void hover(ImVec2 at, const std::function<void()>& body) {
    ImGui::GetIO().AddMousePosEvent(at.x, at.y);
    frames(3, body);
  }
  bool hover(const std::string& label, const std::function<void()>& body) {
    const ScreenItem* it = item(label);
    if (!it) return false;
    hover(it->rect.GetCenter(), body);
    return true;
  }
  void move_away(const std::function<void()>& body) { hover(ImVec2(-100, -100), body); }

  const ScreenItem* item(const std::string& label) const {
    auto l = labels_.find(label);
    return l == labels_.end() ? nullptr : item_id(l->second);
  }
  const ScreenItem* item_id(unsigned int id) const {
    auto r = by_id_.find(id);
    return r == by_id_.end() ? nullptr : &r->second;
  }
  bool has(const std::string& label) const { return item(label) != nullptr; }
  bool disabled(const std::string& label) const {
    const ScreenItem* it = item(label);
    return it && it->disabled;
  }
  const std::string& text() const { return text_; }
  bool drew(const std::string& s) const { return text_.find(s) != std::string::npos; }

 private:
  ImguiHeadless gui_;
  LauncherTheme theme_{};
  LauncherModel* model_ = nullptr;
  std::map<unsigned int, ScreenItem> by_id_;
  std::map<std::string, unsigned int> labels_;
  std::string text_;
};

// The id of the item "label" under the pushed string ids of the named
// window (for items that share a label, like the choice cards' "##card").
inline unsigned int screen_item_id(const char* window, std::initializer_list<const char*> path) {
  ImGuiWindow* w = ImGui::FindWindowByName(window);
  if (!w) return 0;
  ImGuiID seed = w->ID;
  for (const char* p : path) seed = ImHashStr(p, 0, seed);
  return seed;
}
