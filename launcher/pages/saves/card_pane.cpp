// The Memory Card Manager's card panes.
#include "launcher/pages/saves/card_pane.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "imgui.h"
#include "launcher/pages/saves/card_manager.h"
#include "launcher/ui/text_helpers.h"

namespace card_manager_ui {

// Draws one pane per card draft, reading the shared state() afresh on each call. draw_card_pane
// stacks a header, the card's state and the save table in a scrolling body, and keeps the action
// buttons in a strip reserved below it. The table writes d.selected, which the context menu, the
// action buttons and the functions they call then work from. Changes go out through the request
// functions, copy_selected, the pending action or the card service; the file itself is not written
// here. A drag carries slot, index and draft token from one pane to the other's drop_target.
// button_lines has to pack the way ButtonRow does, or the reserved strip has the wrong height.
const char* const kCardDragType = "PS1_CARD_SAVE";

namespace {

const ImU32 kUsedBlock = IM_COL32(60, 160, 130, 255);
const ImVec4 kValid(0.35f, 0.85f, 0.55f, 1.0f);
const ImVec4 kDamaged(1.0f, 0.4f, 0.35f, 1.0f);
constexpr float kIconCell = 32.0f;

// Any slot but 1 falls to card 0, so the index stays within the two drafts. The reference points
// into shared state, so writes through it are seen by whoever reads that draft next.
CardDraft& draft(int32_t slot) { return state().cards[slot == 1 ? 1 : 0]; }

// A negative index means nothing is selected. The size test rejects an index left behind when the
// list has become shorter.
bool valid_selection(const CardDraft& d) { return d.selected >= 0 && (size_t)d.selected < d.saves.size(); }
// Tests structure_valid and not valid, so the "Damaged card" verdict does not by itself block
// editing.
bool editable(const CardDraft& d) { return d.present && d.structure_valid; }

const char* copy_label(int32_t slot) { return slot == 0 ? "Copy to Card 2" : "Copy to Card 1"; }

// The width ImGui gives an auto-sized button, needed before the button exists so that ButtonRow
// can place it. The true leaves out label text after "##", as the button does.
float label_button_width(const char* label) {
  return ImGui::CalcTextSize(label, nullptr, true).x + 2 * ImGui::GetStyle().FramePadding.x;
}

// Packs the next button of this width after the previous ones on the line.
struct ButtonRow {
  // used is the width taken on the current line, gaps included; available is fixed when the row is
  // made.
  float available, used = 0;
  bool first = true;
  float place(float width) {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    width = std::min(width, available);
    // With 200 available and a gap of 8, widths 90, 90 and 60 give 90, then 188 on the same line,
    // then 256, which is too wide, so the third starts a new line with used = 60. The first button
    // never calls SameLine, which would join it to whatever was drawn before the row.
    if (!first && used + spacing + width <= available) {
      ImGui::SameLine(0, spacing);
      used += spacing + width;
    } else {
      used = width;
    }
    first = false;
    return width;
  }
};

void open_details(int32_t slot) {
  state().details_open = true;
  state().details_slot = slot;
}

// Paints over the button just drawn, in the room left by the three leading spaces of its label.
// The draw list paints in call order, so this has to follow the button.
void refresh_glyph(ImVec2 min) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float r = 0.27f * ImGui::GetFontSize();
  const ImVec2 c(min.x + style.FramePadding.x + r, min.y + ImGui::GetFrameHeight() / 2);
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
  // The arc runs clockwise through the right side and leaves a gap at the left; the triangle below
  // puts the arrow head at its upper right.
  list->PathArcTo(c, r, -2.1f, 2.5f, 16);
  list->PathStroke(colour, 0, 1.5f);
  list->AddTriangleFilled(ImVec2(c.x + r, c.y - r), ImVec2(c.x + r + 2, c.y + 1), ImVec2(c.x - 1, c.y - r), colour);
}

// Sets the request's fields anew, so no path or continuation of an earlier one is carried over. A
// draft without changes is read again at once; with unsaved changes the request only stays armed,
// with its prompt marked as not yet opened.
void reload(int32_t slot) {
  auto& p = state().pending;
  p.kind = PENDING_RELOAD;
  p.slot = slot;
  p.path = draft(slot).path;
  p.continuation = nullptr;
  p.prompt_opened = false;
  if (!draft(slot).unsaved) run_pending_now();
}

void header_buttons(int32_t slot, const CardDraft& d) {
  ButtonRow row{ImGui::GetContentRegionAvail().x};
  float w = row.place(label_button_width("Open Card"));
  if (ImGui::Button("Open Card", ImVec2(w, 0))) request_open(slot, nullptr);
  w = row.place(label_button_width("   Refresh"));
  const bool refresh = ImGui::Button("   Refresh", ImVec2(w, 0));
  // The glyph and the tooltip both refer to the last item, so they must directly follow the
  // Refresh button. The reload waits until they are done.
  refresh_glyph(ImGui::GetItemRectMin());
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Read the card again. No backup is created.");
  if (refresh) reload(slot);
  w = row.place(label_button_width("Save Card"));
  // Save Card needs changes, an editable draft and a writable file. Save Card As asks only for an
  // editable draft, so a read-only card can still be stored elsewhere.
  ImGui::BeginDisabled(!(d.unsaved && editable(d) && d.writable));
  if (ImGui::Button("Save Card", ImVec2(w, 0))) request_save(slot, false);
  ImGui::EndDisabled();
  w = row.place(label_button_width("Save Card As"));
  ImGui::BeginDisabled(!editable(d));
  if (ImGui::Button("Save Card As", ImVec2(w, 0))) request_save(slot, true);
  ImGui::EndDisabled();
}

void block_map(const CardDraft& d) {
  // The 3 pixel gaps below, 14 between 15 cells, are the 42 that block_cell_size takes off; change
  // them together.
  const float cell = block_cell_size(ImGui::GetContentRegionAvail().x);
  ImDrawList* list = ImGui::GetWindowDrawList();
  for (int b = 0; b < 15; ++b) {
    if (b > 0) ImGui::SameLine(0, 3);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    list->AddRectFilled(p, ImVec2(p.x + cell, p.y + cell), d.block_used[(size_t)b] ? kUsedBlock : ImGui::GetColorU32(ImGuiCol_FrameBg), 3);
    // The painted rectangle is no ImGui item. The Dummy advances the layout and gives the tooltip
    // something to hover.
    ImGui::Dummy(ImVec2(cell, cell));
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Block %d: %s", b + 1, d.block_used[(size_t)b] ? "Used" : "Free / deleted");
  }
}

// Draws a 16 by 16 pixel frame at double size, which fills the 32 pixel cell. Transparent pixels
// let the background square show, and a save without frames shows just that square.
void icon(const CardSaveDraft& s) {
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(p, ImVec2(p.x + kIconCell, p.y + kIconCell), ImGui::GetColorU32(ImGuiCol_FrameBg), 4);
  if (!s.icon_frames.empty()) {
    const auto& frame = s.icon_frames[(size_t)icon_frame_index(ImGui::GetTime(), s.icon_frames.size())];
    for (int i = 0; i < 256; ++i) {
      uint32_t v;
      // memcpy reads the pixel without asking for alignment. The value goes to ImGui unchanged, so
      // the frame's bytes must already be in its packed colour order, with alpha in the top byte.
      std::memcpy(&v, frame.data() + 4 * i, 4);
      if ((v >> 24) == 0) continue;
      // Pixel 37 is column 5, row 2, and lands at offset (10, 4).
      const ImVec2 a(p.x + 2.0f * (float)(i % 16), p.y + 2.0f * (float)(i / 16));
      list->AddRectFilled(a, ImVec2(a.x + 2, a.y + 2), v);
    }
  }
  ImGui::Dummy(ImVec2(kIconCell, kIconCell));
}

void save_row(LauncherModel* m, int32_t slot, CardDraft& d, size_t i) {
  const CardSaveDraft& s = d.saves[i];
  // A menu action refreshes the drafts: nothing of s is read after it.
  const size_t blocks = s.blocks.size();
  // The rows use the same widget and popup names; the index keeps their IDs apart.
  ImGui::PushID((int)i);
  const float line = ImGui::GetTextLineHeightWithSpacing();
  // Two lines of text, but at least 36, so the 32 pixel icon fits with a small font too.
  const float row_h = std::max(2 * line, 36.0f);
  ImGui::TableNextRow(0, row_h);
  ImGui::TableSetColumnIndex(0);
  icon(s);
  ImGui::TableSetColumnIndex(1);
  // Position and width are taken before the Selectable moves the cursor; title and file name are
  // then painted over it.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  if (ImGui::Selectable("##save", d.selected == (int32_t)i,
                        ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowOverlap, ImVec2(0, row_h)))
    d.selected = (int32_t)i;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), qvx_ellipsize_right(s.title.c_str(), width).c_str());
  list->AddText(ImVec2(at.x, at.y + line), ImGui::GetColorU32(ImGuiCol_TextDisabled),
                qvx_ellipsize_right(s.file_name.c_str(), width).c_str());
  // AddText creates no item, so the drag source still belongs to the row's Selectable.
  if (editable(d) && ImGui::BeginDragDropSource()) {
    // The draft's token goes along with the index, and the drop hands both to the copy, so the
    // service is told which state of the draft the index was taken from.
    const CardDragRecord record{slot, (uint64_t)i, (uint64_t)d.token};
    ImGui::SetDragDropPayload(kCardDragType, &record, sizeof record);
    ImGui::TextWrapped("%s", s.title.c_str());
    ImGui::Text("Copy %zu block(s)", s.blocks.size());
    ImGui::EndDragDropSource();
  }
  if (ImGui::BeginPopupContextItem("save_actions")) {
    d.selected = (int32_t)i;  // the menu acts on the row it was opened on
    if (ImGui::MenuItem(copy_label(slot), nullptr, false, editable(d))) copy_selected(m, slot);
    if (ImGui::MenuItem("Export", nullptr, false, editable(d))) request_export(slot);
    if (ImGui::MenuItem("Delete from draft", nullptr, false, editable(d))) request_delete(slot);
    if (ImGui::MenuItem("Details")) open_details(slot);
    ImGui::EndPopup();
  }
  ImGui::TableSetColumnIndex(2);
  ImGui::Text("%zu", blocks);
  ImGui::PopID();
}

void save_table(LauncherModel* m, int32_t slot, CardDraft& d) {
  // Leaves one text line below the table for the "No saves" hint. In a low pane the table keeps 90
  // and the body scrolls instead.
  const float h = std::max(ImGui::GetContentRegionAvail().y - ImGui::GetTextLineHeightWithSpacing(), 90.0f);
  if (!ImGui::BeginTable("saves", 3,
                         ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_ScrollY,
                         ImVec2(0, h)))
    return;
  ImGui::TableSetupColumn("Icon", ImGuiTableColumnFlags_WidthFixed, 38);
  ImGui::TableSetupColumn("Save / PS1 file", ImGuiTableColumnFlags_WidthStretch);
  ImGui::TableSetupColumn("Blocks", ImGuiTableColumnFlags_WidthFixed, ImGui::CalcTextSize("Blocks").x);
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableHeadersRow();
  // The size is read on each pass because a menu action inside save_row can refresh the list; do
  // not keep it in a local.
  for (size_t i = 0; i < d.saves.size(); ++i) save_row(m, slot, d, i);
  ImGui::EndTable();
}

void card_state(LauncherModel* m, int32_t slot, CardDraft& d) {
  // The reason a card is unavailable replaces the whole state view; a slot with no card draws
  // nothing at all.
  if (!d.unavailable.empty()) {
    ImGui::TextWrapped("Unavailable: %s", d.unavailable.c_str());
    return;
  }
  if (!d.present) return;
  const char* verdict = d.valid ? "Valid card" : "Damaged card";
  ImGui::TextColored(d.valid ? kValid : kDamaged, "%s | %d / 15 blocks free", verdict, d.free_blocks);
  if (d.read_only) ImGui::TextDisabled("Disk file is read-only: use Save Card As.");
  for (const std::string& n : d.notes) ImGui::TextWrapped("%s", n.c_str());
  for (const std::string& n : d.more_notes) ImGui::TextWrapped("%s", n.c_str());
  block_map(d);
  save_table(m, slot, d);
  if (d.saves.empty() && d.valid) ImGui::TextDisabled("No saves. Drop a save from the other card here.");
}

void drop_target(int32_t slot, const CardDraft& d) {
  if (!editable(d) || !ImGui::BeginDragDropTarget()) return;
  const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(kCardDragType);
  // The size is checked before the bytes are copied into the record, so a payload of another
  // length is ignored.
  if (payload && payload->IsDelivery() && payload->DataSize == (int)sizeof(CardDragRecord)) {
    CardDragRecord r;
    std::memcpy(&r, payload->Data, sizeof r);
    // An exception from the service is turned into the status text here. Were it to escape,
    // EndDragDropTarget would be skipped and ImGui's begin and end calls would no longer match.
    try {
      card_service_run(CARD_OP_COPY, r.slot, r.save_index, slot, "", false, (int64_t)r.change_counter);
      state().status = "Save copied to the other card draft. Use Save Card to write it.";
    } catch (const std::exception& e) {
      state().status = e.what();
    }
  }
  ImGui::EndDragDropTarget();
}

void action_buttons(LauncherModel* m, int32_t slot, const CardDraft& d) {
  // Details needs just a valid selection, so a save can be looked at on a card that cannot be
  // edited.
  const bool selected = editable(d) && valid_selection(d);
  ButtonRow row{ImGui::GetContentRegionAvail().x};
  struct Action {
    const char* label;
    bool enabled;
  } actions[] = {{"Export", selected}, {"Import", editable(d)}, {copy_label(slot), selected},
                 {"Delete", selected}, {"Details", valid_selection(d)}};
  // The switch goes by position in actions, so the two orders must agree. draw_card_pane measures
  // the same five labels for the reserved height.
  for (int a = 0; a < 5; ++a) {
    const float w = row.place(label_button_width(actions[a].label));
    ImGui::BeginDisabled(!actions[a].enabled);
    const bool pressed = ImGui::Button(actions[a].label, ImVec2(w, 0));
    ImGui::EndDisabled();
    if (!pressed) continue;
    switch (a) {
      case 0: request_export(slot); break;
      case 1: request_import(slot); break;
      case 2: copy_selected(m, slot); break;
      case 3: request_delete(slot); break;
      default: open_details(slot); break;
    }
  }
}

}  // namespace

// With three frames, 0.5 s gives 0.5 / 0.22 = 2.27, frame 2, and 0.7 s gives 3.18, which wraps to
// frame 0. A negative time counts as 0, and the early return avoids a remainder by zero.
int icon_frame_index(double time, size_t frames) {
  if (frames == 0) return 0;
  const double period = frames == 2 ? 0.32 : 0.22;
  return (int)((uint64_t)std::floor(std::max(0.0, time) / period) % frames);
}

// A width of 342 gives (342 - 42) / 15 = 20. Below a width of 72 the lower limit of 2 holds and
// the row becomes wider than the space.
float block_cell_size(float available) { return std::clamp((available - 42) / 15, 2.0f, 22.0f); }

// Repeats the packing of ButtonRow::place without drawing. Widths 60, 60 and 80 in 150 with a gap
// of 8 reach 128, then 216, so the third wraps and the result is 2. No widths give 0.
int button_lines(const std::vector<float>& widths, float available, float spacing) {
  int lines = 0;
  float used = 0;
  for (float w : widths) {
    w = std::min(w, available);
    if (lines > 0 && used + spacing + w <= available) {
      used += spacing + w;
    } else {
      ++lines;
      used = w;
    }
  }
  return lines;
}

void draw_card_pane(LauncherModel* m, int32_t slot, ImVec2 size) {
  slot = slot == 1 ? 1 : 0;
  CardDraft& d = draft(slot);
  // Both panes use the same child and button names; the slot keeps their IDs apart.
  ImGui::PushID(slot);
  if (ImGui::BeginChild("card_pane", size, ImGuiChildFlags_Borders | ImGuiChildFlags_NavFlattened, ImGuiWindowFlags_NoScrollbar)) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const std::vector<float> widths = {label_button_width("Export"), label_button_width("Import"),
                                       label_button_width(copy_label(slot)), label_button_width("Delete"),
                                       label_button_width("Details")};
    const int lines = button_lines(widths, ImGui::GetContentRegionAvail().x, style.ItemSpacing.x);
    const float reserve = (float)lines * ImGui::GetFrameHeightWithSpacing() + 2 * style.WindowPadding.y;
    // At least 1, because ImGui takes a child height of zero or less as relative to the space
    // left.
    const float body = std::max(ImGui::GetContentRegionAvail().y - reserve, 1.0f);
    if (ImGui::BeginChild("card_body", ImVec2(0, body), ImGuiChildFlags_NavFlattened, 0)) {
      ImGui::Text("Memory Card %d%s", slot + 1, d.unsaved ? "  * Unsaved changes" : "");
      const std::string name = d.path.filename().string();
      const std::string shown = name.empty() ? "No card selected" : name;
      ImGui::TextUnformatted(qvx_ellipsize_right(shown.c_str(), ImGui::GetContentRegionAvail().x).c_str());
      if (!d.path.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", d.path.string().c_str());
      header_buttons(slot, d);
      card_state(m, slot, d);
    }
    ImGui::EndChild();
    // The child just ended is the last item, so the whole body accepts the drop. Drawing anything
    // between would move the target.
    drop_target(slot, d);
    action_buttons(m, slot, d);
  }
  ImGui::EndChild();
  ImGui::PopID();
}

}  // namespace card_manager_ui
