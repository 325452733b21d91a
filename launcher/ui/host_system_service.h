/* The optional host table behind the "system" page and the host-owned
 * controller choice of player 1. This program's host installs none; every
 * query then answers its neutral value. */
#ifndef QUILLON_LAUNCHER_UI_HOST_SYSTEM_SERVICE_H
#define QUILLON_LAUNCHER_UI_HOST_SYSTEM_SERVICE_H

#include <stdbool.h>
#include <stdint.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Controller kinds: 1 keyboard, 3 none, 4 a selected controller; 0 and 2
 * are older codes for keyboard. */
enum { HOST_CONTROLLER_KEYBOARD = 1, HOST_CONTROLLER_NONE = 3, HOST_CONTROLLER_SELECTED = 4 };

typedef struct HostControllerState {
  uint32_t kind;
  uint32_t host_word; /* the host's; never read or set by the launcher */
  char guid[33];
  char path[1025];
  char name[256];
} HostControllerState;

typedef struct HostSystemEntry {
  const char* label;
  const char* hint;
  char* buffer;
  int32_t capacity;
  uint32_t disabled;
} HostSystemEntry;

typedef struct HostSystemService {
  void* user;
  const char* title;
  const char* subtitle;
  HostSystemEntry* entries;
  int32_t entry_count;
  /* (user, index) -> the game image path the change selects, or null. */
  const char* (*entry_changed)(void* user, int32_t index);
  void (*get_controller_state)(void* user, HostControllerState* state);
  /* Non-zero when the host accepted the state. */
  int32_t (*set_controller_state)(void* user, const HostControllerState* state);
} HostSystemService;

/* Installs (null: removes) the host's table; it must outlive its use. */
void launcher_set_host_system_service(const HostSystemService* service);
const HostSystemService* launcher_host_system_service(void);

bool host_service_available(void);
/* Zeroes the record, then fills it from the host (older keyboard codes are
 * rewritten once as 1). Returns out. */
HostControllerState* host_controller_state_get(HostControllerState* out);
const char* host_controller_source_label(void);
void host_controller_source_set(LauncherModel* model, uint32_t kind);
bool host_controller_source_usable(void);
void host_system_entry_changed(LauncherModel* model, int index);

#ifdef __cplusplus
}
#endif

#endif
