// Mouse and touch input on the software-drawn menu: a press and a release
// on the same target act, anything else only forgets the press.
#include "input/menu/settings_menu_sw.h"

namespace {

// Turns a press and a matching release into menu actions. The press stores its target and row in
// the menu; the release computes the layout and the hit again and acts if both agree. Buttons
// become ordinary menu events, while row hits select a page, change a value or open a subpage. A
// cancel, a closed menu or an empty picture size clears the stored press.
void forget_press(RuntimeMenu* menu) {
  menu->pointer_pressed = 0;
  menu->pointer_target = kRuntimeMenuTargetNone;
  menu->pointer_row = 0;
}

uint32_t hit_target(const RuntimeMenu* menu, const RuntimeMenuLayout& l, int x, int y, uint64_t* row_out) {
  *row_out = 0;
  if (!rect_contains(l.panel, x, y)) return kRuntimeMenuTargetNone;
  const int s = l.s;
  if (l.large) {
    // Buttons are tested before rows, so they win where the two overlap.
    for (int i = 0; i < 4; ++i) {
      if (rect_contains(l.buttons[i], x, y)) return kRuntimeMenuTargetBack + static_cast<uint32_t>(i);
    }
  }
  for (uint64_t k = 0; k < static_cast<uint64_t>(l.visible_rows) && l.first + k < l.count; ++k) {
    const int y_text = l.header_bottom + static_cast<int>(k) * l.row_height;
    const RuntimeMenuRect row_rect{l.panel.x + 4 * s, y_text - 3 * s, l.panel.w - 8 * s, l.row_height};
    if (!rect_contains(row_rect, x, y)) continue;
    *row_out = l.first + k;
    if (menu->in_rows) {
      RuntimeMenuRow row;
      // Rows that cannot be selected give no target, so a release on them never acts.
      if (!runtime_menu_row_at(menu, l.first + k, &row) || !runtime_menu_row_selectable(menu, row)) {
        return kRuntimeMenuTargetNone;
      }
    }
    RuntimeMenuRect minus, plus;
    if (runtime_menu_row_boxes(menu, l, k, &minus, &plus)) {
      if (rect_contains(minus, x, y)) return kRuntimeMenuTargetMinus;
      if (rect_contains(plus, x, y)) return kRuntimeMenuTargetPlus;
    }
    return kRuntimeMenuTargetRow;
  }
  return kRuntimeMenuTargetNone;
}

void act(RuntimeMenu* menu, uint32_t target, uint64_t row_index) {
  switch (target) {
    case kRuntimeMenuTargetClose: runtime_menu_close(menu); return;
    case kRuntimeMenuTargetBack: runtime_menu_input(menu, kRuntimeMenuEventBack, true, false); return;
    case kRuntimeMenuTargetUp: runtime_menu_input(menu, kRuntimeMenuEventUp, true, false); return;
    case kRuntimeMenuTargetDown: runtime_menu_input(menu, kRuntimeMenuEventDown, true, false); return;
    default: break;
  }
  if (!menu->in_rows) {
    runtime_menu_select_page(menu, row_index);
    return;
  }
  // The selection moves first, because runtime_menu_change is passed no row index.
  menu->selected = row_index;
  if (target == kRuntimeMenuTargetMinus || target == kRuntimeMenuTargetPlus) {
    runtime_menu_change(menu, target == kRuntimeMenuTargetPlus ? 1 : -1, false, false);
    return;
  }
  RuntimeMenuRow row;
  if (!runtime_menu_row_at(menu, row_index, &row)) return;
  // Range and choice rows do nothing more here: a tap on the row selects it, and the minus and
  // plus boxes change it.
  if (!row.item) runtime_menu_enter_subpage(menu, row_index);
  else if (row.item->kind == kRuntimeMenuToggle || row.item->kind == kRuntimeMenuAction) {
    runtime_menu_change(menu, 1, true, false);
  }
}

}  // namespace

int runtime_menu_pointer(RuntimeMenu* menu, int width, int height, int x, int y, int phase) {
  if (!menu) return 0;
  if (phase < 0 || !menu->open) {
    forget_press(menu);
    return menu->open ? 1 : 0;
  }
  if (width <= 0 || height <= 0) {
    forget_press(menu);
    return 1;
  }
  RuntimeMenuLayout l;
  runtime_menu_layout(menu, width, height, &l);
  uint64_t row = 0;
  const uint32_t target = hit_target(menu, l, x, y, &row);
  if (phase > 0) {
    // A repeated press before the release keeps the first target, so dragging onto another row
    // does not move the press.
    if (!menu->pointer_pressed) {
      menu->pointer_pressed = 1;
      menu->pointer_target = target;
      menu->pointer_row = row;
    }
    return 1;
  }
  const bool same = menu->pointer_pressed && target != kRuntimeMenuTargetNone && target == menu->pointer_target &&
                    row == menu->pointer_row;
  // Read before forget_press clears it. The press is cleared before act runs, so no old press is
  // left over after the menu changes or closes.
  const uint32_t pressed_target = menu->pointer_target;
  forget_press(menu);
  if (same) act(menu, pressed_target, row);
  return 1;
}
