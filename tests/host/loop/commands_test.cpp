// The command dispatcher over a fake machine: keys and pad buttons through
// their bindings, the press/release rules, the request flags, the
// screenshot rate limit and the game-image comparison.
#include "host/loop/commands.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/base/game_descriptor.h"
#include "host/config/host_config.h"
#include "host/loop/host_input.h"
#include "host/config/keybinds.h"
#include "host/loop/main_loop.h"
#include "host/ui/modal.h"
#include "tests/host/host_test_util.h"

namespace {

struct Fake {
  std::vector<int> slots;
  int resets = 0;
  int timeline = 0;
  double now = 100.0;
  std::vector<int> run_ahead;
  bool speculating = false;
  int depth = 0;  // run-ahead's depth in use
};
Fake g_fake;

const CommandMachineOps kFakeOps = {
    [](int c) { g_fake.slots.push_back(c); },
    [] { g_fake.resets++; },
    [] { g_fake.timeline++; },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [] { return g_fake.now; },
    [](int frames) { g_fake.run_ahead.push_back(frames); },
    [] { return g_fake.speculating; },
    nullptr,
};

class Commands : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    g_fake = Fake{};
    config_defaults(&g_host_settings);
    set_player_count(2);
    reload_keymap_section("no-such-config.ini");
    reload_gamepad_map_section("no-such-config.ini");
    host_input_reset();
    commands_reset();
    commands_install();
    command_machine_ops_set(&kFakeOps);
    host_pause_set(false);
    host_turbo_set(false);
  }
  void TearDown() override {
    host_modal_set(false);
    host_input_reset();
    command_machine_ops_set(nullptr);
    HostTempDir::TearDown();
  }
};

TEST_F(Commands, KeysThroughTheKeyMap) {
  ASSERT_TRUE(config_apply_key(CONFIG_SECTION_KEYMAP, "Load", "F1, F2"));
  ASSERT_TRUE(config_apply_key(CONFIG_SECTION_KEYMAP, "Save", "Shift+F1, Shift+F2"));
  struct Case {
    const char* what;
    uint32_t key, mod;
    std::vector<int> slots;
    int resets, timeline;
    bool paused;
  };
  const Case cases[] = {
      {"F2 loads slot 1", SDLK_F2, 0, {26}, 0, 1, false},
      {"F1 loads slot 0", SDLK_F1, 0, {25}, 0, 1, false},
      {"Shift+F2 saves slot 1", SDLK_F2, SDL_KMOD_LSHIFT, {46}, 0, 0, false},
      {"Ctrl+r resets", SDLK_R, SDL_KMOD_LCTRL, {}, 1, 1, false},
      {"p pauses", SDLK_P, 0, {}, 0, 0, true},
      {"Shift+p pauses too", SDLK_P, SDL_KMOD_LSHIFT, {}, 0, 0, true},
      {"an unbound key does nothing", SDLK_F11 + 100, 0, {}, 0, 0, false},
  };
  for (const Case& c : cases) {
    g_fake = Fake{};
    host_pause_set(false);
    key_event_command(c.key, c.mod, true);
    key_event_command(c.key, c.mod, false);  // releases act on nothing here
    EXPECT_EQ(g_fake.slots, c.slots) << c.what;
    EXPECT_EQ(g_fake.resets, c.resets) << c.what;
    EXPECT_EQ(g_fake.timeline, c.timeline) << c.what;
    EXPECT_EQ(host_paused(), c.paused) << c.what;
  }
}

TEST_F(Commands, HeldCommandsFollowPressAndRelease) {
  // Turbo from its key (Tab by default) and from a pad button.
  ASSERT_TRUE(config_apply_key(CONFIG_SECTION_GAMEPADMAP, "Turbo", "Rb"));
  key_event_command(SDLK_TAB, 0, true);
  EXPECT_TRUE(host_turbo());
  key_event_command(SDLK_TAB, 0, false);
  EXPECT_FALSE(host_turbo());
  pad_button_change(0, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, true);
  EXPECT_TRUE(host_turbo());
  pad_button_change(0, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, false);
  EXPECT_FALSE(host_turbo());

  // Player 1's Up (the Up key) and player 2's A through the key word, player
  // 2 on the keyboard; keys press nothing for a player on a pad or none.
  ASSERT_TRUE(config_apply_key(CONFIG_SECTION_KEYMAP, "ControlsP2", ",,,,,,k"));
  for (int32_t source : {2, 0}) {
    g_host_settings.source[1] = source;
    key_event_command(SDLK_K, 0, true);
    EXPECT_EQ(command_key_word(), 0u) << source;
    key_event_command(SDLK_K, 0, false);
  }
  g_host_settings.source[1] = 1;
  key_event_command(SDLK_UP, 0, true);
  key_event_command(SDLK_K, 0, true);
  EXPECT_EQ(command_key_word(), (uint32_t)SNES_UP | (uint32_t)SNES_A << 12);
  key_event_command(SDLK_UP, 0, false);
  EXPECT_EQ(command_key_word(), (uint32_t)SNES_A << 12);
  key_event_command(SDLK_K, 0, false);
  EXPECT_EQ(command_key_word(), 0u);
}

// A key moved to another button in keybinds.ini presses only its new one:
// config.ini's default Controls keys give way to a keybinds.ini section of
// player 1, while a Controls row the user wrote and the other rows' defaults
// stay. Keys of either file press nothing while player 1 is on the pad.
TEST_F(Commands, KeysMovedInKeybindsIniLeaveTheirOldButtons) {
  struct Key {
    SDL_Keycode code;
    SDL_Scancode scancode;
  };
  const Key kReturn = {SDLK_RETURN, SDL_SCANCODE_RETURN}, kJ = {SDLK_J, SDL_SCANCODE_J}, kX = {SDLK_X, SDL_SCANCODE_X};
  struct Press {
    Key key;
    uint32_t word;  // player 1's buttons while it is held
  };
  struct Case {
    const char* what;
    std::string keymap;    // config.ini's [KeyMap] lines
    const char* keybinds;  // null: no keybinds.ini
    int32_t source;        // player 1: 1 keyboard, 2 gamepad
    std::vector<Press> presses;
  };
  const std::string controls = "Controls = Up,Down,Left,Right,Right Shift,Return,x,z,s,a,c,v\n";
  const Case cases[] = {
      {"start moved to J", "", "[player1]\nstart = J\n", 1, {{kReturn, 0}, {kJ, SNES_START}, {kX, SNES_A}}},
      {"start moved to J, player 1 on the pad", "", "[player1]\nstart = J\n", 2, {{kReturn, 0}, {kJ, 0}, {kX, 0}}},
      {"no keybinds.ini: the default Controls row", "", nullptr, 1, {{kReturn, SNES_START}, {kX, SNES_A}, {kJ, 0}}},
      {"no keybinds.ini, player 1 on the pad", "", nullptr, 2, {{kReturn, 0}, {kX, 0}}},
      {"keybinds.ini for player 2 only", "", "[player2]\nstart = K\n", 1, {{kReturn, SNES_START}}},
      {"a Controls row written in config.ini, player 1 on the pad", controls, "[player1]\nstart = J\n", 2,
       {{kReturn, 0}, {kJ, 0}}},
      {"a Controls row written in config.ini, player 1 on the keyboard", controls, "[player1]\nstart = J\n", 1,
       {{kReturn, SNES_START}, {kJ, SNES_START}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(path("config.ini"), "[KeyMap]\n" + c.keymap);
    unlink(path("keybinds.ini").c_str());
    if (c.keybinds) write(path("keybinds.ini"), c.keybinds);
    testing::internal::CaptureStdout();
    config_load(path("config.ini").c_str());
    keybinds_load_file(path("keybinds.ini").c_str());
    testing::internal::GetCapturedStdout();
    g_host_settings.source[0] = c.source;
    for (const Press& p : c.presses) {
      SCOPED_TRACE(SDL_GetKeyName(p.key.code));
      bool keys[SDL_SCANCODE_COUNT] = {};
      keys[p.key.scancode] = true;
      key_event_command(p.key.code, 0, true);
      keyboard_scan(keys);
      EXPECT_EQ((command_key_word() | keyboard_word()) & 0xFFFu, p.word);
      key_event_command(p.key.code, 0, false);
      keys[p.key.scancode] = false;
      keyboard_scan(keys);
      EXPECT_EQ((command_key_word() | keyboard_word()) & 0xFFFu, 0u);
    }
    // The other rows keep their default keys.
    g_fake.slots.clear();
    key_event_command(SDLK_F1, 0, true);
    key_event_command(SDLK_F1, 0, false);
    EXPECT_EQ(g_fake.slots, std::vector<int>{25});
  }
  // The launcher's apply step re-reads the key map before keybinds.ini: the
  // order does not bring the old key back.
  write(path("config.ini"), "[KeyMap]\n");
  write(path("keybinds.ini"), "[player1]\nstart = J\n");
  testing::internal::CaptureStdout();
  keybinds_load_file(path("keybinds.ini").c_str());
  reload_keymap_section(path("config.ini").c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(keymap_lookup(SDLK_RETURN, 0), 0);
  EXPECT_EQ(keymap_lookup(SDLK_RIGHT, 0), 0);
  EXPECT_EQ(keymap_lookup(SDLK_TAB, 0), 69);
  // A keybinds.ini without player 1's section gives the default row back.
  write(path("keybinds.ini"), "# no sections\n");
  testing::internal::CaptureStdout();
  keybinds_load_file(path("keybinds.ini").c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(keymap_lookup(SDLK_RETURN, 0), 6);
}

TEST_F(Commands, PadResetIgnoredWhileAModalScreenHoldsTheInput) {
  ASSERT_TRUE(config_apply_key(CONFIG_SECTION_GAMEPADMAP, "Reset", "Back"));
  host_modal_set(true);
  pad_button_change(0, SDL_GAMEPAD_BUTTON_BACK, true);
  pad_button_change(0, SDL_GAMEPAD_BUTTON_BACK, false);
  EXPECT_EQ(g_fake.resets, 0);
  host_modal_set(false);
  pad_button_change(0, SDL_GAMEPAD_BUTTON_BACK, true);
  EXPECT_EQ(g_fake.resets, 1);
  EXPECT_EQ(g_fake.timeline, 1);
}

// A quit asked for inside a speculative field would be undone by the
// rollback: it is not queued then.
TEST_F(Commands, ExitRequestIsNotQueuedDuringSpeculation) {
  ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS));
  SDL_Event e;
  for (const bool speculating : {true, false}) {
    while (SDL_PollEvent(&e)) {
    }
    g_fake.speculating = speculating;
    host_exit_request();
    SDL_PumpEvents();
    EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_EVENT_QUIT, SDL_EVENT_QUIT), speculating ? 0 : 1)
        << speculating;
  }
  SDL_Quit();
}

TEST_F(Commands, KeyRepeatsDoNotToggleAgain) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_EVENT_KEY_DOWN;
  e.key.key = SDLK_P;
  key_event_route(&e);
  e.key.repeat = true;
  key_event_route(&e);
  key_event_route(&e);
  EXPECT_TRUE(host_paused());
}

// ToggleRunAhead steps on from the depth in use, which QUILLON_RUNAHEAD may
// have set over config.ini's value: 3 goes to 4, then off, then 1.
TEST_F(Commands, ToggleRunAheadStepsFromTheDepthInUse) {
  CommandMachineOps ops = kFakeOps;
  ops.run_ahead_set = [](int frames) {
    g_fake.run_ahead.push_back(frames);
    g_fake.depth = frames;
  };
  ops.run_ahead_frames = [] { return g_fake.depth; };
  command_machine_ops_set(&ops);
  g_host_settings.run_ahead = 0;
  g_fake.depth = 3;
  for (const int want : {4, 0, 1}) {
    command_dispatch(155, true);
    EXPECT_EQ(g_host_settings.run_ahead, want);
  }
  EXPECT_EQ(g_fake.run_ahead, (std::vector<int>{4, 0, 1}));
  command_machine_ops_set(&kFakeOps);
}

TEST_F(Commands, OnePressActions) {
  // ToggleRunAhead cycles off, 1 to 4 and off again, handing each value to
  // run-ahead; the setting saved is always one the launcher offers.
  for (int i = 0; i < 7; i++) command_dispatch(155, true);
  EXPECT_EQ(g_host_settings.run_ahead, 2);
  EXPECT_TRUE(g_settings_changed);
  EXPECT_EQ(g_fake.run_ahead, (std::vector<int>{1, 2, 3, 4, 0, 1, 2}));
  // A value written by hand runs as the nearest offered one: above 4 as 4,
  // so the next press is off; below 0 as off, so the next is 1.
  for (const auto& [written, next] : {std::pair{5, 0}, std::pair{7, 0}, std::pair{-2, 1}}) {
    g_host_settings.run_ahead = written;
    command_dispatch(155, true);
    EXPECT_EQ(g_host_settings.run_ahead, next) << written;
  }
  g_fake.run_ahead.clear();
  g_host_settings.run_ahead = 6;
  // A title that forbids run-ahead ignores the command.
  static GameDescriptor no_run_ahead = {};
  no_run_ahead.display_name = "no run-ahead";
  no_run_ahead.no_run_ahead = 1;
  host_descriptor_install(&no_run_ahead);
  command_dispatch(155, true);
  EXPECT_EQ(g_host_settings.run_ahead, 6);
  EXPECT_TRUE(g_fake.run_ahead.empty());
  host_descriptor_install(nullptr);

  // Requests are taken once.
  command_dispatch(77, true);
  EXPECT_TRUE(command_state_menu_take());
  EXPECT_FALSE(command_state_menu_take());
  command_dispatch(78, false);  // a release asks for nothing
  EXPECT_FALSE(command_rewind_take());
  command_dispatch(78, true);
  EXPECT_TRUE(command_rewind_take());
  // No in-game launcher and no game menu without a title that has them.
  command_dispatch(80, true);
  command_dispatch(159, true);
  EXPECT_FALSE(command_launcher_take());
  EXPECT_FALSE(command_game_menu_take());

  testing::internal::CaptureStdout();
  command_dispatch(73, true);
  command_dispatch(74, true);
  for (int c : {0, 156, 157, 158, 160, -3, 1000}) command_dispatch(c, true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "New renderer = 1\n"
            "Widescreen is a per-title presentation setting; see the launcher's Mods page.\n");
  EXPECT_TRUE(g_fake.slots.empty());
  EXPECT_EQ(g_fake.resets, 0);
}

TEST_F(Commands, ScreenshotsAtMostTwiceASecond) {
  const std::string msg =
      "Screenshots require Renderer = opengl in config.ini's [Graphics] (shaders share the same limitation).\n";
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  command_dispatch(79, true);
  g_fake.now += 0.3;
  command_dispatch(79, true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Screenshot skipped: one was requested less than half a second ago\n")
      << "a dropped request says so";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), msg);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  g_fake.now += 0.25;
  command_dispatch(79, true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), msg);
}

// The menu fakes: what opened it and with which word.
std::vector<uint32_t> g_opened;
bool g_gesture_opens = false;
const StateMenuSeam kMenu = {[](uint32_t p) { g_opened.push_back(p); },
                             [](uint32_t) { return g_gesture_opens; }};

TEST_F(Commands, StateMenuFromTheCommandAndTheGesture) {
  g_opened.clear();
  state_menu_seam_set(&kMenu);
  struct Step {
    bool command, gesture;
    bool opened;
    size_t opens;  // open calls so far (the gesture opens the menu itself)
  } steps[] = {
      {false, false, false, 0},
      {false, true, true, 0},   // Select+R just pressed
      {true, false, true, 1},   // the command opens it as if pressed
      {true, true, true, 1},    // both at once: one opening
      {false, false, false, 1}, // the command was taken
  };
  for (const Step& s : steps) {
    if (s.command) command_dispatch(77, true);
    g_gesture_opens = s.gesture;
    EXPECT_EQ(state_menu_request(0x123), s.opened);
    EXPECT_EQ(g_opened.size(), s.opens);
  }
  state_menu_seam_set(nullptr);
}

TEST_F(Commands, StateMenuFromThePadBinding) {
  g_opened.clear();
  state_menu_seam_set(&kMenu);
  GameDescriptor d{};
  d.save_menu_pad = 1;
  host_descriptor_install(&d);
  g_host_settings.save_state_menu_pad = 5;  // raw pad button 4
  g_pad_slots[0].raw_buttons = 1u << 4;  // already held when polling starts
  state_menu_pad_poll();
  EXPECT_FALSE(state_menu_request(0));
  g_pad_slots[0].raw_buttons = 0;
  state_menu_pad_poll();
  EXPECT_FALSE(state_menu_request(0));
  g_pad_slots[0].raw_buttons = 1u << 4;
  state_menu_pad_poll();
  state_menu_pad_poll();  // still held: one request
  EXPECT_TRUE(state_menu_request(0x800));
  EXPECT_FALSE(state_menu_request(0x800));
  command_dispatch(77, true);
  EXPECT_TRUE(state_menu_request(0x4));
  EXPECT_EQ(g_opened, (std::vector<uint32_t>{0x800, 0x4}));
  g_pad_slots[0].raw_buttons = 0;
  host_descriptor_install(nullptr);
  state_menu_seam_set(nullptr);
}

std::vector<std::string> g_strip;
const RewindOps kStrip = {nullptr,
                          nullptr,
                          nullptr,
                          [](int d) { g_strip.push_back(d > 0 ? "+1" : "-1"); },
                          [] { g_strip.push_back("commit"); },
                          [] { g_strip.push_back("cancel"); },
                          nullptr,
                          nullptr};

TEST_F(Commands, FilmStripKeys) {
  rewind_ops_set(&kStrip);
  keybinds_restore_defaults(1);  // player 1's Left and Right are the arrow keys
  struct Case {
    int32_t source;
    uint32_t key;
    const char* want;  // empty: ignored
  } cases[] = {
      {2, SDLK_RETURN, "commit"}, {2, SDLK_SPACE, "commit"}, {2, SDLK_ESCAPE, "cancel"},
      {2, SDLK_RIGHT, "+1"},      {2, SDLK_LEFT, "-1"},      {1, SDLK_RIGHT, ""},
      {1, SDLK_LEFT, ""},         {1, SDLK_RETURN, "commit"}, {2, SDLK_A, ""},
  };
  for (const Case& c : cases) {
    g_strip.clear();
    g_host_settings.source[0] = c.source;
    film_strip_key(c.key);
    EXPECT_EQ(g_strip, c.want[0] ? std::vector<std::string>{c.want} : std::vector<std::string>{})
        << c.source << " " << c.key;
  }
  // Keys not bound to player 1 still step on the keyboard.
  keybinds_set(1, 10, 4);  // player 1's left moves to the A key
  g_strip.clear();
  g_host_settings.source[0] = 1;
  film_strip_key(SDLK_LEFT);
  EXPECT_EQ(g_strip, std::vector<std::string>{"-1"});
  keybinds_restore_defaults(1);
  rewind_ops_set(nullptr);
}

TEST_F(Commands, SameGameImage) {
  write(path("a.sfc"), "ABCD");
  write(path("b.sfc"), "ABCD");
  write(path("c.sfc"), "ABCE");
  write(path("d.sfc"), "ABC");
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"", "x.sfc", true},         {"a.sfc", "", true},       {"a.sfc", "a.sfc", true},
      {"a.sfc", "b.sfc", true},    {"a.sfc", "c.sfc", false}, {"a.sfc", "d.sfc", false},
      {"a.sfc", "none.sfc", false}, {"none.sfc", "none2.sfc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(same_game_image(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
