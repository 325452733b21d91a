#include "launcher/text/shown_name.h"

#include <cstdio>
#include <vector>

#include "imgui.h"
#include "launcher/text/display_order.h"
#include "launcher/text/emoji_text.h"

namespace {

bool drawable(uint32_t cp) {
  ImFontBaked* baked = ImGui::GetFontBaked();
  return baked && cp <= IM_UNICODE_CODEPOINT_MAX && baked->FindGlyphNoFallback((ImWchar)cp) != nullptr;
}

// Marks and joiners draw nothing of their own when missing; anything else
// missing is named, so that it still tells names apart.
bool named_when_missing(uint32_t cp) { return cp != 0x20 && cp != 0x200D && !(cp >= 0xFE00 && cp <= 0xFE0F); }
// A control character in a name would break the line or draw nothing.
bool control(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

}  // namespace

std::string qvx_shown_name(const char* bytes) {
  const std::string ordered = display_text(bytes ? bytes : "", drawable);
  std::vector<char> with_emoji(ordered.size() * 2 + 16);
  substitute_emoji_glyphs(ordered.c_str(), with_emoji.data(), with_emoji.size());
  std::string out;
  for (uint32_t cp : display_code_points(with_emoji.data())) {
    if (!control(cp) && (drawable(cp) || !named_when_missing(cp))) {
      out += display_utf8({cp});
    } else {
      char name[16];
      std::snprintf(name, sizeof name, "<U+%04X>", (unsigned)cp);
      out += name;
    }
  }
  return out;
}

std::string qvx_fit_shown_name(const std::string& shown, float width) {
  if (ImGui::CalcTextSize(shown.c_str()).x <= width) return shown;
  const std::vector<uint32_t> cps = display_code_points(shown);
  // Letters from both ends, two from the end for each one from the start,
  // while the cut form still fits.
  size_t head = 0, tail = 0;
  std::string best = "\xE2\x80\xA6";
  while (head + tail < cps.size()) {
    const bool take_tail = tail < 2 * head + 2;
    const size_t h = head + (take_tail ? 0 : 1), t = tail + (take_tail ? 1 : 0);
    const std::string candidate = display_utf8(std::vector<uint32_t>(cps.begin(), cps.begin() + (long)h)) +
                                  "\xE2\x80\xA6" +
                                  display_utf8(std::vector<uint32_t>(cps.end() - (long)t, cps.end()));
    if (ImGui::CalcTextSize(candidate.c_str()).x > width) break;
    best = candidate;
    head = h;
    tail = t;
  }
  return best;
}
