// The game panel's single-image layout (with its disc and PS2 variants):
// a cover sized from what the extras below it reserve, the identity block,
// the pick buttons and the extras.
#include "launcher/frame/game_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/content/pickers/picker_helpers.h"
#include "launcher/content/pickers/typed_pickers.h"
#include "launcher/frame/frame_neighbours.h"
#include "launcher/model/cards_paks.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/identity.h"
#include "launcher/model/players.h"
#include "launcher/model/saves.h"
#include "launcher/pages/completions.h"
#include "launcher/pages/dashboard/dashboard.h"
#include "launcher/pages/page_draws.h"
#include "launcher/shell/pictures.h"
#include "launcher/text/shown_name.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"
#include "mods/option_overrides.h"

namespace {

// Lays out the game panel from the model, top to bottom. draw_game_panel picks one of three
// layouts; for the single image it asks game_panel_cover_budget how much height the parts below
// the cover need, gives the cover what is left, then draws the identity, the pick buttons and the
// extras. The budget is a set of fixed heights and measured texts kept apart from the drawing
// code, so a block that is added, removed or resized needs the same change there. PS2 titles stop
// after their identity block.
bool disc_title(const LauncherModel* m) { return m->system && m->system->media_kind == 1; }

bool ps2_title(const LauncherModel* m) { return launcher_system_is_ps2(m); }

// Used by both the height budget and extras, so the two judge the hooks in the same way.
bool save_hooks(const LauncherModel* m) { return m->native_save_path_hook || m->native_save_import_hook; }

// The measured text must be drawn in the same font and at the same wrap width for this height to
// hold.
float wrapped_height(const char* text, float width) {
  return ImGui::CalcTextSize(text, nullptr, false, width).y;
}

void muted(const LauncherTheme* t, const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(t->text_muted));
  ImGui::TextWrapped("%s", text);
  ImGui::PopStyleColor();
}

void coloured_wrapped(const ThemeRgba& c, const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(c));
  ImGui::TextWrapped("%s", text);
  ImGui::PopStyleColor();
}

void gap(float h) { ImGui::Dummy(ImVec2(0.0f, h)); }

// The model keeps the region only as the subtitle "(region)".
const char* region_text(const LauncherModel* m, char* out, size_t size) {
  // The result is never null: a missing or empty subtitle gives an empty string, which callers
  // test to leave out the row. "(USA)" has length 5, so the start moves past the bracket and 3
  // characters are copied, "USA". Text without both brackets is copied whole, and anything too
  // long for the buffer is cut.
  out[0] = 0;
  const char* s = m->subtitle;
  if (!s || !*s) return out;
  size_t n = std::strlen(s);
  if (n >= 2 && s[0] == '(' && s[n - 1] == ')') {
    ++s;
    n -= 2;
  }
  std::snprintf(out, size, "%.*s", (int)n, s);
  return out;
}

void drawn_disc(const LauncherTheme* t, float w, float v) {
  // With w 300 and v 200 the side is the smaller of 240 and 200, so 200: the outer radius is 96
  // and the centre lies 150 right of and 100 below the cursor.
  const float side = std::min(0.8f * w, v);
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const ImVec2 c(p.x + w / 2.0f, p.y + side / 2.0f);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddCircleFilled(c, 0.48f * side, qvx_color_u32(t->panel_hovered), 80);
  dl->AddCircle(c, 0.48f * side, qvx_color_u32(t->border), 80, 2.0f);
  dl->AddCircle(c, 0.4f * side, qvx_color_u32(t->accent_dim), 80, 1.0f);
  dl->AddCircleFilled(c, 0.07f * side, qvx_color_u32(t->panel), 32);
  dl->AddCircle(c, 0.07f * side, qvx_color_u32(t->border), 32, 1.0f);
  // Draw list shapes don't move the layout cursor, so this reserves the space; without it the next
  // widget would be drawn over the disc.
  ImGui::Dummy(ImVec2(w, side));
}

void cover(LauncherModel* m, const LauncherTheme* t, float w, float v) {
  const UiTexture* boxart = launcher_picture(kPictureBoxArt);
  const bool has_boxart = boxart && boxart->texture != 0 && boxart->width > 0 && boxart->height > 0;
  // Tested before the disc case, so a PS2 title without box art gets the drawn disc and not the
  // gallery. With box art it goes on to the tests below.
  if (ps2_title(m) && !has_boxart) {
    drawn_disc(t, w, v);
  } else if (disc_title(m)) {
    // Both positions are taken before the gallery moves the cursor, so the toast and the fetch
    // control are placed from the picture's top left corner. The toast takes screen coordinates,
    // the fetch control window ones.
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const ImVec2 at = ImGui::GetCursorPos();
    draw_cover_gallery(m, t, v, w);
    if (launcher_system_is_psx(m)) {
      qvx_draw_toast(t, top, ImVec2(top.x + w, top.y + v), top.x, top.x + w);
      draw_cover_fetch(m, t, at.x, at.y, w);
    }
  } else {
    qvx_draw_cover(boxart ? *boxart : UiTexture{}, v, w);
  }
  gap(10.0f);
}

// Needs an open table and fills its first two columns. A null value gives an empty cell.
void meta_row(const char* key, const char* value) {
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::TextUnformatted(key);
  ImGui::TableSetColumnIndex(1);
  ImGui::TextWrapped("%s", text_or_empty(value));
}

const char* file_name(const LauncherModel* m) { return m->game_image_name[0] ? m->game_image_name : "(none)"; }

void meta_table(const LauncherModel* m, bool region) {
  // EndTable may be called only when BeginTable returned true, hence the early return.
  if (!ImGui::BeginTable("meta", 2, ImGuiTableFlags_SizingStretchProp)) return;
  ImGui::TableSetupColumn("k", ImGuiTableColumnFlags_WidthFixed, 76.0f);
  ImGui::TableSetupColumn("v", ImGuiTableColumnFlags_WidthStretch);
  char r[64];
  if (region && *region_text(m, r, sizeof r)) meta_row("Region", r);
  // The name as drawn in every script, shortened between letters when the
  // column is too narrow (its end, where names of a series differ, kept).
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::TextUnformatted("File");
  ImGui::TableSetColumnIndex(1);
  ImGui::TextUnformatted(qvx_fit_shown_name(qvx_shown_name(file_name(m)), ImGui::GetContentRegionAvail().x).c_str());
  ImGui::EndTable();
}

void identity(LauncherModel* m, const LauncherTheme* t, float w) {
  char status[64];
  launcher_format_media_status(m, status, sizeof status);
  const bool ok = launcher_image_verified(m);
  const ThemeRgba& tone = ok ? t->good : t->warn;
  // Width of the status line: a mark counted as one font size, a gap of 6 and the text. With 16, 6
  // and 78 it is 100, so in a panel 300 wide the line moves right by 100. A line wider than the
  // panel starts at the left edge. The 6 must equal the gap given to SameLine below.
  const float line = ImGui::GetFontSize() + 6.0f + ImGui::CalcTextSize(status).x;
  if (w > line) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (w - line) / 2.0f);
  qvx_draw_check_mark(ok, t, &t->warn);
  ImGui::SameLine(0.0f, 6.0f);
  ImGui::TextColored(qvx_color_vec4(tone), "%s", status);
  if (m->verdict_message[0]) {
    gap(4.0f);
    muted(t, m->verdict_message);
    if (ImGui::SmallButton("Copy details")) {
      char details[2048];
      launcher_format_media_details(m, details, sizeof details);
      ImGui::SetClipboardText(details);
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Copy this file's checksums and the required ROM");
  }
  gap(10.0f);
  meta_table(m, true);
}

// The PS2 identity; the PS2 panel ends after it.
void ps2_identity(LauncherModel* m, const LauncherTheme* t) {
  ImGui::TextWrapped("%s", text_or_empty(m->title));
  gap(12.0f);
  if (ImGui::BeginTable("ps2_game_facts", 3, ImGuiTableFlags_SizingStretchProp)) {
    ImGui::TableSetupColumn("k", ImGuiTableColumnFlags_WidthFixed, 84.0f);
    ImGui::TableSetupColumn("v", ImGuiTableColumnFlags_WidthStretch);
    // No cell is written in this third column; it is held to one pixel, so nearly all the width
    // stays with the values.
    ImGui::TableSetupColumn("status", ImGuiTableColumnFlags_WidthFixed, 1.0f);
    meta_row("Platform", m->subtitle && *m->subtitle ? m->subtitle : "PLAYSTATION 2");
    char r[64];
    if (*region_text(m, r, sizeof r)) meta_row("Region", r);
    if (m->game_image_chosen && m->identified_as[0]) meta_row("Game ID", m->identified_as);
    ImGui::EndTable();
  }
  FileFilterList f;
  launcher_game_file_filters(&f, m, m->system);
  // The button is left out in game, and also when the system supplies no file patterns.
  if (!m->ingame_mode && f.count > 0) {
    gap(12.0f);
    if (ImGui::Button("Change Game...", ImVec2(ImGui::GetContentRegionAvail().x, 34.0f)))
      request_rom_picker(m, "Select game image", f.patterns, f.count, f.label, false);
  }
  (void)t;
}

void pick_buttons(LauncherModel* m, const LauncherTheme* t, float w) {
  gap(12.0f);
  if (m->image_locked) {
    ImGui::TextDisabled("This disc was chosen before the game started. To change it, quit and start again.");
  } else {
    const char* word = launcher_media_word(m);
    const char* sbi = m->sbi_hook ? " / SBI" : "";
    // Stays 0 with fewer than two discs, so labels get a number only when there is something to
    // tell apart.
    const int number = launcher_disc_count(m) >= 2 ? launcher_disc_number(m, launcher_selected_disc(m)) : 0;
    // The first part is cut to 47 characters and its ending zero. The suffix " / SBI" adds 6, so
    // at most 54 bytes of the 56 are used and the suffix is never cut. A longer suffix needs a
    // larger second number.
    char label[48 + 8];
    char title[64];
    if (number >= 1) {
      std::snprintf(label, 48, "%s %s %d", "Browse For", word, number);
      std::snprintf(title, sizeof title, "Select %s %d", word, number);
    } else {
      std::snprintf(label, 48, "%s %s", "Browse For", word);
      std::snprintf(title, sizeof title, "Select %s%s", word, sbi);
    }
    std::strncat(label, sbi, sizeof label - std::strlen(label) - 1);
    FileFilterList f;
    launcher_game_file_filters(&f, m, m->system);
    // With no patterns the picker is given null and zero, not an empty list with a label.
    if (ImGui::Button(label, ImVec2(w, 34.0f)))
      request_rom_picker(m, title, f.count > 0 ? f.patterns : nullptr, f.count > 0 ? f.count : 0,
                         f.count > 0 ? f.label : nullptr, false);
    // An extra button under the normal one, not a replacement. It opens the built-in browser
    // directly with its own request, so the completion that sets the game image has to be attached
    // here.
    if (offer_builtin_browser()) {
      muted(t, desktop_picker_failed() ? "The desktop file picker could not run."
                                       : "No desktop file picker (zenity/kdialog) found.");
      char builtin[64];
      std::snprintf(builtin, sizeof builtin, "%s %s (built-in)", "Browse For", word);
      if (ImGui::Button(builtin, ImVec2(w, 28.0f))) {
        char select[64];
        std::snprintf(select, sizeof select, "Select %s", word);
        FilePickerRequest r = make_game_file_picker_request(m, select, f.count > 0 ? f.patterns : nullptr,
                                                            f.count > 0 ? f.count : 0, f.count > 0 ? f.label : nullptr,
                                                            false);
        r.on_result = completion_set_game_image(m);
        open_builtin_file_browser(m, r);
      }
    }
  }
  // Drawn even when the image is locked, as it stands outside that test.
  if (disc_title(m) && (m->disc_slot_count > 0 || launcher_has_memory_cards(m)))
    draw_disc_selection(m, t, launcher_has_memory_cards(m), w);
}

void dlc_block(LauncherModel* m, const LauncherTheme* t, float w) {
  gap(8.0f);
  ImGui::Separator();
  muted(t, "DLC (optional)");
  // No pack can be added while a job runs. BeginDisabled and EndDisabled must stay paired around
  // the button on both paths.
  ImGui::BeginDisabled(m->job_running != 0);
  if (ImGui::Button("Add DLC pack...", ImVec2(w, 28.0f))) {
    FilePickerRequest r;
    r.title = "Select DLC pack";
    // A null pattern array gives an empty list whatever the count says, and null entries in it are
    // skipped.
    for (int i = 0; i < m->dlc_pattern_count && m->dlc_patterns; ++i)
      if (m->dlc_patterns[i]) r.patterns.push_back(m->dlc_patterns[i]);
    r.filter_label = m->dlc_label && *m->dlc_label ? m->dlc_label : "DLC pack";
    r.start_path = m->dlc_path;
    // The callback keeps the model's pointer and may run after this function has returned, so the
    // model must live until the picker is done. A null path imports nothing.
    r.on_result = [m](const char* path) {
      if (path) launcher_import_dlc(m, path);
    };
    request_file_picker(m, r);
  }
  ImGui::EndDisabled();
  if (m->dlc_path[0]) muted(t, path_basename(m->dlc_path));
  if (m->dlc_message[0]) {
    if (m->dlc_failed)
      coloured_wrapped(t->warn, m->dlc_message);
    else
      muted(t, m->dlc_message);
  }
}

void msu1_block(LauncherModel* m, const LauncherTheme* t, float w) {
  gap(10.0f);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, qvx_color_vec4(t->panel_hovered));
  ImGui::PushStyleColor(ImGuiCol_Border, qvx_color_vec4(t->warn));
  // Zero height with AutoResizeY lets the box grow to fit its text, which varies with the offer.
  // EndChild and the pop of both colours stand outside the test because they are due even when the
  // child is not visible.
  if (ImGui::BeginChild("msu1_patch_block", ImVec2(w, 0.0f),
                        ImGuiChildFlags_Borders | ImGuiChildFlags_AutoResizeY | ImGuiChildFlags_NavFlattened,
                        ImGuiWindowFlags_NoScrollbar)) {
    ImGui::TextColored(qvx_color_vec4(t->warn), "MSU-1 patch available");
    muted(t, m->msu1_offer_text && *m->msu1_offer_text
                 ? m->msu1_offer_text
                 : "An MSU-1 patch exists for this game. Patch a copy beside your ROM (the original is never "
                   "modified)?");
    gap(8.0f);
    if (ImGui::Button("Patch ROM", ImVec2(-1.0f, 32.0f))) launcher_write_msu1_rom(m);
    gap(t->gap_tiny);
    if (ImGui::Button("Skip (Play Unpatched)", ImVec2(-1.0f, 32.0f))) launcher_decline_msu1_patch(m);
  }
  ImGui::EndChild();
  ImGui::PopStyleColor(2);
}

// The blocks are independent and stack in this order. Their conditions are tested again in
// game_panel_cover_budget, which runs first, so both must read the same model fields.
void extras(LauncherModel* m, const LauncherTheme* t, float w) {
  if (m->dlc_import_hook) dlc_block(m, t, w);
  if (m->bios_text && launcher_bios_missing(m)) {
    gap(10.0f);
    char line[192];
    std::snprintf(line, sizeof line, "%s %s", m->bios_text, "required");
    coloured_wrapped(t->warn, line);
    if (m->bios_message[0]) muted(t, m->bios_message);
    muted(t, "Select it in Settings > System.");
  }
  if (m->media_error[0]) coloured_wrapped(t->warn, m->media_error);
  if (m->msu1_offer) msu1_block(m, t, w);
  if (!m->save_import_provider && (m->native_save_available || save_hooks(m))) {
    gap(8.0f);
    ImGui::PushStyleColor(ImGuiCol_Separator, qvx_color_vec4(t->border));
    ImGui::Separator();
    ImGui::PopStyleColor();
    gap(6.0f);
    draw_save_row(m, t);
  }
}

}  // namespace

float game_panel_cover_budget(const LauncherModel* m, float w) {
  if (!m) return 0.0f;
  const bool disc = disc_title(m);
  const int discs = launcher_disc_count(m);
  // Base height for what is drawn below the cover. A disc title with memory cards and two discs
  // takes 464 outright; one without cards gets 372 + 62 = 434; a single image that is not a disc
  // keeps 198.
  float b = disc ? 372.0f : 198.0f;
  if (disc && launcher_has_memory_cards(m) && discs >= 2)
    b = 464.0f;
  else if (discs >= 2)
    b += 62.0f;
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  if (m->dlc_import_hook) {
    b += 88.0f;
    // The path line and the message are added only when dlc_block will draw them; the message is
    // measured because it may wrap over several lines.
    if (m->dlc_path[0]) b += ImGui::GetTextLineHeightWithSpacing();
    if (m->dlc_message[0]) b += wrapped_height(m->dlc_message, w);
  }
  // One save row, whoever names its file.
  if (m->native_save_available || save_hooks(m)) b += 96.0f + save_row_kept_height(m, w);
  if (m->bios_text && launcher_bios_missing(m)) b += 110.0f;
  if (m->msu1_offer) b += 198.0f;
  if (offer_builtin_browser()) b += 84.0f;
  if (m->media_error[0]) b += wrapped_height(m->media_error, w) + spacing;
  // Disc titles are left out because identity, which draws this message, is not used for them. The
  // 40 covers the Copy details button and the gaps.
  if (!disc && m->verdict_message[0]) b += wrapped_height(m->verdict_message, w) + 40.0f;
  return b;
}

void draw_game_panel(LauncherModel* m, const LauncherTheme* t, bool fill_height) {
  if (!m || !t) return;
  // A false return still needs EndChild before leaving, or the child window would stay open for
  // whatever is drawn next.
  if (!qvx_begin_panel("game", fill_height, false, 0.0f)) {
    ImGui::EndChild();
    return;
  }
  const float w = ImGui::GetContentRegionAvail().x;
  if (game_panel_uses_system_files(m)) {
    draw_game_panel_system_files(m, t, w);
  } else if (m->game_image_provider) {
    // The extras follow only when the image sources layout returns true.
    if (draw_game_panel_image_sources(m, t, w)) extras(m, t, w);
  } else {
    const float budget = game_panel_cover_budget(m, w);
    // The cover gets what the body has left, at most 368. With padding 8 and a budget of 300, a
    // body of 700 leaves 384, cut to 368; one of 500 leaves 184; one of 380 leaves 64, which is
    // under 96, so no cover is drawn and the controls keep the room.
    const float v = std::min(368.0f, dashboard_body_height - 2.0f * ImGui::GetStyle().WindowPadding.y - budget);
    if (v >= 96.0f) cover(m, t, w, v);
    if (ps2_title(m)) {
      ps2_identity(m, t);
      // This path returns early and so has to end the child itself; the pick buttons and extras
      // are not drawn for PS2 titles.
      ImGui::EndChild();
      return;
    }
    if (disc_title(m)) {
      draw_disc_verdict(m, t, !launcher_has_memory_cards(m), 1, w);
      gap(10.0f);
      // False leaves the Region row out of the disc layout; identity passes true for the others.
      meta_table(m, false);
    } else {
      identity(m, t, w);
    }
    pick_buttons(m, t, w);
    extras(m, t, w);
  }
  ImGui::EndChild();
}

void draw_game_page(LauncherModel* m, const LauncherTheme* t) { draw_game_panel(m, t, dashboard_game_fill); }
