// The dashboard's controller page on a headless page: the SNES title's
// compact layout, its tabs, "Configure" and the connection status; the
// card layout's pad-type rules; the accessory panel's place.
#include <gtest/gtest.h>

#include <string>

#include "launcher/model/cards_paks.h"
#include "launcher/model/players.h"
#include "launcher/pages/controller/controller_page.h"
#include "launcher/pages/dashboard/dashboard.h"
#include "launcher/pages/page_draws.h"
#include "tests/launcher/pages/controller/controller_pages_models.h"

namespace {

class ControllerPage : public ControllerPagesDir {};

TEST_F(ControllerPage, SnesCompactLayoutHasTabsSourceAndConfigureButNoPadTypes) {
  PartsModel s;
  load(s.m);
  launcher_set_player_source(s.m, 1, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  PartsPage page;
  auto body = [&] { draw_controller_page(s.m, &parts_theme()); };
  page.frames(2, body);
  ImRect configure, tab;
  ASSERT_TRUE(page.rect("Configure", &configure));
  EXPECT_EQ(configure.GetHeight(), 32);
  const std::string text = page.text();
  EXPECT_LT(text.find("{ None }"), text.find("[ Configure ]")) << "the source combo above Configure\n" << text;
  char labels[8][48];
  uint8_t marks[8];
  ASSERT_EQ(player_tab_labels(s.m, labels, marks), 2);
  EXPECT_STREQ(labels[0], "Player 1");
  EXPECT_STREQ(labels[1], "Player 2");
  ASSERT_TRUE(page.rect("##tab", &tab)) << "the strip's segments";
  EXPECT_LT(tab.Max.y, configure.Min.y) << "the tabs above the player";
  for (const char* type : {"Analog", "D-Pad", "NeGcon"}) EXPECT_FALSE(page.drew(type)) << type;

  page.click("##tab", body);  // the last segment: Player 2
  EXPECT_EQ(s.m->selected_player_tab, 1);
  page.click("Configure", body);
  EXPECT_EQ(s.m->selected_player, 1);
  EXPECT_EQ(s.m->current_view, LAUNCHER_VIEW_CONTROLLER);
}

// The pads the launcher's run loop sees plugged in.
void plug(std::initializer_list<std::pair<uint32_t, const char*>> pads) {
  LauncherConnectedGamepads* list = launcher_connected_gamepads();
  *list = LauncherConnectedGamepads{};
  for (const auto& [id, guid] : pads) {
    GamepadInfo& e = list->entries[list->count++];
    e.id = id;
    std::snprintf(e.guid, sizeof e.guid, "%s", guid);
  }
}

// The status says what drives the player now: a Gamepad player reads as
// connected only while a pad it would get is plugged in.
TEST_F(ControllerPage, StatusShowsTheDeviceThatDrivesThePlayer) {
  const char* const other = "03000000bbbb00000000000000000002";
  struct Case {
    int source0, source1;
    const char* guid1;  // player 2's stored pad (null: any pad)
    std::initializer_list<std::pair<uint32_t, const char*>> pads;
    const char* text;  // player 2's status
    bool on;
  } const cases[] = {
      {LAUNCHER_SOURCE_GAMEPAD, LAUNCHER_SOURCE_GAMEPAD, nullptr, {}, "no gamepad", false},
      {LAUNCHER_SOURCE_GAMEPAD, LAUNCHER_SOURCE_GAMEPAD, nullptr, {{7, other}}, "no gamepad", false},  // player 1's
      {LAUNCHER_SOURCE_KEYBOARD, LAUNCHER_SOURCE_GAMEPAD, nullptr, {{7, other}}, "connected", true},
      {LAUNCHER_SOURCE_GAMEPAD, LAUNCHER_SOURCE_GAMEPAD, nullptr, {{7, other}, {9, other}}, "connected", true},
      {LAUNCHER_SOURCE_GAMEPAD, LAUNCHER_SOURCE_GAMEPAD, kTestGuid, {{7, other}}, "no gamepad", false},
      {LAUNCHER_SOURCE_GAMEPAD, LAUNCHER_SOURCE_GAMEPAD, kTestGuid, {{7, other}, {9, kTestGuid}}, "connected", true},
      {LAUNCHER_SOURCE_GAMEPAD, LAUNCHER_SOURCE_KEYBOARD, nullptr, {}, "keyboard", true},
      {LAUNCHER_SOURCE_GAMEPAD, LAUNCHER_SOURCE_NONE, nullptr, {{7, other}}, "not assigned", false},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(row++);
    PartsModel s;
    load(s.m);
    plug(c.pads);
    // As config.ini leaves them: sources and GUIDs, no device chosen yet.
    s.m->settings.input_source[0] = c.source0;
    s.m->settings.input_source[1] = c.source1;
    std::snprintf(s.m->settings.gamepad_guid[1], sizeof s.m->settings.gamepad_guid[1], "%s", c.guid1 ? c.guid1 : "");
    const ControllerStatus got = controller_page_status(s.m, 1, true);
    EXPECT_STREQ(got.text, c.text);
    EXPECT_EQ(got.on, c.on);
    s.m->selected_player_tab = 1;
    PartsPage page;
    page.frames(2, [&] { draw_controller_page(s.m, &parts_theme()); });
    EXPECT_TRUE(page.drew(c.text)) << page.text();
  }
}

TEST_F(ControllerPage, OnlyTheDisconnectProfilesSayDisconnected) {
  for (const char* id : {"wii", "saturn", "gamecube", "snes", "n64"}) {
    PartsModel s;
    const SystemDescriptor* profile = launcher_system_profile(id);
    ASSERT_NE(profile, nullptr) << id;
    s.m->system = profile;
    plug({});
    launcher_set_player_source(s.m, 1, LAUNCHER_SOURCE_GAMEPAD, 0, nullptr, kTestGuid);
    const bool expected = std::string(id) == "wii" || std::string(id) == "saturn" || std::string(id) == "gamecube";
    EXPECT_STREQ(controller_page_status(s.m, 1, true).text, expected ? "disconnected" : "no gamepad") << id;
    EXPECT_STREQ(controller_page_status(s.m, 1, false).text, "no gamepad")
        << id << ": the card layout has no profile rule";
    plug({{12, kTestGuid}});
    s.m->player_device_id[1] = 12;
    EXPECT_STREQ(controller_page_status(s.m, 1, true).text, "connected") << id;
  }
}

TEST_F(ControllerPage, CardLayoutShowsAStoredAnalogAsDPadForAKeyboardWithoutAProfileList) {
  PartsModel psx(true);
  ASSERT_TRUE(launcher_has_memory_cards(psx.m));
  PartsPage page;
  auto body = [&] { draw_controller_page(psx.m, &parts_theme()); };
  psx.m->settings.pad_type[0] = LAUNCHER_PAD_ANALOG;
  launcher_set_player_source(psx.m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  page.frames(2, body);
  EXPECT_TRUE(page.drew("Type")) << page.text();
  ImRect r;
  EXPECT_TRUE(page.rect("Configure", &r));
  // The PlayStation profile lists its own pad types: Analog stays reachable.
  EXPECT_TRUE(page.drew("{ Analog }")) << page.text();
  // A profile without a list of its own: the stored Analog reads D-Pad.
  SystemDescriptor plain = *psx.m->system;
  plain.pad_types = nullptr;
  plain.pad_type_count = 0;
  psx.m->system = &plain;
  page.frames(2, body);
  EXPECT_TRUE(page.drew("{ D-Pad }")) << page.text();
}

TEST_F(ControllerPage, CompactPadTypeButtonsLockAnalogForAKeyboardAndHideForPointers) {
  PartsModel psx(true);
  SystemDescriptor compact = *psx.m->system;  // no memory cards: the compact layout
  compact.memory_cards_offered = 0;
  compact.pad_types = nullptr;
  compact.pad_type_count = 0;
  psx.m->system = &compact;
  ASSERT_FALSE(launcher_has_memory_cards(psx.m));
  launcher_set_player_source(psx.m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  PartsPage page;
  auto body = [&] { draw_controller_page(psx.m, &parts_theme()); };
  page.frames(2, body);
  ASSERT_TRUE(page.drew("Analog")) << page.text();
  psx.m->settings.pad_type[0] = LAUNCHER_PAD_DPAD;
  page.click("Analog", body);
  EXPECT_EQ(psx.m->settings.pad_type[0], LAUNCHER_PAD_DPAD) << "Analog is locked for the keyboard";
  page.hover("NeGcon", 30, body);
  EXPECT_TRUE(page.drew("Namco neGcon for racing games.")) << page.text();
  launcher_set_player_source(psx.m, 0, LAUNCHER_SOURCE_SPECIAL_A, 0, nullptr, nullptr);
  page.frames(2, body);
  EXPECT_FALSE(page.drew("NeGcon")) << "a pointer source hides the pad types";
}

TEST_F(ControllerPage, AccessoryPanelGoesBesideOnlyFromLabelGapPlus600) {
  RichModel n64;
  launcher_set_pak_kind(n64.m, 0, 1);  // Transfer Pak: a panel with a body
  for (auto [width, beside] : {std::pair<float, bool>{640, true}, {560, false}}) {
    PartsPage page(width, 880);
    page.frames(3, [&] { draw_controller_page(n64.m, &parts_theme()); });
    // Configure takes half of the player panel, which shares the row when
    // the accessory panel goes beside it.
    ImRect configure;
    ASSERT_TRUE(page.rect("Configure", &configure));
    EXPECT_EQ(configure.GetWidth() < width / 4, beside) << width << " " << configure.GetWidth();
  }
}

TEST_F(ControllerPage, HiddenPlayersShowOnlyThePeripherals) {
  RichModel rich;
  rich.m->player_tabs_hidden = 1;
  PartsPage page;
  page.frames(2, [&] { draw_controller_page(rich.m, &parts_theme()); });
  ImRect r;
  EXPECT_FALSE(page.rect("Configure", &r));
  EXPECT_TRUE(page.drew("Peripherals"));
}

}  // namespace
