#include "launcher/ui/font_merge.h"

#include <cstdio>

namespace {

constexpr ImWchar kEmojiFirst = 0xF0000, kEmojiLast = 0xF03FF;
constexpr int kMaxPairs = 32;  // the atlas's limit for one source

}  // namespace

void qvx_glyph_exclusions(const ImWchar* ranges, ImWchar out[65]) {
  int n = 0;
  ImWchar start = 1;  // 0 ends the list
  bool fits = ranges != nullptr;
  for (const ImWchar* r = ranges; fits && r[0] != 0; r += 2) {
    if (r[0] > start) {
      if (n == kMaxPairs) fits = false;
      else {
        out[2 * n] = start;
        out[2 * n + 1] = (ImWchar)(r[0] - 1);
        ++n;
      }
    }
    if (r[1] + 1 > start) start = (ImWchar)(r[1] + 1);
  }
  if (fits && start <= IM_UNICODE_CODEPOINT_MAX) {
    if (n == kMaxPairs) fits = false;
    else {
      out[2 * n] = start;
      out[2 * n + 1] = IM_UNICODE_CODEPOINT_MAX;
      ++n;
    }
  }
  if (!fits) {
    out[0] = kEmojiFirst;
    out[1] = kEmojiLast;
    n = 1;
  }
  out[2 * n] = 0;
}

void qvx_merge_font_file(const char* path, const ImWchar* ranges, float size) {
  if (!path || !*path || !ranges) return;
  FILE* f = std::fopen(path, "rb");
  if (!f) return;
  std::fclose(f);
  ImWchar exclude[65];
  qvx_glyph_exclusions(ranges, exclude);
  ImFontConfig cfg;
  cfg.MergeMode = true;
  cfg.PixelSnapH = true;
  cfg.GlyphRanges = ranges;
  cfg.GlyphExcludeRanges = exclude;  // copied by the atlas
  ImGui::GetIO().Fonts->AddFontFromFileTTF(path, size, &cfg);
}
