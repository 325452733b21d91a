// Host input: stick sectors, dead zone, trigger hysteresis, the button
// words, pad assignment with GUID locks and reservations on SDL's virtual
// joysticks, and the frame's 32-bit input word layout.
#include "host/loop/host_input.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/base/game_descriptor.h"
#include "host/config/host_config.h"
#include "host/config/keybinds.h"
#include "tests/input/virtual_pad.h"

namespace {

TEST(StickDirection, SectorsDeadZoneAndSignOfZero) {
  struct Case {
    int32_t x, y, deadzone;
    uint8_t want;
  };
  const Case cases[] = {
      {20000, 0, 3277, SNES_RIGHT},
      {-20000, 0, 3277, SNES_LEFT},
      {0, 20000, 3277, SNES_DOWN},
      {0, -20000, 3277, SNES_UP},  // the sign of 0 counts as +1
      {18583, 7395, 3277, SNES_DOWN | SNES_RIGHT},  // just turned diagonal
      {18583, 7391, 3277, SNES_RIGHT},
      {14142, -14142, 3277, SNES_UP | SNES_RIGHT},
      {-14142, -14142, 3277, SNES_UP | SNES_LEFT},
      {-14142, 14142, 3277, SNES_DOWN | SNES_LEFT},
      {3000, 0, 3277, 0},     // inside the dead zone
      {3277, 0, 3277, SNES_RIGHT},  // on its edge counts
      {0, 0, 0, 0},           // the centre has no direction, even without a dead zone
      {1, 0, 0, SNES_RIGHT},  // anything off it has one then
  };
  for (const Case& c : cases)
    EXPECT_EQ(stick_direction(c.x, c.y, c.deadzone), c.want) << c.x << "," << c.y;
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_defaults(&g_host_settings);
    set_player_count(2);
    reload_gamepad_map_section("no-such-config.ini");  // empty pad tables, default bindings
    host_input_reset();
  }
  void TearDown() override { host_input_reset(); }
};

TEST_F(InputTest, TriggerHysteresis) {
  const uint32_t bit = 1u << PAD_TRIGGER_LEFT;
  const struct {
    int32_t value;
    bool pressed;
  } steps[] = {{15999, false}, {16500, true}, {14000, true}, {12000, true}, {11999, false}, {13000, false},
               {16000, true},  {-5, false}};
  for (const auto& s : steps) {
    pad_axis_change(0, PAD_AXIS_LT, s.value);
    EXPECT_EQ((g_pad_slots[0].raw_buttons & bit) != 0, s.pressed) << s.value;
  }
  EXPECT_EQ(g_pad_slots[0].axes[PAD_AXIS_LT], 0);  // stored without its sign
}

TEST_F(InputTest, StickDrivesThePortWordAndHonoursThePlayersDeadZone) {
  g_host_settings.gamepad_deadzone = 3277;
  pad_axis_change(0, PAD_AXIS_LX, 20000);
  EXPECT_EQ(ports_word() & 0xF0u, (uint32_t)SNES_RIGHT);
  pad_axis_change(0, PAD_AXIS_LX, 3000);
  EXPECT_EQ(ports_word() & 0xF0u, 0u);
  g_host_settings.deadzone[0] = 1000;  // the player's own dead zone wins
  pad_axis_change(0, PAD_AXIS_LY, 0);
  EXPECT_EQ(ports_word() & 0xF0u, (uint32_t)SNES_RIGHT);
  // Player 2's stick is not in the ports word (the loop shifts it in).
  pad_axis_change(1, PAD_AXIS_LY, 20000);
  EXPECT_EQ(player_stick_bits(1), SNES_DOWN);
  EXPECT_EQ(ports_word() & 0xFFF000u, 0u);
}

TEST_F(InputTest, BoundPadButtonsSetTheirPortBitsAndReleaseTheSameCommand) {
  ASSERT_TRUE(config_apply_key(CONFIG_SECTION_GAMEPADMAP, "Controls",
                               "DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, Rb"));
  ASSERT_TRUE(config_apply_key(CONFIG_SECTION_GAMEPADMAP, "ControlsP2",
                               "DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, Rb"));
  g_pad_slots[1].player = 1;
  pad_button_change(0, SDL_GAMEPAD_BUTTON_EAST, true);  // pad B is SNES A
  pad_button_change(1, SDL_GAMEPAD_BUTTON_START, true);
  EXPECT_EQ(gamepad_word(), (uint32_t)SNES_A | ((uint32_t)SNES_START << 12));
  pad_button_change(0, SDL_GAMEPAD_BUTTON_EAST, true);  // unchanged: nothing
  pad_button_change(0, SDL_GAMEPAD_BUTTON_EAST, false);
  EXPECT_EQ(gamepad_word(), (uint32_t)SNES_START << 12);
}

TEST_F(InputTest, SuppressedButtonsStayOutUntilReleased) {
  input_suppress_add(SNES_A | SNES_B);
  EXPECT_EQ(input_unsuppressed(SNES_A | SNES_B | SNES_X), (uint32_t)SNES_X);
  EXPECT_EQ(input_unsuppressed(SNES_A), 0u);       // B released: free again
  EXPECT_EQ(input_unsuppressed(SNES_A | SNES_B), (uint32_t)SNES_B);
  EXPECT_EQ(input_unsuppressed(0), 0u);
  EXPECT_EQ(input_unsuppressed(SNES_A), (uint32_t)SNES_A);
}

TEST_F(InputTest, GesturesFireOncePerHold) {
  PadGestureState g = {};
  g.gesture.enabled = true;
  g.gesture.button_mask = SNES_SELECT;
  g.gesture.stick_mask = 0x100;  // R3
  pad_button_change(0, SDL_GAMEPAD_BUTTON_RIGHT_STICK, true);
  EXPECT_FALSE(gesture_fired(&g));  // Select not held
  ASSERT_TRUE(config_apply_key(CONFIG_SECTION_GAMEPADMAP, "Controls",
                               "DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, Rb"));
  pad_button_change(0, SDL_GAMEPAD_BUTTON_BACK, true);
  EXPECT_TRUE(gesture_fired(&g));
  EXPECT_FALSE(gesture_fired(&g));
  pad_button_change(0, SDL_GAMEPAD_BUTTON_BACK, false);
  EXPECT_FALSE(gesture_fired(&g));
  pad_button_change(0, SDL_GAMEPAD_BUTTON_BACK, true);
  EXPECT_TRUE(gesture_fired(&g));
  g.gesture.enabled = false;
  g.held = false;
  EXPECT_FALSE(gesture_fired(&g));
}

std::vector<std::pair<int, uint16_t>> g_seat_writes;
void set_pad(int seat, uint16_t word) { g_seat_writes.push_back({seat, word}); }
int g_ports = 2;
int connected_ports() { return g_ports; }
uint32_t script_word(int seat, uint32_t frame) { return seat == 3 && frame == 9 ? SNES_START : 0; }

TEST_F(InputTest, PlayersThreeToEightReachTheConnectedSeats) {
  static GameDescriptor desc = {};
  desc.display_name = "input test";
  desc.player_count = 8;
  host_descriptor_install(&desc);
  const PadSeatSink sink = {set_pad, connected_ports, script_word};
  pad_seat_sink_set(&sink);
  g_host_settings.gamepad_deadzone = 3277;
  pad_axis_change(2, PAD_AXIS_LX, -20000);  // player 3 holds Left
  player_command_word_set(4, SNES_Y);       // player 5 by a key command
  const struct {
    int ports;
    std::vector<std::pair<int, uint16_t>> want;
  } cases[] = {
      {2, {}},  // only the two plain ports
      {4, {{2, SNES_LEFT}, {3, SNES_START}}},
      {8, {{2, SNES_LEFT}, {3, SNES_START}, {4, SNES_Y}, {5, 0}, {6, 0}, {7, 0}}},
  };
  for (const auto& c : cases) {
    g_ports = c.ports;
    g_seat_writes.clear();
    players_3_to_8_apply(9);
    EXPECT_EQ(g_seat_writes, c.want) << c.ports << " ports";
  }
  pad_seat_sink_set(nullptr);
  host_descriptor_install(nullptr);
}

TEST(PadBinding, Codes) {
  const int16_t axes[PAD_AXES] = {20000, -20000, 0, 0, 0, 0};
  struct Case {
    int32_t code;
    uint32_t raw;
    bool want;
  };
  const Case cases[] = {
      {1, 0x1, true},   {1, 0x2, false},  {32, 0x80000000u, true},
      {100, 0, false},  {101, 0, true},   {102, 0, true},  {103, 0, false},
      {1000 + 0x6, 0x6, true}, {1000 + 0x6, 0x2, false},
      {0, ~0u, false},  {-1, ~0u, false}, {33, ~0u, false}, {112, ~0u, false},
  };
  for (const Case& c : cases) EXPECT_EQ(pad_binding_active(c.code, c.raw, axes), c.want) << c.code;
}

// Virtual pads on SDL's joystick layer.
class VirtualPads : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD | SDL_INIT_EVENTS)) << SDL_GetError();
    g_host_settings.source[0] = g_host_settings.source[1] = 2;  // both players on gamepads
  }
  void TearDown() override {
    host_input_reset();
    for (SDL_Joystick* j : handles_) SDL_CloseJoystick(j);
    for (SDL_JoystickID id : ids_) SDL_DetachVirtualJoystick(id);
    SDL_Quit();
    InputTest::TearDown();
  }
  SDL_JoystickID attach(const char* name, uint16_t vendor, uint16_t product) {
    const SDL_JoystickID id = attach_virtual_pad(name, vendor, product);
    EXPECT_NE(id, 0u) << SDL_GetError();
    ids_.push_back(id);
    return id;
  }
  std::string guid(SDL_JoystickID id) {
    char text[33];
    SDL_GUIDToString(SDL_GetJoystickGUIDForID(id), text, sizeof text);
    return text;
  }
  void drain() {
    SDL_UpdateJoysticks();
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pad_event(&e);
  }
  std::vector<SDL_JoystickID> ids_;
  std::vector<SDL_Joystick*> handles_;
};

TEST_F(VirtualPads, AssignsInOrderAndHonoursGuidLocks) {
  const SDL_JoystickID a = attach("pad A", 0x1234, 0x0001);
  const SDL_JoystickID b = attach("pad B", 0x4321, 0x0002);
  ASSERT_TRUE(SDL_IsGamepad(a));
  ASSERT_NE(guid(a), guid(b));
  gamepad_open(a);
  gamepad_open(b);
  EXPECT_EQ(pad_slot_find(a), 0);
  EXPECT_EQ(pad_slot_find(b), 1);
  gamepad_open(a);  // already assigned: stays where it is
  EXPECT_EQ(pad_slot_find(a), 0);

  // Player 1 locked to pad B: the pads are assigned again and pad A goes to
  // player 2.
  ASSERT_TRUE(set_player_guid(0, guid(b).c_str()));
  testing::internal::CaptureStdout();
  gamepads_reassign();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("[Gamepad] SDL reports 2 joystick(s). enable_gamepad=[1,1,0,0,0]"), std::string::npos) << out;
  EXPECT_EQ(pad_slot_find(a), 1);
  EXPECT_EQ(pad_slot_find(b), 0);
}

TEST_F(VirtualPads, ASlotReservedForAnotherConnectedPadIsSkipped) {
  const SDL_JoystickID a = attach("pad A", 0x1234, 0x0001);
  const SDL_JoystickID b = attach("pad B", 0x4321, 0x0002);
  pad_slot_request(0, (int32_t)b);
  EXPECT_TRUE(gamepad_slot_busy(0));
  gamepad_open(a);
  EXPECT_EQ(pad_slot_find(a), 1);
  gamepad_open(b);
  EXPECT_EQ(pad_slot_find(b), 0);
  pad_slot_request(0, -1);
}

TEST_F(VirtualPads, DisabledSlotsTakeNothingAndExtraPadsAreClosed) {
  g_host_settings.source[1] = 1;  // player 2 on the keyboard
  const SDL_JoystickID a = attach("pad A", 0x1234, 0x0001);
  const SDL_JoystickID b = attach("pad B", 0x4321, 0x0002);
  gamepad_open(a);
  gamepad_open(b);
  EXPECT_EQ(pad_slot_find(a), 0);
  EXPECT_EQ(pad_slot_find(b), -1);
}

TEST_F(VirtualPads, RemovingAPadReleasesItsHeldButtons) {
  ASSERT_TRUE(config_apply_key(CONFIG_SECTION_GAMEPADMAP, "Controls",
                               "DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, Rb"));
  const SDL_JoystickID a = attach("pad A", 0x1234, 0x0001);
  drain();  // the added event assigns it
  ASSERT_EQ(pad_slot_find(a), 0);
  SDL_Joystick* j = SDL_OpenJoystick(a);
  ASSERT_NE(j, nullptr);
  handles_.push_back(j);
  SDL_SetJoystickVirtualButton(j, SDL_GAMEPAD_BUTTON_EAST, true);
  drain();
  EXPECT_EQ(gamepad_word() & SNES_A, (uint32_t)SNES_A);
  SDL_CloseJoystick(j);
  handles_.clear();
  SDL_DetachVirtualJoystick(a);
  ids_.clear();
  drain();
  EXPECT_EQ(pad_slot_find(a), -1);
  EXPECT_EQ(gamepad_word(), 0u);
}

// What reaches each port, read from the settings file a player's source
// comes from: a fresh file and one without either key (player 1 on the
// keyboard and the first pad, player 2 on the second), older ones with only
// the pad switches, one PLAY wrote before the switches followed the source,
// and named sources, Keyboard + Gamepad among them. Both pads hold Start and
// every key but Start's is down: a Keyboard port reads the eleven other
// buttons, a Gamepad port Start alone, a Keyboard + Gamepad port all twelve,
// a None port nothing.
TEST_F(VirtualPads, ThePlayersSourceAloneDecidesWhatReachesItsPort) {
  constexpr uint32_t kPad = SNES_START, kKeys = 0xFFF & ~kPad, kBoth = 0xFFF;
  struct Case {
    const char* what;
    const char* text;
    uint32_t port1, port2;
  };
  const Case cases[] = {
      {"a fresh config.ini", default_config_text_get(), kBoth, kPad},
      {"neither key", "[Sound]\nEnableAudio = 0\n", kBoth, kPad},
      {"older: both switches on", "[GamepadMap]\nEnableGamepad1 = true\nEnableGamepad2 = true\n", kBoth, kPad},
      {"older: only pad 2", "[GamepadMap]\nEnableGamepad1 = false\nEnableGamepad2 = true\n", kKeys, kPad},
      {"older: switches off", "[GamepadMap]\nEnableGamepad1 = false\nEnableGamepad2 = false\n", kKeys, 0},
      {"sources beside switches that disagree",
       "[GamepadMap]\nEnableGamepad1 = true\nEnableGamepad2 = true\n[Controller]\nSourceP1 = 1\nSourceP2 = 0\n", kKeys,
       0},
      {"named sources", "[Controller]\nSourceP1 = 2\nSourceP2 = 1\n[GamepadMap]\nEnableGamepad2 = true\n", kPad,
       kKeys},
      {"player 1 none, player 2 a pad", "[Controller]\nSourceP1 = 0\nSourceP2 = 2\n", 0, kPad},
      {"player 2 on keys and a pad", "[Controller]\nSourceP1 = 0\nSourceP2 = 5\n", 0, kBoth},
  };
  const std::string path = ::testing::TempDir() + "player_sources_" + std::to_string(::getpid()) + ".ini";
  keybinds_restore_defaults(1);
  keybinds_restore_defaults(2);
  keybinds_set(2, 6, SDL_SCANCODE_KP_ENTER);  // player 2's Start: a key of its own
  bool keys[SDL_SCANCODE_COUNT];
  for (bool& k : keys) k = true;
  keys[keybinds_get(1, 6)] = keys[keybinds_get(2, 6)] = false;  // Start's keys
  const SDL_JoystickID a = attach("pad A", 0x1234, 0x0001);
  const SDL_JoystickID b = attach("pad B", 0x4321, 0x0002);
  for (SDL_JoystickID id : {a, b}) {
    SDL_Joystick* j = SDL_OpenJoystick(id);
    ASSERT_NE(j, nullptr);
    handles_.push_back(j);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path, std::ios::binary) << c.text;
    testing::internal::CaptureStderr();
    config_load(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // An older build reading the switches drives the same pads.
    EXPECT_EQ(g_host_settings.enable_gamepad[0], (c.port1 & kPad) != 0);
    EXPECT_EQ(g_host_settings.enable_gamepad[1], (c.port2 & kPad) != 0);
    host_input_reset();
    testing::internal::CaptureStdout();
    gamepads_reassign();
    testing::internal::GetCapturedStdout();
    for (SDL_Joystick* j : handles_) SDL_SetJoystickVirtualButton(j, SDL_GAMEPAD_BUTTON_START, true);
    drain();
    keyboard_scan(keys);
    const uint32_t word = ports_word();
    EXPECT_EQ(word & 0xFFFu, c.port1) << std::hex << word;
    EXPECT_EQ(word >> 12 & 0xFFFu, c.port2) << std::hex << word;
    for (SDL_Joystick* j : handles_) SDL_SetJoystickVirtualButton(j, SDL_GAMEPAD_BUTTON_START, false);
    drain();
  }
  keybinds_restore_defaults(2);
  std::remove(path.c_str());
}

// Two pads pulled out and put back in the other order keep their players;
// a pad of another model than a player's GuidP plays for it while the
// remembered one is absent, with a line saying so, and yields the slot to
// the remembered pad when that one is connected and free.
TEST_F(VirtualPads, PadsComeBackToTheirPlayersAndAnAbsentRememberedPadLetsAnotherPlay) {
  SDL_JoystickID a = attach("pad A", 0x1234, 0x0001);
  SDL_JoystickID b = attach("pad B", 0x4321, 0x0002);
  testing::internal::CaptureStdout();
  drain();
  EXPECT_EQ(pad_slot_find(a), 0);
  EXPECT_EQ(pad_slot_find(b), 1);
  for (SDL_JoystickID id : {a, b}) SDL_DetachVirtualJoystick(id);
  ids_.clear();
  drain();
  EXPECT_EQ(pad_slot_find(a), -1);
  b = attach("pad B", 0x4321, 0x0002);
  drain();
  EXPECT_EQ(pad_slot_find(b), 1) << "pad B returned first";
  a = attach("pad A", 0x1234, 0x0001);
  drain();
  EXPECT_EQ(pad_slot_find(a), 0);
  testing::internal::GetCapturedStdout();

  const std::string guid_b = guid(b);
  for (SDL_JoystickID id : ids_) SDL_DetachVirtualJoystick(id);
  ids_.clear();
  host_input_reset();
  ASSERT_TRUE(set_player_guid(0, guid_b.c_str()));
  g_host_settings.source[1] = 0;
  testing::internal::CaptureStdout();
  a = attach("pad A", 0x1234, 0x0001);
  drain();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(pad_slot_find(a), 0) << out;
  EXPECT_NE(out.find("Player 1's remembered pad (GuidP1 = " + guid_b + ") is not connected, so 'pad A' plays instead"),
            std::string::npos)
      << out;
  // With the remembered pad connected and free, another model waits.
  b = attach("pad B", 0x4321, 0x0002);
  testing::internal::CaptureStdout();
  gamepads_reassign();
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(pad_slot_find(b), 0) << out;
  EXPECT_EQ(pad_slot_find(a), -1) << out;
  ASSERT_TRUE(set_player_guid(0, ""));
}

// GuidP1 and GuidP2 name pads A and B. Pad B is there first and plays for
// player 2, pad A, late, for player 1; pad C, of a model nobody remembers,
// stands in for player 1 while pad A is absent and goes back, with one line,
// when pad A arrives, while a remembered pad stands in for nobody.
TEST_F(VirtualPads, ALatePadFindsItsPlayerAndTheStandInGoesBack) {
  const SDL_JoystickID probe = attach_virtual_pad("pad A", 0x1234, 0x0001);
  const std::string guid_a = guid(probe);
  SDL_DetachVirtualJoystick(probe);
  struct Case {
    const char* what;
    bool with_c;
  } cases[] = {{"pads B then A", false}, {"pads B and C, then A", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_input_reset();
    testing::internal::CaptureStdout();
    const SDL_JoystickID b = attach("pad B", 0x4321, 0x0002);
    ASSERT_TRUE(set_player_guid(0, guid_a.c_str()));
    ASSERT_TRUE(set_player_guid(1, guid(b).c_str()));
    SDL_JoystickID stand_in = 0;
    if (c.with_c) stand_in = attach("pad C", 0x5555, 0x0003);
    gamepads_reassign();
    drain();
    EXPECT_EQ(pad_slot_find(b), 1);
    EXPECT_EQ(pad_slot_find(stand_in), c.with_c ? 0 : -1);
    const SDL_JoystickID a = attach("pad A", 0x1234, 0x0001);
    drain();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(pad_slot_find(a), 0) << out;
    EXPECT_EQ(pad_slot_find(b), 1) << out;
    EXPECT_EQ(pad_slot_find(stand_in), -1) << out;
    EXPECT_EQ(out.find("Player 2's remembered pad"), std::string::npos) << out;
    const std::string back = "Player 1's remembered pad 'pad A' is connected and plays; 'pad C' no longer stands in for it";
    EXPECT_EQ(out.find(back) != std::string::npos, c.with_c) << out;
    for (SDL_JoystickID id : ids_) SDL_DetachVirtualJoystick(id);
    ids_.clear();
    drain();
  }
  ASSERT_TRUE(set_player_guid(0, ""));
  ASSERT_TRUE(set_player_guid(1, ""));
}

// Without the gamepad subsystem there is nothing to list: the start-up's
// one line about it stays the only one.
TEST_F(InputTest, NoPadListWithoutTheGamepadSubsystem) {
  ASSERT_FALSE(SDL_WasInit(SDL_INIT_GAMEPAD));
  testing::internal::CaptureStdout();
  gamepads_open_all();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

int g_saves = 0, g_loads = 0;
void quick_save() { g_saves++; }
void quick_load() { g_loads++; }

TEST_F(VirtualPads, GameActionsFromThePadAndTheQuickSlot) {
  static const char* const kNames[] = {"Dash", "Quick save", "Quick load"};
  static GameDescriptor desc = {};
  desc.display_name = "input test";
  desc.game_action_names = kNames;
  desc.game_action_count = 3;
  host_descriptor_install(&desc);
  g_host_settings.source[0] = 2;
  g_host_settings.action_pad[0] = 1 + SDL_GAMEPAD_BUTTON_NORTH;
  g_host_settings.action_pad[1] = 1 + SDL_GAMEPAD_BUTTON_WEST;
  g_host_settings.action_pad[2] = 101;  // left stick beyond +16,384 on X
  const SDL_JoystickID a = attach("pad A", 0x1234, 0x0001);
  gamepad_open(a);
  ASSERT_EQ(pad_slot_find(a), 0);
  SDL_Joystick* j = SDL_OpenJoystick(a);
  ASSERT_NE(j, nullptr);
  handles_.push_back(j);
  EXPECT_EQ(game_actions_poll(), 0u);
  SDL_SetJoystickVirtualButton(j, SDL_GAMEPAD_BUTTON_NORTH, true);
  SDL_SetJoystickVirtualAxis(j, SDL_GAMEPAD_AXIS_LEFTX, 30000);
  SDL_UpdateJoysticks();
  EXPECT_EQ(game_actions_poll(), 0x1000u | 0x4000u);
  // With quick-state actions, actions 1 and 2 save and load the quick slot
  // once per press and leave the word; action 3 stays.
  desc.quick_state_actions = 1;
  const QuickStateOps ops = {quick_save, quick_load, nullptr, nullptr};
  quick_state_ops_set(&ops);
  EXPECT_EQ(game_actions_poll(), 0x4000u);
  EXPECT_EQ(game_actions_poll(), 0x4000u);
  SDL_SetJoystickVirtualButton(j, SDL_GAMEPAD_BUTTON_WEST, true);
  SDL_UpdateJoysticks();
  EXPECT_EQ(game_actions_poll(), 0x4000u);
  EXPECT_EQ(g_saves, 1);
  EXPECT_EQ(g_loads, 1);
  quick_state_ops_set(nullptr);
  host_descriptor_install(nullptr);
}

}  // namespace
