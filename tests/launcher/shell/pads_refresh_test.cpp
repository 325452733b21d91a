// The launcher's pass over the connected pads, with SDL virtual gamepads
// plugged in and pulled out: the list the source menus and statuses read
// holds them by name, each player's status follows the plugging, a player
// whose remembered pad is absent gets another pad under its own name, and
// Keyboard + Gamepad keeps its source while it takes a pad.
#include "launcher/shell/pads_refresh.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "input/gamepads.h"
#include "launcher/model/players.h"
#include "launcher/pages/controller/controller_page.h"
#include "launcher/ui/binding_names.h"
#include "tests/input/input_test_util.h"
#include "tests/input/virtual_pad.h"

namespace {

class PadsRefresh : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD | SDL_INIT_EVENTS)) << SDL_GetError();
  }
  void TearDown() override {
    gamepads_close_all();
    for (SDL_JoystickID id : ids_) SDL_DetachVirtualJoystick(id);
    launcher_connected_gamepads()->count = 0;
    SDL_Quit();
  }
  SDL_JoystickID plug(const char* name, uint16_t vendor) {
    const SDL_JoystickID id = attach_virtual_pad(name, vendor, 1);
    EXPECT_NE(id, 0u) << SDL_GetError();
    ids_.push_back(id);
    return id;
  }
  void pull(SDL_JoystickID id) {
    SDL_DetachVirtualJoystick(id);
    std::erase(ids_, id);
  }
  std::string status(int p) { return controller_page_status(title_.get(), p, true).text; }
  void refresh() {
    testing::internal::CaptureStderr();  // "gamepad opened" lines
    launcher_refresh_pads(title_.get());
    testing::internal::GetCapturedStderr();
  }
  Title title_{"snes"};
  std::vector<SDL_JoystickID> ids_;
};

TEST_F(PadsRefresh, TheListAndTheStatusesFollowThePads) {
  launcher_set_player_source(title_.get(), 0, LAUNCHER_SOURCE_KEYBOARD_GAMEPAD, 0, nullptr, nullptr);
  launcher_set_player_source(title_.get(), 1, LAUNCHER_SOURCE_GAMEPAD, 0, nullptr, nullptr);
  refresh();
  EXPECT_EQ(launcher_connected_gamepads()->count, 0);
  EXPECT_EQ(status(0), "keyboard");
  EXPECT_EQ(status(1), "no gamepad");

  plug("pad A", 0x1111);
  const SDL_JoystickID b = plug("pad B", 0x2222);
  refresh();
  const LauncherConnectedGamepads* list = launcher_connected_gamepads();
  ASSERT_EQ(list->count, 2);
  EXPECT_STREQ(list->entries[0].name, "pad A");
  EXPECT_STREQ(list->entries[1].name, "pad B");
  EXPECT_EQ(status(0), "connected");
  EXPECT_EQ(status(1), "connected");
  EXPECT_STREQ(launcher_player_source_label(title_.get(), 0), "Keyboard + Gamepad");
  EXPECT_EQ(title_->settings.input_source[0], LAUNCHER_SOURCE_KEYBOARD_GAMEPAD);
  EXPECT_STREQ(launcher_player_source_label(title_.get(), 1), "pad B");

  pull(b);
  refresh();
  EXPECT_EQ(launcher_connected_gamepads()->count, 1);
  EXPECT_EQ(status(0), "connected");
  EXPECT_EQ(status(1), "no gamepad");
}

TEST_F(PadsRefresh, AnAbsentRememberedPadLetsAnotherPlayUnderItsName) {
  launcher_set_player_source(title_.get(), 0, LAUNCHER_SOURCE_GAMEPAD, 0, "old pad", "0123456789abcdef0123456789abcdef");
  refresh();
  EXPECT_EQ(status(0), "no gamepad");
  EXPECT_STREQ(launcher_player_source_label(title_.get(), 0), "Gamepad") << "not the GUID";
  plug("pad C", 0x3333);
  refresh();
  EXPECT_EQ(status(0), "connected");
  EXPECT_STREQ(launcher_player_source_label(title_.get(), 0), "pad C");
}

// Player 1 remembers pad A's model, player 2 pad B's. Pad B alone plays for
// player 2 and player 1 has none; pad A, late, goes to player 1, and the
// page's numbered name of a second pad of one model is the player's.
TEST_F(PadsRefresh, ALatePadGoesToThePlayerWhoRemembersIt) {
  auto guid_of = [](SDL_JoystickID id) {
    char text[33];
    SDL_GUIDToString(SDL_GetGamepadGUIDForID(id), text, sizeof text);
    return std::string(text);
  };
  const SDL_JoystickID probe = plug("pad A", 0x1111);
  const std::string guid_a = guid_of(probe);
  pull(probe);
  const SDL_JoystickID b = plug("pad B", 0x2222);
  // As a PLAY of an earlier session left them (pads long gone).
  launcher_set_player_source(title_.get(), 0, LAUNCHER_SOURCE_GAMEPAD, 900, "pad A", guid_a.c_str());
  launcher_set_player_source(title_.get(), 1, LAUNCHER_SOURCE_GAMEPAD, 901, "pad B", guid_of(b).c_str());
  title_->settings.dead_zone[0] = 37;
  refresh();
  EXPECT_EQ(title_->player_device_id[1], (int32_t)b);
  EXPECT_EQ(title_->player_device_id[0], 0);
  EXPECT_EQ(status(0), "no gamepad");
  EXPECT_EQ(status(1), "connected");
  const SDL_JoystickID a = plug("pad A", 0x1111);
  refresh();
  EXPECT_EQ(title_->player_device_id[0], (int32_t)a);
  EXPECT_EQ(title_->player_device_id[1], (int32_t)b);
  EXPECT_EQ(status(0), "connected");
  EXPECT_EQ(title_->settings.dead_zone[0], 37);
  EXPECT_EQ(title_->settings.gamepad_guid[0], guid_a);

  const SDL_JoystickID twin = plug("pad A", 0x1111);
  launcher_set_player_source(title_.get(), 1, LAUNCHER_SOURCE_GAMEPAD, (int32_t)twin, "pad A (2)", guid_a.c_str());
  refresh();
  EXPECT_EQ(title_->player_device_id[1], (int32_t)twin);
  EXPECT_STREQ(launcher_player_source_label(title_.get(), 1), "pad A (2)");
  EXPECT_STREQ(launcher_player_source_label(title_.get(), 0), "pad A");
}

}  // namespace
