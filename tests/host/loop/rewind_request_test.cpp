// The host's rewind request over a fake machine and a fake ring that records
// its calls: the Rewind key, the RewindGesture on an SDL virtual pad, the
// save-state menu and pausing around the request, a ring without two
// snapshots, and the film strip's keys through its modal loop.
#include "host/loop/rewind_request.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/base/game_descriptor.h"
#include "host/loop/commands.h"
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
#include "tests/host/host_test_util.h"

namespace {

int64_t g_us = 0;
double now_s() { return (double)g_us / 1e6; }
void delay(uint32_t ms) { g_us += ms ? (int64_t)ms * 1000 : 100; }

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

// The fake ring: what was called, in order. The strip closes itself after a
// few pumps when nothing else closed it.
struct Ring {
  bool enter_answer = true;
  bool active = false;
  std::vector<std::string> calls;
  int opens = 0;
  uint32_t pumps = 0;
} g_ring;
bool ring_active() { return g_ring.active; }
bool ring_enter() {
  g_ring.calls.push_back("enter");
  g_ring.active = g_ring.enter_answer;
  if (g_ring.active) g_ring.opens++;
  g_ring.pumps = 0;
  return g_ring.enter_answer;
}
void ring_step(int d) { g_ring.calls.push_back(d > 0 ? "step+1" : "step-1"); }
void ring_commit() {
  g_ring.calls.push_back("commit");
  g_ring.active = false;
}
void ring_cancel() {
  g_ring.calls.push_back("cancel");
  g_ring.active = false;
}
void modal_sleep(uint32_t ms) {
  g_us += (int64_t)ms * 1000;
  if (++g_ring.pumps >= 3) g_ring.active = false;
}
uint64_t modal_ticks() { return (uint64_t)(g_us / 1000); }

// The save-state menu: open while the flag says so; its pad step closes it.
bool g_menu_open = false;
int g_menu_pumps = 0;
bool menu_is_open() { return g_menu_open; }
void menu_close() { g_menu_open = false; }
void menu_pad(uint32_t, uint64_t) {
  if (g_menu_open && ++g_menu_pumps >= 2) g_menu_open = false;
}

// Actions run once at the start of the given pass.
std::map<uint32_t, std::function<void()>> g_script;
void pass_hook(uint32_t pass) {
  auto it = g_script.find(pass);
  if (it != g_script.end()) it->second();
}

void push_key(SDL_EventType type, SDL_Keycode key) {
  SDL_Event e = {};
  e.type = type;
  e.key.key = key;
  e.key.scancode = SDL_GetScancodeFromKey(key, nullptr);
  e.key.down = type == SDL_EVENT_KEY_DOWN;
  ASSERT_TRUE(SDL_PushEvent(&e)) << SDL_GetError();
}

class RewindRequest : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMEPAD)) << SDL_GetError();
    g_us = 1000000;
    g_fields = 0;
    g_ring = Ring{};
    g_menu_open = false;
    g_menu_pumps = 0;
    g_script.clear();
    present_timing_clock_set(now_s, delay);
    config_defaults(&g_host_settings);
    g_host_settings.vsync = 0;
    g_host_settings.source[0] = 2;  // player 1 on a gamepad
    set_player_count(2);
    host_input_reset();
    reload_keymap_section("no-such-config.ini");  // Rewind on F12
    reload_gamepad_map_section("no-such-config.ini");
    ASSERT_TRUE(config_apply_key(CONFIG_SECTION_GAMEPADMAP, "Controls",
                                 "DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, Rb"));
    commands_reset();
    commands_install();
    desc_ = GameDescriptor{};
    desc_.display_name = "rewind test";
    host_descriptor_install(&desc_);
    g_host = HostState{};
    g_host.machine = &kMachine;
    gesture("");  // the default, Select+R3
    g_output_ops = OutputMethodOps{nullptr, nullptr, drawable, acquire, present_fn, nullptr};
    g_picture_geometry = {256, 224, 1, 1};
    HostLoopOps loop = {};
    loop.key_binding = key_event_route;
    loop.command = [](int action) { command_dispatch(action, true); };
    host_loop_ops_set(&loop);
    ModalHostOps modal = {};
    modal.key_binding = key_event_route;
    modal.pad_word = [] { return 0u; };
    modal.sleep_ms = modal_sleep;
    modal.ticks_ms = modal_ticks;
    modal_host_ops_set(&modal);
    SaveMenuOps menu = {};
    menu.is_open = menu_is_open;
    menu.close = menu_close;
    menu.pad = menu_pad;
    save_menu_ops_set(&menu);
    // The program's request and keys, then the ring behind them.
    rewind_ops_set(nullptr);
    rewind_request_install();
    RewindOps rw = *rewind_ops();
    rw.active = ring_active;
    rw.enter = ring_enter;
    rw.step = ring_step;
    rw.commit = ring_commit;
    rw.cancel = ring_cancel;
    rewind_ops_set(&rw);
    host_main_loop_pass_hook_set(pass_hook);
  }
  void TearDown() override {
    for (SDL_Joystick* j : handles_) SDL_CloseJoystick(j);
    for (SDL_JoystickID id : ids_) SDL_DetachVirtualJoystick(id);
    host_input_reset();
    host_main_loop_pass_hook_set(nullptr);
    host_main_loop_max_passes_set(0);
    host_pause_set(false);
    host_loop_ops_set(nullptr);
    modal_host_ops_set(nullptr);
    save_menu_ops_set(nullptr);
    rewind_ops_set(nullptr);
    present_timing_clock_set(nullptr, nullptr);
    g_output_ops = OutputMethodOps{};
    present_shutdown();
    host_descriptor_install(nullptr);
    SDL_Quit();
    HostTempDir::TearDown();
  }
  void gesture(const char* setting) {
    g_host.rewind_gesture = PadGestureState{};
    testing::internal::CaptureStderr();
    load_pad_gesture(&g_host.rewind_gesture.gesture, setting, "Select+R3", "rewind", "RewindGesture");
    testing::internal::GetCapturedStderr();
  }
  void run(uint32_t passes) {
    host_main_loop_max_passes_set(passes);
    testing::internal::CaptureStderr();
    host_main_loop();
    log_ = testing::internal::GetCapturedStderr();
  }
  // Player 1's pad: an SDL virtual gamepad, assigned by the loop's events.
  SDL_Joystick* attach_pad() {
    SDL_VirtualJoystickDesc d;
    SDL_INIT_INTERFACE(&d);
    d.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    d.naxes = SDL_GAMEPAD_AXIS_COUNT;
    d.nbuttons = 15;
    d.name = "rewind test pad";
    const SDL_JoystickID id = SDL_AttachVirtualJoystick(&d);
    EXPECT_NE(id, 0u) << SDL_GetError();
    ids_.push_back(id);
    SDL_Joystick* j = SDL_OpenJoystick(id);
    EXPECT_NE(j, nullptr) << SDL_GetError();
    handles_.push_back(j);
    return j;
  }
  static void hold(SDL_Joystick* j, std::vector<int> buttons, bool down) {
    for (int b : buttons) SDL_SetJoystickVirtualButton(j, b, down);
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
  }
  GameDescriptor desc_;
  std::string log_;
  std::vector<SDL_JoystickID> ids_;
  std::vector<SDL_Joystick*> handles_;
};

TEST_F(RewindRequest, TheRewindKeyOpensTheStripOnceOnItsPress) {
  g_script[10] = [] { push_key(SDL_EVENT_KEY_DOWN, SDLK_F12); };
  g_script[30] = [] { push_key(SDL_EVENT_KEY_UP, SDLK_F12); };
  run(60);
  EXPECT_EQ(g_ring.calls, std::vector<std::string>{"enter"});
  EXPECT_EQ(g_ring.opens, 1);
  EXPECT_EQ(count(log_, "rewind filmstrip OPEN"), 1) << log_;
  EXPECT_EQ(count(log_, "rewind filmstrip CLOSED after 3 pumps"), 1) << log_;
}

// The gesture fires once per hold, as the setting names it.
TEST_F(RewindRequest, TheGestureOnAVirtualPad) {
  const int kBack = SDL_GAMEPAD_BUTTON_BACK, kR3 = SDL_GAMEPAD_BUTTON_RIGHT_STICK,
            kLb = SDL_GAMEPAD_BUTTON_LEFT_SHOULDER;
  struct Case {
    const char* setting;
    std::vector<int> buttons;
    int opens;  // over two holds
  } cases[] = {
      {"", {kBack, kR3}, 2},
      {"Select+R3", {kBack}, 0},
      {"none", {kBack, kR3}, 0},
      {"Select+L", {kBack, kLb}, 2},
      {"Select+L", {kBack, kR3}, 0},
  };
  SDL_Joystick* j = attach_pad();
  for (const Case& c : cases) {
    g_ring = Ring{};
    g_script.clear();
    gesture(c.setting);
    g_script[10] = [&] { hold(j, c.buttons, true); };
    g_script[40] = [&] { hold(j, c.buttons, false); };
    g_script[60] = [&] { hold(j, c.buttons, true); };
    g_script[90] = [&] { hold(j, c.buttons, false); };
    run(120);
    ASSERT_EQ(pad_slot_find(SDL_GetJoystickID(j)), 0);
    EXPECT_EQ(g_ring.opens, c.opens) << c.setting;
    EXPECT_EQ(count(log_, "rewind filmstrip OPEN"), c.opens) << c.setting;
  }
}

TEST_F(RewindRequest, IgnoredWhileTheSaveStateMenuIsOpen) {
  g_script[10] = [] {
    g_menu_open = true;
    push_key(SDL_EVENT_KEY_DOWN, SDLK_F12);
  };
  run(60);
  EXPECT_TRUE(g_ring.calls.empty());
  EXPECT_EQ(count(log_, "save-state browser CLOSED"), 1) << log_;
  EXPECT_EQ(count(log_, "rewind filmstrip OPEN"), 0) << log_;
}

TEST_F(RewindRequest, APausedPassOpensIt) {
  host_pause_set(true);
  g_host.paused = true;
  g_script[5] = [] { push_key(SDL_EVENT_KEY_DOWN, SDLK_F12); };
  run(20);
  EXPECT_EQ(g_fields, 0u);
  EXPECT_EQ(g_ring.opens, 1);
  EXPECT_EQ(count(log_, "rewind filmstrip OPEN"), 1) << log_;
}

// With fewer than two snapshots (enter answers false) nothing opens and the
// pass runs its field, as it does without a ring at all.
TEST_F(RewindRequest, WithoutTwoSnapshotsTheFieldRuns) {
  g_host_settings.disable_frame_delay = true;  // one field per pass
  for (const bool ring : {true, false}) {
    g_fields = 0;
    g_ring = Ring{};
    g_ring.enter_answer = false;
    if (!ring) {
      RewindOps rw = *rewind_ops();
      rw.enter = nullptr;
      rewind_ops_set(&rw);
    }
    g_script[5] = [] { push_key(SDL_EVENT_KEY_DOWN, SDLK_F12); };
    run(20);
    EXPECT_EQ(g_fields, 20u) << ring;
    EXPECT_EQ(g_ring.calls, ring ? std::vector<std::string>{"enter"} : std::vector<std::string>{}) << ring;
    EXPECT_EQ(count(log_, "rewind filmstrip OPEN"), 0) << log_;
  }
}

// Key downs pushed while the strip is open reach film_strip_key through the
// modal loop; Right and Left are the pad's when player 1 plays on the
// keyboard with that key bound.
TEST_F(RewindRequest, FilmStripKeysThroughTheModalLoop) {
  keybinds_restore_defaults(1);  // player 1's Left and Right are the arrow keys
  struct Case {
    int32_t source;
    SDL_Keycode key;
    std::vector<std::string> want;
  } cases[] = {
      {2, SDLK_RETURN, {"commit"}}, {2, SDLK_SPACE, {"commit"}}, {2, SDLK_ESCAPE, {"cancel"}},
      {2, SDLK_RIGHT, {"step+1"}},  {2, SDLK_LEFT, {"step-1"}},  {1, SDLK_RIGHT, {}},
      {1, SDLK_LEFT, {}},           {1, SDLK_ESCAPE, {"cancel"}}, {2, SDLK_A, {}},
  };
  bool running = true;
  modal_running_set(&running);
  for (const Case& c : cases) {
    g_ring = Ring{};
    g_ring.active = true;
    g_host_settings.source[0] = c.source;
    push_key(SDL_EVENT_KEY_DOWN, c.key);
    push_key(SDL_EVENT_KEY_UP, c.key);
    testing::internal::CaptureStderr();
    filmstrip_modal();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_ring.calls, c.want) << c.source << " " << SDL_GetKeyName(c.key);
  }
  modal_running_set(nullptr);
}

}  // namespace
