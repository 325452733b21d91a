// The settings menu's state: opening and closing, page and sub-page
// navigation, value changes through the host and the two-press actions.
#include "input/menu/settings_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Keeps the menu's navigation and notices, and passes setting changes to the host. Events enter
// through runtime_menu_input, which moves the selection, walks in and out of sub-pages or calls
// runtime_menu_change; that reads the value, works out the next one and hands it back through the
// callbacks. Opening starts at the page list, and in_rows says whether input goes to that list or
// to a page's rows. Notices and two-press confirmation share state, since a second press counts
// only while its notice is still up.
constexpr uint32_t kToastTicks = 180;
constexpr uint32_t kShortToastTicks = 90;
// Matches the size of return_rows, which gets one entry for each level entered.
constexpr uint64_t kMaxDepth = 8;
// subpage holds 192 bytes, one of them for the NUL.
constexpr size_t kMaxSubpage = 191;

void copy_text(char* buffer, size_t size, const char* text) {
  std::snprintf(buffer, size, "%s", text ? text : "");
}

void clear_pointer(RuntimeMenu* menu) {
  menu->pointer_pressed = 0;
  menu->pointer_target = 0;
  menu->pointer_row = 0;
}

void clear_subpage(RuntimeMenu* menu) {
  menu->subpage[0] = '\0';
  menu->depth = 0;
}

void select_first_selectable(RuntimeMenu* menu) {
  menu->selected = 0;
  const uint64_t n = runtime_menu_row_count(menu);
  for (uint64_t i = 0; i < n; ++i) {
    RuntimeMenuRow row;
    if (runtime_menu_row_at(menu, i, &row) && runtime_menu_row_selectable(menu, row)) {
      menu->selected = i;
      return;
    }
  }
}

void notify_open(RuntimeMenu* menu, int open) {
  if (menu->desc.cb.on_open_changed) menu->desc.cb.on_open_changed(menu->desc.user_data, open);
}

void move_selection(RuntimeMenu* menu, int direction) {
  if (!menu->in_rows) {
    const uint64_t n = menu->pages.size();
    if (n) menu->page = (menu->page + (direction > 0 ? 1 : n - 1)) % n;
    return;
  }
  const uint64_t n = runtime_menu_row_count(menu);
  for (uint64_t step = 1; step <= n; ++step) {
    // Tries each row once, nearest first, and wraps. From row 1 of 5 moving up it tries 0, 4, 3, 2
    // and finally 1 itself; with nothing selectable the selection stays put.
    const uint64_t candidate = (menu->selected + (direction > 0 ? step : n - step)) % n;
    RuntimeMenuRow row;
    if (runtime_menu_row_at(menu, candidate, &row) && runtime_menu_row_selectable(menu, row)) {
      menu->selected = candidate;
      return;
    }
  }
}

const char* confirm_text_of(const RuntimeMenu* menu, const RuntimeMenuItem* item) {
  if (menu->confirm_texts.empty()) return nullptr;
  // confirm_texts runs parallel to desc.items, so item must point into that array; a copy of an
  // item would give a meaningless index.
  const uint64_t index = static_cast<uint64_t>(item - menu->desc.items);
  return index < menu->confirm_texts.size() ? menu->confirm_texts[index] : nullptr;
}

void run_action(RuntimeMenu* menu, const RuntimeMenuItem* item) {
  const char* confirm = confirm_text_of(menu, item);
  if (confirm) {
    if (!runtime_menu_confirm(menu, item, confirm)) return;
  }
  if (menu->desc.cb.activate(menu->desc.user_data, item)) runtime_menu_show_toast_for(menu, "Done", kShortToastTicks);
}

int32_t next_value(const RuntimeMenuItem* item, int32_t value, int direction, bool* ok) {
  *ok = true;
  if (item->kind == kRuntimeMenuToggle) return value ? 0 : 1;
  if (item->kind == kRuntimeMenuRange) {
    // A step of 0 or less counts as 1, and the sum is made in 64 bits so that a value near the
    // int32_t limits is clamped instead of overflowing.
    const int64_t step = std::max<int32_t>(item->step, 1);
    return static_cast<int32_t>(std::clamp<int64_t>(value + direction * step, item->min, item->max));
  }
  // Without choices the range itself is the list: min 2 and max 5 give 4 values. An empty list
  // clears ok and leaves the value alone.
  const int64_t count = item->choices ? static_cast<int64_t>(item->choice_count)
                                      : static_cast<int64_t>(item->max) - item->min + 1;
  if (count < 1) {
    *ok = false;
    return value;
  }
  // A value that is not in the list is treated as the first choice.
  int64_t current = 0;
  if (item->choice_values) {
    for (int64_t i = 0; i < count; ++i) {
      if (item->choice_values[i] == value) current = i;
    }
  } else {
    current = static_cast<int64_t>(value) - item->min;
    if (current < 0 || current >= count) current = 0;
  }
  // The added count handles a negative remainder: going left from choice 0 of 3, -1 % 3 is -1, and
  // adding 3 gives 2, the last choice.
  const int64_t next = ((current + direction) % count + count) % count;
  return item->choice_values ? item->choice_values[next] : static_cast<int32_t>(item->min + next);
}

}  // namespace

RuntimeMenu* runtime_menu_create(const RuntimeMenuDesc* desc) {
  if (!desc || !desc->items || desc->item_count == 0) return nullptr;
  try {
    auto* menu = new RuntimeMenu;
    // This copies pointers, not what they point to, so the items and texts must stay in place as
    // long as the menu uses them.
    menu->desc = *desc;
    for (uint64_t i = 0; i < desc->item_count; ++i) {
      const char* page = desc->items[i].page;
      std::string path = page && page[0] ? page : "Settings";
      // A path with an empty segment, such as "/Video" or "Video//Scaling", adds no page.
      if (path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos) continue;
      std::string name = path.substr(0, path.find('/'));
      if (std::find(menu->pages.begin(), menu->pages.end(), name) == menu->pages.end()) {
        menu->pages.push_back(std::move(name));
      }
    }
    return menu;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void runtime_menu_destroy(RuntimeMenu* menu) {
  if (!menu) return;
  if (menu->open) notify_open(menu, 0);
  delete menu;
}

bool runtime_menu_is_open(const RuntimeMenu* menu) { return menu && menu->open; }

bool runtime_menu_is_editing_text(const RuntimeMenu* menu) { return menu && menu->open && menu->editing; }

void runtime_menu_open(RuntimeMenu* menu) {
  if (!menu) return;
  menu->in_rows = 0;
  menu->selected = 0;
  clear_subpage(menu);
  // An already open menu is only returned to its page list; the host is not notified a second
  // time.
  if (menu->open) return;
  menu->open = 1;
  clear_pointer(menu);
  notify_open(menu, 1);
}

void runtime_menu_close(RuntimeMenu* menu) {
  if (!menu) return;
  menu->editing = 0;
  // An unfinished confirmation must not outlive the menu, or one press after a quick reopening
  // could complete it. Its notice goes with it.
  if (menu->pending_confirm) {
    menu->pending_confirm = nullptr;
    runtime_menu_show_toast_for(menu, nullptr, 0);
  }
  if (!menu->open) return;
  menu->open = 0;
  clear_pointer(menu);
  menu->in_rows = 0;
  clear_subpage(menu);
  notify_open(menu, 0);
}

int runtime_menu_open_page(RuntimeMenu* menu, const char* page_name) {
  if (!menu) return 0;
  uint64_t index = 0;
  for (uint64_t i = 0; page_name && i < menu->pages.size(); ++i) {
    if (menu->pages[i] == page_name) {
      index = i;
      break;
    }
  }
  // Order matters: opening resets in_rows and the sub-page, so the page has to be selected
  // afterwards. An unknown or null name leads to page 0.
  runtime_menu_open(menu);
  runtime_menu_select_page(menu, index);
  return 1;
}

void runtime_menu_select_page(RuntimeMenu* menu, uint64_t index) {
  if (!menu || index >= menu->pages.size()) return;
  menu->page = index;
  menu->in_rows = 1;
  clear_subpage(menu);
  select_first_selectable(menu);
}

bool runtime_menu_enter_subpage(RuntimeMenu* menu, uint64_t row_index) {
  if (!menu || menu->depth >= kMaxDepth) return false;
  RuntimeMenuRow row;
  if (!runtime_menu_row_at(menu, row_index, &row) || row.item) return false;
  const size_t length = std::strlen(menu->subpage);
  // The new length with its slash: "Video" plus "Scaling" is 5 + 1 + 7 = 13, so the slash lands at
  // 5, the name at 6 and the NUL at 13.
  const size_t grown = length + (length ? 1 : 0) + row.name_len;
  if (grown > kMaxSubpage) return false;
  // The row's name points into the item's page text, never into subpage.
  const std::string segment(row.name, row.name_len);
  menu->return_rows[menu->depth++] = row_index;
  if (length) menu->subpage[length] = '/';
  std::memcpy(menu->subpage + length + (length ? 1 : 0), segment.data(), segment.size());
  menu->subpage[grown] = '\0';
  select_first_selectable(menu);
  return true;
}

// Cuts the last path segment and selects the row that was used to enter it. False at the page's
// top level tells runtime_menu_input to leave the rows instead.
bool runtime_menu_back(RuntimeMenu* menu) {
  if (!menu || !menu->subpage[0]) return false;
  char* cut = std::strrchr(menu->subpage, '/');
  if (cut) *cut = '\0';
  else menu->subpage[0] = '\0';
  if (menu->depth > 0) menu->selected = menu->return_rows[--menu->depth];
  else menu->selected = 0;
  return true;
}

void runtime_menu_change(RuntimeMenu* menu, int direction, bool accept, bool repeat) {
  if (!menu || !menu->in_rows) return;
  RuntimeMenuRow row;
  if (!runtime_menu_row_at(menu, menu->selected, &row)) return;
  if (!row.item) {
    if (accept && !repeat) runtime_menu_enter_subpage(menu, menu->selected);
    return;
  }
  const RuntimeMenuItem* item = row.item;
  if (!runtime_menu_item_enabled(menu, item)) return;
  const RuntimeMenuCallbacks& cb = menu->desc.cb;
  void* user = menu->desc.user_data;
  switch (item->kind) {
    case kRuntimeMenuAction:
      if (accept && !repeat && cb.activate) run_action(menu, item);
      return;
    case kRuntimeMenuText:
      if (accept && !repeat) {
        menu->edit[0] = '\0';
        // Editing starts from the host's text, or empty if it reports failure. The last byte is
        // then forced to NUL in case the host filled the whole buffer.
        if (cb.get_text && !cb.get_text(user, item, menu->edit, sizeof(menu->edit))) menu->edit[0] = '\0';
        menu->edit[sizeof(menu->edit) - 1] = '\0';
        menu->editing = 1;
      }
      return;
    case kRuntimeMenuToggle:
    case kRuntimeMenuRange:
    case kRuntimeMenuChoice: {
      if (!cb.set_value || !cb.get_value) return;
      // A held key would flip a toggle back and forth, so its repeats are ignored; ranges and
      // choices do step on repeat.
      if (item->kind == kRuntimeMenuToggle && repeat) return;
      int32_t value = 0;
      if (!cb.get_value(user, item, &value)) return;
      bool ok = false;
      const int32_t next = next_value(item, value, direction, &ok);
      // A range already at its end yields the same value, so nothing is saved and no notice
      // appears.
      if (!ok || next == value || !cb.set_value(user, item, next)) return;
      runtime_menu_show_toast_for(menu, "Saved", kShortToastTicks);
      if (cb.on_changed) cb.on_changed(user);
      return;
    }
    default:
      return;
  }
}

int runtime_menu_input(RuntimeMenu* menu, int event, bool pressed, bool repeat) {
  if (!menu) return 0;
  clear_pointer(menu);
  // While closed, only a fresh Menu press is used and other events return 0. Once open, every
  // event is taken, releases included.
  if (!menu->open) {
    if (event != kRuntimeMenuEventMenu || !pressed || repeat) return 0;
    runtime_menu_open(menu);
    return 1;
  }
  if (!pressed) return 1;
  switch (event) {
    case kRuntimeMenuEventMenu:
      if (!repeat) runtime_menu_close(menu);
      break;
    case kRuntimeMenuEventBack:
      // Held Back is ignored, so one long press cannot climb out through every level. A fresh
      // press goes up one sub-page, then to the page list, then closes.
      if (repeat) break;
      if (!menu->in_rows) {
        runtime_menu_close(menu);
      } else if (!runtime_menu_back(menu)) {
        menu->in_rows = 0;
        menu->selected = 0;
        clear_subpage(menu);
      }
      break;
    case kRuntimeMenuEventUp:
    case kRuntimeMenuEventDown:
      move_selection(menu, event == kRuntimeMenuEventDown ? 1 : -1);
      break;
    case kRuntimeMenuEventLeft:
    case kRuntimeMenuEventRight:
      if (menu->in_rows) runtime_menu_change(menu, event == kRuntimeMenuEventRight ? 1 : -1, false, repeat);
      break;
    case kRuntimeMenuEventAccept:
      if (menu->in_rows) runtime_menu_change(menu, 1, true, repeat);
      else if (!repeat) runtime_menu_select_page(menu, menu->page);
      break;
    default:
      break;
  }
  return 1;
}

void runtime_menu_set_backdrop(RuntimeMenu* menu, float dim, float opacity) {
  if (!menu) return;
  menu->dim = std::clamp(dim, 0.0f, 1.0f);
  menu->opacity = std::clamp(opacity, 0.0f, 1.0f);
}

void runtime_menu_show_toast_for(RuntimeMenu* menu, const char* text, uint32_t ticks) {
  if (!menu) return;
  // A new notice ends any two-press wait; "Saved" between the presses cancels it.
  menu->pending_confirm = nullptr;
  copy_text(menu->toast, sizeof(menu->toast), text);
  menu->toast_ticks = text ? ticks : 0;
  menu->toast_fraction = 0.0f;
}

void runtime_menu_show_toast(RuntimeMenu* menu, const char* text) {
  runtime_menu_show_toast_for(menu, text, kToastTicks);
}

void runtime_menu_set_message(RuntimeMenu* menu, const char* title, const char* body) {
  if (!menu) return;
  copy_text(menu->message_title, sizeof(menu->message_title), title);
  copy_text(menu->message_body, sizeof(menu->message_body), body);
}

bool runtime_menu_confirm(RuntimeMenu* menu, const RuntimeMenuItem* item, const char* text) {
  if (!menu || !item) return false;
  // Once the notice has run out, a press on the same item starts the wait again instead of
  // confirming.
  if (menu->pending_confirm == item && menu->toast_ticks > 0) {
    menu->pending_confirm = nullptr;
    return true;
  }
  runtime_menu_show_toast_for(menu, text ? text : "Press again to confirm", kToastTicks);
  // Set after the notice, because runtime_menu_show_toast_for clears pending_confirm.
  menu->pending_confirm = item;
  return false;
}

int runtime_menu_commit_text(RuntimeMenu* menu, const RuntimeMenuItem* item, const char* text) {
  if (!menu || !item || !menu->desc.cb.set_text) return 0;
  // A refusal by the host ends here, with no notice and no on_changed.
  if (!menu->desc.cb.set_text(menu->desc.user_data, item, text ? text : "", 0)) return 0;
  runtime_menu_show_toast_for(menu, "Saved", kShortToastTicks);
  if (menu->desc.cb.on_changed) menu->desc.cb.on_changed(menu->desc.user_data);
  return 1;
}
