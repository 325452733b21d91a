/*
 * Describes a menu as a flat array of items, each with a page path, and holds the state for moving
 * through them. A host fills a RuntimeMenuDesc with items and callbacks, creates a RuntimeMenu
 * from it and feeds it events. The first segment of a path becomes a page and deeper segments
 * become rows that open sub-pages. Rows are not stored in the menu; runtime_menu_row_at gives the
 * one at an index, either an item or a sub-page.
 */
#pragma once
// The toolkit's in-game settings menu: pages of rows over a running game.
// The menu owns no setting values; every value goes through the host's
// callbacks. Two renderers draw it (settings_menu_sw.h, settings_menu_imgui.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum RuntimeMenuKind : int32_t {
  kRuntimeMenuToggle = 0,
  kRuntimeMenuRange = 1,
  kRuntimeMenuChoice = 2,
  kRuntimeMenuAction = 3,
  kRuntimeMenuText = 4,
};

enum RuntimeMenuEvent : int {
  kRuntimeMenuEventMenu = 0,
  kRuntimeMenuEventBack = 1,
  kRuntimeMenuEventUp = 2,
  kRuntimeMenuEventDown = 3,
  kRuntimeMenuEventLeft = 4,
  kRuntimeMenuEventRight = 5,
  kRuntimeMenuEventAccept = 6,
};

constexpr uint64_t kRuntimeMenuLarge = 1ull << 0;
constexpr uint64_t kRuntimeMenuSkipDisabled = 1ull << 32;

struct RuntimeMenuItem {
  const char* id = nullptr;
  const char* page = nullptr;  // "Page/Sub/Sub"; empty means "Settings"
  const char* label = nullptr;
  const char* help = nullptr;
  int32_t kind = kRuntimeMenuToggle;
  // Limits and increment of a range. A choice item without choices runs from min to max, and
  // without choice_values its value is min plus the index.
  int32_t min = 0, max = 1, step = 1;
  const char* const* choices = nullptr;
  uint64_t choice_count = 0;
  // Optional value for each choice index. With values 1, 2 and 4, stepping right from 2 stores 4,
  // and from 4 it wraps to 1.
  const int32_t* choice_values = nullptr;
};

// Value rows do not change unless both get_value and set_value are given. The bool results matter:
// false from set_value, set_text or activate means no "Saved" or "Done" notice, and for the first
// two no on_changed either.
struct RuntimeMenuCallbacks {
  bool (*get_value)(void* user, const RuntimeMenuItem* item, int32_t* out) = nullptr;
  bool (*set_value)(void* user, const RuntimeMenuItem* item, int32_t value) = nullptr;
  bool (*activate)(void* user, const RuntimeMenuItem* item) = nullptr;
  bool (*is_enabled)(void* user, const RuntimeMenuItem* item) = nullptr;
  void (*on_changed)(void* user) = nullptr;
  void (*on_open_changed)(void* user, int open) = nullptr;
  bool (*get_text)(void* user, const RuntimeMenuItem* item, char* buffer, size_t size) = nullptr;
  bool (*set_text)(void* user, const RuntimeMenuItem* item, const char* text, int reserved) = nullptr;
};

struct RuntimeMenuDesc {
  const char* title = nullptr;
  const char* subtitle = nullptr;
  const RuntimeMenuItem* items = nullptr;
  uint64_t item_count = 0;
  void* user_data = nullptr;
  RuntimeMenuCallbacks cb;
  const char* palette = nullptr;
  const char* select_label = nullptr;
  const char* back_label = nullptr;
  uint64_t flags = 0;
};

struct RuntimeMenuConfig {
  const char* title = nullptr;
  const char* subtitle = nullptr;
  void* user_data = nullptr;
  RuntimeMenuCallbacks cb;
  const char* palette = nullptr;
  const char* select_label = nullptr;
  const char* back_label = nullptr;
  uint64_t menu_flags = 0;
  uint64_t item_flags = 0;
  uint32_t view_mode_options = 0;  // bit 1 fixed widescreen, bit 2 adaptive
  const char* native_caption = nullptr;
  const char* fixed_caption = nullptr;
  const char* adaptive_caption = nullptr;
  int32_t window_scale_limit = 0;
  int32_t resolution_scale_limit = 0;
  const RuntimeMenuItem* extra_items = nullptr;
  uint64_t extra_count = 0;
  int32_t state_slot_count = 0;
};

struct RuntimeMenu {
  RuntimeMenuDesc desc;
  std::vector<std::string> pages;
  uint64_t page = 0;
  // Row index in the current page or sub-page. Up and Down move it only while in_rows is set;
  // otherwise they move page.
  uint64_t selected = 0;
  uint32_t open = 0;
  uint32_t in_rows = 0;
  int32_t pointer_pressed = 0;
  uint32_t pointer_target = 0;
  uint64_t pointer_row = 0;
  // Path below the page, segments joined by "/" with no leading slash; empty at the page's top
  // level.
  char subpage[192] = {};
  uint64_t depth = 0;
  // A stack of depth entries with the row used to enter each level; runtime_menu_back pops one to
  // restore the selection.
  uint64_t return_rows[8] = {};
  // Remaining life of the notice; at 0 a two-press wait is over as well.
  uint32_t toast_ticks = 0;
  float toast_fraction = 0.0f;
  char toast[48] = {};
  // The builder's arrays, freed with the menu.
  std::vector<RuntimeMenuItem> owned_items;
  std::vector<const char*> view_mode_captions;
  std::vector<int32_t> view_mode_values;
  std::vector<const char*> confirm_texts;  // per item, null for none
  // Compared by address, so both presses must pass the same item object.
  const RuntimeMenuItem* pending_confirm = nullptr;
  uint32_t editing = 0;
  char edit[128] = {};
  float dim = 150.0f / 255.0f;
  float opacity = 1.0f;
  char message_title[96] = {};
  char message_body[320] = {};
};

struct RuntimeMenuRowInfo {
  const RuntimeMenuItem* item;  // null for a page or sub-page row
  char label[96];
  char value[96];
  int32_t enabled;
};

// One row of the current page: an item, or a sub-page named by a segment.
struct RuntimeMenuRow {
  // Null for a sub-page row, which is what runtime_menu_enter_subpage requires.
  const RuntimeMenuItem* item = nullptr;
  // Points into an item's page text, so the segment need not end in a NUL: in
  // "Video/Scaling/Filter" the segment "Scaling" is followed by "/". Read name_len bytes.
  const char* name = nullptr;
  size_t name_len = 0;
};

RuntimeMenu* build_runtime_settings_items(const RuntimeMenuConfig* config);
RuntimeMenu* runtime_menu_create(const RuntimeMenuDesc* desc);
// Accepts null. If the menu is still open, the host gets its closing call before the menu is
// freed.
void runtime_menu_destroy(RuntimeMenu* menu);
bool runtime_menu_is_open(const RuntimeMenu* menu);
bool runtime_menu_is_editing_text(const RuntimeMenu* menu);
void runtime_menu_open(RuntimeMenu* menu);
void runtime_menu_close(RuntimeMenu* menu);
int runtime_menu_open_page(RuntimeMenu* menu, const char* page_name);
// Starts at the page's top level on the first selectable row; an index past the last page changes
// nothing.
void runtime_menu_select_page(RuntimeMenu* menu, uint64_t index);
int runtime_menu_input(RuntimeMenu* menu, int event, bool pressed, bool repeat);
void runtime_menu_set_backdrop(RuntimeMenu* menu, float dim, float opacity);
void runtime_menu_show_toast(RuntimeMenu* menu, const char* text);
void runtime_menu_set_message(RuntimeMenu* menu, const char* title, const char* body);
uint64_t runtime_menu_visible_count(const RuntimeMenu* menu);
uint64_t runtime_menu_selection(const RuntimeMenu* menu);
int runtime_menu_row_info(const RuntimeMenu* menu, uint64_t index, RuntimeMenuRowInfo* info);
uint64_t runtime_menu_page_item_count(const RuntimeMenu* menu, uint64_t page);
const RuntimeMenuItem* runtime_menu_page_item_at(const RuntimeMenu* menu, uint64_t page, uint64_t n);
void runtime_menu_value_text(const RuntimeMenu* menu, const RuntimeMenuItem* item, char* buffer, size_t size);
int runtime_menu_commit_text(RuntimeMenu* menu, const RuntimeMenuItem* item, const char* text);

// The pieces the renderers share.
bool runtime_menu_item_enabled(const RuntimeMenu* menu, const RuntimeMenuItem* item);
bool runtime_menu_row_selectable(const RuntimeMenu* menu, const RuntimeMenuRow& row);
uint64_t runtime_menu_row_count(const RuntimeMenu* menu);
bool runtime_menu_row_at(const RuntimeMenu* menu, uint64_t index, RuntimeMenuRow* out);
bool runtime_menu_enter_subpage(RuntimeMenu* menu, uint64_t row);
bool runtime_menu_back(RuntimeMenu* menu);
void runtime_menu_breadcrumb(const RuntimeMenu* menu, char* buffer, size_t size);
// direction is 1 or -1. accept marks the Accept event, which is needed to enter sub-pages, run
// actions and start text edits.
void runtime_menu_change(RuntimeMenu* menu, int direction, bool accept, bool repeat);
// Two-press confirmation: true on the second press while the first notice
// still shows; otherwise shows the notice and waits.
bool runtime_menu_confirm(RuntimeMenu* menu, const RuntimeMenuItem* item, const char* text);
// Null text clears the notice whatever ticks is; text longer than 47 bytes is cut.
void runtime_menu_show_toast_for(RuntimeMenu* menu, const char* text, uint32_t ticks);
const char* runtime_menu_title(const RuntimeMenu* menu);
// The caption index of a choice value, -1 when it matches none.
int64_t runtime_menu_choice_index(const RuntimeMenuItem* item, int32_t value);
