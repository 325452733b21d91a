// The game panel's least form until the main screen is built: the
// verdict line and the picker buttons of the single-image layout.
#include <cstdio>

#include "imgui.h"
#include "launcher/content/builtin_browser.h"
#include "launcher/content/picker_helpers.h"
#include "launcher/content/typed_pickers.h"
#include "launcher/model/identity.h"
#include "launcher/pages/completions.h"
#include "launcher/ui/helpers_plain.h"
#include "launcher/pages/page_draws.h"

namespace {

ImVec4 colour(const ThemeRgba& c) { return ImVec4(c.r, c.g, c.b, c.a); }

// A tick (verified) or a cross, one font size square.
void verdict_mark(bool verified, const ThemeRgba& c) {
  // Offsets are fractions of the font size, so the mark grows with the text. At a size of 20 the
  // tick runs from (3, 11) through (8, 16) to (18, 4), measured from the cursor.
  const float s = ImGui::GetFontSize();
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 col = ImGui::GetColorU32(colour(c));
  if (verified) {
    dl->AddLine(ImVec2(p.x + 0.15f * s, p.y + 0.55f * s), ImVec2(p.x + 0.4f * s, p.y + 0.8f * s), col, 3.0f);
    dl->AddLine(ImVec2(p.x + 0.4f * s, p.y + 0.8f * s), ImVec2(p.x + 0.9f * s, p.y + 0.2f * s), col, 3.0f);
  } else {
    dl->AddLine(ImVec2(p.x + 0.2f * s, p.y + 0.2f * s), ImVec2(p.x + 0.8f * s, p.y + 0.8f * s), col, 3.0f);
    dl->AddLine(ImVec2(p.x + 0.8f * s, p.y + 0.2f * s), ImVec2(p.x + 0.2f * s, p.y + 0.8f * s), col, 3.0f);
  }
  // Draw list lines take no room in the layout. The Dummy claims the square, so that the caller's
  // SameLine puts the status text beside the mark.
  ImGui::Dummy(ImVec2(s, s));
}

}  // namespace

void draw_game_page(LauncherModel* m, const LauncherTheme* theme) {
  if (!m || !theme) return;
  const float w = ImGui::GetContentRegionAvail().x;
  char status[64];
  launcher_format_media_status(m, status, sizeof status);
  const bool verified = launcher_image_verified(m);
  const ThemeRgba& tone = verified ? theme->good : theme->warn;
  verdict_mark(verified, tone);
  ImGui::SameLine(0, 6);
  ImGui::TextColored(colour(tone), "%s", status);
  ImGui::Dummy(ImVec2(0, 12));
  // A locked image ends the page here, before either picker button is drawn.
  if (m->image_locked) {
    ImGui::TextDisabled("This disc was chosen before the game started. To change it, quit and start again.");
    return;
  }
  const char* word = launcher_media_word(m);
  const char* sbi = m->sbi_hook ? " / SBI" : "";
  FileFilterList f;
  launcher_game_file_filters(&f, m, m->system);
  // The filter counts when it has both a pattern array and a positive count; otherwise the pickers
  // below get null, 0 and null for patterns, count and label.
  const bool listed = f.patterns && f.count > 0;
  char label[56];
  // With the SBI hook set and a media word of "Disc", the label would read "Browse For Disc /
  // SBI". The buffer cuts a longer label at 55 bytes.
  std::snprintf(label, sizeof label, "%s %s%s", "Browse For", word, sbi);
  if (ImGui::Button(label, ImVec2(w, 34))) {
    char title[64];
    std::snprintf(title, sizeof title, "Select %s%s", word, sbi);
    request_rom_picker(m, title, listed ? f.patterns : nullptr, listed ? f.count : 0, listed ? f.label : nullptr,
                       false);
  }
  // The rest is the fallback for a desktop without a working file picker. The muted line tells a
  // picker that failed to run from one that was not found.
  if (!offer_builtin_browser()) return;
  ImGui::TextColored(colour(theme->text_muted), "%s",
                     desktop_picker_failed() ? "The desktop file picker could not run."
                                             : "No desktop file picker (zenity/kdialog) found.");
  char builtin[64];
  std::snprintf(builtin, sizeof builtin, "%s %s (built-in)", "Browse For", word);
  if (ImGui::Button(builtin, ImVec2(w, 28))) {
    char title[64];
    std::snprintf(title, sizeof title, "Select %s", word);
    // This request carries the same filters as the desktop one. The completion has to be set
    // before the browser opens, because it is what takes the chosen image back to the model.
    FilePickerRequest r = make_game_file_picker_request(m, title, listed ? f.patterns : nullptr,
                                                        listed ? f.count : 0, listed ? f.label : nullptr, false);
    r.on_result = completion_set_game_image(m);
    open_builtin_file_browser(m, r);
  }
}
