// The rebinding event handler as one table: a capture state on a system,
// synthetic SDL events, and what reached the input layer (a recording
// table of its operations) or the model, with each event's consumed answer.
#include "launcher/pages/controller/rebind.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "launcher/model/players.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/input_ops.h"
#include "tests/launcher/pages/controller/sdl_events.h"
#include "tests/launcher/profile_model.h"

namespace {

// What the handler asked of the input layer, in order.
std::vector<std::string> g_calls;
// Read by kRecording through operator[], so a pad no test has set reads as 0, no buttons held.
// Button n is bit 1u << n; L1 (9) held is 1u << 9.
std::map<uint32_t, uint32_t> g_held;  // pad -> buttons held
// The value is the reverse of what the operation answers: true here makes it return 0. A pad that
// was not set is inserted as false and so counts as idle, which is what most cases need.
std::map<uint32_t, bool> g_busy;      // pad -> not idle

// Joins the name and the numbers with single blanks, in argument order, so a case can state a call
// as plain text: record("pad", 1, 4, 0, 1, 1, 0) stores "pad 1 4 0 1 1 0". The values go through
// std::to_string, so they must be numbers; enum codes show up as their decimal value.
template <typename... T>
void record(const char* what, T... values) {
  std::string s = what;
  ((s += " " + std::to_string(values)), ...);
  g_calls.push_back(s);
}

// Filled by position, so the entries must keep the order of LauncherInputOps' fields. The lambdas
// have to become plain function pointers and therefore cannot capture, which is why the log and
// the pad states are globals. The model is ignored: a binding sent through these operations shows
// in g_calls and is not written to the model by them.
const LauncherInputOps kRecording = {
    [](LauncherModel*, int p, int b, int code) { record("key", p, b, code); },
    [](LauncherModel*, int p, int b, int column, int code) { record("column_key", p, b, column, code); },
    [](LauncherModel*, int p, int input, int slot, int kind, int code) { record("n64", p, input, slot, kind, code); },
    [](LauncherModel*, int p, int b, int slot, int kind, int code, int dir) {
      // In the recorded line kind 1 is a button and kind 2 a stick, and dir is the half of the
      // stick. "pad 1 0 0 2 1 -1" is player 1, row 0, slot 0, axis 1, negative half; a button has
      // dir 0.
      record("pad", p, b, slot, kind, code, dir);
    },
    [](LauncherModel*, int i, uint32_t key, uint32_t mods) { record("hotkey", i, key, mods); },
    [](LauncherModel*, int i, int32_t code) { record("psx_shortcut", i, code); },
    [](LauncherModel*, int i, int32_t code) { record("camera", i, code); },
    [](uint32_t id) { return g_held[id]; },
    [](uint32_t id) { return g_busy[id] ? 0 : 1; },
    [](uint32_t) -> const char* { return nullptr; },
    nullptr,
    nullptr,
    nullptr,
};

// An event the handler does not bind: a key release.
SDL_Event key_up() {
  SDL_Event e{};
  e.type = SDL_EVENT_KEY_UP;
  return e;
}

// Four assist controls on every title here.
struct Model : ProfileModel {
  explicit Model(const char* system) : ProfileModel(system) { m->host_shortcut_count = 4; }
};

// One event and the answer launcher_handle_rebind_event must give for it. An event can be consumed
// and still bind nothing, so the answer is checked apart from the calls.
struct Step {
  SDL_Event event;
  bool consumed;
};

// One row of a table. arrange brings a fresh model into the capture state, the steps then run in
// order on that same model, and calls is the complete expected log, so an empty list states that
// no binding operation was called. expect looks at the model afterwards and may be nullptr.
struct Case {
  const char* what;
  const char* system;
  std::function<void(LauncherModel*)> arrange;
  std::vector<Step> steps;
  std::vector<std::string> calls;
  std::function<void(const LauncherModel*)> expect;
};

void capturing_pad(LauncherModel* m, int button) { launcher_capture_pad(m, button); }

// Owns the global state the handler works with: the operation table, the connected pads and the
// three recording globals. The table tests go through run(); the tests that need clock times or
// checks between events drive the handler themselves.
class Rebind : public ::testing::Test {
 protected:
  // Runs once per test through gtest and again for each case through run(), so it must reset
  // everything a case can leave behind. Any new global that a case changes has to be cleared here
  // too.
  void SetUp() override {
    g_calls.clear();
    g_held.clear();
    g_busy.clear();
    *launcher_connected_gamepads() = LauncherConnectedGamepads{};
    launcher_set_input_ops(&kRecording);
  }
  void TearDown() override {
    launcher_set_input_ops(nullptr);
    *launcher_connected_gamepads() = LauncherConnectedGamepads{};
  }
  // Appends pads to the connected list, which SetUp empties. The GUID is derived from the id, 5
  // giving "guid5", and has to agree with the GUID strings the cases pass to
  // launcher_set_player_source or put into the settings. Ids are not checked for duplicates.
  static void connect(std::initializer_list<uint32_t> ids) {
    LauncherConnectedGamepads* pads = launcher_connected_gamepads();
    for (uint32_t id : ids) {
      // Takes the next free entry and counts it in one step; the entry is then cleared so that
      // just the id and the GUID are set.
      GamepadInfo& e = pads->entries[pads->count++];
      e = GamepadInfo{};
      e.id = id;
      std::snprintf(e.guid, sizeof e.guid, "guid%u", id);
    }
  }
  // Plays each case from a clean start. The checks are EXPECTs, so a failing case does not stop
  // the later ones, and the trace names the case that failed.
  void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // gtest calls SetUp once for the whole table. Without this call the log, held buttons and
      // pads of one case would leak into the next.
      SetUp();
      Model model(c.system);
      LauncherModel* m = model.m.get();
      // Has to come after SetUp, because arrange may connect pads or set g_held, and SetUp would
      // wipe both.
      c.arrange(m);
      for (size_t i = 0; i < c.steps.size(); ++i)
        EXPECT_EQ(launcher_handle_rebind_event(m, &c.steps[i].event), c.steps[i].consumed) << "event " << i;
      // Compares the whole log, order included, so an extra or repeated call fails the case as
      // surely as a lacking one.
      EXPECT_EQ(g_calls, c.calls);
      if (c.expect) c.expect(m);
    }
  }
};

// In the recorded lines the player counts from 1, and a key is its SDL scancode: "key 1 4 27" is
// player 1, row 4, X. A host shortcut is recorded with the keycode and modifiers instead.
// Backspace clears with code 0, except on the N64, where the cleared binding is kind 0 with code
// -1. Two-column titles use column_key, whose third number is the column.
TEST_F(Rebind, KeysShortcutsAndCameraKeys) {
  run({
      {"nothing captured", "snes", [](LauncherModel*) {}, {{key(SDLK_X, SDL_SCANCODE_X), false}}, {}, nullptr},
      {"key for A", "snes", [](LauncherModel* m) { launcher_capture_key(m, 4); },
       {{key(SDLK_X, SDL_SCANCODE_X), true}}, {"key 1 4 27"},
       [](const LauncherModel* m) { EXPECT_FALSE(m->capture_active); }},
      {"selected player 3", "snes",
       [](LauncherModel* m) {
         // The model counts players from 0 and the operations from 1, so 2 here is recorded as
         // player 3.
         m->selected_player = 2;
         launcher_capture_key(m, 0);
       },
       {{key(SDLK_UP, SDL_SCANCODE_UP), true}}, {"key 3 0 82"}, nullptr},
      {"escape cancels every capture", "snes",
       [](LauncherModel* m) {
         launcher_capture_key(m, 4);
         // Sets the other two capture flags by hand beside the key capture, so that a single
         // Escape has to clear three at once.
         m->capture_shortcut = m->capture_hotkey = 1;
       },
       {{key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), true}}, {},
       [](const LauncherModel* m) {
         EXPECT_FALSE(m->capture_active || m->capture_shortcut || m->capture_hotkey);
       }},
      {"escape leaves the shortcut unchanged", "snes", [](LauncherModel* m) { launcher_capture_host_shortcut(m, 14); },
       {{key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), true}}, {},
       [](const LauncherModel* m) { EXPECT_FALSE(m->capture_shortcut); }},
      {"backspace sets the shortcut to None", "snes",
       [](LauncherModel* m) { launcher_capture_host_shortcut(m, 14); },
       {{key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), true}}, {"hotkey 14 0 0"},
       [](const LauncherModel* m) { EXPECT_FALSE(m->capture_shortcut); }},
      {"shift alone keeps waiting, then Shift+F5", "snes",
       [](LauncherModel* m) { launcher_capture_host_shortcut(m, 3); },
       {{key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, SDL_KMOD_LSHIFT), true},
        {key(SDLK_F5, SDL_SCANCODE_F5, SDL_KMOD_LSHIFT), true},
        {key(SDLK_F6, SDL_SCANCODE_F6), false}},
       {"hotkey 3 " + std::to_string(SDLK_F5) + " 1"}, nullptr},
      {"other events during a shortcut capture are swallowed", "snes",
       [](LauncherModel* m) { launcher_capture_host_shortcut(m, 3); },
       {{click(1), true}, {pad_down(5, 0), true}, {key_up(), true}}, {},
       [](const LauncherModel* m) { EXPECT_TRUE(m->capture_shortcut); }},
      {"camera key capture takes the scancode", "nes", [](LauncherModel* m) { launcher_capture_hotkey(m, 3); },
       {{click(1), true}, {pad_down(5, 0), true}, {axis(5, 0, 30000), true}, {key(SDLK_J, SDL_SCANCODE_J), true}},
       {"camera 3 13"}, [](const LauncherModel* m) { EXPECT_FALSE(m->capture_hotkey); }},
      {"camera key backspace unbinds", "nes", [](LauncherModel* m) { launcher_capture_hotkey(m, 11); },
       {{key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), true}}, {"camera 11 0"}, nullptr},
      {"backspace unbinds the key", "snes", [](LauncherModel* m) { launcher_capture_key(m, 4); },
       {{key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), true}}, {"key 1 4 0"},
       [](const LauncherModel* m) { EXPECT_FALSE(m->capture_active); }},
      {"backspace on a two-column title clears that column", "gb",
       [](LauncherModel* m) { launcher_begin_capture(m, 4, 1); },
       {{key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), true}}, {"column_key 1 4 1 0"}, nullptr},
      {"backspace on the PlayStation second column", "psx",
       [](LauncherModel* m) { launcher_begin_capture(m, 5, 1); },
       {{key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), true}}, {"column_key 1 5 1 0"}, nullptr},
      {"a key on a two-column title", "gbc", [](LauncherModel* m) { launcher_begin_capture(m, 2, 1); },
       {{key(SDLK_K, SDL_SCANCODE_K), true}}, {"column_key 1 2 1 14"}, nullptr},
      {"n64 keys", "n64", [](LauncherModel* m) { launcher_capture_key(m, 2); },
       {{key(SDLK_K, SDL_SCANCODE_K), true}}, {"n64 1 2 0 1 14"}, nullptr},
      {"n64 backspace", "n64", [](LauncherModel* m) { launcher_capture_key(m, 2); },
       {{key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), true}}, {"n64 1 2 0 0 -1"}, nullptr},
      {"backspace clears a pad binding", "snes", [](LauncherModel* m) { capturing_pad(m, 4); },
       {{key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), true}}, {"pad 1 4 0 0 0 0"}, nullptr},
      {"the binding editor keeps keys in the model", "wii",
       [](LauncherModel* m) {
         // With this flag the binding goes to settings.key_bindings, indexed by player from 0 and
         // row, and the operation table is not called: the expected log is empty and entry [0][4]
         // holds 27.
         m->host_managed_binds = 1;
         launcher_capture_key(m, 4);
       },
       {{key(SDLK_X, SDL_SCANCODE_X), true}}, {},
       [](const LauncherModel* m) { EXPECT_EQ(m->settings.key_bindings[0][4], 27); }},
      {"assist key", "snes", [](LauncherModel* m) { launcher_capture_assist_binding(m, 1, false); },
       {{key(SDLK_R, SDL_SCANCODE_R), true}}, {"psx_shortcut 1 21"},
       [](const LauncherModel* m) { EXPECT_EQ(m->settings.assist_keys[1], 21); }},
      {"assist key backspace", "snes",
       [](LauncherModel* m) {
         // A value other than 0 to start from, so the 0 expected at the end shows that Backspace
         // cleared it.
         m->settings.assist_keys[1] = 9;
         launcher_capture_assist_binding(m, 1, false);
       },
       {{key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), true}}, {"psx_shortcut 1 0"},
       [](const LauncherModel* m) { EXPECT_EQ(m->settings.assist_keys[1], 0); }},
      {"a repeat during auto-map is swallowed", "psx",
       [](LauncherModel* m) { launcher_start_auto_map(m); },
       {{key(SDLK_W, SDL_SCANCODE_W, SDL_KMOD_NONE, true), true}, {key(SDLK_W, SDL_SCANCODE_W), true}},
       {"column_key 1 0 0 26"},
       [](const LauncherModel* m) {
         // Auto-map goes on after a binding where a single capture would end. The repeated W binds
         // nothing; the fresh one binds row 0 with scancode 26 and moves both the step and the row
         // to 1.
         EXPECT_TRUE(m->capture_active);
         EXPECT_EQ(m->capture_auto_map_step, 1);
         EXPECT_EQ(m->capture_button, 1);
       }},
  });
}

// A mouse button is stored as 512 plus its number, which keeps it apart from the scancodes: button
// 2 is 514, button 5 is 517. On a one-column title touch clicks are passed over, while the
// two-column case binds one as 513.
TEST_F(Rebind, MouseButtons) {
  run({
      {"one column, mouse not bindable: swallowed", "snes", [](LauncherModel* m) { launcher_capture_key(m, 4); },
       {{click(1), true}}, {}, [](const LauncherModel* m) { EXPECT_TRUE(m->capture_active); }},
      {"mouse bindable", "snes",
       [](LauncherModel* m) {
         m->mouse_buttons_bindable = 1;
         launcher_capture_key(m, 4);
       },
       {{click(2), true}}, {"key 1 4 514"}, [](const LauncherModel* m) { EXPECT_FALSE(m->capture_active); }},
      {"touch clicks and button 6 are ignored", "snes",
       [](LauncherModel* m) {
         // With the mouse bindable, the touch click and the numbers 6 and 0 are consumed without
         // ending the capture. Button 5 then binds as 512 + 5 = 517, which also shows the capture
         // was still waiting.
         m->mouse_buttons_bindable = 1;
         launcher_capture_key(m, 4);
       },
       {{click(1, SDL_TOUCH_MOUSEID), true}, {click(6), true}, {click(0), true}, {click(5), true}}, {"key 1 4 517"},
       nullptr},
      {"the capture forbids the mouse", "snes",
       [](LauncherModel* m) {
         m->mouse_buttons_bindable = 1;
         launcher_capture_key(m, 4);
         // Set after the capture is armed, since this is a flag of the running capture. It wins
         // over mouse_buttons_bindable, which is on here: the click is swallowed and the capture
         // stays active.
         m->capture_mouse_allowed = 0;
       },
       {{click(1), true}}, {}, [](const LauncherModel* m) { EXPECT_TRUE(m->capture_active); }},
      {"two columns bind clicks without the host flag", "gb", [](LauncherModel* m) { launcher_begin_capture(m, 3, 1); },
       {{click(1, SDL_TOUCH_MOUSEID), true}}, {"column_key 1 3 1 513"}, nullptr},
      {"an assist click", "snes",
       [](LauncherModel* m) {
         // An assist click is expected in two places, the recorded psx_shortcut call and
         // settings.assist_keys, both with 512 + 3 = 515.
         m->mouse_buttons_bindable = 1;
         launcher_capture_assist_binding(m, 2, false);
       },
       {{click(3), true}}, {"psx_shortcut 2 515"},
       [](const LauncherModel* m) { EXPECT_EQ(m->settings.assist_keys[2], 515); }},
      {"pad events while waiting for a key", "snes", [](LauncherModel* m) { launcher_capture_key(m, 4); },
       {{pad_down(5, 0), true}, {axis(5, 0, 30000), true}}, {},
       [](const LauncherModel* m) { EXPECT_TRUE(m->capture_active); }},
  });
}

// Assist pad bindings are one number in settings.assist_pads, and no operation is called for them.
// A single button is its number plus 1, a stick is 100 + 2 * axis, plus 1 for the positive half,
// and a chord is 1000 plus the mask of its buttons. 0 is unbound.
TEST_F(Rebind, AssistControlPads) {
  run({
      {"a stick at 19999 is ignored, 20000 binds", "snes",
       [](LauncherModel* m) { launcher_capture_assist_binding(m, 1, true); },
       {{axis(5, 3, 19999), true}, {axis(5, 3, -19999), true}, {axis(5, 3, 20000), true}}, {},
       [](const LauncherModel* m) {
         // Axis 3 in the positive half gives 107. The two events at 19999 and -19999 came first,
         // so this also shows that they neither bound nor ended the capture.
         EXPECT_EQ(m->settings.assist_pads[1], 100 + 2 * 3 + 1);
         EXPECT_FALSE(m->capture_active);
       }},
      {"the negative half", "snes", [](LauncherModel* m) { launcher_capture_assist_binding(m, 1, true); },
       {{axis(5, 2, -20000), true}}, {}, [](const LauncherModel* m) { EXPECT_EQ(m->settings.assist_pads[1], 104); }},
      {"L1 held with R1 is a chord", "snes",
       [](LauncherModel* m) {
         // The chord is made of the event's own button and what the held-buttons operation reports
         // for the same pad, so the key here must be the pad id of the event. The result is 1000 +
         // 512 + 1024 = 2536.
         g_held[5] = 1u << SDL_GAMEPAD_BUTTON_LEFT_SHOULDER;
         launcher_capture_assist_binding(m, 0, true);
       },
       {{pad_down(5, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER), true}}, {},
       [](const LauncherModel* m) { EXPECT_EQ(m->settings.assist_pads[0], 1000 + (1 << 9) + (1 << 10)); }},
      {"select alone waits", "snes", [](LauncherModel* m) { launcher_capture_assist_binding(m, 0, true); },
       {{pad_down(5, SDL_GAMEPAD_BUTTON_BACK), true}}, {},
       [](const LauncherModel* m) {
         // Select by itself may be the start of a chord, so the capture goes on and the slot keeps
         // its 0.
         EXPECT_TRUE(m->capture_active);
         EXPECT_EQ(m->settings.assist_pads[0], 0);
       }},
      {"select alone for the combo action", "snes",
       [](LauncherModel* m) {
         // Makes the captured control, index 0, the combo action. For that one Select alone is
         // accepted and stored as a mask of one button, 1000 + 16 = 1016, and not as the
         // single-button code 5.
         m->combo_index = 0;
         launcher_capture_assist_binding(m, 0, true);
       },
       {{pad_down(5, SDL_GAMEPAD_BUTTON_BACK), true}}, {},
       [](const LauncherModel* m) { EXPECT_EQ(m->settings.assist_pads[0], 1000 + (1 << 4)); }},
      {"a single button", "snes", [](LauncherModel* m) { launcher_capture_assist_binding(m, 2, true); },
       {{pad_down(9, SDL_GAMEPAD_BUTTON_NORTH), true}}, {},
       [](const LauncherModel* m) { EXPECT_EQ(m->settings.assist_pads[2], 4); }},
      {"a chord with bit 31 binds nothing and goes on", "snes",
       [](LauncherModel* m) {
         // A mask with bit 31 is 2147483648 or more, which does not fit a signed 32-bit number
         // even before the 1000 is added. The handler therefore consumes the event, leaves the
         // slot at 0 and keeps waiting.
         g_held[5] = 1u << 31;
         launcher_capture_assist_binding(m, 2, true);
       },
       {{pad_down(5, 1), true}}, {},
       [](const LauncherModel* m) {
         EXPECT_TRUE(m->capture_active);
         EXPECT_EQ(m->settings.assist_pads[2], 0);
       }},
      {"button 31 for the combo action binds nothing", "snes",
       [](LauncherModel* m) {
         // The combo action stores even one button as a mask, so button 31 reaches the same limit
         // here with nothing else held.
         m->combo_index = 2;
         launcher_capture_assist_binding(m, 2, true);
       },
       {{pad_down(5, 31), true}}, {}, [](const LauncherModel* m) { EXPECT_TRUE(m->capture_active); }},
      {"keys while waiting for a pad", "snes", [](LauncherModel* m) { launcher_capture_assist_binding(m, 2, true); },
       {{key(SDLK_X, SDL_SCANCODE_X), true}, {click(1), true}}, {},
       [](const LauncherModel* m) { EXPECT_TRUE(m->capture_active); }},
  });
}

// Covers which pad may bind and which inputs a row takes. Events of a pad or input that does not
// qualify are still consumed, so they do not act on the launcher behind the capture. A button
// binds as kind 1 with its SDL number, a stick half as kind 2 with the axis and 1 or -1.
TEST_F(Rebind, PadButtonsAndSticks) {
  run({
      {"snes, no pad chosen: any pad binds", "snes",
       [](LauncherModel* m) {
         // Two pads are connected and neither is chosen for the player, so the event of pad 9
         // binds although pad 3 comes first in the list.
         connect({3, 9});
         capturing_pad(m, 4);
       },
       // B binds when it is let go (held, it cancels).
       {{pad_down(9, SDL_GAMEPAD_BUTTON_EAST), true}, {pad_up(9, SDL_GAMEPAD_BUTTON_EAST), true}},
       {"pad 1 4 0 1 1 0"}, [](const LauncherModel* m) { EXPECT_FALSE(m->capture_active); }},
      {"player 1's chosen pad only", "snes",
       [](LauncherModel* m) {
         connect({5, 6});
         // The player index counts from 0, so this is player 1. Both the button and the strong
         // stick move of pad 6 are then swallowed, and button 2 of pad 5 is what binds.
         launcher_set_player_source(m, 0, LAUNCHER_SOURCE_GAMEPAD, 5, "Pad", "guid5");
         capturing_pad(m, 4);
       },
       {{pad_down(6, 0), true}, {axis(6, 0, 32000), true}, {pad_down(5, 2), true}}, {"pad 1 4 0 1 2 0"}, nullptr},
      {"a stick half", "snes", [](LauncherModel* m) { capturing_pad(m, 0); },
       {{axis(4, 1, 19999), true}, {axis(4, 1, -32768), true}}, {"pad 1 0 0 2 1 -1"}, nullptr},
      {"button up and keys are swallowed", "snes", [](LauncherModel* m) { capturing_pad(m, 0); },
       {{pad_up(4, 0), true}, {key(SDLK_X, SDL_SCANCODE_X), true}}, {},
       [](const LauncherModel* m) { EXPECT_TRUE(m->capture_active); }},
      {"psx without a chosen pad swallows every pad", "psx",
       [](LauncherModel* m) {
         // Connected but not chosen, which is not enough on this system: the press is consumed and
         // the capture stays active. The same press on a SNES title would bind.
         connect({4});
         capturing_pad(m, 4);
       },
       {{pad_down(4, 0), true}}, {}, [](const LauncherModel* m) { EXPECT_TRUE(m->capture_active); }},
      {"psx Up refuses d-pad down, Cross refuses d-pad up", "psx",
       [](LauncherModel* m) {
         connect({4});
         launcher_set_player_source(m, 0, LAUNCHER_SOURCE_GAMEPAD, 4, "Pad", "guid4");
         // Row 0 is Up. D-pad down and the south button are refused without ending the capture,
         // then d-pad up, button 11, binds.
         capturing_pad(m, 0);
       },
       {{pad_down(4, SDL_GAMEPAD_BUTTON_DPAD_DOWN), true}, {pad_down(4, SDL_GAMEPAD_BUTTON_SOUTH), true},
        {pad_down(4, SDL_GAMEPAD_BUTTON_DPAD_UP), true}},
       {"pad 1 0 0 1 11 0"}, nullptr},
      {"psx Cross refuses the d-pad", "psx",
       [](LauncherModel* m) {
         connect({4});
         launcher_set_player_source(m, 0, LAUNCHER_SOURCE_GAMEPAD, 4, "Pad", "guid4");
         capturing_pad(m, 4);
       },
       {{pad_down(4, SDL_GAMEPAD_BUTTON_DPAD_UP), true}, {pad_down(4, SDL_GAMEPAD_BUTTON_DPAD_RIGHT), true},
        {pad_down(4, SDL_GAMEPAD_BUTTON_SOUTH), true}},
       {"pad 1 4 0 1 0 0"}, nullptr},
      {"psx sticks only for the stick rows", "psx",
       [](LauncherModel* m) {
         connect({4});
         launcher_set_player_source(m, 0, LAUNCHER_SOURCE_GAMEPAD, 4, "Pad", "guid4");
         // Row 10 refuses axis 0 even at 30000, far over the threshold, but takes axis 4, SDL's
         // left trigger, in its positive half.
         capturing_pad(m, 10);
       },
       {{axis(4, 0, 30000), true}, {axis(4, 4, 30000), true}}, {"pad 1 10 0 2 4 1"}, nullptr},
      {"psx stick row", "psx",
       [](LauncherModel* m) {
         connect({4});
         launcher_set_player_source(m, 0, LAUNCHER_SOURCE_GAMEPAD, 4, "Pad", "guid4");
         capturing_pad(m, 17);
       },
       {{axis(4, 1, 30000), true}}, {"pad 1 17 0 2 1 1"}, nullptr},
      {"remembered GUID picks the pad", "wii",
       [](LauncherModel* m) {
         connect({7, 8});
         // The source and the GUID are written straight into the settings, with no device id set,
         // so the pad has to be found by its GUID. "guid8" is what connect() makes for pad 8; pad
         // 7, though first in the list, is swallowed.
         m->settings.input_source[0] = LAUNCHER_SOURCE_GAMEPAD;
         std::strcpy(m->settings.gamepad_guid[0], "guid8");
         capturing_pad(m, 2);
       },
       {{pad_down(7, 0), true}, {pad_down(8, 0), true}}, {"pad 1 2 0 1 0 0"}, nullptr},
      {"the binding editor keeps pads in the model", "wii",
       [](LauncherModel* m) {
         m->host_managed_binds = 1;
         // The chosen pad is given by its id alone. The binding lands in settings.pad_bindings as
         // the button number plus 1, so button 6 is stored as 7 and 0 stays free for unbound.
         m->player_device_id[0] = 8;
         capturing_pad(m, 3);
       },
       {{pad_down(8, 6), true}}, {}, [](const LauncherModel* m) { EXPECT_EQ(m->settings.pad_bindings[0][3], 7); }},
      {"the binding editor takes a stick code", "wii",
       [](LauncherModel* m) {
         // A stick uses the same code as the assist controls: axis 2 in the negative half is 100 +
         // 2 * 2 = 104.
         m->host_managed_binds = 1;
         m->player_device_id[0] = 8;
         capturing_pad(m, 3);
       },
       {{axis(8, 2, -25000), true}}, {}, [](const LauncherModel* m) { EXPECT_EQ(m->settings.pad_bindings[0][3], 104); }},
  });
}

// "Map All Bindings" with a chosen pad: after each bound input the capture
// waits until the pad is idle before it takes the next one.
// A pad user's way out: B held for the hold time cancels a pad capture,
// binding nothing; any capture nobody answers ends after the wait; both
// keep the old binding.
TEST_F(Rebind, HoldingBCancelsAPadCaptureAndALongWaitEndsAny) {
  // Five seconds in nanoseconds, the unit of SDL's event timestamps. The exact value does not
  // matter; it just has to be a plausible clock time other than 0.
  constexpr uint64_t kT0 = 5000000000ull;
  Model model("snes");
  LauncherModel* m = model.m.get();
  connect({9});
  capturing_pad(m, 4);
  SDL_Event down = pad_down(9, SDL_GAMEPAD_BUTTON_EAST);
  // pad_down leaves the timestamp at 0. The hold is measured from the time of the press to the
  // time given to launcher_rebind_tick, so without this line the first tick would already count as
  // a long hold.
  down.gbutton.timestamp = kT0;
  EXPECT_TRUE(launcher_handle_rebind_event(m, &down));
  // One nanosecond short of the hold time must not cancel; the next tick, at exactly the hold
  // time, must.
  launcher_rebind_tick(m, kT0 + LAUNCHER_CAPTURE_HOLD_NS - 1);
  EXPECT_TRUE(m->capture_active) << "not held long enough yet";
  launcher_rebind_tick(m, kT0 + LAUNCHER_CAPTURE_HOLD_NS);
  EXPECT_FALSE(m->capture_active) << "held: cancelled";
  // The release comes when the capture is already over, so it is not consumed and cannot bind B
  // late, as a short press would.
  const SDL_Event up = pad_up(9, SDL_GAMEPAD_BUTTON_EAST);
  EXPECT_FALSE(launcher_handle_rebind_event(m, &up)) << "the release binds nothing";
  EXPECT_TRUE(g_calls.empty());

  // Three kinds of capture that must share the same timeout. They are armed one after the other on
  // the same model, so each also starts from what the ended one left.
  const struct {
    const char* what;
    std::function<void(LauncherModel*)> arm;
  } waits[] = {
      {"a key", [](LauncherModel* lm) { launcher_capture_key(lm, 4); }},
      {"a pad button", [](LauncherModel* lm) { capturing_pad(lm, 4); }},
      {"a host shortcut", [](LauncherModel* lm) { launcher_capture_host_shortcut(lm, 0); }},
  };
  uint64_t now = 2 * kT0;
  for (const auto& w : waits) {
    SCOPED_TRACE(w.what);
    w.arm(m);
    // Arming takes no time value, so the wait is counted from the first tick after it. This tick
    // sets the start; the next two lie just before and exactly at the timeout.
    launcher_rebind_tick(m, now);
    launcher_rebind_tick(m, now + LAUNCHER_CAPTURE_TIMEOUT_NS - 1);
    // A host shortcut sets capture_shortcut and the other two set capture_active, so the check
    // accepts either flag.
    EXPECT_TRUE(m->capture_active || m->capture_shortcut) << "still waiting";
    launcher_rebind_tick(m, now + LAUNCHER_CAPTURE_TIMEOUT_NS);
    EXPECT_FALSE(m->capture_active || m->capture_shortcut) << "ended by itself";
    // Moves well past the tick that ended this capture, so the next one starts its wait at a later
    // time, as a real clock would have it.
    now += 2 * LAUNCHER_CAPTURE_TIMEOUT_NS;
  }
  EXPECT_TRUE(g_calls.empty()) << "nothing was bound";
}

// Another pad than the player's (the one driving the launcher, which
// armed the capture): its B held cancels as the hint says; its short B, or
// its release after the player's own pad pressed B, binds nothing.
TEST_F(Rebind, AnotherPadsHeldBCancelsAndBindsNothing) {
  constexpr uint64_t kT0 = 5000000000ull;
  Model model("snes");
  LauncherModel* m = model.m.get();
  // Pad 5 belongs to player 1 and pad 6 is the other one; the messages below call it pad 2.
  connect({5, 6});
  launcher_set_player_source(m, 0, LAUNCHER_SOURCE_GAMEPAD, 5, "Pad", "guid5");
  capturing_pad(m, 4);
  SDL_Event down = pad_down(6, SDL_GAMEPAD_BUTTON_EAST);
  down.gbutton.timestamp = kT0;
  EXPECT_TRUE(launcher_handle_rebind_event(m, &down));
  SDL_Event up = pad_up(6, SDL_GAMEPAD_BUTTON_EAST);
  EXPECT_TRUE(launcher_handle_rebind_event(m, &up));
  // The release has ended the hold, so a tick at the time when it would have cancelled leaves the
  // capture running.
  launcher_rebind_tick(m, kT0 + LAUNCHER_CAPTURE_HOLD_NS);
  EXPECT_TRUE(m->capture_active) << "a short B of pad 2 neither binds nor cancels";

  // Presses again with the same event at a later time. The hold must count from this press and not
  // from the first.
  down.gbutton.timestamp = 2 * kT0;
  EXPECT_TRUE(launcher_handle_rebind_event(m, &down));
  launcher_rebind_tick(m, 2 * kT0 + LAUNCHER_CAPTURE_HOLD_NS - 1);
  EXPECT_TRUE(m->capture_active) << "not held long enough yet";
  launcher_rebind_tick(m, 2 * kT0 + LAUNCHER_CAPTURE_HOLD_NS);
  EXPECT_FALSE(m->capture_active) << "pad 2's hold cancels";
  EXPECT_FALSE(launcher_handle_rebind_event(m, &up));

  // The player's pad holds B; pad 2 lets go of its own: the hold goes on.
  capturing_pad(m, 4);
  // Now the player's own pad is the one holding B, from a third start time.
  SDL_Event own = pad_down(5, SDL_GAMEPAD_BUTTON_EAST);
  own.gbutton.timestamp = 3 * kT0;
  EXPECT_TRUE(launcher_handle_rebind_event(m, &own));
  // A release of pad 6 is consumed but must not stop pad 5's hold or bind B for it. If the two
  // pads were mixed up, the tick below would find the capture still active or already bound.
  EXPECT_TRUE(launcher_handle_rebind_event(m, &up));
  launcher_rebind_tick(m, 3 * kT0 + LAUNCHER_CAPTURE_HOLD_NS);
  EXPECT_FALSE(m->capture_active);
  EXPECT_TRUE(g_calls.empty()) << "nothing was bound";
}

// Auto-map moves to the next row at once but does not listen for it until the pad is idle;
// otherwise the input still held for one row could be bound to the next.
TEST_F(Rebind, WaitForReleaseEndsOnlyWhenIdle) {
  Model model("psx");
  LauncherModel* m = model.m.get();
  connect({4});
  launcher_set_player_source(m, 0, LAUNCHER_SOURCE_GAMEPAD, 4, "Pad", "guid4");
  // Starts at row 0, which is Up, so d-pad up is an input that row accepts.
  launcher_start_auto_map(m);
  SDL_Event up = pad_down(4, SDL_GAMEPAD_BUTTON_DPAD_UP);
  ASSERT_TRUE(launcher_handle_rebind_event(m, &up));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"pad 1 0 0 1 11 0"}));
  // The row has already advanced to 1 while the wait is on, so the two fields change together with
  // the first binding.
  ASSERT_EQ(m->capture_wait_release, 1);
  ASSERT_EQ(m->capture_button, 1);
  // Makes the idle operation return 0 for pad 4, as if something on it were still pressed.
  g_busy[4] = true;
  SDL_Event release = pad_up(4, SDL_GAMEPAD_BUTTON_DPAD_UP);
  SDL_Event down = pad_down(4, SDL_GAMEPAD_BUTTON_DPAD_DOWN);
  SDL_Event stick = axis(4, 0, 32000);
  // A release event by itself does not end the wait, because the pad's idle state decides. The
  // down press would fit row 1 and is still consumed without binding.
  for (SDL_Event* e : {&release, &down, &stick}) {
    EXPECT_TRUE(launcher_handle_rebind_event(m, e));
    EXPECT_EQ(m->capture_wait_release, 1);
  }
  EXPECT_EQ(g_calls.size(), 1u);
  // Once the pad reports idle, the next event from it ends the wait. The release does that without
  // binding anything, so the following press is free to bind row 1 as button 12.
  g_busy[4] = false;
  EXPECT_TRUE(launcher_handle_rebind_event(m, &release));
  EXPECT_EQ(m->capture_wait_release, 0);
  EXPECT_TRUE(launcher_handle_rebind_event(m, &down));
  EXPECT_EQ(g_calls.back(), "pad 1 1 0 1 12 0");
  EXPECT_EQ(m->capture_button, 2);
  // The wait is set again after each binding, not just after the first.
  EXPECT_EQ(m->capture_wait_release, 1);
}

// A capture is active, so the key event would be consumed if both pointers were given. With either
// one null the answer is false.
TEST_F(Rebind, NullArguments) {
  Model model("snes");
  launcher_capture_key(model.m.get(), 4);
  SDL_Event e = key(SDLK_X, SDL_SCANCODE_X);
  EXPECT_FALSE(launcher_handle_rebind_event(nullptr, &e));
  EXPECT_FALSE(launcher_handle_rebind_event(model.m.get(), nullptr));
}

}  // namespace
