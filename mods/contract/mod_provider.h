/* The C table through which the launcher and the host reach a mod source
 * (the runtime's own mod store, a second source, or both composed), and the
 * fixed-size records that cross it. Slot 0 is the context passed first to
 * every operation; operations that address a package take its id first
 * after the context; "index" arguments are i32; changes return 0 on
 * failure. A null slot is an operation the provider does not offer. Every
 * record is zero-filled before it is filled; texts are NUL-terminated and
 * cut to their fields. */
#ifndef QUILLON_MODS_MOD_PROVIDER_H
#define QUILLON_MODS_MOD_PROVIDER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define QUILLON_RECORD_SIZE(type, size) static_assert(sizeof(type) == (size), #type " crosses the table whole")
#define QUILLON_RECORD_AT(type, field, at) static_assert(offsetof(type, field) == (at), #type "." #field " moved")
#else
#define QUILLON_RECORD_SIZE(type, size) _Static_assert(sizeof(type) == (size), #type " crosses the table whole")
#define QUILLON_RECORD_AT(type, field, at) _Static_assert(offsetof(type, field) == (at), #type "." #field " moved")
#endif

#define RECOMP_MOD_ID_SIZE 96

/* A link of a package or feature (an author's page, the project page):
 * both texts non-empty or the link is unused. */
typedef struct RecompLauncherCModLink {
  char label[64];
  char address[256];
} RecompLauncherCModLink;

#define RECOMP_MOD_LINKS 8
typedef struct RecompLauncherCModLinks {
  RecompLauncherCModLink items[RECOMP_MOD_LINKS];
  uint32_t count;
} RecompLauncherCModLinks;

typedef struct RecompLauncherCModPackage {
  char id[RECOMP_MOD_ID_SIZE];
  char version[32];
  char name[128];
  char author[96];
  union {
    uint8_t reserved[2564];
    RecompLauncherCModLinks links; /* the runtime leaves them zero */
  };
  char description[512];
  char license[64];
  char source_name[128];
  char source_url[256];
  char status[256];
  uint32_t any_enabled;     /* some feature of this version is enabled */
  int32_t option_count;     /* options of the version that belong to one of its features */
  uint32_t removable;       /* 1 unless engine-owned */
  int32_t needs_attention;  /* the resolution holds an issue of this package */
} RecompLauncherCModPackage;

typedef struct RecompLauncherCModVersion {
  char version[32];
  uint32_t selected; /* the package's version in force */
  uint32_t disabled; /* not in force, or in force with no feature enabled */
} RecompLauncherCModVersion;

typedef struct RecompLauncherCModFeature {
  char feature_id[RECOMP_MOD_ID_SIZE];
  char package_id[RECOMP_MOD_ID_SIZE];
  char package_version[32];
  char package_name[128];
  char feature_name[128];
  char author[96];
  union {
    uint8_t reserved[2564];
    RecompLauncherCModLinks links; /* the runtime leaves them zero */
  };
  char description[512];
  char source_name[128];
  char source_url[256];
  char group[96];
  char status[256];
  uint32_t enabled;
  uint32_t option_count;
  int32_t needs_attention;
  uint32_t camera_controls; /* non-zero: asks for the launcher's 3D camera keys (this title's runtime leaves it 0) */
  uint32_t hidden;
  uint32_t experimental; /* the maturity: 0, 1 experimental, 2 developer (the runtime writes 0 or 1) */
  uint32_t vsync_off; /* the feature needs vsync off while it is enabled */
  uint32_t quick_mods; /* listed under Quick Mods; no provider of this title sets it */
} RecompLauncherCModFeature;

typedef struct RecompLauncherCModOption {
  char id[96];
  char label[128];
  char description[512];
  char group[96];
  char value[128]; /* current value */
  char default_value[128];
  uint32_t kind; /* 0 boolean, 1 choice, 2 integer; the launcher also knows 3 text and 4 binding */
  uint32_t wheel_allowed; /* a binding option takes mouse-wheel steps */
  int64_t min, max, step;
  uint32_t choice_count;
  /* The SNES runtime leaves the words below zero. */
  uint32_t disabled; /* greyed, never changed; also keeps the option out of a picture preset */
  uint32_t locked;   /* read-only in the launcher */
  uint32_t slider;   /* an integer drawn as a slider of value / scale */
  int64_t scale;
} RecompLauncherCModOption;

typedef struct RecompLauncherCModChoice {
  char value[128];
  char label[128];
} RecompLauncherCModChoice;

typedef struct RecompLauncherCModResource {
  char id[96];
  char label[128];
  char description[512];
  char path[1024]; /* the chosen path */
  char status[256];
  char file_patterns[128];
  char file_description[128];
  uint32_t required;
  uint32_t ready; /* the chosen path passes the resource's check */
  char format[64]; /* the kind: "managed", "directory", "folder", "file-or-directory", else a file */
  uint32_t import_flag; /* the chosen file is copied in through slot 35 rather than referenced */
} RecompLauncherCModResource;

/* One issue of the resolution. */
typedef struct RecompLauncherCModIssue {
  int32_t severity; /* always 2 */
  char resource[192];
  char message[512];
  char other_package[96];
  char other_feature[96];
} RecompLauncherCModIssue;

/* A package folder that could not be loaded, as slot 29 fills the 900
 * bytes of its record: a word, the reason and the folder's path. */
typedef struct RecompLauncherCModLoadError {
  int32_t severity; /* always 2 */
  char message[192];
  char package[704];
} RecompLauncherCModLoadError;

/* One preset as the provider describes it; texts terminated. */
typedef struct RecompLauncherCModPreset {
  char id[64];
  char label[64];
  uint8_t further[80];
  char description[464];
} RecompLauncherCModPreset;

typedef struct RecompLauncherCModProvider {
  void* context;                                                                                    /* 0 */
  int32_t (*package_count)(void* ctx);                                                              /* 1 */
  int32_t (*package_get)(void* ctx, int32_t index, RecompLauncherCModPackage* out);                 /* 2 */
  int32_t (*package_option_get)(void* ctx, const char* package_id, int32_t index,
                                RecompLauncherCModOption* out);                                     /* 3 */
  int32_t (*package_option_choice_get)(void* ctx, const char* package_id, const char* option_id, int32_t index,
                                       RecompLauncherCModChoice* out);                              /* 4 */
  int32_t (*version_count)(void* ctx, const char* package_id);                                      /* 5 */
  int32_t (*version_get)(void* ctx, const char* package_id, int32_t index, RecompLauncherCModVersion* out); /* 6 */
  int32_t (*install)(void* ctx, const char* archive_path);                                          /* 7 */
  int32_t (*remove)(void* ctx, const char* package_id, const char* version);                        /* 8 */
  int32_t (*enable)(void* ctx, const char* package_id, int32_t enable);                             /* 9 */
  int32_t (*select)(void* ctx, const char* package_id, const char* version);                        /* 10 */
  int32_t (*set_option)(void* ctx, const char* package_id, const char* option_id, const char* value); /* 11 */
  int32_t (*commit)(void* ctx, const char* image_path);                                             /* 12 */
  const char* (*last_error)(void* ctx);                                                             /* 13 */
  int32_t (*feature_count)(void* ctx);                                                              /* 14 */
  int32_t (*feature_get)(void* ctx, int32_t index, RecompLauncherCModFeature* out);                 /* 15 */
  int32_t (*feature_option_get)(void* ctx, const char* package_id, const char* feature_id, int32_t index,
                                RecompLauncherCModOption* out);                                     /* 16 */
  int32_t (*feature_choice_get)(void* ctx, const char* package_id, const char* feature_id, const char* option_id,
                                int32_t index, RecompLauncherCModChoice* out);                      /* 17 */
  int32_t (*feature_enable)(void* ctx, const char* package_id, const char* feature_id, int32_t enable); /* 18 */
  int32_t (*feature_set_option)(void* ctx, const char* package_id, const char* feature_id, const char* option_id,
                                const char* value);                                                 /* 19 */
  uint32_t (*feature_issue_count)(void* ctx, const char* package_id, const char* feature_id);       /* 20 */
  int32_t (*feature_issue_get)(void* ctx, const char* package_id, const char* feature_id, int32_t index,
                               RecompLauncherCModIssue* out);                                       /* 21 */
  const char* archive_extension;                                                                    /* 22 */
  const char* archive_label;                                                                        /* 23 */
  /* Offered to every provider in turn; the argument is the launcher's. */
  int32_t (*commit_staged)(void* ctx, const void* argument);                                        /* 24 */
  int32_t (*feature_resource_count)(void* ctx, const char* package_id, const char* feature_id);     /* 25 */
  int32_t (*feature_resource_get)(void* ctx, const char* package_id, const char* feature_id, int32_t index,
                                  RecompLauncherCModResource* out);                                 /* 26 */
  int32_t (*feature_resource_set_path)(void* ctx, const char* package_id, const char* feature_id,
                                       const char* resource_id, const char* path);                  /* 27 */
  int32_t (*load_error_count)(void* ctx);                                                           /* 28 */
  int32_t (*load_error_get)(void* ctx, int32_t index, RecompLauncherCModIssue* out);                /* 29 */
  /* The first word, when non-zero, asks the launcher to hide features
   * marked hidden. */
  uint32_t flags[2];                                                                                /* 30 */
  /* Further launcher operations, typed below: 31 prepare status, 32 prepare
   * token, 33 quick toggle, 34 commit with progress, 35 resource import, 36
   * prepare with progress. */
  void* further[6];                                                                                 /* 31-36 */
  /* Presets: named sets of settings the provider applies to the launcher's
   * settings record. All four or none; this title's providers offer none. */
  int32_t (*preset_count)(void* ctx);                                                               /* 37 */
  int32_t (*preset_get)(void* ctx, int32_t index, RecompLauncherCModPreset* out);                   /* 38 */
  int32_t (*preset_apply)(void* ctx, const char* preset_id, void* settings);                        /* 39 */
  const char* (*preset_last_error)(void* ctx);                                                      /* 40 */
  /* Lines the user should read at every start: what the start cleared or
   * could not clear, enabled features whose package is not there. The
   * record's message is the line; other_package and other_feature name an
   * enabled feature that is missing, which feature_enable(.., 0) turns off. */
  int32_t (*notice_count)(void* ctx);                                                               /* 41 */
  int32_t (*notice_get)(void* ctx, int32_t index, RecompLauncherCModIssue* out);                    /* 42 */
} RecompLauncherCModProvider;

QUILLON_RECORD_SIZE(RecompLauncherCModPackage, 4148);
QUILLON_RECORD_AT(RecompLauncherCModPackage, needs_attention, 4144);
QUILLON_RECORD_SIZE(RecompLauncherCModVersion, 40);
QUILLON_RECORD_AT(RecompLauncherCModVersion, disabled, 36);
QUILLON_RECORD_SIZE(RecompLauncherCModFeature, 4420);
QUILLON_RECORD_AT(RecompLauncherCModFeature, experimental, 4408);
QUILLON_RECORD_AT(RecompLauncherCModFeature, vsync_off, 4412);
QUILLON_RECORD_AT(RecompLauncherCModFeature, quick_mods, 4416);
QUILLON_RECORD_AT(RecompLauncherCModFeature, camera_controls, 4400);
QUILLON_RECORD_AT(RecompLauncherCModFeature, links, 576);
QUILLON_RECORD_AT(RecompLauncherCModPackage, links, 352);
QUILLON_RECORD_SIZE(RecompLauncherCModLink, 320);
QUILLON_RECORD_SIZE(RecompLauncherCModLinks, 2564);
QUILLON_RECORD_SIZE(RecompLauncherCModOption, 1144);
QUILLON_RECORD_AT(RecompLauncherCModOption, min, 1096);
QUILLON_RECORD_AT(RecompLauncherCModOption, choice_count, 1120);
QUILLON_RECORD_AT(RecompLauncherCModOption, wheel_allowed, 1092);
QUILLON_RECORD_AT(RecompLauncherCModOption, disabled, 1124);
QUILLON_RECORD_AT(RecompLauncherCModOption, locked, 1128);
QUILLON_RECORD_AT(RecompLauncherCModOption, slider, 1132);
QUILLON_RECORD_AT(RecompLauncherCModOption, scale, 1136);
QUILLON_RECORD_SIZE(RecompLauncherCModChoice, 256);
QUILLON_RECORD_AT(RecompLauncherCModChoice, label, 128);
QUILLON_RECORD_SIZE(RecompLauncherCModResource, 2348);
QUILLON_RECORD_AT(RecompLauncherCModResource, format, 2280);
QUILLON_RECORD_AT(RecompLauncherCModResource, import_flag, 2344);
QUILLON_RECORD_SIZE(RecompLauncherCModIssue, 900);
QUILLON_RECORD_SIZE(RecompLauncherCModLoadError, 900);
QUILLON_RECORD_AT(RecompLauncherCModLoadError, package, 196);
QUILLON_RECORD_AT(RecompLauncherCModIssue, other_feature, 804);
QUILLON_RECORD_SIZE(RecompLauncherCModProvider, 43 * 8);
QUILLON_RECORD_AT(RecompLauncherCModProvider, preset_count, 37 * 8);
QUILLON_RECORD_AT(RecompLauncherCModProvider, preset_last_error, 40 * 8);
QUILLON_RECORD_AT(RecompLauncherCModProvider, notice_get, 42 * 8);
QUILLON_RECORD_SIZE(RecompLauncherCModPreset, 672);
QUILLON_RECORD_AT(RecompLauncherCModProvider, flags, 30 * 8);

/* The slots kept in `further`: their places and types. A progress callback
 * is called as (user, message or null, fraction 0..1 or below 0 for
 * unknown); a result of 0 asks the work to stop. */
#define RECOMP_MOD_SLOT_PREPARE_STATUS 0        /* 31 */
#define RECOMP_MOD_SLOT_PREPARE_TOKEN 1         /* 32 */
#define RECOMP_MOD_SLOT_FEATURE_SET_QUICK 2     /* 33 */
#define RECOMP_MOD_SLOT_COMMIT_WITH_PROGRESS 3  /* 34 */
#define RECOMP_MOD_SLOT_PREPARE_WITH_PROGRESS 5 /* 36 */
typedef int32_t (*RecompModProgressFn)(void* user, const char* message, float fraction);
/* 1 prepared and current, 0 preparation needed, any other value an error. */
typedef int32_t (*RecompModPrepareStatusFn)(void* ctx, const char* image_path);
/* Changes whenever what the provider has prepared changes. */
typedef uintptr_t (*RecompModPrepareTokenFn)(void* ctx);
/* Lists a feature under Quick Mods or not; non-zero on success. */
typedef int32_t (*RecompModFeatureSetQuickFn)(void* ctx, const char* package_id, const char* feature_id, int32_t on);
/* Commit or preparation with progress and cancellation; non-zero on success. */
typedef int32_t (*RecompModProgressOpFn)(void* ctx, const char* image_path, RecompModProgressFn progress,
                                         void* progress_user);
QUILLON_RECORD_AT(RecompLauncherCModProvider, further[RECOMP_MOD_SLOT_PREPARE_STATUS], 31 * 8);
QUILLON_RECORD_AT(RecompLauncherCModProvider, further[RECOMP_MOD_SLOT_PREPARE_TOKEN], 32 * 8);
QUILLON_RECORD_AT(RecompLauncherCModProvider, further[RECOMP_MOD_SLOT_FEATURE_SET_QUICK], 33 * 8);
QUILLON_RECORD_AT(RecompLauncherCModProvider, further[RECOMP_MOD_SLOT_COMMIT_WITH_PROGRESS], 34 * 8);
QUILLON_RECORD_AT(RecompLauncherCModProvider, further[RECOMP_MOD_SLOT_PREPARE_WITH_PROGRESS], 36 * 8);

static inline RecompModPrepareStatusFn mod_provider_prepare_status(const RecompLauncherCModProvider* p) {
  return (RecompModPrepareStatusFn)p->further[RECOMP_MOD_SLOT_PREPARE_STATUS];
}
static inline RecompModPrepareTokenFn mod_provider_prepare_token(const RecompLauncherCModProvider* p) {
  return (RecompModPrepareTokenFn)p->further[RECOMP_MOD_SLOT_PREPARE_TOKEN];
}
static inline RecompModFeatureSetQuickFn mod_provider_feature_set_quick(const RecompLauncherCModProvider* p) {
  return (RecompModFeatureSetQuickFn)p->further[RECOMP_MOD_SLOT_FEATURE_SET_QUICK];
}
static inline RecompModProgressOpFn mod_provider_commit_with_progress(const RecompLauncherCModProvider* p) {
  return (RecompModProgressOpFn)p->further[RECOMP_MOD_SLOT_COMMIT_WITH_PROGRESS];
}
static inline RecompModProgressOpFn mod_provider_prepare_with_progress(const RecompLauncherCModProvider* p) {
  return (RecompModProgressOpFn)p->further[RECOMP_MOD_SLOT_PREPARE_WITH_PROGRESS];
}
static inline void mod_provider_set_prepare_status(RecompLauncherCModProvider* p, RecompModPrepareStatusFn fn) {
  p->further[RECOMP_MOD_SLOT_PREPARE_STATUS] = (void*)fn;
}
static inline void mod_provider_set_prepare_token(RecompLauncherCModProvider* p, RecompModPrepareTokenFn fn) {
  p->further[RECOMP_MOD_SLOT_PREPARE_TOKEN] = (void*)fn;
}
static inline void mod_provider_set_feature_set_quick(RecompLauncherCModProvider* p, RecompModFeatureSetQuickFn fn) {
  p->further[RECOMP_MOD_SLOT_FEATURE_SET_QUICK] = (void*)fn;
}
static inline void mod_provider_set_commit_with_progress(RecompLauncherCModProvider* p, RecompModProgressOpFn fn) {
  p->further[RECOMP_MOD_SLOT_COMMIT_WITH_PROGRESS] = (void*)fn;
}
static inline void mod_provider_set_prepare_with_progress(RecompLauncherCModProvider* p, RecompModProgressOpFn fn) {
  p->further[RECOMP_MOD_SLOT_PREPARE_WITH_PROGRESS] = (void*)fn;
}

#ifdef __cplusplus
}
#endif

#endif
