/* Players and devices in the launcher's records: the player and button
 * limits, input sources, button and pad-type rows, and what the host reads of
 * memory cards and Transfer Paks. */
#ifndef QUILLON_LAUNCHER_RECORD_PLAYERS_H
#define QUILLON_LAUNCHER_RECORD_PLAYERS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LAUNCHER_MAX_PLAYERS 8
#define LAUNCHER_MAX_BUTTONS 24
#define LAUNCHER_LABEL_SIZE 32
#define LAUNCHER_HOTKEYS 21
#define LAUNCHER_CAMERA_KEYS 12

/* Input sources of a player. */
enum {
  LAUNCHER_SOURCE_NONE = 0,
  LAUNCHER_SOURCE_KEYBOARD = 1,
  LAUNCHER_SOURCE_GAMEPAD = 2,
  LAUNCHER_SOURCE_SPECIAL_A = 3, /* PlayStation titles only */
  LAUNCHER_SOURCE_SPECIAL_B = 4,
  LAUNCHER_SOURCE_KEYBOARD_GAMEPAD = 5 /* the keyboard and a pad together */
};

/* Gamepad or Keyboard + Gamepad: the source takes a pad. */
static inline bool launcher_source_takes_pad(int source) {
  return source == LAUNCHER_SOURCE_GAMEPAD || source == LAUNCHER_SOURCE_KEYBOARD_GAMEPAD;
}

typedef struct SystemButton {
  const char* name; /* shown on the controller page */
  int32_t index;    /* the button's index in the binding tables */
} SystemButton;

typedef struct PadTypeProfile {
  int32_t id; /* 1 Analog, 2 D-Pad, 3 NeGcon */
  const char* name;
  int32_t button_count;
} PadTypeProfile;

/* A memory card's description as the host reads it. */
typedef struct LauncherCardInfo {
  int32_t status;
  int32_t total_blocks;
  int32_t used_blocks;
  char text[160];
} LauncherCardInfo;

/* The Transfer Pak checker's answer for a port's cartridge and save. */
typedef struct LauncherTpakInfo {
  uint32_t cartridge_refused;
  uint32_t save_refused;
  uint32_t cartridge_problem;
  uint32_t save_problem;
  uint8_t detail[144];
  char message[192];
} LauncherTpakInfo;

#ifdef __cplusplus
}
#endif

#endif
