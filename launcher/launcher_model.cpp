/*
 * Works on the launcher's model in place: it names views, copies text into fixed buffers, counts a
 * player's buttons, and assigns or resets a player's input. Assigning a source limits the kind
 * first, then either empties the device fields or records a pad, and syncs the pad type last. A
 * pad is held both in the settings and in the model's own fields, so the two must change together.
 * A null model is left alone.
 */
#include "launcher/record/launcher_model.h"

#include "launcher/model/players.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

// The launcher entry copies and compares both records whole.
static_assert(std::is_trivially_copyable_v<LauncherSettings>, "LauncherSettings is copied whole");
static_assert(std::is_trivially_copyable_v<LauncherHostConfig>, "LauncherHostConfig is copied whole");
// Choice enumeration copies the model whole; heap parts stay raw pointers.
static_assert(std::is_trivially_copyable_v<LauncherModel>, "LauncherModel is copied whole");
static_assert(sizeof(NetplayMatchRecord) == 248, "the netplay service fills 248 bytes");
// The size check alone would miss two fields trading places within the same 248 bytes.
static_assert(offsetof(NetplayMatchRecord, session) == 140, "the session number sits at byte 140");

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

bool is_snes(const LauncherModel* m) { return m->system && m->system->id && std::strcmp(m->system->id, "snes") == 0; }

}  // namespace

extern "C" {

const char* launcher_view_name(int view) {
  // Indexed by view number, so the order is fixed; a new view needs its name here and a higher
  // bound below.
  static const char* const kNames[] = {"Dashboard", "Settings", "Controller",   "Netplay", "Mods",
                                       "Assist Tools", "Credits", "Lobby", "Netplay mode", "Sign in",
                                       "Custom Content"};
  return view >= 0 && view <= 10 ? kNames[view] : "?";
}

void launcher_copy_text(char* destination, size_t capacity, const char* text) {
  if (!destination || capacity == 0) return;
  size_t n = text ? std::strlen(text) : 0;
  // With capacity 4 and "abé" (4 bytes), n starts at 3, on the second byte of é, and steps back to
  // 2: "ab" is stored, not half a letter.
  if (n >= capacity) {
    // Cut between letters: a UTF-8 letter's first bytes alone draw as U+FFFD.
    n = capacity - 1;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  if (n) std::memcpy(destination, text, n);
  destination[n] = 0;
}

int launcher_button_count(const LauncherModel* model, int player_index) {
  if (!model) return 0;
  const int p = clamp(player_index, 0, LAUNCHER_MAX_PLAYERS - 1);
  const SystemDescriptor* d = model->system;
  long count = d ? d->button_count : 12;
  // A matching pad type replaces the system's count rather than adding to it; without a match the
  // system's count stands.
  if (d && d->pad_types && d->pad_type_count > 0)
    for (int i = 0; i < d->pad_type_count; ++i)
      if (d->pad_types[i].id == model->settings.pad_type[p]) count = d->pad_types[i].button_count;
  count += model->extra_button_count;
  // The limit applies after the extras: 12 buttons and 14 extra give 24, and a negative sum gives
  // 0.
  return (int)(count < 0 ? 0 : count > LAUNCHER_MAX_BUTTONS ? LAUNCHER_MAX_BUTTONS : count);
}

void launcher_set_player_source(LauncherModel* model, int player_index, int kind, int32_t device_id,
                                const char* device_name, const char* guid) {
  if (!model) return;
  const int p = clamp(player_index, 0, LAUNCHER_MAX_PLAYERS - 1);
  LauncherSettings& s = model->settings;
  auto clear_device = [&] {
    model->player_device_id[p] = 0;
    s.gamepad_device[p] = 0;
    model->player_device_name[p][0] = 0;
    s.gamepad_guid[p][0] = 0;
  };
  // Clamped before the offer checks, so an out-of-range kind cannot end up
  // as a pointer device the title does not offer.
  if (kind != LAUNCHER_SOURCE_KEYBOARD_GAMEPAD) kind = clamp(kind, LAUNCHER_SOURCE_NONE, LAUNCHER_SOURCE_SPECIAL_B);
  // Emptied before the branches, so no kind of source keeps the previous pad's identity.
  s.gamepad_identity[p][0] = 0;
  if (kind == LAUNCHER_SOURCE_SPECIAL_A || kind == LAUNCHER_SOURCE_SPECIAL_B) {
    const bool offered = kind == LAUNCHER_SOURCE_SPECIAL_A ? launcher_has_ps1_mouse(model) : launcher_has_guncon(model);
    s.input_source[p] = offered ? kind : LAUNCHER_SOURCE_NONE;
    s.gamepad_name[p][0] = 0;
    clear_device();
    launcher_sync_pad_type(model, p);
    return;
  }
  s.input_source[p] = kind;
  // Keyboard + Gamepad without a named pad plays the pad the host hands out.
  const bool any_pad = kind == LAUNCHER_SOURCE_KEYBOARD_GAMEPAD && !guid;
  if (!launcher_source_takes_pad(kind) || any_pad) {
    s.gamepad_name[p][0] = 0;
    clear_device();
    launcher_sync_pad_type(model, p);
    return;
  }
  // The texts may be another player's fields, which the hand-over below
  // clears: keep copies.
  char name[sizeof s.gamepad_name[p]];
  char id_text[sizeof s.gamepad_guid[p]];
  launcher_copy_text(name, sizeof name, device_name);
  launcher_copy_text(id_text, sizeof id_text, guid);
  // Stored one higher so that 0 can mean no pad: device 0 becomes 1. The unsigned addition avoids
  // signed overflow at the largest id.
  const int32_t number = (int32_t)((uint32_t)device_id + 1u);
  if (is_snes(model)) {  // one gamepad drives one player; its keyboard stays
    for (int o = 0; o < LAUNCHER_MAX_PLAYERS; ++o)
      if (o != p && launcher_source_takes_pad(s.input_source[o]) && s.gamepad_device[o] == number) {
        // If player 1 holds device 2 (stored as 3) and player 2 takes it, player 1 falls back to
        // the keyboard when that was part of the source, otherwise to none.
        const bool keys = s.input_source[o] == LAUNCHER_SOURCE_KEYBOARD_GAMEPAD;
        launcher_set_player_source(model, o, keys ? LAUNCHER_SOURCE_KEYBOARD : LAUNCHER_SOURCE_NONE, 0, nullptr, nullptr);
      }
  }
  launcher_copy_text(s.gamepad_name[p], sizeof s.gamepad_name[p], name);
  model->player_device_id[p] = device_id;
  s.gamepad_device[p] = number;
  // Only this display name gets the fallback; the settings keep the empty name.
  launcher_copy_text(model->player_device_name[p], sizeof model->player_device_name[p], name[0] ? name : "Gamepad");
  launcher_copy_text(s.gamepad_guid[p], sizeof s.gamepad_guid[p], id_text);
  launcher_sync_pad_type(model, p);
}

void launcher_reset_player_binds(LauncherModel* model, int player_index) {
  if (!model || !model->host_managed_binds || !model->has_default_settings) return;
  // A bad index is ignored here, not clamped as elsewhere, since clamping would overwrite another
  // player's binds.
  if (player_index < 0 || player_index >= LAUNCHER_MAX_PLAYERS) return;
  std::memcpy(model->settings.key_bindings[player_index], model->default_settings.key_bindings[player_index],
              sizeof model->settings.key_bindings[player_index]);
  std::memcpy(model->settings.pad_bindings[player_index], model->default_settings.pad_bindings[player_index],
              sizeof model->settings.pad_bindings[player_index]);
}

}  // extern "C"
