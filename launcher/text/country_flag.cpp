// A country flag from two regional-indicator letters: the sheet's picture or
// the emoji provider's, else the bracketed code in the muted colour.
#include <cstring>

#include "imgui.h"
#include "launcher/text/emoji.h"
#include "launcher/text/emoji_cache_entries.h"
#include "launcher/text/emoji_text.h"

namespace {

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

// The regional indicator of a letter: U+1F1E6 + (letter - 'A').
void put_indicator(char* out, char letter) { emoji_put_utf8_4(0x1F1E6 + (letter - 'A'), out); }

}  // namespace

void draw_country_flag(const LauncherTheme* theme, const char* code) {
  if (!code || !ascii_letter(code[0]) || !ascii_letter(code[1])) return;
  const char a = upper(code[0]), b = upper(code[1]);
  const bool provider = emoji_backend_available() && std::strcmp(emoji_backend_name(), "directwrite") != 0;
  if (flag_atlas_has(a, b) || provider) {
    char pair[9];
    put_indicator(pair, a);
    put_indicator(pair + 4, b);
    pair[8] = 0;
    char shown[32];
    substitute_emoji_glyphs(pair, shown, sizeof shown);
    ImGui::TextUnformatted(shown);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%c%c", a, b);
  } else {
    const ThemeRgba muted = theme ? theme->text_muted : ThemeRgba{0.5f, 0.5f, 0.5f, 1.0f};
    ImGui::TextColored(ImVec4(muted.r, muted.g, muted.b, muted.a), "[%c%c]", a, b);
  }
  ImGui::SameLine(0.0f, 6.0f);
}
