/*
 * Checks the settings menu by driving it through its public functions against a fake host, then
 * reading back the host's values, texts and call records and the menu's own fields. A menu comes
 * either from build_runtime_settings_items, which picks standard rows by a bit mask, or from
 * runtime_menu_create, which takes a hand-written item list. A test then opens a page and sends
 * events; these move the selection or change a value through the host, which can refuse. The menu
 * keeps calling the host until it is destroyed, so each test declares the host before the menu
 * that uses it.
 */
#include "input/menu/settings_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/input/settings_menu_host_fake.h"

namespace {

// unique_ptr skips the deleter for a null pointer, so the tests may wrap a failed build and then
// assert on it. Destroying an open menu still reports the closing to the host, so the host must be
// declared first: locals die in reverse order.
struct MenuDeleter {
  void operator()(RuntimeMenu* m) const { runtime_menu_destroy(m); }
};
using MenuPtr = std::unique_ptr<RuntimeMenu, MenuDeleter>;

// The 1ull makes the shift 64 bits wide; with a plain int, a shift by 40 would be undefined. n
// must stay in 0 to 63.
constexpr uint64_t bit(int n) { return 1ull << n; }

// The index counts visible rows, which include sub-page entries and, in the page list, the pages
// themselves. It is therefore not an index into desc.items. The label is returned as a
// std::string, so it outlives the local info.
std::string row_label(const RuntimeMenu* menu, uint64_t index) {
  RuntimeMenuRowInfo info;
  return runtime_menu_row_info(menu, index, &info) ? info.label : "<none>";
}

// Sends a fresh press, not a repeat, and drops the consumed result. Releases and repeats need a
// direct call of runtime_menu_input.
void press(RuntimeMenu* menu, int event) { runtime_menu_input(menu, event, true, false); }

// Three rows are needed so that something lies beyond the disabled one. With fullscreen 2 and the
// skip flag, Down goes from row 0 over row 1 to row 2; without the flag it stops on row 1 although
// that row is disabled. In windowed mode the flag makes no difference.
TEST(SettingsMenu, FullscreenDisablesWindowScaleAndTheSkipFlagPassesOverIt) {
  struct Case {
    int32_t fullscreen;
    uint64_t flags;
    bool scale_enabled;
    uint64_t after_down;
  } cases[] = {
      {0, 0, true, 1},
      {0, kRuntimeMenuSkipDisabled, true, 1},
      {1, 0, false, 1},
      {2, kRuntimeMenuSkipDisabled, false, 2},
  };
  for (const Case& c : cases) {
    FakeMenuHost host;
    host.values = {{"display.fullscreen", c.fullscreen}, {"display.window_scale", 2}, {"display.widescreen_hud", 0}};
    // Bits 0, 1 and 3 select fullscreen, window scale and the edge HUD, which become rows 0, 1 and
    // 2 of Display.
    RuntimeMenuConfig config = host.config(bit(0) | bit(1) | bit(3), c.flags);
    MenuPtr menu(build_runtime_settings_items(&config));
    ASSERT_TRUE(menu);
    runtime_menu_open_page(menu.get(), "Display");
    RuntimeMenuRowInfo info;
    ASSERT_EQ(runtime_menu_row_info(menu.get(), 1, &info), 1);
    EXPECT_STREQ(info.label, "Window scale");
    EXPECT_EQ(info.enabled, c.scale_enabled ? 1 : 0) << c.fullscreen;
    press(menu.get(), kRuntimeMenuEventDown);
    EXPECT_EQ(runtime_menu_selection(menu.get()), c.after_down) << c.fullscreen << " " << c.flags;
    // A disabled row does not change, even when selected.
    menu->selected = 1;
    // The selection is forced to row 1 first because the skipping case has left it on row 2. The
    // scale starts at 2 with a step of 1, so Right gives 3 when the row is enabled and leaves 2
    // when it is not.
    press(menu.get(), kRuntimeMenuEventRight);
    EXPECT_EQ(host.values["display.window_scale"], c.scale_enabled ? 3 : 2);
  }
}

// Left and Right move through positions in the value table, not through the numbers between min
// and max, and they wrap. The table here is {0, 2}: value 2 is position 1, so Right wraps to
// position 0 and stores 0, while Left from 0 wraps back to 2. Accept steps like Right.
TEST(SettingsMenu, ChoiceWithAValueTableStepsThroughItsValues) {
  struct Case {
    int32_t before;
    int event;
    int32_t after;
  } cases[] = {
      {2, kRuntimeMenuEventRight, 0},
      {0, kRuntimeMenuEventLeft, 2},
      {0, kRuntimeMenuEventRight, 2},
      {1, kRuntimeMenuEventRight, 2},  // not in the table: position 0, so the second choice
      {2, kRuntimeMenuEventAccept, 0},
  };
  for (const Case& c : cases) {
    FakeMenuHost host;
    host.values["display.view_mode"] = c.before;
    RuntimeMenuConfig config = host.config(bit(2));
    config.view_mode_options = 4;  // adaptive only
    MenuPtr menu(build_runtime_settings_items(&config));
    ASSERT_TRUE(menu);
    // The wrapping in the cases above holds only for a table of two, so the count is checked
    // before any step is taken.
    ASSERT_EQ(menu->desc.items[0].choice_count, 2u);
    runtime_menu_open_page(menu.get(), "Display");
    press(menu.get(), c.event);
    EXPECT_EQ(host.values["display.view_mode"], c.after) << c.before << " event " << c.event;
  }
}

// How a value becomes text depends on the item's kind. Without a value table, a choice uses value
// minus min as the caption index: with min 5, value 6 is caption 1, "High", and 7 would be caption
// 2, which does not exist, so "?" appears. With the table {0, 2}, value 2 is found at position 1,
// and 1 is not found, giving "?". A choice without captions shows its number, and an action shows
// ">" without needing a value.
TEST(SettingsMenu, ValueTexts) {
  FakeMenuHost host;
  const char* const captions[] = {"Low", "High"};
  const int32_t table[] = {0, 2};
  std::vector<RuntimeMenuItem> items = {
      menu_item("t", "P", kRuntimeMenuToggle),         menu_item("r", "P", kRuntimeMenuRange, 0, 10),
      menu_item("c", "P", kRuntimeMenuChoice, 5, 6),   menu_item("v", "P", kRuntimeMenuChoice, 0, 2),
      menu_item("a", "P", kRuntimeMenuAction),         menu_item("x", "P", kRuntimeMenuText),
      menu_item("n", "P", kRuntimeMenuChoice, 0, 3),
  };
  items[2].choices = captions;
  items[2].choice_count = 2;
  items[3].choices = captions;
  items[3].choice_count = 2;
  items[3].choice_values = table;
  RuntimeMenuDesc desc = host.desc(items);
  MenuPtr menu(runtime_menu_create(&desc));
  struct Case {
    int item;
    int32_t value;
    bool readable;
    const char* text;
  } cases[] = {
      {0, 1, true, "On"},  {0, 0, true, "Off"},  {0, 0, false, "?"},  {1, 7, true, "7"},   {2, 6, true, "High"},
      {2, 7, true, "?"},   {3, 2, true, "High"}, {3, 1, true, "?"},   {4, 0, false, ">"},  {6, 3, true, "3"},
  };
  for (const Case& c : cases) {
    // The values are cleared for each case so that an unreadable one really has no entry left over
    // from the case before it.
    host.values.clear();
    if (c.readable) host.values[items[c.item].id] = c.value;
    char text[32];
    runtime_menu_value_text(menu.get(), &menu->desc.items[c.item], text, sizeof(text));
    EXPECT_STREQ(text, c.text) << c.item << " " << c.value;
  }
  char text[32];
  // A text row takes its content from the host's texts, not from the integer values the other
  // kinds use.
  host.texts["x"] = "Player";
  runtime_menu_value_text(menu.get(), &menu->desc.items[5], text, sizeof(text));
  EXPECT_STREQ(text, "Player");
}

// Volume runs from 0 to 100 in steps of 5, and a step past the end is clamped: 97 + 5 = 102
// becomes 100. A step that leaves the value as it was, such as Right at 100, shows no notice and
// does not count as a change. The same goes for a write the host refuses.
TEST(SettingsMenu, RangeChangesStayInsideTheirLimits) {
  struct Case {
    int32_t before;
    int event;
    bool fail_set;
    int32_t after;
    const char* toast;
    int changed;
  } cases[] = {
      {100, kRuntimeMenuEventRight, false, 100, "", 0},
      {95, kRuntimeMenuEventRight, false, 100, "Saved", 1},
      {97, kRuntimeMenuEventRight, false, 100, "Saved", 1},
      {0, kRuntimeMenuEventLeft, false, 0, "", 0},
      {50, kRuntimeMenuEventLeft, false, 45, "Saved", 1},
      {50, kRuntimeMenuEventLeft, true, 50, "", 0},
  };
  for (const Case& c : cases) {
    FakeMenuHost host;
    host.values["audio.volume"] = c.before;
    host.fail_set = c.fail_set;
    RuntimeMenuConfig config = host.config(bit(11));
    MenuPtr menu(build_runtime_settings_items(&config));
    runtime_menu_open_page(menu.get(), "Audio");
    press(menu.get(), c.event);
    EXPECT_EQ(host.values["audio.volume"], c.after) << c.before;
    EXPECT_STREQ(menu->toast, c.toast) << c.before;
    EXPECT_EQ(host.changed, c.changed) << c.before;
  }
}

// The first Accept on Quit starts a wait and shows the notice; the second runs the action only if
// that notice is still up. Any other notice ends the wait, which is why saving a value in between
// makes the next Accept ask again.
TEST(SettingsMenu, QuitRunsOnlyOnTheSecondPressWhileTheNoticeShows) {
  // Rows on System: Pause in menu (0), Quit game (1).
  struct Case {
    const char* name;
    std::vector<std::string> steps;  // "accept", "expire", "change"
    std::vector<std::string> activated;
    const char* toast;
  } cases[] = {
      {"first press asks", {"accept"}, {}, "Press again to quit"},
      {"second press runs", {"accept", "accept"}, {"system.quit"}, "Done"},
      {"expired notice asks again", {"accept", "expire", "accept"}, {}, "Press again to quit"},
      {"a saved value cancels", {"accept", "change", "accept"}, {}, "Press again to quit"},
      {"cancelled then confirmed", {"accept", "change", "accept", "accept"}, {"system.quit"}, "Done"},
  };
  for (const Case& c : cases) {
    FakeMenuHost host;
    // The "change" step flips this toggle with Right, so it needs a starting value.
    host.values["system.pause_in_menu"] = 0;
    RuntimeMenuConfig config = host.config(bit(18) | bit(20));
    MenuPtr menu(build_runtime_settings_items(&config));
    runtime_menu_open_page(menu.get(), "System");
    menu->selected = 1;
    for (const std::string& step : c.steps) {
      if (step == "accept") press(menu.get(), kRuntimeMenuEventAccept);
      // Zero ticks left means that the notice has run out, so no ticks have to be counted down
      // here.
      if (step == "expire") menu->toast_ticks = 0;
      if (step == "change") {
        // Up goes to Pause in menu, Right saves it and replaces the quit notice with "Saved", and
        // Down returns to Quit. The check in between makes sure that the notice was really
        // replaced, since otherwise the case would prove nothing.
        press(menu.get(), kRuntimeMenuEventUp);
        press(menu.get(), kRuntimeMenuEventRight);
        EXPECT_STREQ(menu->toast, "Saved");
        press(menu.get(), kRuntimeMenuEventDown);
      }
    }
    EXPECT_EQ(host.activated, c.activated) << c.name;
    EXPECT_STREQ(menu->toast, c.toast) << c.name;
  }
}

// A null text falls back to the general wording. The menu holds one wait at a time: asking about
// items[1] drops the wait for items[0], which must then be asked about twice again.
TEST(SettingsMenu, ConfirmationWithoutATextAsksToConfirm) {
  FakeMenuHost host;
  std::vector<RuntimeMenuItem> items = {menu_item("a", "P", kRuntimeMenuAction),
                                        menu_item("b", "P", kRuntimeMenuAction)};
  RuntimeMenuDesc desc = host.desc(items);
  MenuPtr menu(runtime_menu_create(&desc));
  EXPECT_FALSE(runtime_menu_confirm(menu.get(), &items[0], nullptr));
  EXPECT_STREQ(menu->toast, "Press again to confirm");
  EXPECT_EQ(menu->toast_ticks, 180u);
  EXPECT_FALSE(runtime_menu_confirm(menu.get(), &items[1], nullptr));  // another item replaces the wait
  EXPECT_FALSE(runtime_menu_confirm(menu.get(), &items[0], nullptr));
  // A confirmed call also uses up the wait, so the next call for the same item returns false and
  // starts over.
  EXPECT_TRUE(runtime_menu_confirm(menu.get(), &items[0], nullptr));
  // Closing drops the wait together with its notice.
  EXPECT_FALSE(runtime_menu_confirm(menu.get(), &items[0], nullptr));
  runtime_menu_close(menu.get());
  EXPECT_EQ(menu->toast_ticks, 0u);
  EXPECT_EQ(menu->pending_confirm, nullptr);
}

// The first path segment names the page and the rest the sub-page. A sub-page gets one row, at the
// place of the first item below it, so adv2 and adv3 add no second "Advanced" row.
TEST(SettingsMenu, SubPagesListOnceAndBackReturnsToTheirRows) {
  FakeMenuHost host;
  std::vector<RuntimeMenuItem> items = {
      menu_item("own1", "System", kRuntimeMenuToggle),
      menu_item("adv1", "System/Advanced", kRuntimeMenuToggle),
      menu_item("own2", "System", kRuntimeMenuToggle),
      menu_item("audio1", "System/Advanced/Audio", kRuntimeMenuToggle),
      menu_item("adv2", "System/Advanced", kRuntimeMenuToggle),
      menu_item("adv3", "System/Advanced", kRuntimeMenuToggle),
  };
  RuntimeMenuDesc desc = host.desc(items);
  MenuPtr menu(runtime_menu_create(&desc));
  runtime_menu_open_page(menu.get(), "System");
  ASSERT_EQ(runtime_menu_visible_count(menu.get()), 3u);
  EXPECT_EQ(row_label(menu.get(), 0), "own1");
  EXPECT_EQ(row_label(menu.get(), 1), "Advanced");
  EXPECT_EQ(row_label(menu.get(), 2), "own2");
  // These two functions count only the page's own items, without sub-page rows. Item 1 is
  // therefore own2, although own2 is row 2 on the screen.
  EXPECT_EQ(runtime_menu_page_item_count(menu.get(), 0), 2u);
  EXPECT_STREQ(runtime_menu_page_item_at(menu.get(), 0, 1)->id, "own2");

  press(menu.get(), kRuntimeMenuEventDown);
  press(menu.get(), kRuntimeMenuEventAccept);
  ASSERT_STREQ(menu->subpage, "Advanced");
  // The four rows are adv1, Audio, adv2 and adv3. Audio again stands where its first item appears
  // in the list.
  ASSERT_EQ(runtime_menu_visible_count(menu.get()), 4u);
  EXPECT_EQ(row_label(menu.get(), 0), "adv1");
  EXPECT_EQ(row_label(menu.get(), 1), "Audio");
  EXPECT_EQ(row_label(menu.get(), 2), "adv2");
  press(menu.get(), kRuntimeMenuEventDown);
  press(menu.get(), kRuntimeMenuEventAccept);
  // The stored sub-page path leaves out the page name, while the breadcrumb puts it in front.
  ASSERT_STREQ(menu->subpage, "Advanced/Audio");
  char crumb[64];
  runtime_menu_breadcrumb(menu.get(), crumb, sizeof(crumb));
  EXPECT_STREQ(crumb, "System > Advanced > Audio");
  // Ten bytes hold nine characters and the terminator. "System > Advanced" does not fit, so the
  // text ends after the last whole name rather than inside a name or on a dangling separator.
  runtime_menu_breadcrumb(menu.get(), crumb, 10);
  EXPECT_STREQ(crumb, "System");
  EXPECT_EQ(row_label(menu.get(), 0), "audio1");

  press(menu.get(), kRuntimeMenuEventBack);
  EXPECT_STREQ(menu->subpage, "Advanced");
  // Back selects the row the sub-page was entered from, here Audio at row 1, and not the top row.
  // Each level remembers its own row.
  EXPECT_EQ(runtime_menu_selection(menu.get()), 1u);
  press(menu.get(), kRuntimeMenuEventBack);
  EXPECT_STREQ(menu->subpage, "");
  EXPECT_EQ(runtime_menu_selection(menu.get()), 1u);
  // On the page's top level, Back leaves the rows for the page list and the menu stays open. Only
  // the next Back closes it.
  press(menu.get(), kRuntimeMenuEventBack);
  EXPECT_EQ(menu->in_rows, 0u);
  EXPECT_TRUE(runtime_menu_is_open(menu.get()));
  press(menu.get(), kRuntimeMenuEventBack);
  EXPECT_FALSE(runtime_menu_is_open(menu.get()));
}

// A leading, doubled or trailing slash creates an empty segment, and such an item appears nowhere.
// An empty or null page is not malformed: those items go to a page called "Settings".
TEST(SettingsMenu, MalformedPagePathsHideTheirItems) {
  FakeMenuHost host;
  std::vector<RuntimeMenuItem> items = {
      menu_item("slash", "/x", kRuntimeMenuToggle),
      menu_item("double", "a//b", kRuntimeMenuToggle),
      menu_item("trailing", "x/", kRuntimeMenuToggle),
      menu_item("empty", "", kRuntimeMenuToggle),
      menu_item("missing", nullptr, kRuntimeMenuToggle),
  };
  RuntimeMenuDesc desc = host.desc(items);
  MenuPtr menu(runtime_menu_create(&desc));
  runtime_menu_open(menu.get());
  // After a plain open the rows are the pages, so a count of 1 shows that none of the three
  // malformed paths made a page of its own. Accept then enters the rows of that page.
  ASSERT_EQ(runtime_menu_visible_count(menu.get()), 1u);
  EXPECT_EQ(row_label(menu.get(), 0), "Settings");
  press(menu.get(), kRuntimeMenuEventAccept);
  ASSERT_EQ(runtime_menu_visible_count(menu.get()), 2u);
  EXPECT_EQ(row_label(menu.get(), 0), "empty");
  EXPECT_EQ(row_label(menu.get(), 1), "missing");
}

// A closed menu takes only a fresh Menu press, which opens it; everything else is left to the
// caller. An open menu consumes releases, repeats and even the unknown event 42. A repeated Menu
// event changes nothing in either state, so holding the key does not flip the menu open and shut.
TEST(SettingsMenu, EventsOnClosedAndOpenMenus) {
  struct Case {
    bool open;
    int event;
    bool pressed, repeat;
    int consumed;
    bool open_after;
  } cases[] = {
      {false, kRuntimeMenuEventMenu, true, false, 1, true},
      {false, kRuntimeMenuEventMenu, true, true, 0, false},
      {false, kRuntimeMenuEventMenu, false, false, 0, false},
      {false, kRuntimeMenuEventBack, true, false, 0, false},
      {false, kRuntimeMenuEventAccept, true, false, 0, false},
      {true, kRuntimeMenuEventMenu, true, false, 1, false},
      {true, kRuntimeMenuEventMenu, true, true, 1, true},
      {true, kRuntimeMenuEventBack, true, false, 1, false},
      {true, kRuntimeMenuEventBack, false, false, 1, true},
      {true, kRuntimeMenuEventDown, true, false, 1, true},
      {true, 42, true, false, 1, true},
  };
  for (const Case& c : cases) {
    FakeMenuHost host;
    std::vector<RuntimeMenuItem> items = {menu_item("t", "P", kRuntimeMenuToggle)};
    RuntimeMenuDesc desc = host.desc(items);
    MenuPtr menu(runtime_menu_create(&desc));
    if (c.open) runtime_menu_open(menu.get());
    EXPECT_EQ(runtime_menu_input(menu.get(), c.event, c.pressed, c.repeat), c.consumed) << c.open << c.event;
    EXPECT_EQ(runtime_menu_is_open(menu.get()), c.open_after) << c.open << c.event;
  }
}

TEST(SettingsMenu, OpenStateChangesReachTheHost) {
  FakeMenuHost host;
  std::vector<RuntimeMenuItem> items = {menu_item("t", "P", kRuntimeMenuToggle)};
  RuntimeMenuDesc desc = host.desc(items);
  // A raw pointer is used here because destroying the open menu must happen before the final
  // check, which expects that closing call. The four entries come from open, close, open_page and
  // destroy; the repeated open and close add none.
  RuntimeMenu* menu = runtime_menu_create(&desc);
  runtime_menu_open(menu);
  runtime_menu_open(menu);  // already open: no second call
  runtime_menu_close(menu);
  runtime_menu_close(menu);
  // Opening a page on a closed menu opens the menu as well and goes straight into the rows, with
  // row 0 selected.
  runtime_menu_open_page(menu, "P");
  EXPECT_EQ(runtime_menu_selection(menu), 0u);
  EXPECT_EQ(menu->in_rows, 1u);
  runtime_menu_destroy(menu);
  EXPECT_EQ(host.open_changes, (std::vector<int>{1, 0, 1, 0}));
}

// Two limits stop the descent, the number of levels and the length of the path below the page.
// "deep" has nine levels below P, so the ninth is refused. Below R the path is 1 + 1 + 187 + 1 + 1
// = 191 characters, which still fits, so all three levels are entered.
TEST(SettingsMenu, SubPagesStopAtEightLevelsAndAtTheirPathLength) {
  FakeMenuHost host;
  const std::string long_segment(183, 'x');  // "a/" + 183 = 185, then "/" + 7 more would pass 191
  const std::string deep = "P/1/2/3/4/5/6/7/8/9";
  const std::string long_path = "Q/a/" + long_segment + "/bcdefgh";
  const std::string fits = "R/a/" + std::string(187, 'y') + "/z";  // exactly 191 below R
  std::vector<RuntimeMenuItem> items = {
      menu_item("deep", deep.c_str(), kRuntimeMenuToggle),
      menu_item("long", long_path.c_str(), kRuntimeMenuToggle),
      menu_item("fits", fits.c_str(), kRuntimeMenuToggle),
  };
  RuntimeMenuDesc desc = host.desc(items);
  MenuPtr menu(runtime_menu_create(&desc));
  struct Case {
    const char* page;
    int entered;
  } cases[] = {{"P", 8}, {"Q", 2}, {"R", 3}};
  // Each page holds a single item, so row 0 is the way down at every level, and the loop ends when
  // entering returns 0.
  for (const Case& c : cases) {
    runtime_menu_open_page(menu.get(), c.page);
    int entered = 0;
    while (runtime_menu_enter_subpage(menu.get(), 0)) ++entered;
    EXPECT_EQ(entered, c.entered) << c.page;
    EXPECT_LE(std::strlen(menu->subpage), 191u);
  }
}

// Accept on a text row starts editing with the host's current text. A commit goes through the
// host's setter: success returns 1 and reports a change, refusal returns 0 and reports none.
// Closing the menu ends the editing.
TEST(SettingsMenu, TextRowsEditAndCommitThroughTheHost) {
  FakeMenuHost host;
  host.texts["name"] = "Ada";
  std::vector<RuntimeMenuItem> items = {menu_item("name", "P", kRuntimeMenuText)};
  RuntimeMenuDesc desc = host.desc(items);
  MenuPtr menu(runtime_menu_create(&desc));
  runtime_menu_open_page(menu.get(), "P");
  press(menu.get(), kRuntimeMenuEventAccept);
  EXPECT_TRUE(runtime_menu_is_editing_text(menu.get()));
  EXPECT_STREQ(menu->edit, "Ada");
  EXPECT_EQ(runtime_menu_commit_text(menu.get(), &items[0], "Bo"), 1);
  EXPECT_EQ(host.texts["name"], "Bo");
  EXPECT_EQ(host.changed, 1);
  host.fail_set = true;
  EXPECT_EQ(runtime_menu_commit_text(menu.get(), &items[0], "Cy"), 0);
  EXPECT_EQ(host.changed, 1);
  runtime_menu_close(menu.get());
  EXPECT_FALSE(runtime_menu_is_editing_text(menu.get()));
}

// The kind column holds plain numbers, so renumbering the kind constants fails this test too. View
// mode has a single choice here because the config offers neither of the optional modes.
TEST(SettingsMenu, BuilderMakesTheStandardItemsInTableOrder) {
  struct Expected {
    const char* id;
    const char* page;
    const char* label;
    const char* help;
    int32_t kind, min, max, step;
    uint64_t choices;
  } expected[] = {
      {"display.fullscreen", "Display", "Fullscreen", "Choose windowed or fullscreen output.", 2, 0, 2, 1, 3},
      {"display.window_scale", "Display", "Window scale", "Resize the window in native-size steps.", 1, 1, 8, 1, 0},
      {"display.view_mode", "Display", "View mode", "Native, fixed widescreen, or live window aspect.", 2, 0, 2, 1, 1},
      {"display.widescreen_hud", "Display", "Edge HUD", "Anchor status groups to widescreen edges.", 0, 0, 1, 1, 0},
      {"display.menu_dim", "Display", "Game dimming", "How dark the game gets behind a menu.", 1, 0, 100, 10, 0},
      {"display.menu_opacity", "Display", "Menu opacity", "How solid the menus' backgrounds are.", 1, 0, 100, 10, 0},
      {"graphics.integer_scale", "Graphics", "Integer scaling", "Snap output to whole native-pixel multiples.", 0, 0,
       1, 1, 0},
      {"graphics.linear_filter", "Graphics", "Linear filter", "Smooth the final game image.", 0, 0, 1, 1, 0},
      {"graphics.texture_filter", "Graphics", "Texture filtering", "Choose nearest or linear sampling.", 2, 0, 1, 1, 2},
      {"graphics.fmv_filter", "Graphics", "FMV filtering", "Choose how full-motion video is scaled up.", 2, 0, 3, 1, 4},
      {"graphics.resolution_scale", "Graphics", "Resolution scale", "Set the internal rendering resolution.", 1, 1, 8,
       1, 0},
      {"graphics.color_correction", "Graphics", "Color correction", "Use display-aware handheld color correction.", 0,
       0, 1, 1, 0},
      {"graphics.lcd_ghosting", "Graphics", "LCD ghosting", "Simulate the original LCD response.", 0, 0, 1, 1, 0},
      {"audio.enabled", "Audio", "Audio", "Enable or mute game audio output.", 0, 0, 1, 1, 0},
      {"audio.volume", "Audio", "Volume", "Set the in-game mixer volume.", 1, 0, 100, 5, 0},
      {"system.resume", "System", "Resume game", "Close settings and return to the game.", 3, 0, 0, 1, 0},
      {"system.state_slot", "System", "State slot", "The slot Save state and Load state use.", 1, 1, 10, 1, 0},
      {"system.save_state", "System", "Save state", "Save the current state.", 3, 0, 0, 1, 0},
      {"system.load_state", "System", "Load state", "Load the current state slot.", 3, 0, 0, 1, 0},
      {"system.pause_in_menu", "System", "Pause in menu", "Hold the game while a menu is open.", 0, 0, 1, 1, 0},
      {"system.reset", "System", "Reset game", "Reset the emulated machine.", 3, 0, 0, 1, 0},
      {"system.return_to_launcher", "System", "Return to launcher", "Close the game, open the launcher. Press twice.",
       3, 0, 0, 1, 0},
      {"system.quit", "System", "Quit game", "Close the game. Press twice.", 3, 0, 0, 1, 0},
  };
  FakeMenuHost host;
  RuntimeMenuItem extra = menu_item("host.extra", "Host", kRuntimeMenuToggle);
  // These are bits 0 to 21, yet the table has 23 rows, so a bit number is not a row number: bit 7
  // brings the resolution scale at index 10 and bit 21 the state slot at index 16.
  RuntimeMenuConfig config = host.config((1ull << 22) - 1);
  config.extra_items = &extra;
  config.extra_count = 1;
  MenuPtr menu(build_runtime_settings_items(&config));
  ASSERT_TRUE(menu);
  const uint64_t n = sizeof(expected) / sizeof(expected[0]);
  // The host's extra item comes after the standard ones, so its page is also the last in the page
  // list.
  ASSERT_EQ(menu->desc.item_count, n + 1);
  for (uint64_t i = 0; i < n; ++i) {
    const RuntimeMenuItem& item = menu->desc.items[i];
    const Expected& e = expected[i];
    EXPECT_STREQ(item.id, e.id);
    EXPECT_STREQ(item.page, e.page) << e.id;
    EXPECT_STREQ(item.label, e.label) << e.id;
    EXPECT_STREQ(item.help, e.help) << e.id;
    EXPECT_EQ(item.kind, e.kind) << e.id;
    EXPECT_EQ(item.min, e.min) << e.id;
    EXPECT_EQ(item.max, e.max) << e.id;
    EXPECT_EQ(item.step, e.step) << e.id;
    EXPECT_EQ(item.choice_count, e.choices) << e.id;
  }
  EXPECT_STREQ(menu->desc.items[n].id, "host.extra");
  EXPECT_STREQ(menu->desc.items[0].choices[2], "Exclusive");
  EXPECT_STREQ(menu->desc.items[9].choices[3], "Bicubic");
  EXPECT_STREQ(menu->desc.items[2].choices[0], "Native");
  ASSERT_EQ(menu->pages, (std::vector<std::string>{"Display", "Graphics", "Audio", "System", "Host"}));

  // Zero or a negative limit means the built-in maximum of 8, 8 or 10, while the positive limits
  // here become the maximum themselves.
  struct Limits {
    int32_t window, resolution, slots;
    int32_t window_max, resolution_max, slots_max;
  } limits[] = {{0, 0, 0, 8, 8, 10}, {-3, -1, -5, 8, 8, 10}, {4, 2, 3, 4, 2, 3}};
  for (const Limits& l : limits) {
    RuntimeMenuConfig c = host.config(bit(1) | bit(7) | bit(21));
    c.window_scale_limit = l.window;
    c.resolution_scale_limit = l.resolution;
    c.state_slot_count = l.slots;
    MenuPtr m(build_runtime_settings_items(&c));
    EXPECT_EQ(m->desc.items[0].max, l.window_max);
    EXPECT_EQ(m->desc.items[1].max, l.resolution_max);
    EXPECT_EQ(m->desc.items[2].max, l.slots_max);
  }
}

// Native is offered in each case. Option 2 adds the fixed mode with value 1, under the caption the
// config supplies, and option 4 adds Adaptive with value 2. With option 4 alone the values are 0
// and 2, so a position in the list is not the stored value.
TEST(SettingsMenu, ViewModeOffersOnlyTheOptionsItIsGiven) {
  struct Case {
    uint32_t options;
    std::vector<std::string> captions;
    std::vector<int32_t> values;
  } cases[] = {
      {0, {"Native"}, {0}},
      {2, {"Native", "Wide"}, {0, 1}},
      {4, {"Native", "Adaptive"}, {0, 2}},
      {6, {"Native", "Wide", "Adaptive"}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    FakeMenuHost host;
    RuntimeMenuConfig config = host.config(bit(2));
    config.view_mode_options = c.options;
    config.fixed_caption = "Wide";
    MenuPtr menu(build_runtime_settings_items(&config));
    const RuntimeMenuItem& item = menu->desc.items[0];
    ASSERT_EQ(item.choice_count, c.captions.size()) << c.options;
    for (uint64_t i = 0; i < item.choice_count; ++i) {
      EXPECT_EQ(item.choices[i], c.captions[i]);
      EXPECT_EQ(item.choice_values[i], c.values[i]);
    }
    // The maximum remains 2 however many choices are offered, so the length of the list has to
    // come from choice_count.
    EXPECT_EQ(item.max, 2);
  }
}

// Callers must be ready for null: it comes back for a null argument, for a mask with no known bit,
// such as bit 40 alone, and for a description without items.
TEST(SettingsMenu, NothingToBuildOrCreateGivesNoMenu) {
  FakeMenuHost host;
  RuntimeMenuConfig none = host.config(0);
  EXPECT_EQ(build_runtime_settings_items(nullptr), nullptr);
  EXPECT_EQ(build_runtime_settings_items(&none), nullptr);
  RuntimeMenuConfig above = host.config(1ull << 40);
  EXPECT_EQ(build_runtime_settings_items(&above), nullptr);
  RuntimeMenuDesc empty;
  EXPECT_EQ(runtime_menu_create(nullptr), nullptr);
  EXPECT_EQ(runtime_menu_create(&empty), nullptr);
}

}  // namespace
