// Input sources, pad types, the one-player PlayStation mouse port, dead
// zones and the mouse and gyro options of the controller pages.
#include <cstring>
#include <utility>

#include "launcher/model/gate.h"
#include "launcher/model/players.h"

namespace {

// Edits the input settings of players and keeps dependent fields in step. Player numbers outside
// the range are clamped to the nearest slot, and cycling a source also syncs the pad type. The
// mouse port of a one-player title is not stored: it is derived from which of the first two slots
// holds the mouse, so moving the mouse to the other port means swapping those slots. Dead zones
// and sensitivities are limited as they are written.
int player_of(int player) { return player < 0 ? 0 : player >= LAUNCHER_MAX_PLAYERS ? LAUNCHER_MAX_PLAYERS - 1 : player; }

bool profile_is(const LauncherModel* m, const char* id) {
  return m->system && m->system->id && std::strcmp(m->system->id, id) == 0;
}

// Sources other than the two pointer ones pass without a check, which gives the cycle below a
// place to stop.
bool offered(const LauncherModel* m, int source) {
  if (source == LAUNCHER_SOURCE_SPECIAL_A) return launcher_has_ps1_mouse(m);
  if (source == LAUNCHER_SOURCE_SPECIAL_B) return launcher_has_guncon(m);
  return true;
}

bool pad_type_list(const LauncherModel* m) { return m->system && m->system->pad_types && m->system->pad_type_count > 0; }

// The reference parameter accepts only arrays with one element per player; just slots 0 and 1
// change places.
template <typename T>
void swap_field(T (&a)[LAUNCHER_MAX_PLAYERS]) {
  std::swap(a[0], a[1]);
}

// Swaps n raw bytes, terminators included. n must not exceed 128, the size of the buffer, and both
// arrays must hold at least n bytes.
void swap_text(char* a, char* b, size_t n) {
  char t[128];
  std::memcpy(t, a, n);
  std::memcpy(a, b, n);
  std::memcpy(b, t, n);
}

}  // namespace

extern "C" {

void launcher_cycle_player_source(LauncherModel* m, int player) {
  if (!m) return;
  const int p = player_of(player);
  int32_t& source = m->settings.input_source[p];
  // The remainder keeps its sign in C++, so 5 is added to bring any stored value into 0 to 4: -1
  // becomes 4, and the first step then tries 0.
  int next = ((source % 5) + 5) % 5;
  for (int tries = 0; tries < 5; ++tries) {
    next = (next + 1) % 5;
    if (offered(m, next)) break;
  }
  source = next;
  launcher_sync_pad_type(m, p);
}

const char* launcher_player_source_label(const LauncherModel* m, int player) {
  if (!m) return "None";
  const int p = player_of(player);
  const LauncherSettings& s = m->settings;
  switch (s.input_source[p]) {
    case LAUNCHER_SOURCE_KEYBOARD:
      if (p == 0 && m->keyboard_mouse_offered) return s.keyboard_mouse ? "Keyboard + Mouse" : "Keyboard";
      return "Keyboard";
    case LAUNCHER_SOURCE_GAMEPAD:
      // A bare "Gamepad" label counts as no name, so that the Wii branch below can show the
      // remembered name instead.
      if (m->player_device_name[p][0] && std::strcmp(m->player_device_name[p], "Gamepad") != 0)
        return m->player_device_name[p];
      if (profile_is(m, "wii")) return s.gamepad_name[p][0] ? s.gamepad_name[p] : "Gamepad (choose device)";
      // A remembered pad's GUID is no name: the pad's name comes from the
      // pads connected now.
      return "Gamepad";
    case LAUNCHER_SOURCE_KEYBOARD_GAMEPAD:
      return "Keyboard + Gamepad";
    case LAUNCHER_SOURCE_SPECIAL_A:
      return launcher_has_ps1_mouse(m) ? "PS1 Mouse" : "None";
    default:
      if (s.input_source[p] > LAUNCHER_SOURCE_SPECIAL_A) return launcher_has_guncon(m) ? "GunCon" : "None";
      return "None";
  }
}

void launcher_set_pad_type(LauncherModel* m, int player, int type) {
  if (!m || !m->pad_type_offered || !m->pad_types_from_profile) return;
  const int p = player_of(player);
  LauncherSettings& s = m->settings;
  // Handled ahead of the profile's list and the clamp below. When the title doesn't offer it, the
  // current type stays.
  if (type == LAUNCHER_PAD_NEGCON) {
    if (launcher_has_negcon(m)) s.pad_type[p] = type;
    return;
  }
  // With a list from the profile, only an id found in it is stored; another type changes nothing.
  if (pad_type_list(m)) {
    for (int i = 0; i < m->system->pad_type_count; ++i)
      if (m->system->pad_types[i].id == type) s.pad_type[p] = type;
    return;
  }
  // Without a list the type is forced into range: 0 and below become the analog pad, and values
  // past the D-pad become the D-pad. A keyboard player then accepts the D-pad only.
  type = type <= 0 ? LAUNCHER_PAD_ANALOG : type > LAUNCHER_PAD_DPAD ? LAUNCHER_PAD_DPAD : type;
  if (s.input_source[p] == LAUNCHER_SOURCE_KEYBOARD && type != LAUNCHER_PAD_DPAD) return;
  s.pad_type[p] = type;
}

// Numbers run through the system's buttons and on into the extra ones: with 12 system buttons, 13
// reads extra_button_names[1]. A missing table or name gives "?".
const char* launcher_button_name(const LauncherModel* m, int i) {
  if (!m || i < 0) return "?";
  const SystemDescriptor* d = m->system;
  const int count = d ? d->button_count : 0;
  const char* name = nullptr;
  if (i < count)
    name = d->buttons ? d->buttons[i].name : nullptr;
  else if (i - count < m->extra_button_count && m->extra_button_names)
    name = m->extra_button_names[i - count];
  return name ? name : "?";
}

void launcher_swap_players_1_2(LauncherModel* m) {
  if (!m) return;
  LauncherSettings& s = m->settings;
  swap_field(s.input_source);
  swap_field(s.pad_type);
  swap_field(s.dead_zone);
  swap_text(s.gamepad_guid[0], s.gamepad_guid[1], sizeof s.gamepad_guid[0]);
  swap_text(m->player_device_name[0], m->player_device_name[1], sizeof m->player_device_name[0]);
  swap_field(m->player_device_id);
  swap_field(s.gamepad_device);
}

bool launcher_has_mouse_port_choice(const LauncherModel* m) {
  return m && launcher_has_ps1_mouse(m) && m->player_slots == 1;
}

int launcher_mouse_port(const LauncherModel* m) {
  if (!launcher_has_mouse_port_choice(m)) return 0;
  if (m->settings.input_source[0] == LAUNCHER_SOURCE_SPECIAL_A) return 1;
  if (m->settings.input_source[1] == LAUNCHER_SOURCE_SPECIAL_A) return 2;
  return 0;
}

// The pad sits in the slot the mouse doesn't hold. Ports count from 1 and players from 0, so port
// 1 gives player 1 and port 2 gives player 0; -1 means no mouse is in use.
int launcher_mouse_layout_pad_player(const LauncherModel* m) {
  const int port = launcher_mouse_port(m);
  return port == 1 ? 1 : port == 2 ? 0 : -1;
}

// Acts only when the mouse is in one port and the other is asked for, so repeating a call doesn't
// swap the slots back.
void launcher_set_mouse_port(LauncherModel* m, int port) {
  const int current = launcher_mouse_port(m);
  if ((port == 1 || port == 2) && current != 0 && current != port) launcher_swap_players_1_2(m);
}

void launcher_set_single_player_source(LauncherModel* m, int source, int32_t device_id, const char* device_name,
                                       const char* guid) {
  if (!m) return;
  if (!launcher_has_mouse_port_choice(m)) {
    launcher_set_player_source(m, 0, source, device_id, device_name, guid);
    return;
  }
  LauncherSettings& s = m->settings;
  if (source == LAUNCHER_SOURCE_SPECIAL_A) {
    // The mouse is already in use, so it keeps its port.
    if (launcher_mouse_port(m) != 0) return;
    // The current device moves to slot 1 before the mouse takes slot 0, so choosing the mouse
    // doesn't lose the pad: gamepad and none become mouse and gamepad.
    if (s.input_source[1] == LAUNCHER_SOURCE_NONE && s.input_source[0] != LAUNCHER_SOURCE_NONE)
      launcher_swap_players_1_2(m);
    launcher_set_player_source(m, 0, LAUNCHER_SOURCE_SPECIAL_A, 0, nullptr, nullptr);
    return;
  }
  // A mouse in slot 1 would outlast the new choice, which is written to slot 0, so it is removed
  // first.
  if (launcher_mouse_port(m) == 2) launcher_set_player_source(m, 1, LAUNCHER_SOURCE_NONE, 0, nullptr, nullptr);
  launcher_set_player_source(m, 0, source, device_id, device_name, guid);
  // Two slots with the same GUID are taken as one pad, which must not play both, so slot 1 is
  // emptied.
  if (source == LAUNCHER_SOURCE_GAMEPAD && guid && guid[0] && s.input_source[1] == LAUNCHER_SOURCE_GAMEPAD &&
      std::strcmp(s.gamepad_guid[1], s.gamepad_guid[0]) == 0)
    launcher_set_player_source(m, 1, LAUNCHER_SOURCE_NONE, 0, nullptr, nullptr);
}

// Player 0 is put on the keyboard whether the switch goes on or off; the flag only says if the
// mouse joins in.
void launcher_use_keyboard_mouse(LauncherModel* m, bool on) {
  if (!m || !m->keyboard_mouse_offered) return;
  launcher_set_player_source(m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  m->settings.keyboard_mouse = on ? 1 : 0;
}

void launcher_set_deadzone(LauncherModel* m, int player, int percent) {
  if (!m) return;
  m->settings.dead_zone[player_of(player)] = percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

int launcher_adjust_deadzone(LauncherModel* m, int player, int delta) {
  if (!m) return 0;
  int32_t& zone = m->settings.dead_zone[player_of(player)];
  // Added in a wider type so that a large delta can't overflow before the limits apply: 95 with a
  // delta of 10 makes 105 and is stored as 100.
  const long long v = (long long)zone + delta;
  zone = (int32_t)(v < 0 ? 0 : v > 100 ? 100 : v);
  return zone;
}

void launcher_set_mouse_sensitivity(LauncherModel* m, float value) {
  if (!m) return;
  // Written so that NaN lands on the low end too.
  m->settings.mouse_sensitivity = !(value >= 0.01f) ? 0.01f : value > 0.5f ? 0.5f : value;
}

void launcher_toggle_mouse_invert_x(LauncherModel* m) {
  if (m) m->settings.mouse_invert_x = m->settings.mouse_invert_x ? 0 : 1;
}

void launcher_toggle_mouse_invert_y(LauncherModel* m) {
  if (m) m->settings.mouse_invert_y = m->settings.mouse_invert_y ? 0 : 1;
}

void launcher_set_mouse_button(LauncherModel* m, int button, int pad_button) {
  if (!m || button < 0 || button > 2) return;
  // Negative numbers are all stored as -1, so a reader has one value to test.
  m->settings.mouse_buttons[button] = pad_button < 0 ? -1 : pad_button;
}

void launcher_set_gyro_sensitivity(LauncherModel* m, float value) {
  if (!m || !m->gyro_offered) return;
  // NaN fails the first comparison and so becomes 0.25, the low end.
  m->settings.gyro_sensitivity = !(value >= 0.25f) ? 0.25f : value > 4.0f ? 4.0f : value;
}

bool launcher_player_has_chosen_pad(const LauncherModel* m) {
  if (!m) return false;
  const int p = player_of(m->selected_player);
  return m->settings.input_source[p] == LAUNCHER_SOURCE_GAMEPAD && m->player_device_name[p][0] != 0;
}

}  // extern "C"
