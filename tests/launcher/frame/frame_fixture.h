// A headless launcher frame over a fake host: the model initialised from
// the host, the default palette published as the widgets' theme, each
// frame's item rectangles by label and the texts it drew (through the GUI
// library's text log), and the clipboard through the platform hooks.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/record/launcher_model.h"
#include "launcher/model/model_init.h"
#include "launcher/shell/theme.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/text/imgui_headless.h"
#include "tests/launcher/text/item_rects.h"

void kit_test_set_theme(const LauncherTheme* theme);

struct ModelDelete {
  void operator()(LauncherModel* m) const { launcher_model_free(m); }
};

class FrameFixture {
 public:
  explicit FrameFixture(float width = 1100, float height = 880) : gui_(width, height), width_(width) {
    theme_ = default_palette();
    kit_test_set_theme(&theme_);
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    ImGuiPlatformIO& pio = ImGui::GetPlatformIO();
    pio.Platform_SetClipboardTextFn = [](ImGuiContext*, const char* text) { clipboard() = text ? text : ""; };
    pio.Platform_GetClipboardTextFn = [](ImGuiContext*) { return clipboard().c_str(); };
    clipboard().clear();
  }
  ~FrameFixture() { kit_test_set_theme(nullptr); }

  // The model from the host (null: no host).
  LauncherModel* init(const LauncherHostConfig* host) {
    model_.reset(launcher_model_new());
    launcher_model_init(model_.get(), nullptr, host, nullptr);
    return model_.get();
  }
  LauncherModel* model() { return model_.get(); }
  const LauncherTheme& theme() const { return theme_; }

  // One frame of body; the texts it drew are in text() afterwards.
  void frame(const std::function<void()>& body) {
    ImGui::NewFrame();
    ItemRects::listen();
    ImGui::LogToBuffer(1000);
    body();
    text_ = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
    ImGui::Render();
  }
  // The launcher's own frame over the model.
  void frame() {
    frame([&] { draw(); });
  }
  void draw();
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
  void click(ImVec2 at) {
    click(at, [&] { draw(); });
  }
  // Clicks the centre of the labelled item of the last frame; false when
  // there was none.
  bool click(const std::string& label, const std::function<void()>& body) {
    ImRect r;
    if (!items_.find(label, &r)) return false;
    click(r.GetCenter(), body);
    return true;
  }
  bool click(const std::string& label) {
    return click(label, [&] { draw(); });
  }
  void hover(ImVec2 at, const std::function<void()>& body) {
    ImGui::GetIO().AddMousePosEvent(at.x, at.y);
    frame(body);
    frame(body);
  }
  bool has(const std::string& label) const {
    ImRect r;
    return items_.find(label, &r);
  }
  ImRect rect(const std::string& label) const {
    ImRect r(0, 0, 0, 0);
    items_.find(label, &r);
    return r;
  }
  const std::map<std::string, unsigned int>& labels() const { return items_.labels(); }
  // The id of the labelled item of the last frame (0: none).
  ImGuiID id(const std::string& label) const {
    const auto& l = items_.labels();
    const auto it = l.find(label);
    return it == l.end() ? 0 : it->second;
  }
  // Labels seen so far keep their last rectangle: a fresh recorder forgets.
  void forget_items() {
    items_.~ItemRects();
    new (&items_) ItemRects();
  }
  const std::string& text() const { return text_; }
  bool drew(const std::string& s) const { return text_.find(s) != std::string::npos; }
  static std::string& clipboard() {
    static std::string c;
    return c;
  }
  float width() const { return width_; }

 private:
  ImguiHeadless gui_;
  LauncherTheme theme_{};
  ItemRects items_;
  std::unique_ptr<LauncherModel, ModelDelete> model_;
  std::string text_;
  float width_;
};

#include "launcher/frame/main_frame.h"

inline void FrameFixture::draw() {
  draw_launcher_frame(model_.get(), &theme_, width_, ImGui::GetIO().DisplaySize.y);
}

// A chosen image that the title's digest verified: PLAY is enabled.
inline void verified_image(LauncherModel* m) {
  m->has_expected_crc32 = 1;
  m->game_image_chosen = 1;
  m->game_image_verdict = LAUNCHER_IMAGE_VERIFIED;
  launcher_copy_text(m->game_image_path, sizeof m->game_image_path, "/roms/game.sfc");
  launcher_copy_text(m->game_image_size_text, sizeof m->game_image_size_text, "1.0 MiB");
}

// The child window whose name holds "/<id>_" (the last one created), or null.
inline ImGuiWindow* child_window(const char* id) {
  const std::string key = std::string("/") + id + "_";
  ImGuiWindow* found = nullptr;
  for (ImGuiWindow* w : GImGui->Windows) {
    const std::string name = w->Name;
    const size_t last = name.rfind('/');
    if (w->Active && last != std::string::npos && name.compare(last, key.size(), key) == 0) found = w;
  }
  return found;
}
