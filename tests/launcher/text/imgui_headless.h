// A headless Dear ImGui context for draw tests: a display size, a back end
// that takes textures (requests stay pending, nothing renders).
#pragma once

#include "imgui.h"

class ImguiHeadless {
 public:
  explicit ImguiHeadless(float width = 1100, float height = 880) {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(width, height);
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
  }
  ~ImguiHeadless() { ImGui::DestroyContext(context_); }
  ImguiHeadless(const ImguiHeadless&) = delete;
  ImguiHeadless& operator=(const ImguiHeadless&) = delete;

 private:
  ImGuiContext* context_;
};
