/* Presentation features of the host shown in the mods pages as if they were
 * mod packages: "High-resolution Mode 7" (the host's HD mode 7 renderer)
 * and "Widescreen" (offered by titles with a widescreen interface). Each is
 * a provider table that answers for its own entry and forwards the rest. */
#ifndef QUILLON_LAUNCHER_HOST_BUILTIN_CATALOG_H
#define QUILLON_LAUNCHER_HOST_BUILTIN_CATALOG_H

#include <stddef.h>
#include <stdint.h>

#include "mods/contract/mod_provider.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct BuiltinChoice {
  const char* value;
  const char* label;
} BuiltinChoice;

typedef struct BuiltinOption {
  const char* id;
  const char* label;
  const char* description;
  const char* default_value;
  const BuiltinChoice* choices;
  int32_t choice_count;
} BuiltinOption;

typedef struct BuiltinCatalogEntry {
  const char* package_id;
  const char* feature_id;
  const char* name;
  const char* version;
  const char* description;
  const BuiltinOption* options;
  int32_t option_count;
  const char* group; /* "Presentation" when null */
} BuiltinCatalogEntry;

/* A static description from which builtin_catalog_provider makes a table;
 * every callback gets the user pointer and the entry's index. */
typedef struct BuiltinCatalog {
  const BuiltinCatalogEntry* entries;
  int32_t entry_count;
  const char* author;
  const char* license;
  const char* project_page;
  void* user;
  int32_t (*is_enabled)(void* user, int32_t entry);
  int32_t (*set_enabled)(void* user, int32_t entry, int32_t flag);
  int32_t (*get_option)(void* user, int32_t entry, const char* option_id, char* buffer, size_t size);
  int32_t (*set_option)(void* user, int32_t entry, const char* option_id, const char* value);
  int32_t (*commit)(void* user);
  const char* (*last_error)(void* user);
  int32_t (*resource_count)(void* user, int32_t entry);
  int32_t (*resource_get)(void* user, int32_t entry, int32_t index, RecompLauncherCModResource* out);
  int32_t (*resource_set_path)(void* user, int32_t entry, const char* resource_id, const char* path);
  RecompLauncherCModProvider provider; /* filled by builtin_catalog_provider */
} BuiltinCatalog;

/* What a title's widescreen interface reads and stores. */
typedef struct WidescreenState {
  uint32_t enabled;
  uint32_t aspect; /* 0 Fit, 1 16:9, 2 21:9, 3 32:9 */
  uint32_t hud_edges;
} WidescreenState;

typedef struct WidescreenInterface {
  const char* package_id;
  const char* feature_id;
  void* user;
  int32_t hud_anchoring;
  void (*read_state)(void* user, WidescreenState* state);
  int32_t (*write_state)(void* user, const WidescreenState* state);
  int32_t (*commit)(void* user);
  const char* (*last_error)(void* user);
} WidescreenInterface;

/* The HD mode 7 wrapper around inner (which may be null); inner itself when
 * it already lists the feature "gpu-mode7" of "snes-hd-mode7". The wrapper
 * lives in static storage, rebuilt by the next call. */
const RecompLauncherCModProvider* hd_mode7_wrap_provider(const RecompLauncherCModProvider* inner);
/* The Widescreen catalogue's table for the interface (borrowed while the
 * launcher is open); null when the interface, its state callbacks or its
 * ids are missing. */
const RecompLauncherCModProvider* widescreen_entry_build(const WidescreenInterface* widescreen);
/* Null for a catalogue without entries or without the is-enabled or
 * set-enabled callback; else the table inside the catalogue. */
const RecompLauncherCModProvider* builtin_catalog_provider(BuiltinCatalog* catalog);
/* The widened picture width: an even number of columns centred on the
 * native picture, at most max_width; the native width for a null or
 * disabled state or a fourth size that is not positive. */
int32_t widescreen_target_width(const WidescreenState* state, int32_t window_w, int32_t window_h,
                                int32_t native_width, int32_t fourth_size, int32_t max_width);

#ifdef __cplusplus
}
#endif

#endif
