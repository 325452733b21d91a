// The input source menu's items over fake connected-gamepad lists, on a
// headless page: which pads are listed, taken, moved or marked, and what a
// choice does to the model and the bind files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "input/controller_mappings.h"
#include "input/model.h"
#include "input/snes_pads.h"
#include "launcher/model/players.h"
#include "launcher/pages/parts/input_source.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/host_system_service.h"
#include "launcher/ui/input_ops.h"
#include "tests/launcher/pages/page_parts_fixture.h"
#include "tests/launcher/pages/page_parts_models.h"

namespace {

namespace fs = std::filesystem;

// Draws the input source menu with draw_input_source_choices on a headless page, clicks or hovers
// its items, and checks what that does to the model, the bind files and a fake host service. A
// test builds a PartsModel, loads bindings from the fixture's temporary folder, fills the
// connected-gamepad list and then draws. The menu is redrawn from the model and that list on every
// frame, so a test can change either between two frames. The list, the input ops and the host
// service are shared by the whole process, which is why the fixture sets them up and clears them
// around each test.
const char* const kGuidA = "03000000aaaa00000000000000000001";  // 32 digits
const char* const kGuidB = "03000000bbbb00000000000000000002";

// The zeroed struct leaves the fields not named here at 0, and snprintf cuts text that is too long
// for its array but still terminates it.
GamepadInfo pad(uint32_t id, const char* name, const char* guid) {
  GamepadInfo g{};
  g.id = id;
  std::snprintf(g.name, sizeof g.name, "%s", name);
  std::snprintf(g.guid, sizeof g.guid, "%s", guid);
  return g;
}

// Has static lifetime because the launcher is given its address, not a copy made by the fixture.
LauncherInputOps g_ops;
// The result points into one static buffer, so a second call overwrites the path of the first. Pad
// 5 gives /dev/input/event5.
const char* fake_path(uint32_t id) {
  static char path[32];
  std::snprintf(path, sizeof path, "/dev/input/event%u", id);
  return id == 99 ? nullptr : path;  // pad 99 cannot be opened
}

// Bind files in a temporary folder, the pads the run loop would list, and
// fake device paths.
class InputSource : public ::testing::Test {
 protected:
  // A failed mkdtemp is a fatal assertion in SetUp, so the test body does not run without its
  // folder. The pattern is a local array because mkdtemp writes the final name into it.
  void SetUp() override {
    char pattern[] = "/tmp/input_source_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    config_ = dir_ + "/config.ini";
    keybinds_ = dir_ + "/keybinds.ini";
    std::ofstream(keybinds_) << "";
    // The defaults are copied first and one entry is then replaced, so the other operations keep
    // their real behaviour.
    g_ops = *launcher_default_input_ops();
    g_ops.gamepad_path = fake_path;
    launcher_set_input_ops(&g_ops);
    launcher_connected_gamepads()->count = 0;
  }
  // Undoes the process-wide state before the next test. The host service table belongs to a local
  // of the test that registered it, so its registration is dropped here.
  void TearDown() override {
    launcher_connected_gamepads()->count = 0;
    launcher_set_input_ops(nullptr);
    launcher_set_host_system_service(nullptr);
    input_model_reset_for_test();
    fs::remove_all(dir_);
  }
  // Writes the config file afresh and then reads both bind files into the model. What the loading
  // prints is captured and thrown away to keep the test log short; the two capture calls must stay
  // paired.
  void load(LauncherModel* m, const std::string& config = "[General]\n") {
    std::ofstream(config_) << config;
    testing::internal::CaptureStdout();
    load_bindings(m, config_.c_str(), keybinds_.c_str());
    testing::internal::GetCapturedStdout();
  }
  // Replaces the whole list instead of adding to it, keeping the given order. The pads must fit
  // the entries array; an empty list unplugs everything.
  static void connect(std::initializer_list<GamepadInfo> pads) {
    LauncherConnectedGamepads* list = launcher_connected_gamepads();
    list->count = 0;
    for (const GamepadInfo& g : pads) list->entries[list->count++] = g;
  }
  // Gives an empty string for a file that cannot be opened, so a search in the result fails
  // instead of the read.
  std::string file(const std::string& path) const {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Gives player index p a pad through the model's setter, without the menu. The plain instance id
  // is passed, not the id + 1 that gamepad_device holds.
  static void hold(LauncherModel* m, int p, const GamepadInfo& g) {
    launcher_set_player_source(m, p, LAUNCHER_SOURCE_GAMEPAD, (int32_t)g.id, g.name, g.guid);
  }

  std::string dir_, config_, keybinds_;
};

// Player index 0 holds the pad while the menu is drawn for index 1, so the item has to offer a
// move and the click has to change both players.
TEST_F(InputSource, SnesPadHeldByPlayerOneIsMovedToPlayerTwo) {
  PartsModel s;
  load(s.m);
  const GamepadInfo one = pad(7, "Pad", kGuidA);
  connect({one});
  hold(s.m, 0, one);
  PartsPage page;
  auto body = [&] { draw_input_source_choices(s.m, 1); };
  page.frame(body);
  EXPECT_TRUE(page.drew("None") && page.drew("Keyboard") && page.drew("Pad"));
  EXPECT_FALSE(page.drew("PS1 Mouse") || page.drew("GunCon"));
  // Two frames are enough for this hint. The Keyboard check at the end waits 40, so a tooltip with
  // a delay would have appeared as well.
  page.hover("Pad", 2, body);
  EXPECT_TRUE(page.drew("Move this controller to this player. Its current player will be unassigned."));
  page.click("Pad", body);
  EXPECT_EQ(s.m->settings.input_source[1], LAUNCHER_SOURCE_GAMEPAD);
  // The setting holds the instance id plus one: pad 7 is stored as 8.
  EXPECT_EQ(s.m->settings.gamepad_device[1], 8);
  EXPECT_EQ(s.m->settings.input_source[0], LAUNCHER_SOURCE_NONE) << "player 1 loses it";

  page.hover("Keyboard", 40, body);
  // ImGui keeps a window in its list after it was last shown, so finding the tooltip by name is
  // not enough and Active decides. The lookup gives null if no tooltip was ever made.
  EXPECT_EQ(ImGui::FindWindowByName("##Tooltip_00") ? ImGui::FindWindowByName("##Tooltip_00")->Active : false, false)
      << "no tooltip on Keyboard";
}

// Keyboard + Gamepad on SNES: offered beside the pads; the pad it plays,
// chosen for another player, leaves it on its keyboard.
TEST_F(InputSource, KeyboardAndGamepadIsOfferedAndKeepsItsKeysWhenItsPadMoves) {
  PartsModel s;
  load(s.m);
  const GamepadInfo one = pad(7, "Pad", kGuidA);
  connect({one});
  PartsPage page;
  auto first = [&] { draw_input_source_choices(s.m, 0); };
  page.frame(first);
  ASSERT_TRUE(page.drew("Keyboard + Gamepad"));
  page.click("Keyboard + Gamepad", first);
  EXPECT_EQ(s.m->settings.input_source[0], LAUNCHER_SOURCE_KEYBOARD_GAMEPAD);
  EXPECT_STREQ(launcher_player_source_label(s.m, 0), "Keyboard + Gamepad");
  // Ties pad 7 to player 1 explicitly, so the click in player 2's menu has a holder to take it
  // from.
  launcher_set_player_source(s.m, 0, LAUNCHER_SOURCE_KEYBOARD_GAMEPAD, (int32_t)one.id, one.name, one.guid);
  auto second = [&] { draw_input_source_choices(s.m, 1); };
  page.frame(second);
  page.click("Pad", second);
  EXPECT_EQ(s.m->settings.input_source[1], LAUNCHER_SOURCE_GAMEPAD);
  // A plain gamepad source would drop to none here, as in the test before; the combined source
  // falls back to its keyboard half.
  EXPECT_EQ(s.m->settings.input_source[0], LAUNCHER_SOURCE_KEYBOARD) << "player 1 keeps the keyboard";
}

TEST_F(InputSource, IdenticalPadsAreNumberedAndAnEmptyListSaysSo) {
  PartsModel s;
  load(s.m);
  PartsPage page;
  auto body = [&] { draw_input_source_choices(s.m, 0); };
  page.frame(body);
  EXPECT_TRUE(page.drew("(no gamepad connected)"));
  connect({pad(3, "Twin", kGuidA), pad(4, "Twin", kGuidA), pad(5, "Gamepad", kGuidB)});
  page.frame(body);
  // The line break after the first Twin keeps that check from being met by "Twin (2)", which
  // starts the same way. The pad that reports itself as "Gamepad" is listed as "Controller".
  EXPECT_TRUE(page.drew("Twin\n") && page.drew("Twin (2)") && page.drew("Controller"));
  EXPECT_FALSE(page.drew("(no gamepad connected)"));
  page.click("Twin (2)", body);
  EXPECT_EQ(s.m->settings.gamepad_device[0], 5) << "the second twin's instance id + 1";
}

TEST_F(InputSource, ChoosingAPadOnSnesAppliesItsStoredProfile) {
  PartsModel s;
  // The section name carries the pad's guid, which is how the profile is found. The stored name
  // differs from the reported "Stick", so the later checks can tell which of the two was used.
  load(s.m, std::string("[Controller.") + kGuidA + "]\nControls = B, A, Y, X\nDeadzone = 25\nName = Arcade Stick\n");
  connect({pad(2, "Stick", kGuidA)});
  PartsPage page;
  auto body = [&] { draw_input_source_choices(s.m, 1); };
  page.frame(body);
  page.click("Stick", body);
  // The stored list has to reach the config file under player 2's own key, not just the model.
  EXPECT_NE(file(config_).find("ControlsP2 = B, A, Y, X"), std::string::npos) << file(config_);
  EXPECT_EQ(s.m->settings.dead_zone[1], 25);
  EXPECT_STREQ(s.m->player_device_name[1], "Arcade Stick");
  char first[LAUNCHER_LABEL_SIZE];
  snes_pad_label("B", first, sizeof first);
  bool shown = false;
  // The first[0] test keeps an empty label from matching an empty slot, which would pass without
  // proving anything.
  for (const auto& label : s.m->pad_labels[1]) shown |= std::strcmp(label, first) == 0 && first[0];
  EXPECT_TRUE(shown) << "player 2's pad labels show the stored list";
}

TEST_F(InputSource, PlayStationRememberedMappingsAndPointerDevices) {
  PartsModel s(true);
  load(s.m);
  // Two mappings stored by the run loop; the second then named by the user.
  const GamepadInfo run_loop[] = {pad(20, "Run Loop Name", kGuidA), pad(21, "Other", kGuidB)};
  // Both players are set to a gamepad with an empty guid before the commit, and the assertion
  // below confirms that this leaves two mappings.
  s.m->settings.input_source[0] = s.m->settings.input_source[1] = LAUNCHER_SOURCE_GAMEPAD;
  s.m->settings.gamepad_guid[0][0] = s.m->settings.gamepad_guid[1][0] = 0;
  psx_commit_controllers(s.m, run_loop, 2);
  psx_rename_controller(s.m, 2, "My Pad");
  ASSERT_EQ(psx_pad_mapping_count(), 2);
  // Puts both players back on the keyboard, so the remembered mappings are listed without either
  // player holding one.
  launcher_set_player_source(s.m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  launcher_set_player_source(s.m, 1, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);

  // The first pad is connected under a new name; the second is unplugged.
  connect({pad(30, "Connected Name", kGuidA)});
  PartsPage page;
  auto body = [&] { draw_input_source_choices(s.m, 0); };
  page.frame(body);
  EXPECT_TRUE(page.drew("Connected Name")) << "a mapping the user never named: the pad's own name\n" << page.text();
  EXPECT_FALSE(page.drew("Run Loop Name"));
  EXPECT_TRUE(page.drew("My Pad (disconnected)")) << page.text();
  page.click("My Pad (disconnected)", body);
  EXPECT_EQ(s.m->settings.input_source[0], LAUNCHER_SOURCE_GAMEPAD) << "an unplugged mapping can be chosen";
  // The guid ties the player to the mapping, since an unplugged pad is not in the connected list.
  EXPECT_STREQ(s.m->settings.gamepad_guid[0], kGuidB);

  // Its pad gone from the store too, the player keeps an entry for it.
  connect({});
  psx_forget_controller(s.m, 1);
  hold(s.m, 0, pad(40, "Gone Pad", "0300000000000000000000000000dead"));
  page.frame(body);
  EXPECT_TRUE(page.drew("Gone Pad (disconnected)")) << page.text();

  // GunCon on player 2 disables player 1's pointer items.
  if (launcher_has_guncon(s.m)) {
    launcher_set_player_source(s.m, 1, LAUNCHER_SOURCE_SPECIAL_B, 0, nullptr, nullptr);
    ASSERT_EQ(s.m->settings.input_source[1], LAUNCHER_SOURCE_SPECIAL_B);
    // Player 1 starts from the keyboard, so a click that got through to the disabled item would
    // show as a changed source.
    launcher_set_player_source(s.m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
    page.frame(body);
    page.click("GunCon", body);
    EXPECT_EQ(s.m->settings.input_source[0], LAUNCHER_SOURCE_KEYBOARD) << "disabled";
    page.hover("GunCon", 2, body);
    EXPECT_TRUE(page.drew("Native pointer device.")) << "the tooltip also while disabled";
  } else {
    // Fails the test instead of silently skipping the pointer checks if the host stops offering
    // the device.
    ADD_FAILURE() << "the PlayStation-like host offers no GunCon";
  }
}

TEST_F(InputSource, DirectListsFollowTheirSystemsTakenRules) {
  struct Case {
    const char* system;
    bool second_taken;  // pad 2 held by player 2, drawn for player 1
  };
  // One scene is drawn under three system profiles: two pads with the same name but different
  // guids, the second held by player 2.
  for (const Case c : {Case{"wii", true}, Case{"nes", false}, Case{"ps2", true}}) {
    PartsModel s;
    s.m->system = launcher_system_profile(c.system);
    ASSERT_NE(s.m->system, nullptr) << c.system;
    s.m->player_slots = 2;
    load(s.m);
    const GamepadInfo a = pad(1, "Same", kGuidA), b = pad(2, "Same", kGuidB);
    connect({a, b});
    s.m->settings.input_source[1] = LAUNCHER_SOURCE_GAMEPAD;
    // The fields are written directly, so they have to agree: gamepad_device holds id + 1, which
    // is 3, and player_device_id the plain id 2.
    s.m->settings.gamepad_device[1] = 3;
    s.m->player_device_id[1] = 2;
    PartsPage page;
    auto body = [&] { draw_input_source_choices(s.m, 0); };
    page.frame(body);
    const bool wii = std::strcmp(c.system, "wii") == 0;
    // Both numbered names are expected for wii and not for the other two, so the comparison is
    // with the flag itself.
    EXPECT_EQ(page.drew("Same (1)") && page.drew("Same (2)"), wii) << c.system << "\n" << page.text();
    page.click(wii ? "Same (2)" : "Same", body);  // the second "Same" is the last reported
    // For nes the click takes the pad from player 2, so the left side is true; for wii and ps2 the
    // item is taken and player 1's source stays as it was.
    EXPECT_EQ(s.m->settings.input_source[0] == LAUNCHER_SOURCE_GAMEPAD, !c.second_taken) << c.system;
    launcher_set_player_source(s.m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
    page.click(wii ? "Same (1)" : "Same", body);
    // The free pad can be picked out by its label just for wii. In the other lists both items read
    // "Same" and the click goes to the second.
    if (wii) {
      EXPECT_EQ(s.m->settings.input_source[0], LAUNCHER_SOURCE_GAMEPAD) << "a free pad";
    }
  }
}

// A host service that keeps one controller state, hands it out on request and accepts every
// change, counting them. The table's user pointer is the object itself, so the object must stay
// where it was built while the table is registered.
struct FakeHostService {
  HostSystemService table{};
  HostControllerState state{};
  int accepted = 0;
  FakeHostService() {
    table.user = this;
    state.kind = HOST_CONTROLLER_KEYBOARD;
    // The callbacks are lambdas without captures, because the table holds plain function pointers;
    // the object comes back through user.
    table.get_controller_state = [](void* user, HostControllerState* out) { *out = static_cast<FakeHostService*>(user)->state; };
    table.set_controller_state = [](void* user, const HostControllerState* in) -> int32_t {
      auto* self = static_cast<FakeHostService*>(user);
      self->state = *in;
      ++self->accepted;
      return 1;
    };
  }
};

TEST_F(InputSource, HostSourcesListNoneKeyboardAndPadsWithAFullGuid) {
  PartsModel s;
  load(s.m);
  FakeHostService host;
  launcher_set_host_system_service(&host.table);
  PartsPage page;
  auto body = [&] { draw_input_source_choices(s.m, 0); };
  page.frame(body);
  EXPECT_TRUE(page.drew("None") && page.drew("Keyboard") && page.drew("(no gamepad connected)"));
  // One pad passes and two fail for different reasons: "Short" has a guid of 8 digits, and pad 99
  // has no device path.
  connect({pad(5, "Full", kGuidA), pad(6, "Short", "0300abcd"), pad(99, "No Path", kGuidB)});
  page.frame(body);
  EXPECT_TRUE(page.drew("Full"));
  EXPECT_FALSE(page.drew("Short") || page.drew("No Path"));
  page.click("Full", body);
  // A count of 1 also shows that drawing the menu sent nothing to the host.
  EXPECT_EQ(host.accepted, 1);
  EXPECT_EQ(host.state.kind, (uint32_t)HOST_CONTROLLER_SELECTED);
  EXPECT_STREQ(host.state.path, "/dev/input/event5");
  EXPECT_STREQ(host.state.guid, kGuidA);
  EXPECT_EQ(s.m->settings.input_source[0], LAUNCHER_SOURCE_GAMEPAD);
  EXPECT_STREQ(s.m->settings.gamepad_guid[0], kGuidA);
  page.click("None", body);
  EXPECT_EQ(host.state.kind, (uint32_t)HOST_CONTROLLER_NONE);
  // Player 2's menu is the launcher's own.
  page.frame([&] { draw_input_source_choices(s.m, 1); });
  // "Short" was left out of player 1's list above, so seeing it here shows that the host's
  // full-guid rule does not reach player 2's menu.
  EXPECT_TRUE(page.drew("Short"));
}

}  // namespace
