/* Host input: the keyboard, mouse buttons, SDL gamepads and raw joysticks
 * turned into SNES button words for up to eight players; pad assignment to
 * player slots, the left stick as a digital pad, trigger pseudo-buttons,
 * the title's game actions, pad gestures, the modal flag and the buttons
 * held over from a modal screen. Main thread only. */
#ifndef QUILLON_HOST_INPUT_H
#define QUILLON_HOST_INPUT_H

#include <stdbool.h>
#include <stdint.h>

#include "host/config/host_config.h"

#ifdef __cplusplus
extern "C" {
#endif

struct SDL_Joystick;
struct SDL_Gamepad;
union SDL_Event;

/* SNES button bits (serial order). */
enum {
  SNES_B = 0x001,
  SNES_Y = 0x002,
  SNES_SELECT = 0x004,
  SNES_START = 0x008,
  SNES_UP = 0x010,
  SNES_DOWN = 0x020,
  SNES_LEFT = 0x040,
  SNES_RIGHT = 0x080,
  SNES_A = 0x100,
  SNES_X = 0x200,
  SNES_L = 0x400,
  SNES_R = 0x800,
};

/* Pad buttons 0-14 are SDL's; 15 and 16 are the triggers. */
#define PAD_BUTTONS 17
#define PAD_TRIGGER_LEFT 15
#define PAD_TRIGGER_RIGHT 16
enum { PAD_AXIS_LX, PAD_AXIS_LY, PAD_AXIS_RX, PAD_AXIS_RY, PAD_AXIS_LT, PAD_AXIS_RT, PAD_AXES };
#define PAD_TRIGGER_PRESS 16000
#define PAD_TRIGGER_RELEASE 12000

typedef struct PadSlot {
  uint32_t raw_buttons;
  int32_t instance_id; /* -1 free */
  struct SDL_Joystick* joystick; /* raw joysticks */
  struct SDL_Gamepad* gamepad;
  uint8_t raw;
  uint8_t player;
  uint8_t stick_bits;
  uint16_t command[PAD_BUTTONS];
  int16_t axes[PAD_AXES];
} PadSlot;

extern PadSlot g_pad_slots[HOST_MAX_PLAYERS];

/* The direction bits of a stick position (positive y is down); 0 inside the
 * dead zone. */
uint8_t stick_direction(int32_t x, int32_t y, int32_t deadzone);

/* Clears every slot (closing what it holds) and every word. */
void host_input_reset(void);

/* Keyboard: state indexed by scancode (at least 512 entries); null reads
 * SDL's. */
void keyboard_scan(const bool* keys);
uint32_t keyboard_word(void);
/* While a modal screen is up: a key went down; its port 1-2 buttons (from
 * keybinds.ini, for players on the keyboard) count as pressed at the next
 * input_taps_take, even when the key is up again by then. Pad buttons of
 * ports 1-2 pressed while a modal screen is up count the same way. */
void keyboard_key_tap(int scancode);
uint32_t input_taps_take(void);
uint32_t gamepad_word(void);
uint32_t mouse_buttons_word(void);
/* Keyboard word | gamepad word | player 1's stick bits. */
uint32_t ports_word(void);
/* Stick bits of a player (0-based slot). */
uint8_t player_stick_bits(int slot);
void player_stick_bits_clear(int slot);

/* Players 3-8 go to the console's extra pad seats. */
typedef struct PadSeatSink {
  void (*set_pad)(int seat, uint16_t word);
  int (*connected_ports)(void); /* pad ports connected (at least 2 counts) */
  uint32_t (*script_word)(int seat, uint32_t frame); /* capture input script, may be null */
} PadSeatSink;
void pad_seat_sink_set(const PadSeatSink* sink);
void players_3_to_8_apply(uint32_t host_field_counter);
/* The keyboard-command word of players 3-8 (commands 81-152 from keys). */
void player_command_word_set(int slot, uint16_t word);

bool pad_event(const union SDL_Event* event);
void pad_button_change(int slot, int button, bool pressed);
void pad_axis_change(int slot, int axis, int32_t value);

void gamepad_open(uint32_t joystick_id);
void raw_joystick_open(uint32_t joystick_id);
void gamepads_open_all(void);
/* After new settings changed a slot's source, requested pad, enabled flag
 * or GUID lock: every slot closed and freed, every word cleared, the pads
 * enumerated again. */
void gamepads_reassign(void);
bool gamepad_slot_busy(int slot);
int pad_slot_find(uint32_t instance_id); /* -1 none */
/* A slot's requested pad (SDL instance id, -1 none). */
void pad_slot_request(int slot, int32_t instance_id);
/* The virtual-pad self-test's pad: while set, no other pad is taken. */
void pad_selftest_set(bool active, uint32_t instance_id);

/* Commands other than SNES buttons go to the command dispatcher. */
void host_command_dispatch_set(void (*dispatch)(int command, bool pressed));

/* Game actions: bits 12-14. */
typedef struct QuickStateOps {
  void (*save)(void);
  void (*load)(void);
  bool (*speculating)(void); /* run-ahead speculation running */
  bool (*menus_open)(void);  /* save-state menu or film strip open */
} QuickStateOps;
void quick_state_ops_set(const QuickStateOps* ops);
/* A key (scancode) that is one of the title's quick-state actions: those
 * keys belong to the actions, never to a key binding. */
bool quick_state_key(int32_t scancode);
uint32_t game_actions_poll(void);
bool pad_binding_active(int32_t code, uint32_t raw_buttons, const int16_t* axes);

typedef struct PadGestureState {
  PadGesture gesture;
  bool held;
} PadGestureState;
bool gesture_fired(PadGestureState* g);

/* The modal flag: a modal screen holds the input. */
void host_modal_set(bool on);
bool host_modal_active(void);
/* Buttons held when a modal screen closed stay out of the game until
 * released. */
void input_suppress_add(uint32_t buttons);
uint32_t input_unsuppressed(uint32_t buttons);
uint32_t input_suppressed(void);

/* Player 1's pad for the telemetry record. */
typedef struct PadInfo {
  bool present;
  int32_t instance_id;
  int32_t stick_x, stick_y;
  uint32_t raw_buttons;
} PadInfo;
void host_input_player_pad(int slot, PadInfo* out);

/* Port presence bits of the frame's input word; the setters mark a port
 * connected when the input script drives it. */
bool port1_connected(void);
bool port2_connected(void);
void port1_presence_set(bool on);
void port2_presence_set(bool on);

#ifdef __cplusplus
}
#endif

#endif
