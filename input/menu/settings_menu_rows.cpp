// The row walk of the current page, the enabled test and the value texts.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "input/menu/settings_menu.h"

namespace {

// Turns the menu's flat item list into the numbered rows of the current page or subpage, with
// their labels, enabled state and value texts. An item whose slash-separated path equals the
// current path is an item row; deeper paths add one folder row per distinct next segment. Counting
// rows and looking one up run the same walk, so an index means the same in both while the items
// and the current path stay unchanged. Outside the rows, indexes refer to the page list.
std::string_view item_path(const RuntimeMenuItem& item) {
  if (!item.page || !item.page[0]) return "Settings";
  return item.page;
}

// Needs a non-empty path, since front() and back() are undefined on an empty view; item_path
// ensures that by turning a null or empty page into "Settings".
bool path_malformed(std::string_view p) {
  return p.front() == '/' || p.back() == '/' || p.find("//") != std::string_view::npos;
}

std::string current_path(const RuntimeMenu* menu) {
  // A page index out of range gives an empty path. walk_rows then finds no rows, because a match
  // would have to start with '/', which path_malformed rejects.
  std::string path = menu->page < menu->pages.size() ? menu->pages[menu->page] : std::string();
  if (menu->subpage[0]) {
    path += '/';
    path += menu->subpage;
  }
  return path;
}

void copy_text(char* buffer, size_t size, const char* text) {
  if (!buffer || size == 0) return;
  std::snprintf(buffer, size, "%s", text ? text : "");
}

// Calls fn(row) for each row of the current page in order until it returns true.
template <typename Fn>
void walk_rows(const RuntimeMenu* menu, Fn fn) {
  const std::string current = current_path(menu);
  std::vector<std::string_view> seen;
  for (uint64_t i = 0; i < menu->desc.item_count; ++i) {
    const RuntimeMenuItem& item = menu->desc.items[i];
    std::string_view path = item_path(item);
    if (path_malformed(path)) continue;
    RuntimeMenuRow row;
    // With current "Video", the path "Video" is an item row and "Video/HDR/Tone" a folder row
    // named "HDR". "Video2/Tone" is skipped, as the character after the prefix must be '/'; the
    // length test keeps that index in range.
    if (path == current) {
      row.item = &item;
    } else if (path.size() > current.size() + 1 && path.substr(0, current.size()) == current &&
               path[current.size()] == '/') {
      std::string_view rest = path.substr(current.size() + 1);
      std::string_view segment = rest.substr(0, rest.find('/'));
      bool duplicate = false;
      for (std::string_view s : seen) duplicate = duplicate || s == segment;
      if (duplicate) continue;
      seen.push_back(segment);
      // The name points into the item's own path string and need not end in a terminator, so
      // readers must use name_len.
      row.name = segment.data();
      row.name_len = segment.size();
    } else {
      continue;
    }
    if (fn(row)) return;
  }
}

}  // namespace

const char* runtime_menu_title(const RuntimeMenu* menu) {
  return menu && menu->desc.title ? menu->desc.title : "Settings";
}

bool runtime_menu_item_enabled(const RuntimeMenu* menu, const RuntimeMenuItem* item) {
  if (!menu || !item) return false;
  const RuntimeMenuCallbacks& cb = menu->desc.cb;
  // The window scale counts as disabled while the first display.fullscreen item reads non-zero. If
  // that read fails or there is no such item, is_enabled decides.
  if (item->id && std::strcmp(item->id, "display.window_scale") == 0 && cb.get_value) {
    for (uint64_t i = 0; i < menu->desc.item_count; ++i) {
      const RuntimeMenuItem& other = menu->desc.items[i];
      if (!other.id || std::strcmp(other.id, "display.fullscreen") != 0) continue;
      int32_t value = 0;
      if (cb.get_value(menu->desc.user_data, &other, &value) && value != 0) return false;
      break;
    }
  }
  return cb.is_enabled ? cb.is_enabled(menu->desc.user_data, item) : true;
}

bool runtime_menu_row_selectable(const RuntimeMenu* menu, const RuntimeMenuRow& row) {
  if (!(menu->desc.flags & kRuntimeMenuSkipDisabled) || !row.item) return true;
  return runtime_menu_item_enabled(menu, row.item);
}

uint64_t runtime_menu_row_count(const RuntimeMenu* menu) {
  if (!menu) return 0;
  uint64_t n = 0;
  walk_rows(menu, [&](const RuntimeMenuRow&) {
    ++n;
    return false;
  });
  return n;
}

bool runtime_menu_row_at(const RuntimeMenu* menu, uint64_t index, RuntimeMenuRow* out) {
  if (!menu || !out) return false;
  uint64_t n = 0;
  bool found = false;
  walk_rows(menu, [&](const RuntimeMenuRow& row) {
    if (n++ != index) return false;
    *out = row;
    found = true;
    return true;
  });
  return found;
}

void runtime_menu_breadcrumb(const RuntimeMenu* menu, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  buffer[0] = '\0';
  if (!menu || size <= 4) return;
  // At most size - 4 bytes of text plus a terminator are copied, so a 256-byte buffer holds up to
  // 252. "Video/HDR" becomes "Video > HDR".
  const size_t limit = size - 4;
  std::string shown;
  for (char c : current_path(menu)) {
    if (c == '/') shown += " > ";
    else shown += c;
  }
  if (shown.size() > limit) shown.resize(limit);
  std::memcpy(buffer, shown.c_str(), shown.size() + 1);
}

uint64_t runtime_menu_visible_count(const RuntimeMenu* menu) {
  if (!menu) return 0;
  return menu->in_rows ? runtime_menu_row_count(menu) : menu->pages.size();
}

uint64_t runtime_menu_selection(const RuntimeMenu* menu) {
  if (!menu) return 0;
  return menu->in_rows ? menu->selected : menu->page;
}

int runtime_menu_row_info(const RuntimeMenu* menu, uint64_t index, RuntimeMenuRowInfo* info) {
  if (!menu || !info || index >= runtime_menu_visible_count(menu)) return 0;
  std::memset(info, 0, sizeof(*info));
  // Pages and folder rows count as enabled and keep the null item left by the memset, which is how
  // draw_rows tells them from item rows.
  info->enabled = 1;
  if (!menu->in_rows) {
    copy_text(info->label, sizeof(info->label), menu->pages[index].c_str());
    return 1;
  }
  RuntimeMenuRow row;
  runtime_menu_row_at(menu, index, &row);
  if (!row.item) {
    std::snprintf(info->label, sizeof(info->label), "%.*s", static_cast<int>(row.name_len), row.name);
    return 1;
  }
  info->item = row.item;
  copy_text(info->label, sizeof(info->label), row.item->label);
  info->enabled = runtime_menu_item_enabled(menu, row.item) ? 1 : 0;
  runtime_menu_value_text(menu, row.item, info->value, sizeof(info->value));
  return 1;
}

uint64_t runtime_menu_page_item_count(const RuntimeMenu* menu, uint64_t page) {
  uint64_t n = 0;
  while (runtime_menu_page_item_at(menu, page, n)) ++n;
  return n;
}

const RuntimeMenuItem* runtime_menu_page_item_at(const RuntimeMenu* menu, uint64_t page, uint64_t n) {
  if (!menu || page >= menu->pages.size()) return nullptr;
  const std::string& name = menu->pages[page];
  for (uint64_t i = 0; i < menu->desc.item_count; ++i) {
    const RuntimeMenuItem& item = menu->desc.items[i];
    // n drops only on a match, because && skips the decrement otherwise; n = 1 passes over the
    // first match and returns the second.
    if (item_path(item) == name && n-- == 0) return &item;
  }
  return nullptr;
}

void runtime_menu_value_text(const RuntimeMenu* menu, const RuntimeMenuItem* item, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  buffer[0] = '\0';
  if (!menu || !item) return;
  const RuntimeMenuCallbacks& cb = menu->desc.cb;
  void* user = menu->desc.user_data;
  if (item->kind == kRuntimeMenuAction) return copy_text(buffer, size, ">");
  if (item->kind == kRuntimeMenuText) {
    if (!cb.get_text || !cb.get_text(user, item, buffer, size)) copy_text(buffer, size, "?");
    // Ends the text even if the callback filled the whole buffer.
    buffer[size - 1] = '\0';
    return;
  }
  int32_t value = 0;
  if (!cb.get_value || !cb.get_value(user, item, &value)) return copy_text(buffer, size, "?");
  if (item->kind == kRuntimeMenuToggle) return copy_text(buffer, size, value ? "On" : "Off");
  // A choice without a list falls through to the plain number; a value that matches no choice
  // shows "?".
  if (item->kind == kRuntimeMenuChoice && item->choices && item->choice_count > 0) {
    const int64_t index = runtime_menu_choice_index(item, value);
    return copy_text(buffer, size, index >= 0 ? item->choices[index] : "?");
  }
  std::snprintf(buffer, size, "%d", value);
}

// With choice_values the position of the value counts: {1, 2, 4} and value 4 give 2. Without them
// the choices run upward from min, so min 1 and value 3 also give 2. A value outside the list
// gives -1.
int64_t runtime_menu_choice_index(const RuntimeMenuItem* item, int32_t value) {
  if (!item || !item->choices) return -1;
  if (item->choice_values) {
    for (uint64_t i = 0; i < item->choice_count; ++i) {
      if (item->choice_values[i] == value) return static_cast<int64_t>(i);
    }
    return -1;
  }
  const int64_t index = static_cast<int64_t>(value) - item->min;
  return index >= 0 && static_cast<uint64_t>(index) < item->choice_count ? index : -1;
}
