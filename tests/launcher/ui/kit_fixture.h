// A headless frame for the drawing kit's tests: one window at the origin,
// the theme the widgets read as current_theme, and readers over the
// window's draw list.
#pragma once

#include <cstring>
#include <functional>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/record/theme_palette.h"
#include "tests/launcher/text/imgui_headless.h"

// The fake of the run loop's current_theme (null: none published).
void kit_test_set_theme(const LauncherTheme* theme);

class KitFrame {
 public:
  explicit KitFrame(float width = 1100, float height = 880) : gui_(width, height) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
  }
  // Runs one frame with body drawn inside a padding-free window; the
  // window's draw list stays readable until the next frame.
  void frame(const std::function<void()>& body) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##kit", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();
    list_ = ImGui::GetWindowDrawList();
    id_depth_before_ = ImGui::GetCurrentWindow()->IDStack.Size;
    body();
    id_depth_after_ = ImGui::GetCurrentWindow()->IDStack.Size;
    ImGui::End();
    ImGui::Render();
    background_ = ImGui::GetBackgroundDrawList();
    foreground_ = ImGui::GetForegroundDrawList();
  }
  // Moves the mouse onto the point, presses and releases the left button,
  // one frame each.
  void click(ImVec2 at, const std::function<void()>& body) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(at.x, at.y);
    frame(body);
    io.AddMouseButtonEvent(0, true);
    frame(body);
    io.AddMouseButtonEvent(0, false);
    frame(body);
  }
  ImDrawList* list() const { return list_; }
  ImDrawList* background() const { return background_; }
  ImDrawList* foreground() const { return foreground_; }
  bool id_stack_balanced() const { return id_depth_before_ == id_depth_after_; }
  // No error ImGui recovered from (it logs each one) in any frame so far.
  bool no_recovered_errors() const { return std::strstr(GImGui->DebugLogBuf.c_str(), "[imgui-error]") == nullptr; }

 private:
  ImguiHeadless gui_;
  ImDrawList* list_ = nullptr;
  ImDrawList* background_ = nullptr;
  ImDrawList* foreground_ = nullptr;
  int id_depth_before_ = 0, id_depth_after_ = 0;
};

// Vertices of a draw list from a start index.
inline std::vector<ImDrawVert> vertices(const ImDrawList* list, int from = 0) {
  std::vector<ImDrawVert> v;
  for (int i = from; i < list->VtxBuffer.Size; ++i) v.push_back(list->VtxBuffer[i]);
  return v;
}

inline bool has_vertex_of(const ImDrawList* list, ImU32 colour) {
  for (const ImDrawVert& v : list->VtxBuffer)
    if (v.col == colour) return true;
  return false;
}

// True when some vertex of this colour sits within tolerance of the point.
inline bool vertex_near(const ImDrawList* list, ImVec2 at, ImU32 colour, float tolerance = 1.5f) {
  for (const ImDrawVert& v : list->VtxBuffer)
    if (v.col == colour && ImLengthSqr(ImVec2(v.pos.x - at.x, v.pos.y - at.y)) <= tolerance * tolerance) return true;
  return false;
}
