/*
 * Collects keyboard, mouse, gamepad and raw joystick input and merges it into per-player button
 * words. Events enter through pad_event, which finds the device's slot; button changes are looked
 * up as commands, and those set word bits or go to the dispatcher. The keyboard is sampled whole
 * by keyboard_scan instead. Ports 1 and 2 share one 24-bit word (port 1 in bits 0-11, port 2 in
 * bits 12-23), while later players have separate 12-bit words that players_3_to_8_apply merges and
 * sends out. Opening a device runs a ranked search for a player, using requests, remembered models
 * and the last holder.
 */
#include "host/loop/host_input.h"

#include <SDL3/SDL.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "host/base/game_descriptor.h"
#include "host/loop/host_state.h"
#include "host/config/keybinds.h"
#include "host/config/player_sources.h"
#include "input/map/input_map.h"

// Indexed by player, 0-based. Static zeroes are not a valid empty state, since instance_id 0 reads
// as occupied; slots_init has to run before a slot is searched or assigned.
PadSlot g_pad_slots[HOST_MAX_PLAYERS];

namespace {

// Binding order of the twelve buttons (Up, Down, Left, Right, Select, Start,
// A, B, X, Y, L, R) as SNES bits.
constexpr uint8_t kBindingBit[12] = {4, 5, 6, 7, 2, 3, 8, 0, 9, 1, 10, 11};

// The keyboard and gamepad words are kept apart so that rebuilding one from a scan does not wipe
// buttons still held on the other; ports_word ORs them together.
uint32_t g_keyboard_word = 0;
uint32_t g_gamepad_word = 0;
// The three arrays below are indexed by slot, and entries 0 and 1 stay zero because those players
// live in the 24-bit words.
uint16_t g_kb_extra[HOST_MAX_PLAYERS];  // players 3-8
uint16_t g_cmd_extra[HOST_MAX_PLAYERS];
uint16_t g_pad_extra[HOST_MAX_PLAYERS];
uint32_t g_mouse_word = 0;
// SDL instance ids by slot, negative for no request. host_input_reset leaves them alone, so
// requests set beforehand still steer the next assignment.
int32_t g_requested[HOST_MAX_PLAYERS] = {-1, -1, -1, -1, -1, -1, -1, -1};
bool g_selftest_active = false;
uint32_t g_selftest_pad = 0;
bool g_modal = false;
// Buttons withheld from the game; input_unsuppressed drops a bit as soon as that button is
// reported up.
uint32_t g_suppressed = 0;
bool g_port1_presence = false;
bool g_port2_presence = false;
PadSeatSink g_seats = {};
QuickStateOps g_quick = {};
void (*g_dispatch)(int, bool) = nullptr;
// Action bits of the previous poll that got as far as the quick-state step, used there to find new
// presses.
uint32_t g_prev_actions = 0;
bool g_slots_ready = false;
// The pad each slot held last in this session (its model and device):
// a pad that comes back returns to its player whatever order pads return in.
char g_last_pad[HOST_MAX_PLAYERS][128];
// Port 1-2 buttons pressed while a modal screen is up, since the screen last
// read its pad word: a tap that is released before the next read still
// counts as one press.
uint32_t g_taps = 0;

// Runs its body once. Entry points call it first, so no separate start-up call is needed and a
// later call cannot wipe slots in use.
void slots_init() {
  if (g_slots_ready) return;
  g_slots_ready = true;
  for (int i = 0; i < HOST_MAX_PLAYERS; i++) {
    memset(&g_pad_slots[i], 0, sizeof g_pad_slots[i]);
    g_pad_slots[i].instance_id = -1;
    g_pad_slots[i].player = (uint8_t)i;
  }
}

// Only a player whose source takes a pad (Gamepad, Keyboard + Gamepad) gets
// one; a Keyboard or None player gets none.
bool slot_enabled(int i) { return player_uses_gamepad(&g_host_settings, i); }
bool slot_free(int i) { return g_pad_slots[i].instance_id < 0; }
bool keys_reach(int i) { return player_uses_keyboard(&g_host_settings, i); }

// Whether a connected pad passes the test.
template <class Test>
bool any_connected_pad(Test test) {
  int n = 0;
  // SDL allocates this list and the caller frees it. It may be null on failure, which the loop
  // guards against and SDL_free accepts.
  SDL_JoystickID* ids = SDL_GetJoysticks(&n);
  bool found = false;
  for (int k = 0; ids && k < n && !found; k++) found = test(ids[k]);
  SDL_free(ids);
  return found;
}

// The slot's lock names another pad (by instance id) that is connected now.
bool reserved_for_other(int i, SDL_JoystickID id) {
  const int32_t want = g_requested[i];
  // A negative request reserves nothing, and the requested pad itself is let through. A request
  // for a pad that is not connected does not block the slot either.
  if (want < 0 || (SDL_JoystickID)want == id) return false;
  return any_connected_pad([&](SDL_JoystickID k) { return k == (SDL_JoystickID)want; });
}

bool guid_is(SDL_JoystickID id, const char* guid) {
  // A GUID is 32 hex digits, plus the terminator.
  char text[33];
  SDL_GUIDToString(SDL_GetJoystickGUIDForID(id), text, sizeof text);
  return SDL_strcasecmp(text, guid) == 0;
}

// A connected pad other than this one has the slot's GUID and no player yet.
bool remembered_pad_waiting(int i, SDL_JoystickID id) {
  // Pads that already have a slot are skipped: with the remembered pad seated elsewhere, waiting
  // for it would leave this player without one.
  return any_connected_pad(
      [&](SDL_JoystickID k) { return k != id && pad_slot_find(k) < 0 && guid_is(k, g_host_settings.guid[i]); });
}

// The slot's GUID (GuidP<n>) picks its pad while that pad is connected; when
// it is not, any pad plays for the player, so a pad of another model is not
// left without a player.
bool guid_compatible(int i, SDL_JoystickID id) {
  // An empty GUID accepts any pad.
  if (!g_host_settings.guid[i][0] || guid_is(id, g_host_settings.guid[i])) return true;
  return !remembered_pad_waiting(i, id);
}

// A connected pad other than this one is of the model.
bool model_connected(const char* guid, SDL_JoystickID except) {
  return any_connected_pad([&](SDL_JoystickID k) { return k != except && guid_is(k, guid); });
}

// Logs the assignment. The second message appears when the pad differs from the remembered model,
// and tells a remembered pad that is in use elsewhere from one that is absent.
void say_taken(int i, SDL_JoystickID id, const char* kind, const char* name) {
  printf("Found %s '%s' assigning to player %d\n", kind, name ? name : "", i + 1);
  const char* guid = g_host_settings.guid[i];
  if (guid[0] && !guid_is(id, guid))
    printf("Player %d's remembered pad (GuidP%d = %s) %s, so '%s' plays instead; the launcher's controller page "
           "chooses another\n",
           i + 1, i + 1, guid, model_connected(guid, id) ? "plays for another player" : "is not connected",
           name ? name : "");
}

// The player remembers the pad's model and holds no pad of it: the pad is
// theirs before it stands in for anyone.
bool waits_for_model(int i, SDL_JoystickID id) {
  // Turns false once the slot holds a pad of this model, so a second identical pad is not claimed
  // by the same player and may go to someone else.
  const char* guid = g_host_settings.guid[i];
  if (!guid[0] || !guid_is(id, guid)) return false;
  return slot_free(i) || !guid_is((SDL_JoystickID)g_pad_slots[i].instance_id, guid);
}

// Players beyond the configured count have no claim here, even if a GUID is stored for them.
bool waited_for_by_other(int i, SDL_JoystickID id) {
  for (int o = 0; o < host_player_count() && o < HOST_MAX_PLAYERS; o++)
    if (o != i && slot_enabled(o) && waits_for_model(o, id)) return true;
  return false;
}

// The pad's model and serial: a device path may change when the pad is
// plugged in again, so it does not count.
void pad_identity(SDL_JoystickID id, char* out, size_t size) {
  char guid[33];
  SDL_GUIDToString(SDL_GetJoystickGUIDForID(id), guid, sizeof guid);
  // This finds joysticks that are already open, so the serial is read correctly only after the
  // device was opened. Two pads of one model without serials get the same identity.
  SDL_Joystick* joy = SDL_GetJoystickFromID(id);
  const char* serial = joy ? SDL_GetJoystickSerial(joy) : nullptr;
  snprintf(out, size, "%s|%s", guid, serial ? serial : "");
}

// The free, enabled slot that held this very pad last, or -1.
int returning_slot(SDL_JoystickID id) {
  char identity[sizeof g_last_pad[0]];
  // An identity contains at least the '|' separator, so the empty entry of a slot that has held
  // nothing cannot match.
  pad_identity(id, identity, sizeof identity);
  for (int i = 0; i < host_player_count() && i < HOST_MAX_PLAYERS; i++)
    if (slot_enabled(i) && slot_free(i) && strcmp(g_last_pad[i], identity) == 0) return i;
  return -1;
}

void set_word_bit(uint32_t* word, int bit, bool on) {
  if (on)
    *word |= 1u << bit;
  else
    *word &= ~(1u << bit);
}

// Commands 1-12 are port 1, 13-24 port 2, and 81-152 six further players with twelve buttons each.
// For example 95 gives 95 - 81 = 14, so slot 2 + 14 / 12 = 3 (player 4) and binding index 14 % 12
// = 2, Left, bit 6. Command 0 is unbound. Other numbers go to the dispatcher, except while a modal
// screen is up.
void apply_command(int player, int command, bool pressed) {
  (void)player;
  if (command >= 1 && command <= 12) {
    set_word_bit(&g_gamepad_word, kBindingBit[command - 1], pressed);
    if (pressed && g_modal) g_taps |= 1u << kBindingBit[command - 1];
  } else if (command >= 13 && command <= 24) {
    set_word_bit(&g_gamepad_word, 12 + kBindingBit[command - 13], pressed);
    if (pressed && g_modal) g_taps |= 1u << (12 + kBindingBit[command - 13]);
  } else if (command >= 81 && command <= 152) {
    const int p = 2 + (command - 81) / 12;
    // Works on a 32-bit copy because set_word_bit takes a uint32_t pointer; pointing it at the
    // 16-bit element would overwrite its neighbour.
    uint32_t w = g_pad_extra[p];
    set_word_bit(&w, kBindingBit[(command - 81) % 12], pressed);
    g_pad_extra[p] = (uint16_t)w;
  } else if (command != 0 && !g_modal && g_dispatch) {
    g_dispatch(command, pressed);
  }
}

// Goes through pad_button_change so that each held button, trigger pseudo-buttons included,
// releases the command it was pressed with.
void release_all(int slot) {
  PadSlot& s = g_pad_slots[slot];
  for (int b = 0; b < PAD_BUTTONS; b++)
    if (s.raw_buttons & (1u << b)) pad_button_change(slot, b, false);
}

void free_slot(int slot) {
  PadSlot& s = g_pad_slots[slot];
  // Must come before the memset: the releases need raw_buttons and the stored commands, and
  // without them the player's buttons would stay down after the pad is gone. g_last_pad is kept so
  // the pad can return.
  release_all(slot);
  if (s.gamepad) SDL_CloseGamepad(s.gamepad);
  if (s.joystick) SDL_CloseJoystick(s.joystick);
  memset(&s, 0, sizeof s);
  s.instance_id = -1;
  s.player = (uint8_t)slot;
}

// The slot becomes owner of the open handle, and callers pass either a gamepad or a joystick, the
// other null. The slot must be free, since the memset would drop an old handle without closing it.
void take_slot(int slot, SDL_JoystickID id, SDL_Gamepad* pad, SDL_Joystick* joy) {
  PadSlot& s = g_pad_slots[slot];
  memset(&s, 0, sizeof s);
  s.instance_id = (int32_t)id;
  s.player = (uint8_t)slot;
  s.gamepad = pad;
  s.joystick = joy;
  s.raw = joy != nullptr;
  pad_identity(id, g_last_pad[slot], sizeof g_last_pad[slot]);
}

// 0: a player asked for this very pad; 1: a player remembers its model; 2:
// any other.
int open_rank(SDL_JoystickID id) {
  // Requests are checked over all slots, as gamepad_open does, while remembered models count just
  // for configured players.
  for (int i = 0; i < HOST_MAX_PLAYERS; i++)
    if (slot_enabled(i) && g_requested[i] >= 0 && (SDL_JoystickID)g_requested[i] == id) return 0;
  for (int i = 0; i < host_player_count() && i < HOST_MAX_PLAYERS; i++)
    if (slot_enabled(i) && waits_for_model(i, id)) return 1;
  return 2;
}

}  // namespace

// Splits the circle into eight sectors of 45 degrees, each centred on its direction. The squares
// are taken as floats because two full deflections of 32768 would sum to 2^31, beyond int32_t. A
// position exactly on the dead zone radius counts as outside it.
extern "C" uint8_t stick_direction(int32_t xi, int32_t yi, int32_t deadzone) {
  const float x = (float)xi, y = (float)yi;
  const float d = (float)deadzone;
  // The exact centre has no direction, even without a dead zone.
  if ((xi == 0 && yi == 0) || x * x + y * y < d * d) return 0;
  const float h = fabsf(0.596227f * x * y);
  // Approximates the angle within a quadrant without atan2: 0 on the x axis, 0.5 on the diagonal,
  // about 1 on the y axis.
  float t = (y * y + h) / (x * x + y * y + 2.0f * h + 0.000001f);
  // The sign of 0 counts as +1.
  if ((x < 0) != (y < 0)) t = -t;
  // Adding the quadrant offset gives quarter turns from right, clockwise on screen: right 0, down
  // 1, left 2, up 3.
  const float q = x < 0 ? 2.0f : (y < 0 ? 4.0f : 0.0f);
  // A full turn is 256 units. The 80 is a quarter turn (64), which puts up first, plus half a
  // sector (16), which centres the sectors. Full right: (0 + 80) / 32 = 2, SNES_RIGHT. Full up:
  // (192 + 80) % 256 = 16, and 16 / 32 = 0, SNES_UP.
  const int index = (((int)((t + q) * 64.0f + 0.5f) + 80) % 256) / 32;
  static const uint8_t kSector[8] = {SNES_UP,   SNES_UP | SNES_RIGHT,   SNES_RIGHT, SNES_DOWN | SNES_RIGHT,
                                     SNES_DOWN, SNES_DOWN | SNES_LEFT, SNES_LEFT,  SNES_UP | SNES_LEFT};
  return kSector[index];
}

// Closes handles directly and zeroes the words, so no release commands are sent. Requests, the
// self-test setting, the modal flag and the port presence flags survive.
extern "C" void host_input_reset(void) {
  slots_init();
  for (int i = 0; i < HOST_MAX_PLAYERS; i++) {
    PadSlot& s = g_pad_slots[i];
    if (s.gamepad) SDL_CloseGamepad(s.gamepad);
    if (s.joystick) SDL_CloseJoystick(s.joystick);
    memset(&s, 0, sizeof s);
    s.instance_id = -1;
    s.player = (uint8_t)i;
  }
  g_keyboard_word = g_gamepad_word = g_mouse_word = 0;
  memset(g_kb_extra, 0, sizeof g_kb_extra);
  memset(g_cmd_extra, 0, sizeof g_cmd_extra);
  memset(g_pad_extra, 0, sizeof g_pad_extra);
  g_suppressed = 0;
  g_prev_actions = 0;
  g_taps = 0;
  memset(g_last_pad, 0, sizeof g_last_pad);
}

// Rebuilds the words from the current key state, so a key that is up disappears without a release
// event. keybinds_player_word takes player numbers from 1, hence p + 1 for slot p.
extern "C" void keyboard_scan(const bool* keys) {
  if (!keys) keys = SDL_GetKeyboardState(nullptr);
  uint32_t word = 0;
  if (keys_reach(0)) word |= keybinds_player_word(keys, g_mouse_word, 1) & 0xFFFu;
  if (keys_reach(1)) word |= (uint32_t)(keybinds_player_word(keys, g_mouse_word, 2) & 0xFFFu) << 12;
  g_keyboard_word = word;
  for (int p = 2; p < HOST_MAX_PLAYERS; p++)
    g_kb_extra[p] = keys_reach(p) ? (uint16_t)(keybinds_player_word(keys, g_mouse_word, p + 1) & 0xFFF) : 0;
}

// Looks the key up alone in a table where nothing else is down, so other held keys and mouse
// buttons add no taps. The entry is cleared again because the table is static and serves the next
// call too.
extern "C" void keyboard_key_tap(int scancode) {
  static bool one[SDL_SCANCODE_COUNT];
  if (!g_modal || scancode <= 0 || scancode >= SDL_SCANCODE_COUNT) return;
  one[scancode] = true;
  uint32_t word = 0;
  if (keys_reach(0)) word |= keybinds_player_word(one, 0, 1) & 0xFFFu;
  if (keys_reach(1)) word |= (uint32_t)(keybinds_player_word(one, 0, 2) & 0xFFFu) << 12;
  one[scancode] = false;
  g_taps |= word;
}

// Reading empties the store, so each tap is handed out once.
extern "C" uint32_t input_taps_take(void) {
  const uint32_t t = g_taps;
  g_taps = 0;
  return t;
}

extern "C" uint32_t keyboard_word(void) { return g_keyboard_word; }
extern "C" uint32_t gamepad_word(void) { return g_gamepad_word; }
extern "C" uint32_t mouse_buttons_word(void) { return g_mouse_word; }

extern "C" uint32_t ports_word(void) {
  slots_init();
  // Stick bits lie in 0x10-0x80, within port 1's half. Player 2's stick is not merged here;
  // player_stick_bits returns it.
  return g_keyboard_word | g_gamepad_word | g_pad_slots[0].stick_bits;
}

extern "C" uint8_t player_stick_bits(int slot) {
  slots_init();
  return slot >= 0 && slot < HOST_MAX_PLAYERS ? g_pad_slots[slot].stick_bits : 0;
}

extern "C" void player_stick_bits_clear(int slot) {
  if (slot >= 0 && slot < HOST_MAX_PLAYERS) g_pad_slots[slot].stick_bits = 0;
}

// The struct is copied, so the caller's need not outlive the call. Null removes the sink, and
// players_3_to_8_apply then does nothing.
extern "C" void pad_seat_sink_set(const PadSeatSink* sink) { g_seats = sink ? *sink : PadSeatSink{}; }

extern "C" void player_command_word_set(int slot, uint16_t word) {
  if (slot >= 2 && slot < HOST_MAX_PLAYERS) g_cmd_extra[slot] = word & 0xFFF;
}

// Sends each extra player the OR of keyboard, command, pad, stick and script input. The smaller of
// player count and connected ports sets the range: 5 ports with 4 players updates slots 2 and 3.
// With no port callback the count is 2 and no seat is written.
extern "C" void players_3_to_8_apply(uint32_t counter) {
  if (!g_seats.set_pad) return;
  slots_init();
  int ports = g_seats.connected_ports ? g_seats.connected_ports() : 2;
  if (ports < 2) ports = 2;
  int limit = host_player_count();
  if (ports < limit) limit = ports;
  for (int p = 2; p < limit && p < HOST_MAX_PLAYERS; p++) {
    uint32_t w = g_kb_extra[p] | g_cmd_extra[p] | g_pad_extra[p] | g_pad_slots[p].stick_bits;
    if (g_seats.script_word) w |= g_seats.script_word(p, counter);
    g_seats.set_pad(p, (uint16_t)(w & 0xFFF));
  }
}

extern "C" void host_command_dispatch_set(void (*dispatch)(int, bool)) { g_dispatch = dispatch; }

// Single entry for button changes from events, triggers and forced releases. A repeat of the
// present state is dropped, so a command sees one press and one release.
extern "C" void pad_button_change(int slot, int button, bool pressed) {
  if (slot < 0 || slot >= HOST_MAX_PLAYERS || button < 0 || button >= PAD_BUTTONS) return;
  PadSlot& s = g_pad_slots[slot];
  const uint32_t bit = 1u << button;
  if (((s.raw_buttons & bit) != 0) == pressed) return;
  int command;
  if (pressed) {
    s.raw_buttons |= bit;
    // The lookup sees raw_buttons with the new button already in it, so combinations can be
    // recognised. The result is stored because the same lookup at release could give another
    // command once other buttons have changed, leaving the first one held.
    command = padmap_lookup_player(s.player, button, s.raw_buttons);
    s.command[button] = (uint16_t)command;
  } else {
    s.raw_buttons &= ~bit;
    command = s.command[button];
    s.command[button] = 0;
  }
  apply_command(s.player, command, pressed);
}

// Stores the axis and derives its digital form: the left stick gives direction bits, the triggers
// press buttons 15 and 16, and the right stick is just stored.
extern "C" void pad_axis_change(int slot, int axis, int32_t value) {
  if (slot < 0 || slot >= HOST_MAX_PLAYERS || axis < 0 || axis >= PAD_AXES) return;
  PadSlot& s = g_pad_slots[slot];
  // Clamped before the narrowing to int16_t, where an out-of-range value would wrap to the
  // opposite side.
  if (value > 32767) value = 32767;
  if (value < -32768) value = -32768;
  switch (axis) {
    case PAD_AXIS_LX:
    case PAD_AXIS_LY:
      s.axes[axis] = (int16_t)value;
      // Recomputed from both axes, since a change in one can move the stick into another sector or
      // the dead zone.
      s.stick_bits = stick_direction(s.axes[PAD_AXIS_LX], s.axes[PAD_AXIS_LY], player_deadzone(s.player));
      break;
    case PAD_AXIS_RX:
    case PAD_AXIS_RY:
      s.axes[axis] = (int16_t)value;
      break;
    default: {
      // A negative trigger value is stored as 0. As for the button, 16500 presses it, 13000
      // afterwards leaves it down, and 11999 releases it.
      s.axes[axis] = (int16_t)(value < 0 ? 0 : value);
      const int button = axis == PAD_AXIS_LT ? PAD_TRIGGER_LEFT : PAD_TRIGGER_RIGHT;
      // Between the two thresholds nothing changes, so a trigger resting
      // near one point does not chatter.
      if (value < PAD_TRIGGER_RELEASE)
        pad_button_change(slot, button, false);
      else if (value >= PAD_TRIGGER_PRESS)
        pad_button_change(slot, button, true);
      break;
    }
  }
}

// The sign test comes first because a free slot's -1, cast to unsigned, would match the id
// 0xFFFFFFFF.
extern "C" int pad_slot_find(uint32_t id) {
  slots_init();
  for (int i = 0; i < HOST_MAX_PLAYERS; i++)
    if (g_pad_slots[i].instance_id >= 0 && (uint32_t)g_pad_slots[i].instance_id == id) return i;
  return -1;
}

// Records the wish and moves no pad; it takes effect when pads are next opened, for example by
// gamepads_reassign.
extern "C" void pad_slot_request(int slot, int32_t id) {
  if (slot >= 0 && slot < HOST_MAX_PLAYERS) g_requested[slot] = id;
}

extern "C" void pad_selftest_set(bool active, uint32_t id) {
  g_selftest_active = active;
  g_selftest_pad = id;
}

extern "C" bool gamepad_slot_busy(int slot) {
  if (slot < 0 || slot >= HOST_MAX_PLAYERS) return false;
  // With -1 as the id, no pad counts as the requested one itself, so this is true whenever the
  // slot's requested pad is connected, whether or not it is seated.
  return reserved_for_other(slot, (SDL_JoystickID)-1);
}

// Opens the pad and seeks a player for it. On each way out the handle is either owned by a slot or
// closed. A device without a gamepad mapping is passed to raw_joystick_open.
extern "C" void gamepad_open(uint32_t jid) {
  slots_init();
  const SDL_JoystickID id = (SDL_JoystickID)jid;
  if (!SDL_IsGamepad(id)) {
    raw_joystick_open(jid);
    return;
  }
  SDL_Gamepad* pad = SDL_OpenGamepad(id);
  if (!pad) {
    printf("Could not open gamepad %d: %s\n", (int)id, SDL_GetError());
    return;
  }
  // SDL counts opens of the same gamepad, so this close balances the open above and leaves the
  // handle of a pad already seated valid.
  if (pad_slot_find(jid) >= 0 || (g_selftest_active && id != g_selftest_pad)) {
    SDL_CloseGamepad(pad);
    return;
  }
  const int count = host_player_count() < HOST_MAX_PLAYERS ? host_player_count() : HOST_MAX_PLAYERS;
  // 1. a slot that asked for this very pad.
  for (int i = 0; i < HOST_MAX_PLAYERS; i++) {
    if (slot_enabled(i) && slot_free(i) && g_requested[i] >= 0 && (SDL_JoystickID)g_requested[i] == id) {
      take_slot(i, id, pad, nullptr);
      say_taken(i, id, "controller", SDL_GetGamepadName(pad));
      return;
    }
  }
  // Also rejects the -1 that returning_slot gives when it finds nobody.
  const auto usable = [&](int i) { return i >= 0 && i < count && slot_enabled(i) && !reserved_for_other(i, id); };
  // The self-test skips history, player index and remembered-model priority: the first free,
  // compatible slot gets the pad.
  if (g_selftest_active) {
    for (int i = 0; i < count; i++)
      if (usable(i) && slot_free(i) && guid_compatible(i, id)) {
        take_slot(i, id, pad, nullptr);
        say_taken(i, id, "controller", SDL_GetGamepadName(pad));
        return;
      }
    SDL_CloseGamepad(pad);
    return;
  }
  // 2. the player it had before it was pulled out, unless another player
  // waits for its model.
  const int back = returning_slot(id);
  if (usable(back) && (waits_for_model(back, id) || !waited_for_by_other(back, id)) && guid_compatible(back, id)) {
    take_slot(back, id, pad, nullptr);
    say_taken(back, id, "controller", SDL_GetGamepadName(pad));
    return;
  }
  // 3. then SDL's player index, then players 1 to 8: first a player who
  // remembers its model (whose stand-in then goes back), else a free player
  // it may stand in for.
  int order[HOST_MAX_PLAYERS + 1];
  int n = 0;
  const int preferred = SDL_GetGamepadPlayerIndex(pad);
  if (preferred >= 0 && preferred < HOST_MAX_PLAYERS) order[n++] = preferred;
  for (int i = 0; i < HOST_MAX_PLAYERS; i++) order[n++] = i;
  for (int k = 0; k < n; k++) {
    const int i = order[k];
    if (!usable(i) || !waits_for_model(i, id)) continue;
    if (slot_free(i)) {
      take_slot(i, id, pad, nullptr);
      say_taken(i, id, "controller", SDL_GetGamepadName(pad));
      return;
    }
    const SDL_JoystickID stand_in = (SDL_JoystickID)g_pad_slots[i].instance_id;
    const char* stand_in_name = SDL_GetGamepadNameForID(stand_in);
    const char* name = SDL_GetGamepadName(pad);
    printf("Player %d's remembered pad '%s' is connected and plays; '%s' no longer stands in for it\n", i + 1,
           name ? name : "", stand_in_name ? stand_in_name : "");
    free_slot(i);
    take_slot(i, id, pad, nullptr);
    gamepad_open(stand_in);  // it may stand in for another player
    return;
  }
  for (int k = 0; k < n; k++) {
    const int i = order[k];
    if (!usable(i) || !slot_free(i) || waited_for_by_other(i, id) || !guid_compatible(i, id)) continue;
    take_slot(i, id, pad, nullptr);
    say_taken(i, id, "controller", SDL_GetGamepadName(pad));
    return;
  }
  SDL_CloseGamepad(pad);
}

extern "C" void raw_joystick_open(uint32_t jid) {
  slots_init();
  const SDL_JoystickID id = (SDL_JoystickID)jid;
  if (SDL_IsGamepad(id)) return;
  SDL_Joystick* joy = SDL_OpenJoystick(id);
  if (!joy) {
    printf("Could not open raw joystick %d: %s\n", (int)id, SDL_GetError());
    return;
  }
  if (pad_slot_find(jid) >= 0 || (g_selftest_active && id != g_selftest_pad)) {
    SDL_CloseJoystick(joy);
    return;
  }
  int order[HOST_MAX_PLAYERS + 1];
  int n = 0;
  // The last holder is tried first, except in the self-test.
  const int back = g_selftest_active ? -1 : returning_slot(id);
  if (back >= 0) order[n++] = back;
  for (int i = 0; i < HOST_MAX_PLAYERS; i++) order[n++] = i;
  for (int k = 0; k < n; k++) {
    const int i = order[k];
    if (!slot_enabled(i) || !slot_free(i) || reserved_for_other(i, id) || !guid_compatible(i, id)) continue;
    take_slot(i, id, nullptr, joy);
    say_taken(i, id, "unmapped raw joystick", SDL_GetJoystickName(joy));
    return;
  }
  SDL_CloseJoystick(joy);
}

// Seats the connected devices in three passes by open_rank. The rank is asked anew each time
// because seating changes it: with two pads of one remembered model, the first fills the player's
// slot and the second drops from rank 1 to 2. A seated pad may be opened again in a later pass;
// gamepad_open closes that duplicate.
extern "C" void gamepads_open_all(void) {
  slots_init();
  // Gamepads that could not be started were said once at start-up; there is
  // nothing to list and no pad can arrive.
  if (!SDL_WasInit(SDL_INIT_GAMEPAD)) return;
  int n = 0;
  SDL_JoystickID* ids = SDL_GetJoysticks(&n);
  const HostSettings& s = g_host_settings;
  printf("[Gamepad] SDL reports %d joystick(s). enable_gamepad=[%d,%d,%d,%d,%d]\n", n,
         slot_enabled(0), slot_enabled(1), slot_enabled(2), slot_enabled(3), slot_enabled(4));
  (void)s;
  for (int i = 0; ids && i < n; i++) {
    const char* name = SDL_GetJoystickNameForID(ids[i]);
    printf("[Gamepad]   #%d name=%s is_game_controller=%d\n", i, name ? name : "(null)", SDL_IsGamepad(ids[i]) ? 1 : 0);
  }
  // The pads players chose, then those players remember, then the others:
  // a pad stands in for a player only once the remembered ones are seated.
  for (int rank = 0; rank < 3; rank++)
    for (int i = 0; ids && i < n; i++)
      if (open_rank(ids[i]) == rank) gamepad_open(ids[i]);
  if (n == 0)
    printf("[Gamepad] No joysticks detected. A pad plugged in later is picked up while the game runs; if it "
           "is not, check that this user may read /dev/input/event* (the input group or a udev rule).\n");
  SDL_free(ids);
  fflush(stdout);
}

extern "C" void gamepads_reassign(void) {
  // The pads still connected go back to their players where they may.
  char last[HOST_MAX_PLAYERS][sizeof g_last_pad[0]];
  // host_input_reset clears this history, so it is saved around the call; otherwise returning_slot
  // would find no one.
  memcpy(last, g_last_pad, sizeof last);
  host_input_reset();
  memcpy(g_last_pad, last, sizeof last);
  gamepads_open_all();
}

// Returns true for pad events it took, false for the rest, including mouse and window events whose
// state it still records. SDL reports a mapped gamepad through joystick events too, so the raw
// flag picks one family per slot and a press is not handled twice.
extern "C" bool pad_event(const SDL_Event* e) {
  slots_init();
  switch (e->type) {
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP: {
      if (g_host.window && e->button.windowID != SDL_GetWindowID(g_host.window)) return false;
      const int b = e->button.button;
      // SDL mouse buttons 1-5 become bits 0-4.
      if (b >= 1 && b <= 5) set_word_bit(&g_mouse_word, b - 1, e->type == SDL_EVENT_MOUSE_BUTTON_DOWN);
      return false;
    }
    case SDL_EVENT_WINDOW_HIDDEN:
    case SDL_EVENT_WINDOW_FOCUS_LOST:
      // The button-up may go to another window, which would leave the button stuck down here.
      g_mouse_word = 0;
      return false;
    case SDL_EVENT_JOYSTICK_AXIS_MOTION: {
      const int s = pad_slot_find(e->jaxis.which);
      if (s < 0 || !g_pad_slots[s].raw) return false;
      pad_axis_change(s, e->jaxis.axis, e->jaxis.value);
      return true;
    }
    case SDL_EVENT_JOYSTICK_BUTTON_DOWN:
    case SDL_EVENT_JOYSTICK_BUTTON_UP: {
      const int s = pad_slot_find(e->jbutton.which);
      if (s < 0 || !g_pad_slots[s].raw) return false;
      // Raw buttons from 15 up are dropped, since 15 and 16 stand for the triggers and would pass
      // pad_button_change's range check.
      if (e->jbutton.button < 15) pad_button_change(s, e->jbutton.button, e->jbutton.down);
      return true;
    }
    case SDL_EVENT_JOYSTICK_REMOVED: {
      const int s = pad_slot_find(e->jdevice.which);
      if (s < 0 || !g_pad_slots[s].raw) return false;
      free_slot(s);
      return true;
    }
    case SDL_EVENT_JOYSTICK_ADDED:
      // SDL sends this for mapped gamepads as well; raw_joystick_open ignores those, and
      // SDL_EVENT_GAMEPAD_ADDED seats them.
      raw_joystick_open(e->jdevice.which);
      return true;
    case SDL_EVENT_GAMEPAD_AXIS_MOTION: {
      const int s = pad_slot_find(e->gaxis.which);
      if (s < 0 || g_pad_slots[s].raw) return false;
      pad_axis_change(s, e->gaxis.axis, e->gaxis.value);
      return true;
    }
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
    case SDL_EVENT_GAMEPAD_BUTTON_UP: {
      const int s = pad_slot_find(e->gbutton.which);
      if (s < 0 || g_pad_slots[s].raw) return false;
      if (e->gbutton.button < 15) pad_button_change(s, e->gbutton.button, e->gbutton.down);
      return true;
    }
    case SDL_EVENT_GAMEPAD_ADDED:
      gamepad_open(e->gdevice.which);
      return true;
    case SDL_EVENT_GAMEPAD_REMOVED: {
      const int s = pad_slot_find(e->gdevice.which);
      if (s < 0 || g_pad_slots[s].raw) return false;
      free_slot(s);
      return true;
    }
    default:
      return false;
  }
}

extern "C" void quick_state_ops_set(const QuickStateOps* ops) { g_quick = ops ? *ops : QuickStateOps{}; }

// The host's pad codes are the input-map core's binding codes, tested at half
// deflection.
extern "C" bool pad_binding_active(int32_t code, uint32_t raw, const int16_t* axes) {
  InputMapDevice d{};
  d.buttons = raw;
  for (int a = 0; axes && a < PAD_AXES && a < INPUT_MAP_AXES; a++) d.axes[a] = axes[a];
  // Codes of 0 or less are unbound and must be rejected before the cast to unsigned.
  return code > 0 && input_binding_active(&d, (uint32_t)code, 16384) != 0;
}

// Polls player 1's device and the keyboard directly rather than using event state. Nothing is
// reported while another window has the focus or a menu is open.
extern "C" uint32_t game_actions_poll(void) {
  const GameDescriptor* d = host_descriptor();
  if (!d || !d->game_action_names || d->game_action_count <= 0) return 0;
  if (g_host.window && SDL_GetKeyboardFocus() != g_host.window) return 0;
  if (g_quick.menus_open && g_quick.menus_open()) return 0;
  slots_init();
  // There are three action bits, 12 to 14: action j sets bit 11 + j, so the first is 0x1000.
  const int count = d->game_action_count > 3 ? 3 : d->game_action_count;
  uint32_t raw = 0;
  int16_t axes[PAD_AXES] = {};
  const PadSlot& p1 = g_pad_slots[0];
  if (slot_enabled(0) && p1.instance_id >= 0) {
    if (p1.raw && p1.joystick) {
      for (int b = 0; b < 15; b++)
        if (SDL_GetJoystickButton(p1.joystick, b)) raw |= 1u << b;
      for (int a = 0; a < PAD_AXES && a < SDL_GetNumJoystickAxes(p1.joystick); a++)
        axes[a] = SDL_GetJoystickAxis(p1.joystick, a);
    } else if (p1.gamepad) {
      for (int b = 0; b < 26; b++)
        if (SDL_GetGamepadButton(p1.gamepad, (SDL_GamepadButton)b)) raw |= 1u << b;
      for (int a = 0; a < PAD_AXES; a++) axes[a] = SDL_GetGamepadAxis(p1.gamepad, (SDL_GamepadAxis)a);
    }
  }
  int nkeys = 0;
  const bool* keys = SDL_GetKeyboardState(&nkeys);
  // Quick-state keys work even when player 1 does not play on the keyboard.
  const bool keys_count = d->quick_state_actions || keys_reach(0);
  uint32_t bits = 0;
  for (int j = 1; j <= count; j++) {
    const int32_t key = g_host_settings.action_key[j - 1];
    const bool key_down = keys_count && key > 0 && key < nkeys && keys[key];
    if (key_down || pad_binding_active(g_host_settings.action_pad[j - 1], raw, axes)) bits |= 1u << (11 + j);
  }
  if (!d->quick_state_actions) return bits;
  const uint32_t pressed = bits & ~g_prev_actions;
  // Updated before the permission check, so a press made while saving is not allowed is used up
  // instead of firing later when the key is still held.
  g_prev_actions = bits;
  const bool allowed = !(g_quick.speculating && g_quick.speculating()) && (!d->quick_state_allowed || d->quick_state_allowed());
  if (allowed) {
    if ((pressed & 0x1000) && g_quick.save) g_quick.save();
    if ((pressed & 0x2000) && g_quick.load) g_quick.load();
  }
  // The first two actions were handled here as save and load, so their bits 0x1000 and 0x2000 are
  // removed; the third still reaches the caller.
  return bits & ~0x3000u;
}

extern "C" bool quick_state_key(int32_t scancode) {
  const GameDescriptor* d = host_descriptor();
  return d && d->quick_state_actions &&
         (scancode == g_host_settings.action_key[0] || scancode == g_host_settings.action_key[1]);
}

// Fires once when the whole combination is down and re-arms when a poll finds part of it released.
// button_mask is tested against the merged port word, stick_mask against player 1's raw pad
// buttons; a zero mask is met by any input.
extern "C" bool gesture_fired(PadGestureState* g) {
  if (!g || !g->gesture.enabled) return false;
  slots_init();
  const bool all = (ports_word() & g->gesture.button_mask) == g->gesture.button_mask &&
                   (g_pad_slots[0].raw_buttons & g->gesture.stick_mask) == g->gesture.stick_mask;
  if (!all) {
    g->held = false;
    return false;
  }
  if (g->held) return false;
  g->held = true;
  return true;
}

extern "C" void host_modal_set(bool on) {
  g_modal = on;
  // A modal screen is driven by keyboard and pad; the pointer stays visible.
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (on || !g_host_settings.fullscreen)
      SDL_ShowCursor();
    else
      SDL_HideCursor();
  }
}
extern "C" bool host_modal_active(void) { return g_modal; }

extern "C" void input_suppress_add(uint32_t buttons) { g_suppressed |= buttons; }
extern "C" uint32_t input_unsuppressed(uint32_t buttons) {
  // With 0x101 suppressed and 0x108 held, the set shrinks to 0x100 and 0x008 is returned. Callers
  // must pass the current buttons regularly, because a release between two calls goes unseen.
  g_suppressed &= buttons;  // released buttons are free again
  return buttons & ~g_suppressed;
}
extern "C" uint32_t input_suppressed(void) { return g_suppressed; }

extern "C" void host_input_player_pad(int slot, PadInfo* out) {
  slots_init();
  memset(out, 0, sizeof *out);
  // Set before the range check, so an invalid slot reads as having no pad rather than pad 0.
  out->instance_id = -1;
  if (slot < 0 || slot >= HOST_MAX_PLAYERS) return;
  const PadSlot& s = g_pad_slots[slot];
  out->present = s.instance_id >= 0;
  out->instance_id = s.instance_id;
  out->stick_x = s.axes[PAD_AXIS_LX];
  out->stick_y = s.axes[PAD_AXIS_LY];
  out->raw_buttons = s.raw_buttons;
}

// A keyboard player counts as connected even without a pad, as does a port marked through
// port1_presence_set.
extern "C" bool port1_connected(void) {
  slots_init();
  return keys_reach(0) || g_pad_slots[0].instance_id >= 0 || g_port1_presence;
}
extern "C" bool port2_connected(void) {
  slots_init();
  return keys_reach(1) || g_pad_slots[1].instance_id >= 0 || g_port2_presence;
}
extern "C" void port1_presence_set(bool on) { g_port1_presence = on; }
extern "C" void port2_presence_set(bool on) { g_port2_presence = on; }
