/* The launcher's table of open game controllers: eight slots on SDL's
 * gamepad interface, a caller-owned list of what is connected rebuilt on
 * demand, a stable identity per pad and its gyroscope. Launcher main thread
 * only. */
#ifndef QUILLON_INPUT_GAMEPADS_H
#define QUILLON_INPUT_GAMEPADS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GAMEPAD_SLOTS 8

typedef struct SDL_Gamepad SDL_Gamepad;

typedef struct GamepadSlot {
  uint32_t id;          /* SDL joystick instance id */
  SDL_Gamepad* handle;  /* null: the slot is free */
  int32_t gyro_enabled; /* this table switched the gyroscope on */
  char identity[65];
} GamepadSlot;

typedef struct GamepadInfo {
  uint32_t id;
  char name[64];
  char guid[40];
  int32_t gyro_valid;
  float gyro; /* third gyroscope value of this refresh */
  char identity[65];
} GamepadInfo;

/* Rebuilds the list (at most 8 entries) and returns the number filled; pads
 * that no longer fit or disappeared are closed. */
int refresh_gamepads(GamepadInfo* list, int capacity, int want_gyro);
GamepadSlot* gamepad_slot_for_id(uint32_t id);
void gamepad_slot_close(GamepadSlot* slot);
void gamepads_close_all(void);
/* 1 when no button is held and every axis rests within -7999..7999; a pad
 * that is not open counts as idle. */
int gamepad_is_idle(uint32_t id);
uint32_t gamepad_button_mask(uint32_t id);
/* Which pad of its model the list's entry is: 1 for the first listed with
 * its GUID, 2 for the next... */
int gamepad_model_ordinal(const GamepadInfo* list, int index);
/* The entry's name, with " (k)" for the k-th listed pad of a model from the
 * second on; returns out. */
const char* gamepad_label(const GamepadInfo* list, int count, int index, char* out, size_t size);
/* SHA-256 of the GUID text, a zero byte and "p" + a stable device path or
 * "s" + the serial, as 64 hex digits; empty when neither is usable. */
void gamepad_identity(char out[65], const char* guid, const char* path, const char* serial);

#ifdef __cplusplus
}
#endif

#endif
