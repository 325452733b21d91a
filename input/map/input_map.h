/* The input-map core: binding records of up to 8 player ports turned into
 * button bits from the devices and keyboard state a host pushes in, device
 * attachment by GUID or stable identity, and a capture mode that reports the
 * next gamepad input. Every record change goes through the host's persist
 * callback, which may decline it. C interface; ports are numbered from 0. */
#ifndef QUILLON_INPUT_MAP_H
#define QUILLON_INPUT_MAP_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  INPUT_MAP_MAX_PORTS = 8,
  INPUT_MAP_MAX_BUTTONS = 24,
  INPUT_MAP_MAX_DEVICES = 8,
  INPUT_MAP_KEYS = 512,
  INPUT_MAP_AXES = 6,
  INPUT_MAP_SOURCE_KEYBOARD = 1,
  INPUT_MAP_SOURCE_GAMEPAD = 2,
};

/* Binding codes: 0 none; 1-32 button n (bit n - 1); 100-111 an axis half,
 * axis (code - 100) / 2, odd codes positive; above 1000 a chord of the bits
 * of code - 1000. */

typedef struct InputMapDevice {
  uint32_t id;
  uint32_t buttons;
  char name[64];
  char guid[40];
  char identity[128];
  int16_t axes[INPUT_MAP_AXES];
} InputMapDevice;

/* A port's binding record; records cross the persist callback as they are. */
typedef struct InputMapPort {
  uint32_t source;    /* INPUT_MAP_SOURCE_* bits */
  uint32_t threshold; /* percent of full axis deflection, 0-100 */
  uint32_t codes[INPUT_MAP_MAX_BUTTONS];
  uint16_t keys[INPUT_MAP_MAX_BUTTONS]; /* scancodes, 0 none, at most 511 */
  char guid[40];
  char identity[128];
  char name[64];
  uint32_t custom_name;
} InputMapPort;

/* Non-zero accepts the proposed records (all ports, in order). */
typedef int (*InputMapPersistFn)(void* user, const InputMapPort* ports, uint32_t count);

typedef struct InputMap InputMap;

InputMap* input_map_create(uint32_t ports, uint32_t buttons, InputMapPersistFn persist, void* user);
void input_map_destroy(InputMap* map);

/* Replaces the device list (at most 8, skipping unterminated texts and
 * repeated ids) and the keyboard state, then re-attaches the ports. */
int input_map_set_devices(InputMap* map, const InputMapDevice* devices, size_t n, const uint8_t* keys,
                          size_t keys_len);
size_t input_map_get_devices(const InputMap* map, InputMapDevice* out, size_t capacity);
int input_map_device_label(const InputMap* map, uint32_t id, char* buffer, size_t size);

int input_map_get_port(const InputMap* map, uint32_t port, InputMapPort* out);
int input_map_set_port(InputMap* map, uint32_t port, const InputMapPort* record);
int input_map_set_ports(InputMap* map, const InputMapPort* records, uint32_t n);
int input_map_set_port_source(InputMap* map, uint32_t port, uint32_t source, uint32_t device_id);
int input_map_port_connected(const InputMap* map, uint32_t port);
const char* input_map_port_source_name(const InputMap* map, uint32_t port);

int input_map_port_valid(const InputMapPort* record, uint32_t buttons);
int input_map_port_matches(const InputMapPort* record, const InputMapDevice* device);

int input_binding_active(const InputMapDevice* device, uint32_t code, uint32_t threshold);
uint32_t input_map_port_buttons(const InputMap* map, uint32_t port);
void input_map_set_suspended(InputMap* map, int suspended);

int input_map_begin_capture(InputMap* map, uint32_t port);
uint32_t input_map_poll_capture(InputMap* map, uint32_t port);
int input_map_device_idle(const InputMap* map, uint32_t port);

#ifdef __cplusplus
}
#endif

#endif
