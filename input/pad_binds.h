/* The pad binds store: per-system gamepad layouts kept in an input.ini, one
 * default layout in "[mapping]" and one per controller in
 * "[mapping.<guid>]" with a display name, a user-chosen-name flag and a dead
 * zone, plus the "[gamepads]" list of known pads. At most four live stores
 * of sixteen controllers each; every change rewrites the file, keeping the
 * sections that belong to others. Launcher main thread only. */
#ifndef QUILLON_INPUT_PAD_BINDS_H
#define QUILLON_INPUT_PAD_BINDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVX_PAD_MAX_STORES 4
#define PAD_BINDS_MAX_DEVICES 16
#define PAD_BINDS_MAX_BUTTONS 24
#define PAD_BINDS_TEXT 48

typedef struct PadBindSpec {
  const char* const* button_names;    /* lower case: the keys of the button lines */
  const char* const* default_sources; /* SDL gamepad names; "" unbound */
  int32_t count;
  int32_t repair_start, repair_count;
  int32_t default_deadzone; /* percent */
  int32_t key_width;        /* 0: the longest name, at least 11 */
  const char* header;       /* written at the top of a new file, or null */
  const char* const* required_prefixes; /* ended by "", or null */
} PadBindSpec;

extern const PadBindSpec gba_pad_spec;
extern const PadBindSpec psx_pad_spec;
extern const PadBindSpec snes_pad_spec;
extern const PadBindSpec n64_pad_spec;

typedef struct PadDeviceMapping {
  char key[40];
  char display_name[64];
  uint32_t name_custom;
  int32_t deadzone;
  char binds[PAD_BINDS_MAX_BUTTONS][PAD_BINDS_TEXT];
  uint32_t in_use;
} PadDeviceMapping;

typedef struct PadBindStore {
  const PadBindSpec* spec;
  char default_binds[PAD_BINDS_MAX_BUTTONS][PAD_BINDS_TEXT];
  PadDeviceMapping devices[PAD_BINDS_MAX_DEVICES];
  int32_t loaded;
  char path[1024];
} PadBindStore;

PadBindStore* pad_binds_store_for(const PadBindSpec* spec);
PadBindStore* pad_binds_load(const PadBindSpec* spec, const char* path);
PadBindStore* pad_binds_reload(const PadBindSpec* spec, const char* path);
void pad_binds_remember_device(const PadBindSpec* spec, const char* path, const char* key, const char* name,
                               int deadzone);
void pad_binds_store_device(const PadBindSpec* spec, const char* path, const char* key, const char* name,
                            int name_custom, int deadzone);
void pad_binds_rename_device(const PadBindSpec* spec, const char* path, const char* key, const char* name);
void pad_binds_forget_device(const PadBindSpec* spec, const char* path, const char* key);
void pad_binds_bind_text(const PadBindSpec* spec, const char* path, const char* key, int button, char* out,
                         int size);
/* kind: 1 SDL gamepad button `code`, 2 axis `code` with the direction's
 * sign, anything else unbound. */
void pad_binds_set_bind(const PadBindSpec* spec, const char* path, const char* key, int button, int kind, int code,
                        int direction);
void pad_binds_reset_device(const PadBindSpec* spec, const char* path, const char* key);
int pad_binds_device_count(const PadBindSpec* spec, const char* path);
int pad_binds_device_at(const PadBindSpec* spec, const char* path, int index, char* key_out, int key_size,
                        char* name_out, int name_size);
void pad_binds_device_name(const PadBindSpec* spec, const char* path, const char* key, char* out, int size);
int pad_binds_device_name_is_custom(const PadBindSpec* spec, const char* path, const char* key);
int pad_binds_device_deadzone(const PadBindSpec* spec, const char* path, const char* key);
void path_beside(const char* base, const char* name, char* out, int size);

/* Tests: every store released. */
void pad_binds_reset_for_test(void);

#ifdef __cplusplus
}
#endif

#endif
