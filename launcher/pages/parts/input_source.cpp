// The input source menu's items.
#include "launcher/pages/parts/input_source.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "imgui.h"
#include "input/controller_mappings.h"
#include "input/model.h"
#include "input/snes_pads.h"
#include "launcher/model/players.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/host_system_service.h"
#include "launcher/ui/input_ops.h"
#include "mods/option_overrides.h"
#include "launcher/ui/widgets.h"

namespace {

// Menu::add drops rows beyond this number.
constexpr int kMenuEntries = 32;
const char* const kNoGamepad = "(no gamepad connected)";
const char* const kMoveTooltip = "Move this controller to this player. Its current player will be unassigned.";
const char* const kPointerTooltip =
    "Native pointer device. GunCon buttons use keybinds.ini [guncon]; W defaults to an off-screen shot.";

// Selects the list and the steps after a choice: Wii, Nes and Ps2 use draw_direct_list, the others
// the menu of draw_menu_entries.
enum class Rules { Psx, Snes, N64, Wii, Nes, Ps2, Other };

struct MenuEntry {
  char guid[40];
  char label[64];
  // The pad's device id. In a disconnected entry it is 0 or the player's remembered id, so
  // connected has to be tested before matching by it.
  int32_t id;
  bool connected;
};

struct Menu {
  MenuEntry entries[kMenuEntries];
  int count = 0;
  bool has(const char* guid) const {
    for (int i = 0; i < count; ++i)
      if (std::strcmp(entries[i].guid, guid) == 0) return true;
    return false;
  }
  // Adds without looking for duplicates. That is left to the caller, because outside the Psx rules
  // two connected pads with the same guid are separate rows.
  void add(const char* guid, const char* label, int32_t id, bool connected) {
    if (count >= kMenuEntries) return;
    MenuEntry& e = entries[count++];
    launcher_copy_text(e.guid, sizeof e.guid, guid);
    launcher_copy_text(e.label, sizeof e.label, label);
    e.id = id;
    e.connected = connected;
  }
};

// A model without a system or an id gets Other. The Wii group also takes in the GameCube ids.
Rules rules_of(const LauncherModel* m) {
  const char* id = m->system && m->system->id ? m->system->id : "";
  if (std::strcmp(id, "psx") == 0) return Rules::Psx;
  if (std::strcmp(id, "snes") == 0) return Rules::Snes;
  if (std::strcmp(id, "n64") == 0) return Rules::N64;
  for (const char* wii : {"wii", "nintendowii", "gamecube", "gcn"})
    if (launcher_iequal(id, wii)) return Rules::Wii;
  if (std::strcmp(id, "nes") == 0) return Rules::Nes;
  if (std::strcmp(id, "ps2") == 0) return Rules::Ps2;
  return Rules::Other;
}

// A pad's shown name: "Controller" for an empty or generic one.
const char* pad_label(const char* name) {
  return !name || !name[0] || std::strcmp(name, "Gamepad") == 0 ? "Controller" : name;
}

// Gives the first pad when several share the guid; an empty guid matches nothing.
const GamepadInfo* connected_with_guid(const LauncherConnectedGamepads* pads, const char* guid) {
  for (int i = 0; i < pads->count && i < GAMEPAD_SLOTS; ++i)
    if (guid[0] && std::strcmp(pads->entries[i].guid, guid) == 0) return &pads->entries[i];
  return nullptr;
}

// Player index 0 goes through the single-player setter when there is a mouse port choice;
// otherwise the source is stored for the given player.
void set_source(LauncherModel* m, int p, int kind, int32_t id, const char* name, const char* guid) {
  if (p == 0 && launcher_has_mouse_port_choice(m))
    launcher_set_single_player_source(m, kind, id, name, guid);
  else
    launcher_set_player_source(m, p, kind, id, name, guid);
}

// Psx rows are one per guid, gathered in three passes: the mappings, the player's own saved pad,
// then connected pads not listed yet. The other rules list connected pads alone, one row per
// device. Rows are appended, so the caller must reset the count first.
void build_menu(const LauncherModel* m, int p, Rules rules, Menu* menu) {
  const LauncherConnectedGamepads* pads = launcher_connected_gamepads();
  const int connected = pads->count < GAMEPAD_SLOTS ? pads->count : GAMEPAD_SLOTS;
  if (rules == Rules::Psx) {
    for (int i = 0; i < psx_pad_mapping_count(); ++i) {
      char guid[40] = "", name[64] = "";
      if (!psx_pad_mapping_at(i, guid, sizeof guid, name, sizeof name) || !guid[0] || menu->has(guid)) continue;
      const GamepadInfo* pad = connected_with_guid(pads, guid);
      // A mapping the user never named shows the connected pad's own name.
      const char* label = name;
      if (pad && !psx_pad_mapping_is_custom(guid) && pad->name[0] && std::strcmp(pad->name, "Gamepad") != 0)
        label = pad->name;
      menu->add(guid, pad_label(label), pad ? (int32_t)pad->id : 0, pad != nullptr);
    }
    const LauncherSettings& s = m->settings;
    // Keeps the player's saved pad in the list even when it is unplugged and has no mapping; the
    // remembered device id then takes the place of a live one.
    if (s.input_source[p] == LAUNCHER_SOURCE_GAMEPAD && s.gamepad_guid[p][0] && !menu->has(s.gamepad_guid[p])) {
      const GamepadInfo* pad = connected_with_guid(pads, s.gamepad_guid[p]);
      menu->add(s.gamepad_guid[p], pad_label(s.gamepad_name[p]), pad ? (int32_t)pad->id : m->player_device_id[p],
                pad != nullptr);
    }
    for (int i = 0; i < connected; ++i) {
      const GamepadInfo& pad = pads->entries[i];
      if (pad.guid[0] && !menu->has(pad.guid)) menu->add(pad.guid, pad_label(pad.name), (int32_t)pad.id, true);
    }
    return;
  }
  for (int i = 0; i < connected; ++i) {
    const GamepadInfo& pad = pads->entries[i];
    if (!pad.guid[0]) continue;
    // An ordinal of 1 leaves the name plain and a higher one is appended, for example "Controller"
    // and "Controller (2)".
    const int ordinal = gamepad_model_ordinal(pads->entries, i);
    char label[64];
    if (ordinal > 1)
      std::snprintf(label, sizeof label, "%s (%d)", pad_label(pad.name), ordinal);
    else
      launcher_copy_text(label, sizeof label, pad_label(pad.name));
    menu->add(pad.guid, label, (int32_t)pad.id, true);
  }
}

// Whether player o's gamepad is this entry.
bool holds(const LauncherModel* m, int o, const MenuEntry& e, Rules rules) {
  const LauncherSettings& s = m->settings;
  if (!launcher_source_takes_pad(s.input_source[o])) return false;
  // gamepad_device holds the id plus one, which leaves 0 for no device: id 0 is compared as 1. The
  // unsigned addition avoids signed overflow at the largest id.
  const int32_t number = (int32_t)((uint32_t)e.id + 1u);
  // Snes goes strictly by device number for a connected pad, so two pads with the same guid are
  // told apart.
  if (rules == Rules::Snes && e.connected) return s.gamepad_device[o] == number;
  // The remaining rules use the number when one is stored and fall through to the guid when it is
  // 0. Psx compares guids in both cases, and so does a disconnected entry, whose id identifies no
  // present device.
  if (rules != Rules::Psx && rules != Rules::Snes && e.connected && s.gamepad_device[o] != 0)
    return s.gamepad_device[o] == number;
  return s.gamepad_guid[o][0] && std::strcmp(s.gamepad_guid[o], e.guid) == 0;
}

void draw_menu_entries(LauncherModel* m, int p, Rules rules) {
  static Menu menu;  // 32 entries of about 110 bytes: kept off the stack
  // The static menu still has the rows of the previous call, and build_menu appends, so the count
  // is cleared first.
  menu.count = 0;
  build_menu(m, p, rules, &menu);
  for (int i = 0; i < menu.count; ++i) {
    const MenuEntry e = menu.entries[i];
    bool taken = false;
    // Looks at all player slots rather than the current player count, so a pad saved for a higher
    // slot still counts as taken.
    for (int o = 0; o < LAUNCHER_MAX_PLAYERS && !taken; ++o) taken = o != p && holds(m, o, e, rules);
    // The source is tested separately because holds accepts whatever launcher_source_takes_pad
    // does, while a row here stands for the plain gamepad source.
    const bool marked = m->settings.input_source[p] == LAUNCHER_SOURCE_GAMEPAD && holds(m, p, e, rules);
    // Under the Snes rules a connected pad held by another player stays selectable and can be
    // moved; in other cases a taken row is disabled.
    const bool moves = rules == Rules::Snes && taken && e.connected;
    const bool enabled = !taken || moves;
    // The longest case fits: 63 characters of name, a space and the 14 of "(disconnected)" make
    // 78, plus the terminator.
    char label[96];
    if (e.connected)
      launcher_copy_text(label, sizeof label, e.label);
    else
      std::snprintf(label, sizeof label, "%s %s", e.label, "(disconnected)");
    // Rows are identified by index, since two labels can be equal.
    ImGui::PushID(i);
    ImGui::BeginDisabled(!enabled);
    const bool chosen = qvx_combo_item(label, marked);
    ImGui::EndDisabled();
    if (moves && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", kMoveTooltip);
    ImGui::PopID();
    if (!chosen) continue;
    set_source(m, p, LAUNCHER_SOURCE_GAMEPAD, e.id, e.label, e.guid);
    // The apply calls receive just the model and the player, so the chosen pad has to be stored
    // before them; the binding texts are refreshed last to show the result.
    if (rules == Rules::Psx) {
      psx_apply_controller_mapping(m, p);
      refresh_all_binding_texts(m);
    } else if (rules == Rules::N64) {
      refresh_all_binding_texts(m);
    } else if (rules == Rules::Snes) {
      // The profile call is given the player counted from 1, so index 0 is passed as 1.
      snes_apply_controller_profile(m, p + 1);
      refresh_all_binding_texts(m);
    }
  }
  if (menu.count == 0) {
    ImGui::BeginDisabled();
    ImGui::Selectable(kNoGamepad, false);
    ImGui::EndDisabled();
  }
}

// One row per connected pad, in table order, without unplugged ones. The rules differ in the
// stored field that marks a row and in the players who can block it; under Nes no row is blocked.
void draw_direct_list(LauncherModel* m, int p, Rules rules) {
  const LauncherConnectedGamepads* pads = launcher_connected_gamepads();
  const LauncherSettings& s = m->settings;
  const int count = pads->count < GAMEPAD_SLOTS ? pads->count : GAMEPAD_SLOTS;
  const bool on_pad = s.input_source[p] == LAUNCHER_SOURCE_GAMEPAD;
  for (int i = 0; i < count; ++i) {
    const GamepadInfo& pad = pads->entries[i];
    const int32_t number = (int32_t)(pad.id + 1u);
    bool marked = false;
    if (on_pad) {
      // Nes prefers the stored device number and turns to the guid when that is 0; Wii and Ps2
      // mark by player_device_id, which holds the id without the added one.
      if (rules == Rules::Nes)
        marked = s.gamepad_device[p] != 0 ? s.gamepad_device[p] == number
                                          : s.gamepad_guid[p][0] && std::strcmp(s.gamepad_guid[p], pad.guid) == 0;
      else
        marked = m->player_device_id[p] == (int32_t)pad.id;
    }
    bool taken = false;
    if (rules == Rules::Ps2) {
      // Ps2 checks the first two players by plain device id, while the Wii branch covers the
      // current player count and compares the id plus one.
      for (int o = 0; o < 2 && !taken; ++o)
        taken = o != p && s.input_source[o] == LAUNCHER_SOURCE_GAMEPAD && m->player_device_id[o] == (int32_t)pad.id;
    } else if (rules == Rules::Wii) {
      for (int o = 0; o < launcher_player_count(m) && !taken; ++o)
        taken = o != p && s.input_source[o] == LAUNCHER_SOURCE_GAMEPAD && s.gamepad_device[o] == number;
    }
    char label[80];
    launcher_copy_text(label, sizeof label, pad.name);
    if (rules == Rules::Wii) {
      // Equal names are numbered from the first one on, unlike in build_menu: pads A, B, A become
      // "A (1)", "B" and "A (2)". position counts the matches up to and including this row.
      int same = 0, position = 0;
      for (int j = 0; j < count; ++j)
        if (std::strcmp(pads->entries[j].name, pad.name) == 0) {
          ++same;
          if (j <= i) ++position;
        }
      if (same >= 2)
        std::snprintf(label, sizeof label, "%s (%d)", pad.name, position);
      else if (!pad.name[0])
        launcher_copy_text(label, sizeof label, "Gamepad");
    }
    ImGui::PushID(i);
    ImGui::BeginDisabled(taken);
    const bool chosen = qvx_combo_item(label, marked);
    ImGui::EndDisabled();
    ImGui::PopID();
    if (!chosen || taken) continue;
    if (rules == Rules::Wii) {
      launcher_assign_gamepad(m, p, &pad);
    } else if (rules == Rules::Ps2) {
      launcher_set_player_source(m, p, LAUNCHER_SOURCE_GAMEPAD, (int32_t)pad.id, pad.name, pad.guid);
      refresh_all_binding_texts(m);
    } else {
      set_source(m, p, LAUNCHER_SOURCE_GAMEPAD, (int32_t)pad.id, pad.name, pad.guid);
    }
  }
  if (count == 0) {
    ImGui::BeginDisabled();
    ImGui::Selectable(kNoGamepad, false);
    ImGui::EndDisabled();
  }
}

void draw_pointer_items(LauncherModel* m, int p) {
  const bool mouse = launcher_has_ps1_mouse(m), guncon = launcher_has_guncon(m);
  if (!mouse && !guncon) return;
  // One player at a time may have a pointer source: while another has one, the items are still
  // drawn but disabled.
  bool other_pointer = false;
  for (int o = 0; o < launcher_player_count(m); ++o)
    other_pointer |= o != p && launcher_source_is_pointer(m->settings.input_source[o]);
  const int source = m->settings.input_source[p];
  ImGui::BeginDisabled(other_pointer);
  int picked = -1;
  if (mouse && qvx_combo_item("PS1 Mouse", source == LAUNCHER_SOURCE_SPECIAL_A)) picked = LAUNCHER_SOURCE_SPECIAL_A;
  if (guncon && qvx_combo_item("GunCon", source == LAUNCHER_SOURCE_SPECIAL_B)) picked = LAUNCHER_SOURCE_SPECIAL_B;
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", kPointerTooltip);
  ImGui::EndDisabled();
  // picked stays at -1 until an item is clicked, so the source is written once, after both items
  // have been drawn.
  if (picked >= 0) {
    set_source(m, p, picked, 0, nullptr, nullptr);
    refresh_all_binding_texts(m);
  }
}

}  // namespace

void draw_host_source_choices(LauncherModel* m) {
  const HostSystemService* service = launcher_host_system_service();
  if (!m || !service) return;
  HostControllerState state;
  host_controller_state_get(&state);
  if (qvx_combo_item("None", state.kind == HOST_CONTROLLER_NONE)) host_controller_source_set(m, HOST_CONTROLLER_NONE);
  if (qvx_combo_item("Keyboard", state.kind == HOST_CONTROLLER_KEYBOARD))
    host_controller_source_set(m, HOST_CONTROLLER_KEYBOARD);
  const LauncherConnectedGamepads* pads = launcher_connected_gamepads();
  int listed = 0;
  for (int i = 0; i < pads->count && i < GAMEPAD_SLOTS; ++i) {
    const GamepadInfo& pad = pads->entries[i];
    const char* path = launcher_input_ops()->gamepad_path(pad.id);
    // A pad is listed when it has a path of 1 to 1024 bytes, a guid of exactly 32 and a name of at
    // most 255. Others are skipped and not counted.
    if (!path || !path[0] || std::strlen(path) > 1024 || std::strlen(pad.guid) != 32 ||
        std::strlen(pad.name) > 255)
      continue;
    ++listed;
    ImGui::PushID(path);
    // Path and guid both have to match, so a different pad model that turns up at the same path is
    // not marked.
    const bool marked = state.kind == HOST_CONTROLLER_SELECTED && std::strcmp(state.path, path) == 0 &&
                        std::strcmp(state.guid, pad.guid) == 0;
    const bool chosen = qvx_combo_item(pad.name, marked);
    ImGui::PopID();
    if (!chosen) continue;
    HostControllerState next{};
    next.kind = HOST_CONTROLLER_SELECTED;
    launcher_copy_text(next.guid, sizeof next.guid, pad.guid);
    launcher_copy_text(next.path, sizeof next.path, path);
    launcher_copy_text(next.name, sizeof next.name, pad.name);
    // The host is asked first and player index 0 follows only when it accepts, so a refusal leaves
    // the launcher's own source as it was.
    if (service->set_controller_state && service->set_controller_state(service->user, &next))
      launcher_set_player_source(m, 0, LAUNCHER_SOURCE_GAMEPAD, (int32_t)pad.id, pad.name, pad.guid);
  }
  // Tests listed rather than the pad count, so the placeholder also appears when the connected
  // pads were all skipped.
  if (listed == 0) {
    ImGui::BeginDisabled();
    ImGui::TextUnformatted(kNoGamepad);
    ImGui::EndDisabled();
  }
}

void draw_input_source_choices(LauncherModel* m, int p) {
  if (!m) return;
  // An out-of-range player is clamped rather than refused, for example -1 to 0, which keeps the
  // indexing of the settings arrays in bounds.
  p = p < 0 ? 0 : p >= LAUNCHER_MAX_PLAYERS ? LAUNCHER_MAX_PLAYERS - 1 : p;
  // With a host service, its choices replace the whole menu for the first player, whatever the
  // system.
  if (p == 0 && host_service_available()) {
    draw_host_source_choices(m);
    return;
  }
  const Rules rules = rules_of(m);
  const int source = m->settings.input_source[p];
  if (qvx_combo_item("None", source == LAUNCHER_SOURCE_NONE)) {
    set_source(m, p, LAUNCHER_SOURCE_NONE, 0, nullptr, nullptr);
    if (rules == Rules::Psx) refresh_all_binding_texts(m);
  }
  // One keyboard source is split into two items here, told apart by the keyboard_mouse setting, so
  // both go through launcher_use_keyboard_mouse instead of set_source.
  if (p == 0 && m->keyboard_mouse_offered) {
    const bool kb = source == LAUNCHER_SOURCE_KEYBOARD;
    if (qvx_combo_item("Keyboard + Mouse", kb && m->settings.keyboard_mouse)) launcher_use_keyboard_mouse(m, true);
    if (qvx_combo_item("Keyboard", kb && !m->settings.keyboard_mouse)) launcher_use_keyboard_mouse(m, false);
  } else if (qvx_combo_item("Keyboard", source == LAUNCHER_SOURCE_KEYBOARD)) {
    set_source(m, p, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
    if (rules == Rules::Psx) refresh_all_binding_texts(m);
  }
  // These rules end here, so they get neither the pointer items nor rows for unplugged pads.
  if (rules == Rules::Wii || rules == Rules::Nes || rules == Rules::Ps2) {
    draw_direct_list(m, p, rules);
    return;
  }
  if (rules == Rules::Snes &&
      qvx_combo_item("Keyboard + Gamepad", source == LAUNCHER_SOURCE_KEYBOARD_GAMEPAD)) {
    set_source(m, p, LAUNCHER_SOURCE_KEYBOARD_GAMEPAD, 0, nullptr, nullptr);
    refresh_all_binding_texts(m);
  }
  draw_pointer_items(m, p);
  draw_menu_entries(m, p, rules);
}
