// Binding codes as text, the PlayStation Select rules, the selected
// player's gamepad, the keyboard-profile status line and name cache over an
// injected clock and a fake profile store, the host controller source over
// a fake service, and the two one-line hints drawn without a renderer.
#include "launcher/ui/binding_names.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/record/theme_palette.h"
#include "launcher/ui/host_system_service.h"
#include "launcher/ui/input_ops.h"
#include "launcher/ui/kb_profile_status.h"
#include "tests/launcher/profile_model.h"

namespace {

using Model = ProfileModel;

void connect(std::initializer_list<std::pair<uint32_t, const char*>> pads) {
  LauncherConnectedGamepads* list = launcher_connected_gamepads();
  *list = LauncherConnectedGamepads{};
  for (const auto& [id, guid] : pads) {
    GamepadInfo& e = list->entries[list->count++];
    e.id = id;
    std::snprintf(e.guid, sizeof e.guid, "%s", guid);
  }
}

std::string code_text(const LauncherModel* m, int32_t code, bool shortcut) {
  char out[96];
  if (shortcut)
    pad_shortcut_code_text(m, code, out, sizeof out);
  else
    pad_input_code_name(code, out, sizeof out);
  return out;
}

class BindingNames : public ::testing::Test {
 protected:
  void TearDown() override {
    connect({});
    launcher_set_input_ops(nullptr);
    launcher_set_host_system_service(nullptr);
    kb_profile_reset_for_test();
  }
};

TEST_F(BindingNames, CodeTexts) {
  struct Case {
    int32_t code;
    const char* want;
  } cases[] = {{0, "(unbound)"},
               {-1, "(unbound)"},
               {1, "a"},
               {5, "select"},
               {8, "l3"},
               {9, "r3"},
               {10, "l1"},
               {11, "r1"},
               {12, "dpup"},
               {99, "button"},
               {101, "leftx+"},
               {100, "leftx-"},
               {111, "righttrigger+"},
               {999, "axis+"},
               {1000 + (1 << 0) + (1 << 4), "a + select"},
               {1000, "(unbound)"},
               {1000 + (1 << 9) + (1 << 10), "l1 + r1"}};
  for (const Case& c : cases) EXPECT_EQ(code_text(nullptr, c.code, false), c.want) << c.code;
  // Every button of a chord: the text is cut at 95 characters, never empty.
  const std::string all = code_text(nullptr, INT32_MAX, false);
  EXPECT_EQ(all.size(), 95u);
  EXPECT_EQ(all.rfind("a + b + x + select + ", 0), 0u) << all;  // mask 0x7FFFFC17
  char small[4];
  pad_input_code_name(1000 + 3, small, sizeof small);
  EXPECT_STREQ(small, "a +");
  pad_input_code_name(1, nullptr, 10);  // nothing happens
}

TEST_F(BindingNames, KeyTexts) {
  struct Case {
    int32_t code;
    const char* want;
  } cases[] = {{0, "(unbound)"}, {-3, "(unbound)"}, {513, "Mouse1"}, {517, "Mouse5"},
               {SDL_SCANCODE_X, "X"}, {SDL_SCANCODE_RSHIFT, "Right Shift"}, {512, "(unbound)"}};
  for (const Case& c : cases) EXPECT_STREQ(key_code_name(c.code), c.want) << c.code;
}

TEST_F(BindingNames, PlayStationShortcutsNeedSelect) {
  Model psx("psx"), snes("snes");
  struct Case {
    const LauncherModel* m;
    int32_t code;
    const char* want;
  } cases[] = {{psx.m.get(), 10, "select + l1"},     {psx.m.get(), 105, "select + rightx+"},
               {psx.m.get(), 1000 + 512 + 1024, "l1 + r1"}, {psx.m.get(), 0, "(unbound)"},
               {snes.m.get(), 10, "l1"},             {nullptr, 10, "l1"}};
  for (const Case& c : cases) EXPECT_EQ(code_text(c.m, c.code, true), c.want) << c.code;
  EXPECT_TRUE(launcher_shortcut_needs_select(psx.m.get(), 999));
  EXPECT_FALSE(launcher_shortcut_needs_select(psx.m.get(), 1000));
}

TEST_F(BindingNames, PadShortcutsNeedPlayer1sConnectedGamepad) {
  EXPECT_TRUE(launcher_pad_shortcuts_available(nullptr));
  Model snes("snes");
  EXPECT_TRUE(launcher_pad_shortcuts_available(snes.m.get()));
  Model none("snes");
  none->system = nullptr;
  EXPECT_TRUE(launcher_pad_shortcuts_available(none.m.get()));
  Model psx("psx");
  EXPECT_FALSE(launcher_pad_shortcuts_available(psx.m.get()));  // keyboard? no: None
  EXPECT_STREQ(launcher_pad_shortcuts_hidden_text(psx.m.get()),
               "Controller shortcuts hidden: set Player 1's input source to a gamepad.");
  launcher_set_player_source(psx.m.get(), 0, LAUNCHER_SOURCE_GAMEPAD, 4, "Pad", "gA");
  EXPECT_FALSE(launcher_pad_shortcuts_available(psx.m.get()));  // nothing connected
  EXPECT_STREQ(launcher_pad_shortcuts_hidden_text(psx.m.get()),
               "Controller shortcuts hidden: Player 1's gamepad is not connected.");
  connect({{4, "other"}});
  EXPECT_TRUE(launcher_pad_shortcuts_available(psx.m.get()));  // by its instance id
  connect({{9, "gA"}});
  EXPECT_TRUE(launcher_pad_shortcuts_available(psx.m.get()));  // by its GUID
  connect({{9, "gB"}});
  EXPECT_FALSE(launcher_pad_shortcuts_available(psx.m.get()));
}

TEST_F(BindingNames, SelectedPlayersGamepad) {
  Model m("snes");
  m->selected_player = 1;
  EXPECT_EQ(launcher_player_gamepad_slot(m.m.get()), 0);
  m->settings.input_source[1] = LAUNCHER_SOURCE_GAMEPAD;
  m->settings.gamepad_device[1] = 8;
  std::strcpy(m->settings.gamepad_guid[1], "gA");
  EXPECT_EQ(launcher_player_gamepad_slot(m.m.get()), 0);  // nothing connected
  connect({{3, "gA"}});
  EXPECT_EQ(launcher_player_gamepad_slot(m.m.get()), 4);  // by GUID
  connect({{3, "gA"}, {7, "gB"}});
  EXPECT_EQ(launcher_player_gamepad_slot(m.m.get()), 8);  // the remembered id wins
  m->player_device_id[1] = 11;
  EXPECT_EQ(launcher_player_gamepad_slot(m.m.get()), 12);  // the explicit choice
  EXPECT_EQ(launcher_player_gamepad_slot(nullptr), 0);
}

double g_now = 0;
double fake_clock() { return g_now; }

TEST_F(BindingNames, ProfileStatusLines) {
  kb_profile_clock_set(fake_clock);
  struct Case {
    int kind;
    const char* want;
  } cases[] = {{0, "Profile saved: Travel"},
               {1, "Not a profile name."},
               {2, "Default is built in. It cannot be replaced, renamed or deleted."},
               {3, "A profile of that name exists."},
               {4, "That profile is no longer in the folder."},
               {5, "That file holds no keys; keys unchanged."},
               {6, "The profile could not be read or written."},
               {-1, "The profile could not be read or written."},
               {99, "The profile could not be read or written."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    g_now = 10.0;
    kb_profile_cache()->stale = 0;
    kb_profile_status_set(c.kind, "Profile saved", "Travel");
    EXPECT_EQ(kb_profile_cache()->stale, 1);
    bool warn = false;
    g_now = 12.9;
    const char* text = kb_profile_status_line(&warn);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.want);
    EXPECT_EQ(warn, c.kind != 0);
    g_now = 13.0;
    EXPECT_EQ(kb_profile_status_line(&warn), nullptr);
  }
  {
    // A save that could not be written gives the store's reason; a later
    // failure of another kind does not repeat it.
    SCOPED_TRACE("a failed write");
    static const char* const names[1] = {"up"};
    const KeyboardProfileBackend one = {
        "onesys", nullptr, nullptr, nullptr, 1, 1, 1, names, [](auto...) -> int32_t { return 4; },
        [](auto...) -> int32_t { return 4; }, [](auto...) {}, nullptr, nullptr, nullptr, nullptr, nullptr};
    g_now = 10.0;
    kb_profile_status_set(keyboard_profile_save(&one, "", "Travel", "bind", 0, 0), "Profile saved", "Travel");
    bool warn = false;
    EXPECT_STREQ(kb_profile_status_line(&warn), "Profiles cannot be kept: there is no folder for them.");
    EXPECT_TRUE(warn);
    kb_profile_status_set(keyboard_profile_load(&one, "", "Travel", "bind", 5), "Profile loaded", "Travel");
    EXPECT_STREQ(kb_profile_status_line(&warn), "The profile could not be read or written.");
  }
  bool warn = false;
  g_now = 20.0;
  EXPECT_EQ(kb_profile_load_line(&warn), nullptr);
  kb_profile_load_result_set(1);
  EXPECT_STREQ(kb_profile_load_line(&warn), "Input Profile Loaded!");
  EXPECT_FALSE(warn);
  kb_profile_load_result_set(0);
  EXPECT_STREQ(kb_profile_load_line(&warn), "Not a keybinds profile; keys unchanged.");
  EXPECT_TRUE(warn);
  g_now = 23.0;
  EXPECT_EQ(kb_profile_load_line(&warn), nullptr);
}

// A profile store: the listed names, and each player's current profile.
std::vector<std::string> g_profiles;
std::vector<std::string> g_current(8);
int list_profiles(const LauncherModel*, KeyboardProfileName* names, int capacity) {
  int n = 0;
  for (const std::string& p : g_profiles)
    if (n < capacity) std::snprintf(names[n++], sizeof names[0], "%s", p.c_str());
  return n;
}
int current_profile(const LauncherModel*, int player, char* out, size_t size) {
  std::snprintf(out, size, "%s", g_current[(size_t)player - 1].c_str());
  return out[0] != 0;
}
uint32_t binds_hash(const LauncherModel*, int player) { return 0x1000u + (uint32_t)player; }

TEST_F(BindingNames, ProfileCacheRefresh) {
  LauncherInputOps ops = *launcher_default_input_ops();
  ops.list_keyboard_profiles = list_profiles;
  ops.current_keyboard_profile_name = current_profile;
  ops.keyboard_binds_hash = binds_hash;
  launcher_set_input_ops(&ops);
  g_profiles = {"Default", "Travel", "Desk"};
  g_current = {"Travel", "", "", "", "", "", "", ""};
  Model m("snes");
  KbProfileCache* cache = kb_profile_cache();
  EXPECT_EQ(kb_profile_cache_find("Travel"), nullptr);  // empty cache
  cache->stale = 1;
  kb_profile_cache_refresh(m.m.get(), 0);
  EXPECT_EQ(cache->count, 3);
  EXPECT_STREQ(cache->chosen, "Travel");
  EXPECT_STREQ(cache->current, "Travel");
  EXPECT_EQ(cache->player, 0);
  EXPECT_EQ(cache->hash, 0x1001u);
  EXPECT_EQ(cache->stale, 0);
  EXPECT_STREQ(kb_profile_cache_find("desk"), "Desk");
  EXPECT_EQ(kb_profile_cache_find("Des"), nullptr);
  // The same player keeps a chosen name still listed, in its listed case.
  std::strcpy(cache->chosen, "desk");
  kb_profile_cache_refresh(m.m.get(), 0);
  EXPECT_STREQ(cache->chosen, "Desk");
  // Another player starts from its own current profile, or "Default".
  kb_profile_cache_refresh(m.m.get(), 1);
  EXPECT_STREQ(cache->chosen, "Default");
  EXPECT_EQ(cache->hash, 0x1002u);
  g_current[2] = "Desk";
  kb_profile_cache_refresh(m.m.get(), 2);
  EXPECT_STREQ(cache->chosen, "Desk");
  // A chosen name no longer listed falls back to the current profile.
  std::strcpy(cache->chosen, "Gone");
  kb_profile_cache_refresh(m.m.get(), 2);
  EXPECT_STREQ(cache->chosen, "Desk");
}

// A host controller service: the state it holds and what it was asked.
struct FakeService {
  HostControllerState state{};
  bool accept = true;
  std::vector<uint32_t> sets;
  std::string entry_path;
  HostSystemService table{};
  FakeService() {
    table.user = this;
    table.get_controller_state = [](void* u, HostControllerState* s) { *s = self(u)->state; };
    table.set_controller_state = [](void* u, const HostControllerState* s) -> int32_t {
      self(u)->sets.push_back(s->kind);
      if (self(u)->accept) self(u)->state = *s;
      return self(u)->accept ? 1 : 0;
    };
    table.entry_changed = [](void* u, int32_t) -> const char* { return self(u)->entry_path.c_str(); };
  }
  static FakeService* self(void* u) { return static_cast<FakeService*>(u); }
};

const char* g_pad_path = "/dev/input/event7";
const char* pad_path(uint32_t id) { return id == 9 ? g_pad_path : nullptr; }

TEST_F(BindingNames, WithoutAServiceEverythingIsNeutral) {
  EXPECT_FALSE(host_service_available());
  EXPECT_STREQ(host_controller_source_label(), "Keyboard");
  EXPECT_TRUE(host_controller_source_usable());
  HostControllerState s;
  std::memset(&s, 0x55, sizeof s);
  host_controller_state_get(&s);
  EXPECT_EQ(s.kind, 0u);
  EXPECT_EQ(s.guid[0], 0);
  Model m("snes");
  host_controller_source_set(m.m.get(), HOST_CONTROLLER_NONE);
  host_system_entry_changed(m.m.get(), 0);
  EXPECT_EQ(m->settings.input_source[0], 0);
}

TEST_F(BindingNames, HostControllerSource) {
  FakeService host;
  launcher_set_host_system_service(&host.table);
  ASSERT_TRUE(host_service_available());
  // The older keyboard codes are rewritten once as 1.
  for (uint32_t old : {0u, 2u}) {
    host.sets.clear();
    host.state.kind = old;
    host.state.host_word = 77;
    HostControllerState s;
    EXPECT_EQ(host_controller_state_get(&s)->kind, 1u);
    EXPECT_EQ(s.host_word, 77u);
    host_controller_state_get(&s);
    EXPECT_EQ(host.sets, (std::vector<uint32_t>{1u}));
  }
  // A refused rewrite leaves the old code.
  host.accept = false;
  host.state.kind = 2;
  HostControllerState s;
  EXPECT_EQ(host_controller_state_get(&s)->kind, 2u);
  host.accept = true;

  struct Label {
    uint32_t kind;
    const char* name;
    const char* want;
  } labels[] = {{4, "Arcade Stick", "Arcade Stick"}, {4, "", "Selected controller"}, {3, "x", "None"},
                {1, "x", "Keyboard"}, {7, "x", "Keyboard"}};
  for (const Label& l : labels) {
    host.state.kind = l.kind;
    std::snprintf(host.state.name, sizeof host.state.name, "%s", l.name);
    EXPECT_STREQ(host_controller_source_label(), l.want) << l.kind;
  }

  // An accepted set makes player 1 follow; a refused one does not.
  Model m("snes");
  launcher_set_player_source(m.m.get(), 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  host.state.kind = 1;
  host_controller_source_set(m.m.get(), HOST_CONTROLLER_SELECTED);
  EXPECT_EQ(m->settings.input_source[0], LAUNCHER_SOURCE_GAMEPAD);
  EXPECT_EQ(host.state.kind, 4u);
  host_controller_source_set(m.m.get(), HOST_CONTROLLER_NONE);
  EXPECT_EQ(m->settings.input_source[0], LAUNCHER_SOURCE_NONE);
  host.accept = false;
  host_controller_source_set(m.m.get(), HOST_CONTROLLER_KEYBOARD);
  EXPECT_EQ(m->settings.input_source[0], LAUNCHER_SOURCE_NONE);
  host.accept = true;
  host_controller_source_set(m.m.get(), HOST_CONTROLLER_KEYBOARD);
  EXPECT_EQ(m->settings.input_source[0], LAUNCHER_SOURCE_KEYBOARD);

  // A selected controller is usable only while a connected pad has its
  // device path and GUID.
  LauncherInputOps ops = *launcher_default_input_ops();
  ops.gamepad_path = pad_path;
  launcher_set_input_ops(&ops);
  host.state = HostControllerState{};
  host.state.kind = 4;
  std::strcpy(host.state.guid, "0300aa");
  std::strcpy(host.state.path, g_pad_path);
  EXPECT_FALSE(host_controller_source_usable());
  connect({{9, "0300bb"}});
  EXPECT_FALSE(host_controller_source_usable());
  connect({{8, "0300aa"}});
  EXPECT_FALSE(host_controller_source_usable());
  connect({{8, "0300aa"}, {9, "0300aa"}});
  EXPECT_TRUE(host_controller_source_usable());
  host.state.kind = 3;
  EXPECT_FALSE(host_controller_source_usable());
  host.state.kind = 1;
  EXPECT_TRUE(host_controller_source_usable());
}

TEST_F(BindingNames, EntryChangeChoosesTheGameImage) {
  FakeService host;
  launcher_set_host_system_service(&host.table);
  Model m("snes");
  host.entry_path = "";
  host_system_entry_changed(m.m.get(), 0);
  EXPECT_STREQ(m->game_image_path, "");
  host.entry_path = "chosen.sfc";
  host_system_entry_changed(m.m.get(), 0);
  EXPECT_STREQ(m->game_image_path, "chosen.sfc");
}

// The hints are single coloured lines: drawn into a window of a library
// context without a renderer, the last vertex carries the theme's colour.
struct NullContext {
  NullContext() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 1.0f / 60.0f;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.Fonts->AddFontDefault();
  }
  ~NullContext() { ImGui::DestroyContext(); }
  // Vertices the call drew and the colour of the last one.
  std::pair<int, ImU32> draw(const std::function<void()>& body) {
    ImGui::NewFrame();
    ImGui::Begin("hints");
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int before = list->VtxBuffer.Size;
    body();
    const int drawn = list->VtxBuffer.Size - before;
    const ImU32 colour = drawn ? list->VtxBuffer.back().col : 0;
    ImGui::End();
    ImGui::EndFrame();
    return {drawn, colour};
  }
};

TEST_F(BindingNames, HintLinesInTheirColours) {
  NullContext gui;
  LauncherTheme theme = default_palette();
  const ImU32 muted = ImGui::ColorConvertFloat4ToU32(
      ImVec4(theme.text_muted.r, theme.text_muted.g, theme.text_muted.b, theme.text_muted.a));
  const ImU32 warn = ImGui::ColorConvertFloat4ToU32(ImVec4(theme.warn.r, theme.warn.g, theme.warn.b, theme.warn.a));
  Model psx("psx");
  psx->host_shortcut_count = 2;
  psx->settings.assist_pads[1] = 1000 + 3;  // a chord: no Select
  EXPECT_EQ(gui.draw([&] { qvx_select_chord_hint(psx.m.get(), &theme); }).first, 0);
  psx->settings.assist_pads[0] = 5;  // one button: Select held
  auto [n, colour] = gui.draw([&] { qvx_select_chord_hint(psx.m.get(), &theme); });
  EXPECT_GT(n, 0);
  EXPECT_EQ(colour, muted);
  EXPECT_EQ(gui.draw([&] { qvx_pad_shortcuts_hidden_note(psx.m.get(), &theme); }).second, muted);
  // The profile status in warn for 3 seconds of the GUI clock.
  kb_profile_clock_set(fake_clock);
  g_now = 1.0;
  kb_profile_status_set(9, "Saved", "x");
  EXPECT_EQ(gui.draw([&] { qvx_draw_kb_profile_status(&theme); }).second, warn);
  g_now = 4.0;
  EXPECT_EQ(gui.draw([&] { qvx_draw_kb_profile_status(&theme); }).first, 0);
}

}  // namespace
