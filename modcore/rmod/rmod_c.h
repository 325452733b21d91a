/* The C interface of the generic mod core. A host creates a context, passes
 * it to every host-side operation and destroys it; plugin code that the core
 * calls reaches the same context through the plugin-side operations, which
 * act on the calling thread's current context. Results: 1 success, 0
 * failure; a failure inside leaves its message in the context's sticky
 * error. */
#ifndef QUILLON_MODCORE_RMOD_C_H
#define QUILLON_MODCORE_RMOD_C_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RmodContext RmodContext;
typedef void (*RmodCallback)(void);

typedef struct RmodFeatureInfo {
  const char* package_id;
  const char* feature_id;
  const char* name;
  const char* description;
  uint32_t enabled;
} RmodFeatureInfo;

typedef struct RmodIssueInfo {
  const char* package_id;
  const char* feature_id;
  const char* other_package_id;
  const char* other_feature_id;
  const char* subject;
  const char* message;
} RmodIssueInfo;

/* One guest byte patch: `length` bytes at `address` in the engine's memory
 * area `space`, applied only where `expected` is found. */
typedef struct ModPatchClaim {
  const char* space;
  uint64_t address;
  const unsigned char* expected;
  const unsigned char* replacement;
  uint64_t length;
} ModPatchClaim;

/* The engine's callbacks for one claim transaction; `user` comes back as
 * the first argument of each. */
typedef struct ModEngineTransaction {
  void* user;
  const char* game_id;
  const char* rom_sha256;
  int (*begin)(void* user);
  int (*read)(void* user, const char* space, uint64_t address, unsigned char* out, uint64_t length);
  int (*write)(void* user, const char* space, uint64_t address, const unsigned char* data, uint64_t length);
  int (*claim_hook)(void* user, const char* hook);
  void (*end)(void* user, int commit);
} ModEngineTransaction;

/* Host side. */
RmodContext* modcore_create(void);
void modcore_destroy(RmodContext* context);
const char* modcore_last_error(const RmodContext* context);
int32_t modcore_register_plugin(RmodContext* context, const char* plugin_id, const char* exclusive_key,
                                RmodCallback activate);
int32_t modcore_activate(RmodContext* context);
void modcore_plan_identity(const RmodContext* context, uint8_t out[32]);
int32_t modcore_set_plan_identity(RmodContext* context, const char* game_id, const char* rom_sha256,
                                  const char* plan_identity);
uint64_t modcore_feature_count(RmodContext* context);
int32_t modcore_feature_get(RmodContext* context, uint64_t index, RmodFeatureInfo* out);
uint64_t modcore_issue_count(const RmodContext* context);
int32_t modcore_issue_get(const RmodContext* context, uint64_t index, RmodIssueInfo* out);
int32_t modcore_active_package_file(RmodContext* context, const char* relative_path, char* out, uint32_t size);
int32_t modcore_active_option_value(RmodContext* context, const char* key, char* out, uint32_t capacity);
int32_t modcore_active_resource_path(RmodContext* context, const char* key, char* out, uint32_t capacity);

/* Opening a mods root for a target image (a null root means "mods", a null
 * game id or SHA-256 the empty text), installing a ".rmod" archive, and the
 * selection edits. Switching a feature and setting an option resolve the
 * plan again; choosing a resource path does not. */
int32_t modcore_open(RmodContext* context, const char* mods_root, const char* game_id, const char* rom_sha256);
int32_t modcore_install_archive(RmodContext* context, const char* archive_path);
int32_t modcore_set_feature_enabled(RmodContext* context, const char* package_id, const char* feature_id,
                                    int32_t enabled);
int32_t modcore_set_feature_option(RmodContext* context, const char* package_id, const char* feature_id,
                                   const char* option_id, const char* value);
int32_t modcore_set_feature_resource(RmodContext* context, const char* package_id, const char* feature_id,
                                     const char* resource_id, const char* path);

/* Commits the resolved plan for this game image (null: the empty path). */
int32_t modcore_commit(RmodContext* context, const char* image_path);
/* Applies the patches and hook claims as one engine transaction under the
 * committed plan: 1 applied (digest, when not null, gets the activation
 * digest), 0 refused or rolled back completely, -1 earlier bytes could not
 * all be written back and the guest must not run on. */
int32_t modcore_apply_claims(RmodContext* context, const ModPatchClaim* claims, uint64_t claim_count,
                             const char* const* hooks, uint64_t hook_count, const ModEngineTransaction* engine,
                             unsigned char digest[32]);

/* Plugin side: the calling thread's current context. */
int32_t register_tick_callback(RmodCallback callback);
int32_t register_reset_callback(RmodCallback callback);
void run_tick_callbacks(void);
void activate_current(void);
void current_plan_identity(uint8_t out[32]);
const char* current_error(void);
int32_t active_package_file(const char* relative_path, char* out, uint32_t size);
int32_t active_option_value(const char* key, char* out, uint32_t capacity);
int32_t active_resource_path(const char* key, char* out, uint32_t capacity);

#ifdef __cplusplus
}
#endif

#endif
