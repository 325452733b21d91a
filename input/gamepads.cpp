// The gamepad table (see gamepads.h).
#include "input/gamepads.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/checksum/checksum.h"

namespace {

// Holds up to eight open SDL gamepads and rebuilds a caller's list of connected ones. A refresh
// fills an entry per reported pad, opens those not yet held, copies the slot's identity over and
// finally closes slots that are not in the list. The idle and button queries look a slot up by SDL
// instance id, so they see only pads an earlier refresh has opened. A null handle marks a free
// slot, and the loops over the table depend on that.
GamepadSlot g_slots[GAMEPAD_SLOTS];

constexpr size_t kMaxGuid = 40;
constexpr size_t kMaxPathOrSerial = 32768;
// Must not exceed 32, because gamepad_button_mask gives each button one bit of a uint32_t.
constexpr int kButtons = 26;
constexpr int kAxes = 6;
constexpr int16_t kIdleAxis = 7999;

bool starts_with(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Device paths that name the same physical port or device across runs.
bool stable_path(const char* path) {
  return path && (starts_with(path, "\\\\?\\") || starts_with(path, "\\\\.\\") ||
                  starts_with(path, "/dev/input/by-id/") || starts_with(path, "/sys/devices/"));
}

void gyro_off(GamepadSlot* s) {
  // Only a gyroscope that gyro_on switched on is switched off again.
  if (s->gyro_enabled && s->handle) SDL_SetGamepadSensorEnabled(s->handle, SDL_SENSOR_GYRO, false);
  s->gyro_enabled = 0;
}

void gyro_on(GamepadSlot* s) {
  if (s->gyro_enabled || !s->handle || !SDL_GamepadHasSensor(s->handle, SDL_SENSOR_GYRO)) return;
  // The flag is set only on success, so a failed attempt is repeated at the next refresh that
  // wants the gyroscope.
  if (SDL_SetGamepadSensorEnabled(s->handle, SDL_SENSOR_GYRO, true)) s->gyro_enabled = 1;
}

GamepadSlot* open_slot(SDL_JoystickID id) {
  for (GamepadSlot& s : g_slots) {
    if (s.handle) continue;
    s = GamepadSlot{};
    s.id = id;
    // If opening fails the handle is null and the slot still counts as free; callers must check
    // the handle as well as the returned pointer.
    s.handle = SDL_OpenGamepad(id);
    return &s;
  }
  return nullptr;
}

void announce(const GamepadInfo& e, SDL_Gamepad* pad) {
  // SDL allocates this string, so it has to be released with SDL_free.
  char* mapping = SDL_GetGamepadMapping(pad);
  std::fprintf(stderr, "[launcher] gamepad opened: id=%u name=\"%s\" guid=%s mapping=\"%s\"\n", e.id,
               e.name[0] ? e.name : "Gamepad", e.guid[0] ? e.guid : "unknown", mapping ? mapping : "");
  SDL_free(mapping);
}

}  // namespace

extern "C" {

void gamepad_identity(char out[65], const char* guid, const char* path, const char* serial) {
  // Emptied first, so each early return below leaves an empty identity.
  out[0] = 0;
  if (!guid || std::strlen(guid) > kMaxGuid) return;
  // A stable path wins over the serial. A path such as /dev/input/event5 can change between runs,
  // so the serial is used instead.
  const char kind = stable_path(path) ? 'p' : 's';
  const char* text = kind == 'p' ? path : serial;
  if (!text || !text[0] || std::strlen(text) > kMaxPathOrSerial) return;
  std::string bytes(guid);
  // The zero byte ends the GUID part and the letter keeps a path and a serial with the same text
  // apart. The hash must therefore use bytes.size(), as strlen would stop at the zero.
  bytes.push_back('\0');
  bytes.push_back(kind);
  bytes += text;
  uint8_t digest[32];
  sha256_digest(bytes.data(), bytes.size(), digest);
  // Each step writes two digits and a terminator that the next step overwrites; the last
  // terminator lands in out[64].
  for (int i = 0; i < 32; i++) std::snprintf(out + 2 * i, 3, "%02x", digest[i]);
}

int gamepad_model_ordinal(const GamepadInfo* list, int index) {
  int ordinal = 1;
  // Only entries before index are compared: for GUIDs A, B, A, index 2 gives 2 and index 1 gives
  // 1.
  for (int j = 0; list && j < index; j++) ordinal += std::strcmp(list[j].guid, list[index].guid) == 0;
  return ordinal;
}

const char* gamepad_label(const GamepadInfo* list, int count, int index, char* out, size_t size) {
  if (!out || !size) return out;
  out[0] = 0;
  if (!list || index < 0 || index >= count) return out;
  const int ordinal = gamepad_model_ordinal(list, index);
  if (ordinal > 1)
    std::snprintf(out, size, "%s (%d)", list[index].name, ordinal);
  else
    std::snprintf(out, size, "%s", list[index].name);
  return out;
}

int refresh_gamepads(GamepadInfo* list, int capacity, int want_gyro) {
  if (!list || capacity <= 0) return 0;
  if (capacity > GAMEPAD_SLOTS) capacity = GAMEPAD_SLOTS;
  // Clearing the entries makes gyro_valid 0 and the identity empty unless they are filled below.
  std::memset(list, 0, sizeof *list * (size_t)capacity);
  int count = 0;
  int connected = 0;
  SDL_JoystickID* ids = SDL_GetGamepads(&connected);
  for (int i = 0; ids && i < connected && count < capacity; i++) {
    GamepadInfo& e = list[count++];
    e.id = ids[i];
    const char* name = SDL_GetGamepadNameForID(ids[i]);
    std::snprintf(e.name, sizeof e.name, "%s", name && name[0] ? name : "Gamepad");
    char guid[33];
    SDL_GUIDToString(SDL_GetGamepadGUIDForID(ids[i]), guid, sizeof guid);
    std::snprintf(e.guid, sizeof e.guid, "%s", guid);
    // A pad that is already open keeps its slot, so its identity is worked out only once, on
    // opening.
    GamepadSlot* s = gamepad_slot_for_id(e.id);
    if (!s) {
      s = open_slot(ids[i]);
      if (s && s->handle) {
        gamepad_identity(s->identity, e.guid, SDL_GetGamepadPath(s->handle), SDL_GetGamepadSerial(s->handle));
        announce(e, s->handle);
        if (want_gyro) gyro_on(s);
      }
    }
    if (!s) continue;  // all eight slots in use
    if (want_gyro && s->handle) {
      // Needed again for pads opened while the gyroscope was not wanted; it does nothing if
      // already on.
      gyro_on(s);
      float v[3];
      if (s->gyro_enabled && SDL_GetGamepadSensorData(s->handle, SDL_SENSOR_GYRO, v, 3)) {
        e.gyro_valid = 1;
        e.gyro = v[2];
      }
    } else if (!want_gyro) {
      gyro_off(s);
    }
    // A pad that failed to open is still listed, with the empty identity of its fresh slot.
    std::memcpy(e.identity, s->identity, sizeof e.identity);
  }
  SDL_free(ids);
  // This waits until the list is complete, since a slot is kept only if its id is in it. When SDL
  // reports no pads, count is 0 and each open slot is closed.
  for (GamepadSlot& s : g_slots) {
    if (!s.handle) continue;
    bool listed = false;
    for (int i = 0; i < count && !listed; i++) listed = list[i].id == s.id;
    if (!listed) gamepad_slot_close(&s);
  }
  return count;
}

GamepadSlot* gamepad_slot_for_id(uint32_t id) {
  for (GamepadSlot& s : g_slots)
    if (s.handle && s.id == id) return &s;
  return nullptr;
}

void gamepad_slot_close(GamepadSlot* slot) {
  if (!slot || !slot->handle) return;
  // The gyroscope needs the handle, so it goes off before the pad is closed.
  gyro_off(slot);
  SDL_CloseGamepad(slot->handle);
  *slot = GamepadSlot{};
}

void gamepads_close_all(void) {
  for (GamepadSlot& s : g_slots) gamepad_slot_close(&s);
}

int gamepad_is_idle(uint32_t id) {
  GamepadSlot* s = gamepad_slot_for_id(id);
  if (!s) return 1;
  if (gamepad_button_mask(id)) return 0;
  for (int a = 0; a < kAxes; a++) {
    const int16_t v = SDL_GetGamepadAxis(s->handle, (SDL_GamepadAxis)a);
    if (v < -kIdleAxis || v > kIdleAxis) return 0;
  }
  return 1;
}

uint32_t gamepad_button_mask(uint32_t id) {
  GamepadSlot* s = gamepad_slot_for_id(id);
  if (!s) return 0;
  uint32_t mask = 0;
  // Bit b stands for SDL button b: buttons 0 and 3 held together give 1 + 8 = 9.
  for (int b = 0; b < kButtons; b++)
    if (SDL_GetGamepadButton(s->handle, (SDL_GamepadButton)b)) mask |= 1u << b;
  return mask;
}

}  // extern "C"
