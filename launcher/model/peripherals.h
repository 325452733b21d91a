/* The host's peripheral rows (devices beside the controllers, such as a
 * storage card backed by an image file) and their attach operation, as the
 * model's peripheral list and attach hook carry them. */
#ifndef QUILLON_LAUNCHER_MODEL_PERIPHERALS_H
#define QUILLON_LAUNCHER_MODEL_PERIPHERALS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LAUNCHER_PERIPHERAL_PATH 1024

typedef struct RecompLauncherCPeripheralConfig {
  int32_t device; /* index into the row's device list */
  uint32_t read_only;
  char image_path[LAUNCHER_PERIPHERAL_PATH];
} RecompLauncherCPeripheralConfig;

typedef struct LauncherPeripheralDevice {
  const char* label;
  uint32_t needs_image;
  uint8_t reserved[4];
} LauncherPeripheralDevice;

typedef struct LauncherPeripheralRow {
  const char* label; /* null: "Device" */
  const LauncherPeripheralDevice* devices;
  int32_t device_count;
  RecompLauncherCPeripheralConfig config; /* what is attached */
  uint32_t attached;
  char note[160];
  char message[256];
} LauncherPeripheralRow;

/* The host's attach operation behind the model's attach hook: (user, row,
 * config, message buffer, its size) -> non-zero when attached. */
typedef int32_t (*LauncherPeripheralAttachFn)(void* user, int32_t row, const RecompLauncherCPeripheralConfig* config,
                                              char* message, size_t message_size);

/* True when the host attached the config to the row. */
bool launcher_attach_peripheral(LauncherModel* model, int row, const RecompLauncherCPeripheralConfig* config);

#ifdef __cplusplus
}
#endif

#endif
