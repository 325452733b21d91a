/*
 * Checks the launcher model's pure state rules: how player and button counts are limited, how an
 * input source is given to a player, when binds are reset, and which name each view has. Every
 * model starts zero-filled through model_for, and a test then switches on just the fields its case
 * needs. No window, file or device takes part, so the results depend on the model's fields and the
 * system descriptor alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "launcher/record/launcher_model.h"

namespace {

// The zero fill leaves flags such as guncon_offered and has_default_settings off until a test sets
// them. The model keeps the bare pointer, so the descriptor must outlive it; the two constants
// below do.
std::unique_ptr<LauncherModel> model_for(const SystemDescriptor* system) {
  auto m = std::make_unique<LauncherModel>();
  std::memset(m.get(), 0, sizeof(LauncherModel));
  m->system = system;
  return m;
}

const SystemDescriptor kSnes = [] {
  SystemDescriptor d{};
  d.id = "snes";
  d.button_count = 12;
  return d;
}();
// 30 buttons lie above the 24 the model hands out, so this descriptor exercises the cap that kSnes
// with 12 does not reach.
const SystemDescriptor kPsx = [] {
  SystemDescriptor d{};
  d.id = "psx";
  d.button_count = 30;
  return d;
}();

TEST(LauncherModel, PlayerAndButtonCounts) {
  auto m = model_for(&kSnes);
  // A zero-filled limit clamps to 1; initialisation never leaves it at 0.
  EXPECT_EQ(launcher_player_count(m.get()), 1);
  m->player_slots = 5;
  EXPECT_EQ(launcher_player_count(m.get()), 5);
  m->player_slots = 12;
  EXPECT_EQ(launcher_player_count(m.get()), 8);
  EXPECT_EQ(launcher_button_count(m.get(), 0), 12);
  EXPECT_EQ(launcher_button_count(m.get(), 8), 12);  // clamped to player 7
  auto p = model_for(&kPsx);
  EXPECT_EQ(launcher_button_count(p.get(), 7), 24);
  EXPECT_EQ(launcher_button_count(nullptr, 0), 0);
}

TEST(LauncherModel, GamepadSourceTakesTheDeviceFromOthers) {
  auto m = model_for(&kSnes);
  launcher_set_player_source(m.get(), 0, LAUNCHER_SOURCE_GAMEPAD, 7, "Pad One", "guid-1");
  EXPECT_EQ(m->settings.input_source[0], LAUNCHER_SOURCE_GAMEPAD);
  EXPECT_STREQ(m->player_device_name[0], "Pad One");
  EXPECT_STREQ(m->settings.gamepad_name[0], "Pad One");
  EXPECT_STREQ(m->settings.gamepad_guid[0], "guid-1");
  EXPECT_EQ(m->player_device_id[0], 7);
  // The saved number is the device id plus one, 7 becoming 8, which leaves 0 free to mean no
  // device.
  EXPECT_EQ(m->settings.gamepad_device[0], 8);
  std::strcpy(m->settings.gamepad_identity[1], "id");
  // Device 7 still belongs to player 0, so this call must first strip that player of source,
  // number and guid. The null name gives the display text "Gamepad" while the saved name stays
  // empty.
  launcher_set_player_source(m.get(), 9, LAUNCHER_SOURCE_GAMEPAD, 7, nullptr, nullptr);  // clamped to index 7
  EXPECT_EQ(m->settings.input_source[0], LAUNCHER_SOURCE_NONE);
  EXPECT_EQ(m->settings.gamepad_device[0], 0);
  EXPECT_STREQ(m->settings.gamepad_guid[0], "");
  EXPECT_STREQ(m->player_device_name[7], "Gamepad");
  EXPECT_STREQ(m->settings.gamepad_name[7], "");
  EXPECT_EQ(m->settings.gamepad_device[7], 8);
  launcher_set_player_source(m.get(), 1, 9, 3, "x", "y");  // kind clamped to 4: not offered here
  EXPECT_EQ(m->settings.input_source[1], LAUNCHER_SOURCE_NONE);
  // The identity written by hand above is gone, so even a source that ends as NONE clears the
  // player's old gamepad data.
  EXPECT_STREQ(m->settings.gamepad_identity[1], "");
  launcher_set_player_source(m.get(), 2, LAUNCHER_SOURCE_KEYBOARD, 3, "x", "y");
  EXPECT_EQ(m->settings.input_source[2], LAUNCHER_SOURCE_KEYBOARD);
  EXPECT_STREQ(m->player_device_name[2], "");
  auto p = model_for(&kPsx);
  launcher_set_player_source(p.get(), 0, LAUNCHER_SOURCE_SPECIAL_B, 0, nullptr, nullptr);
  EXPECT_EQ(p->settings.input_source[0], LAUNCHER_SOURCE_NONE);  // the GunCon is not offered
  p->guncon_offered = 1;
  launcher_set_player_source(p.get(), 0, LAUNCHER_SOURCE_SPECIAL_B, 0, nullptr, nullptr);
  EXPECT_EQ(p->settings.input_source[0], LAUNCHER_SOURCE_SPECIAL_B);
}

TEST(LauncherModel, ResetBindsOnlyWithHostBindsAndDefaults) {
  auto m = model_for(&kSnes);
  m->default_settings.key_bindings[3][5] = 40;
  m->default_settings.pad_bindings[3][23] = 105;
  launcher_reset_player_binds(m.get(), 3);
  EXPECT_EQ(m->settings.key_bindings[3][5], 0);
  m->host_managed_binds = 1;
  // Host-managed binds alone are not enough: with has_default_settings still 0, the 40 waiting in
  // default_settings is not copied.
  launcher_reset_player_binds(m.get(), 3);
  EXPECT_EQ(m->settings.key_bindings[3][5], 0);
  m->has_default_settings = 1;
  launcher_reset_player_binds(m.get(), 3);
  EXPECT_EQ(m->settings.key_bindings[3][5], 40);
  EXPECT_EQ(m->settings.pad_bindings[3][23], 105);
  // Player 8 is one past the last index, and the call has to return without indexing the bind
  // tables there.
  launcher_reset_player_binds(m.get(), 8);
}

}  // namespace

TEST(LauncherModel, ViewNames) {
  struct Case {
    int view;
    const char* name;
  } cases[] = {{0, "Dashboard"}, {5, "Assist Tools"}, {8, "Netplay mode"}, {10, "Custom Content"}, {11, "?"},
               {-1, "?"}};
  for (const Case& c : cases) EXPECT_STREQ(launcher_view_name(c.view), c.name) << c.view;
}
