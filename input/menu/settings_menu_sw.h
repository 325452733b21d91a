#pragma once
// The settings menu drawn into a 32-bit picture buffer (0xAARRGGBB, every
// written pixel opaque) with a built-in 5x7 font, and its mouse and touch
// input. Drawing and hit-testing share one layout.
#include <cstddef>
#include <cstdint>

#include "input/menu/settings_menu.h"

struct RuntimeMenuRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct RuntimeMenuLayout {
  int s = 1;
  bool large = false;
  RuntimeMenuRect panel;
  int right = 0;          // right text edge
  int second_line = 0;    // f: the subtitle's extra line, 0 or 10s
  int header_bottom = 0;  // rows start here
  int footer_top = 0;
  int row_height = 0;
  int visible_rows = 1;
  uint64_t count = 0;     // rows of the current page, or pages
  uint64_t selected = 0;
  uint64_t first = 0;     // first visible index
  RuntimeMenuRect buttons[4];  // large layout: Back, Up, Down, Close
};

enum RuntimeMenuTarget : uint32_t {
  kRuntimeMenuTargetNone = 0,
  kRuntimeMenuTargetRow = 1,
  kRuntimeMenuTargetMinus = 2,
  kRuntimeMenuTargetPlus = 3,
  kRuntimeMenuTargetBack = 4,
  kRuntimeMenuTargetUp = 5,
  kRuntimeMenuTargetDown = 6,
  kRuntimeMenuTargetClose = 7,
};

void runtime_menu_layout(const RuntimeMenu* menu, int width, int height, RuntimeMenuLayout* out);

// The "-" and "+" boxes of visible row k in the large layout; false for rows
// without them.
bool runtime_menu_row_boxes(const RuntimeMenu* menu, const RuntimeMenuLayout& layout, uint64_t k,
                            RuntimeMenuRect* minus, RuntimeMenuRect* plus);

// The text right of the title: the breadcrumb below a page's top, else the subtitle.
void runtime_menu_beside_title(const RuntimeMenu* menu, char* buffer, size_t size);

void draw_runtime_settings_menu(RuntimeMenu* menu, void* buffer, int width, int height, int stride);

// phase 1 press, 0 release, negative cancel; returns 1 while the menu is open.
int runtime_menu_pointer(RuntimeMenu* menu, int width, int height, int x, int y, int phase);

// Drawing primitives; colours are 0xRRGGBB.
void fill_rect_blend(void* buffer, int width, int height, int stride, int x, int y, int w, int h, uint32_t colour,
                     int alpha);
void draw_rect_outline(void* buffer, int width, int height, int stride, int x, int y, int w, int h, int thickness,
                       uint32_t colour);
void draw_text_5x7(void* buffer, int width, int height, int stride, int x, int y, int scale, uint32_t colour,
                   const char* text, int right_limit);
void draw_button_box(void* buffer, int width, int height, int stride, int x, int y, int w, int h, int scale,
                     uint32_t border, uint32_t text_colour, const char* label);
bool rect_contains(const RuntimeMenuRect& rect, int x, int y);
int text_width_5x7(const char* text, int scale);
uint64_t glyph_5x7(char c);
