// A headless Dear ImGui context for draw tests: a display size, a back end
// that takes textures (requests stay pending, nothing renders), and the
// library's asserts turned into test failures.
#pragma once

#include <gtest/gtest.h>

#include "imgui.h"

class ImguiHeadless {
 public:
  explicit ImguiHeadless(float width = 1100, float height = 880) {
    previous_ = quillon_imgui_set_assert_handler(
        [](const char* expr, const char* file, int line) { ADD_FAILURE() << "ImGui assert " << expr << " at " << file << ":" << line; });
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(width, height);
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
  }
  ~ImguiHeadless() {
    ImGui::DestroyContext(context_);
    quillon_imgui_set_assert_handler(previous_);
  }
  ImguiHeadless(const ImguiHeadless&) = delete;
  ImguiHeadless& operator=(const ImguiHeadless&) = delete;

 private:
  ImGuiContext* context_;
  QuillonImguiAssertHandler previous_;
};
