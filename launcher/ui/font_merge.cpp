#include "launcher/ui/font_merge.h"

#include <cstdio>

#include "imgui.h"

void qvx_merge_font_file(const char* path, float size) {
  if (!path || !*path) return;
  FILE* f = std::fopen(path, "rb");
  if (!f) return;
  std::fclose(f);
  ImFontConfig cfg;
  cfg.MergeMode = true;
  cfg.PixelSnapH = true;
  ImGui::GetIO().Fonts->AddFontFromFileTTF(path, size, &cfg);
}
