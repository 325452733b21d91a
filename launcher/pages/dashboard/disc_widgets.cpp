// The disc combo and the disc verdict block of the game panel.
#include "launcher/pages/dashboard/disc_widgets.h"

#include <algorithm>
#include <cstdio>

#include "imgui.h"
#include "launcher/model/discs_bios.h"
#include "launcher/shell/pictures.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"
#include "mods/option_overrides.h"

// Shows which disc is chosen and how its check turned out. draw_disc_verdict centres a headline
// with its icon, optionally adds the disc combo, then fills a three-column table from
// disc_checklist_rows and ends with a serial notice. Headline and rows are computed from the model
// alone, separately from the drawing, and are built anew on each call. The boxed form of the combo
// is a second way into the same disc_combo.
const ThemeRgba kDiscFailureRed{0.945f, 0.322f, 0.322f, 1.0f};

namespace {

const char* const kNone = "\xE2\x80\x94";  // an em dash: no value

void disc_combo(LauncherModel* m, float width) {
  const int sel = launcher_selected_disc(m);
  // A negative selection shows an empty preview instead of asking for the label of a disc that
  // does not exist.
  const char* preview = sel >= 0 ? launcher_disc_label(m, sel) : "";
  ImGui::SetNextItemWidth(width);
  if (!ImGui::BeginCombo("##disc_selection", text_or_empty(preview))) return;
  const int n = launcher_disc_count(m);
  for (int i = 0; i < n; ++i) {
    // Scopes each entry by its index, so discs with the same label remain separate items.
    ImGui::PushID(i);
    if (ImGui::Selectable(text_or_empty(launcher_disc_label(m, i)), i == sel)) launcher_select_disc(m, i);
    if (i == sel) ImGui::SetItemDefaultFocus();
    ImGui::PopID();
  }
  ImGui::EndCombo();
}

}  // namespace

DiscHeadline disc_verdict_headline(const LauncherModel* m, const LauncherTheme* t) {
  // Tested before the verdict, so a verdict left in the model does not show while no image is
  // chosen. The last value is the icon's offset from kPictureVerdictFirst; "No disc selected" and
  // "Disc not recognized" share 3.
  if (!m->game_image_chosen) return {"No disc selected", t->text_muted, 3};
  switch (m->disc_identity.verdict) {
    case 1: return {"Disc verified", t->good, 0};
    case 2: return {"Disc verified (warnings)", t->warn, 1};
    case 3: return {"Disc verification failed", kDiscFailureRed, 2};
    default: return {"Disc not recognized", t->warn, 3};
  }
}

std::vector<DiscChecklistRow> disc_checklist_rows(const LauncherModel* m) {
  std::vector<DiscChecklistRow> rows;
  const bool chosen = m->game_image_chosen != 0;
  const LauncherDiscIdentity& id = m->disc_identity;
  const bool region_known = id.region[0] != 0;
  const bool found = id.serial_found != 0;
  // Systems with this word set get two rows; the others also get serial and SBI rows. Without a
  // chosen image the values are dashes and the marks are left off.
  if (m->system && m->system->disc_verdict_word) {
    // Discs of this system are checked by region and image.
    rows.push_back({"Region", region_known && chosen ? id.region : kNone, chosen, region_known, nullptr, false});
    rows.push_back({"Disc image", !chosen ? kNone : found ? "Matches" : "Mismatch", chosen, found, nullptr, false});
  } else {
    rows.push_back({"Serial", chosen && id.serial[0] ? id.serial : kNone, chosen, launcher_disc_serial_ok(m),
                    launcher_disc_serial_mismatch(m) ? &kDiscFailureRed : nullptr, false});
    rows.push_back({"Region", chosen && region_known ? id.region : kNone, chosen, region_known, nullptr, false});
    rows.push_back({"ISO header", !chosen ? kNone : found ? "OK" : "Mismatch", chosen, found, nullptr, false});
    // This row exists only on a mismatch. Its text is a whole sentence, so it is flagged as
    // wrapped and draw_checklist lays it out itself.
    if (launcher_disc_image_mismatch(m))
      rows.push_back({"Disc image", "Not the image this build was made from", true, false, &kDiscFailureRed, true});
    const int sbi = launcher_disc_sbi_state(m);
    // State 2 reads "OK" with a good mark and 1 reads "Missing" with a failed one; 0 reads "N/A"
    // and has no mark, since there is nothing to check.
    const char* sbi_text = sbi == 2 ? "OK" : sbi == 1 ? "Missing" : "N/A";
    rows.push_back({"SBI File", chosen ? sbi_text : kNone, chosen && sbi != 0, sbi == 2, nullptr, false});
  }
  // A positive word is shown as the number of tracks. Failing that, a non-empty note gives an
  // ellipsis, and with neither there is no row.
  if (m->image_flag && chosen) {
    if (id.word > 0)
      rows.push_back({"Tracks", std::to_string(id.word), true, id.confirmed != 0, nullptr, false});
    else if (id.note[0])
      rows.push_back({"Tracks", "\xE2\x80\xA6", true, id.confirmed != 0, nullptr, false});
  }
  return rows;
}

// Must run between BeginTable and EndTable of a table with three columns: label, value, mark.
static void draw_checklist(const LauncherModel* m, const LauncherTheme* t) {
  for (const DiscChecklistRow& r : disc_checklist_rows(m)) {
    if (!r.wrapped) {
      qvx_detail_row(r.label, r.value.c_str(), t, r.show_mark, r.mark_ok, r.mark_colour);
      continue;
    }
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", r.label);
    ImGui::TableSetColumnIndex(1);
    ImGui::TextWrapped("%s", r.value.c_str());
    ImGui::TableSetColumnIndex(2);
    qvx_draw_check_mark(false, t, r.mark_colour);
  }
}

int launcher_disc_sbi_state(const LauncherModel* m) {
  if (!m) return 0;
  // Only 1 and 2 pass through; any other stored value counts as 0, so callers have three states to
  // handle.
  const int32_t s = m->disc_identity.further_word;
  return s == 1 || s == 2 ? s : 0;
}

void draw_disc_selection(LauncherModel* m, const LauncherTheme* t, bool boxed, float width) {
  // A choice needs at least two discs and an image that is not locked; otherwise neither form
  // takes up any space.
  if (!m || !t || m->image_locked || launcher_disc_count(m) < 2) return;
  if (!boxed) {
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", "Disc Selection");
    ImGui::Dummy(ImVec2(0, 4));
    disc_combo(m, width);
    ImGui::Dummy(ImVec2(0, 10));
    return;
  }
  ImGui::Dummy(ImVec2(0, 10));
  // One framed line plus 8 pixels above and below, matching the offset of the text further down.
  const float height = ImGui::GetFrameHeight() + 16;
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float rounding = ImGui::GetStyle().ChildRounding;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The draw list paints in call order, so the background and border must be added before the
  // label and the combo.
  dl->AddRectFilled(p, ImVec2(p.x + width, p.y + height), qvx_color_u32(t->panel_hovered), rounding);
  dl->AddRect(p, ImVec2(p.x + width, p.y + height), qvx_color_u32(t->border), rounding, 0, 1.0f);
  ImGui::SetCursorScreenPos(ImVec2(p.x + 12, p.y + 8));
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", "Disc to boot");
  ImGui::SameLine(0, 12);
  const float right = p.x + width - 12;
  // The combo fills the space from the label to 12 pixels before the right border. The minimum of
  // 1 matters because ImGui gives zero and negative item widths other meanings.
  disc_combo(m, std::max(1.0f, right - ImGui::GetCursorScreenPos().x));
  // The cursor goes to the box's lower edge, and the empty item makes ImGui count the full box in
  // the layout, since moving the cursor alone does not.
  ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + height));
  ImGui::Dummy(ImVec2(width, 0));
}

void draw_disc_verdict(LauncherModel* m, const LauncherTheme* t, bool with_disc_selection, bool announce_notice,
                       float width) {
  if (!m || !t) return;
  const DiscHeadline h = disc_verdict_headline(m, t);
  const UiTexture* icon = launcher_picture((LauncherPicture)(kPictureVerdictFirst + h.icon));
  const float ih = 1.35f * ImGui::GetFontSize();
  // Keeps the picture's proportions at 1.35 times the font size: with a 20-pixel font a 64 by 32
  // picture becomes 54 by 27. Without a usable picture the space is square.
  const float iw = icon && icon->texture && icon->height > 0 ? ih * (float)icon->width / (float)icon->height : ih;
  const float tw = ImGui::CalcTextSize(h.text).x;
  // Centres icon, 6-pixel gap and text as one group: 27 + 6 + 120 in a width of 300 leaves 73.5 on
  // the left. A group that is too wide starts at the cursor.
  const float start = ImGui::GetCursorPosX() + std::max(0.0f, (width - (iw + 6 + tw)) * 0.5f);
  ImGui::SetCursorPosX(start);
  // Without a texture a chosen disc gets a drawn mark, good for verdict 1 only. With no disc an
  // empty item of the icon's size holds the place, so the SameLine below has something to follow.
  if (icon && icon->texture) {
    ImGui::Image(ImTextureRef((ImTextureID)(intptr_t)icon->texture), ImVec2(iw, ih));
  } else if (m->game_image_chosen) {
    qvx_draw_check_mark(m->disc_identity.verdict == 1, t, nullptr);
  } else {
    ImGui::Dummy(ImVec2(iw, ih));
  }
  ImGui::SameLine(0, 6);
  ImGui::TextColored(qvx_color_vec4(h.colour), "%s", h.text);
  ImGui::Dummy(ImVec2(0, 8));
  if (with_disc_selection) draw_disc_selection(m, t, false, width);
  // The label column is at least 96 pixels and grows with the font, measured on "ISO header".
  const float key = std::max(96.0f, ImGui::CalcTextSize("ISO header").x + 18);
  if (ImGui::BeginTable("verdict_checklist", 3, ImGuiTableFlags_SizingStretchProp, ImVec2(width, 0))) {
    ImGui::TableSetupColumn("k", ImGuiTableColumnFlags_WidthFixed, key);
    ImGui::TableSetupColumn("v", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("m", ImGuiTableColumnFlags_WidthFixed, 28);
    draw_checklist(m, t);
    ImGui::EndTable();
  }
  char notice[256];
  bool error = false;
  launcher_disc_serial_notice(m, notice, sizeof notice, &error);
  bool announced = false;
  // Comes before the return for an empty notice, so a caller that announces makes this call even
  // when there is no text to show.
  if (announce_notice) announced = launcher_take_disc_serial_notice(m);
  if (!notice[0]) return;
  ImGui::Dummy(ImVec2(0, 4));
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  ImGui::TextColored(qvx_color_vec4(error ? kDiscFailureRed : t->warn), "%s", text_or_empty(notice));
  ImGui::PopTextWrapPos();
  if (announced) {
    // The item rectangle belongs to the notice text, the last item submitted; another widget drawn
    // in between would make the window scroll to that one instead.
    launcher_request_scroll_into_view(ImGui::GetItemRectMin().y, ImGui::GetItemRectMax().y);
  }
}
