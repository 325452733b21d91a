#include "launcher/ui/font_merge.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "runtime/file/regular_file.h"

namespace {

constexpr ImWchar kEmojiFirst = 0xF0000, kEmojiLast = 0xF03FF;
constexpr int kMaxPairs = 32;                     // the atlas's limit for one source
constexpr uint64_t kMaxFontBytes = 64u << 20;    // larger than any face the launcher ships
constexpr uint64_t kMinFontBytes = 101;          // the library refuses less, with an assert

}  // namespace

ImFont* qvx_add_font_file(const char* path, float size, const ImFontConfig& config) {
  if (!path || !*path) return nullptr;
  // Only a regular file: a folder or a FIFO in a face's place is skipped
  // (the library's own reader would ask for a huge buffer or block).
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  if (regular_file_read(path, kMaxFontBytes, &bytes, &length) != REGULAR_FILE_OK) return nullptr;
  ImFontConfig cfg = config;
  cfg.FontDataOwnedByAtlas = false;  // the atlas keeps a copy
  cfg.Flags |= ImFontFlags_NoLoadError;
  if (!cfg.Name[0]) {
    const char* slash = std::strrchr(path, '/');
    std::snprintf(cfg.Name, sizeof cfg.Name, "%s", slash ? slash + 1 : path);
  }
  ImFont* font = length >= kMinFontBytes ? ImGui::GetIO().Fonts->AddFontFromMemoryTTF(bytes, (int)length, size, &cfg)
                                         : nullptr;
  std::free(bytes);
  return font;
}

void qvx_glyph_exclusions(const ImWchar* ranges, ImWchar out[65]) {
  // The library's own tables are not in order (its Japanese one lists the
  // kana before the Latin-1 tail and the ideographs after U+FFFD), so the
  // gaps are found over the sorted pairs.
  std::vector<std::pair<ImWchar, ImWchar>> pairs;
  for (const ImWchar* r = ranges; r && r[0] != 0; r += 2) pairs.emplace_back(r[0], r[1]);
  std::sort(pairs.begin(), pairs.end());
  int n = 0;
  ImWchar start = 1;  // 0 ends the list
  bool fits = ranges != nullptr;
  for (size_t i = 0; fits && i < pairs.size(); ++i) {
    const auto& [first, last] = pairs[i];
    if (first > start) {
      if (n == kMaxPairs) fits = false;
      else {
        out[2 * n] = start;
        out[2 * n + 1] = (ImWchar)(first - 1);
        ++n;
      }
    }
    if (last + 1 > start) start = (ImWchar)(last + 1);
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
  if (!ranges) return;
  ImWchar exclude[65];
  qvx_glyph_exclusions(ranges, exclude);
  ImFontConfig cfg;
  cfg.MergeMode = true;
  cfg.PixelSnapH = true;
  cfg.GlyphRanges = ranges;
  cfg.GlyphExcludeRanges = exclude;  // copied by the atlas
  qvx_add_font_file(path, size, cfg);
}
