// The rows of the current page on Dear ImGui: selectables with their value,
// help line, "-" and "+" buttons and the text field.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "input/menu/settings_menu_imgui.h"

namespace {

// Draws each row of the current page as a full-width selectable, with label, value and help
// painted over it through the draw list. Enabled range rows add two buttons, and a text row being
// edited gets an input field. Changes go through runtime_menu_change, which is given no row, so a
// click selects its row first. The selection is compared with that of the previous frame before
// the loop, and the list scrolls only when it differs.
ImU32 packed(const ThemeRgba& c, float alpha) { return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a * alpha)); }

// Guards hover selection, so that a resting pointer does not undo a move made with keyboard or
// pad.
bool mouse_moved() {
  const ImVec2 d = ImGui::GetIO().MouseDelta;
  return d.x != 0.0f || d.y != 0.0f;
}

// Sets in_rows as well, so touching a row also takes the selection out of the page list.
void select_row(RuntimeMenu* menu, uint64_t index) {
  menu->in_rows = 1;
  menu->selected = index;
}

// Whether the drawn selection (row, page or sub-page) differs from last frame's.
bool selection_changed(const RuntimeMenu* menu) {
  // The keys are seeded with the menu's address and kept in the current window's storage, so this
  // has to be called inside the child that holds the rows.
  ImGui::PushID(menu);
  const ImGuiID row_key = ImGui::GetID("last-selected-row");
  const ImGuiID page_key = ImGui::GetID("last-selected-page");
  ImGui::PushID(static_cast<int>(menu->page));
  // Hashes page index and sub-page path together, so row 2 of one page differs from row 2 of
  // another.
  const ImGuiID page_id = ImGui::GetID(menu->subpage);
  ImGui::PopID();
  ImGui::PopID();
  // -1 stands for no selected row. The INT_MIN default below matches neither it nor a row index,
  // so the first frame counts as a change.
  const int row = menu->in_rows ? static_cast<int>(menu->selected) : -1;
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const bool changed =
      storage->GetInt(row_key, INT_MIN) != row || storage->GetInt(page_key, 0) != static_cast<int>(page_id);
  storage->SetInt(row_key, row);
  storage->SetInt(page_key, static_cast<int>(page_id));
  return changed;
}

struct RowSizes {
  float button_w, button_gap, control_h;
};

void draw_text_field(RuntimeMenu* menu, const RuntimeMenuItem* item, const LauncherTheme& t, bool large, float ui,
                     ImVec2 min, ImVec2 max) {
  const float row_w = max.x - min.x, row_h = max.y - min.y;
  // The large layout takes 42% of the row within 240 to 520 pixels: a row of 1000 gets a field of
  // 420.
  const float field_w = large ? std::clamp(row_w * 0.42f, 240.0f, 520.0f) : 200.0f * ui;
  const float frame_h = ImGui::GetFrameHeight();
  const float field_h = large ? std::max(0.72f * row_h, frame_h) : frame_h;
  ImGui::SetCursorScreenPos(ImVec2(max.x - t.gap - field_w, min.y + (row_h - field_h) * 0.5f));
  ImGui::SetNextItemWidth(field_w);
  // An input's frame is as high as its font plus twice this padding: a 20 pixel font in a 40 pixel
  // field needs 10.
  const float pad_y = std::max(0.0f, (field_h - ImGui::GetFontSize()) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, pad_y));
  // Asks for focus only while no item is active, so the field gets the keyboard when it opens
  // without pulling it from a button being pressed.
  if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
  const bool entered = ImGui::InputText("##edit", menu->edit, sizeof(menu->edit),
                                        ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
  ImGui::PopStyleVar();
  if (entered) {
    runtime_menu_commit_text(menu, item, menu->edit);
    menu->editing = 0;
  } else if (ImGui::IsKeyPressed(ImGuiKey_Escape, false) || (ImGui::IsAnyItemActive() && !ImGui::IsItemActive())) {
    // Escape, or another item becoming active, ends the edit without a commit; only Enter stores
    // the text.
    menu->editing = 0;
  }
}

}  // namespace

// Works on the rectangle of the last submitted item, so it must directly follow the row's
// selectable. When nothing changed it returns at once, which leaves the user free to scroll away
// from the selection.
void keep_row_visible(bool changed) {
  if (!changed) return;
  const float pad = ImGui::GetStyle().WindowPadding.y;
  const float top = ImGui::GetWindowPos().y, bottom = top + ImGui::GetWindowSize().y;
  if (ImGui::GetItemRectMin().y < top + pad) ImGui::SetScrollHereY(0.0f);
  else if (ImGui::GetItemRectMax().y > bottom - pad) ImGui::SetScrollHereY(1.0f);
}

void runtime_menu_imgui_value_text(const RuntimeMenu* menu, const RuntimeMenuItem* item, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  buffer[0] = '\0';
  if (!menu || !item) return;
  const RuntimeMenuCallbacks& cb = menu->desc.cb;
  if (item->kind == kRuntimeMenuAction) {
    std::snprintf(buffer, size, "OPEN");
    return;
  }
  if (item->kind == kRuntimeMenuText) {
    // A failed callback may have written part of a text, so the buffer is emptied again and shows
    // as not set.
    if (!cb.get_text || !cb.get_text(menu->desc.user_data, item, buffer, size)) buffer[0] = '\0';
    // Guarantees a terminator even if the callback filled the whole buffer.
    buffer[size - 1] = '\0';
    if (!buffer[0]) std::snprintf(buffer, size, "(not set)");
    return;
  }
  int32_t value = 0;
  // A missing or failing callback must not be shown as 0, which would read as a real setting.
  if (!cb.get_value || !cb.get_value(menu->desc.user_data, item, &value)) {
    std::snprintf(buffer, size, "Unavailable");
    return;
  }
  if (item->kind == kRuntimeMenuToggle) {
    std::snprintf(buffer, size, "%s", value ? "On" : "Off");
  } else if (item->kind == kRuntimeMenuChoice && item->choices && item->choice_count > 0) {
    // The stored value need not be the index of its choice, so it is looked up; a negative result
    // means no choice matches.
    const int64_t index = runtime_menu_choice_index(item, value);
    std::snprintf(buffer, size, "%s", index >= 0 ? item->choices[index] : "Unavailable");
  } else if (item->id && std::strcmp(item->id, "input.gyro_sensitivity") == 0) {
    // The setting is kept in hundredths: 150 shows as 1.50x.
    std::snprintf(buffer, size, "%.2fx", value / 100.0);
  } else {
    std::snprintf(buffer, size, "%d", value);
  }
}

void draw_runtime_menu_rows_imgui(RuntimeMenu* menu, const LauncherTheme& t, bool large, float ui) {
  const bool changed = selection_changed(menu);
  const float m1 = t.gap_small, m2 = t.gap, m6 = t.row_height;
  // The large layout leaves the button width at 0 because it depends on each row's height and is
  // worked out in the loop.
  const RowSizes sizes = large ? RowSizes{0.0f, 12.0f, 0.0f} : RowSizes{38.0f * ui, 6.0f * ui, 0.0f};
  const uint64_t count = runtime_menu_row_count(menu);
  for (uint64_t i = 0; i < count; ++i) {
    RuntimeMenuRow row;
    if (!runtime_menu_row_at(menu, i, &row)) break;
    const bool selected = menu->in_rows && menu->selected == i;
    ImGui::PushID(static_cast<int>(i));
    if (!row.item) {
      char label[224];
      // The name is printed by length and cut at 200 bytes, which with the three characters of the
      // arrow and the terminator fits into 224.
      std::snprintf(label, sizeof(label), "%.*s  >", static_cast<int>(std::min<size_t>(row.name_len, 200)), row.name);
      if (ImGui::Selectable(label, selected, ImGuiSelectableFlags_None, ImVec2(0.0f, m6))) {
        select_row(menu, i);
        runtime_menu_enter_subpage(menu, i);
        // The break skips the PopID at the end of the branch, so it is done here.
        ImGui::PopID();
        break;  // the rows below belong to the page just left
      }
      if (selected) keep_row_visible(changed);
      if (mouse_moved() && ImGui::IsItemHovered()) select_row(menu, i);
      ImGui::PopID();
      continue;
    }
    const RuntimeMenuItem* item = row.item;
    // Read once, so that BeginDisabled and EndDisabled stay paired even if a click in this row
    // alters the state.
    const bool enabled = runtime_menu_item_enabled(menu, item);
    char value[128];
    // Fetched before the row's controls run, so a change made by a click shows in the next frame.
    runtime_menu_imgui_value_text(menu, item, value, sizeof(value));
    const bool has_help = item->help && item->help[0];
    const float wrap = std::max(1.0f, ImGui::GetContentRegionAvail().x - 2.0f * m2);
    const float line_h = ImGui::GetTextLineHeight();
    float row_h = m6;
    // Label and first help line fit in the base height plus a small gap; only further lines add to
    // it. Help that wraps to three lines of 20 pixels adds 40.
    if (has_help) row_h = m6 + m1 + std::max(0.0f, ImGui::CalcTextSize(item->help, nullptr, false, wrap).y - line_h);
    const float button_w = large ? std::max(76.0f, 0.9f * row_h) : sizes.button_w;
    const float button_gap = sizes.button_gap;
    const bool range = item->kind == kRuntimeMenuRange;
    // Keeps the value text left of the two buttons. Disabled range rows reserve the same space
    // though no buttons are drawn, so values stay aligned.
    const float reserved = range ? 2.0f * button_w + button_gap + m1 : 0.0f;

    if (!enabled) ImGui::BeginDisabled(true);
    // The selectable's own item rectangle includes half the item spacing
    // around it; the row is drawn in the rectangle it was given.
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + ImGui::GetContentRegionAvail().x, min.y + row_h);
    // Lets the buttons or the field submitted later receive the mouse, although the selectable
    // covers the whole row.
    const ImGuiSelectableFlags overlap =
        range || item->kind == kRuntimeMenuText ? ImGuiSelectableFlags_AllowOverlap : ImGuiSelectableFlags_None;
    if (ImGui::Selectable("##setting", selected, overlap, ImVec2(0.0f, row_h))) {
      select_row(menu, i);
      // A click on a range row only selects it; its value is changed by the buttons.
      if (!range) runtime_menu_change(menu, 1, true, false);
    }
    if (selected) keep_row_visible(changed);
    if (mouse_moved() && ImGui::IsItemHovered()) select_row(menu, i);

    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddText(ImVec2(min.x + m2, min.y + m1), enabled ? packed(t.text, 1.0f) : packed(t.text_muted, 0.65f),
                  item->label ? item->label : "");
    // The editing flag belongs to the menu as a whole, so the row must also be the selected,
    // enabled text row to show the field.
    const bool editing = item->kind == kRuntimeMenuText && selected && enabled && menu->editing;
    if (!editing) {
      const float vw = ImGui::CalcTextSize(value).x;
      draw->AddText(ImVec2(max.x - m2 - reserved - vw, min.y + m1),
                    selected && enabled ? packed(t.accent2, 1.0f) : packed(t.text_muted, 1.0f), value);
    }
    if (has_help) {
      // Uses the same wrap width as the height calculation above; a different one could let the
      // help run past the row.
      draw->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(min.x + m2, min.y + m1 + line_h + 2.0f * ui),
                    packed(t.text_muted, 1.0f), item->help, nullptr, wrap);
    }
    const bool overlaid = editing || (range && enabled);
    if (editing) draw_text_field(menu, item, t, large, ui, min, max);
    if (range && enabled) {
      const float frame_h = ImGui::GetFrameHeight();
      const float button_h = large ? std::max(0.72f * row_h, frame_h) : frame_h;
      const float y = min.y + (row_h - button_h) * 0.5f;
      // Placed from the right edge inwards: the plus button first, then the minus button to its
      // left.
      const float plus_x = max.x - m1 - button_w;
      ImGui::SetCursorScreenPos(ImVec2(plus_x - button_gap - button_w, y));
      if (ImGui::Button("-", ImVec2(button_w, button_h))) {
        // The pressed button's row may not be the selected one, and the change below names no row.
        select_row(menu, i);
        runtime_menu_change(menu, -1, false, false);
      }
      ImGui::SetCursorScreenPos(ImVec2(plus_x, y));
      if (ImGui::Button("+", ImVec2(button_w, button_h))) {
        select_row(menu, i);
        runtime_menu_change(menu, 1, false, false);
      }
    }
    if (overlaid) {
      // Back to the row's place so the next row follows it as usual.
      ImGui::SetCursorScreenPos(min);
      ImGui::Dummy(ImVec2(max.x - min.x, row_h));
    }
    if (!enabled) ImGui::EndDisabled();
    ImGui::PopID();
  }
}
