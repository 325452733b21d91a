/*
 * Drives the Dear ImGui version of the settings menu without a window or GPU and inspects the
 * windows, scroll positions and flags it leaves behind. Each test builds a Fixture, which ties a
 * menu to a fake host, and a NullContext, whose frame() runs one complete library frame around the
 * menu's draw call. Results are read from ImGui's internal window list or from the menu's own
 * fields. Several checks need two or more frames, because the library reports activity and applies
 * scrolling one frame late.
 */
#include "input/menu/settings_menu_imgui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "tests/input/settings_menu_host_fake.h"

namespace {

struct MenuDeleter {
  void operator()(RuntimeMenu* m) const { runtime_menu_destroy(m); }
};
using MenuPtr = std::unique_ptr<RuntimeMenu, MenuDeleter>;

// A library context without a renderer: a display size and a font atlas
// whose texture requests are answered as if uploaded.
struct NullContext {
  NullContext(float w, float h) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // No settings file, so window positions from one run cannot influence the next.
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(w, h);
    io.DeltaTime = 1.0f / 60.0f;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // Makes the library hand over font textures as requests, which frame() has to answer.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.Fonts->AddFontDefault();
  }
  ~NullContext() { ImGui::DestroyContext(); }

  // Order matters: the menu may only draw between NewFrame and Render, and the texture requests
  // are answered after Render. Any non-zero id will do, since nothing is sampled.
  void frame(RuntimeMenu* menu, const std::function<void()>& before = {}) {
    ImGui::NewFrame();
    if (before) before();
    draw_runtime_settings_menu_imgui(menu);
    ImGui::Render();
    for (ImTextureData* tex : ImGui::GetPlatformIO().Textures) {
      if (tex->Status == ImTextureStatus_WantCreate || tex->Status == ImTextureStatus_WantUpdates) {
        tex->SetTexID(static_cast<ImTextureID>(1));
        tex->SetStatus(ImTextureStatus_OK);
      } else if (tex->Status == ImTextureStatus_WantDestroy) {
        tex->SetTexID(ImTextureID_Invalid);
        tex->SetStatus(ImTextureStatus_Destroyed);
      }
    }
  }
};

// Null if no frame has created the window in this context yet, which the closed menu test relies
// on.
ImGuiWindow* main_window() { return ImGui::FindWindowByName("##recomp-runtime-ui"); }

// A child of the main window by its id, as the library names children.
ImGuiWindow* child_window(const char* id) {
  // ImGui names a child "parent/id_" followed by a hash, so only the prefix can be compared.
  const std::string prefix = std::string("##recomp-runtime-ui/") + id + "_";
  for (ImGuiWindow* w : GImGui->Windows) {
    // NewFrame copies the preceding frame's activity into WasActive. A child is therefore found
    // only once it was drawn in the frame before the latest one, and the tests draw at least twice
    // before looking.
    if (std::strncmp(w->Name, prefix.c_str(), prefix.size()) == 0 && w->WasActive) return w;
  }
  return nullptr;
}

struct Fixture {
  FakeMenuHost host;
  std::vector<RuntimeMenuItem> items;
  // Declared last so that it is destroyed first, while the host and the items it refers to still
  // exist.
  MenuPtr menu;
  explicit Fixture(std::vector<RuntimeMenuItem> list, uint64_t flags = 0) : items(std::move(list)) {
    RuntimeMenuDesc desc = host.desc(items, flags);
    menu.reset(runtime_menu_create(&desc));
  }
};

// The ids live in the caller's vector, which must outlive the menu. All of them are added before
// any c_str() is taken, since a growing vector may move its strings and leave earlier pointers
// dangling.
std::vector<RuntimeMenuItem> toggles(int n, std::vector<std::string>* ids) {
  ids->clear();
  for (int i = 0; i < n; ++i) ids->push_back("t" + std::to_string(i));
  std::vector<RuntimeMenuItem> items;
  for (const std::string& id : *ids) items.push_back(menu_item(id.c_str(), "P", kRuntimeMenuToggle));
  return items;
}

// Each expected window size is the smaller of 780 x 680 times the scale and the display less 48
// times the scale. At 1920 x 1080 the scale is 1.5, so the width is 1170 and the height 1080 - 72
// = 1008. The section list is 190 times the scale, and the 600 wide display falls back to a single
// column.
TEST(SettingsMenuImgui, NormalLayoutScalesWithTheDisplay) {
  struct Case {
    float w, h;
    float ui, win_w, win_h;
    bool two_columns;
    float list_w;
  } cases[] = {
      {1280, 720, 1, 780, 672, true, 190},
      {1920, 1080, 1.5f, 1170, 1008, true, 285},
      {600, 800, 1, 552, 680, false, 0},
      {4000, 4000, 3, 2340, 2040, true, 570},
  };
  for (const Case& c : cases) {
    std::vector<std::string> ids;
    Fixture f(toggles(3, &ids));
    runtime_menu_open_page(f.menu.get(), "P");
    LauncherTheme palette;
    EXPECT_FLOAT_EQ(runtime_menu_imgui_scale(f.menu.get(), c.w, c.h, &palette), c.ui);
    EXPECT_FLOAT_EQ(palette.row_height, 44 * c.ui);
    EXPECT_FLOAT_EQ(palette.gap_tiny, 4);  // m0 is not scaled
    NullContext ctx(c.w, c.h);
    ctx.frame(f.menu.get());
    ctx.frame(f.menu.get());
    ImGuiWindow* w = main_window();
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->Size.x, c.win_w) << c.w;
    EXPECT_FLOAT_EQ(w->Size.y, c.win_h) << c.w;
    EXPECT_FLOAT_EQ(w->Pos.x, (c.w - c.win_w) / 2) << c.w;
    EXPECT_FLOAT_EQ(w->Pos.y, (c.h - c.win_h) / 2) << c.w;
    ImGuiWindow* sections = child_window("##sections");
    EXPECT_EQ(sections != nullptr, c.two_columns) << c.w;
    EXPECT_EQ(child_window("##items") != nullptr, c.two_columns) << c.w;
    EXPECT_EQ(child_window("##content") != nullptr, !c.two_columns) << c.w;
    if (sections) {
      EXPECT_FLOAT_EQ(sections->Size.x, c.list_w) << c.w;
    }
  }
}

// The scale stays 1 here; the row height comes from the display instead, 92 at 1080 and 124 at
// 2160, so it grows but does not double. The window leaves a margin of 1/40 of the display height
// on each side: 27 at 1080, giving 1920 - 54 = 1866.
TEST(SettingsMenuImgui, LargeLayoutRowsFollowTheDisplayHeight) {
  struct Case {
    float w, h, row, win_w, win_h;
  } cases[] = {
      {1920, 1080, 92, 1866, 1026},
      {3840, 2160, 124, 3732, 2052},
  };
  for (const Case& c : cases) {
    std::vector<RuntimeMenuItem> items = {menu_item("t", "P", kRuntimeMenuToggle)};
    Fixture f(items, kRuntimeMenuLarge);
    runtime_menu_open_page(f.menu.get(), "P");
    LauncherTheme palette;
    EXPECT_FLOAT_EQ(runtime_menu_imgui_scale(f.menu.get(), c.w, c.h, &palette), 1.0f);
    EXPECT_FLOAT_EQ(palette.row_height, c.row);
    NullContext ctx(c.w, c.h);
    for (int i = 0; i < 3; ++i) ctx.frame(f.menu.get());
    ImGuiWindow* w = main_window();
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->Size.x, c.win_w);
    EXPECT_FLOAT_EQ(w->Size.y, c.win_h);
    // With a single item on the page, the content height of the list is exactly one row.
    ImGuiWindow* rows = child_window("##items");
    ASSERT_NE(rows, nullptr);
    // The library snaps its layout to whole pixels.
    EXPECT_NEAR(rows->ContentSize.y, c.row, 1.0f) << c.h;
  }
}

// The gyro item shows hundredths as a factor, while "r" with the same range shows the plain
// number, so the format depends on the id. A choice value of 9 with two captions is unavailable.
// Actions and text items need no readable value: they show "OPEN" and "(not set)".
TEST(SettingsMenuImgui, ValueTextsOfThisRenderer) {
  const char* const captions[] = {"Low", "High"};
  std::vector<RuntimeMenuItem> items = {
      menu_item("input.gyro_sensitivity", "P", kRuntimeMenuRange, 0, 400),
      menu_item("t", "P", kRuntimeMenuToggle),
      menu_item("a", "P", kRuntimeMenuAction),
      menu_item("x", "P", kRuntimeMenuText),
      menu_item("c", "P", kRuntimeMenuChoice, 0, 1),
      menu_item("r", "P", kRuntimeMenuRange, 0, 400),
  };
  items[4].choices = captions;
  items[4].choice_count = 2;
  struct Case {
    int item;
    bool readable;
    int32_t value;
    const char* text;
  } cases[] = {
      {0, true, 150, "1.50x"}, {0, true, 5, "0.05x"}, {5, true, 150, "150"},      {1, false, 0, "Unavailable"},
      {1, true, 1, "On"},      {2, false, 0, "OPEN"}, {3, false, 0, "(not set)"}, {4, true, 1, "High"},
      {4, true, 9, "Unavailable"},
  };
  for (const Case& c : cases) {
    Fixture f(items);
    // Leaving the value out makes the fake host's get_value fail.
    if (c.readable) f.host.values[items[c.item].id] = c.value;
    char text[32];
    runtime_menu_imgui_value_text(f.menu.get(), &f.items[c.item], text, sizeof(text));
    EXPECT_STREQ(text, c.text) << c.item << " " << c.value;
  }
}

// Guards against the list jumping back to the selection on every frame, which would make it
// impossible to scroll by hand.
TEST(SettingsMenuImgui, RowsScrollOnlyAfterTheSelectionChanged) {
  std::vector<std::string> ids;
  Fixture f(toggles(40, &ids));
  runtime_menu_open_page(f.menu.get(), "P");
  NullContext ctx(1280, 720);
  ctx.frame(f.menu.get());
  ctx.frame(f.menu.get());
  ImGuiWindow* rows = child_window("##items");
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->Scroll.y, 0.0f);
  ASSERT_GT(rows->ScrollMax.y, 0.0f);

  auto select = [&](uint64_t row) {
    // Sets the field directly to skip 30 key presses. The first frame notices the change and
    // requests the scroll, and the second applies it.
    f.menu->selected = row;
    ctx.frame(f.menu.get());
    ctx.frame(f.menu.get());
  };
  select(30);
  const float scrolled = rows->Scroll.y;
  EXPECT_GT(scrolled, 0.0f);
  // The host scrolls back by hand; with the selection unchanged the rows stay.
  ImGui::SetScrollY(rows, 0.0f);
  ctx.frame(f.menu.get());
  ctx.frame(f.menu.get());
  EXPECT_EQ(rows->Scroll.y, 0.0f);
  // A change to a row that is fully visible does not scroll.
  select(1);
  EXPECT_EQ(rows->Scroll.y, 0.0f);
  select(31);
  EXPECT_GT(rows->Scroll.y, 0.0f);
  // The storage keys live in the rows' window, inside the menu's id scope.
  ImGui::NewFrame();
  // Rebuilds the key the menu uses, seeding the id stack with the rows window and then the menu's
  // address. The fallback -99 can't be mistaken for a stored row.
  ImGui::PushOverrideID(rows->ID);
  ImGui::PushID(f.menu.get());
  const ImGuiID row_key = ImGui::GetID("last-selected-row");
  ImGui::PopID();
  ImGui::PopID();
  ImGui::EndFrame();
  EXPECT_EQ(rows->StateStorage.GetInt(row_key, -99), 31);
}

// Navigation input is off while the menu handles keys itself and on only while a field is edited.
// Escape keeps "Ada" and reports no change; Enter stores the new text and reports exactly one.
TEST(SettingsMenuImgui, TextFieldTurnsNavigationOnAndCommitsOnEnter) {
  struct Case {
    ImGuiKey key;
    std::string stored;
  } cases[] = {{ImGuiKey_Escape, "Ada"}, {ImGuiKey_Enter, "X"}};
  for (const Case& c : cases) {
    std::vector<RuntimeMenuItem> items = {menu_item("name", "P", kRuntimeMenuText)};
    Fixture f(items);
    f.host.texts["name"] = "Ada";
    runtime_menu_open_page(f.menu.get(), "P");
    NullContext ctx(1280, 720);
    ctx.frame(f.menu.get());
    EXPECT_TRUE(main_window()->Flags & ImGuiWindowFlags_NoNavInputs);
    runtime_menu_input(f.menu.get(), kRuntimeMenuEventAccept, true, false);
    ASSERT_TRUE(runtime_menu_is_editing_text(f.menu.get()));
    // Gives the field time to appear and take the keyboard focus before a character is typed.
    for (int i = 0; i < 3; ++i) ctx.frame(f.menu.get());
    EXPECT_FALSE(main_window()->Flags & ImGuiWindowFlags_NoNavInputs);
    ImGuiIO& io = ImGui::GetIO();
    io.AddInputCharacter('X');
    ctx.frame(f.menu.get());
    // The typed character replaces "Ada" instead of being appended to it.
    EXPECT_STREQ(f.menu->edit, "X");
    // Press and release go into separate frames so the library sees both transitions.
    io.AddKeyEvent(c.key, true);
    ctx.frame(f.menu.get());
    io.AddKeyEvent(c.key, false);
    ctx.frame(f.menu.get());
    EXPECT_FALSE(runtime_menu_is_editing_text(f.menu.get())) << c.stored;
    EXPECT_EQ(f.host.texts["name"], c.stored);
    EXPECT_EQ(f.host.changed, c.key == ImGuiKey_Enter ? 1 : 0);
    EXPECT_TRUE(main_window()->Flags & ImGuiWindowFlags_NoNavInputs);
  }
}

// A frame of 0.025 s is 1.5 ticks: 90 becomes 89 with 0.5 carried over, and a second frame brings
// it to 87 with nothing left. At 0.004 s only the fraction 0.24 grows. A frame of 2 s would take
// 120 ticks, so the count stops at 0 and the fraction is cleared.
TEST(SettingsMenuImgui, ToastCountsDownBySixtyTicksASecondKeepingTheFraction) {
  struct Case {
    float delta;
    int frames;
    uint32_t ticks;
    float fraction;
  } cases[] = {
      {0.025f, 1, 89, 0.5f}, {0.025f, 2, 87, 0.0f}, {1.0f / 60.0f, 3, 87, 0.0f}, {0.004f, 1, 90, 0.24f},
      {2.0f, 1, 0, 0.0f},
  };
  for (const Case& c : cases) {
    std::vector<std::string> ids;
    Fixture f(toggles(1, &ids));
    runtime_menu_open(f.menu.get());
    NullContext ctx(1280, 720);
    ImGui::GetIO().DeltaTime = c.delta;
    runtime_menu_show_toast_for(f.menu.get(), "Saved", 90);
    for (int i = 0; i < c.frames; ++i) ctx.frame(f.menu.get());
    EXPECT_EQ(f.menu->toast_ticks, c.ticks) << c.delta << " x" << c.frames;
    EXPECT_NEAR(f.menu->toast_fraction, c.fraction, 1e-3) << c.delta << " x" << c.frames;
  }
}

// A closed menu creates no window of its own, but a message still appears, centred on the display
// and 24 pixels from the top.
TEST(SettingsMenuImgui, ClosedMenuDrawsOnlyTheNotice) {
  std::vector<std::string> ids;
  Fixture f(toggles(1, &ids));
  NullContext ctx(1280, 720);
  ctx.frame(f.menu.get());
  EXPECT_EQ(main_window(), nullptr);
  EXPECT_EQ(ImGui::FindWindowByName("##recomp-runtime-ui-toast"), nullptr);
  runtime_menu_set_message(f.menu.get(), "Title", "Body");
  ctx.frame(f.menu.get());
  ctx.frame(f.menu.get());
  ImGuiWindow* notice = ImGui::FindWindowByName("##recomp-runtime-ui-toast");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->WasActive);
  EXPECT_EQ(main_window(), nullptr);
  EXPECT_FLOAT_EQ(notice->Pos.y, 24.0f);
  EXPECT_NEAR(notice->Pos.x + notice->Size.x / 2, 640.0f, 1.0f);
  // Without a context nothing is drawn and nothing fails.
  ImGuiContext* saved = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(nullptr);
  draw_runtime_settings_menu_imgui(f.menu.get());
  // Must be restored before ctx goes out of scope, because its destructor destroys the current
  // context.
  ImGui::SetCurrentContext(saved);
}

}  // namespace
