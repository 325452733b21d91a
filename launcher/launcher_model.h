/* The launcher's model of the current title: its system, the host's
 * capabilities, each player's device and binding texts, and the settings
 * record (with a second copy holding the defaults). */
#ifndef QUILLON_LAUNCHER_MODEL_H
#define QUILLON_LAUNCHER_MODEL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LAUNCHER_MAX_PLAYERS 8
#define LAUNCHER_MAX_BUTTONS 24
#define LAUNCHER_LABEL_SIZE 32
#define LAUNCHER_HOTKEYS 21
#define LAUNCHER_CAMERA_KEYS 12
#define LAUNCHER_HOST_SHORTCUTS 16

/* Input sources of a player. */
enum {
  LAUNCHER_SOURCE_NONE = 0,
  LAUNCHER_SOURCE_KEYBOARD = 1,
  LAUNCHER_SOURCE_GAMEPAD = 2,
  LAUNCHER_SOURCE_SPECIAL_A = 3, /* PlayStation titles only */
  LAUNCHER_SOURCE_SPECIAL_B = 4
};

typedef struct SystemButton {
  const char* name; /* shown on the controller page */
} SystemButton;

typedef struct SystemDescriptor {
  const char* id; /* "snes", "nes", "psx", ... */
  const SystemButton* buttons;
  int32_t button_count;
} SystemDescriptor;

typedef struct LauncherBindings {
  int32_t Key[LAUNCHER_MAX_BUTTONS]; /* key codes 0..517 */
  int32_t Pad[LAUNCHER_MAX_BUTTONS]; /* pad codes */
} LauncherBindings;

typedef struct LauncherHostShortcuts {
  int32_t Key[LAUNCHER_HOST_SHORTCUTS]; /* SDL scancodes */
} LauncherHostShortcuts;

/* Index 0 is player 1 (SourceP1, Deadzone, GuidP1, ...). */
typedef struct LauncherSettings {
  int32_t Source[LAUNCHER_MAX_PLAYERS];
  int32_t Deadzone[LAUNCHER_MAX_PLAYERS]; /* percent, 0..100 */
  char Guid[LAUNCHER_MAX_PLAYERS][40];
  char Name[LAUNCHER_MAX_PLAYERS][64];
  char Identity[LAUNCHER_MAX_PLAYERS][65];
  int32_t player_pad_slot[LAUNCHER_MAX_PLAYERS]; /* instance id + 1; not saved */
  LauncherBindings Bindings[LAUNCHER_MAX_PLAYERS];
  LauncherHostShortcuts HostShortcuts;
  int32_t ZapperMouse; /* on when 0 or more */
  int32_t ZapperCrosshair;
} LauncherSettings;

typedef struct LauncherModel {
  const SystemDescriptor* system;
  uint8_t host_managed_binds;
  uint8_t host_controller_flag;
  int32_t player_slots; /* 1..8; 0 means the host gave none */
  int32_t host_shortcut_count; /* 0..16 */
  int32_t host_shortcut_default_keys[LAUNCHER_HOST_SHORTCUTS];
  int32_t host_shortcut_default_pads[LAUNCHER_HOST_SHORTCUTS];
  int32_t player_device_id[LAUNCHER_MAX_PLAYERS];
  char player_device_name[LAUNCHER_MAX_PLAYERS][64];
  char key_labels[LAUNCHER_MAX_PLAYERS][LAUNCHER_MAX_BUTTONS][LAUNCHER_LABEL_SIZE];
  char alt_key_labels[LAUNCHER_MAX_PLAYERS][LAUNCHER_MAX_BUTTONS][LAUNCHER_LABEL_SIZE];
  char pad_labels[LAUNCHER_MAX_PLAYERS][LAUNCHER_MAX_BUTTONS][LAUNCHER_LABEL_SIZE];
  char alt_pad_labels[LAUNCHER_MAX_PLAYERS][LAUNCHER_MAX_BUTTONS][LAUNCHER_LABEL_SIZE];
  char camera_key_labels[LAUNCHER_CAMERA_KEYS][LAUNCHER_LABEL_SIZE];
  char hotkey_labels[LAUNCHER_HOTKEYS][LAUNCHER_LABEL_SIZE];
  uint8_t zapper_mouse;
  uint8_t zapper_crosshair;
  uint8_t has_default_settings;
  LauncherSettings settings;
  LauncherSettings default_settings;
} LauncherModel;

/* Local players, 1..8 (2 when the host offers no count). */
int launcher_player_count(const LauncherModel* model);
/* Bindable buttons of the player's pad (index 0..7), at most 24. */
int launcher_button_count(const LauncherModel* model, int player_index);
/* Player index is clamped to 0..7 and kind to 0..4. */
void launcher_set_player_source(LauncherModel* model, int player_index, int kind, int32_t device_id,
                                const char* device_name, const char* guid);
/* With host-managed binds and the defaults present: the player's 24 key and
 * pad binds back from the defaults copy. */
void launcher_reset_player_binds(LauncherModel* model, int player_index);

#ifdef __cplusplus
}
#endif

#endif
