// Drawing the settings menu into a picture buffer, in the launcher palette
// of the menu's system.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "input/menu/settings_menu_sw.h"
#include "launcher/record/theme_palette.h"

namespace {

// Paints the whole menu back to front: backdrop, panel, title, rows, footer, toast and finally the
// message box, which also appears while the menu is closed. The theme colours are reduced to
// packed RGB once per call, and a Canvas carries the buffer and its size to the helpers. Positions
// come from the shared layout, so what is drawn matches what the pointer code tests. Drawing also
// changes state: it counts down the toast.
uint32_t to_rgb(const ThemeRgba& c) {
  // Clamping comes first because converting a negative or too large float to an unsigned integer
  // is undefined. The cast truncates, so 0.5 becomes 127.
  auto channel = [](float v) { return static_cast<uint32_t>(255.0f * std::clamp(v, 0.0f, 1.0f)); };
  return (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

struct Colours {
  uint32_t text, muted, accent2, panel, highlight, border;
};

// Borrows the buffer and passes its size along, so the primitives can clip to it.
struct Canvas {
  void* buffer;
  int w, h, stride;
  void fill(int x, int y, int fw, int fh, uint32_t c, int alpha) const {
    fill_rect_blend(buffer, w, h, stride, x, y, fw, fh, c, alpha);
  }
  void text(int x, int y, int s, uint32_t c, const char* t, int limit) const {
    draw_text_5x7(buffer, w, h, stride, x, y, s, c, t, limit);
  }
  void outline(int x, int y, int ow, int oh, int t, uint32_t c) const {
    draw_rect_outline(buffer, w, h, stride, x, y, ow, oh, t, c);
  }
  void button(const RuntimeMenuRect& r, int s, uint32_t border, uint32_t c, const char* label) const {
    draw_button_box(buffer, w, h, stride, r.x, r.y, r.w, r.h, s, border, c, label);
  }
};

void draw_message(const RuntimeMenu* menu, const Canvas& cv, const Colours& col, int s) {
  std::vector<std::string> lines;
  if (menu->message_title[0]) lines.emplace_back(menu->message_title);
  if (menu->message_body[0]) {
    std::string body = menu->message_body;
    size_t start = 0;
    // start may equal the size after a final newline: "A\n" then yields an empty last piece, which
    // is dropped. Empty lines in the middle, as in "A\n\nB", are kept.
    while (start <= body.size()) {
      const size_t end = body.find('\n', start);
      const std::string line = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (end == std::string::npos) {
        if (!line.empty()) lines.push_back(line);  // a trailing empty line is not counted
        break;
      }
      lines.push_back(line);
      start = end + 1;
    }
  }
  // The limit of 8 includes the title line.
  if (lines.size() > 8) lines.resize(8);
  if (lines.empty()) return;
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, text_width_5x7(line.c_str(), s));
  const int n = static_cast<int>(lines.size());
  const int bw = std::min(widest + 8 * s, cv.w - 2 * s);
  const int x = (cv.w - bw) / 2, y = 4 * s;
  // Lines are 9s apart, and the 6s extra leaves 4s above the first line and below the last: three
  // lines at scale 2 give 66.
  const int bh = s * (9 * n + 6);
  cv.fill(x, y, bw, bh, col.panel, static_cast<int>(230.0f * menu->opacity));
  cv.outline(x, y, bw, bh, s == 1 ? 1 : s / 2, col.accent2);
  const bool titled = menu->message_title[0] != '\0';
  for (int i = 0; i < n; ++i) {
    cv.text(x + 4 * s, 8 * s + 9 * s * i, s, i == 0 && titled ? col.accent2 : col.text, lines[i].c_str(),
            x + bw - 4 * s);
  }
}

bool has_message(const RuntimeMenu* menu) { return menu->message_title[0] || menu->message_body[0]; }

void draw_rows(const RuntimeMenu* menu, const Canvas& cv, const Colours& col, const RuntimeMenuLayout& l) {
  const int s = l.s;
  const int x0 = l.panel.x, R = l.right;
  for (uint64_t k = 0; k < static_cast<uint64_t>(l.visible_rows) && l.first + k < l.count; ++k) {
    const uint64_t index = l.first + k;
    const int y = l.header_bottom + static_cast<int>(k) * l.row_height;
    const bool selected = index == l.selected;
    // The same rectangle as row_rect in hit_target; change both together or clicks will miss the
    // highlighted area.
    if (selected) cv.fill(x0 + 4 * s, y - 3 * s, l.panel.w - 8 * s, l.row_height, col.highlight, 255);
    RuntimeMenuRowInfo info;
    runtime_menu_row_info(menu, index, &info);
    if (!info.item) {
      cv.text(x0 + 8 * s, y, s, selected ? col.text : col.muted, info.label, R - 12 * s);
      cv.text(R - 5 * s, y, s, selected ? col.accent2 : col.muted, ">", R);
      continue;
    }
    // A disabled row can still be highlighted, but its label and value stay muted.
    const bool lit = selected && info.enabled;
    const uint32_t colour = lit ? col.text : col.muted;
    const int value_width = text_width_5x7(info.value, s);
    RuntimeMenuRect minus, plus;
    if (runtime_menu_row_boxes(menu, l, k, &minus, &plus)) {
      cv.button(plus, s, col.border, colour, "+");
      // Must agree with value_x in runtime_menu_row_boxes, or the value would run into the minus
      // box.
      cv.text(R - 26 * s - value_width, y, s, lit ? col.accent2 : colour, info.value, R - 26 * s);
      cv.button(minus, s, col.border, colour, "-");
      cv.text(x0 + 8 * s, y, s, colour, info.label, minus.x - 4 * s);
      continue;
    }
    cv.text(R - value_width, y, s, lit ? col.accent2 : colour, info.value, R);
    // The label is cut 8s before the value, so a long label cannot overwrite it.
    cv.text(x0 + 8 * s, y, s, colour, info.label, R - value_width - 8 * s);
  }
}

// Picks the selected item's help text, then the folder hint, then the general hint. The returned
// pointer is borrowed from the item or is a literal.
const char* footer_hint(const RuntimeMenu* menu) {
  if (menu->in_rows) {
    RuntimeMenuRow row;
    if (runtime_menu_row_at(menu, menu->selected, &row)) {
      if (row.item && row.item->help && row.item->help[0]) return row.item->help;
      if (!row.item) return "ENTER OPEN  ESC BACK";
    }
  }
  return "UP/DOWN SELECT  LEFT/RIGHT CHANGE  ENTER ACCEPT";
}

}  // namespace

void draw_runtime_settings_menu(RuntimeMenu* menu, void* buffer, int width, int height, int stride) {
  // The stride is in bytes, so a row needs at least 4 per pixel.
  if (!menu || !buffer || width <= 0 || height <= 0 || stride < 4 * width) return;
  LauncherTheme theme;
  system_palette(&theme, menu->desc.palette);
  const Colours col{to_rgb(theme.text),  to_rgb(theme.text_muted),      to_rgb(theme.accent2),
                    to_rgb(theme.panel), to_rgb(theme.control_hovered), to_rgb(theme.border)};
  const Canvas cv{buffer, width, height, stride};
  // No layout exists on this path, so the scale is worked out by the same rule as in
  // runtime_menu_layout.
  if (!menu->open) {
    if (has_message(menu)) draw_message(menu, cv, col, std::max(1, height / 224));
    return;
  }
  RuntimeMenuLayout l;
  runtime_menu_layout(menu, width, height, &l);
  const int s = l.s, x0 = l.panel.x, y0 = l.panel.y, pw = l.panel.w, R = l.right;
  // A dim of 0.5882353 gives alpha 130 and a dim of 1 gives 221; the next line caps larger results
  // at 255.
  const long backdrop = std::lround(130.0 * menu->dim / 0.5882353);
  cv.fill(0, 0, width, height, 0, static_cast<int>(std::min<long>(255, backdrop)));
  cv.fill(x0, y0, pw, l.panel.h, col.panel, static_cast<int>(238.0f * menu->opacity));
  cv.outline(x0, y0, pw, l.panel.h, s, col.accent2);
  cv.text(x0 + 8 * s, y0 + 8 * s, s, col.accent2, runtime_menu_title(menu), R);
  // The same size as the buffer in runtime_menu_layout, so the text drawn is cut like the text
  // measured for second_line.
  char beside[256];
  runtime_menu_beside_title(menu, beside, sizeof(beside));
  if (beside[0]) {
    // Right-aligned, but a text wider than the panel starts at the left margin and loses its end
    // instead.
    const int bx = std::max(x0 + 8 * s, R - text_width_5x7(beside, s));
    cv.text(bx, y0 + 8 * s + l.second_line, s, col.muted, beside, R);
  }
  cv.fill(x0 + 8 * s, y0 + 24 * s + l.second_line, pw - 16 * s, s, col.border, 255);
  draw_rows(menu, cv, col, l);
  cv.fill(x0 + 8 * s, l.footer_top - 4 * s, pw - 16 * s, s, col.border, 255);
  if (l.large) {
    const char* labels[4] = {"Back", "Up", "Down", "Close"};
    for (int i = 0; i < 4; ++i) cv.button(l.buttons[i], s, col.border, col.text, labels[i]);
  } else {
    cv.text(x0 + 8 * s, l.footer_top + 3 * s, s, col.muted, footer_hint(menu), R);
  }
  if (menu->toast_ticks > 0) {
    // In the large layout the buttons end at footer_top + 23s, so the toast goes just below them.
    const int ty = l.large ? l.footer_top + 24 * s : y0 + l.panel.h - 12 * s;
    cv.text(R - text_width_5x7(menu->toast, s), ty, s, col.accent2, menu->toast, R);
    // The toast's life is counted in draws of the open menu, not in time; the early return above
    // leaves it unchanged while closed.
    --menu->toast_ticks;
  }
  if (has_message(menu)) draw_message(menu, cv, col, s);
}
