/* The mod runtime's C entry points. None lets an exception out: a failure
 * prints "mods: <entry> failed: <message>", is kept as the last error and
 * gives 0, an empty result or a count of 0. Texts are NUL-terminated. */
#ifndef QUILLON_MODS_MOD_RUNTIME_H
#define QUILLON_MODS_MOD_RUNTIME_H

#include <stdint.h>

#include "mods/contract/mod_provider.h"
#include "runtime/console/console_services.h" /* the calls the console core makes of it */

#ifdef __cplusplus
extern "C" {
#endif

struct KnownRomEntry;

/* One installed package version as a fixed row. */
typedef struct SnesModInstalledPackage {
  char id[96];
  char version[32];
  char name[64];
  uint8_t reserved[192]; /* always zero */
} SnesModInstalledPackage;

/* One package of the plan in force, for netplay: the features enabled and
 * not exempt, joined by ",". */
typedef struct SnesModPlanRow {
  char package_id[96];
  char version[32];
  char name[64];
  char features[192];
} SnesModPlanRow;

QUILLON_RECORD_SIZE(SnesModInstalledPackage, 384);
QUILLON_RECORD_AT(SnesModInstalledPackage, reserved, 192);
QUILLON_RECORD_SIZE(SnesModPlanRow, 384);
QUILLON_RECORD_AT(SnesModPlanRow, features, 192);

/* What an input transform sees besides the buttons. */
typedef struct SnesModInputContext {
  int32_t port;        /* 0 controller port 1, 1 port 2 */
  const uint8_t* wram; /* the console's 128 KiB of work RAM */
  int16_t right_stick_x, right_stick_y;
  int16_t left_trigger, right_trigger; /* 0..32767 */
} SnesModInputContext;

typedef void (*SnesModCallback)(void);
typedef int32_t (*SnesModApuWriteFilter)(uint16_t address, uint8_t value);
typedef uint16_t (*SnesModInputTransform)(uint16_t buttons, const SnesModInputContext* context);

const RecompLauncherCModProvider* snes_mod_runtime_provider(void);
const RecompLauncherCModProvider* snes_mod_runtime_provider_table(void);
const char* snes_mod_runtime_last_error(void);
void snes_mod_runtime_set_known_roms(const struct KnownRomEntry* table, int32_t count);
int32_t snes_mod_runtime_package_root_c(const char* package_id, const char* version, char* out, uint32_t capacity);
uint32_t snes_mod_runtime_get_cosmetic_allow(char* out, uint32_t capacity);
void snes_mod_runtime_free(void* buffer);
int32_t snes_mod_runtime_list_packages(SnesModInstalledPackage* rows, int32_t capacity);
int32_t snes_mod_runtime_resource_path_c(const char* package_id, const char* feature_id, const char* resource_id,
                                         char* out, uint32_t size);

/* Starts the runtime: the mods root (null: "mods"), the title's game id and
 * its expected image SHA-256 (64 lower-case hex digits). 1 on success. */
int32_t snes_mod_runtime_initialize_c(const char* mods_root, const char* game_id, const char* rom_sha256);
/* The same with the user's root (state.toml, the user's own packages) apart
 * from a root of packages shipped with the program, which is only read. */
int32_t snes_mod_runtime_initialize_shipped_c(const char* mods_root, const char* shipped_root, const char* game_id,
                                              const char* rom_sha256);
/* Whether a feature of the package's active version is enabled. */
int32_t snes_mod_runtime_feature_enabled_c(const char* package_id, const char* feature_id);

/* Commit before Play for the chosen game image (null or empty: no image
 * check). 0 refuses; the reason is the last error. Sets or removes
 * QUILLON_MSU1, so only the main thread calls it, before the game's threads
 * start. */
int32_t snes_mod_runtime_commit_c(const char* image_path);
/* The same for a start, over the packages installed now: a kept feature
 * the plan cannot use (its file not
 * chosen or not usable, a conflict, a requirement missing) is left out for
 * this run, its choice kept in the state file, and named in
 * snes_mod_runtime_left_out_c(), one line each ("" when none). */
int32_t snes_mod_runtime_commit_start_c(const char* image_path);
const char* snes_mod_runtime_left_out_c(void);
/* Writes the preferences to the state file when that changes it (the
 * launcher's choices when it closes without Play); 0 with the last error
 * when the write fails or the file is refused. */
int32_t snes_mod_runtime_save_preferences_c(void);
/* A temporary configuration: choices change for a while, the state file
 * keeps the user's own (with resource paths picked meanwhile). */
int32_t snes_mod_runtime_begin_temporary_c(void);
void snes_mod_runtime_end_temporary_c(void);

/* Package archives. Every buffer is optional (null or capacity 0) and is
 * emptied first; texts are cut to fit. */
int32_t snes_mod_runtime_install_blob_c(const uint8_t* data, uint32_t size, const char* expected_sha256,
                                        char* id_out, uint32_t id_capacity, char* version_out,
                                        uint32_t version_capacity, char* error, uint32_t error_capacity);
/* The archive is malloc'ed; release it with snes_mod_runtime_free. */
int32_t snes_mod_runtime_export_package_c(const char* package_id, const char* version, uint8_t** data,
                                          uint32_t* size, char* digest, uint32_t digest_capacity, char* error,
                                          uint32_t error_capacity);
/* Null or empty version: the package's active one. Needs 65 bytes. */
int32_t snes_mod_runtime_package_digest_c(const char* package_id, const char* version, char* out,
                                          uint32_t capacity);

/* The current value of a feature option of the package's active version,
 * cut to the capacity. */
int32_t snes_mod_runtime_feature_option_value_c(const char* package_id, const char* feature_id,
                                                const char* option_id, char* out, uint32_t capacity);
/* The features of the package's active version whose required resources
 * are not ready: their number, and as many of their ids as fit, joined by
 * ",". */
int32_t snes_mod_runtime_missing_files_c(const char* package_id, char* out, uint32_t capacity);

/* Netplay mod sets. The effective set is one line per enabled, non-exempt
 * feature ("(none)\n" when empty); the length is returned even when the
 * text did not fit. The check gives 0 equal, 1 missing mod, 2 other
 * version, 3 differs, 4 local set too large. */
int32_t snes_mod_runtime_effective_set_c(char* out, int32_t size);
int32_t snes_mod_runtime_check_set_c(const char* host_set, char* message, uint32_t size);
int32_t snes_mod_runtime_adopt_set_c(const char* host_set, char* message, uint32_t size);
int32_t snes_mod_runtime_plan_rows_c(SnesModPlanRow* rows, int32_t capacity);
int32_t snes_mod_runtime_unapproved_cosmetics_c(char* out, uint32_t size);
int32_t snes_mod_runtime_exempted_packages_c(char* out, uint32_t size);
/* Entries "id@version" or "id@version#sha256" separated by ";". */
void snes_mod_runtime_set_cosmetic_allow_c(const char* text);
/* -1 not installed; else 1, or 0 when the named version is not installed. */
int32_t snes_mod_runtime_have_package_c(const char* package_id, const char* version, char* name, uint32_t size);
int32_t snes_mod_runtime_network_local_option_c(const char* package_id, const char* feature_id,
                                                const char* option_id);

/* Cartridge RAM a plugin asks for: a power of two from 1 KiB to 128 KiB;
 * cleared at every activation. The console core reads it at image load
 * (snes_mod_requested_cart_ram). */
int32_t snes_mod_request_cart_ram(uint32_t bytes);

/* Trusted plugins built into the executable. */
int32_t snes_mod_register_activation_plugin(const char* plugin_id, SnesModCallback activate);
int32_t snes_mod_register_presentation_plugin(const char* plugin_id, SnesModCallback activate);
int32_t snes_mod_register_frame_callback(SnesModCallback callback);
int32_t snes_mod_register_reset_callback(SnesModCallback callback);
int32_t snes_mod_register_apu_write_callback(SnesModApuWriteFilter filter);
int32_t snes_mod_register_input_transform(SnesModInputTransform transform);

void snes_mod_runtime_activate_plugins_c(void);
/* The per-field tick (on the thread that runs guest fields) and the APU-write
 * filter (1 when a filter takes the write; the console then drops it) are
 * the console core's calls: runtime/console/console_services.h. */
/* The low 12 bits of each transform's result go on to the next. */
uint16_t snes_mod_runtime_transform_input_c(uint16_t buttons, const SnesModInputContext* context);

#ifdef __cplusplus
}
#endif

#endif
