/* The C table through which the launcher and the host reach a mod source
 * (the runtime's own mod store, or a second source): slot 0 is the
 * context passed first to every operation; operations that address a
 * package take its id text first after the context; operations that change
 * something return 0 on failure. A missing slot is null. */
#ifndef QUILLON_MODS_MOD_PROVIDER_H
#define QUILLON_MODS_MOD_PROVIDER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define RECOMP_MOD_ID_SIZE 96

/* One package: its id, then the details the mod runtime fills. */
typedef struct RecompLauncherCModPackage {
  char id[RECOMP_MOD_ID_SIZE];
  uint8_t details[4148 - RECOMP_MOD_ID_SIZE];
} RecompLauncherCModPackage;

/* One feature: its id and the id of the package that owns it, then the
 * details. */
typedef struct RecompLauncherCModFeature {
  char id[RECOMP_MOD_ID_SIZE];
  char package_id[RECOMP_MOD_ID_SIZE];
  uint8_t details[4420 - 2 * RECOMP_MOD_ID_SIZE];
} RecompLauncherCModFeature;

typedef struct RecompLauncherCModProvider {
  void* context;                                                                  /* 0 */
  int (*package_count)(void* ctx);                                                /* 1 */
  int (*package_get)(void* ctx, int index, RecompLauncherCModPackage* out);       /* 2 */
  int (*package_query)(void* ctx, const char* package_id, void* out);             /* 3 */
  int (*package_detail)(void* ctx, const char* package_id, void* out);            /* 4 */
  int (*version_count)(void* ctx, const char* package_id);                        /* 5 */
  int (*version_get)(void* ctx, const char* package_id, int index, void* out);    /* 6 */
  int (*install)(void* ctx, const char* archive_path);                            /* 7 */
  int (*remove)(void* ctx, const char* package_id);                               /* 8 */
  int (*enable)(void* ctx, const char* package_id, int enabled);                  /* 9 */
  int (*select)(void* ctx, const char* package_id, const char* version);          /* 10 */
  int (*set_option)(void* ctx, const char* package_id, const char* key, const char* value); /* 11 */
  int (*commit)(void* ctx);                                                       /* 12 */
  const char* (*last_error)(void* ctx);                                           /* 13 */
  int (*feature_count)(void* ctx);                                                /* 14 */
  int (*feature_get)(void* ctx, int index, RecompLauncherCModFeature* out);       /* 15 */
  int (*feature_option_get)(void* ctx, const char* package_id, const char* feature_id, int index,
                            void* out);                                           /* 16 */
  int (*feature_choice_get)(void* ctx, const char* package_id, const char* feature_id, int option,
                            int index, void* out);                                /* 17 */
  int (*feature_enable)(void* ctx, const char* package_id, const char* feature_id, int enabled); /* 18 */
  int (*feature_set_option)(void* ctx, const char* package_id, const char* feature_id, const char* key,
                            const char* value);                                   /* 19 */
  int (*shared_resource_count)(void* ctx, const char* package_id);                /* 20 */
  int (*shared_resource_get)(void* ctx, const char* package_id, int index, void* out); /* 21 */
  const char* (*archive_extension)(void* ctx);                                    /* 22 */
  const char* (*archive_label)(void* ctx);                                        /* 23 */
  int (*commit_staged)(void* ctx);                                                /* 24 */
  int (*feature_resource_count)(void* ctx, const char* package_id, const char* feature_id); /* 25 */
  int (*feature_resource_get)(void* ctx, const char* package_id, const char* feature_id, int index,
                              void* out);                                         /* 26 */
  int (*feature_resource_set_path)(void* ctx, const char* package_id, const char* feature_id, int index,
                                   const char* path);                             /* 27 */
  int (*load_error_count)(void* ctx);                                             /* 28 */
  int (*load_error_get)(void* ctx, int index, void* out);                         /* 29 */
  uintptr_t flags_and_progress[11];                                               /* 30-40 */
} RecompLauncherCModProvider;

#ifdef __cplusplus
}
#endif

#endif
