// The texts of pad and key binding codes, the Select rules of PlayStation
// pad shortcuts and the selected player's gamepad.
#include "launcher/ui/binding_names.h"

#include <SDL3/SDL_gamepad.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "input/model.h"

namespace {

// One list serves the whole launcher: launcher_connected_gamepads hands out its address, so
// whatever a refresh writes through that pointer is what the lookups below read next.
LauncherConnectedGamepads g_connected;

bool is_psx(const LauncherModel* m) { return m && m->system && m->system->id && std::strcmp(m->system->id, "psx") == 0; }

// Appends text while the buffer has room; the rest is cut.
void append(char* out, size_t size, const char* text) {
  // Writing needs room for at least one character and the terminator, so a full buffer stays as it
  // is.
  const size_t n = std::strlen(out);
  if (n + 1 < size) std::snprintf(out + n, size - n, "%s", text);
}

const GamepadInfo* connected_with_id(uint32_t id) {
  // The count is also held to the array size, so a larger count cannot lead past the last entry.
  for (int i = 0; i < g_connected.count && i < GAMEPAD_SLOTS; ++i)
    if (g_connected.entries[i].id == id) return &g_connected.entries[i];
  return nullptr;
}

const GamepadInfo* connected_with_guid(const char* guid) {
  // An empty GUID means no pad is remembered; without this test it would match an entry whose own
  // GUID is empty.
  if (!guid || !guid[0]) return nullptr;
  for (int i = 0; i < g_connected.count && i < GAMEPAD_SLOTS; ++i)
    if (std::strcmp(g_connected.entries[i].guid, guid) == 0) return &g_connected.entries[i];
  return nullptr;
}

}  // namespace

extern "C" {

LauncherConnectedGamepads* launcher_connected_gamepads(void) { return &g_connected; }

const char* pad_button_short_name(int button) {
  static const struct {
    const char* sdl;
    const char* shown;
  } kShort[] = {{"back", "select"},
                {"leftstick", "l3"},
                {"rightstick", "r3"},
                {"leftshoulder", "l1"},
                {"rightshoulder", "r1"}};
  const char* name = SDL_GetGamepadStringForButton((SDL_GamepadButton)button);
  // SDL has no text for a number outside its button list, which a chord can reach because its mask
  // has bits up to 31.
  if (!name || !name[0]) return "button";
  for (const auto& s : kShort)
    if (std::strcmp(name, s.sdl) == 0) return s.shown;
  return name;
}

void pad_input_code_name(int32_t code, char* out, size_t capacity) {
  if (!out || capacity == 0) return;
  char work[96] = "";
  if (code > 0 && code < 100) {
    // Buttons are stored one higher so that 0 can mean unbound: code 5 is button 4, SDL's "back",
    // shown as "select".
    std::snprintf(work, sizeof work, "%s", pad_button_short_name(code - 1));
  } else if (code >= 100 && code < 1000) {
    const char* axis = SDL_GetGamepadStringForAxis((SDL_GamepadAxis)((code - 100) / 2));
    // Each axis has two codes, the even one for its negative half. Code 103 gives (103 - 100) / 2
    // = axis 1 and is odd, so it reads "lefty+"; 102 reads "lefty-".
    std::snprintf(work, sizeof work, "%s%c", axis && axis[0] ? axis : "axis", code % 2 ? '+' : '-');
  } else if (code >= 1000) {
    const uint32_t mask = (uint32_t)(code - 1000);
    // Names follow bit order, not the order of pressing. Code 1528 has mask 528, bits 4 and 9, and
    // reads "select + l1".
    for (int b = 0; b < 32; ++b) {
      if (!((mask >> b) & 1u)) continue;
      if (work[0]) append(work, sizeof work, " + ");
      append(work, sizeof work, pad_button_short_name(b));
    }
  }
  // Work is still empty for codes of 0 or below and for 1000, whose mask has no buttons.
  launcher_copy_text(out, capacity, work[0] ? work : "(unbound)");
}

bool launcher_shortcut_needs_select(const LauncherModel* m, int32_t code) {
  // Chords, from 1000 up, are exempt because they already take several buttons; unbound codes have
  // nothing to hold Select for.
  return is_psx(m) && code > 0 && code < 1000;
}

void pad_shortcut_code_text(const LauncherModel* m, int32_t code, char* out, size_t capacity) {
  if (!out || capacity == 0) return;
  char text[96];
  pad_input_code_name(code, text, sizeof text);
  if (!launcher_shortcut_needs_select(m, code)) {
    launcher_copy_text(out, capacity, text);
    return;
  }
  char with[112];
  std::snprintf(with, sizeof with, "select + %s", text);
  launcher_copy_text(out, capacity, with);
}

const char* key_code_name(int32_t code) { return key_display_name(code); }

bool launcher_pad_shortcuts_available(const LauncherModel* m) {
  // Only PlayStation ties the shortcuts to player 1's pad; the checks below use index 0 whichever
  // player is selected.
  if (!m || !m->system || !is_psx(m)) return true;
  const LauncherSettings& s = m->settings;
  if (s.input_source[0] != LAUNCHER_SOURCE_GAMEPAD) return false;
  const int32_t chosen = m->player_device_id[0];
  // A chosen device that is no longer connected does not settle it: the remembered GUID may still
  // find a pad.
  if (chosen != 0 && connected_with_id((uint32_t)chosen)) return true;
  return connected_with_guid(s.gamepad_guid[0]) != nullptr;
}

int32_t launcher_player_gamepad_slot(const LauncherModel* m) {
  if (!m) return 0;
  int p = m->selected_player;
  p = p < 0 ? 0 : p >= LAUNCHER_MAX_PLAYERS ? LAUNCHER_MAX_PLAYERS - 1 : p;
  // Two encodings meet here: player_device_id holds the bare instance id, while gamepad_device and
  // the result hold id + 1. Device id 7 therefore returns 8, and 0 stays free for none.
  if (m->player_device_id[p] != 0) return (int32_t)((uint32_t)m->player_device_id[p] + 1u);
  const LauncherSettings& s = m->settings;
  if (!launcher_source_takes_pad(s.input_source[p])) return 0;
  // The saved device counts only while its pad is connected; otherwise the GUID lookup can find
  // the same pad under a new instance id.
  if (s.gamepad_device[p] != 0 && connected_with_id((uint32_t)s.gamepad_device[p] - 1u)) return s.gamepad_device[p];
  const GamepadInfo* e = connected_with_guid(s.gamepad_guid[p]);
  return e ? (int32_t)(e->id + 1u) : 0;
}

// The pad is the device of a gamepad player other than p.
static bool device_of_other(const LauncherModel* m, int p, uint32_t id) {
  const LauncherSettings& s = m->settings;
  for (int o = 0; o < LAUNCHER_MAX_PLAYERS; ++o) {
    // A player whose source takes no pad reserves nothing, even with a device id still stored.
    if (o == p || !launcher_source_takes_pad(s.input_source[o])) continue;
    if ((m->player_device_id[o] != 0 && (uint32_t)m->player_device_id[o] == id) ||
        (s.gamepad_device[o] != 0 && (uint32_t)s.gamepad_device[o] - 1u == id))
      return true;
  }
  return false;
}

bool launcher_player_has_gamepad(const LauncherModel* m, int player) {
  if (!m || player < 0 || player >= LAUNCHER_MAX_PLAYERS) return false;
  const LauncherSettings& s = m->settings;
  const int count = std::min<int>(g_connected.count, GAMEPAD_SLOTS);
  bool taken[GAMEPAD_SLOTS] = {};
  // Replays the handing out from player 0, since what earlier players take decides what is left.
  // With pads A and B, and B set as player 1's device, player 0 without a preference skips B and
  // takes A, so both have one.
  for (int p = 0; p <= player; ++p) {
    if (!launcher_source_takes_pad(s.input_source[p])) continue;
    const bool has_id = m->player_device_id[p] != 0 || s.gamepad_device[p] != 0;
    // With neither device set, the subtraction wraps to the largest uint32_t; has_id keeps that
    // value from being compared with real ids.
    const uint32_t id =
        m->player_device_id[p] != 0 ? (uint32_t)m->player_device_id[p] : (uint32_t)s.gamepad_device[p] - 1u;
    const char* guid = s.gamepad_guid[p];
    // The three searches run from strictest to loosest, and each stops as soon as got is set, so a
    // later one never replaces an earlier match.
    int got = -1;
    for (int i = 0; i < count && got < 0; ++i)
      if (!taken[i] && has_id && g_connected.entries[i].id == id) got = i;
    // A pad that is another player's device (a later player's remembered
    // one, say) is not free.
    for (int i = 0; i < count && got < 0; ++i)
      if (!taken[i] && guid[0] && std::strcmp(g_connected.entries[i].guid, guid) == 0 &&
          !device_of_other(m, p, g_connected.entries[i].id))
        got = i;
    // Without its remembered pad among the free ones, any free pad plays
    // for the player, as the host hands them out.
    for (int i = 0; i < count && got < 0; ++i)
      if (!taken[i] && !device_of_other(m, p, g_connected.entries[i].id)) got = i;
    if (got >= 0) taken[got] = true;
    if (p == player) return got >= 0;
  }
  // Reached when the asked player's own source takes no pad, as the loop then skips the return
  // above.
  return false;
}

bool equals_nocase(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
  // The loop stops at the shorter text's end, so this is true only if both ended together: "ab"
  // and "ABC" differ.
  return *a == *b;
}

}  // extern "C"

const char* launcher_select_chord_hint_text(const LauncherModel* m) {
  if (!m) return nullptr;
  // One qualifying code is enough, and only the shortcuts the host offers are looked at, within
  // the array's size.
  for (int i = 0; i < m->host_shortcut_count && i < LAUNCHER_ASSIST_CONTROLS; ++i)
    if (launcher_shortcut_needs_select(m, m->settings.assist_pads[i]))
      return "Single-button shortcuts fire with Select held; capture two buttons together for a chord without Select.";
  return nullptr;
}

const char* launcher_pad_shortcuts_hidden_text(const LauncherModel* m) {
  if (m && m->settings.input_source[0] == LAUNCHER_SOURCE_GAMEPAD)
    return "Controller shortcuts hidden: Player 1's gamepad is not connected.";
  return "Controller shortcuts hidden: set Player 1's input source to a gamepad.";
}
