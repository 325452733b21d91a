/*
 * Exercises the software renderer of the settings menu by drawing into a plain pixel array and
 * reading single pixels back. Geometry comes from runtime_menu_layout, which the tests call with
 * the same buffer size as the drawing or pointer call, so that expected positions follow the
 * layout. Pointer tests send a press and a release and then look at the fake host's values and the
 * menu's fields. The last tests call the text and blending helpers directly, without a menu.
 */
#include "input/menu/settings_menu_sw.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/input/settings_menu_host_fake.h"

namespace {

struct MenuDeleter {
  void operator()(RuntimeMenu* m) const { runtime_menu_destroy(m); }
};
using MenuPtr = std::unique_ptr<RuntimeMenu, MenuDeleter>;

// Default palette colours after 255 x component with the fraction dropped.
constexpr uint32_t kAccent2 = 0xFF9A5CFFu;
constexpr uint32_t kText = 0xFFEBEDF6u;
constexpr uint32_t kHighlight = 0xFF242F46u;

// The stride is in bytes, while extra counts padding pixels per row, so tests can check that
// nothing is written beyond the visible width.
struct Picture {
  int w, h, stride;
  std::vector<uint32_t> px;
  Picture(int width, int height, uint32_t fill = 0, int extra = 0)
      : w(width), h(height), stride(4 * width + 4 * extra), px(static_cast<size_t>(height) * (width + extra), fill) {}
  // Converts the stride back to pixels, which keeps lookups right for padded pictures too.
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * (stride / 4) + x]; }
  void draw(RuntimeMenu* menu) { draw_runtime_settings_menu(menu, px.data(), w, h, stride); }
};

struct Fixture {
  FakeMenuHost host;
  std::vector<RuntimeMenuItem> items;
  // Last member, so the menu is destroyed before the items and the host it points to.
  MenuPtr menu;
  explicit Fixture(std::vector<RuntimeMenuItem> list, uint64_t flags = 0) : items(std::move(list)) {
    RuntimeMenuDesc desc = host.desc(items, flags);
    menu.reset(runtime_menu_create(&desc));
  }
};

std::vector<RuntimeMenuItem> toggles(int n) {
  // Static so that the id strings outlive the call. Each call clears them, so items from an
  // earlier call must no longer be in use.
  static std::vector<std::string> ids;
  ids.clear();
  for (int i = 0; i < n; ++i) ids.push_back("t" + std::to_string(i));
  std::vector<RuntimeMenuItem> items;
  for (const std::string& id : ids) items.push_back(menu_item(id.c_str(), "P", kRuntimeMenuToggle));
  return items;
}

// The scale is a whole number: how often 256 x 224 fits the buffer, and at least 1. 640 x 448
// gives 2, while 256 x 447 still gives 1. The panel is 244 times the scale, or the buffer less 12
// when that is smaller, and never under 1: a width of 5 gives 1 at x 2.
TEST(SettingsMenuSw, ScaleAndPanelFollowTheBufferSize) {
  struct Case {
    int w, h, s, pw, x0;
  } cases[] = {
      {256, 224, 1, 244, 6}, {1920, 1080, 4, 976, 472}, {100, 100, 1, 88, 6}, {256, 447, 1, 244, 6},
      {640, 448, 2, 488, 76}, {5, 50, 1, 1, 2},
  };
  Fixture f(toggles(2));
  runtime_menu_open(f.menu.get());
  for (const Case& c : cases) {
    RuntimeMenuLayout l;
    runtime_menu_layout(f.menu.get(), c.w, c.h, &l);
    EXPECT_EQ(l.s, c.s) << c.w << "x" << c.h;
    EXPECT_EQ(l.panel.w, c.pw) << c.w << "x" << c.h;
    EXPECT_EQ(l.panel.x, c.x0) << c.w << "x" << c.h;
    EXPECT_EQ(l.panel.y, 6 * c.s);
  }
  // The panel's outline is drawn in accent2 where the layout puts it.
  Picture pic(1920, 1080);
  pic.draw(f.menu.get());
  EXPECT_EQ(pic.at(472, 24), kAccent2);
  // The panel's last column and row: 976 wide, and ending 24 pixels above the bottom edge.
  EXPECT_EQ(pic.at(472 + 975, 1080 - 25), kAccent2);
  EXPECT_NE(pic.at(472 + 4, 100), kAccent2);
}

// The drawn alpha is lower than the dim: 150/255 gives 130, which leaves 255 - 130 = 125 of white,
// and full dim gives 221, which leaves 34. The result is opaque even though the buffer's alpha
// byte started at 0.
TEST(SettingsMenuSw, BackdropAlphaFollowsTheDim) {
  struct Case {
    float dim;
    uint32_t channel;  // white behind black at the backdrop alpha
  } cases[] = {{150.0f / 255.0f, 125}, {1.0f, 34}, {0.0f, 255}};
  for (const Case& c : cases) {
    Fixture f(toggles(1));
    // Skipped for the first case, so that one tests the menu's built-in dim.
    if (c.dim != 150.0f / 255.0f) runtime_menu_set_backdrop(f.menu.get(), c.dim, 1.0f);
    runtime_menu_open(f.menu.get());
    Picture pic(256, 224, 0x00FFFFFFu);
    pic.draw(f.menu.get());
    EXPECT_EQ(pic.at(0, 0), 0xFF000000u | c.channel << 16 | c.channel << 8 | c.channel) << c.dim;
  }
}

// Ten rows fit, so after 12 steps down the window covers rows 3 to 12 and the selection is on its
// last line.
TEST(SettingsMenuSw, MovingDownPastTheLastVisibleRowScrolls) {
  Fixture f(toggles(30));
  runtime_menu_open_page(f.menu.get(), "P");
  RuntimeMenuLayout l;
  runtime_menu_layout(f.menu.get(), 256, 224, &l);
  ASSERT_EQ(l.visible_rows, 10);
  for (int i = 0; i < 12; ++i) runtime_menu_input(f.menu.get(), kRuntimeMenuEventDown, true, false);
  runtime_menu_layout(f.menu.get(), 256, 224, &l);
  EXPECT_EQ(l.selected, 12u);
  EXPECT_EQ(l.first, 3u);
  Picture pic(256, 224);
  pic.draw(f.menu.get());
  // The highlight starts 3 pixels above the row's text line. One pixel higher belongs to row 11,
  // which must not be lit.
  const int last_row_top = l.header_bottom + 9 * l.row_height - 3;
  EXPECT_EQ(pic.at(l.panel.x + 5, last_row_top + 1), kHighlight);
  EXPECT_NE(pic.at(l.panel.x + 5, last_row_top - 1), kHighlight);
}

// The centre of visible row k's hit box.
void row_point(const RuntimeMenuLayout& l, int k, int* x, int* y) {
  *x = l.panel.x + l.panel.w / 2;
  *y = l.header_bottom + k * l.row_height - 3 * l.s + l.row_height / 2;
}

// The row is acted on at release, and only if the press hit the same one. x = 1 lies outside
// because the panel begins at 6. Every call returns 1, even outside the panel, since an open menu
// keeps the pointer to itself.
TEST(SettingsMenuSw, PressAndReleaseMustMeetOnOneTarget) {
  struct Case {
    const char* name;
    int press_row, release_row;  // -1 outside the panel
    int32_t t0, t1;
  } cases[] = {
      {"same row toggles", 1, 1, 0, 1},
      {"other row does nothing", 0, 1, 0, 0},
      {"outside then inside does nothing", -1, 1, 0, 0},
      {"inside then outside does nothing", 1, -1, 0, 0},
  };
  for (const Case& c : cases) {
    Fixture f(toggles(2));
    f.host.values = {{"t0", 0}, {"t1", 0}};
    runtime_menu_open_page(f.menu.get(), "P");
    RuntimeMenuLayout l;
    runtime_menu_layout(f.menu.get(), 256, 224, &l);
    int x, y;
    row_point(l, c.press_row < 0 ? 0 : c.press_row, &x, &y);
    EXPECT_EQ(runtime_menu_pointer(f.menu.get(), 256, 224, c.press_row < 0 ? 1 : x, y, 1), 1);
    row_point(l, c.release_row < 0 ? 0 : c.release_row, &x, &y);
    EXPECT_EQ(runtime_menu_pointer(f.menu.get(), 256, 224, c.release_row < 0 ? 1 : x, y, 0), 1);
    EXPECT_EQ(f.host.values["t0"], c.t0) << c.name;
    EXPECT_EQ(f.host.values["t1"], c.t1) << c.name;
    // Whatever the outcome, a release forgets the press, so it can't pair with a later one.
    EXPECT_EQ(f.menu->pointer_pressed, 0) << c.name;
  }
}

// The last argument is 1 for a press, 0 for a release and -1 for a cancel. A closed menu returns 0
// and leaves the event to others. With a buffer width of 0 the event is still taken, but no press
// is remembered.
TEST(SettingsMenuSw, PointerOnAClosedMenuOrACancelOnlyForgets) {
  Fixture f(toggles(1));
  EXPECT_EQ(runtime_menu_pointer(f.menu.get(), 256, 224, 100, 50, 1), 0);
  runtime_menu_open_page(f.menu.get(), "P");
  EXPECT_EQ(runtime_menu_pointer(f.menu.get(), 256, 224, 100, 45, 1), 1);
  EXPECT_EQ(f.menu->pointer_pressed, 1);
  EXPECT_EQ(runtime_menu_pointer(f.menu.get(), 256, 224, 100, 45, -1), 1);
  EXPECT_EQ(f.menu->pointer_pressed, 0);
  EXPECT_EQ(runtime_menu_pointer(f.menu.get(), 0, 224, 100, 45, 1), 1);
  EXPECT_EQ(f.menu->pointer_pressed, 0);
}

TEST(SettingsMenuSw, LargeLayoutBoxesAndFooterButtonsAct) {
  std::vector<RuntimeMenuItem> items = {menu_item("vol", "P", kRuntimeMenuRange, 0, 100, 5),
                                        menu_item("t", "P", kRuntimeMenuToggle),
                                        menu_item("q", "Q", kRuntimeMenuToggle)};
  // The last four values must keep the order of the layout's buttons, because the test subtracts
  // kBack to get the index.
  enum Where { kMinus, kPlus, kBack, kUp, kDown, kClose };
  struct Case {
    Where where;
    int32_t vol;
    // The page has two rows, so Up from row 0 wraps to row 1, the same place Down leads to.
    uint64_t selection;
    bool in_rows, open;
  } cases[] = {
      {kMinus, 49, 0, true, true}, {kPlus, 51, 0, true, true},  {kDown, 50, 1, true, true},
      {kUp, 50, 1, true, true},    {kBack, 50, 0, false, true}, {kClose, 50, 0, false, false},
  };
  for (const Case& c : cases) {
    Fixture f(items, kRuntimeMenuLarge);
    // Changed after the menu was created and still effective: 50 moves to 49 or 51, not by the 5
    // in the list above.
    f.items[0].step = 1;
    f.host.values = {{"vol", 50}, {"t", 0}};
    runtime_menu_open_page(f.menu.get(), "P");
    RuntimeMenuLayout l;
    runtime_menu_layout(f.menu.get(), 256, 224, &l);
    ASSERT_TRUE(l.large);
    RuntimeMenuRect minus, plus;
    ASSERT_TRUE(runtime_menu_row_boxes(f.menu.get(), l, 0, &minus, &plus));
    EXPECT_EQ(plus.x, l.right - 22);
    // The minus box has to end left of the value text, which sits between the two boxes.
    EXPECT_LT(minus.x + minus.w, l.right - 26 - text_width_5x7("50", 1));
    RuntimeMenuRect r;
    switch (c.where) {
      case kMinus: r = minus; break;
      case kPlus: r = plus; break;
      default: r = l.buttons[c.where - kBack]; break;
    }
    const int x = r.x + r.w / 2, y = r.y + r.h / 2;
    runtime_menu_pointer(f.menu.get(), 256, 224, x, y, 1);
    runtime_menu_pointer(f.menu.get(), 256, 224, x, y, 0);
    EXPECT_EQ(f.host.values["vol"], c.vol) << c.where;
    EXPECT_EQ(runtime_menu_selection(f.menu.get()), c.selection) << c.where;
    EXPECT_EQ(f.menu->in_rows != 0, c.in_rows) << c.where;
    EXPECT_EQ(runtime_menu_is_open(f.menu.get()), c.open) << c.where;
  }
}

// The menu opens on the page list here, so the second row stands for page "Two". One click both
// selects that page and moves into its rows.
TEST(SettingsMenuSw, PageListClicksEnterThePage) {
  std::vector<RuntimeMenuItem> items = {menu_item("a", "One", kRuntimeMenuToggle),
                                        menu_item("b", "Two", kRuntimeMenuToggle)};
  Fixture f(items);
  runtime_menu_open(f.menu.get());
  RuntimeMenuLayout l;
  runtime_menu_layout(f.menu.get(), 256, 224, &l);
  int x, y;
  row_point(l, 1, &x, &y);
  runtime_menu_pointer(f.menu.get(), 256, 224, x, y, 1);
  runtime_menu_pointer(f.menu.get(), 256, 224, x, y, 0);
  EXPECT_EQ(f.menu->in_rows, 1u);
  EXPECT_EQ(f.menu->page, 1u);
}

TEST(SettingsMenuSw, AStrideBelowFourTimesTheWidthDrawsNothing) {
  Fixture f(toggles(1));
  runtime_menu_open(f.menu.get());
  // Gives the renderer a message to draw besides the panel, so both have to respect the stride
  // check.
  runtime_menu_set_message(f.menu.get(), "T", "B");
  // The fill has a zero alpha byte, while drawn pixels come out opaque, so any write would show.
  Picture pic(64, 64, 0x123456u);
  draw_runtime_settings_menu(f.menu.get(), pic.px.data(), 64, 64, 4 * 64 - 1);
  for (uint32_t p : pic.px) ASSERT_EQ(p, 0x123456u);
  draw_runtime_settings_menu(f.menu.get(), nullptr, 64, 64, 256);
  draw_runtime_settings_menu(nullptr, pic.px.data(), 64, 64, 256);
  draw_runtime_settings_menu(f.menu.get(), pic.px.data(), 0, 64, 256);
  for (uint32_t p : pic.px) ASSERT_EQ(p, 0x123456u);
  // A wider stride leaves the padding alone.
  Picture padded(64, 64, 0x123456u, 3);
  padded.draw(f.menu.get());
  // With 3 pixels of padding, index 64 is the first one beyond the visible part of row 0.
  EXPECT_EQ(padded.px[64], 0x123456u);
  EXPECT_NE(padded.px[0], 0x123456u);
}

TEST(SettingsMenuSw, MessageBoxDrawsItsLinesEvenWhileClosed) {
  Fixture f(toggles(1));
  // The title is one line and the body two; the trailing newline adds no fourth, which the check
  // at y 35 confirms.
  runtime_menu_set_message(f.menu.get(), "AA", "AAA\nA\n");
  Picture pic(256, 224);
  pic.draw(f.menu.get());
  // Three lines: box height 9 x 3 + 6, centred, at y 4.
  const int bw = text_width_5x7("AAA", 1) + 8;
  const int x = (256 - bw) / 2;
  EXPECT_EQ(pic.at(x, 4), kAccent2);
  EXPECT_EQ(pic.at(x, 4 + 33 - 1), kAccent2);
  EXPECT_EQ(pic.at(x, 4 + 33), 0u);
  EXPECT_EQ(pic.at(x + bw - 1, 20), kAccent2);
  EXPECT_EQ(pic.at(x + bw, 20), 0u);
  // The top stroke of each line's "A" (".###."): title in accent2, body in text.
  EXPECT_EQ(pic.at(x + 5, 8), kAccent2);
  EXPECT_EQ(pic.at(x + 5, 17), kText);
  EXPECT_EQ(pic.at(x + 5, 26), kText);
  EXPECT_NE(pic.at(x + 5, 35), kText);
  // Nothing else: no backdrop, no panel.
  EXPECT_EQ(pic.at(0, 100), 0u);
  // Null for both parts removes the message, and with the menu closed the picture stays untouched.
  runtime_menu_set_message(f.menu.get(), nullptr, nullptr);
  Picture empty(256, 224);
  empty.draw(f.menu.get());
  for (uint32_t p : empty.px) ASSERT_EQ(p, 0u);
}

// Lower case is drawn with the upper case shapes. The string that begins with \x80 must show a
// question mark in its first cell.
TEST(SettingsMenuSw, GlyphsMatchTheirPatternsAtEachScale) {
  struct Case {
    const char* text;
    std::vector<std::string> rows;
  } cases[] = {
      {"A", {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {"a", {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {"0", {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
      {"?", {".###.", "#...#", "...#.", "..#..", "..#..", ".....", "..#.."}},
      {"\x80?", {".###.", "#...#", "...#.", "..#..", "..#..", ".....", "..#.."}},
  };
  for (int scale : {1, 2}) {
    for (const Case& c : cases) {
      Picture pic(16, 16);
      draw_text_5x7(pic.px.data(), pic.w, pic.h, pic.stride, 1, 1, scale, 0xFFFFFF, c.text, 16);
      for (int y = 0; y < 7 * scale; ++y) {
        for (int x = 0; x < 5 * scale; ++x) {
          // Dividing by the scale maps a pixel back to its pattern cell, so at scale 2 each cell
          // is a 2 x 2 block.
          const bool set = c.rows[y / scale][x / scale] == '#';
          ASSERT_EQ(pic.at(1 + x, 1 + y), set ? 0xFFFFFFFFu : 0u)
              << c.text << " scale " << scale << " " << x << "," << y;
        }
      }
      // The columns just left and right of the glyph stay empty, so nothing spills into the
      // neighbouring cell.
      EXPECT_EQ(pic.at(0, 1 + 3 * scale), 0u);
      EXPECT_EQ(pic.at(1 + 5 * scale, 1 + 3 * scale), 0u);
    }
  }
}

TEST(SettingsMenuSw, TextStopsBeforeTheRightLimit) {
  Picture pic(32, 8);
  // Letters are 5 wide and start every 6 pixels, so they end at 5, 11 and 17. The second exactly
  // reaches the limit of 11 and is still drawn.
  draw_text_5x7(pic.px.data(), pic.w, pic.h, pic.stride, 0, 0, 1, 0xFFFFFF, "AAAA", 11);
  EXPECT_EQ(pic.at(7, 0), 0xFFFFFFFFu);   // second A's top stroke
  EXPECT_EQ(pic.at(13, 0), 0u);           // the third would end past 11
}

TEST(SettingsMenuSw, BlendingMixesChannelsAndClips) {
  Picture pic(4, 4, 0x00FF0000u);
  // The 3 x 3 square starts at -2, so only pixel (0, 0) is inside the picture. Alpha 51 keeps 204
  // of the red and adds 51 of blue.
  fill_rect_blend(pic.px.data(), 4, 4, 16, -2, -2, 3, 3, 0x0000FF, 51);
  EXPECT_EQ(pic.at(0, 0), 0xFFCC0033u);  // (51 x 255 + 204 x 255) / 255 split per channel
  EXPECT_EQ(pic.at(1, 0), 0x00FF0000u);
  // Reaches far past the bottom right corner and must be cut there; alpha 255 replaces the old
  // colour entirely.
  fill_rect_blend(pic.px.data(), 4, 4, 16, 3, 3, 10, 10, 0x00FF00, 255);
  EXPECT_EQ(pic.at(3, 3), 0xFF00FF00u);
}

// Time plays no part in this renderer: each draw takes one tick. The third draw shows that the
// unsigned counter stops at 0 and does not wrap around.
TEST(SettingsMenuSw, ToastCountsDownOnePerDrawnFrame) {
  Fixture f(toggles(1));
  runtime_menu_open(f.menu.get());
  runtime_menu_show_toast_for(f.menu.get(), "HI", 2);
  Picture pic(256, 224);
  pic.draw(f.menu.get());
  EXPECT_EQ(f.menu->toast_ticks, 1u);
  pic.draw(f.menu.get());
  pic.draw(f.menu.get());
  EXPECT_EQ(f.menu->toast_ticks, 0u);
}

}  // namespace
