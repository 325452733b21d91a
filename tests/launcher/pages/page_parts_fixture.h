// A headless page for the page parts' tests: one frame at a time in the
// kit's window, the items' rectangles by label, the text each frame drew
// (through the GUI library's text log), and clicks and hovers injected as
// events before the frame that answers them.
#pragma once

#include <functional>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "tests/launcher/text/item_rects.h"
#include "tests/launcher/ui/kit_fixture.h"

class PartsPage {
 public:
  // The page is a child of the given width at the display's top left, so
  // popups of right-aligned controls have room on the 1400-pixel display.
  explicit PartsPage(float width = 1100, float height = 880) : frame_(1400, 900), width_(width), height_(height) {}

  // One frame; text() then holds everything it drew.
  void frame(const std::function<void()>& body) {
    frame_.frame([&] {
      ItemRects::listen();  // each new frame clears it
      ImGui::LogToBuffer();
      ImGui::BeginChild("page", ImVec2(width_, height_));
      body();
      ImGui::EndChild();
      text_ = GImGui->LogBuffer.c_str();
      ImGui::LogFinish();
    });
  }
  void frames(int n, const std::function<void()>& body) {
    for (int i = 0; i < n; ++i) frame(body);
  }
  // The centre of the labelled item of an earlier frame (fails the test
  // when it was never drawn).
  ImVec2 centre(const std::string& label) const {
    ImRect r;
    if (!rect(label, &r)) {
      ADD_FAILURE() << "no item " << label;
      return ImVec2(-1, -1);
    }
    return r.GetCenter();
  }
  // By label, else (a combo box gives none) by the id the label makes in
  // the page's window.
  bool rect(const std::string& label, ImRect* out) const {
    if (rects_.find(label, out)) return true;
    for (ImGuiWindow* w : GImGui->Windows)
      if (rects_.find_id(w->GetID(label.c_str()), out)) return true;
    return false;
  }
  // Press and release at the item's centre, then two frames in which a
  // popup it opened settles at its place (seven frames).
  void click(const std::string& label, const std::function<void()>& body) {
    frames(2, body);  // auto-sized panels settle first
    const ImVec2 at = centre(label);
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(at.x, at.y);
    frame(body);
    io.AddMouseButtonEvent(0, true);
    frame(body);
    io.AddMouseButtonEvent(0, false);
    frames(3, body);
  }
  // Rests the mouse on the item for the given frames (60 per second).
  void hover(const std::string& label, int n, const std::function<void()>& body) {
    frames(2, body);
    const ImVec2 at = centre(label);
    ImGui::GetIO().AddMousePosEvent(at.x, at.y);
    frames(n, body);
  }
  void hover_at(ImVec2 at, int n, const std::function<void()>& body) {
    ImGui::GetIO().AddMousePosEvent(at.x, at.y);
    frames(n, body);
  }
  bool drew(const std::string& piece) const { return text_.find(piece) != std::string::npos; }
  const std::string& text() const { return text_; }
  // Vertices of this colour inside the rectangle, over every window's list.
  int vertices_in(const ImRect& r, ImU32 colour) const {
    int n = 0;
    for (ImGuiWindow* w : GImGui->Windows)
      if (w->Active || w->WasActive)
        for (const ImDrawVert& v : w->DrawList->VtxBuffer) n += v.col == colour && r.Contains(v.pos);
    return n;
  }

 private:
  ItemRects rects_;
  KitFrame frame_;
  float width_, height_;
  std::string text_;
};
