// The comfort menu in the host's main loop over a fake machine, driven by an
// SDL virtual gamepad: Select+L opens it, Down x 7 and Right set the battle
// speed to 3x, B closes it; Ctrl+M (the GameMenu command) opens it too.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/base/game_descriptor.h"
#include "host/config/host_config.h"
#include "host/loop/host_input.h"
#include "host/loop/host_state.h"
#include "host/config/keybinds.h"
#include "host/loop/main_loop.h"
#include "host/ui/modal.h"
#include "host/video/output_method.h"
#include "host/video/present.h"
#include "host/video/present_state.h"
#include "host/loop/present_timing.h"
#include "title/comfort.h"
#include "title/comfort_menu.h"

namespace {

int64_t g_us = 0;
double now_s() { return (double)g_us / 1e6; }
void delay(uint32_t ms) { g_us += ms ? (int64_t)ms * 1000 : 100; }

SDL_Joystick* g_joy = nullptr;
uint32_t g_fields = 0;
void run_frame(uint32_t) { g_fields++; }
const HostLoopMachine kMachine = {run_frame, nullptr, nullptr, nullptr, nullptr};

uint32_t g_buffer[512 * 480];
bool drawable(int32_t* w, int32_t* h) {
  *w = 640;
  *h = 480;
  return true;
}
void acquire(int32_t, int32_t, uint32_t** px, int32_t* pitch) {
  *px = g_buffer;
  *pitch = 512 * 4;
}
void present_fn() {}

void button(int b, bool down) {
  SDL_SetJoystickVirtualButton(g_joy, b, down);
  SDL_UpdateJoysticks();
}

// The pad script: Select+L from pass 5 until the menu has had a few pumps,
// then Down seven times, Right, and B; a press lasts two pumps.
uint32_t g_pump = 0;
uint64_t g_menu_ms = 0;
void pump_sleep(uint32_t ms) {
  g_menu_ms += ms;
  g_pump++;
  if (g_pump == 3) {
    button(SDL_GAMEPAD_BUTTON_BACK, false);
    button(SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, false);
  }
  const uint32_t step = g_pump >= 6 ? (g_pump - 6) / 4 : 99;
  const bool down = g_pump >= 6 && (g_pump - 6) % 4 < 2;
  if (step < 7)
    button(SDL_GAMEPAD_BUTTON_DPAD_DOWN, down);
  else if (step == 7)
    button(SDL_GAMEPAD_BUTTON_DPAD_RIGHT, down);
  else if (step == 8)
    button(SDL_GAMEPAD_BUTTON_SOUTH, down);
}
uint64_t menu_ticks() { return g_menu_ms; }

void pass_hook(uint32_t pass) {
  if (pass == 5) {
    button(SDL_GAMEPAD_BUTTON_BACK, true);
    button(SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, true);
  }
}

bool g_command = false;
bool game_menu_command() {
  const bool r = g_command;
  g_command = false;
  return r;
}

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class ComfortMenuHost : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const ComfortRow& r : g_comfort_rows) unsetenv(r.env);
    std::string tmpl = std::string(::testing::TempDir()) + "comfort_host_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    config_ = dir_ + "/config.ini";
    config_ini_path_set(config_.c_str());
    testing::internal::CaptureStderr();
    comfort_settings_load();
    testing::internal::GetCapturedStderr();
    comfort_menu_reset();

    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD | SDL_INIT_EVENTS)) << SDL_GetError();
    g_us = 1000000;
    present_timing_clock_set(now_s, delay);
    config_defaults(&g_host_settings);
    g_host_settings.vsync = 0;
    g_host_settings.source[0] = 2;  // player 1 on a gamepad
    set_player_count(2);
    reload_gamepad_map_section("no-such-config.ini");  // default bindings
    host_input_reset();
    SDL_VirtualJoystickDesc d;
    SDL_INIT_INTERFACE(&d);
    d.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    d.naxes = SDL_GAMEPAD_AXIS_COUNT;
    d.nbuttons = 15;
    d.vendor_id = 0x1234;
    d.product_id = 0x0042;
    d.name = "comfort pad";
    id_ = SDL_AttachVirtualJoystick(&d);
    ASSERT_NE(id_, 0u) << SDL_GetError();
    g_joy = SDL_OpenJoystick(id_);
    ASSERT_NE(g_joy, nullptr);
    gamepad_open(id_);
    ASSERT_EQ(pad_slot_find(id_), 0);

    desc_ = GameDescriptor{};
    desc_.display_name = "comfort host test";
    desc_.game_menu = &g_comfort_menu_ops;
    host_descriptor_install(&desc_);
    g_host = HostState{};
    g_host.machine = &kMachine;
    g_output_ops = OutputMethodOps{nullptr, nullptr, drawable, acquire, present_fn, nullptr};
    g_picture_geometry = {256, 224, 1, 1};
    ModalHostOps modal = {};
    modal.sleep_ms = pump_sleep;
    modal.ticks_ms = menu_ticks;
    modal_host_ops_set(&modal);
    loop_ops_ = HostLoopOps{};
    loop_ops_.game_menu_command = game_menu_command;
    host_loop_ops_set(&loop_ops_);
    host_main_loop_max_passes_set(20000);
    g_pump = 0;
    g_menu_ms = 0;
    g_fields = 0;
  }
  void TearDown() override {
    host_main_loop_pass_hook_set(nullptr);
    host_main_loop_max_passes_set(0);
    host_loop_ops_set(nullptr);
    modal_host_ops_set(nullptr);
    present_timing_clock_set(nullptr, nullptr);
    g_output_ops = OutputMethodOps{};
    present_shutdown();
    host_descriptor_install(nullptr);
    host_input_reset();
    if (g_joy) SDL_CloseJoystick(g_joy);
    g_joy = nullptr;
    if (id_) SDL_DetachVirtualJoystick(id_);
    SDL_Quit();
    comfort_menu_reset();
    config_ini_path_set(nullptr);
    for (const ComfortRow& r : g_comfort_rows) unsetenv(r.env);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string run(uint32_t stop) {
    g_host.stop_frame = stop;
    testing::internal::CaptureStderr();
    host_main_loop();
    return testing::internal::GetCapturedStderr();
  }
  std::string dir_, config_;
  SDL_JoystickID id_ = 0;
  GameDescriptor desc_;
  HostLoopOps loop_ops_;
};

TEST_F(ComfortMenuHost, SelectAndLOpenDownSevenAndRightSetBattleSpeedBCloses) {
  host_main_loop_pass_hook_set(pass_hook);
  const std::string log = run(40);
  const size_t open = log.find("game menu OPEN - guest frozen until it closes");
  ASSERT_NE(open, std::string::npos) << log;
  const size_t change = log.find("[comfort] BattleSpeed = 3x\n", open);
  ASSERT_NE(change, std::string::npos) << log;
  // Down x 7, Right, B: 6 + 8 x 4 pumps, closed on the pump after B.
  EXPECT_NE(log.find("game menu CLOSED after 39 pumps - guest resuming", change), std::string::npos) << log;
  EXPECT_EQ(log.find("game menu OPEN", open + 1), std::string::npos) << log;
  EXPECT_NE(slurp(config_).find("BattleSpeed = 3x\n"), std::string::npos) << slurp(config_);
  EXPECT_STREQ(std::getenv("VHLW_BATTLE_SPEED"), "3");
  EXPECT_EQ(comfort_menu_selected(), 7);
  EXPECT_FALSE(comfort_menu_is_open());
  EXPECT_EQ(g_fields, 40u);
}

// Ctrl+M reaches the loop as the GameMenu command, here on a pass that only
// waits for the field's deadline: the request waits for the pass that runs
// the field. Escape closes.
void escape_on_first_pump(uint32_t ms) {
  if (g_pump++ == 0) {
    SDL_Event e = {};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.key = SDLK_ESCAPE;
    SDL_PushEvent(&e);
  }
  g_menu_ms += ms;
}
void command_at_pass_3(uint32_t pass) {
  if (pass == 3) g_command = true;
}

TEST_F(ComfortMenuHost, TheGameMenuCommandOpensItAndEscapeCloses) {
  ModalHostOps modal = {};
  modal.sleep_ms = escape_on_first_pump;
  modal.ticks_ms = menu_ticks;
  modal_host_ops_set(&modal);
  host_main_loop_pass_hook_set(command_at_pass_3);
  const std::string log = run(10);
  EXPECT_NE(log.find("game menu OPEN - guest frozen until it closes"), std::string::npos) << log;
  EXPECT_NE(log.find("game menu CLOSED after 2 pumps - guest resuming"), std::string::npos) << log;
  EXPECT_FALSE(comfort_menu_is_open());
}

// Taps quicker than a pump: each key or pad button goes down and up again
// between two pumps, so the menu never finds it held when it reads the pad
// word; every tap still counts. Down seven times, Right and B, on player 1's
// keyboard (keybinds.ini's default keys) or on player 1's pad: a player
// plays on its one source.
void key_tap(SDL_Scancode sc, SDL_Keycode key) {
  SDL_Event e = {};
  e.type = SDL_EVENT_KEY_DOWN;
  e.key.scancode = sc;
  e.key.key = key;
  e.key.down = true;
  SDL_PushEvent(&e);
  e.type = SDL_EVENT_KEY_UP;
  e.key.down = false;
  SDL_PushEvent(&e);
}
bool g_taps_on_pad = false;
void tap(SDL_Scancode sc, SDL_Keycode key, int pad_button) {
  if (!g_taps_on_pad) return key_tap(sc, key);
  button(pad_button, true);
  button(pad_button, false);
}
void quick_taps(uint32_t ms) {
  g_menu_ms += ms;
  const uint32_t pump = g_pump++;
  // Every other pump, from the one after the menu's first (priming) read.
  if (pump % 2 == 1 && pump <= 13) tap(SDL_SCANCODE_DOWN, SDLK_DOWN, SDL_GAMEPAD_BUTTON_DPAD_DOWN);
  if (pump == 15) tap(SDL_SCANCODE_RIGHT, SDLK_RIGHT, SDL_GAMEPAD_BUTTON_DPAD_RIGHT);
  if (pump == 17) tap(SDL_SCANCODE_Z, SDLK_Z, SDL_GAMEPAD_BUTTON_SOUTH);  // B
}

struct TapSource {
  const char* name;
  bool on_pad;
};
class ComfortMenuTaps : public ComfortMenuHost, public ::testing::WithParamInterface<TapSource> {};

TEST_P(ComfortMenuTaps, TapsShorterThanAPumpAreNotLost) {
  keybinds_restore_defaults(1);
  g_taps_on_pad = GetParam().on_pad;
  g_host_settings.source[0] = g_taps_on_pad ? 2 : 1;
  ModalHostOps modal = {};
  modal.sleep_ms = quick_taps;
  modal.ticks_ms = menu_ticks;
  modal_host_ops_set(&modal);
  host_main_loop_pass_hook_set(command_at_pass_3);
  const std::string log = run(10);
  g_taps_on_pad = false;
  EXPECT_NE(log.find("[comfort] BattleSpeed = 3x\n"), std::string::npos) << log;
  EXPECT_NE(log.find("game menu CLOSED after 19 pumps - guest resuming"), std::string::npos) << log;
  EXPECT_EQ(comfort_menu_selected(), 7);
  EXPECT_FALSE(comfort_menu_is_open());
}
INSTANTIATE_TEST_SUITE_P(OnePlayerSource, ComfortMenuTaps,
                         ::testing::Values(TapSource{"keyboard", false}, TapSource{"pad", true}),
                         [](const ::testing::TestParamInfo<TapSource>& i) { return std::string(i.param.name); });

}  // namespace
